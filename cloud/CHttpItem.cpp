/*
 * Carries one HTTP request to a single reply callback and then deletes the item. The public
 * methods build a text body or a form and meet in start(), which stores the record and callbacks;
 * send() then issues one network reply and runs again for each redirect followed. Finish, error,
 * time-out and file failure all end in answer(), where m_answered lets only the first outcome
 * through. The callback may delete the item, so code that goes on after it first tests a QPointer
 * to itself.
 */
#include "CHttpItem.h"

#include "CloudEnvelope.h"
#include "MultipartForm.h"
#include "NetworkAccess.h"
#include "WriteFailure.h"

#include <QDebug>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>

namespace {
constexpr int MillisecondsPerSecond = 1000;
constexpr int HttpMovedPermanently = 301;
constexpr int HttpFound = 302;
constexpr int HttpSeeOther = 303;
constexpr int HttpTemporaryRedirect = 307;
constexpr int HttpPermanentRedirect = 308;

QByteArray decimal(quint32 value)
{
    return QByteArray::number(value);
}

// Parts come out in the key order of the map, not in the order the caller inserted them.
void addFields(QHttpMultiPart *multipart, const QMap<QString, QString> &fields)
{
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        MultipartForm::addText(multipart, it.key(), it.value().toUtf8());
}

// A file part named by the file's own name.
void addFilePart(QHttpMultiPart *multipart, const QString &name, const QString &path)
{
    MultipartForm::addFile(multipart, MultipartForm::fileDisposition(name, QFileInfo(path).fileName()), path);
}
} // namespace

CHttpItem::CHttpItem(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    // Only a starting value, 45 * 1000 = 45000 ms; start() replaces it with the time-out of the
    // request.
    m_timer.setInterval(DefaultTimeoutSeconds * MillisecondsPerSecond);
    connect(&m_timer, &QTimer::timeout, this, &CHttpItem::onTimeout);
}

// Deleting an item before its answer ends the transfer silently: the reply callback is not called.
CHttpItem::~CHttpItem()
{
    if (m_reply) {
        // Must come first: abort() emits its signals at once, and they would run the slots of an
        // item that is being destroyed.
        m_reply->disconnect(this);
        // A reply that reported its error is finishing on its own; aborting it now
        // would report a second error.
        if (m_reply->error() == QNetworkReply::NoError)
            m_reply->abort();
        // Gone at once, as when each item had its own manager: a reply whose start is
        // still queued would otherwise start after its abort and report a second error.
        delete m_reply;
        m_reply = nullptr;
    }
    qDebug() << "CHttpItem::~CHttpItem()";
}

// The time-out is in seconds. For a GET the body argument is ignored, while the content type is
// still recorded.
void CHttpItem::sendRequest(bool post, const QString &url, const Headers &rawHeaders, const QString &contentType,
                            const QString &body, ReplyCallback onReply, ProgressCallback onProgress, int timeout)
{
    HttpRequestRecord record;
    record.method = post ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
    record.url = url;
    record.rawHeaders = rawHeaders;
    record.contentType = contentType;
    if (post) {
        record.bodyForm = HttpRequestRecord::BodyForm::Text;
        record.body = body.toUtf8();
    }
    record.timeoutSeconds = timeout;
    start(record, nullptr, std::move(onReply), std::move(onProgress));
}

void CHttpItem::postMultipart(const QString &url, const Headers &rawHeaders, const QMap<QString, QString> &fields,
                              const QString &filePath, ReplyCallback onReply, ProgressCallback onProgress,
                              int timeout)
{
    QHttpMultiPart *multipart = MultipartForm::create();
    addFields(multipart, fields);
    addFilePart(multipart, QStringLiteral("file"), filePath);
    startMultipart(url, rawHeaders, QStringLiteral("postMultipart"), multipart, std::move(onReply),
                   std::move(onProgress), timeout);
}

void CHttpItem::postAIMagicPenFilling(const QString &url, const Headers &rawHeaders,
                                      const QMap<QString, QString> &fields, const QString &filePath,
                                      const QString &maskPath, ReplyCallback onReply, ProgressCallback onProgress,
                                      int timeout)
{
    QHttpMultiPart *multipart = MultipartForm::create();
    addFields(multipart, fields);
    addFilePart(multipart, QStringLiteral("file"), filePath);
    addFilePart(multipart, QStringLiteral("maskfile"), maskPath);
    startMultipart(url, rawHeaders, QStringLiteral("postAIMagicPenFilling"), multipart, std::move(onReply),
                   std::move(onProgress), timeout);
    qDebug() << "==========================CHttpItem::postAIMagicPenFilling finish and timer start";
}

