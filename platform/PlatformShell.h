#pragma once

#include <QStringList>

class QUrl;

// Hand-overs to the desktop: URLs, the file manager, elevated runs.
namespace PlatformShell {

bool openUrl(const QUrl &url);
// Shows the file selected in the file manager, or else opens its folder.
bool revealInFileManager(const QString &path);
// Not available here: logs the request and answers false.
bool runElevated(const QString &program, const QStringList &arguments);

} // namespace PlatformShell
