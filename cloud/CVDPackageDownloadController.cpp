/*
 * Turns downloaded description files into package addresses, then fetches, unpacks and announces
 * the packages. A result enters OnDownloadResult(), which routes it by its type string:
 * descriptions go to readInfo(), which stores addresses and may call fetch(), and archives go to a
 * handler that calls install(). The path from archivePath() ties the steps together as the
 * download's key, the stem of the marker's name and the value that failures are matched against.
 * Presence of a package is judged by its folder on disk, so a failed install() must not leave a
 * new, empty folder behind. Without setDownloadController() only archives already on disk can be
 * installed.
 */
#include "CVDPackageDownloadController.h"

#include "CVDAppSetting.h"
#include "FileDownloadController.h"
#include "FileUtil.h"
#include "ImagePackages.h"
#include "Log.h"
#include "WriteFailure.h"
#include "ZipUtil.h"
#include "upgradeBusinessImp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {
// These strings travel as "imageType" with a task and come back as the type of its result. fetch()
// sends only the three file types; the two info types are merely recognised on arrival.
const QString AiInfoType = QStringLiteral("downloadAiInfo");
const QString VideoInfoType = QStringLiteral("downloadVideoInfo");
const QString AiFileType = QStringLiteral("downloadAiFile");
const QString StyleFileType = QStringLiteral("downloadAiStyleFile");
const QString VideoFileType = QStringLiteral("downloadVideoFile");
const QByteArray MarkerText = QByteArrayLiteral("zip download finished.");
const QString MarkerSuffix = QStringLiteral(".ok");

// QSaveFile puts the file in place only on commit, so a marker that exists holds the whole text.
// For "a.zip" the marker is "a.zip.ok".
bool writeMarker(const QString &archive)
{
    QSaveFile marker(archive + MarkerSuffix);
    return marker.open(QIODevice::WriteOnly) && marker.write(MarkerText) == MarkerText.size()
        && WriteFailure::commit(marker);
}

// The built-in style folder: beside the skin folder, under data/style.
QString builtInStyleFolder()
{
    const QString skin = CVDAppSetting::GetInstance()->getSkinPath(false);
    const int at = skin.lastIndexOf(QLatin1String("/skin"));
    // The cut is made at the last "/skin", so "/app/skin/dark" gives "/app/data/style/".
    return at >= 0 ? skin.left(at) + QStringLiteral("/data/style/") : skin;
}
} // namespace

CVDPackageDownloadController::CVDPackageDownloadController()
{
    // The library finds its packages in the AI plug-in folder, and beside the built-in
    // styles when there are any.
    QStringList folders{aiFolder()};
    // cleanPath() drops the trailing slash. With it, QFileInfo::path() below would return the
    // style folder itself instead of its parent, which is the folder the library is to search.
    const QString builtIn = QDir::cleanPath(builtInStyleFolder());
    if (QFileInfo(builtIn).isDir())
        folders.append(QFileInfo(builtIn).path());
    image_set_package_folders(folders);
}

CVDPackageDownloadController::~CVDPackageDownloadController() = default;

void CVDPackageDownloadController::setDownloadController(FileDownloadController *controller)
{
    // The former controller is disconnected first, so that its late results no longer reach this
    // object and setting the same one twice does not deliver each result twice.
    if (m_downloader)
        m_downloader->disconnect(this);
    m_downloader = controller;
    if (!controller)
        return;
    connect(controller, &FileDownloadController::downloadTest, this, &CVDPackageDownloadController::OnDownloadResult);
    connect(controller, &FileDownloadController::downloadFailed, this,
            [this](const QString &path, int) { onDownloadFailed(path); });
}

QString CVDPackageDownloadController::aiFolder() const
{
    return CVDAppSetting::GetInstance()->getAiPluginPath();
}

QString CVDPackageDownloadController::styleFolder() const
{
    return aiFolder() + QStringLiteral("/style");
}

QString CVDPackageDownloadController::videoFolder() const
{
    return CVDAppSetting::GetInstance()->getVideoPluginPath();
}

bool CVDPackageDownloadController::builtInAi()
{
    // The disk is looked at once and the answer kept for the life of this object; a style folder
    // that appears later goes unnoticed. The library is switched on in the same step, at most once
    // from here.
    if (!m_builtInChecked) {
        m_builtInChecked = true;
        m_builtInAi = QFileInfo(builtInStyleFolder()).isDir();
        if (m_builtInAi)
            image_enable_ai();
    }
    return m_builtInAi;
}

