#pragma once

#include <QHash>
#include <QImage>
#include <QRect>

// The pixels a drag is about to change, kept tile by tile as they were when the drag
// began: a drag over a large picture copies only the tiles under the brush, and its undo
// step holds only the rectangle it touched.
class PixelTileBackup
{
public:
    static constexpr int kTile = 64;

    // Starts over for this picture (not copied: tiles are taken from it before each write).
    void begin(const QImage *pixels);
    void clear();
    // Keeps the tiles under rect that are not kept yet; call before writing there.
    void save(const QRect &rect);
    // A pixel as it was when the drag began.
    QRgb pixel(int x, int y) const;
    // The touched tiles' union, within the picture; empty when nothing was saved.
    QRect touched() const { return m_touched; }
    // The picture's pixels over rect as they were when the drag began.
    QImage before(const QRect &rect) const;

private:
    static quint64 key(int column, int row) { return (quint64(quint32(row)) << 32) | quint32(column); }

    const QImage *m_pixels = nullptr;
    QHash<quint64, QImage> m_tiles;
    QRect m_touched;
};
