#pragma once

#include "MaterialRecords.h"
#include "NetworkAccess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QSizeF>
#include <QString>
#include <QThread>
#include <QVariantMap>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class CNetworkUtility;
class CPeMaterialTaskItem;
class FileDownloadControllerInterface;

// Holds every online material library (new-canvas presets, text materials, picture
// classes with their categories and items, masks) as JSON documents, keeps them in cache
// files and talks to the cloud service about them.
//
// The object and all of its slots live on the GUI thread; only the GUI thread touches
// the document map, the selection, the search result and the item index. The worker
// (run) loads and writes cache files, dispatches the newest paging request, starts
// preview downloads and sends reports; what it produces for the documents reaches the
// GUI thread by queued invoke.
class CPeMaterialManage : public QThread
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;
    // The primary screen in device-independent pixels and its device pixel ratio.
    struct ScreenMetrics {
        QSizeF size;
        qreal ratio = 1.0;
    };
    using ScreenSource = std::function<ScreenMetrics()>;
    // A report waits this long for the service before it counts as failed: a check's deadline.
    static constexpr int DefaultReportTimeoutMs = NetworkAccess::defaultLimits(NetworkAccess::Kind::Check).deadlineMs;
    // Positions a category selection asks for at once.
    static constexpr int DefaultPageCount = 20;
    // Pending page keys and update checks are renewed after this long.
    static constexpr qint64 RenewAfterMs = 30 * 60 * 1000;
    // The worker makes a pass at least this often.
    static constexpr int PassIntervalMs = 500;

    CPeMaterialManage();
    ~CPeMaterialManage() override;

    // ---- Worker and queues -----------------------------------------------------------------
    // Starts the worker, or wakes it when it runs.
    void startManage() { wakeWorker(); }
    void stopManage();
    void setDownloader(FileDownloadControllerInterface *downloader);
    void switchManage(const QString &materialType);
    void updateMaterialCache(const QString &key, const QJsonObject &document);
    void addMessage(const QString &materialType, const QString &msgType, const QString &id, const QString &extra,
                    int value);
    void requestMoreMaterialItems(const QString &materialType, int classId, int catagoryId, int index, int startSeq,
                                  int reqCount);
    // Time source of the 30-minute rules (ms since the epoch); the wall clock by default.
    // Set it before the worker starts.
    void setClock(Clock clock);
    // Tests shorten a report's wait, with every check's; 0 restores the default.
    static void setReportTimeoutMs(int ms) { NetworkAccess::setDeadlineForTesting(NetworkAccess::Kind::Check, ms); }
    // The longest wait between two passes of the worker; PassIntervalMs unless tests shorten it.
    void setPassIntervalMs(int ms) { passIntervalMs = ms; }
    // Where the screen preset takes its size; the primary screen by default, null restores it.
    void setScreenSource(ScreenSource source);
    static ScreenMetrics primaryScreenMetrics();

    // ---- Task keys ---------------------------------------------------------------------------
    bool registerSearchTasks(int classId, const QString &searchKey, int startSeq, int reqCount);
    bool registerCatagoryTasks(int classId, int catagoryId, int startSeq, int reqCount);
    void removeTasksContaining(const QString &text);
    void clearSearchTasks();
    void removeClassTasks(int classId);
    void removeExpiredTasks();
    // Marks the pending positions of an arrived category page answered.
    void markTasksReceived(const QJsonObject &page);
    // Marks one pending position answered; markTasksReceived does it for a whole page.
    void markTaskAnswered(const QString &key);
    QStringList pendingTaskKeys() const;
    bool isTaskAnswered(const QString &key) const;
    qint64 taskRequestTime(const QString &key) const;

    // ---- Cache files -------------------------------------------------------------------------
    void loadMaterialCache(const QString &key, const QString &version);
    void loadPictureMaterialCache(const QString &key);
    void saveMaterialCache(const QString &key, const QJsonObject &document);
    static bool isBaseMaterialType(const QString &key);
    bool hasMaterialCache(const QString &key) const;
    QString readCustomMaskFile(const QString &folder) const;
    QJsonObject readCustomMaskList(const QString &folder) const;
    QJsonObject makeCustomCatagory(const QJsonObject &list) const;
    void saveCustomMaskObject(const QString &folder, const QJsonObject &list);
    void deleteCustomMaskFile(const QString &fileName, int itemIndex);
    void getMaskMaterialItem(const QString &key);
    QJsonArray checkItemFiles(const QString &key, const QJsonArray &items) const;
    int getPictureClassId(const QString &key) const;
    void getPictureClass(int classId, QString &key, QJsonObject &classObject) const;
    static qint64 getVersionNumber(const QJsonObject &object, const QString &field);
    int getCatagoryItemCount(const QString &key, int catagoryId) const;
    static void assignIfPresent(QJsonValueRef value, const QJsonObject &object);
    QString cacheFolder() const { return cacheRoot; }

    // ---- Requests ----------------------------------------------------------------------------
    void requestMaterialClassLists();
    void doGetPuzzleParams(const QJsonArray &items);
    void downloadMaterialImage(const QString &classType, const QString &id, const QString &filePath,
                               const QString &opType, const QString &baseName);

    // ---- Documents ---------------------------------------------------------------------------
    QJsonObject document(const QString &key) const { return documents.value(key); }
    void rebuildItemIndex();
    QMap<QString, MaterialItemLocation> itemLocations() const { return itemIndex; }
    static bool isPuzzleMaterial(const QString &key);
    void checkSmallPhoto(const QString &key, const QJsonArray &items);
    QJsonArray smallPhotoRequests() const;
    QString currentMaterial() const { return currentMaterialType; }

    // ---- Merges ------------------------------------------------------------------------------
    void updateMaterialClassList(const QString &materialType, const QJsonArray &classes);
    void updateTextCatagoryMaterial(const QJsonArray &categories);
    void updatePictureCatagoryMaterial(const QJsonArray &categories);
    void updateTextItemMaterial(const QJsonObject &page);
    void updatePictureItemMaterial(const QJsonObject &page);
    void updateSearchItemMaterial(const QString &materialType, const QJsonObject &page);
    void updateTextSearchItemMaterial(const QJsonObject &page);
    // Category lists are equal field by field and position by position.
    static bool comparePackage(const QJsonArray &cached, const QJsonArray &received);
    // Whether a reply belongs to the category on screen.
    bool comparePackage(const QJsonObject &reply) const;
    static bool comparePage(const QJsonArray &cached, const QJsonArray &page, int startSeq, int total);
    void updateMaterialItemProperty(const QString &key, const QString &propertyName, const QString &id, int value);

    // ---- Selection, search and publishing ----------------------------------------------------
    bool selectMaterialClass(const QString &materialType, int classId, bool force);
    void selectMaterialCatagory(const QString &materialType, int classId, int catagoryId, int index, int startSeq,
                                int reqCount);
    void searchMaterialList(const QString &materialType, int classId, const QString &searchKey, int startSeq,
                            int reqCount);
    void selectMaterialItemMore(const QString &materialType, int listIndex, int itemIndex);
    void refreshDownloadedMaterial(const QString &id);
    void publishTextMaterial(const QString &modelType, int classId, int catagoryId);
    bool publishClassModel(const QString &modelType, const QString &key, int catagoryId, int catagoryIndex);

    // ---- New-canvas presets and the custom-mask category --------------------------------------
    void selectMaterialList(const QString &materialType, int selIndex);
    void addToUserRecentUsed(const QString &recentUsed);
    void refreshBuiltinPresets();
    void removeClipboardPreset();
    void publishTopModel(const QString &materialType);
    void ensureCustomMaskCategory(QJsonArray &categories) const;
    void rebuildCustomMaskCategory();

