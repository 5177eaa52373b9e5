/*
 * Remembers reported operations until the process ends, under a lock that keeps two threads from
 * logging the same one twice.
 */
#include "PlatformLog.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

void platformUnavailable(const char *op)
{
    static QMutex mutex;
    static QSet<QByteArray> reported;
    QMutexLocker lock(&mutex);
    if (reported.contains(op))
        return;
    reported.insert(op);
    qInfo("platform: %s not available on Linux", op);
}
