/*
 * Holds a list of named pictures, edits it through numbered commands and plays it during a show. A
 * command reads its arguments from a stream and writes any answer over them in the same stream, so
 * the order is read, check, change, rewind, write. Editing works on m_current, while a show runs
 * its own index from there and leaves m_current alone. Drawing relies on the list never being
 * empty: the constructor puts in one frame, Delete refuses the last one and setFrames ignores a
 * list without usable pictures.
 */
#include "CAnimatedPortraitObject.h"

#include "CNotifyDispatcher.h"
#include "ImageUtil.h"
#include "KindHelpers.h"
#include "ObjectImageIo.h"
#include "QImageEx.h"

#include <QIODevice>
#include <QImageReader>
#include <QJsonArray>
#include <QPainter>

namespace {

constexpr QSize kDefaultFrameSize(300, 400);
const QString kSettings = QStringLiteral("portrait_settings");
// A frame in the stream takes at least its name's and its picture's length fields.
constexpr qint64 kMinFrameBytes = 8;

// Besides giving fallback values, this map is passed to the JSON helpers together with the stored
// settings, so a new setting needs an entry here.
const QVariantMap &portraitDefaults()
{
    static const QVariantMap defaults{{"idAnimatedType", 0},
                                      {"idMotionPlay", false},
                                      {"idInterval", CAnimatedPortraitObject::kDefaultInterval},
                                      {"idPlayCount", 1}};
    return defaults;
}

// Fits a picture into the thumbnail square without ever enlarging it: 300 x 400 becomes 96 x 128,
// and 100 x 50 is returned as it is.
QImage thumbnailOf(const QImage &image)
{
    const int side = CAnimatedPortraitObject::kThumbnailSide;
    if (image.width() <= side && image.height() <= side)
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Requests are read, and answers written, from the start of the block.
void rewind(QDataStream &stream)
{
    if (QIODevice *device = stream.device())
        device->seek(0);
}

} // namespace

CAnimatedPortraitObject::CAnimatedPortraitObject(IVdPage *page) : CBaseObject(kType, true, nullptr, page)
{
    setCreateInfo(kType, 0);
    m_otherParams.insert(kSettings, portraitDefaults());
    QImage blank(kDefaultFrameSize, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    // The first frame makes m_frames.first() valid from the start; drawContent and getImage
    // evaluate it on each call, even when the wanted index exists.
    m_frames.append({QStringLiteral("1"), blank});
    m_size = kDefaultFrameSize;
    applyGeometry();
}

QVariant CAnimatedPortraitObject::setting(const QString &id) const
{
    // A key missing from the stored map, as in an object saved without it, falls back to its
    // default.
    return m_otherParams.value(kSettings).toMap().value(id, portraitDefaults().value(id));
}

// One more than the highest numeric name. Names that are not numbers count as 0, so "1", "7" and
// "smile" give "8".
QString CAnimatedPortraitObject::newName() const
{
    int highest = 0;
    for (const Portrait &p : m_frames)
        highest = qMax(highest, p.name.toInt());
    return QString::number(highest + 1);
}

// Frames with a null picture are dropped together with their names, so positions can shift against
// the list passed in. If nothing usable remains, the present frames stay.
void CAnimatedPortraitObject::setFrames(const QList<QPair<QString, QImage>> &frames)
{
    QList<Portrait> kept;
    for (const auto &frame : frames)
        if (!frame.second.isNull())
            kept.append({frame.first, frame.second});
    if (kept.isEmpty())
        return;
    m_frames = kept;
    // The new list may be shorter than the old one, so the current index is pulled back into it.
    m_current = qBound(0, m_current, m_frames.size() - 1);
    update();
}

void CAnimatedPortraitObject::writeList(QDataStream &stream, const QList<QPair<QString, QImage>> &frames,
                                        bool fullFrames)
{
    stream << qint32(frames.size());
    for (const auto &frame : frames)
        stream << frame.first << (fullFrames ? frame.second : thumbnailOf(frame.second));
}

void CAnimatedPortraitObject::writeOwnList(QDataStream &stream, bool fullFrames) const
{
    QList<QPair<QString, QImage>> frames;
    for (const Portrait &p : m_frames)
        frames.append({p.name, p.image});
    writeList(stream, frames, fullFrames);
}

// Returns where the portrait landed, for the caller to report. The bounds let index -1 insert at
// the front and an index past the end append.
int CAnimatedPortraitObject::insertAfter(int index, const Portrait &portrait)
{
    const int at = qBound(0, index + 1, m_frames.size());
    m_frames.insert(at, portrait);
    return at;
}

// Writes the index of the new frame, its full picture and then the whole list. With index -1 the
// picture is null and the list unchanged, which tells the reader that nothing was added.
void CAnimatedPortraitObject::answer(QDataStream &stream, int newIndex, bool fullFrames)
{
    rewind(stream);
    stream << qint32(newIndex) << (validIndex(newIndex) ? m_frames.at(newIndex).image : QImage());
    writeOwnList(stream, fullFrames);
}

// Arguments are read and checked before anything changes, so a false return from the cases here
// leaves the portrait as it was.
bool CAnimatedPortraitObject::SetSpecialProperty(int code, QDataStream &stream, bool flag)
{
    switch (code) {
    case Goto:
    case Delete:
    case AnimationType:
    case Interval:
    case PlayCount: {
        rewind(stream);
        qint32 value = 0;
        stream >> value;
        if (stream.status() != QDataStream::Ok)
            return false;
        if (code == Goto) {
            if (!validIndex(value))
                return false;
            m_current = value;
        } else if (code == Delete) {
            // The last portrait stays.
            if (!validIndex(value) || m_frames.size() < 2)
                return false;
            m_frames.removeAt(value);
            // Removing a frame before the current one shifts the index down: current 3 with frame
            // 1 removed becomes 2. Removing the current frame makes the one after it current, or
            // the new last one when it stood at the end.
            m_current = qBound(0, m_current > value ? m_current - 1 : m_current, m_frames.size() - 1);
        } else {
            const QString id = code == AnimationType ? "idAnimatedType"
                               : code == Interval    ? "idInterval"
                                                     : "idPlayCount";
            // The animation type is 0 or 1 and the interval at least 1, while a play count of 0 is
            // allowed because showStep takes it as endless.
            if (value < 0 || (code == AnimationType && value > 1) || (code == Interval && value == 0))
                return false;
            // The map comes out of its QVariant as a copy, so the change counts only once it is
            // inserted again.
            QVariantMap settings = m_otherParams.value(kSettings).toMap();
            settings.insert(id, int(value));
            m_otherParams.insert(kSettings, settings);
        }
        update();
        return true;
    }
    case Frame: {
        // An edited portrait comes back; the answer is its new thumbnail.
        rewind(stream);
        qint32 index = 0;
        QImage image;
        stream >> index >> image;
        if (stream.status() != QDataStream::Ok || !validIndex(index) || image.isNull())
            return false;
        m_frames[index].image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Reading left the stream behind the request; without going back, the thumbnail would be
        // written after it.
        rewind(stream);
        stream << thumbnailOf(m_frames.at(index).image);
        update();
        return true;
    }
    case Rename: {
        rewind(stream);
        qint32 index = 0;
        QString name;
        stream >> index >> name;
        if (stream.status() != QDataStream::Ok || !validIndex(index))
            return false;
        m_frames[index].name = name;
        // No update is needed, since names are not drawn.
        return true;
    }
    case Move: {
        rewind(stream);
        qint32 from = 0, to = 0;
        stream >> from >> to;
        if (stream.status() != QDataStream::Ok || !validIndex(from) || !validIndex(to))
            return false;
        m_frames.move(from, to);
        // The index follows the picture that was current. In A B C D with C current, moving 0 to 3
        // gives B C D A and C is at 1; moving 3 to 1 gives A D B C and C is at 3.
        if (m_current == from)
            m_current = to;
        else if (from < m_current && to >= m_current)
            --m_current;
        else if (from > m_current && to <= m_current)
            ++m_current;
        rewind(stream);
        writeOwnList(stream, false);
        update();
        return true;
    }
    default:
        return CBaseObject::SetSpecialProperty(code, stream, flag);
    }
}

bool CAnimatedPortraitObject::GetSpecialProperty(int code, QDataStream &stream)
{
    switch (code) {
    case List: {
        rewind(stream);
        bool full = false;
        stream >> full;
        // The flag may be left out: it then reads as false, giving thumbnails. The read error must
        // be cleared, because QDataStream writes nothing while its status is not Ok.
        if (stream.status() != QDataStream::Ok)
            stream.resetStatus();
        rewind(stream);
        writeOwnList(stream, full);
        return true;
    }
    case Frame:
    case AddAfter: {
        rewind(stream);
        qint32 index = 0;
        stream >> index;
        if (stream.status() != QDataStream::Ok || !validIndex(index))
            return false;
        if (code == Frame) {
            rewind(stream);
            stream << m_frames.at(index).image;
            return true;
        }
        // A new portrait starts as a copy of the current one.
        const int at = insertAfter(index, {newName(), m_frames.at(index).image});
        answer(stream, at, false);
        update();
        return true;
    }
    case Copy: {
        rewind(stream);
        qint32 index = 0, current = 0;
        stream >> index >> current;
        if (stream.status() != QDataStream::Ok || !validIndex(index))
            return false;
        const int at = insertAfter(index, {newName(), m_frames.at(index).image});
        answer(stream, at, false);
        update();
        return true;
    }
    case AddFromFile: {
        rewind(stream);
        qint32 current = 0;
        QString path;
        stream >> current >> path;
        if (stream.status() != QDataStream::Ok)
            return false;
        QImageReader reader(path);
        QImage image;
        if (!path.isEmpty())
            image = readImageBounded(reader, path);
        // A picture that cannot be read is still answered, with index -1, and returns true; false
        // is kept for a request that could not be parsed.
        if (image.isNull()) {
            answer(stream, -1, false);
            return true;
        }
        // Without a valid current index the new portrait goes to the end of the list.
        const int at = insertAfter(validIndex(current) ? current : m_frames.size() - 1,
                                   {newName(), image.convertToFormat(QImage::Format_ARGB32_Premultiplied)});
        answer(stream, at, false);
        update();
        return true;
    }
    case Interval:
    case PlayCount:
        rewind(stream);
        // Answers with the stored value or its default, in the same qint32 form that
        // SetSpecialProperty reads.
        stream << qint32(setting(code == Interval ? "idInterval" : "idPlayCount").toInt());
        return true;
    default:
        return CBaseObject::GetSpecialProperty(code, stream);
    }
}

bool CAnimatedPortraitObject::GetSettingJson(QString &json)
{
    json = KindHelpers::settingsToJson(portraitDefaults(), m_otherParams.value(kSettings).toMap());
    return true;
}

bool CAnimatedPortraitObject::SetSettingJson(const QString &json, bool, bool)
{
    // The helper works on this copy, so JSON it refuses leaves the stored settings untouched.
    // Listeners are told only after the new map is in place.
    QVariantMap settings = m_otherParams.value(kSettings).toMap();
    if (!KindHelpers::applySettingsJson(json, portraitDefaults(), settings))
        return false;
    m_otherParams.insert(kSettings, settings);
    CNotifyDispatcher::objectSettingsChanged(this, json);
    return true;
}

// Drawing and shows

void CAnimatedPortraitObject::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Outside a show the edited frame is drawn. Should the index no longer fit the list, as after
    // frames were deleted during a show, the first frame is used instead.
    const int shown = m_showing ? m_shown : m_current;
    painter->setCompositionMode(blendMode());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(m_clientRect, m_frames.value(shown, m_frames.first()).image);
    if (m_showing && setting("idAnimatedType").toInt() == 1 && m_frames.size() > 1) {
        // Cross-fade into the next frame over the interval.
        const int interval = qMax(1, setting("idInterval").toInt());
        // The next frame is laid over the shown one with growing opacity: 50 ms into an interval
        // of 200 gives 0.25. The bounds keep the value valid if the interval is shortened while
        // time has already built up.
        painter->setOpacity(qBound(0.0, double(m_showElapsed) / interval, 1.0));
        // The modulo makes the last frame fade into the first.
        painter->drawImage(m_clientRect, m_frames.at((shown + 1) % m_frames.size()).image);
    }
}

QImageEx CAnimatedPortraitObject::getImage()
{
    // Takes the current frame even while a show displays another one, and leaves out the
    // cross-fade.
    return KindHelpers::drawnPicture(m_size, QPointF(0, 0), [this](QPainter &painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), m_size), m_frames.value(m_current, m_frames.first()).image);
    });
}

