// The layer walk: groups, pixel layers, masks, blend and opacity, background, composite
// and guides.
#include "CPsdDocumentWriter.h"

#include "CClipMask.h"
#include "CMaskItem.h"
#include "CPageBgProp.h"
#include "CPsdLayerTool.h"
#include "CPsdPageBuilder.h"
#include "CPsdStoredPixels.h"
#include "CVDLocalizeManager.h"
#include "CVDRootObject.h"
#include "CVdPage.h"
#include "EngineCodes.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IFramework.h"
#include "ImageUtil.h"
#include "IVdPage.h"
#include "QImageEx.h"
#include "psd/CPePsdParser.h"
#include "psd/CPePsdSaver.h"
#include "psd/PsdPatternCodec.h"
#include "psd/PsdPlacedLayer.h"
#include "psd/PsdBlendKeys.h"
#include "psd/PsdBytes.h"
#include "psd/PsdDescriptor.h"
#include "psd/PsdFormat.h"
#include "psd/PsdRecords.h"
#include "psd/PsdStream.h"
#include "psd/PsdValue.h"
#include "psd/PsdVectorMask.h"

#include <QtEndian>
#include <QColor>
#include <QGraphicsItem>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSizeF>
#include <QVariantMap>

#include <algorithm>
#include <limits>

namespace {

constexpr int kCmykColorSpace = 1;
constexpr int kRgbChannels = 4;
constexpr int kCmykChannels = 5;
constexpr int kGreyChannels = 2;
constexpr int kTextDefaultResolution = 300;
constexpr int kFullByteOpacity = 255;
constexpr int kWholePercent = 100;
// A guide's place is written in 1/32 pixel.
constexpr int kGuideShift = 5;
constexpr int kLayerMaskKind = 0;
// Corners a turn opens stay transparent in a layer and white (shown) in a mask.
constexpr unsigned kLayerRotateFill = 19;
constexpr unsigned kMaskRotateFill = 0xFFFFFFFF;
// The canvas counts an object as turned from 0.01° below a whole degree.
constexpr double kRotateSlack = 0.01;
constexpr int kFullTurnDegrees = 360;
// Blocks that belong to a shape's outline (live shape settings, fill content).
const QByteArray kLiveShapeKey = QByteArrayLiteral("vogk");
const QSet<QByteArray> kOutlineBlocks = {kLiveShapeKey, QByteArrayLiteral("vscg")};
// How far a mask may stray from its outline drawn again and still be that outline.
constexpr int kOutlineTolerance = 2;
// Flags, density, feather, vector density, vector feather.
constexpr int kMaskParameterCount = 5;
// The file's global layer mask settings, and how many text layers it held.
const QString kReadGlobalMaskKey = QStringLiteral("psd_read_global_mask");
const QString kReadTextsKey = QStringLiteral("psd_read_texts");
// The texts' shared engine data, after the layers.
const QByteArray kSharedTextKey = QByteArrayLiteral("Txt2");

// The turned frame when the object is turned; the picture then turned with it, and in
// every case fitted to the frame.
void placeImage(CVDRootObject *obj, QImageEx &image, QRect &rect, unsigned fill)
{
    const double angle = obj->getRotate();
    if (CPsdDocumentWriter::isRotated(angle)) {
        rect = obj->getRotateObjPos().toRect();
        image = image.rotated(angle, fill);
    }
    if (!image.isNull() && !rect.isEmpty() && image.size() != rect.size())
        image = image.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Whether every picture the objects hold is grey: adjustments and text aside, which a grey
// file keeps as they are.
bool allGrey(const QList<CVDRootObject *> &objects)
{
    for (CVDRootObject *obj : objects) {
        if (!obj || obj->GetType() == ObjectType::EffectLayer || obj->GetType() == ObjectType::Group
            || obj->GetType() == ObjectType::Text)
            continue;
        const QImageEx image = obj->getImage();
        if (!image.isNull() && !image.allGray())
            return false;
    }
    return true;
}

// A mask record's bytes as read with its rectangles moved by `moved`: the first, and the raster
// mask's after it where the record has both parts (told apart as its reader does).
QByteArray movedMaskRecord(QByteArray data, const QPoint &moved)
{
    constexpr int kRectBytes = 16;
    constexpr int kSecondRect = 20;
    if (data.size() < kRectBytes)
        return QByteArray();
    const auto move = [&data, &moved](int at) {
        uchar *rect = reinterpret_cast<uchar *>(data.data()) + at;
        qint32 sides[4];
        for (int i = 0; i < 4; ++i)
            sides[i] = qFromBigEndian<qint32>(rect + i * 4);
        if (sides[2] <= sides[0] || sides[3] <= sides[1])
            return;
        const qint32 shift[4] = {moved.y(), moved.x(), moved.y(), moved.x()};
        for (int i = 0; i < 4; ++i)
            qToBigEndian<qint32>(sides[i] + shift[i], rect + i * 4);
    };
    if (moved.isNull())
        return data;
    move(0);
    if (CPePsdSaver::maskRecordHasTwoParts(data) && data.size() >= kSecondRect + kRectBytes)
        move(kSecondRect);
    return data;
}

// The outline block as read, moved by `moved`; false when the block is no outline.
bool readOutline(const QByteArray &block, const QPoint &moved, const QSize &pageSize, PSDVectorMask &outline)
{
    PsdStream stream(reinterpret_cast<const uchar *>(block.constData()), block.size());
    if (block.isEmpty() || !PsdVectorMask::read(stream, outline))
        return false;
    outline = PsdVectorMask::moved(outline, moved, pageSize);
    return true;
}

// A shape's live settings hold its box, corners and transform on the page: moved by `moved`.
PsdValue movedOrigins(const PsdValue &value, const QPoint &moved)
{
    if (value.type() == PsdValue::List) {
        PsdValue list = PsdValue::list();
        for (const PsdValue &item : value.items())
            list.append(movedOrigins(item, moved));
        return list;
    }
    if (value.type() != PsdValue::Object)
        return value;
    static const QSet<QString> across{QStringLiteral("Left"), QStringLiteral("Rght"), QStringLiteral("Hrzn"),
                                      QStringLiteral("tx")};
    static const QSet<QString> down{QStringLiteral("Top"), QStringLiteral("Btom"), QStringLiteral("Vrtc"),
                                    QStringLiteral("ty")};
    PsdValue out = value;
    for (const PsdValue::Entry &entry : value.entries()) {
        const PsdValue &item = entry.second;
        const QString key = entry.first.trimmed();
        const int by = across.contains(key) ? moved.x() : down.contains(key) ? moved.y() : 0;
        if (by && item.type() == PsdValue::Double)
            out.set(entry.first, PsdValue::number(item.toDouble() + by));
        else if (by && item.type() == PsdValue::UnitDouble && item.unit() == QLatin1String("#Pxl"))
            out.set(entry.first, PsdValue::unitNumber(item.unit(), item.toDouble() + by));
        else if (item.type() == PsdValue::Object || item.type() == PsdValue::List)
            out.set(entry.first, movedOrigins(item, moved));
    }
    return out;
}

// The live settings block (a version, then a descriptor) moved with its outline; as read
// when it cannot be read.
QByteArray movedLiveShape(const QByteArray &block, const QPoint &moved)
{
    constexpr int kVersionBytes = 4;
    if (moved.isNull() || block.size() <= kVersionBytes)
        return block;
    PsdStream stream(reinterpret_cast<const uchar *>(block.constData()) + kVersionBytes, block.size() - kVersionBytes);
    // The descriptor's version goes back as read.
    stream.u32();
    const PsdValue read = PsdDescriptor::read(stream);
    if (!stream.ok() || read.type() != PsdValue::Object)
        return block;
    return block.left(kVersionBytes + 4) + PsdDescriptor::write(movedOrigins(read, moved))
           + block.mid(kVersionBytes + int(stream.pos()));
}

// The byte the object's opacity was read from while its percent is still that byte's.
quint8 keptOpacityByte(CVDRootObject *obj, const QString &key, int percent)
{
    bool known = false;
    const int read = obj->getOtherParams(key).toInt(&known);
    if (known && read >= 0 && read <= kFullByteOpacity
        && (read * kWholePercent + kFullByteOpacity / 2) / kFullByteOpacity == percent)
        return quint8(read);
    return CPsdDocumentWriter::opacityByte(percent);
}

// A group record's block as read (CPsdLayerTool); the writer keeps it while it still says
// what the record does.
void keepSection(PSDLayerRecord &record, const QVariantList &read)
{
    if (read.size() != 3)
        return;
    record.sectionKey = read.at(0).toString().toLatin1();
    record.sectionBlock = QByteArray::fromBase64(read.at(1).toString().toLatin1());
    record.recordBlendKey = read.at(2).toString();
}

// A raster mask beside a switched-off outline that its file stored in a record of one part, as
// if alone: the record goes back so while it says what the record written does (the mask at
// `rect`, without parameters).
void keepOnePartRecord(CVDRootObject *obj, PSDLayerRecord &record, const QRect &rect, const QPoint &moved)
{
    constexpr int kRectBytes = 16;
    constexpr int kFlagsAt = 17;
    const QJsonObject kept =
        QJsonDocument::fromJson(obj->getOtherParams(CPsdPageBuilder::readMaskRecordKey()).toString().toUtf8()).object();
    const QByteArray data =
        movedMaskRecord(QByteArray::fromBase64(kept.value(QStringLiteral("data")).toString().toLatin1()), moved);
    if (data.size() <= kFlagsAt || CPePsdSaver::maskRecordHasTwoParts(data) || record.maskHasParameters)
        return;
    QByteArray written;
    for (const int side : {rect.top(), rect.left(), rect.top() + rect.height(), rect.left() + rect.width()})
        PsdBytes::put32(written, quint32(side));
    const quint8 flags = quint8(data.at(kFlagsAt));
    if (data.left(kRectBytes) == written && quint8(data.at(kRectBytes)) == record.maskDefaultColor
        && bool(flags & PsdFormat::kMaskDisabled) == record.maskDisabled && !(flags & PsdFormat::kMaskHasParameters))
        record.keptMaskData = data;
}

// A mask without pixels goes back as its record stored it (its rectangle, where the layer
// did not move, and its parameters among it) while the record written says nothing else of it.
void keepEmptyMaskRecord(const QByteArray &data, PSDLayerRecord &record)
{
    constexpr int kFlagsAt = 17;
    // Of a record of two parts (beside an outline, while its switch is as read), the raster
    // part's flags and colour.
    constexpr int kRealFlagsAt = 18;
    const bool twoParts = CPePsdSaver::maskRecordHasTwoParts(data);
    if (data.size() <= kFlagsAt
        || (twoParts
            && (!record.vectorMask || bool(quint8(data.at(kFlagsAt)) & PsdFormat::kMaskDisabled) != record.vectorMask->disabled())))
        return;
    const int at = twoParts ? kRealFlagsAt : kFlagsAt;
    const quint8 colour = quint8(data.at(twoParts ? kRealFlagsAt + 1 : kFlagsAt - 1));
    if (colour != record.maskDefaultColor)
        return;
    const quint8 flags = quint8(data.at(at)) | (twoParts ? quint8(data.at(kFlagsAt)) & PsdFormat::kMaskHasParameters : 0);
    const bool readParameters = flags & PsdFormat::kMaskHasParameters;
    if (bool(flags & PsdFormat::kMaskDisabled) != record.maskDisabled || (record.maskHasParameters && !readParameters))
        return;
    record.keptMaskData = data;
}

// The name's bytes as read (CPsdLayerTool::readNameKey) go back while the record has that name.
void keepReadName(PSDLayerRecord &record, const QVariantList &read)
{
    if (read.size() != 3 || read.at(0).toString() != record.name)
        return;
    record.nameAsRead = true;
    record.readPascalName = QByteArray::fromBase64(read.at(1).toString().toLatin1());
    record.readUnicodeName = QByteArray::fromBase64(read.at(2).toString().toLatin1());
}

bool whollyClear(const QImage &picture)
{
    if (!picture.hasAlphaChannel())
        return false;
    // Both 32-bit forms keep alpha in the same byte: read in place, stopping at the first.
    const bool inPlace = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage argb = inPlace ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]))
                return false;
    }
    return true;
}

