/*
 * Turns a record's byte counts into percentage text, rounding down: 999 of 1000 bytes gives 99.9
 * and reads "99%", not "100%".
 */
#include "CSendFileItem.h"

QString CSendFileItem::percentText() const
{
    constexpr quint64 Hundred = 100;
    quint64 percent = 0;
    if (bytesTotal == 0)
        percent = 0;
    else if (bytesDone >= bytesTotal)
        percent = Hundred;
    else // in 128 bits: bytesDone * 100 may not fit in 64
        percent = quint64(static_cast<unsigned __int128>(bytesDone) * Hundred / bytesTotal);
    return QStringLiteral("%1%").arg(qMin(percent, Hundred));
}
