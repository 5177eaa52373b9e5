#include "WebViewDrops.h"

#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "FileUtil.h"
#include "IBridgeHost.h"

#include <QFileInfo>

#include <algorithm>

namespace {

} // namespace

namespace WebViewDrops {

bool carriesFile(const QList<QUrl> &urls)
{
    return std::any_of(urls.begin(), urls.end(),
                       [](const QUrl &url) { return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile(); });
}

QStringList droppedFiles(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return filterFiles(paths);
}

Outcome open(const QStringList &files, IBridgeHost *host)
{
    if (files.isEmpty() || !host)
        return Outcome::Nothing;
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const auto supported = std::count_if(files.begin(), files.end(),
                                         [setting](const QString &file) { return setting->supportFileFormat(file); });
    if (supported == 0) {
        host->showInfo(translated("IDS_SETUP_MSG_TITLE"), translated("IDS_BATCH_FORMAT_NOT_SUPPORTED"));
        return Outcome::NoneSupported;
    }
    if (supported > MaxOpenedFiles) {
        host->showInfo(translated("IDS_SETUP_MSG_TITLE"), translated("IDS_HOME_SELECT_MANY_FILES"));
        return Outcome::TooMany;
    }
    // Every kept file, supported or not: the opener has its own message for the rest.
    for (const QString &file : files)
        host->openExternalDocument(file);
    return Outcome::Opened;
}

} // namespace WebViewDrops
