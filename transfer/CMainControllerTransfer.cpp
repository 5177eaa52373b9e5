// The phone transfer: relay socket, direct links and registration. Empty until the
// transfer itself is built; the controller already carries its members and slots.
#include "CMainController.h"

#include <QAuthenticator>
#include <QNetworkProxy>

void CMainController::onIMConnected()
{
}

void CMainController::onIMDisconnected()
{
}

void CMainController::onIMError(QAbstractSocket::SocketError)
{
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
}

void CMainController::onAcceptError(QAbstractSocket::SocketError)
{
}

void CMainController::onNewConnection()
{
}

void CMainController::onServerConnected()
{
}

void CMainController::onServerDisconnected()
{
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
}

void CMainController::onServerReadyRead()
{
}

void CMainController::onP2PConnected()
{
}

void CMainController::onP2PDisconnected()
{
}

void CMainController::onP2PError(QAbstractSocket::SocketError)
{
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
}

void CMainController::onP2PReadyRead()
{
}

void CMainController::onRegisterTimeout()
{
}

void CMainController::onUploadFinish(const QString &, bool, const QString &, const QString &, const QString &)
{
}

void CMainController::onDownloadFinish(const QString &, bool, const QString &, const QString &)
{
}