signals:
    void notifyUpdateMaterialModel(const QString &materialType, const QString &modelType, const QString &updateType,
                                   int index, const QJsonArray &listArr);
    void notifyUpdateMaterialModelProperty(const QString &materialType, const QString &mId,
                                           const QString &propertyName, const QString &strValue, int nValue);
    void notifyMessageSendResult(const QString &materialType, const QString &msgType, const QString &strResult,
                                 int nResult);
    void notifyCheckUpdate(const QString &materialType);
    void sendMessageList(const QVariantMap &stMtr);
    void notifyMaterialDownloadFinished(const QString &classType, const QString &mId, const QString &strFileName,
                                        const QString &strOpType, const QString &strBaseName, bool bRet);
    void notifyNetworkReply(const QString &replyResult);

public slots:
    void onNotifyCheckUpdate(const QString &materialType);
    void onReplyCanvasJsonFile(int nCode, const QJsonObject &jsonObj);
    void onReplyUserFavoriteList(int nCode, const QJsonArray &arrUserFavorite);
    void onMaterialClassList(const QString &materialType, int retCode, const QJsonArray &infoObj);
    void onMaterialCatagoryList(const QString &materialType, int retCode, const QJsonArray &infoObj);
    void onMaterialItemList(const QString &materialType, int retCode, const QJsonObject &infoObj);
    void onSendMessageList(const QVariantMap &stMtr);
    void onReplyPuzzleParams(const QString &strMaterialType, const QString &strJsonPath, int retCode,
                             const QJsonObject &infoObj);
    void onSearchMaterialItemList(const QString &materialType, int retCode, const QJsonObject &infoObj);
    void onDownloadImage(int retCode, const QJsonObject &infoObj, const QString &classType, const QString &id);
    void onNotifyNetworkReply(const QString &replyResult);

