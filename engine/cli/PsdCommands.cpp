#include "PsdCommands.h"

#include "psd/CPePsdParser.h"
#include "psd/PsdAdjustmentCodec.h"
#include "psd/PsdAdjustmentData.h"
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

// A picture's pixels as one digest: two layers alike print alike.
QString pixelDigest(const QImage &picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int y = 0; y < argb.height(); ++y)
        hash.addData(reinterpret_cast<const char *>(argb.constScanLine(y)), argb.width() * 4);
    return QString::fromLatin1(hash.result().toHex());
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
    // Each layer's and mask's pixels as a digest, for comparing two files.
    const bool pixels = args.contains(QStringLiteral("--pixels"));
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
        for (const PSDLayerRecord *r : section->layers) {
            QJsonObject record = recordJson(*r);
            if (pixels) {
                if (const QImageEx *image = parser.getLayerImage(r->layerId))
                    record.insert(QStringLiteral("pixels"), pixelDigest(*image));
                QRect rect;
                quint8 flags = 0;
                double parameter = 0;
                if (const QImageEx *mask = parser.getLayerMaskImage(r->layerId, rect, flags, parameter))
                    record.insert(QStringLiteral("maskPixels"), pixelDigest(*mask));
            }
            records << record;
        }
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

} // namespace PsdCommands
