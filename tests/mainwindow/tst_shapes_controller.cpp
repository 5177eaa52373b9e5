// The shape tool controller over the real engine and a shape object, and the tool-variant
// popup beside the left tool bar.
#include "BoxCloser.h"
#include "CanvasSession.h"

#include "CPadController.h"
#include "CPopupTool.h"
#include "CShapeToolController.h"
#include "CUndoRedo.h"
#include "CVDAppSetting.h"
#include "CVDMainWindow_p.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

using ShapesSession = CanvasSession<InspectableWindow>;

// Runs the process-wide shape tool controller, its settings, the undo stack and the tool-variant
// popup against one canvas window. Before each row init() supplies a canvas and drops old signal
// connections; the row then picks a shape type, usually draws and selects a shape through
// addSelectedShape(), calls the controller, and reads the result back from the shape's record, the
// saved settings or the window's page signal. Window, settings and popup are shared between rows,
// so a row that depends on untouched state either runs early or is named in init() to get a window
// of its own.
class TestShapesController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShapesSession> m_session;
    CShapeToolController *tool() const { return CVDAppInstance::GetInstance()->getShapeToolController(); }
    IVdPage *page() const { return m_session->page(); }

    // A shape of the tool's current type, drawn and selected.
    CVDRootObject *addSelectedShape()
    {
        // The new shape takes its attributes from the controller, so a row that cares about them
        // must call setCurrShapeType() first.
        CVDRootObject *shape = GetFramework()->createObject(ObjectType::Shape, 0, true, page());
        if (!shape || !page()->addObject(shape, QPointF(30, 30), false, false))
            return nullptr;
        // Callers that need the controller to know about this selection wait for
        // isShapeObjectMainSelected() with QTRY_COMPARE instead of reading it once.
        page()->setSelection({shape});
        return shape;
    }
    // Reads the shape afresh on each call, so two calls show a change between them. The keys are
    // written as in "stroke_width", whereas the saved settings use "strokeWidth".
    static QVariantMap recordOf(CVDRootObject *shape)
    {
        QVariantMap record;
        shape->getAllAttributes(record);
        return record;
    }

    QStringList m_order;

    // Logs the controller's signals by name in the order they come.
    void logSignals()
    {
        // Starting at methodOffset() leaves out the signals inherited from base classes such as
        // QObject, so only the controller's own are logged. The leading "2" is what the SIGNAL()
        // macro puts before a signature; the string form of connect() needs it.
        const QMetaObject *meta = tool()->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            const QString name = QString::fromLatin1(method.name());
            const QByteArray signature = QByteArray("2") + method.methodSignature();
            connect(tool(), signature.constData(), this, SLOT(onToolSignal()));
            m_names.insert(i, name);
        }
    }
    // Keyed by the method index in the controller's meta-object, which is the number
    // senderSignalIndex() returns inside the slot.
    QHash<int, QString> m_names;

