/*
 * Owns the list of transfer tasks and moves file bytes between disk and socket. Tasks are looked
 * up by guid, exchange seqid or socket, and most setters go through changeTask, which alters the
 * task, stamps it and copies it into a CSendFileItem for the caller. For receiving, prepareReceive
 * installs the open file and receiveFileData then takes each batch until the announced size is
 * reached. For sending, sendFileData opens the file and pumpFileData keeps refilling the socket.
 * releaseSocket cuts the link and either keeps the task or deletes it.
 */
#include "CSendFileTask.h"

#include "CIMClient.h"
#include "CSendFileItem.h"

#include <QDateTime>
#include <QDebug>
#include <QTcpSocket>

namespace {
qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}
} // namespace

CSendFileTask::CSendFileTask(QObject *parent)
    : QObject(parent)
{
}

CSendFileTask::~CSendFileTask()
{
    clear();
}

void CSendFileTask::fill(const CTaskItem &task, CSendFileItem &item)
{
    item.guid = task.guid;
    item.peername = task.peer;
    item.asreceiver = task.asReceiver;
    item.filename = task.fileName;
    item.filedesc = task.description;
    item.filesize = task.fileSize;
    item.fileurl = task.url;
    item.path = task.filePath;
    item.status = task.status;
    item.result = task.result;
    item.sendtype = task.sendType;
    item.createdate = task.created;
    item.modifieddate = task.modified;
    item.transfering = task.transferring;
    // A negative count would wrap to a huge unsigned number, so it becomes 0; a total of 0 then
    // shows as "0%".
    item.bytesDone = quint64(qMax<qint64>(0, task.transferred));
    item.bytesTotal = quint64(qMax<qint32>(0, task.fileSize));
}

void CSendFileTask::touch(CTaskItem *task, CSendFileItem &item)
{
    // Stamped before fill, so that the item carries the same modified time as the task.
    task->modified = now();
    fill(*task, item);
}

// The change runs before the copy, so item shows the new state. A false result means the lookup
// found no task and item is untouched; true says only that a task was found, not that a frame went
// out.
bool CSendFileTask::changeTask(CTaskItem *task, CSendFileItem &item, const std::function<void(CTaskItem &)> &change)
{
    if (!task)
        return false;
    change(*task);
    touch(task, item);
    return true;
}

bool CSendFileTask::addTask(CTaskItem *task, bool append, CSendFileItem &item)
{
    // The list takes ownership of the task here.
    task->setParent(this);
    task->created = task->modified = now();
    // A task without a guid is matched by its socket. With neither, both searches give -1 and it
    // is added as a new entry.
    const int at = task->guid.isEmpty() ? indexOfSocket(task->socket) : indexOfGuid(task->guid);
    if (at >= 0) {
        // The old task dies but its place in the list is kept, so pointers obtained earlier from
        // the find methods must not outlive this call.
        delete m_tasks.at(at);
        m_tasks[at] = task;
    } else if (append) {
        m_tasks.append(task);
    } else {
        m_tasks.prepend(task);
    }
    fill(*task, item);
    return true;
}

CTaskItem *CSendFileTask::findTask(const QString &guid) const
{
    const int at = indexOfGuid(guid);
    return at < 0 ? nullptr : m_tasks.at(at);
}

CTaskItem *CSendFileTask::findTaskBySeqid(const QString &seqid) const
{
    const int at = indexOfSeqid(seqid);
    return at < 0 ? nullptr : m_tasks.at(at);
}

CTaskItem *CSendFileTask::findTaskBySocket(const QTcpSocket *socket) const
{
    const int at = indexOfSocket(socket);
    return at < 0 ? nullptr : m_tasks.at(at);
}

int CSendFileTask::indexOfGuid(const QString &guid) const
{
    // A task can lack a guid until setReceiveInfo assigns one, so an empty guid must match nothing
    // rather than the first such task.
    if (guid.isEmpty())
        return -1;
    for (int i = 0; i < m_tasks.size(); ++i)
        if (m_tasks.at(i)->guid == guid)
            return i;
    return -1;
}

int CSendFileTask::indexOfSocket(const QTcpSocket *socket) const
{
    // Released tasks hold a null socket; searching for null would pick one of them at random order
    // of the list.
    if (!socket)
        return -1;
    for (int i = 0; i < m_tasks.size(); ++i)
        if (m_tasks.at(i)->socket == socket)
            return i;
    return -1;
}

