/*
 * Posts one local file with its token and key as a multipart form and reports the outcome once
 * through finished. put builds the form, starts the request and arms m_idle, which each progress
 * signal starts again, so the limit is on silence and not on the whole duration. When the timer
 * runs out it aborts the reply; that makes the reply finish with an error, and finish(false)
 * follows on the usual path. An object serves one put, since m_done blocks a second report.
 */
#include "CObjectStorageUpload.h"

#include "FileUtil.h"
#include "MultipartForm.h"
#include "NetworkAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <atomic>

namespace {
constexpr int HttpOk = 200;
std::atomic<int> storageTimeoutMs{CObjectStorageUpload::InactivityTimeoutMs};
} // namespace

void CObjectStorageUpload::setInactivityTimeoutForTesting(int ms)
{
    storageTimeoutMs = ms > 0 ? ms : InactivityTimeoutMs;
}

CObjectStorageUpload::CObjectStorageUpload(QObject *parent)
    : QObject(parent)
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort();
    });
}

CObjectStorageUpload::~CObjectStorageUpload() = default;

void CObjectStorageUpload::put(const QString &uploadUrl, const QString &token, const QString &key,
                               const QString &localPath)
{
    QHttpMultiPart *multipart = MultipartForm::create();
    MultipartForm::addText(multipart, QStringLiteral("token"), token.toUtf8());
    MultipartForm::addText(multipart, QStringLiteral("key"), key.toUtf8());
    // The file is a child of the form, so it stays open while the form is read, and deleting the
    // form closes it.
    auto *file = new QFile(localPath, multipart);
    if (!isWebUrl(uploadUrl) || !file->open(QIODevice::ReadOnly)) {
        delete multipart;
        // Still asynchronous, so that every caller sees the outcome the same way.
        QMetaObject::invokeMethod(this, [this] { finish(false); }, Qt::QueuedConnection);
        return;
    }
    MultipartForm::addDevice(multipart,
                             MultipartForm::fileDisposition(QStringLiteral("file"), QFileInfo(localPath).fileName()),
                             file);

    QNetworkRequest request{QUrl(uploadUrl)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = NetworkAccess::post(request, multipart, NetworkAccess::Kind::Upload);
    // The upload ends with this object.
    m_reply->setParent(this);
    auto restart = [this] { m_idle.start(storageTimeoutMs); };
    connect(m_reply, &QNetworkReply::uploadProgress, this, restart);
    connect(m_reply, &QNetworkReply::downloadProgress, this, restart);
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        m_idle.stop();
        // Both tests are needed: a 204 answer is no error for Qt, yet only 200 counts as stored.
        const bool ok = m_reply->error() == QNetworkReply::NoError
                        && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == HttpOk;
        NetworkAccess::body(m_reply);
        m_reply->deleteLater();
        finish(ok);
    });
    // Armed before any progress, so a connection that never gets going ends too.
    restart();
}

void CObjectStorageUpload::finish(bool success)
{
    if (m_done)
        return;
    m_done = true;
    emit finished(success);
}
