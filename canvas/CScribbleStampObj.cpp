/*
 * Fills an object's rectangle with many copies of a few stamp images, scattered at random or laid
 * in rows. Changed attributes or a changed size lead to regenerate, which lays out a list of stamp
 * records and draws them into a cache image; painting then stretches that image over the client
 * rectangle. Records hold a stamp's centre and size in cache pixels, not page units. Saving keeps
 * both the records and the drawn image, so a loaded object shows the same arrangement without a
 * new layout.
 */
#include "CScribbleStampObj.h"

#include "CUndoRedo.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "ShellImageUtil.h"
#include "ObjectImageIo.h"
#include "ScribbleHelpers.h"
#include "StampAdjustCommand.h"

#include <QDataStream>
#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintDevice>
#include <QPainter>
#include <QTime>

#include <cmath>

namespace {

const QString kRandomMode = QStringLiteral("random");
const QString kOrderMode = QStringLiteral("order");
constexpr int kMaxRandomStamps = 999;
constexpr int kMinStampSide = 10;

// Writing and reading both address these names by index, so their order has to match the seven
// fields used in writeParamEntries and readStampList. The names are part of the saved data.
const char *const kRecordKeys[] = {"imageidx", "posx", "posy", "sizew", "sizeh", "brightness", "angle"};

QString number(double value) { return QString::number(value, 'g', 6); }

// Keeps a stamp of size `size` inside `bound` along one axis (the two steps of the
// containment rule; each runs when its bit is clear).
void contain(int &v, int bound, int size, bool stepA, bool stepB)
{
    // The lower limit comes last here and wins when the stamp is larger than the bound. With bound
    // 100 and size 40, a centre at 95 moves to 80 and one at 5 to 20.
    if (stepA) {
        if (bound >= size && v > bound - size / 2)
            v = bound - size / 2;
        if (v < size / 2)
            v = size / 2;
    }
    // Here the upper limit comes last and wins: with bound 30 and size 40, a centre at 20 moves to
    // 10. When both steps run, this one has the final say.
    if (stepB) {
        if (bound >= size && v < size / 2)
            v = size / 2;
        if (v > bound - size / 2)
            v = bound - size / 2;
    }
}

} // namespace

// regenerate skips its work when these match and the size is unchanged. A new layout setting that
// should cause a redraw has to be added here and in currentParams.
bool CScribbleStampObj::LayoutParams::operator==(const LayoutParams &other) const
{
    return actionMode == other.actionMode && stampNum == other.stampNum && stampRatio == other.stampRatio
        && rowSpacing == other.rowSpacing && columnSpacing == other.columnSpacing
        && isStampRandom == other.isStampRandom && isDynamicRatio == other.isDynamicRatio
        && isDynamicBright == other.isDynamicBright && isDynamicAngle == other.isDynamicAngle
        && isAllowCrossborder == other.isAllowCrossborder;
}

CScribbleStampObj::CScribbleStampObj(int, bool flag, QGraphicsItem *parent, IVdPage *page)
    : CBaseObject(kType, flag, parent, page)
{
    setSubType(108);
    for (int code : {2001, 2002, 2003})
        codeList().remove(code);
    // Builds the 16-entry bit array from the flag's initial value; randomCentre tests bits 4 to 7
    // of it during layout.
    setDynamicsFlag(m_dynamicsBitsetFlag);
    m_lastLayoutParams.isStampRandom = true;
    connect(this, &CScribbleStampObj::notifyPreviewImage, this, &CScribbleStampObj::onNotifyPreviewImage);
}

CScribbleStampObj::~CScribbleStampObj()
{
    disconnect(this, &CScribbleStampObj::notifyPreviewImage, this, &CScribbleStampObj::onNotifyPreviewImage);
}

void CScribbleStampObj::setScribbleSubType(int subType)
{
    // A transient pen stroke loses its movable and selectable flags, so the user cannot pick it
    // up.
    setSubType(subType);
    if (subType == ToolCode::TransientPen)
        setFlags(flags() & ~(ItemIsMovable | ItemIsSelectable));
}

void CScribbleStampObj::SetImages(const QList<QImage> &images)
{
    // An empty list is ignored and the object keeps the images it has.
    if (images.isEmpty())
        return;
    m_stampImages = images;
    // Entries are keyed by image index: they belong to the old images.
    m_imageCache.clear();
    setBorderMargin(images.first().width() / 2, images.first().height() / 2);
}