// The dimensions and size are sent as given and not checked against the file; the picture travels
// under the part name "image", not "file".
void CHttpItem::postFaceSeparate(const QString &url, const Headers &rawHeaders, const QString &filePath,
                                 quint32 width, quint32 height, quint32 size, ReplyCallback onReply,
                                 ProgressCallback onProgress, int timeout)
{
    QHttpMultiPart *multipart = MultipartForm::create();
    MultipartForm::addText(multipart, QStringLiteral("width"), decimal(width));
    MultipartForm::addText(multipart, QStringLiteral("height"), decimal(height));
    MultipartForm::addText(multipart, QStringLiteral("size"), decimal(size));
    addFilePart(multipart, QStringLiteral("image"), filePath);
    startMultipart(url, rawHeaders, QStringLiteral("postFaceSeparate"), multipart, std::move(onReply),
                   std::move(onProgress), timeout);
}

// fileName is the name announced to the server, while filePath only says where the bytes come
// from. The md5 and size are not computed here, so the caller must pass values that match the
// file.
void CHttpItem::postFile(const QString &url, const Headers &rawHeaders, const QString &filePath,
                         const QString &name, const QString &fileName, const QString &md5, quint32 size,
                         ReplyCallback onReply, ProgressCallback onProgress, int timeout)
{
    QHttpMultiPart *multipart = MultipartForm::create();
    MultipartForm::addText(multipart, QStringLiteral("name"), name.toLatin1());
    MultipartForm::addText(multipart, QStringLiteral("md5"), md5.toLatin1());
    MultipartForm::addText(multipart, QStringLiteral("size"), decimal(size));
    // The whole file goes as the only chunk.
    MultipartForm::addText(multipart, QStringLiteral("chunk"), QByteArrayLiteral("0"));
    MultipartForm::addText(multipart, QStringLiteral("chunks"), QByteArrayLiteral("1"));
    MultipartForm::addFile(multipart, MultipartForm::fileDisposition(QStringLiteral("file"), fileName), filePath);
    startMultipart(url, rawHeaders, QStringLiteral("postFile"), multipart, std::move(onReply),
                   std::move(onProgress), timeout);
}

void CHttpItem::postTypeFile(const QString &url, const Headers &rawHeaders, const QString &filePath,
                             ReplyCallback onReply, ProgressCallback onProgress, int timeout)
{
    QHttpMultiPart *multipart = MultipartForm::create();
    MultipartForm::addText(multipart, QStringLiteral("type"), QByteArrayLiteral("1"));
    addFilePart(multipart, QStringLiteral("file"), filePath);
    startMultipart(url, rawHeaders, QStringLiteral("postTypeFile"), multipart, std::move(onReply),
                   std::move(onProgress), timeout);
}

void CHttpItem::postSuperResolution(const QString &url, const Headers &rawHeaders, const QString &filePath,
                                    const QString &mode, quint32 upscaleFactor, ReplyCallback onReply,
                                    ProgressCallback onProgress, int timeout)
{
    QHttpMultiPart *multipart = MultipartForm::create();
    MultipartForm::addText(multipart, QStringLiteral("mode"), mode.toLatin1());
    MultipartForm::addText(multipart, QStringLiteral("upscaleFactor"), decimal(upscaleFactor));
    MultipartForm::addText(multipart, QStringLiteral("type"), QByteArrayLiteral("1"));
    addFilePart(multipart, QStringLiteral("file"), filePath);
    startMultipart(url, rawHeaders, QStringLiteral("postSuperResolution"), multipart, std::move(onReply),
                   std::move(onProgress), timeout);
}

