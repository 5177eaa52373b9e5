#pragma once

#include "PsdChannelCodec.h"

#include <QByteArray>

#include <memory>

struct z_stream_s;

// Packs a channel handed over a row at a time, so that its unpacked plane is never held
// whole. The bytes equal PsdChannelCodec::encode's of the same plane.
class PsdRowPacker
{
public:
    PsdRowPacker(int compression, const PsdChannelCodec::Plane &plane);
    ~PsdRowPacker();
    PsdRowPacker(const PsdRowPacker &) = delete;
    PsdRowPacker &operator=(const PsdRowPacker &) = delete;

    // The next row: plane.rowBytes() samples, big-endian for deeper ones.
    void add(const uchar *row);
    // The packed bytes as written after the compression word, once every row was added.
    // Run-length ones start with their row counts, tableBytes() of them.
    QByteArray finish();
    qint64 tableBytes() const;

private:
    void deflateRow(const uchar *row, qint64 length, int flush);

    int m_compression;
    PsdChannelCodec::Plane m_plane;
    QByteArray m_out;
    qint64 m_size = 0;
    int m_row = 0;
    QByteArray m_scratch;
    std::unique_ptr<z_stream_s> m_zip;
};