// Keeps the low 16 bits, both as a number and as single bits. A value of 5 sets bits 0 and 2.
void CScribbleStampObj::setDynamicsFlag(quint32 value)
{
    m_dynamicsBitsetFlag = quint16(value & 0xFFFF);
    m_dynamicsBits = QBitArray(16);
    for (int bit = 0; bit < 16; ++bit)
        m_dynamicsBits.setBit(bit, (m_dynamicsBitsetFlag >> bit) & 1);
}

CScribbleStampObj::LayoutParams CScribbleStampObj::currentParams() const
{
    LayoutParams p;
    p.actionMode = m_actionMode;
    p.stampNum = m_stampNum;
    p.stampRatio = m_stampRatio;
    p.rowSpacing = m_rowSpacing;
    p.columnSpacing = m_columnSpacing;
    p.isStampRandom = m_isStampRandom;
    p.isDynamicRatio = m_isDynamicRatio;
    p.isDynamicBright = m_isDynamicBright;
    p.isDynamicAngle = m_isDynamicAngle;
    p.isAllowCrossborder = m_isAllowCrossborder;
    return p;
}

bool CScribbleStampObj::sizeChanged() const
{
    // The negated comparison also catches a zoom that is not a number, which would otherwise spoil
    // the division below.
    float zoom = float(getCurZoomRate());
    if (!(zoom > 0.0f))
        zoom = 1.0f;
    // The tolerance is in page units and grows as the view zooms out: 3 at zoom 1, 5 at zoom 0.5,
    // 2 at zoom 2. Changes below it keep the cache, which is then just stretched.
    const int t = int(2 / zoom + 1);
    const QRectF client = getClientRect();
    return std::fabs(client.width() - m_lastPaintRect.width()) >= t
        || std::fabs(client.height() - m_lastPaintRect.height()) >= t;
}

// Rebuilds the cache image if the size or a layout setting changed. The size is compared with the
// one at the last rebuild made from painting, since paintScreen is what updates m_lastPaintRect.
void CScribbleStampObj::regenerate()
{
    if (!sizeChanged() && currentParams() == m_lastLayoutParams)
        return;
    m_privateState = 5;
    const QRectF client = getClientRect();
    // 64-bit sizes keep the products with kMaxCacheSide below from overflowing.
    qint64 w = qint64(client.width());
    qint64 h = qint64(client.height());
    // Counts the page units that one cache pixel covers, 1 when nothing had to be reduced.
    // makeStamp divides by it.
    m_cacheScale = 1.0;
    if (w > kMaxCacheSide) {
        m_cacheScale = double(w) / kMaxCacheSide;
        h = h * kMaxCacheSide / w;
        w = kMaxCacheSide;
    }
    if (h > kMaxCacheSide) {
        // The height may already be reduced by the first step, so the earlier factor is multiplied
        // in. A client 2 by 4 times kMaxCacheSide first gets factor 2 and becomes 1 by 2, then
        // gets factor 4 and becomes 0.5 by 1.
        m_cacheScale = h * m_cacheScale / kMaxCacheSide;
        w = w * kMaxCacheSide / h;
        h = kMaxCacheSide;
    }
    m_cacheImage = w > 0 && h > 0 ? QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied) : QImage();
    // Records from a file are drawn once as they are, which keeps the saved arrangement. With the
    // flag cleared, the next rebuild lays out anew.
    if (m_recordsLoaded)
        m_recordsLoaded = false;
    else
        layoutStamps(int(w), int(h));
    paintRecords();
    // Taken after the layout because order mode rewrites some of the compared settings; an earlier
    // copy would differ from them at the next call.
    m_lastLayoutParams = currentParams();
    if (!m_cacheImage.isNull())
        emit notifyPreviewImage();
}