// A show starts only when motion is switched on and there are two frames or more. It begins at the
// current frame, so the first round may be short: from frame 2 of 4 it covers 2 and 3 before it
// counts as played.
void CAnimatedPortraitObject::showStart()
{
    if (!setting("idMotionPlay").toBool() || m_frames.size() < 2)
        return;
    m_showing = true;
    m_shown = m_current;
    m_showElapsed = 0;
    m_playsLeft = setting("idPlayCount").toInt();
    update();
}

void CAnimatedPortraitObject::showStep(int milliseconds)
{
    if (!m_showing)
        return;
    // At least 1, since the loop below would never end with an interval of 0.
    const int interval = qMax(1, setting("idInterval").toInt());
    m_showElapsed += milliseconds;
    // A long step passes several frames and keeps the rest: 450 ms at an interval of 200 advances
    // two frames and leaves 50.
    while (m_showElapsed >= interval) {
        m_showElapsed -= interval;
        if (m_shown + 1 >= m_frames.size()) {
            // Play count 0 plays for ever; otherwise the last round rests on its frame.
            if (m_playsLeft == 1) {
                // The index stays on the last frame and m_playsLeft stays at 1, so later intervals
                // end here as well.
                m_showElapsed = 0;
                break;
            }
            // Rounds are counted when the last frame is left. A count of 2 with three frames gives
            // 0 1 2 0 1 2; a count of 0 is never lowered and so never reaches the 1 that ends the
            // show.
            if (m_playsLeft > 1)
                --m_playsLeft;
        }
        m_shown = (m_shown + 1) % m_frames.size();
    }
    update();
}