// A mask's rows and columns at its default colour say nothing the default does not: the
// mask is written without them (as its file had it, where the reader grew it to its layer).
// While all it says still lies inside the rectangle it was read with (`read`, page pixels),
// it keeps that rectangle.
void trimToDefault(QImageEx &mask, QRect &rect, quint8 defaultColour, const QRect &read)
{
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    if (grey.size() != rect.size())
        return;
    int left = grey.width(), right = -1, top = grey.height(), bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (line[x] != defaultColour) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    }
    const QRect readInMask = read.translated(-rect.topLeft());
    // A mask wholly at its default says no more than its rectangle: the one it was read with
    // while that still lies in it, else the one it has.
    if (right < 0 && read.isValid() && grey.rect().contains(readInMask) && readInMask != grey.rect()) {
        mask = QImageEx(grey.copy(readInMask));
        rect = read;
        return;
    }
    if (right < 0 || (left == 0 && top == 0 && right == grey.width() - 1 && bottom == grey.height() - 1))
        return;
    QRect kept(left, top, right - left + 1, bottom - top + 1);
    if (read.isValid() && grey.rect().contains(readInMask) && readInMask.contains(kept))
        kept = readInMask;
    mask = QImageEx(grey.copy(kept));
    rect = kept.translated(rect.topLeft());
}

// The feather a mask was read with while the mask item's whole pixels are still its.
double keptFeather(CVDRootObject *obj, const QString &key, int pixels)
{
    bool known = false;
    const double read = obj->getOtherParams(key).toDouble(&known);
    return known && int(read) == pixels ? read : double(pixels);
}

// The one picture a file without layers came in as, while it still is that picture, whole,
// in place and shown as read; null otherwise.
CVDRootObject *flatPicture(const QList<CVDRootObject *> &objects, IVdPage *page, const QSize &pageSize)
{
    CVDRootObject *obj = objects.size() == 1 ? objects.first() : nullptr;
    if (!obj || obj->GetType() != ObjectType::Image || !page->getBackgroundImage().isNull())
        return nullptr;
    const QByteArray hash = obj->getOtherParams(CPsdPageBuilder::flatPictureKey()).toString().toLatin1();
    const QVariant blend = obj->getOtherParams(QStringLiteral("org_blendmode"));
    if (hash.isEmpty() || obj->getPos().toPoint() != QPoint(0, 0) || obj->getClientRect().size().toSize() != pageSize
        || CPsdDocumentWriter::isRotated(obj->getRotate()) || obj->getMaskItem(kLayerMaskKind)
        || obj->getOpacityEx() != kWholePercent || !obj->isShowContent()
        || (blend.isValid() && CPsdDocumentWriter::psdBlendKey(blend.toString()) != QLatin1String("norm"))
        || !obj->getOtherParams(QStringLiteral("layerStyleData")).toString().isEmpty())
        return nullptr;
    const QImage picture = obj->getImage();
    return picture.size() == pageSize && CPsdLayerTool::pictureHash(picture) == hash ? obj : nullptr;
}

