#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QDataStream;
class QJsonObject;

// Pictures inside objects' own stream and JSON forms. While a native container is
// being written or read, pictures go to its resource store; otherwise they travel inline.
namespace ObjectImageIo {

bool saveImage(QDataStream &stream, const QImage &image, const QString &extra = QString());
bool loadImage(QDataStream &stream, QImage &image, QString *extra = nullptr);
bool saveImageJson(QJsonObject &json, const QString &key, const QImage &image, const QString &extra = QString());
// `keep`: the format the caller keeps; a container's picture is then converted in place.
bool loadImageJson(const QJsonObject &json, const QString &key, QImage &image,
                   QImage::Format keep = QImage::Format_Invalid);
bool saveImageListJson(QJsonObject &json, const QString &key, const QList<QImage> &images);
bool loadImageListJson(const QJsonObject &json, const QString &key, QList<QImage> &images);

} // namespace ObjectImageIo
