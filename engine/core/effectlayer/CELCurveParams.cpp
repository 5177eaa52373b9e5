/*
 * Resets, reads and writes the node lists of a curves layer, one JSON key per channel. Reading
 * repairs what it gets, so that each list ends up sorted, with one node per x and at least two
 * nodes.
 */
#include "CELCurveParams.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxCurveNodes = 256;
constexpr int kMaxCoord = 255;
// Stored documents name the flag by its first name.
const QString kNaturalKey = QStringLiteral("file_spline");

QString pointsKey(int channel)
{
    return QStringLiteral("points_%1").arg(channel);
}

QList<QPoint> identityNodes()
{
    return {QPoint(0, 0), QPoint(255, 255)};
}

// Refuses anything but a finite number, and the caller then drops the whole node rather than guess
// the other coordinate.
bool readCoord(const QJsonValue &v, int &out)
{
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return false;
    out = CEffectLayerParams::boundedInt(v.toDouble(), 0, kMaxCoord, 0);
    return true;
}

// Nodes as [x, y] pairs (or {"x", "y"}); sorted, one per x, at least two.
QList<QPoint> readNodes(const QJsonValue &value)
{
    QList<QPoint> nodes;
    const QJsonArray arr = value.toArray();
    for (int i = 0; i < arr.size() && i < kMaxCurveNodes; ++i) {
        const QJsonValue item = arr.at(i);
        int x = 0;
        int y = 0;
        bool ok = false;
        if (item.isArray() && item.toArray().size() >= 2)
            ok = readCoord(item.toArray().at(0), x) && readCoord(item.toArray().at(1), y);
        else if (item.isObject())
            ok = readCoord(item.toObject().value(QLatin1String("x")), x)
                 && readCoord(item.toObject().value(QLatin1String("y")), y);
        if (ok)
            nodes.append(QPoint(x, y));
    }
    // The sort must come first, since unique only compares neighbours, and being stable it lets
    // the first node listed win. From [128,10], [0,0], [128,200] come (0,0) and (128,10). Had
    // fewer than two nodes remained, the identity line would replace them.
    std::stable_sort(nodes.begin(), nodes.end(), [](const QPoint &a, const QPoint &b) { return a.x() < b.x(); });
    nodes.erase(std::unique(nodes.begin(), nodes.end(),
                            [](const QPoint &a, const QPoint &b) { return a.x() == b.x(); }),
                nodes.end());
    return nodes.size() >= 2 ? nodes : identityNodes();
}

} // namespace

CELCurveParams::CELCurveParams()
    : CEffectLayerParams(EL_Curve, true)
{
    resetMembers();
}

void CELCurveParams::resetMembers()
{
    channelCount = MaxChannels;
    natural = false;
    points.clear();
    for (int i = 0; i < MaxChannels; ++i)
        points.append(identityNodes());
}

void CELCurveParams::readMembers(const QJsonObject &obj)
{
    channelCount = readInt(obj, QStringLiteral("channel_count"), MaxChannels, 0, MaxChannels);
    natural = readBool(obj, kNaturalKey, natural);
    for (int i = 0; i < MaxChannels; ++i) {
        // A channel without a key keeps the nodes it has, while a key with unusable content gives
        // the identity line.
        if (obj.contains(pointsKey(i)))
            points[i] = readNodes(obj.value(pointsKey(i)));
    }
}

void CELCurveParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("channel_count"), channelCount);
    // Written only when set, so that the text of the editor's own curves stays as it was.
    if (natural)
        obj.insert(kNaturalKey, natural);
    else
        obj.remove(kNaturalKey);
    // Writes all MaxChannels lists whatever channelCount says; a list missing from points is
    // written as the identity line.
    for (int i = 0; i < MaxChannels; ++i) {
        QJsonArray arr;
        for (const QPoint &p : points.value(i, identityNodes()))
            arr.append(QJsonArray{p.x(), p.y()});
        obj.insert(pointsKey(i), arr);
    }
}
