#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace PictureCompare {

// Empty when every pixel lies within tolerance in each channel, alpha included; otherwise
// where the first one that does not is. Pixels clear in both have no colour to compare.
inline QString worstDifference(const QImage &ours, const QImage &theirs, int tolerance)
{
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = theirs.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const bool clear = qAlpha(p) == 0 && qAlpha(q) == 0;
            const int worst = qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                                   qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))));
            if (!clear && worst > tolerance)
                return QStringLiteral("at %1,%2: %3 against %4").arg(x).arg(y).arg(p, 8, 16).arg(q, 8, 16);
        }
    return QString();
}

} // namespace PictureCompare