void CAnimatedPortraitObject::showStop()
{
    if (!m_showing)
        return;
    // Drawing returns to m_current, which the show did not touch.
    m_showing = false;
    m_showElapsed = 0;
    update();
}

// Persistence

bool CAnimatedPortraitObject::save(QDataStream &stream)
{
    if (!CBaseObject::save(stream))
        return false;
    // The count and current index come before the frames; load reads them in the same order.
    stream << qint32(m_frames.size()) << qint32(m_current);
    for (const Portrait &p : m_frames) {
        stream << p.name;
        ObjectImageIo::saveImage(stream, p.image);
    }
    return stream.status() == QDataStream::Ok;
}

bool CAnimatedPortraitObject::load(QDataStream &stream)
{
    if (!CBaseObject::load(stream))
        return false;
    qint32 count = 0, current = 0;
    stream >> count >> current;
    const qint64 left = stream.device() ? stream.device()->bytesAvailable() : 0;
    // A damaged count is refused before the loop: with 80 bytes left, at most 10 frames can
    // follow.
    if (stream.status() != QDataStream::Ok || count < 1 || count > left / kMinFrameBytes)
        return false;
    QList<QPair<QString, QImage>> frames;
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        QImage image;
        stream >> name;
        if (stream.status() != QDataStream::Ok || !ObjectImageIo::loadImage(stream, image))
            return false;
        frames.append({name, image});
    }
    setFrames(frames);
    // Checked after setFrames, against the frames really kept, since null pictures are dropped
    // there.
    m_current = validIndex(current) ? current : 0;
    return true;
}

