#include "ScribbleHelpers.h"

#include "CVDRootObject.h"
#include "IDocument.h"

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

namespace ScribbleHelpers {

namespace {

// A stored point is two doubles; a stored image at least its null marker.
constexpr qint64 kPointBytes = 16;
constexpr qint64 kMinImageBytes = 4;

QByteArray toPng(const QImage &image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool fromPng(const QByteArray &bytes, QImage &image)
{
    image = QImage();
    return bytes.isEmpty() || image.loadFromData(bytes, "PNG");
}

} // namespace

QPolygonF pointListToPolygon(const QVector<QPoint> &points)
{
    QPolygonF polygon;
    polygon.reserve(points.size());
    for (const QPoint &p : points)
        polygon.append(QPointF(p));
    return polygon;
}

QVector<QPointF> toPointF(const QVector<QPoint> &points)
{
    QVector<QPointF> list;
    list.reserve(points.size());
    for (const QPoint &p : points)
        list.append(QPointF(p));
    return list;
}

QList<int> makeRandomOrder(int count)
{
    QList<int> remaining;
    for (int i = 0; i < count; ++i)
        remaining.append(i);
    QList<int> order;
    while (!remaining.isEmpty()) {
        const int at = int(QRandomGenerator::global()->generate() % quint32(remaining.size()));
        order.append(remaining.takeAt(at));
    }
    return order;
}

qint64 bytesLeft(const QDataStream &stream)
{
    QIODevice *device = stream.device();
    return device ? device->bytesAvailable() : 0;
}

bool readPoints(QDataStream &stream, QVector<QPointF> &points)
{
    points.clear();
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (count < 0) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    // Never more points than the bytes left can hold.
    const qint32 readable = qint32(qMin<qint64>(count, bytesLeft(stream) / kPointBytes));
    points.reserve(readable);
    for (qint32 i = 0; i < readable; ++i) {
        QPointF p;
        stream >> p;
        if (stream.status() != QDataStream::Ok)
            return false;
        points.append(p);
    }
    if (readable < count) {
        stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    return true;
}

bool readImageList(QDataStream &stream, QList<QImage> &images)
{
    images.clear();
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (qint64(count) > bytesLeft(stream) / kMinImageBytes) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    QList<QImage> read;
    for (quint32 i = 0; i < count; ++i) {
        QImage image;
        stream >> image;
        if (stream.status() != QDataStream::Ok)
            return false;
        read.append(image);
    }
    images = read;
    return true;
}

void writeImageList(QDataStream &stream, const QList<QImage> &images) { stream << images; }

bool saveImage(CVDRootObject *obj, QDataStream &stream, const QImage &image)
{
    if (IDocument *document = obj ? obj->getDocument() : nullptr)
        return document->saveImage(stream, image, QString());
    stream << toPng(image) << QString();
    return stream.status() == QDataStream::Ok;
}

bool loadImage(CVDRootObject *obj, QDataStream &stream, QImage &image)
{
    if (IDocument *document = obj ? obj->getDocument() : nullptr)
        return document->loadImage(stream, image, nullptr);
    QByteArray png;
    QString extra;
    stream >> png >> extra;
    if (stream.status() != QDataStream::Ok)
        return false;
    return fromPng(png, image);
}

void saveImageJson(CVDRootObject *obj, QJsonObject &json, const QString &key, const QImage &image)
{
    if (IDocument *document = obj ? obj->getDocument() : nullptr) {
        document->saveImageJson(json, key, image, QString());
        return;
    }
    json.insert(key, QJsonObject{{QStringLiteral("b64"), QString::fromLatin1(toPng(image).toBase64())},
                                 {QStringLiteral("extra"), QString()}});
}

bool loadImageJson(CVDRootObject *obj, const QJsonObject &json, const QString &key, QImage &image)
{
    if (IDocument *document = obj ? obj->getDocument() : nullptr)
        return document->loadImageJson(json, key, image);
    const QJsonObject entry = json.value(key).toObject();
    if (!entry.contains(QStringLiteral("b64")))
        return false;
    return fromPng(QByteArray::fromBase64(entry.value(QStringLiteral("b64")).toString().toLatin1()), image);
}

void saveImageListJson(CVDRootObject *obj, QJsonObject &json, const QString &key, const QList<QImage> &images)
{
    if (IDocument *document = obj ? obj->getDocument() : nullptr) {
        document->saveImageListJson(json, key, images);
        return;
    }
    QJsonArray list;
    for (const QImage &image : images)
        list.append(QString::fromLatin1(toPng(image).toBase64()));
    json.insert(key, list);
}

bool loadImageListJson(CVDRootObject *obj, const QJsonObject &json, const QString &key, QList<QImage> &images)
{
    if (IDocument *document = obj ? obj->getDocument() : nullptr)
        return document->loadImageListJson(json, key, images);
    images.clear();
    if (!json.value(key).isArray())
        return false;
    for (const QJsonValue &v : json.value(key).toArray()) {
        QImage image;
        fromPng(QByteArray::fromBase64(v.toString().toLatin1()), image);
        images.append(image);
    }
    return true;
}

} // namespace ScribbleHelpers
