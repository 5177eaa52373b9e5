// The editing page controller's cloud space and album: uploading a picture into a cloud
// album, storing a document the cloud-space page hands over, and the platform's own
// cloud-space and album entries (inert on the desktop).
#include "CPadController.h"

#include "CHttpApi.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDMsgBoxQueue.h"
#include "IPanelHost.h"
#include "CVDTranslator.h"
#include "CloudQuery.h"
#include "FileUtil.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "Log.h"
#include "PlatformPaths.h"
#include "WriteFailure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr qint64 LargestAlbumFile = 1073741824;
const QString CloudSpaceBusiness = QStringLiteral("CloudSpace");
const QString DataUrlMarker = QStringLiteral("base64,");

enum AlbumResult { Stored = 0, Failed = 1, TooLarge = 2, NoRoom = 3, NoFile = 4 };

CPadController::PlatformCallRecorder &recorder()
{
    static CPadController::PlatformCallRecorder r;
    return r;
}

void record(const QString &call, const QStringList &arguments)
{
    if (recorder())
        recorder()(call, arguments);
}

QString timedTempName(const QString &separator, const QString &suffix)
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + separator + QStringLiteral("lumaroo-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + suffix;
}

void reportAlbumResult(CPlatformAPI *platform, int code)
{
    if (!platform)
        return;
    const QString json = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("code"), code}})
                                               .toJson(QJsonDocument::Compact));
    const QString script = QStringLiteral("doRefreshAfterUpload('%1')").arg(json);
    record(QStringLiteral("webViewEvaluateJavascript"), {script});
    platform->webViewEvaluateJavascript(script);
    platform->setUploadPending(false);
}

// What one album upload keeps between its steps.
struct AlbumUpload {
    QPointer<CPlatformAPI> platform;
    QPointer<CPadController> pad;
    QString filePath;
    int id = 0;
    int albumId = 0;
    int albumType = 0;
    quint64 size = 0;
    QPointer<CHttpApi> api;

    void finish(int code) const
    {
        reportAlbumResult(platform, code);
        if (api)
            api->deleteLater();
    }
};

} // namespace

void CPadController::setPlatformCallRecorderForTesting(PlatformCallRecorder callRecorder)
{
    recorder() = std::move(callRecorder);
}

void CPadController::showCloudSpaceDialog()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    QString url = setting->getAccountCenterUrl() + QStringLiteral("/#/front/Cloud");
    url += QStringLiteral("?token=") + CloudQuery::encoded(setting->getUserToken()) + QStringLiteral("&vtype=lumaroo")
        + QStringLiteral("&source=31&version=7");
    if (CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI())
        platform->openWebViewPopup(url, CloudSpaceBusiness);
}

bool CPadController::prepareDataForUploadToCloudSpace(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject uploadRecord{{QStringLiteral("filePath"), filePath},
                                   {QStringLiteral("name"), QFileInfo(filePath).fileName()},
                                   {QStringLiteral("size"), double(file.size())}};
    const QString json = QString::fromUtf8(QJsonDocument(uploadRecord).toJson(QJsonDocument::Compact));
    record(QStringLiteral("prepareDataForUploadToCloudSpace"), {json});
    if (CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI())
        platform->prepareDataForUploadToCloudSpace(json);
    return true;
}

bool CPadController::prepareCanvasSnapshotDataForUploadToCloudSpace()
{
    IPanelHost *owner = m_host;
    IVdPage *page = owner ? owner->GetCurrentPage() : nullptr;
    if (!page)
        return false;
    const QSize size = page->getPageSize().toSize();
    const QImage image = size.isEmpty() ? QImage() : page->renderPageImage(size, true);
    const QString path = timedTempName(QStringLiteral("/"), QStringLiteral(".jpg"));
    if (image.isNull() || !image.save(path, "JPG"))
        return false;
    return prepareDataForUploadToCloudSpace(path);
}

bool CPadController::saveImageToAlbumByPath()
{
    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    if (!platform)
        return false;
    if (!platform->checkStoragePermission()) {
        platform->showMissingStoragePermissionDialog();
        return false;
    }
    const QString path = timedTempName(QStringLiteral("/"), QStringLiteral(".jpeg"));
    if (IPanelHost *owner = m_host) {
        owner->clearMaskObjectsForAiMagicPenV2IfNeeded();
        IFramework *framework = GetFramework();
        if (IDocument *document = framework ? framework->getCurrentDocument() : nullptr)
            document->exportToFile(path, 0, -1, 0, false, false);
    }
    if (!platform->saveImageToAlbumByPath(path))
        return false;
    CVDMsgBoxQueue::instance()->ask(
        {translated(QStringLiteral("IDS_ADDED_TO_ALBUM"), QStringLiteral("Added to album")), QString()});
    return true;
}

