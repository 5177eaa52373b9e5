// The local AI service's installation: folder, package link, download, digest, extraction
// and readiness.
#include "CLocalModelController.h"

#include "CHttpDownload.h"
#include "CMainController.h"
#include "CNetworkUtility.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDMsgBoxQueue.h"
#include "CVDTranslator.h"
#include "ConfigingThread.h"
#include "NetworkAccess.h"
#include "NetworkUrlConfig.h"
#include "WriteFailure.h"
#include "ZipUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkRequest>
#include <QSize>
#include <QStorageInfo>
#include <QTcpServer>
#include <QUrl>
#include <QThread>
#include <QWidget>
#include <QtDebug>

#include <cmath>
#include <limits>

namespace {
const QString PackageName = QStringLiteral("tallbrookforintel_models");
const QString SetupPage = QStringLiteral("VdOpenLocalService.qml");
const QString LinkPath = QStringLiteral("/api/v4/tool/localmodel/link");
const QString PromptPath = QStringLiteral("/api/v4/album/photo/prompttranslation");
const QString CheckFilePath = QStringLiteral("/api/v4/album/photo/checkfile");
constexpr double BytesPerGiB = 1073741824.0;
constexpr int AsciiLast = 127;
constexpr int MsPerSecond = 1000;

std::function<qint64(const QString &)> &freeBytesProvider()
{
    static std::function<qint64(const QString &)> provider;
    return provider;
}

// The package must come over https; plain http only from the test machine itself.
bool packageUrlAllowed(const QString &text)
{
    const QUrl url(text);
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}
} // namespace

// Takes a snapshot of the settings: the plain values are copied here, so a setting changed later
// does not reach a controller already built from them.
CLocalModelController::Options::Options()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    servicePort = setting->localServicePort();
    cloudAssist = setting->isLocalServiceCloudAssist();
    environmentName = setting->vorezLMVEname();
    tempFolder = setting->getTempCachePath(false);
    backEndUrl = setting->getBackEndUrl();
    websiteUrl = setting->getOfficialWebsite();
    restoredFolder = setting->vorezLMDir();
    // The provider is looked up at each call, not when the Options is made, so setting or clearing
    // it takes effect at once.
    freeBytes = [](const QString &folder) {
        if (freeBytesProvider())
            return freeBytesProvider()(folder);
        QStorageInfo storage(folder);
        storage.refresh();
        return storage.bytesFree();
    };
    deliver = [](int code, const QVariantMap &result) {
        if (CMainController *main = CVDAppInstance::GetInstance()->getMainController())
            main->onReplyAIGCImgGenerateImgByTurbo(code, result);
    };
    alert = [](const QString &title, const QString &message) { CVDMsgBoxQueue::instance()->ask({title, message}); };
    showSetupPage = [] {
        QWidget *window = CVDAppInstance::GetInstance()->getMainWindow();
        if (!window)
            return;
        // If the window has no such method the call fails and visible stays false, so the code
        // goes on to try showDialog. Both calls are direct because a return value is read back.
        bool visible = false;
        QMetaObject::invokeMethod(window, "isCurDialogVisible", Qt::DirectConnection, Q_RETURN_ARG(bool, visible),
                                  Q_ARG(QString, SetupPage));
        if (visible)
            return;
        bool shown = false;
        QMetaObject::invokeMethod(window, "showDialog", Qt::DirectConnection, Q_RETURN_ARG(bool, shown),
                                  Q_ARG(QString, SetupPage), Q_ARG(QString, QString()), Q_ARG(bool, true),
                                  Q_ARG(int, 0), Q_ARG(int, 0), Q_ARG(int, window->width()),
                                  Q_ARG(int, window->height()), Q_ARG(bool, true));
    };
}

CLocalModelController::CLocalModelController()
    : CLocalModelController(Options())
{
}

void CLocalModelController::setFreeBytesProvider(std::function<qint64(const QString &)> provider)
{
    freeBytesProvider() = std::move(provider);
}

