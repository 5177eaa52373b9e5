/*
 * Searches a growing byte buffer for start and end markers and returns the bytes between them as
 * frame bodies. feed looks either for a start marker or, once m_start is set, for the end of that
 * frame; the positions it reached stay in the members between calls, so reads must be fed in
 * stream order. Dropped input goes through report, which logs it and sets the bits that takeFaults
 * hands out.
 */
#include "P2pFrameReader.h"

#include "Log.h"
#include "P2pMessage.h"

QList<QByteArray> P2pFrameReader::feed(const QByteArray &bytes)
{
    const QByteArray &startMarker = P2pMessage::StartMarker;
    const QByteArray &endMarker = P2pMessage::EndMarker;
    // A marker may begin in the bytes already searched and end in the new ones.
    const int overlap = qMax(startMarker.size(), endMarker.size()) - 1;
    m_buffer.append(bytes);
    QList<QByteArray> bodies;
    for (;;) {
        if (m_start < 0) {
            // With 100 bytes searched and a 12-byte start marker, the search resumes at 89, where
            // a marker lacking only its last byte would begin.
            const int from = qMax(m_head, m_scanned - overlap);
            const int start = m_buffer.indexOf(startMarker, from);
            const int end = m_buffer.indexOf(endMarker, from);
            if (end >= 0 && (start < 0 || end < start + startMarker.size())) {
                // An end marker before any start: what precedes it can never parse.
                m_head = m_scanned = end + endMarker.size();
                continue;
            }
            if (start < 0) {
                m_scanned = m_buffer.size();
                break;
            }
            m_start = start;
            m_endFrom = start + startMarker.size();
        }
        const int bodyStart = m_start + startMarker.size();
        // Steps back 10 bytes for a split end marker, but never into the start marker, whose final
        // colon could pass for the first byte of the end marker.
        const int end = m_buffer.indexOf(endMarker, qMax(bodyStart, m_endFrom - (endMarker.size() - 1)));
        if (end < 0) {
            m_endFrom = m_buffer.size();
            // Up to 10 trailing bytes may belong to a cut end marker, so only beyond 65536 + 11
            // bytes is the body surely too long.
            if (m_buffer.size() - bodyStart > MaxBodyBytes + endMarker.size()) {
                // The body under way is already too long: its end marker will be junk.
                report(BodyTooLarge, m_buffer.size() - m_start);
                m_head = m_scanned = m_buffer.size();
                m_start = -1;
            }
            break;
        }
        if (end - bodyStart > MaxBodyBytes)
            report(BodyTooLarge, end - bodyStart);
        else
            bodies.append(m_buffer.mid(bodyStart, end - bodyStart));
        m_head = m_scanned = end + endMarker.size();
        m_start = -1;
    }
    // One move per read, not one per frame.
    m_buffer.remove(0, m_head);
    m_scanned -= m_head;
    if (m_start >= 0) {
        m_start -= m_head;
        m_endFrom -= m_head;
    }
    m_head = 0;
    if (m_buffer.size() > MaxBufferBytes) {
        report(BufferTooLarge, m_buffer.size());
        clear();
    }
    return bodies;
}

int P2pFrameReader::takeFaults()
{
    const int faults = m_faults;
    m_faults = NoFault;
    return faults;
}

// Leaves m_faults alone, so the BufferTooLarge that feed reports just before calling this still
// reaches takeFaults.
void P2pFrameReader::clear()
{
    m_buffer.clear();
    m_head = m_scanned = 0;
    m_start = -1;
    m_endFrom = 0;
}

void P2pFrameReader::report(Fault fault, int bytes)
{
    m_faults |= fault;
    writeLog(fault == BodyTooLarge
                 ? QStringLiteral("transfer: dropped a frame body of %1 bytes, over %2").arg(bytes).arg(MaxBodyBytes)
                 : QStringLiteral("transfer: dropped %1 bytes without a complete frame").arg(bytes));
}
