/*
 * Holds a sound's bytes and its settings, and plays it through a media player made on first use.
 * The settings live as one map inside m_otherParams, so the base class saves them, while the bytes
 * are written after the base data. Loading a sound fills in its path, title and, for WAV data, its
 * length. play() finds a file to play, from the original path or a temporary copy of the bytes,
 * and the player's signals then drive idPlayState, the repeat and the stop at the cut end.
 */
#include "CSoundObject.h"

#include "CNotifyDispatcher.h"
#include "KindHelpers.h"
#include "MediaPlayer.h"
#include "QImageEx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QUrl>
#include <QtEndian>

namespace {

const QString kSettings = QStringLiteral("sound_settings");
constexpr QSizeF kIconSize(48.0, 48.0);

// The settings with their default values; the value's type is the setting's type.
const QVariantMap &soundDefaults()
{
    static const QVariantMap defaults{
        {"idStartCondition", 0}, {"idPlayState", false},     {"idCurrentPosition", 0}, {"idDuration", 0},
        {"idVolume", 100},       {"idMute", false},          {"idFadeIn", 0},          {"idFadeOut", 0},
        {"idCurrentPage", false}, {"idPlayRange", 0},        {"idBackgroundSound", false}, {"idRepeat", false},
        {"idHideWhenPlay", false}, {"idMetaData", QString()}, {"idCutStart", 0},       {"idCutStop", 0},
        {"idTotalDuration", 0},  {"idFilePath", QString()},  {"idIsCutting", false}};
    return defaults;
}

} // namespace

CSoundObject::CSoundObject(IVdPage *page) : CBaseObject(kType, true, nullptr, page)
{
    setCreateInfo(kType, 0);
    // The defaults go in at once, so that later edits start from a full set of settings.
    m_otherParams.insert(kSettings, soundDefaults());
    m_size = kIconSize;
    applyGeometry();
}

CSoundObject::~CSoundObject() = default;

QVariant CSoundObject::setting(const QString &id) const
{
    // A setting missing from the map, as in a document saved without it, reads as its default.
    return m_otherParams.value(kSettings).toMap().value(id, soundDefaults().value(id));
}

// Walks the RIFF chunks for the byte rate and the data size. At 176400 bytes a second, 352800
// bytes of data last 2000 ms. Anything that is not WAV, or has no byte rate before its data, gives
// -1.
qint64 CSoundObject::wavDurationMs(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return -1;
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    quint32 byteRate = 0;
    qint64 at = 12;
    // Each chunk has an 8-byte header, so fewer bytes than that left over end the walk.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(int(at), 4);
        // Held in 64 bits, so that adding a size close to 4 GiB to the position cannot overflow.
        const qint64 size = u32(int(at + 4));
        const qint64 body = at + 8;
        // The byte rate is the four bytes at offset 8 of the format chunk, so 12 bytes of its body
        // must be there.
        if (id == "fmt " && size >= 12 && body + 12 <= bytes.size())
            byteRate = u32(int(body + 8));
        if (id == "data") {
            // A data chunk longer than the file counts up to the file's end.
            const qint64 data = qMin(size, qint64(bytes.size()) - body);
            return byteRate > 0 ? data * 1000 / byteRate : -1;
        }
        // RIFF pads chunks of odd size by one byte: a 5-byte chunk starting at 12 is followed by
        // the next at 26, not 25.
        at = body + size + (size & 1);
    }
    return -1;
}

bool CSoundObject::audioOutputPresent()
{
    // Looked for without the media backend, which complains aloud when there is none.
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native")))
        return true;
    // ALSA names its playback devices like pcmC0D0p; the final p marks playback, so capture
    // devices do not count. They are device files, which QDir lists only with the System filter.
    return !QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*p")}, QDir::System).isEmpty();
}

bool CSoundObject::loadFromFile(const QString &path)
{
    QFile file(path);
    // The size is checked before reading, so an oversized file is never taken into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSoundBytes || file.size() == 0)
        return false;
    return loadSound(file.readAll(), QFileInfo(path).absoluteFilePath());
}

bool CSoundObject::loadSound(const QByteArray &bytes, const QString &path)
{
    if (bytes.isEmpty() || bytes.size() > kMaxSoundBytes)
        return false;
    m_bytes = bytes;
    // The temporary copy belongs to the former sound; dropping it makes playablePath() write a new
    // one when needed.
    m_workFolder.reset();
    QVariantMap settings = m_otherParams.value(kSettings).toMap();
    settings.insert(QStringLiteral("idFilePath"), path);
    // A title already set is kept; only an empty one is filled from the file name.
    if (settings.value(QStringLiteral("idMetaData")).toString().isEmpty())
        settings.insert(QStringLiteral("idMetaData"), QFileInfo(path).completeBaseName());
    const qint64 length = wavDurationMs(bytes);
    // For other formats the length is unknown here and comes from the player's durationChanged
    // signal in play().
    if (length >= 0) {
        settings.insert(QStringLiteral("idDuration"), int(length));
        settings.insert(QStringLiteral("idTotalDuration"), int(length));
        settings.insert(QStringLiteral("idCutStop"), int(length));
    }
    m_otherParams.insert(kSettings, settings);
    return true;
}

