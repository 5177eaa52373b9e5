#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A hostile stand-in for an HTTP service on loopback. Each connection's answer either
// floods (a JSON array as fast as the socket takes it, generated as it goes, up to
// floodBytes, then nothing) or trickles one byte every TrickleMs. The answer's length is
// declared, left to the connection's end, or sent in chunks. It counts the connections it
// was given and closed, the requests' methods and the bytes it sent, and stops writing to
// a connection once its peer is gone.
class HostileHttpService : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Flood, Trickle };
    enum class Framing { Declared, ConnectionClose, Chunked };
    static constexpr int TrickleMs = 100;
    static constexpr qint64 ChunkBytes = 64 * 1024;
    // What the stand-in lets wait in its socket's buffer before it writes more.
    static constexpr qint64 Unsent = 4 * ChunkBytes;

    // declaredLength: the Content-Length said with Framing::Declared.
    HostileHttpService(Mode mode, Framing framing, qint64 floodBytes, qint64 declaredLength = 0);

    QString url() const;
    QString base() const;
    int connections() const { return m_connections; }
    int closed() const { return m_closed; }
    qint64 sent() const { return m_sent; }
    // The methods of the requests, in the order their headers arrived.
    const QList<QByteArray> &methods() const { return m_methods; }

private:
    void answer(QTcpSocket *socket);
    void pump(QTcpSocket *socket);
    QByteArray frame(const QByteArray &bytes) const;

    QTcpServer m_server;
    Mode m_mode;
    Framing m_framing;
    qint64 m_floodBytes;
    qint64 m_declaredLength;
    int m_connections = 0;
    int m_closed = 0;
    qint64 m_sent = 0;
    QList<QByteArray> m_methods;
};