int CSendFileTask::indexOfSeqid(const QString &seqid) const
{
    // As with guids, an empty seqid must not match tasks that have none.
    if (seqid.isEmpty())
        return -1;
    for (int i = 0; i < m_tasks.size(); ++i)
        if (m_tasks.at(i)->exchangeSeqid == seqid)
            return i;
    return -1;
}

bool CSendFileTask::incRetry(const QString &guid)
{
    CTaskItem *task = findTask(guid);
    if (!task)
        return false;
    // Goes around changeTask, so the modified time stays as it was and no item is produced.
    ++task->retries;
    return true;
}

bool CSendFileTask::setConnected(const QTcpSocket *socket, bool connected, QString &guid, CSendFileItem &item)
{
    return changeTask(findTaskBySocket(socket), item, [&](CTaskItem &task) {
        task.connected = connected;
        // The guid handed back may still be empty if the peer has not yet announced its transfer.
        guid = task.guid;
    });
}

bool CSendFileTask::attachSocket(const QString &seqid, QTcpSocket *socket, CSendFileItem &item)
{
    return changeTask(findTaskBySeqid(seqid), item, [&](CTaskItem &task) {
        task.socket = socket;
        // What was gathered from an earlier socket must not be mixed with input from the new one.
        task.frames.clear();
    });
}

bool CSendFileTask::setSendInfo(const QString &guid, const QString &peer, const QString &fileName,
                                const QString &description, qint32 size, const QString &url, const QString &path,
                                qint32 status, const QString &frame, CSendFileItem &item)
{
    return changeTask(findTask(guid), item, [&](CTaskItem &task) {
        // sendAttached is what makes releaseSocket keep the task once its link closes.
        task.sendAttached = true;
        task.asReceiver = false;
        task.peer = peer;
        task.fileName = fileName;
        task.description = description;
        task.fileSize = size;
        task.url = url;
        task.filePath = path;
        task.status = status;
        task.sendType = 1;
        // Without a socket the details are still recorded and the caller still gets true; only the
        // frame is not sent.
        if (task.socket)
            task.socket->write(frame.toUtf8());
    });
}

bool CSendFileTask::setPeerSend(const QString &guid, qint32 status, const QString &frame, CSendFileItem &item)
{
    return changeTask(findTask(guid), item, [&](CTaskItem &task) {
        task.sendAttached = true;
        task.asReceiver = false;
        task.status = status;
        task.sendType = 1;
        if (task.socket)
            task.socket->write(frame.toUtf8());
    });
}

bool CSendFileTask::setUploaded(const QString &guid, const QString &url, qint32 status, CSendFileItem &item)
{
    return changeTask(findTask(guid), item, [&](CTaskItem &task) {
        task.sendAttached = true;
        task.asReceiver = false;
        task.status = status;
        task.url = url;
        // With sendType 0, sendAttached and a url, the task is listed by pendingUploadGuids for as
        // long as its status is StatusFresh.
        task.sendType = 0;
    });
}

bool CSendFileTask::setReceiveInfo(const QTcpSocket *socket, const QString &guid, const QString &peer,
                                   const QString &fileName, const QString &description, qint32 size,
                                   const QString &url, qint32 status, CSendFileItem &item)
{
    // Looked up by socket because the guid is only assigned inside this change; from then on the
    // guid lookups find the task.
    return changeTask(findTaskBySocket(socket), item, [&](CTaskItem &task) {
        task.sendAttached = true;
        task.asReceiver = true;
        task.guid = guid;
        task.peer = peer;
        task.fileName = fileName;
        task.description = description;
        task.fileSize = size;
        task.url = url;
        task.status = status;
        task.sendType = 1;
        task.transferred = 0;
    });
}

bool CSendFileTask::setFinished(const QString &guid, qint32 status, qint32 result, CSendFileItem &item)
{
    return changeTask(findTask(guid), item, [&](CTaskItem &task) {
        task.status = status;
        task.result = result;
    });
}

bool CSendFileTask::setResult(const QString &guid, qint32 result, CSendFileItem &item)
{
    return changeTask(findTask(guid), item, [&](CTaskItem &task) {
        task.result = result;
    });
}

bool CSendFileTask::setTransfering(const QString &guid, bool transferring, CSendFileItem &item)
{
    return changeTask(findTask(guid), item, [&](CTaskItem &task) {
        task.transferring = transferring;
    });
}