// The flattened picture the page was read with, while the page shows it still.
QImage readComposite(IVdPage *page, const QSize &pageSize)
{
    const auto *read = dynamic_cast<const CVdPage *>(page);
    const QImage picture = read && CPsdStoredPixels::compositeAsRead(page) ? read->referenceImage() : QImage();
    return picture.size() == pageSize ? picture : QImage();
}

} // namespace

const QString CPsdDocumentWriter::kReadGreyKey = QStringLiteral("psd_read_grey");
const QString CPsdDocumentWriter::kReadDepthKey = QStringLiteral("psd_read_depth");
const QString CPsdDocumentWriter::kReadModeKey = QStringLiteral("psd_read_mode");
const QString CPsdDocumentWriter::kReadGlobalBlocksKey = QStringLiteral("psd_read_global_blocks");
const QString CPsdDocumentWriter::kReadResolutionKey = QStringLiteral("psd_read_resolution");
const QString CPsdDocumentWriter::kReadLightAngleKey = QStringLiteral("psd_read_light_angle");
const QString CPsdDocumentWriter::kReadProfileKey = QStringLiteral("psd_read_profile");
const QString CPsdDocumentWriter::kReadColourModeDataKey = QStringLiteral("psd_read_colour_mode_data");
const QString CPsdDocumentWriter::kReadResourcesKey = QStringLiteral("psd_read_resources");
const QString CPsdDocumentWriter::kReadPlaceholderKey = QStringLiteral("psd_read_placeholder");
const QString CPsdDocumentWriter::kReadCompositeChannelsKey = QStringLiteral("psd_read_composite_channels");

QString CPsdDocumentWriter::psdBlendKey(const QString &blendMode) { return PsdBlendKeys::layerKey(blendMode); }

QString CPsdDocumentWriter::effectBlendMode(const QString &blendMode) { return PsdBlendKeys::effectValue(blendMode); }

quint8 CPsdDocumentWriter::opacityByte(int percent)
{
    return quint8(qBound(0, percent * kFullByteOpacity / kWholePercent, kFullByteOpacity));
}

QString CPsdDocumentWriter::layerName(CVDRootObject *obj)
{
    // The number the layer list gave a layer read without a name is the list's own.
    if (obj->getOtherParams(CPsdLayerTool::unnamedKey()).toBool()
        && !obj->getOtherParams(QStringLiteral("isUserModifyName")).toBool())
        return QString();
    return obj->getOtherParams(QStringLiteral("object_name")).toString();
}

QPoint CPsdDocumentWriter::maskMoved(CVDRootObject *obj)
{
    const QVariantMap read = obj ? obj->getOtherParams(CPsdPageBuilder::readMaskPlaceKey()).toMap() : QVariantMap();
    const CMaskItem *item = read.isEmpty() ? nullptr : obj->getMaskItem(kLayerMaskKind);
    if (!item || !item->object)
        return QPoint();
    // A fill's mask grows to keep covering the fill: the layer tells how far it went.
    if (obj->GetType() == ObjectType::EffectLayer)
        return obj->getPos().toPoint() - read.value(QStringLiteral("layer")).toPointF().toPoint();
    return item->object->getPos().toPoint() - read.value(QStringLiteral("mask")).toPointF().toPoint();
}

bool CPsdDocumentWriter::isRotated(double degrees)
{
    return (int(degrees + kRotateSlack) + kFullTurnDegrees) % kFullTurnDegrees != 0;
}

CPsdDocumentWriter::CPsdDocumentWriter()
    : m_saver(std::make_unique<CPePsdSaver>())
{
}

CPsdDocumentWriter::~CPsdDocumentWriter() = default;

void CPsdDocumentWriter::setChannelCompression(int compression)
{
    // Stored channels keep their own compression: asked for another, the pictures are packed anew.
    m_saver->setChannelCompression(compression);
    m_copyStored = false;
}

void CPsdDocumentWriter::rememberFile(IDocument *document, CPePsdParser &parser)
{
    if (!document)
        return;
    if (const PSDHeader *header = parser.getPsdHeader()) {
        // A save as PSD writes the document again in the file's mode and depth where it can.
        // 1-bit samples are read as grey levels.
        document->setValue(kReadGreyKey, header->colorMode == psd_color_mode_grayscale
                                             || header->colorMode == psd_color_mode_bitmap);
        document->setValue(kReadDepthKey, header->depth);
        document->setValue(kReadModeKey, int(header->colorMode));
    }
    // What the document has no place for goes back as read while it is left as read.
    document->setValue(kReadResolutionKey, parser.getResolution().x());
    document->setValue(kReadPlaceholderKey, !parser.hasRealMergedData());
    QVariantList compositeChannels{parser.compositeHasTransparency()};
    for (const QByteArray &extra : parser.compositeExtraChannels())
        compositeChannels << extra;
    document->setValue(kReadCompositeChannelsKey, compositeChannels);
    document->setValue(kReadLightAngleKey, parser.globalAngle());
    document->setValue(kReadProfileKey, parser.iccProfile());
    document->setValue(kReadColourModeDataKey, parser.colourModeData());
    document->setValue(kReadPatternsKey, PsdPatternCodec::write(parser.patterns()));
    const PSDLayerMaskSection *section = parser.getLayerInfo();
    QVariantList globalBlocks;
    if (section)
        for (const auto &block : section->globalBlocks)
            globalBlocks << QVariant(QVariantList{block.first, block.second});
    document->setValue(kReadGlobalBlocksKey, globalBlocks);
    document->setValue(kReadGlobalMaskKey, section ? section->globalMask : QByteArray());
    const int texts = section ? int(std::count_if(section->layers.cbegin(), section->layers.cend(),
                                                  [](const PSDLayerRecord *r) { return r && r->isTextLayer; }))
                              : 0;
    document->setValue(kReadTextsKey, texts);
    const PSDHeader *header = parser.getPsdHeader();
    document->setValue(kReadResourcesKey, QVariantList{parser.storedResources(), section ? section->layers.size() : 0,
                                                       header ? int(header->channels) : 0});
}

