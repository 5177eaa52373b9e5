#include "PlatformSecretStore.h"

#include "PluginLibrary.h"
#include "SecretKeychain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace {
const char *const SecretServiceName = "org.freedesktop.secrets";

// Null when the plug-in is missing: the store then answers as an absent one does.
SecretKeychain *keychain()
{
    static SecretKeychain *const loaded = []() -> SecretKeychain * {
        const auto entry =
            PluginLibrary::entry<SecretKeychain::Entry>(SecretKeychain::PluginFile, SecretKeychain::EntryName);
        return entry ? entry() : nullptr;
    }();
    return loaded;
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
    SecretKeychain *store = available() ? keychain() : nullptr;
    return store && store->write(key, secret);
}

bool readSecret(const QString &key, QString *secret)
{
    SecretKeychain *store = available() ? keychain() : nullptr;
    return store && store->read(key, secret);
}

bool removeSecret(const QString &key)
{
    SecretKeychain *store = available() ? keychain() : nullptr;
    return store && store->remove(key);
}

} // namespace PlatformSecretStore
