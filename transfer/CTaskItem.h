#pragma once

#include "P2pFrameReader.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QtGlobal>

#include <memory>

// One phone transfer, through the cloud or over a direct link, as the task list keeps it.
class CTaskItem : public QObject
{
    Q_OBJECT

public:
    enum Status {
        StatusFresh = -1,      // fresh, or uploaded and waiting for registration
        StatusOffered = 0,     // received offer waiting for the local user
        StatusSent = 1,        // "send" written, waiting for the answer
        StatusAnswered = 2,    // the peer answered our "send"
        StatusReceived = 3,    // receiving side: answered, refused or completed
    };
    enum Result {
        ResultNone = 0,
        ResultAccepted = 200,
        ResultExchangeFailed = 404,
        ResultRefused = 500,
        ResultUploadFailed = 501,
        ResultDownloadFailed = 502,
        ResultShortReceive = 600,
    };

    explicit CTaskItem(QObject *parent = nullptr);
    ~CTaskItem() override;

    QString guid;
    QString peer;
    bool asReceiver = false;
    QString fileName;
    QString description;
    qint32 fileSize = 0; // as announced on the wire
    QString url;
    qint32 result = 0;
    qint32 status = -1;
    qint32 sendType = 1;
    qint64 created = 0;
    qint64 modified = 0;
    // Not owned: the controller closes links and lets them go with deleteLater.
    QPointer<QTcpSocket> socket;
    bool connected = false;
    QString filePath;
    qint64 transferred = 0; // file bytes moved on the link, or by the cloud
    bool transferring = false;
    std::unique_ptr<QFile> file; // open while the file is read or written
    bool sendAttached = false;
    QString exchangeSeqid;
    QByteArray payload;
    qint32 retries = 0;
    // Frames of the task's link; a frame split between reads arrives whole.
    P2pFrameReader frames;
    // An incoming link: the sender whose exchange admitted it.
    QString expectedPeer;
    // A received offer that showed a pairing key this side gave out (every link offer does).
    bool fromPairedPhone = false;

    void closeFile();
    // Closes and deletes the file of a receive that did not complete (for a download, the
    // empty file that holds its name).
    void discardFile();
};