CLocalModelController::CLocalModelController(const Options &givenOptions)
    : options(givenOptions)
{
    cloudAssist = options.cloudAssist;
    NetworkUrlConfig urls;
    urls.localModelLinkUrl = options.backEndUrl + LinkPath;
    urls.promptTranslationUrl = options.backEndUrl + PromptPath;
    urls.checkFileUrl = options.backEndUrl + CheckFilePath;
    networkClient = std::make_unique<CNetworkUtility>(urls);
    connect(networkClient.get(), &CNetworkUtility::getLMLink, this, &CLocalModelController::onGetLMLink);
    // Without cloud assist the prompt and file-check answers have no receiver here.
    if (cloudAssist) {
        connect(networkClient.get(), &CNetworkUtility::replyLocalModelPrompt, this,
                &CLocalModelController::onReplyLocalModelPrompt);
        connect(networkClient.get(), &CNetworkUtility::replyLocalModelCheckfile, this,
                &CLocalModelController::onReplyLocalModelCheckfile);
    }

    connect(&initProcess, &QProcess::errorOccurred, this, &CLocalModelController::onInitErrorOccurred);
    connect(&initProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CLocalModelController::onInitFinished);
    connect(&initProcess, &QProcess::readyReadStandardError, this,
            &CLocalModelController::onInitReadyReadStandardError);
    connect(&initProcess, &QProcess::readyReadStandardOutput, this,
            &CLocalModelController::onInitReadyReadStandardOutput);
    // The timer only kills the process. The kill then arrives at onInitFinished as a crash exit,
    // and the clean-up is done there, so it exists once.
    initTimer.setSingleShot(true);
    initTimer.setInterval(InitTimeoutMs);
    connect(&initTimer, &QTimer::timeout, this, [this] {
        qInfo() << "CLocalModelController::initEnviroment the environment did not answer in time";
        initProcess.kill();
    });

    connect(&serviceProcess, &QProcess::errorOccurred, this, &CLocalModelController::onErrorOccurred);
    connect(&serviceProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            QOverload<int, QProcess::ExitStatus>::of(&CLocalModelController::onFinished));
    connect(&serviceProcess, &QProcess::readyReadStandardError, this,
            &CLocalModelController::onReadyReadStandardError);
    connect(&serviceProcess, &QProcess::readyReadStandardOutput, this,
            &CLocalModelController::onReadyReadStandardOutput);
    requestTimer.setSingleShot(true);
    requestTimer.setInterval(RequestTimeoutMs);
    connect(&requestTimer, &QTimer::timeout, this, &CLocalModelController::onRequestTimeout);

    // Not single-shot: once started by a failed download it probes again and again until
    // onNetworkIsAvailableChanged stops it.
    networkCheckTimer.setInterval(NetworkCheckIntervalMs);
    connect(&networkCheckTimer, &QTimer::timeout, this, &CLocalModelController::onPerformCheck);
    connect(this, &CLocalModelController::networkIsAvailableChanged, this,
            &CLocalModelController::onNetworkIsAvailableChanged);

    // The folder chosen in an earlier run.
    if (!options.restoredFolder.isEmpty()) {
        // Needs options.freeBytes, so it comes after the options are stored. setModelPath fills
        // what the pages show and setFolderPaths what checkEnviroment looks at; the setting itself
        // is not written again, since the folder came from there.
        setModelPath(options.restoredFolder);
        setFolderPaths(options.restoredFolder);
    }
}

CLocalModelController::~CLocalModelController()
{
    shuttingDown = true;
    // Cut off before anything is killed, so that the ends of the two processes no longer call
    // slots of an object being destroyed.
    initProcess.disconnect(this);
    serviceProcess.disconnect(this);
    stopLocalService();
    if (initProcess.state() != QProcess::NotRunning) {
        initProcess.kill();
        initProcess.waitForFinished();
    }
    // Destroying the download blocks until its worker has returned. The unpacking has no stop
    // request, so the wait below can last as long as the extraction does.
    download.reset();
    configingThread.reset();
    if (unzipThread)
        unzipThread->wait();
}

