// Presenting a document full screen, and recording a show as a video, in the running
// application with a person's clicks and keys.
#include "BoxAnswerer.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"
#include "VideoProbe.h"

#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDPresentationGraphicsView.h"
#include "CVDPresentationWindow.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QLabel>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Entry i is the fill of page i, so a pixel of a screenshot tells which page is up. The colour
// checks in presentAndReturn depend on this order.
const QColor kPageColours[] = {QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 70, 200)};

// The show's window while it is up.
CVDPresentationWindow *shownPresentation()
{
    // Hidden show windows can still be children of the main window, so visibility decides. Null
    // means that no show is up, and the tests wait for that as the end of a show.
    for (CVDPresentationWindow *each : E2E::window()->findChildren<CVDPresentationWindow *>())
        if (each->isVisible())
            return each;
    return nullptr;
}

// The show runs its own modal loop inside the click that starts it: what a person does
// during the show is armed before that click and runs once the show's window is up.
class ShowScript : public QObject
{
public:
    // Polling starts at once, so a script has to be built before the click that starts the show
    // and must stay in scope until that click has returned.
    explicit ShowScript(std::function<void(CVDPresentationWindow *)> steps)
        : m_steps(std::move(steps))
    {
        // The timer also fires inside the show's nested event loop, and that is where the steps
        // run. A window that is not yet full screen is left for the next tick, 50 ms later.
        connect(&m_poll, &QTimer::timeout, this, [this] {
            CVDPresentationWindow *show = shownPresentation();
            if (!show || !show->isFullScreen())
                return;
            // Stopped before the steps run: they wait with qWaitFor, which spins the event loop,
            // and a running timer would start them again inside themselves.
            m_poll.stop();
            m_steps(show);
            // Set after the steps return, so ran() means that they finished, not merely that the
            // show came up.
            m_ran = true;
        });
        m_poll.start(50);
    }
    bool ran() const { return m_ran; }

private:
    std::function<void(CVDPresentationWindow *)> m_steps;
    QTimer m_poll;
    bool m_ran = false;
};

// Pixels of the blue that selection frames and handles are drawn in.
int selectionBluePixels(const QImage &screen)
{
    // Steps of two in both directions look at a quarter of the pixels. The result serves for
    // comparison with zero and is not an exact count.
    const QColor handleBlue(0, 120, 215);
    int count = 0;
    for (int y = 0; y < screen.height(); y += 2)
        for (int x = 0; x < screen.width(); x += 2)
            count += sameColour(screen.pixelColor(x, y), handleBlue, 12) ? 1 : 0;
    return count;
}

// Every item of the QML field replaced by text, typed as a person types.
void presentationTypeInto(const QString &objectName, const QString &text)
{
    // A failed check here leaves only this function. The failure is recorded, but the calling test
    // carries on with its next line.
    QVERIFY(E2E::real::click(objectName));
    E2E::real::key(Qt::Key_A, Qt::ControlModifier);
    E2E::real::key(Qt::Key_Delete);
    E2E::real::type(text);
    QTRY_COMPARE(E2E::item(objectName)->property("text").toString(), text);
}

} // namespace

// The test functions run in the order they are declared and share one application.
// threePageDocument leaves the document open that presentAndReturn and recordAVideo present, so
// neither of those can run alone.
class TestPresentationE2E : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;

