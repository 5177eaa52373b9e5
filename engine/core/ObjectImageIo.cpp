/*
 * Writes and reads pictures as PNG data in streams and JSON. Streams carry the bytes inline; the
 * JSON savers ask for the active resource store and write either a reference to it or base64 text.
 * The loaders tell the two apart by the shape of the entry, not by the current store, so a
 * reference can only be resolved while a store is active.
 */
#include "ObjectImageIo.h"

#include "ImageUtil.h"
#include "native/CResourceStore.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>

namespace ObjectImageIo {

bool saveImage(QDataStream &stream, const QImage &image, const QString &extra)
{
    stream << encodePng(image) << extra;
    return stream.status() == QDataStream::Ok;
}

bool loadImage(QDataStream &stream, QImage &image, QString *extra)
{
    QByteArray png;
    QString text;
    // Both values are read before the status check, in the order saveImage writes them, so the
    // stream then stands behind the whole record.
    stream >> png >> text;
    if (stream.status() != QDataStream::Ok)
        return false;
    image = decodeImageBounded(png, "PNG");
    // Empty data stands for a null picture and succeeds; data that is present but cannot be
    // decoded fails.
    if (!png.isEmpty() && image.isNull())
        return false;
    if (extra)
        *extra = text;
    return true;
}

bool saveImageJson(QJsonObject &json, const QString &key, const QImage &image, const QString &extra)
{
    // A null picture is never put in the store: it takes the inline form below.
    if (CResourceStore *store = CResourceStore::active(); store && !image.isNull()) {
        json.insert(key, QJsonObject{{QStringLiteral("res"), store->putImage(image)}, {QStringLiteral("extra"), extra}});
        return true;
    }
    // No container is being written here: the picture travels inline.
    json.insert(key, QJsonObject{{QStringLiteral("b64"), QString::fromLatin1(encodePng(image).toBase64())},
                                 {QStringLiteral("extra"), extra}});
    return true;
}

bool loadImageJson(const QJsonObject &json, const QString &key, QImage &image, QImage::Format keep)
{
    const QJsonObject entry = json.value(key).toObject();
    if (entry.contains(QStringLiteral("res"))) {
        CResourceStore *store = CResourceStore::active();
        const QString ref = entry.value(QStringLiteral("res")).toString();
        // Without an active store the reference gives a null picture and the load fails. `keep`
        // reaches only this branch; inline pictures come as the decoder gives them.
        image = !store ? QImage() : keep == QImage::Format_Invalid ? store->getImage(ref) : store->getImage(ref, keep);
        return !image.isNull();
    }
    // A missing key or a value that is not an object ends here too, with `image` untouched.
    if (!entry.contains(QStringLiteral("b64")))
        return false;
    const QByteArray png = QByteArray::fromBase64(entry.value(QStringLiteral("b64")).toString().toLatin1());
    image = decodeImageBounded(png, "PNG");
    return png.isEmpty() || !image.isNull();
}

bool saveImageListJson(QJsonObject &json, const QString &key, const QList<QImage> &images)
{
    QJsonArray list;
    CResourceStore *store = CResourceStore::active();
    for (const QImage &image : images) {
        // Stored pictures become objects and inline ones plain strings, so one list can mix both.
        if (store && !image.isNull())
            list.append(QJsonObject{{QStringLiteral("res"), store->putImage(image)}});
        else
            list.append(QString::fromLatin1(encodePng(image).toBase64()));
    }
    json.insert(key, list);
    return true;
}

bool loadImageListJson(const QJsonObject &json, const QString &key, QList<QImage> &images)
{
    images.clear();
    if (!json.value(key).isArray())
        return false;
    for (const QJsonValue &v : json.value(key).toArray()) {
        QImage image;
        if (v.isObject()) {
            CResourceStore *store = CResourceStore::active();
            image = store ? store->getImage(v.toObject().value(QStringLiteral("res")).toString()) : QImage();
        } else {
            image = decodeImageBounded(QByteArray::fromBase64(v.toString().toLatin1()), "PNG");
        }
        // A picture that could not be loaded is appended as null, so the indexes still match the
        // saved list. The result stays true in that case.
        images.append(image);
    }
    return true;
}

} // namespace ObjectImageIo
