// The phone transfer through the relay server: connection, registration, the dispatch of
// relay and link messages, offers and answers, and the cloud road with its retries.
#include "CMainController.h"

#include "CHistoryDBData.h"
#include "CIMClient.h"
#include "CNetworkUtility.h"
#include "CSendFileItem.h"
#include "CSendFileTask.h"
#include "FileUtil.h"
#include "FirstFrameGate.h"
#include "Log.h"
#include "P2pMessage.h"
#include "RefusalLog.h"

#include <QAuthenticator>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QStorageInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {
// Stand in for a port that an address leaves out, so that isStorageUrl can compare the two sides.
constexpr int HttpPort = 80;
constexpr int HttpsPort = 443;
} // namespace

// Builds the parts of the phone transfer and wires their signals, once, before other transfer
// methods run: most of them use the message book and the task list without a null test.
void CMainController::setUpTransfer()
{
    m_relayHost = m_config.relayHost;
    m_relayPort = m_config.relayPort;
    m_localAddress = m_config.localAddress;
    m_directLinkPort = m_config.directLinkPort;
    m_messageBook = new CIMClient(this);
    // The history table is a child of the message book; handleAnswer finds it there with findChild
    // and opens it after the first accepted registration.
    m_messageBook->setHistoryTable(new CHistoryDBData(m_messageBook));
    m_messageBook->setOfferLifetime(m_config.offerLifetimeMs);
    m_messageBook->setUnseenOfferLifetime(m_config.unseenOfferLifetimeMs);
    m_messageBook->setContactWindow(m_config.contactWindowMs);
    m_taskList = new CSendFileTask(this);
    m_refusals = new RefusalLog(m_config.refusalLogMs, this);
    m_directLinkServer = new QTcpServer(this);
    connect(m_directLinkServer, &QTcpServer::newConnection, this, &CMainController::onNewConnection);
    connect(m_directLinkServer, &QTcpServer::acceptError, this, &CMainController::onAcceptError);

    // One repeating timer serves two ends: relayRetryMs apart it reconnects a lost relay,
    // reregisterMs apart it renews the registration. onRegisterTimeout tells them apart by
    // m_relayConnected.
    m_registerTimer.setSingleShot(false);
    connect(&m_registerTimer, &QTimer::timeout, this, &CMainController::onRegisterTimeout);

    m_relaySocket = new QTcpSocket(this);
    using S = QTcpSocket;
    connect(m_relaySocket, &S::connected, this, &CMainController::onIMConnected);
    connect(m_relaySocket, &S::disconnected, this, &CMainController::onIMDisconnected);
    connect(m_relaySocket, &S::errorOccurred, this, &CMainController::onIMError);
    connect(m_relaySocket, &S::hostFound, this, &CMainController::onIMHostFound);
    connect(m_relaySocket, &S::proxyAuthenticationRequired, this, &CMainController::onIMProxyAuthenticationRequired);
    connect(m_relaySocket, &S::stateChanged, this, &CMainController::onIMStateChanged);
    connect(m_relaySocket, &S::bytesWritten, this, &CMainController::onIMBytesWritten);
    connect(m_relaySocket, &S::readyRead, this, &CMainController::onIMReadyRead);
    // One attempt once the window's first frame is out; the register timer takes over from
    // there.
    if (!m_relayHost.isEmpty() && m_relayPort > 0) {
        FirstFrameGate::instance()->whenOpen(this, [this] {
            m_relaySocket->connectToHost(m_relayHost, quint16(m_relayPort), QIODevice::ReadWrite,
                                         QAbstractSocket::AnyIPProtocol);
            m_registerTimer.setInterval(m_config.relayRetryMs);
            m_registerTimer.start();
        });
    }
}

QString CMainController::createGuid()
{
    return P2pMessage::newGuid();
}

// An empty frame writes nothing, so a builder's empty result may be passed on as it is.
void CMainController::writeToRelay(const QString &frame)
{
    if (m_relaySocket && !frame.isEmpty())
        m_relaySocket->write(frame.toUtf8());
}

// ---- Relay connection and registration ------------------------------------------------------

void CMainController::onIMConnected()
{
    m_relayConnected = true;
    // With nobody logged in the connection just stands; the user's registration then goes out with
    // the next registerUser call or timer tick.
    if (m_loggedIn)
        registerUser(true);
}

void CMainController::onIMDisconnected()
{
    if (!m_relayConnected)
        return; // the error of the same drop has reported it
    relayDown();
}

void CMainController::onIMError(QAbstractSocket::SocketError socketError)
{
    qDebug() << "onIMError" << socketError;
    relayDown();
}

