/*
 * Queues AI generation requests for the current page and passes them on from a worker thread.
 * addTask saves a snapshot of the page, builds the request map and wakes the worker; run keeps
 * only the newest queued task and emits it as a signal, without waiting for its result. Queue,
 * wake count, stop flag and the counts of snapshots in use are shared under m_queueMutex. In auto
 * mode a timer asks for a new task once the canvas has changed. Stopping ends the worker and
 * empties the queue, and the next start opens a new session.
 */
#include "CAITaskScheduler.h"

#include "CAIGCController.h"
#include "CAITask.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>
#include <QTimerEvent>

#include "CJsonUtil.h"

namespace {

const QString TaskHistoryRoles = QStringLiteral(
    "uuid,displayName,prompt,style,pageThumbnailFilePath,resultThumbnailFilePath,resultImageFilePath,"
    "resultImageFilePathPro,status,seed,taskRequestType,resultImageFilePathFine");
constexpr int SnapshotLimit = 768;
constexpr int FineLimit = 896;
constexpr int ManualOutputLimit = 2000;
constexpr int DefaultFineMinimum = 75;
constexpr int DefaultFineMaximum = 85;
constexpr int TextOnlyDenoising = 100;
constexpr float FineDenoisingDivisor = 99.0f;

// Counters shared by every scheduler of the process, changed under a queue mutex.
qulonglong taskSessionCounter = 0;
qulonglong taskIdCounter = 0;

// The names become folders in taskFolderPath, so a separator or a dot name would lead out of the
// intended folder. An empty name passes and is left to the caller.
bool isPlainName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String("..")
           && name != QLatin1String(".");
}

} // namespace

// Factor from the setting's seconds to milliseconds. It is shared by all schedulers and read when
// a timer starts, so a change does not touch a running timer.
int CAITaskScheduler::autoTimerMsPerSecond = 1000;

CAITaskScheduler::CAITaskScheduler(QObject *parent)
    : QThread(parent), m_historyModel(std::make_unique<CObjectListModel>())
{
    m_historyModel->initRoles(TaskHistoryRoles);
    m_useLocalService = CVDAppSetting::GetInstance()->isEnableVorezLM();
    // Looks the controller up at each call and drops the request when there is none.
    m_extrasSender = [](const QVariantMap &request) {
        if (CAIGCController *controller = CVDAppInstance::GetInstance()->getAIGCController())
            controller->doAIGCExtrasImg(request);
    };
}

// The worker must have ended before the queue is freed. Tasks added while the scheduler was not
// running are still in the queue and are deleted here.
CAITaskScheduler::~CAITaskScheduler()
{
    if (isRunning())
        stopScheduler();
    QMutexLocker lock(&m_queueMutex);
    qDeleteAll(m_taskQueue);
    m_taskQueue.clear();
}

qulonglong CAITaskScheduler::currentSessionId()
{
    return taskSessionCounter;
}

int CAITaskScheduler::generatingCount() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_generatingCount;
}

int CAITaskScheduler::queuedTaskCount() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_taskQueue.size();
}

bool CAITaskScheduler::isAutoModeObservingCanvas() const
{
    return isInAutoMode() && isRunning() && !m_autoModePaused;
}

bool CAITaskScheduler::isAutoModeGeneratingContent() const
{
    return isInAutoMode() && generatingCount() > 0;
}

bool CAITaskScheduler::isUsingRealTimeUpdatePolicy() const
{
    return isInAutoMode() && m_setting.autoSchedulerPolicy() == CAITaskSchedulerSetting::RealTimeUpdate;
}

// ---- The worker ------------------------------------------------------------------------------

void CAITaskScheduler::wakeWorkerLocked()
{
    // Counted, so that a wake given while the worker hands on a task is not lost.
    ++m_pendingWakes;
    m_queueCondition.wakeOne();
}

