// The road from the home page to a blank page and around the editing page, in the
// running application.
#include "BoxCloser.h"
#include "E2EDriver.h"

#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDTranslator.h"

#include <QAbstractItemModel>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

namespace {

const QString LeftToolBar = QStringLiteral("./pad/toolbar/VdMeLeftToolBarDialog.qml");
const QString TopToolBar = QStringLiteral("./pad/toolbar/VdMeTopToolBarPC.qml");
// The grey expected where the canvas shows no page, as separate red, green and blue values of 47.
const QColor OffPage(47, 47, 47);
constexpr int Inset = 24;

// A page that was never opened has no entry in the map, so value() gives null and the answer is
// false, the same as for a bar that exists but is hidden.
bool hostedVisible(const QString &page)
{
    QWidget *container = E2E::window()->getQmlDialogMap().value(page);
    return container && container->isVisible();
}

// The theme keeps its colours as text, which QColor parses here. Text it cannot read gives an
// invalid colour and no error, so a mistyped key shows up as a failed pixel comparison.
QColor themeColour(const char *key)
{
    return QColor(CVDAppSetting::GetInstance()->themeColor().value(QLatin1String(key)).toString());
}

} // namespace

// The tests share one running window, and Qt Test runs them in the order they stand here. Each
// starts on the page the one before it left: home, a first canvas, its tabs and tools, a resize,
// home again, back to the canvas and home, then a second canvas with the message centre over it.
// Moving one or running it alone changes where the later ones begin.
class TestEditPage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test and after each data row, so a QML warning fails the step
    // that has just run.
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void homePageShowsFirst()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        // The view is used here before a canvas has been asked for, so it must already exist while
        // hidden. The wait allows the home page to appear first.
        QTRY_VERIFY(!E2E::window()->getCurrentCanvasView()->isVisible());
        QVERIFY(!hostedVisible(LeftToolBar));
        QVERIFY(!hostedVisible(TopToolBar));
        E2E::shot(QStringLiteral("01-home"));
    }

    void newCanvasShowsTheEditingPage()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::waitForItem(QStringLiteral("headerBar")));
        QVERIFY(E2E::waitForItem(QStringLiteral("rightPanel")));
        QVERIFY(E2E::waitForItem(QStringLiteral("leftToolBarPanel")));
        QVERIFY(E2E::waitForItem(QStringLiteral("topToolBarPanel")));
        QVERIFY(E2E::waitForItem(QStringLiteral("pageList")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        // These sizes of a new page are expected again by the Properties tab test.
        QCOMPARE(E2E::itemText(QStringLiteral("statusSize")), QStringLiteral("1280 × 720"));
        QCOMPARE(E2E::itemText(QStringLiteral("statusDpi")), QStringLiteral("300 dpi"));

        const QRect canvas = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
        QVERIFY2(E2E::waitForPixel(QStringLiteral("02-editing"), canvas.center(), Qt::white), "page centre");
        // bottomRight() of a QRect is its last pixel inside, so stepping back by Inset in both
        // directions stays on the canvas.
        QVERIFY2(E2E::waitForPixel(QStringLiteral("02-editing"), canvas.bottomRight() - QPoint(Inset, Inset), OffPage),
                 "off the page");
        // The bar lies over the canvas, composed above it.
        const QRect bar = E2E::windowRect(E2E::item(QStringLiteral("leftToolBarPanel")));
        // A point on the bar just above its lower edge. With a top of 100 and a height of 400,
        // bottom() is 499 and the row looked at is 496.
        const QPoint barPixel(bar.center().x(), bar.bottom() - 3);
        // Without this the colour check that follows would say nothing about the bar covering the
        // canvas.
        QVERIFY(canvas.contains(barPixel));
        QVERIFY2(E2E::waitForPixel(QStringLiteral("02-editing"), barPixel, themeColour("topToolBarBackgroundColor")),
                 "left tool bar over the canvas");
        // QML messages name their place as file.qml:line, so this text in the log means that a
        // page complained.
        QVERIFY(!E2E::logText().contains(QLatin1String(".qml:")));
    }

    void rightColumnTabs()
    {
        // The cast gives null when the property is absent or is not a model, which the next check
        // catches before the model is used.
        auto *layers = qobject_cast<QAbstractItemModel *>(
            E2E::window()->quickWidget()->rootContext()->contextProperty("objectListModel").value<QObject *>());
        QVERIFY(layers);
        QCOMPARE(layers->rowCount(), 0);
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QVERIFY(E2E::waitForItem(QStringLiteral("propertyWidth")));
        // Only the end is compared, so the label in front of the value may have any wording.
        QVERIFY(E2E::itemText(QStringLiteral("propertyWidth")).endsWith(QLatin1String(": 1280 px")));
        QVERIFY(E2E::itemText(QStringLiteral("propertyResolution")).endsWith(QLatin1String(": 300 dpi")));
        E2E::shot(QStringLiteral("02-properties"));
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("propertyWidth"))->isVisible());
    }

    // The rows depend on their order: the eraser row expects 15 and toolBrush because the brush
    // row before it left that action set.
    void leftBarToolsSetTheAction_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("highlighted");
        QTest::newRow("select") << "toolSelect" << 0 << "toolSelect";
        QTest::newRow("hand") << "toolHand" << 10 << "toolHand";
        QTest::newRow("brush") << "toolBrush" << 15 << "toolBrush";
        // Refused without a selected image: after the alert the recorded action comes back.
        QTest::newRow("eraser") << "toolEraser" << 15 << "toolBrush";
    }

    void leftBarToolsSetTheAction()
    {
        QFETCH(QString, tool);
        QFETCH(int, action);
        QFETCH(QString, highlighted);
        // Stands ready before the click, so the alert in the eraser row does not wait for a
        // person.
        BoxCloser boxes;
        QVERIFY(E2E::click(tool));
        QTRY_COMPARE(E2E::window()->getAction(), action);
        // The other buttons must be off as well: for the hand row toolHand is checked and the
        // remaining three are not.
        for (const char *name : {"toolSelect", "toolHand", "toolBrush", "toolEraser"}) {
            QTRY_COMPARE(E2E::item(QLatin1String(name))->property("checked").toBool(),
                         highlighted == QLatin1String(name));
        }
    }

    void canvasFollowsTheWindowSize()
    {
        CVDMainWindow *window = E2E::window();
        // The shell's minimum follows the screen; this run asks for less.
        window->setMinimumSize(QSize(800, 600));
        window->setGeometry(QRect(window->geometry().topLeft(), QSize(1600, 900)));
        // A window system may apply a new size later, so the canvas and bar are compared only once
        // the window has it.
        QTRY_COMPARE(window->size(), QSize(1600, 900));
        QQuickItem *panel = E2E::item(QStringLiteral("widgetPanel"));
        // The canvas is a widget laid over a QML panel, so its geometry has to match the panel's
        // rectangle in window coordinates.
        QTRY_COMPARE(window->getCurrentCanvasView()->geometry(), E2E::windowRect(panel));
        QTRY_COMPARE(window->getQmlDialogMap().value(TopToolBar)->width(), window->updateTopToolbarWidth());
        E2E::shot(QStringLiteral("03-resized"));
    }

    void homeHidesCanvasAndBars()
    {
        QVERIFY(E2E::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(!E2E::window()->getCurrentCanvasView()->isVisible());
        QTRY_VERIFY(!hostedVisible(LeftToolBar));
        QTRY_VERIFY(!hostedVisible(TopToolBar));
        E2E::shot(QStringLiteral("04-home-again"));
    }

    void continueEditingShowsCanvasAndBarsAgain()
    {
        QVERIFY(E2E::click(QStringLiteral("homeContinue")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        QTRY_VERIFY(hostedVisible(LeftToolBar));
        QTRY_VERIFY(hostedVisible(TopToolBar));
        // Ends on the home page, where the second canvas test finds its button.
        QVERIFY(E2E::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
    }

    // At this screen's scale of 1 the work area and the top bar have their design sizes.
    void layoutAtScaleOne()
    {
        CVDMainWindow *window = E2E::window();
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        // The pixel numbers below hold for this ratio only.
        QCOMPARE(setting->getObjectWidthRatio(), 1.0f);
        QRect viewRect;
        QSize viewSize;
        QVERIFY(window->getGraphicsViewGeometry(viewRect, viewSize, QRect(0, 0, 1280, 800)));
        // The top 45 and the height 755 add up to the given 800, and the width 873 leaves 407 of
        // the 1280 at the right.
        QCOMPARE(viewRect, QRect(0, 45, 873, 755));

        const QSize saved = window->size();
        window->resize(1920, saved.height());
        QTRY_COMPARE(window->width(), 1920);
        const int status = setting->getRightAIGCWindowStatus();
        QList<int> widths;
        for (int s : {1, 0, 2}) {
            setting->setRightAIGCWindowStatus(s);
            widths << window->updateTopToolbarWidth();
        }
        // Status and size are put back before the comparison, because a failing QCOMPARE returns
        // at once and would leave them changed for the later tests.
        setting->setRightAIGCWindowStatus(status);
        window->resize(saved);
        // In the order of the loop, status 1 takes 680 from the window's 1920, status 0 takes 400,
        // and status 2 leaves the full width.
        QCOMPARE(widths, (QList<int>{1240, 1520, 1920}));
    }

    void secondCanvasIsNumbered()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        auto *documents = qobject_cast<QAbstractItemModel *>(
            E2E::window()->quickWidget()->rootContext()->contextProperty("documentListModel").value<QObject *>());
        QVERIFY(documents);
        // Continuing the first canvas added no document, so this is the first one plus the new
        // one.
        QTRY_COMPARE(documents->rowCount(), 2);
        const QString unnamed = CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_USER_NULL_IMAGENAME"),
                                                                        QStringLiteral("unnamed"));
        // Caption items are numbered from 0. If the translated word is "unnamed", the two read
        // "unnamed" and "unnamed 1".
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption0")), unnamed);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption1")), unnamed + QStringLiteral(" 1"));
        E2E::shot(QStringLiteral("05-second-canvas"));
    }

    void messageButtonOpensTheMessageCentre()
    {
        const QString centre = QStringLiteral("VdMessage.qml");
        QVERIFY(E2E::click(QStringLiteral("headerMessages")));
        QVERIFY(E2E::waitForItem(QStringLiteral("messageCentreEmpty")));
        const float s = float(CVDAppSetting::GetInstance()->getObjectWidthRatio());
        QWidget *container = E2E::window()->getQmlDialogMap().value(centre);
        // The page keeps the window's full size but starts above its top edge. The cast cuts
        // towards zero: a ratio of 1 gives -48, and 1.3 gives -62 from -62.4.
        QCOMPARE(container->geometry(), QRect(0, int(s * -48.0f), E2E::window()->width(), E2E::window()->height()));
        E2E::shot(QStringLiteral("06-message-centre"));
        QVERIFY(E2E::click(QStringLiteral("messageCentreClose")));
        QTRY_VERIFY(!E2E::window()->checkQmlDialogExists(centre));
        // The page below takes clicks again.
        // A fresh page has nothing selected, so its Properties tab holds the canvas panel.
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QVERIFY(E2E::waitForItem(QStringLiteral("canvasAdjustment")));
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
    }
};

// The test object is made inside the function handed over, so it does not exist until E2E::run has
// started.
int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestEditPage; });
}

#include "tst_editpage.moc"
