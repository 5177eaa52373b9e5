#pragma once

#include <QUrl>

// Which pages may reach the application's bridge: https pages (http only on 127.0.0.1,
// for test servers) whose scheme, host and port are those of one of the service's own
// addresses in the settings.
namespace WebOrigins {

bool isAllowed(const QUrl &url);

// What a page may hand to the system browser: http and https only.
bool isBrowsable(const QUrl &url);

} // namespace WebOrigins
