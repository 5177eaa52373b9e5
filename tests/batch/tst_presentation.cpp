/*
 * Tests a slide show from the first click to the exported video. The view is driven with mouse and
 * key events against a clock held by the test, so recorded turn times are exact. The window is
 * then given lists of such times, replays the pages into a video, and the result is probed for
 * size, rate, sound and the colour of its frames. Each page is filled with one colour, so a frame
 * tells which page it shows. The engine's call log shows which show calls were made and in what
 * order. A new framework and document are made for each test and released after it.
 */
#include "CEngineCallLog.h"
#include "MessageBoxes.h"
#include "CSoundObject.h"
#include "CVDAppSetting.h"
#include "CVDPresentationGraphicsView.h"
#include "CVDPresentationWindow.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IPresentationHost.h"
#include "IVdPage.h"
#include "VideoProbe.h"
#include "pic2video.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

// Indexed by page number; it needs at least kPages entries, since init reads one for each page.
const QColor kPageColours[] = {Qt::red, Qt::blue, Qt::green, Qt::yellow};
constexpr int kPages = 4;

// The main window's part in an export: what it was asked to show.
class RecordingPresentationHost : public QWidget, public IPresentationHost
{
public:
    // Opening and closing go into one list, so a test can check their order as well as their
    // presence.
    void showVideoExportProgress() override { events << QStringLiteral("progress shown"); }
    void exportVideoProgress(int percent) override
    {
        ++progressCalls;
        lastPercent = percent;
        // The counter is raised first, so the hook gets 1 on the first report.
        if (onProgress)
            onProgress(progressCalls);
    }
    void finishVideoExportProgress() override { events << QStringLiteral("progress closed"); }
    QStringList events;
    QStringList messages;
    // Answers message boxes in place of a user, who would otherwise have to close them, and notes
    // them as title|text. It writes to messages, so it must stay declared after that list, to be
    // destroyed before it.
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        messages << box.title + QLatin1Char('|') + box.text;
        return 0;
    }};
    int progressCalls = 0;
    // Stays at -1 until the first report, which sets it apart from a report of 0 percent.
    int lastPercent = -1;
    std::function<void(int)> onProgress;
};

// A sound object that notes the attribute it was given instead of playing.
class ListeningSound : public CSoundObject
{
public:
    using CSoundObject::CSoundObject;
    bool SetAttribute(int code, QDataStream &stream, bool withUndo) override
    {
        // The stream carries a single flag, whether to start. The note reads code, start, undo, so
        // "101 1 0" is attribute 101, start, without undo.
        bool start = false;
        stream >> start;
        calls << QStringLiteral("%1 %2 %3").arg(code).arg(start).arg(withUndo);
        return true;
    }
    QStringList calls;
};

// Filters the log down to the calls that steer the show, with their order kept, so tests can use
// the position of a line and the last line.
QStringList showCalls()
{
    QStringList calls;
    for (const QString &line : CEngineCallLog::lines()) {
        for (const char *name : {"enterPage", "leavePage", "endShow", "startShow", "prepareShow"})
            if (line.contains(QLatin1String(name)))
                calls << line;
    }
    return calls;
}

// The offscreen platform cannot pass on the dialog's size limits when it is shown.
void expectWindowShown()
{
    // Qt Test fails a test if a message announced here does not arrive. Call it once, before a
    // window is shown, and not where the window stays hidden.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
}

void release(QWidget *view, Qt::MouseButton button = Qt::LeftButton)
{
    // Sends a release with no press before it, which is enough because the view turns pages on
    // release.
    QTest::mouseRelease(view, button, Qt::NoModifier, QPoint(5, 5));
}

// Headerless 16-bit stereo: a 440 Hz tone of the given seconds.
QByteArray tone(int rate, double seconds)
{
    // One second at 48000 Hz gives 48000 frames of 4 bytes, 192000 bytes in all.
    const int frames = int(rate * seconds);
    QByteArray pcm(frames * 4, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i) {
        const qint16 v = qint16(12000 * std::sin(2 * M_PI * 440 * i / rate));
        qToLittleEndian<qint16>(v, pcm.data() + 4 * i);
        qToLittleEndian<qint16>(v, pcm.data() + 4 * i + 2);
    }
    return pcm;
}

} // namespace

