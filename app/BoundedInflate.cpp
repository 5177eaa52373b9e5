/*
 * Checks the claimed size, allocates exactly that much and inflates in a single call. The output
 * argument is written only on success, so a caller's bytes survive a refusal.
 */
#include "BoundedInflate.h"

#include <QtEndian>

#include <zlib.h>

namespace {
constexpr int SizePrefixBytes = 4;
}

bool uncompressBounded(const QByteArray &packed, int limit, QByteArray &out)
{
    if (packed.size() < SizePrefixBytes)
        return false;
    // The prefix 00 00 01 00 claims 256 bytes.
    const quint32 size = qFromBigEndian<quint32>(packed.constData());
    if (size > quint32(limit))
        return false;
    // qCompress writes an empty payload as its size alone.
    if (size == 0) {
        out.clear();
        return true;
    }
    QByteArray plain(int(size), Qt::Uninitialized);
    z_stream zs = {};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData() + SizePrefixBytes));
    zs.avail_in = uInt(packed.size() - SizePrefixBytes);
    zs.next_out = reinterpret_cast<Bytef *>(plain.data());
    zs.avail_out = uInt(size);
    const int result = inflate(&zs, Z_FINISH);
    // A longer stream runs out of room before Z_STREAM_END, and a shorter one ends with total_out
    // below the claim; both are refused.
    const bool whole = result == Z_STREAM_END && zs.total_out == size;
    inflateEnd(&zs);
    if (!whole)
        return false;
    out = plain;
    return true;
}
