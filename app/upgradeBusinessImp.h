#pragma once

#include "FileUpdateRequestControllerInterface.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class FileDownloadControllerInterface;
class FileUpdateRequestController;

// Asks the service whether a newer version exists and downloads its installer into
// the data folder's "upgrade" folder; nothing downloaded is ever run.
class upgradeBusinessImp : public QObject
{
    Q_OBJECT

public:
    enum CheckResult {
        CheckBusy,       // another check was running; this one did nothing
        CheckNotReached, // no usable answer
        CheckUpToDate,
        CheckDownloading, // a newer version; its installer is (being) downloaded
    };
    Q_ENUM(CheckResult)

    // Made on first use.
    static upgradeBusinessImp *GetInstance();

    // Runs the whole check on the calling thread.
    CheckResult checkUpgradeInfo();
    // Ends a check in flight from any thread.
    void abortCheck();
    bool isNewVersion(const QString &serverVersion) const;
    static bool isNewVersion(const QString &serverVersion, const QString &runningVersion);
    static QString getOsType();
    static bool isWin64();
    // Old systems of other platforms lack some functions; never true here.
    static bool isWin7Or8();

    QString newVersion() const;
    QString updateNote() const;
    QString releaseNote() const;
    // The installer folder, "<data>upgrade/".
    static QString upgradeFolder();

    // Where installers are downloaded; the process-wide controller when null.
    void setDownloadController(FileDownloadControllerInterface *downloads) { m_downloads = downloads; }

private:
    upgradeBusinessImp();
    ~upgradeBusinessImp() override;
    CheckResult onUpgradeReply(const FileUpdateRequestRsp_S &rsp);

    mutable QMutex m_lock;
    QString m_newVersion;
    QString m_updateNote;
    QString m_releaseNote;
    std::unique_ptr<FileUpdateRequestController> m_requestController;
    FileDownloadControllerInterface *m_downloads = nullptr;
    std::atomic_bool m_checking{false};
};
