/*
 * Lists one folder's sound files in name order and emits the list before the end signal; a folder
 * that does not exist gives an empty list.
 */
#include "CLocalAudioManage.h"

#include <QDir>
#include <QJsonObject>

CLocalAudioManage::CLocalAudioManage(QObject *parent)
    : QThread(parent)
{
}

CLocalAudioManage::~CLocalAudioManage()
{
    // run() polls the interruption flag between entries. wait() is needed because destroying a
    // QThread that still runs aborts the program.
    requestInterruption();
    quit();
    wait();
}

void CLocalAudioManage::run()
{
    const QString folder = m_folder;
    QJsonArray list;
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.mp3"), QStringLiteral("*.wav"), QStringLiteral("*.ogg"),
                        QStringLiteral("*.flac"), QStringLiteral("*.m4a")});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::LocaleAware);
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo &info : entries) {
        // An interrupted run still emits both signals, with the entries gathered so far.
        if (isInterruptionRequested())
            break;
        list.append(QJsonObject{{QStringLiteral("name"), info.completeBaseName()},
                                {QStringLiteral("path"), info.absoluteFilePath()}});
    }
    emit notifyUpgradeAudioListModel(folder, list, list.isEmpty() ? -1 : 0, 0);
    emit notifyAudioFolderThreadEnd(folder);
}
