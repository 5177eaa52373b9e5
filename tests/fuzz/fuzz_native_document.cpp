// A native document from anywhere: it opens or fails, and an opened page draws.
#include "FuzzSupport.h"

#include "CDocRenderer.h"
#include "IDocument.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IDocument *document = FuzzSupport::document();
    const QString path =
        FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data), int(size)), QStringLiteral(".pvd"));
    if (document->loadFile(path, true))
        CDocRenderer::renderPageScaled(document->getCurrentPage(), QSize(64, 64), true, false);
    return 0;
}
