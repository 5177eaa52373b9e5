/*
 * Appends integers and floating-point values to a byte array, high byte first on any host; the
 * wider writers build on put32.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>

// Big-endian writes of the layered-file format, shared by its block writers.
namespace PsdBytes {

// Keeps the low eight bits: 300 is stored as 44.
inline void put8(QByteArray &b, int v) { b.append(char(v)); }

inline void put16(QByteArray &b, int v)
{
    char p[2];
    qToBigEndian<quint16>(quint16(v), p);
    b.append(p, 2);
}

inline void put32(QByteArray &b, quint32 v)
{
    char p[4];
    qToBigEndian<quint32>(v, p);
    b.append(p, 4);
}

inline void put64(QByteArray &b, quint64 v)
{
    put32(b, quint32(v >> 32));
    put32(b, quint32(v));
}

inline void putFloat(QByteArray &b, float v)
{
    // Copies the bit pattern, not the number: 1.0f becomes 3F 80 00 00.
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put32(b, bits);
}

inline void putDouble(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put64(b, bits);
}

} // namespace PsdBytes
