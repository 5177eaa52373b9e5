#include "PsdCommands.h"

#include "psd/CPePsdParser.h"
#include "psd/CPePsdSaver.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace PsdCommands {

namespace {

constexpr int kGuideUnits = 32;

bool read(CPePsdParser &parser, const QString &path, bool full)
{
    if (parser.openPsd(path) && parser.startReadData(full) && parser.waitForRead())
        return true;
    QTextStream(stderr) << "cannot read " << path << ": " << parser.errorString() << "\n";
    return false;
}

QJsonArray rectArray(const QRect &r) { return QJsonArray{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

QJsonObject recordJson(const PSDLayerRecord &r)
{
    QJsonObject o{
        {QStringLiteral("id"), r.layerId},
        {QStringLiteral("parent"), r.parentId},
        {QStringLiteral("name"), r.name},
        {QStringLiteral("section"), r.sectionKind},
        {QStringLiteral("kind"), int(r.layerKind)},
        {QStringLiteral("text"), r.isTextLayer},
        {QStringLiteral("bounds"), QJsonArray{r.left, r.top, r.right, r.bottom}},
        {QStringLiteral("blend"), r.blendKey},
        {QStringLiteral("opacity"), r.opacity},
        {QStringLiteral("fill"), r.fillOpacity},
        {QStringLiteral("flags"), QJsonObject{{QStringLiteral("visible"), r.visible},
                                              {QStringLiteral("locked"), r.locked},
                                              {QStringLiteral("clipping"), r.clipping != 0},
                                              {QStringLiteral("protected"), r.transparencyProtected != 0}}},
        {QStringLiteral("lyid"), qint64(r.psdLayerId)},
    };
    if (r.maskRect.isValid())
        o.insert(QStringLiteral("mask"), QJsonObject{{QStringLiteral("bounds"), rectArray(r.maskRect)},
                                                     {QStringLiteral("default"), r.maskDefaultColor},
                                                     {QStringLiteral("disabled"), r.maskDisabled}});
    return o;
}

} // namespace

int info(const QStringList &args)
{
    if (args.isEmpty())
        return 2;
    const bool full = !args.contains(QStringLiteral("--composite-only"));
    QElapsedTimer timer;
    timer.start();
    CPePsdParser parser;
    if (!read(parser, args.first(), full))
        return 1;
    const qint64 elapsed = timer.elapsed();
    const PSDHeader *h = parser.getPsdHeader();
    QJsonArray guides;
    for (const PSDGuideLineInfo &g : parser.getGuideLineInfo())
        guides << QJsonObject{{QStringLiteral("direction"), g.direction}, {QStringLiteral("position"), g.position}};
    QJsonArray records;
    if (const PSDLayerMaskSection *section = parser.getLayerInfo())
        for (const PSDLayerRecord *r : section->layers)
            records << recordJson(*r);
    const QJsonObject tree{
        {QStringLiteral("header"), QJsonObject{{QStringLiteral("width"), h->width},
                                               {QStringLiteral("height"), h->height},
                                               {QStringLiteral("channels"), h->channels},
                                               {QStringLiteral("depth"), h->depth},
                                               {QStringLiteral("mode"), int(h->colorMode)},
                                               {QStringLiteral("psb"), h->psb}}},
        {QStringLiteral("dpi"), parser.getResolution().x()},
        {QStringLiteral("guides"), guides},
        {QStringLiteral("records"), records},
        {QStringLiteral("composite"), parser.mergedImage() != nullptr},
        {QStringLiteral("readMs"), elapsed},
    };
    QTextStream(stdout) << QJsonDocument(tree).toJson(QJsonDocument::Indented);
    return 0;
}

int copy(const QStringList &args)
{
    if (args.size() < 2)
        return 2;
    CPePsdParser parser;
    if (!read(parser, args.at(0), true))
        return 1;
    const PSDHeader *h = parser.getPsdHeader();
    CPePsdSaver saver;
    const bool cmyk = h->colorMode == psd_color_mode_cmyk;
    if (!saver.newPsd(h->width, h->height, cmyk ? 5 : 4, h->depth, cmyk ? psd_color_mode_cmyk : psd_color_mode_rgb))
        return 1;
    saver.setResolution(parser.getResolution().x());
    saver.setICCProfile(parser.iccProfile());
    const QVector<PSDLayerRecord *> layers = parser.getLayerInfo()->layers;
    // The writer takes layers from the top down.
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        const PSDLayerRecord &r = **it;
        PSDLayerRecord *out = nullptr;
        if (r.sectionKind == psd_section_divider) {
            saver.addGroupDeliverLayer();
            continue;
        }
        if (r.sectionKind != psd_section_none)
            out = saver.addGroupLayer(r.name);
        else if (const QImageEx *image = parser.getLayerImage(r.layerId))
            out = saver.addImageLayer(r.name, QPoint(r.left, r.top), *image, r.isTextLayer);
        else
            out = saver.addEffectLayer(r.name, r.layerKind);
        if (!out)
            continue;
        out->sectionKind = r.sectionKind;
        out->blendKey = r.blendKey;
        out->opacity = r.opacity;
        out->fillOpacity = r.fillOpacity;
        out->clipping = r.clipping;
        out->transparencyProtected = r.transparencyProtected;
        out->visible = r.visible;
        out->locked = r.locked;
        QRect maskRect;
        quint8 flags = 0;
        double parameter = 0;
        if (const QImageEx *mask = parser.getLayerMaskImage(r.layerId, maskRect, flags, parameter)) {
            saver.addImageLayerMask(out, *mask, QRectF(maskRect));
            out->maskDefaultColor = r.maskDefaultColor;
            out->maskDisabled = r.maskDisabled;
        }
    }
    if (parser.mergedImage())
        saver.addCompositeLayer(*parser.mergedImage());
    saver.setCompositeData();
    for (const PSDGuideLineInfo &g : parser.getGuideLineInfo())
        saver.addGuideLine(PE_GUIDE{int(g.position * kGuideUnits), quint8(g.direction)});
    if (saver.save(args.at(1)) != CPePsdSaver::SaveOk) {
        QTextStream(stderr) << "cannot write " << args.at(1) << ": " << saver.errorString() << "\n";
        return 1;
    }
    return 0;
}

} // namespace PsdCommands
