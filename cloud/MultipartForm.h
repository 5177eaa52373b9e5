#pragma once

#include <QByteArray>
#include <QString>

class QHttpMultiPart;
class QIODevice;
class QObject;

// Parts of the form-data bodies the cloud clients send. Every part carries exactly the
// headers given; a file part streams from its file, owned by the multipart. Every body is
// read at most once (SendOnceDevice), so that a dropped connection never sends a form twice.
namespace MultipartForm {

QHttpMultiPart *create(QObject *parent = nullptr);

// A part with one Content-Disposition header "form-data; name=\"<name>\"".
void addText(QHttpMultiPart *multipart, const QString &name, const QByteArray &value);

// A part with the given Content-Disposition (and Content-Type when not empty) whose
// body streams from path; a file that does not open leaves the body empty.
void addFile(QHttpMultiPart *multipart, const QString &disposition, const QString &path,
             const QByteArray &contentType = QByteArray());

// A part with the given Content-Type (when not empty) and Content-Disposition; its body
// is value, or streams from device (open for reading, then owned by the multipart).
void addPart(QHttpMultiPart *multipart, const QString &disposition, const QByteArray &value,
             const QByteArray &contentType = QByteArray());
void addDevice(QHttpMultiPart *multipart, const QString &disposition, QIODevice *device,
               const QByteArray &contentType = QByteArray());

// Disposition of a file part: form-data; name="<name>"; filename="<fileName>".
QString fileDisposition(const QString &name, const QString &fileName);

} // namespace MultipartForm
