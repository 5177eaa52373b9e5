/*
 * Runs one file transfer at a time on a worker thread and reports it on the thread that owns the
 * object. startDownload ends an earlier transfer, then starts the task, whose callbacks post to
 * onDownloadProgress and onEnded. The shared done flag lets only the first end through, whether it
 * comes from the task or from the timeout.
 */
#include "CHttpDownload.h"

#include "DownloadTask.h"
#include "Filedownload.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

CHttpDownload::CHttpDownload(QObject *parent)
    : QObject(parent)
{
    timeoutTimer.setSingleShot(true);
    connect(&timeoutTimer, &QTimer::timeout, this, [this] {
        stopWorker();
        onEnded(QNetworkReply::TimeoutError);
    });
}

CHttpDownload::~CHttpDownload()
{
    stopWorker();
}

// The task is told to stop before the wait, which blocks until run() returns; only then can the
// task be deleted, as the worker uses it until the end.
void CHttpDownload::stopWorker()
{
    if (task)
        task->stop();
    if (worker) {
        worker->quit();
        worker->wait();
        worker.reset();
    }
    delete task;
    task = nullptr;
}

void CHttpDownload::startDownload(const QString &strUrl, const QString &strFilePath, int timeoutSeconds)
{
    stopWorker();
    url = strUrl;
    filePath = strFilePath;
    tempFilePath = strFilePath + QStringLiteral(".tmp");
    done = false;
    timeoutTimer.setInterval(timeoutSeconds * 1000);

    task = new DownloadTask;
    task->setUrl(QUrl(url));
    task->setFileName(filePath);
    QPointer<CHttpDownload> self(this);
    // The callbacks run on the worker; the answers are ours to give on this thread.
    task->setHeldProgressCallback([self](qint64 held, qint64 received, qint64 total) {
        QMetaObject::invokeMethod(
            self, [self, held, received, total] {
                if (self)
                    self->onDownloadProgress(held, received, total);
            },
            Qt::QueuedConnection);
    });
    task->setFinishedCallback([self](bool, int, QString &) {
        QMetaObject::invokeMethod(
            self, [self] {
                if (self)
                    self->onEnded(QNetworkReply::NoError);
            },
            Qt::QueuedConnection);
    });
    task->setErrorCallback([self](int error, const QString &text, QString &) {
        const bool writeFailed = text == Filedownload::WriteFailedText;
        QMetaObject::invokeMethod(
            self, [self, error, writeFailed, text] {
                if (!self)
                    return;
                qInfo() << "CHttpDownload: download ended with" << error << text;
                self->onEnded(writeFailed ? WriteFailed : error);
            },
            Qt::QueuedConnection);
    });
    DownloadTask *running = task;
    worker.reset(QThread::create([running] { running->run(); }));
    worker->start();
    timeoutTimer.start();
}

void CHttpDownload::onDownloadProgress(qlonglong answerStart, qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (done)
        return;
    // Each report restarts the countdown, so a slow transfer may last as long as reports keep
    // coming; 45 means 45 seconds of silence.
    timeoutTimer.start();
    // With 300 bytes held, 50 received and 700 announced, this gives 350 on disk of 1000 in all.
    const qlonglong onDisk = answerStart + bytesReceived;
    // A length the server does not tell stays unknown.
    const qlonglong total = bytesTotal < 0 ? -1 : answerStart + bytesTotal;
    emit downloadProgress(bytesReceived, onDisk, total);
}

void CHttpDownload::onEnded(int error)
{
    if (done)
        return;
    done = true;
    timeoutTimer.stop();
    // WriteFailed is no QNetworkReply value, so it travels as NoError with the flag set; receivers
    // must test the flag first.
    if (error == WriteFailed)
        emit finished(QNetworkReply::NoError, url, filePath, true);
    else
        emit finished(QNetworkReply::NetworkError(error), url, filePath, false);
}
