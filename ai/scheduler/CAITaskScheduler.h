#pragma once

#include "CAITaskSchedulerSetting.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CAITask;
class CObjectListModel;

// Live generation from the canvas: queues requests made from the current page and hands
// them on one at a time, only the newest waiting one at each wake-up, to whoever sends them
// (the editing page's controller). Auto mode reports canvas changes on a timer so that the
// tool bars can ask for a fresh preview. The scheduler also keeps the pictures that came
// back, per page, in a task folder with its history file, and runs what the user does
// with one of them (insert, save, share, enlarge).
class CAITaskScheduler : public QThread
{
    Q_OBJECT

public:
    enum AITaskHistoryItemsStatus {
        HistoryPreviewImageFailedStatus = 0,
        HistoryPreviewImageLoadingStatus = 1,
        HistoryPreviewImageSuccessStatus = 2,
        HistoryLargeImageFailedStatus = 3,
        HistoryLargeImageLoadingStatus = 4,
        HistoryLargeImageSuccessStatus = 5,
        HistoryLargeImageFailedStatusPro = 6,
        HistoryLargeImageLoadingStatusPro = 7,
        HistoryLargeImageSuccessStatusPro = 8,
        HistoryFineImageFailedStatus = 9,
        HistoryFineImageLoadingStatus = 10,
        HistoryFineImageSuccessStatus = 11
    };
    Q_ENUM(AITaskHistoryItemsStatus)

    // Request kinds.
    static constexpr int ManualRequest = 0;
    static constexpr int PreviewRequest = 1;
    static constexpr int ExtrasRequest = 2;
    static constexpr int ExtrasProRequest = 3;
    static constexpr int FineRequest = 4;
    // The reply code of an expired login: handled even after stop.
    static constexpr int TokenExpiredCode = 12;
    static constexpr int HistoryLimit = 100;
    // Milliseconds per second of the auto timer's interval; tests lower it.
    static int autoTimerMsPerSecond;

    explicit CAITaskScheduler(QObject *parent = nullptr);
    ~CAITaskScheduler() override;

    CAITaskSchedulerSetting *setting() { return &m_setting; }

    Q_INVOKABLE void startScheduler();
    Q_INVOKABLE void pauseScheduler(bool needMutexLocker = true);
    Q_INVOKABLE void resumeScheduler();
    Q_INVOKABLE void stopScheduler();
    Q_INVOKABLE void restartScheduler();
    Q_INVOKABLE void startAutoSchedulerTimer();
    Q_INVOKABLE void stopAutoSchedulerTimer();
    Q_INVOKABLE bool isActive() const { return isRunning(); }
    Q_INVOKABLE bool isAutoModePaused() const { return m_autoModePaused; }
    Q_INVOKABLE bool isAutoModeObservingCanvas() const;
    Q_INVOKABLE bool isAutoModeGeneratingContent() const;
    Q_INVOKABLE bool isInManualMode() const { return m_setting.schedulerMode() == CAITaskSchedulerSetting::Manual; }
    Q_INVOKABLE bool isInAutoMode() const { return m_setting.schedulerMode() == CAITaskSchedulerSetting::Auto; }
    Q_INVOKABLE bool isUsingRealTimeUpdatePolicy() const;
    Q_INVOKABLE bool needImmediateAddTaskAfterAutoModeResume() const { return m_needImmediateAddTask; }
    Q_INVOKABLE void setNeedImmediateAddTaskAfterAutoModeResume(bool need) { m_needImmediateAddTask = need; }
    Q_INVOKABLE void doCurrentTaskUUID(const QString &taskUUID) { emit notifyCurrentTaskUUID(taskUUID); }

    QVariantMap getCanvasSnapShotForAIGC(QSize *pCanvasSize, int requestType, bool bHighQuality = true);
    Q_INVOKABLE QVariantMap getCanvasSnapShotForAIGC(int requestType, bool bHighQuality = true);
    Q_INVOKABLE bool addTask(int requestType, const QString &prompt, const QString &style, int denoising);
    Q_INVOKABLE void finishTask(int resultCode, const QVariantMap &result);
    Q_INVOKABLE CObjectListModel *getSuccessTaskHistoryList() const { return m_historyModel.get(); }
    Q_INVOKABLE QVariantMap getTaskInfoByUUID(const QString &uuid) const;
    Q_INVOKABLE bool refreshSuccessTaskHistoryList();
    Q_INVOKABLE void clearLocalCacheDataForDocument(const QString &docGUID);
    Q_INVOKABLE void fetchExtrasAIGCImage(const QString &taskUUID, const QString &postProcessAction = QStringLiteral("insert"),
                                          bool isTimely = false);
    Q_INVOKABLE void doResultAction(const QString &action, const QString &filePath, const QString &reqImageFilePath);