// Replaces the stamp records with a new set for a cache image of the given size. Without stamp
// images it returns early and leaves the old records alone, since picking an image takes a
// remainder by their count.
void CScribbleStampObj::layoutStamps(int cacheWidth, int cacheHeight)
{
    const int n = m_stampImages.size();
    if (n == 0)
        return;
    m_stampRecords.clear();
    // The generator restarts from the clock, so an arrangement cannot be rebuilt from its
    // settings; it lasts because the records themselves are saved.
    m_random.seed(quint32(QTime::currentTime().msec()) * 1000u);

    if (m_actionMode == kRandomMode) {
        // A stored count is never trusted to size the work: the panel offers 1 to 999.
        const int count = qBound(0, int(m_stampNum), kMaxRandomStamps);
        for (int i = 0; i < count; ++i)
            m_stampRecords.append(makeStamp(int(nextRandom() % quint32(n)), cacheWidth, cacheHeight));
        return;
    }
    // Any other mode leaves the list empty, so no stamps are drawn.
    if (m_actionMode != kOrderMode)
        return;

    // Rows use stamps of even size and brightness that may run over the right and bottom edges.
    // The members themselves change, so the next save writes these values.
    m_isDynamicRatio = false;
    m_isDynamicBright = false;
    m_isAllowCrossborder = true;
    if (cacheHeight < 1)
        return;
    int y = 0;
    int counter = 0;
    do {
        int x = 0;
        int rowHeight = 0;
        if (cacheWidth >= 1) {
            do {
                // In sequence, the counter runs on across rows: with three images and four stamps
                // in a row, the second row starts with image 1.
                const int index = m_isStampRandom ? int(nextRandom() % quint32(n)) : counter % n;
                StampRecord record = makeStamp(index, cacheWidth, cacheHeight);
                // The tallest stamp of the row decides how far down the next row starts.
                if (record.height > rowHeight)
                    rowHeight = int(record.height);
                // Replaces the random centre that makeStamp chose. x and y here are the cell's top
                // left corner, and records store centres.
                record.x = x + record.width / 2;
                record.y = y + record.height / 2;
                m_stampRecords.append(record);
                ++counter;
                int next = 0;
                // Negative spacing may overlap stamps by half their width at most. For width 40,
                // spacing 10 steps by 50, spacing -10 by 30, and spacing -30 by 20 instead of 10.
                if (record.width + m_columnSpacing >= record.width / 2)
                    next = int(x + record.width) + m_columnSpacing;
                else
                    next = int(int(x + record.width) - record.width / 2);
                // A zero step would never leave the row.
                x = qMax(next, x + 1);
            } while (x < cacheWidth);
        }
        // The same half-size limit applies downwards, using the row's tallest stamp.
        const int next = m_rowSpacing + rowHeight >= rowHeight / 2 ? y + rowHeight + m_rowSpacing
                                                                 : y + rowHeight - rowHeight / 2;
        // Moving down by at least 1 ends the loop even if a row came out with height 0.
        y = qMax(next, y + 1);
    } while (y < cacheHeight);
}

// Makes one record with a random variation, a size in cache pixels and a random centre. The index
// must be valid for m_stampImages, since it is not checked here.
StampRecord CScribbleStampObj::makeStamp(int imageIndex, int boundW, int boundH)
{
    StampRecord record;
    record.imageIndex = imageIndex;
    // Gives one of 0.5, 0.6, 0.7, 0.8, 0.9 or 1.0. Size and brightness share this one draw, so
    // with both switched on the smaller stamps are also the darker ones.
    const double f = (10 - int(nextRandom() % 6u)) * 0.1;
    // Stamps keep their size on the page when the cache image had to be reduced.
    double k = m_scale / m_cacheScale;
    if (m_isDynamicRatio)
        k *= f;
    // Brightness is only ever lowered: a factor of 1.0 gives 0 and a factor of 0.5 gives -64.
    record.brightness = m_isDynamicBright ? -(1 - f) * 128 : 0.0;
    record.angle = m_isDynamicAngle ? double(nextRandom() % 360u) : 0.0;
    const QImage &image = m_stampImages.at(imageIndex);
    qint64 w = qRound64(image.width() * k);
    qint64 h = qRound64(image.height() * k);
    // Applies only when both sides are small. A stamp of 6 by 8 becomes 10 by 10, while one of 8
    // by 40 keeps its shape.
    if (w <= kMinStampSide && h <= kMinStampSide) {
        w = kMinStampSide;
        h = kMinStampSide;
    }
    // Each reduction scales the other side along to keep the proportions. The height is tested
    // afterwards because it can still be too large once the width fits.
    if (w > kMaxCacheSide) {
        h = h * kMaxCacheSide / w;
        w = kMaxCacheSide;
    }
    if (h > kMaxCacheSide) {
        w = w * kMaxCacheSide / h;
        h = kMaxCacheSide;
    }
    record.width = double(w);
    record.height = double(h);
    randomCentre(boundW, boundH, int(w), int(h), record.x, record.y);
    return record;
}

