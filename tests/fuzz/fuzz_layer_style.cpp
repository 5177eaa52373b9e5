// Layer-style texts as documents carry them ("layerStyleData"): whatever parses is drawn
// around a 16 × 16 shape.
#include "FuzzSupport.h"

#include "CLSLayerStyleAllParams.h"
#include "fx/CLayerStyleRenderer.h"

#include <QPainter>

#include <algorithm>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CLSLayerStyleAllParams style;
    if (!style.jsonToParams(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size))))
        return 0;
    // Room for what the style draws outside, kept small so each input stays quick.
    const int margin = std::min(CLayerStyleRenderer::margin(style), 24);
    QImage layer(16 + 2 * margin, 16 + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 40, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(margin, margin, 16, 16));
    }
    CLayerStyleRenderer::render(layer, style, 7);
    return 0;
}
