#pragma once

#include <QStringList>

class IFramework;

// psd-copy <in> <out> [--cmyk] [--zip]: the file opened as a document (text as its pictures,
// each kept as text while unchanged) and written again by the engine's PSD writer, as
// File > Save As does; --cmyk writes the document as CMYK, --zip compresses the layers'
// channels with ZIP. What the copy could not keep is printed on stderr, one line each.
namespace PsdCopyCommand {

int run(IFramework *framework, const QStringList &args);

} // namespace PsdCopyCommand