// Puts the relay state back to the start after a drop: half a message and the answers still due
// belonged to the old connection and would confuse the next one. The direct-link server closes
// too, since exchanges arrive through the relay.
void CMainController::relayDown()
{
    m_relayConnected = false;
    m_relayRegistered = false;
    m_registerAnswersDue = 0;
    m_relayTail.clear();
    closeDirectLinkServer();
    // Back to the short interval, as the timer may still be running at the re-registration pace.
    m_registerTimer.setInterval(m_config.relayRetryMs);
    m_registerTimer.start();
    emit userRegister(false, 0);
}

void CMainController::onIMHostFound()
{
}

void CMainController::onIMProxyAuthenticationRequired(const QNetworkProxy &, QAuthenticator *)
{
}

void CMainController::onIMStateChanged(QAbstractSocket::SocketState)
{
}

void CMainController::onIMBytesWritten(qint64)
{
}

void CMainController::onIMReadyRead()
{
    // Bytes of an unfinished message stay in m_relayTail until the next read. Unlike a direct
    // link, the relay stays open when frames go over the limits, because it carries the traffic of
    // all peers.
    const QList<QByteArray> bodies = m_relayTail.feed(m_relaySocket->readAll());
    if (m_relayTail.takeFaults() != P2pFrameReader::NoFault)
        qDebug() << "relay frames over the limits were dropped";
    for (const QByteArray &body : bodies)
        handleMessage(m_relaySocket, body, false);
}

void CMainController::onRegisterTimeout()
{
    if (!m_relaySocket)
        return;
    if (!m_relayConnected) {
        // Only an idle socket is told to connect; an attempt still looking up or connecting is
        // left to finish.
        if (m_relaySocket->state() == QAbstractSocket::UnconnectedState && !m_relayHost.isEmpty())
            m_relaySocket->connectToHost(m_relayHost, quint16(m_relayPort), QIODevice::ReadWrite,
                                         QAbstractSocket::AnyIPProtocol);
    } else if (m_loggedIn) {
        // Registers again while connected; the answer sets the interval and the registered state
        // anew.
        registerUser(true);
    }
}

// Registers the current user, or with false logs out and clears the transfers. True says only that
// the message was written; the relay's verdict comes through handleAnswer and the userRegister or
// userUnregister signal.
bool CMainController::registerUser(bool bRegister)
{
    if (!bRegister) {
        m_loggedIn = false;
        m_taskList->clear();
        emit clearSendFiles();
        m_relayTail.clear();
        m_relayRegistered = false;
        closeDirectLinkServer();
        // The message book is reset only if a registration has succeeded since the last log-out,
        // the same flag that opens the history in handleAnswer.
        if (m_lastRegistered) {
            m_messageBook->reset();
            m_lastRegistered = false;
        }
    }
    // Skipped on log-out, where m_loggedIn has just become false, so no folders are set up for the
    // user who leaves.
    if (m_loggedIn) {
        m_userFolder = folderOf(m_userName);
        m_receiveFolder = m_userFolder + CMainController::ReceiveSubfolder;
    }
    // Copied first because switchUser changes the current user, while the unregister message must
    // still carry the old name.
    const QString name = m_userName;
    if (!bRegister)
        switchUser(CMainController::AnonymousUser);
    if (m_relayConnected) {
        writeToRelay(m_messageBook->buildRegister(name, bRegister));
        // Counts what we asked; handleAnswer takes a register or unregister answer only while the
        // count is above zero, so unasked ones have no effect.
        ++m_registerAnswersDue;
        return true;
    }
    emit userRegister(false, P2pMessage::StatusNotFound);
    return false;
}

