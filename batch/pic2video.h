#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// Turns a list of pictures into an MP4 video. Safe on a worker thread: it uses QImage only.
class pic2video
{
public:
    using ProgressCallback = void (*)(void *user, int current, int total);
    using ContinueCallback = bool (*)(void *user);

    enum Result { Done = 0, Failed = 1, TooBig = 2, Stopped = 3 };

    // The encoder plug-in's folder; the application's plug-in folder when empty.
    explicit pic2video(const QString &pluginFolder = QString());

    int process(const QVariantMap &parameters, QStringList &frames, ProgressCallback progress,
                ContinueCallback goOn, void *user);

    // Belong to the presentation export; not available yet.
    int export_video_start(const QVariantMap &parameters);
    int export_video_frame(const QImage &frame);
    int export_video_end();
    int pcmToMP3(const QString &pcmPath, const QString &mp3Path);
    int add_music(const QString &videoPath, const QString &musicPath);

private:
    QString m_pluginFolder;
};
