#pragma once

#include "CTaskItem.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CIMClient;
class CSendFileItem;
class QFile;
class QTcpSocket;

// Every phone transfer, newest first, keyed by GUID, by the socket of its link and by the
// seqid of the exchange that negotiates that link. Each change is copied into the
// caller's item; an unknown key changes nothing and returns false.
class CSendFileTask : public QObject
{
    Q_OBJECT

public:
    // File bytes go to a link in pieces of this size, the next when the socket drained.
    static constexpr qint64 ChunkBytes = 64 * 1024;

    explicit CSendFileTask(QObject *parent = nullptr);
    ~CSendFileTask() override;

    // Takes the task; one with the same key is deleted and replaced in place.
    bool addTask(CTaskItem *task, bool append, CSendFileItem &item);
    CTaskItem *findTask(const QString &guid) const;
    CTaskItem *findTaskBySeqid(const QString &seqid) const;
    CTaskItem *findTaskBySocket(const QTcpSocket *socket) const;
    int indexOfGuid(const QString &guid) const;
    int indexOfSocket(const QTcpSocket *socket) const;
    int indexOfSeqid(const QString &seqid) const;
    int count() const { return m_tasks.size(); }

    bool incRetry(const QString &guid);
    bool setConnected(const QTcpSocket *socket, bool connected, QString &guid, CSendFileItem &item);
    bool attachSocket(const QString &seqid, QTcpSocket *socket, CSendFileItem &item);
    bool setSendInfo(const QString &guid, const QString &peer, const QString &fileName, const QString &description,
                     qint32 size, const QString &url, const QString &path, qint32 status, const QString &frame,
                     CSendFileItem &item);
    bool setPeerSend(const QString &guid, qint32 status, const QString &frame, CSendFileItem &item);
    bool setUploaded(const QString &guid, const QString &url, qint32 status, CSendFileItem &item);
    bool setReceiveInfo(const QTcpSocket *socket, const QString &guid, const QString &peer, const QString &fileName,
                        const QString &description, qint32 size, const QString &url, qint32 status,
                        CSendFileItem &item);
    bool setFinished(const QString &guid, qint32 status, qint32 result, CSendFileItem &item);
    bool setResult(const QString &guid, qint32 result, CSendFileItem &item);
    bool setTransfering(const QString &guid, bool transferring, CSendFileItem &item);
    bool setTransferred(const QString &guid, qint64 bytes, CSendFileItem &item);
    // Answers the offer of guid on its link; with 200 the bytes go to file (made by the
    // caller, never an existing one), with any other status the offer ends.
    bool prepareReceive(const QString &guid, std::unique_ptr<QFile> file, int answerStatus,
                        const QString &answerFrame, CSendFileItem &item);

    enum ReceiveOutcome { NotReceiving, Receiving, Completed, Failed };
    // Takes file bytes of the link, never more than the announced size still missing.
    // Completed only with every announced byte on disk and nothing after them; a failed
    // write or check, or bytes past the announced size, delete the file (Failed).
    ReceiveOutcome receiveFileData(QTcpSocket *socket, QString &guid, QString &path, CSendFileItem &item);

    // Starts writing the file (or payload) of guid to its link; false when there is
    // nothing to send or the file does not open.
    bool sendFileData(const QString &guid, CSendFileItem &item);
    // Writes the next pieces of the file under way on socket while the socket has room;
    // true when this call wrote the last one.
    bool pumpFileData(QTcpSocket *socket, CSendFileItem &item);

    // The task's link is gone. A receive that ended short is closed with result 600 and
    // its partial file deleted first; a task with a transfer stays, a bare link's task is
    // dropped.
    bool releaseSocket(const QTcpSocket *socket, CIMClient *messageBook, QString &guid, bool &dropped,
                       CSendFileItem &item);
    QStringList pendingUploadGuids() const;
    // What the receives under way still expect, in bytes.
    qint64 bytesStillToReceive() const;
    void clear();

    static void fill(const CTaskItem &task, CSendFileItem &item);

private:
    void touch(CTaskItem *task, CSendFileItem &item);
    // Applies change to a known task and copies it into item; false for no task.
    bool changeTask(CTaskItem *task, CSendFileItem &item, const std::function<void(CTaskItem &)> &change);

    QList<CTaskItem *> m_tasks;
};