protected:
    void run() override;

private:
    // What a cache file yielded: whether any text was read, and the document when it parsed
    // and is of the right kind.
    struct LoadedCache {
        bool textRead = false;
        bool valid = false;
        QJsonObject document;
    };
    LoadedCache readMaterialCache(const QString &key, const QString &version) const;
    void storeLoadedCache(const QString &key, const LoadedCache &loaded);
    QString cacheBasePath(const QString &key) const;
    QJsonObject customMaskCategory() const;

    void initNetwork();
    void wakeWorker();
    void workerPass();
    void writeQueuedSaves();
    void dispatchRequestMessage();
    void downloadSmallPhoto(const QJsonValue &request);
    void sendMessage(const MaterialReportMessage &message);
    qint64 now() const;
    bool onlineWithToken() const;
    void releasePageTasks(const QJsonObject &page);

    QMutex runMutex;
    QSemaphore stopSemaphore;
    std::atomic<bool> running{false};
    bool stopped = false; // by stopManage, until the next start
    QMutex dirtyMutex;
    bool dirty = false;
    QWaitCondition wakeCondition;
    QMutex wakeMutex;
    QString currentClassKey;
    QMutex saveMutex;
    QList<MaterialSaveRequest> saveQueue;
    QString cacheRoot;
    QString currentMaterialType;
    int currentClassId = 0;
    int currentCatagoryId = 0;
    QString searchKey;
    QMap<QString, QJsonObject> documents;
    QMutex checkMutex;
    QStringList checkQueue;
    QMutex lastCheckMutex;
    QMap<QString, qint64> lastCheckTimes;
    std::unique_ptr<CNetworkUtility> network;
    QMutex requestMutex;
    QList<MaterialRequestMessage> requestQueue;
    mutable QMutex taskMutex;
    QMap<QString, CPeMaterialTaskItem *> pendingTasks;
    mutable QMutex smallPhotoMutex;
    QJsonArray smallPhotoQueue;
    FileDownloadControllerInterface *downloader = nullptr;
    QMap<QString, MaterialItemLocation> itemIndex;
    int moreItemIndex = 0;
    int currentCatagoryIndex = 0;
    bool searchMode = false;
    QJsonObject searchResult;
    QMutex messageMutex;
    QList<MaterialReportMessage> messageQueue;
    Clock clock;
    ScreenSource screenSource{&CPeMaterialManage::primaryScreenMetrics};
    std::atomic<int> passIntervalMs{PassIntervalMs};
    QList<QMetaObject::Connection> ownConnections;
    QList<QMetaObject::Connection> networkConnections;
};
