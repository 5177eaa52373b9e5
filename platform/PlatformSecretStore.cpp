/*
 * Reads, writes and removes secrets through a keychain plug-in, but only after the session bus
 * reports that the secret service is there or can be started. The bus is asked again on each call,
 * while the plug-in object is made once and kept for the process.
 */
#include "PlatformSecretStore.h"

#include "DesktopBus.h"
#include "PluginLibrary.h"
#include "SecretKeychain.h"

namespace {
const char *const SecretServiceName = "org.freedesktop.secrets";

// Null when the plug-in is missing: the store then answers as an absent one does.
SecretKeychain *keychain()
{
    return PluginLibrary::kept<SecretKeychain>();
}
} // namespace

namespace PlatformSecretStore {

bool available()
{
    DesktopBus *bus = DesktopBus::instance();
    return bus && bus->serviceAvailable(QLatin1String(SecretServiceName));
}

bool writeSecret(const QString &key, const QString &secret)
{
    // Asked in this order, a desktop without the service never loads the plug-in for a call.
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
