#pragma once

#include <QByteArray>
#include <QList>

// Cuts frame bodies out of the bytes of one connection. Bytes are kept as bytes until a
// frame is complete, so a character split between two reads arrives whole, and the
// buffer is bounded: a body over MaxBodyBytes or a buffer over MaxBufferBytes without a
// complete frame is dropped and reported. Each byte is searched once however the stream
// is cut into reads.
class P2pFrameReader
{
public:
    static constexpr int MaxBodyBytes = 64 * 1024;
    static constexpr int MaxBufferBytes = 1024 * 1024;

    enum Fault {
        NoFault = 0,
        BodyTooLarge = 0x1,
        BufferTooLarge = 0x2,
    };

    // Appends bytes and returns the bodies completed by them, in order.
    QList<QByteArray> feed(const QByteArray &bytes);
    // The faults met since the last call, or-ed, and clears them.
    int takeFaults();
    // Bytes kept for the next read.
    const QByteArray &pending() const { return m_buffer; }
    void clear();

private:
    void report(Fault fault, int bytes);

    QByteArray m_buffer;
    int m_head = 0;      // bytes of m_buffer already consumed in this feed
    int m_scanned = 0;   // from m_head, bytes searched for markers without a whole one
    int m_start = -1;    // start marker of the frame under way
    int m_endFrom = 0;   // where its end marker is to be searched next
    int m_faults = NoFault;
};