// The names are joined without a separator, so the folder must end in "/": "/data/" gives
// "/data/tallbrookforintel_models" with "anaconda" and "openvinomodels" inside it. The package is
// the same base path plus ".zip", and its partial form ends in ".zip.tmp".
void CLocalModelController::setFolderPaths(const QString &folder)
{
    modelFolder = folder;
    packageBasePath = modelFolder + PackageName;
    condaFolder = packageBasePath + QStringLiteral("/anaconda");
    modelsFolder = packageBasePath + QStringLiteral("/openvinomodels");
}

// Examines a candidate folder and publishes the findings in modelPath. The paths the installation
// works with do not change until applyModelFolder takes the candidate over.
void CLocalModelController::setModelPath(const QString &strPath)
{
    // The folder has to exist before the write test and the free-space query below can say
    // anything about it.
    QDir().mkpath(strPath);
    const bool writable = WriteFailure::folderTakesFiles(strPath);
    bool valid = true;
    // One character beyond ASCII makes the path invalid: "/home/josé/" fails at the "é". The
    // verdict is only reported; nothing in this method stops on it.
    for (const QChar c : strPath)
        valid = valid && c.unicode() <= AsciiLast;
    // A volume that cannot be queried reports a negative size, which counts as no space.
    const double freeGiB = double(qMax<qint64>(0, options.freeBytes(strPath))) / BytesPerGiB;
    const QFileInfo partial(strPath + PackageName + QStringLiteral(".zip.tmp"));
    // Only whole GiB of a partial package count.
    const double partialGiB = partial.exists() ? std::floor(double(partial.size()) / BytesPerGiB) : 0.0;
    // A partial package of 10.7 GiB counts as 10, so 35.1 GiB free gives 45.1 and is enough, while
    // 34.9 gives 44.9 and is not. Exactly 45 is not enough either. freeSpace shows the free part
    // alone.
    modelPath = {{QStringLiteral("name"), strPath},
                 {QStringLiteral("valid"), valid},
                 {QStringLiteral("writable"), writable},
                 {QStringLiteral("freeSpace"), QString::number(freeGiB, 'f', 2)},
                 {QStringLiteral("enough"), partialGiB + freeGiB > RequiredFreeGiB}};
    emit modelPathChanged();
}

void CLocalModelController::checkEnviroment()
{
    // Only the presence of the three folders is tested, not what they hold. An empty modelFolder
    // means none was ever chosen.
    if (!modelFolder.isEmpty() && QFileInfo(packageBasePath).isDir() && QFileInfo(condaFolder).isDir()
        && QFileInfo(modelsFolder).isDir()) {
        // Set before the service starts, because a child process inherits PATH as it stands at
        // that moment.
        updateUserPath();
        // Started first: showing readiness may bring up a page that waits in a loop of its own.
        startLocalService();
        setEnviromentReady(true);
        return;
    }
    // A partial package means an earlier run was cut, so onGetLMLink will go on with it without a
    // click. It is set before the request so that the answer finds it.
    if (!modelFolder.isEmpty() && QFileInfo::exists(packageBasePath + QStringLiteral(".zip.tmp")))
        resumePending = true;
    networkClient->doGetLMLink(CVDAppSetting::GetInstance()->getUserToken());
    setEnviromentReady(false);
}

void CLocalModelController::onGetLMLink(int nCode, const QString &strUrl, const QString &strMD5)
{
    // A failed or refused answer leaves the stored link and digest as they were; if there were
    // none, downloadLMModel keeps returning false.
    if (nCode != 0)
        return;
    if (!packageUrlAllowed(strUrl)) {
        qWarning() << "CLocalModelController::onGetLMLink refused the package address" << strUrl;
        return;
    }
    // Link and digest are stored together because the digest belongs to the package behind this
    // link; startConfiging hands it to the checking thread.
    downloadUrl = strUrl;
    downloadMd5 = strMD5;
    if (resumePending)
        startModelDownload();
}

bool CLocalModelController::downloadLMModel()
{
    if (modelPath.value(QStringLiteral("name")).toString().isEmpty())
        return false;
    if (downloadUrl.isEmpty()) {
        qInfo() << "CLocalModelController::downloadLMModel download url is empty";
        return false;
    }
    // Comes first because startModelDownload builds the package path from the folder set here.
    applyModelFolder();
    return startModelDownload();
}

