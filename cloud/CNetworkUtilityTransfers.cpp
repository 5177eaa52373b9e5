// Uploads and downloads: the file upload, published pictures, material files, puzzle
// templates, remote images and the generic download.
#include "CNetworkUtility.h"

#include "CHttpApi.h"
#include "CObjectStorageUpload.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CloudEnvelope.h"
#include "CloudSaveStep.h"
#include "FileUtil.h"
#include "Log.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>

#include <atomic>

namespace {
// 300 seconds, or five minutes, is both the starting value and the one that
// setUploadTimeoutForTesting falls back to.
constexpr int UploadTimeoutSeconds = 300;
// Atomic, so that a change from another thread is no data race. It is read when an upload starts,
// so a new value applies to later uploads, not to one under way.
std::atomic<int> uploadTimeoutSeconds{UploadTimeoutSeconds};
// The published picture's token request: filetype 0 (a picture).
constexpr int PublishedFileType = 0;

// Gives the text after the last dot, without the dot: "a.tar.gz" gives "gz", and both "photo" and
// "photo." give an empty string.
QString suffixOf(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1);
}
} // namespace

// 5 sets five seconds; 0 or a negative number brings back the default of 300.
void CNetworkUtility::setUploadTimeoutForTesting(int seconds)
{
    uploadTimeoutSeconds = seconds > 0 ? seconds : UploadTimeoutSeconds;
}

// Uploads one local file and reports through uploadProgress and uploadFinish. The tag and both
// names are copied into the callbacks, which run after this method has returned, and come back
// unchanged so that the receiver can match its upload.
void CNetworkUtility::doUploadFile(const QString &strTag, const QString &strFilename, const QString &strUploadFile,
                                   const QString &md5)
{
    const QFileInfo file(strUploadFile);
    auto onReply = [=](QNetworkReply::NetworkError error, const QByteArray &result) {
        QString url;
        bool accepted = false;
        if (error == QNetworkReply::NoError) {
            const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
            // Each step yields an empty object or an undefined value when a level is missing, so
            // the chain can run even on a body that did not parse; the test below then rejects it.
            const QJsonValue value = reply.object.value(QLatin1String("data")).toObject().value(QLatin1String("url"));
            // Only an address the service really gave counts as an upload.
            accepted = reply.isObject && reply.code == 0 && value.isString() && !value.toString().isEmpty();
            if (accepted) {
                url = value.toString();
                qDebug() << "doUpload url=" << url;
            }
        }
        // This stands outside the error test so that a failed transfer answers too, with accepted
        // false and an empty url.
        emit uploadFinish(strTag, accepted, strFilename, strUploadFile, url);
    };
    auto onProgress = [=](qint64 done, qint64 total) {
        emit uploadProgress(strTag, strFilename, strUploadFile, done, total);
    };
    newItem()->postFile(m_config.uploadUrl, {}, strUploadFile, strFilename, file.fileName(), md5,
                        static_cast<quint32>(file.size()), onReply, onProgress, uploadTimeoutSeconds);
}

// The first of two steps: it asks for an upload token by file type, suffix and size, and
// storePublishedPict then sends the file. The api object has no parent, so it can outlive this
// one; the QPointer turns null in that case and the second step is left out.
void CNetworkUtility::uploadPublishedPict(const QString &, const QString &localPath)
{
    const QFileInfo file(localPath);
    auto *api = new CHttpApi;
    QPointer<CNetworkUtility> self(this);
    api->getQiniuUploadToken(PublishedFileType, suffixOf(localPath), static_cast<double>(file.size()),
                             [api, self, localPath](const QJsonObject &reply) {
                                 // Released before the check of self, so that it goes away even
                                 // when the utility is gone. deleteLater is used because the
                                 // object may still be inside the call that runs this callback.
                                 api->deleteLater();
                                 if (self)
                                     self->storePublishedPict(reply, localPath);
                             });
}