// The show: turning, timing, recording; and its export to a video.
class TestPresentation : public QObject
{
    Q_OBJECT

    IDocument *m_document = nullptr;
    // The time in milliseconds that the view sees. It moves only when a test changes it.
    qint64 m_now = 0;

    CVDPresentationGraphicsView *newView(QObject *owner)
    {
        auto *view = new CVDPresentationGraphicsView;
        // The view has no parent, so its life is tied to the owner on the test's stack. This also
        // covers a test that leaves early on a failed check. The deletion itself waits until
        // deferred events are handled.
        connect(owner, &QObject::destroyed, view, &QObject::deleteLater);
        view->resize(400, 300);
        // The clock reads the member on each call, so adding to m_now moves time for a running
        // show.
        view->setClock([this] { return m_now; });
        return view;
    }

    static void setPlaySettings(int range, int mode, int type, int seconds)
    {
        // These settings are shared and cleanup does not undo them, which is why init sets them
        // again before each test.
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setPlayRange(range);
        setting->setPlayMode(mode);
        setting->setAutoplayType(type);
        setting->setCustomizedSec(seconds);
    }

    QVariantMap videoParams(const QString &destDir, const QString &name, const QString &resolution = "160*120")
    {
        return {{QStringLiteral("resolution"), resolution},
                {QStringLiteral("filename"), name},
                {QStringLiteral("destDir"), destDir}};
    }

private slots:
    void init()
    {
        CEngineCallLog::setEnabled(true);
        IFramework *framework = CreateFramework(0);
        m_document = framework->createDocument(1, QString(), true);
        // Fills the document up to four pages, however many a new one starts with.
        while (m_document->getPageCount() < kPages)
            QVERIFY(m_document->insertPage(m_document->getPageCount(), m_document->createPage(0)));
        for (int i = 0; i < kPages; ++i) {
            IVdPage *page = m_document->getPage(i);
            const QSizeF size = page->getPageSize();
            // The rectangle covers the whole page and has no outline, so the centre of any picture
            // of the page has the page's colour.
            page->getScene()->addRect(QRectF(QPointF(0, 0), size), QPen(Qt::NoPen), QBrush(kPageColours[i]));
        }
        setPlaySettings(1, 0, 0, 5);
        // A start other than zero shows that recorded times count from the start of the show and
        // are not raw clock values.
        m_now = 1000;
        // Comes last, so that the calls made while building the document do not count in the
        // tests.
        CEngineCallLog::clear();
    }

    void cleanup()
    {
        // Logging ends before the release, and the pointer is cleared after it because the
        // document must not be used once its framework is gone.
        CEngineCallLog::setEnabled(false);
        ReleaseFramework();
        m_document = nullptr;
    }

    void showWithoutRecordingEndsOnTheEndScreen()
    {
        QObject owner;
        CVDPresentationGraphicsView *view = newView(&owner);
        QSignalSpy finished(view, &CVDPresentationGraphicsView::presentationFinish);
        view->playPages(0, 1);
        QCOMPARE(view->currentPage(), 0);
        QVERIFY(!view->findChild<QWidget *>("presentationPromptBox")->isHidden());
        QCOMPARE(view->findChild<QTimer *>("presentationPromptTimer")->interval(), 2000);
        // The press alone must not turn the page; the release after it does.
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(view->currentPage(), 0);
        release(view->viewport());
        QCOMPARE(view->currentPage(), 1);
        QCOMPARE(view->scene(), m_document->getPage(1)->getScene());
        release(view->viewport());
        QLabel *finish = view->findChild<QLabel *>("presentationFinishLabel");
        QVERIFY(!finish->isHidden());
        QCOMPARE(finish->text(), QStringLiteral("Click to quit"));
        // The end screen has no page behind it: the scene is taken away and only the label shows.
        QVERIFY(!view->scene());
        QCOMPARE(finished.size(), 0);
        // Reaching the end screen does not end the show. That takes one more click, which also
        // emits the signal.
        QVERIFY(!showCalls().filter("endShow").size());
        release(view->viewport());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(view->currentPage(), -1);
        QCOMPARE(showCalls().filter("endShow").size(), 1);
        QCOMPARE(showCalls().filter("enterPage").size(), 2);
    }

