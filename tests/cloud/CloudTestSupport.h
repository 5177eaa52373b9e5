#pragma once

#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "FakeCloudService.h"
#include "NetworkUrlConfig.h"
#include "PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

// Stands in for the main window: records the expired-login hand-over.
class RecordingWindow : public QWidget
{
    Q_OBJECT

public:
    int expiredCalls = 0;
    // Runs at each hand-over, so that a test can see what happened before it.
    std::function<void()> onExpired;

public slots:
    void doSolveTokenExpired()
    {
        ++expiredCalls;
        if (onExpired)
            onExpired();
    }
};

// A fake cloud service on a free loopback port, the settings pointed at it through a
// private installation folder, and a recording window in the application instance.
struct CloudFixture {
    QTemporaryDir appDir;
    FakeCloudService fake;
    RecordingWindow window;

    CloudFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        fake.start();
        PlatformPaths::setApplicationDirForTesting(appDir.path());
        QDir().mkpath(appDir.filePath("setting"));
        QFile ini(appDir.filePath("setting/setting.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[transfer]\nBackEndUrl=" + fake.baseUrl().toLatin1() + "\n");
        ini.close();
        CVDAppSetting::GetInstance();
        CVDAppInstance::GetInstance()->setMainWindow(&window);
    }
    ~CloudFixture()
    {
        CVDAppInstance::ReleaseInstance();
        CVDAppSetting::ReleaseInstance();
    }

    static CVDAppSetting *settings() { return CVDAppSetting::GetInstance(); }

    void logOn(const QString &token) const
    {
        settings()->setUserLogon(true);
        settings()->setUserToken(token);
    }

    QString url(const char *path) const { return fake.baseUrl() + QLatin1String(path); }

    // Every entry this client's account, parameter and share requests use.
    NetworkUrlConfig urls() const
    {
        NetworkUrlConfig config;
        config.loginUrl = url("/api/v1/pc/pclogin");
        config.userInfoUrl = url("/api/v1/pc/getUserInfo");
        config.queryParamByNameUrl = url("/api/v1/common/queryparambyname");
        config.messageListUrl = url("/api/v1/user/message/getmessagelist");
        config.viewMessageUrl = url("/api/v1/user/message/viewmessage");
        config.userShareLinkUrl = url("/api/v1/spread/getusershareurl");
        return config;
    }
};

// Collects every message of the process while it is installed, passing each on to the
// handler before it (the test main's, which still fails undeclared warnings).
class OutputCapture
{
public:
    OutputCapture()
    {
        lines().clear();
        previous() = qInstallMessageHandler(&OutputCapture::capture);
    }
    ~OutputCapture() { release(); }
    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;

    // Stops collecting; what was collected stays readable.
    void release()
    {
        if (m_installed)
            qInstallMessageHandler(previous());
        m_installed = false;
    }
    QString text() const { return lines().join(QLatin1Char('\n')); }

private:
    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        lines() << message;
        if (previous())
            previous()(type, context, message);
    }

    bool m_installed = true;
};
