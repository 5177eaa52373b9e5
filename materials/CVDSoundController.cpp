/*
 * Keeps a sound's settings in a map and runs a preview player over a cut of its file. loadSettings
 * fills the map; a setter such as setVolume changes it through store, then sends the value to the
 * selected object with applySetting and notifies bound views. For a preview, soundCutting copies
 * the cut ends, volume and fades out of the map and loads the file. From then on the player's
 * signals drive the work: onDurationChanged corrects the length, and onPositionChanged applies the
 * fades and acts at the end of the chosen range. The edited cut ends return to the settings only
 * through confirmCutting.
 */
#include "CVDSoundController.h"

#include "CVDAppInstance.h"
#include "CVDRootObject.h"
#include "Framework.h"
#include "ICanvasHost.h"
#include "IDocument.h"
#include "IFramework.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QMetaProperty>
#include <QTime>
#include <QTimer>
#include <QUrl>

namespace {

// Milliseconds by which one doFade call lengthens or shortens a fade.
constexpr int FadeStep = 250;
constexpr int SeekStep = 360;
constexpr int ReplayDelay = 50;
// The part of the file a preview plays: up to the cut start, the cut itself, or from the cut stop
// to the end.
constexpr int RangeBeforeStart = 0;
constexpr int RangeCut = 1;
constexpr int RangeAfterStop = 2;

// Anything that is not a whole decimal number, an empty part included, counts as 0, so parsing a
// time never fails.
int partToInt(const QString &part)
{
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

CVDSoundController::CVDSoundController(QObject *parent) : QObject(parent) {}

MediaPlayer *CVDSoundController::player()
{
    // Made with the first cut preview: the media back-end takes a while to start and most
    // runs never play a sound.
    if (m_player)
        return m_player;
    m_player = MediaPlayer::create(this);
    // The early return above keeps these connections to one set; a second set would run each slot
    // twice per signal.
    connect(m_player, &MediaPlayer::mediaStatusChanged, this, &CVDSoundController::onMediaStatusChanged);
    connect(m_player, &MediaPlayer::positionChanged, this, &CVDSoundController::onPositionChanged);
    connect(m_player, &MediaPlayer::stateChanged, this, &CVDSoundController::onStateChanged);
    connect(m_player, &MediaPlayer::durationChanged, this, &CVDSoundController::onDurationChanged);
    return m_player;
}

// Builds the new map aside and swaps it in whole, so a failure keeps the old settings and ids
// absent from the new text disappear. Entries without an id are skipped, and the last of two equal
// ids wins.
bool CVDSoundController::loadSettings(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(json.toUtf8(), &error);
    const QJsonValue list = parsed.object().value(QStringLiteral("settings"));
    if (error.error != QJsonParseError::NoError || !list.isArray())
        return false;
    QVariantMap settings;
    for (const QJsonValue &entry : list.toArray()) {
        const QString id = entry.toObject().value(QStringLiteral("id")).toString();
        if (!id.isEmpty())
            settings.insert(id, entry.toObject().value(QStringLiteral("value")).toVariant());
    }
    m_settings = settings;
    // Every property reads from the new settings.
    const QMetaObject *meta = metaObject();
    // Starting at propertyOffset leaves out the properties inherited from QObject. The map has to
    // be replaced before this loop, because views read the getters again on these signals.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal())
            property.notifySignal().invoke(this);
    }
    return true;
}

// 65430 ms with hundredths gives 65 seconds, shown as 01:05, plus .43. Leading units appear only
// when needed, so 5000 gives 05.00. minutesAtZero matters for exactly 0 alone: 500 ms still gives
// 00.50.
QString CVDSoundController::formatTime(qint64 ms, bool hundredths, bool minutesAtZero)
{
    const qint64 seconds = ms / 1000;
    QString text;
    if (ms == 0)
        text = minutesAtZero ? QStringLiteral("00:00") : QStringLiteral("00");
    else
        text = QTime(0, 0, 0).addSecs(int(seconds)).toString(seconds >= 3600 ? QStringLiteral("HH:mm:ss")
                                                             : seconds >= 60 ? QStringLiteral("mm:ss")
                                                                             : QStringLiteral("ss"));
    if (hundredths)
        text += QStringLiteral(".%1").arg((ms - seconds * 1000) / 10, 2, 10, QLatin1Char('0'));
    return text;
}

// Unlike formatTime, this keeps the minutes below one minute: 5000 gives 00:05 and 3600000 gives
// 01:00:00. QTime wraps at midnight, so 24 hours would show as 00:00:00 again.
QString CVDSoundController::positionText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QTime(0, 0, 0).addSecs(int(seconds)).toString(seconds >= 3600 ? QStringLiteral("HH:mm:ss")
                                                                         : QStringLiteral("mm:ss"));
}