// Turns the examined candidate into the folder in use and saves it, so that the next run's
// constructor restores it.
void CLocalModelController::applyModelFolder()
{
    setFolderPaths(modelPath.value(QStringLiteral("name")).toString());
    CVDAppSetting::GetInstance()->setVorezLocalModelDir(modelFolder);
}

// Returns true when a download or, if the package is already there, its check has begun; the
// outcome comes later through the slots.
bool CLocalModelController::startModelDownload()
{
    // One installation at a time: a second click must not digest or unpack twice.
    if (packageBasePath.isEmpty() || downloadActive || configingModel)
        return false;
    // A complete package is present, for example, after a failed unpacking, which keeps it. It
    // goes straight to the digest check instead of being fetched again.
    const QString package = packageBasePath + QStringLiteral(".zip");
    if (QFileInfo::exists(package)) {
        startConfiging(package);
        return true;
    }
    // The old download's destructor waits for its worker, so two transfers cannot write the same
    // file.
    download.reset();
    // The clock starts together with sessionBytes at zero, so the speed measures this transfer
    // only and not the bytes held from an earlier one.
    downloadClock.start();
    downloadSize = 0;
    totalSize = 0;
    leftSecond = 0;
    sessionBytes = 0;
    writeFileError = false;
    emit writeFileErrorChanged();
    download = std::make_unique<CHttpDownload>();
    connect(download.get(), &CHttpDownload::downloadProgress, this, &CLocalModelController::onDownloadProgress);
    connect(download.get(), &CHttpDownload::finished, this,
            QOverload<QNetworkReply::NetworkError, const QString &, const QString &, bool>::of(
                &CLocalModelController::onFinished));
    // downloadingModel turns true only with the first progress report and could not keep out a
    // second start before that; this flag can.
    downloadActive = true;
    download->startDownload(downloadUrl, package, DownloadTimeoutSeconds);
    return true;
}

void CLocalModelController::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotalReceived,
                                               qlonglong bytesTotal)
{
    if (!downloadingModel) {
        setDownloadingModel(true);
        setWriteFileError(false);
    }
    sessionBytes = bytesReceived;
    if (downloadSize != qulonglong(bytesTotalReceived)) {
        downloadSize = qulonglong(bytesTotalReceived);
        emit downloadSizeChanged();
    }
    // An unknown length arrives as -1 and leaves totalSize alone; converted to unsigned it would
    // become a huge number.
    if (bytesTotal >= 0 && qulonglong(bytesTotal) != totalSize) {
        totalSize = qulonglong(bytesTotal);
        emit totalSizeChanged();
    }
    const double seconds = double(downloadClock.elapsed()) / MsPerSecond;
    // No rate is known before time has passed and bytes have come.
    if (seconds <= 0.0 || sessionBytes <= 0)
        return;
    // With 30,000,000 bytes of this transfer in 10 seconds the speed is 3,000,000 a second. If
    // 40,000,000 of 100,000,000 are on disk, the 60,000,000 left take 60,000,000 * 10 / 30,000,000
    // = 20 seconds.
    const qulonglong speed = qulonglong(double(sessionBytes) / seconds);
    if (speed != speedByte) {
        speedByte = speed;
        emit speedByteChanged();
    }
    // The subtraction is unsigned and would wrap while totalSize is still 0, so an unknown total
    // gives no time left.
    const double left = totalSize > downloadSize ? double(totalSize - downloadSize) : 0.0;
    const qulonglong secondsLeft = qulonglong(left * seconds / double(sessionBytes));
    if (secondsLeft != leftSecond) {
        leftSecond = secondsLeft;
        emit leftSecondChanged();
    }
}

void CLocalModelController::onFinished(QNetworkReply::NetworkError error, const QString &, const QString &strFilePath,
                                       bool bWriteFileError)
{
    // Cleared on every outcome, since startModelDownload refuses to run while it is set.
    downloadActive = false;
    setDownloadingModel(false);
    // Tested before the error code, because a write failure comes with NoError and would otherwise
    // pass for a complete package. It starts no probing, as a working network would not cure it.
    if (bWriteFileError) {
        setWriteFileError(true);
        return;
    }
    // Timeouts land here too. The download is not repeated at once but waits until a probe reaches
    // the website.
    if (error != QNetworkReply::NoError) {
        resumeAfterNetwork = true;
        networkCheckTimer.start();
        return;
    }
    setWriteFileError(false);
    startConfiging(strFilePath);
}

