#include "PsdCommands.h"

#include "psd/CPePsdParser.h"
#include "psd/CPePsdSaver.h"
#include "psd/PsdAdjustmentCodec.h"
#include "psd/PsdAdjustmentData.h"
#include "psd/PsdChannelCodec.h"
#include "psd/PsdLayerEffects.h"
#include "psd/PsdTextData.h"
#include "psd/PsdVectorMask.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <sys/resource.h>

namespace PsdCommands {

namespace {

constexpr int kGuideUnits = 32;
constexpr int kPlainDepth = 8;
constexpr int kDeepDepth = 16;
constexpr int kFloatDepth = 32;

bool read(CPePsdParser &parser, const QString &path, bool full)
{
    if (parser.openPsd(path) && parser.startReadData(full) && parser.waitForRead())
        return true;
    QTextStream(stderr) << "cannot read " << path << ": " << parser.errorString() << "\n";
    return false;
}

// The largest resident size the process has had.
qint64 peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss);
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
    if (r.textData) {
        const PSDTextData &t = *r.textData;
        QJsonArray runs;
        for (const QVariantMap &run : r.textRuns)
            runs << QJsonObject::fromVariantMap(run);
        o.insert(QStringLiteral("textData"),
                 QJsonObject{{QStringLiteral("text"), t.text},
                             {QStringLiteral("orientation"), t.orientation},
                             {QStringLiteral("shape"), t.shapeType()},
                             {QStringLiteral("box"), QJsonArray::fromVariantList([&] {
                                  QVariantList box;
                                  for (double v : t.boxBounds())
                                      box << v;
                                  return box;
                              }())},
                             {QStringLiteral("bounds"), QJsonArray{t.bounds.left, t.bounds.top, t.bounds.right, t.bounds.bottom}},
                             {QStringLiteral("warp"), QJsonArray{t.warp.style, t.warp.value, t.warp.perspective,
                                                                 t.warp.perspectiveOther, t.warp.rotate}},
                             {QStringLiteral("transform"), QJsonArray{t.transform[0], t.transform[1], t.transform[2],
                                                                      t.transform[3], t.transform[4], t.transform[5]}},
                             {QStringLiteral("runs"), runs}});
    }
    if (r.adjustment) {
        // The block as this program writes it: two records that print alike hold the same values.
        const QByteArray key = PsdAdjustmentCodec::keyOf(r.layerKind);
        o.insert(QStringLiteral("adjustment"),
                 QJsonObject{{QStringLiteral("key"), QString::fromLatin1(key)},
                             {QStringLiteral("data"), key.isEmpty() ? QString()
                                                                    : QString::fromLatin1(PsdAdjustmentCodec::write(r.layerKind, *r.adjustment).toHex())}});
    }
    if (r.effects) {
        const PSDLayerEffects &e = *r.effects;
        auto list = [](const auto &effects) {
            QJsonArray a;
            for (const auto &x : effects)
                a << QJsonObject{{QStringLiteral("present"), x.present},
                                 {QStringLiteral("enabled"), x.enabled},
                                 {QStringLiteral("blend"), x.blendMode},
                                 {QStringLiteral("opacity"), x.opacity}};
            return a;
        };
        o.insert(QStringLiteral("effects"), QJsonObject{{QStringLiteral("enabled"), e.enabled != 0},
                                                        {QStringLiteral("dropShadows"), list(e.dropShadows)},
                                                        {QStringLiteral("innerShadows"), list(e.innerShadows)},
                                                        {QStringLiteral("outerGlows"), list(e.outerGlows)},
                                                        {QStringLiteral("colorOverlays"), list(e.colorOverlays)},
                                                        {QStringLiteral("gradientOverlays"), list(e.gradientOverlays)},
                                                        {QStringLiteral("patternOverlays"), list(e.patternOverlays)},
                                                        {QStringLiteral("strokes"), list(e.strokes)},
                                                        {QStringLiteral("innerGlows"), list(e.innerGlows)},
                                                        {QStringLiteral("bevels"), list(e.bevels)},
                                                        {QStringLiteral("satins"), list(e.satins)}});
    }
    if (r.maskRect.isValid())
        o.insert(QStringLiteral("mask"), QJsonObject{{QStringLiteral("bounds"), rectArray(r.maskRect)},
                                                     {QStringLiteral("default"), r.maskDefaultColor},
                                                     {QStringLiteral("disabled"), r.maskDisabled}});
    if (r.maskHasParameters)
        o.insert(QStringLiteral("maskParameters"), QJsonObject{{QStringLiteral("flags"), r.maskParameterFlags},
                                                               {QStringLiteral("density"), r.maskDensity},
                                                               {QStringLiteral("feather"), r.maskFeather},
                                                               {QStringLiteral("outlineDensity"), r.vectorMaskDensity},
                                                               {QStringLiteral("outlineFeather"), r.vectorMaskFeather}});
    if (r.vectorMask)
        o.insert(QStringLiteral("vectorMask"), QString::fromLatin1(PsdVectorMask::write(*r.vectorMask).toHex()));
    QJsonArray kept;
    for (const auto &block : r.keptBlocks)
        kept << QStringLiteral("%1 %2").arg(QString::fromLatin1(block.first),
                                            QString::fromLatin1(QCryptographicHash::hash(block.second, QCryptographicHash::Md5).toHex()));
    if (!kept.isEmpty())
        o.insert(QStringLiteral("kept"), kept);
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
        {QStringLiteral("globalAngle"), parser.globalAngle()},
        {QStringLiteral("profile"), QString::fromLatin1(QCryptographicHash::hash(parser.iccProfile(), QCryptographicHash::Md5).toHex())},
        {QStringLiteral("guides"), guides},
        {QStringLiteral("records"), records},
        {QStringLiteral("composite"), parser.mergedImage() != nullptr},
        {QStringLiteral("patterns"), [&] {
             QJsonArray a;
             for (const PE_Pattern &p : parser.patterns())
                 a << QJsonObject{{QStringLiteral("name"), p.name},
                                  {QStringLiteral("id"), p.identifier},
                                  {QStringLiteral("size"), QJsonArray{p.width, p.height}}};
             return a;
         }()},
        {QStringLiteral("warnings"), QJsonArray::fromStringList(parser.warnings())},
        {QStringLiteral("readMs"), elapsed},
        {QStringLiteral("peakKb"), peakKb()},
    };
    QTextStream(stdout) << QJsonDocument(tree).toJson(QJsonDocument::Indented);
    // This command keeps nothing; the read's pattern files go with it.
    for (const QString &file : parser.getTmpPatternFiles())
        QFile::remove(file);
    return 0;
}

