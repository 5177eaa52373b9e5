// The local AI service: its process, the loopback connection and the requests.
#include "CLocalModelController.h"

#include "CNetworkUtility.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QProcessEnvironment>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtDebug>

namespace {
const QString ScriptName = QStringLiteral("aigc.py");
const QString ScriptResource = QStringLiteral(":/localmodel/aigc.py");
// The same prefix that getCanvasSnapShotForAIGC gives its files. If the two drift apart,
// resultPathFor falls back to adding a suffix to the name.
const QString SnapshotMark = QStringLiteral("canvasSnapShot_");
const QString ResultMark = QStringLiteral("localPreviewImage_");
// Counted in bytes; the token is text with two hex digits a byte, so it holds at most 32
// characters.
constexpr int TokenBytes = 16;
const char TokenVariable[] = "INKVANE_SERVICE_TOKEN";
// Bounds what an unproven connection can make us buffer, and also how much of an ignored reply
// reaches the log.
constexpr int MaxTokenLineBytes = 256;
constexpr double StrengthScale = 100.0;
constexpr int QuitWaitMs = 3000;

} // namespace

// Maps a snapshot path to the path the service writes to. The result is not stored anywhere:
// sending, checking, delivering and removing each call this again, so it must depend on the path
// alone. "/t/canvasSnapShot_ab_o.jpg" gives "/t/localPreviewImage_ab_o.jpg", and "/t/pic.png"
// gives "/t/pic_localPreviewImage.png".
QString CLocalModelController::resultPathFor(const QString &snapshotPath)
{
    const QFileInfo info(snapshotPath);
    // Cut by length instead of rebuilt, so the folder keeps its trailing separator and its exact
    // spelling.
    const QString folder = snapshotPath.left(snapshotPath.size() - info.fileName().size());
    QString name = info.fileName();
    if (name.contains(SnapshotMark)) {
        name.replace(SnapshotMark, ResultMark);
    } else {
        // Never the snapshot's own name, which the service would overwrite.
        const QString suffix = info.suffix();
        const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
        name = base + QStringLiteral("_localPreviewImage") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    }
    return folder + name;
}

quint16 CLocalModelController::servicePort() const
{
    return localServer && localServer->isListening() ? localServer->serverPort() : 0;
}

