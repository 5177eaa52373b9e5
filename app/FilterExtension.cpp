/*
 * Takes the extensions from between the filter's parentheses and compares them, ignoring case,
 * with the file name's last one.
 */
#include "FilterExtension.h"

#include <QStringList>

QString applyFilterExtension(const QString &path, const QString &selectedFilter)
{
    if (path.isEmpty())
        return path;
    const int open = selectedFilter.indexOf(QLatin1Char('('));
    const int close = open < 0 ? -1 : selectedFilter.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0)
        return path;
    QString patterns = selectedFilter.mid(open + 1, close - open - 1).trimmed();
    // "*.png *.jpg" becomes ".png .jpg", while a bare "*" leaves nothing and the path stays as it
    // is.
    patterns.remove(QLatin1Char('*'));
    const QStringList extensions = patterns.split(QLatin1Char(' '));
    QString first;
    for (const QString &extension : extensions) {
        if (!extension.isEmpty()) {
            first = extensions.first();
            break;
        }
    }
    if (first.isEmpty())
        return path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString fileName = path.mid(slash + 1);
    // Searched in the file name alone, so the dot in "/a.b/file" does not count as an extension.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return path + first;
    const QString extension = fileName.mid(dot);
    for (const QString &candidate : extensions) {
        if (candidate.compare(extension, Qt::CaseInsensitive) == 0)
            return path;
    }
    // For "/d/x.txt", slash is 2 and dot is 1, so the first four characters, "/d/x", are kept.
    return path.left(slash + 1 + dot) + first;
}