void CHttpItem::postStylize(const QString &url, const Headers &rawHeaders, const StyleTransferParams &params,
                            ReplyCallback onReply, ProgressCallback onProgress, int timeout)
{
    // Ratios go out in printf's %g form: 0.5 stays 0.5, 1.0 becomes 1.
    auto shortest = [](double value) { return QByteArray::number(value, 'g', 6); };
    QHttpMultiPart *multipart = MultipartForm::create();
    addFilePart(multipart, QStringLiteral("image"), params.imagePath);
    MultipartForm::addText(multipart, QStringLiteral("width"), QByteArray::number(params.width));
    MultipartForm::addText(multipart, QStringLiteral("height"), QByteArray::number(params.height));
    MultipartForm::addText(multipart, QStringLiteral("style_channels"), QByteArray::number(params.styleChannels));
    if (!params.styleImagePath.isEmpty()) {
        addFilePart(multipart, QStringLiteral("style_image"), params.styleImagePath);
    } else {
        // Without a style picture the part is still added, with an empty file name, so the form
        // has a style_image part in both cases.
        MultipartForm::addFile(multipart, QStringLiteral("form-data; name=\"style_image\"; filename=\"\""),
                               QString());
    }
    MultipartForm::addText(multipart, QStringLiteral("style_image_width"), QByteArray::number(params.styleImageWidth));
    MultipartForm::addText(multipart, QStringLiteral("style_image_height"),
                           QByteArray::number(params.styleImageHeight));
    // At most six significant digits are kept, so 0.12345678 goes out as 0.123457.
    MultipartForm::addText(multipart, QStringLiteral("style_ratio"), shortest(params.styleRatio));
    MultipartForm::addText(multipart, QStringLiteral("color_ratio"), shortest(params.colorRatio));
    MultipartForm::addText(multipart, QStringLiteral("image_styled_type"), params.styledType.toLatin1());
    startMultipart(url, rawHeaders, QStringLiteral("postStylize"), multipart, std::move(onReply),
                   std::move(onProgress), timeout);
}

// The form name is only a label in the record; the parts themselves live in multipart and are not
// stored. That is why followRedirect() cannot repeat such a request.
void CHttpItem::startMultipart(const QString &url, const Headers &rawHeaders, const QString &form,
                               QHttpMultiPart *multipart, ReplyCallback onReply, ProgressCallback onProgress,
                               int timeout)
{
    HttpRequestRecord record;
    record.method = QByteArrayLiteral("POST");
    record.url = url;
    record.rawHeaders = rawHeaders;
    record.bodyForm = HttpRequestRecord::BodyForm::Multipart;
    record.multipartForm = form;
    record.timeoutSeconds = timeout;
    start(record, multipart, std::move(onReply), std::move(onProgress));
}

void CHttpItem::start(HttpRequestRecord record, QHttpMultiPart *multipart, ReplyCallback onReply,
                      ProgressCallback onProgress)
{
    m_record = std::move(record);
    m_record.kind = m_kind;
    // Taken from m_replyPath at this moment, so a path set later would leave the record and the
    // transfer in disagreement.
    m_record.intoFile = !m_replyPath.isEmpty();
    m_timer.setInterval(m_record.timeoutSeconds * MillisecondsPerSecond);
    m_onReply = std::move(onReply);
    m_onProgress = std::move(onProgress);
    // An invalid clock means that no hop has started yet; the first one to start sets it going.
    m_clock.invalidate();
    send(multipart);
}

// Issues one hop. The first gets the caller's form, if there is one; a redirect hop comes with
// nullptr.
void CHttpItem::send(QHttpMultiPart *multipart)
{
    // Checked hops are followed here, one request each: Qt 5's user-verified policy fetches
    // an allowed hop again for every hop before it.
    const QNetworkRequest request = CloudRequest::build(m_record, bool(m_redirectCheck));

    // A hop has what is left of the deadline. An answer bound for a file is read as it
    // arrives, each hop into a fresh file.
    NetworkAccess::Limits limits = NetworkAccess::limits(CloudRequest::kindOf(m_record));
    // With a limit of 60000 ms and 45000 ms gone, the next hop gets 15000. The floor of 1 keeps a
    // used-up deadline from reaching 0, which the test above takes to mean no deadline.
    if (limits.deadlineMs > 0 && m_clock.isValid())
        limits.deadlineMs = int(qMax<qint64>(1, limits.deadlineMs - m_clock.elapsed()));
    if (!m_replyPath.isEmpty()) {
        limits.readWhole = false;
        // Counted per hop, since onFinished() compares it with the declared length of the last
        // answer only.
        m_written = 0;
        // Replacing the earlier QSaveFile discards what a redirect's own body wrote, because it
        // was not committed.
        m_replyFile = std::make_unique<QSaveFile>(m_replyPath);
        if (!m_replyFile->open(QIODevice::WriteOnly)) {
            qDebug() << "CHttpItem: cannot write the answer's file";
            m_replyFile.reset();
        }
    }
    m_reply = CloudRequest::send(request, m_record, multipart, limits);
    connect(m_reply, &QNetworkReply::finished, this, &CHttpItem::onFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &CHttpItem::onError);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &CHttpItem::onDownloadProgress);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &CHttpItem::onUploadProgress);
    if (!m_replyPath.isEmpty())
        connect(m_reply, &QNetworkReply::readyRead, this, &CHttpItem::onReadyRead);
    NetworkAccess::whenStarted(m_reply, this, [this] {
        // A later hop finds the clock valid and leaves it running, so time spent on earlier hops
        // counts.
        if (!m_clock.isValid())
            m_clock.start();
        // The item may have been answered while the request was still queued; the timer has no
        // more work then.
        if (!m_answered)
            m_timer.start();
    });
    // The failure is reported from the event loop, so the callback does not run inside the
    // caller's own sending call. m_reply is set by then, which lets giveUp() abort it.
    if (!m_replyPath.isEmpty() && !m_replyFile)
        QTimer::singleShot(0, this, [this] { giveUp(QNetworkReply::UnknownContentError); });
}

