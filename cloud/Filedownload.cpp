/*
 * Runs one resumable HTTP transfer to its end on the calling thread. download() opens the part
 * file and, for each redirect hop, sends a request and waits in a local event loop while
 * httpReadyRead() stores the body. acceptAnswer() judges the headers before any byte is stored,
 * whichever of httpReadyRead() and downloadFinished() gets there first. An abort of our own leaves
 * its reason in m_failure, which wins over the error the reply reports. setTask() and setUrl()
 * belong before download(). The task hears of success or failure, but a stopped transfer ends
 * silently.
 */
#include "Filedownload.h"

#include "DownloadTask.h"
#include "FileUtil.h"
#include "Log.h"
#include "NetworkAccess.h"
#include "WriteFailure.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStorageInfo>

namespace {
constexpr int HttpStatusOk = 200;
constexpr int HttpPartial = 206;
constexpr int RedirectFirst = 300;
constexpr int RedirectLast = 399;
constexpr int HttpRangeNotSatisfiable = 416;
std::atomic<int> inactivityTimeoutMs{Filedownload::InactivityTimeoutMs};
std::atomic<qint64> freeRoomForTesting{-1};

// The first byte offset of "bytes <start>-<end>/<total>"; -1 when unreadable.
qint64 rangeStart(const QByteArray &contentRange)
{
    static const QRegularExpression form(QStringLiteral("^bytes\\s+(\\d+)-\\d+/(\\d+|\\*)$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(contentRange.trimmed()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The whole file's size of "bytes <start>-<end>/<total>" or "bytes */<total>"; -1 when
// it tells none.
qint64 rangeTotal(const QByteArray &contentRange)
{
    static const QRegularExpression form(QStringLiteral("^bytes\\s+(?:\\d+-\\d+|\\*)/(\\d+)$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(contentRange.trimmed()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The room free for this process on the disk of path; -1 when the system does not tell.
qint64 freeRoom(const QString &path)
{
    const qint64 given = freeRoomForTesting.load();
    if (given >= 0)
        return given;
    // The folder is asked rather than the file, which need not exist yet.
    QStorageInfo storage(QFileInfo(path).absolutePath());
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}
} // namespace

const QString Filedownload::WriteFailedText = QStringLiteral("the file could not be written");

void Filedownload::setInactivityTimeoutForTesting(int ms)
{
    inactivityTimeoutMs = ms > 0 ? ms : InactivityTimeoutMs;
}

void Filedownload::setFreeRoomForTesting(qint64 bytes)
{
    freeRoomForTesting = bytes < 0 ? -1 : bytes;
}

Filedownload::Filedownload()
{
    // Each start() pushes the deadline back, so the timer fires only after a full interval without
    // any sign of life from the server.
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &Filedownload::onIdle);
}

Filedownload::~Filedownload()
{
    // A stopped transfer leaves its reply in place when download() returns, so it is freed here.
    delete m_reply;
    delete m_file;
}

void Filedownload::setTask(DownloadTask *task, const QString &filePath)
{
    m_task = task;
    m_target = filePath;
    m_temporary = filePath + QStringLiteral(".tmp");
}

void Filedownload::setUrl(const QUrl &url)
{
    m_url = url;
}

void Filedownload::setRequestHeaders(const std::map<QString, QString> &headers)
{
    m_headers = headers;
}

void Filedownload::stop()
{
    // The flag is set before the signal goes out: a stop that comes while no loop is connected is
    // still seen by the checks in download().
    m_stopRequested = true;
    emit signStop();
}

void Filedownload::download()
{
    // A target already in place counts as a finished download, and no request is sent.
    if (QFileInfo::exists(m_target)) {
        if (m_task)
            m_task->reportFinished(true, m_received);
        return;
    }
    m_file = new QFile(m_temporary);
    // Append keeps what an earlier attempt stored; the file's size then becomes the offset that
    // sendRequest() asks for.
    if (!m_file->open(QIODevice::Append)) {
        delete m_file;
        m_file = nullptr;
        return;
    }
    if (!isWebUrl(m_url.toString())) {
        fail(QNetworkReply::ProtocolUnknownError, QStringLiteral("not a web address"));
        return;
    }
    Step step = Step::Redirect;
    while (step == Step::Redirect && !m_stopRequested) {
        sendRequest();
        QEventLoop loop;
        connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Queued, so that a stop arriving between the check below and exec() is delivered inside
        // the loop. A direct quit() before exec() would be lost and the loop would wait on.
        connect(this, &Filedownload::signStop, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_idle.start(inactivityTimeoutMs);
        // A reply that has already finished emits no second finished signal, so entering the loop
        // for it would hang.
        if (!m_stopRequested && !m_reply->isFinished())
            loop.exec();
        m_idle.stop();
        if (m_stopRequested) {
            // Disconnected first, so that the abort calls none of our slots. The part file stays
            // for a later resume.
            m_reply->disconnect(this);
            m_reply->abort();
            break;
        }
        downloadFinished();
        step = m_step;
        delete m_reply;
        m_reply = nullptr;
    }
    delete m_file;
    m_file = nullptr;
    m_task = nullptr;
}

void Filedownload::sendRequest()
{
    // Everything known about the previous answer is cleared; otherwise the body of the file would
    // be thrown away like that of the redirect before it.
    m_answerChecked = false;
    m_discardBody = false;
    m_discardPart = false;
    m_capBytes = -1;
    m_capIsRoom = false;
    m_failure = QNetworkReply::NoError;
    QNetworkRequest request(m_url);
    // Redirects are ours to follow, so that their bodies never reach the file.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // With 1000 bytes held the request asks for "bytes=1000-"; an empty part file sends no Range
    // at all.
    const qint64 held = m_file->size();
    if (held > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(held) + '-');
    // Byte offsets only mean something on the bytes as stored.
    request.setRawHeader("Accept-Encoding", "identity");
    // Set last, so a caller's header replaces one of the same name set above.
    for (const auto &header : m_headers)
        request.setRawHeader(header.first.toUtf8(), header.second.toUtf8());
    m_reply = NetworkAccess::get(request, NetworkAccess::Kind::Stream);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &Filedownload::networkReplyProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &Filedownload::httpReadyRead);
}

bool Filedownload::acceptAnswer()
{
    // Later calls for the same answer repeat the first verdict, so a 200 empties the part file
    // once and not at every chunk.
    if (m_answerChecked)
        return m_failure == QNetworkReply::NoError;
    m_answerChecked = true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = rangeTotal(m_reply->rawHeader("Content-Range"));
    if (status >= RedirectFirst && status <= RedirectLast) {
        m_discardBody = true;
    } else if (status == HttpPartial) {
        m_answerStart = m_file->size();
        // The answer must begin exactly where the file ends. With 1000 bytes held, a range from
        // 900 would store 100 bytes twice and one from 1100 would leave a hole. The part file
        // itself is kept.
        if (rangeStart(m_reply->rawHeader("Content-Range")) != m_answerStart) {
            m_failure = QNetworkReply::ProtocolFailure;
            m_reply->abort();
            return false;
        }
        if (total >= 0 && m_answerStart >= total) {
            discard(QNetworkReply::ProtocolFailure, false);
            return false;
        }
        // The end of the whole file: the total when the server tells it, else offset plus length,
        // so 1000 held and 500 to come make 1500. With neither it stays unknown.
        const qint64 declaredEnd = total >= 0 ? total : length.isValid() ? m_answerStart + length.toLongLong() : -1;
        return fitsTheDisk(declaredEnd);
    } else if (status == HttpStatusOk) {
        m_answerStart = 0;
        // The server sends the whole file: start it over.
        if (!m_file->resize(0)) {
            m_failure = QNetworkReply::UnknownContentError;
            m_reply->abort();
            return false;
        }
        return fitsTheDisk(length.isValid() ? length.toLongLong() : -1);
    } else {
        // An error page; the reply reports the error itself. A part file that holds the
        // whole file the server declares, or more, would be refused again at every resume.
        if (status == HttpRangeNotSatisfiable && total >= 0 && m_file->size() >= total)
            m_discardPart = true;
        m_discardBody = true;
    }
    return true;
}

bool Filedownload::fitsTheDisk(qint64 declaredEnd)
{
    const qint64 room = freeRoom(m_temporary);
    // With 100 MiB free, 36 MiB are usable; with 50 MiB free, none. -1 means the room is unknown
    // and no disk limit applies.
    const qint64 usable = room < 0 ? -1 : qMax<qint64>(0, room - FreeRoomReserveBytes);
    if (declaredEnd >= 0) {
        m_capBytes = declaredEnd;
        // Only the missing bytes need room: 1000 declared with 400 held asks for 600.
        if (usable >= 0 && declaredEnd - m_file->size() > usable) {
            writeLog(QStringLiteral("download refused: %1 bytes to come, %2 bytes free on its disk")
                         .arg(declaredEnd - m_file->size())
                         .arg(room));
            discard(QNetworkReply::UnknownContentError, true);
            return false;
        }
    } else if (usable >= 0) {
        // Without a declared size the disk alone sets the limit. m_capIsRoom lets httpReadyRead()
        // tell a full disk from a server that sends too much.
        m_capBytes = m_file->size() + usable;
        m_capIsRoom = true;
    }
    return true;
}

void Filedownload::discard(int error, bool diskFull)
{
    // abort() leaves a cancellation error on the reply; the reason stored here is what
    // downloadFinished() reports instead.
    m_failure = error;
    m_writeFailed = diskFull;
    m_discardPart = true;
    m_reply->abort();
}

void Filedownload::httpReadyRead()
{
    m_idle.start(inactivityTimeoutMs);
    if (!m_reply || !m_file || !acceptAnswer())
        return;
    const QByteArray data = m_reply->readAll();
    if (m_discardBody)
        return;
    // Checked before writing, so the chunk is refused whole: with a cap of 1000 and 990 bytes
    // held, a chunk of 20 stores nothing.
    if (m_capBytes >= 0 && m_file->size() + data.size() > m_capBytes) {
        if (m_capIsRoom)
            writeLog(m_temporary + QStringLiteral(": the disk is full"));
        discard(m_capIsRoom ? QNetworkReply::UnknownContentError : QNetworkReply::ProtocolFailure, m_capIsRoom);
        return;
    }
    if (m_file->write(data) != data.size()) {
        writeLog(WriteFailure::note(m_temporary, *m_file));
        discard(QNetworkReply::UnknownContentError, true);
    }
}

void Filedownload::networkReplyProgress(qint64 bytesRead, qint64 totalBytes)
{
    m_idle.start(inactivityTimeoutMs);
    m_received = static_cast<int>(bytesRead);
    // bytesRead counts this answer only, so the offset at which it begins goes along. Until the
    // headers are judged, the size of the part file stands in for it.
    if (m_task)
        m_task->reportProgress(bytesRead, totalBytes, m_answerChecked ? m_answerStart : m_file ? m_file->size() : 0);
}

void Filedownload::onIdle()
{
    if (m_reply && !m_reply->isFinished()) {
        // m_discardPart stays unset, so a time-out keeps the bytes for the next attempt.
        m_failure = QNetworkReply::TimeoutError;
        m_reply->abort();
    }
}

void Filedownload::downloadFinished()
{
    m_step = Step::Done;
    // Bytes that arrived before a cut are kept for the next attempt.
    if (m_failure == QNetworkReply::NoError) {
        // Bytes may still wait unread in the finished reply. An answer without a body never
        // reached httpReadyRead(), so its headers are judged here.
        if (m_reply->bytesAvailable() > 0)
            httpReadyRead();
        else
            acceptAnswer();
    }
    if (m_failure != QNetworkReply::NoError) {
        fail(m_failure, m_writeFailed                                ? WriteFailedText
                        : m_failure == QNetworkReply::TimeoutError ? QStringLiteral("inactivity time-out")
                                                                   : QStringLiteral("unusable answer"));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(m_reply->error(), m_reply->errorString());
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= RedirectFirst && status <= RedirectLast) {
        // The target may be relative, such as "/b/file", and is resolved against the address just
        // asked.
        const QUrl next = m_url.resolved(m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        // Ten redirects are followed; the eleventh fails.
        if (++m_redirects > MaxRedirects) {
            fail(QNetworkReply::TooManyRedirectsError, QStringLiteral("too many redirects"));
            return;
        }
        // A redirect may go from http to https but not back, and may not leave the web schemes.
        if (!isWebUrl(next.toString())
            || (m_url.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https"))) {
            fail(QNetworkReply::InsecureRedirectError, QStringLiteral("refused redirect"));
            return;
        }
        m_url = next;
        m_step = Step::Redirect;
        return;
    }
    if (status != HttpStatusOk && status != HttpPartial) {
        fail(QNetworkReply::UnknownContentError, QStringLiteral("unexpected status"));
        return;
    }
    // A connection closed early can still end "without error": the bytes held so far
    // stay for the next attempt.
    const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A resume at 1000 with 500 declared must end at 1500 or more; at 1300 the connection was cut
    // and the part file waits for the next attempt.
    if (declared.isValid() && m_file->size() < m_answerStart + declared.toLongLong()) {
        fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("connection closed early"));
        return;
    }
    // Buffered bytes may fail to reach the disk only now, so this comes before the file gets its
    // final name.
    if (!m_file->flush()) {
        writeLog(WriteFailure::note(m_temporary, *m_file));
        m_discardPart = true;
        fail(QNetworkReply::UnknownContentError, WriteFailedText);
        return;
    }
    // Windows does not rename an open file. QFile::rename() also does not overwrite, so a target
    // that has appeared meanwhile makes it fail.
    m_file->close();
    if (!QFile::rename(m_temporary, m_target)) {
        fail(QNetworkReply::UnknownContentError, QStringLiteral("the finished file could not be put in place"));
        return;
    }
    if (m_task)
        m_task->reportFinished(true, m_received);
}

void Filedownload::fail(int error, const QString &text)
{
    // Closed before the removal below, since Windows does not delete an open file.
    if (m_file)
        m_file->close();
    // What was written is no use to a resume: the next attempt starts afresh.
    if (m_discardPart)
        QFile::remove(m_temporary);
    if (m_task)
        m_task->reportError(error, text);
}