// Returns milliseconds and also rewrites text towards the form formatTime produces, so callers can
// compare the two. 1:05.43 gives 60000 + 5000 + 430 = 65430; a plain 5 gives 5000 and text becomes
// 5.00.
int CVDSoundController::parseTime(QString &text)
{
    if (text.indexOf(QLatin1Char(':')) < 1) {
        const QStringList parts = text.split(QLatin1Char('.'));
        if (parts.size() == 1) {
            text += QStringLiteral(".00");
            return partToInt(parts.at(0)) * 1000;
        }
        return partToInt(parts.at(0)) * 1000 + partToInt(parts.at(1)) * 10;
    }
    const QStringList parts = text.split(QLatin1Char(':'));
    const int minutes = partToInt(parts.at(0));
    // Text such as 5: leaves this part empty, which counts as 0 seconds.
    const QString rest = parts.value(1);
    const QStringList seconds = rest.split(QLatin1Char('.'));
    if (seconds.size() == 1) {
        text += QStringLiteral(".00");
        return minutes * 60000 + partToInt(seconds.at(0)) * 1000;
    }
    const int ms = minutes * 60000 + partToInt(seconds.at(0)) * 1000 + partToInt(seconds.at(1)) * 10;
    // Zero becomes 00:00, and a zero minute part is dropped, so 0:05.43 turns into 05.43.
    if (ms == 0)
        text = QStringLiteral("00:00");
    else if (minutes == 0)
        text = rest;
    return ms;
}

// Values may be real booleans or texts, since applyBoolSetting sends texts. A text counts as true
// only when it is exactly true; a missing id is false.
bool CVDSoundController::boolOf(const char *id) const
{
    const QVariant value = m_settings.value(QLatin1String(id));
    return value.type() == QVariant::String ? value.toString() == QLatin1String("true") : value.toBool();
}

bool CVDSoundController::store(const char *id, const QVariant &value)
{
    const QString key = QLatin1String(id);
    const QVariant old = m_settings.value(key);
    // Compared as text, so a loaded "50" equals the number 50 and causes no write. An id not yet
    // in the map counts as a change whatever the value.
    if (old.isValid() && old.toString() == value.toString())
        return false;
    m_settings.insert(key, value);
    return true;
}

// Wraps the pair in the same settings array that loadSettings reads, with the value as text.
// Without a canvas host or a selected object nothing is sent, while m_settings keeps what the
// caller stored.
void CVDSoundController::applySetting(const QString &id, const QString &value)
{
    auto *host = dynamic_cast<ICanvasHost *>(CVDAppInstance::GetInstance()->getMainWindow());
    CVDRootObject *object = host ? host->getSelectedObject() : nullptr;
    if (!object)
        return;
    const QJsonObject entry{{QStringLiteral("id"), id}, {QStringLiteral("value"), value}};
    const QJsonObject settings{{QStringLiteral("settings"), QJsonArray{entry}}};
    object->SetSettingJson(QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact)), false, true);
}

void CVDSoundController::applyBoolSetting(const char *id, bool value)
{
    applySetting(QLatin1String(id), value ? QStringLiteral("true") : QStringLiteral("false"));
}

// Emits no change signal; it only stores and sends.
void CVDSoundController::writeQuietBool(const char *id, bool value)
{
    if (store(id, value))
        applyBoolSetting(id, value);
}

void CVDSoundController::setStartCondition(int value)
{
    // Stopping on an equal value keeps a bound control that writes the value back from starting a
    // loop.
    if (!store("idStartCondition", value))
        return;
    emit startConditionChanged();
    applyIntSetting("idStartCondition", value);
}

void CVDSoundController::setIsPlaying(bool value)
{
    if (!store("idPlayState", value))
        return;
    emit isPlayingChanged();
    applyBoolSetting("idPlayState", value);
}

void CVDSoundController::setCurrentPosition(int value)
{
    if (store("idCurrentPosition", value))
        applyIntSetting("idCurrentPosition", value);
}

