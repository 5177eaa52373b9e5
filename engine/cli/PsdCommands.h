#pragma once

#include <QStringList>

// The layered-document commands of the engine's command line:
//   psd-info <file> [--composite-only] [--pixels]   the document as a JSON tree, with the read
//                                        time; --pixels adds each layer's and mask's pixel digest
// (psd-copy is PsdCopyCommand's: it writes through a document.)
namespace PsdCommands {

int info(const QStringList &args);

} // namespace PsdCommands
