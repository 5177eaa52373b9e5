/*
 * Cuts the byte stream of the local service into lines and converts messages from and to JSON. An
 * unfinished line stays in pending between calls of append, so clear must run before bytes of a
 * new connection are fed in.
 */
#include "LocalServiceLines.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

// Fed "ab" it returns nothing; fed "c\nd" next, it returns "abc" and keeps "d".
QList<QByteArray> LocalServiceLines::append(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    int from = 0;
    while (from < bytes.size()) {
        const int newline = bytes.indexOf('\n', from);
        if (newline < 0) {
            if (!skipping)
                pending.append(bytes.constData() + from, bytes.size() - from);
            break;
        }
        if (!skipping)
            pending.append(bytes.constData() + from, newline - from);
        if (!skipping && pending.size() <= MaxLineBytes)
            lines.append(pending);
        pending.clear();
        skipping = false;
        from = newline + 1;
    }
    // Drops the unfinished line to bound memory. From then on skipping discards bytes up to and
    // including the next newline, after which lines are collected again.
    if (pending.size() > MaxLineBytes) {
        pending.clear();
        skipping = true;
    }
    return lines;
}

void LocalServiceLines::clear()
{
    pending.clear();
    skipping = false;
}

LocalServiceLines::Reply LocalServiceLines::parseReply(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Reply::Invalid;
    const QJsonValue response = document.object().value(QLatin1String("response"));
    if (!response.isString())
        return Reply::Invalid;
    if (response.toString() == QLatin1String("init"))
        return Reply::Init;
    if (response.toString() == QLatin1String("process"))
        return Reply::Process;
    return Reply::Other;
}

QByteArray LocalServiceLines::encode(const QJsonObject &message)
{
    // Compact JSON escapes every newline inside strings, so one message stays one line.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}