    void keysTurnOnReleaseAndBackStopsAtPageZero()
    {
        QObject owner;
        CVDPresentationGraphicsView *view = newView(&owner);
        view->playPages(2, 3);
        QCOMPARE(view->currentPage(), 2);
        QTest::keyPress(view, Qt::Key_Right);
        QCOMPARE(view->currentPage(), 2);
        QTest::keyRelease(view, Qt::Key_Right);
        QCOMPARE(view->currentPage(), 3);
        QTest::keyRelease(view, Qt::Key_Up);
        QTest::keyRelease(view, Qt::Key_Left);
        // Up and Left each go back one page, from 3 to 1. That is before page 2, where the show
        // began, so the start page is no lower limit.
        QCOMPARE(view->currentPage(), 1);
        QCOMPARE(view->scene(), m_document->getPage(1)->getScene());
        QVERIFY(CEngineCallLog::lines().contains(QStringLiteral("IVdPage.enterPage(false)")));
        release(view->viewport(), Qt::RightButton);
        QCOMPARE(view->currentPage(), 0);
        QTest::keyRelease(view, Qt::Key_Left);
        // Page 0 is the limit: another step back changes nothing and does not end the show.
        QCOMPARE(view->currentPage(), 0);
        QSignalSpy finished(view, &CVDPresentationGraphicsView::presentationFinish);
        QTest::keyRelease(view, Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        // playPages starts a show without recording, so no turn times are kept.
        QVERIFY(view->pageRecords().isEmpty());
    }

    void flipTimerFollowsTheSettings_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("interval");
        QTest::newRow("5 s") << 0 << 5000;
        QTest::newRow("10 s") << 1 << 10000;
        // Type 2 takes the custom seconds. The test passes 7 for each row, so the other two also
        // show that this value is ignored for them.
        QTest::newRow("custom 7 s") << 2 << 7000;
    }

    void flipTimerFollowsTheSettings()
    {
        QFETCH(int, type);
        QFETCH(int, interval);
        setPlaySettings(0, 1, type, 7);
        QObject owner;
        CVDPresentationGraphicsView *view = newView(&owner);
        // The range 0 to 0 does not hold the show on page 0 here: with play range 0 it goes on to
        // pages 1 and 2 below.
        view->startPages(0, 0, false);
        QTimer *flip = view->findChild<QTimer *>("presentationFlipTimer");
        QCOMPARE(flip->interval(), interval);
        QVERIFY(flip->isActive());
        // Lets the timer run down a little. Otherwise the time left after a turn could equal the
        // time before it, and a restart would not show.
        QTest::qWait(50);
        const int before = flip->remainingTime();
        release(view->viewport());
        QCOMPARE(view->currentPage(), 1);
        QVERIFY(flip->isActive());
        QVERIFY(flip->remainingTime() > before);
        // Calls the timeout slot directly instead of waiting the 5 to 10 seconds.
        QMetaObject::invokeMethod(view, "onAutoFlipTimeout");
        QCOMPARE(view->currentPage(), 2);
        release(view->viewport(), Qt::RightButton);
        QCOMPARE(view->currentPage(), 1);
        // Going back by hand stops the automatic turning, while going forward by hand restarted
        // it.
        QVERIFY(!flip->isActive());
    }

