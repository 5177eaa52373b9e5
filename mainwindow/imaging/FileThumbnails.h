#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Small pictures of files for the file grids: the thumbnail a PSD file stores, the first
// page of a PDF and the preview a native document or template package carries. Each
// answers a null picture when the file has none or cannot be read.
namespace FileThumbnails {

// The JPEG thumbnail of the PSD image resources (1036, or the older 1033 in BGR order).
QImage psdThumbnail(const QString &path);
// The picture size in the PSD header; invalid when the file is no PSD.
QSize psdSize(const QString &path);

// Page 0 of a PDF, rendered by the PDF module into a folder of its own.
QImage pdfFirstPage(const QString &path);

// "preview_01.jpg", else "preview_01.png", of a zip package, extracted into a fresh folder
// below scratchRoot (created when missing) that is removed again before the answer; decoded
// fitted into box (whole for an empty box).
QImage packagePreview(const QString &path, const QString &scratchRoot, const QSize &box);

} // namespace FileThumbnails
