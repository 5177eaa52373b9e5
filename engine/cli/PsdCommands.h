#pragma once

#include <QStringList>

// The layered-document commands of the engine's command line:
//   psd-info <file> [--composite-only]   the document as a JSON tree, with the read time
//   psd-copy <in> <out> [--cmyk] [--zip] read in full and write again, as CMYK, with
//                                        ZIP-compressed layer channels
namespace PsdCommands {

int info(const QStringList &args);
int copy(const QStringList &args);

} // namespace PsdCommands
