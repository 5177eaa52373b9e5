// The left tool bar's deform tool, the top bar's undo and adjust pens in the running application.
#include "BoxCloser.h"
#include "BoxAnswerer.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CBaseObject.h"
#include "CImageObject.h"
#include "CLayerController.h"
#include "CVDGraphicsView.h"
#include "CPopupTool.h"
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "CVDTooltip.h"
#include "CUndoRedo.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ToolTip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsItem>
#include <QJSValue>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickWidget>
#include <QPointer>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// The darken pen paints through the painter brush.

// The window's layer rows and object lookup, for a picture put on the page by the engine.
struct WindowPeek : CVDMainWindow {
    // The cast to WindowPeek only opens the window's protected members to this helper; the object
    // itself stays a plain CVDMainWindow. WindowPeek must therefore have no data or virtual
    // methods of its own.
    static State &state(CVDMainWindow *window) { return *static_cast<WindowPeek *>(window)->d; }
    // A pointer to member, applied with `.*` to what state() returns. addPicture() can reach the
    // map this way although the name is not accessible outside the window's class family.
    static constexpr auto objects = &State::m_objectMap;
};

// Derives from CBaseObject only to be allowed to name its protected members. A pointer to member
// formed here still belongs to the base class, so it works on any CBaseObject without a cast.
struct ObjectPeek : CBaseObject {
    // Gives a copy, so a handle switched on or off later does not show in a set already taken.
    // Take it once the tool has settled.
    static QSet<int> disabledHandles(CVDRootObject *object)
    {
        constexpr auto handles = &ObjectPeek::m_disabledHandles;
        return CBaseObject::fromRoot(object)->*handles;
    }
    static CUndoRedo *history(CVDRootObject *object)
    {
        // The parentheses are needed: the call binds tighter than `->*`, so without them the code
        // would try to call the member pointer itself.
        return (CBaseObject::fromRoot(object)->*&ObjectPeek::undoStack)();
    }
};

// The object's current pixels, or a null image when it is not a picture. The conversion to ARGB32
// matches the format of bands(), so the two can be compared as whole images and alpha can be read
// per pixel.
QImage pixelsOf(CVDRootObject *object)
{
    auto *image = dynamic_cast<CImageObject *>(CBaseObject::fromRoot(object));
    return image ? QImage(image->getImage()).convertToFormat(QImage::Format_ARGB32) : QImage();
}

