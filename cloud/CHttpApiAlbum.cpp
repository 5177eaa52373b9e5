// Album uploads, share links and cloud-storage upload tokens.
#include "CHttpApi.h"

#include "CVDAppSetting.h"
#include "Log.h"
#include "MultipartForm.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkReply>

namespace {
// Each picture part is labelled with this type, whatever format the local file has.
const QByteArray PngType = QByteArrayLiteral("image/png");
const QByteArray TextType = QByteArrayLiteral("text/plain");

// A given device takes precedence and the body is then ignored, which is why pictureForm can pass
// an empty one.
void addPart(QHttpMultiPart *multipart, const QByteArray &type, const QString &disposition, const QByteArray &body,
             QIODevice *device = nullptr)
{
    if (device)
        MultipartForm::addDevice(multipart, disposition, device, type);
    else
        MultipartForm::addPart(multipart, disposition, body, type);
}

// The picture opened as a file of the multipart, so that overlapping uploads each keep
// their own file until their own reply; null when it does not open.
QHttpMultiPart *pictureForm(const QString &localFilePath, const QString &disposition)
{
    QHttpMultiPart *multipart = MultipartForm::create();
    // The multipart is the file's parent, so the file stays open as long as the form that reads
    // from it and is freed with it.
    auto *file = new QFile(localFilePath, multipart);
    if (!file->open(QIODevice::ReadOnly)) {
        // Deletes the file object too, as its child.
        delete multipart;
        return nullptr;
    }
    addPart(multipart, PngType, disposition, QByteArray(), file);
    return multipart;
}

// Carries no body bytes: the parts travel in the multipart passed beside the record, and the form
// name only labels the record.
HttpRequestRecord multipartRecord(const QString &url, const char *form)
{
    HttpRequestRecord record;
    record.method = QByteArrayLiteral("POST");
    record.url = url;
    record.bodyForm = HttpRequestRecord::BodyForm::Multipart;
    record.multipartForm = QLatin1String(form);
    return record;
}

// The address as a log may show it: without its query, which holds the user token.
QString withoutQuery(const QString &url)
{
    return QUrl(url).adjusted(QUrl::RemoveQuery).toString();
}
} // namespace

// True means that the request went out, not that the link was made. The answer comes later through
// onEndCreateShareLink as notifyHttpPostEnd with the name "createShareLink".
bool CHttpApi::createShareLink(const QString &localFilePath, int nPeriod)
{
    // Nothing is posted, so no reply will come: the caller must not wait for one.
    if (CVDAppSetting::GetInstance()->getUserToken().isEmpty())
        return false;
    // The file name sent is fixed, so the server does not learn the local one.
    QHttpMultiPart *multipart =
        pictureForm(localFilePath, QStringLiteral("form-data; name=\"imageFile\";filename=\"shareImage.png\";"));
    if (!multipart)
        return false;
    // Numbers travel as decimal text in a form: a period of 7 becomes the single character 7.
    addPart(multipart, TextType, QStringLiteral("form-data; name=\"period\""), QByteArray::number(nPeriod));
    sendToHandler(multipartRecord(slotUrl(QStringLiteral("/api/v1/photo/shareLink")), "createShareLink"),
                  &CHttpApi::onEndCreateShareLink, multipart);
    return true;
}

// Follows the same path as createShareLink: token check, picture, text parts, then a handler. The
// answer arrives as notifyHttpPostEnd with the name "uploadToAlbum".
bool CHttpApi::uploadToAlbum(const QString &localFilePath, const QString &photoName, int albumId)
{
    if (CVDAppSetting::GetInstance()->getUserToken().isEmpty())
        return false;
    QHttpMultiPart *multipart =
        pictureForm(localFilePath, QStringLiteral("form-data; name=\"file\";filename=\"albumPhoto.png\";"));
    if (!multipart)
        return false;
    addPart(multipart, TextType, QStringLiteral("form-data; name=\"albumId\""), QByteArray::number(albumId));
    // UTF-8 keeps names outside Latin-1 intact.
    addPart(multipart, TextType, QStringLiteral("form-data; name=\"title\""), photoName.toUtf8());
    sendToHandler(multipartRecord(slotUrl(QStringLiteral("/api/v1/album/uploadImage")), "uploadToAlbum"),
                  &CHttpApi::onEndUploadToAlbum, multipart);
    return false;
}