void CVDSoundController::setVolume(int value)
{
    if (!store("idVolume", value))
        return;
    applyIntSetting("idVolume", value);
    emit volumeChanged();
    // A new volume lifts the mute. Setting the volume already stored returns above and leaves the
    // sound muted.
    if (boolOf("idMute")) {
        m_settings.insert(QStringLiteral("idMute"), false);
        applySetting(QStringLiteral("idMute"), QStringLiteral("false"));
        emit mutedChanged();
    }
}

void CVDSoundController::setCurrentPage(bool value)
{
    if (!store("idCurrentPage", value))
        return;
    applyBoolSetting("idCurrentPage", value);
    emit currentPageChanged();
}

void CVDSoundController::setPlayRange(int value)
{
    // The background check comes first because store would already have changed the map. A
    // background sound thus keeps its play range.
    if (boolOf("idBackgroundSound") || !store("idPlayRange", value))
        return;
    applyIntSetting("idPlayRange", value);
}

int CVDSoundController::maxPage() const
{
    IFramework *framework = GetFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    return document ? document->getPageCount() : 1;
}

void CVDSoundController::setMuted(bool value)
{
    if (!store("idMute", value))
        return;
    applyBoolSetting("idMute", value);
    emit mutedChanged();
}

// Both fades together may not exceed idDuration. With a duration of 10000 and the other fade at
// 4000, typing 8 gives 8000, which is cut to 6000.
void CVDSoundController::writeFade(const QString &text, bool fadeIn)
{
    const char *id = fadeIn ? "idFadeIn" : "idFadeOut";
    const int other = intOf(fadeIn ? "idFadeOut" : "idFadeIn");
    auto changed = [this, fadeIn] { fadeIn ? emit fadeInChanged() : emit fadeOutChanged(); };
    // Empty input changes nothing; the signal makes the field show the stored fade again.
    if (text.isEmpty()) {
        changed();
        return;
    }
    QString normalised = text;
    int ms = parseTime(normalised);
    if (intOf("idDuration") < ms + other)
        ms = intOf("idDuration") - other;
    const QString shown = formatTime(ms, true, false);
    if (ms != intOf(id)) {
        m_settings.insert(QLatin1String(id), ms);
        applyIntSetting(id, ms);
    }
    // The signal is needed only when the field shows something else: 8.00 against 06.00 emits,
    // while a typed 05.00 that was accepted already matches.
    if (normalised != shown)
        changed();
}

void CVDSoundController::doFade(bool bStart, bool bIncrease)
{
    const char *id = bStart ? "idFadeIn" : "idFadeOut";
    const int other = intOf(bStart ? "idFadeOut" : "idFadeIn");
    // The floor comes before the cap: 100 less one step would be -150 and becomes 0. With a
    // duration of 5000 and the other fade at 3000, 1900 plus one step is 2150 and is capped to
    // 2000.
    int length = qMax(0, intOf(id) + (bIncrease ? FadeStep : -FadeStep));
    if (other + length > intOf("idDuration"))
        length = intOf("idDuration") - other;
    m_settings.insert(QLatin1String(id), length);
    bStart ? emit fadeInChanged() : emit fadeOutChanged();
}

// Sets the flag before calling the player, because onPositionChanged reads it. The change signal
// comes from onStateChanged once the player reports its state.
void CVDSoundController::setCuttingPlaying(bool playing)
{
    m_cuttingPlaying = playing;
    if (playing)
        player()->play();
    else
        player()->pause();
}

// Emits nothing itself; views are notified through recordPosition when the player reports a
// position.
void CVDSoundController::setCuttingCurrentPosition(int position)
{
    m_cuttingCurrentPosition = position;
    player()->setPosition(position);
}

// Takes the position as it is. Unlike setCuttingStart it does not compare it with the cut stop, so
// the caller has to keep the order.
void CVDSoundController::setCuttingStartPos(int position)
{
    m_cuttingStartPos = position;
    m_cuttingStart = formatTime(position, true, true);
    emit cuttingStartChanged();
    emit cuttingStartPosChanged();
    updateCutLength();
}

void CVDSoundController::setCuttingStopPos(int position)
{
    m_cuttingStopPos = position;
    m_cuttingStop = formatTime(position, true, true);
    emit cuttingStopChanged();
    emit cuttingStopPosChanged();
    updateCutLength();
}