// Settings

bool CSoundObject::GetSettingJson(QString &json)
{
    json = KindHelpers::settingsToJson(soundDefaults(), m_otherParams.value(kSettings).toMap());
    return true;
}

bool CSoundObject::SetSettingJson(const QString &json, bool, bool)
{
    // The panel builds this text by substitution: anything malformed changes nothing.
    QVariantMap settings = m_otherParams.value(kSettings).toMap();
    if (!KindHelpers::applySettingsJson(json, soundDefaults(), settings))
        return false;
    // Read before the new map is stored, since setting() looks into that map and would otherwise
    // return the new state.
    const bool wasPlaying = setting(QStringLiteral("idPlayState")).toBool();
    m_otherParams.insert(kSettings, settings);
    const bool playing = settings.value(QStringLiteral("idPlayState")).toBool();
    // Playback follows only a change of the play state, so editing the volume, say, does not
    // restart a sound.
    if (playing != wasPlaying)
        playing ? play() : stop();
    CNotifyDispatcher::objectSettingsChanged(this, json);
    return true;
}

bool CSoundObject::SetAttribute(int code, QDataStream &stream, bool withUndo)
{
    if (code != kPlayAttribute)
        return CBaseObject::SetAttribute(code, stream, withUndo);
    bool start = false;
    stream >> start;
    if (stream.status() != QDataStream::Ok)
        return false;
    start ? play() : stop();
    return true;
}

// Playing

QString CSoundObject::playablePath()
{
    const QString original = setting(QStringLiteral("idFilePath")).toString();
    // The original file is preferred; the bytes are written out only when it is gone.
    if (!original.isEmpty() && QFileInfo::exists(original))
        return original;
    if (m_bytes.isEmpty())
        return QString();
    if (!m_workFolder) {
        m_workFolder = std::make_unique<QTemporaryDir>();
        const QString suffix = QFileInfo(original).suffix();
        const QString copy = m_workFolder->filePath(QStringLiteral("sound.") + (suffix.isEmpty() ? "wav" : suffix));
        QFile file(copy);
        // After a failed or short write the folder is dropped, so the next call tries again
        // instead of playing a broken copy.
        if (!m_workFolder->isValid() || !file.open(QIODevice::WriteOnly) || file.write(m_bytes) != m_bytes.size()) {
            m_workFolder.reset();
            return QString();
        }
    }
    // The folder holds just the one copy, whose suffix depends on the original, so listing it
    // finds the name again.
    const QStringList files = QDir(m_workFolder->path()).entryList(QDir::Files);
    return files.isEmpty() ? QString() : m_workFolder->filePath(files.first());
}

void CSoundObject::setPlaying(bool playing)
{
    // Only a real change is stored and announced, so repeated player signals for the same state
    // cause one notice.
    if (setting(QStringLiteral("idPlayState")).toBool() == playing)
        return;
    // toMap() returns a copy, so the edited map has to be put back to take effect.
    QVariantMap settings = m_otherParams.value(kSettings).toMap();
    settings.insert(QStringLiteral("idPlayState"), playing);
    m_otherParams.insert(kSettings, settings);
    CNotifyDispatcher::soundPlayStateChanged(this, playing);
}

void CSoundObject::play()
{
    if (!audioOutputPresent())
        return;
    const QString path = playablePath();
    if (path.isEmpty())
        return;
    if (!m_player) {
        // Made on the first play only: opening the media backend is slow.
        m_player = MediaPlayer::create(this);
        // These handlers are connected once, with the player, and read the settings each time they
        // run, so later changes to repeat or cut positions are followed.
        connect(m_player, &MediaPlayer::stateChanged, this, [this](MediaPlayer::State state) {
            if (state == MediaPlayer::StoppedState && setting(QStringLiteral("idRepeat")).toBool()
                && setting(QStringLiteral("idPlayState")).toBool()) {
                // A repeating sound starts over from its cut start while idPlayState is still on.
                // Returning here skips setPlaying(), so no stop is announced between rounds.
                m_player->setPosition(setting(QStringLiteral("idCutStart")).toInt());
                m_player->play();
                return;
            }
            setPlaying(state == MediaPlayer::PlayingState);
        });
        connect(m_player, &MediaPlayer::durationChanged, this, [this](qint64 duration) {
            // Sounds without a WAV header learn their length from the backend.
            QVariantMap settings = m_otherParams.value(kSettings).toMap();
            // A length already known, from the WAV header or an earlier signal, is not
            // overwritten.
            if (duration <= 0 || settings.value(QStringLiteral("idTotalDuration")).toInt() > 0)
                return;
            settings.insert(QStringLiteral("idDuration"), int(duration));
            settings.insert(QStringLiteral("idTotalDuration"), int(duration));
            // A cut end already set is kept; otherwise the whole sound plays.
            if (settings.value(QStringLiteral("idCutStop")).toInt() <= 0)
                settings.insert(QStringLiteral("idCutStop"), int(duration));
            m_otherParams.insert(kSettings, settings);
        });
        connect(m_player, &MediaPlayer::positionChanged, this, [this](qint64 position) {
            // An idCutStop of 0 means no cut end. Stopping here raises stateChanged, which is how
            // a cut sound with repeat on loops over its range.
            const int stopAt = setting(QStringLiteral("idCutStop")).toInt();
            if (stopAt > 0 && position >= stopAt)
                m_player->stop();
        });
    }
    if (!m_player->isAvailable())
        return;
    m_player->setMedia(QUrl::fromLocalFile(path));
    m_player->setVolume(setting(QStringLiteral("idVolume")).toInt());
    m_player->setMuted(setting(QStringLiteral("idMute")).toBool());
    m_player->setPosition(setting(QStringLiteral("idCutStart")).toInt());
    m_player->play();
}