// Without a token or a readable picture it returns with no signal, so notifyUpLocalPicture follows
// only a request that was sent.
void CHttpApi::uplocalPictureToAlbum(const QString &localFilePath, const QString &activetyno,
                                     const QString &titleName)
{
    if (CVDAppSetting::GetInstance()->getUserToken().isEmpty())
        return;
    const QString url = slotUrl(QStringLiteral("/api/v1/pc/activety/photo/save"));
    QHttpMultiPart *multipart =
        pictureForm(localFilePath, QStringLiteral("form-data; name=\"image\"; filename=\"albumPhoto.png\""));
    if (!multipart) {
        writeLog(QStringLiteral("Failed to open image file"));
        return;
    }
    addPart(multipart, TextType, QStringLiteral("form-data; name=\"activetyno\""), activetyno.toUtf8());
    addPart(multipart, TextType, QStringLiteral("form-data; name=\"name\""), titleName.toUtf8());
    QNetworkReply *reply = send(multipartRecord(url, "uplocalPictureToAlbum"), multipart);
    // Bound to the reply, so the outcome is logged even when this instance is gone. Slots run in
    // the order they were connected, so this line is logged before the handler below takes the
    // body.
    connect(reply, &QNetworkReply::finished, reply, [reply] {
        if (reply->error() != QNetworkReply::NoError)
            writeLog(QStringLiteral("Upload failed. Error: ") + reply->errorString());
        else
            writeLog(QStringLiteral("Upload successful."));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onEndReportUpLocalPicture(reply); });
    // Logged right after sending, so it usually precedes the outcome lines. The address passes
    // through withoutQuery because slotUrl put the token into it.
    writeLog(QStringLiteral("----upLocalPictureToAlbum--") + withoutQuery(url) + QLatin1Char(' ') + localFilePath
             + QLatin1Char(' ') + activetyno + QLatin1Char(' ') + titleName);
}

// The params become the JSON body as they are; the caller chooses the keys.
void CHttpApi::saveByType(const QVariantMap &params, JsonCallback callback)
{
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/album/photo/savebytype")), params, std::move(callback));
}

// The size is a double, which is how JSON numbers are commonly held; whole byte counts stay exact
// up to 2^53.
void CHttpApi::getQiniuUploadSpaceToken(int albumclass, const QString &suffix, double size, JsonCallback callback)
{
    const QVariantMap body{{QStringLiteral("albumclass"), albumclass},
                           {QStringLiteral("suffix"), suffix},
                           {QStringLiteral("size"), size}};
    // Only the body is logged. The user token is part of the address, which is left out.
    writeLog(QStringLiteral("---getQiniuUploadSpaceToken---")
             + QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(body)).toJson(QJsonDocument::Compact)));
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/album/photo/getupforspacetoken")), body, std::move(callback));
}

// Differs from the space token request in its address and in sending "filetype" where that one
// sends "albumclass"; it writes no log line.
void CHttpApi::getQiniuUploadToken(int filetype, const QString &suffix, double size, JsonCallback callback)
{
    const QVariantMap body{{QStringLiteral("filetype"), filetype},
                           {QStringLiteral("suffix"), suffix},
                           {QStringLiteral("size"), size}};
    httpPostJson(callbackUrl(QStringLiteral("/api/v4/album/photo/getuptoken")), body, std::move(callback));
}

namespace {
// The whole body as text; the reply is released.
QString takeBody(QNetworkReply *reply)
{
    // The body is copied out before the release, and the reply's error is not looked at, so a
    // failed request also yields a text and a signal.
    const QString text = QString::fromUtf8(NetworkAccess::body(reply));
    reply->deleteLater();
    return text;
}
} // namespace

// Several requests share notifyHttpPostEnd, so the first argument tells the receiver which one was
// answered. It has to stay equal to the name receivers compare with.
bool CHttpApi::onEndCreateShareLink(QNetworkReply *pReply)
{
    emit notifyHttpPostEnd(QStringLiteral("createShareLink"), takeBody(pReply));
    return true;
}

bool CHttpApi::onEndUploadToAlbum(QNetworkReply *pReply)
{
    emit notifyHttpPostEnd(QStringLiteral("uploadToAlbum"), takeBody(pReply));
    return false;
}

void CHttpApi::onEndReportUpLocalPicture(QNetworkReply *pReply)
{
    // Taken once and kept, since reading drains the reply and both the log and the signal need the
    // text.
    const QString text = takeBody(pReply);
    writeLog(QStringLiteral("----onEndReportUpLocalPicture--") + text);
    emit notifyUpLocalPicture(text);
}