bool CSendFileTask::setTransferred(const QString &guid, qint64 bytes, CSendFileItem &item)
{
    return changeTask(findTask(guid), item, [&](CTaskItem &task) {
        task.transferred = bytes;
    });
}

bool CSendFileTask::prepareReceive(const QString &guid, std::unique_ptr<QFile> file, int answerStatus,
                                   const QString &answerFrame, CSendFileItem &item)
{
    return changeTask(findTask(guid), item, [&](CTaskItem &task) {
        // With no link the answer cannot be sent, so the prepared file is deleted from disk and
        // neither status nor result changes.
        if (!task.socket) {
            if (file)
                file->remove();
            return;
        }
        if (answerStatus == CTaskItem::ResultAccepted && file) {
            // An earlier file is closed before path and file are replaced. The receiving state is
            // complete before the answer is written, because receiveFileData returns NotReceiving
            // unless transferring and file are both set.
            task.closeFile();
            task.filePath = file->fileName();
            task.file = std::move(file);
            task.transferring = true;
            task.transferred = 0;
        } else {
            if (file)
                file->remove();
            task.result = answerStatus;
            task.status = CTaskItem::StatusReceived;
        }
        task.socket->write(answerFrame.toUtf8());
    });
}

// Takes what the socket holds now and returns Receiving until the announced size is reached, so it
// has to be called again as data arrives. On NotReceiving, guid, path and item are left untouched.
CSendFileTask::ReceiveOutcome CSendFileTask::receiveFileData(QTcpSocket *socket, QString &guid, QString &path,
                                                             CSendFileItem &item)
{
    CTaskItem *task = findTaskBySocket(socket);
    if (!task || !task->transferring || !task->file)
        return NotReceiving;
    const qint64 missing = qint64(task->fileSize) - task->transferred;
    // Never reads past the announced size. With 1000 announced, 900 received and 300 waiting, it
    // reads 100; the 200 left in the socket then make the final check fail.
    const QByteArray bytes = socket->read(qMax<qint64>(0, qMin(socket->bytesAvailable(), missing)));
    // Copied before the file is closed or discarded, so the caller also learns guid and path on
    // Completed and Failed.
    guid = task->guid;
    path = task->filePath;
    // A short write, such as on a full disk, fails the transfer at once instead of waiting for the
    // last byte.
    bool failed = task->file->write(bytes) != bytes.size();
    task->transferred += bytes.size();
    ReceiveOutcome outcome = Receiving;
    // An announced size of 0 passes this test on the first call. In the check below, flush comes
    // before size so that buffered bytes are counted.
    if (!failed && task->transferred >= task->fileSize) {
        // Verified: every announced byte reached the disk, and the peer sent no more than
        // it announced (a longer file would be kept cut).
        failed = socket->bytesAvailable() > 0 || !task->file->flush()
                 || task->file->size() != qint64(task->fileSize);
        if (!failed) {
            task->closeFile();
            task->transferring = false;
            task->result = CTaskItem::ResultAccepted;
            task->status = CTaskItem::StatusReceived;
            outcome = Completed;
        }
    }
    if (failed) {
        // Logged first, while task->file is still there to give its error text.
        qDebug() << "receiveFileData failed" << task->file->errorString();
        task->discardFile();
        task->transferring = false;
        task->result = CTaskItem::ResultShortReceive;
        task->status = CTaskItem::StatusReceived;
        outcome = Failed;
    }
    touch(task, item);
    return outcome;
}

// Without a filePath the payload is written in one go; otherwise the file is opened and sent piece
// by piece. False means an unknown guid, nothing to send or a file that does not open, and the
// status is then unchanged.
bool CSendFileTask::sendFileData(const QString &guid, CSendFileItem &item)
{
    CTaskItem *task = findTask(guid);
    if (!task)
        return false;
    if (task->filePath.isEmpty()) {
        if (task->payload.isEmpty())
            return false;
        if (task->socket) {
            const qint64 wrote = task->socket->write(task->payload);
            qDebug() << "data nWrote =" << wrote;
        }
        task->status = CTaskItem::StatusAnswered;
        touch(task, item);
        return true;
    }
    // Drops a file left open by an earlier attempt, so that sending starts again from the first
    // byte.
    task->closeFile();
    task->file = std::make_unique<QFile>(task->filePath);
    if (!task->file->open(QIODevice::ReadOnly)) {
        qDebug() << "sendFileData cannot open" << task->filePath << task->file->errorString();
        task->file.reset();
        return false;
    }
    qDebug() << "sendFileData file size =" << task->file->size();
    task->status = CTaskItem::StatusAnswered;
    task->transferred = 0;
    task->transferring = true;
    // The state above must be set first, or pumpFileData would return at once. A small file may be
    // finished inside this call, leaving transferring false again. Without a socket the file stays
    // open, ready for a pump once one is attached.
    if (task->socket)
        pumpFileData(task->socket, item);
    touch(task, item);
    return true;
}

