#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class DownloadTask;
class QThread;

// One resumable package download on a thread of its own: the transfer (Range from the
// bytes held, a 200 answer restarting the file) is the shared resumable downloader's;
// this reports its progress and end on the thread that made it.
class CHttpDownload : public QObject
{
    Q_OBJECT

public:
    explicit CHttpDownload(QObject *parent = nullptr);
    ~CHttpDownload() override;

    void startDownload(const QString &url, const QString &filePath, int timeoutSeconds);

signals:
    // This request's bytes, the bytes on disk and the whole file's length (-1 unknown).
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotalReceived, qlonglong bytesTotal);
    void finished(QNetworkReply::NetworkError error, const QString &strUrl, const QString &strFilePath,
                  bool bWriteFileError);

private:
    // The end of a transfer whose bytes could not be written.
    static constexpr int WriteFailed = -1;

    void onDownloadProgress(qlonglong answerStart, qlonglong bytesReceived, qlonglong bytesTotal);
    void onEnded(int error);
    void stopWorker();

    QString url;
    QString filePath;
    QString tempFilePath;
    bool done = false;
    QTimer timeoutTimer; // no progress for this long ends the download
    std::unique_ptr<QThread> worker;
    DownloadTask *task = nullptr; // runs on worker, deleted after it
};
