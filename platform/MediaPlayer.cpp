/*
 * Picks the player a caller gets: the replaced maker's first, then the media plug-in's, and last
 * the silent base class.
 */
#include "MediaPlayer.h"

#include "MediaPlugin.h"

#include <QMetaType>

#include <utility>

MediaPlayer::MediaPlayer(QObject *parent) : QObject(parent)
{
    // Queued connections carry them.
    qRegisterMetaType<MediaPlayer::State>("MediaPlayer::State");
    qRegisterMetaType<MediaPlayer::MediaStatus>("MediaPlayer::MediaStatus");
}

namespace {
MediaPlayer::Entry s_maker = nullptr;
} // namespace

MediaPlayer::Entry MediaPlayer::setMaker(Entry maker)
{
    return std::exchange(s_maker, maker);
}

MediaPlayer *MediaPlayer::create(QObject *parent)
{
    // A set maker's answer is final: even a null one is returned without trying the plug-in.
    if (s_maker)
        return s_maker(parent);
    if (const auto make = MediaPlugin::entry<Entry>(MediaPlugin::PlayerEntry))
        return make(parent);
    return new MediaPlayer(parent);
}
