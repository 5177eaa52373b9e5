#include "CStagedFeature.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QtDebug>

bool CStagedFeature::warnOnce(const QString &kind)
{
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker lock(&mutex);
    if (!reported.contains(kind)) {
        reported.insert(kind);
        qWarning().noquote() << "Not supported yet:" << kind;
    }
    return false;
}