// Draws a centre inside the bound and then pulls it inwards so the stamp does not cross the edge.
// A clear bit turns a step of contain on, bits 4 and 5 for x and 6 and 7 for y; with both bits of
// an axis set, the centre stays where it fell.
void CScribbleStampObj::randomCentre(int boundW, int boundH, int w, int h, double &x, double &y)
{
    // The lower limit of 1 avoids a remainder by zero for an empty bound.
    int cx = int(nextRandom() % quint32(qMax(boundW, 1)));
    int cy = int(nextRandom() % quint32(qMax(boundH, 1)));
    contain(cx, boundW, w, !m_dynamicsBits.testBit(4), !m_dynamicsBits.testBit(5));
    contain(cy, boundH, h, !m_dynamicsBits.testBit(6), !m_dynamicsBits.testBit(7));
    x = cx;
    y = cy;
}

// Returns the picture for a record, prepared once and then shared by records with the same image,
// size and brightness. Its pixel size may differ from the record's, so the caller has to draw it
// into the record's rectangle.
QImage CScribbleStampObj::stampImage(const StampRecord &record)
{
    // Image 0 at 40 by 30 with brightness -12.8 gets the key "0-40-30--12.8". The angle is not
    // part of it.
    const QString key = QStringLiteral("%1-%2-%3-%4")
                            .arg(record.imageIndex)
                            .arg(number(record.width), number(record.height), number(record.brightness));
    const auto cached = m_imageCache.constFind(key);
    if (cached != m_imageCache.constEnd())
        return cached.value();
    QImage image = m_stampImages.at(record.imageIndex);
    // With more than 50 stamps, or in rows, the image is scaled once here without smoothing, which
    // spares scaling it at each draw. Otherwise it keeps its full size and is scaled while
    // drawing.
    if (m_stampNum > 50 || m_actionMode == kOrderMode)
        image = image.scaled(int(record.width), int(record.height), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (record.brightness < 0) {
        // The darkening reads 8-bit colour channels or a colour table.
        switch (image.format()) {
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_RGB32:
        case QImage::Format_Indexed8:
            break;
        default:
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            break;
        }
        image = adjustBrightness(image, int(record.brightness));
    }
    m_imageCache.insert(key, image);
    return image;
}

void CScribbleStampObj::paintRecords()
{
    if (m_cacheImage.isNull())
        return;
    QPainter painter(&m_cacheImage);
    // A new QImage holds undefined pixels. Source mode overwrites them with transparency, whereas
    // the normal mode would blend a transparent fill and leave them as they were.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(m_cacheImage.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const StampRecord &record : qAsConst(m_stampRecords)) {
        // Stored records may name images this object does not have.
        if (record.imageIndex < 0 || record.imageIndex >= m_stampImages.size())
            continue;
        const QImage image = stampImage(record);
        if (image.isNull())
            continue;
        // Turns the centre into a top left corner. Records later in the list cover earlier ones.
        painter.drawImage(QRectF(record.x - record.width / 2, record.y - record.height / 2, record.width,
                                 record.height),
                          image);
    }
}

// Draws the background and then the stretched cache image. Only a changed size causes a rebuild
// here; changed attributes have already gone through regenerate in applyAttributes.
void CScribbleStampObj::paintScreen(QPainter *painter, bool allowRegenerate)
{
    const QRectF client = getClientRect();
    if (allowRegenerate && sizeChanged()) {
        regenerate();
        // Must follow regenerate, which makes the same size check: set earlier, it would hide the
        // change and the rebuild could be skipped.
        m_lastPaintRect = client;
    }
    const CPageBgProp &fill = getFillProp();
    // A fill picture takes precedence over the background brush, and the stamps go on top of
    // either.
    if (fill.isFillEnable() && fill.fillType() == CPageBgProp::FillPicture && !fill.picture().isNull())
        painter->drawPixmap(client.toRect(), fill.picture());
    else if (getBackgroundBrush().style() != Qt::NoBrush)
        painter->fillRect(client, getBackgroundBrush());
    if (!m_cacheImage.isNull())
        painter->drawImage(client, m_cacheImage);
}

void CScribbleStampObj::paintContent(QPainter *painter)
{
    if (!painter)
        return;
    const QPaintDevice *device = painter->device();
    // Painting into a QImage uses the cache as it stands, so it cannot trigger a new random
    // arrangement.
    const bool onImage = device && device->devType() == QInternal::Image;
    paintScreen(painter, !onImage);
}

