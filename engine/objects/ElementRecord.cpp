/*
 * Reads colors, a stroke width and a finished state out of a loosely keyed attribute map, and
 * joins them into a style string. The color and width lookups try several key names in order of
 * preference and report absence as an invalid color or -1, which lets styleOf leave that part out.
 */
#include "ElementRecord.h"

#include <QDataStream>

namespace ElementRecord {

namespace {
constexpr int kMaxWidth = 1000;

QColor firstColor(const QVariantMap &record, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QVariant v = record.value(QLatin1String(key));
        // Takes a stored QColor or its text form, such as "#ff0000"; a value that is neither lets
        // the next key try.
        const QColor c = v.canConvert<QColor>() && v.type() == QVariant::Color ? v.value<QColor>() : QColor(v.toString());
        if (v.isValid() && c.isValid())
            return c;
    }
    return QColor();
}
} // namespace

bool read(QDataStream &stream, QVariantMap &record)
{
    stream >> record;
    return stream.status() == QDataStream::Ok;
}

QColor color(const QVariantMap &record, int code)
{
    if (code == kStrokeCode)
        return firstColor(record, {"stroke_color", "pen_color", "color"});
    const QColor fill = firstColor(record, {"fill_color", "color"});
    if (fill.isValid())
        return fill;
    return firstColor(record.value(QStringLiteral("fillParams")).toMap(), {"fill_color"});
}

int strokeWidth(const QVariantMap &record)
{
    for (const char *key : {"stroke_width", "pen_width", "width"}) {
        bool ok = false;
        const int w = record.value(QLatin1String(key)).toInt(&ok);
        // A missing key clears ok, so 0 remains a real width, distinct from -1. A value of 1500 is
        // cut to 1000.
        if (ok)
            return qBound(0, w, kMaxWidth);
    }
    return -1;
}

bool isFinal(const QVariantMap &record)
{
    const QString action = record.value(QStringLiteral("action")).toString();
    return action.isEmpty() || action == QLatin1String("confirm");
}

QString styleOf(const QVariantMap &record, int code)
{
    QStringList parts;
    const QColor c = color(record, code);
    const QString what = code == kStrokeCode ? QStringLiteral("stroke") : QStringLiteral("fill");
    // Red with alpha 128 and width 3 gives "stroke:#ff0000;stroke-opacity:0.502;stroke-width:3"
    // for the stroke code.
    if (c.isValid()) {
        parts << QStringLiteral("%1:%2").arg(what, c.name(QColor::HexRgb));
        parts << QStringLiteral("%1-opacity:%2").arg(what).arg(c.alphaF(), 0, 'f', 3);
    }
    const int width = code == kStrokeCode ? strokeWidth(record) : -1;
    if (width >= 0)
        parts << QStringLiteral("stroke-width:%1").arg(width);
    return parts.join(QLatin1Char(';'));
}

} // namespace ElementRecord
