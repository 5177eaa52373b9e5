// The frameless window in the running application: moved by its top band, resized by
// its edge, maximised and restored by a double click, with the canvas view kept over
// the canvas area all along. The program also runs on smaller and larger desktops: every
// tool of the left bar is reached and nothing of the header or the right panel is cut.
#include "BoxAnswerer.h"
#include "BoxCloser.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDTooltip.h"
#include "FirstFrameGate.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ZoomTable.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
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
void dragGlobal(const QPoint &from, const QPoint &to, int steps = 4)
{
    moveTo(from);
    QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, local(from));
    for (int i = 1; i <= steps; ++i) {
        settle();
        QTest::mouseMove(handle(), local(from + (to - from) * i / steps));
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

// A window as wide as the design.
constexpr int FullWidth = 1920;
// At the smallest window: documents open, tabs that show whole at the least, the right
// panel's share of the width, and the most the top bar may stop short of the panel.
constexpr int SmallWindowDocuments = 11;
constexpr int SmallestFullHdWidth = 1024;
constexpr int MinimumTabsShown = 2;
constexpr double MaxRightPanelShare = 0.32;
constexpr int MaxTopBarGap = 120;

// The top bar's commands with the select tool, from left to right.
const char *const TopBarCommands[] = {"topInsertPicture", "add_material_tool", "topInsertMenu", "topCanvas",
                                      "topCrop",          "topClearPage",      "topImageMenu",  "topEvaluate",
                                      "topEvaluateHistory", "topPageBar"};

// The left bar's tools from top to bottom.
const char *const LeftBarTools[] = {"toolSelect",   "toolHand",         "toolBrush",        "toolEraser",
                                    "toolPen",      "toolBucket",       "toolAdjustPen",    "toolSign",
                                    "tool_selection", "tool_lasso",     "tool_polygon",     "toolVectorShapes",
                                    "toolBezierPen", "toolText",        "toolArtText",      "toolDeform",
                                    "toolAiMagicPen", "toolLoupe"};

QRect windowArea()
{
    return QRect(QPoint(0, 0), E2E::window()->size());
}

// The part of the item that shows: inside its view and the window.
QRect shownPart(QQuickItem *item)
{
    QRect part = E2E::windowRect(item) & windowArea();
    if (QQuickWidget *view = E2E::viewOf(item))
        part &= QRect(view->mapTo(E2E::window(), QPoint(0, 0)), view->size());
    return part;
}

// Tabs of the strip that show in part, cut at its edge: none once the strip overflows.
QStringList tabsShownInPart(int count)
{
    const QRect shown = shownPart(E2E::item(QStringLiteral("headerDocuments"))).adjusted(-1, 0, 1, 0);
    QStringList cut;
    for (int i = 0; i < count; ++i) {
        QQuickItem *tab = E2E::item(QStringLiteral("headerDocument%1").arg(i));
        const QRect rect = tab ? E2E::windowRect(tab) : QRect();
        if (tab && rect.intersects(shown) && !shown.contains(rect))
            cut << QStringLiteral("%1 at %2..%3 of %4..%5").arg(i).arg(rect.left()).arg(rect.right()).arg(shown.left()).arg(shown.right());
    }
    return cut;
}

// Turns the wheel over a scrolling area, as a person does, until the item is whole in the
// area's visible part; false when it never gets there. The left bar and the Properties
// panel run up and down, the top bar's strip sideways.
bool wheelIntoView(QQuickItem *area, QQuickItem *item, Qt::Orientation orientation = Qt::Vertical)
{
    if (!area || !item)
        return false;
    const char *position = orientation == Qt::Vertical ? "contentY" : "contentX";
    constexpr int Attempts = 30;
    constexpr int WaitMs = 2000;
    for (int i = 0; i < Attempts; ++i) {
        if (!QTest::qWaitFor([area] { return !area->property("moving").toBool(); }, WaitMs))
            return false;
        const QRect visible = shownPart(area);
        const QRect target = E2E::windowRect(item);
        if (visible.contains(target))
            return true;
        const double before = area->property(position).toDouble();
        const bool back = orientation == Qt::Vertical ? target.top() < visible.top() : target.left() < visible.left();
        E2E::real::wheel(visible.center(), back ? 1 : -1);
        // Options coming or going may have moved the content meanwhile.
        (void)QTest::qWaitFor([area, before, position] { return area->property(position).toDouble() != before; },
                              WaitMs);
    }
    return false;
}

bool scrollIntoView(QQuickItem *tool)
{
    return wheelIntoView(E2E::item(QStringLiteral("leftToolBarArea")), tool);
}

// A person's click on a tool of the left bar, scrolled into view first; true once it took it.
bool clickTool(const char *name)
{
    QQuickItem *tool = E2E::waitForItem(QLatin1String(name));
    if (!tool || !scrollIntoView(tool))
        return false;
    QSignalSpy clicked(tool, SIGNAL(clicked()));
    E2E::real::click(E2E::windowRect(tool).center());
    return clicked.count() == 1 || clicked.wait(E2E::StepTimeoutMs);
}

// Each tool of the left bar whole in the bar's visible part, without scrolling.
void verifyEveryToolInSight()
{
    QQuickItem *area = E2E::waitForItem(QStringLiteral("leftToolBarArea"));
    QVERIFY(area);
    QTRY_VERIFY(!area->property("moving").toBool());
    const QRect shown = shownPart(area);
    for (const char *name : LeftBarTools) {
        QQuickItem *tool = E2E::waitForItem(QLatin1String(name));
        QVERIFY2(tool, name);
        QVERIFY2(shown.contains(E2E::windowRect(tool)),
                 qPrintable(QStringLiteral("%1 at %2 of %3..%4").arg(QLatin1String(name)).arg(E2E::windowRect(tool).bottom())
                                .arg(shown.top()).arg(shown.bottom())));
    }
}

// Every tool of the left bar takes a person's click; the window is ready for them, so each
// click returns once the application has it.
void clickEveryTool()
{
    E2E::real::AwaitDelivery delivery;
    for (const char *name : LeftBarTools)
        QVERIFY2(clickTool(name), name);
}

// The editing page with a document in front: a function run alone starts on the home page.
bool showEditingPage()
{
    CVDMainWindow *window = E2E::window();
    const auto editing = [window] {
        return !window->framework()->getDocuments().isEmpty() && window->getCurrentCanvasView()
            && window->getCurrentCanvasView()->isVisible();
    };
    if (editing())
        return true;
    window->switchToHomePage();
    return E2E::waitForItem(QStringLiteral("homeNewCanvas")) && E2E::click(QStringLiteral("homeNewCanvas"))
        && QTest::qWaitFor(editing);
}

void setMaximised(bool maximised)
{
    QVERIFY(showEditingPage());
    CVDMainWindow *window = E2E::window();
    if (window->isBeMaximized() != maximised)
        window->normalWindow();
    QTRY_COMPARE(window->isBeMaximized(), maximised);
    if (maximised)
        QTRY_COMPARE(window->geometry(), window->screen()->availableGeometry());
    settle();
    QTRY_VERIFY(canvasFits());
}

// The smallest layout scales with the desktop: 1024 x 768 on a full-HD one. On a screen no
// wider than that the window is as large as the screen lets it be; on a larger one a person
// shrinks it to the smallest layout by its corner. True on the small screen.
bool takeSmallestLayout()
{
    CVDMainWindow *window = E2E::window();
    const QSize smallest = window->minimumSize();
    const bool smallScreen = window->screen()->availableGeometry().width() <= SmallestFullHdWidth;
    setMaximised(smallScreen);
    if (!smallScreen && window->size() != smallest) {
        const QSize before = window->size();
        const QPoint corner(before.width() - 2, before.height() - 2);
        E2E::real::drag(corner, corner - QPoint(before.width() - smallest.width(), before.height() - smallest.height()));
        [&] { QTRY_COMPARE(window->size(), smallest); }();
    }
    return smallScreen;
}


// The item's whole rectangle inside the window.
void verifyWhole(const QString &objectName)
{
    QQuickItem *item = E2E::waitForItem(objectName);
    QVERIFY2(item, qPrintable(objectName));
    const QRect rect = E2E::windowRect(item);
    QVERIFY2(windowArea().contains(rect),
             qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                            .arg(objectName)
                            .arg(rect.x())
                            .arg(rect.y())
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(windowArea().width())
                            .arg(windowArea().height())));
}