void CScribbleStampObj::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    paintContent(painter);
}

QRectF CScribbleStampObj::boundingRect() const
{
    return ScribbleHelpers::strokeBoundingRect(*this);
}

void CScribbleStampObj::onCreateFinished(bool byUser)
{
    // A transient pen stroke is just marked as finished and skips the base class's finishing work.
    // For other subtypes the base call is made only while the object is not yet finished.
    if (GetSubType() == ToolCode::TransientPen) {
        m_createFinished = true;
        return;
    }
    if (!isCreateFinished())
        CBaseObject::onCreateFinished(byUser);
}

bool CScribbleStampObj::canDo(int op) const
{
    if (op == 33)
        return GetSubType() != ToolCode::TransientPen;
    if (op == 50)
        return true;
    return CBaseObject::canDo(op);
}

void CScribbleStampObj::destroy() { CBaseObject::destroy(); }

void CScribbleStampObj::setSize(QSizeF size, bool withUndo, bool scaleContent)
{
    CBaseObject::setSize(size, withUndo, scaleContent);
}

bool CScribbleStampObj::GetSpecialProperty(int code, QDataStream &stream)
{
    switch (code) {
    case SpecialProperty::StampAttributes:
        stream << QVariantMap();
        return true;
    case SpecialProperty::PlaybackPending:
        // Moves back to the start so that the answer stands where a caller reading from offset 0
        // expects it, even if the buffer came with a question in it.
        if (stream.device())
            stream.device()->reset();
        stream << false;
        return true;
    default:
        return CBaseObject::GetSpecialProperty(code, stream);
    }
}

// The three codes handled here return false whether or not their data could be read, so the result
// does not tell success from failure. Unreadable data changes nothing.
bool CScribbleStampObj::SetSpecialProperty(int code, QDataStream &stream, bool flag)
{
    switch (code) {
    case SpecialProperty::StampImages: {
        QList<QImage> images;
        if (ScribbleHelpers::readImageList(stream, images))
            SetImages(images);
        return false;
    }
    case SpecialProperty::StampAdjust: {
        QVariantMap map;
        stream >> map;
        if (stream.status() == QDataStream::Ok)
            pushAdjustCommand(map);
        return false;
    }
    case SpecialProperty::ScribbleSubType: {
        qint32 subType = 0;
        stream >> subType;
        // A negative number is stored as subtype 100.
        if (stream.status() == QDataStream::Ok)
            setScribbleSubType(subType < 0 ? 100 : subType);
        return false;
    }
    default:
        return CBaseObject::SetSpecialProperty(code, stream, flag);
    }
}

bool CScribbleStampObj::getAllAttributes(QVariantMap &attributes)
{
    CBaseObject::getAllAttributes(attributes);
    attributes.insert(QStringLiteral("actionMode"), m_actionMode);
    attributes.insert(QStringLiteral("stampNum"), m_stampNum);
    attributes.insert(QStringLiteral("stampRatio"), int(m_stampRatio));
    attributes.insert(QStringLiteral("rowSpacing"), m_rowSpacing);
    attributes.insert(QStringLiteral("columnSpacing"), m_columnSpacing);
    attributes.insert(QStringLiteral("isStampRandom"), m_isStampRandom);
    return true;
}

QVariantMap CScribbleStampObj::getAllAttributes()
{
    QVariantMap attributes;
    getAllAttributes(attributes);
    return attributes;
}

void CScribbleStampObj::pushAdjustCommand(const QVariantMap &map)
{
    undoStack()->push(new StampAdjustCommand(this, map));
}

bool CScribbleStampObj::setAllAttributes(const QVariantMap &attributes, bool withUndo)
{
    CBaseObject::setAllAttributes(attributes, withUndo);
    // With undo the map goes to a command and is not applied directly here; without undo it takes
    // effect at once.
    if (withUndo)
        pushAdjustCommand(attributes);
    else
        applyAttributes(attributes);
    clearLayerEffectCache(2);
    return true;
}

