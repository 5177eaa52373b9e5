/*
 * Offers a sound's settings and the state of its cut preview as Qt properties. The getters for
 * settings look an id up in m_settings on each call, so they follow loadSettings without any
 * copying, while the working state of the preview lives in members of its own. Times are held as
 * whole milliseconds, and most have a text form beside them for display. The public slots are the
 * player's way in: what it reports there changes the preview state and leads to the signals that
 * views listen to.
 */
#pragma once

#include "MediaPlayer.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

// Edits the settings of the sound selected on the page (times shown as texts, every change
// written through to the object) and previews a cut of its file with fades.
class CVDSoundController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int startCondition READ startCondition WRITE setStartCondition NOTIFY startConditionChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(int currentPosition READ currentPosition WRITE setCurrentPosition NOTIFY currentPositionChanged)
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    Q_PROPERTY(int totalDuration READ totalDuration NOTIFY totalDurationChanged)
    Q_PROPERTY(QString duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(QString fadeIn READ fadeIn WRITE setFadeIn NOTIFY fadeInChanged)
    Q_PROPERTY(QString fadeOut READ fadeOut WRITE setFadeOut NOTIFY fadeOutChanged)
    Q_PROPERTY(bool currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
    Q_PROPERTY(int playRange READ playRange WRITE setPlayRange NOTIFY playRangeChanged)
    Q_PROPERTY(int maxPage READ maxPage NOTIFY maxPageChanged)
    Q_PROPERTY(bool repeat READ repeat WRITE setRepeat NOTIFY repeatChanged)
    Q_PROPERTY(bool hideWhenPlay READ hideWhenPlay WRITE setHideWhenPlay NOTIFY hideWhenPlayChanged)
    Q_PROPERTY(bool backgroundSound READ backgroundSound WRITE setBackgroundSound NOTIFY backgroundSoundChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(QString metaData READ metaData NOTIFY metaDataChanged)
    Q_PROPERTY(QString cuttingFileName READ metaData NOTIFY cuttingFileNameChanged)
    Q_PROPERTY(bool cuttingPlaying READ cuttingPlaying WRITE setCuttingPlaying NOTIFY cuttingPlayingChanged)
    Q_PROPERTY(int cuttingCurrentPosition READ cuttingCurrentPosition WRITE setCuttingCurrentPosition NOTIFY
                   cuttingCurrentPositionChanged)
    Q_PROPERTY(int cuttingTotalDuration READ cuttingTotalDuration NOTIFY cuttingTotalDurationChanged)
    Q_PROPERTY(int cuttingStartPos READ cuttingStartPos WRITE setCuttingStartPos NOTIFY cuttingStartPosChanged)
    Q_PROPERTY(int cuttingStopPos READ cuttingStopPos WRITE setCuttingStopPos NOTIFY cuttingStopPosChanged)
    Q_PROPERTY(int cuttingPlayRange READ cuttingPlayRange WRITE setCuttingPlayRange NOTIFY cuttingPlayRangeChanged)
    Q_PROPERTY(QString cuttingStart READ cuttingStart WRITE setCuttingStart NOTIFY cuttingStartChanged)
    Q_PROPERTY(QString cuttingStop READ cuttingStop WRITE setCuttingStop NOTIFY cuttingStopChanged)
    Q_PROPERTY(QString cuttingPos READ cuttingPos NOTIFY cuttingPosChanged)
    Q_PROPERTY(QString cuttingDuration READ cuttingDuration NOTIFY cuttingDurationChanged)

public:
    explicit CVDSoundController(QObject *parent = nullptr);

    // Takes the selected sound's settings text; a text that does not parse changes nothing.
    bool loadSettings(const QString &json);
    // The raw value, which may be text, number or boolean depending on whether it was loaded or
    // set here; invalid for an unknown id.
    QVariant setting(const QString &id) const { return m_settings.value(id); }

    static QString formatTime(qint64 ms, bool hundredths, bool minutesAtZero);
    static QString positionText(qint64 ms);
    // Changes the text it is given, so pass a copy if the original is still needed.
    static int parseTime(QString &text);

    int startCondition() const { return intOf("idStartCondition"); }
    void setStartCondition(int value);
    bool isPlaying() const { return boolOf("idPlayState"); }
    void setIsPlaying(bool value);
    int currentPosition() const { return intOf("idCurrentPosition"); }
    void setCurrentPosition(int value);
    QString current() const { return positionText(intOf("idCurrentPosition")); }
    // Reads idDuration, the length that also limits the fades. The preview starts from
    // idTotalDuration instead.
    int totalDuration() const { return intOf("idDuration"); }
    QString duration() const { return positionText(intOf("idDuration")); }
    int volume() const { return intOf("idVolume"); }
    void setVolume(int value);
    // 1500 shows as 01.50 and zero as 00.00, without minutes.
    QString fadeIn() const { return formatTime(intOf("idFadeIn"), true, false); }
    void setFadeIn(const QString &text) { writeFade(text, true); }
    QString fadeOut() const { return formatTime(intOf("idFadeOut"), true, false); }
    void setFadeOut(const QString &text) { writeFade(text, false); }
    bool currentPage() const { return boolOf("idCurrentPage"); }
    void setCurrentPage(bool value);
    int playRange() const { return intOf("idPlayRange"); }
    void setPlayRange(int value);
    // Asks the current document on each call; 1 when there is none.
    int maxPage() const;
    bool repeat() const { return boolOf("idRepeat"); }
    void setRepeat(bool value) { writeQuietBool("idRepeat", value); }
    bool hideWhenPlay() const { return boolOf("idHideWhenPlay"); }
    void setHideWhenPlay(bool value) { writeQuietBool("idHideWhenPlay", value); }
    bool backgroundSound() const { return boolOf("idBackgroundSound"); }
    void setBackgroundSound(bool value) { writeQuietBool("idBackgroundSound", value); }
    bool muted() const { return boolOf("idMute"); }
    void setMuted(bool value);
    QString metaData() const { return m_settings.value(QStringLiteral("idMetaData")).toString(); }

    bool cuttingPlaying() const { return m_cuttingPlaying; }
    void setCuttingPlaying(bool playing);
    int cuttingCurrentPosition() const { return m_cuttingCurrentPosition; }
    void setCuttingCurrentPosition(int position);
    int cuttingTotalDuration() const { return m_cuttingTotalDuration; }
    int cuttingStartPos() const { return m_cuttingStartPos; }
    void setCuttingStartPos(int position);
    int cuttingStopPos() const { return m_cuttingStopPos; }
    void setCuttingStopPos(int position);
    int cuttingPlayRange() const { return m_cuttingPlayRange; }
    void setCuttingPlayRange(int range);
    // Returns the stored text and not a fresh one, since its form depends on how the time was
    // typed.
    QString cuttingStart() const { return m_cuttingStart; }
    void setCuttingStart(const QString &text);
    QString cuttingStop() const { return m_cuttingStop; }
    void setCuttingStop(const QString &text);
    // Formatted on each read, so recordPosition has to emit the signal for this text along with
    // the one for the number.
    QString cuttingPos() const { return formatTime(m_cuttingCurrentPosition, true, true); }
    QString cuttingDuration() const { return m_cuttingDuration; }
    // The preview player's volume, as the fades set it.
    int previewVolume() const { return m_previewVolume; }

    // bStart picks the fade-in, otherwise the fade-out; the other fade limits how far it can grow.
    Q_INVOKABLE void doFade(bool bStart, bool bIncrease);
    Q_INVOKABLE void soundCutting();
    Q_INVOKABLE void cuttingSeek(bool bForward);
    // Until this is called, changes to the cut ends stay in the preview.
    Q_INVOKABLE void confirmCutting();

public slots:
    void onMediaStatusChanged(MediaPlayer::MediaStatus status);
    // Fades and range ends are handled once per reported position, so they are only as fine as the
    // player's reports.
    void onPositionChanged(qint64 position);
    void onStateChanged(MediaPlayer::State state);
    void onDurationChanged(qint64 duration);

signals:
    void startConditionChanged();
    void isPlayingChanged();
    void currentPositionChanged();
    void currentChanged();
    void totalDurationChanged();
    void durationChanged();
    void volumeChanged();
    void fadeInChanged();
    void fadeOutChanged();
    void currentPageChanged();
    void playRangeChanged();
    void maxPageChanged();
    void repeatChanged();
    void hideWhenPlayChanged();
    void backgroundSoundChanged();
    void mutedChanged();
    void metaDataChanged();
    void cuttingFileNameChanged();
    void cuttingPlayingChanged();
    void cuttingCurrentPositionChanged();
    void cuttingTotalDurationChanged();
    void cuttingStartPosChanged();
    void cuttingStopPosChanged();
    void cuttingPlayRangeChanged();
    void cuttingStartChanged();
    void cuttingStopChanged();
    void cuttingPosChanged();
    void cuttingDurationChanged();

private:
    // A missing id or a text that is no number gives 0; a number held as text is converted.
    int intOf(const char *id) const { return m_settings.value(QLatin1String(id)).toInt(); }
    bool boolOf(const char *id) const;
    // Stores the value and reports whether it changed.
    bool store(const char *id, const QVariant &value);
    void applySetting(const QString &id, const QString &value);
    void applyIntSetting(const char *id, int value) { applySetting(QLatin1String(id), QString::number(value)); }
    void applyBoolSetting(const char *id, bool value);
    void writeQuietBool(const char *id, bool value);
    void writeFade(const QString &text, bool fadeIn);
    void updateCutLength();
    void recordPosition(int position);
    // Records a position and moves the player there; used when a range has played to its end.
    void returnTo(int position);
    // Passes a volume on only when it differs from the last one, which spares the player repeated
    // calls during playback.
    void setPreviewVolume(int volume);
    // Use this instead of m_player, which is null until the first call.
    MediaPlayer *player();

    // Setting values by id. Loaded entries keep their JSON type, while setters put in integers and
    // booleans, so read them through intOf and boolOf.
    QVariantMap m_settings;
    // Volume and fades as soundCutting found them. Later edits of the settings do not reach the
    // preview until it runs again.
    int m_cutVolume = 0;
    int m_cutFadeIn = 0;
    int m_cutFadeOut = 0;
    bool m_cuttingPlaying = false;
    int m_cuttingCurrentPosition = 0;
    // In milliseconds; first the stored length, then the one the player reports. It bounds seeking
    // and the cut stop.
    int m_cuttingTotalDuration = 0;
    // Working ends of the cut in milliseconds. The text setters keep the start below the stop; the
    // numeric ones leave that to their caller.
    int m_cuttingStartPos = 0;
    int m_cuttingStopPos = 0;
    // 0 plays up to the cut start, 1 the cut, 2 from the cut stop on. soundCutting selects 1, and
    // another value plays without range handling.
    int m_cuttingPlayRange = 0;
    QString m_cuttingStart;
    QString m_cuttingStop;
    QString m_cuttingDuration;
    // -1 is no real volume, so the first one set always differs and reaches the player.
    int m_previewVolume = -1;
    MediaPlayer *m_player = nullptr;
};
