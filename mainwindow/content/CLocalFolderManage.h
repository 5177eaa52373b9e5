#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <mutex>

// Lists the pictures of one folder, publishes the list at once and then one finished
// thumbnail row at a time, the rows near the user's scroll position first. Thumbnails of
// unchanged files come from a compressed per-folder cache file.
class CLocalFolderManage : public QThread
{
    Q_OBJECT

public:
    // What the window shows while the scan starts; handed over before start().
    struct ScanContext {
        bool batchPageShown = false;
        bool puzzlePageShown = false;
        QString batchType;
        bool recursive = false;
        QString dropImageName;
        // The application data folder, ending with a separator.
        QString dataPath;
    };

    static constexpr int ThumbSide = 128;

    CLocalFolderManage(const QString &folder, const QString &fileFormat);
    ~CLocalFolderManage() override;

    void setContext(const ScanContext &context) { m_context = context; }
    QString folder() const { return m_folder; }

    void exitThread();
    void setListPosition(double position);
    void setRefreshAll() { m_refreshAll = true; }

    static QStringList nameFilters(const QString &fileFormat, const ScanContext &context);
    static QString cacheFilePath(const QString &dataPath, const QString &folder);
    // Pictures handed to a decoder by every scanner so far; lets tests see what a rescan decodes.
    static int decodedPictures() { return s_decoded.load(); }
    // Cache files this scanner wrote.
    int cacheWrites() const { return m_cacheWrites.load(); }

signals:
    void notifyUpgradePhotoListModel(const QString &strFileName, const QJsonArray &listArr, int index, int checkedCnt);
    void notifyFolderThreadEnd(const QString &strFolder);
    void notifyDorpImageIndex(int index);

protected:
    void run() override;

private:
    QStringList listNames(const ScanContext &context);
    void collectFolderFiles(const QString &folder, const QStringList &patterns);
    static QJsonArray readCache(const QString &path);
    void saveThumbList(const QString &path, const QJsonArray &list, int imageCount);
    static bool makeThumbnail(QJsonObject &entry);

    const QString m_folder;
    const QString m_fileFormat;
    ScanContext m_context;
    double m_listPosition = 0.0;
    int m_visitOffset = 0;
    std::atomic<bool> m_refreshAll{false};
    std::atomic<bool> m_stop{false};
    QMutex m_stopMutex;
    QSemaphore m_endSemaphore;
    std::mutex m_positionMutex;
    QStringList m_deepList;
    std::atomic<int> m_cacheWrites{0};
    static std::atomic<int> s_decoded;
};
