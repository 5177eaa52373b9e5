/*
 * Connects the interface to the document, the platform layer and the host window for saving,
 * closing, snapshots, picture conversion and picked files. The save methods work out a target path
 * and leave the writing to the host. New documents go to a production folder per user id,
 * snapshots to the system's temporary folder. The two asynchronous methods put up a notice first
 * and do the work in a later turn of the event loop. The host and the platform may both be null
 * and are checked before use.
 */
#include "CPadController.h"

#include "CAITaskScheduler.h"
#include "CNetworkUtility.h"
#include "CPlatformAPI.h"
#include "CShareAIPaintDlg.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "IPanelHost.h"
#include "CVDTranslator.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "PickedFileDispatch.h"
#include "SaveFileRules.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QString FilePrefix = QStringLiteral("lumaroo-");
const QString DocumentFormat = QStringLiteral("pvd");
const QString TemplateFormat = QStringLiteral("pvt");
constexpr int SuccessNoticeSeconds = 2;
constexpr int LoadingNoticeDelay = -1;

// Format texts that the editing page exports through the platform rather than saves.
bool isExportFormat(const QString &format)
{
    // Compared case-sensitively, as lower-case names without a dot.
    static const QStringList formats{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("png"),
                                     QStringLiteral("tiff"), QStringLiteral("bmp"), QStringLiteral("psd"),
                                     QStringLiteral("webp")};
    return formats.contains(format);
}

QString temporaryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QLatin1Char('/');
}

const QString FileRecordRoles = QStringLiteral("file,path,time,size,bSelected,fileName,thumbFileName");
const QString PermissionRoles =
    QStringLiteral("permissionName,permissionNameDesc,permissionStatus,permissionGrantedDesc,permissionDeniedDesc");

} // namespace

CPadController::CPadController(QObject *parent) : QObject(parent)
{
    m_fileRecords.initRoles(FileRecordRoles);
    // Signal and slot are both on this object, so a result emitted from another thread is queued
    // to the controller's own thread.
    connect(this, &CPadController::documentPickerResultSignal, this, &CPadController::documentPickerResultSlot);
    connect(this, &CPadController::inputDialogResultSignal, this, &CPadController::inputDialogResultSlot);
    connect(this, &CPadController::notifyQiNiuUpload, this, &CPadController::handleQiNiuUpload);
    connect(this, &CPadController::notifyOpenCloudSpaceData, this, &CPadController::handleOpenCloudSpaceData);
    initAI();
    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    if (platform)
        connect(platform, &CPlatformAPI::notifyAccountCanceled, this, &CPadController::handleAccountCanceled);
    connect(CVDAppSetting::GetInstance(), &CVDAppSetting::themeColorChanged, this,
            &CPadController::handleThemeColorChanged);
    m_permissionList = std::make_unique<CObjectListModel>();
    m_permissionList->initRoles(PermissionRoles);
    // An empty code, or no platform, leaves the stored channel code as it was.
    const QString channelCode = platform ? platform->fetchChannelCode() : QString();
    if (!channelCode.isEmpty())
        CVDAppSetting::GetInstance()->setChannelCode(channelCode);
    for (const char *side : {"left", "top", "right", "bottom"})
        m_safeAreaInsetsMap.insert(QLatin1String(side), 0);
    connectPoster();
}

// The other connections end with the controller; the permission list goes with it.
CPadController::~CPadController()
{
    // Cut before releaseAI(), so that a poster finishing during the teardown no longer calls into
    // this object.
    disconnect(&m_posterController, &CPePosterController::sigPosterFinished, this, nullptr);
    releaseAI();
}

void CPadController::setAigcStyleSelectedPos(int pos)
{
    m_aigcStyleSelectedPos = pos;
    emit aigcStyleSelectedPosChanged();
}

void CPadController::setAigcStyleSelectedTypePos(int pos)
{
    m_aigcStyleSelectedTypePos = pos;
    emit aigcStyleSelectedTypePosChanged();
}

void CPadController::handleAccountCanceled()
{
    CVDAppInstance *instance = CVDAppInstance::GetInstance();
    instance->logoutUser();
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    setting->setUserLogon(false);
    if (CPlatformAPI *platform = instance->getPlatformAPI())
        platform->updateUserinfo(QString::number(setting->getUserId()), setting->getUserToken(), false);
    if (IPanelHost *window = m_host)
        window->offLoginOrrerySystem();
}

