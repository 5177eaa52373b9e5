#pragma once

#include "PsdChannelCodec.h"

#include <QString>

#include <vector>

// The rows of a raw or run-length channel, unpacked one at a time in any order, so that a
// picture can be built a band of rows at a time without the whole plane.
class PsdPackedRows
{
public:
    static bool canRead(int compression) { return compression == PsdChannelCodec::Raw || compression == PsdChannelCodec::Rle; }

    // `length` bytes at `data` (after the compression word). Run-length row counts lead the
    // data unless `counts` gives them apart (as in the flattened picture). False with `error`
    // when the counts do not fit the data.
    bool open(int compression, const uchar *data, qint64 length, const PsdChannelCodec::Plane &plane, QString &error,
              const uchar *counts = nullptr);
    // Row y: in the data for raw channels, else unpacked into `out` (plane.rowBytes()
    // bytes). Null with `error` when it is damaged.
    const uchar *row(int y, uchar *out, QString &error) const;

private:
    PsdChannelCodec::Plane m_plane;
    bool m_packed = false;
    const uchar *m_rows = nullptr;
    // Where each packed row starts in m_rows, and where the last ends.
    std::vector<qint64> m_starts;
};
