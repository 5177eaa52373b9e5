// The frameless window in the running application: moved by its top band, resized by
// its edge, maximised and restored by a double click, with the canvas view kept over
// the canvas area all along.
#include "E2EDriver.h"

#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "FirstFrameGate.h"

#include <QApplication>
#include <QFile>
#include <QQuickItem>
#include <QScreen>
#include <QWindow>
#include <QtTest>

namespace {

QWindow *handle()
{
    return E2E::window()->windowHandle();
}

// The window's position as the window system has it: the events' global positions come
// from it, so every step waits until it agrees with the widget's.
void settle()
{
    QTRY_COMPARE(handle()->geometry(), E2E::window()->geometry());
}

QPoint local(const QPoint &global)
{
    return global - handle()->position();
}

void moveTo(const QPoint &global)
{
    settle();
    QTest::mouseMove(handle(), local(global));
}

// A left-button drag between global points, in a few steps as a hand makes it.
void dragGlobal(const QPoint &from, const QPoint &to)
{
    moveTo(from);
    QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, local(from));
    constexpr int Steps = 4;
    for (int i = 1; i <= Steps; ++i) {
        settle();
        QTest::mouseMove(handle(), local(from + (to - from) * i / Steps));
    }
    settle();
    QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, local(to));
    settle();
}

void doubleClickGlobal(const QPoint &global)
{
    moveTo(global);
    QTest::mouseDClick(handle(), Qt::LeftButton, Qt::NoModifier, local(global));
}

// A point of the top band: between the document tabs and the window buttons, where the
// header has nothing of its own to press.
QPoint bandPoint()
{
    const QRect tabs = E2E::windowRect(E2E::item(QStringLiteral("headerDocuments")));
    return E2E::window()->mapToGlobal(QPoint(tabs.right() + 40, 14));
}

bool canvasFits()
{
    QQuickItem *panel = E2E::item(QStringLiteral("widgetPanel"));
    return panel && E2E::window()->getCurrentCanvasView()->geometry() == E2E::windowRect(panel);
}

} // namespace

class TestWindowShellE2E : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // The web engine, the G'MIC interpreter, the video codecs, the RAW decoder, the secret
    // store's client and printing come with their first use: loading their libraries at
    // start-up made starting several times slower.
    void startUpLeavesTheHeavyLibrariesAlone()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        for (const char *library : {"libQt5WebEngineCore", "libgmic", "libavcodec", "libQt5Xml", "libraw",
                                    "libqt5keychain", "libQt5PrintSupport", "libQt5Multimedia", "libpulse",
                                    "libdesktopbus"})
            QVERIFY2(!mapped.contains(library), library);
    }

    // What the start held back for the home page's first frame has run since: the log's
    // start lines are in the file and the material worker has begun. The window icon, read
    // on a worker meanwhile, is in place.
    void startUpWorkFollowsTheFirstFrame()
    {
        QVERIFY(!QApplication::windowIcon().isNull());
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(FirstFrameGate::instance()->isOpen());
        QVERIFY(E2E::logText().contains(QLatin1String(">>CApplication start,argc =")));
        QTRY_VERIFY(E2E::logText().contains(QLatin1String("CPeMaterialManage::run() begin")));
        E2E::shot(QStringLiteral("00-home"));
    }

    void editingPageFirst()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::waitForItem(QStringLiteral("headerDocuments")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        QVERIFY(E2E::window()->isBeMaximized());
        QTRY_VERIFY(canvasFits());
        E2E::shot(QStringLiteral("01-maximised"));
    }

    void doubleClickOnTheBandRestoresCentred()
    {
        CVDMainWindow *window = E2E::window();
        doubleClickGlobal(bandPoint());
        QTRY_VERIFY(!window->isBeMaximized());
        const QRect screen = window->screen()->geometry();
        const QSize minimum = window->minimumSize();
        const QRect expected(screen.x() + (screen.width() - minimum.width()) / 2,
                             screen.y() + (screen.height() - minimum.height()) / 2, minimum.width(),
                             minimum.height());
        QTRY_COMPARE(window->geometry(), expected);
        QTRY_VERIFY(canvasFits());
        E2E::shot(QStringLiteral("02-restored"));
    }

    void draggingTheBandMovesTheWindow()
    {
        CVDMainWindow *window = E2E::window();
        const QRect before = window->geometry();
        const QPoint from = bandPoint();
        const QPoint delta(-17, 40);
        dragGlobal(from, from + delta);
        QTRY_COMPARE(window->geometry(), before.translated(delta));
        QVERIFY(!window->isBeMaximized());
        QTRY_VERIFY(canvasFits());
        E2E::shot(QStringLiteral("03-moved"));
    }

    void draggingTheRightEdgeResizesDownToTheMinimum()
    {
        CVDMainWindow *window = E2E::window();
        const QRect before = window->geometry();
        const QPoint edge(before.right() - 2, before.center().y());
        dragGlobal(edge, edge + QPoint(30, 0));
        QTRY_COMPARE(window->geometry(), before.adjusted(0, 0, 30, 0));
        QTRY_VERIFY(canvasFits());
        E2E::shot(QStringLiteral("04-wider"));

        const QRect wider = window->geometry();
        const QPoint edge2(wider.right() - 2, wider.center().y());
        dragGlobal(edge2, edge2 - QPoint(200, 0));
        QTRY_COMPARE(window->geometry(), QRect(wider.topLeft(), QSize(window->minimumWidth(), wider.height())));
        QTRY_VERIFY(canvasFits());
        E2E::shot(QStringLiteral("05-minimum-width"));
    }

    void doubleClickMaximisesToTheWorkAreaAndBack()
    {
        CVDMainWindow *window = E2E::window();
        const QRect normal = window->geometry();
        doubleClickGlobal(bandPoint());
        QTRY_VERIFY(window->isBeMaximized());
        QTRY_COMPARE(window->geometry(), window->screen()->availableGeometry());
        QTRY_VERIFY(canvasFits());
        E2E::shot(QStringLiteral("06-maximised-again"));

        doubleClickGlobal(bandPoint());
        QTRY_VERIFY(!window->isBeMaximized());
        QTRY_COMPARE(window->geometry(), normal);
        QTRY_VERIFY(canvasFits());
        E2E::shot(QStringLiteral("07-restored-again"));
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestWindowShellE2E; });
}

#include "tst_window.moc"
