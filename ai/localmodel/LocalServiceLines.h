#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// The local AI service speaks compact JSON, one message a line. Bytes are kept until
// their newline; a line that grows past the limit is dropped whole.
class LocalServiceLines
{
public:
    static constexpr int MaxLineBytes = 1 << 20;

    // The complete lines the new bytes finish, without their newlines.
    QList<QByteArray> append(const QByteArray &bytes);
    void clear();

    enum class Reply { Invalid, Init, Process, Other };
    // What a line from the service says; Invalid when it is no JSON object with a
    // string "response".
    static Reply parseReply(const QByteArray &line);
    // A message as one line, ready to send.
    static QByteArray encode(const QJsonObject &message);

private:
    QByteArray pending;
    bool skipping = false; // inside an over-long line, until its newline
};
