#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// Plays one sound file. The player that plays comes from the media plug-in; this base is
// what callers get without it: a player that is never available and stays silent, as on
// a machine without a sound device. States and statuses keep Qt Multimedia's numbering.
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    enum State { StoppedState, PlayingState, PausedState };
    Q_ENUM(State)
    enum MediaStatus {
        UnknownMediaStatus,
        NoMedia,
        LoadingMedia,
        LoadedMedia,
        StalledMedia,
        BufferingMedia,
        BufferedMedia,
        EndOfMedia,
        InvalidMedia
    };
    Q_ENUM(MediaStatus)

    using Entry = MediaPlayer *(*)(QObject *parent);

    explicit MediaPlayer(QObject *parent = nullptr);

    // The plug-in's player owned by parent, or a silent one (with a warning) without it.
    static MediaPlayer *create(QObject *parent);
    // Makes create() answer with players of the given maker (null: the plug-in's again);
    // returns the one it replaces. For stand-ins where no sound device is.
    static Entry setMaker(Entry maker);

    virtual bool isAvailable() const { return false; }
    virtual void setMedia(const QUrl &) {}
    // The title the file's tags give, empty when none.
    virtual QString title() const { return QString(); }
    virtual void play() {}
    virtual void pause() {}
    virtual void stop() {}
    virtual void setPosition(qint64) {}
    virtual void setVolume(int) {}
    virtual void setMuted(bool) {}

signals:
    void stateChanged(MediaPlayer::State state);
    void mediaStatusChanged(MediaPlayer::MediaStatus status);
    void durationChanged(qint64 duration);
    void positionChanged(qint64 position);
    void metaDataChanged();
};