QString CPadController::genCurTimeString()
{
    // Sorts by time as plain text. The resolution is one second, so two calls within the same
    // second give the same text.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

QString CPadController::getProductionPath()
{
    // Asking for the path has side effects: without a real token the stored user id is reset to 0,
    // and the folder is created if missing. User 42 gets production/42/, an id of 0 or below gets
    // production/0/. The trailing slash lets callers append a file name.
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (setting->getUserRealToken().isEmpty())
        setting->setUserId(0);
    const int userId = setting->getUserId();
    const QString path = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("production/")
        + (userId > 0 ? QString::number(userId) : QStringLiteral("0")) + QLatin1Char('/');
    QDir().mkpath(path);
    return path;
}

QStringList CPadController::getAllProductionSubPath()
{
    // Covers the folders of all user ids found on disk, not just the current one, and creates
    // nothing; a missing root gives an empty list.
    const QString root = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("production/");
    QStringList paths;
    const QStringList names =
        QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names)
        paths << root + name + QLatin1Char('/');
    return paths;
}

// Works out the path an opened file is saved under. The filter text is (*.pvt *.pvd), so
// picture.png becomes picture.pvt and, if no such file is there yet, moves to the production
// folder under that name. An existing writable pvd file comes back unchanged.
QString CPadController::templatePathFor(const QString &path)
{
    // A native file or a template keeps its name; any other becomes a template.
    QString result = SaveFileRules::applyFilterExtension(
        path, QStringLiteral("(*.%1 *.%2)").arg(TemplateFormat, DocumentFormat));
    // A file that does not exist yet counts as not writable: it goes to the production folder.
    if (!QFileInfo(result).isWritable())
        result = getProductionPath() + QFileInfo(result).fileName();
    return result;
}

// Saves under the document's own path when it has one the host does not treat as special,
// otherwise as a new pvd file in the production folder. The result is the host's, or false without
// a host or a document.
bool CPadController::doSaveDocument(bool exitPainter)
{
    IPanelHost *window = m_host;
    IDocument *document = GetCurrentDocument();
    if (!window || !document)
        return false;
    QString path = document->getFilePath();
    if (!path.isEmpty()) {
        const QString target = templatePathFor(path);
        if (target != path) {
            path = target;
            document->setFilePath(path);
        }
    }
    if (!path.isEmpty() && !window->isSpecialFormatFile(path)) {
        window->clearMaskObjectsForAiMagicPenV2IfNeeded();
        return window->doSaveDocumentForAsynImp(path, true, exitPainter);
    }
    return doMenuSaveFileWithType(DocumentFormat, exitPainter);
}

void CPadController::doSaveDocumentAsync(bool exitPainter)
{
    QPointer<CPlatformAPI> platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    if (!platform)
        return;
    platform->showLoadingWithText(translated("IDS_SAVING", "Saving"), QString(), LoadingNoticeDelay);
    QPointer<CPadController> self(this);
    // The save runs in a later turn of the event loop, so that the notice can be painted before
    // the work holds up the thread. Both pointers are tested again because either object may have
    // been destroyed in between.
    QTimer::singleShot(DeferredStepMs, this, [self, platform, exitPainter] {
        if (!self || !platform)
            return;
        self->doSaveDocument(exitPainter);
        platform->changeHUDSetting(translated("IDS_SAVE_FILE_SUCCESS", "Success"), QString(), SuccessNoticeSeconds, true);
    });
}

bool CPadController::doMenuSaveDocument()
{
    IPanelHost *window = m_host;
    if (!window)
        return false;
    // The fallback is a new file in the production folder, used when the document has no path, an
    // unsupported format or a special one. An unmodified document is not written, and the method
    // still returns true.
    QString path = getProductionPath() + FilePrefix + genCurTimeString() + QLatin1Char('.') + DocumentFormat;
    IDocument *document = GetCurrentDocument();
    if (document && document->isModified()) {
        const QString own = document->getFilePath();
        // An opened picture, RAW or layered file is not overwritten with the document.
        if (!own.isEmpty() && window->isSupportedSaveFormat(own) && !window->isSpecialFormatFile(own))
            path = own;
        window->doSaveDocumentForAsynImp(path, true, true);
    }
    return true;
}

bool CPadController::doMenuSaveFileWithFilePath(const QString &filePath, bool exitPainter)
{
    IPanelHost *window = m_host;
    if (!window)
        return false;
    // The caller's path is taken as it is: no extension is changed and no folder is substituted,
    // unlike in doSaveDocument().
    window->clearMaskObjectsForAiMagicPenV2IfNeeded();
    return window->doSaveDocumentForAsynImp(filePath, true, exitPainter);
}

bool CPadController::doMenuSaveFileWithType(const QString &formatStr, bool exitPainter)
{
    const bool exported = isExportFormat(formatStr);
    // Called for export formats too, so the folder creation and the user id reset do not depend on
    // the format.
    QString folder = getProductionPath();
    if (exported)
        folder = temporaryFolder();
    const QString path = folder + FilePrefix + genCurTimeString() + QLatin1Char('.') + formatStr.toLower();
    IPanelHost *window = m_host;
    if (!window)
        return false;
    window->clearMaskObjectsForAiMagicPenV2IfNeeded();
    // Export formats go to the platform's sharing, which this platform does not have.
    if (exported)
        return true;
    // A picture of one page of several is announced first, as on every save road.
    if (!window->confirmOnePageOfMany(path))
        return false;
    return window->doSaveDocumentForAsynImp(path, true, exitPainter);
}