void CSoundObject::stop()
{
    if (m_player)
        m_player->stop();
    // Needed also without a player, when the state may be on though nothing was ever played.
    setPlaying(false);
}

void CSoundObject::showStart()
{
    if (setting(QStringLiteral("idStartCondition")).toInt() == kStartWithPage)
        play();
}

void CSoundObject::showStop()
{
    // Stopping alone does not rewind, so the position is put back to the start as well.
    stop();
    if (m_player)
        m_player->setPosition(0);
}

// Drawing: a loudspeaker filling the frame.

void CSoundObject::draw(QPainter *painter) const
{
    const QRectF r = m_clientRect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(60, 60, 60));
    const double w = r.width(), h = r.height();
    QPolygonF speaker;
    speaker << QPointF(r.left() + 0.1 * w, r.top() + 0.35 * h) << QPointF(r.left() + 0.3 * w, r.top() + 0.35 * h)
            << QPointF(r.left() + 0.55 * w, r.top() + 0.1 * h) << QPointF(r.left() + 0.55 * w, r.top() + 0.9 * h)
            << QPointF(r.left() + 0.3 * w, r.top() + 0.65 * h) << QPointF(r.left() + 0.1 * w, r.top() + 0.65 * h);
    painter->drawPolygon(speaker);
    // The waves thicken with the icon: 3 at the default width of 48, and never under 1.
    painter->setPen(QPen(QColor(60, 60, 60), qMax(1.0, w / 16.0)));
    painter->setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, so both arcs run from -60 to +60 degrees,
    // opening to the right of the speaker.
    painter->drawArc(QRectF(r.left() + 0.45 * w, r.top() + 0.3 * h, 0.3 * w, 0.4 * h), -60 * 16, 120 * 16);
    painter->drawArc(QRectF(r.left() + 0.45 * w, r.top() + 0.15 * h, 0.45 * w, 0.7 * h), -60 * 16, 120 * 16);
    painter->restore();
}

void CSoundObject::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) { draw(painter); }

QImageEx CSoundObject::getImage()
{
    return KindHelpers::drawnPicture(m_size, m_clientRect.topLeft(), [this](QPainter &painter) { draw(&painter); });
}

// Persistence: the settings ride in the other parameters, the sound after the base.

bool CSoundObject::save(QDataStream &stream)
{
    if (!CBaseObject::save(stream))
        return false;
    // load() reads in this same order, base data first and then the bytes; changing one side alone
    // breaks saved documents.
    stream << m_bytes;
    return stream.status() == QDataStream::Ok;
}

bool CSoundObject::load(QDataStream &stream)
{
    if (!CBaseObject::load(stream))
        return false;
    QByteArray bytes;
    stream >> bytes;
    // The bytes are checked in a local first, so a short stream or an oversized sound leaves
    // m_bytes as it was.
    if (stream.status() != QDataStream::Ok || bytes.size() > kMaxSoundBytes)
        return false;
    // The base load may have replaced the other parameters; without a usable settings map the
    // defaults step in.
    if (!m_otherParams.value(kSettings).canConvert<QVariantMap>())
        m_otherParams.insert(kSettings, soundDefaults());
    m_bytes = bytes;
    return true;
}

bool CSoundObject::saveJson(QJsonObject &json)
{
    if (!CBaseObject::saveJson(json))
        return false;
    KindHelpers::saveBytesJson(json, QStringLiteral("sound"), m_bytes, QStringLiteral("snd"));
    return true;
}

bool CSoundObject::loadJson(QJsonObject &json)
{
    if (!CBaseObject::loadJson(json))
        return false;
    bool present = false;
    const QByteArray bytes = KindHelpers::loadBytesJson(json, QStringLiteral("sound"), &present);
    if (m_otherParams.value(kSettings).userType() != QMetaType::QVariantMap)
        m_otherParams.insert(kSettings, soundDefaults());
    // A sound that is named but empty or too large only raises a warning: the object still loads
    // with its settings and keeps the bytes it had.
    if (present && (bytes.isEmpty() || bytes.size() > kMaxSoundBytes))
        qWarning("sound %d: its sound is missing from the document", m_objId);
    else if (present)
        m_bytes = bytes;
    return true;
}
