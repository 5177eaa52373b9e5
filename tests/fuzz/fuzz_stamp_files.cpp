// Stamp brush files (".bie") as the stamp tool opens them.
#include "FuzzSupport.h"

#include "CStampImageSet.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CStampImageSet set;
    set.setFilePath(FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data), int(size)), QStringLiteral(".bie")));
    set.setScale(0.5);
    if (set.loadStampFile())
        set.getPreviewImage(32, 32, false);
    return 0;
}
