// Objects in their stream envelopes, as the copy buffer and page copies carry them.
#include "FuzzSupport.h"

#include "CDocRenderer.h"
#include "CObjectLoader.h"
#include "CVDRootObject.h"

#include <QDataStream>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDataStream stream(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    for (int i = 0; i < 4 && !stream.atEnd(); ++i) {
        bool framed = false;
        CVDRootObject *obj = CObjectLoader::readEnvelope(stream, FuzzSupport::page(), &framed);
        if (obj) {
            CDocRenderer::renderObject(obj, true);
            delete obj;
        }
        if (!framed)
            break;
    }
    return 0;
}