int copy(const QStringList &args)
{
    if (args.size() < 2)
        return 2;
    const QStringList options = args.mid(2);
    for (const QString &option : options)
        if (option != QLatin1String("--cmyk") && option != QLatin1String("--zip"))
            return 2;
    CPePsdParser parser;
    parser.setKeepInk(true);
    parser.setKeepStored(true);
    if (!read(parser, args.at(0), true))
        return 1;
    const PSDHeader *h = parser.getPsdHeader();
    CPePsdSaver saver;
    // An RGB document made CMYK keeps no RGB profile: the writer takes its own CMYK one.
    const bool toCmyk = options.contains(QLatin1String("--cmyk")) && h->colorMode != psd_color_mode_cmyk;
    const bool cmyk = h->colorMode == psd_color_mode_cmyk || toCmyk;
    const bool zip = options.contains(QLatin1String("--zip"));
    if (zip)
        saver.setChannelCompression(PsdChannelCodec::Zip);
    // Pictures read are not changed here: their channels go back as stored where the copy
    // keeps the file's mode and depth, unless another compression is asked for.
    const bool asStored = !toCmyk && !zip;
    // The writer writes 8, 16 and 32 bits (not 32-bit CMYK); other depths go as 8.
    const int depth = h->depth == kDeepDepth || (h->depth == kFloatDepth && !cmyk) ? h->depth : kPlainDepth;
    if (depth != h->depth)
        QTextStream(stderr) << args.at(0) << " has " << h->depth << "-bit samples; the copy has " << depth << "\n";
    // Bitmap documents are read as grey levels: the copy is grey.
    const bool grey = !toCmyk && (h->colorMode == psd_color_mode_grayscale || h->colorMode == psd_color_mode_bitmap);
    if (h->colorMode == psd_color_mode_bitmap)
        QTextStream(stderr) << args.at(0) << " is a bitmap document; the copy is greyscale\n";
    if (h->colorMode == psd_color_mode_indexed)
        QTextStream(stderr) << args.at(0) << " is an indexed-colour document; the copy is RGB\n";
    const psd_color_mode mode = cmyk ? psd_color_mode_cmyk : grey ? psd_color_mode_grayscale : psd_color_mode_rgb;
    if (!saver.newPsd(h->width, h->height, cmyk ? 5 : grey ? 2 : 4, depth, mode)) {
        QTextStream(stderr) << "cannot write " << args.at(1) << ": " << saver.errorString() << "\n";
        return 1;
    }
    saver.setResolution(parser.getResolution().x());
    saver.setGlobalAngle(parser.globalAngle());
    if (!toCmyk)
        saver.setICCProfile(parser.iccProfile());
    const QVector<PSDLayerRecord *> layers = parser.getLayerInfo()->layers;
    // The writer takes layers from the top down.
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        const PSDLayerRecord &r = **it;
        PSDLayerRecord *out = nullptr;
        if (r.sectionKind == psd_section_divider)
            out = saver.addGroupDeliverLayer();
        else if (r.sectionKind != psd_section_none)
            out = saver.addGroupLayer(r.name);
        else if (const QImageEx *image = parser.getLayerImage(r.layerId)) {
            out = saver.addImageLayer(r.name, QPoint(r.left, r.top), *image, r.isTextLayer);
            if (!toCmyk)
                saver.setLayerInk(out, *image, parser.layerInk(r.layerId));
            if (out && asStored)
                saver.setLayerStoredChannels(out, parser.storedChannels(r.layerId));
        }
        else
            out = saver.addEffectLayer(r.name, r.layerKind);
        if (!out)
            continue;
        if (r.psdLayerId)
            out->psdLayerId = r.psdLayerId;
        out->name = r.name;
        out->sectionKind = r.sectionKind;
        out->blendKey = r.blendKey;
        out->opacity = r.opacity;
        out->fillOpacity = r.fillOpacity;
        out->clipping = r.clipping;
        out->transparencyProtected = r.transparencyProtected;
        out->visible = r.visible;
        out->locked = r.locked;
        if (r.sectionKind == psd_section_none)
            out->layerKind = r.layerKind;
        out->isTextLayer = r.isTextLayer && r.textData;
        out->textData = r.textData;
        out->adjustment = r.adjustment;
        out->effects = r.effects;
        out->pageBackground = r.pageBackground;
        out->pageLayers = r.pageLayers;
        out->vectorMask = r.vectorMask;
        out->artboard = r.artboard;
        out->hasVectorMask = r.vectorMask != nullptr;
        out->maskHasParameters = r.maskHasParameters;
        out->maskParameterFlags = r.maskParameterFlags;
        out->maskDensity = r.maskDensity;
        out->maskFeather = r.maskFeather;
        out->vectorMaskDensity = r.vectorMaskDensity;
        out->vectorMaskFeather = r.vectorMaskFeather;
        out->keptBlocks = r.keptBlocks;
        QRect maskRect;
        quint8 flags = 0;
        double parameter = 0;
        if (const QImageEx *mask = parser.getLayerMaskImage(r.layerId, maskRect, flags, parameter)) {
            saver.addImageLayerMask(out, *mask, QRectF(maskRect));
            out->maskDefaultColor = r.maskDefaultColor;
            out->maskDisabled = r.maskDisabled;
        }
    }
    for (const PE_Pattern &pattern : parser.patterns())
        saver.addPattern(pattern);
    for (const QString &file : parser.getTmpPatternFiles())
        QFile::remove(file);
    // The flattened picture's channels as the file has them, where the copy keeps its mode
    // and depth.
    if (mode == h->colorMode && depth == h->depth)
        saver.setCompositeChannels(parser.compositeHasTransparency(), parser.compositeExtraChannels());
    if (parser.mergedImage()) {
        saver.addCompositeLayer(*parser.mergedImage());
        if (!toCmyk)
            saver.setCompositeInk(*parser.mergedImage(), parser.compositeInk());
        if (asStored)
            saver.setCompositeStored(parser.storedComposite());
    }
    // A placeholder stays one: only the layers make the picture.
    saver.setRealMergedData(parser.mergedImage() && parser.hasRealMergedData());
    saver.setCompositeData();
    for (const PSDGuideLineInfo &g : parser.getGuideLineInfo())
        saver.addGuideLine(PE_GUIDE{int(g.position * kGuideUnits), quint8(g.direction)});
    if (saver.save(args.at(1)) != CPePsdSaver::SaveOk) {
        QTextStream(stderr) << "cannot write " << args.at(1) << ": " << saver.errorString() << "\n";
        return 1;
    }
    for (const QString &notice : saver.notices())
        QTextStream(stderr) << args.at(1) << ": " << notice << "\n";
    return 0;
}

} // namespace PsdCommands