// Call with m_queueMutex held. Of the tasks 1, 2 and 3 it deletes 1 and 2 and leaves 3. The
// snapshot paths are handed back because discardSnapshots locks the mutex itself and so has to run
// after it is released.
void CAITaskScheduler::dropOlderTasksLocked(QStringList *droppedSnapshots)
{
    while (m_taskQueue.size() > 1) {
        CAITask *task = m_taskQueue.takeFirst();
        droppedSnapshots->append(task->requestData().value(QStringLiteral("filePath")).toString());
        delete task;
    }
}

// Each pass waits for a wake, takes the newest task and emits it with the mutex released, so that
// a receiver can call back into the scheduler.
void CAITaskScheduler::run()
{
    for (;;) {
        QStringList dropped;
        CAITask *task = nullptr;
        {
            QMutexLocker lock(&m_queueMutex);
            // Tested in a loop because a condition variable may also wake without a reason.
            while (!m_stopRequested && m_pendingWakes == 0)
                m_queueCondition.wait(&m_queueMutex);
            if (m_stopRequested)
                break;
            // Each added task gives a wake, but one pass empties the queue. After three quick
            // additions the first pass emits the third task, and the next two find nothing and go
            // round again.
            --m_pendingWakes;
            if (!m_taskQueue.isEmpty()) {
                dropOlderTasksLocked(&dropped);
                task = m_taskQueue.takeFirst();
            }
            // Counted under the same lock that takes the task from the queue. discardSnapshots
            // therefore sees the file either as queued or as in flight, with no gap in between.
            if (task)
                ++m_snapshotsInFlight[task->requestData().value(QStringLiteral("filePath")).toString()];
        }
        // The thread object lives in the thread that created it, so the queued call removes the
        // files there and not in the worker.
        if (!dropped.isEmpty())
            QMetaObject::invokeMethod(this, [this, dropped] { discardSnapshots(dropped); }, Qt::QueuedConnection);
        if (!task)
            continue;
        writeLog(QStringLiteral("AIGC task: %1 for session: %2 is being processing!")
                     .arg(task->taskId())
                     .arg(task->taskSessionId()));
        {
            QMutexLocker lock(&m_queueMutex);
            ++m_generatingCount;
        }
        emit notifyBeginAIGeneratingContent();
        const int type = task->taskRequestType();
        // As unsigned, a negative type becomes a huge number, so this one comparison admits 0 to
        // PreviewRequest and sends the rest to notifyProcessTask.
        if (m_useLocalService && unsigned(type) <= unsigned(PreviewRequest))
            emit notifyProcessTaskLocal(type, task->requestData());
        else
            emit notifyProcessTask(type, task->requestData());
        // Queued receivers have their own copy of the map and direct ones have returned, so the
        // task is no longer needed.
        delete task;
    }
}

// Removes snapshot files that nothing refers to any more. A file stays if a task with the same
// path is in flight or queued, or if a history record in its folder names it as page thumbnail.
void CAITaskScheduler::discardSnapshots(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        {
            // The same canvas gives the same snapshot name: keep it while anything uses it.
            QMutexLocker lock(&m_queueMutex);
            if (m_snapshotsInFlight.value(path) > 0)
                continue;
            bool queued = false;
            for (const CAITask *task : qAsConst(m_taskQueue))
                queued = queued || task->requestData().value(QStringLiteral("filePath")).toString() == path;
            if (queued)
                continue;
        }
        bool recorded = false;
        const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
        for (const QVariant &record : readHistory(folder))
            recorded = recorded || record.toMap().value(QStringLiteral("pageThumbnailFilePath")).toString() == path;
        if (!recorded)
            QFile::remove(path);
    }
}

// ---- Start, stop, pause ----------------------------------------------------------------------

