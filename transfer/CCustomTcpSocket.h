#pragma once

#include <QTcpSocket>
#include <QTimer>

// An outgoing direct link: gives up, as a SocketTimeoutError, when the peer has not
// accepted the connection within the connect time-out.
class CCustomTcpSocket : public QTcpSocket
{
    Q_OBJECT

public:
    static constexpr int DefaultConnectTimeoutMs = 2000;

    explicit CCustomTcpSocket(QObject *parent = nullptr);

    void setConnectTimeout(int ms) { m_connectTimer.setInterval(ms); }
    void connectToPeer(const QString &host, quint16 port);

public slots:
    void onP2PConnected();
    void onTimeout();

private:
    QTimer m_connectTimer;
};
