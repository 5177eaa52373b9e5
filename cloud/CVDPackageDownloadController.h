#pragma once

#include <QObject>
#include <QString>

#include "FileDownloadController.h"

#include <QPointer>

// Decides whether the AI, style and video functions are available, fetches their
// packages through the download service, extracts them into the plug-in folders and
// tells QML ("packageDownload"). Extracted packages are data: nothing here loads them.
class CVDPackageDownloadController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool aiEnable READ aiEnable NOTIFY aiEnableChanged)
    Q_PROPERTY(bool stylizeEnable READ stylizeEnable NOTIFY stylizeEnableChanged)
    Q_PROPERTY(bool videoEnable READ videoEnable NOTIFY videoEnableChanged)
    Q_PROPERTY(bool aiFileDownloading READ aiFileDownloading NOTIFY aiFileDownloadingChanged)
    Q_PROPERTY(bool stylizeFileDownloading READ stylizeFileDownloading NOTIFY stylizeFileDownloadingChanged)
    Q_PROPERTY(bool videoFileDownloading READ videoFileDownloading NOTIFY videoFileDownloadingChanged)

public:
    CVDPackageDownloadController();
    ~CVDPackageDownloadController() override;

    void setDownloadController(FileDownloadController *controller);

    bool aiEnable();
    bool stylizeEnable();
    bool videoEnable() const;
    bool aiFileDownloading() const { return m_aiDownloading; }
    bool stylizeFileDownloading() const { return m_styleDownloading; }
    bool videoFileDownloading() const { return m_videoDownloading; }

    Q_INVOKABLE void downloadAiFile();
    Q_INVOKABLE void downloadAiStyleFile();
    Q_INVOKABLE void downloadVideoFile();
    Q_INVOKABLE bool hasAiFunction() const { return true; }

public slots:
    void OnDownloadResult(QString fileName, const QString &objId, QString type, QString strId = QString());

signals:
    void aiEnableChanged();
    void stylizeEnableChanged();
    void videoEnableChanged();
    void aiFileDownloadingChanged();
    void stylizeFileDownloadingChanged();
    void videoFileDownloadingChanged();
    void aiFileDownloaded();
    void stylizeFileDownloaded();
    // After the announcements of an installed style package: the window rebuilds its list.
    void stylizeInstalled();
    void videoFileDownloaded();

private:
    enum class Package { Ai, Style, Video };

    bool builtInAi();
    QString aiFolder() const;
    QString styleFolder() const;
    QString videoFolder() const;
    QString archivePath(Package package) const;
    // Fetches a package unless its marker says it was taken care of.
    void fetch(Package package);
    // Extracts archive into folder; on success writes the marker and removes the
    // archive. A refused archive is removed, so that a retry fetches it anew.
    bool install(const QString &archive, const QString &folder);
    void setDownloading(Package package, bool downloading);
    void readInfo(const QString &fileName, bool video);
    void onAiArchive(const QString &fileName);
    void onStyleArchive(const QString &fileName);
    void onVideoArchive(const QString &fileName);
    void styleCompleted(bool installed);
    void onDownloadFailed(const QString &path);

    bool m_aiInfoLoaded = false;
    bool m_aiWanted = true;
    bool m_styleWanted = true;
    bool m_aiDownloading = false;
    bool m_styleDownloading = false;
    QString m_aiUrl;
    QString m_styleUrl;
    bool m_videoInfoLoaded = false;
    bool m_videoWanted = true;
    bool m_videoDownloading = false;
    QString m_videoUrl;
    QPointer<FileDownloadController> m_downloader;
    bool m_builtInChecked = false;
    bool m_builtInAi = false;
};
