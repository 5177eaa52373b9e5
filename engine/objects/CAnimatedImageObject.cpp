/*
 * Plays a multi-frame picture on top of the still-image object, decoding frames on demand from the
 * encoded bytes it keeps in memory. showFrame writes a frame into the object's own pixels, while
 * showStart, showStep and showStop hold a separate picture for a running show and leave those
 * pixels alone. Both paths share one forward-running reader through decodeFrame, so a jump back on
 * either makes it start over. Saving adds the bytes to the base object's data, and loading feeds
 * them back through loadAnimation.
 */
#include "CAnimatedImageObject.h"

#include "ImageUtil.h"
#include "KindHelpers.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImageReader>
#include <QJsonObject>
#include <QPainter>

namespace {

constexpr qint64 kMaxAnimationBytes = qint64(256) << 20;
constexpr int kMaxFrames = 10000;

} // namespace

CAnimatedImageObject::CAnimatedImageObject(IVdPage *page) : CImageObject(-1, true, page)
{
    setCreateInfo(kCreateType, 0);
    m_otherParams.insert(QStringLiteral("image_type"), QStringLiteral("animated"));
}

// Defined here because the header only forward-declares QBuffer and QImageReader, and deleting
// through unique_ptr needs their full types.
CAnimatedImageObject::~CAnimatedImageObject() = default;

bool CAnimatedImageObject::loadFromFile(const QString &path)
{
    QFile file(path);
    // The size is checked before readAll, so a file over 256 MiB is refused without being read
    // into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxAnimationBytes)
        return false;
    return loadAnimation(file.readAll());
}

// Decodes each frame once to collect its delay, keeping just the first picture. The animation
// members change only after loadFromImage has taken that picture, so a failed load leaves the
// former bytes, delays and frame count in place.
bool CAnimatedImageObject::loadAnimation(const QByteArray &bytes)
{
    // QBuffer wants a non-const array; this copy shares its data with bytes and must outlive the
    // reader.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!declaredSizeAllowed(reader, QStringLiteral("an animation")))
        return false;
    QList<int> delays;
    QImage first;
    while (delays.size() < kMaxFrames) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        if (first.isNull())
            first = frame;
        // The delay belongs to the frame just read, so it is asked for after read(). The floor of
        // 20 ms also means that each turn of the loop in showStep uses up time, even for files
        // that give a delay of 0.
        delays.append(qMax(20, reader.nextImageDelay()));
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    if (first.isNull() || !loadFromImage(&first))
        return false;
    m_bytes = bytes;
    // The reader goes before the buffer it points to; decodeFrame builds both again from the new
    // bytes.
    m_reader.reset();
    m_readerBuffer.reset();
    m_delays = delays;
    m_frameCount = delays.size();
    m_frame = 0;
    return true;
}

int CAnimatedImageObject::frameDelay(int index) const
{
    return index >= 0 && index < m_delays.size() ? m_delays.at(index) : 0;
}

QImage CAnimatedImageObject::decodeFrame(int index)
{
    // Frames of a GIF build on the ones before them: going back starts over, going on
    // reads only the frames in between.
    if (!m_reader || index < m_readerNext) {
        // m_readerNext is the index the next read() will return. After frame 3 it is 4: asking for
        // 6 reads 4, 5 and 6, while asking for 3 again rebuilds the reader and reads 0 to 3.
        m_readerBuffer = std::make_unique<QBuffer>();
        m_readerBuffer->setData(m_bytes);
        m_readerBuffer->open(QIODevice::ReadOnly);
        m_reader = std::make_unique<QImageReader>(m_readerBuffer.get());
        m_readerNext = 0;
    }
    QImage frame;
    while (m_readerNext <= index) {
        frame = m_reader->read();
        ++m_readerNext;
        if (frame.isNull()) {
            // Dropping the reader makes the next call start from frame 0, since its position can
            // no longer be relied on.
            m_reader.reset();
            return QImage();
        }
    }
    return frame;
}