void CVDSoundController::setCuttingPlayRange(int range)
{
    if (m_cuttingPlayRange == range)
        return;
    m_cuttingPlayRange = range;
    emit cuttingPlayRangeChanged();
}

// Has to run after either end changes, as the length text is stored and not computed on reading.
void CVDSoundController::updateCutLength()
{
    m_cuttingDuration = formatTime(m_cuttingStopPos - m_cuttingStartPos, true, true);
    emit cuttingDurationChanged();
}

// Accepts only a start before the cut stop. With the stop at 8000, typing 9 gives 9000 and is
// refused; typing 5 stores 5000 and shows 05.
void CVDSoundController::setCuttingStart(const QString &text)
{
    if (text == m_cuttingStart)
        return;
    const int colon = text.indexOf(QLatin1Char(':'));
    // The result follows the typed style: hundredths only if there was a dot, and 00:00 instead of
    // 00 for zero only if something followed the colon.
    const bool minutes = colon >= 0 && colon != text.size() - 1;
    const bool hundredths = text.contains(QLatin1Char('.'));
    // parseTime rewrites its argument, so it gets a copy.
    QString parsed = text;
    const int ms = parseTime(parsed);
    if (ms < m_cuttingStopPos) {
        m_cuttingStartPos = ms;
        m_cuttingStart = formatTime(ms, hundredths, minutes);
        emit cuttingStartChanged();
        emit cuttingStartPosChanged();
        updateCutLength();
    } else {
        // On refusal the signal alone makes the field return to the old text.
        emit cuttingStartChanged();
    }
}

void CVDSoundController::setCuttingStop(const QString &text)
{
    if (text == m_cuttingStop)
        return;
    const int colon = text.indexOf(QLatin1Char(':'));
    const bool minutes = colon >= 0 && colon != text.size() - 1;
    const bool hundredths = text.contains(QLatin1Char('.'));
    QString parsed = text;
    const int ms = parseTime(parsed);
    // The stop must lie after the start and may equal the file's length, so a cut can run to the
    // very end.
    if (m_cuttingStartPos < ms && ms <= m_cuttingTotalDuration) {
        m_cuttingStopPos = ms;
        m_cuttingStop = formatTime(ms, hundredths, minutes);
        emit cuttingStopChanged();
        emit cuttingStopPosChanged();
        updateCutLength();
    } else {
        emit cuttingStopChanged();
    }
}

// Prepares a preview from the stored settings. The start is set before the current position, which
// copies it, and the main window is told last, when range, length and volume are in place.
void CVDSoundController::soundCutting()
{
    setCuttingPlaying(false);
    setCuttingStartPos(intOf("idCutStart"));
    setCuttingStopPos(intOf("idCutStop"));
    setCuttingCurrentPosition(m_cuttingStartPos);
    setCuttingPlayRange(RangeCut);
    // Holds until the player reports its own length to onDurationChanged.
    m_cuttingTotalDuration = intOf("idTotalDuration");
    emit cuttingTotalDurationChanged();
    updateCutLength();
    player()->setMedia(QUrl::fromLocalFile(m_settings.value(QStringLiteral("idFilePath")).toString()));
    m_cutVolume = intOf("idVolume");
    m_cutFadeIn = intOf("idFadeIn");
    m_cutFadeOut = intOf("idFadeOut");
    setPreviewVolume(m_cutVolume);
    applySetting(QStringLiteral("idIsCutting"), QStringLiteral("true"));
    if (QObject *window = CVDAppInstance::GetInstance()->getMainWindow())
        QMetaObject::invokeMethod(window, "soundCutting");
}

// Moves within the whole file, not just the cut, and stops at its ends: back from 200 would be
// -160 and becomes 0. Playback is paused first.
void CVDSoundController::cuttingSeek(bool bForward)
{
    if (m_cuttingPlaying)
        player()->pause();
    const int position = bForward ? qMin(m_cuttingCurrentPosition + SeekStep, m_cuttingTotalDuration)
                                  : qMax(m_cuttingCurrentPosition - SeekStep, 0);
    setCuttingCurrentPosition(position);
}

