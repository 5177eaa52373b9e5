/*
 * Runs a slide show in a modal full-screen dialog and, for a recorded one, turns it into an MP4
 * afterwards. While the show runs, the view notes page changes and the recorder writes the system
 * sound to a work file; the view's finish signal then starts the export. The export walks through
 * the page records at a fixed frame step, grabs the hidden view for each frame and hands it to the
 * encoder. The encoder has to be stopped before the video file is joined with the sound or copied
 * to its destination. Cancelling works through a flag that the frame loop polls after processing
 * events.
 */
#include "CVDPresentationWindow.h"

#include "CSoundObject.h"
#include "CVDAppSetting.h"
#include "CVDMsgBoxQueue.h"
#include "CVDTranslator.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IPresentationHost.h"
#include "IVdPage.h"
#include "LoopbackAudioRecorder.h"
#include "SoundLoop.h"
#include "pic2video.h"
#include "WriteFailure.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

const QString kVideoFile = QStringLiteral("videoexport.mp4");
const QString kSoundFile = QStringLiteral("videoexport.pcm");
const QString kMusicFile = QStringLiteral("videoexport.mp3");
constexpr int kPercent = 100;
constexpr qint64 kCopyBlock = qint64(1) << 20;

// A missing file counts as 0 bytes, so a test for more than 0 covers both a missing and an empty
// file.
qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }

// The whole of source at destination, replacing what was there only once every byte is
// written.
bool copyReplacing(const QString &source, const QString &destination)
{
    QFile in(source);
    QSaveFile out(destination);
    // Every early return leaves the QSaveFile uncommitted, which drops its temporary file and
    // keeps the old destination.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    // An empty block means the end of the file or a read error; the error test after the loop
    // tells them apart.
    while (!(block = in.read(kCopyBlock)).isEmpty()) {
        if (out.write(block) != block.size())
            return false;
    }
    // The destination gets its new content at the commit, so its size can be compared only after
    // that.
    return in.error() == QFileDevice::NoError && WriteFailure::commit(out) && fileSize(destination) == in.size();
}

QString destinationOf(const QVariantMap &params)
{
    const QString name = params.value(QStringLiteral("filename")).toString();
    QString dir = params.value(QStringLiteral("destDir")).toString();
    if (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    // The extension test ignores case: "show" in "out/" gives "out/show.mp4", while "Show.MP4"
    // keeps its name.
    if (name.right(4).toLower() != QLatin1String(".mp4"))
        return QStringLiteral("%1/%2%3").arg(dir, name, QStringLiteral(".mp4"));
    return QStringLiteral("%1/%2").arg(dir, name);
}

} // namespace

CVDPresentationWindow::CVDPresentationWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_framework(GetFramework())
{
    setObjectName(QStringLiteral("presentationWindow"));
    m_view = new CVDPresentationGraphicsView(this);
    connect(m_view, &CVDPresentationGraphicsView::presentationFinish, this, &CVDPresentationWindow::onPresentationFinish);
    setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setStyleSheet(QStringLiteral("QDialog{background-color:#000000;border-width:0px;}"));
    setModal(true);
    // Without an audio output the media backend only complains; the silence is for the recorder.
    if (CSoundObject::audioOutputPresent()) {
        m_silentSound = SoundLoop::create(QStringLiteral(":/data/mute.wav"));
    }
}

CVDPresentationWindow::~CVDPresentationWindow()
{
    // The recorder goes first, then an encoder still in use is stopped. exportRecording empties
    // m_encoder when it ends, so a context pointer left from a finished export is not stopped
    // twice.
    m_recorder.reset();
    if (m_exportContext && m_encoder)
        m_encoder->export_video_stop(m_exportContext);
}

// Null without a parent or with one that is no IPresentationHost; the export then runs without
// progress or messages.
IPresentationHost *CVDPresentationWindow::host() const { return dynamic_cast<IPresentationHost *>(parentWidget()); }

QString CVDPresentationWindow::workFolder() const
{
    return m_workFolder.isEmpty() ? CVDAppSetting::GetInstance()->getTempCachePath(false) : m_workFolder;
}

int CVDPresentationWindow::recordedSampleRate() const
{
    // The recorder's rate wins when it is above 0; otherwise the value set by hand is used.
    return m_recorder && m_recorder->sampleRate() > 0 ? m_recorder->sampleRate() : m_sampleRate;
}

