#pragma once

#include "MediaPlayer.h"

#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

// Analyses sound files one after the other (length and title, for the audio material
// lists) and previews one sound file.
class CVDSoundMaterial : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultAnalysisTimeout = 5000;

    explicit CVDSoundMaterial(QObject *parent = nullptr);

    Q_INVOKABLE void addSoundToAnalized(const QString &strFilePath, int nIndex);
    Q_INVOKABLE void playSoundMaterial(const QString &strFilePath, int nIndex, const QString &strId);
    Q_INVOKABLE void playSoundMaterial(const QString &strFilePath, int nIndex);
    Q_INVOKABLE void setIsPlaying(bool bIsPlaying);
    // How long a file may keep its length or title to itself before it counts as failed.
    void setAnalysisTimeout(int milliseconds) { m_watchdog.setInterval(milliseconds); }

public slots:
    void onAnalizedMediaStatusChanged(MediaPlayer::MediaStatus status);
    void onAnalizedDurationChanged(qint64 duration);
    void onAnalizedMetaDataChanged();
    void onStateChanged(MediaPlayer::State state);
    void onMediaStatusChanged(MediaPlayer::MediaStatus status);

signals:
    void analizedResult(bool bSuccess, const QString &strFilePath, int nIndex, const QString &strMetaData,
                        qint64 nDuration);
    void isPlayingChanged(bool bPlaying, const QString &strFilePath, int nIndex, const QString &strId);

private:
    struct SoundAnalysisEntry
    {
        QString path;
        int index = 0;
    };
    void loadAnalysisHead();
    void finishAnalysis(bool success);
    MediaPlayer *analysisPlayer();
    MediaPlayer *previewPlayer();

    QQueue<SoundAnalysisEntry> m_queue;
    bool m_durationReady = false;
    bool m_metaReady = false;
    qint64 m_duration = 0;
    QString m_title;
    MediaPlayer *m_analysisPlayer = nullptr;
    QTimer m_watchdog;

    QString m_path;
    int m_index = 0;
    QString m_id;
    bool m_isPlaying = false;
    MediaPlayer *m_previewPlayer = nullptr;
};