// Takes over the keys that are present and leaves the other settings alone, so a map with a single
// entry is enough. The rebuild at the end runs once for the whole map.
void CScribbleStampObj::applyAttributes(const QVariantMap &map)
{
    auto has = [&map](const char *key) { return map.contains(QLatin1String(key)); };
    auto value = [&map](const char *key) { return map.value(QLatin1String(key)); };
    if (has("actionMode"))
        m_actionMode = value("actionMode").toString();
    if (has("stampNum"))
        m_stampNum = value("stampNum").toInt();
    if (has("rowSpacing"))
        m_rowSpacing = value("rowSpacing").toInt();
    if (has("columnSpacing"))
        m_columnSpacing = value("columnSpacing").toInt();
    if (has("isStampRandom"))
        m_isStampRandom = value("isStampRandom").toBool();
    if (has("stampRatio")) {
        const int v = value("stampRatio").toInt();
        // Up to 200 the percentage is kept in the byte and as a scale: 150 gives 150 and 1.5.
        // Above that the byte is set to 100 and the scale alone carries the value: 300 gives 100
        // and 3.0. makeStamp uses the scale.
        if (v > 200) {
            m_stampRatio = 100;
            m_scale = v / 100.0;
        } else {
            m_stampRatio = quint8(v & 0xFF);
            m_scale = m_stampRatio / 100.0;
        }
    }
    if (has("DynamicsBitsetFlag")) {
        setDynamicsFlag(value("DynamicsBitsetFlag").toUInt());
        // Bits 0, 1 and 2 switch varying size, brightness and angle. A flag of 5 turns on size and
        // angle and turns brightness off.
        m_isDynamicRatio = m_dynamicsBits.testBit(0);
        m_isDynamicBright = m_dynamicsBits.testBit(1);
        m_isDynamicAngle = m_dynamicsBits.testBit(2);
    }
    regenerate();
    update();
}

// Writes the block that save and parameterState share. Order and types have to match
// readParameters, so a change here also affects files already saved.
void CScribbleStampObj::writeParameters(QDataStream &stream) const
{
    stream << qint32(m_stampImages.size());
    for (const QImage &image : m_stampImages)
        stream << image;
    stream << m_actionMode << m_stampNum << m_stampRatio << m_rowSpacing << m_columnSpacing << m_isStampRandom
           << m_scale;
}

// Reads the block step by step and stops at the first failure. Fields read before it keep their
// new values, later ones their old, and the result is false.
bool CScribbleStampObj::readParameters(QDataStream &stream)
{
    QList<QImage> images;
    if (!ScribbleHelpers::readImageList(stream, images))
        return false;
    m_stampImages = images;
    m_imageCache.clear();
    QString mode;
    stream >> mode;
    if (stream.status() != QDataStream::Ok)
        return false;
    m_actionMode = mode;
    // Values go into locals first because QDataStream sets its target to 0 on a failed read, which
    // would wipe the member.
    qint32 stampNum = 0;
    quint8 ratio = 0;
    qint32 rowSpacing = 0;
    qint32 columnSpacing = 0;
    bool random = false;
    double scale = 0.0;
    stream >> stampNum;
    if (stream.status() != QDataStream::Ok)
        return false;
    m_stampNum = stampNum;
    stream >> ratio;
    if (stream.status() != QDataStream::Ok)
        return false;
    m_stampRatio = ratio;
    stream >> rowSpacing;
    if (stream.status() != QDataStream::Ok)
        return false;
    m_rowSpacing = rowSpacing;
    stream >> columnSpacing;
    if (stream.status() != QDataStream::Ok)
        return false;
    m_columnSpacing = columnSpacing;
    stream >> random;
    if (stream.status() != QDataStream::Ok)
        return false;
    m_isStampRandom = random;
    stream >> scale;
    if (stream.status() != QDataStream::Ok)
        return false;
    m_scale = scale;
    return true;
}

// A snapshot that holds the stamp images and the basic settings. The stamp records and the
// dynamics flag are not in it.
QByteArray CScribbleStampObj::parameterState() const
{
    QByteArray state;
    QDataStream stream(&state, QIODevice::WriteOnly);
    writeParameters(stream);
    return state;
}

void CScribbleStampObj::restoreParameterState(const QByteArray &state)
{
    QDataStream stream(state);
    readParameters(stream);
    regenerate();
    update();
}

