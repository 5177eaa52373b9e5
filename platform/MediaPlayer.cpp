#include "MediaPlayer.h"

#include "MediaPlugin.h"

#include <QMetaType>

MediaPlayer::MediaPlayer(QObject *parent) : QObject(parent)
{
    // Queued connections carry them.
    qRegisterMetaType<MediaPlayer::State>("MediaPlayer::State");
    qRegisterMetaType<MediaPlayer::MediaStatus>("MediaPlayer::MediaStatus");
}

MediaPlayer *MediaPlayer::create(QObject *parent)
{
    if (const auto make = MediaPlugin::entry<Entry>(MediaPlugin::PlayerEntry))
        return make(parent);
    return new MediaPlayer(parent);
}