// Upright black and white bands: any bend of the picture shows in its pixels.
QImage bands(QSize size)
{
    // Columns 0 to 11 are black, 12 to 23 white, 24 to 35 black again. A picture 360 wide has 30
    // bands, and its middle column 180 lies in band 15, which is odd and so white.
    constexpr int BandWidth = 12;
    QImage image(size, QImage::Format_ARGB32);
    for (int x = 0; x < size.width(); ++x)
        for (int y = 0; y < size.height(); ++y)
            image.setPixel(x, y, (x / BandWidth) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// An item that is not found counts as unchecked, so callers that wait for a checked tool simply
// keep waiting until the item exists.
bool toolChecked(const QString &name)
{
    QQuickItem *item = E2E::item(name);
    return item && item->property("checked").toBool();
}

// The options bars of the top tool bar; one at a time is loaded.
const QStringList OptionBars {"painterToolBarLoader", "penBarLoader", "signSettingLoader", "shapeToolBarLoader",
                              "textToolBarLoader", "adjustBrushLoader", "selectionBarLoader", "bucketBarLoader"};

// Names the active loaders in the order of OptionBars and passes over those not found. Comparing
// the result with a list of one name checks two things at once: that bar is loaded and no other
// listed one is.
QStringList activeBars()
{
    QStringList active;
    for (const QString &name : OptionBars) {
        QQuickItem *loader = E2E::item(name);
        if (loader && loader->property("active").toBool())
            active << name;
    }
    return active;
}

// The runs over every button check each tip, not how long it waits: the rest before a tip
// is shortened while the guard lives.
constexpr int QuickTipDelayMs = 100;

// The caller must keep the result in a named variable. The guard puts the default delay back when
// it is destroyed, so a dropped result would undo the shortening at once. It also runs when a
// failed check leaves the test early.
auto quickTips()
{
    // The tip object is reached through the QML context, where the window publishes it under this
    // name. If it is missing the cast gives null, and both the shortening and the guard do
    // nothing.
    auto *tips = qobject_cast<ToolTip *>(
        E2E::window()->quickWidget()->rootContext()->contextProperty(QStringLiteral("mtoolTip")).value<QObject *>());
    if (tips)
        tips->setRestDelay(QuickTipDelayMs);
    // Holds a QPointer and not the raw pointer: if the tip object is gone by the time the guard
    // runs, the pointer reads as null and the reset is skipped.
    return qScopeGuard([tips = QPointer<ToolTip>(tips)] {
        if (tips)
            tips->setRestDelay(ToolTip::DefaultRestDelayMs);
    });
}

// Empty when the item does not exist. zoomReadoutsAgree() relies on this to tell a missing readout
// from a matching one.
QString statusZoom()
{
    QQuickItem *item = E2E::item(QStringLiteral("statusZoom"));
    return item ? item->property("text").toString() : QString();
}

QString topZoom()
{
    QQuickItem *item = E2E::item(QStringLiteral("topZoomMenu"));
    return item ? item->property("text").toString() : QString();
}

} // namespace

// The slots run in the order they are declared and share one running application. Later tests
// depend on earlier ones: the first opens the canvas, the second makes m_picture, and the retouch
// pen rows make m_retouched. Moving a test, or running one alone, can leave these pointers null,
// which is why their users verify them first.
class TestToolModesE2E : public QObject
{
    Q_OBJECT

    CVDRootObject *m_picture = nullptr;
    // The banded picture the retouch pen rows work on in turn. It is made once by the first row
    // and used again by the popup tests after them.
    CVDRootObject *m_retouched = nullptr;

    // Asked anew at each call, because opening a document changes the current page; a stored
    // pointer would go on naming the earlier one.
    IVdPage *page() const { return E2E::window()->GetCurrentPage(); }

    // A picture put on the page by the engine, selected as the main row of the layer panel.
    CVDRootObject *addPicture(const QImage &image, QPointF at)
    {
        // Returns null when the engine makes no object or the page refuses it, so callers check
        // the result before using it.
        CVDRootObject *picture = GetFramework()->createObjectFromImage(3, image, -1, true, page());
        if (!picture || !page()->addObject(picture, at, true, false))
            return nullptr;
        // Selected on the page here and in the layer panel below. The two are set separately, and
        // the tools under test may look at either.
        page()->setSelection({picture});
        CLayerController *layers = E2E::window()->layerController();
        const QString id = CLayerController::objectId(picture);
        // A negative index means the panel has no row for this object yet. The row and the map
        // entry then made use the same id, so a lookup that starts from the row finds the picture.
        if (layers->getIndexByObjId(id) < 0) {
            // Until the window lists new objects itself: a plain row without a preview.
            layers->fillLayerList({QVariantMap{{"objId", id}, {"name", "picture"}, {"obj_show", true},
                                               {"obj_visible", true}, {"obj_level", 0}}});
            layers->updateAllLayers();
            (WindowPeek::state(E2E::window()).*WindowPeek::objects).insert(id, picture);
        }
        // The index is asked for again, since the row may have been made only just now.
        const int row = layers->getIndexByObjId(id);
        layers->setLayerSelected(row, true);
        layers->setLayerMain(row, true);
        return picture;
    }

    // Where a scene point of the page shows, in window coordinates.
    QPoint windowPoint(const QPointF &scenePoint) const
    {
        // Uses the view's scroll and zoom as they are at the moment of the call. Points must be
        // computed again after the zoom or the page changes.
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        return view->mapTo(E2E::window(), view->mapFromScene(scenePoint));
    }

private slots:
    // QtTest calls this after each test function and after each data row, so a QML warning fails
    // the row during which it came up and the message lists all the warnings taken.
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void deformWithNothingSelectedWarnsAndKeepsTheTool()
    {
        // The canvas made here stays open for the tests that follow.
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        // A known tool is chosen first, so that there is a definite previous tool for the refused
        // deform to fall back to.
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QTRY_VERIFY(toolChecked(QStringLiteral("toolSelect")));

        // Set up before the click, so that it is already in place when the message box opens.
        BoxAnswerer answer("primaryButton", QStringLiteral("01-deform-needs-a-selection"));
        QVERIFY(E2E::click(QStringLiteral("toolDeform")));
        // Exactly one box is expected; a second one would make the sizes differ.
        QTRY_COMPARE(answer.texts.size(), 1);
        const QString shown = answer.texts.first();
        QTRY_VERIFY(!MessageBoxes::current());
        // The action is compared once, without waiting, as the box has already gone. The buttons
        // are QML items bound to that state, so the first of them is given time to follow.
        QCOMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECT));
        QTRY_VERIFY(toolChecked(QStringLiteral("toolSelect")));
        QVERIFY(!toolChecked(QStringLiteral("toolDeform")));
        E2E::shot(QStringLiteral("02-previous-tool-kept"));
    }

    void deformOnAPictureKeepsOnlyItsCorners()
    {
        QImage image(320, 200, QImage::Format_ARGB32);
        image.fill(QColor(40, 160, 90));
        // Kept in the member, since several later tests select and edit this same picture.
        m_picture = addPicture(image, QPointF(120, 100));
        QVERIFY(m_picture);

        QVERIFY(E2E::click(QStringLiteral("toolDeform")));
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::DEFORM));
        QTRY_VERIFY(toolChecked(QStringLiteral("toolDeform")));
        // The options must be there before the handles are read: the set taken next is a copy and
        // the checks on it are not repeated.
        QVERIFY(E2E::waitForItem(QStringLiteral("deformType_horizontal_stretch")));
        const QSet<int> off = ObjectPeek::disabledHandles(m_picture);
        // Both directions are checked: these handles must be off and those of the next loop must
        // still be on. Switching off all of them, or none, would fail one of the two loops.
        for (int handle : {2, 22, 24, 25, 27})
            QVERIFY2(off.contains(handle), qPrintable(QString::number(handle)));
        for (int handle : {20, 21, 23, 26})
            QVERIFY2(!off.contains(handle), qPrintable(QString::number(handle)));
        // The engine keeps its own record of the tool as a string, apart from the window's action,
        // and both have to say deform.
        QCOMPARE(GetFramework()->getStringValue(QStringLiteral("transform_tool")), QStringLiteral("deform"));
        E2E::shot(QStringLiteral("03-deform-corners"));
    }

    void undoPutsAMovedPictureBack()
    {
        QVERIFY(m_picture);
        // Leaves the deform tool of the test before, so that the drag moves the picture as a
        // whole.
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECT));
        QGraphicsItem *item = m_picture->GetGraphicsItemPtr();
        const QPointF before = item->pos();
        // The drag starts at the centre of the picture as shown, well away from the handles on its
        // outline.
        const QPoint from = windowPoint(item->sceneBoundingRect().center());
        const QPoint to = from + QPoint(90, 60);
        E2E::drag(from, to);
        QTRY_VERIFY(item->pos() != before);
        E2E::shot(QStringLiteral("04-picture-moved"));

        IFramework *framework = GetFramework();
        QVERIFY(framework->canUndo());
        QQuickItem *undo = E2E::item(QStringLiteral("topUndo"));
        QVERIFY(undo);
        // The engine can report an undo step before the QML button has followed, so the button
        // gets time to become enabled; a click on a disabled one would do nothing.
        QTRY_VERIFY(undo->isEnabled());
        QVERIFY(E2E::click(QStringLiteral("topUndo")));
        QTRY_COMPARE(item->pos(), before);
        E2E::shot(QStringLiteral("05-undo-puts-it-back"));
    }

    // Hovering a tool of the left bar shows its name, and its shortcut where it has one.
    void everyLeftToolShowsItsTooltip_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortcut");
        // Each entry holds the button's object name, the tip's main text and its shortcut. An
        // empty shortcut stands for a tool that shows none.
        const QList<QStringList> tools {{"toolSelect", "Select", "V"}, {"toolHand", "Hand", "Space"},
                                        {"toolBrush", "Brush", "B"}, {"toolEraser", "Eraser", "E"},
                                        {"toolPen", "Pen", ""}, {"toolBucket", "Paint bucket", "G"},
                                        {"toolAdjustPen", "Retouch pens", ""},
                                        {"toolSign", "Shapes", ""}, {"tool_selection", "Selection", ""},
                                        {"tool_lasso", "Magic wand", ""}, {"tool_polygon", "Lasso selection", ""},
                                        {"toolVectorShapes", "Vector shapes", ""}, {"toolBezierPen", "Bezier pen", ""},
                                        {"toolText", "Text", "T"}, {"toolArtText", "Art text", ""},
                                        {"toolDeform", "Transform", ""}, {"toolAiMagicPen", "AI magic pen", "W"},
                                        {"toolLoupe", "Zoom", "Z"}};
        for (const QStringList &tool : tools)
            QTest::newRow(qPrintable(tool.at(0))) << tool.at(0) << tool.at(1) << tool.at(2);
    }

    void everyLeftToolShowsItsTooltip()
    {
        QFETCH(QString, tool);
        QFETCH(QString, name);
        QFETCH(QString, shortcut);
        QQuickItem *button = E2E::waitForItem(tool);
        QVERIFY(button);
        // Must stay alive for the whole test: the delay is shortened only while this guard exists.
        const auto shortDelay = quickTips();
        QWindow *handle = E2E::window()->windowHandle();
        const QPoint over = E2E::windowRect(button).center();
        // The pointer comes along the bar onto the button and rests there.
        const QRect bar = E2E::windowRect(E2E::item(QStringLiteral("leftToolBarPanel")));
        // Four moves lead up to the button: near the bottom of the bar, halfway up to the button,
        // two pixels off its centre, then the centre. The button thus sees the pointer arrive and
        // move before it rests.
        QTest::mouseMove(handle, QPoint(bar.center().x(), bar.bottom() - 2));
        QTest::mouseMove(handle, QPoint(over.x(), (bar.bottom() + over.y()) / 2));
        QTest::mouseMove(handle, over - QPoint(2, 2));
        QTest::mouseMove(handle, over);
        // Pointer events sent from inside the process can miss the bar's first hover; a
        // person would move the pointer off the button and back.
        for (int i = 0; i < 5 && !QTest::qWaitFor([] { return E2E::shownTooltip() != nullptr; }, 2000); ++i) {
            // Reached only after a wait of two seconds without a tip. The pointer goes out to the
            // canvas panel and comes back, up to five times; a tip that appears ends the loop at
            // its condition.
            QTest::mouseMove(handle, E2E::windowRect(E2E::item(QStringLiteral("widgetPanel"))).center());
            QTest::qWait(200);
            QTest::mouseMove(handle, over - QPoint(2, 2));
            QTest::mouseMove(handle, over);
        }
        QVERIFY(E2E::shownTooltip());
        CVDTooltip* tip = E2E::shownTooltip();
        QCOMPARE(tip->mainLabel()->text(), name);
        // A tool with the shortcut B must show "Shortcut: B". One without a shortcut must have an
        // empty second label, not the bare prefix.
        QCOMPARE(tip->additionalLabel()->text(), shortcut.isEmpty() ? QString() : "Shortcut: " + shortcut);
        // Beside the bar, not over the button.
        QVERIFY(tip->geometry().left() > E2E::window()->mapToGlobal(E2E::windowRect(button).topRight()).x());
        if (tool == QLatin1String("toolBrush") || tool == QLatin1String("toolText"))
            E2E::shot(QStringLiteral("08-tooltip-") + tool);
        // Leaving the button takes the tip away.
        QTest::mouseMove(handle, E2E::windowRect(E2E::item(QStringLiteral("widgetPanel"))).center());
        // Waiting for the tip to go also keeps it from being taken for the next row's tip.
        QTRY_VERIFY(!E2E::shownTooltip());
    }

    void adjustPenButtonsTellTheLeftToolBar()
    {
        QVERIFY(m_picture);
        // The pen needs an object to work on; without a selection the click is refused, as
        // anAdjustPenWithNothingSelectedSaysSo() checks.
        page()->setSelection({m_picture});
        // The adjust pen's mode key shows its buttons in the top bar.
        emit E2E::window()->objectSelectionChanged(QStringLiteral("adjustPen"));
        QVERIFY(E2E::waitForItem(QStringLiteral("adjustPen_dark")));
        // Created before the click, because a spy records only what is emitted after it is
        // connected.
        QSignalSpy clicked(E2E::window(), &CVDMainWindow::notifyLeftToolAdjustPenClicked);
        QVERIFY(E2E::click(QStringLiteral("adjustPen_dark")));
        // One click must give one signal. The pen's name, its first argument, is then compared
        // with the last part of the button's object name.
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toString(), QStringLiteral("dark"));
        // The pen is selected on the picture and gets its record.
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Brush));
        // Read only after the engine has changed its tool, as this record is compared without
        // retrying.
        const QVariantMap record = E2E::window()->getParamForImageSelect();
        QCOMPARE(record.value(QStringLiteral("type")).toString(), QStringLiteral("graffito"));
        QCOMPARE(record.value(QStringLiteral("pen_type")).toString(), QStringLiteral("dark"));
        E2E::shot(QStringLiteral("06-adjust-pens"));
        emit E2E::window()->objectSelectionChanged(QStringLiteral("clicknull"));
    }

    // Each pen of the retouch bar has an icon of its own and, under a resting pointer, a tip
    // with its name.
    void adjustPenButtonsHaveTheirOwnIconAndName()
    {
        QVERIFY(m_picture);
        page()->setSelection({m_picture});
        emit E2E::window()->objectSelectionChanged(QStringLiteral("adjustPen"));
        const QStringList pens{"finger", "bright", "dark", "blur_filter", "sharp_filter",
                               "clone", "select", "erase", "restore", "clean"};
        QVERIFY(E2E::waitForItem(QStringLiteral("adjustPen_") + pens.last()));
        const QPoint away = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel"))).center();
        // The pointer is taken off the bar and any tip has to vanish before the screen is grabbed,
        // so that neither a hover look nor a tip ends up in the button pictures.
        E2E::real::moveTo(away);
        QTRY_VERIFY(!E2E::shownTooltip());
        // One grab serves all the buttons, so they are compared in the same state of the bar.
        const QImage screen = E2E::grabScreen();
        QStringList iconNames;
        QStringList tips;
        QList<QImage> looks;
        // From the right: a tip stands right of its button, over the next one, and its window
        // can still be on the screen when the pointer comes to that button.
        for (auto it = pens.crbegin(); it != pens.crend(); ++it) {
            const QString &pen = *it;
            QQuickItem *button = E2E::item(QStringLiteral("adjustPen_") + pen);
            QVERIFY2(button && button->isVisible(), qPrintable(pen));
            const auto shortDelay = quickTips();
            const QString icon = button->property("iconName").toString();
            // The names are checked as well as the drawn pixels below: two different names could
            // still draw the same picture.
            QVERIFY2(!icon.isEmpty() && !iconNames.contains(icon), qPrintable(pen + QLatin1Char(' ') + icon));
            iconNames << icon;
            const QRect rect = E2E::windowRect(button);
            // The button's rectangle is in window coordinates while the grab is of the screen, so
            // its corner is mapped to global coordinates before the copy.
            const QImage look = screen.copy(QRect(E2E::window()->mapToGlobal(rect.topLeft()), rect.size()));
            QVERIFY2(!looks.contains(look), qPrintable(pen));
            looks << look;
            // A person whose pointer brought no tip moves off the button and back.
            constexpr int TipWaitMs = 2500;
            // No tip is showing on entry, so the first round always makes the approach. Each of
            // the three rounds waits up to 2.5 seconds, and the loop ends as soon as a tip is
            // there.
            for (int i = 0; i < 3 && !E2E::shownTooltip(); ++i) {
                E2E::real::moveTo(away);
                E2E::real::moveTo(rect.center() - QPoint(2, 2));
                E2E::real::moveTo(rect.center());
                (void)QTest::qWaitFor([] { return E2E::shownTooltip() != nullptr; }, TipWaitMs);
            }
            QVERIFY2(E2E::shownTooltip(), qPrintable(pen));
            const QString name = E2E::shownTooltip()->mainLabel()->text();
            // A pen must have a readable name of its own: an empty text, a bare key beginning with
            // IDS_ or a name already seen on another pen fails.
            QVERIFY2(!name.isEmpty() && !name.startsWith(QLatin1String("IDS_")) && !tips.contains(name),
                     qPrintable(pen + QLatin1Char(' ') + name));
            tips << name;
            if (pen == QLatin1String("clone"))
                E2E::shot(QStringLiteral("06b-adjust-pen-tip"));
            // The tip has to be gone before the next pen. The loop above runs only while no tip is
            // shown, so a leftover one would be read as the next button's.
            E2E::real::moveTo(away);
            QTRY_VERIFY(!E2E::shownTooltip());
        }
        // The loop only proves that the names differ and are not empty; this ties one of them to
        // its expected wording.
        QVERIFY(tips.contains(QStringLiteral("Clone pen")));
        emit E2E::window()->objectSelectionChanged(QStringLiteral("clicknull"));
    }

    void anAdjustPenWithNothingSelectedSaysSo()
    {
        page()->clearSelection();
        emit E2E::window()->objectSelectionChanged(QStringLiteral("adjustPen"));
        QVERIFY(E2E::waitForItem(QStringLiteral("adjustPen_bright")));
        // Taken before the click and compared afterwards, to show that the refused pen left the
        // record as it was.
        const QVariantMap before = E2E::window()->getParamForImageSelect();
        QString confirmStyle;
        {
            // The style is copied while the box is still open, since the button may no longer
            // exist afterwards. Should no box or no such button be found, the string stays empty
            // and the check after the block fails.
            BoxCloser boxes([&confirmStyle] {
                if (auto *confirm = MessageBoxes::current() ? MessageBoxes::current()->findChild<QPushButton *>(QStringLiteral("primaryButton")) : nullptr)
                    confirmStyle = confirm->styleSheet();
            });
            QVERIFY(E2E::click(QStringLiteral("adjustPen_bright")));
            QTRY_VERIFY(boxes.texts().contains(QStringLiteral("Please select an object first.")));
        }
        // A hint, not a warning: its Confirm is the accent's, not red.
        QVERIFY2(!confirmStyle.isEmpty() && !confirmStyle.contains(QLatin1String("#F44336")), qPrintable(confirmStyle));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(E2E::window()->getParamForImageSelect(), before);
        E2E::shot(QStringLiteral("07-adjust-pen-refused"));
        emit E2E::window()->objectSelectionChanged(QStringLiteral("clicknull"));
    }

    // One options bar at a time: the chosen tool's.
    void eachToolShowsOnlyItsOptionsBar()
    {
        // The first layer row clicked below must exist, and the picture made earlier provides one.
        QVERIFY(m_picture);
        page()->clearSelection();
        // The eraser works on the picture's layer row.
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
        QVERIFY(E2E::waitForItem(QStringLiteral("objListItem_0")));
        QVERIFY(E2E::click(QStringLiteral("objListItem_0")));
        // The brush and the eraser share a bar, so two tools lead to the same loader. The brush
        // comes again at the end to check that its bar returns after others have replaced it.
        const QList<QStringList> steps {{"toolBrush", "painterToolBarLoader"}, {"toolPen", "penBarLoader"},
                                        {"toolEraser", "painterToolBarLoader"}, {"toolSign", "signSettingLoader"},
                                        {"toolText", "textToolBarLoader"}, {"toolBrush", "painterToolBarLoader"}};
        int shot = 0;
        for (const QStringList &step : steps) {
            QVERIFY(E2E::click(step.at(0)));
            // The comparison is with the whole list, so a previous tool's bar that stays active
            // fails it just as a missing one does. It retries while the loaders switch.
            QTRY_COMPARE(activeBars(), QStringList {step.at(1)});
            // The counter keeps the names apart although the brush is used twice: its shots are
            // 09-bar-1-toolBrush and 09-bar-6-toolBrush.
            E2E::shot(QStringLiteral("09-bar-%1-%2").arg(++shot).arg(step.at(0)));
        }
        // The select tool keeps no tool's bar; the selected picture has none.
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECT));
        QTRY_COMPARE(activeBars(), QStringList());
    }

    // The text tool's options fit the top bar's room: nothing hides past its right end.
    void textOptionsFitTheBar()
    {
        QVERIFY(E2E::click(QStringLiteral("toolText")));
        QQuickItem *area = E2E::waitForItem(QStringLiteral("textToolBarArea"));
        QVERIFY(area);
        // A newly loaded bar can have no size yet, and comparing zeros would prove nothing, so
        // both widths must be positive first.
        QTRY_VERIFY(area->width() > 0 && area->property("contentWidth").toDouble() > 0);
        const double needed = area->property("contentWidth").toDouble();
        E2E::shot(QStringLiteral("09-text-options"));
        // The content must not be wider than the area showing it. For example, 700 of content in
        // an area 650 wide fails with the message "700 > 650".
        QVERIFY2(needed <= area->width(), qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(area->width())));
        // The area could hold its content and still run out of the window itself, so its right
        // edge is checked too.
        QVERIFY(E2E::windowRect(area).right() < E2E::window()->width());
        // The alignments moved into the button's menu; a choice there is the text's.
        QVERIFY(E2E::chooseMenuEntry(QStringLiteral("textAlign"), QStringLiteral("Centre")));
        const auto alignment = [] {
            // A QML property holding a script object can arrive wrapped in a QJSValue, which has
            // to be unpacked before it can be read as a map. A missing key gives 0, which is not
            // the value of AlignHCenter.
            QVariant record = E2E::item(QStringLiteral("textToolBar"))->property("record");
            if (record.userType() == qMetaTypeId<QJSValue>())
                record = record.value<QJSValue>().toVariant();
            return record.toMap().value(QStringLiteral("textalignment")).toInt();
        };
        QTRY_COMPARE(alignment(), int(Qt::AlignHCenter));
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(activeBars(), QStringList());
    }

    // Liquefy's options keep within the top bar, left of the right panel.
    void liquefyOptionsFitTheBar()
    {
        QVERIFY(m_picture);
        page()->setSelection({m_picture});
        QVERIFY(E2E::real::click(QStringLiteral("toolDeform")));
        // The deform types appear only once the deform tool is on, so the button is waited for
        // before it is clicked.
        QVERIFY(E2E::waitForItem(QStringLiteral("deformType_liquefy")));
        QVERIFY(E2E::real::click(QStringLiteral("deformType_liquefy")));
        QQuickItem *area = E2E::waitForItem(QStringLiteral("liquefyBarArea"));
        QVERIFY(area);
        QQuickItem *options = E2E::waitForItem(QStringLiteral("liquefyBar"));
        QVERIFY(options);
        QTRY_VERIFY(area->width() > 0 && area->property("contentWidth").toDouble() > 0);
        E2E::shot(QStringLiteral("09b-liquefy-options"));
        const QRect bar = E2E::windowRect(E2E::item(QStringLiteral("topToolBarOptions")));
        // Both edges are in window coordinates. The limit is the options part of the top bar and
        // not the window's edge, since the right panel takes up the space beyond it.
        QVERIFY2(E2E::windowRect(area).right() <= bar.right(),
                 qPrintable(QStringLiteral("%1 > %2").arg(E2E::windowRect(area).right()).arg(bar.right())));
        const double needed = area->property("contentWidth").toDouble();
        QVERIFY2(needed <= area->width(), qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(area->width())));
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        // This loader is not in OptionBars, so activeBars() would not notice it and it is checked
        // by itself.
        QTRY_VERIFY(!E2E::item(QStringLiteral("liquefyBarLoader"))->property("active").toBool());
    }

    // The top bar and the status line read one zoom value, however it changes.
    void zoomReadoutsAgree()
    {
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        // Two missing readouts would both be empty and so equal; asking for a text in one of them
        // rules that out.
        auto agree = [] { return !topZoom().isEmpty() && topZoom() == statusZoom(); };
        // Starts from a known zoom, so the first check can compare with an exact text.
        QVERIFY(E2E::click(QStringLiteral("topZoomNormal")));
        QTRY_COMPARE(statusZoom(), QStringLiteral("100.0%"));
        QTRY_VERIFY(agree());

        E2E::key(Qt::Key_Equal, Qt::ControlModifier);
        QTRY_VERIFY(agree());
        E2E::key(Qt::Key_Minus, Qt::ControlModifier);
        QTRY_VERIFY(agree());
        E2E::key(Qt::Key_0, Qt::ControlModifier);
        QTRY_VERIFY(agree());

        const QString before = statusZoom();
        const QPoint centre = view->viewport()->rect().center();
        // An angle delta of 120 is one notch of an ordinary wheel. The pixel delta is left empty,
        // as it is with a mouse, and the Control modifier makes the event a zoom and not a scroll.
        QWheelEvent wheel(centre, view->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        // The text must differ from the one before, so the agreement checked next is about a value
        // that really changed.
        QTRY_VERIFY(statusZoom() != before);
        QTRY_VERIFY(agree());
        E2E::shot(QStringLiteral("10-zoom-wheel"));

        // The zoom menu, from the top bar's readout.
        QTimer choose;
        // The click that opens the menu may not return while the menu is open, so the choice is
        // made from a timer that polls every 20 ms and is started before the click.
        choose.setInterval(20);
        QString chosen;
        // The handler captures this function's locals by reference. That holds because the timer
        // is a local as well and ends together with them.
        connect(&choose, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // No popup yet, or one that is not a menu: leave the timer running and look again at
            // its next tick.
            if (!menu)
                return;
            // Stopped as soon as the menu is found, so that a further tick cannot handle the same
            // menu twice.
            choose.stop();
            E2E::shot(QStringLiteral("11-zoom-menu"));
            for (QAction *action : menu->actions()) {
                if (action->text() == QLatin1String("200.0%")) {
                    chosen = action->text();
                    // The menu is closed before the action runs, so whatever the action sets off
                    // does not happen under an open popup.
                    menu->hide();
                    action->trigger();
                    return;
                }
            }
            // Without a matching entry the menu is closed all the same and `chosen` stays empty.
            // The test then fails at its comparison and is not left waiting behind an open menu.
            menu->hide();
        });
        choose.start();
        QVERIFY(E2E::click(QStringLiteral("topZoomMenu")));
        QTRY_COMPARE(chosen, QStringLiteral("200.0%"));
        QTRY_COMPARE(statusZoom(), QStringLiteral("200.0%"));
        QTRY_VERIFY(agree());
        QVERIFY(E2E::click(QStringLiteral("topZoomNormal")));
        QTRY_VERIFY(agree());
    }

    // A tip never holds the pointer: moving onto it reaches the controls beneath and ends
    // it, and a press of its button ends it until the pointer comes back.
    void aToolTipGoesWithThePointerAndThePress()
    {
        // The button shows while no tool's options take its place.
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QQuickItem *button = E2E::waitForItem(QStringLiteral("add_material_tool"));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        const QPoint over = E2E::windowRect(button).center();
        const QPoint away = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel"))).center();
        // The pointer first rests elsewhere, so the tip seen next comes from this approach and not
        // from an earlier one.
        E2E::real::moveTo(away);
        QTRY_VERIFY(!E2E::shownTooltip());
        E2E::real::moveTo(over - QPoint(2, 2));
        E2E::real::moveTo(over);
        // quickTips() is not used here, so the tip comes after its normal rest delay.
        QTRY_VERIFY_WITH_TIMEOUT(E2E::shownTooltip(), 5000);
        QCOMPARE(E2E::shownTooltip()->mainLabel()->text(), QStringLiteral("Add material"));
        E2E::shot(QStringLiteral("12-add-material-tip"));

        // The tip is a window of its own with its geometry in global coordinates, while the
        // pointer helper is given window coordinates.
        const QPoint onTip = E2E::window()->mapFromGlobal(E2E::shownTooltip()->geometry().center());
        E2E::real::moveTo(onTip - QPoint(4, 0));
        E2E::real::moveTo(onTip);
        // Another tip is allowed: the pointer now rests on whatever lies beneath, which may have a
        // tip of its own. Only the old one must be gone. Testing for null first keeps the text
        // from being read off a missing tip.
        QTRY_VERIFY(!E2E::shownTooltip() || E2E::shownTooltip()->mainLabel()->text() != QLatin1String("Add material"));
        E2E::real::moveTo(away);
        QTRY_VERIFY(!E2E::shownTooltip());

        // Pressed, the button keeps its tip away while the pointer rests on it.
        E2E::real::moveTo(over);
        QTRY_VERIFY_WITH_TIMEOUT(E2E::shownTooltip(), 5000);
        E2E::real::press(over);
        QTRY_VERIFY(!E2E::shownTooltip());
        E2E::real::release();
        // A small move that stays within the button must not start the tip again; only leaving and
        // coming back may.
        E2E::real::moveTo(over + QPoint(2, 1));
        // Once no tip is pending none is on its way, so the check that follows can be made once,
        // without waiting out the delay.
        QTRY_VERIFY(!button->property("tipPending").toBool());
        QVERIFY(!E2E::shownTooltip());
        E2E::shot(QStringLiteral("13-after-the-press"));
        E2E::real::moveTo(away);
        // Puts away the material list bar, so that it does not stay open over the tests that
        // follow.
        E2E::window()->hideMaterialListToolbar();
    }

    // The retouch pens are reached from the left bar's corner arrow; each chosen pen is the
    // tool, checked in the top bar and armed on the picture. Rows share one picture.
    void retouchPensFromTheLeftToolBar_data()
    {
        QTest::addColumn<QString>("pen");
        // The order matters: restore needs the pixels that erase removed from the shared picture.
        // The clone row comes last and only checks that the pen is chosen and armed; it draws no
        // stroke.
        QTest::newRow("erase") << "erase";
        QTest::newRow("restore") << "restore";
        QTest::newRow("clone") << "clone";
    }

    void retouchPensFromTheLeftToolBar()
    {
        QFETCH(QString, pen);
        // Drawn afresh in each row with the same result, so it always equals the picture as it was
        // first put on the page, whatever the earlier rows have done to it.
        const QImage original = bands(QSize(360, 240));
        if (!m_retouched) {
            QVERIFY(E2E::click(QStringLiteral("topZoomNormal")));
            m_retouched = addPicture(original, QPointF(200, 140));
        }
        CVDRootObject *picture = m_retouched;
        QVERIFY(picture);
        page()->setSelection({picture});
        QVERIFY(E2E::real::click(QStringLiteral("toolAdjustPen_more")));
        QPushButton *button = nullptr;
        // The lookup is part of the retried expression because the popup may not exist yet at the
        // first try. When the wait succeeds, `button` holds the one that is visible.
        QTRY_VERIFY((button = E2E::window()->findChild<QPushButton *>(QStringLiteral("popupTool_") + pen))
                    && button->isVisible());
        E2E::shot(QStringLiteral("14-retouch-pens-") + pen);
        E2E::real::click(button);
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::ADJUSTPEN));
        QTRY_VERIFY(toolChecked(QStringLiteral("toolAdjustPen")));
        auto *image = dynamic_cast<CImageObject *>(CBaseObject::fromRoot(picture));
        // The picture object itself must hold the pen's name, apart from the window's action and
        // the checked button.
        QTRY_COMPARE(image->pixelTool(), pen);
        QQuickItem *row = E2E::waitForItem(QStringLiteral("adjustPen_") + pen);
        QVERIFY(row);
        // The pen chosen in the popup must also be marked in the top bar: its border has to be
        // visible, that is, not fully transparent. The colour is read through the border's own
        // property object.
        QTRY_VERIFY(row->property("border").value<QObject *>()->property("color").value<QColor>().alpha() > 0);

        const QPointF middle = picture->GetGraphicsItemPtr()->sceneBoundingRect().center();
        // The stroke runs 100 scene units to either side of the middle. Its midpoint lies over
        // pixel (180, 120), the centre of the 360 by 240 picture, which is the pixel checked
        // afterwards.
        const QPoint from = windowPoint(middle - QPointF(100, 0));
        const QPoint to = windowPoint(middle + QPointF(100, 0));
        const QImage before = pixelsOf(picture);
        if (pen == QLatin1String("erase")) {
            E2E::real::drag(from, to);
            // The bands start fully opaque with an alpha of 255, so any lower value shows that the
            // eraser worked; the pixel need not be erased completely.
            QTRY_VERIFY(qAlpha(pixelsOf(picture).pixel(180, 120)) < 255);
        } else if (pen == QLatin1String("restore")) {
            // Makes sure there is something to restore, as an untouched picture would pass the
            // check below without any stroke.
            QVERIFY(before != original);
            E2E::real::drag(from, to);
            // Column 180 belongs to a white band, so the pixel must be opaque white again after
            // the erase row has thinned it.
            QTRY_COMPARE(pixelsOf(picture).pixel(180, 120), original.pixel(180, 120));
        }
        E2E::shot(QStringLiteral("15-retouch-") + pen);
    }

    // A right click on a left-bar button opens the popup of its group, the one its corner
    // arrow opens; the button's tip, on its way as the pointer came to rest, stays away
    // from the popup's first entry beside it.
    void rightClickOpensTheButtonsPopup_data()
    {
        // The second column is the type the popup reports, which tells the groups apart, as the
        // popup is looked up by its class and not by a name of its own.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("toolType");
        QTest::newRow("selection") << "tool_selection" << "SELECTION";
        QTest::newRow("lasso") << "tool_lasso" << "LASSO";
        QTest::newRow("polygon") << "tool_polygon" << "POLYGON";
        QTest::newRow("retouch pens") << "toolAdjustPen" << "ADJUSTPEN";
        QTest::newRow("deform") << "toolDeform" << "DEFORMTOOL";
    }

    void rightClickOpensTheButtonsPopup()
    {
        QFETCH(QString, button);
        QFETCH(QString, toolType);
        QVERIFY(m_retouched);
        page()->setSelection({m_retouched});
        QQuickItem *item = E2E::waitForItem(button);
        QVERIFY(item);
        // Rests one pixel off the centre, so the click at the centre brings a small move with it,
        // as a hand would.
        E2E::real::moveTo(E2E::windowRect(item).center() + QPoint(1, 1));
        // The right click must arrive while the tip is still waiting to appear; only then does the
        // later check show that opening the popup cancelled it.
        QTRY_VERIFY(item->property("tipPending").toBool());
        E2E::real::click(E2E::windowRect(item).center(), Qt::RightButton);
        CPopupTool *popup = nullptr;
        QTRY_VERIFY((popup = E2E::window()->findChild<CPopupTool *>()) && popup->isVisible());
        QCOMPARE(popup->toolType(), toolType);
        QVERIFY(!item->property("tipPending").toBool());
        const CVDTooltip* tip = E2E::shownTooltip();
        // Having no tip is fine, and so is one elsewhere; only a tip that covers part of the popup
        // fails.
        QVERIFY(!tip || !tip->frameGeometry().intersects(popup->frameGeometry()));
        E2E::shot(QStringLiteral("15b-right-click-") + button);
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());
    }

    // The retouch pens' popup names each pen and shows each with its own icon.
    void retouchPenPopupNamesItsPens()
    {
        QVERIFY(m_retouched);
        page()->setSelection({m_retouched});
        QVERIFY(E2E::real::click(QStringLiteral("toolAdjustPen_more")));
        CPopupTool *popup = nullptr;
        QTRY_VERIFY((popup = E2E::window()->findChild<CPopupTool *>()) && popup->isVisible());
        QCOMPARE(popup->toolType(), QStringLiteral("ADJUSTPEN"));
        QStringList names;
        QList<QImage> icons;
        const QList<QPushButton *> buttons = popup->buttons();
        for (QPushButton *button : buttons) {
            const QString name = button->text().trimmed();
            // Trimmed for the comparison, so that spaces used as padding can neither pass for a
            // name nor make two equal names differ.
            QVERIFY2(!name.isEmpty() && !names.contains(name), qPrintable(button->objectName() + QLatin1Char(' ') + name));
            // The name is whole on the button.
            QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) + button->iconSize().width() < button->width());
            // Icons have no useful comparison of their own, so each is drawn at the size the
            // button uses and compared pixel by pixel.
            const QImage icon = button->icon().pixmap(button->iconSize()).toImage();
            QVERIFY2(!icon.isNull() && !icons.contains(icon), qPrintable(button->objectName()));
            names << name;
            icons << icon;
        }
        QVERIFY(names.contains(QStringLiteral("Clone pen")));
        QVERIFY(names.contains(QStringLiteral("Smudge pen")));
        E2E::shot(QStringLiteral("15c-retouch-pen-names"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());
    }

    // Liquefy chosen with the mouse from the deform tool bends the picture under a stroke,
    // one history step per stroke; restore straightens what push bent.
    void liquefyBendsThePictureOneStepAStroke_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QPoint>("stroke"); // across the picture's middle, in scene units
        QTest::addColumn<bool>("opened");   // a picture file opened and clicked, else put on the page
        // Push is dragged 120 units across the bands, while bloat needs only a short stroke of 30.
        QTest::newRow("push") << "push" << QPoint(120, 0) << false;
        QTest::newRow("bloat") << "bloat" << QPoint(30, 0) << false;
        QTest::newRow("push on an opened picture") << "push" << QPoint(120, 0) << true;
    }

    void liquefyBendsThePictureOneStepAStroke()
    {
        QFETCH(QString, kind);
        QFETCH(QPoint, stroke);
        QFETCH(bool, opened);
        const QImage original = bands(QSize(360, 240));
        CVDRootObject *picture = nullptr;
        if (opened) {
            // The folder and its file are removed at the end of this block, so the document has to
            // be loaded before then; the waits below see to that.
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("bands.png"));
            QVERIFY(original.save(path));
            IVdPage *before = page();
            E2E::window()->openDocument(path);
            // The page may be null or still the old one while the file opens, so the conditions go
            // from one to the next: a page, a different page, then objects on it.
            QTRY_VERIFY_WITH_TIMEOUT(page() && page() != before && !page()->getObjects().isEmpty(), 20000);
            QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
            picture = page()->getObjects().first();
            QVERIFY(E2E::click(QStringLiteral("topZoomNormal")));
            QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
            QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECT));
            // addPicture() selects its picture itself, but an opened one has to be selected by a
            // click on its middle before a tool can work on it.
            E2E::real::click(windowPoint(picture->GetGraphicsItemPtr()->sceneBoundingRect().center()));
            QTRY_COMPARE(E2E::window()->getSelectedObject(), picture);
        } else {
            QVERIFY(E2E::click(QStringLiteral("topZoomNormal")));
            picture = addPicture(original, QPointF(200, 140));
        }
        QVERIFY(picture);
        const QPointF middle = picture->GetGraphicsItemPtr()->sceneBoundingRect().center();

        QVERIFY(E2E::real::click(QStringLiteral("toolDeform")));
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::DEFORM));
        QVERIFY(E2E::waitForItem(QStringLiteral("deformType_liquefy")));
        QVERIFY(E2E::real::click(QStringLiteral("deformType_liquefy")));
        QVERIFY(E2E::waitForItem(QStringLiteral("liquefy_") + kind));
        if (!opened) // push is where the bar starts
            QVERIFY(E2E::real::click(QStringLiteral("liquefy_") + kind));
        // Waits until the window's record names the chosen kind, so the stroke is not made with
        // the previous one.
        QTRY_COMPARE(E2E::window()->getParamForImageSelect().value(QStringLiteral("subtype")).toString(), kind);

        // This is the history of the picture object. Its index is compared relative to the value
        // read here, so steps made earlier do not matter.
        CUndoRedo *history = ObjectPeek::history(picture);
        QVERIFY(history);
        const int steps = history->index();
        // The start lies half a stroke before the middle: a push of 120 begins 60 units to its
        // left. The end is then reached by adding the stroke in window pixels, which matches scene
        // units because the zoom was set to 100% above.
        const QPoint from = windowPoint(middle - QPointF(stroke) / 2);
        E2E::real::drag(from, from + stroke);
        QTRY_VERIFY(pixelsOf(picture) != original);
        // A drag is made up of many pointer moves, but it must add exactly one step.
        QTRY_COMPARE(history->index(), steps + 1);
        E2E::shot(QStringLiteral("12-liquefy-") + kind + (opened ? "-opened" : ""));

        if (kind == QLatin1String("push")) {
            const QImage pushed = pixelsOf(picture);
            QVERIFY(E2E::real::click(QStringLiteral("liquefy_restore")));
            QTRY_COMPARE(E2E::window()->getParamForImageSelect().value(QStringLiteral("subtype")).toString(),
                         QStringLiteral("restore"));
            // Goes over the same path and 40 pixels past each end, 200 in all for a push of 120,
            // because the bend reaches beyond the ends of the stroke.
            E2E::real::drag(from - QPoint(40, 0), from + stroke + QPoint(40, 0));
            QTRY_COMPARE(history->index(), steps + 2);
            const QImage restored = pixelsOf(picture);
            // Restoring need not give back every pixel exactly, so pixels are counted. Every
            // fourth one is sampled each way, 90 by 60 or 5400 for this picture. `nearer` counts
            // bent pixels that are back to the original, `farther` those that were intact and now
            // differ.
            int nearer = 0, farther = 0;
            for (int y = 0; y < original.height(); y += 4)
                for (int x = 0; x < original.width(); x += 4) {
                    const bool wasBent = pushed.pixel(x, y) != original.pixel(x, y);
                    if (wasBent && restored.pixel(x, y) == original.pixel(x, y))
                        ++nearer;
                    else if (!wasBent && restored.pixel(x, y) != original.pixel(x, y))
                        ++farther;
                }
            QVERIFY2(nearer > farther, qPrintable(QStringLiteral("%1 %2").arg(nearer).arg(farther)));
            E2E::shot(QStringLiteral("13-liquefy-restored"));
            // Takes back the restore stroke. A push row has made two steps and needs two undos,
            // this one and the one below; the bloat row needs only the one below.
            E2E::key(Qt::Key_Z, Qt::ControlModifier);
        }
        // Undo brings the picture back as it was before the stroke.
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        // The whole picture must be equal, not just the pixels under the stroke, so an undo that
        // leaves a slight resampling behind fails.
        QTRY_COMPARE(pixelsOf(picture), original);
    }
};

// run() is given a function that makes the test object, not the object itself, so nothing of the
// test exists before run() calls it.
int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestToolModesE2E; });
}

#include "tst_toolmodes.moc"