// Writes the script to disk, opens the loopback server, makes a fresh token and starts the child.
// Returning from here does not mean the service can be used: the child must still connect, say the
// token and answer init, and only that answer sets serviceReady. While a process is starting or
// running the call does nothing.
void CLocalModelController::startLocalService()
{
    if (serviceProcess.state() != QProcess::NotRunning)
        return;
    const QString program = condaFolder + QStringLiteral("/bin/conda");
    if (condaFolder.isEmpty() || !QFileInfo(program).isExecutable()) {
        qInfo() << "CLocalModelController::startLocalService no environment program at" << program;
        setEnviromentReady(false);
        return;
    }
    const QString scriptPath = QDir(options.tempFolder).absoluteFilePath(ScriptName);
    QDir().mkpath(QFileInfo(scriptPath).absolutePath());
    QFile resource(ScriptResource);
    QFile script(scriptPath);
    if (resource.open(QIODevice::ReadOnly) && script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        script.write(resource.readAll());
    script.close();

    // Created once and kept over a restart of the service, so the handlers are not connected
    // twice.
    if (!localServer) {
        localServer = new QTcpServer(this);
        connect(localServer, &QTcpServer::newConnection, this, &CLocalModelController::onNewConnection);
        connect(localServer, &QTcpServer::acceptError, this, &CLocalModelController::onAcceptError);
    }
    // Listens on the loopback address only. With a configured port of 0 the system picks a free
    // one, which is why the child is told serverPort() and not the option.
    if (!localServer->isListening() && !localServer->listen(QHostAddress::LocalHost, quint16(options.servicePort))) {
        qInfo() << "CLocalModelController::startLocalService cannot listen:" << localServer->errorString();
        setEnviromentReady(false);
        return;
    }
    // Each start gets its own token, so a child left from an earlier run is refused. number() does
    // not pad with zeros, so the token can be a little shorter than 32 digits.
    serviceToken = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                   + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    serviceToken = serviceToken.left(TokenBytes * 2);
    // Half a line from the previous connection would otherwise be joined to the first reply of the
    // new one. Clearing serviceDown lets connections in again and lets serviceLost act on the next
    // loss.
    serviceLines.clear();
    serviceReady = false;
    serviceDown = false;
    serviceProcess.setWorkingDirectory(QFileInfo(scriptPath).absolutePath());
    serviceProcess.setProcessChannelMode(QProcess::SeparateChannels);
    // The token goes through the environment: every local user can read a command line.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(TokenVariable), QString::fromLatin1(serviceToken));
    serviceProcess.setProcessEnvironment(environment);
    serviceProcess.start(program, {QStringLiteral("run"), QStringLiteral("-n"), options.environmentName,
                                   QStringLiteral("python"), scriptPath, QStringLiteral("--port"),
                                   QString::number(localServer->serverPort())});
}

// Asks a connected service to quit, gives it QuitWaitMs to end, then kills it. This blocks the
// caller for that time at worst, plus the time the kill takes.
void CLocalModelController::stopLocalService()
{
    requestTimer.stop();
    const bool askedToQuit = serviceSocket;
    if (askedToQuit) {
        serviceSocket->write(LocalServiceLines::encode({{QStringLiteral("command"), QStringLiteral("quit")}}));
        serviceSocket->flush();
    }
    // A service that has not said its token yet cannot be asked: waiting for it only delays closing.
    if (serviceProcess.state() != QProcess::NotRunning
        && (!askedToQuit || !serviceProcess.waitForFinished(QuitWaitMs))) {
        serviceProcess.kill();
        serviceProcess.waitForFinished();
    }
    // The server owns the sockets it handed out and deletes them with it, so serviceSocket must be
    // cleared as well.
    delete localServer;
    localServer = nullptr;
    serviceSocket = nullptr;
    serviceReady = false;
}

// Takes every waiting connection, since one signal may stand for several. Once the service is
// accepted, or while it is down, newcomers are dropped at once; the others have TokenWaitMs to
// prove themselves in acceptCandidate.
void CLocalModelController::onNewConnection()
{
    while (localServer && localServer->hasPendingConnections()) {
        QTcpSocket *socket = localServer->nextPendingConnection();
        if (serviceSocket || serviceDown) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Only the child we started knows the token; it must say it first.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { acceptCandidate(socket); });
        // The socket is the timer's context, so a socket deleted earlier cancels the call. The
        // comparison spares the one that has become the service meanwhile.
        QTimer::singleShot(TokenWaitMs, socket, [this, socket] {
            if (socket != serviceSocket) {
                socket->abort();
                socket->deleteLater();
            }
        });
        // The token line may have arrived before readyRead was connected, and no further signal
        // would come for it.
        acceptCandidate(socket);
    }
}

// Turns a connection into the service connection if its first line is JSON with the right token.
// An unfinished line is left in the socket for the next readyRead, unless it already exceeds
// MaxTokenLineBytes.
void CLocalModelController::acceptCandidate(QTcpSocket *socket)
{
    if (socket == serviceSocket || !socket->isOpen())
        return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxTokenLineBytes) {
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    // At most MaxTokenLineBytes are read, so a longer line is cut, fails to parse and yields an
    // empty token.
    const QJsonDocument hello = QJsonDocument::fromJson(socket->readLine(MaxTokenLineBytes).trimmed());
    const QByteArray token = hello.object().value(QLatin1String("token")).toString().toLatin1();
    // The check for an empty serviceToken matters: a line without a token gives an empty string
    // too, and the two would be equal.
    if (serviceSocket || serviceDown || serviceToken.isEmpty() || token != serviceToken) {
        qInfo() << "CLocalModelController::onNewConnection closed a connection that is not the service";
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Removes the readyRead handler for candidates before the lasting handlers are connected.
    socket->disconnect(this);
    serviceSocket = socket;
    connect(socket, &QTcpSocket::disconnected, this, &CLocalModelController::onServerDisconnected);
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QAbstractSocket::error), this,
            &CLocalModelController::onServerError);
    connect(socket, &QTcpSocket::readyRead, this, &CLocalModelController::onServerReadyRead);
    // Python has read the script by the time it runs far enough to connect, and each start writes
    // a new copy.
    QFile::remove(QDir(options.tempFolder).absoluteFilePath(ScriptName));
    sendMessage({{QStringLiteral("command"), QStringLiteral("init")}, {QStringLiteral("modeldir"), modelsFolder}});
    // Replies may have come in the same packet as the token line; readyRead is not emitted again
    // for bytes already here.
    if (socket->bytesAvailable() > 0)
        onServerReadyRead();
}

