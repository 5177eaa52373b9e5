#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace PictureCompare {

enum class Channels { WithAlpha, ColourOnly };

// Every channel within tolerance. With alpha, pixels clear in both have no colour to compare.
inline bool near(QRgb a, QRgb b, int tolerance, Channels channels = Channels::WithAlpha)
{
    const bool withAlpha = channels == Channels::WithAlpha;
    if (withAlpha && qAlpha(a) == 0 && qAlpha(b) == 0)
        return true;
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance && (!withAlpha || qAbs(qAlpha(a) - qAlpha(b)) <= tolerance);
}

// Empty when every pixel is near its twin; otherwise where the first one that is not is.
inline QString worstDifference(const QImage &ours, const QImage &theirs, int tolerance,
                               Channels channels = Channels::WithAlpha)
{
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = theirs.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size())
        return QStringLiteral("sizes differ: %1x%2 against %3x%4")
            .arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (!near(p, q, tolerance, channels))
                return QStringLiteral("at %1,%2: %3 against %4").arg(x).arg(y).arg(p, 8, 16).arg(q, 8, 16);
        }
    return QString();
}

} // namespace PictureCompare