// Every field the status line shows stands whole inside it, as drawn on the screen.
void verifyStatusFieldsWhole()
{
    QQuickItem *line = E2E::waitForItem(QStringLiteral("statusLine"));
    QVERIFY(line);
    const QRect shown = shownPart(line);
    for (const char *name : {"statusZoom", "statusSize", "statusDpi", "statusSelection"}) {
        QQuickItem *field = E2E::item(QLatin1String(name));
        QVERIFY2(field, name);
        if (!field->isVisible() || field->property("text").toString().isEmpty())
            continue;
        const QRect rect = E2E::windowRect(field);
        const bool elided = field->property("truncated").toBool();
        // No other widget lies over any part of it.
        QWidget *view = E2E::viewOf(line);
        for (const QPoint &spot : {rect.topLeft(), rect.topRight(), rect.center(), rect.bottomLeft(), rect.bottomRight()}) {
            QWidget *over = QApplication::widgetAt(E2E::window()->mapToGlobal(spot));
            const auto *overView = qobject_cast<QQuickWidget *>(over);
            const QString overName = overView && overView->rootObject() ? overView->rootObject()->objectName()
                                     : over                           ? QString::fromLatin1(over->metaObject()->className())
                                                                      : QStringLiteral("nothing");
            QVERIFY2(over == view, qPrintable(QStringLiteral("%1 under %2 at %3,%4")
                                                  .arg(QLatin1String(name), overName).arg(spot.x()).arg(spot.y())));
        }
        QVERIFY2(shown.contains(rect) && !elided,
                 qPrintable(QStringLiteral("%1 \"%2\" at %3..%4 in a line shown at %5..%6%7")
                                .arg(QLatin1String(name), field->property("text").toString())
                                .arg(rect.left()).arg(rect.right()).arg(shown.left()).arg(shown.right())
                                .arg(elided ? QStringLiteral(", elided") : QString())));
    }
}