private slots:
    // One slot serves all the signals and finds the name through the index of the one that called
    // it. As a private slot without arguments it is also run by Qt Test as a row; with no sender
    // the index is -1, an empty name is logged, and the next init() clears it.
    void onToolSignal() { m_order << m_names.value(senderSignalIndex()); }

    // One window serves every row, each on a new canvas with no signal of the tool watched;
    // these read the tool's first record, or show a box as a new window's first.
    void init()
    {
        static const QSet<QByteArray> ownWindow{"recordGainsTheActionWithTheFirstChange",
                                                "popupClickReportsTheVariant"};
        // Functions are matched by their text, so renaming one of these tests means renaming it
        // here too. Dropping the session sends the code below into the branch that builds a new
        // window.
        if (ownWindow.contains(QTest::currentTestFunction()))
            m_session.reset();
        if (m_session) {
            // Has to come before the new canvas and before a second logSignals(): connections left
            // from an earlier row would log the signals raised by the change of canvas and then
            // each later signal twice.
            disconnect(tool(), nullptr, this, nullptr);
            m_session->freshCanvas();
        } else {
            m_session = std::make_unique<ShapesSession>();
        }
        m_order.clear();
        m_names.clear();
    }
    void cleanupTestCase() { m_session.reset(); }

    void publishedAndRegistered()
    {
        QVERIFY(tool());
        // The cast gives both sides the interface type; with several base classes the interface's
        // address can differ from the controller's own.
        QCOMPARE(GetFramework()->getShapeToolController(), static_cast<IShapeToolController *>(tool()));
        // Asks the meta-object for the interface by name, which the static cast above cannot
        // prove.
        QVERIFY(tool()->qt_metacast("IShapeToolController"));
        // Sixteen types means indexes 0 to 15; later rows use 16 as the first refused index and 15
        // as the highest one.
        QCOMPARE(tool()->getTotalShapeTypeCount(), 16);
        // No type is chosen yet. This holds because Qt Test runs the slots in the order they are
        // declared and none before this one sets a type.
        QCOMPARE(tool()->getCurrShapeType(), -1);
    }

    void typeChangeTakesTheSavedValuesWithoutSaving()
    {
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setShapeAttributeForType(3, "strokeWidth", 9);
        setting->setShapeAttributeForType(3, "fillColor", "#80112233");
        // Copied after the two writes above, so the comparisons further down show only what the
        // type change itself does to the settings.
        const QVariantMap stored = setting->getShapeAttributes();
        const int storedType = setting->getShapeType();
        logSignals();
        tool()->setCurrShapeType(3, false);
        // The whole list is compared, so an extra, missing or reordered signal fails the row. The
        // type is announced first, then what describes it, then the four style values.
        QCOMPARE(m_order, (QStringList{"currShapeTypeChanged", "currShapeIconChanged", "currShapeSelectedIconChanged",
                                       "currShapeNameChanged", "genStandardShapeChanged", "currStrokeColorChanged",
                                       "currStrokeWidthChanged", "currStrokeStyleChanged", "currFillColorChanged"}));
        QCOMPARE(tool()->getCurrShapeType(), 3);
        QCOMPARE(tool()->getCurrShapeName(), QStringLiteral("IDS_SHAPE_TYPE_OVAL"));
        QCOMPARE(tool()->getCurrShapeSelectedIcon(), QStringLiteral("ic_shape_oval_selected"));
        QCOMPARE(tool()->getCurrStrokeWidth(), 9);
        QCOMPARE(tool()->getCurrFillColor(), QStringLiteral("#80112233"));
        QCOMPARE(tool()->getCurrStrokeColor(), QStringLiteral("#FFFF0000"));
        QCOMPARE(setting->getShapeAttributes(), stored);
        QCOMPARE(setting->getShapeType(), storedType);
        m_order.clear();
        // Type 3 is already current and 16 is one past the last index. Neither call may emit a
        // signal, even with saving switched on.
        tool()->setCurrShapeType(3, true);
        tool()->setCurrShapeType(16, true);
        QVERIFY(m_order.isEmpty());
    }

    void widthSliderRestylesASelectedShapeInOneStep()
    {
        tool()->setCurrShapeType(0, false);
        CVDRootObject *shape = addSelectedShape();
        QVERIFY(shape);
        QTRY_COMPARE(tool()->isShapeObjectMainSelected(), true);
        // Counted before the first width call, so the difference at the end covers all three calls
        // together.
        const int steps = CUndoRedo::GetInstance()->count();
        tool()->setCurrStrokeWidth(1, QString());
        tool()->setCurrStrokeWidth(5, "preview");
        // A preview reaches the selected shape but not the settings: the shape has 5 while the
        // saved width is still 1.
        QCOMPARE(recordOf(shape).value("stroke_width").toInt(), 5);
        QCOMPARE(CVDAppSetting::GetInstance()->getShapeTypeAttributes(0).value("strokeWidth").toInt(), 1);
        tool()->setCurrStrokeWidth(8, "confirm");
        QCOMPARE(recordOf(shape).value("stroke_width").toInt(), 8);
        // The width from before the drag is 1. The previewed 5 must not take its place, or going
        // back would stop halfway.
        QCOMPARE(tool()->lastStrokeWidth(), 1);
        QCOMPARE(CVDAppSetting::GetInstance()->getShapeTypeAttributes(0).value("strokeWidth").toInt(), 8);
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        CUndoRedo::GetInstance()->undo();
        // The single step spans the whole drag, from 1 to 8, so one undo returns to 1 and not to
        // the previewed 5.
        QCOMPARE(recordOf(shape).value("stroke_width").toInt(), 1);
    }

    void styleSelectorKeepsTheStyleFromBefore()
    {
        tool()->setCurrShapeType(0, false);
        // Preview and confirm carry the same value on purpose. If the confirm took the current
        // style as the earlier one, lastStrokeStyle() would be 2 instead of 0.
        tool()->setCurrStrokeStyle(2, "preview");
        tool()->setCurrStrokeStyle(2, "confirm");
        QCOMPARE(tool()->getCurrStrokeStyle(), 2);
        QCOMPARE(tool()->lastStrokeStyle(), 0);
    }

    void noneSwitchesClearAndRestoreTheAlpha()
    {
        tool()->setCurrShapeType(0, false);
        tool()->setCurrStrokeColor("#FF123456", "confirm");
        tool()->setCurrStrokeColorNone(true, "confirm");
        // Only the two alpha digits go to 00; 123456 stays, so the colour can come back when the
        // switch is turned off.
        QCOMPARE(tool()->getCurrStrokeColor(), QStringLiteral("#00123456"));
        QVERIFY(tool()->isCurrStrokeColorNone());
        QCOMPARE(tool()->lastStrokeColor(), QStringLiteral("#FF123456"));
        tool()->setCurrFillColor("#FFFF0000", "confirm");
        tool()->setCurrFillColorNone(true, "confirm");
        // The expected text is lower case although the colour was set in upper case: the switch
        // hands back a rewritten string, and the comparison is case-sensitive.
        QCOMPARE(tool()->getCurrFillColor(), QStringLiteral("#00ff0000"));
        tool()->setCurrFillColorNone(false, "confirm");
        QCOMPARE(tool()->getCurrFillColor(), QStringLiteral("#ffff0000"));
    }

    void colourHelpers_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("alphaPercent");
        QTest::addColumn<QString>("withPercent");
        // 0x40 is 64, and 64 of 255 is 25 percent when rounded. Setting 100 percent replaces 40
        // with ff.
        QTest::newRow("quarter") << "#40000000" << 100 << 25 << "#ff000000";
        // A name has no alpha digits: it counts as fully opaque and is returned unchanged, even
        // for 0 percent. The three-digit form below behaves the same way.
        QTest::newRow("name") << "red" << 0 << 100 << "red";
        // Six digits count as opaque. 20 percent of 255 is 51, or 0x33, and is put in front, so
        // the first 33 of the result is alpha and the second is red.
        QTest::newRow("rgb") << "#336699" << 20 << 100 << "#33336699";
        QTest::newRow("short") << "#123" << 50 << 100 << "#123";
        // 300 percent is held to 100, giving ff.
        QTest::newRow("clamped") << "#ff336699" << 300 << 100 << "#ff336699";
    }
    void colourHelpers()
    {
        QFETCH(QString, color);
        QFETCH(int, percent);
        QFETCH(int, alphaPercent);
        QFETCH(QString, withPercent);
        QCOMPARE(CShapeToolController::alphaPercentOfColor(color), alphaPercent);
        QCOMPARE(CShapeToolController::colorWithAlphaPercent(color, percent), withPercent);
    }

    void readingAShapeBeyondTheTableKeepsItsType()
    {
        tool()->setCurrShapeType(0, false);
        CVDRootObject *shape = addSelectedShape();
        QVERIFY(shape);
        // 20 lies beyond the controller's 16 types, as in a shape whose type the tool bar cannot
        // offer.
        shape->setAllAttributes({{"shape_type", 20}, {"stroke_width", 4}}, false);
        QTRY_COMPARE(tool()->isShapeObjectMainSelected(), true);
        QSignalSpy selection(m_session->window(), &CVDMainWindow::objectSelectionChanged);
        tool()->doSelectShapeObject();
        // The tool's own index is held to 15, the last type, while its parameter record keeps the
        // shape's real 20. Reading a shape must not turn it into another type.
        QCOMPARE(tool()->getCurrShapeType(), 15);
        QCOMPARE(tool()->getCurrStrokeWidth(), 4);
        QCOMPARE(tool()->getShapeToolParams().value("shape_type").toInt(), 20);
        QCOMPARE(selection.count(), 1);
        // A shape drawn next is made of the tool's table row.
        CVDRootObject *next = GetFramework()->createObject(ObjectType::Shape, 0, true, page());
        QVERIFY(next);
        QCOMPARE(recordOf(next).value("shape_type").toInt(), 15);
        // This shape was never added to the page, so the row deletes it itself.
        delete next;
    }

    void recordGainsTheActionWithTheFirstChange()
    {
        // Read before any setter runs, because the first change adds the "action" entry: 43
        // entries become 44. This is why the row needs a window of its own.
        QCOMPARE(tool()->getShapeToolParams().size(), 43);
        tool()->setCurrShapeType(0, false);
        CVDRootObject *shape = addSelectedShape();
        QVERIFY(shape);
        QTRY_COMPARE(tool()->isShapeObjectMainSelected(), true);
        tool()->setCurrFillColor("#ff00ff00", "preview");
        const QVariantMap params = tool()->getShapeToolParams();
        QCOMPARE(params.size(), 44);
        QCOMPARE(params.value("action").toString(), QStringLiteral("preview"));
        QCOMPARE(params.value("curValue").toMap().value("fill_color").toString(), QStringLiteral("#ff00ff00"));
        QCOMPARE(params.value("lastValue").toMap().size(), 3);
    }

    void typeSelectorCoversTheWindow()
    {
        InspectableWindow *window = m_session->window();
        window->resize(1600, 900);
        QSignalSpy pages(window, &CVDMainWindow::settingPageChanged);
        tool()->showShapeTypeSelector(0.25, 0.5);
        QCOMPARE(pages.count(), 1);
        // The two fractions travel unchanged in the page string; they do not set the container's
        // size, which is the whole window.
        QCOMPARE(pages.first().first().toString(),
                 QStringLiteral("pageName=./pad/VdMeShapeTypeSelectorDialog.qml&relativeX=0.25&relativeY=0.5"));
        QWidget *container = window->d->m_dialogMap.value("./pad/VdMeShapeTypeSelectorDialog.qml");
        QVERIFY(container);
        QCOMPARE(container->geometry(), QRect(0, 0, 1600, 900));
    }

    // The tablet shape bar lies along the window's foot, the whole width, padded in the cute
    // theme; the page takes its data and shows the tool's options.
    void tabletShapeBarAlongTheFoot_data()
    {
        QTest::addColumn<bool>("cute");
        QTest::newRow("plain") << false;
        QTest::newRow("cute") << true;
    }

    void tabletShapeBarAlongTheFoot()
    {
        QFETCH(bool, cute);
        const QString page = QStringLiteral("./pad/toolbar/VdMeShapeToolBarPad.qml");
        InspectableWindow *window = m_session->window();
        window->resize(1600, 900);
        CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
        QVERIFY(pad);
        const bool wasCute = pad->cuteTheme();
        pad->setCuteTheme(cute);
        // Runs even when a failed check leaves the function early. The window and the theme
        // outlive the row, so an open bar or a changed theme would carry over into the next one.
        const auto restore = qScopeGuard([&] {
            window->closeDialog(page, {});
            pad->setCuteTheme(wasCute);
        });
        const double r = CVDAppSetting::GetInstance()->getObjectWidthRatio();
        // With a ratio of 1 the plain bar is 98 high; the cute theme adds 8 above and 8 below,
        // which makes 114.
        const double v = cute ? 8 * r : 0;
        const double h = 98 * r + 2 * v;
        QSignalSpy pages(window, &CVDMainWindow::settingPageChanged);
        tool()->showShapeToolbar();
        QCOMPARE(pages.count(), 1);
        QCOMPARE(pages.first().first().toString(),
                 QStringLiteral("pageName=%1&width=1600&height=%2&hPadding=0&vPadding=%3")
                     .arg(page)
                     .arg(h, 0, 'g', 6)
                     .arg(v, 0, 'g', 6));
        QWidget *container = window->d->m_dialogMap.value(page);
        QVERIFY(container);
        // With a ratio of 1 the plain bar starts at 802 and ends at 900. The cute one starts at
        // 900 - 114 + 8 = 794 and ends at 908, so its lower padding lies below the window's edge.
        // Rounding the top up and the height down keeps fractional ratios from leaving a gap or
        // overlap at the foot.
        QCOMPARE(container->geometry(), QRect(0, int(std::ceil(900 - h + v)), 1600, int(h)));
        QQuickWidget *view = window->getQuickDialogMap().value(page);
        QVERIFY(view && view->rootObject());
        // The page got the padding as text with six significant digits, so the expected value goes
        // through the same rounding.
        QCOMPARE(view->rootObject()->property("vPadding").toDouble(), QString::number(v, 'g', 6).toDouble());
        QQuickItem *options = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("shapeToolBarPadOptions"));
        QVERIFY(options);
        QCOMPARE(options->property("minStrokeWidth").toInt(), 0);
    }

    void popupKeepsTheSameToolType()
    {
        CPopupTool *popup = CPopupTool::getInstance(nullptr);
        QVERIFY(popup);
        const QList<QPushButton *> before = popup->buttons();
        QCOMPARE(before.size(), 9);
        popup->setToolType("SELECTION");
        // Compares the button pointers, not just their number: choosing the current type again
        // must not rebuild them.
        QCOMPARE(popup->buttons(), before);
        popup->setToolType("POLYGON");
        QCOMPARE(popup->buttons().size(), 3);
        // Looks at the popup's actual children, so buttons of the former type that were only
        // dropped from the list, or were still waiting for deletion, would be found here.
        for (QPushButton *button : popup->findChildren<QPushButton *>())
            QVERIFY(popup->buttons().contains(button));
        const double side = 48.0 * double(CVDAppSetting::GetInstance()->getObjectWidthRatio());
        // One button a row; the width follows the longest name.
        QCOMPARE(popup->height(), int(3 * side));
        QVERIFY(popup->width() >= int(side));
        // An unknown type leaves the three polygon buttons in place instead of emptying the popup.
        popup->setToolType("NOSUCH");
        QCOMPARE(popup->buttons().size(), 3);
    }

    void popupClickReportsTheVariant_data()
    {
        QTest::addColumn<QString>("toolType");
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<QVariantList>("reported");
        QTest::newRow("liquefy a picture")
            << "DEFORMTOOL" << true
            << QVariantList{"DEFORMTOOL", "IDS_OBJECT_PHOTO_TRANSFORM_OPTION_LIQUEFY", "liquefy",
                            "/left_icon/image_liquefy.svg"};
        // An empty list means that no signal is expected.
        QTest::newRow("lasso without a selection refused") << "LASSO" << false << QVariantList();
    }
    void popupClickReportsTheVariant()
    {
        QFETCH(QString, toolType);
        QFETCH(bool, withPicture);
        QFETCH(QVariantList, reported);
        if (withPicture)
            QVERIFY(m_session->addImage(QPointF(10, 10), true));
        CPopupTool *popup = CPopupTool::getInstance(nullptr);
        popup->setToolType(toolType);
        // The offscreen platform cannot raise a popup or give it the keyboard.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        // Both messages must be announced before show(). They must also appear, since Qt Test
        // fails a row whose ignored message never comes.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
        popup->show();
        QSignalSpy chosen(popup, &CPopupTool::selectionShapeChanged);
        BoxCloser closer; // the refusal tells the user why
        // click() runs its handlers before it returns, so the checks can follow at once. The popup
        // hides in both rows, whether the choice is reported or refused.
        popup->buttons().last()->click();
        QVERIFY(!popup->isVisible());
        QCOMPARE(chosen.count(), reported.isEmpty() ? 0 : 1);
        if (!reported.isEmpty())
            QCOMPARE(chosen.first(), reported);
    }
};

} // namespace

QTEST_MAIN(TestShapesController)
#include "tst_shapes_controller.moc"