bool CVDPresentationWindow::setVideoParameters(QVariantMap &params)
{
    const QString resolution = params.value(QStringLiteral("resolution")).toString();
    // "1280*720" has its star at 4, which gives 1280 and 720. A part that is no number becomes 0.
    const int star = resolution.indexOf(QLatin1Char('*'));
    if (star < 0) {
        qDebug() << "wrong resolution";
        return false;
    }
    m_videoWidth = resolution.left(star).toInt();
    m_videoHeight = resolution.mid(star + 1).toInt();
    params.remove(QStringLiteral("resolution"));
    params.insert(QStringLiteral("videowidth"), m_videoWidth);
    params.insert(QStringLiteral("videoheight"), m_videoHeight);
    // Kept after the rewrite, so the encoder gets the two numbers, and destinationOf later finds
    // the file name and folder in the same map.
    m_videoParams = params;
    return true;
}

void CVDPresentationWindow::startPresentation(int first, int last, bool record, QVariantMap &params)
{
    m_recording = record;
    if (m_recording) {
        m_recorder = std::make_unique<LoopbackAudioRecorder>();
        m_recorder->init();
        if (!setVideoParameters(params))
            return;
    }
    m_view->startPages(first, last, m_recording);
    showFullScreen();
    if (m_recording) {
        if (m_silentSound)
            m_silentSound->play();
        const QDir folder(workFolder());
        // The export judges by these files' sizes whether there is sound, so leftovers of an
        // earlier show would end up in this video.
        QFile::remove(folder.filePath(kSoundFile));
        QFile::remove(folder.filePath(kMusicFile));
        m_recorder->start(folder.filePath(kSoundFile));
    }
    // Blocks until done() is called, which for a recorded show happens after the export.
    exec();
}

void CVDPresentationWindow::playPresentation(int first, int last)
{
    m_view->playPages(first, last);
    showFullScreen();
    exec();
}

// The export loop sees the flag after its next processEvents and cleans up there itself.
void CVDPresentationWindow::cancelVideoExport() { m_exporting = false; }

void CVDPresentationWindow::onPresentationFinish()
{
    if (!m_recording) {
        done(0);
        return;
    }
    // The dialog stays open here, because exportRecording closes it on each of its ways out.
    exportRecording(m_view->pageRecords());
}

bool CVDPresentationWindow::putPageOnScreen(int index)
{
    IVdPage *page = m_document ? m_document->getPage(index) : nullptr;
    if (!page)
        return false;
    page->setPageInactive(false);
    page->preparePage();
    page->enterPage(true);
    m_view->setScene(page->getScene());
    m_view->fitPage(page);
    return true;
}

void CVDPresentationWindow::leavePage(int index)
{
    if (IVdPage *page = m_document ? m_document->getPage(index) : nullptr) {
        m_document->leavePage(index);
        page->setPageInactive(true);
    }
}

void CVDPresentationWindow::endExportShow()
{
    // The scene shown belongs to a page, so the view lets go of it before the document ends its
    // show.
    if (m_view->scene())
        m_view->setScene(nullptr);
    if (m_document)
        m_document->endShow();
}

void CVDPresentationWindow::closeShow() { done(0); }