// Closes every document past the first ones without asking, their changes let go.
void closeDocumentsBeyond(CVDMainWindow *window, int kept)
{
    for (IDocument *document : window->framework()->getDocuments())
        document->setModified(false);
    for (int i = window->framework()->getDocuments().size(); i > kept; --i)
        window->closeDocument(i - 1, false);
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
    // on a worker meanwhile, is in place. The window starts maximised: its frame, as the
    // window system has it, is the work area to the pixel.
    void startUpWorkFollowsTheFirstFrame()
    {
        QVERIFY(E2E::window()->isBeMaximized());
        QTRY_COMPARE(handle()->frameGeometry(), E2E::window()->screen()->availableGeometry());
        QTRY_COMPARE(E2E::window()->frameGeometry(), E2E::window()->screen()->availableGeometry());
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
        const QSize size = window->firstRestoreSize();
        const QRect expected(screen.x() + (screen.width() - size.width()) / 2,
                             screen.y() + (screen.height() - size.height()) / 2, size.width(), size.height());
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
        // A hand quicker than the window system: the pointer leaps past the band before the
        // window has followed, and the window still follows it.
        const QRect moved = window->geometry();
        const QPoint leap(12, 50);
        dragGlobal(bandPoint(), bandPoint() + leap, 1);
        QTRY_COMPARE(window->geometry(), moved.translated(leap));
        dragGlobal(bandPoint(), bandPoint() - leap, 1);
        QTRY_COMPARE(window->geometry(), moved);
        QTRY_VERIFY(canvasFits());
        E2E::shot(QStringLiteral("03-moved"));
    }

    void draggingTheRightEdgeResizesDownToTheMinimum()
    {
        CVDMainWindow *window = E2E::window();
        const QRect before = window->geometry();
        const QPoint edge(before.right() - 2, before.center().y());
        dragGlobal(edge, edge + QPoint(30, 0));
        // Never wider than the desktop.
        const int widest = CVDAppSetting::GetInstance()->getScreenWidth();
        QTRY_COMPARE(window->geometry(),
                     QRect(before.topLeft(), QSize(qMin(before.width() + 30, widest), before.height())));
        QTRY_VERIFY(canvasFits());
        E2E::shot(QStringLiteral("04-wider"));

        const QRect wider = window->geometry();
        const QPoint edge2(wider.right() - 2, wider.center().y());
        dragGlobal(edge2, edge2 - QPoint(200, 0));
        const int narrower = qMax(window->minimumWidth(), wider.width() - 200);
        QTRY_COMPARE(window->geometry(), QRect(wider.topLeft(), QSize(narrower, wider.height())));
        QTRY_VERIFY(canvasFits());
        E2E::shot(QStringLiteral("05-minimum-width"));
        // Back out: the steps below want the band between the tabs and the buttons that a
        // narrow window's header has no room for.
        const QPoint edge3(window->geometry().right() - 2, wider.center().y());
        dragGlobal(edge3, edge3 + QPoint(wider.width() - narrower, 0));
        QTRY_COMPARE(window->geometry(), wider);
    }

    // A person's drag of the bottom right corner, through the window manager, resizes the
    // window (as far as the desktop lets it), and a fitted page is fitted again.
    void draggingTheCornerResizesAndRefits()
    {
        CVDMainWindow *window = E2E::window();
        QVERIFY(E2E::real::click(QStringLiteral("topZoomFit")));
        settle();
        const QRect before = window->geometry();
        const QSize desktop(CVDAppSetting::GetInstance()->getScreenWidth(),
                            CVDAppSetting::GetInstance()->getScreenHeight());
        const QPoint corner(before.width() - 2, before.height() - 2);
        // The pointer stays on the screen.
        const QRect screen = window->screen()->geometry();
        const QPoint by(qMin(40, screen.right() - before.right()), qMin(60, screen.bottom() - before.bottom()));
        E2E::real::drag(corner, corner + by);
        const QSize larger = (before.size() + QSize(by.x(), by.y())).boundedTo(desktop);
        QVERIFY(larger.height() > before.height());
        QTRY_COMPARE(window->size(), larger);
        QTRY_VERIFY(canvasFits());
        // The page is where a new fit puts it.
        const float refitted = window->getViewScaleValue();
        QVERIFY(E2E::real::click(QStringLiteral("topZoomFit")));
        QCOMPARE(window->getViewScaleValue(), refitted);
        E2E::shot(QStringLiteral("05b-corner"));

        settle();
        const QPoint corner2(larger.width() - 2, larger.height() - 2);
        const QSize grown = larger - before.size();
        E2E::real::drag(corner2, corner2 - QPoint(grown.width(), grown.height()));
        QTRY_COMPARE(window->size(), before.size());
        QTRY_VERIFY(canvasFits());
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
        // Back where it was, as far as that lay on the screen.
        const QRect onScreen = normal & window->screen()->geometry();
        QTRY_COMPARE(window->geometry(), QRect(onScreen.topLeft(), onScreen.size().expandedTo(window->minimumSize())));
        QTRY_VERIFY(canvasFits());
        E2E::shot(QStringLiteral("07-restored-again"));
    }

    // Restored or maximised, each tool of the left bar takes a person's click (a bar
    // that the window cannot hold scrolls), the bar keeps clear of the AI button in the
    // corner, and the header and the right panel are whole in the window.
    void everyToolAndControlIsInReach_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("restored") << false;
        QTest::newRow("maximised") << true;
    }

    void everyToolAndControlIsInReach()
    {
        QFETCH(bool, maximised);
        setMaximised(maximised);
        const QString state = QLatin1String(QTest::currentDataTag());
        QVERIFY(E2E::waitForItem(QStringLiteral("leftToolBarPanel")));
        // The smallest type of the skin stays readable.
        QVERIFY2(CVDAppSetting::GetInstance()->getFontSize(12) >= 8,
                 qPrintable(QString::number(CVDAppSetting::GetInstance()->getFontSize(12))));

        // Every tool of the left bar is in sight at once: none waits below the bar's end.
        verifyEveryToolInSight();
        BoxCloser boxes;
        clickEveryTool();
        if (QTest::currentTestFailed())
            return;
        E2E::shot(QStringLiteral("08-every-tool-") + state);
        QVERIFY(clickTool("toolSelect"));

        const QRect bar = E2E::windowRect(E2E::item(QStringLiteral("leftToolBarPanel")));
        QVERIFY(windowArea().contains(bar));
        if (QQuickItem *aiButton = E2E::item(QStringLiteral("aigcConductButton")); aiButton && aiButton->isVisible())
            QVERIFY(!bar.intersects(E2E::windowRect(aiButton)));
        for (const char *name : {"headerBar", "headerHome", "headerOpen", "headerSettings", "headerMessages",
                                 "windowMinimize", "windowMaximize", "windowClose", "rightPanel", "topToolBarPanel"})
            verifyWhole(QLatin1String(name));
        // The document in front has its tab whole in the strip.
        const QRect tabs = E2E::windowRect(E2E::item(QStringLiteral("headerDocuments")));
        const QRect tab = E2E::windowRect(E2E::waitForItem(QStringLiteral("headerDocument0")));
        QVERIFY2(tabs.contains(tab), qPrintable(QStringLiteral("%1 of %2").arg(tab.width()).arg(tabs.width())));
        // The header's two ends never run into each other.
        const QRect open = E2E::windowRect(E2E::item(QStringLiteral("headerOpen")));
        const QRect present = E2E::windowRect(E2E::item(QStringLiteral("headerPresent")));
        QVERIFY2(open.right() < present.left(),
                 qPrintable(QStringLiteral("%1 >= %2").arg(open.right()).arg(present.left())));
        E2E::shot(QStringLiteral("09-controls-") + state);
    }

    // A person shrinks the restored window by its corner down to the smallest size the
    // layout holds; there each tool of the left bar still takes a click, and the window's
    // buttons, the bars, the right panel and each field of its status line are whole.
    void aCornerDragShrinksTheWindowToTheSmallestLayout()
    {
        // The layout scales with the desktop, and its smallest window with it: the full-HD
        // desktop is the one whose numbers a person knows.
        if (CVDAppSetting::GetInstance()->getScreenWidth() != FullWidth)
            QSKIP("the smallest window is checked on a full-HD desktop");
        CVDMainWindow *window = E2E::window();
        setMaximised(false);
        const QSize smallest(1024, 768);
        QCOMPARE(window->minimumSize(), smallest);
        const QSize before = window->size();
        const QPoint corner(before.width() - 2, before.height() - 2);
        E2E::real::drag(corner, corner - QPoint(before.width() - smallest.width(), before.height() - smallest.height()));
        QTRY_COMPARE(window->size(), smallest);
        settle();
        QTRY_VERIFY(canvasFits());
        E2E::shot(QStringLiteral("13-smallest"));
        verifyEveryToolInSight();

        BoxCloser boxes;
        clickEveryTool();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(clickTool("toolSelect"));
        for (const char *name : {"headerBar", "headerHome", "headerOpen", "windowMinimize", "windowMaximize",
                                 "windowClose", "rightPanel", "topToolBarPanel", "leftToolBarPanel"})
            verifyWhole(QLatin1String(name));
        E2E::shot(QStringLiteral("14-smallest-every-tool"));

        verifyStatusFieldsWhole();
    }

    // At the smallest window the header keeps the document tabs in sight, every control of
    // the brush and shape bars is reached by the wheel over the bar and takes a click, and
    // the Properties panel's crop button comes clear of the page list.
    void theSmallestWindowKeepsEveryControlInReach()
    {
        if (CVDAppSetting::GetInstance()->getScreenWidth() != FullWidth)
            QSKIP("the smallest window is checked on a full-HD desktop");
        CVDMainWindow *window = E2E::window();
        QCOMPARE(window->size(), window->minimumSize());
        BoxCloser boxes;

        QQuickItem *tabs = E2E::waitForItem(QStringLiteral("headerDocuments"));
        QVERIFY(tabs);
        const QRect tab = E2E::windowRect(E2E::waitForItem(QStringLiteral("headerDocument0")));
        QVERIFY2(shownPart(tabs).contains(tab),
                 qPrintable(QStringLiteral("tab %1 wide in a strip of %2").arg(tab.width()).arg(tabs->width())));
        for (const char *name : {"headerFileMore", "headerAccount", "headerSettings", "windowClose"})
            verifyWhole(QLatin1String(name));
        QVERIFY(!E2E::windowRect(E2E::item(QStringLiteral("headerFileMore")))
                     .intersects(E2E::windowRect(E2E::item(QStringLiteral("headerDocuments")))));
        E2E::shot(QStringLiteral("15-smallest-header"));

        QQuickItem *strip = E2E::item(QStringLiteral("topToolBarStrip"));
        QVERIFY(strip);
        const auto reachEach = [strip](const QStringList &names) {
            E2E::real::AwaitDelivery delivery;
            for (const QString &name : names) {
                QQuickItem *control = E2E::waitForItem(name);
                QVERIFY2(control, qPrintable(name));
                QVERIFY2(wheelIntoView(strip, control, Qt::Horizontal), qPrintable(name));
            }
        };
        QVERIFY(clickTool("toolBrush"));
        QVERIFY(E2E::waitForItem(QStringLiteral("painterToolBar")));
        reachEach({"painterPreset", "painterSize", "painterOpacity", "painterSwatch0", "painterSwatch4",
                   "painterHex", "painterPressure", "painterAdvanced"});
        if (QTest::currentTestFailed())
            return;
        // A click on a control scrolled into view takes: the red swatch colours the brush.
        E2E::shot(QStringLiteral("16-smallest-brush-bar-end"));
        reachEach({"painterSwatch2"});
        E2E::real::click(E2E::windowRect(E2E::item(QStringLiteral("painterSwatch2"))).center());
        QTRY_COMPARE(E2E::item(QStringLiteral("painterToolBar"))->property("colour").toString(),
                     QStringLiteral("#FFFF0000"));

        QVERIFY(clickTool("toolVectorShapes"));
        QVERIFY(E2E::waitForItem(QStringLiteral("shapeToolBar")));
        reachEach({"shapeTypeButton", "shapeStrokeOn", "colorSwatch_shapeStrokeColor", "shapeStrokeWidth",
                   "shapeStrokeWidthText", "shapeStrokeStyleButton", "shapeFillOn", "colorSwatch_shapeFillColor"});
        if (QTest::currentTestFailed())
            return;
        // The width box, scrolled into view again, takes the click and the keys.
        reachEach({"shapeStrokeWidthText"});
        E2E::real::click(E2E::windowRect(E2E::item(QStringLiteral("shapeStrokeWidthText"))).center());
        QTRY_VERIFY(E2E::item(QStringLiteral("shapeStrokeWidthText"))->hasActiveFocus());
        E2E::shot(QStringLiteral("17-smallest-shape-bar-end"));
        QVERIFY(clickTool("toolSelect"));

        // The canvas panel of Properties scrolls its crop button clear of the page list.
        const QRect canvasView = E2E::window()->getCurrentCanvasView()->geometry();
        E2E::real::click(canvasView.bottomLeft() + QPoint(12, -12));
        QTRY_VERIFY(E2E::window()->GetCurrentPage()->getSelectedObjects().isEmpty());
        reachEach({"topCanvas"});
        E2E::real::click(E2E::windowRect(E2E::item(QStringLiteral("topCanvas"))).center());
        E2E::shot(QStringLiteral("18-smallest-canvas-panel"));
        QQuickItem *panel = E2E::waitForShown(QStringLiteral("rightPanel"));
        QVERIFY(panel);
        QTRY_COMPARE(panel->property("tab").toString(), QStringLiteral("properties"));
        QTRY_VERIFY(E2E::shownIn(panel, QStringLiteral("canvasAdjustmentArea")));
        QQuickItem *canvasArea = E2E::shownIn(panel, QStringLiteral("canvasAdjustmentArea"));
        QQuickItem *crop = E2E::shownIn(canvasArea, QStringLiteral("canvasCropToObject"));
        QQuickItem *pageList = E2E::shownIn(panel, QStringLiteral("pageList"));
        QVERIFY(crop);
        QVERIFY(pageList);
        QVERIFY(wheelIntoView(canvasArea, crop));
        const QRect cropRect = E2E::windowRect(crop);
        QVERIFY2(cropRect.bottom() < E2E::windowRect(pageList).top(),
                 qPrintable(QStringLiteral("%1 >= %2").arg(cropRect.bottom()).arg(E2E::windowRect(pageList).top())));
        verifyWhole(QStringLiteral("canvasCropToObject"));
        E2E::shot(QStringLiteral("19-smallest-canvas-crop-in-view"));
        setMaximised(true);
    }

    // The brush options keep to the bar whatever the zoom reads (a long fit name widens
    // the zoom button): the strip scrolls to its last icon, and nothing is drawn past the
    // bar's end. The opacity shows its value.
    void brushBarKeepsItsLastIconInReach_data()
    {
        QTest::addColumn<int>("zoomIndex");
        QTest::newRow("actual size") << int(ZoomTable::InitialIndex);
        QTest::newRow("fit on screen") << -20;
        QTest::newRow("width adaptation") << -19;
        QTest::newRow("height adaptation") << -18;
        QTest::newRow("largest rate") << ZoomTable::MaxIndex;
    }

    void brushBarKeepsItsLastIconInReach()
    {
        QFETCH(int, zoomIndex);
        setMaximised(true);
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QQuickItem *last = E2E::waitForItem(QStringLiteral("painterAdvanced"));
        QVERIFY(last);
        E2E::window()->changeViewZoom(zoomIndex, false);
        QQuickItem *strip = E2E::item(QStringLiteral("topToolBarStrip"));
        QVERIFY(strip);
        QVERIFY(strip->clip());
        // A full-width window holds the whole bar at the usual zoom texts.
        if (zoomIndex == ZoomTable::InitialIndex && E2E::window()->width() >= FullWidth)
            QTRY_VERIFY2(strip->property("contentWidth").toDouble() <= strip->width(),
                         qPrintable(QStringLiteral("%1 > %2")
                                        .arg(strip->property("contentWidth").toDouble())
                                        .arg(strip->width())));
        const QRect bar = E2E::windowRect(E2E::item(QStringLiteral("topToolBarPanel")));
        // Scrolled to its end, the strip shows the last icon whole inside the bar.
        const double end = strip->property("contentWidth").toDouble() - strip->width();
        strip->setProperty("contentX", qMax(0.0, end));
        QTRY_VERIFY2(bar.contains(E2E::windowRect(last)),
                     qPrintable(QStringLiteral("%1 > %2").arg(E2E::windowRect(last).right()).arg(bar.right())));
        QVERIFY((E2E::windowRect(strip) & bar).contains(E2E::windowRect(last)));
        const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        E2E::shot(QStringLiteral("11-brush-bar-") + row);

        QQuickItem *opacity = E2E::item(QStringLiteral("painterOpacity"));
        QVERIFY(opacity);
        QQuickItem *opacityValue = E2E::item(QStringLiteral("painterOpacityValue"));
        QVERIFY(opacityValue && opacityValue->isVisible());
        QCOMPARE(opacityValue->property("text").toString(), QString::number(qRound(opacity->property("value").toDouble())));
        strip->setProperty("contentX", 0.0);
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
    }

    // The text options' number boxes keep a gap between − and the value, and show the
    // value whole.
    void textBarNumbersReadAsTheirValue()
    {
        setMaximised(true);
        QVERIFY(E2E::real::click(QStringLiteral("toolText")));
        for (const char *name : {"textFontSize", "textLetterSpacing", "textLineSpacing"}) {
            QQuickItem *box = E2E::waitForItem(QLatin1String(name));
            QVERIFY2(box, name);
            auto *text = box->property("contentItem").value<QQuickItem *>();
            auto *down = box->property("down").value<QObject *>()->property("indicator").value<QQuickItem *>();
            QVERIFY(text && down);
            const double written = text->property("contentWidth").toDouble();
            QVERIFY2(written <= text->width(), name);
            const QRect minus = E2E::windowRect(down);
            const QRect field = E2E::windowRect(text);
            const int valueLeft = field.x() + int((field.width() - written) / 2);
            QVERIFY2(valueLeft - minus.right() >= 3,
                     qPrintable(QStringLiteral("%1: %2 - %3")
                                    .arg(QLatin1String(name))
                                    .arg(valueLeft)
                                    .arg(minus.right())));
        }
        E2E::shot(QStringLiteral("12-text-bar"));
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
    }

    // The picture browser's close does not sit under the window's own: a person aiming
    // at one never hits the other.
    void browserCloseKeepsAwayFromTheWindowClose()
    {
        CVDMainWindow *window = E2E::window();
        window->browse();
        QQuickItem *close = E2E::waitForItem(QStringLiteral("browseClose"));
        QVERIFY(close);
        const QRect browserClose = E2E::windowRect(close);
        const QRect windowClose = E2E::windowRect(E2E::item(QStringLiteral("windowClose")));
        QVERIFY2(qAbs(browserClose.center().x() - windowClose.center().x()) > 2 * windowClose.width(),
                 qPrintable(QStringLiteral("%1 vs %2").arg(browserClose.center().x()).arg(windowClose.center().x())));
        E2E::shot(QStringLiteral("10-browser"));
        E2E::real::click(browserClose.center());
        QTRY_VERIFY(!E2E::item(QStringLiteral("browseCtrl")));
        QVERIFY(window->isVisible());
    }

    // A window as small as the smallest layout (1024 x 768, on that screen or a larger one)
    // keeps the canvas its room: the right panel takes a bounded share of the width, the
    // top bar reaches across to it and shows the select tool's commands whole, a wider bar
    // (the brush's) scrolls with its bar showing, and eleven documents' tabs narrow so that
    // more of them show at once.
    void aSmallWindowKeepsTheEditingPageUsable()
    {
        CVDMainWindow *window = E2E::window();
        const bool smallScreen = takeSmallestLayout();
        if (QTest::currentTestFailed())
            return;
        const int windowWidth = window->width();
        QCOMPARE(windowWidth, smallScreen ? window->screen()->availableGeometry().width() : window->minimumSize().width());
        BoxCloser boxes;
        const int documents = window->framework()->getDocuments().size();
        for (int i = documents; i < SmallWindowDocuments; ++i) {
            window->switchToHomePage();
            QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
            QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
            QTRY_COMPARE(window->framework()->getDocuments().size(), i + 1);
        }
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        QVERIFY(clickTool("toolSelect"));
        settle();
        QTRY_VERIFY(canvasFits());

        const QRect panel = E2E::windowRect(E2E::waitForShown(QStringLiteral("rightPanel")));
        QVERIFY2(panel.width() <= windowWidth * MaxRightPanelShare,
                 qPrintable(QStringLiteral("%1 of %2").arg(panel.width()).arg(windowWidth)));
        const QRect canvas = window->getCurrentCanvasView()->geometry();
        QVERIFY2(canvas.right() < panel.left() && canvas.width() >= windowWidth / 2,
                 qPrintable(QStringLiteral("canvas %1..%2, panel from %3").arg(canvas.left()).arg(canvas.right())
                                .arg(panel.left())));

        // The top bar runs across to the panel; options wider than it scroll with their bar
        // showing, and each control comes into view and takes a click.
        QQuickItem *strip = E2E::item(QStringLiteral("topToolBarStrip"));
        QVERIFY(strip);
        const QRect bar = shownPart(E2E::item(QStringLiteral("topToolBarPanel")));
        QVERIFY2(panel.left() - bar.right() <= MaxTopBarGap,
                 qPrintable(QStringLiteral("bar to %1, panel from %2").arg(bar.right()).arg(panel.left())));
        const auto reachable = [strip](const QStringList &names) {
            QTRY_VERIFY(strip->property("contentWidth").toDouble() <= strip->width()
                        || E2E::item(QStringLiteral("topToolBarScroll"))->isVisible());
            for (const QString &name : names) {
                QQuickItem *control = E2E::waitForItem(name);
                QVERIFY2(control && wheelIntoView(strip, control, Qt::Horizontal), qPrintable(name));
            }
        };
        reachable({"topUndo", "topCanvas", "topCrop"});
        if (QTest::currentTestFailed())
            return;
        strip->setProperty("contentX", 0.0);
        E2E::shot(QStringLiteral("20-small-window-select"));
        // The select tool's commands hold the bar without scrolling: each shows whole in it or
        // waits in the more menu, from which a person's click takes it.
        QTRY_VERIFY2(strip->property("contentWidth").toDouble() <= strip->width(),
                     qPrintable(QStringLiteral("%1 > %2").arg(strip->property("contentWidth").toDouble()).arg(strip->width())));
        QStringList folded;
        for (const char *name : TopBarCommands) {
            QQuickItem *command = E2E::item(QLatin1String(name));
            if (!command || !command->property("offered").toBool())
                continue;
            if (command->isVisible())
                QVERIFY2(bar.contains(E2E::windowRect(command)), name);
            else
                folded << QLatin1String(name);
        }
        QQuickItem *more = E2E::item(QStringLiteral("topMore"));
        QVERIFY(more);
        QCOMPARE(more->isVisible(), !folded.isEmpty());
        if (more->isVisible()) {
            QVERIFY(bar.contains(E2E::windowRect(more)));
            QVERIFY2(folded.contains(QStringLiteral("topEvaluateHistory")) || !E2E::item(QStringLiteral("topEvaluateHistory"))
                         || !E2E::item(QStringLiteral("topEvaluateHistory"))->property("offered").toBool(),
                     qPrintable(folded.join(QLatin1Char(' '))));
            // The least used fold first: what is folded is a tail of the order.
            QQuickItem *firstFolded = E2E::item(folded.first());
            const int rank = firstFolded->property("foldRank").toInt();
            for (const char *name : TopBarCommands) {
                QQuickItem *command = E2E::item(QLatin1String(name));
                if (command && command->property("offered").toBool() && command->property("foldRank").toInt() < rank)
                    QVERIFY2(!command->isVisible(), name);
            }
        }
        if (folded.contains(QStringLiteral("topImageMenu"))) {
            // A folded menu opens from the more menu and does what its button's does: the
            // page turns, and Ctrl+Z turns it back.
            const QSizeF upright = window->GetCurrentPage()->getPageSize();
            QVERIFY(E2E::chooseMenuEntry(QStringLiteral("topMore"),
                                         E2E::item(QStringLiteral("topImageMenu"))->property("tip").toString()));
            QVERIFY(E2E::real::chooseInOpenMenu(QStringLiteral("Rotate 90° right")));
            QTRY_COMPARE(window->GetCurrentPage()->getPageSize(), upright.transposed());
            E2E::shot(QStringLiteral("20b-small-window-turned-from-the-more-menu"));
            E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
            QTRY_COMPARE(window->GetCurrentPage()->getPageSize(), upright);
        }
        QVERIFY(clickTool("toolBrush"));
        reachable({"painterPreset", "painterAdvanced"});
        if (QTest::currentTestFailed())
            return;
        E2E::shot(QStringLiteral("21-small-window-brush-bar-end"));
        QVERIFY(clickTool("toolSelect"));

        // The tabs narrow before the strip scrolls: more of them show whole, the one in
        // front among them, and a click on a narrowed one brings its document forward.
        QQuickItem *tabs = E2E::item(QStringLiteral("headerDocuments"));
        QVERIFY(tabs);
        QTRY_VERIFY(E2E::item(QStringLiteral("headerDocument%1").arg(SmallWindowDocuments - 1)));
        const QRect shownTabs = shownPart(tabs);
        int whole = 0;
        for (int i = 0; i < SmallWindowDocuments; ++i) {
            QQuickItem *tab = E2E::item(QStringLiteral("headerDocument%1").arg(i));
            whole += tab && shownTabs.adjusted(-1, 0, 1, 0).contains(E2E::windowRect(tab)) ? 1 : 0;
        }
        // Narrowed to the least that still reads, they fill the strip.
        const double narrowest = E2E::item(QStringLiteral("headerBar"))->property("narrowestTab").toDouble();
        const int fitting = int(shownTabs.width() / (narrowest + tabs->property("spacing").toDouble()));
        QVERIFY2(whole >= fitting - 1 && whole >= MinimumTabsShown,
                 qPrintable(QStringLiteral("%1 whole, %2 would fit").arg(whole).arg(fitting)));
        // No tab shows cut at the strip's edges.
        QTRY_VERIFY2(tabsShownInPart(SmallWindowDocuments).isEmpty(),
                     qPrintable(tabsShownInPart(SmallWindowDocuments).join(QLatin1String(", "))));
        QTRY_VERIFY(shownTabs.adjusted(-1, 0, 1, 0).contains(E2E::windowRect(E2E::item(
            QStringLiteral("headerDocument%1").arg(SmallWindowDocuments - 1)))));
        E2E::shot(QStringLiteral("22-small-window-eleven-tabs"));
        QQuickItem *other = E2E::item(QStringLiteral("headerDocument%1").arg(SmallWindowDocuments - 2));
        QVERIFY(other && shownTabs.adjusted(-1, 0, 1, 0).contains(E2E::windowRect(other)));
        // The pointer resting on a shortened name shows it whole.
        QQuickItem *caption = E2E::item(QStringLiteral("headerDocumentCaption%1").arg(SmallWindowDocuments - 2));
        QVERIFY(caption);
        if (caption->property("shortened").toBool()) {
            E2E::real::moveTo(E2E::windowRect(caption).center());
            QTRY_VERIFY(E2E::shownTooltip());
            QCOMPARE(E2E::shownTooltip()->mainLabel()->text(), caption->property("fullText").toString());
            E2E::shot(QStringLiteral("23-small-window-tab-tip"));
        } else {
            QCOMPARE(caption->property("text").toString(), caption->property("fullText").toString());
        }
        E2E::real::click(E2E::windowRect(other).center());
        QTRY_COMPARE(E2E::item(QStringLiteral("headerBar"))->property("currentDocument").toInt(), SmallWindowDocuments - 2);

        closeDocumentsBeyond(window, documents);
        QTRY_COMPARE(window->framework()->getDocuments().size(), documents);
        setMaximised(true);
    }

    // Fourteen pictures whose names share their starts or endings, in a window of the
    // smallest layout: each tab keeps the start and end of its name and its extension, no two tabs
    // read alike, the strip scrolls rather than cutting names to stubs, and a tab's tip
    // gives the whole name.
    void manyTabsReadApart()
    {
        CVDMainWindow *window = E2E::window();
        takeSmallestLayout();
        if (QTest::currentTestFailed())
            return;
        QTemporaryDir folder;
        const QStringList names{"receipt-scan-march.png",  "receipt-scan-april.png", "studio-lights-front.png",
                                "studio-lights-back.png",  "moodboard-autumn.png",   "moodboard-winter.png",
                                "portrait-anna.png",      "portrait-ben.png",       "sketch-01.png",
                                "sketch-02.png",           "logo-dark.png",          "logo-light.png",
                                "map.png",                 "a-very-long-name-for-the-holiday-card.png"};
        QStringList paths;
        for (const QString &name : names) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(QColor(40 + 10 * paths.size(), 90, 160));
            paths << folder.filePath(name);
            QVERIFY(picture.save(paths.last()));
        }
        BoxCloser boxes;
        // The window holds a bounded number of documents: room for all of these.
        closeDocumentsBeyond(window, 1);
        QTRY_VERIFY(window->framework()->getDocuments().size() <= 1);
        window->processArguments(paths);
        // An untouched blank document gives its place to the first file.
        const auto opened = [window, &paths] {
            int count = 0;
            for (IDocument *document : window->framework()->getDocuments())
                count += paths.contains(document->getFilePath()) ? 1 : 0;
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(opened(), names.size(), E2E::StepTimeoutMs);
        const int documents = window->framework()->getDocuments().size() - names.size();
        QTRY_VERIFY(E2E::item(QStringLiteral("headerDocument%1").arg(documents + names.size() - 1)));
        settle();

        QQuickItem *header = E2E::item(QStringLiteral("headerBar"));
        const double narrowest = header->property("narrowestTab").toDouble();
        QStringList shown;
        for (int i = 0; i < names.size(); ++i) {
            const int index = documents + i;
            QQuickItem *tab = E2E::item(QStringLiteral("headerDocument%1").arg(index));
            QQuickItem *caption = E2E::item(QStringLiteral("headerDocumentCaption%1").arg(index));
            QVERIFY(tab && caption);
            const QString full = caption->property("fullText").toString();
            const QString text = caption->property("text").toString();
            QVERIFY2(full.startsWith(names.at(i)), qPrintable(full));
            QVERIFY2(tab->width() >= narrowest - 0.5 || text == full, qPrintable(text));
            QVERIFY2(text.endsWith(QStringLiteral(".png")), qPrintable(text));
            QVERIFY2(text.left(3) == names.at(i).left(3), qPrintable(text));
            shown << text;
        }
        E2E::shot(QStringLiteral("24-many-tabs"));
        QVERIFY2(QSet<QString>(shown.begin(), shown.end()).size() == names.size(), qPrintable(shown.join(" | ")));
        QVERIFY(E2E::item(QStringLiteral("headerDocumentsForward"))->isVisible());
        // The narrow header gives the strip room for two whole tabs at the least, the front
        // one among them, and none of its commands runs into the strip or its arrows.
        QQuickItem *strip = E2E::item(QStringLiteral("headerDocuments"));
        const QRect shownTabs = shownPart(strip);
        int whole = 0;
        for (int i = 0; i < window->framework()->getDocuments().size(); ++i) {
            QQuickItem *tab = E2E::item(QStringLiteral("headerDocument%1").arg(i));
            whole += tab && shownTabs.adjusted(-1, 0, 1, 0).contains(E2E::windowRect(tab)) ? 1 : 0;
        }
        QVERIFY2(whole >= MinimumTabsShown, qPrintable(QStringLiteral("%1 whole in %2").arg(whole).arg(shownTabs.width())));
        const int tabCount = window->framework()->getDocuments().size();
        QTRY_VERIFY2(tabsShownInPart(tabCount).isEmpty(), qPrintable(tabsShownInPart(tabCount).join(QLatin1String(", "))));
        const int frontTab = header->property("currentDocument").toInt();
        const QRect frontRect = E2E::windowRect(E2E::item(QStringLiteral("headerDocument%1").arg(frontTab)));
        QVERIFY2(shownTabs.adjusted(-1, 0, 1, 0).contains(frontRect),
                 qPrintable(QStringLiteral("tab %1 at %2..%3 of %4..%5").arg(frontTab).arg(frontRect.left())
                                .arg(frontRect.right()).arg(shownTabs.left()).arg(shownTabs.right())));
        // The wheel and the arrows run along the strip by whole tabs.
        const double atEnd = strip->property("contentX").toDouble();
        E2E::real::wheel(shownTabs.center(), 1);
        QTRY_VERIFY(strip->property("contentX").toDouble() < atEnd);
        QTRY_VERIFY2(tabsShownInPart(tabCount).isEmpty(), qPrintable(tabsShownInPart(tabCount).join(QLatin1String(", "))));
        QVERIFY(E2E::real::click(QStringLiteral("headerDocumentsBack")));
        QTRY_VERIFY2(tabsShownInPart(tabCount).isEmpty(), qPrintable(tabsShownInPart(tabCount).join(QLatin1String(", "))));
        E2E::shot(QStringLiteral("24b-many-tabs-scrolled"));
        // Forward again to the front tab, whose long name is shortened.
        // At the strip's end the arrow may go grey before the strip has made its last tabs.
        QQuickItem *forwardArrow = E2E::item(QStringLiteral("headerDocumentsForward"));
        QVERIFY(forwardArrow);
        const auto frontShown = [&shownTabs, frontTab] {
            return shownTabs.adjusted(-1, 0, 1, 0).contains(
                E2E::windowRect(E2E::item(QStringLiteral("headerDocument%1").arg(frontTab))));
        };
        for (int i = 0; i < tabCount && !frontShown(); ++i) {
            QTRY_VERIFY(frontShown() || forwardArrow->isEnabled());
            if (frontShown())
                break;
            E2E::real::click(E2E::windowRect(forwardArrow).center());
            QTRY_VERIFY2(tabsShownInPart(tabCount).isEmpty(), qPrintable(tabsShownInPart(tabCount).join(QLatin1String(", "))));
        }
        // Tabs of a fractional width may round a pixel past the strip.
        const QRect forward = E2E::windowRect(E2E::item(QStringLiteral("headerDocumentsForward")));
        for (const char *name : {"headerFileMore", "headerPresent", "headerAccount", "headerSettings", "headerPhone",
                                 "headerMessages", "windowMinimize"}) {
            QQuickItem *command = E2E::item(QLatin1String(name));
            if (!command || !command->isVisible())
                continue;
            verifyWhole(QLatin1String(name));
            QVERIFY2(E2E::windowRect(command).left() > forward.right(), name);
        }

        // The pointer resting on a shortened name shows it whole.
        QQuickItem *tabs = E2E::item(QStringLiteral("headerDocuments"));
        QQuickItem *caption = nullptr;
        for (int i = names.size() - 1; i >= 0 && !caption; --i) {
            QQuickItem *candidate = E2E::item(QStringLiteral("headerDocumentCaption%1").arg(documents + i));
            if (candidate->property("shortened").toBool() && shownPart(tabs).contains(E2E::windowRect(candidate)))
                caption = candidate;
        }
        QVERIFY(caption);
        E2E::real::moveTo(E2E::windowRect(caption).center());
        QTRY_VERIFY(E2E::shownTooltip());
        QCOMPARE(E2E::shownTooltip()->mainLabel()->text(), caption->property("fullText").toString());
        E2E::shot(QStringLiteral("25-many-tabs-tip"));

        closeDocumentsBeyond(window, documents);
        QTRY_COMPARE(window->framework()->getDocuments().size(), documents);
        setMaximised(true);
    }

    // Ctrl+W on a changed document asks first; the answer leaves the page where it was: Cancel
    // keeps the document in front as it stood, Don't save shows the other document as it was
    // left, at 100 % and fitted alike.
    void ctrlWQuestionLeavesThePagesInPlace_data()
    {
        QTest::addColumn<int>("zoomKey");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("smallest");
        QTest::newRow("100 %, cancel") << int(Qt::Key_1) << QByteArray("cancelButton") << false;
        QTest::newRow("fit, cancel") << int(Qt::Key_0) << QByteArray("cancelButton") << false;
        QTest::newRow("100 %, don't save") << int(Qt::Key_1) << QByteArray("secondaryButton") << false;
        QTest::newRow("fit, don't save") << int(Qt::Key_0) << QByteArray("secondaryButton") << false;
        QTest::newRow("smallest, 100 %, cancel") << int(Qt::Key_1) << QByteArray("cancelButton") << true;
        QTest::newRow("smallest, fit, don't save") << int(Qt::Key_0) << QByteArray("secondaryButton") << true;
    }

    void ctrlWQuestionLeavesThePagesInPlace()
    {
        QFETCH(int, zoomKey);
        QFETCH(QByteArray, answer);
        QFETCH(bool, smallest);
        CVDMainWindow *window = E2E::window();
        setMaximised(!smallest);
        if (smallest && window->size() != window->minimumSize()) {
            const QSize before = window->size();
            const QPoint corner(before.width() - 2, before.height() - 2);
            const QSize least = window->minimumSize();
            E2E::real::drag(corner, corner - QPoint(before.width() - least.width(), before.height() - least.height()));
            QTRY_COMPARE(window->size(), least);
            settle();
        }
        // The page's top left corner in the window and the zoom, as a person sees them.
        const auto pagePlace = [window] {
            CVDGraphicsView *view = window->getCurrentCanvasView();
            IVdPage *page = window->GetCurrentPage();
            if (!view || !page)
                return QRect();
            const QPoint corner = view->mapTo(window, view->mapFromScene(page->getPageRect().topLeft()));
            const QPoint far = view->mapTo(window, view->mapFromScene(page->getPageRect().bottomRight()));
            return QRect(corner, far);
        };
        // Larger than the view at 100 %: the view scrolls, and a jump would show.
        const auto newDocument = [window] {
            const int count = window->framework()->getDocuments().size();
            window->setDocInfo({{"docWidth", 2400}, {"docHeight", 1600}, {"docRatio", 72}, {"docBgColor", "white"}});
            window->switchToHomePage();
            return E2E::waitForItem(QStringLiteral("homeNewCanvas")) && E2E::real::click(QStringLiteral("homeNewCanvas"))
                && QTest::qWaitFor([window, count] {
                       return window->framework()->getDocuments().size() == count + 1 && window->getCurrentCanvasView()
                           && window->getCurrentCanvasView()->isVisible();
                   });
        };
        QVERIFY(newDocument());
        IDocument *other = window->framework()->getCurrentDocument();
        E2E::real::key(zoomKey, Qt::ControlModifier);
        settle();
        E2E::shot(QStringLiteral("26-other-document"));
        const QRect otherPlace = pagePlace();
        QVERIFY(newDocument());
        IDocument *changed = window->framework()->getCurrentDocument();
        QVERIFY(changed != other);
        E2E::real::key(zoomKey, Qt::ControlModifier);
        // A person's stroke changes it.
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        const QRect place = pagePlace();
        E2E::real::drag(place.center() - QPoint(60, 0), place.center() + QPoint(60, 30));
        QTRY_VERIFY(changed->isModified());
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        E2E::shot(QStringLiteral("26-changed-document"));
        const QRect before = pagePlace();
        const float zoom = window->getViewScaleValue();

        {
            BoxAnswerer answering(answer.constData());
            E2E::real::key(Qt::Key_W, Qt::ControlModifier);
            QTRY_COMPARE(answering.shown, 1);
            QTRY_VERIFY(!QApplication::activeModalWidget());
        }
        const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-z0-9]+"), "-");
        if (answer == "cancelButton") {
            QCOMPARE(window->framework()->getCurrentDocument(), changed);
            E2E::shot(QStringLiteral("27-after-the-question-") + row);
            QCOMPARE(window->getViewScaleValue(), zoom);
            QCOMPARE(pagePlace(), before);
            changed->setModified(false);
            window->closeDocument(window->framework()->getDocuments().indexOf(changed), false);
        } else {
            QTRY_COMPARE(window->framework()->getCurrentDocument(), other);
            E2E::shot(QStringLiteral("27-after-the-question-") + row);
            QTRY_COMPARE(pagePlace(), otherPlace);
        }
        QTRY_COMPARE(window->framework()->getCurrentDocument(), other);
        other->setModified(false);
        window->closeDocument(window->framework()->getDocuments().indexOf(other), false);
        setMaximised(true);
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestWindowShellE2E; });
}

#include "tst_window.moc"