// Tops up the socket and must be called again as it drains. It returns true only on the call that
// hands over the last bytes; false means either that more remains or that this socket has no file
// to send.
bool CSendFileTask::pumpFileData(QTcpSocket *socket, CSendFileItem &item)
{
    CTaskItem *task = findTaskBySocket(socket);
    if (!task || task->asReceiver || !task->transferring || !task->file)
        return false;
    // One piece in the socket's buffer at a time keeps a large file out of memory.
    while (socket->bytesToWrite() < ChunkBytes && !task->file->atEnd()) {
        // A piece is added only while fewer than ChunkBytes are waiting, so the buffer stays below
        // two pieces.
        const QByteArray piece = task->file->read(ChunkBytes);
        // An empty read before the end of the file means reading failed; without this exit the
        // loop would spin forever.
        if (piece.isEmpty())
            break;
        socket->write(piece);
        // Counts bytes handed to the socket, which may not have reached the peer yet.
        task->transferred += piece.size();
    }
    if (!task->file->atEnd()) {
        touch(task, item);
        return false;
    }
    qDebug() << "file nWrote =" << task->transferred;
    task->closeFile();
    task->transferring = false;
    touch(task, item);
    return true;
}

// Returns false if no task uses the socket. Otherwise guid and item describe the task, and dropped
// tells whether it was deleted from the list.
bool CSendFileTask::releaseSocket(const QTcpSocket *socket, CIMClient *messageBook, QString &guid, bool &dropped,
                                  CSendFileItem &item)
{
    dropped = false;
    const int at = indexOfSocket(socket);
    if (at < 0)
        return false;
    CTaskItem *task = m_tasks.at(at);
    // Cleared first, so that no later lookup or write reaches a socket that is going away.
    task->socket = nullptr;
    task->connected = false;
    guid = task->guid;
    // Applies to direct links only: 600 of 1000 bytes at closing time is a short receive, and the
    // partial file is discarded.
    const bool shortReceive = task->asReceiver && task->sendType == 1 && task->transferring
                              && task->transferred < task->fileSize;
    if (shortReceive) {
        task->discardFile();
        task->transferring = false;
        task->result = CTaskItem::ResultShortReceive;
        task->status = CTaskItem::StatusReceived;
        if (messageBook)
            messageBook->updateResult(task->guid, CTaskItem::ResultShortReceive);
    }
    if (!task->asReceiver && task->transferring) {
        // The link closed under a file still being written out.
        task->closeFile();
        task->transferring = false;
    }
    // A kept task stays reachable by guid and seqid, so attachSocket can give it a new link.
    if (task->sendAttached) {
        touch(task, item);
        return true;
    }
    // The item must be filled before the delete below. The modified time is left alone, since the
    // task is ending.
    fill(*task, item);
    m_tasks.removeAt(at);
    delete task;
    dropped = true;
    return true;
}

QStringList CSendFileTask::pendingUploadGuids() const
{
    QStringList guids;
    for (const CTaskItem *task : m_tasks)
        if (task->status == CTaskItem::StatusFresh && task->sendAttached && !task->asReceiver && !task->url.isEmpty()
            && task->sendType == 0)
            guids << task->guid;
    return guids;
}

// Adds up what active receivers still lack: 400 of 1000 bytes and 0 of 500 give 600 + 500 = 1100.
// The size is widened to 64 bits before subtracting, and a negative remainder counts as 0.
qint64 CSendFileTask::bytesStillToReceive() const
{
    qint64 bytes = 0;
    for (const CTaskItem *task : m_tasks)
        if (task->asReceiver && task->transferring)
            bytes += qMax<qint64>(0, qint64(task->fileSize) - task->transferred);
    return bytes;
}

void CSendFileTask::clear()
{
    // The tasks are also QObject children of this object. Deleting them here takes them off the
    // parent's child list, so the QObject destructor does not delete them a second time.
    qDeleteAll(m_tasks);
    m_tasks.clear();
}