void CAITaskScheduler::startLocked()
{
    if (isRunning())
        return;
    {
        QMutexLocker lock(&m_queueMutex);
        // Tasks are numbered from 1 within each session, as addTask raises the counter before
        // using it.
        ++taskSessionCounter;
        taskIdCounter = 0;
        // stopScheduler leaves this flag set, and the new worker would end at once.
        m_stopRequested = false;
        m_pendingWakes = 0;
    }
    start(QThread::LowPriority);
    if (isInAutoMode())
        startAutoSchedulerTimer();
    emit notifySchedulerStarted();
}

void CAITaskScheduler::startScheduler()
{
    writeLog(QStringLiteral("---startScheduler---"));
    startLocked();
}

void CAITaskScheduler::restartScheduler()
{
    stopScheduler();
    writeLog(QStringLiteral("---startScheduler---"));
    startLocked();
}

// Ends the worker, then deletes what is still queued. A task already being passed on is completed
// first, because the worker looks at the flag only between tasks.
void CAITaskScheduler::stopScheduler()
{
    writeLog(QStringLiteral("---stopScheduler---"));
    if (!isRunning())
        return;
    if (m_autoTimerId > 0)
        stopAutoSchedulerTimer();
    {
        QMutexLocker lock(&m_queueMutex);
        m_stopRequested = true;
        m_autoModePaused = false;
        m_queueCondition.wakeAll();
    }
    // Must stay outside the lock: the worker needs the mutex to see the stop flag, and both
    // threads would wait forever.
    wait();
    QStringList dropped;
    {
        QMutexLocker lock(&m_queueMutex);
        for (CAITask *task : qAsConst(m_taskQueue)) {
            dropped << task->requestData().value(QStringLiteral("filePath")).toString();
            delete task;
        }
        m_taskQueue.clear();
    }
    discardSnapshots(dropped);
    emit notifySchedulerStopped();
}

// Pass false for needMutexLocker when the caller already holds m_queueMutex. Pausing stops the
// timer but not the worker, which still passes on tasks that are queued.
void CAITaskScheduler::pauseScheduler(bool needMutexLocker)
{
    writeLog(QStringLiteral("---pauseScheduler---, isInAutoMode:%1").arg(isInAutoMode() ? "true" : "false"));
    if (!isInAutoMode())
        return;
    if (needMutexLocker)
        m_queueMutex.lock();
    if (m_autoTimerId > 0)
        stopAutoSchedulerTimer();
    m_autoModePaused = true;
    if (needMutexLocker)
        m_queueMutex.unlock();
    emit notifyAutoModePaused();
}

void CAITaskScheduler::resumeScheduler()
{
    writeLog(QStringLiteral("---resumeScheduler---, isInAutoMode:%1").arg(isInAutoMode() ? "true" : "false"));
    if (!isInAutoMode())
        return;
    QStringList dropped;
    {
        QMutexLocker lock(&m_queueMutex);
        startAutoSchedulerTimer();
        m_autoModePaused = false;
        // Of the tasks that piled up just the newest is worth doing; the snapshots of the others
        // are given up.
        if (!m_taskQueue.isEmpty()) {
            dropOlderTasksLocked(&dropped);
            wakeWorkerLocked();
        }
    }
    discardSnapshots(dropped);
    emit notifyAutoModeResume();
}

void CAITaskScheduler::startAutoSchedulerTimer()
{
    // An id of 0 means that no timer runs. Without this test a second start would overwrite the
    // id, and the first timer could not be stopped any more.
    if (m_autoTimerId != 0)
        return;
    const int interval = m_setting.timerInterval() * autoTimerMsPerSecond;
    writeLog(QStringLiteral("---startAutoSchedulerTimer---, timerInterval:%1").arg(interval));
    m_autoTimerId = startTimer(interval, Qt::CoarseTimer);
}

void CAITaskScheduler::stopAutoSchedulerTimer()
{
    if (m_autoTimerId < 1)
        return;
    writeLog(QStringLiteral("---stopAutoSchedulerTimer---"));
    killTimer(m_autoTimerId);
    m_autoTimerId = 0;
}

