#include "NetworkAccess.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>

QNetworkAccessManager *NetworkAccess::manager()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // Gone with the application, never after it; made again for a later one.
        static QPointer<QNetworkAccessManager> main;
        if (!main)
            main = new QNetworkAccessManager(app);
        return main;
    }
    static QThreadStorage<QNetworkAccessManager *> perThread;
    if (!perThread.hasLocalData())
        perThread.setLocalData(new QNetworkAccessManager);
    return perThread.localData();
}
