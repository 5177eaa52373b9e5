// The worker, its queues, starting, stopping and switching the current material type.
#include "CPeMaterialManage.h"

#include "CNetworkUtility.h"
#include "CPeMaterialTaskItem.h"
#include "CVDAppSetting.h"
#include "Log.h"

#include <QDateTime>
#include <QMutexLocker>

// Runs a background worker that loads cached material documents, writes changed ones back and
// passes queued work on, while callers append that work to queues. Each queue has its own mutex,
// and wakeWorker starts the thread or cuts its wait short, after which workerPass goes through the
// queues. Signals raised by the worker reach this object's slots as queued calls, because the
// object lives on the GUI thread. stopManage clears the running flag, wakes the worker and waits
// until run has finished its last saves; the destructor does this before it takes the members
// apart.
CPeMaterialManage::CPeMaterialManage()
    : clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    cacheRoot = CVDAppSetting::GetInstance()->getAppDataPath(false);
    // Folder names are appended straight to this root, so it has to end in a slash. An empty path
    // stays empty, because a lone slash would mean the root of the file system.
    if (!cacheRoot.isEmpty() && !cacheRoot.endsWith(QLatin1Char('/')))
        cacheRoot += QLatin1Char('/');
    ownConnections << connect(this, &CPeMaterialManage::notifyCheckUpdate, this,
                              &CPeMaterialManage::onNotifyCheckUpdate)
                   << connect(this, &CPeMaterialManage::sendMessageList, this, &CPeMaterialManage::onSendMessageList)
                   << connect(this, &CPeMaterialManage::notifyNetworkReply, this,
                              &CPeMaterialManage::onNotifyNetworkReply);
    initNetwork();
}

// The worker uses the queues and the pending tasks, so it has to end before anything here is
// released.
CPeMaterialManage::~CPeMaterialManage()
{
    if (running || isRunning())
        stopManage();
    // Cut before the network object goes, so that nothing it emits while being destroyed reaches
    // this object.
    for (const QMetaObject::Connection &c : qAsConst(networkConnections))
        disconnect(c);
    network.reset();
    for (const QMetaObject::Connection &c : qAsConst(ownConnections))
        disconnect(c);
    qDeleteAll(pendingTasks);
}

void CPeMaterialManage::setDownloader(FileDownloadControllerInterface *downloader_)
{
    downloader = downloader_;
}

void CPeMaterialManage::setClock(Clock clock_)
{
    clock = std::move(clock_);
}

qint64 CPeMaterialManage::now() const
{
    return clock();
}

bool CPeMaterialManage::onlineWithToken() const
{
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    return setting->isOnlineMode() && !setting->getUserToken().isEmpty();
}

// Call it after the work is queued. A wake that falls in the middle of a pass is not kept, but the
// timed wait in workerPass ends by itself, so the work is delayed rather than lost.
void CPeMaterialManage::wakeWorker()
{
    if (!isRunning()) {
        // Set before the start, so that a stop that comes before run() is not overwritten.
        running = true;
        stopped = false;
        start(QThread::InheritPriority);
    } else {
        wakeCondition.wakeOne();
    }
}

void CPeMaterialManage::run()
{
    writeLog(QStringLiteral("CPeMaterialManage::run() begin"));
    const QString first = QStringLiteral("1");
    loadMaterialCache(QStringLiteral("new_create"), first);
    loadMaterialCache(QStringLiteral("text_material"), first);
    loadMaterialCache(QStringLiteral("picture_material"), first);
    // Works from the list file itself, since the documents read above reach the map by queued
    // calls that may not have run yet.
    loadPictureMaterialCache(QStringLiteral("picture_material"));
    while (running)
        workerPass();
    // A stop that came before the loop, or during the last pass, still leaves no save behind.
    writeQueuedSaves();
    writeLog(QStringLiteral("CPeMaterialManage::run() end"));
    stopSemaphore.release();
    writeLog(QStringLiteral("CPeMaterialManage::run() end2"));
}

void CPeMaterialManage::workerPass()
{
    wakeMutex.lock();
    wakeCondition.wait(&wakeMutex, passIntervalMs);
    wakeMutex.unlock();
    if (running) {
        QString type;
        {
            // One check is taken per pass, so several queued types spread over as many passes.
            QMutexLocker lock(&checkMutex);
            if (!checkQueue.isEmpty())
                type = checkQueue.takeFirst();
        }
        if (!type.isEmpty())
            emit notifyCheckUpdate(type);
    }
    // Also in the pass after a stop request, so that no queued save is lost.
    writeQueuedSaves();
    dispatchRequestMessage();
    for (;;) {
        QJsonValue request;
        {
            // The lock covers the take alone, so other threads can queue more while a download is
            // being started.
            QMutexLocker lock(&smallPhotoMutex);
            if (smallPhotoQueue.isEmpty())
                break;
            request = smallPhotoQueue.takeAt(0);
        }
        downloadSmallPhoto(request);
    }
    for (;;) {
        MaterialReportMessage message;
        {
            QMutexLocker lock(&messageMutex);
            if (messageQueue.isEmpty())
                break;
            message = messageQueue.takeFirst();
        }
        sendMessage(message);
    }
    removeExpiredTasks();
}

