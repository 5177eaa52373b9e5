#include "upgradeBusinessImp.h"

#include "CVDAppSetting.h"
#include "FileDownloadController.h"
#include "FileUpdateRequestController.h"
#include "FileUtil.h"
#include "Log.h"
#include "PlatformSysInfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace {
const QString Source = QStringLiteral("31");
const QString CheckMode = QStringLiteral("1");
const QString NoInformation = QStringLiteral("no information");
constexpr int VersionParts = 4;
constexpr int BuildPart = 3;
constexpr int PatchPart = 2;
} // namespace

upgradeBusinessImp *upgradeBusinessImp::GetInstance()
{
    static upgradeBusinessImp *instance = new upgradeBusinessImp;
    return instance;
}

upgradeBusinessImp::upgradeBusinessImp()
    : m_requestController(std::make_unique<FileUpdateRequestController>())
{
}

upgradeBusinessImp::~upgradeBusinessImp() = default;

upgradeBusinessImp::CheckResult upgradeBusinessImp::checkUpgradeInfo()
{
    if (m_checking.exchange(true))
        return CheckBusy;
    const QString version = PlatformSysInfo::appFileVersion();
    qDebug() << "start to checkUpgradeInfo,current version =" << version;
    CheckResult result = CheckNotReached;
    m_requestController->setReplyCallback(
        [this, &result](const FileUpdateRequestRsp_S &rsp) { result = onUpgradeReply(rsp); });
    m_requestController->requestUpgradeInfo(CVDAppSetting::GetInstance()->getUpgradeUrl(), version, CheckMode,
                                            getOsType(), Source);
    m_requestController->setReplyCallback(nullptr);
    m_checking = false;
    return result;
}

void upgradeBusinessImp::abortCheck()
{
    m_requestController->abort();
}

upgradeBusinessImp::CheckResult upgradeBusinessImp::onUpgradeReply(const FileUpdateRequestRsp_S &rsp)
{
    if (rsp.code != 0)
        return CheckNotReached;
    if (!isNewVersion(rsp.versionNum))
        return CheckUpToDate;
    const QString folder = upgradeFolder();
    QDir().mkpath(folder);
    if (rsp.url.lastIndexOf(QLatin1Char('/')) < 0) {
        writeLog(QStringLiteral("下载地址不正确:") + rsp.url);
        return CheckNotReached;
    }
    const QUrl url(rsp.url);
    const QString scheme = url.scheme();
    const QString name = safeFileName(url.path().section(QLatin1Char('/'), -1));
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || name.isEmpty()) {
        writeLog(QStringLiteral("下载地址不正确:") + rsp.url);
        return CheckNotReached;
    }
    const QString path = folder + name;
    {
        QMutexLocker lock(&m_lock);
        m_newVersion = rsp.versionNum;
        m_updateNote = rsp.versionMsg;
        m_releaseNote = rsp.EReadme.isEmpty() ? NoInformation : rsp.EReadme;
    }
    const QVariantMap params{{QStringLiteral("obj_id"), 0}, {QStringLiteral("imageType"), QStringLiteral("upgrade")}};
    FileDownloadControllerInterface *chosen = m_downloads;
    // The download service belongs to the GUI thread; a task for the path already there
    // keeps it.
    QMetaObject::invokeMethod(qApp, [chosen, path, url = rsp.url, params] {
        FileDownloadControllerInterface *downloads = chosen ? chosen : FileDownloadController::instance();
        if (!downloads->hasTask(path))
            downloads->addTask(path, url, params);
    });
    return CheckDownloading;
}

bool upgradeBusinessImp::isNewVersion(const QString &serverVersion) const
{
    return isNewVersion(serverVersion, PlatformSysInfo::appFileVersion());
}

bool upgradeBusinessImp::isNewVersion(const QString &serverVersion, const QString &runningVersion)
{
    const QStringList server = serverVersion.split(QLatin1Char('.'));
    const QStringList running = runningVersion.split(QLatin1Char('.'));
    if (server.size() != VersionParts || running.size() != VersionParts)
        return false;
    if (server.at(PatchPart) != running.at(PatchPart))
        return false;
    // Build numbers compare as numbers, so 20 never passes for newer than 100.
    bool serverIsNumber = false;
    bool runningIsNumber = false;
    const qulonglong serverBuild = server.at(BuildPart).toULongLong(&serverIsNumber, 10);
    const qulonglong runningBuild = running.at(BuildPart).toULongLong(&runningIsNumber, 10);
    return serverIsNumber && runningIsNumber && serverBuild > runningBuild;
}

QString upgradeBusinessImp::getOsType()
{
    return isWin64() ? QStringLiteral("win64") : QStringLiteral("win32");
}

bool upgradeBusinessImp::isWin64()
{
    return PlatformSysInfo::arch64();
}

bool upgradeBusinessImp::isWin7Or8()
{
    return PlatformSysInfo::isWin7Or8();
}

QString upgradeBusinessImp::newVersion() const
{
    QMutexLocker lock(&m_lock);
    return m_newVersion;
}

QString upgradeBusinessImp::updateNote() const
{
    QMutexLocker lock(&m_lock);
    return m_updateNote;
}

QString upgradeBusinessImp::releaseNote() const
{
    QMutexLocker lock(&m_lock);
    return m_releaseNote;
}

QString upgradeBusinessImp::upgradeFolder()
{
    return CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("upgrade/");
}
