/*
 * Does the network work of a start on its own thread: an upgrade check if the settings ask for
 * one, then a login with the stored token. Both wait for the first frame. The login either fills
 * CVDAppSetting with the profile or asks for the login dialog. Another thread ends it through
 * stop, which sets m_stop, cancels a request under way, wakes the waits and joins. The main window
 * has to be set before the thread starts.
 */
#include "CStartUpThread.h"

#include "CVDAppSetting.h"
#include "FirstFrameGate.h"
#include "Log.h"
#include "NetworkAccess.h"
#include "upgradeBusinessImp.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>

namespace {
constexpr unsigned long NoWindowWaitMs = 1000;
constexpr unsigned long FirstFramePollMs = 10;
const QString LoginPath = QStringLiteral("/api/v1/pc/getUserInfo");
constexpr int AcceptedCode = 0;
} // namespace

CStartUpThread::CStartUpThread() = default;

CStartUpThread::~CStartUpThread()
{
    // The running thread uses this object's locks and wait condition, so it must be joined before
    // they are destroyed.
    if (isRunning())
        stop();
}

void CStartUpThread::setMainWindow(QWidget *window)
{
    m_mainWindow = window;
}

void CStartUpThread::run()
{
    // The window is read once. Without one the thread sleeps for up to a second, or until stop
    // wakes it, and ends; a window set during that sleep changes nothing.
    if (!m_mainWindow.load()) {
        QMutexLocker lock(&m_wakeLock);
        m_wakeCondition.wait(&m_wakeLock, NoWindowWaitMs);
        return;
    }
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (setting->getUpdatePrompt() == QLatin1String("y") && waitForFirstFrame())
        upgradeBusinessImp::GetInstance()->checkUpgradeInfo();
    if (!m_stop)
        autoLogin();
}

bool CStartUpThread::waitForFirstFrame()
{
    // The first network manager loads the network plug-ins, which the window's first frame
    // need not wait for.
    FirstFrameGate *gate = FirstFrameGate::instance();
    if (QThread::currentThread() == gate->thread())
        return !m_stop;
    QMutexLocker lock(&m_wakeLock);
    // The 10 ms timeout is what notices the gate opening, since only stop wakes this condition.
    while (!m_stop && !gate->isOpen())
        m_wakeCondition.wait(&m_wakeLock, FirstFramePollMs);
    return !m_stop;
}

void CStartUpThread::autoLogin()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QString token = setting->getUserRealToken();
    if (setting->getAutoLogin() == QLatin1String("n") || token.isEmpty()) {
        emit setting->showLoginDialog();
        return;
    }

    // Needed here too, because run skips its own wait when the update prompt is not "y".
    if (!waitForFirstFrame())
        return;
    QUrl url(setting->getBackEndUrl() + LoginPath);
    QUrlQuery query;
    // Encoded by hand because QUrlQuery leaves a plus sign as it is, and servers commonly read
    // that as a space: "a+b" goes out as "a%2Bb".
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    url.setQuery(query);
    m_request = QNetworkRequest(url);
    m_request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QEventLoop loop;
    // A profile: bounded in size and time like every small answer a start waits for.
    QNetworkReply *reply = NetworkAccess::post(m_request, QJsonDocument(QJsonObject()).toJson(QJsonDocument::Compact),
                                               NetworkAccess::Kind::Check);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    {
        QMutexLocker lock(&m_stopLock);
        m_reply = reply;
        m_loop = &loop;
    }
    // A reply that has already finished signals no second time, so exec would never return. A stop
    // arriving just after this test is still seen, as its queued quit runs once the loop starts.
    if (!m_stop && !reply->isFinished())
        loop.exec();
    {
        // The loop is a local object, so stop must lose sight of it before it goes out of scope.
        QMutexLocker lock(&m_stopLock);
        m_reply = nullptr;
        m_loop = nullptr;
    }
    if (m_stop) {
        reply->deleteLater();
        return;
    }
    if (NetworkAccess::refused(reply))
        qDebug() << "[autoLogin] answer refused:" << NetworkAccess::errorOf(reply);
    else
        applyLoginReply(NetworkAccess::body(reply));
    reply->deleteLater();
}

void CStartUpThread::applyLoginReply(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "[autoLogin]json error:" << error.errorString();
        return;
    }
    const QJsonObject reply = document.object();
    const QJsonValue code = reply.value(QLatin1String("code"));
    // A missing code, or one sent as the string "0", leaves the login state as it was and opens no
    // dialog.
    if (!code.isDouble())
        return;
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (code.toInt() != AcceptedCode) {
        qDebug() << "code error:" << code.toDouble();
        setting->setUserLogon(false);
        emit setting->showLoginDialog();
        return;
    }
    // An acceptance without its profile is no acceptance.
    const QJsonValue data = reply.value(QLatin1String("data"));
    if (!data.isObject())
        return;
    {
        const QJsonObject profile = data.toObject();
        // A field that is missing or of the wrong type keeps its stored value: a userId sent as
        // "17" is skipped, while 17 is stored.
        auto text = [&profile](const char *key, auto store) {
            const QJsonValue value = profile.value(QLatin1String(key));
            if (value.isString())
                store(value.toString());
        };
        auto number = [&profile](const char *key, auto store) {
            const QJsonValue value = profile.value(QLatin1String(key));
            if (value.isDouble())
                store(value.toInt());
        };
        text("headimgurl", [setting](const QString &v) { setting->setUserAvatar(v); });
        text("nickName", [setting](const QString &v) { setting->setUserName(v); });
        text("account", [setting](const QString &v) { setting->setAccountNo(v); });
        number("flag", [setting](int v) { setting->setUserFlag(v); });
        text("createTime", [setting](const QString &v) { setting->setRegisterTime(v); });
        number("userId", [setting](int v) { setting->setUserId(v); });
    }
    setting->setUserLogon(true);
}

void CStartUpThread::stop()
{
    {
        // Holding the lock keeps autoLogin from clearing the pointers, and from leaving the loop's
        // scope, between the tests and the posted calls.
        QMutexLocker lock(&m_stopLock);
        m_stop = true;
        // The reply and the loop live on this thread; both are reached through its queue.
        if (m_reply)
            QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
        if (m_loop)
            QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
    }
    // The flag stays set even when nothing runs, so a later start would do neither the check nor
    // the login.
    if (!isRunning())
        return;
    upgradeBusinessImp::GetInstance()->abortCheck();
    requestInterruption();
    quit();
    {
        QMutexLocker lock(&m_wakeLock);
        m_wakeCondition.wakeAll();
    }
    // Blocks until run has returned, so stop must be called from another thread.
    wait();
}
