#pragma once

#include <QObject>
#include <QString>

// Login callbacks of the partner store SDK. Nothing constructs it on this platform; it keeps
// the SDK's login state should an SDK call in.
class CStoreSdkManage : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QString token() const { return m_token; }
    bool isLoggedIn() const { return m_loggedIn; }

signals:
    void signalLoginCallback(const QString &str);
    void signalLogoutCallback(int errorcode);

public slots:
    void slotLoginCallback(const QString &str);
    void slotLogoutCallback(int errorcode);

private:
    bool doParseLoginInfo(const QString &str);

    QString m_token;
    bool m_loggedIn = false;
};