private slots:
    // Runs after each test function, so a QML warning fails the test during which it was raised.
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void threePageDocument()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->GetCurrentPage());
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        // Tops up whatever the new canvas starts with. Inserting at the page count appends, so
        // existing pages keep their indexes.
        while (document->getPageCount() < 3)
            QVERIFY(document->insertPage(document->getPageCount(), document->createPage(0)));
        for (int i = 0; i < 3; ++i) {
            IVdPage *page = document->getPage(i);
            // Square pages: the wide screen shows black beside them.
            page->setPageSize(QSizeF(900, 900));
            // Without a pen the fill reaches the page's edge with no outline of another colour.
            page->getScene()->addRect(QRectF(QPointF(0, 0), page->getPageSize()), QPen(Qt::NoPen),
                                      QBrush(kPageColours[i]));
        }
        // A selected picture on the first page: the editing view frames it, the show must not.
        QImage picture(QSize(300, 300), QImage::Format_ARGB32);
        // A yellow far from the handle blue, so the picture itself adds nothing to
        // selectionBluePixels.
        picture.fill(QColor(230, 200, 40));
        const QString path = m_out.filePath(QStringLiteral("picture.png"));
        QVERIFY(picture.save(path));
        E2E::window()->gotoPage(0);
        QTRY_COMPARE(E2E::window()->GetCurrentPage(), document->getPage(0));
        QVERIFY(E2E::window()->doLoadImage(path));
        QTRY_COMPARE(document->getPage(0)->getSelectedObjects().size(), 1);
        // Shows that the blue can be found while something is selected. Without this, "no handles"
        // in presentAndReturn could pass because the search finds nothing anywhere.
        QTRY_VERIFY(selectionBluePixels(E2E::grabScreen()) > 0);
        E2E::shot(QStringLiteral("00a-selected-picture"));
    }

    void presentAndReturn()
    {
        QVERIFY(E2E::real::click(QStringLiteral("headerPresent")));
        QVERIFY(E2E::waitForItem(QStringLiteral("presentationSetupDialog")));
        QVERIFY(E2E::real::click(QStringLiteral("presentationRangeAll")));
        QVERIFY(E2E::real::click(QStringLiteral("presentationManual")));
        E2E::shot(QStringLiteral("00-setup"));
        // Findings are collected as words and compared after the show. A failing QVERIFY inside
        // the script would return early, before Escape is sent, and leave the modal show open.
        QStringList seen;
        ShowScript script([&seen](CVDPresentationWindow *show) {
            seen << QString::number(show->view()->currentPage());
            const QImage first = E2E::shot(QStringLiteral("01-first-page"));
            // Beside the prompt box in the middle.
            const QPoint middle(first.width() / 2, first.height() / 4);
            seen << (sameColour(first.pixelColor(middle), kPageColours[0], 8) ? "first colour" : "other colour");
            // Column 2 lies in the bar beside the page. On a 1920 by 1080 screen, a square page
            // fitted to the height leaves (1920 - 1080) / 2 = 420 pixels on each side.
            seen << (first.pixelColor(2, middle.y()) == QColor(Qt::black) ? "black" : "not black");
            seen << (selectionBluePixels(first) == 0 ? "no handles" : "handles");
            E2E::real::key(Qt::Key_Right);
            // A page that does not turn adds a seventh word, which fails the comparison, while the
            // steps still go on to Escape.
            if (!QTest::qWaitFor([show] { return show->view()->currentPage() == 1; }))
                seen << "no turn";
            const QImage second = E2E::shot(QStringLiteral("02-second-page"));
            seen << QString::number(show->view()->currentPage());
            seen << (sameColour(second.pixelColor(middle), kPageColours[1], 8) ? "second colour" : "other colour");
            // Ends the show's modal loop, which lets the click on presentationStart return.
            E2E::real::key(Qt::Key_Escape);
        });
        QVERIFY(E2E::real::click(QStringLiteral("presentationStart")));
        QTRY_VERIFY(script.ran());
        QCOMPARE(seen, (QStringList{"0", "first colour", "black", "no handles", "1", "second colour"}));
        QTRY_VERIFY(!shownPresentation());
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        E2E::shot(QStringLiteral("03-back-to-editing"));
    }

    void recordAVideo()
    {
        // Any box that comes up is noted and shut, so that no wait hangs on it.
        BoxAnswerer messages(BoxAnswerer::shut());
        // Both spies have to exist before the export starts, since a spy records only signals sent
        // after it was made.
        QSignalSpy progressShown(E2E::window(), &CVDMainWindow::notifyProgressTitleChanged);
        QSignalSpy progressClosed(E2E::window(), &CVDMainWindow::notifyImageProcessFinished);
        QVERIFY(E2E::real::click(QStringLiteral("headerExportVideo")));
        QVERIFY(E2E::waitForItem(QStringLiteral("exportVideoDialog")));
        QVERIFY(E2E::real::click(QStringLiteral("exportVideoSize640")));
        presentationTypeInto(QStringLiteral("exportVideoName"), QStringLiteral("lecture"));
        presentationTypeInto(QStringLiteral("exportVideoFolder"), m_out.path());
        E2E::shot(QStringLiteral("04-export-video"));
        QList<int> pages;
        ShowScript script([&pages](CVDPresentationWindow *show) {
            pages << show->view()->currentPage();
            // Three presses over three pages: the first two lead to pages 1 and 2, the third goes
            // past the last page and ends the show, after which currentPage reads -1. A timed-out
            // wait adds -2, which cannot be mistaken for that ending.
            for (int page = 1; page <= 3; ++page) {
                // Keeps each page up for a while: three waits of 300 ms make about 0.9 seconds of
                // show, above the 0.5 seconds the video is checked for.
                QTest::qWait(300);
                E2E::real::key(Qt::Key_Right);
                if (!QTest::qWaitFor([show, page] { return show->view()->currentPage() == page || !show->isVisible(); }))
                    pages << -2;
                pages << show->view()->currentPage();
            }
        });
        QVERIFY(E2E::real::click(QStringLiteral("exportVideoConfirm")));
        QTRY_VERIFY(script.ran());
        QCOMPARE(pages, (QList<int>{0, 1, 2, -1}));
        const QString video = m_out.filePath(QStringLiteral("lecture.mp4"));
        // The file can exist before it is complete, so the finish signal is awaited as well before
        // the video is probed.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(video) && !shownPresentation(), 30000);
        QTRY_VERIFY(progressClosed.size() >= 1);
        QVERIFY(progressShown.size() >= 1);
        QQuickItem *progress = E2E::item(QStringLiteral("progressDialog"));
        QTRY_VERIFY(!progress || !E2E::viewOf(progress) || !E2E::viewOf(progress)->isVisible());
        E2E::shot(QStringLiteral("05-after-export"));
        const VideoInfo info = probe(video);
        QCOMPARE(info.size, QSize(640, 480));
        QVERIFY(!info.audio);
        QVERIFY(info.seconds > 0.5);
        // The export must not have raised a box. What it had to report is looked for in the log
        // instead.
        QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join('\n')));
        QVERIFY(E2E::logText().contains(QStringLiteral("not available")));
        QVERIFY(E2E::window()->framework()->getCurrentDocument());
    }
};

INKVANE_E2E_CLASS(presentation_e2e, TestPresentationE2E)

#include "tst_presentation_e2e.moc"
