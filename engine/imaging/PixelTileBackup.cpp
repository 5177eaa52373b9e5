/*
 * Remembers how a picture looked before it was edited, by copying each 64-pixel tile the first
 * time save() meets it. pixel() and before() take saved tiles where there are any and the live
 * picture elsewhere, so a write without a prior save() shows up as if it had been there from the
 * start. The picture is borrowed, and must stay alive until clear() or another begin().
 */
#include "PixelTileBackup.h"

#include <cstring>

void PixelTileBackup::begin(const QImage *pixels)
{
    clear();
    m_pixels = pixels;
}

void PixelTileBackup::clear()
{
    m_pixels = nullptr;
    m_tiles.clear();
    m_touched = QRect();
}

void PixelTileBackup::save(const QRect &rect)
{
    if (!m_pixels)
        return;
    const QRect area = rect.intersected(m_pixels->rect());
    if (area.isEmpty())
        return;
    for (int row = area.top() / kTile; row <= area.bottom() / kTile; ++row) {
        for (int column = area.left() / kTile; column <= area.right() / kTile; ++column) {
            const quint64 k = key(column, row);
            // The first copy wins: a second one would hold pixels the drag has already changed.
            if (m_tiles.contains(k))
                continue;
            // Tiles at the edge are cut to the picture: at width 100, column 1 covers x 64 to 99.
            const QRect tile = QRect(column * kTile, row * kTile, kTile, kTile).intersected(m_pixels->rect());
            m_tiles.insert(k, m_pixels->copy(tile));
            m_touched |= tile;
        }
    }
}

QRgb PixelTileBackup::pixel(int x, int y) const
{
    if (!m_pixels || !m_pixels->rect().contains(x, y))
        return 0;
    const auto tile = m_tiles.constFind(key(x / kTile, y / kTile));
    // The row is read as 32-bit pixels, so the picture must have that depth.
    if (tile == m_tiles.constEnd())
        return reinterpret_cast<const QRgb *>(m_pixels->constScanLine(y))[x];
    return reinterpret_cast<const QRgb *>(tile->constScanLine(y % kTile))[x % kTile];
}

QImage PixelTileBackup::before(const QRect &rect) const
{
    if (!m_pixels)
        return QImage();
    const QRect area = rect.intersected(m_pixels->rect());
    QImage out = m_pixels->copy(area);
    // Row copies rather than a painter: masks (8-bit grey) are kept here too.
    const int bytesPerPixel = m_pixels->depth() / 8;
    for (auto it = m_tiles.constBegin(); it != m_tiles.constEnd(); ++it) {
        // Undoes key(): column in the low half, row in the high. Column 3, row 2 gives the point
        // (192, 128).
        const QPoint at(int(it.key() & 0xffffffffu) * kTile, int(it.key() >> 32) * kTile);
        const QRect part = QRect(at, it->size()).intersected(area);
        for (int y = part.top(); y <= part.bottom(); ++y)
            std::memcpy(out.scanLine(y - area.top()) + (part.left() - area.left()) * bytesPerPixel,
                        it->constScanLine(y - at.y()) + (part.left() - at.x()) * bytesPerPixel,
                        size_t(part.width() * bytesPerPixel));
    }
    return out;
}