bool CVDPackageDownloadController::aiEnable()
{
    if (upgradeBusinessImp::isWin7Or8())
        return false;
    // The built-in package wins over a downloaded one, so the plug-in folder is consulted only
    // without it. Reading this property is not passive: either path may switch on the library.
    if (builtInAi())
        return true;
    return QFileInfo(aiFolder()).isDir() && image_enable_ai();
}

bool CVDPackageDownloadController::stylizeEnable()
{
    // A built-in package counts here only after builtInAi() has run, since this getter does not
    // start that check itself. Until then the downloaded style folder decides.
    if ((m_builtInChecked && m_builtInAi) || QFileInfo(styleFolder()).isDir()) {
        QString folder;
        return image_enable_stylize(folder);
    }
    return false;
}

bool CVDPackageDownloadController::videoEnable() const
{
    // The video encoder is linked into this build.
    return true;
}

// The style archive is kept in the AI folder, the other two in the general plug-in folder. An
// empty result means that no usable path came out, and fetch() refuses it.
QString CVDPackageDownloadController::archivePath(Package package) const
{
    const QString url = package == Package::Ai ? m_aiUrl : package == Package::Style ? m_styleUrl : m_videoUrl;
    const QString folder = package == Package::Style ? aiFolder() : CVDAppSetting::GetInstance()->getPluginPath();
    return pathInside(folder, urlFileName(url));
}

void CVDPackageDownloadController::fetch(Package package)
{
    const QString url = package == Package::Ai ? m_aiUrl : package == Package::Style ? m_styleUrl : m_videoUrl;
    const QString archive = archivePath(package);
    if (archive.isEmpty() || !isWebUrl(url)) {
        writeLog(QStringLiteral("package address refused: ") + url);
        return;
    }
    // The marker is tested before the archive, so an archive left beside its marker is not
    // unpacked again. An archive without a marker is installed straight away, with no download and
    // no change of the downloading flag.
    if (QFileInfo::exists(archive + MarkerSuffix))
        return;
    const QString folder = package == Package::Video ? videoFolder() : aiFolder();
    if (QFileInfo::exists(archive)) {
        install(archive, folder);
        return;
    }
    if (!m_downloader)
        return;
    const QString type = package == Package::Ai ? AiFileType : package == Package::Style ? StyleFileType : VideoFileType;
    // The archive path is the task's key in the download service, and a failure comes back with
    // the same path. The result is emitted on a pool thread and queued to this object's thread, so
    // it cannot be handled before the flag is set below.
    m_downloader->addTask(archive, url, {{QStringLiteral("obj_id"), 0}, {QStringLiteral("imageType"), type}});
    setDownloading(package, true);
}

bool CVDPackageDownloadController::install(const QString &archive, const QString &folder)
{
    // Must be read before mkpath(), which would make the answer true in every case. After a
    // failure only a folder created here is taken away, and rmdir() removes it only if it is
    // empty.
    const bool existed = QFileInfo::exists(folder);
    QDir().mkpath(folder);
    QStringList files;
    if (!zipExtractFile(folder, archive, files)) {
        writeLog(QStringLiteral("package not extracted: ") + archive);
        QFile::remove(archive);
        if (!existed)
            QDir().rmdir(folder); // an empty folder would pass for an installed package
        return false;
    }
    // The marker is written before the archive goes. If the program ends between the two steps,
    // the next fetch() stops at the marker; in the opposite order both would be gone and the
    // package would be downloaded again.
    writeMarker(archive);
    QFile::remove(archive);
    return true;
}

void CVDPackageDownloadController::setDownloading(Package package, bool downloading)
{
    bool &flag = package == Package::Ai ? m_aiDownloading : package == Package::Style ? m_styleDownloading
                                                                                       : m_videoDownloading;
    // Signals go out only on a real change, so callers may clear a flag that is already clear.
    if (flag == downloading)
        return;
    flag = downloading;
    if (package == Package::Ai)
        emit aiFileDownloadingChanged();
    else if (package == Package::Style)
        emit stylizeFileDownloadingChanged();
    else
        emit videoFileDownloadingChanged();
}

// The download service announces the results of all its tasks through one signal, so a type that
// matches none of the five is somebody else's file and is ignored.
void CVDPackageDownloadController::OnDownloadResult(QString fileName, const QString &, QString type, QString)
{
    if (type == AiInfoType)
        readInfo(fileName, false);
    else if (type == VideoInfoType)
        readInfo(fileName, true);
    else if (type == AiFileType)
        onAiArchive(fileName);
    else if (type == StyleFileType)
        onStyleArchive(fileName);
    else if (type == VideoFileType)
        onVideoArchive(fileName);
}

