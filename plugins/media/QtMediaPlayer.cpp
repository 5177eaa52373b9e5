// The application's media player over Qt Multimedia.
#include "MediaPlayer.h"

#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QtGlobal>

namespace {

// Wraps a QMediaPlayer behind the MediaPlayer interface: calls go straight down to the wrapped
// player, and its signals come back up as the interface's own. States and statuses cross as plain
// integer conversions, so the two sets of enums must agree in their numbering. The exported
// function at the end creates an instance for the host.
class QtMediaPlayer : public MediaPlayer
{
public:
    // The wrapped player is a child of this object, so Qt deletes it along with its owner.
    explicit QtMediaPlayer(QObject *parent) : MediaPlayer(parent), m_player(new QMediaPlayer(this))
    {
        connect(m_player, &QMediaPlayer::stateChanged, this,
                [this](QMediaPlayer::State state) { emit stateChanged(State(state)); });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) { emit mediaStatusChanged(MediaStatus(status)); });
        connect(m_player, &QMediaPlayer::durationChanged, this, &MediaPlayer::durationChanged);
        connect(m_player, &QMediaPlayer::positionChanged, this, &MediaPlayer::positionChanged);
        // metaDataChanged is overloaded; QOverload<> picks the variant without arguments.
        connect(m_player, QOverload<>::of(&QMediaObject::metaDataChanged), this, &MediaPlayer::metaDataChanged);
    }

    bool isAvailable() const override { return m_player->isAvailable(); }
    void setMedia(const QUrl &url) override { m_player->setMedia(url); }
    QString title() const override { return m_player->metaData(QMediaMetaData::Title).toString(); }
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    void stop() override { m_player->stop(); }
    void setPosition(qint64 position) override { m_player->setPosition(position); }
    void setVolume(int volume) override { m_player->setVolume(volume); }
    void setMuted(bool muted) override { m_player->setMuted(muted); }

private:
    QMediaPlayer *m_player;
};

// The casts in the constructor rely on this. The last value of each enum is compared, so an
// enumerator inserted on one side stops the build.
static_assert(int(MediaPlayer::PausedState) == int(QMediaPlayer::PausedState), "states keep Qt's numbering");
static_assert(int(MediaPlayer::InvalidMedia) == int(QMediaPlayer::InvalidMedia), "statuses keep Qt's numbering");

} // namespace

extern "C" Q_DECL_EXPORT MediaPlayer *inkvaneCreateMediaPlayer(QObject *parent)
{
    return new QtMediaPlayer(parent);
}
