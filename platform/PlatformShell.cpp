/*
 * Opens URLs and folders through Qt's desktop services, and asks the file manager over the session
 * bus when a file should appear selected.
 */
#include "PlatformShell.h"

#include "DesktopBus.h"
#include "PlatformLog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace PlatformShell {

bool openUrl(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool revealInFileManager(const QString &path)
{
    constexpr int FileManagerTimeoutMs = 3000;
    const QFileInfo info(path);
    DesktopBus *bus = DesktopBus::instance();
    if (bus && bus->showItems(QUrl::fromLocalFile(info.absoluteFilePath()).toString(), FileManagerTimeoutMs))
        return true;
    // Without an answer from the bus a folder is opened itself, while for /a/b.txt the folder /a
    // opens with nothing selected.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool runElevated(const QString &program, const QStringList &arguments)
{
    Q_UNUSED(program)
    Q_UNUSED(arguments)
    platformUnavailable("runElevated");
    return false;
}

} // namespace PlatformShell
