/*
 * Accepts loopback connections, gathers each request until its header is complete, and answers
 * with an opening bracket followed only by spaces, so the JSON array never closes. State of one
 * connection sits in dynamic properties of its socket, while the counters are shared by the whole
 * service. After answer() a timer drives a trickling reply, and the socket's own bytesWritten
 * signal drives a flooding one.
 */
#include "HostileHttpService.h"

#include <QTcpSocket>
#include <QTimer>

namespace {
bool connected(const QTcpSocket *socket)
{
    return socket->state() == QAbstractSocket::ConnectedState;
}
} // namespace

HostileHttpService::HostileHttpService(Mode mode, Framing framing, qint64 floodBytes, qint64 declaredLength)
    : m_mode(mode)
    , m_framing(framing)
    , m_floodBytes(floodBytes)
    , m_declaredLength(declaredLength)
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_connections;
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The header's end may come split over two reads.
                const QByteArray read = socket->property("read").toByteArray() + socket->readAll();
                // readAll() has already emptied the socket, so bytes after the first header, such
                // as a request body, are dropped and a connection gets a single answer.
                if (socket->property("answered").toBool())
                    return;
                if (read.contains("\r\n\r\n")) {
                    socket->setProperty("answered", true);
                    m_methods << read.left(read.indexOf(' '));
                    answer(socket);
                } else {
                    socket->setProperty("read", read);
                }
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_closed; });
        }
    });
}

QString HostileHttpService::url() const
{
    return base() + QStringLiteral("/messages");
}

QString HostileHttpService::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

QByteArray HostileHttpService::frame(const QByteArray &bytes) const
{
    if (m_framing != Framing::Chunked)
        return bytes;
    // The size line is hexadecimal: one space becomes "1", CRLF, the space, CRLF, and a full chunk
    // of 65536 bytes starts with "10000".
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

void HostileHttpService::answer(QTcpSocket *socket)
{
    QByteArray head("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n");
    switch (m_framing) {
    case Framing::Declared:
        head += "Content-Length: " + QByteArray::number(m_declaredLength) + "\r\n";
        break;
    case Framing::ConnectionClose:
        head += "Connection: close\r\n";
        break;
    case Framing::Chunked:
        head += "Transfer-Encoding: chunked\r\n";
        break;
    }
    socket->write(head + "\r\n" + frame("["));
    if (m_mode == Mode::Trickle) {
        // As the socket's child, the timer goes when the socket is deleted.
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [this, socket, timer] {
            if (connected(socket))
                socket->write(frame(" "));
            else
                timer->stop();
        });
        timer->start(TrickleMs);
        return;
    }
    // Each drained write calls pump() again, which tops the buffer up.
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { pump(socket); });
    pump(socket);
}

void HostileHttpService::pump(QTcpSocket *socket)
{
    static const QByteArray chunk(ChunkBytes, ' ');
    const QByteArray framed = frame(chunk);
    // m_sent counts payload without framing, over all connections, and grows by whole chunks: a
    // floodBytes of 100000 ends the flood at 131072.
    while (connected(socket) && socket->bytesToWrite() < Unsent && m_sent < m_floodBytes) {
        socket->write(framed);
        m_sent += ChunkBytes;
    }
}