void CVDPackageDownloadController::readInfo(const QString &fileName, bool video)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    (video ? m_videoInfoLoaded : m_aiInfoLoaded) = true;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return;
    const QJsonObject info = document.object();
    if (video) {
        // A missing key keeps the address known so far, while a key whose value is not a string
        // empties it, and an empty address starts no fetch.
        if (info.contains(QLatin1String("url")))
            m_videoUrl = info.value(QLatin1String("url")).toString();
        if (!m_videoUrl.isEmpty() && m_videoWanted && !QFileInfo::exists(videoFolder()))
            fetch(Package::Video);
        return;
    }
    if (info.contains(QLatin1String("url")))
        m_aiUrl = info.value(QLatin1String("url")).toString();
    if (info.contains(QLatin1String("style")))
        m_styleUrl = info.value(QLatin1String("style")).toString();
    // The wanted flags start out true, so an address arriving here is enough to start a fetch. AI
    // goes before style because the style archive is stored in the AI folder: fetched first, it
    // would create that folder and the AI package would then pass for installed. onAiArchive()
    // starts the style fetch afterwards.
    if (!m_aiUrl.isEmpty() && m_aiWanted && !QFileInfo::exists(aiFolder()))
        fetch(Package::Ai);
    else if (!m_styleUrl.isEmpty() && m_styleWanted && !QFileInfo::exists(styleFolder()))
        fetch(Package::Style);
}

void CVDPackageDownloadController::onAiArchive(const QString &fileName)
{
    image_reset_library();
    const bool installed = install(fileName, aiFolder());
    // Cleared before the outcome is looked at, so that a failed extraction also ends the
    // downloading state.
    setDownloading(Package::Ai, false);
    if (!installed)
        return;
    emit aiFileDownloaded();
    if (image_enable_ai())
        emit aiEnableChanged();
    // The style folder may already be there, for instance brought by the AI archive; then it is
    // announced as installed and no separate style download starts.
    if (QFileInfo::exists(styleFolder())) {
        setDownloading(Package::Style, false);
        styleCompleted(true);
    } else if (!m_styleUrl.isEmpty() && m_styleWanted) {
        fetch(Package::Style);
    }
}

void CVDPackageDownloadController::onStyleArchive(const QString &fileName)
{
    // Extracted into the AI folder, not styleFolder(): the archive has to bring the "style"
    // directory itself, since that is where stylizeEnable() looks.
    const bool installed = install(fileName, aiFolder());
    setDownloading(Package::Style, false);
    styleCompleted(installed);
}

void CVDPackageDownloadController::styleCompleted(bool installed)
{
    if (!installed)
        return;
    emit stylizeFileDownloaded();
    emit stylizeEnableChanged();
    emit stylizeInstalled();
}

void CVDPackageDownloadController::onVideoArchive(const QString &fileName)
{
    const bool installed = install(fileName, videoFolder());
    setDownloading(Package::Video, false);
    if (!installed)
        return;
    emit videoFileDownloaded();
    emit videoEnableChanged();
}

void CVDPackageDownloadController::onDownloadFailed(const QString &path)
{
    // Failures of all tasks arrive here, known only by path. The flag is tested first, so a path
    // is worked out only for packages in transfer.
    if (m_aiDownloading && path == archivePath(Package::Ai))
        setDownloading(Package::Ai, false);
    if (m_styleDownloading && path == archivePath(Package::Style))
        setDownloading(Package::Style, false);
    if (m_videoDownloading && path == archivePath(Package::Video))
        setDownloading(Package::Video, false);
}

void CVDPackageDownloadController::downloadAiFile()
{
    if (m_aiWanted)
        return;
    m_aiWanted = true;
    if (!m_aiUrl.isEmpty() && !QFileInfo::exists(aiFolder()))
        fetch(Package::Ai);
}

void CVDPackageDownloadController::downloadVideoFile()
{
    if (m_videoWanted)
        return;
    m_videoWanted = true;
    if (!m_videoUrl.isEmpty() && !QFileInfo::exists(videoFolder()))
        fetch(Package::Video);
}

void CVDPackageDownloadController::downloadAiStyleFile()
{
    if (m_styleWanted)
        return;
    if (upgradeBusinessImp::isWin7Or8() || (!builtInAi() && !QFileInfo::exists(aiFolder()))) {
        // The styles need the AI package: they follow once it has arrived.
        downloadAiFile();
        m_styleWanted = true;
        return;
    }
    if (QFileInfo::exists(aiFolder()))
        image_enable_ai();
    m_styleWanted = true;
    if (!m_styleUrl.isEmpty() && !QFileInfo::exists(styleFolder()))
        fetch(Package::Style);
}
