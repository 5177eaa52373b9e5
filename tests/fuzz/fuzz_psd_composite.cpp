// Layered files' flattened picture, as batch work and video frames read it.
#include "FuzzSupport.h"

#include "psd/CPePsdParser.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data), int(size)),
                                                  QStringLiteral(".psd"));
    CPePsdParser parser;
    if (parser.openPsd(path) && parser.startReadData(false) && parser.waitForRead() && parser.mergedImage())
        parser.mergedImage()->pixel(0, 0);
    return 0;
}
