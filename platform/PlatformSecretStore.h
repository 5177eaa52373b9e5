#pragma once

#include <QString>

// The desktop's secret store (Secret Service over D-Bus). Every call returns within a
// few seconds; without a store the calls answer "not available" at once.
namespace PlatformSecretStore {

// True when a secret service is running or can be started on the session bus.
bool available();

bool writeSecret(const QString &key, const QString &secret);
// False when the store has no such entry or does not answer.
bool readSecret(const QString &key, QString *secret);
bool removeSecret(const QString &key);

} // namespace PlatformSecretStore