// The map is updated along with the object, because soundCutting and onDurationChanged read the
// ends from it.
void CVDSoundController::confirmCutting()
{
    m_settings.insert(QStringLiteral("idCutStart"), m_cuttingStartPos);
    m_settings.insert(QStringLiteral("idCutStop"), m_cuttingStopPos);
    applyIntSetting("idCutStart", m_cuttingStartPos);
    applyIntSetting("idCutStop", m_cuttingStopPos);
}

void CVDSoundController::onMediaStatusChanged(MediaPlayer::MediaStatus)
{
}

// When the player's length differs from the known one, both ends are read again from the settings,
// which replaces unconfirmed edits. The seek to the cut start happens on every report.
void CVDSoundController::onDurationChanged(qint64 duration)
{
    if (duration >= 0 && duration != m_cuttingTotalDuration) {
        m_cuttingTotalDuration = int(duration);
        emit cuttingTotalDurationChanged();
        setCuttingStartPos(intOf("idCutStart"));
        setCuttingStopPos(intOf("idCutStop"));
    }
    player()->setPosition(intOf("idCutStart"));
}

void CVDSoundController::onStateChanged(MediaPlayer::State state)
{
    // The player's state overrides what setCuttingPlaying assumed; paused and stopped both count
    // as not playing.
    m_cuttingPlaying = state == MediaPlayer::PlayingState;
    emit cuttingPlayingChanged();
}

void CVDSoundController::setPreviewVolume(int volume)
{
    if (m_previewVolume == volume)
        return;
    m_previewVolume = volume;
    player()->setVolume(volume);
}

void CVDSoundController::recordPosition(int position)
{
    m_cuttingCurrentPosition = position;
    emit cuttingCurrentPositionChanged();
    emit cuttingPosChanged();
}

void CVDSoundController::returnTo(int position)
{
    // Recorded before the seek, so views move back without waiting for the player's next report.
    recordPosition(position);
    player()->setPosition(position);
}

void CVDSoundController::onPositionChanged(qint64 position)
{
    const int p = int(position);
    // While paused a position is only shown; fades and range ends apply during playback.
    if (!m_cuttingPlaying) {
        recordPosition(p);
        return;
    }
    // Start and end of the part being played; the whole file unless a range below narrows it.
    qint64 a = 0;
    qint64 b = m_cuttingTotalDuration;
    if (m_cuttingPlayRange == RangeBeforeStart) {
        b = m_cuttingStartPos;
    } else if (m_cuttingPlayRange == RangeCut) {
        a = m_cuttingStartPos;
        b = m_cuttingStopPos;
    } else if (m_cuttingPlayRange == RangeAfterStop) {
        a = m_cuttingStopPos;
    }
    qint64 volume = m_cutVolume;
    // Volume 80, a fade-in of 2000 and a part starting at 1000 give 500 * 80 / 2000 = 20 at
    // position 1500. The fade-out mirrors this towards the end. Where the two overlap, the fade-in
    // wins.
    if (m_cutFadeIn > 0 && a <= p && p <= a + m_cutFadeIn)
        volume = (p - a) * m_cutVolume / m_cutFadeIn;
    else if (m_cutFadeOut > 0 && b > 0 && p >= b - m_cutFadeOut)
        volume = (b - p) * m_cutVolume / m_cutFadeOut;
    setPreviewVolume(int(volume));

    // Read on each report, so switching repeat during playback counts from the next range end.
    const bool repeating = boolOf("idRepeat");
    switch (m_cuttingPlayRange) {
    case RangeBeforeStart:
        if (p < m_cuttingStartPos) {
            recordPosition(p);
        } else {
            // Jumps back first, then pauses unless repeating; when repeating, playback simply goes
            // on from the new position.
            returnTo(0);
            if (!repeating)
                setCuttingPlaying(false);
        }
        break;
    case RangeCut:
        if (p < m_cuttingStopPos) {
            recordPosition(p);
        } else {
            returnTo(m_cuttingStartPos);
            if (!repeating)
                setCuttingPlaying(false);
        }
        break;
    case RangeAfterStop:
        // A position before the cut stop, as after switching to this range during playback, also
        // jumps to the cut stop.
        if (m_cuttingStopPos <= p && p < m_cuttingTotalDuration) {
            recordPosition(p);
        } else {
            returnTo(m_cuttingStopPos);
            if (repeating)
                QTimer::singleShot(ReplayDelay, player(), &MediaPlayer::play);
        }
        break;
    default:
        recordPosition(p);
    }
}
