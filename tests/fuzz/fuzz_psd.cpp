// Layered documents read in full: records, masks, layer pictures and the composite.
#include "FuzzSupport.h"

#include "psd/CPePsdParser.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data), int(size)),
                                                  QStringLiteral(".psd"));
    CPePsdParser parser;
    if (!parser.openPsd(path) || !parser.startReadData(true) || !parser.waitForRead())
        return 0;
    if (const PSDLayerMaskSection *section = parser.getLayerInfo()) {
        for (const PSDLayerRecord *r : section->layers) {
            if (const QImageEx *image = parser.getLayerImage(r->layerId))
                image->pixel(image->width() - 1, image->height() - 1);
            QRect rect;
            quint8 flags = 0;
            double parameter = 0;
            if (const QImageEx *mask = parser.getLayerMaskImage(r->layerId, rect, flags, parameter))
                mask->pixel(0, 0);
        }
    }
    if (parser.mergedImage())
        parser.mergedImage()->pixel(0, 0);
    return 0;
}