void CNetworkUtility::storePublishedPict(const QJsonObject &reply, const QString &localPath)
{
    // The outcome is reported through the controller, so without one nothing is sent. The QPointer
    // is kept because the controller may vanish during the upload.
    QPointer<CPadController> pad = CVDAppInstance::GetInstance()->getPadController();
    if (!pad)
        return;
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    const QString token = data.value(QLatin1String("uptoken")).toString();
    const QString key = data.value(QLatin1String("key")).toString();
    const QString url = data.value(QLatin1String("url")).toString();
    // Token and key are required, the url is not: an empty url still uploads and is passed on as
    // it is. A refusal reports empty strings and false.
    if (CloudEnvelope::codeOf(reply) != 0 || token.isEmpty() || key.isEmpty()) {
        emit pad->notifyCommunityPhotoUploadComplete(QString(), QString(), false);
        return;
    }
    // The token goes through secretSummary before it is logged, while key and url are written in
    // full.
    writeLog(QStringLiteral("uploadPublishedPict uptoken ") + CloudEnvelope::secretSummary(token)
             + QStringLiteral(" key=") + key + QStringLiteral(" url=") + url);
    // The upload is a child of this object and ends with it; otherwise it is released once
    // finished has arrived. finished is connected before put starts the work, so no outcome can be
    // missed.
    auto *storage = new CObjectStorageUpload(this);
    connect(storage, &CObjectStorageUpload::finished, this, [storage, pad, key, url](bool success) {
        storage->deleteLater();
        if (pad)
            emit pad->notifyCommunityPhotoUploadComplete(key, url, success);
    });
    storage->put(CVDAppSetting::GetInstance()->getStorageUploadUrl(), token, key, localPath);
}

// For small answers that the callback reads from memory; getFileTo is the counterpart that names a
// file for the reply.
void CNetworkUtility::getFile(const QString &url, CHttpItem::ReplyCallback onReply)
{
    newItem()->sendRequest(false, url, acceptJson(), QStringLiteral("application/json"), QString(),
                           std::move(onReply), nullptr, StandardTimeout);
}

// The path and the redirect check are set before sendRequest, since they have to be in place when
// the transfer begins. The callbacks are moved on, so their captured strings are not copied again.
void CNetworkUtility::getFileTo(const QString &url, const QString &path, CHttpItem::ReplyCallback onReply,
                                CHttpItem::ProgressCallback onProgress, CHttpItem::RedirectCheck allowed)
{
    CHttpItem *item = newItem();
    item->setReplyFile(path);
    item->setRedirectCheck(std::move(allowed));
    item->sendRequest(false, url, acceptJson(), QStringLiteral("application/json"), QString(), std::move(onReply),
                      std::move(onProgress), StandardTimeout);
}

void CNetworkUtility::doDownload(const QString &strTag, const QString &url, const QString &downloadPath,
                                 CHttpItem::RedirectCheck allowed)
{
    // This answer is emitted before doDownload returns, so the receiver must be connected before
    // the call.
    if (!isWebUrl(url)) {
        emit downloadFinish(strTag, false, url, downloadPath);
        return;
    }
    // The new bytes replace an older file whole, or nothing changes.
    getFileTo(
        url, downloadPath,
        [=](QNetworkReply::NetworkError error, const QByteArray &) {
            emit downloadFinish(strTag, error == QNetworkReply::NoError, url, downloadPath);
        },
        [=](qint64 received, qint64 total) { emit downloadProgress(strTag, url, downloadPath, received, total); },
        std::move(allowed));
}

// A quiet fetch with no signal at the end. It does nothing when the url gives no usable name in
// the folder, when it is no web address, or when the file is already there, so an existing file is
// never refreshed here.
void CNetworkUtility::doDownloadFile(const QString &url, const QString &folder)
{
    const QString target = pathInside(folder, urlFileName(url));
    if (target.isEmpty() || !isWebUrl(url) || QFileInfo::exists(target))
        return;
    getFileTo(url, target, [](QNetworkReply::NetworkError, const QByteArray &) {});
}

// The first of two steps: the service is asked for the material's address by id, and
// onDownloadImage then fetches the file. The other arguments travel along for the final signal.
void CNetworkUtility::doDownloadImage(const QString &classType, const QString &id, const QString &filePath,
                                      const QString &opType, const QString &baseName)
{
    const QVariantMap body{{QStringLiteral("id"), id}, {QStringLiteral("materialtype"), 0}};
    postJson(withToken(m_config.materialDownloadUrl, CVDAppSetting::GetInstance()->getUserToken()), body,
             StandardTimeout, [=](QNetworkReply::NetworkError error, const QByteArray &result) {
                 onDownloadImage(classType, id, filePath, opType, baseName, error, result);
             });
}

