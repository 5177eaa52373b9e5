// SVG files inserted as page objects; a loaded one draws.
#include "FuzzSupport.h"

#include "CDocRenderer.h"
#include "CSvgObject.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data), int(size)),
                                                  QStringLiteral(".svg"));
    CSvgObject object(0, FuzzSupport::page());
    if (object.loadFromFile(path))
        object.getPreviewImage(QSize(48, 48), true, 0);
    return 0;
}
