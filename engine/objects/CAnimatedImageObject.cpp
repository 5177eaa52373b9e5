#include "CAnimatedImageObject.h"

#include "native/CResourceStore.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImageReader>
#include <QJsonObject>

namespace {

constexpr qint64 kMaxAnimationBytes = qint64(256) << 20;
constexpr int kMaxFrames = 10000;

} // namespace

CAnimatedImageObject::CAnimatedImageObject(IVdPage *page) : CImageObject(-1, true, page)
{
    setCreateInfo(kCreateType, 0);
    m_otherParams.insert(QStringLiteral("image_type"), QStringLiteral("animated"));
}

bool CAnimatedImageObject::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxAnimationBytes)
        return false;
    return loadAnimation(file.readAll());
}

bool CAnimatedImageObject::loadAnimation(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!QImageEx::sizeAllowed(reader.size()))
        return false;
    QList<int> delays;
    QImage first;
    while (delays.size() < kMaxFrames) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        if (first.isNull())
            first = frame;
        delays.append(qMax(20, reader.nextImageDelay()));
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    if (first.isNull() || !loadFromImage(&first))
        return false;
    m_bytes = bytes;
    m_delays = delays;
    m_frameCount = delays.size();
    m_frame = 0;
    return true;
}

int CAnimatedImageObject::frameDelay(int index) const
{
    return index >= 0 && index < m_delays.size() ? m_delays.at(index) : 0;
}

bool CAnimatedImageObject::showFrame(int index)
{
    if (m_frameCount <= 0)
        return false;
    index = ((index % m_frameCount) + m_frameCount) % m_frameCount;
    QByteArray copy = m_bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Frames of a GIF build on the ones before them, so they are read in order.
    QImage frame;
    for (int i = 0; i <= index; ++i)
        frame = reader.read();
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
    return bytes.isEmpty() || loadAnimation(bytes);
}

bool CAnimatedImageObject::saveJson(QJsonObject &json)
{
    if (!CImageObject::saveJson(json))
        return false;
    if (CResourceStore *store = CResourceStore::active())
        json.insert(QStringLiteral("animation"), QJsonObject{{QStringLiteral("res"), store->putBytes(m_bytes, QStringLiteral("anim"))}});
    else
        json.insert(QStringLiteral("animation"),
                    QJsonObject{{QStringLiteral("b64"), QString::fromLatin1(m_bytes.toBase64())}});
    return true;
}

bool CAnimatedImageObject::loadJson(QJsonObject &json)
{
    if (!CImageObject::loadJson(json))
        return false;
    const QJsonObject animation = json.value(QStringLiteral("animation")).toObject();
    QByteArray bytes;
    if (animation.contains(QStringLiteral("res"))) {
        CResourceStore *store = CResourceStore::active();
        bytes = store ? store->getBytes(animation.value(QStringLiteral("res")).toString()) : QByteArray();
    } else {
        bytes = QByteArray::fromBase64(animation.value(QStringLiteral("b64")).toString().toLatin1());
    }
    if (bytes.isEmpty())
        return true; // the still picture stays
    const QSizeF size = m_size;
    const QPointF pos = m_pos;
    const bool ok = loadAnimation(bytes);
    // The saved frame keeps its place and size.
    m_size = size;
    m_pos = pos;
    applyGeometry();
    return ok;
}
