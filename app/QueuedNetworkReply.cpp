#include "QueuedNetworkReply.h"

#include <QEvent>
#include <QNetworkRequest>

#include <cstring>

#include <utility>

namespace {

// Attributes are numbered from 0; the ones Qt sets on an answer are all below this.
constexpr int AttributeCount = 64;

// Keeps from a real reply let go the calls Qt queued to it before it ended: the error its
// connection's thread had already reported would end it a second time, and the start of a
// request not yet gone out would still send it.
class LetGoReplyFilter : public QObject
{
public:
    explicit LetGoReplyFilter(QObject *reply)
        : QObject(reply)
    {
        reply->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::MetaCall; }
};

} // namespace

QueuedNetworkReply::QueuedNetworkReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                                       QObject *parent)
    : QNetworkReply(parent)
{
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

QueuedNetworkReply::~QueuedNetworkReply()
{
    letInnerGo();
    end();
}

void QueuedNetworkReply::letInnerGo()
{
    QNetworkReply *inner = m_inner;
    if (!inner)
        return;
    m_inner = nullptr;
    inner->disconnect(this);
    new LetGoReplyFilter(inner);
    // One that reported its error is finishing on its own; aborting it now would report a
    // second error.
    if (!inner->isFinished() && inner->error() == NoError)
        inner->abort();
    // Deleted at once unless its own signal is passing through here.
    if (m_relaying > 0)
        inner->deleteLater();
    else
        delete inner;
}

template <typename Pass>
void QueuedNetworkReply::relay(Pass pass)
{
    QPointer<QueuedNetworkReply> self(this);
    ++m_relaying;
    pass();
    if (self)
        --m_relaying;
}

void QueuedNetworkReply::start(QNetworkReply *inner)
{
    m_started = true;
    m_inner = inner;
    connect(inner, &QNetworkReply::metaDataChanged, this, [this] {
        relay([this] {
            copyMetaData();
            emit metaDataChanged();
        });
    });
    connect(inner, &QNetworkReply::readyRead, this, [this] {
        relay([this] {
            if (m_onArrival)
                m_onArrival();
            // Not once it was aborted while the bytes came.
            if (isOpen())
                emit readyRead();
        });
    });
    connect(inner, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { relay([&] { emit downloadProgress(received, total); }); });
    connect(inner, &QNetworkReply::uploadProgress, this,
            [this](qint64 sent, qint64 total) { relay([&] { emit uploadProgress(sent, total); }); });
    connect(inner, &QNetworkReply::redirected, this, [this](const QUrl &url) { relay([&] { emit redirected(url); }); });
    connect(inner, &QNetworkReply::errorOccurred, this,
            [this](QNetworkReply::NetworkError code) { relay([&] { onInnerError(code); }); });
    connect(inner, &QNetworkReply::finished, this, [this] { relay([this] { onInnerFinished(); }); });
    emit started();
}

void QueuedNetworkReply::copyMetaData()
{
    if (!m_inner)
        return;
    setUrl(m_inner->url());
    // All dropped first: a hop's Content-Length would otherwise stay.
    for (const QByteArray &name : rawHeaderList())
        setRawHeader(name, QByteArray());
    for (const RawHeaderPair &pair : m_inner->rawHeaderPairs())
        setRawHeader(pair.first, pair.second);
    for (int code = 0; code < AttributeCount; ++code) {
        const auto attribute = QNetworkRequest::Attribute(code);
        setAttribute(attribute, m_inner->attribute(attribute));
    }
}

void QueuedNetworkReply::onInnerError(QNetworkReply::NetworkError code)
{
    copyMetaData();
    setError(code, m_inner ? m_inner->errorString() : QString());
    emit errorOccurred(code);
}

void QueuedNetworkReply::onInnerFinished()
{
    copyMetaData();
    releaseInner();
    setFinished(true);
    QPointer<QueuedNetworkReply> self(this);
    emit finished();
    if (self)
        end();
}

void QueuedNetworkReply::releaseInner()
{
    QNetworkReply *inner = m_inner;
    if (!inner)
        return;
    // Qt's buffer holds StreamBufferBytes at most: the rest of an answer read as it came.
    if (isOpen() && inner->isOpen())
        m_rest = inner->readAll();
    letInnerGo();
}

void QueuedNetworkReply::end()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_onEnd)
        std::exchange(m_onEnd, nullptr)(m_started);
}

qint64 QueuedNetworkReply::received() const
{
    return m_read + (m_inner ? m_inner->bytesAvailable() : m_rest.size() - m_restRead);
}

void QueuedNetworkReply::abort()
{
    if (isFinished())
        return;
    QNetworkReply::close();
    if (m_inner) {
        // After an error of its own its end follows and passes through here.
        if (m_inner->error() != NoError)
            return;
        copyMetaData();
        letInnerGo();
    }
    setError(OperationCanceledError, tr("Operation canceled"));
    QPointer<QueuedNetworkReply> self(this);
    emit errorOccurred(OperationCanceledError);
    if (!self)
        return;
    setFinished(true);
    emit finished();
    if (self)
        end();
}

void QueuedNetworkReply::close()
{
    if (m_inner)
        m_inner->close();
    m_rest.clear();
    m_restRead = 0;
    QNetworkReply::close();
}

qint64 QueuedNetworkReply::bytesAvailable() const
{
    return QNetworkReply::bytesAvailable() + (m_inner ? m_inner->bytesAvailable() : m_rest.size() - m_restRead);
}

qint64 QueuedNetworkReply::readData(char *data, qint64 maxSize)
{
    qint64 read = 0;
    if (m_inner) {
        read = m_inner->read(data, maxSize);
    } else if (m_restRead < m_rest.size()) {
        read = qMin(maxSize, qint64(m_rest.size()) - m_restRead);
        std::memcpy(data, m_rest.constData() + m_restRead, size_t(read));
        m_restRead += read;
        if (m_restRead == m_rest.size()) {
            m_rest.clear();
            m_restRead = 0;
        }
    }
    if (read > 0) {
        m_read += read;
        return read;
    }
    return isFinished() ? -1 : 0;
}
