#pragma once

#include "HttpRequestRecord.h"
#include "NetworkAccess.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class QHttpMultiPart;
class QNetworkRequest;

// The second client of the cloud service: community, AI creation record, album,
// share-link, upload-token, report and feedback endpoints. Newer endpoints answer
// through a callable, older ones through the
// onEnd… slots and notify… signals, and one post waits for its reply.
class CHttpApi : public QObject
{
    Q_OBJECT

public:
    using JsonCallback = std::function<void(const QJsonObject &)>;
    using ByteCallback = std::function<void(const QByteArray &)>;

    // The longest httpPostOnly waits for its answer once it went out: a check's deadline.
    static constexpr int PostOnlyTimeoutMs = NetworkAccess::defaultLimits(NetworkAccess::Kind::Check).deadlineMs;

    CHttpApi();
    ~CHttpApi() override;

    // ---- Shared requests ---------------------------------------------------------------
    void httpGet(const QUrl &url, JsonCallback callback);
    void httpPostJson(const QUrl &url, const QVariantMap &params, JsonCallback callback);
    void httpPostMultiPart(const QUrl &url, QHttpMultiPart *multiPart, JsonCallback callback);
    // Binds a phone number to the WeChat account that logged in without one.
    void bindPhone(const QString &phone, JsonCallback callback);
    void httpPostOnly(const QString &strUrl, const QString &jsonData);

    // ---- Community, discussion and follow requests -----------------------------------
    void getProductDetailsById(const QString &gcid, JsonCallback callback);
    void likeProductById(const QString &gcid, JsonCallback callback);
    void canceLikeProductById(const QString &gcid, JsonCallback callback);
    void collectProductById(const QString &gcid, JsonCallback callback);
    void cancelCollectProductById(const QString &gcid, JsonCallback callback);
    void userFollowById(const QString &userId, JsonCallback callback);
    void userCancelFollowById(const QString &userId, JsonCallback callback);
    void getDiscussList(const QString &gcid, const QString &parentid, int currentpage, int pagesize,
                        JsonCallback callback);
    void saveDiscuss(const QString &gcid, const QString &parentid, const QString &content, const QString &url,
                     JsonCallback callback);
    void likeDiscussById(const QString &id, JsonCallback callback);
    void cancelikeDiscussById(const QString &id, JsonCallback callback);
    void discussDeleteById(const QString &id, JsonCallback callback);
    void deleteProductDetailsById(const QString &gcid, JsonCallback callback);
    void checkfileurl(const QString &url, JsonCallback callback);
    void reportSave(const QString &reasons, const QString &description, const QString &gcid, const QString &classid,
                    const QString &surl, JsonCallback callback);

    // ---- AI creation record and image-to-video requests ------------------------------
    void getUserAIGCRecordsList(int type, int pagesize, int currentpage, JsonCallback callback);
    void getUserAIGCRecordByGCID(const QString &gcid, int type, JsonCallback callback);
    void doStartAIGCImageToVideo(const QVariantMap &params, JsonCallback callback);
    void getFileByUrl(const QString &url, ByteCallback callback);

    // ---- Album uploads, share links and upload tokens ----------------------------------
    bool createShareLink(const QString &localFilePath, int nPeriod);
    bool uploadToAlbum(const QString &localFilePath, const QString &photoName, int albumId);
    void uplocalPictureToAlbum(const QString &localFilePath, const QString &activetyno, const QString &titleName);
    void saveByType(const QVariantMap &params, JsonCallback callback);
    void getQiniuUploadSpaceToken(int albumclass, const QString &suffix, double size, JsonCallback callback);
    void getQiniuUploadToken(int filetype, const QString &suffix, double size, JsonCallback callback);

    // ---- Reports, feedback and the liked-materials list --------------------------------
    bool reportSysInfo();
    bool reportTerminalCode(const QString &terminalCode, const QString &source);
    bool reportTencentAds(const QVariantMap &params);
    bool reportDownload(const QString &materialId);
    bool getLikeList();
    bool userFeedback(const QString &feedbackJsonStr);
    // The feedback form's "ostype": "win64" on 64-bit processors, else "win32".
    static QString feedbackOsType();

    // base address + path, then "token" (the user token, also when empty) as the first
    // query item: the address rule of the callback endpoints.
    static QUrl callbackUrl(const QString &path);
    // callbackUrl(path) followed by the items in their order, values percent-encoded.
    static QUrl callbackUrl(const QString &path, const QList<QPair<QString, QString>> &items);

    // The road that carries every callback request of every instance, the one of the whole
    // process (NetworkAccess): each request on a manager of its own, so that one cut answer
    // fails no other.
    static NetworkAccess &networkManager()
    {
        static NetworkAccess road;
        return road;
    }

    // The request this instance sent last.
    const HttpRequestRecord &lastRequest() const { return m_lastRequest; }
    // Tests shorten httpPostOnly's wait, with every check's; 0 restores the default.
    static void setPostOnlyTimeoutForTesting(int ms);

signals:
    void notifyHttpPostEnd(const QString &apiType, const QString &strReply);
    void notifyLikePostEnd(const QString &mId, int status);
    void notifyGetLikeList();
    void notifyUpLocalPicture(const QString &strjson);
    void notifyEndReportSysInfo();

private slots:
    bool onEndReportSysInfo(QNetworkReply *pReply);
    bool onEndCreateShareLink(QNetworkReply *pReply);
    bool onEndUploadToAlbum(QNetworkReply *pReply);
    bool onEndUserFeedback(QNetworkReply *pReply);
    bool onEndGetLikeList(QNetworkReply *pReply);
    bool onEndReportTerminalCode(QNetworkReply *pReply);
    void onEndReportUpLocalPicture(QNetworkReply *pReply);
    void onEndReportTencentAds(QNetworkReply *pReply);

private:
    // Sends the record (or the multipart, which then belongs to the reply) as a request of
    // its kind (CloudRequest::kindOf).
    QNetworkReply *send(const HttpRequestRecord &record, QHttpMultiPart *multipart = nullptr);
    // A handler request: the finished reply goes to handler, which releases it.
    template <typename Result>
    QNetworkReply *sendToHandler(const HttpRequestRecord &record, Result (CHttpApi::*handler)(QNetworkReply *),
                                 QHttpMultiPart *multipart = nullptr)
    {
        QNetworkReply *reply = send(record, multipart);
        connect(reply, &QNetworkReply::finished, this, [this, reply, handler] { (this->*handler)(reply); });
        return reply;
    }
    void handleJsonReply(QNetworkReply *reply, JsonCallback callback);
    // base address + path + "?token=" + the user token.
    static QString slotUrl(const QString &path);
    static HttpRequestRecord requestRecord(const QByteArray &method, const QString &url,
                                           HttpRequestRecord::BodyForm form, const char *header, const char *value);
    static HttpRequestRecord jsonPost(const QString &url, const QVariantMap &body);
    // record as a check (a report, the synchronous post).
    static HttpRequestRecord asCheck(HttpRequestRecord record);
    static void logReportResult(const char *what, QNetworkReply *reply);
    // A request that ends with this instance: its reply is a child of it.
    QNetworkReply *sendOwned(const HttpRequestRecord &record, QHttpMultiPart *multipart = nullptr);

    HttpRequestRecord m_lastRequest;
};
