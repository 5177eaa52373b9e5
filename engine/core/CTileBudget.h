#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRegion>

#include <functional>

class QPaintDevice;

// The one owner of the composed tiles of every picture: they share one budget, at least
// about 80 MB (a few full-screen views) and at most about 256 MB however large the pages
// shown, unless the screens shown want more.
class CTileBudget
{
public:
    struct Key
    {
        quint32 picture;
        quint64 scaleBits;
        int column;
        int row;
        // A picture stretched to a size of its own scales its height by this; 0 where both
        // sides scale by scaleBits, as a view's do.
        quint64 scaleYBits = 0;
        bool operator==(const Key &o) const
        {
            return picture == o.picture && scaleBits == o.scaleBits && column == o.column && row == o.row
                && scaleYBits == o.scaleYBits;
        }
    };
    struct Tile
    {
        QImage image;
        // Tile pixels to compose again before the tile is shown.
        QRegion stale;
        // Tile pixels composed while a stroke was painting on the page, from whatever reduced
        // copies of its pictures were at hand: composed again once it is over.
        QRegion provisional = QRegion();
    };
    // What a view wants kept: its page at the scale it is shown, never fewer than a few of its
    // screens (a pan then evicts no tile on screen), and how many tiles it shows at once.
    struct Wanted
    {
        int kept = 0;
        int shown = 0;
    };

    // A view keeps this many of its screens of tiles.
    static constexpr int ScreensKept = 4;

    static CTileBudget &instance();

    // A number of its own for each picture composed in tiles.
    quint32 newPicture() { return m_nextPicture++; }
    Tile *find(const Key &key) { return m_tiles.object(key); }
    void insert(const Key &key, Tile *tile) { m_tiles.insert(key, tile); }
    void remove(const Key &key) { m_tiles.remove(key); }
    // The keys of the picture's tiles kept now.
    QList<Key> keysOf(quint32 picture) const;
    void removePicture(quint32 picture);

    // device shows tiles while shown() answers true; once it answers false the device keeps
    // nothing (a document behind another) until it is painted again.
    void want(const QPaintDevice *device, Wanted wanted, const std::function<bool()> &shown);
    int maxCost() const { return m_tiles.maxCost(); }

private:
    CTileBudget();
    void rebalance();

    struct View
    {
        Wanted wanted;
        std::function<bool()> shown;
    };
    QCache<Key, Tile> m_tiles;
    QHash<const QPaintDevice *, View> m_views;
    quint32 m_nextPicture = 1;
};

uint qHash(const CTileBudget::Key &key, uint seed = 0);