void CNetworkUtility::onDownloadImage(const QString &classType, const QString &id, const QString &strFilePath,
                                      const QString &strOpType, const QString &strBaseName,
                                      QNetworkReply::NetworkError error, const QByteArray &result)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (error != QNetworkReply::NoError || !reply.isObject) {
        emit downloadImage(CloudEnvelope::NetworkFailureCode, QJsonObject(), classType, id);
        return;
    }
    if (reply.code != 0) {
        emit downloadImage(reply.code, QJsonObject(), classType, id);
        return;
    }
    QJsonObject data = reply.object.value(QLatin1String("data")).toObject();
    const QString url = data.value(QLatin1String("url")).toString();
    // The signal has no arguments for these three, so they travel inside data and replace members
    // of the same name from the service.
    data.insert(QStringLiteral("filepath"), strFilePath);
    data.insert(QStringLiteral("optype"), strOpType);
    data.insert(QStringLiteral("basename"), strBaseName);
    // This comes before the address check: a file already on disk counts as success even when the
    // reply has no usable url.
    if (QFileInfo::exists(strFilePath)) {
        emit downloadImage(0, data, classType, id);
        return;
    }
    if (!isWebUrl(url)) {
        emit downloadImage(CloudEnvelope::NetworkFailureCode, QJsonObject(), classType, id);
        return;
    }
    getFileTo(url, strFilePath, [=](QNetworkReply::NetworkError fileError, const QByteArray &) {
        // Success only with the file on disk.
        if (fileError == QNetworkReply::NoError)
            emit downloadImage(0, data, classType, id);
        else
            emit downloadImage(CloudEnvelope::NetworkFailureCode, QJsonObject(), classType, id);
    });
}

void CNetworkUtility::doGetPuzzleParams(const QString &strMaterialType, const QString &strJsonPath)
{
    // A refused address is answered at once, before the method returns.
    if (!isWebUrl(strJsonPath)) {
        emit replyPuzzleParams(strMaterialType, strJsonPath, CloudEnvelope::NetworkFailureCode, QJsonObject());
        return;
    }
    getFile(strJsonPath, [=](QNetworkReply::NetworkError error, const QByteArray &result) {
        onReplyPuzzleParams(strMaterialType, strJsonPath, error, result);
    });
}

void CNetworkUtility::onReplyPuzzleParams(const QString &strMaterialType, const QString &strJsonPath,
                                          QNetworkReply::NetworkError, const QByteArray &result)
{
    // The body is parsed directly because the template itself is the top-level object, with no
    // code or "data" around it. A failed transfer shows up here as a body that is no object.
    const QJsonDocument document = QJsonDocument::fromJson(result);
    if (!document.isObject()) {
        emit replyPuzzleParams(strMaterialType, strJsonPath, CloudEnvelope::NetworkFailureCode, QJsonObject());
        return;
    }
    const QJsonObject object = document.object();
    const QString background = object.value(QLatin1String("bgImg")).toString();
    const QString overlay = object.value(QLatin1String("attachImg")).toString();
    // No separator is added after the app data path, so it has to end in one; type "x" then gives
    // its folder "x/template/".
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + strMaterialType
                           + QStringLiteral("/template/");
    // mkdir makes one level and fails if the parent is missing, so the folder of the material type
    // must exist by now.
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder);
    if (!background.isEmpty())
        doDownloadFile(background, folder);
    if (!overlay.isEmpty())
        doDownloadFile(overlay, folder);
    // Sent as soon as the downloads are started, so the receiver must not expect the pictures on
    // disk yet.
    emit replyPuzzleParams(strMaterialType, strJsonPath, 0, object);
}

void CNetworkUtility::doGetRemoteImage(const QString &url)
{
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp");
    const QString path = pathInside(folder, urlFileName(url));
    // The file name taken from the url serves as the cache key. A hit is answered from disk before
    // the method returns, without a request.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        emit replyGetRemoteImage(true, url, path);
        return;
    }
    if (path.isEmpty() || !isWebUrl(url)) {
        emit replyGetRemoteImage(false, url, path);
        return;
    }
    // mkpath also creates missing parents and succeeds when the folder exists, so no test is
    // needed first.
    QDir().mkpath(folder);
    getFileTo(url, path, [=](QNetworkReply::NetworkError error, const QByteArray &) {
        emit replyGetRemoteImage(error == QNetworkReply::NoError, url, path);
    });
}
