#include "PsdPlacedLayer.h"

#include "PsdBytes.h"
#include "PsdDescriptor.h"
#include "PsdFormat.h"
#include "PsdStream.h"
#include "PsdValue.h"

#include <QVector>
#include <QtEndian>

#include <cmath>

namespace {

// The newer blocks: a kind, a version and the descriptor's version before the descriptor.
constexpr int kDescriptorAt = 12;
constexpr char kDescriptorKind[] = "soLD";
// The older block: a kind, a version, the source's id (a Pascal string), its page, page
// count, smoothing and kind, then the corners.
constexpr char kOlderKind[] = "plcL";
constexpr quint32 kOlderVersion = 3;
constexpr int kOlderFieldsBeforeCorners = 4;
// Four corners, across then down.
constexpr int kCornerNumbers = 8;
constexpr int kNumberBytes = 8;
// A descriptor list holds each number behind its four-character type.
constexpr int kTypeBytes = 4;
constexpr int kStoredNumberBytes = kTypeBytes + kNumberBytes;

// A warp laid out in the source's own frame, its bounds from the source's corner, moves with
// it; one that names page places (its values, bounds placed on the page) does not.
bool warpMovesWithSource(const PsdValue &warp)
{
    if (warp.isNull())
        return true;
    const PsdValue bounds = warp.value(QStringLiteral("bounds"));
    return warp.type() == PsdValue::Object && !warp.contains(QStringLiteral("warpValues"))
           && bounds.value(QStringLiteral("Top ")).isNumber() && bounds.value(QStringLiteral("Top ")).toDouble() == 0
           && bounds.value(QStringLiteral("Left")).isNumber() && bounds.value(QStringLiteral("Left")).toDouble() == 0;
}

// A list of four corners as its block stores it, behind its key spelt as `id`.
QByteArray storedCorners(const QByteArray &id, const PsdValue &corners)
{
    if (corners.type() != PsdValue::List || corners.size() != kCornerNumbers)
        return QByteArray();
    QByteArray stored = id + "VlLs";
    PsdBytes::put32(stored, kCornerNumbers);
    for (const PsdValue &number : corners.items()) {
        if (number.type() != PsdValue::Double)
            return QByteArray();
        stored += "doub";
        PsdBytes::putDouble(stored, number.toDouble());
    }
    return stored;
}

// The corners under `key` moved by `by` where the block stores them; false when they are not
// four corners found once. Writers spell a short key either way, so the bytes are moved in
// place rather than the descriptor written anew.
bool moveStoredCorners(QByteArray &block, const PsdValue &placed, const QString &key, const QPoint &by)
{
    const QByteArray name = key.toLatin1();
    QByteArray spelt;
    PsdBytes::put32(spelt, quint32(name.size()));
    QVector<QByteArray> ids{PsdDescriptor::id(key), spelt + name};
    if (ids.first() == ids.last())
        ids.removeLast();
    int at = -1;
    QByteArray found;
    for (const QByteArray &id : ids) {
        const QByteArray stored = storedCorners(id, placed.value(key));
        for (int from = block.indexOf(stored, kDescriptorAt); !stored.isEmpty() && from >= 0;
             from = block.indexOf(stored, from + 1)) {
            if (at >= 0)
                return false;
            at = from;
            found = stored;
        }
    }
    if (at < 0)
        return false;
    const int first = at + found.size() - kCornerNumbers * kStoredNumberBytes;
    for (int i = 0; i < kCornerNumbers; ++i) {
        QByteArray moved;
        PsdBytes::putDouble(moved, placed.value(key).item(i).toDouble() + (i % 2 == 0 ? by.x() : by.y()));
        block.replace(first + i * kStoredNumberBytes + kTypeBytes, kNumberBytes, moved);
    }
    return true;
}

bool moveDescriptorBlock(QByteArray &block, const QPoint &by)
{
    if (block.size() <= kDescriptorAt || !block.startsWith(kDescriptorKind)
        || qFromBigEndian<quint32>(block.constData() + kDescriptorAt - int(sizeof(quint32))) != PsdFormat::kDescriptorVersion)
        return false;
    PsdStream stream(reinterpret_cast<const uchar *>(block.constData()) + kDescriptorAt, block.size() - kDescriptorAt);
    const PsdValue placed = PsdDescriptor::read(stream);
    if (!stream.ok() || placed.type() != PsdValue::Object || placed.contains(QStringLiteral("filterFX"))
        || !warpMovesWithSource(placed.value(QStringLiteral("warp")))
        || !warpMovesWithSource(placed.value(QStringLiteral("quiltWarp"))))
        return false;
    const QString distorted = QStringLiteral("nonAffineTransform");
    return moveStoredCorners(block, placed, QStringLiteral("Trnf"), by)
           && (!placed.contains(distorted) || moveStoredCorners(block, placed, distorted, by));
}

bool moveOlderBlock(QByteArray &block, const QPoint &by)
{
    PsdStream stream(reinterpret_cast<const uchar *>(block.constData()), block.size());
    if (stream.key() != kOlderKind || stream.u32() != kOlderVersion)
        return false;
    stream.bytes(stream.u8());
    for (int i = 0; i < kOlderFieldsBeforeCorners; ++i)
        stream.u32();
    const qint64 cornersAt = stream.pos();
    double corners[kCornerNumbers];
    for (double &corner : corners)
        corner = stream.f64();
    // The warp: its version and its descriptor's, then the descriptor.
    stream.u32();
    const bool descriptor = stream.u32() == PsdFormat::kDescriptorVersion;
    const PsdValue warp = descriptor ? PsdDescriptor::read(stream) : PsdValue();
    if (!stream.ok() || !descriptor || warp.type() != PsdValue::Object || !warpMovesWithSource(warp))
        return false;
    QByteArray moved;
    for (int i = 0; i < kCornerNumbers; ++i) {
        if (!std::isfinite(corners[i]))
            return false;
        PsdBytes::putDouble(moved, corners[i] + (i % 2 == 0 ? by.x() : by.y()));
    }
    block.replace(int(cornersAt), kCornerNumbers * kNumberBytes, moved);
    return true;
}

} // namespace

bool PsdPlacedLayer::isPlacedKey(const QByteArray &key)
{
    return key == "SoLd" || key == "SoLE" || key == "PlLd";
}

bool PsdPlacedLayer::move(const QByteArray &key, QByteArray &block, const QPoint &by)
{
    if (!isPlacedKey(key))
        return false;
    if (by.isNull())
        return true;
    QByteArray moved = block;
    if (!(key == "PlLd" ? moveOlderBlock(moved, by) : moveDescriptorBlock(moved, by)))
        return false;
    block = moved;
    return true;
}
