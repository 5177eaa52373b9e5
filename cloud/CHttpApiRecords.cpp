// AI creation record and image-to-video requests.
#include "CHttpApi.h"

#include "CloudQuery.h"
#include "MultipartForm.h"

#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QTimer>

// Type, page size and page number are written as plain decimal text with no range check, so a 0 or
// -1 from the caller goes into the query as it stands.
void CHttpApi::getUserAIGCRecordsList(int type, int pagesize, int currentpage, JsonCallback callback)
{
    httpGet(callbackUrl(QStringLiteral("/api/v4/tool/aigc/sd/getusergclist"),
                        {{QStringLiteral("type"), QString::number(type)},
                         {QStringLiteral("pagesize"), QString::number(pagesize)},
                         {QStringLiteral("currentpage"), QString::number(currentpage)}}),
            std::move(callback));
}

void CHttpApi::getUserAIGCRecordByGCID(const QString &gcid, int type, JsonCallback callback)
{
    httpGet(callbackUrl(QStringLiteral("/api/v4/tool/aigc/sd/getbygcid"),
                        {{QStringLiteral("type"), QString::number(type)}, {QStringLiteral("gcid"), gcid}}),
            std::move(callback));
}

// Turns the map into a form: each entry except "file" becomes a text part, in the key order of the
// map, while "file" is read as a local path. For example, seed=7 and file=/tmp/cat.png give a text
// part seed with "7", then a file part with the file name cat.png. A path that does not exist
// counts as no picture.
void CHttpApi::doStartAIGCImageToVideo(const QVariantMap &params, JsonCallback callback)
{
    QHttpMultiPart *multipart = MultipartForm::create();
    QString picture;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.key() == QLatin1String("file"))
            picture = it.value().toString();
        else
            MultipartForm::addText(multipart, it.key(), it.value().toString().toUtf8());
    }
    // The picture goes last; without one the form still ends with an empty part.
    if (!picture.isEmpty() && QFileInfo::exists(picture))
        MultipartForm::addFile(multipart, MultipartForm::fileDisposition(QStringLiteral("file"),
                                                                         QFileInfo(picture).fileName()),
                               picture);
    else
        multipart->append(QHttpPart());
    httpPostMultiPart(callbackUrl(QStringLiteral("/api/v1/aigc/motioncomics/generate")), multipart,
                      std::move(callback));
}

void CHttpApi::getFileByUrl(const QString &url, ByteCallback callback)
{
    // Only web addresses are fetched; anything else answers like a failed transfer.
    if (!CloudQuery::isWebAddress(url)) {
        // Deferred to the event loop, so the callback does not run before this method has
        // returned; if this object dies first, the call is dropped.
        QTimer::singleShot(0, this, [callback] {
            if (callback)
                callback(QByteArray());
        });
        return;
    }
    const HttpRequestRecord record =
        requestRecord("GET", url, HttpRequestRecord::BodyForm::None, "Content-Type", "application/json");
    QNetworkReply *reply = send(record);
    // The reply itself is the context here, so it is released even when this object is gone.
    // deleteLater() only takes effect back in the event loop, so the handler below can still read
    // the reply.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, this, [reply, callback] {
        // An error and an empty file look the same to the caller: both give an empty array.
        const QByteArray body = reply->error() == QNetworkReply::NoError ? NetworkAccess::body(reply) : QByteArray();
        if (callback)
            callback(body);
    });
}
