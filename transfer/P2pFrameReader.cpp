#include "P2pFrameReader.h"

#include "Log.h"
#include "P2pMessage.h"

QList<QByteArray> P2pFrameReader::feed(const QByteArray &bytes)
{
    const QByteArray &startMarker = P2pMessage::StartMarker;
    const QByteArray &endMarker = P2pMessage::EndMarker;
    m_buffer.append(bytes);
    QList<QByteArray> bodies;
    for (;;) {
        const int start = m_buffer.indexOf(startMarker);
        const int end = m_buffer.indexOf(endMarker);
        if (start < 0 || end < 0)
            break;
        const int bodyStart = start + startMarker.size();
        if (end < bodyStart) {
            // An end marker before any start: what precedes it can never parse.
            m_buffer.remove(0, end + endMarker.size());
            continue;
        }
        const int bodySize = end - bodyStart;
        if (bodySize > MaxBodyBytes)
            report(BodyTooLarge);
        else
            bodies.append(m_buffer.mid(bodyStart, bodySize));
        m_buffer.remove(0, end + endMarker.size());
    }
    const int start = m_buffer.indexOf(startMarker);
    if (start >= 0 && m_buffer.size() - start - startMarker.size() > MaxBodyBytes + endMarker.size()) {
        // The body under way is already too long: its end marker will be junk.
        report(BodyTooLarge);
        m_buffer.clear();
    } else if (m_buffer.size() > MaxBufferBytes) {
        report(BufferTooLarge);
        m_buffer.clear();
    }
    return bodies;
}

int P2pFrameReader::takeFaults()
{
    const int faults = m_faults;
    m_faults = NoFault;
    return faults;
}

void P2pFrameReader::report(Fault fault)
{
    m_faults |= fault;
    writeLog(fault == BodyTooLarge
                 ? QStringLiteral("transfer: dropped a frame body over %1 bytes").arg(MaxBodyBytes)
                 : QStringLiteral("transfer: dropped %1 bytes without a complete frame").arg(m_buffer.size()));
}
