#pragma once

#include <QJsonArray>
#include <QThread>

// Lists the sound files of a local folder off the GUI thread for an audio list model.
class CLocalAudioManage : public QThread
{
    Q_OBJECT
public:
    explicit CLocalAudioManage(QObject *parent = nullptr);
    ~CLocalAudioManage() override;

    void setFolder(const QString &folder) { m_folder = folder; }

signals:
    void notifyUpgradeAudioListModel(const QString &strFileName, const QJsonArray &listArr, int index,
                                     int checkedCnt);
    void notifyAudioFolderThreadEnd(const QString &strFolder);

protected:
    void run() override;

private:
    QString m_folder;
};
