// The desktop's secret store through the keychain library, behind the application's
// SecretKeychain.
#include "SecretKeychain.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <qt5keychain/keychain.h>

namespace {

// Entries are filed under this name; changing it would make secrets already stored impossible to
// find.
const char *const Service = "inkvane";
constexpr int TimeoutMs = 5000;

// Runs a job to its end or to the time-out; the job deletes itself when it finishes.
bool runJob(QKeychain::Job *job, const std::function<void(QKeychain::Job *)> &onDone = {})
{
    // Without a proper secret store the job fails instead of keeping the secret in plain text.
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    bool ok = false;
    // The loop is the connection's context, so a job that ends after the time-out no longer
    // reaches these locals.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        finished = true;
        ok = done->error() == QKeychain::NoError;
        if (ok && onDone)
            onDone(done);
        loop.quit();
    });
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // If the job already finished inside start(), its quit came too early to count, and the loop
    // would wait the full 5 seconds.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished && ok;
}

class QtKeychainStore : public SecretKeychain
{
public:
    bool write(const QString &key, const QString &secret) override
    {
        auto *job = new QKeychain::WritePasswordJob(QLatin1String(Service));
        job->setKey(key);
        job->setTextData(secret);
        return runJob(job);
    }

    // On failure the target is untouched; with a null target this only tells whether the secret
    // can be read.
    bool read(const QString &key, QString *secret) override
    {
        auto *job = new QKeychain::ReadPasswordJob(QLatin1String(Service));
        job->setKey(key);
        QString text;
        // The text is copied inside the callback because the job deletes itself afterwards.
        const bool ok = runJob(job, [&text](QKeychain::Job *done) {
            text = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
        });
        if (!ok)
            return false;
        if (secret)
            *secret = text;
        return true;
    }

    bool remove(const QString &key) override
    {
        auto *job = new QKeychain::DeletePasswordJob(QLatin1String(Service));
        job->setKey(key);
        return runJob(job);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT SecretKeychain *inkvaneSecretKeychain()
{
    static QtKeychainStore store;
    return &store;
}