    void clickOnASoundPlaysItWithoutTurning()
    {
        QObject owner;
        CVDPresentationGraphicsView *view = newView(&owner);
        IVdPage *page = m_document->getPage(0);
        // The sound sits at (40, 40) on page 0, so the later click at (2, 2) misses it and turns
        // the page as usual.
        auto *sound = new ListeningSound(page);
        QVERIFY(page->addObject(sound, QPointF(40, 40), false, false));
        view->playPages(0, 1);
        // Inside the item's shape, which the engine keeps smaller than the icon.
        const QPoint on = view->mapFromScene(sound->mapToScene(sound->shape().boundingRect().center()));
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, on);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, on);
        QCOMPARE(sound->calls, QStringList{QStringLiteral("101 1 0")});
        QCOMPARE(view->currentPage(), 0);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCOMPARE(view->currentPage(), 1);
    }

    void recordingNotesEveryTurn_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("past the last page") << false;
        QTest::newRow("escape") << true;
    }

    void recordingNotesEveryTurn()
    {
        QFETCH(bool, escape);
        QObject owner;
        CVDPresentationGraphicsView *view = newView(&owner);
        QSignalSpy finished(view, &CVDPresentationGraphicsView::presentationFinish);
        view->startPages(1, 2, true);
        QVERIFY(view->findChild<QWidget *>("presentationPromptBox")->isHidden());
        // Time is added before each key, so a turn is noted at the sum so far: 300, then 500, 600
        // and 650.
        m_now += 300;
        QTest::keyRelease(view, Qt::Key_Right);
        m_now += 200;
        QTest::keyRelease(view, Qt::Key_Left);
        m_now += 100;
        QTest::keyRelease(view, Qt::Key_Down);
        m_now += 50;
        if (escape)
            QTest::keyRelease(view, Qt::Key_Escape);
        else
            QTest::keyRelease(view, Qt::Key_Right);
        // Each entry is the time since the start and the page shown from then on. A page may come
        // up again, and -1 closes the list at the end of the show.
        const QList<PageTimeRecord> expected{{0, 1}, {300, 2}, {500, 1}, {600, 2}, {650, -1}};
        // Escape and turning past the last page must leave the same list, closing entry included.
        QCOMPARE(view->pageRecords(), expected);
        QCOMPARE(finished.size(), 1);
        // A recorded show skips the end screen, just as it skipped the prompt at the start.
        QVERIFY(view->findChild<QLabel *>("presentationFinishLabel")->isHidden());
    }

    void resolutionBecomesTheVideoSize_data()
    {
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<bool>("taken");
        QTest::newRow("star") << "1024*576" << true;
        QTest::newRow("x") << "1024x576" << false;
    }

    void resolutionBecomesTheVideoSize()
    {
        QFETCH(QString, resolution);
        QFETCH(bool, taken);
        RecordingPresentationHost host;
        CVDPresentationWindow window(&host);
        QTemporaryDir out;
        QVariantMap params = videoParams(out.path(), QStringLiteral("a"), resolution);
        // The show lasts no time: nothing is exported.
        window.view()->setClock([] { return 0; });
        if (taken) {
            expectWindowShown();
            // Queued before the show starts, because startPresentation does not return until the
            // show is over. The key arrives as soon as events are handled.
            QTimer::singleShot(0, &window, [&window] { QTest::keyRelease(window.view(), Qt::Key_Escape); });
        } else {
            // A refused resolution opens no window, so this debug line is expected in place of the
            // size hint warning.
            QTest::ignoreMessage(QtDebugMsg, "wrong resolution");
        }
        window.setWorkFolder(out.path());
        window.startPresentation(0, 0, true, params);
        // The map is changed in place: an accepted resolution is taken out and replaced by a width
        // and a height, a refused one stays as it was.
        QCOMPARE(params.contains(QStringLiteral("resolution")), !taken);
        if (taken) {
            QCOMPARE(params.value(QStringLiteral("videowidth")).toInt(), 1024);
            QCOMPARE(params.value(QStringLiteral("videoheight")).toInt(), 576);
        }
        QVERIFY(!window.isVisible());
    }

    void exportReplaysThePages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("withSound");
        QTest::addColumn<bool>("existing");
        QTest::newRow("silent") << "lecture" << "lecture.mp4" << false << false;
        // A name that already ends in .mp4, in whatever case, is kept as it is; otherwise the
        // suffix is added. The old file must give way to the new one.
        QTest::newRow("own suffix, replacing") << "lecture.Mp4" << "lecture.Mp4" << false << true;
        QTest::newRow("with sound") << "talk" << "talk.mp4" << true << false;
    }

    void exportReplaysThePages()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(bool, withSound);
        QFETCH(bool, existing);
        QTemporaryDir work, out;
        const QString exports = out.filePath(QStringLiteral("exports"));
        QVERIFY(QDir().mkpath(exports));
        const QString destination = exports + QLatin1Char('/') + written;
        if (existing) {
            QFile old(destination);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // Whether the video gets sound depends on this file being in the work folder. The inner
        // block closes it, so its data is on disk before the export reads it.
        if (withSound) {
            QFile pcm(work.filePath(QStringLiteral("videoexport.pcm")));
            QVERIFY(pcm.open(QIODevice::WriteOnly));
            pcm.write(tone(48000, 1.0));
        }
        RecordingPresentationHost host;
        CVDPresentationWindow window(&host);
        expectWindowShown();
        window.setWorkFolder(work.path());
        // The sound file has no header, so its rate has to be given separately.
        window.setRecordedSampleRate(48000);
        QVariantMap params = videoParams(exports + QLatin1Char('/'), name);
        QVERIFY(window.setVideoParameters(params));
        // Set to true so that the check after the export can tell whether the flag was left
        // changed.
        GetFramework()->setFrameworkFlag(true);
        window.exportRecording({{0, 0}, {200, 1}, {600, -1}});
        QVERIFY(GetFramework()->frameworkFlag());
        QVERIFY(host.messages.isEmpty());
        QCOMPARE(host.events, (QStringList{QStringLiteral("progress shown"), QStringLiteral("progress closed")}));
        QCOMPARE(host.lastPercent, 100);
        const VideoInfo info = probe(destination);
        QCOMPARE(info.size, QSize(160, 120));
        QCOMPARE(qRound(info.fps), 25);
        QCOMPARE(info.audio, withSound);
        const QList<QColor> colours = centreColours(destination);
        // At 25 frames a second a frame lasts 40 ms. 600 ms make 15 steps, and with both ends
        // counted 16 frames.
        QCOMPARE(colours.size(), 16);
        // Frames 0 to 5 lie at 0 to 200 ms and show page 0. The frame at exactly 200 ms still has
        // the old page, and page 1 begins with index 6.
        for (int i = 0; i < colours.size(); ++i)
            QVERIFY2(sameColour(colours.at(i), kPageColours[i < 6 ? 0 : 1]), qPrintable(colours.at(i).name()));
        // Without sound the intermediate video must be gone from the work folder. With sound this
        // is not checked.
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("videoexport.mp4"))) || withSound);
        QCOMPARE(CEngineCallLog::lines().filter("stepFrame").size(), 16);
        const QStringList order = showCalls();
        QVERIFY(order.indexOf(QStringLiteral("IDocument.startShow()")) < order.indexOf(QStringLiteral("IDocument.prepareShow()")));
        QCOMPARE(order.last(), QStringLiteral("IDocument.endShow()"));
    }

    void exportWithRecordedSoundHasASoundTrack()
    {
        QTemporaryDir work, out;
        QFile pcm(work.filePath(QStringLiteral("videoexport.pcm")));
        QVERIFY(pcm.open(QIODevice::WriteOnly));
        pcm.write(tone(48000, 1.0));
        // Closed before the encoder opens it by name, as buffered bytes would otherwise be
        // missing.
        pcm.close();
        pic2video encoder;
        const QString mp3 = work.filePath(QStringLiteral("videoexport.mp3"));
        QVERIFY(encoder.pcmToMP3(pcm.fileName(), mp3, 48000));
        QVERIFY(probe(mp3).audio);
        // A missing source and an empty one are both refused, and neither may leave an output file
        // behind.
        QVERIFY(!encoder.pcmToMP3(work.filePath(QStringLiteral("missing.pcm")), mp3 + "2", 48000));
        QFile empty(work.filePath(QStringLiteral("empty.pcm")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(!encoder.pcmToMP3(empty.fileName(), mp3 + "2", 48000));
        QVERIFY(!QFileInfo::exists(mp3 + "2"));

        export_video_context *context = nullptr;
        const QString video = work.filePath(QStringLiteral("v.mp4"));
        // The odd width 65 is accepted but brought down to 64, as the frames below and the final
        // probe show.
        QCOMPARE(encoder.export_video_start(context, {{"videowidth", 65}, {"videoheight", 48}}, video), 0);
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(Qt::red);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(encoder.export_video_update(context, frame), 0);
        QCOMPARE(encoder.export_video_stop(context), 0);
        // Stopping also clears the caller's pointer, so a finished context cannot be used again by
        // mistake.
        QVERIFY(!context);
        const QString joined = out.filePath(QStringLiteral("joined.mp4"));
        QVERIFY(encoder.add_music(video, mp3, joined));
        const VideoInfo info = probe(joined);
        QCOMPARE(info.size, QSize(64, 48));
        QVERIFY(info.audio);
        // The second file is a video without a sound track, so there is nothing to join and no
        // output may appear.
        QVERIFY(!encoder.add_music(video, video, out.filePath(QStringLiteral("no-audio.mp4"))));
        QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("no-audio.mp4"))));
        // Hidden files are listed too, so a temporary file left beside the result would show up.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("joined.mp4")});
    }

    void exportRefusals_data()
    {
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QVariantList>("records");
        QTest::addColumn<QString>("message");
        // Pairs of time and page written flat: page 0 from 0 ms, and the end at 200 ms.
        const QVariantList good{0, 0, 200, -1};
        QTest::newRow("too small") << "8*8" << good << "Message|Video Too Short";
        QTest::newRow("too big") << "5000*100" << good << "Message|Video Too Short";
        // One record has no closing entry, so there is no length to export. This and the row below
        // end without a message box.
        QTest::newRow("one record") << "160*120" << QVariantList{0, 0} << "";
        QTest::newRow("no duration") << "160*120" << QVariantList{0, 0, 0, -1} << "";
    }

    void exportRefusals()
    {
        QFETCH(QString, resolution);
        QFETCH(QVariantList, records);
        QFETCH(QString, message);
        QTemporaryDir work, out;
        RecordingPresentationHost host;
        CVDPresentationWindow window(&host);
        expectWindowShown();
        window.setWorkFolder(work.path());
        QVariantMap params = videoParams(out.path(), QStringLiteral("x"), resolution);
        // Even 8*8 and 5000*100 pass at this point; the limits on size are applied in
        // exportRecording.
        QVERIFY(window.setVideoParameters(params));
        QList<PageTimeRecord> list;
        // The bound on i + 1 keeps both halves of a pair inside the list.
        for (int i = 0; i + 1 < records.size(); i += 2)
            list.append({records.at(i).toInt(), records.at(i + 1).toInt()});
        window.exportRecording(list);
        QCOMPARE(host.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(QDir(out.path()).isEmpty());
        // A refused export must still close the progress display, or the main window would keep
        // showing it.
        QVERIFY(host.events.contains(QStringLiteral("progress closed")));
    }

    void cancelLeavesNothing()
    {
        QTemporaryDir work, out;
        RecordingPresentationHost host;
        CVDPresentationWindow window(&host);
        expectWindowShown();
        // Cancels from within a progress report, while the export is still running further up the
        // call stack.
        host.onProgress = [&window](int calls) {
            if (calls == 5)
                window.cancelVideoExport();
        };
        window.setWorkFolder(work.path());
        QVariantMap params = videoParams(out.path(), QStringLiteral("gone"));
        QVERIFY(window.setVideoParameters(params));
        GetFramework()->setFrameworkFlag(true);
        QSignalSpy finished(&window, &QDialog::finished);
        // Four seconds would take 4000 / 40 + 1 = 101 frames, so the fifth report comes long
        // before the end.
        window.exportRecording({{0, 0}, {2000, 1}, {4000, -1}});
        // No report may follow the one that cancelled.
        QCOMPARE(host.progressCalls, 5);
        QVERIFY(host.messages.isEmpty());
        QVERIFY(GetFramework()->frameworkFlag());
        QCOMPARE(finished.size(), 1);
        QVERIFY(QDir(out.path()).isEmpty());
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("videoexport.mp4"))));
        // Four frames were stepped by the time of the fifth report, and the cancel takes effect
        // before another one.
        QCOMPARE(CEngineCallLog::lines().filter("stepFrame").size(), 4);
        // A cancelled export still ends the show in the engine, as a complete one does.
        QCOMPARE(showCalls().last(), QStringLiteral("IDocument.endShow()"));
    }
};

QTEST_MAIN(TestPresentation)
#include "tst_presentation.moc"