void CPeMaterialManage::writeQueuedSaves()
{
    {
        QMutexLocker lock(&dirtyMutex);
        dirty = false;
    }
    // The queue is drained whatever the flag said: a record queued between the flag and
    // the append would otherwise wait for the next save.
    for (;;) {
        MaterialSaveRequest request;
        {
            // Requests are written oldest first, so when one key was queued twice its file ends up
            // with the newer document.
            QMutexLocker lock(&saveMutex);
            if (saveQueue.isEmpty())
                break;
            request = saveQueue.takeFirst();
        }
        saveMaterialCache(request.key, request.document);
    }
}

// Sends the newest paging request and drops the older ones: with requests starting at 0, 20 and 40
// queued between two passes, the one for 40 goes out. Offline the queue is left as it is until a
// pass finds online mode.
void CPeMaterialManage::dispatchRequestMessage()
{
    if (!CVDAppSetting::GetInstance()->isOnlineMode())
        return;
    QMutexLocker lock(&requestMutex);
    if (requestQueue.isEmpty())
        return;
    const MaterialRequestMessage newest = requestQueue.first();
    requestQueue.clear();
    emit sendMessageList(newest);
}

void CPeMaterialManage::stopManage()
{
    // Stopped once at quitting: the release that follows has nothing to stop.
    if (stopped)
        return;
    stopped = true;
    writeLog(QStringLiteral("CPeMaterialManage::stopManage() enter"));
    {
        QMutexLocker lock(&runMutex);
        running = false;
    }
    // Without a wake the worker sleeps out its pass before it sees the stop, and quitting waits.
    {
        QMutexLocker lock(&wakeMutex);
        wakeCondition.wakeOne();
    }
    writeLog(QStringLiteral("CPeMaterialManage::stopManage() wait"));
    // The worker releases its unit after the final saves, so the acquire holds the caller until
    // they are done.
    if (isRunning())
        stopSemaphore.acquire();
    else
        stopSemaphore.tryAcquire(); // a worker that ended on its own left its unit
    // run still logs after the release, so the thread itself has to be waited for as well.
    wait();
    writeLog(QStringLiteral("CPeMaterialManage::stopManage() leave"));
}

void CPeMaterialManage::switchManage(const QString &materialType)
{
    if (materialType == currentMaterialType)
        return;
    currentMaterialType = materialType;
    if (!hasMaterialCache(materialType)) {
        onNotifyCheckUpdate(materialType);
        return;
    }
    publishTopModel(materialType);
    {
        QMutexLocker lock(&lastCheckMutex);
        const auto last = lastCheckTimes.constFind(materialType);
        // With RenewAfterMs at 1800000, a check made at 1000000 still counts at 2799999 and is
        // renewed from 2800000 on.
        if (last != lastCheckTimes.constEnd() && now() - last.value() < RenewAfterMs) {
            writeLog(QStringLiteral("CPeMaterialManage::switchManage() ") + materialType +
                     QStringLiteral(" not timeout "));
            return;
        }
    }
    {
        QMutexLocker lock(&checkMutex);
        // Goes in front, because a pass takes one type and the one just opened should not wait
        // behind the others.
        checkQueue.prepend(materialType);
    }
    wakeWorker();
}

// Call it on the GUI thread, as the document map has no lock. The worker gets the document through
// the save queue and need not read the map for it.
void CPeMaterialManage::updateMaterialCache(const QString &key, const QJsonObject &document)
{
    documents.insert(key, document);
    {
        QMutexLocker lock(&dirtyMutex);
        dirty = true;
    }
    {
        QMutexLocker lock(&saveMutex);
        saveQueue.append({key, document});
    }
    wakeWorker();
}

void CPeMaterialManage::addMessage(const QString &materialType, const QString &msgType, const QString &id,
                                   const QString &extra, int value)
{
    {
        QMutexLocker lock(&messageMutex);
        messageQueue.append({materialType, msgType, id, extra, value});
    }
    wakeWorker();
}

void CPeMaterialManage::requestMoreMaterialItems(const QString &materialType, int, int, int index, int startSeq,
                                                 int reqCount)
{
    // The class, category and search key on screen, not the caller's.
    const MaterialRequestMessage request{{QStringLiteral("materialType"), materialType},
                                         {QStringLiteral("classId"), currentClassId},
                                         {QStringLiteral("catagoryId"), currentCatagoryId},
                                         {QStringLiteral("index"), index},
                                         {QStringLiteral("searchKey"), searchKey},
                                         {QStringLiteral("startSeq"), startSeq},
                                         {QStringLiteral("reqCount"), reqCount}};
    QMutexLocker lock(&requestMutex);
    // The newest request stands first, where dispatchRequestMessage looks for it. No wake is sent,
    // so requests made in quick succession collapse into one at the next pass.
    requestQueue.prepend(request);
}