bool CPsdDocumentWriter::savePage(IVdPage *page, const QVariant &ratio, const QString &path)
{
    IDocument *document = page && !path.isEmpty() ? page->getDocument() : nullptr;
    if (!document)
        return false;

    const QSizeF size = document->getDocumentSize();
    // Taken first: what the walk asks of the page (its background's picture among it) may
    // count as a change to what it shows.
    const QImage readPicture = readComposite(page, size.toSize());
    const PsdStoredChannels readStored = readPicture.isNull() ? PsdStoredChannels() : CPsdStoredPixels::recallComposite(page);
    m_pageSize = size.toSize();
    const bool cmyk = document->getColorSpace() == kCmykColorSpace;
    const QList<CVDRootObject *> all = page->getAllObjects();
    // A file read without layers goes back without them while its one picture is as read.
    CVDRootObject *flat = flatPicture(all, page, m_pageSize);
    const QList<CVDRootObject *> objects = flat ? QList<CVDRootObject *>() : all;
    // A document read from a greyscale or deeper file goes back so, while nothing in it has
    // taken colour; samples deeper than the writer's go back at its deepest.
    const bool grey = !cmyk && document->getValue(kReadGreyKey).toBool() && allGrey(all);
    m_grey = grey;
    const int readDepth = document->getValue(kReadDepthKey).toInt();
    const int depth = PsdFormat::writtenDepth(readDepth, cmyk);
    m_losses.clear();
    m_error.clear();
    if (readDepth > depth && readDepth > PsdFormat::kDeepDepth)
        m_losses << QStringLiteral("%1-bit samples are written as %2-bit ones.").arg(readDepth).arg(depth);
    const psd_color_mode mode = cmyk ? psd_color_mode_cmyk : grey ? psd_color_mode_grayscale : psd_color_mode_rgb;
    if (!m_saver->newPsd(int(size.width()), int(size.height()), cmyk ? kCmykChannels : grey ? kGreyChannels : kRgbChannels,
                         depth, mode)) {
        m_error = m_saver->errorString();
        return false;
    }

    // A flattened picture drawn anew keeps the file's channels beside it.
    const QVariantList compositeChannels = document->getValue(kReadCompositeChannelsKey).toList();
    if (!compositeChannels.isEmpty()) {
        QVector<QByteArray> extras;
        for (int i = 1; i < compositeChannels.size(); ++i)
            extras << compositeChannels.at(i).toByteArray();
        m_saver->setCompositeChannels(compositeChannels.first().toBool(), extras);
    }

    if (ratio.isValid()) {
        // The document holds whole dots per inch: the file's fraction goes back while they agree.
        const double read = document->getValue(kReadResolutionKey).toDouble();
        m_saver->setResolution(read > 0 && int(read) == int(ratio.toDouble()) ? read : ratio.toDouble());
    }
    const int textResolution = ratio.isValid() ? int(ratio.toDouble()) : kTextDefaultResolution;
    // The page shown is the current document's; a document with no profile of its own keeps
    // the one its file came with, while it is written in the file's colour mode.
    QByteArray profile = document->getIccProfile();
    const QVariant readMode = document->getValue(kReadModeKey);
    // An indexed file's colours are RGB ones, and its profile an RGB profile.
    const bool sameMode = readMode.isValid()
                          && (readMode.toInt() == int(mode)
                              || (mode == psd_color_mode_cmyk && readMode.toInt() == int(psd_color_mode_cmyk8))
                              || (mode == psd_color_mode_rgb && readMode.toInt() == int(psd_color_mode_indexed)));
    if (profile.isEmpty() && sameMode)
        profile = document->getValue(kReadProfileKey).toByteArray();
    // What the file says of its colours beside them (a deep file's toning) holds while they
    // are in its mode and depth.
    if (sameMode && readDepth == depth)
        m_saver->setColourModeData(document->getValue(kReadColourModeDataKey).toByteArray());
    // The writer has no colour table and no 1-bit samples.
    if (readMode.isValid() && readMode.toInt() == int(psd_color_mode_indexed))
        m_losses << QStringLiteral("Indexed colours are written as RGB.");
    else if (readMode.isValid() && readMode.toInt() == int(psd_color_mode_bitmap))
        m_losses << QStringLiteral("1-bit black and white is written as 8-bit %1.")
                        .arg(mode == psd_color_mode_grayscale ? QStringLiteral("grey") : QStringLiteral("RGB"));
    m_saver->setICCProfile(profile);
    // Layer styles that use the global light set it again; without any the file's stays.
    bool angleKnown = false;
    const int readAngle = document->getValue(kReadLightAngleKey).toInt(&angleKnown);
    if (angleKnown)
        m_saver->setGlobalAngle(readAngle);
    addReadPatterns(document->getValue(kReadPatternsKey).toByteArray());
    QList<QPair<QByteArray, QByteArray>> globalBlocks;
    for (const QVariant &block : document->getValue(kReadGlobalBlocksKey).toList()) {
        const QVariantList pair = block.toList();
        if (pair.size() == 2)
            globalBlocks.append({pair.at(0).toByteArray(), pair.at(1).toByteArray()});
    }
    m_saver->setReadGlobalBlocks(globalBlocks, document->getValue(kReadPatternsKey).toByteArray());
    m_saver->setReadGlobalMask(document->getValue(kReadGlobalMaskKey).toByteArray());
    m_textsKept = 0;
    m_textAnew = false;
    const QVariantList resources = document->getValue(kReadResourcesKey).toList();
    if (resources.size() == 3)
        m_saver->setStoredResources(resources.at(0).toByteArray(), resources.at(1).toInt(), resources.at(2).toInt());

    // Adjustment layers leave the page background alone; other programs apply them to
    // everything below. Inside a group of their own (normal, not pass-through) the page's
    // layers are all they reach there too.
    const bool wrapped = !page->getBackgroundImage().isNull()
                         && std::any_of(objects.cbegin(), objects.cend(), [](CVDRootObject *obj) {
                                return obj && obj->GetType() == ObjectType::EffectLayer;
                            });
    if (wrapped) {
        if (PSDLayerRecord *record = m_saver->addGroupLayer(QStringLiteral("Layers"))) {
            record->blendKey = QStringLiteral("norm");
            record->pageLayers = true;
        }
    }
    // Top first: each group's opening record before its members, its closing one after.
    QList<CVDRootObject *> groups;
    for (int i = objects.size() - 1; i >= 0; --i) {
        CVDRootObject *obj = objects.at(i);
        if (!obj)
            continue;
        while (!groups.isEmpty() && groups.last() != obj->parentObject())
            closeGroup(groups.takeLast());
        // An artboard's background goes back as the board it came with.
        CVDRootObject *parent = obj->parentObject();
        if (obj->getOtherParams(CPsdPageBuilder::artboardBackgroundKey()).toBool() && parent
            && parent->getOtherParams(CPsdPageBuilder::artboardKey()).isValid())
            continue;
        switch (obj->GetType()) {
        case ObjectType::Text:
            exportTextLayer(obj, page, textResolution);
            break;
        case ObjectType::EffectLayer:
            exportEffectLayer(obj, page);
            break;
        case ObjectType::Group:
            groups << obj;
            exportGroupLayer(obj);
            break;
        default:
            exportPixelLayer(obj);
            break;
        }
    }
    for (int i = groups.size() - 1; i >= 0; --i)
        closeGroup(groups.at(i));
    if (wrapped)
        m_saver->addGroupDeliverLayer();
    // The texts' shared data speaks of every text read: it goes while they all go back as read.
    const auto sharedText = std::find_if(globalBlocks.begin(), globalBlocks.end(),
                                         [](const QPair<QByteArray, QByteArray> &b) { return b.first == kSharedTextKey; });
    if (sharedText != globalBlocks.end() && (m_textAnew || m_textsKept != document->getValue(kReadTextsKey).toInt())) {
        globalBlocks.erase(sharedText);
        m_saver->setReadGlobalBlocks(globalBlocks, document->getValue(kReadPatternsKey).toByteArray());
        m_losses << QStringLiteral("The texts were changed: the file's data shared by its texts is not kept.");
    }

    addBackgroundLayer(page);
    // A document left as it was read goes back with the flattened picture it was read with:
    // the page lays some layers out again (text among them) where the file's layers are kept.
    QImage composite = flat ? QImage(flat->getImage()) : readPicture;
    if (composite.isNull())
        composite = page->renderAreaToImage(QRectF(QPointF(0, 0), size), Qt::transparent);
    if (!composite.isNull())
        m_saver->addCompositeLayer(composite);
    if (m_copyStored)
        m_saver->setCompositeStored(readStored);
    m_saver->setPictureAsRead(flat || !readPicture.isNull());
    // A file whose flattened picture was a placeholder asked its readers to compose the layers:
    // it still does, the picture drawn anew here standing in for them.
    if (document->getValue(kReadPlaceholderKey).toBool() && (!objects.isEmpty() || !readStored.isNull()))
        m_saver->setRealMergedData(false);
    m_saver->setCompositeData();
    addGuideLines(page);
    const bool saved = m_saver->save(path) == CPePsdSaver::SaveOk;
    m_losses << m_saver->notices();
    if (!saved)
        m_error = m_saver->errorString();
    return saved;
}