void CLocalModelController::onPerformCheck()
{
    QNetworkRequest request{QUrl(options.websiteUrl)};
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = NetworkAccess::get(request, NetworkAccess::Kind::Check);
    // Owned by the controller until it finishes, so a probe still under way is deleted with it.
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // An HTTP status of 400 or above is also an error here and counts as unreachable.
        const bool available = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        // networkIsAvailable starts true, so after a cut on a working network nothing changes and
        // no signal would come; the other branch resumes the download in that case. If probes
        // overlap, the later answer finds resumeAfterNetwork already cleared.
        if (available != networkIsAvailable) {
            networkIsAvailable = available;
            emit networkIsAvailableChanged();
        } else if (available && resumeAfterNetwork) {
            // Reachable all along: the cut was the download's own.
            onNetworkIsAvailableChanged();
        }
    });
}

void CLocalModelController::onNetworkIsAvailableChanged()
{
    if (!networkIsAvailable)
        return;
    networkCheckTimer.stop();
    if (!resumeAfterNetwork)
        return;
    // Cleared before the restart, so one cut leads to one resumption; if that fails as well,
    // onFinished sets it again.
    resumeAfterNetwork = false;
    if (modelPath.value(QStringLiteral("name")).toString().isEmpty())
        return;
    if (downloadUrl.isEmpty()) {
        qInfo() << "CLocalModelController::downloadLMModel download url is empty";
        return;
    }
    applyModelFolder();
    startModelDownload();
}

void CLocalModelController::startConfiging(const QString &filePath)
{
    // Stays set through the digest check, the unpacking and the environment's first answer, and
    // keeps startModelDownload from beginning a second installation meanwhile.
    setConfigingModel(true);
    configingThread = std::make_unique<ConfigingThread>(filePath, downloadMd5);
    connect(configingThread.get(), &ConfigingThread::configProcess, this, &CLocalModelController::onConfigProcess,
            Qt::QueuedConnection);
    configingThread->start(QThread::InheritPriority);
}

void CLocalModelController::alertFileError()
{
    options.alert(translated("LANG_MSGBOX_INFO", "Message"), translated("IDS_AIGC_DOWNLOAD_FILE_ERROR", "file error"));
}

// Continues after the digest check: 0 leads on to the unpacking, anything else ends the
// installation.
void CLocalModelController::onConfigProcess(int nResult)
{
    const QString package = packageBasePath + QStringLiteral(".zip");
    if (nResult != 0) {
        setConfigingModel(false);
        alertFileError();
        // Unlike after a failed unpacking, the package goes: kept, it would be found by
        // startModelDownload and fail the same check again.
        QFile::remove(package);
        return;
    }
    // Replacing the pointer destroys the old thread object, and Qt aborts the program if that
    // thread still runs.
    if (unzipThread)
        unzipThread->wait();
    // Unpacked beside the package, so the archive itself must bring the tallbrookforintel_models
    // folder that onUnzipFinished looks into.
    const QString folder = QFileInfo(package).absolutePath();
    QPointer<CLocalModelController> self(this);
    // The package holds the whole environment: no size cap but the disk's.
    unzipThread.reset(QThread::create([self, folder, package] {
        QStringList written;
        ZipExtractLimits limits;
        limits.entryBytes = std::numeric_limits<qint64>::max();
        limits.totalBytes = std::numeric_limits<qint64>::max();
        const bool ok = zipExtractFile(folder, package, written, limits);
        // The worker only posts its result; files, flags and signals are then handled on the
        // controller's thread.
        QMetaObject::invokeMethod(
            self, [self, ok] {
                if (self)
                    self->onUnzipFinished(ok);
            },
            Qt::QueuedConnection);
    }));
    unzipThread->start();
}

