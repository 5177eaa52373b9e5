// Direct links between peers: the server that takes them, the outgoing sockets, and the
// file bytes that travel on them.
#include "CMainController.h"

#include "CCustomTcpSocket.h"
#include "CIMClient.h"
#include "CSendFileItem.h"
#include "CSendFileTask.h"
#include "P2pMessage.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QDebug>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {
// watchLink gives the timer this name and readLinkFrames looks it up by it, so the two need no
// shared pointer.
const char IdleTimerName[] = "linkIdleTimer";
// What a link must move within the idle time to count as moving: a peer trickling a byte
// now and then would otherwise hold it open for ever. Outside a file's bytes only a whole
// message of the peer counts: each has the idle time to arrive, however its bytes trickle.
constexpr qint64 LinkProgressBytes = 64;
// Exchanges answered and not yet followed by their link; older ones give way.
constexpr int MaxAnnouncedPeers = 16;
constexpr int PairingKeyWords = 4; // 128 random bits
// Keys of earlier openings of the phone dialog still honoured on the relay.
constexpr int MaxIssuedKeys = 16;

// Draws the key from the system's random source: four 32-bit words make 16 bytes, written as 32
// hex digits.
QString newPairingKey()
{
    quint32 words[PairingKeyWords];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

// Compares two keys by their SHA-256 digests. An empty key on either side matches nothing, which
// matters because m_pairingKey is empty while direct links are switched off: a message without a
// key must not count as paired then.
bool sameKey(const QString &wanted, const QString &given)
{
    if (wanted.isEmpty() || given.isEmpty())
        return false;
    // Digests of equal length compared whole, so the time taken tells nothing of the key.
    const QByteArray a = QCryptographicHash::hash(wanted.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(given.toUtf8(), QCryptographicHash::Sha256);
    // Collects the differing bits of all 32 digest bytes. The loop has no early exit; leaving at
    // the first difference would make the time depend on how much of the digests agrees.
    char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= char(a.at(i) ^ b.at(i));
    return difference == 0;
}
} // namespace

// Takes a new address or port. A listening server is closed and opened again because a bound
// socket cannot move; a server that is not listening reads the new values when it is next opened.
void CMainController::setLocalAddress(const QString &address, int port)
{
    if (address == m_localAddress && port == m_directLinkPort)
        return;
    m_localAddress = address;
    m_directLinkPort = port;
    if (m_directLinkServer && m_directLinkServer->isListening()) {
        closeDirectLinkServer();
        openDirectLinkServer();
    }
}

// The port really bound, not the configured one: with a configured port of 0 the system picks one,
// and that is what peers must be told. The result 0 means that no server listens, and
// handleRequest then sends the peer to the cloud road.
quint16 CMainController::directLinkPort() const
{
    return m_directLinkServer && m_directLinkServer->isListening() ? m_directLinkServer->serverPort() : 0;
}

// Each switch from off to on makes a new pairing key; a repeated call with the same state returns
// early, so a key already on show stays valid. Switching off empties the current key but leaves
// the issued ones, so offers that come later through the relay can still count as paired.
void CMainController::setDirectLinkEnabled(bool enabled)
{
    if (enabled == m_directLinkEnabled)
        return;
    m_directLinkEnabled = enabled;
    m_pairingKey = enabled ? newPairingKey() : QString();
    if (enabled) {
        m_issuedKeys.append(m_pairingKey);
        // The newest key goes to the end, so the 17th pushes out the oldest one.
        if (m_issuedKeys.size() > MaxIssuedKeys)
            m_issuedKeys.removeFirst();
    }
    updateDirectLinkServer();
}

// Checks against the current key alone. Exchanges and offers over a link need this one; for relay
// offers presentsIssuedKey is used, which also honours earlier keys.
bool CMainController::presentsPairingKey(const P2pMessage &message) const
{
    return sameKey(m_pairingKey, message.key);
}

bool CMainController::presentsIssuedKey(const P2pMessage &message) const
{
    bool found = false;
    // sameKey stands before the "||", so it runs for each key even after a match, and the time
    // taken does not tell which key fitted.
    for (const QString &key : m_issuedKeys)
        found = sameKey(key, message.key) || found;
    return found;
}

// False for an unknown id and for a send of ours. A relay offer earned the mark with an issued key
// in takeOffer; a link's task carries it from the moment the link was taken.
bool CMainController::isPairedOffer(const QString &guid) const
{
    const CTaskItem *task = m_taskList ? m_taskList->findTask(guid) : nullptr;
    return task && task->asReceiver && task->fromPairedPhone;
}

// Brings the server in line with its two conditions: direct links are switched on and the relay
// has accepted our registration. Call it after either changes. Exchanges reach us through the
// relay, so without a registration no peer could be announced.
void CMainController::updateDirectLinkServer()
{
    if (m_directLinkEnabled && m_relayRegistered)
        openDirectLinkServer();
    else
        closeDirectLinkServer();
}

void CMainController::openDirectLinkServer()
{
    if (!m_directLinkServer || m_directLinkServer->isListening())
        return;
    // Only the address the user chose, never every interface: without one the cloud
    // road is taken.
    const QHostAddress address(m_localAddress);
    // A text that is no IP address gives a null QHostAddress, so an empty or mistyped setting ends
    // here as well as the wildcard addresses.
    if (address.isNull() || address == QHostAddress::AnyIPv4 || address == QHostAddress::Any
        || address == QHostAddress::AnyIPv6)
        return;
    // The port is clamped before the cast, which would otherwise wrap: 70000 becomes 65535, not
    // 4464. A failed listen is only logged; directLinkPort() then stays 0 and exchanges are
    // answered without an address.
    if (!m_directLinkServer->listen(address, quint16(qBound(0, m_directLinkPort, 0xffff))))
        qDebug() << "direct-link server cannot listen on" << m_localAddress << m_directLinkPort
                 << m_directLinkServer->errorString();
}

// Stops taking new links; sockets already accepted go on. The announced peers are forgotten too,
// so an announcement made for this server admits nobody to the next one.
void CMainController::closeDirectLinkServer()
{
    if (m_directLinkServer)
        m_directLinkServer->close();
    m_announcedPeers.clear();
}

// Remembers that this peer may open a link from this address within the exchange window. The list
// is kept oldest first, so at 16 entries the first is dropped to make room.
void CMainController::announcePeer(const QString &peer, const QHostAddress &address)
{
    if (m_announcedPeers.size() >= MaxAnnouncedPeers)
        m_announcedPeers.removeFirst();
    m_announcedPeers.append({peer, address, QDeadlineTimer(m_config.exchangeWindowMs)});
}

// Gives the name announced for an address and removes the entry, so one exchange admits one link.
// Expired entries met on the way are dropped; an empty result means the link was not announced.
QString CMainController::takeAnnouncedPeer(const QHostAddress &address)
{
    for (int i = 0; i < m_announcedPeers.size();) {
        // The index moves on only when nothing was removed, since removeAt shifts the next entry
        // into the same place.
        const AnnouncedPeer &entry = m_announcedPeers.at(i);
        if (entry.deadline.hasExpired()) {
            m_announcedPeers.removeAt(i);
        } else if (entry.address.isEqual(address)) {
            // Copied before removeAt, because entry refers into the list and is gone after it.
            const QString peer = entry.peer;
            m_announcedPeers.removeAt(i);
            return peer;
        } else {
            ++i;
        }
    }
    return QString();
}

// Arms the idle time-out of an incoming or outgoing link. The timer is a child of the socket and
// ends with it. The time starts again after enough bytes have moved here, or after a whole message
// in readLinkFrames.
void CMainController::watchLink(QTcpSocket *socket)
{
    auto *idle = new QTimer(socket);
    idle->setObjectName(QLatin1String(IdleTimerName));
    idle->setSingleShot(true);
    idle->setInterval(m_config.linkIdleMs);
    connect(idle, &QTimer::timeout, socket, [socket] {
        qDebug() << "direct link idle or stalled, closed";
        socket->abort();
    });
    // Bytes moved since the time-out last started again. Called before the link's readers
    // are connected, so that what arrived is still waiting to be read.
    auto moved = std::make_shared<qint64>(0);
    // Both connections below copy this lambda but share one counter through the shared pointer, so
    // bytes read and bytes written add up. With 40 bytes and then 30 the sum is 70, past 64: the
    // count returns to 0 and the timer starts afresh.
    auto progress = [idle, moved](qint64 bytes) {
        *moved += qMax<qint64>(0, bytes);
        if (*moved < LinkProgressBytes)
            return;
        *moved = 0;
        idle->start();
    };
    // What this side writes is whole messages or a file's bytes; what the peer sends counts
    // as it comes only inside a file.
    connect(socket, &QTcpSocket::readyRead, idle, [this, socket, progress] {
        // The task is looked up at each signal and not captured, because a link gains, changes or
        // loses its task during its life.
        const CTaskItem *task = m_taskList ? m_taskList->findTaskBySocket(socket) : nullptr;
        if (task && task->transferring)
            progress(socket->bytesAvailable());
    });
    connect(socket, &QTcpSocket::bytesWritten, idle, progress);
    // An outgoing link gets the full idle time from the moment it stands, whatever connecting
    // took.
    connect(socket, &QTcpSocket::connected, idle, [idle] { idle->start(); });
    // Needed for accepted sockets, which are connected already and send no connected signal.
    idle->start();
}

// Opens an outgoing link. With an empty seqid it makes a new task and returns its id there; with a
// given one it ties the socket to the task already waiting for it. True means that the attempt has
// begun; success or failure comes later through the onP2P slots.
bool CMainController::connectPeer(const QString &address, int port, const QString &peer, QString &seqid)
{
    if (!m_taskList)
        return false;
    auto *socket = new CCustomTcpSocket(this);
    socket->setConnectTimeout(m_config.connectTimeoutMs);
    // Must come before the readyRead connection below: Qt calls slots in the order of connection,
    // and the watcher has to see bytesAvailable() before the reader empties the buffer.
    watchLink(socket);
    using S = QTcpSocket;
    connect(socket, &S::connected, this, &CMainController::onP2PConnected);
    connect(socket, &S::disconnected, this, &CMainController::onP2PDisconnected);
    connect(socket, &S::errorOccurred, this, &CMainController::onP2PError);
    connect(socket, &S::hostFound, this, &CMainController::onP2PHostFound);
    connect(socket, &S::proxyAuthenticationRequired, this, &CMainController::onP2PProxyAuthenticationRequired);
    connect(socket, &S::stateChanged, this, &CMainController::onP2PStateChanged);
    connect(socket, &S::bytesWritten, this, &CMainController::onP2PBytesWritten);
    connect(socket, &S::readyRead, this, &CMainController::onP2PReadyRead);
    CSendFileItem item;
    if (!seqid.isEmpty()) {
        if (m_taskList->attachSocket(seqid, socket, item))
            emit updateSendFile(item);
    } else {
        auto *task = new CTaskItem;
        task->guid = createGuid();
        task->socket = socket;
        task->peer = peer;
        m_taskList->addTask(task, false, item);
        seqid = task->guid;
        emit addSendFile(item, false);
    }
    // Comes last, when the signals are wired and the task holds the socket, so that the slots can
    // find the task by it.
    socket->connectToPeer(address, quint16(qBound(0, port, 0xffff)));
    return true;
}

// Cuts the socket's signals to this controller only. The idle timer's connections have other
// receivers and stay.
void CMainController::disconnectPeerSignals(QTcpSocket *socket)
{
    if (socket)
        socket->disconnect(this);
}

// Turns the bytes that arrived into whole messages and dispatches them in order. The reader
// belongs to the task, so a message split over several reads is put together across calls.
void CMainController::readLinkFrames(QTcpSocket *socket)
{
    CTaskItem *task = m_taskList->findTaskBySocket(socket);
    if (!task) {
        socket->readAll(); // a link without a task has nobody to speak to
        return;
    }
    const QList<QByteArray> bodies = task->frames.feed(socket->readAll());
    // Frames over the limits end the link, and the bodies read along with them are not dispatched.
    if (task->frames.takeFaults() != P2pFrameReader::NoFault) {
        qDebug() << "direct link sent frames over the limits, closed";
        socket->abort();
        return;
    }
    // A message may close the link or drop its task: each is dispatched only while
    // the link still has one.
    QPointer<QTcpSocket> guard(socket);
    for (const QByteArray &body : bodies) {
        if (!guard || !m_taskList->findTaskBySocket(socket))
            return;
        // A whole message: the next one has the idle time again.
        if (auto *idle = socket->findChild<QTimer *>(QLatin1String(IdleTimerName), Qt::FindDirectChildrenOnly))
            idle->start();
        handleMessage(socket, body, true);
    }
}

// Clears up after a lost link: the task lets go of the socket, the list shows the change and a
// receive cut short is reported as failed.
void CMainController::linkGone(QTcpSocket *socket)
{
    // First of all, so that a later disconnected signal, such as the one after an error or after
    // abort(), does not run this a second time for the same socket.
    disconnectPeerSignals(socket);
    CSendFileItem item;
    QString guid;
    bool dropped = false;
    // What the report needs is read before releaseSocket, which may drop the task.
    const CTaskItem *task = m_taskList->findTaskBySocket(socket);
    const bool receiving = task && task->asReceiver && task->transferring;
    const QString path = task ? task->filePath : QString();
    const bool found = m_taskList->releaseSocket(socket, m_messageBook, guid, dropped, item);
    if (found) {
        if (dropped)
            emit removeSendFile(guid);
        else
            emit updateSendFile(item);
        if (receiving)
            emit downloadFinish(guid, false, path);
    }
    // Deferred because this runs inside a slot called by the very socket.
    socket->deleteLater();
}

void CMainController::receiveFailed(const QString &guid, const QString &path)
{
    m_messageBook->updateResult(guid, CTaskItem::ResultShortReceive);
    emit downloadFinish(guid, false, path);
}

// Hands on the next part of an outgoing file each time earlier bytes have left. bytesWritten also
// fires for plain messages and for the answers of a receiver; the test turns those away.
void CMainController::pumpLink(QTcpSocket *socket)
{
    CSendFileItem item;
    CTaskItem *task = m_taskList->findTaskBySocket(socket);
    if (!task || !task->transferring || task->asReceiver)
        return;
    m_taskList->pumpFileData(socket, item);
    emit updateSendFile(item);
}

// ---- Outgoing links ---------------------------------------------------------------------------

void CMainController::onP2PConnected()
{
    qDebug() << "onP2PConnected";
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    CSendFileItem item;
    QString guid;
    if (!socket || !m_taskList->setConnected(socket, true, guid, item))
        return;
    emit updateSendFile(item);
    CTaskItem *task = m_taskList->findTask(guid);
    // An exchange id marks a file chosen before the link existed: its offer goes out at once. A
    // link opened without an exchange is reported through p2pConnected instead.
    if (task && !task->exchangeSeqid.isEmpty()) {
        // The task's own id goes in as the message id, because the peer's answer is matched by
        // findTask(message.seqid).
        QString seqid = guid;
        const QString frame = m_messageBook->buildSend(m_userName, task->peer, task->fileName, task->fileSize,
                                                       task->description, task->url, true, seqid);
        m_taskList->setPeerSend(guid, CTaskItem::StatusSent, frame, item);
        emit updateSendFile(item);
    } else {
        emit p2pConnected(guid, true);
    }
}

void CMainController::onP2PDisconnected()
{
    qDebug() << "onP2PDisconnected";
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    CTaskItem *task = m_taskList->findTaskBySocket(socket);
    const QString guid = task ? task->guid : QString();
    linkGone(socket);
    // Looked up again by id, since linkGone may have dropped the task and the earlier pointer must
    // not be used.
    task = m_taskList->findTask(guid);
    if (!task || task->exchangeSeqid.isEmpty())
        emit p2pConnected(guid, false);
}

void CMainController::onP2PError(QAbstractSocket::SocketError socketError)
{
    qDebug() << "onP2PError socketError=" << socketError;
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    CSendFileItem item;
    QString guid;
    m_taskList->setConnected(socket, false, guid, item);
    CTaskItem *task = m_taskList->findTask(guid);
    // Only a transfer the peer has not answered yet goes up to the cloud instead.
    const bool toCloud = task && !task->exchangeSeqid.isEmpty() && task->status < CTaskItem::StatusAnswered
                         && !task->transferring;
    // Also cuts the signals, so the disconnected signal that can follow an error does not reach
    // onP2PDisconnected. The choice of the cloud road was made above, from the task as it was
    // before the release.
    linkGone(socket);
    if (toCloud) {
        if (m_config.uploadUrl.isEmpty())
            requestUpload(guid, task->filePath);
        else
            uploadFile(guid, task->filePath);
    } else if (!task || task->exchangeSeqid.isEmpty()) {
        emit p2pConnected(guid, false);
    }
}

void CMainController::onP2PHostFound()
{
}

void CMainController::onP2PProxyAuthenticationRequired(const QNetworkProxy &, QAuthenticator *)
{
}

void CMainController::onP2PStateChanged(QAbstractSocket::SocketState)
{
}

void CMainController::onP2PBytesWritten(qint64)
{
    if (auto *socket = qobject_cast<QTcpSocket *>(sender()))
        pumpLink(socket);
}

void CMainController::onP2PReadyRead()
{
    if (auto *socket = qobject_cast<QTcpSocket *>(sender()))
        readLinkFrames(socket);
}

// ---- Incoming links ---------------------------------------------------------------------------

void CMainController::onAcceptError(QAbstractSocket::SocketError)
{
}

void CMainController::onNewConnection()
{
    // One newConnection signal can stand for several waiting links, so the queue is emptied.
    while (QTcpSocket *socket = m_directLinkServer->nextPendingConnection()) {
        const QString peer = takeAnnouncedPeer(socket->peerAddress());
        if (peer.isEmpty()) {
            qDebug() << "direct link from an address no exchange announced, closed";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        watchLink(socket);
        using S = QTcpSocket;
        connect(socket, &S::connected, this, &CMainController::onServerConnected);
        connect(socket, &S::disconnected, this, &CMainController::onServerDisconnected);
        connect(socket, &S::errorOccurred, this, &CMainController::onServerError);
        connect(socket, &S::hostFound, this, &CMainController::onServerHostFound);
        connect(socket, &S::proxyAuthenticationRequired, this,
                &CMainController::onServerProxyAuthenticationRequired);
        connect(socket, &S::stateChanged, this, &CMainController::onServerStateChanged);
        connect(socket, &S::bytesWritten, this, &CMainController::onServerBytesWritten);
        connect(socket, &S::readyRead, this, &CMainController::onServerReadyRead);
        // The task has no id yet; the phone's offer brings it, and takeOffer fills in the rest
        // through setReceiveInfo. No addSendFile is emitted here, as there is nothing to show
        // before that.
        auto *task = new CTaskItem;
        task->socket = socket;
        task->sendType = SendOverLink;
        task->connected = true;
        // takeOffer compares the sender of the offer with this name, so a link admitted for one
        // peer cannot carry another's offer.
        task->expectedPeer = peer;
        task->fromPairedPhone = true; // its offer is taken only with the pairing key
        CSendFileItem item;
        m_taskList->addTask(task, false, item);
    }
}

void CMainController::onServerConnected()
{
}

void CMainController::onServerDisconnected()
{
    if (auto *socket = qobject_cast<QTcpSocket *>(sender()))
        linkGone(socket);
}

void CMainController::onServerError(QAbstractSocket::SocketError)
{
}

void CMainController::onServerHostFound()
{
}

void CMainController::onServerProxyAuthenticationRequired(const QNetworkProxy &, QAuthenticator *)
{
}

void CMainController::onServerStateChanged(QAbstractSocket::SocketState)
{
}

void CMainController::onServerBytesWritten(qint64)
{
    if (auto *socket = qobject_cast<QTcpSocket *>(sender()))
        pumpLink(socket);
}

void CMainController::onServerReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    CSendFileItem item;
    QString guid;
    QString path;
    // The same stream carries first messages and then the file. NotReceiving means that the bytes
    // belong to the message reader; the other outcomes concern the file.
    const CSendFileTask::ReceiveOutcome outcome = m_taskList->receiveFileData(socket, guid, path, item);
    if (outcome == CSendFileTask::NotReceiving) {
        readLinkFrames(socket);
        return;
    }
    emit updateSendFile(item);
    if (outcome == CSendFileTask::Failed) {
        receiveFailed(guid, path);
        // Before abort(), so that its disconnected signal no longer reaches onServerDisconnected
        // and the failure is handled once.
        linkGone(socket);
        socket->abort();
        return;
    }
    if (outcome != CSendFileTask::Completed)
        return;
    emit downloadFinish(guid, true, path);
    bool dropped = false;
    // The task is released while the link still stands, so closing it afterwards is not taken for
    // a broken transfer.
    if (m_taskList->releaseSocket(socket, m_messageBook, guid, dropped, item)) {
        if (dropped)
            emit removeSendFile(guid);
        else
            emit updateSendFile(item);
    }
    // The link, done, is closed.
    disconnectPeerSignals(socket);
    socket->disconnectFromHost();
    socket->deleteLater();
}