void CLocalModelController::onAcceptError(QAbstractSocket::SocketError) {}

// Drops the message when there is no connection. A request dropped this way is still in
// pendingRequest, from where serviceLost queues it again.
void CLocalModelController::sendMessage(const QJsonObject &message)
{
    if (serviceSocket)
        serviceSocket->write(LocalServiceLines::encode(message));
}

// Clears serviceSocket first, so that doAIGC queues new requests from now on instead of sending
// them into a dead connection.
void CLocalModelController::onServerDisconnected()
{
    if (shuttingDown)
        return;
    serviceSocket = nullptr;
    // The child is of no use without its connection; its end brings the restart.
    if (serviceProcess.state() != QProcess::NotRunning)
        serviceProcess.kill();
    else
        serviceLost();
}

void CLocalModelController::onServerError(QAbstractSocket::SocketError socketError)
{
    if (socketError == QAbstractSocket::RemoteHostClosedError)
        return; // disconnected follows
    qInfo() << "CLocalModelController::onServerError" << socketError;
    onServerDisconnected();
}

// The common end of a lost connection, an ended process and a failed start. Several of these can
// report the same loss, so serviceDown lets only the first through until startLocalService resets
// it. The first loss leads to one restart; the next one closes the server and marks the
// environment as not ready.
void CLocalModelController::serviceLost()
{
    if (serviceDown || shuttingDown)
        return;
    serviceDown = true;
    requestTimer.stop();
    serviceReady = false;
    if (QTcpSocket *old = serviceSocket) {
        // Disconnected before abort(), which emits disconnected itself and would lead back into
        // onServerDisconnected.
        old->disconnect(this);
        old->abort();
        old->deleteLater();
        serviceSocket = nullptr;
    }
    // What was in flight goes again, first, to the next run.
    if (requestInFlight && !pendingRequest.isEmpty())
        requestQueue.prepend(pendingRequest);
    requestInFlight = false;
    pendingRequest.clear();
    if (!serviceRestarted) {
        serviceRestarted = true;
        qInfo() << "CLocalModelController: the local service was lost; starting it again";
        startLocalService();
        return;
    }
    qInfo() << "CLocalModelController: the local service was lost again; the environment is not ready";
    if (localServer)
        localServer->close();
    setEnviromentReady(false);
}

// Both are needed: after a disconnect the socket is already null while serviceReady stays true
// until serviceLost runs.
bool CLocalModelController::modelIsReady()
{
    return serviceReady && serviceSocket;
}

// Returns true when the request was started and false when it was queued, so false is no failure.
// One request is in flight at a time; the queue moves on through finishRequest or the init reply.
bool CLocalModelController::doAIGC(const QVariantMap &requestData)
{
    if (!requestInFlight && serviceReady && serviceSocket) {
        requestInFlight = true;
        requestInFlight = processRequest(requestData);
        return requestInFlight;
    }
    requestQueue.append(requestData);
    return false;
}

