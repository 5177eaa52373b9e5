#pragma once

#include "UploadResult.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class IFileuploadListener;
class QNetworkReply;

// The reply side of a chunked upload: reads the check-file and fragment answers,
// drives the fragment sequence and reports to its listener.
class CFileupload : public QObject
{
    Q_OBJECT

public:
    explicit CFileupload(QObject *parent = nullptr);

    void setListener(IFileuploadListener *listener) { m_listener = listener; }
    // The file to upload; its size and fragment count follow from it.
    void setFile(const QString &filePath);
    void setTag(const QString &tag) { m_tag = tag; }
    void setFragmentSize(int fragmentSize);
    // The reply of the request now running; its signals go to the slots below.
    void setReply(QNetworkReply *reply);

    QString fileKey() const { return m_fileKey; }
    int fragmentsDone() const { return m_fragmentsDone; }
    int fragmentCount() const { return m_fragmentCount; }

    void sendFragment(const QByteArray &fragment);

public slots:
    void httpUploadFragmentFinished();
    void httpCheckFileFinished();
    void httpUploadProgress(qint64 bytesSent, qint64 bytesTotal);

private:
    void updateFragmentCount();
    void fillResult(UploadResult &result, const QJsonObject &reply);
    void releaseReply();
    // The held reply's body; false when the reply failed (it stays held).
    bool readAnswer(QByteArray &body) const;
    void reportError(int code, const QString &message);

    QNetworkReply *m_reply = nullptr;
    IFileuploadListener *m_listener = nullptr;
    QString m_filePath;
    qint64 m_bytesSent = 0;
    qint64 m_nextOffset = 0;
    int m_fragmentSize = 0;
    int m_fileSize = 0;
    int m_fragmentCount = 0;
    int m_fragmentsDone = 0;
    qint64 m_bytesTotal = 0;
    QString m_tag;
    QString m_fileKey;
};