// Download and upload share one progress callback that does not tell them apart, so its counts can
// start again when the answer begins to arrive. Qt gives a total of -1 when the size is unknown.
void CHttpItem::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    onUploadProgress(bytesReceived, bytesTotal);
}

// Runs for each readyRead and once more from onFinished() for the remaining bytes.
void CHttpItem::onReadyRead()
{
    if (m_answered || !m_reply || !m_replyFile)
        return;
    const QByteArray bytes = m_reply->readAll();
    if (m_replyFile->write(bytes) != bytes.size()) {
        qDebug() << "CHttpItem: cannot write the answer's file";
        // giveUp() runs the reply callback, which may delete the item, so no member is touched
        // after it.
        giveUp(QNetworkReply::UnknownContentError);
        return;
    }
    m_written += bytes.size();
}

// Takes the file out of the member, so it is gone from the item whatever the result. If it was not
// committed, the local QSaveFile discards its temporary data on return. No file at all counts as
// failure.
bool CHttpItem::commitReplyFile()
{
    std::unique_ptr<QSaveFile> file = std::move(m_replyFile);
    return file && WriteFailure::commit(*file);
}

void CHttpItem::onUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // The time-out measures inactivity, not the length of the transfer.
    if (m_answered)
        return;
    // Starting a running timer begins its interval anew: with 45 seconds, a transfer that reports
    // progress every 30 does not time out here. The kind's deadline still limits the whole
    // exchange.
    m_timer.start();
    if (m_onProgress)
        m_onProgress(bytesSent, bytesTotal);
}

// Also called when giveUp() aborts the reply; the request is answered by then, so answer() ignores
// that second error.
void CHttpItem::onError(QNetworkReply::NetworkError code)
{
    m_timer.stop();
    // The reply's finished() follows and releases it. An answer the road ended over its
    // limit reports why.
    answer(m_reply ? NetworkAccess::errorOf(m_reply) : code, QByteArray());
}

void CHttpItem::onTimeout()
{
    qDebug() << "CHttpItem::onTimeout is called";
    giveUp(QNetworkReply::TimeoutError);
}

void CHttpItem::giveUp(QNetworkReply::NetworkError error)
{
    m_timer.stop();
    QPointer<CHttpItem> self(this);
    // Answered before the abort below, because abort() raises its own error at once and the caller
    // would see a cancelled operation instead of, say, TimeoutError. The abort then leads to
    // onFinished(), which releases the reply and the item.
    answer(error, QByteArray());
    // Given up, so that neither the connection nor this item lingers.
    if (self && m_reply)
        m_reply->abort();
}

