#pragma once

#include "PsdChannelCodec.h"

#include <QString>

#include <memory>
#include <vector>

struct z_stream_s;

// The rows of a channel unpacked one at a time, so that a picture can be built a band of
// rows at a time without the whole plane: raw and run-length rows in any order, ZIP rows
// (inflated as they are asked for) from the first one down.
class PsdPackedRows
{
public:
    PsdPackedRows();
    ~PsdPackedRows();
    PsdPackedRows(const PsdPackedRows &) = delete;
    PsdPackedRows &operator=(const PsdPackedRows &) = delete;

    static bool canRead(int compression) { return compression == PsdChannelCodec::Raw || compression == PsdChannelCodec::Rle; }
    static bool canReadInOrder(int compression)
    {
        return canRead(compression) || compression == PsdChannelCodec::Zip || compression == PsdChannelCodec::ZipPredicted;
    }

    // `length` bytes at `data` (after the compression word). Run-length row counts lead the
    // data unless `counts` gives them apart (as in the flattened picture). False with `error`
    // when the counts do not fit the data.
    bool open(int compression, const uchar *data, qint64 length, const PsdChannelCodec::Plane &plane, QString &error,
              const uchar *counts = nullptr);
    // Whether rows must be asked for from the first one down, one after the other.
    bool inOrder() const { return m_inflater != nullptr; }
    // Row y: in the data for raw channels, else unpacked into `out` (plane.rowBytes()
    // bytes). Null with `error` when it is damaged (or, in order, not the next one).
    const uchar *row(int y, uchar *out, QString &error) const;

private:
    struct InflaterEnd {
        void operator()(z_stream_s *z) const;
    };
    const uchar *inflatedRow(int y, uchar *out, QString &error) const;

    PsdChannelCodec::Plane m_plane;
    bool m_packed = false;
    bool m_predicted = false;
    const uchar *m_rows = nullptr;
    // Where each packed row starts in m_rows, and where the last ends.
    std::vector<qint64> m_starts;
    std::unique_ptr<z_stream_s, InflaterEnd> m_inflater;
    mutable int m_nextRow = 0;
    mutable std::vector<uchar> m_scratch;
};