bool CPadController::exportImageWithType(const QString &formatStr)
{
    getProductionPath();
    const QString path = temporaryFolder() + FilePrefix + genCurTimeString() + QLatin1Char('.') + formatStr.toLower();
    Q_UNUSED(path) // the platform's sharing would take it
    IPanelHost *window = m_host;
    if (!window || !GetCurrentDocument())
        return false;
    window->clearMaskObjectsForAiMagicPenV2IfNeeded();
    return true;
}

bool CPadController::exportCurrentDocument()
{
    IPanelHost *window = m_host;
    if (!window || !GetCurrentDocument())
        return false;
    window->clearMaskObjectsForAiMagicPenV2IfNeeded();
    return true;
}

void CPadController::closeDocumentAsync(int index, bool bSwitchToHome, bool bQuitApp)
{
    QPointer<CPlatformAPI> platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    if (!m_host || !platform)
        return;
    platform->showLoadingWithText(translated("IDS_SAVING", "Saving"), QString(), LoadingNoticeDelay);
    QPointer<CPadController> self(this);
    QTimer::singleShot(DeferredStepMs, this, [self, platform, index, bSwitchToHome, bQuitApp] {
        if (!self || !self->m_host || !platform)
            return;
        // May run long after this step, so it checks its own guarded pointers. The notice comes
        // down and completion is announced before the application is told to exit.
        const auto closed = [self, platform, bQuitApp] {
            if (!self || !platform)
                return;
            platform->hideLoadingView();
            emit self->notifyCloseDocumentAsyncComplete();
            if (bQuitApp)
                platform->exitApp(true);
        };
        // A true result leaves the call to the host; on false closed() is run here, so that the
        // notice is taken down either way.
        if (!self->m_host->closeDocument(index, bSwitchToHome, closed))
            closed();
    });
}

QString CPadController::getCurrentDocumentFileName()
{
    IDocument *document = GetCurrentDocument();
    if (!document || !m_host)
        return QString();
    // baseName() stops at the first dot, so sky.v2.pvd gives sky; a document without a path gives
    // an empty text.
    return QFileInfo(document->getFilePath()).baseName();
}

QString CPadController::getCuttentCanvasSnapShotPath(bool bHighQuality, double maximumValue)
{
    const QString path = temporaryFolder() + FilePrefix + genCurTimeString() + QStringLiteral(".jpg");
    IPanelHost *window = m_host;
    IVdPage *page = window ? window->GetCurrentPage() : nullptr;
    if (!page)
        return QString();
    QSize size = page->getPageSize().toSize();
    const int longer = qMax(size.width(), size.height());
    // Only shrinks: a limit of 0 or less, or one not below the longer side, keeps the page size. A
    // 4000 by 3000 page with a limit of 1000 has a factor of 0.25 and becomes 1000 by 750.
    if (maximumValue > 0 && maximumValue < longer) {
        const double factor = maximumValue / longer;
        size = QSize(qRound(size.width() * factor), qRound(size.height() * factor));
    }
    // Also catches a side rounded away: 4000 by 1 at 0.25 gives a height of 0.
    if (size.isEmpty())
        return QString();
    const QImage image = page->renderPageImage(size, bHighQuality);
    if (image.isNull() || !image.save(path, "JPG"))
        return QString();
    return path;
}

QString CPadController::convertToFormat(const QString &imagePath, const QString &format)
{
    if (!QFileInfo::exists(imagePath))
        return QString();
    // Goes by the suffix, not the content, and is case-sensitive: photo.JPG asked for as jpg is
    // converted.
    if (QFileInfo(imagePath).suffix() == format)
        return imagePath;
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    const QImage picture = decodeImageBounded(bytes, nullptr, imagePath);
    if (picture.isNull())
        return QString();
    // Named by content, so that the same picture converts to the same file.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/");
    QDir().mkpath(folder);
    const QString path = folder + name + QLatin1Char('.') + format;
    // QImage picks the encoder from the suffix, so an unknown format fails here and gives an empty
    // text.
    return picture.save(path) ? path : QString();
}

void CPadController::documentPickerResultSlot(const QString &sceneType, const QString &fillType,
                                              const QString &filePath)
{
    // Copies, so that a caller on another thread may let its texts go at once.
    const QString scene = sceneType;
    const QString fill = fillType;
    const QString path = filePath;
    QPointer<CPadController> self(this);
    // On the application's thread the dispatch runs at once; from elsewhere it is queued to that
    // thread. If the controller is gone by then, dispatch() gets a null host.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, scene, fill, path] { PickedFileDispatch::dispatch(self ? self->m_host : nullptr, scene, fill, path); },
        Qt::AutoConnection);
}