void CAITaskScheduler::timerEvent(QTimerEvent *event)
{
    // A tick with no change on the canvas adds no task, so an idle page is not generated again.
    if (event->timerId() != m_autoTimerId || !m_canvasChanged)
        return;
    emit notifyAddTaskForTimeIntervalUpdate();
    QMutexLocker lock(&m_canvasChangedMutex);
    m_canvasChanged = false;
}

void CAITaskScheduler::onUndoRedoStatusChanged(int)
{
    QMutexLocker lock(&m_canvasChangedMutex);
    m_canvasChanged = true;
}

// ---- Requests -----------------------------------------------------------------------------

QString CAITaskScheduler::taskFolderPath(const QString &docGUID, const QString &pageGUID)
{
    // An empty path tells the caller that the names cannot be used. The page name may be empty,
    // which gives the folder of the document.
    if (docGUID.isEmpty() || !isPlainName(docGUID) || !isPlainName(pageGUID))
        return QString();
    QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/docPageThumbnailForAIGC/")
                     + docGUID + QLatin1Char('/');
    if (!pageGUID.isEmpty())
        folder += pageGUID + QLatin1Char('/');
    if (!QFileInfo::exists(folder))
        writeLog(QDir().mkpath(folder) ? QStringLiteral("Create folder success") : QStringLiteral("Create folder fail"));
    return folder;
}

QVariantMap CAITaskScheduler::getCanvasSnapShotForAIGC(int requestType, bool bHighQuality)
{
    return getCanvasSnapShotForAIGC(nullptr, requestType, bHighQuality);
}

// Saves the current page as a JPEG and returns its ids and path, or an empty map when any step
// fails. pCanvasSize receives the full page size and not the reduced one, because addTask derives
// the output size from it.
QVariantMap CAITaskScheduler::getCanvasSnapShotForAIGC(QSize *pCanvasSize, int requestType, bool bHighQuality)
{
    IDocument *document = GetCurrentDocument();
    IVdPage *page = document ? document->getCurrentPage() : nullptr;
    if (!page)
        return {};
    const QSize pageSize = page->getPageSize().toSize();
    const int longest = qMax(pageSize.width(), pageSize.height());
    const int limit = requestType == FineRequest ? FineLimit : SnapshotLimit;
    QSize size = pageSize;
    if (longest > limit) {
        // A page of 3000 x 2000 with the limit 768 gives the factor 0.256 and a snapshot of 768 x
        // 512.
        const double factor = double(limit) / longest;
        size = QSize(qRound(pageSize.width() * factor), qRound(pageSize.height() * factor));
    }
    // Also catches a very thin page whose short side was rounded down to 0, such as 4000 x 1.
    if (size.isEmpty())
        return {};
    const QImage image = page->renderPageImage(size, bHighQuality);
    const QString folder = taskFolderPath(document->getDocGuid(), page->getPageGuid());
    if (image.isNull() || folder.isEmpty())
        return {};
    // resultPathFor looks for this prefix when it names the result of the local service.
    const QString path =
        folder + QStringLiteral("canvasSnapShot_") + GetJsonUtil()->nameFromImage(image) + QStringLiteral("_o.jpg");
    if (!image.save(path, "JPG"))
        return {};
    if (pCanvasSize)
        *pCanvasSize = pageSize;
    return {{QStringLiteral("docGUID"), document->getDocGuid()},
            {QStringLiteral("pageGUID"), page->getPageGuid()},
            {QStringLiteral("filePath"), path}};
}

// Sets the longer side to the limit and cuts the other down to a whole number, where the snapshot
// rounds. For 3000 x 1999 and the limit 768 the output is 768 x 511, while the snapshot is 768 x
// 512. Sizes within the limit, or without area, come back unchanged.
QSize CAITaskScheduler::outputSize(const QSize &pageSize, int limit)
{
    int width = pageSize.width();
    int height = pageSize.height();
    if (qMax(width, height) <= limit || width <= 0 || height <= 0)
        return pageSize;
    if (width >= height) {
        height = int(double(height) * limit / width);
        width = limit;
    } else {
        width = int(double(width) * limit / height);
        height = limit;
    }
    return QSize(width, height);
}

