#include "MultipartForm.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkRequest>

namespace MultipartForm {

QHttpMultiPart *create(QObject *parent)
{
    return new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
}

void addText(QHttpMultiPart *multipart, const QString &name, const QByteArray &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QString(QStringLiteral("form-data; name=\"%1\"")).arg(name));
    part.setBody(value);
    multipart->append(part);
}

void addFile(QHttpMultiPart *multipart, const QString &disposition, const QString &path,
             const QByteArray &contentType)
{
    QHttpPart part;
    if (!contentType.isEmpty())
        part.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(contentType));
    part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
    auto *file = new QFile(path, multipart);
    if (!path.isEmpty() && file->open(QIODevice::ReadOnly))
        part.setBodyDevice(file);
    else
        delete file;
    multipart->append(part);
}

QString fileDisposition(const QString &name, const QString &fileName)
{
    return QString(QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")).arg(name, fileName);
}

} // namespace MultipartForm
