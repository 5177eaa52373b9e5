// The cloud client's shared machinery: construction, request items, addresses, digests.
#include "CNetworkUtility.h"

#include "CloudQuery.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>

namespace {
// Files are hashed in blocks of this many bytes, so a large file is not held in memory as a whole.
constexpr qint64 DigestBlockSize = 4096;
}

CNetworkUtility::CNetworkUtility(NetworkUrlConfig config)
    : QObject(nullptr)
    , m_config(std::move(config))
{
}

// Request items in flight are children and go with the client, their requests aborted.
CNetworkUtility::~CNetworkUtility() = default;

bool CNetworkUtility::getFileMD5(const QString &filePath, QString &md5)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The size is taken once, so bytes appended while hashing are left out. An empty file skips
    // the loop and gives the digest of no bytes.
    const qint64 size = file.size();
    qint64 done = 0;
    while (done < size) {
        // The last block is cut to what remains: 10000 bytes are read as 4096, 4096 and 1808.
        const QByteArray block = file.read(qMin(DigestBlockSize, size - done));
        // An empty block leaves done unchanged, so without this exit the loop would never end.
        if (block.isEmpty())
            break;
        hash.addData(block);
        done += block.size();
    }
    file.close();
    md5 = QString::fromLatin1(hash.result().toHex());
    return true;
}

CHttpItem *CNetworkUtility::newItem()
{
    // The client as parent ties the item's life to its own, which lets reply callbacks capture
    // this.
    return new CHttpItem(this);
}

QString CNetworkUtility::withToken(const QString &entry, const QString &token)
{
    return CloudQuery::withItem(entry, QStringLiteral("token"), token);
}

CHttpItem::Headers CNetworkUtility::acceptJson()
{
    return {{QStringLiteral("Accept"), QStringLiteral("application/json")}};
}

void CNetworkUtility::postJson(const QString &url, const QVariantMap &body, int timeout,
                               CHttpItem::ReplyCallback onReply, CHttpItem *item)
{
    // QJsonObject keeps its keys sorted, so the same map gives the same text.
    const QString text =
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(body)).toJson(QJsonDocument::Compact));
    (item ? item : newItem())
        ->sendRequest(true, url, acceptJson(), QStringLiteral("application/json"), text, std::move(onReply), nullptr,
                      timeout);
}
