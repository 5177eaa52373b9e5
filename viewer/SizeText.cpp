/*
 * Formats a byte count in bytes, KB, MB or GB.
 */
#include "SizeText.h"

namespace {
constexpr double kKiB = 1024.0;
constexpr double kMiB = 1048576.0;
constexpr double kGiB = 1073741824.0;
} // namespace

QString sizeText(qint64 bytes)
{
    const double x = double(bytes);
    if (x <= kKiB)
        return QStringLiteral("%1 B").arg(bytes);
    // The bounds are inclusive: 1536 bytes give "1.50 KB", and 1048576 bytes still give "1024.00
    // KB".
    if (x <= kMiB)
        return QStringLiteral("%1 KB").arg(x / kKiB, 0, 'f', 2);
    if (x <= kGiB)
        return QStringLiteral("%1 MB").arg(x / kMiB, 0, 'f', 2);
    return QStringLiteral("%1 GB").arg(x / kGiB, 0, 'f', 2);
}
