/*
 * Builds and reads the JSON messages that travel between the frame markers. toFrame wraps the
 * fields in an envelope of code, data and timestamp; parse takes a body without its markers,
 * checks its nesting before the JSON reader sees it, copies the fields and lets isValid decide.
 * The field readers report to that verdict through m_fieldsInRange: one oversized or out-of-range
 * field clears it and nothing here sets it again, so each frame needs a fresh message. makeAnswer
 * derives the reply from a parsed request.
 */
#include "P2pMessage.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <cmath>
#include <limits>

const QByteArray P2pMessage::StartMarker = QByteArrayLiteral("&$#@js~^@[{:");
const QByteArray P2pMessage::EndMarker = QByteArrayLiteral(":}]&$~js@#@");
const QString P2pMessage::MethodRegister = QStringLiteral("register");
const QString P2pMessage::MethodUnregister = QStringLiteral("unregister");
const QString P2pMessage::MethodSend = QStringLiteral("send");
const QString P2pMessage::MethodExchange = QStringLiteral("exchange");

namespace {

// Reads a present member into target when it is a whole number in [low, high]. Anything
// but a number reads as 0, as the JSON reader takes it; a number outside the field
// clears inRange instead of being cut down.
template<class Int>
void readNumber(const QJsonObject &object, const QString &key, Int &target, bool &inRange,
                double low = std::numeric_limits<Int>::min(), double high = std::numeric_limits<Int>::max())
{
    // An absent member leaves target as it was, so the field keeps the value it had before
    // parsing.
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return;
    const double value = it->toDouble();
    if (!it->isDouble() || value != std::floor(value)) {
        target = 0;
        return;
    }
    // For a 32-bit field 2147483648 stops here; the cast below is defined only for values that fit
    // the type.
    if (value < low || value > high) {
        inRange = false;
        return;
    }
    target = Int(value);
}

void readText(const QJsonObject &object, const QString &key, QString &target, bool &inRange)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return;
    // A value that is not a string reads as empty, which isValid refuses where the field is
    // required.
    target = it->toString();
    // One UTF-16 unit takes at most three bytes in UTF-8, so a text of up to a third of the limit
    // cannot exceed it and skips the conversion.
    if (target.size() > P2pMessage::MaxTextBytes / 3 && target.toUtf8().size() > P2pMessage::MaxTextBytes)
        inRange = false;
}

// Whether a body keeps to the envelope's shape closely enough for the JSON reader: no
// container below the members of the top object, and no top-level key twice or escaped.
// Qt 5's reader leaks the container a repeated key replaces, so such bodies from a peer
// would grow memory with every frame.
bool hasEnvelopeShape(const QByteArray &body)
{
    constexpr int MaxDepth = 2;
    QSet<QByteArray> topKeys;
    int depth = 0;
    for (int i = 0; i < body.size(); ++i) {
        const char c = body.at(i);
        // Strings are skipped whole, so brackets inside a file name do not count as nesting.
        if (c == '"') {
            const int start = i + 1;
            bool escaped = false;
            for (++i; i < body.size() && body.at(i) != '"'; ++i) {
                // The character after a backslash is skipped as well, or an escaped quote would
                // end the string early.
                if (body.at(i) == '\\') {
                    escaped = true;
                    ++i;
                }
            }
            int next = i + 1;
            while (next < body.size() && QChar::isSpace(uchar(body.at(next))))
                ++next;
            const bool isKey = next < body.size() && body.at(next) == ':';
            // Keys are compared as raw bytes, so an escaped one is refused: it could decode to a
            // name already seen. Repeats inside data may pass, because the depth limit leaves no
            // containers there to be replaced.
            if (depth == 1 && isKey) {
                const QByteArray key = body.mid(start, i - start);
                if (escaped || topKeys.contains(key))
                    return false;
                topKeys.insert(key);
            }
        } else if (c == '{' || c == '[') {
            // In {"data":{"a":[1]}} the square bracket would reach depth 3, so the body is
            // refused.
            if (++depth > MaxDepth)
                return false;
        } else if (c == '}' || c == ']') {
            // Kinds of brackets are not matched here; that is left to the JSON reader.
            --depth;
        }
    }
    return true;
}

} // namespace

P2pMessage::P2pMessage()
    : seqid(newGuid())
    , uidfrom(clientId())
{
}

QString P2pMessage::newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString P2pMessage::clientId()
{
    return QString();
}

