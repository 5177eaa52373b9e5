#pragma once

#include "FileUpdateRequestControllerInterface.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <functional>

class QEventLoop;
class QNetworkReply;

// Sends the update check on the caller's thread and waits there for the reply,
// following at most MaxRedirects redirects and never from https to http.
class FileUpdateRequestController : public QObject, public FileUpdateRequestControllerInterface
{
    Q_OBJECT

public:
    static constexpr int MaxRedirects = 10;

    using ReplyCallback = std::function<void(const FileUpdateRequestRsp_S &)>;

    void setReplyCallback(ReplyCallback callback) { m_callback = std::move(callback); }
    void requestUpgradeInfo(const QString &baseUrl, const QString &version, const QString &mode,
                            const QString &osType, const QString &source) override;
    // Ends a request in flight from any thread; its reply is dropped.
    void abort();

    // Reads a reply body; false for a body that is not a JSON object.
    static bool parseReply(const QByteArray &body, FileUpdateRequestRsp_S &rsp);

private:
    QUrl m_url;
    ReplyCallback m_callback;
    std::atomic_bool m_finished{true};
    std::atomic_bool m_aborted{false};
    QMutex m_flightLock;
    QNetworkReply *m_reply = nullptr;
    QEventLoop *m_loop = nullptr;
};
