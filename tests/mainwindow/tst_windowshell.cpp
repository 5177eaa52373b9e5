// The frameless window's shell: the resize border, maximise and restore, screen
// changes, the close sequence, the layout of the floating dialogs, the zoom steps and
// the window's own mouse handling.
#include "MainWindowFixture.h"

#include "CMultiPageController.h"
#include "CPadController.h"
#include "CShapeToolController.h"
#include "CStartUpThread.h"
#include "CUserRecordManage.h"
#include "CVDGraphicsView.h"
#include "CanvasCursor.h"
#include "DialogPages.h"
#include "CVDMainWindow_p.h"
#include "IDocument.h"
#include "IFramework.h"
#include "MainWindowPanelHost.h"
#include "PanelItemHost.h"
#include "StartUp.h"
#include "ZoomTable.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <QPointer>

#include <functional>

namespace {

// These names are keys of the window's dialog map, so the product page must be spelled exactly as
// the layout code looks it up. The other page stands for a dialog with no special treatment.
const QString ProductDetailsPage = QStringLiteral("./pad/community/VdProductDetailsPage.qml");
const QString OtherPage = QStringLiteral("VdOtherDialog.qml");
// Covers x 100 to 599 and y 80 to 479. QRect's right and bottom are the last pixels inside, which
// is why the expected values below add 1 to them.
const QRect Normal(100, 80, 500, 400);
// Well under the normal size, so that border drags have room to shrink the window before they hit
// the limit.
const QSize SmallMinimum(300, 200);

// The offscreen platform cannot pass a minimum size on.
void setMinimum(QWidget *window, const QSize &size)
{
    // An announced message that never arrives fails the test, so this helper is for calls that
    // really change the minimum size.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
    window->setMinimumSize(size);
}

} // namespace

// Replaces the window's ways out to menus, the partner view and the save question with records and
// a scripted answer. The tests can then run without a user and see what was asked for.
class ShellWindow : public InspectableWindow
{
public:
    QStringList shapeMenus;
    int partnerPlacements = 0;
    // Decides what the save question returns, with true letting the close go on. It receives the
    // document in question, so a test can also look at the window in the middle of a close.
    std::function<bool(IDocument *)> closeAnswer = [](IDocument *) { return true; };

    void showMoreSelection(const QString &tooltype) override { shapeMenus << tooltype; }

protected:
    void upHomeOrrerySystem() override { ++partnerPlacements; }
    // Answers before returning, so whatever closeAnswer does happens while the close is still
    // under way.
    void confirmCloseDocument(IDocument *document, std::function<void(bool)> answer) override
    {
        answer(closeAnswer(document));
    }
};

// All tests share one window, which is costly to build. Each test therefore sets the state it
// depends on and puts back what it changed, and the two close tests have to run last because the
// window is no longer usable afterwards.
class TestWindowShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<BasicWindowSession<ShellWindow>> m_session;
    ShellWindow *window() const { return m_session->window.get(); }
    QWindow *handle() const { return window()->windowHandle(); }

    // A normal (not maximised) window at a known place and size.
    void placeNormally(const QRect &geometry = Normal)
    {
        // Writes the private state directly, because a test before may have left the window
        // maximised or in a drag. Region 8 means that the cursor is on no border.
        window()->d->m_isMaximized = false;
        window()->d->m_mousePressed = false;
        window()->d->m_resizeRegion = 8;
        window()->setGeometry(geometry);
        // The new geometry can take effect through later events, so it is waited for and not read
        // at once.
        QTRY_COMPARE(window()->geometry(), geometry);
    }

    // The window has no frame, so its geometry starts at the same point as its own coordinates.
    QPoint local(const QPoint &global) const { return global - window()->geometry().topLeft(); }

    // A drag with real mouse events through the window, from and to global points.
    void dragGlobal(const QPoint &from, const QPoint &to, bool release = true)
    {
        // The move has to come before the press: it is the hovering cursor that sets the resize
        // region, and the press then acts on that region.
        QTest::mouseMove(handle(), local(from));
        QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, local(from));
        QTest::mouseMove(handle(), local(to));
        // Without the release the caller sees the state in mid-drag and has to release the button
        // itself. The local point is worked out anew here, since the window may have moved under
        // the cursor.
        if (release)
            QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, local(to));
    }

    // Puts a plain coloured widget into the dialog map in place of a real QML dialog. It is a
    // child of the window, and the colour lets a test find it in a picture of the window.
    QWidget *hostedDummy(const QString &name, const QRect &geometry, const QColor &colour = Qt::red)
    {
        auto *dialog = new QWidget(window());
        dialog->setAutoFillBackground(true);
        QPalette palette = dialog->palette();
        palette.setColor(QPalette::Window, colour);
        dialog->setPalette(palette);
        dialog->setGeometry(geometry);
        window()->d->m_dialogMap.insert(name, dialog);
        return dialog;
    }

    // Takes the entry out of the map before deleting, so that the layout code cannot meet a
    // dangling pointer.
    void removeDummy(const QString &name) { delete window()->d->m_dialogMap.take(name); }