// Without cloudAssist the prompt goes straight to the service. With it, the prompt is translated
// first and the request waits in pendingRequest until onReplyLocalModelPrompt continues it; the
// timer covers that wait too.
bool CLocalModelController::processRequest(const QVariantMap &requestData)
{
    const QString prompt = requestData.value(QStringLiteral("prompt")).toString();
    if (!cloudAssist)
        return doAIGCGenerate(requestData, prompt);
    pendingRequest = requestData;
    requestTimer.start();
    if (prompt == lastPrompt && !lastPrompt.isEmpty())
        return doAIGCGenerate(requestData, lastTranslatedPrompt);
    lastPrompt = prompt;
    doLocalModelPrompt(CVDAppSetting::GetInstance()->getUserToken(), prompt);
    return true;
}

// Its result is the new value of requestInFlight, and the callers assign it. When the service is
// not ready the queue stays as it is.
bool CLocalModelController::processNextRequest()
{
    if (requestQueue.isEmpty() || !serviceReady || !serviceSocket)
        return false;
    return processRequest(requestQueue.takeFirst());
}

// Must come last for each request that ends. pendingRequest is cleared before processNextRequest,
// because that call fills it with the next request.
void CLocalModelController::finishRequest()
{
    requestTimer.stop();
    pendingRequest.clear();
    requestInFlight = false;
    requestInFlight = processNextRequest();
}

bool CLocalModelController::doAIGCGenerate(const QVariantMap &requestData, const QString &strPrompt)
{
    pendingRequest = requestData;
    const QString source = requestData.value(QStringLiteral("imgfile")).toString();
    // The request holds a percentage and the service gets a fraction: 75 becomes 0.75.
    const double strength = requestData.value(QStringLiteral("denoising")).toInt() / StrengthScale;
    sendMessage({{QStringLiteral("command"), QStringLiteral("process")},
                 {QStringLiteral("strength"), strength},
                 {QStringLiteral("prompt"), strPrompt},
                 {QStringLiteral("image_src"), source},
                 {QStringLiteral("image_dst"), resultPathFor(source)}});
    requestTimer.start();
    return true;
}

void CLocalModelController::doLocalModelPrompt(const QString &strToken, const QString &strPrompt)
{
    networkClient->doLocalModelPrompt(strToken, strPrompt);
}

// One read may hold several replies, or just a part of one, which serviceLines keeps for the next
// call.
void CLocalModelController::onServerReadyRead()
{
    QTcpSocket *socket = serviceSocket;
    if (!socket)
        return;
    const QList<QByteArray> lines = serviceLines.append(socket->readAll());
    for (const QByteArray &line : lines)
        handleReply(line);
}

void CLocalModelController::handleReply(const QByteArray &line)
{
    switch (LocalServiceLines::parseReply(line)) {
    case LocalServiceLines::Reply::Init:
        // From here on requests can be sent. Those that came in before, or were put back by
        // serviceLost, start now.
        serviceReady = true;
        if (!requestInFlight)
            requestInFlight = processNextRequest();
        break;
    case LocalServiceLines::Reply::Process:
        if (!requestInFlight || pendingRequest.isEmpty())
            break; // a late answer to a request given up on
        pendingRequest.insert(QStringLiteral("pageThumbnailFilePath"), pendingRequest.value(QStringLiteral("imgfile")));
        requestTimer.stop();
        // With cloudAssist the picture is checked over the network before it is delivered. The
        // timer is started again for that wait, and onReplyLocalModelCheckfile finishes the
        // request.
        if (cloudAssist) {
            networkClient->doLocalModelCheckfile(
                CVDAppSetting::GetInstance()->getUserToken(),
                resultPathFor(pendingRequest.value(QStringLiteral("imgfile")).toString()));
            requestTimer.start();
            break;
        }
        deliverResult();
        finishRequest();
        break;
    case LocalServiceLines::Reply::Other:
    case LocalServiceLines::Reply::Invalid:
        qInfo() << "CLocalModelController::onServerReadyRead ignored" << line.left(MaxTokenLineBytes);
        break;
    }
}

