#pragma once

#include <QString>

// The PDF rasteriser (poppler) is a plug-in its callers load for each use (ScopedPlugin)
// and release after it, found where the other plug-ins are.
namespace PdfPlugin {

constexpr char FileName[] = "libpdf2png.so";
constexpr char RenderPages[] = "pdf2png";
constexpr char RenderPage[] = "getIndexImage";

// (PDF path, name base, output folder, first page or page index, dots per inch) → pages written.
using Render = int (*)(QString, QString, QString, int, int);

} // namespace PdfPlugin
