#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkReply;

// Puts one file into the cloud storage with an upload token the service granted: a
// multipart post ("token", "key", "file") to the storage's upload address. Asynchronous;
// finished() comes once, on this object's thread.
class CObjectStorageUpload : public QObject
{
    Q_OBJECT

public:
    static constexpr int InactivityTimeoutMs = 300000;
    // Tests shorten the time-out; 0 restores the default.
    static void setInactivityTimeoutForTesting(int ms);

    explicit CObjectStorageUpload(QObject *parent = nullptr);
    ~CObjectStorageUpload() override;

    void put(const QString &uploadUrl, const QString &token, const QString &key, const QString &localPath);

signals:
    void finished(bool success);

private:
    void finish(bool success);

    QPointer<QNetworkReply> m_reply;
    QTimer m_idle;
    bool m_done = false;
};
