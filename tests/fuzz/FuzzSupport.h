#pragma once

#include <QByteArray>
#include <QString>

class IDocument;
class IVdPage;
class QBrush;

// What every harness shares: a quiet offscreen application, and for the readers that
// take a path, one scratch file per process.
namespace FuzzSupport {

// Call once from LLVMFuzzerInitialize.
void start(int *argc, char ***argv);
// A framework with the application's object factory and one open document.
IDocument *document();
IVdPage *page();
// Writes the bytes to this process's scratch file and returns its path.
QString scratchFile(const QByteArray &bytes, const QString &suffix);
// Paints the brush over a small picture, as pages and objects are drawn.
void paintWith(const QBrush &brush);

} // namespace FuzzSupport

#define INKVANE_FUZZ_INIT                                                                                      \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)                                               \
    {                                                                                                          \
        FuzzSupport::start(argc, argv);                                                                        \
        return 0;                                                                                              \
    }
