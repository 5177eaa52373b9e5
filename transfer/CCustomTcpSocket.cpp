#include "CCustomTcpSocket.h"

#include <QDebug>

CCustomTcpSocket::CCustomTcpSocket(QObject *parent)
    : QTcpSocket(parent)
{
    m_connectTimer.setInterval(DefaultConnectTimeoutMs);
    m_connectTimer.setSingleShot(true);
    connect(this, &QTcpSocket::connected, this, &CCustomTcpSocket::onP2PConnected);
    connect(&m_connectTimer, &QTimer::timeout, this, &CCustomTcpSocket::onTimeout);
}

void CCustomTcpSocket::connectToPeer(const QString &host, quint16 port)
{
    connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    m_connectTimer.start();
}

void CCustomTcpSocket::onP2PConnected()
{
    m_connectTimer.stop();
}

void CCustomTcpSocket::onTimeout()
{
    // abort, not disconnectFromHost: a link still connecting has nothing to flush, and
    // the error below must be the last word about it.
    blockSignals(true);
    abort();
    blockSignals(false);
    qDebug() << "onTimeout disconnected and close";
    setSocketError(QAbstractSocket::SocketTimeoutError);
    emit errorOccurred(QAbstractSocket::SocketTimeoutError);
}