// Maps the strength linearly into the range and drops the fraction. With 75 to 85, a strength of
// 50 gives 75 + 10 * 50 / 99, about 80.05, so 80. A strength of 100 gives 85.1, so 85; qBound
// holds larger values at the maximum.
int CAITaskScheduler::fineModeDenoising(int effective, int minimum, int maximum)
{
    const double value = minimum + (maximum - minimum) * double(float(effective) / FineDenoisingDivisor);
    return qBound(minimum, int(value), maximum);
}

// Returns false, with nothing queued, when no snapshot could be made. It does not look at whether
// the worker runs.
bool CAITaskScheduler::addTask(int requestType, const QString &prompt, const QString &style, int denoising)
{
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    int effective = denoising;
    // An empty page offers no picture to start from, so the prompt alone decides and the caller's
    // strength is replaced.
    if (!prompt.isEmpty() && pad && pad->isEmptyCurrentFocusEditingPage())
        effective = TextOnlyDenoising;

    // Held from saving the snapshot until the task is queued. Otherwise discardSnapshots could
    // remove the file in between, when an older task with the same picture is dropped.
    QMutexLocker lock(&m_queueMutex);
    QSize canvasSize;
    QVariantMap request = getCanvasSnapShotForAIGC(&canvasSize, requestType, true);
    const QString path = request.value(QStringLiteral("filePath")).toString();
    if (path.isEmpty())
        return false;
    writeLog(QStringLiteral("CAITaskScheduler::addTask has get canvas snapshot: %1, and szCanvas %2, %3")
                 .arg(path)
                 .arg(canvasSize.width())
                 .arg(canvasSize.height()));
    request.insert(QStringLiteral("prompt"), prompt);
    request.insert(QStringLiteral("style"), style);
    if (requestType == FineRequest) {
        int minimum = DefaultFineMinimum;
        int maximum = DefaultFineMaximum;
        if (CAIGCController *controller = CVDAppInstance::GetInstance()->getAIGCController()) {
            minimum = controller->getFineModeDenoisingMinValue();
            maximum = controller->getFineModeDenoisingMaxValue();
        }
        request.insert(QStringLiteral("denoising"), fineModeDenoising(effective, minimum, maximum));
    } else {
        request.insert(QStringLiteral("denoising"), effective);
    }
    // The same path under a second key: the local service reads imgfile, while the bookkeeping of
    // snapshots here goes by filePath.
    request.insert(QStringLiteral("imgfile"), path);
    request.insert(QStringLiteral("seed"), m_setting.getSeedKey());
    if (requestType == PreviewRequest || requestType == FineRequest)
        request.insert(QStringLiteral("optimization"), m_setting.isDsEnhanceEnable() ? 1 : 0);
    const int limit =
        requestType == ManualRequest ? ManualOutputLimit : (requestType == FineRequest ? FineLimit : SnapshotLimit);
    const QSize output = outputSize(canvasSize, limit);
    writeLog(QStringLiteral("assign AIGC output image size: %1, %2").arg(output.width()).arg(output.height()));
    request.insert(QStringLiteral("width"), output.width());
    request.insert(QStringLiteral("height"), output.height());
    ++taskIdCounter;
    auto *task = new CAITask(taskSessionCounter, taskIdCounter, requestType, request);
    m_taskQueue.append(task);
    // The task can still be read after it was queued, because the worker cannot take and delete it
    // before the lock is released.
    writeLog(QStringLiteral("AIGC task: %1 for session: %2 has been added to task queue!")
                 .arg(task->taskId())
                 .arg(task->taskSessionId()));
    wakeWorkerLocked();
    return true;
}