// Needs a finished reply and a redirect check; onFinished() tests for both before calling. True
// means the reply has been dealt with and the caller must stop.
bool CHttpItem::followRedirect()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // 307 and 308 repeat the request as it was; 301, 302 and 303 turn a POST into a GET further
    // down.
    const bool keepsMethod = status == HttpTemporaryRedirect || status == HttpPermanentRedirect;
    const bool redirect = keepsMethod || status == HttpMovedPermanently || status == HttpFound || status == HttpSeeOther;
    if (!redirect || location.isEmpty())
        return false;
    const QUrl from = m_reply->url();
    // A relative location is resolved against the address just asked: from /a/b, the location c
    // leads to /a/c.
    const QUrl target = from.resolved(location);
    // Going from https to another scheme is refused whatever the check would say; from http to
    // https is not.
    const bool lessSafe = from.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
    QNetworkReply::NetworkError refusal = QNetworkReply::NoError;
    // The count includes this hop, so exactly MaxRedirects hops are followed and the next one is
    // refused. It is tested first, so the check is not asked about a hop beyond the limit.
    if (++m_hops > MaxRedirects)
        refusal = QNetworkReply::TooManyRedirectsError;
    else if (lessSafe || !m_redirectCheck(target))
        refusal = QNetworkReply::InsecureRedirectError;
    // A sent form is not kept for sending again.
    else if (keepsMethod && m_record.bodyForm == HttpRequestRecord::BodyForm::Multipart)
        refusal = QNetworkReply::ProtocolInvalidOperationError;
    if (refusal != QNetworkReply::NoError) {
        qDebug() << "CHttpItem: redirect refused";
        // onFinished() returns at once after a refusal, so the reply and the item have to be
        // released here.
        QPointer<CHttpItem> self(this);
        answer(refusal, QByteArray());
        if (self) {
            releaseReply();
            deleteLater();
        }
        return true;
    }
    // The record itself is changed, so after a redirect record() shows the last hop and not the
    // request first asked for.
    if (!keepsMethod && m_record.method == "POST") {
        m_record.method = QByteArrayLiteral("GET");
        m_record.body.clear();
        m_record.contentType.clear();
        m_record.bodyForm = HttpRequestRecord::BodyForm::None;
    }
    m_record.url = target.toString(QUrl::FullyEncoded);
    // The hop's own body is dropped with it.
    releaseReply();
    // Comes after the release because it overwrites m_reply; the old reply would otherwise stay
    // connected and unreleased.
    send(nullptr);
    return true;
}

// Ends the item's life in every case: after a good answer, after an error already reported, and
// after giveUp(). In the last two the body is not looked at and only the release at the end runs.
void CHttpItem::onFinished()
{
    m_timer.stop();
    QPointer<CHttpItem> self(this);
    if (!m_answered && m_reply) {
        if (m_redirectCheck && m_reply->error() == QNetworkReply::NoError && followRedirect())
            return;
        const bool toFile = !m_replyPath.isEmpty();
        if (toFile)
            onReadyRead();
        if (!self)
            return;
        // Set here only when the last write failed and giveUp() has already told the caller.
        if (m_answered) {
            releaseReply();
            deleteLater();
            return;
        }
        const QByteArray body = toFile ? QByteArray() : NetworkAccess::body(m_reply);
        const qint64 received = toFile ? m_written : body.size();
        // A connection closed early can still end "without error"; a body short of its
        // declared length is a failed transfer.
        const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // Declared 1000 with 800 received is cut; 1000 or more is not. With a Content-Encoding, Qt
        // may unpack the body, so the two sizes cannot be compared, and without a declared length
        // there is nothing to test.
        const bool cut = declared.isValid() && !m_reply->hasRawHeader("Content-Encoding")
                         && received < declared.toLongLong();
        // The expired-login check needs the whole body in memory, so it is skipped for a cut
        // answer and for one that went into a file. It can run outside code, hence the test of
        // self after it.
        if (!cut && !toFile)
            CloudEnvelope::handleExpiredLogin(CloudEnvelope::parse(body).object);
        if (!self)
            return;
        QNetworkReply::NetworkError error = cut ? QNetworkReply::RemoteHostClosedError : QNetworkReply::NoError;
        if (toFile) {
            // Committed before the answer, so the callback already finds the new file in place; a
            // failed commit turns the success into an error.
            if (error == QNetworkReply::NoError && !commitReplyFile())
                error = QNetworkReply::UnknownContentError;
            m_replyFile.reset();
        }
        answer(error, body);
        if (!self)
            return;
    }
    releaseReply();
    deleteLater();
}

void CHttpItem::answer(QNetworkReply::NetworkError error, const QByteArray &body)
{
    if (m_answered)
        return;
    // Set before the callback runs, so that anything the callback triggers on this item cannot
    // answer a second time.
    m_answered = true;
    // A failed answer leaves the old file as it was.
    if (error != QNetworkReply::NoError)
        m_replyFile.reset();
    if (m_onReply)
        m_onReply(error, body);
}

// The pointer is cleared and the signals cut before abort(), so the abort cannot come back into
// this item's slots. The reply is deleted later and not at once, because this can run inside the
// reply's own finished signal.
void CHttpItem::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}
