#pragma once

#include "CloudRequest.h"
#include "HttpRequestRecord.h"
#include "NetworkAccess.h"
#include "StyleTransferParams.h"

#include <QElapsedTimer>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QHttpMultiPart;
class QSaveFile;

// One request of the cloud client from sending to its single answer: an inactivity
// time-out, exactly one reply callback, and the expired-login check of every reply.
// The item deletes itself once its reply has finished.
class CHttpItem : public QObject
{
    Q_OBJECT

public:
    // Redirects followed at most for one request.
    static constexpr int MaxRedirects = CloudRequest::MaxRedirects;

    using ReplyCallback = std::function<void(QNetworkReply::NetworkError, QByteArray)>;
    using ProgressCallback = std::function<void(qint64, qint64)>;
    using Headers = QMap<QString, QString>;
    // Whether a redirect may go on to this address.
    using RedirectCheck = std::function<bool(const QUrl &)>;

    static constexpr int DefaultTimeoutSeconds = 45;

    explicit CHttpItem(QObject *parent);
    ~CHttpItem() override;

    void sendRequest(bool post, const QString &url, const Headers &rawHeaders, const QString &contentType,
                     const QString &body, ReplyCallback onReply, ProgressCallback onProgress, int timeout);
    void postMultipart(const QString &url, const Headers &rawHeaders, const QMap<QString, QString> &fields,
                       const QString &filePath, ReplyCallback onReply, ProgressCallback onProgress, int timeout);
    void postAIMagicPenFilling(const QString &url, const Headers &rawHeaders, const QMap<QString, QString> &fields,
                               const QString &filePath, const QString &maskPath, ReplyCallback onReply,
                               ProgressCallback onProgress, int timeout);
    void postFaceSeparate(const QString &url, const Headers &rawHeaders, const QString &filePath, quint32 width,
                          quint32 height, quint32 size, ReplyCallback onReply, ProgressCallback onProgress,
                          int timeout);
    void postFile(const QString &url, const Headers &rawHeaders, const QString &filePath, const QString &name,
                  const QString &fileName, const QString &md5, quint32 size, ReplyCallback onReply,
                  ProgressCallback onProgress, int timeout);
    void postTypeFile(const QString &url, const Headers &rawHeaders, const QString &filePath, ReplyCallback onReply,
                      ProgressCallback onProgress, int timeout);
    void postSuperResolution(const QString &url, const Headers &rawHeaders, const QString &filePath,
                             const QString &mode, quint32 upscaleFactor, ReplyCallback onReply,
                             ProgressCallback onProgress, int timeout);
    void postStylize(const QString &url, const Headers &rawHeaders, const StyleTransferParams &params,
                     ReplyCallback onReply, ProgressCallback onProgress, int timeout);

    // Every redirect hop of the next request must pass check, else the request ends with
    // InsecureRedirectError before the hop is asked; set before sending.
    void setRedirectCheck(RedirectCheck check) { m_redirectCheck = std::move(check); }

    // The kind's largest answer and deadline bound the exchange (NetworkAccess::limits): an
    // answer over it ends the request with UnknownContentError, the bytes dropped, and the
    // deadline, however steadily the bytes come, with TimeoutError. Without one the kind
    // follows the request's shape (CloudRequest::kindOf). Set before sending.
    void setKind(NetworkAccess::Kind kind) { m_kind = kind; }
    // The answer goes into the file at path as it arrives, none of it held in memory, and
    // replaces that file only once it came whole (the old one stays on any failure); the
    // reply callback then gets an empty body. Set before sending.
    void setReplyFile(const QString &path) { m_replyPath = path; }

    // What this item sent (empty before sending).
    const HttpRequestRecord &record() const { return m_record; }
    bool isAnswered() const { return m_answered; }

public slots:
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onUploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void onError(QNetworkReply::NetworkError code);
    void onFinished();
    void onTimeout();
    void onReadyRead();

private:
    void start(HttpRequestRecord record, QHttpMultiPart *multipart, ReplyCallback onReply,
               ProgressCallback onProgress);
    void send(QHttpMultiPart *multipart);
    // Follows or refuses the finished reply's redirect; false when it is none.
    bool followRedirect();
    void startMultipart(const QString &url, const Headers &rawHeaders, const QString &form, QHttpMultiPart *multipart,
                        ReplyCallback onReply, ProgressCallback onProgress, int timeout);
    void answer(QNetworkReply::NetworkError error, const QByteArray &body);
    // Answers error and gives the transfer up; its finished() then only releases it.
    void giveUp(QNetworkReply::NetworkError error);
    void releaseReply();
    // Commits the answer's file; false, the file dropped, when it cannot be put in place.
    bool commitReplyFile();

    bool m_answered = false;
    int m_hops = 0;
    // Runs from when the request leaves the road's queue: waiting for a turn is no inactivity.
    QTimer m_timer;
    // Since the first hop went out: the deadline holds for the whole exchange, its redirects too.
    QElapsedTimer m_clock;
    std::optional<NetworkAccess::Kind> m_kind;
    QNetworkReply *m_reply = nullptr;
    ReplyCallback m_onReply;
    ProgressCallback m_onProgress;
    RedirectCheck m_redirectCheck;
    HttpRequestRecord m_record;
    QString m_replyPath;
    std::unique_ptr<QSaveFile> m_replyFile;
    qint64 m_written = 0;
};