    int generatingCount() const;
    int queuedTaskCount() const;
    static qulonglong currentSessionId();

    // The task folder of a page (of the whole document when pageGUID is empty), created when
    // missing; empty for ids that are no plain names.
    static QString taskFolderPath(const QString &docGUID, const QString &pageGUID);
    static QString historyFileName() { return QStringLiteral("taskHistoryList.json"); }
    // The page's history; an unreadable or mistyped file reads as empty, records naming
    // files outside the folder are left out.
    static QVariantList readHistory(const QString &folder);
    // Rewrites the history as a whole; false when the file could not be replaced.
    static bool writeHistory(const QString &folder, const QVariantList &records);
    // Output size of a request for a page size and a longest-side limit.
    static QSize outputSize(const QSize &pageSize, int limit);
    // Denoising of a fine-mode request.
    static int fineModeDenoising(int effective, int minimum, int maximum);

    // Extras requests go to the AI generation controller; tests watch them through this.
    using ExtrasSender = std::function<void(const QVariantMap &request)>;
    void setExtrasSenderForTesting(ExtrasSender sender) { m_extrasSender = std::move(sender); }

public slots:
    void onUndoRedoStatusChanged(int index = -1);

signals:
    void notifyProcessTask(int requestType, const QVariantMap &requestData);
    void notifyProcessTaskLocal(int requestType, const QVariantMap &requestData);
    void notifyAddTaskForTimeIntervalUpdate();
    void notifyAutoModePaused();
    void notifyAutoModeResume();
    void notifySchedulerStarted();
    void notifySchedulerStopped();
    void notifyBeginAIGeneratingContent();
    void notifyEndAIGeneratingContent();
    void notifyResultImageFinished(const QString &resultImageFilePath);
    void notifyPaintPoster(const QVariantMap &param);
    // What the window does with a result: place it on the page, announce a saved copy,
    // follow a changed history. It connects them at start-up.
    void notifyInsertResult(const QString &filePath);
    void notifyResultSaved(const QString &filePath);
    void notifyHistoryChanged();
    // The share page (dialog) shows the copy of the result saved for it.
    void notifyShareResult(const QString &dialog, const QString &copy);
    void notifyAddTaskForUserAction();
    void notifyRelinquishAddTaskForUserAction();
    void notifyCurrentTaskUUID(const QString &taskUUID);
    void notifyCurrentTaskIndex(int nIndex);

protected:
    void run() override;
    void timerEvent(QTimerEvent *event) override;

private:
    using Deferred = std::vector<std::function<void()>>;

    void startLocked();
    void wakeWorkerLocked();
    // Drops every queued task but the newest; their snapshots are discarded.
    void dropOlderTasksLocked(QStringList *droppedSnapshots);
    void discardSnapshots(const QStringList &paths);
    void finishTaskLocked(int resultCode, const QVariantMap &result, Deferred *after);
    void sendExtras(const QVariantMap &request);

    QList<CAITask *> m_taskQueue;
    mutable QMutex m_queueMutex;
    QWaitCondition m_queueCondition;
    bool m_stopRequested = false;
    int m_pendingWakes = 0;
    int m_autoTimerId = 0;
    std::atomic<bool> m_autoModePaused{false};
    int m_generatingCount = 0;
    std::unique_ptr<CObjectListModel> m_historyModel;
    std::atomic<bool> m_canvasChanged{false};
    QMutex m_canvasChangedMutex;
    bool m_needImmediateAddTask = false;
    bool m_useLocalService = false;
    // Snapshots of requests handed on and not answered yet, with their count.
    QHash<QString, int> m_snapshotsInFlight;
    CAITaskSchedulerSetting m_setting;
    ExtrasSender m_extrasSender;
};