void CPsdDocumentWriter::exportGroupLayer(CVDRootObject *obj)
{
    PSDLayerRecord *record = m_saver->addGroupLayer(layerName(obj));
    if (!addArtboard(obj, record))
        addLayerMask(obj, record);
    if (record) {
        const QVariant expand = obj->getOtherParams(QStringLiteral("obj_expand"));
        record->sectionKind = expand.isValid() && !expand.toBool() ? psd_section_closed : psd_section_open;
        applyBlendAndOpacity(obj, record);
        // A group's first flag goes out clear, but for the transparency lock its file gave it.
        if (!obj->getOtherParams(QStringLiteral("psd_transparency_locked")).toBool())
            record->transparencyProtected = 0;
        // A clipped group: the page has no place for it, so it goes back as read.
        if (obj->getOtherParams(QStringLiteral("psd_group_clipping")).toBool())
            record->clipping = 1;
    }
    addLayerStyles(obj, record);
    keepReadBlocks(obj, record);
}

void CPsdDocumentWriter::closeGroup(CVDRootObject *group)
{
    PSDLayerRecord *record = m_saver->addGroupDeliverLayer();
    const QVariantMap read = group ? group->getOtherParams(QStringLiteral("psd_group_end")).toMap() : QVariantMap();
    if (!record || read.isEmpty())
        return;
    record->name = read.value(QStringLiteral("name")).toString();
    record->blendKey = read.value(QStringLiteral("blend")).toString();
    record->opacity = quint8(qBound(0, read.value(QStringLiteral("opacity")).toInt(), kFullByteOpacity));
    record->visible = read.value(QStringLiteral("visible")).toBool();
    record->readFlags = read.value(QStringLiteral("flags"), -1).toInt();
    keepSection(*record, read.value(QStringLiteral("section")).toList());
    record->blendingRanges = QByteArray::fromBase64(read.value(QStringLiteral("ranges")).toString().toLatin1());
    const QByteArray locks = QByteArray::fromBase64(read.value(QStringLiteral("locks")).toString().toLatin1());
    if (locks.size() == 4)
        record->lockBits = locks;
    record->psdLayerId = quint32(read.value(QStringLiteral("lyid")).toLongLong());
    record->keptBlocks << CPsdLayerTool::keptBlocks(read.value(QStringLiteral("blocks")).toString());
    keepReadName(*record, read.value(QStringLiteral("read_name")).toList());
}

void CPsdDocumentWriter::keepReadBlocks(CVDRootObject *obj, PSDLayerRecord *record)
{
    if (!obj || !record)
        return;
    bool known = false;
    const qint64 id = obj->getOtherParams(CPsdLayerTool::layerIdKey()).toLongLong(&known);
    if (known && id > 0 && id <= std::numeric_limits<quint32>::max())
        record->psdLayerId = quint32(id);
    record->blendingRanges = QByteArray::fromBase64(obj->getOtherParams(CPsdLayerTool::blendingRangesKey()).toString().toLatin1());
    keepReadName(*record, obj->getOtherParams(CPsdLayerTool::readNameKey()).toList());
    keepSection(*record, obj->getOtherParams(QStringLiteral("psd_section")).toList());
    // A shape's live settings and fill describe its outline: they go while the outline does.
    // The file's order stays; a stroke goes where it was while its shape goes back (which
    // wrote it already), and blocks written here for the layer follow.
    const bool outline = record->vectorMask != nullptr;
    const QPoint outlineMoved = outline ? m_outlineMoved : QPoint();
    m_outlineMoved = QPoint();
    QList<QPair<QByteArray, QByteArray>> written = record->keptBlocks;
    QList<QPair<QByteArray, QByteArray>> blocks;
    bool settingsDropped = false;
    QList<QPair<QByteArray, QByteArray>> read = CPsdLayerTool::keptBlocks(obj->getOtherParams(CPsdLayerTool::keptBlocksKey()).toString());
    const bool readWithOutline = !obj->getOtherParams(CPsdPageBuilder::vectorMaskKey()).toString().isEmpty();
    keepPlacedPicture(obj, read);
    for (const auto &block : qAsConst(read)) {
        if (block.first == PsdFormat::kShapeStrokeKey) {
            const auto own = std::find_if(written.begin(), written.end(),
                                          [](const QPair<QByteArray, QByteArray> &b) { return b.first == PsdFormat::kShapeStrokeKey; });
            if (own != written.end()) {
                blocks.append(*own);
                written.erase(own);
            } else if ((outline && obj->GetType() == ObjectType::EffectLayer) || !readWithOutline) {
                // A fill's stroke, drawn from its outline by other programs: it goes with the
                // outline. One its file gave a layer without an outline follows none: as read.
                blocks.append(block);
            }
        } else if (outline && block.first == kLiveShapeKey) {
            blocks.append({block.first, movedLiveShape(block.second, outlineMoved)});
        } else if (outline || !kOutlineBlocks.contains(block.first)) {
            blocks.append(block);
        } else {
            settingsDropped = true;
        }
    }
    // An outline read with the layer that does not go back with it is lost: the user hears of it.
    const bool outlineDropped = !outline && readWithOutline;
    if (settingsDropped)
        m_losses << QStringLiteral("The shape \"%1\" no longer has its outline: its shape settings are not kept.").arg(layerName(obj));
    else if (outlineDropped)
        m_losses << QStringLiteral("The layer \"%1\" is written without its outline.").arg(layerName(obj));
    record->keptBlocks = blocks + written;
    if (record->vectorMask && obj->getOtherParams(CPsdLayerTool::outlineBlockKey()).toString() == QLatin1String("vsms"))
        record->vectorMaskKey = QByteArrayLiteral("vsms");
    // Drawn from its outline or settings in other programs while those go back with it.
    if ((record->vectorMask || obj->GetType() == ObjectType::EffectLayer)
        && obj->getOtherParams(CPsdLayerTool::pixelsIrrelevantKey()).toBool())
        record->pixelsIrrelevant = true;
    const QVariantList empty = obj->getOtherParams(CPsdLayerTool::emptyMaskKey()).toList();
    if (empty.size() >= 2 && !record->maskRect.isValid() && record->keptMaskData.isEmpty()) {
        record->emptyMask = true;
        record->maskDefaultColor = quint8(qBound(0, empty.at(0).toInt(), kFullByteOpacity));
        record->maskDisabled = empty.at(1).toBool();
        record->emptyMaskUnlisted = empty.value(3).toBool();
        // Bounds without pixels go where the layer went, as a linked mask's do.
        const QPoint moved = empty.size() > 4 ? obj->getPos().toPoint() - empty.at(4).toPointF().toPoint() : QPoint();
        keepEmptyMaskRecord(movedMaskRecord(QByteArray::fromBase64(empty.value(2).toString().toLatin1()), moved), *record);
    }
}

