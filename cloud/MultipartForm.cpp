/*
 * Builds form-data parts and appends them to a QHttpMultiPart. addText() goes through addPart()
 * and addFile() through addDevice(), while headed() makes the headers for all of them. The body
 * devices are children of the multipart, so it must outlive the sending and frees them when
 * deleted.
 */
#include "MultipartForm.h"

#include "SendOnceDevice.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkRequest>

namespace MultipartForm {

QHttpMultiPart *create(QObject *parent)
{
    return new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
}

namespace {
QHttpPart headed(const QString &disposition, const QByteArray &contentType)
{
    QHttpPart part;
    // An empty type leaves the header out instead of sending it blank.
    if (!contentType.isEmpty())
        part.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(contentType));
    part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
    return part;
}
} // namespace

void addText(QHttpMultiPart *multipart, const QString &name, const QByteArray &value)
{
    addPart(multipart, QString(QStringLiteral("form-data; name=\"%1\"")).arg(name), value);
}

void addPart(QHttpMultiPart *multipart, const QString &disposition, const QByteArray &value,
             const QByteArray &contentType)
{
    QHttpPart part = headed(disposition, contentType);
    part.setBodyDevice(new SendOnceDevice(value, multipart));
    multipart->append(part);
}

void addDevice(QHttpMultiPart *multipart, const QString &disposition, QIODevice *device,
               const QByteArray &contentType)
{
    QHttpPart part = headed(disposition, contentType);
    part.setBodyDevice(new SendOnceDevice(device, multipart));
    multipart->append(part);
}

void addFile(QHttpMultiPart *multipart, const QString &disposition, const QString &path,
             const QByteArray &contentType)
{
    // Parented to the multipart because the body is read from it long after this call returns.
    auto *file = new QFile(path, multipart);
    if (!path.isEmpty() && file->open(QIODevice::ReadOnly)) {
        addDevice(multipart, disposition, file, contentType);
        return;
    }
    // The part is still appended with its headers, so the field does not vanish from the form.
    delete file;
    multipart->append(headed(disposition, contentType));
}

QString fileDisposition(const QString &name, const QString &fileName)
{
    return QString(QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")).arg(name, fileName);
}

} // namespace MultipartForm