void CLocalModelController::onUnzipFinished(bool ok)
{
    qInfo() << "CLocalModelController::onUnzipFinished ok=" << ok;
    // A successful extraction is not enough: an archive with another layout would leave the two
    // folders missing.
    if (!ok || !QFileInfo(condaFolder).isDir() || !QFileInfo(modelsFolder).isDir()) {
        // The package stays, so that the user need not fetch it again.
        setConfigingModel(false);
        alertFileError();
        setEnviromentReady(false);
        return;
    }
    // Deleted only once the folders are known to be there. configingModel stays true, as the
    // installation ends in onInitFinished or onInitErrorOccurred.
    QFile::remove(packageBasePath + QStringLiteral(".zip"));
    updateUserPath();
    initEnviroment();
}

void CLocalModelController::initEnviroment()
{
    // Asks the environment to describe itself rather than letting it edit the user's shell.
    initProcess.start(condaFolder + QStringLiteral("/bin/conda"), {QStringLiteral("info"), QStringLiteral("--json")});
    initTimer.start();
}

void CLocalModelController::onInitErrorOccurred(QProcess::ProcessError error)
{
    qInfo() << "CLocalModelController::onInitErrorOccurred error=" << error;
    // A process that never started sends no finished signal, so the clean-up has to happen here.
    // After other errors, such as a crash, onInitFinished does it.
    if (error == QProcess::FailedToStart) {
        initTimer.stop();
        setConfigingModel(false);
        setEnviromentReady(false);
    }
}

void CLocalModelController::onInitFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qInfo() << "CLocalModelController::onInitFinished error=" << exitCode << ",exitStatus=" << exitStatus;
    initTimer.stop();
    setConfigingModel(false);
    // The exit code means nothing after a crash or the timer's kill, so the exit status is tested
    // as well.
    if (exitStatus != QProcess::NormalExit || exitCode != 0) {
        setEnviromentReady(false);
        return;
    }
    startLocalService();
    setEnviromentReady(true);
}

void CLocalModelController::onInitReadyReadStandardError()
{
    qInfo() << "CLocalModelController::onInitReadyReadStandardError="
            << QString::fromLocal8Bit(initProcess.readAllStandardError());
}

void CLocalModelController::onInitReadyReadStandardOutput()
{
    // conda describes itself at length; only its end matters.
    initProcess.readAllStandardOutput();
}

// Changes PATH for this process and the children it starts later, not for the user's shell.
bool CLocalModelController::updateUserPath()
{
    const QStringList front{condaFolder + QStringLiteral("/bin"), condaFolder + QStringLiteral("/condabin")};
    QStringList entries = QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'));
    // Earlier copies are taken out before the two folders go in front, so "/usr/bin:X/bin" becomes
    // "X/bin:X/condabin:/usr/bin", and calling this again changes nothing.
    for (const QString &entry : front)
        entries.removeAll(entry);
    qputenv("PATH", (front + entries).join(QLatin1Char(':')).toLocal8Bit());
    return true;
}

void CLocalModelController::setEnviromentReady(bool ready)
{
    // Only a change goes further. The value starts false, so the set-up page below comes up when
    // readiness is lost, not when a check merely confirms that it is absent.
    if (ready == isEnviromentReady)
        return;
    isEnviromentReady = ready;
    // A fresh environment gets its own restart after a loss.
    if (ready)
        serviceRestarted = false;
    // Sent after the fields are stored, so a slot that reads the property sees the new value. The
    // page comes last because showing it may not return soon.
    emit isEnviromentReadyChanged();
    if (!ready && options.showSetupPage)
        options.showSetupPage();
}

// Like the two setters after it, signals only a real change, so callers may repeat a value without
// waking the pages.
void CLocalModelController::setConfigingModel(bool value)
{
    if (configingModel == value)
        return;
    configingModel = value;
    emit configingModelChanged();
}

void CLocalModelController::setDownloadingModel(bool value)
{
    if (downloadingModel == value)
        return;
    downloadingModel = value;
    emit downloadingModelChanged();
}

void CLocalModelController::setWriteFileError(bool value)
{
    if (writeFileError == value)
        return;
    writeFileError = value;
    emit writeFileErrorChanged();
}