// Loads the result picture, scales it and passes it on with the request. A picture that cannot be
// read is delivered as NetworkErrorCode. It leaves pendingRequest alone, so the caller has to call
// finishRequest afterwards.
void CLocalModelController::deliverResult()
{
    QVariantMap result = pendingRequest;
    result.insert(QStringLiteral("pageThumbnailFilePath"), result.value(QStringLiteral("imgfile")));
    const QString resultPath = resultPathFor(result.value(QStringLiteral("imgfile")).toString());
    const QImage picture(resultPath);
    // The picture is in memory by now. The file goes even if it was unreadable, so it cannot be
    // taken for the result of a later request with the same snapshot.
    QFile::remove(resultPath);
    if (picture.isNull()) {
        options.deliver(NetworkErrorCode, result);
        return;
    }
    // A missing width or height reads as 0, and the picture then keeps its own size. Otherwise it
    // is stretched to exactly the size asked for.
    const QSize size(result.value(QStringLiteral("width")).toInt(), result.value(QStringLiteral("height")).toInt());
    result.insert(QStringLiteral("resultImage"),
                  size.isValid() && !size.isEmpty()
                      ? picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                      : picture);
    options.deliver(0, result);
}

// Serves all three waits: for the translation, for the service and for the file check. The
// receiver gets the request back with an error, and the next one starts.
void CLocalModelController::onRequestTimeout()
{
    if (!requestInFlight)
        return;
    qInfo() << "CLocalModelController: no answer from the local service in time";
    QVariantMap result = pendingRequest;
    result.insert(QStringLiteral("pageThumbnailFilePath"), result.value(QStringLiteral("imgfile")));
    options.deliver(NetworkErrorCode, result);
    finishRequest();
}

void CLocalModelController::onReplyLocalModelPrompt(int nCode, const QString &promptResult)
{
    // After a loss of the service nothing is in flight and the request is back in the queue, so
    // this answer is dropped.
    if (!requestInFlight)
        return;
    if (nCode == 0) {
        lastTranslatedPrompt = promptResult;
        doAIGCGenerate(pendingRequest, promptResult);
        return;
    }
    // No translation is stored for this prompt: the next one asks again.
    lastPrompt.clear();
    options.alert(translated("LANG_MSGBOX_INFO", "Message"),
                  nCode == NetworkErrorCode ? translated("IDS_AIGC_NETWORK_ERRO", "network error") : promptResult);
    finishRequest();
}

void CLocalModelController::onReplyLocalModelCheckfile(int nCode, const QString &strResult)
{
    if (!requestInFlight)
        return;
    if (nCode == 0) {
        deliverResult();
    } else {
        // deliverResult, which removes the file otherwise, does not run on this path.
        QFile::remove(resultPathFor(pendingRequest.value(QStringLiteral("imgfile")).toString()));
        options.alert(translated("LANG_MSGBOX_INFO", "Message"),
                      nCode == NetworkErrorCode ? translated("IDS_AIGC_NETWORK_ERRO", "network error") : strResult);
    }
    finishRequest();
}

void CLocalModelController::onErrorOccurred(QProcess::ProcessError error)
{
    qInfo() << "CLocalModelController::onErrorOccurred error=" << error;
    // A crash is followed by finished; a start that failed is not.
    if (error == QProcess::FailedToStart)
        serviceLost();
}

// Any end counts as a loss, even one with exit code 0, since the service is meant to run until it
// is told to quit.
void CLocalModelController::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qInfo() << "CLocalModelController::onFinished error=" << exitCode << ",exitStatus=" << exitStatus;
    serviceLost();
}

void CLocalModelController::onReadyReadStandardError()
{
    // Libraries warn there freely; only an end of the process counts.
    qInfo() << "CLocalModelController::onReadyReadStandardError="
            << QString::fromLocal8Bit(serviceProcess.readAllStandardError());
}

void CLocalModelController::onReadyReadStandardOutput()
{
    qInfo() << "CLocalModelController::onReadyReadStandardOutput="
            << QString::fromLocal8Bit(serviceProcess.readAllStandardOutput());
}
