/*
 * Queues sound files and analyses them one at a time with one player, while a second player
 * previews a chosen file on its own. A queued file stays at the head until its duration and
 * metadata have both arrived, the back-end calls it invalid or the watchdog fires;
 * finishAnalysis() then removes and reports it. The following file is loaded by the status handler
 * or the watchdog, not by finishAnalysis(). The preview side remembers the path, index and id of
 * its last request, since the player's signals carry none of them.
 */
#include "CVDSoundMaterial.h"

#include <QFileInfo>
#include <QUrl>

namespace {
constexpr int NextFileDelay = 100;
}

CVDSoundMaterial::CVDSoundMaterial(QObject *parent)
    : QObject(parent)
{
    // A file whose length or title never arrives must not hold up the ones behind it.
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(DefaultAnalysisTimeout);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        finishAnalysis(false);
        if (!m_queue.isEmpty())
            loadAnalysisHead();
    });
}

// The players are made on first use: the media back-end takes a while to start and most
// runs never analyse or preview a sound.
MediaPlayer *CVDSoundMaterial::analysisPlayer()
{
    if (m_analysisPlayer)
        return m_analysisPlayer;
    m_analysisPlayer = MediaPlayer::create(this);
    connect(m_analysisPlayer, &MediaPlayer::mediaStatusChanged, this, &CVDSoundMaterial::onAnalizedMediaStatusChanged);
    connect(m_analysisPlayer, &MediaPlayer::durationChanged, this, &CVDSoundMaterial::onAnalizedDurationChanged);
    connect(m_analysisPlayer, &MediaPlayer::metaDataChanged, this, &CVDSoundMaterial::onAnalizedMetaDataChanged);
    return m_analysisPlayer;
}

MediaPlayer *CVDSoundMaterial::previewPlayer()
{
    if (m_previewPlayer)
        return m_previewPlayer;
    m_previewPlayer = MediaPlayer::create(this);
    connect(m_previewPlayer, &MediaPlayer::stateChanged, this, &CVDSoundMaterial::onStateChanged);
    connect(m_previewPlayer, &MediaPlayer::mediaStatusChanged, this, &CVDSoundMaterial::onMediaStatusChanged);
    return m_previewPlayer;
}

void CVDSoundMaterial::addSoundToAnalized(const QString &strFilePath, int nIndex)
{
    // Read before the enqueue: only the first entry starts the work, since a load for a later one
    // would restart the file still being analysed at the head.
    const bool wasEmpty = m_queue.isEmpty();
    m_queue.enqueue({strFilePath, nIndex});
    if (wasEmpty) {
        m_watchdog.start();
        loadAnalysisHead();
    }
}

void CVDSoundMaterial::loadAnalysisHead()
{
    if (m_queue.isEmpty())
        return;
    m_durationReady = false;
    m_metaReady = false;
    m_duration = 0;
    // The base name stands in until a title is found, and stays if none arrives. It ends at the
    // first dot: rain.v2.mp3 gives rain.
    m_title = QFileInfo(m_queue.head().path).baseName();
    analysisPlayer()->setMedia(QUrl::fromLocalFile(m_queue.head().path));
}

void CVDSoundMaterial::finishAnalysis(bool success)
{
    if (m_queue.isEmpty())
        return;
    // Removed before the signal goes out, so a slot that adds a sound from it sees the queue
    // without this entry.
    const SoundAnalysisEntry head = m_queue.dequeue();
    // The watch covers the file at the head, however often it is loaded again.
    if (m_queue.isEmpty())
        m_watchdog.stop();
    else
        m_watchdog.start();
    emit analizedResult(success, head.path, head.index, m_title, m_duration);
}

void CVDSoundMaterial::onAnalizedMediaStatusChanged(MediaPlayer::MediaStatus status)
{
    if (status == MediaPlayer::LoadingMedia) {
        m_durationReady = false;
        m_metaReady = false;
    } else if (status == MediaPlayer::InvalidMedia) {
        finishAnalysis(false);
        // The next file starts here too: an invalid one reports no loaded state.
        if (!m_queue.isEmpty())
            QTimer::singleShot(NextFileDelay, this, &CVDSoundMaterial::loadAnalysisHead);
    } else if (status == MediaPlayer::LoadedMedia && !m_queue.isEmpty()) {
        // The delayed call loads whatever is at the head by then: the next file if this one is
        // finished, or the same file again if its duration or metadata is still missing.
        QTimer::singleShot(NextFileDelay, this, &CVDSoundMaterial::loadAnalysisHead);
    }
}

void CVDSoundMaterial::onAnalizedDurationChanged(qint64 duration)
{
    m_durationReady = true;
    m_duration = duration;
    // Duration and metadata may come in either order; the later of the two completes the file.
    if (m_metaReady)
        finishAnalysis(true);
}

void CVDSoundMaterial::onAnalizedMetaDataChanged()
{
    m_metaReady = true;
    const QString title = analysisPlayer()->title();
    if (!title.isEmpty())
        m_title = title;
    if (m_durationReady)
        finishAnalysis(true);
}

void CVDSoundMaterial::playSoundMaterial(const QString &strFilePath, int nIndex, const QString &strId)
{
    // Stored before setMedia(), so that any signal the call raises already names this file.
    // Playback starts in onMediaStatusChanged() once the media is loaded.
    m_path = strFilePath;
    m_index = nIndex;
    m_id = strId;
    previewPlayer()->setMedia(QUrl::fromLocalFile(strFilePath));
}

void CVDSoundMaterial::playSoundMaterial(const QString &strFilePath, int nIndex)
{
    playSoundMaterial(strFilePath, nIndex, QString());
}

void CVDSoundMaterial::setIsPlaying(bool bIsPlaying)
{
    if (bIsPlaying)
        previewPlayer()->play();
    else
        previewPlayer()->pause();
}

void CVDSoundMaterial::onStateChanged(MediaPlayer::State state)
{
    m_isPlaying = state == MediaPlayer::PlayingState;
    emit isPlayingChanged(m_isPlaying, m_path, m_index, m_id);
}

void CVDSoundMaterial::onMediaStatusChanged(MediaPlayer::MediaStatus status)
{
    if (status == MediaPlayer::LoadedMedia)
        previewPlayer()->play();
    else if (status == MediaPlayer::InvalidMedia)
        emit isPlayingChanged(false, m_path, m_index, m_id);
}
