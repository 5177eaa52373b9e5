#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

class IBridgeHost;

// Files dropped on a web page that takes drops: they open as documents, as many as a
// person may reasonably mean at once.
namespace WebViewDrops {

// The most supported files one drop opens.
constexpr int MaxOpenedFiles = 20;

// Whether a drag carries at least one existing local file.
bool carriesFile(const QList<QUrl> &urls);
// The existing local files among urls, in drop order; folders and remote addresses go.
QStringList droppedFiles(const QList<QUrl> &urls);
enum class Outcome { Nothing, Opened, NoneSupported, TooMany };
// Opens every file when 1 to MaxOpenedFiles of them are supported, else tells why not.
Outcome open(const QStringList &files, IBridgeHost *host);

} // namespace WebViewDrops
