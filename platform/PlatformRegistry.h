#pragma once

#include <QString>
#include <QVariant>

// Registry-style values of the current user: Qt's native settings format under
// the organisation "tallbrook" (an INI file in the user's config folder on Linux).
namespace PlatformRegistry {

QVariant value(const QString &application, const QString &key, const QVariant &defaultValue = {});

} // namespace PlatformRegistry