bool CAnimatedImageObject::showFrame(int index)
{
    if (m_frameCount <= 0)
        return false;
    // The second modulo handles negative indexes: with 5 frames, -1 gives -1, then 4, and 5 gives
    // 0.
    index = ((index % m_frameCount) + m_frameCount) % m_frameCount;
    const QImage frame = decodeFrame(index);
    if (frame.isNull())
        return false;
    QImage *pixels = editablePixels();
    if (!pixels || frame.size() != pixels->size())
        return false;
    *pixels = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pixelsChanged(pixels->rect());
    m_frame = index;
    return true;
}

void CAnimatedImageObject::showStart()
{
    if (m_frameCount < 2)
        return;
    m_showing = true;
    m_shownFrame = 0;
    m_showElapsed = 0;
    // If this decode fails the picture is null, and drawContent falls back to the still image.
    m_showImage = decodeFrame(0);
    update();
}

void CAnimatedImageObject::showStep(int milliseconds)
{
    if (!m_showing)
        return;
    m_showElapsed += milliseconds;
    int next = m_shownFrame;
    // Each frame stays for its own delay; a long step may pass several.
    for (int guard = 0; guard < m_frameCount && m_showElapsed >= frameDelay(next); ++guard) {
        // With delays of 100, 50 and 100 ms, 160 ms on frame 0 leaves 60 on frame 1, then 10 on
        // frame 2. The guard allows one round per call; time beyond that stays in m_showElapsed
        // for the next step.
        m_showElapsed -= frameDelay(next);
        next = (next + 1) % m_frameCount;
    }
    if (next == m_shownFrame)
        return;
    const QImage frame = decodeFrame(next);
    if (frame.isNull())
        return;
    m_shownFrame = next;
    m_showImage = frame;
    update();
}

void CAnimatedImageObject::showStop()
{
    if (!m_showing)
        return;
    m_showing = false;
    m_shownFrame = 0;
    m_showElapsed = 0;
    m_showImage = QImage();
    update();
}

void CAnimatedImageObject::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (!m_showing || m_showImage.isNull()) {
        CImageObject::drawContent(painter, option, widget);
        return;
    }
    painter->setCompositionMode(blendMode());
    painter->drawImage(m_clientRect, m_showImage);
}

void CAnimatedImageObject::drawOverPicture(QPainter *painter, QWidget *widget)
{
    if (!m_showing || m_showImage.isNull())
        CImageObject::drawOverPicture(painter, widget);
}

bool CAnimatedImageObject::save(QDataStream &stream)
{
    if (!CImageObject::save(stream))
        return false;
    stream << m_bytes;
    return stream.status() == QDataStream::Ok;
}

bool CAnimatedImageObject::load(QDataStream &stream)
{
    if (!CImageObject::load(stream))
        return false;
    QByteArray bytes;
    stream >> bytes;
    if (stream.status() != QDataStream::Ok)
        return false;
    // An object saved without animation bytes is valid and stays a still picture.
    return bytes.isEmpty() || loadAnimation(bytes);
}

bool CAnimatedImageObject::saveJson(QJsonObject &json)
{
    if (!CImageObject::saveJson(json))
        return false;
    KindHelpers::saveBytesJson(json, QStringLiteral("animation"), m_bytes, QStringLiteral("anim"));
    return true;
}

bool CAnimatedImageObject::loadJson(QJsonObject &json)
{
    if (!CImageObject::loadJson(json))
        return false;
    const QByteArray bytes = KindHelpers::loadBytesJson(json, QStringLiteral("animation"));
    if (bytes.isEmpty())
        return true; // the still picture stays
    // Taken before loadAnimation, so the place and size read by the base class survive whatever
    // loadFromImage does to them; they are put back even when the animation fails to load.
    const QSizeF size = m_size;
    const QPointF pos = m_pos;
    const bool ok = loadAnimation(bytes);
    // The saved frame keeps its place and size.
    m_size = size;
    m_pos = pos;
    applyGeometry();
    return ok;
}
