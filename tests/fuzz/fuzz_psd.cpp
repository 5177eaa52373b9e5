// Layered documents read in full: records, masks, layer pictures, the composite, and the
// text, adjustment, effect and pattern blocks; placed pictures' blocks and pattern overlays'
// origins moved as a save moves them.
#include "FuzzSupport.h"

#include "psd/CPePsdParser.h"
#include "psd/PsdLayerEffectsCodec.h"
#include "psd/PsdPlacedLayer.h"
#include "psd/PsdTextData.h"

#include <QFile>

// Each input is written to a scratch file and read by one parser; a refused open, start or wait
// ends the run. The layer records are then walked, and the two move calls edit copies, so the
// parser's own blocks stay as read. Pixels are fetched last from the pictures that came out.
INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data), int(size)),
                                                  QStringLiteral(".psd"));
    CPePsdParser parser;
    // The read is started first and then waited for, so nothing below touches the results before
    // the wait has succeeded.
    if (!parser.openPsd(path) || !parser.startReadData(true) || !parser.waitForRead())
        return 0;
    if (const PSDLayerMaskSection *section = parser.getLayerInfo()) {
        for (const PSDLayerRecord *r : section->layers) {
            if (r->textData)
                r->textData->boxBounds();
            for (const auto &block : r->keptBlocks) {
                QByteArray moved = block.second;
                PsdPlacedLayer::move(block.first, moved, QPoint(3, 2));
            }
            if (r->effects)
                for (const auto &block : r->effects->readBlocks) {
                    QByteArray moved = block.second;
                    PsdLayerEffectsCodec::movePatterns(moved, QPointF(3, 2));
                }
            // The last pixel lies at the far end of the buffer, which reaches any mismatch between
            // the stated size and the stored data.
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
    // One process runs many inputs, so pattern files left on disk would pile up.
    for (const QString &file : parser.getTmpPatternFiles())
        QFile::remove(file);
    return 0;
}