// Puts the records and switches that the parameter block lacks into m_paramMap. It has to run
// before the base data is written; readParamEntries takes the same keys back after loading.
void CScribbleStampObj::writeParamEntries()
{
    QJsonArray list;
    for (const StampRecord &r : qAsConst(m_stampRecords))
        list.append(QJsonObject{{QLatin1String(kRecordKeys[0]), r.imageIndex},
                                {QLatin1String(kRecordKeys[1]), r.x},
                                {QLatin1String(kRecordKeys[2]), r.y},
                                {QLatin1String(kRecordKeys[3]), r.width},
                                {QLatin1String(kRecordKeys[4]), r.height},
                                {QLatin1String(kRecordKeys[5]), r.brightness},
                                {QLatin1String(kRecordKeys[6]), r.angle}});
    m_paramMap.insert(QStringLiteral("stamplist"), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    m_paramMap.insert(QStringLiteral("isDynamicRatio"), m_isDynamicRatio);
    m_paramMap.insert(QStringLiteral("isDynamicBright"), m_isDynamicBright);
    m_paramMap.insert(QStringLiteral("isDynamicAngle"), m_isDynamicAngle);
    m_paramMap.insert(QStringLiteral("isAllowCrossborder"), m_isAllowCrossborder);
    m_paramMap.insert(QStringLiteral("DynamicsBitsetFlag"), int(m_dynamicsBitsetFlag));
}

// Appends the records found in a JSON array; the caller clears the list first. Text that does not
// parse, or is no array, adds nothing.
void CScribbleStampObj::readStampList(const QString &text)
{
    qDebug() << "load stamplist:" << text;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return;
    for (const QJsonValue &element : document.array()) {
        if (element.isString()) {
            qDebug() << "name:" << element.toString();
        } else if (element.isBool()) {
            qDebug() << "qing:" << element.toBool();
        } else if (element.isObject()) {
            const QJsonObject o = element.toObject();
            qDebug() << "object:" << o;
            // An entry lacking any of the seven keys is skipped, and the rest still load.
            bool complete = true;
            for (const char *key : kRecordKeys)
                complete = complete && o.contains(QLatin1String(key));
            if (!complete)
                continue;
            StampRecord r;
            r.imageIndex = o.value(QLatin1String(kRecordKeys[0])).toInt();
            r.x = o.value(QLatin1String(kRecordKeys[1])).toDouble();
            r.y = o.value(QLatin1String(kRecordKeys[2])).toDouble();
            r.width = o.value(QLatin1String(kRecordKeys[3])).toDouble();
            r.height = o.value(QLatin1String(kRecordKeys[4])).toDouble();
            r.brightness = o.value(QLatin1String(kRecordKeys[5])).toDouble();
            r.angle = o.value(QLatin1String(kRecordKeys[6])).toDouble();
            m_stampRecords.append(r);
            // One complete record is enough to keep regenerate from laying out anew. An empty list
            // leaves the flag alone.
            m_recordsLoaded = true;
        }
    }
}

void CScribbleStampObj::readParamEntries()
{
    const QVariantMap &map = m_paramMap;
    if (map.contains(QStringLiteral("stamplist"))) {
        m_stampRecords.clear();
        readStampList(map.value(QStringLiteral("stamplist")).toString());
    }
    // These defaults serve data without the keys: size and brightness vary, the angle does not,
    // and stamps may not cross the border.
    m_isDynamicRatio = map.value(QStringLiteral("isDynamicRatio"), true).toBool();
    m_isDynamicBright = map.value(QStringLiteral("isDynamicBright"), true).toBool();
    m_isDynamicAngle = map.value(QStringLiteral("isDynamicAngle"), false).toBool();
    m_isAllowCrossborder = map.value(QStringLiteral("isAllowCrossborder"), false).toBool();
    // If present, the flag overrides the three switches just read.
    if (map.contains(QStringLiteral("DynamicsBitsetFlag"))) {
        setDynamicsFlag(map.value(QStringLiteral("DynamicsBitsetFlag")).toUInt());
        m_isDynamicRatio = m_dynamicsBits.testBit(0);
        m_isDynamicBright = m_dynamicsBits.testBit(1);
        m_isDynamicAngle = m_dynamicsBits.testBit(2);
    }
}

// The order is entries, base data, parameter block and image, and load depends on it.
bool CScribbleStampObj::save(QDataStream &stream)
{
    writeParamEntries();
    SaveBaseData(stream);
    writeParameters(stream);
    ObjectImageIo::saveImage(stream, m_cacheImage);
    return true;
}

bool CScribbleStampObj::load(QDataStream &stream)
{
    if (!LoadBaseData(stream))
        return false;
    // A failure from here on no longer aborts: the entries are still read and the object is marked
    // as loaded, but the result is false. The cache image is replaced only if it was read
    // completely.
    bool complete = readParameters(stream);
    if (complete) {
        QImage cache;
        complete = ObjectImageIo::loadImage(stream, cache);
        if (complete)
            m_cacheImage = cache;
    }
    readParamEntries();
    m_loaded = true;
    updateAfterObjRectChanged(this, true);
    return complete;
}

bool CScribbleStampObj::saveJson(QJsonObject &json)
{
    writeParamEntries();
    SaveJsonBaseData(json, this);
    ObjectImageIo::saveImageListJson(json, QStringLiteral("imageStamps"), m_stampImages);
    json.insert(QStringLiteral("scribbleParam"), QJsonObject{{QStringLiteral("actionMode"), m_actionMode},
                                                             {QStringLiteral("stampNum"), m_stampNum},
                                                             {QStringLiteral("stampRatio"), int(m_stampRatio)},
                                                             {QStringLiteral("rowSpacing"), m_rowSpacing},
                                                             {QStringLiteral("columnSpacing"), m_columnSpacing},
                                                             {QStringLiteral("stampRand"), m_isStampRandom},
                                                             {QStringLiteral("scale"), m_scale}});
    ObjectImageIo::saveImageJson(json, QStringLiteral("image_phantom"), m_cacheImage);
    return true;
}

bool CScribbleStampObj::loadJson(QJsonObject &json)
{
    if (!LoadJsonBaseData(json, this))
        return false;
    // Without this block the images and settings stay as they are. Inside it, a missing key reads
    // as empty, 0 or false.
    if (json.contains(QStringLiteral("scribbleParam"))) {
        QList<QImage> images;
        ObjectImageIo::loadImageListJson(json, QStringLiteral("imageStamps"), images);
        m_stampImages = images;
        m_imageCache.clear();
        const QJsonObject p = json.value(QStringLiteral("scribbleParam")).toObject();
        m_actionMode = p.value(QStringLiteral("actionMode")).toString();
        m_stampNum = p.value(QStringLiteral("stampNum")).toInt();
        m_stampRatio = quint8(p.value(QStringLiteral("stampRatio")).toInt() & 0xFF);
        m_rowSpacing = p.value(QStringLiteral("rowSpacing")).toInt();
        m_columnSpacing = p.value(QStringLiteral("columnSpacing")).toInt();
        // The saved key differs from the attribute name "isStampRandom"; saveJson writes it the
        // same way.
        m_isStampRandom = p.value(QStringLiteral("stampRand")).toBool();
        m_scale = p.value(QStringLiteral("scale")).toDouble();
    }
    QImage cache;
    if (ObjectImageIo::loadImageJson(json, QStringLiteral("image_phantom"), cache))
        m_cacheImage = cache;
    readParamEntries();
    m_loaded = true;
    updateAfterObjRectChanged(this, true);
    return true;
}

// Renders the object into a new transparent image. Only the size of the rectangle counts, not its
// position, and an empty one gives a null image while the result is still true.
bool CScribbleStampObj::getImageCache(QImage &out, QRectF rect, double, bool, bool, double scale)
{
    out = QImage(rect.size().toSize(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    if (out.isNull())
        return true;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    beginPaint();
    // Passes true although the target is an image, so a changed size is laid out anew here, unlike
    // in paintContent.
    paintScreen(&painter, true);
    endPaint();
    return true;
}

void CScribbleStampObj::onNotifyPreviewImage()
{
    if (IFramework *framework = GetFramework())
        framework->refreshPreview(this);
}

// The base class name makes this a non-virtual call, so the event reaches CBaseObject's handler
// directly; the other forwarding methods below work the same way.
void CScribbleStampObj::mouseDoubleClickEvent_root(QGraphicsSceneMouseEvent *event)
{
    CBaseObject::mouseDoubleClickEvent(event);
}

void CScribbleStampObj::mousePressEvent_root(QGraphicsSceneMouseEvent *event) { CBaseObject::mousePressEvent(event); }
void CScribbleStampObj::mouseMoveEvent_root(QGraphicsSceneMouseEvent *event) { CBaseObject::mouseMoveEvent(event); }
void CScribbleStampObj::mouseReleaseEvent_root(QGraphicsSceneMouseEvent *event)
{
    CBaseObject::mouseReleaseEvent(event);
}
bool CScribbleStampObj::contains_root(const QPointF &point) const { return CBaseObject::contains(point); }
