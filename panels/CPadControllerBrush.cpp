// The editing page controller's brush side: a preset's advanced settings into the painter.
#include "CPadController.h"
#include "PanelNames.h"

#include "IPanelHost.h"

namespace {

constexpr int kBrushDefaultSize = 75;
constexpr int kEraserDefaultSize = 20;
constexpr int kDefaultAutoSpacingPercent = 10;

} // namespace

void CPadController::loadAdvanceParams(const QVariantMap &advanceParams)
{
    IPanelHost *window = m_host;
    if (!window)
        return;
    const QVariantMap &map = advanceParams;
    auto apply = [&](const QString &key, const QVariant &fallback) {
        window->setParamForPainter(key, map.contains(key) ? map.value(key) : fallback);
    };

    apply(QStringLiteral("disable_pressure"), true);

    apply(QStringLiteral("radius"), kBrushDefaultSize);
    int size = window->getEraseMode() ? kEraserDefaultSize : kBrushDefaultSize;
    if (map.contains(QStringLiteral("radius")))
        size = map.value(QStringLiteral("radius")).toInt();
    if (window->getEraseMode())
        window->setEraserSize(size);
    else
        window->setPainterBrushSize(size);
    window->brushEraserAdvanceParamsChanged(QStringLiteral("brushSize"), size);

    apply(QStringLiteral("opacity"), 1.0);
    int alpha = FullOpacity;
    if (map.contains(QStringLiteral("opacity")))
        alpha = int(map.value(QStringLiteral("opacity")).toFloat() * 100);
    if (window->getEraseMode())
        window->setEraserOpacity(alpha);
    else
        window->setPainterBrushOpacity(alpha);
    window->brushEraserAdvanceParamsChanged(QStringLiteral("brushAlpha"), alpha);

    apply(QStringLiteral("compositeOp"), QStringLiteral("normal"));
    m_currentCompositeOp = map.contains(QStringLiteral("compositeOp"))
        ? map.value(QStringLiteral("compositeOp")).toString()
        : QStringLiteral("normal");

    apply(QStringLiteral("maskType"), QStringLiteral("default"));
    apply(QStringLiteral("typeShape"), QStringLiteral("circle"));
    apply(QStringLiteral("flow"), 1.0);
    apply(QStringLiteral("density"), 1.0);
    apply(QStringLiteral("spacing"), 0.1);
    apply(QStringLiteral("spikes"), 2);
    apply(QStringLiteral("randomness"), 10);
    apply(QStringLiteral("angle"), 0);
    apply(QStringLiteral("antialiasEdges"), false);

    if (map.contains(QStringLiteral("useAutoSpacing"))) {
        int coefficient = kDefaultAutoSpacingPercent;
        if (map.contains(QStringLiteral("autoSpacingCoeff")))
            coefficient = map.value(QStringLiteral("autoSpacingCoeff")).toInt();
        window->setParamForPainter(QStringLiteral("useAutoSpacing"), map.value(QStringLiteral("useAutoSpacing")));
        window->setParamForPainter(QStringLiteral("autoSpacingCoeff"), coefficient / 100.0);
    } else {
        window->setParamForPainter(QStringLiteral("useAutoSpacing"), false);
        window->setParamForPainter(QStringLiteral("autoSpacingCoeff"), kDefaultAutoSpacingPercent / 100.0);
    }

    apply(QStringLiteral("preserve_alpha"), false);
}
