#include "PlatformSecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <qt5keychain/keychain.h>

namespace {
const char *const Service = "inkvane";
const char *const SecretServiceName = "org.freedesktop.secrets";
constexpr int TimeoutMs = 5000;

// Runs a job to its end or to the time-out; the job deletes itself when it finishes.
bool runJob(QKeychain::Job *job, const std::function<void(QKeychain::Job *)> &onDone = {})
{
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    bool ok = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        finished = true;
        ok = done->error() == QKeychain::NoError;
        if (ok && onDone)
            onDone(done);
        loop.quit();
    });
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished && ok;
}
} // namespace

namespace PlatformSecretStore {

bool available()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QLatin1String(SecretServiceName);
    if (bus.interface()->isServiceRegistered(name))
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(name);
}

bool writeSecret(const QString &key, const QString &secret)
{
    if (!available())
        return false;
    auto *job = new QKeychain::WritePasswordJob(QLatin1String(Service));
    job->setKey(key);
    job->setTextData(secret);
    return runJob(job);
}

bool readSecret(const QString &key, QString *secret)
{
    if (!available())
        return false;
    auto *job = new QKeychain::ReadPasswordJob(QLatin1String(Service));
    job->setKey(key);
    QString text;
    const bool ok = runJob(job, [&text](QKeychain::Job *done) {
        text = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
    });
    if (!ok)
        return false;
    if (secret)
        *secret = text;
    return true;
}

bool removeSecret(const QString &key)
{
    if (!available())
        return false;
    auto *job = new QKeychain::DeletePasswordJob(QLatin1String(Service));
    job->setKey(key);
    return runJob(job);
}

} // namespace PlatformSecretStore
