/*
 * Steps a file through a fragmented upload as replies arrive. The file and fragment size give the
 * fragment count; the owner then hands in each running reply, and the finished slots read it,
 * release it on success and pass the outcome to the listener. The progress slot stores byte counts
 * that the fragment slot compares before it counts the upload as finished or reads the next piece
 * from disk. A failed reply stays held, and a slot called with no held reply does nothing.
 */
#include "CFileupload.h"

#include "IFileuploadListener.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace {
constexpr int FragmentFailedCode = -1;
constexpr int EncodeFailedCode = -2;
} // namespace

CFileupload::CFileupload(QObject *parent)
    : QObject(parent)
{
}

void CFileupload::setFile(const QString &filePath)
{
    m_filePath = filePath;
    // The size is kept as an int, so larger files are capped at the int maximum; a missing file
    // has size 0.
    m_fileSize = int(qBound<qint64>(0, QFileInfo(filePath).size(), std::numeric_limits<int>::max()));
    updateFragmentCount();
}

void CFileupload::setFragmentSize(int fragmentSize)
{
    m_fragmentSize = qMax(0, fragmentSize);
    updateFragmentCount();
}

// Rounds up so that a short last piece counts too: 10 bytes in fragments of 4 give (10 + 4 - 1) /
// 4 = 3. The sum is 64-bit because a size near the int maximum would overflow. Both setters call
// this, so their order is free.
void CFileupload::updateFragmentCount()
{
    // A zero fragment size gives no fragments rather than a division by zero.
    m_fragmentCount = m_fragmentSize > 0 ? int((qint64(m_fileSize) + m_fragmentSize - 1) / m_fragmentSize) : 0;
}

void CFileupload::setReply(QNetworkReply *reply)
{
    m_reply = reply;
}

void CFileupload::releaseReply()
{
    // Deletion is deferred because this runs inside a slot of the reply's own signal.
    if (m_reply)
        m_reply->deleteLater();
    m_reply = nullptr;
}

// Leaves the code to the callers, whose answers encode it differently. Missing keys become empty
// strings, and the stored file key is overwritten even then.
void CFileupload::fillResult(UploadResult &result, const QJsonObject &reply)
{
    result.codeMsg = reply.value(QLatin1String("codeMsg")).toString();
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    result.master = data.value(QLatin1String("master")).toString();
    result.fileKey = data.value(QLatin1String("fileKey")).toString();
    m_fileKey = result.fileKey;
}

bool CFileupload::readAnswer(QByteArray &body) const
{
    body = m_reply->readAll();
    return m_reply->error() == QNetworkReply::NoError;
}

void CFileupload::reportError(int code, const QString &message)
{
    if (m_listener)
        m_listener->uploadError(m_tag, m_filePath, code, message);
}

void CFileupload::httpCheckFileFinished()
{
    QByteArray body;
    if (!m_reply)
        return;
    if (!readAnswer(body)) {
        reportError(int(m_reply->error()), m_reply->errorString());
        return;
    }
    // Released before the listener is called, so a new reply set from the callback is not the one
    // dropped.
    releaseReply();
    UploadResult result;
    result.filePath = m_filePath;
    result.size = QFileInfo(m_filePath).size();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return;
    const QJsonObject reply = document.object();
    // This answer's "code" is a number written as text.
    result.code = reply.value(QLatin1String("code")).toString().toInt();
    fillResult(result, reply);
    if (m_listener)
        m_listener->checkFileResult(m_tag, result);
}

void CFileupload::httpUploadFragmentFinished()
{
    QByteArray body;
    if (!m_reply)
        return;
    if (!readAnswer(body)) {
        reportError(FragmentFailedCode, QStringLiteral("file upload failed"));
        return;
    }
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    UploadResult result;
    const QJsonValue code = reply.value(QLatin1String("code"));
    result.code = code.isDouble() ? code.toInt() : 0;
    fillResult(result, reply);
    releaseReply();
    if (result.code != 0)
        return;
    ++m_fragmentsDone;
    // An answer that precedes the report of the whole fragment only counts it.
    if (m_bytesTotal <= 0 || m_bytesSent != m_bytesTotal)
        return;
    // A count of 0 also ends here, which keeps the division below from a zero divisor.
    if (m_fragmentsDone >= m_fragmentCount) {
        result.filePath = m_filePath;
        result.size = m_fileSize;
        if (m_listener)
            m_listener->uploadFinished(m_tag, result);
        return;
    }
    if (m_listener)
        m_listener->uploadProgress(m_tag, m_filePath, float(m_fragmentsDone) / float(m_fragmentCount));
    // With 10 bytes in fragments of 4, the first answer gives offset 4 and remainder 6, so 4 bytes
    // are read; the second gives offset 8 and remainder 2, so only 2 are.
    m_nextOffset = qint64(m_fragmentsDone) * m_fragmentSize;
    const qint64 remainder = m_fileSize - m_nextOffset;
    if (remainder <= 0)
        return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_nextOffset))
        return;
    const QByteArray fragment = file.read(qMin<qint64>(remainder, m_fragmentSize));
    file.close();
    sendFragment(fragment);
}

void CFileupload::httpUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // Zero or negative values, such as a total of -1 for an unknown length, leave the last useful
    // count in place.
    if (bytesTotal > 0)
        m_bytesTotal = bytesTotal;
    if (bytesSent > 0)
        m_bytesSent = bytesSent;
}

void CFileupload::sendFragment(const QByteArray &)
{
    // Cleared so that the previous fragment's counts cannot pass for a full report of this one.
    m_bytesSent = 0;
    m_bytesTotal = 0;
    // The fragment encoder belongs to the upload service's own client, not to this one.
    reportError(EncodeFailedCode, QStringLiteral("encode param falied"));
}