// Moves to another relay. The same host and port change nothing and keep the connection.
void CMainController::reconnectServer(const QString &host, int port)
{
    if (host == m_relayHost && port == m_relayPort)
        return;
    m_relayHost = host;
    m_relayPort = port;
    // Cleared before abort(), so that the disconnected signal it causes finds the flag down and
    // onIMDisconnected returns without reporting a drop.
    m_relayConnected = false;
    if (!m_relaySocket)
        return;
    m_relaySocket->abort();
    // Whatever the old server had half sent or still owed us must not be mixed with what the new
    // one sends.
    m_relayTail.clear();
    m_registerAnswersDue = 0;
    m_relaySocket->connectToHost(host, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

// ---- Messages -------------------------------------------------------------------------------

void CMainController::handleMessage(QTcpSocket *socket, const QByteArray &body, bool fromLink)
{
    // The single entrance for messages from the relay and from direct links. fromLink goes along
    // because the two roads are held to different rules further down.
    P2pMessage message;
    if (!message.parse(body)) {
        // A peer on a link that speaks out of the protocol has nothing more to say.
        if (fromLink && socket) {
            qDebug() << "direct link sent a message out of the protocol, closed";
            socket->abort();
        }
        return;
    }
    // The answer to an unregister names the user we were before it.
    const bool ours = message.userfrom == m_userName
                      || (message.origmethod == P2pMessage::MethodUnregister && m_registerAnswersDue > 0);
    // An answer that carries another user's name is treated as a request, where its method decides
    // what becomes of it.
    if (message.response && ours)
        handleAnswer(socket, message, fromLink);
    else
        handleRequest(socket, message, fromLink);
}

// Takes the answers to our registers, sends and exchanges. Each branch first checks that something
// of ours is waiting for this answer, so repeated or unasked answers are dropped.
void CMainController::handleAnswer(QTcpSocket *socket, P2pMessage &message, bool fromLink)
{
    CSendFileItem item;
    const QString &origin = message.origmethod;
    if (origin == P2pMessage::MethodRegister || origin == P2pMessage::MethodUnregister) {
        if (fromLink || m_registerAnswersDue <= 0)
            return; // only answers to our own register or unregister
        --m_registerAnswersDue;
        const bool ok = message.status == P2pMessage::StatusOk;
        if (origin == P2pMessage::MethodUnregister) {
            // After logging out there is no registration to renew, so the timer stops whatever the
            // status says.
            m_registerTimer.stop();
            emit userUnregister(ok, message.status);
            return;
        }
        // Also set after a refusal: the next try then comes at the slower pace.
        m_registerTimer.setInterval(m_config.reregisterMs);
        m_registerTimer.start();
        // Runs at the first accepted registration and not at each renewal, so the history is
        // opened once per log-in. If it cannot be opened, history simply stays off.
        if (ok && !m_lastRegistered) {
            m_lastRegistered = true;
            auto *history = m_userFolder.isEmpty() ? nullptr : m_messageBook->findChild<CHistoryDBData *>();
            if (history && history->open(m_userFolder))
                m_messageBook->setHistoryEnabled(true);
        }
        // Set before updateDirectLinkServer, which reads it: a refused registration closes the
        // direct-link server, an accepted one may open it.
        m_relayRegistered = ok;
        updateDirectLinkServer();
        emit userRegister(ok, message.status);
        if (ok)
            sendPendingUploads();
        return;
    }
    if (origin == P2pMessage::MethodSend) {
        // Asked before onSendResponse, because the test needs the entry as it was while waiting
        // for the peer.
        const P2pPendingMessage *entry = m_messageBook->pendingEntry(message.seqid);
        if (!entry || entry->state != P2pPendingMessage::WaitingForPeer)
            return; // not an answer to a send of ours
        m_messageBook->onSendResponse(message);
        emit fileSendReponse(message.seqid, message.status);
        CTaskItem *task = m_taskList->findTask(message.seqid);
        // The file's bytes start only when the consent came over the very link the task holds. A
        // consent through the relay concerns a file already in the cloud, so no bytes follow here.
        if (fromLink && message.status == P2pMessage::StatusOk && task && task->socket == socket) {
            // Starts the file; the rest goes out from pumpLink as earlier bytes leave the socket.
            if (!m_taskList->sendFileData(message.seqid, item)) {
                m_taskList->setFinished(message.seqid, CTaskItem::StatusAnswered, CTaskItem::ResultUploadFailed,
                                        item);
                m_messageBook->updateResult(message.seqid, CTaskItem::ResultUploadFailed);
                emit updateSendFile(item);
                socket->disconnectFromHost();
                return;
            }
        }
        if (m_taskList->setFinished(message.seqid, CTaskItem::StatusAnswered, message.status, item)) {
            // On the relay road the file is uploaded already, so consent shows it as wholly
            // transferred. On a link the progress comes from the bytes sent.
            if (!fromLink && message.status == P2pMessage::StatusOk)
                m_taskList->setTransferred(message.seqid, qMax<qint32>(0, task->fileSize), item);
            emit updateSendFile(item);
        }
        return;
    }
    if (origin == P2pMessage::MethodExchange) {
        if (fromLink)
            return;
        // Searched by the exchange's message id, which differs in purpose from the task's own id
        // used for sends.
        CTaskItem *task = m_taskList->findTaskBySeqid(message.seqid);
        // One answer per exchange: a task that has a link or went to the cloud is past it.
        if (!task || task->socket || task->transferring || task->status != CTaskItem::StatusFresh)
            return;
        if (message.status == P2pMessage::StatusOk) {
            qDebug() << "Response ipaddr=" << message.ipaddr << " ,ipport=" << message.ipport
                     << " ,strGUID=" << message.seqid;
            // A copy, since connectPeer takes the id by writable reference. As it is not empty,
            // the link is tied to the waiting task and no new one is made.
            QString seqid = message.seqid;
            connectPeer(message.ipaddr, message.ipport, task->peer, seqid);
        } else if (message.status == P2pMessage::StatusNotFound) {
            m_messageBook->updateResult(task->guid, CTaskItem::ResultExchangeFailed);
            if (m_taskList->setResult(task->guid, CTaskItem::ResultExchangeFailed, item))
                emit updateSendFile(item);
        } else if (message.status == P2pMessage::StatusNoDirectLink && !task->fileName.isEmpty()) {
            // The peer offers no direct link, so the file goes to the cloud: uploaded here when an
            // upload address is configured, otherwise handed out through uploadRequest.
            if (m_config.uploadUrl.isEmpty())
                requestUpload(task->guid, task->filePath);
            else
                uploadFile(task->guid, task->filePath);
        }
        return;
    }
    qDebug() << "Unknown message";
}

// Serves the two requests a peer can make, an offer of a file and an exchange of addresses.
// Exchanges are taken from the relay only; other methods are ignored.
void CMainController::handleRequest(QTcpSocket *socket, P2pMessage &message, bool fromLink)
{
    if (message.method == P2pMessage::MethodSend) {
        // The signal goes up only for an offer that was recorded; takeOffer has answered the
        // refused ones it can answer. message.file is by now the cleaned name.
        if (takeOffer(socket, message, fromLink))
            emit fileSendRequest(message.seqid, message.userfrom, message.file, message.filesize, message.filedesc,
                                 message.url, fromLink);
        return;
    }
    if (message.method == P2pMessage::MethodExchange && !fromLink && socket) {
        // Without a direct-link server, or to a peer that did not scan the QR code, the
        // answer names no address: the peer is told to take the cloud road at once.
        const QHostAddress peerAddress(message.ipaddr);
        if (directLinkPort() == 0 || peerAddress.isNull() || !presentsPairingKey(message)) {
            socket->write(message.makeAnswer(P2pMessage::StatusNoDirectLink, true).toFrame().toUtf8());
            return;
        }
        // Announced before the answer leaves, so that the peer's link finds its entry however soon
        // it arrives.
        announcePeer(message.userfrom, peerAddress);
        socket->write(m_messageBook->buildExchangeAnswer(message, m_localAddress, directLinkPort()).toUtf8());
    }
}

// Checks an offer, has the message book record it and puts it in the task list. The cheap checks
// of names, key and size come first, so an offer that fails them takes no waiting place. True
// means that the offer now waits for the user.
bool CMainController::takeOffer(QTcpSocket *socket, P2pMessage &message, bool fromLink)
{
    // Over a link, offers come only on one this side took for the sender its exchange named.
    const CTaskItem *link = fromLink ? m_taskList->findTaskBySocket(socket) : nullptr;
    if (fromLink && (!link || link->expectedPeer.isEmpty()))
        return false;
    static const QString Replay = QStringLiteral("its id was taken before");
    const QString name = offeredFileName(message.userfrom, message.file);
    // A link carries files only from the phone that scanned the QR code.
    const bool unpaired = fromLink && (message.userfrom != link->expectedPeer || !presentsPairingKey(message));
    // A link must announce a positive size, because the receiver has to know where the file's
    // bytes end. Through the relay a size of 0 passes, and onDownloadFinish then skips its
    // comparison.
    if (name.isEmpty() || unpaired || (fromLink && message.filesize <= 0)) {
        refuseAtOnce(socket, message, fromLink, QStringLiteral("its sender, name or size is not acceptable"));
        return false;
    }
    // An id already in the list (an earlier offer, or a send of ours) is a replay.
    if (m_taskList->findTask(message.seqid)) {
        refuseAtOnce(socket, message, fromLink, Replay);
        return false;
    }
    // From here on the cleaned name replaces the sent one, in the message book, in the task and in
    // the signal of handleRequest.
    message.file = name;
    // A link got this far only with the current key. On the relay an earlier issued key is enough,
    // since the phone may have scanned the code before the dialog was opened again.
    const bool paired = fromLink || presentsIssuedKey(message);
    const CIMClient::Road road = fromLink ? CIMClient::LinkRoad
                                 : paired ? CIMClient::PairedRelayRoad
                                          : CIMClient::UnpairedRelayRoad;
    CIMClient::PushedOut pushedOut;
    // Recording can push out a waiting offer in favour of this one. That is dealt with before the
    // intake is looked at.
    const CIMClient::Intake intake = m_messageBook->recordIncomingSend(message, road, &pushedOut);
    if (!pushedOut.seqid.isEmpty()) {
        // Its sender hears of it, as of any refusal.
        m_refusals->refused(pushedOut.seqid, QStringLiteral("a sender with fewer offers waiting took its place"));
        CSendFileItem given;
        // The displaced offer ends in the list exactly as if the user had refused it, so it can no
        // longer be accepted.
        if (m_taskList->setFinished(pushedOut.seqid, CTaskItem::StatusReceived, P2pMessage::StatusRefused, given))
            emit updateSendFile(given);
        writeToRelay(pushedOut.answer);
    }
    switch (intake) {
    case CIMClient::Recorded:
        break;
    case CIMClient::Replayed:
        refuseAtOnce(socket, message, fromLink, Replay);
        return false;
    case CIMClient::RoadFull:
        refuseAtOnce(socket, message, fromLink, QStringLiteral("too many offers of its road wait"));
        return false;
    case CIMClient::SenderFull:
        refuseAtOnce(socket, message, fromLink, QStringLiteral("too many offers of its sender wait"));
        return false;
    case CIMClient::FirstContactFull:
        refuseAtOnce(socket, message, fromLink, QStringLiteral("too many offers of senders first seen with it wait"));
        return false;
    }
    CSendFileItem item;
    if (fromLink) {
        // The link has had its task since onNewConnection, so that one is filled in; a relay offer
        // gets a new task below.
        if (!m_taskList->setReceiveInfo(socket, message.seqid, message.userfrom, message.file, message.filedesc,
                                        message.filesize, message.url, CTaskItem::StatusOffered, item))
            return false;
    } else {
        auto *task = new CTaskItem;
        // The sender's message id becomes the task's id. That is why an id already in the list had
        // to be turned away above.
        task->guid = message.seqid;
        task->asReceiver = true;
        task->peer = message.userfrom;
        task->fileName = message.file;
        task->description = message.filedesc;
        task->fileSize = message.filesize;
        task->url = message.url;
        task->status = CTaskItem::StatusOffered;
        task->sendType = SendThroughRelay;
        task->sendAttached = true;
        task->fromPairedPhone = paired;
        m_taskList->addTask(task, false, item);
    }
    emit addSendFile(item, false);
    return true;
}

// Sends the offers of files whose upload ended while the relay was away. onUploadFinish leaves
// such tasks fresh, with their address stored.
void CMainController::sendPendingUploads()
{
    CSendFileItem item;
    const QStringList guids = m_taskList->pendingUploadGuids();
    for (const QString &guid : guids) {
        CTaskItem *task = m_taskList->findTask(guid);
        QString seqid = guid;
        const QString frame = m_messageBook->buildSend(m_userName, task->peer, task->fileName, task->fileSize,
                                                       task->description, task->url, false, seqid);
        qDebug() << "Recv register response 200 send strContent=" << frame;
        writeToRelay(frame);
        // Marked as sent at once: this method runs after each accepted registration, renewals
        // included, and must not offer the same file again.
        m_taskList->setUploaded(guid, task->url, CTaskItem::StatusSent, item);
        emit updateSendFile(item);
    }
}

// ---- Sending, answering, downloading ----------------------------------------------------------

bool CMainController::sendFile(const QString &target, const QString &fileName, const QString &filePath,
                               const QString &description, const QString &url, int sendType, QString &guid)
{
    // Starts sending a file on one of two roads. Through the relay a new task is made and only an
    // exchange goes out; the offer follows when the peer answers. Over a link the offer goes out
    // at once, on the task that guid already names.
    const QFileInfo info(filePath);
    // Tested before the cast below, because sizes travel as qint32, whose largest value is
    // 2147483647, one byte short of 2 GiB.
    if (info.size() >= MaxSendBytes) {
        qDebug() << "sendFile refused, 2 GiB or more:" << filePath;
        return false;
    }
    const qint32 size = qint32(info.size());
    CSendFileItem item;
    if (sendType == SendThroughRelay) {
        if (!m_relayConnected || !m_loggedIn)
            return false;
        auto *task = new CTaskItem;
        task->guid = createGuid();
        guid = task->guid;
        task->peer = target;
        task->fileName = fileName;
        task->description = description;
        task->filePath = filePath;
        task->fileSize = size;
        task->url = url;
        task->sendType = SendThroughRelay;
        task->sendAttached = true;
        // Fills in exchangeSeqid, which has two later uses: the answer finds the task by it, and
        // its presence tells the link and upload slots that a chosen file waits behind the task.
        const QString frame = m_messageBook->buildExchange(m_userName, target, m_localAddress, directLinkPort(),
                                                           task->exchangeSeqid);
        qDebug() << "sendFile not p2p strContent=" << frame;
        // The task is in the list before the exchange is written, so the answer has something to
        // meet.
        m_taskList->addTask(task, false, item);
        emit addSendFile(item, false);
        writeToRelay(frame);
        return true;
    }
    if (sendType != SendOverLink)
        return false;
    qDebug() << "strFilePath = " << filePath << ",size=" << size;
    const QString frame =
        m_messageBook->buildSend(m_userName, target, fileName, size, description, url, true, guid);
    qDebug() << "send file msg= " << frame;
    // Fails when the list has no task to take the offer, for instance after the link has gone.
    if (!m_taskList->setSendInfo(guid, target, fileName, description, size, QString(), filePath,
                                 CTaskItem::StatusSent, frame, item))
        return false;
    emit updateSendFile(item);
    return true;
}

// Builds the path of a received file, or returns an empty one if a name is not acceptable. Names
// are compared with their cleaned form and not repaired: a changed name would lead to a different
// file than the one offered.
QString CMainController::receivePathOf(const QString &sender, const QString &fileName) const
{
    // Both names come from a peer: the sender names a folder, the file a file in it.
    if (sender.isEmpty() || safeIdName(sender) != sender || fileName.isEmpty() || safeFileName(fileName) != fileName)
        return QString();
    const QString folder = m_receiveFolder + sender + QLatin1Char('/');
    // A second check on the finished path: pathInside must confirm that it lies within the
    // sender's folder.
    const QString path = pathInside(folder, fileName);
    if (path.isEmpty() || m_receiveFolder.isEmpty())
        return QString();
    return path;
}

// Gives the name under which an offer is shown and stored, or an empty one to refuse it. "a/b.png"
// is refused for its folder and "a%2Fb.png" because decoding changes it; look-alike characters are
// merely cleaned.
QString CMainController::offeredFileName(const QString &sender, const QString &fileName)
{
    if (sender.isEmpty() || safeIdName(sender) != sender)
        return QString();
    // The safe form only changes how a name looks (format characters, look-alike slashes,
    // line separators): it is kept so. Folders and encodings in the name make the offer hostile.
    const bool cutDown = fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
                         || QUrl::fromPercentEncoding(fileName.toUtf8()) != fileName;
    return cutDown ? QString() : safeFileName(fileName);
}

// Turns down an offer that never reached the user, with a log entry and an answer, so the sender
// does not wait in vain. The relay connection stays open; a link is closed, and disconnectFromHost
// lets the answer go out first.
void CMainController::refuseAtOnce(QTcpSocket *socket, P2pMessage &offer, bool fromLink, const QString &why)
{
    m_refusals->refused(offer.seqid, why);
    if (!socket)
        return;
    socket->write(offer.makeAnswer(P2pMessage::StatusRefused, true).toFrame().toUtf8());
    if (fromLink)
        socket->disconnectFromHost();
}

// Weighs a file against the free space less what running receives still need. With 500 bytes free
// and 300 outstanding, 250 more are refused, as 550 exceeds 500.
bool CMainController::hasRoomFor(qint64 bytes) const
{
    const qint64 free = m_config.freeSpace ? m_config.freeSpace(m_receiveFolder)
                                           : QStorageInfo(m_receiveFolder).bytesAvailable();
    if (free < 0)
        return true; // the file system does not say; a failed write still ends the receive
    // Receives under way keep the room they still need.
    return bytes + m_taskList->bytesStillToReceive() <= free;
}

bool CMainController::acceptFile(const QString &guid, const QString &sender, bool accepted, bool directLink,
                                 const QString &fileName)
{
    // Carries out the user's decision on an offer. A bad name, a full disk or a file that cannot
    // be made turns consent into refusal but does not end the method, so the sender still gets an
    // answer.
    const QString path = receivePathOf(sender, fileName);
    if (path.isEmpty()) {
        writeLog(QStringLiteral("transfer: refused offer %1, its sender or file name is not safe").arg(guid));
        accepted = false;
    } else {
        // Made before hasRoomFor, because free space can only be asked of a folder that exists.
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    CTaskItem *task = m_taskList->findTask(guid);
    if (accepted && task && !hasRoomFor(task->fileSize)) {
        writeLog(QStringLiteral("transfer: refused offer %1, %2 bytes do not fit on the disk")
                     .arg(guid)
                     .arg(task->fileSize));
        accepted = false;
    }
    CSendFileItem item;
    // Through the relay only the answer goes out here; the file itself is fetched later by
    // downloadFile, which requires the accepted result stored below.
    if (!directLink) {
        if (!m_relayConnected || !m_loggedIn)
            return false;
        const int status = accepted ? P2pMessage::StatusOk : P2pMessage::StatusRefused;
        const QString answer = m_messageBook->buildSendAnswer(guid, status);
        // An offer is answered once: a later answer changes nothing.
        if (answer.isEmpty())
            return false;
        if (m_taskList->setFinished(guid, CTaskItem::StatusReceived, status, item))
            emit updateSendFile(item);
        writeToRelay(answer);
        return true;
    }
    // An offer is answered once: a second answer would start its file again.
    if (!task || !task->socket || task->status != CTaskItem::StatusOffered || task->transferring)
        return false;
    std::unique_ptr<QFile> file;
    if (accepted) {
        // The file is made before consent is sent: once the sender has it, bytes may follow at
        // once and need somewhere to go.
        file = createFreeFile(path);
        if (!file) {
            writeLog(QStringLiteral("transfer: refused offer %1, its file cannot be made").arg(guid));
            accepted = false;
        }
    }
    const int status = accepted ? P2pMessage::StatusOk : P2pMessage::StatusRefused;
    const QString answer = m_messageBook->buildSendAnswer(guid, status);
    // Hands over the open file together with the answer. After a refusal the pointer is empty and
    // the status tells the peer no.
    const bool found = m_taskList->prepareReceive(guid, std::move(file), status, answer, item);
    if (found)
        emit updateSendFile(item);
    return found;
}

// Decides whether an address may be fetched: host and port must match a configured storage
// address. It is used for the offer's address and again for each redirect. With no storage
// configured nothing passes.
bool CMainController::isStorageUrl(const QString &url) const
{
    const QUrl address(url, QUrl::TolerantMode);
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    const bool https = scheme == QLatin1String("https");
    // Plain http only to this machine, where the tests' fakes are.
    if (!https && !(scheme == QLatin1String("http") && QHostAddress(address.host()).isLoopback()))
        return false;
    // Makes an address with a written port equal to one without: over https, no port and 443 both
    // compare as 443.
    const int defaultPort = https ? HttpsPort : HttpPort;
    for (const QString &storage : m_config.storageUrls) {
        const QUrl allowed(storage);
        if (!allowed.host().isEmpty() && allowed.host().compare(address.host(), Qt::CaseInsensitive) == 0
            && allowed.port(defaultPort) == address.port(defaultPort))
            return true;
    }
    return false;
}

// Ends a download that cannot start, in the message book, in the list and by signal, without going
// through the retries of onDownloadFinish.
void CMainController::downloadRefused(const QString &guid, const QString &path)
{
    CSendFileItem item;
    m_messageBook->updateResult(guid, CTaskItem::ResultDownloadFailed);
    if (m_taskList->setResult(guid, CTaskItem::ResultDownloadFailed, item))
        emit updateSendFile(item);
    emit downloadFinish(guid, false, path);
}

bool CMainController::downloadFile(const QString &guid, const QString &sender, const QString &url,
                                   const QString &fileName)
{
    // Fetches an accepted relay offer from the storage. It is also called for each retry, so all
    // checks are made again on the same task.
    const QString path = receivePathOf(sender, fileName);
    CTaskItem *task = m_taskList->findTask(guid);
    // Only an offer this side accepted is fetched.
    if (path.isEmpty() || !task || !task->asReceiver || task->result != CTaskItem::ResultAccepted)
        return false;
    if (!isStorageUrl(url)) {
        // Nothing but the service's own storage is asked: no request goes out.
        writeLog(QStringLiteral("transfer: offer %1 names an address outside the service's storage").arg(guid));
        downloadRefused(guid, path);
        return false;
    }
    // The file's name is taken now, so that no other file is replaced; retries reuse it.
    if (task->filePath.isEmpty() || !QFileInfo::exists(task->filePath)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Creates the file to hold its name and closes it at the end of this block; the download
        // then writes to that path.
        const std::unique_ptr<QFile> reserved = createFreeFile(path);
        if (!reserved) {
            downloadRefused(guid, path);
            return false;
        }
        task->filePath = reserved->fileName();
    }
    // A redirect must stay on the storage too.
    m_client->doDownload(guid, url, task->filePath,
                         [this](const QUrl &hop) { return isStorageUrl(hop.toString(QUrl::FullyEncoded)); });
    // The transfer is marked as running after the request has been handed over; onDownloadFinish
    // takes the mark away.
    CSendFileItem item;
    if (m_taskList->setTransfering(guid, true, item))
        emit updateSendFile(item);
    return true;
}

void CMainController::onDownloadFinish(const QString &strTag, bool bSuccess, const QString &,
                                       const QString &strDownloadPath)
{
    qDebug() << "onDownloadFinish strTag=" << strTag << " ,bSuccess=" << bSuccess;
    // May be null when the list was cleared during the download. The final signal still goes out
    // then, with no task to update.
    CTaskItem *task = m_taskList->findTask(strTag);
    // Verified: the announced size, when there is one, is what arrived.
    if (bSuccess && task && task->fileSize > 0 && QFileInfo(strDownloadPath).size() != task->fileSize) {
        qDebug() << "onDownloadFinish size differs from the offer";
        bSuccess = false;
    }
    // A wrong size counts as a failure and is tried again too. With a limit of 3 there are at most
    // four attempts: the first and three retries.
    if (!bSuccess && task && task->retries < m_config.retryLimit) {
        qDebug() << "onDownloadFinish retry to downloadFile ";
        m_taskList->incRetry(strTag);
        downloadFile(strTag, task->peer, task->url, task->fileName);
        return;
    }
    CSendFileItem item;
    if (task) {
        m_taskList->setTransfering(strTag, false, item);
        if (bSuccess) {
            // An offer may have come without a size, which counts as 0; the larger value then
            // shows the real length.
            m_taskList->setTransferred(strTag, qMax<qint64>(task->fileSize, QFileInfo(strDownloadPath).size()), item);
        } else {
            // The name taken for the file is given back.
            if (task->asReceiver && !task->filePath.isEmpty())
                QFile::remove(task->filePath);
            m_messageBook->updateResult(strTag, CTaskItem::ResultDownloadFailed);
            m_taskList->setResult(strTag, CTaskItem::ResultDownloadFailed, item);
        }
        emit updateSendFile(item);
    }
    emit downloadFinish(strTag, bSuccess, strDownloadPath);
}

// ---- Uploads ----------------------------------------------------------------------------------

QString CMainController::remoteNameOf(const QString &filePath, QString &md5) const
{
    // Names the upload by its content: the MD5 in lower case plus the extension, so equal files
    // with equal extensions get equal names. md5 is handed back for the request.
    CNetworkUtility::getFileMD5(filePath, md5);
    md5 = md5.toLower();
    const int dot = filePath.lastIndexOf(QLatin1Char('.'));
    const int slash = filePath.lastIndexOf(QLatin1Char('/'));
    // A dot counts only after the last slash. "/a.b/pic.jpg" gives the MD5 with ".jpg", while
    // "/a.b/pic" has its dot in the folder and gets the MD5 alone.
    return dot > slash ? md5 + filePath.mid(dot) : md5;
}

// Uploads with our own client, and is called again by onUploadFinish for each retry.
void CMainController::uploadFile(const QString &guid, const QString &filePath)
{
    QString md5;
    const QString name = remoteNameOf(filePath, md5);
    CSendFileItem item;
    if (m_taskList->setTransfering(guid, true, item))
        emit updateSendFile(item);
    m_client->doUploadFile(guid, name, filePath, md5);
}

// Leaves the upload to whoever listens to uploadRequest, with the same name and MD5 that
// uploadFile would use. This is the road when no upload address is configured.
void CMainController::requestUpload(const QString &guid, const QString &filePath)
{
    QString md5;
    const QString name = remoteNameOf(filePath, md5);
    emit uploadRequest(guid, name, filePath, md5);
}

void CMainController::onUploadFinish(const QString &strTag, bool bSuccess, const QString &, const QString &,
                                     const QString &strUrl)
{
    // Handles the end of an upload. Tasks without an exchange id are passed over, as only sends
    // through the relay go to the cloud.
    CTaskItem *task = m_taskList->findTask(strTag);
    if (!task || task->exchangeSeqid.isEmpty())
        return;
    CSendFileItem item;
    if (bSuccess && !strUrl.isEmpty()) {
        m_taskList->setTransfering(strTag, false, item);
        m_taskList->setTransferred(strTag, qMax<qint32>(0, task->fileSize), item);
        if (m_relayConnected && m_loggedIn) {
            // The task's id is reused as the message id, so the peer's answer finds this task.
            QString seqid = strTag;
            const QString frame = m_messageBook->buildSend(m_userName, task->peer, task->fileName, task->fileSize,
                                                           task->description, strUrl, false, seqid);
            qDebug() << "onUploadFinish send strContent=" << frame;
            writeToRelay(frame);
            m_taskList->setUploaded(strTag, strUrl, CTaskItem::StatusSent, item);
        } else {
            qDebug() << "onUploadFinish wait for registering to send";
            // The address is stored but the status stays fresh; sendPendingUploads sends the offer
            // after the next accepted registration.
            m_taskList->setUploaded(strTag, strUrl, CTaskItem::StatusFresh, item);
        }
        emit updateSendFile(item);
        if (!m_config.uploadUrl.isEmpty()) {
            qDebug() << "notify upper uploadFinish";
            emit uploadFinish(strTag, true, strUrl);
        }
        return;
    }
    // Retries belong to our own uploads. When someone else uploads for us, the first failure is
    // final here.
    if (!m_config.uploadUrl.isEmpty() && task->retries < m_config.retryLimit) {
        qDebug() << "onUploadFinish retry to uploadFile";
        m_taskList->incRetry(strTag);
        uploadFile(strTag, task->filePath);
        return;
    }
    // No attempt is left, so the transfer is no longer shown as running before the result is
    // given.
    m_taskList->setTransfering(strTag, false, item);
    if (!bSuccess) {
        m_messageBook->updateResult(strTag, CTaskItem::ResultUploadFailed);
        m_taskList->setResult(strTag, CTaskItem::ResultUploadFailed, item);
    }
    emit updateSendFile(item);
    emit uploadFinish(strTag, bSuccess, strUrl);
}