void CVDPresentationWindow::exportRecording(const QList<PageTimeRecord> &recorded)
{
    IPresentationHost *mainWindow = host();
    m_exporting = true;
    // The framework flag is off during the export and is turned on again only if it was on before,
    // so each return below has to call restoreFlag.
    const bool flagWasOn = m_framework && m_framework->frameworkFlag();
    if (flagWasOn)
        m_framework->setFrameworkFlag(false);
    auto restoreFlag = [&] {
        if (flagWasOn)
            m_framework->setFrameworkFlag(true);
    };
    auto finishProgress = [&] {
        if (mainWindow)
            mainWindow->finishVideoExportProgress();
    };

    if (m_silentSound)
        m_silentSound->stop();
    // Recording must have ended before the sound file is measured and converted further down.
    if (m_recorder)
        m_recorder->stop();
    // Full-screen mode is left first so that the new size can apply. The grabbed frames take their
    // size from the view, which is why it is resized to the video's dimensions too.
    showNormal();
    resize(m_videoWidth, m_videoHeight);
    m_view->resize(m_videoWidth, m_videoHeight);
    hide();
    if (mainWindow)
        mainWindow->showVideoExportProgress();
    QCoreApplication::processEvents();

    const QDir folder(workFolder());
    const QString videoPath = folder.filePath(kVideoFile);
    QFile::remove(videoPath);
    m_document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    QList<PageTimeRecord> records = recorded;
    // The time between first and last record; fewer than two records give 0 and end the export
    // without a video.
    const qint64 duration = records.size() < 2 ? 0 : qint64(records.last().elapsed) - records.first().elapsed;
    if (!m_document || duration <= 0) {
        finishProgress();
        restoreFlag();
        closeShow();
        return;
    }
    bool success = true;
    bool outputMissing = false;
    // One frame more than the whole steps: 1000 ms at 40 ms a frame make 26 frames, at 0, 40 and
    // so on up to 1000.
    const qint64 frameCount = duration / kFrameMs + 1;
    m_encoder = std::make_unique<pic2video>(CVDAppSetting::GetInstance()->getVideoPluginPath());
    m_exportContext = nullptr;
    if (m_encoder->export_video_start(m_exportContext, m_videoParams, videoPath) != 0) {
        finishProgress();
        outputMissing = true;
    } else {
        m_document->startShow();
        m_document->prepareShow();
        qint64 t = records.first().elapsed;
        int current = records.first().page;
        putPageOnScreen(current);
        records.removeFirst();
        qint64 progress = 0;
        while (!records.isEmpty()) {
            // The frame is taken before the page steps on, so a page's first frame shows it as it
            // was entered.
            m_encoder->export_video_update(m_exportContext, m_view->grab(QRect(0, 0, -1, -1)).toImage());
            // progress grows by 100 a frame, so this is a percentage: the last of 26 frames
            // reports 2500 / 26 = 96, and 100 follows after the sound is joined.
            if (mainWindow)
                mainWindow->exportVideoProgress(int(progress / frameCount));
            // Lets a cancel request arrive while this loop holds the thread.
            QCoreApplication::processEvents();
            if (!m_exporting) {
                leavePage(current);
                // The encoder is stopped before its unfinished file is removed.
                m_encoder->export_video_stop(m_exportContext);
                QFile::remove(videoPath);
                endExportShow();
                m_encoder.reset();
                finishProgress();
                restoreFlag();
                closeShow();
                return;
            }
            if (IVdPage *page = current >= 0 ? m_document->getPage(current) : nullptr)
                page->stepFrame();
            t += kFrameMs;
            progress += kPercent;
            // A page change takes effect at the first frame time after it: with a start at 0, a
            // record at 100 ms is taken once t is 120. One record is taken per frame at most, and
            // the last one ends the loop, so it marks the end and gets no frame.
            if (records.first().elapsed < t) {
                leavePage(current);
                current = records.takeFirst().page;
                // A negative page number puts no new page on the view.
                if (current >= 0)
                    putPageOnScreen(current);
            }
        }
        m_encoder->export_video_stop(m_exportContext);
        const QString destination = destinationOf(m_videoParams);
        const QString soundPath = folder.filePath(kSoundFile);
        const QString musicPath = folder.filePath(kMusicFile);
        outputMissing = !QFileInfo::exists(videoPath);
        if (!outputMissing) {
            if (fileSize(soundPath) > 0) {
                // success keeps the result of the conversion, so a video that had to be copied
                // without its sound is still reported as an error.
                success = m_encoder->pcmToMP3(soundPath, musicPath, recordedSampleRate());
                if (fileSize(musicPath) > 0) {
                    outputMissing = !m_encoder->add_music(videoPath, musicPath, destination);
                } else if (copyReplacing(videoPath, destination)) {
                    QFile::remove(videoPath);
                } else {
                    success = false;
                }
            } else if (copyReplacing(videoPath, destination)) {
                QFile::remove(videoPath);
            } else {
                success = false;
            }
        }
        endExportShow();
        if (mainWindow)
            mainWindow->exportVideoProgress(kPercent);
        finishProgress();
    }
    m_encoder.reset();
    if (mainWindow && (outputMissing || !success)) {
        // A missing output takes precedence over the general error, and an encoder that did not
        // start counts as missing output.
        const QString text = outputMissing
                                 ? translated(QStringLiteral("IDS_EXPORT_VIDEO_TOO_SHORT"), QStringLiteral("Video Too Short"))
                                 : translated(QStringLiteral("IDS_EXPORT_VIDEO_ERROR"), QStringLiteral("Export Video Error"));
        CVDMsgBoxQueue::instance()->ask({translated(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
                                         text, CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
    }
    restoreFlag();
    closeShow();
}