QString P2pMessage::toFrame() const
{
    QJsonObject data;
    data.insert(QStringLiteral("platformfrom"), platformfrom);
    // A reply carries status and origmethod, a request carries method; parse tells the two apart
    // by these members.
    if (response) {
        data.insert(QStringLiteral("status"), status);
        data.insert(QStringLiteral("origmethod"), origmethod);
    } else {
        data.insert(QStringLiteral("method"), method);
    }
    if (!response && method == MethodSend) {
        data.insert(QStringLiteral("file"), file);
        if (!url.isEmpty())
            data.insert(QStringLiteral("url"), url);
        if (!filedesc.isEmpty())
            data.insert(QStringLiteral("filedesc"), filedesc);
        if (filesize > 0)
            data.insert(QStringLiteral("filesize"), filesize);
    }
    if (platformto != 0)
        data.insert(QStringLiteral("platformto"), platformto);
    // An exchange and its answer both carry an address. The answer is recognised by origmethod,
    // since makeAnswer does not set method.
    if (method == MethodExchange || origmethod == MethodExchange) {
        data.insert(QStringLiteral("ipaddr"), ipaddr);
        data.insert(QStringLiteral("ipport"), int(ipport));
    }
    data.insert(QStringLiteral("seqid"), seqid);
    data.insert(QStringLiteral("userfrom"), userfrom);
    data.insert(QStringLiteral("userto"), userto);
    data.insert(QStringLiteral("uidfrom"), uidfrom);
    if (!uidto.isEmpty())
        data.insert(QStringLiteral("uidto"), uidto);
    if (!key.isEmpty())
        data.insert(QStringLiteral("key"), key);

    QJsonObject top;
    top.insert(QStringLiteral("code"), 0);
    top.insert(QStringLiteral("data"), data);
    top.insert(QStringLiteral("timestamp"), double(QDateTime::currentSecsSinceEpoch()));
    const QByteArray json = QJsonDocument(top).toJson(QJsonDocument::Indented);
    return QString::fromLatin1(StartMarker) + QString::fromUtf8(json) + QString::fromLatin1(EndMarker);
}

bool P2pMessage::parse(const QByteArray &body)
{
    if (!hasEnvelopeShape(body))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject top = document.object();
    // No field has been read at this point, so the result judges what the message held before the
    // call.
    if (!document.isObject() || !top.contains(QStringLiteral("code")) || !top.contains(QStringLiteral("data"))
        || !top.contains(QStringLiteral("timestamp")))
        return isValid();

    // Written as 64-bit seconds, kept as 32: a stamp outside that range reads as 0.
    const double stamp = top.value(QStringLiteral("timestamp")).toDouble();
    timestamp = stamp >= std::numeric_limits<qint32>::min() && stamp <= std::numeric_limits<qint32>::max()
                    ? qint32(stamp)
                    : 0;
    const QJsonObject data = top.value(QStringLiteral("data")).toObject();
    const QString methodKey = QStringLiteral("method");
    const QString statusKey = QStringLiteral("status");
    // method is looked for first, so a body with both members is taken as a request and its status
    // is not read.
    if (data.contains(methodKey)) {
        response = false;
        method = data.value(methodKey).toString();
    } else if (data.contains(statusKey)) {
        response = true;
        readNumber(data, statusKey, status, m_fieldsInRange);
    } else {
        return isValid();
    }
    readText(data, QStringLiteral("seqid"), seqid, m_fieldsInRange);
    readText(data, QStringLiteral("userfrom"), userfrom, m_fieldsInRange);
    readText(data, QStringLiteral("userto"), userto, m_fieldsInRange);
    readNumber(data, QStringLiteral("platformfrom"), platformfrom, m_fieldsInRange);
    readNumber(data, QStringLiteral("platformto"), platformto, m_fieldsInRange);
    readText(data, QStringLiteral("origmethod"), origmethod, m_fieldsInRange);
    readText(data, QStringLiteral("file"), file, m_fieldsInRange);
    // The lower bound is 0, so a size of -1 makes the whole message invalid instead of being
    // stored.
    readNumber(data, QStringLiteral("filesize"), filesize, m_fieldsInRange, 0);
    readText(data, QStringLiteral("filedesc"), filedesc, m_fieldsInRange);
    readText(data, QStringLiteral("url"), url, m_fieldsInRange);
    readText(data, QStringLiteral("ipaddr"), ipaddr, m_fieldsInRange);
    readNumber(data, QStringLiteral("ipport"), ipport, m_fieldsInRange);
    readText(data, QStringLiteral("uidfrom"), uidfrom, m_fieldsInRange);
    readText(data, QStringLiteral("uidto"), uidto, m_fieldsInRange);
    readText(data, QStringLiteral("key"), key, m_fieldsInRange);
    // method was read without readText, so its length is checked separately.
    if (method.toUtf8().size() > MaxTextBytes)
        m_fieldsInRange = false;
    return isValid();
}

bool P2pMessage::isValid() const
{
    if (!m_fieldsInRange || seqid.isEmpty() || userfrom.isEmpty() || userto.isEmpty())
        return false;
    // A status that was not a whole number reads as 0 and fails here. Replies return before the
    // platform and method checks, which concern requests.
    if (response)
        return status != 0 && !origmethod.isEmpty();
    if (method.isEmpty() || platformfrom < PlatformDesktop || platformfrom > PlatformLast)
        return false;
    if (method == MethodSend)
        return !file.isEmpty();
    if (method == MethodExchange)
        return !ipaddr.isEmpty() && ipport != 0;
    // Other methods, register among them, need no more than the common fields checked above.
    return true;
}

// The reply repeats the request's seqid, by which the requester can match it, and keeps userfrom
// and userto as they were, not swapped. Address, port and key are not carried over, so for an
// exchange toFrame writes the answer's own address fields.
P2pMessage P2pMessage::makeAnswer(int answerStatus, bool setPlatformTo)
{
    P2pMessage answer;
    answer.response = true;
    answer.status = answerStatus;
    answer.userfrom = userfrom;
    answer.userto = userto;
    answer.origmethod = method;
    answer.seqid = seqid;
    answer.platformfrom = platformfrom;
    answer.uidfrom = uidfrom;
    answer.uidto = clientId();
    // This changes the request itself as well, and must come before the copy into the answer.
    if (setPlatformTo)
        platformto = PlatformDesktop;
    answer.platformto = platformto;
    return answer;
}
