#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One message of the phone transfer protocol: a request ("method" set) or the answer to
// one. On the wire it is a JSON object between two fixed markers (see P2pFrameReader).
class P2pMessage
{
public:
    static const QByteArray StartMarker;
    static const QByteArray EndMarker;

    static const QString MethodRegister;
    static const QString MethodUnregister;
    static const QString MethodSend;
    static const QString MethodExchange;

    static constexpr int StatusOk = 200;
    static constexpr int StatusNotFound = 404;
    static constexpr int StatusNoDirectLink = 405;
    static constexpr int StatusRefused = 500;

    // This application's platform code; 2 to 5 are the other clients'.
    static constexpr int PlatformDesktop = 1;
    static constexpr int PlatformLast = 5;

    // Longest text of one field, in UTF-8 bytes.
    static constexpr int MaxTextBytes = 4096;

    P2pMessage();

    // A new random UUID as text without braces: 36 characters.
    static QString newGuid();
    // The process-wide client id; this application has none.
    static QString clientId();

    // The whole frame (markers and indented JSON, stamped now), ready to be written as UTF-8.
    QString toFrame() const;
    // Fills the record from one frame body; true when the message is valid.
    bool parse(const QByteArray &body);
    bool isValid() const;
    // The answer to this request. With setPlatformTo, this request's platformto and the
    // answer's become 1.
    P2pMessage makeAnswer(int answerStatus, bool setPlatformTo);

    bool response = false;
    QString method;
    qint32 status = 0;
    QString seqid;
    QString userfrom;
    QString userto;
    qint32 platformfrom = PlatformDesktop;
    qint32 platformto = 0;
    QString file;
    qint32 filesize = 0;
    QString filedesc;
    QString url;
    QString origmethod;
    QString ipaddr;
    quint16 ipport = 0;
    qint32 timestamp = 0;
    QString uidfrom;
    QString uidto;
    // The pairing key a phone took from the QR code; only exchanges and offers to this
    // side carry it.
    QString key;

private:
    bool m_fieldsInRange = true;
};
