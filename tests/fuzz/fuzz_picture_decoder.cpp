// Pictures embedded in documents and fills, through the size-checked decoder.
#include "FuzzSupport.h"

#include "ImageUtil.h"

#include <QImage>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    decodeImageBounded(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