bool CAnimatedPortraitObject::saveJson(QJsonObject &json)
{
    if (!CBaseObject::saveJson(json))
        return false;
    // Names and pictures go into two lists matched by position, so both must be filled in the same
    // order.
    QJsonArray names;
    QList<QImage> images;
    for (const Portrait &p : m_frames) {
        names.append(p.name);
        images.append(p.image);
    }
    json.insert(QStringLiteral("portraitNames"), names);
    json.insert(QStringLiteral("portraitCurrent"), m_current);
    return ObjectImageIo::saveImageListJson(json, QStringLiteral("portraitFrames"), images);
}

bool CAnimatedPortraitObject::loadJson(QJsonObject &json)
{
    if (!CBaseObject::loadJson(json))
        return false;
    QList<QImage> images;
    const QJsonArray names = json.value(QStringLiteral("portraitNames")).toArray();
    const bool ok = ObjectImageIo::loadImageListJson(json, QStringLiteral("portraitFrames"), images);
    QList<QPair<QString, QImage>> frames;
    for (int i = 0; i < images.size(); ++i)
        frames.append({names.at(i).toString(), images.at(i)});
    setFrames(frames);
    // Unreadable frames cause a warning but not a failed load: the object keeps what could be
    // read, or its former frames if nothing could.
    if (!ok || frames.size() != names.size() || frames.isEmpty())
        qWarning("portrait %d: %d of its %d frames could be read", m_objId, int(m_frames.size()), int(names.size()));
    const int current = json.value(QStringLiteral("portraitCurrent")).toInt();
    m_current = validIndex(current) ? current : 0;
    return true;
}