void CPsdDocumentWriter::keepPlacedPicture(CVDRootObject *obj, QList<QPair<QByteArray, QByteArray>> &blocks)
{
    const std::optional<QPoint> moved = m_placedMoved;
    m_placedMoved.reset();
    bool found = false;
    bool kept = moved.has_value();
    for (auto &block : blocks)
        if (PsdPlacedLayer::isPlacedKey(block.first)) {
            found = true;
            kept = kept && PsdPlacedLayer::move(block.first, block.second, *moved);
        }
    if (found && kept)
        return;
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                [](const QPair<QByteArray, QByteArray> &b) { return PsdPlacedLayer::isPlacedKey(b.first); }),
                 blocks.end());
    if (found || obj->getOtherParams(CPsdLayerTool::placedPictureKey()).isValid())
        m_losses << QStringLiteral("The placed picture \"%1\" is written as a pixel layer; its source is not kept.")
                        .arg(layerName(obj));
}

std::optional<QPoint> CPsdDocumentWriter::placedPictureMoved(CVDRootObject *obj, const QImage &picture, const QRect &rect)
{
    // Its pixels still the ones its file drew there, moved or not: the source shows them still.
    const QVariantList read = obj->getOtherParams(CPsdLayerTool::placedPictureKey()).toList();
    if (read.size() != 2 || CPsdStoredPixels::recall(obj, picture, rect).isNull())
        return std::nullopt;
    return rect.topLeft() - QPoint(read.at(0).toInt(), read.at(1).toInt());
}

void CPsdDocumentWriter::exportPixelLayer(CVDRootObject *obj)
{
    if (exportKeptText(obj))
        return;
    QImageEx image;
    QRect rect;
    if (!rasterizeObject(obj, image, rect))
        return;
    // A layer with nothing on it is written as other programs write one: without bounds (read
    // back, it is a clear picture of the page again). One whose file lacked a colour keeps its place.
    const bool missing = obj->getOtherParams(CPsdPageBuilder::pictureMissingKey()).toBool();
    if (missing)
        m_losses << QStringLiteral("The layer \"%1\" lacked a colour channel in its file: it is written clear.")
                        .arg(layerName(obj));
    // A clear picture still the one its file stored keeps its place too, moved or not.
    const bool storedPlace = !CPsdStoredPixels::recall(obj, image, rect).isNull();
    PSDLayerRecord *record = whollyClear(image) && !missing && !storedPlace
                                 ? m_saver->addEffectLayer(layerName(obj), psd_layer_type_normal)
                                 : m_saver->addImageLayer(layerName(obj), rect.topLeft(), image, false);
    if (!record)
        return;
    if (m_copyStored)
        m_saver->setLayerStoredChannels(record, CPsdStoredPixels::recall(obj, image, rect));
    addLayerMask(obj, record);
    addKeptShape(obj, record, image, rect);
    applyBlendAndOpacity(obj, record);
    addLayerStyles(obj, record);
    m_placedMoved = placedPictureMoved(obj, image, rect);
    keepReadBlocks(obj, record);
}

void CPsdDocumentWriter::addKeptShape(CVDRootObject *obj, PSDLayerRecord *record, const QImage &picture, const QRect &rect)
{
    const QJsonObject kept =
        QJsonDocument::fromJson(obj->getOtherParams(CPsdLayerTool::keptShapeKey()).toString().toUtf8()).object();
    const QByteArray outline =
        QByteArray::fromBase64(obj->getOtherParams(CPsdPageBuilder::vectorMaskKey()).toString().toLatin1());
    // Moved, the shape's outline moves with its pixels.
    const QPoint readAt(kept.value(QStringLiteral("x")).toInt(), kept.value(QStringLiteral("y")).toInt());
    const QPoint moved = rect.topLeft() - readAt;
    auto vector = std::make_shared<PSDVectorMask>();
    if (kept.isEmpty()
        || kept.value(QStringLiteral("hash")).toString().toLatin1() != CPsdLayerTool::pictureHash(picture)
        || !readOutline(outline, moved, m_pageSize, *vector))
        return;
    // Beside a raster mask the mask's writer gives the outline already; it must be this one.
    if (record->vectorMask) {
        if (!(*record->vectorMask == *vector))
            return;
    } else {
        record->vectorMask = vector;
        record->hasVectorMask = true;
        m_outlineMoved = moved;
        // The outline's drawing its file stored beside it goes with it, while no raster mask does.
        if (!record->maskRect.isValid())
            keepMaskRecord(obj, record, *vector, moved, false);
    }
    for (const QJsonValue &block : kept.value(QStringLiteral("blocks")).toArray()) {
        const QJsonArray pair = block.toArray();
        const QByteArray key = pair.at(0).toString().toLatin1();
        if (key.size() == 4)
            record->keptBlocks.append({key, QByteArray::fromBase64(pair.at(1).toString().toLatin1())});
    }
}

bool CPsdDocumentWriter::rasterizeObject(CVDRootObject *obj, QImageEx &image, QRect &rect) const
{
    rect = obj->getClientRect().toRect();
    rect.moveTopLeft(obj->getPos().toPoint());
    image = obj->getImage();
    if (image.isNull())
        return false;
    // An object that draws past its frame (half a stroke, a smoothed edge) gives a picture
    // of all it draws: that picture goes where it lies, unscaled.
    const QGraphicsItem *item = obj->GetGraphicsItemPtr();
    const QRect drawn = item ? item->boundingRect().toAlignedRect() : QRect();
    if (image.size() != rect.size() && image.size() == drawn.size() && !isRotated(obj->getRotate())) {
        rect = drawn.translated(obj->getPos().toPoint());
        return true;
    }
    placeImage(obj, image, rect, kLayerRotateFill);
    return !image.isNull();
}

bool CPsdDocumentWriter::objectMaskImage(CVDRootObject *obj, QImageEx &image, QRect &rect, bool &disabled,
                                     bool &inverted) const
{
    CMaskItem *item = obj->getMaskItem(kLayerMaskKind);
    if (!item || !item->object)
        return false;
    CVDRootObject *mask = item->object;
    rect = QRect(mask->getPos().toPoint(), mask->getClientRect().toRect().size());
    image = mask->getImage();
    if (image.isNull())
        return false;
    if (image.depth() != 8) {
        const QImageEx source = image;
        makeGrayscale8(image, source, kMaskRotateFill);
    }
    placeImage(mask, image, rect, kMaskRotateFill);
    disabled = !item->enabled;
    inverted = item->inverted;
    return !image.isNull();
}

