/*
 * Opens the user's settings anew for each read and keeps no object between calls; a missing key
 * gives defaultValue.
 */
#include "PlatformRegistry.h"

#include <QSettings>

namespace PlatformRegistry {

QVariant value(const QString &application, const QString &key, const QVariant &defaultValue)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("tallbrook"), application);
    return settings.value(key, defaultValue);
}

} // namespace PlatformRegistry