void CPadController::handleQiNiuUpload(const QString &jsonStr)
{
    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    if (!platform)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonStr.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reportAlbumResult(platform, Failed);
        return;
    }
    const QJsonObject request = document.object();
    auto upload = std::make_shared<AlbumUpload>();
    upload->platform = platform;
    upload->pad = this;
    upload->filePath = request.value(QStringLiteral("filePath")).toString();
    const QFileInfo info(upload->filePath);
    if (upload->filePath.isEmpty() || !info.isFile()) {
        reportAlbumResult(platform, NoFile);
        return;
    }
    upload->size = quint64(info.size());
    upload->id = request.value(QStringLiteral("id")).toInt();
    upload->albumId = request.value(QStringLiteral("albumid")).toInt();
    const int albumClass = request.value(QStringLiteral("albumclass")).toInt();
    upload->albumType = request.value(QStringLiteral("albumtype")).toInt();
    const double capacity = request.value(QStringLiteral("capacity")).toDouble();
    if (upload->size > quint64(LargestAlbumFile)) {
        reportAlbumResult(platform, TooLarge);
        return;
    }
    if (capacity < double(upload->size)) {
        reportAlbumResult(platform, NoRoom);
        return;
    }
    auto *api = new CHttpApi;
    api->setParent(this);
    upload->api = api;
    api->getQiniuUploadSpaceToken(albumClass, info.suffix(), double(upload->size), [upload](const QJsonObject &reply) {
        const QJsonValue code = reply.value(QStringLiteral("code"));
        if (!code.isDouble() || code.toInt() != 0 || !upload->pad) {
            upload->finish(Failed);
            return;
        }
        const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
        const QString upToken = data.value(QStringLiteral("uptoken")).toString();
        const QString domain = data.value(QStringLiteral("domain")).toString();
        const QString key = data.value(QStringLiteral("key")).toString();
        const QString url = data.value(QStringLiteral("url")).toString();
        // The token goes to the platform only, never into a log.
        record(QStringLiteral("uploadFileToQinNiu"), {domain, key, upToken, upload->filePath, url});
        if (upload->platform)
            upload->platform->uploadFileToQinNiu(domain, key, upToken, upload->filePath, url);
        CPadController *pad = upload->pad;
        // Deleting the context ends both connections: the upload takes the first
        // completion after its start, whatever its key, or a cancellation.
        auto *context = new QObject(pad);
        QObject::connect(pad, &CPadController::notifyQiNiuCancellationSignal, context, [context, upload] {
            context->deleteLater();
            if (upload->api)
                upload->api->deleteLater();
        });
        QObject::connect(pad, &CPadController::notifyCommunityPhotoUploadComplete, context,
                         [context, upload](const QString &, const QString &remoteUrl, bool success) {
                             context->deleteLater();
                             if (!success || !upload->api) {
                                 upload->finish(Failed);
                                 return;
                             }
                             const QVariantMap photo{
                                 {QStringLiteral("albumid"), upload->albumId},
                                 {QStringLiteral("albumtype"), upload->albumType},
                                 {QStringLiteral("id"), upload->id},
                                 {QStringLiteral("info"), QFileInfo(upload->filePath).fileName()},
                                 {QStringLiteral("size"), upload->size},
                                 {QStringLiteral("url"), remoteUrl}};
                             upload->api->saveByType(photo, [upload](const QJsonObject &saved) {
                                 const QJsonValue savedCode = saved.value(QStringLiteral("code"));
                                 upload->finish(savedCode.isDouble() && savedCode.toInt() == 0 ? Stored : Failed);
                             });
                         });
    });
}

bool CPadController::cloudSpaceFile(const QString &jsonStr, const QString &cacheFolder, QString *path,
                                    QByteArray *bytes, qint64 largest)
{
    const QJsonDocument document = QJsonDocument::fromJson(jsonStr.toUtf8());
    if (document.isNull() || !document.isObject())
        return false;
    const QJsonObject data = document.object();
    if (!data.contains(QStringLiteral("base64")))
        return false;
    // The name comes from a web page: only its file name, inside the cache folder.
    const QString received = data.value(QStringLiteral("name")).toString();
    const QString name = safeFileName(received);
    const QString target = name.isEmpty() || name != received ? QString() : pathInside(cacheFolder, name);
    if (target.isEmpty() || !CVDAppSetting::GetInstance()->supportFileFormat(name)) {
        writeLog(QStringLiteral("cloud-space data refused: the name is no document name"));
        return false;
    }
    const QString text = data.value(QStringLiteral("base64")).toString();
    const int marker = text.indexOf(DataUrlMarker);
    if (marker < 0) {
        writeLog(QStringLiteral("cloud-space data refused: no data URL"));
        return false;
    }
    const QStringRef encoded = text.midRef(marker + DataUrlMarker.size());
    // Four characters carry three bytes.
    if (qint64(encoded.size()) / 4 * 3 > largest) {
        writeLog(QStringLiteral("cloud-space data refused: larger than %1 bytes").arg(largest));
        return false;
    }
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() > largest) {
        writeLog(QStringLiteral("cloud-space data refused: it does not decode"));
        return false;
    }
    *path = target;
    *bytes = decoded.decoded;
    return true;
}

void CPadController::handleOpenCloudSpaceData(const QString &jsonStr)
{
    IPanelHost *owner = m_host;
    if (!owner)
        return;
    QString path;
    QByteArray bytes;
    const QString cacheFolder = PlatformPaths::toLocalPath(CVDAppSetting::GetInstance()->getTempCachePath(false));
    if (!cloudSpaceFile(jsonStr, cacheFolder, &path, &bytes))
        return;
    QDir().mkpath(cacheFolder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !WriteFailure::commit(file)) {
        writeLog(QStringLiteral("文件打开错误"));
        return;
    }
    // The window may have closed while the close asked its question.
    const QPointer<CPadController> self(this);
    const auto open = [self, path] {
        IPanelHost *owner = self ? self->m_host : nullptr;
        if (!owner)
            return;
        owner->menuDialogClosed();
        owner->openDocument(path, true, false, false, 1, QString(), QString());
    };
    IFramework *framework = GetFramework();
    if (owner->isRawImageFile(path) || !framework || !framework->getCurrentDocument()
        || !owner->closeDocument(owner->currentDocumentIndex(), false, open))
        open();
}