void CPsdDocumentWriter::addLayerMask(CVDRootObject *obj, PSDLayerRecord *record)
{
    QImageEx image;
    QRect rect;
    bool disabled = false;
    bool inverted = false;
    if (!record || !objectMaskImage(obj, image, rect, disabled, inverted))
        return;
    if (addVectorMask(obj, record, image, rect, inverted))
        return;
    const QPoint moved = maskMoved(obj);
    addSwitchedOffOutline(obj, record, moved);
    record->maskDefaultColor = inverted ? kFullByteOpacity : 0;
    if (inverted)
        invertImagePixels(image);
    trimToDefault(image, rect, record->maskDefaultColor,
                  obj->getOtherParams(CPsdPageBuilder::readMaskRectKey()).toRect().translated(moved));
    record->maskDisabled = disabled;
    record->maskKeptFlags = quint8(obj->getOtherParams(CPsdPageBuilder::readMaskFlagsKey()).toInt());
    if (const CMaskItem *item = obj->getMaskItem(kLayerMaskKind)) {
        const int flags = item->param1 & (CMaskItem::kHasDensity | CMaskItem::kHasFeather);
        if (flags) {
            record->maskHasParameters = true;
            record->maskParameterFlags = quint8(flags);
            record->maskDensity = CMaskItem::densityOf(item->param1) / double(CMaskItem::kFullDensity);
            record->maskFeather = keptFeather(obj, QStringLiteral("psd_mask_feather"),
                                              CMaskItem::featherOf(item->param1, item->param2));
        }
        // The mask's density and feather still as read: the record's parameters go back whole,
        // an outline's among them.
        const QVariantList read = obj->getOtherParams(CPsdLayerTool::maskParametersKey()).toList();
        if (read.size() == kMaskParameterCount) {
            const quint8 readFlags = quint8(read.at(0).toInt());
            const int rasterFlags = readFlags & (PsdFormat::kMaskParamDensity | PsdFormat::kMaskParamFeather);
            const int density = (rasterFlags & PsdFormat::kMaskParamDensity)
                                    ? qRound(read.at(1).toDouble() * CMaskItem::kFullDensity) : CMaskItem::kFullDensity;
            if (flags == rasterFlags && CMaskItem::densityOf(item->param1) == density
                && CMaskItem::featherOf(item->param1, item->param2) == int(read.at(2).toDouble())) {
                record->maskHasParameters = true;
                record->maskParameterFlags = readFlags;
                record->maskDensity = read.at(1).toDouble();
                record->maskFeather = read.at(2).toDouble();
                record->vectorMaskDensity = read.at(3).toDouble();
                record->vectorMaskFeather = read.at(4).toDouble();
            }
        }
    }
    m_saver->addImageLayerMask(record, image, QRectF(rect));
    if (record->vectorMask && record->vectorMask->disabled())
        keepOnePartRecord(obj, *record, rect, moved);
}

bool CPsdDocumentWriter::addArtboard(CVDRootObject *obj, PSDLayerRecord *record)
{
    const QJsonObject kept =
        QJsonDocument::fromJson(obj->getOtherParams(CPsdPageBuilder::artboardKey()).toString().toUtf8()).object();
    const QJsonArray place = kept.value(QStringLiteral("frame")).toArray();
    const QByteArray key = kept.value(QStringLiteral("key")).toString().toLatin1();
    QImageEx mask;
    QRect rect;
    bool disabled = false;
    bool inverted = false;
    if (!record || key.size() != 4 || place.size() != 4 || !objectMaskImage(obj, mask, rect, disabled, inverted)
        || disabled || inverted)
        return false;
    const QRect frame(place.at(0).toInt(), place.at(1).toInt(), place.at(2).toInt(), place.at(3).toInt());
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    if (grey.size() != rect.size() || !rect.contains(frame.intersected(QRect(QPoint(0, 0), m_pageSize))))
        return false;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (qAbs(line[x] - (frame.contains(rect.x() + x, rect.y() + y) ? kFullByteOpacity : 0)) > kOutlineTolerance)
                return false;
    }
    auto board = std::make_shared<PSDArtboard>();
    board->frame = frame;
    board->key = key;
    board->block = QByteArray::fromBase64(kept.value(QStringLiteral("block")).toString().toLatin1());
    record->artboard = board;
    return true;
}

void CPsdDocumentWriter::applyBlendAndOpacity(CVDRootObject *obj, PSDLayerRecord *record)
{
    if (!obj || !record)
        return;
    const QVariant blend = obj->getOtherParams(QStringLiteral("org_blendmode"));
    if (blend.isValid())
        record->blendKey = psdBlendKey(blend.toString());
    if (obj->isLocked())
        record->locked = true;
    bool bitsRead = false;
    const qint64 bits = obj->getOtherParams(CPsdLayerTool::lockBitsKey()).toLongLong(&bitsRead);
    if (bitsRead && bits >= 0 && bits <= std::numeric_limits<quint32>::max() && (bits != 0) == obj->isLocked()) {
        record->lockBits = QByteArray(4, '\0');
        qToBigEndian(quint32(bits), record->lockBits.data());
    }
    if (CClipMask::isClipped(obj))
        record->clipping = 1;
    record->opacity = keptOpacityByte(obj, QStringLiteral("psd_opacity"), obj->getOpacityEx());
    // The fill opacity a layer came with goes back with it.
    bool known = false;
    const int fill = obj->getOtherParams(QStringLiteral("fill_opacity")).toInt(&known);
    if (known)
        record->fillOpacity = keptOpacityByte(obj, QStringLiteral("psd_fill_opacity"), qBound(0, fill, 100));
    if (!obj->isShowContent())
        record->visible = false;
    if (obj->getOtherParams(QStringLiteral("psd_transparency_locked")).toBool())
        record->transparencyProtected = 1;
    bool flagsRead = false;
    const int flags = obj->getOtherParams(QStringLiteral("psd_flags")).toInt(&flagsRead);
    if (flagsRead)
        record->readFlags = flags;
}

void CPsdDocumentWriter::addBackgroundLayer(IVdPage *page)
{
    const QImage background = page->getBackgroundImage();
    if (background.isNull())
        return;
    QString name = m_backgroundName;
    if (name.isEmpty())
        name = CVDLocalizeManager::GetInstance()->tr(QStringLiteral("IDS_VP_BACKGROUND"), QStringLiteral("BackGround"));
    PSDLayerRecord *record = m_saver->addImageLayer(name, QPoint(0, 0), background, false);
    if (!record)
        return;
    record->locked = true;
    // The page background is paper: adjustment layers leave it as it is. Read back, the layer
    // becomes the page's background again, not a layer they would act on.
    if (const CPageBgProp *property = page->getBackground())
        record->pageBackground = property->toBytes();
}

void CPsdDocumentWriter::addGuideLines(IVdPage *page)
{
    IDocument *document = page ? page->getDocument() : nullptr;
    GuideManager *guides = document ? document->getGuideManager() : nullptr;
    if (!guides)
        return;
    for (const QVariantMap &guide : guides->getGuides()) {
        PE_GUIDE line;
        line.location = qRound(guide.value(QStringLiteral("pos")).toDouble() * (1 << kGuideShift));
        line.direction = guide.value(QStringLiteral("dir")).toInt() == 0 ? 1 : 0;
        m_saver->addGuideLine(line);
    }
}

void CPsdDocumentWriter::addSwitchedOffOutline(CVDRootObject *obj, PSDLayerRecord *record, const QPoint &moved)
{
    // Switched off, an outline draws nothing: the raster mask beside it is all the object shows.
    const QByteArray block = QByteArray::fromBase64(obj->getOtherParams(CPsdPageBuilder::vectorMaskKey()).toString().toLatin1());
    auto vector = std::make_shared<PSDVectorMask>();
    if (!readOutline(block, moved, m_pageSize, *vector) || !vector->disabled())
        return;
    record->vectorMask = vector;
    record->hasVectorMask = true;
    m_outlineMoved = moved;
}

