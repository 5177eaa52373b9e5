/*
 * Sets how many composed tiles the pictures may keep together. A view registers through want()
 * what it would like kept and a way to ask whether it still shows; the registration drops views
 * that no longer do and resizes the shared cache from the rest.
 */
#include "CTileBudget.h"

#include <algorithm>

namespace {

// Counted in tiles: insert() gives a tile QCache's default cost of 1.
constexpr int TileFloor = 320;
constexpr int TileCeiling = 1024;

} // namespace

uint qHash(const CTileBudget::Key &key, uint seed)
{
    // The shift keeps two equal scales from cancelling each other to zero.
    return ::qHash(key.picture, seed) ^ ::qHash(key.scaleBits ^ (key.scaleYBits << 1), seed) ^ ::qHash(key.column * 7919 + key.row, seed);
}

CTileBudget::CTileBudget()
    : m_tiles(TileFloor)
{
}

CTileBudget &CTileBudget::instance()
{
    static CTileBudget budget;
    return budget;
}

QList<CTileBudget::Key> CTileBudget::keysOf(quint32 picture) const
{
    QList<Key> keys;
    for (const Key &key : m_tiles.keys())
        if (key.picture == picture)
            keys << key;
    return keys;
}

void CTileBudget::removePicture(quint32 picture)
{
    // keysOf() answers a list of its own, so removing here does not disturb the loop.
    for (const Key &key : keysOf(picture))
        m_tiles.remove(key);
}

void CTileBudget::want(const QPaintDevice *device, Wanted wanted, const std::function<bool()> &shown)
{
    m_views.insert(device, View{wanted, shown});
    rebalance();
}

void CTileBudget::rebalance()
{
    qint64 kept = 0, shown = 0;
    for (auto it = m_views.begin(); it != m_views.end();) {
        if (!it->shown || !it->shown()) {
            it = m_views.erase(it);
            continue;
        }
        kept += it->wanted.kept;
        shown += it->wanted.shown;
        ++it;
    }
    // For 100 kept and 20 shown this gives 320, for 5000 and 20 it gives 1024, and for 5000 and
    // 300 the four screens win with 1200.
    const int budget = int(std::max<qint64>({TileFloor, std::min<qint64>(kept, TileCeiling), ScreensKept * shown}));
    if (m_tiles.maxCost() != budget)
        m_tiles.setMaxCost(budget);
}