private slots:
    void initTestCase()
    {
        // Folders and QML types have to be ready before the session builds a window that loads its
        // panels from them.
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<ShellWindow>>(true);
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        // As start-up does: the window filters the whole application's events.
        qApp->installEventFilter(window());
        // Room to resize on the offscreen screen.
        setMinimum(window(), SmallMinimum);
    }

    void cleanupTestCase()
    {
        // Taken off before the window is destroyed, so that events sent during the teardown no
        // longer pass through it.
        qApp->removeEventFilter(window());
        m_session.reset();
    }

    // ---- Shell ------------------------------------------------------------------------

    void resizeRegions_data()
    {
        // A negative offset counts back from the last pixel: -5, -5 is the point 594, 474. The
        // border is the strip up to offset 5, so 5, 5 still belongs to the corner, 6, 5 to the top
        // edge alone and 6, 6 to nothing.
        QTest::addColumn<QPoint>("offset"); // from the top-left corner, or negative from the bottom-right
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<int>("region");
        QTest::addColumn<int>("cursor"); // the override cursor, -1 for none
        QTest::newRow("bottom-right") << QPoint(-5, -5) << false << 6 << int(Qt::SizeFDiagCursor);
        QTest::newRow("middle of the left edge") << QPoint(0, Normal.height() / 2) << false << 2
                                                 << int(Qt::SizeHorCursor);
        QTest::newRow("corner pixel of top-left") << QPoint(5, 5) << false << 4 << int(Qt::SizeFDiagCursor);
        QTest::newRow("top, one past the corner") << QPoint(6, 5) << false << 0 << int(Qt::SizeVerCursor);
        QTest::newRow("inside") << QPoint(6, 6) << false << 8 << -1;
        // The same point in a normal window would be the top-left corner.
        QTest::newRow("maximised has no border") << QPoint(0, 0) << true << 8 << -1;
    }

    void resizeRegions()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, maximised);
        QFETCH(int, region);
        QFETCH(int, cursor);
        placeNormally();
        window()->d->m_isMaximized = maximised;
        const QRect g = window()->geometry();
        const QPoint global = offset.x() < 0 ? g.bottomRight() + offset : g.topLeft() + offset;
        // Called directly and without mouse events, so a row tests the calculation and the cursor
        // alone.
        window()->updateResizeRegion(global);
        QCOMPARE(window()->d->m_resizeRegion, region);
        QCOMPARE(QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1, cursor);
        // Override cursors form a stack. One left over would show up in the next row, where -1 may
        // be expected.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        window()->d->m_isMaximized = false;
        window()->d->m_resizeRegion = 8;
    }

    void borderDragsStopAtTheLimits_data()
    {
        QTest::addColumn<QPoint>("start"); // offset from the top-left
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        const int minH = SmallMinimum.height();
        const CVDAppSetting *setting = CVDAppSetting::GetInstance();
        // The bottom edge stays at 480, so with the minimum height of 200 the top edge stops at
        // 280.
        QTest::newRow("top beyond the minimum height")
            << QPoint(250, 2) << QPoint(0, 1000)
            << QRect(Normal.left(), Normal.bottom() + 1 - minH, Normal.width(), minH);
        // The height is limited by the desktop's full height and not by the room below the window,
        // so the window may reach past the bottom of the screen.
        QTest::newRow("bottom up to the desktop height")
            << QPoint(250, Normal.height() - 2) << QPoint(0, 5000)
            << QRect(Normal.topLeft(), QSize(Normal.width(), setting->getScreenHeight()));
        // The right edge stays at 600; with a minimum width of 300 the left edge stops at 300,
        // although the cursor goes on to 1102.
        QTest::newRow("left beyond the minimum width, right edge fixed")
            << QPoint(2, 200) << QPoint(1000, 0)
            << QRect(Normal.right() + 1 - SmallMinimum.width(), Normal.top(), SmallMinimum.width(), Normal.height());
        // Each direction is limited by itself: the width would become -500 and stops at 300, while
        // the height follows the cursor to 430.
        QTest::newRow("bottom-right corner clamps both edges")
            << QPoint(Normal.width() - 2, Normal.height() - 2) << QPoint(-1000, 30)
            << QRect(Normal.topLeft(), QSize(SmallMinimum.width(), Normal.height() + 30));
    }

    void borderDragsStopAtTheLimits()
    {
        QFETCH(QPoint, start);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        placeNormally();
        const QPoint from = Normal.topLeft() + start;
        dragGlobal(from, from + delta);
        QTRY_COMPARE(window()->geometry(), expected);
        // A drag that ends at a limit must still be finished by its release.
        QVERIFY(!window()->d->m_mousePressed);
    }

    // Most of the desktop, centred; never below the minimum, which stays small.
    void firstRestoreCentresMostOfTheDesktop()
    {
        // The flags are set by hand to the state of a window that was maximised from the start and
        // has no earlier geometry to return to.
        window()->d->m_isMaximized = true;
        window()->d->m_restoreCentered = true;
        QSignalSpy maximisedChanged(window(), &CVDMainWindow::updateIsBeMaximizedChanged);
        // This call works as a switch: it restores a maximised window and maximises a normal one,
        // which the second half of the test uses.
        window()->normalWindow();
        const QRect screen = window()->screen()->geometry();
        const QSize size = window()->firstRestoreSize();
        QVERIFY(size.width() >= SmallMinimum.width() && size.height() >= SmallMinimum.height());
        // The centred rectangle is cut to the screen because the minimum size may be larger than
        // the screen.
        QCOMPARE(window()->geometry(),
                 QRect(screen.x() + (screen.width() - size.width()) / 2,
                       screen.y() + (screen.height() - size.height()) / 2, size.width(), size.height())
                     & screen);
        // Centring is meant for one restore only; with the flag still set the later restore would
        // ignore the kept geometry.
        QVERIFY(!window()->d->m_restoreCentered);
        QCOMPARE(maximisedChanged.count(), 1);

        // Maximising keeps that geometry for the next restore.
        const QRect restored = window()->geometry();
        window()->normalWindow();
        QVERIFY(window()->d->m_isMaximized);
        QTRY_COMPARE(window()->geometry(), window()->screen()->availableGeometry());
        window()->normalWindow();
        QCOMPARE(window()->geometry(), restored);
    }

    void screenSizeChangeRefitsTheWindow()
    {
        // The slot raises the minimum size, which draws the platform's warning once.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
        placeNormally();
        window()->slotScreenSizeChanged(QSize(1600, 900), QSize(1920, 1080));
        QCOMPARE(window()->minimumSize(), QSize(853, 640));
        // The window takes the first size passed, at the screen's origin, and counts as maximised
        // although it was normal before.
        QCOMPARE(window()->geometry(), QRect(0, 0, 1600, 900));
        QVERIFY(window()->d->m_isMaximized);
        QRect viewRect;
        QSize viewSize;
        // Fills both output arguments for the given window rectangle. The canvas must already lie
        // where this calculation puts it.
        window()->getGraphicsViewGeometry(viewRect, viewSize, QRect(0, 0, 1600, 900));
        QCOMPARE(window()->getCurrentCanvasView()->geometry(), viewRect);
        // With the raised minimum left in place, the next placeNormally could not reach 500 by
        // 400.
        setMinimum(window(), SmallMinimum);
    }

    void screenChangesRefitOnlyAMaximisedWindow()
    {
        placeNormally();
        // Both handlers are called with a null screen, so they must decide from the window's own
        // state and not from the argument.
        window()->onScreenRemoved(nullptr);
        QCOMPARE(window()->geometry(), Normal);
        // Only the flag changes and the window still has its normal geometry, so the comparison
        // below shows that the handler itself did the refit.
        window()->d->m_isMaximized = true;
        window()->onScreenAdded(nullptr);
        QVERIFY(window()->d->m_isMaximized);
        QTRY_COMPARE(window()->geometry(), window()->screen()->availableGeometry());
    }

    // The border the cursor was on when the window maximised must not turn later presses
    // into resizes.
    void maximisingForgetsTheBorder()
    {
        placeNormally();
        const QPoint edge = Normal.topLeft() + QPoint(2, 200);
        // Hovering is enough to set the region to 2, the left edge; no button is pressed.
        QTest::mouseMove(handle(), local(edge));
        QCOMPARE(window()->d->m_resizeRegion, 2);
        window()->normalWindow();
        QVERIFY(window()->d->m_isMaximized);
        QCOMPARE(window()->d->m_resizeRegion, 8);
        QTRY_COMPARE(window()->geometry(), window()->screen()->availableGeometry());
        const QRect maximised = window()->geometry();
        // The press is at the old distance from the left edge. With region 2 remembered, the move
        // to 40 would pull that edge inwards by 38 pixels.
        QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 200));
        QTest::mouseMove(handle(), QPoint(40, 200));
        QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 200));
        QCOMPARE(window()->geometry(), maximised);
        window()->d->m_isMaximized = false;
    }

    void deactivationTurnsTheZoomOutLoupeBack()
    {
        window()->d->m_loupeMode = 2;
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(window(), &deactivate);
        // Sent twice because 2 may fall back to 1 but 1 must not go on to 0. An unused loupe at 0
        // has to stay at 0 as well.
        QApplication::sendEvent(window(), &deactivate);
        QCOMPARE(window()->d->m_loupeMode, 1);
        window()->d->m_loupeMode = 0;
        QApplication::sendEvent(window(), &deactivate);
        QCOMPARE(window()->d->m_loupeMode, 0);
    }

    // ---- Layout -----------------------------------------------------------------------

    void resizePlacesTheFollowingDialogs()
    {
        QWidget *page = hostedDummy(ProductDetailsPage, QRect(0, 0, 200, 50));
        // A size other than the normal one makes sure that a resize really happens. The page
        // begins at 200 by 50 and must end up filling the window, in the window's own coordinates.
        placeNormally(QRect(50, 50, 700, 500));
        QCOMPARE(page->geometry(), QRect(0, 0, 700, 500));
        removeDummy(ProductDetailsPage);
    }

    void homePageResizeAsksForThePartnerViewOnlyOnline_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("placements");
        QTest::newRow("offline") << false << 0;
        QTest::newRow("online") << true << 1;
    }

    void homePageResizeAsksForThePartnerViewOnlyOnline()
    {
        QFETCH(bool, online);
        QFETCH(int, placements);
        placeNormally();
        window()->d->m_pageIndex = 0;
        window()->setOnlineQuery([online] { return online; });
        // Set back after placeNormally, whose own resize may have asked for a placement too.
        window()->partnerPlacements = 0;
        window()->resize(Normal.width() + 10, Normal.height());
        // Waiting for the new width makes sure the resize has been handled before the calls are
        // counted.
        QTRY_COMPARE(window()->width(), Normal.width() + 10);
        QCOMPARE(window()->partnerPlacements, placements);
        // The query outlives the test in the shared window, so it is emptied again for the tests
        // that follow.
        window()->setOnlineQuery({});
    }

    void windowShotLeavesOutFloatingDialogs()
    {
        placeNormally();
        // The squares cover x 10 to 49 and x 60 to 99, both with y 60 to 99, so the points 30, 80
        // and 80, 80 lie well inside them. Of the two, just the progress page belongs in the
        // picture.
        QWidget *other = hostedDummy(OtherPage, QRect(10, 60, 40, 40), Qt::red);
        QWidget *progress = hostedDummy(ProgressPage, QRect(60, 60, 40, 40), Qt::green);
        other->show();
        progress->show();
        // The picture is cached, and one taken by an earlier test would not show these squares.
        window()->clearMainWindowShot();
        const QImage shot = window()->getMainWindowShot();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.pixelColor(30, 80) != QColor(Qt::red));
        QCOMPARE(shot.pixelColor(80, 80), QColor(Qt::green));
        QVERIFY(other->isVisible());

        progress->hide();
        // An equal cache key means the very same image came back, although the progress page has
        // been hidden in the meantime. A new picture is taken only after a clear.
        QCOMPARE(window()->getMainWindowShot().cacheKey(), shot.cacheKey());
        window()->clearMainWindowShot();
        QVERIFY(window()->getMainWindowShot().pixelColor(80, 80) != QColor(Qt::green));
        // Drops the cached picture so that it does not outlive the dialogs it was taken with.
        window()->clearMainWindowShot();
        removeDummy(OtherPage);
        removeDummy(ProgressPage);
    }

    void inputRectAnswersByTheRectangle_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        // The rectangle starts at 10, 20 and measures 30 by 40, so it ends at x 40 and y 60. The
        // two points outside miss it by 0.1 and 0.5, which whole-number coordinates would hide.
        QTest::newRow("inside") << QPointF(15.5, 25) << true;
        QTest::newRow("left of it") << QPointF(9.9, 25) << false;
        QTest::newRow("below it") << QPointF(15, 60.5) << false;
    }

    void inputRectAnswersByTheRectangle()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        QCOMPARE(window()->initInputRect(10, 20, 30, 40, 7), QRectF(10, 20, 30, 40));
        QCOMPARE(window()->d->m_floatSliderValue, 7);
        // The question is answered from the rectangle that initInputRect stored, so that call has
        // to come first.
        QCOMPARE(window()->posInInputRect(point.x(), point.y()), inside);
    }

    void panelSwitchFollowsTheProgramTab()
    {
        // Changing the tab id by hand is enough, since the answer is worked out from it at the
        // time of the call.
        window()->d->m_rightPanelCurTabId = QStringLiteral("programObject");
        QVERIFY(window()->panelSwitchMinMax());
        QVERIFY(window()->extendVPPanel());
        window()->d->m_rightPanelCurTabId = QStringLiteral("layers");
        QVERIFY(!window()->panelSwitchMinMax());
    }

    // ---- Zoom and cursor --------------------------------------------------------------

    void zoomStepTargets_data()
    {
        // The columns are float like the table, so that the comparisons do not fail on a rounding
        // between float and double.
        QTest::addColumn<float>("scale");
        QTest::addColumn<float>("in");
        QTest::addColumn<float>("out");
        QTest::newRow("between 0.6 and 0.8") << 0.7f << 0.8f << 0.6f;
        // A scale that is itself in the table moves to its neighbour in either direction and does
        // not stay where it is.
        QTest::newRow("exactly 3") << 3.0f << 5.0f << 2.0f;
        QTest::newRow("between 128 and 200") << 150.0f << 200.0f << 128.0f;
        QTest::newRow("exactly 1") << 1.0f << 2.0f << 0.8f;
        QTest::newRow("between 1 and 2") << 1.5f << 2.0f << 1.0f;
        QTest::newRow("between 0.25 and 0.5") << 0.3f << 0.5f << 0.25f;
        QTest::newRow("top of the table") << 200.0f << 200.0f << 128.0f;
        // Anything above the table is treated like its top entry: zooming out goes to 128 and not
        // merely back to 200.
        QTest::newRow("beyond the top") << 500.0f << 200.0f << 128.0f;
        QTest::newRow("bottom of the table") << 0.01f << 0.025f << 0.01f;
    }

    void zoomStepTargets()
    {
        QFETCH(float, scale);
        QFETCH(float, in);
        QFETCH(float, out);
        // stepTarget gives an index into the table; the rates are compared so that the rows can be
        // read without knowing the table's order.
        QCOMPARE(ZoomTable::Rates[ZoomTable::stepTarget(scale, true)], in);
        QCOMPARE(ZoomTable::Rates[ZoomTable::stepTarget(scale, false)], out);
    }

    void zoomMenuListsFitModesThenTheTable()
    {
        const QVariantList model = window()->getZoomModel();
        // Three fit modes with negative indexes and 19 table entries from 18 down to 0 make 22.
        QCOMPARE(model.size(), 22);
        QList<int> indexes;
        for (const QVariant &entry : model)
            indexes << entry.toMap().value(QStringLiteral("zoomIndex")).toInt();
        QCOMPARE(indexes.mid(0, 4), (QList<int>{-20, -19, -18, 18}));
        QCOMPARE(indexes.last(), 0);
        // Looks a row up by its zoom index and not by its place in the menu. The index must be in
        // the list, because a failed search would give position -1.
        const auto textOf = [&](int zoomIndex) {
            return model.at(indexes.indexOf(zoomIndex)).toMap().value(QStringLiteral("zoomText")).toString();
        };
        QVERIFY(textOf(-20).endsWith(QLatin1String("(Ctrl+0)")));
        QCOMPARE(textOf(12), QStringLiteral("500.0%"));
        // The text is the rate times 100 with one decimal, so 200 becomes 20000.0% and 0.01
        // becomes 1.0%.
        QCOMPARE(textOf(18), QStringLiteral("20000.0%"));
        QCOMPARE(textOf(0), QStringLiteral("1.0%"));
        float min = 0;
        float max = 0;
        window()->getZoomRange(min, max);
        QCOMPARE(min, 0.01f);
        QCOMPARE(max, 200.0f);
    }

    void canvasCursorOverHandles_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("angle");
        // Full turns are taken off the rotation: 725 - 720 leaves 5, and 370 - 360 leaves 10 in
        // the next row.
        QTest::newRow("resize corner, 725 degrees") << 20 << 725.0 << false << false << "SizeFDiagCursor" << 5;
        QTest::newRow("resize corner, 370 degrees") << 26 << 370.0 << false << false << "SizeBDiagCursor" << 10;
        // The rotation handle has a picture of its own that does not turn with the shape, so the
        // angle is 0 in spite of the 725 degrees.
        QTest::newRow("rotation handle") << 2 << 725.0 << false << false << "rotate" << 0;
        QTest::newRow("top edge") << 22 << 0.0 << false << false << "SizeVerCursor" << 0;
        // Stretching swaps the two edge cursors: the top edge gets the horizontal one and the side
        // edge the vertical one. The angle is still passed on.
        QTest::newRow("top edge, stretching") << 22 << 0.0 << true << false << "SizeHorCursor" << 0;
        QTest::newRow("side edge, stretching") << 25 << 90.0 << true << false << "SizeVerCursor" << 90;
        QTest::newRow("selection") << 40 << 30.0 << false << false << "move_selection" << 0;
        QTest::newRow("body while editing") << 0 << 30.0 << false << true << "moveshape" << 0;
        QTest::newRow("body otherwise") << 0 << 30.0 << false << false << "" << 0;
        // Without a handle there is no cursor name even while editing, unlike handle 0, where
        // editing makes the difference.
        QTest::newRow("no handle") << -1 << 0.0 << false << true << "" << 0;
    }

    void canvasCursorOverHandles()
    {
        QFETCH(int, handle);
        QFETCH(double, rotation);
        QFETCH(bool, stretch);
        QFETCH(bool, editing);
        QFETCH(QString, name);
        QFETCH(int, angle);
        const CanvasCursor cursor = canvasCursorForHandle(handle, rotation, stretch, editing);
        QCOMPARE(cursor.name, name);
        QCOMPARE(cursor.angle, angle);
    }

    void viewQueriesWithoutAView()
    {
        CVDGraphicsView *view = window()->d->m_graphicsView;
        // Only the pointer is taken away and the view stays alive. It has to be put back at the
        // end, since the later tests work with the canvas.
        window()->d->m_graphicsView = nullptr;
        QCOMPARE(window()->getCurrentFocusSceneLeftTopPoint(), QPoint(0, 0));
        QVERIFY(window()->getCurrentFocusSceneMatrix4x4().isIdentity());
        window()->zoomStep(true); // nothing to zoom
        window()->d->m_graphicsView = view;
    }

    // ---- Mouse ------------------------------------------------------------------------

    void pressBelowTheBandStartsNoDrag()
    {
        placeNormally();
        // In the home page's empty right margin: a press on a recent-projects tile would open it.
        const QPoint inside = Normal.topLeft() + QPoint(Normal.width() - 20, 200);
        QTest::mouseMove(handle(), local(inside));
        QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, local(inside));
        // The press is 200 pixels down, below the title band and away from the border, so neither
        // a move nor a resize may begin.
        QVERIFY(!window()->d->m_mousePressed);
        QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, local(inside));
        QCOMPARE(window()->geometry(), Normal);
    }

    void maximisedWindowLeavesOnlyAfterThreePixels_data()
    {
        QTest::addColumn<int>("drag");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("2 pixels") << 2 << true;
        QTest::newRow("3 pixels") << 3 << false;
    }

    void maximisedWindowLeavesOnlyAfterThreePixels()
    {
        QFETCH(int, drag);
        QFETCH(bool, maximised);
        placeNormally();
        // Only the flag says maximised; the geometry stays normal, so the global points built from
        // it still hit the title band.
        window()->d->m_isMaximized = true;
        const QPoint band = Normal.topLeft() + QPoint(250, 10);
        // The button stays down, because the window has to leave the maximised state during the
        // drag and not at the release.
        dragGlobal(band, band + QPoint(0, drag), false);
        QCOMPARE(window()->d->m_isMaximized, maximised);
        QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, local(band + QPoint(0, drag)));
        window()->d->m_isMaximized = false;
    }

    void droppingAtTheTopEdgeMaximises()
    {
        placeNormally();
        // Starts from false so that the true found after the drop can only come from the drop.
        window()->d->m_restoreCentered = false;
        const QPoint band = Normal.topLeft() + QPoint(250, 10);
        const QPoint top(band.x() + 20, 0);
        // The desktop outline shows while the cursor is at the top edge.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        dragGlobal(band, top, false);
        // The window follows the cursor by 20, -90, from 100, 80 to 120, -10; it is not yet
        // maximised while the button is down.
        QCOMPARE(window()->geometry().topLeft(), Normal.topLeft() + (top - band));
        QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, local(top));
        QVERIFY(window()->d->m_isMaximized);
        QVERIFY(window()->d->m_restoreCentered);
        QTRY_COMPARE(window()->geometry(), window()->screen()->availableGeometry());
        window()->d->m_restoreCentered = false;
    }

    void rightReleaseOnAShapeButtonAsksForItsMenu()
    {
        placeNormally();
        QQuickWidget *bar = window()->d->m_quickDialogMap.value(DialogPages::LeftToolBar);
        QVERIFY(bar && bar->rootObject());
        QQuickItem *lasso = nullptr;
        // A std::function is used so that the search can call itself. It walks the visual
        // children, because a QML item need not be a QObject child of the item it is drawn in.
        std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
            if (item->objectName() == QLatin1String("tool_lasso"))
                return item;
            for (QQuickItem *child : item->childItems())
                if (QQuickItem *found = find(child))
                    return found;
            return nullptr;
        };
        lasso = find(bar->rootObject());
        QVERIFY(lasso);
        const QPointF centre = lasso->mapToScene(QPointF(lasso->width() / 2, lasso->height() / 2));
        // The item's centre is in the tool bar's coordinates. It goes through global ones, since
        // the click is sent to the window and the window must find the button itself.
        const QPoint onLasso = window()->mapFromGlobal(bar->mapToGlobal(centre.toPoint()));
        window()->shapeMenus.clear();
        QTest::mouseClick(handle(), Qt::RightButton, Qt::NoModifier, onLasso);
        QCOMPARE(window()->shapeMenus, QStringList{QStringLiteral("LASSO")});
        window()->shapeMenus.clear();
        // 400 pixels further right the click is off the tool bar, so the same button must ask for
        // nothing.
        QTest::mouseClick(handle(), Qt::RightButton, Qt::NoModifier, onLasso + QPoint(400, 0));
        QVERIFY(window()->shapeMenus.isEmpty());
    }

    void focusBlurDialogSwallowsPressesOutsideTheWindow()
    {
        placeNormally();
        struct Counter : QWidget {
            int presses = 0;
            void mousePressEvent(QMouseEvent *) override { ++presses; }
        } outside;
        // A separate top-level widget 50 pixels to the right of the window. Its presses still pass
        // through the window, which filters the events of the whole application.
        outside.setGeometry(Normal.right() + 50, Normal.top(), 60, 60);
        outside.show();
        QVERIFY(QTest::qWaitForWindowExposed(&outside));
        window()->d->m_focusBlurOpen = true;
        QTest::mouseClick(&outside, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(outside.presses, 0);
        // The same click must arrive now, which shows that the flag held it back and not the
        // widget's position.
        window()->d->m_focusBlurOpen = false;
        QTest::mouseClick(&outside, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(outside.presses, 1);
    }

    void minimiseAndRestoreKeepTheGeometry()
    {
        placeNormally();
        window()->setWindowState(Qt::WindowMinimized);
        // A size set while the window is minimised must not be taken for the one to return to.
        window()->setGeometry(QRect(0, 0, 320, 240));
        window()->setWindowState(Qt::WindowNoState);
        QTRY_COMPARE(window()->geometry(), Normal);
    }

    // ---- Close sequence (last: it ends the window's session with the framework) --------

    void cancelledCloseKeepsEverything()
    {
        IFramework *framework = GetFramework();
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        IDocument *first = framework->getCurrentDocument();
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        IDocument *second = framework->getCurrentDocument();
        QVERIFY(first && second && first != second);
        // The second document is the current one but the changed one is the first, so the close
        // has to bring another document into view for its question.
        first->setModified(true);

        bool secondCloseAccepted = true;
        int questions = 0;
        IDocument *asked = nullptr;
        IDocument *inView = nullptr;
        // Runs in the middle of the close. It refers to locals of this test and stays in the
        // shared window afterwards, so it has to be replaced before the window is closed again, as
        // the next test does.
        window()->closeAnswer = [&](IDocument *document) {
            ++questions;
            asked = document;
            inView = window()->getCurrentCanvasView()->getDocument();
            QCloseEvent again;
            // A second close request while the question is still open must be refused and must not
            // ask again, which is why one question is expected.
            QApplication::sendEvent(window(), &again);
            secondCloseAccepted = again.isAccepted();
            return false;
        };
        QVERIFY(!window()->close());
        QCOMPARE(questions, 1);
        QCOMPARE(asked, first);
        QCOMPARE(inView, first);
        QVERIFY(!secondCloseAccepted);
        QVERIFY(window()->isVisible());
        // After the refusal the document that was current before the close is back in the
        // framework as well as in the canvas.
        QCOMPARE(framework->getCurrentDocument(), second);
        QCOMPARE(window()->getCurrentCanvasView()->getDocument(), second);
        // The flag and the registrations are undone or left alone on a refusal, because the window
        // goes on working and its panels still need their host.
        QVERIFY(!g_mainWindowClosing);
        QCOMPARE(framework->getNotify(), static_cast<IFrameworkNotify *>(window()));
        QVERIFY(PanelItemHost::get());
        QCOMPARE(PanelItemHost::get(), MainWindowPanelHost::of(window()));
    }

    void completedCloseSavesTheRecordAndUnregisters()
    {
        // Taken before the close, because the window has no record manager afterwards.
        const QString recordPath = window()->userRecordManage()->userRecordFilePath();
        // With the old file gone, whatever is read at the end was written by this close.
        QFile::remove(recordPath);
        window()->setUserOperRecord({{QStringLiteral("shellTest"), QVariantMap{{QStringLiteral("closed"), 1}}}});
        window()->closeAnswer = [](IDocument *) { return true; };
        // The start-up thread runs from the window's construction; the close ends it.
        QPointer<CStartUpThread> startUp = window()->d->m_startUpThread;
        QVERIFY(startUp);
        // The panels act on the window until it has closed, and on nothing after.
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        IPanelHost *host = MainWindowPanelHost::of(window());
        QVERIFY(host);
        QCOMPARE(instance->getPadController()->host(), host);
        QCOMPARE(instance->getShapeToolController()->host(), host);
        QCOMPARE(instance->getMultiPageController()->host(), host);
        QCOMPARE(PanelItemHost::get(), host);
        // A changed document is left from the test before: the close is done again after its
        // answer.
        QVERIFY(!window()->close());
        // The first close returns false because the question interrupts it, and the repeated one
        // runs from the event loop. The host's disappearance is the sign that it is through.
        QTRY_VERIFY(!MainWindowPanelHost::of(window()));
        QVERIFY(!instance->getPadController()->host());
        QVERIFY(!instance->getShapeToolController()->host());
        QVERIFY(!instance->getMultiPageController()->host());
        QVERIFY(!PanelItemHost::get());
        QVERIFY(!startUp);
        QVERIFY(!window()->d->m_startUpThread);
        // The quick widget is deleted later and not at once, so pending deletions have to be
        // carried out before it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window()->quickWidget());
        QVERIFY(!GetFramework()->getNotify());
        // The window object itself is still held by the session, so it can be asked about its
        // parts after they are gone.
        QVERIFY(!window()->userRecordManage());
        const QVariantMap saved = CUserRecordManage::readRecordFile(recordPath);
        QCOMPARE(saved.value(QStringLiteral("shellTest")).toMap().value(QStringLiteral("closed")).toInt(), 1);
        // The flag is raised for the duration of a close and must be down again after a completed
        // one too.
        QVERIFY(!g_mainWindowClosing);
    }
};

QTEST_MAIN(TestWindowShell)
#include "tst_windowshell.moc"