bool CPsdDocumentWriter::addVectorMask(CVDRootObject *obj, PSDLayerRecord *record, const QImageEx &mask, const QRect &rect,
                                   bool inverted)
{
    const QByteArray block = QByteArray::fromBase64(obj->getOtherParams(CPsdPageBuilder::vectorMaskKey()).toString().toLatin1());
    const CMaskItem *item = obj->getMaskItem(kLayerMaskKind);
    if (block.isEmpty() || !item || inverted)
        return false;
    // Moved with its layer, the outline and the raster mask beside it move as far.
    const QPoint moved = maskMoved(obj);
    auto vector = std::make_shared<PSDVectorMask>();
    PSDVectorMask asRead;
    if (!readOutline(block, moved, m_pageSize, *vector) || !readOutline(block, QPoint(), m_pageSize, asRead))
        return false;
    // Moved by whole pixels, the mask is the outline's drawing as read, moved: the path's
    // fixed-point fractions need not move it to the level.
    QImage drawn = PsdVectorMask::rasterise(asRead, m_pageSize, rect.translated(-moved));
    // Read with a raster mask beside it, the mask is both joined: while it still is, both go
    // back as they were read.
    PSDLayerRecord read;
    QImage raster;
    QRect rasterRect;
    const bool joined = CPsdPageBuilder::keptLayerMask(obj, read, raster, rasterRect);
    if (joined) {
        rasterRect.translate(moved);
        drawn = CPsdPageBuilder::joinedMask(read, drawn, rect, raster, rasterRect);
    }
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    const auto isMask = [&grey](const QImage &drawn) {
        if (drawn.isNull() || drawn.size() != grey.size())
            return false;
        for (int y = 0; y < grey.height(); ++y) {
            const uchar *a = drawn.constScanLine(y);
            const uchar *b = grey.constScanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                if (qAbs(a[x] - b[x]) > kOutlineTolerance)
                    return false;
        }
        return true;
    };
    // A mask read as its writer's drawing of the outline is the outline's while only its edges differ.
    const bool writersDrawing = !joined && obj->getOtherParams(CPsdPageBuilder::writerOutlineKey()).toBool()
                                && CPsdPageBuilder::drawsOutline(drawn, grey);
    if (!writersDrawing && !isMask(drawn)) {
        // A fill's mask grows to keep covering the fill: an outline along the page's edges
        // keeps to them.
        if (joined || obj->GetType() != ObjectType::EffectLayer)
            return false;
        const PSDVectorMask held = PsdVectorMask::moved(asRead, moved, m_pageSize, true);
        if (!isMask(PsdVectorMask::rasterise(held, m_pageSize, rect)))
            return false;
        *vector = held;
    }
    record->vectorMask = vector;
    record->hasVectorMask = true;
    m_outlineMoved = moved;
    if (joined) {
        record->maskDefaultColor = read.maskDefaultColor;
        // The object's mask is on as read: the raster mask keeps its own switch.
        record->maskDisabled = read.maskDisabled || !item->enabled;
        record->maskHasParameters = read.maskHasParameters;
        record->maskParameterFlags = read.maskParameterFlags;
        record->maskDensity = read.maskDensity;
        record->maskFeather = read.maskFeather;
        record->vectorMaskDensity = read.vectorMaskDensity;
        record->vectorMaskFeather = read.vectorMaskFeather;
        m_saver->addImageLayerMask(record, raster, QRectF(rasterRect));
        if (item->enabled)
            keepMaskRecord(obj, record, *vector, moved, true);
        return true;
    }
    const bool keptSwitch = item->enabled != vector->disabled();
    vector->flags = item->enabled ? vector->flags & ~PSDVectorMask::kDisabled : vector->flags | PSDVectorMask::kDisabled;
    const int flags = item->param1 & (CMaskItem::kHasDensity | CMaskItem::kHasFeather);
    // The outline's density and feather still as read: the record's parameters go back whole,
    // the raster mask's among them though it has no pixels.
    const QVariantList asReadParams = obj->getOtherParams(CPsdLayerTool::maskParametersKey()).toList();
    if (asReadParams.size() == kMaskParameterCount) {
        const quint8 readFlags = quint8(asReadParams.at(0).toInt());
        const int outlineFlags = ((readFlags & PsdFormat::kMaskParamVectorDensity) ? CMaskItem::kHasDensity : 0)
                                 | ((readFlags & PsdFormat::kMaskParamVectorFeather) ? CMaskItem::kHasFeather : 0);
        const int density = qBound(0, qRound(asReadParams.at(3).toDouble() * CMaskItem::kFullDensity), CMaskItem::kFullDensity);
        const bool asRead = outlineFlags == flags
                            && (!outlineFlags
                                || (item->param1 == CMaskItem::packParameters(outlineFlags, density)
                                    && item->param2 == qRound(asReadParams.at(4).toDouble())));
        if (asRead) {
            if (keptSwitch)
                keepMaskRecord(obj, record, *vector, moved, false);
            record->maskHasParameters = true;
            record->maskParameterFlags = readFlags;
            record->maskDensity = asReadParams.at(1).toDouble();
            record->maskFeather = asReadParams.at(2).toDouble();
            record->vectorMaskDensity = asReadParams.at(3).toDouble();
            record->vectorMaskFeather = asReadParams.at(4).toDouble();
            return true;
        }
    }
    if (keptSwitch && !flags && asReadParams.isEmpty())
        keepMaskRecord(obj, record, *vector, moved, false);
    if (flags) {
        record->maskHasParameters = true;
        record->maskParameterFlags = quint8(((flags & CMaskItem::kHasDensity) ? PsdFormat::kMaskParamVectorDensity : 0)
                                            | ((flags & CMaskItem::kHasFeather) ? PsdFormat::kMaskParamVectorFeather : 0));
        record->vectorMaskDensity = CMaskItem::densityOf(item->param1) / double(CMaskItem::kFullDensity);
        record->vectorMaskFeather = keptFeather(obj, QStringLiteral("psd_vector_mask_feather"),
                                                CMaskItem::featherOf(item->param1, item->param2));
    }
    return true;
}

void CPsdDocumentWriter::keepMaskRecord(CVDRootObject *obj, PSDLayerRecord *record, const PSDVectorMask &outline,
                                        const QPoint &moved, bool withRaster)
{
    const QJsonObject kept =
        QJsonDocument::fromJson(obj->getOtherParams(CPsdPageBuilder::readMaskRecordKey()).toString().toUtf8()).object();
    const QJsonArray drawn = kept.value(QStringLiteral("rendered")).toArray();
    const QByteArray data =
        movedMaskRecord(QByteArray::fromBase64(kept.value(QStringLiteral("data")).toString().toLatin1()), moved);
    if (data.isEmpty() || drawn.size() != 4)
        return;
    const QRect rendered =
        QRect(drawn.at(0).toInt(), drawn.at(1).toInt(), drawn.at(2).toInt(), drawn.at(3).toInt()).translated(moved);
    // Without a raster mask, what the writer gives already says all a record without a drawing does.
    if (rendered.isEmpty() && !withRaster)
        return;
    record->keptMaskData = data;
    record->renderedMaskRect = rendered.isEmpty() ? QRect() : rendered;
    if (!rendered.isEmpty() && !m_saver->addRenderedLayerMask(record, PsdVectorMask::rasterise(outline, m_pageSize, rendered)))
        record->keptMaskData.clear();
}
