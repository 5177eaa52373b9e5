// Documents family: the minimal forms of the load progress, recent list and save-folder
// steps that the open road calls. Their full forms come with the pages, recent-projects
// and saving work and replace this file.
#include "CVDMainWindow.h"

#include <QDir>

void CVDMainWindow::saveRecentlyUsedItems(const QString &)
{
    // The recent-projects record comes with its own list.
}

void CVDMainWindow::setAppSaveDir(const QString &)
{
    // The remembered dialog folder is written by the saving road.
}

QString CVDMainWindow::getAppSaveDir()
{
    QString folder;
    {
        QMutexLocker lock(&m_userRecordMutex);
        folder = m_userRecordMap.value(QStringLiteral("dirparam")).toMap().value(QStringLiteral("savedir")).toString();
    }
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Pictures");
    return folder + QLatin1Char('/');
}
