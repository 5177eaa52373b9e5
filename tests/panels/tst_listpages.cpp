/*
 * Loads the layer list and page list QML pages into a real QQuickView, plays mouse and key events
 * on them and checks which calls they make. One recording object takes the place of the main
 * window and the page controller, and turns calls into strings that the tests compare in order.
 * The recorder changes no model except for group expansion, so selection and row order stay as a
 * test set them up, however many clicks and drags follow. Each test fills the shared models first
 * and then calls load(), which builds a new view. After each test the view is destroyed, and a
 * recorded QML warning fails the test.
 */
#include "CMultiPageController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "IconImageProvider.h"
#include "LayerTestSupport.h"
#include "PlatformPaths.h"
#include "QuickTestHelpers.h"
#include "StartUp.h"
#include "TestHelpers.h"

#include <QIcon>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// Layer previews as the main window's provider would hand them out.
class PreviewProvider : public QQuickImageProvider
{
public:
    // The Image type makes the engine ask through requestImage(); the pixmap and texture variants
    // of the base class are not used.
    PreviewProvider()
        : QQuickImageProvider(QQmlImageProviderBase::Image)
    {
    }
    // The id and the requested size are ignored, so a preview is the same green 8x8 square
    // whichever layer is asked for.
    QImage requestImage(const QString &, QSize *size, const QSize &) override
    {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::green);
        // The size pointer is optional in this interface, so it is checked before it is written.
        if (size)
            *size = image.size();
        return image;
    }
};

} // namespace

// Stands in for appMainWindow and multiPageController: records what the pages call. The
// group expansion reaches the layer rows, as the window's does.
class ListPagesWindow : public QObject
{
    Q_OBJECT

public:
    // One entry per recorded call: the method name, then its arguments, separated by spaces. An
    // empty last argument leaves a trailing space, as in "adjustObjectByObjId b moreselect ", and
    // the expected strings have to keep it.
    QStringList calls;
    // Not owned. It must be set before a page can call doExpandGroup(), which uses it without a
    // check; initTestCase() does that.
    CLayerController *layers = nullptr;

    Q_INVOKABLE void adjustObjectByObjId(const QString &objId, const QString &action, const QString &value)
    {
        calls << QStringList{"adjustObjectByObjId", objId, action, value}.join(' ');
    }
    // The call is recorded first and then passed on to the layer controller, because groupRows()
    // waits for the member rows to shrink. Flags are written as numbers: collapsing row 0 gives
    // "doExpandGroup 0 0".
    Q_INVOKABLE void doExpandGroup(int index, bool expand)
    {
        calls << QStringLiteral("doExpandGroup %1 %2").arg(index).arg(expand);
        layers->setLayerExpand(index, expand);
    }
    Q_INVOKABLE void doMoveObj2Group(int from, int to, int mouseIndex, bool intoGroup)
    {
        calls << QStringLiteral("doMoveObj2Group %1 %2 %3 %4").arg(from).arg(to).arg(mouseIndex).arg(intoGroup);
    }
    Q_INVOKABLE void doCreateGroupObject(int count, bool shortcut)
    {
        calls << QStringLiteral("doCreateGroupObject %1 %2").arg(count).arg(shortcut);
    }
    // CONSTANT means there is no change signal, so a binding will not notice a change of canDelete
    // once the page is loaded.
    Q_PROPERTY(bool selectObjCanDelete MEMBER canDelete CONSTANT)
    bool canDelete = true;
    Q_INVOKABLE int getSelectLayerGroupLockState() { return 2; }
    // A tooltip that appears during a test adds an entry and so breaks a comparison of the whole
    // list; hiding one leaves no trace.
    Q_INVOKABLE void showTooltip(const QPoint &, const QString &text) { calls << "showTooltip " + text; }
    Q_INVOKABLE void hideTooltip() {}
    Q_INVOKABLE bool canMergeSelectObjects() { return true; }
    Q_INVOKABLE void doUngroupObject() { calls << QStringLiteral("doUngroupObject"); }
    Q_INVOKABLE bool mergerSelectedObjects()
    {
        calls << QStringLiteral("mergerSelectedObjects");
        return true;
    }
    Q_INVOKABLE void doDeleteObj() { calls << QStringLiteral("doDeleteObj"); }
    Q_INVOKABLE bool isEnableLayerStyle() { return true; }
    // Multiply is the mode the blend box starts from. blendModeBoxAndStyleButton() counts its key
    // steps from there and expects it back after Escape.
    Q_INVOKABLE QVariantMap getLayerEffectsParameters() { return {{"org_blendmode", "Multiply"}}; }
    // The action comes before the two map values, so confirming Darken reads "doPsdLayerStyle
    // confirm confirm Darken". A key absent from the map becomes an empty string.
    Q_INVOKABLE void doPsdLayerStyle(const QVariantMap &params, const QString &action)
    {
        calls << QStringList{"doPsdLayerStyle", action, params.value("doFlag").toString(),
                             params.value("org_blendmode").toString()}.join(' ');
    }
    Q_INVOKABLE void showPsdLayerStyle(const QString &index) { calls << "showPsdLayerStyle " + index; }
    Q_INVOKABLE void gotoPage(int index) { calls << QStringLiteral("gotoPage %1").arg(index); }
    // Only the first page of the list is recorded, followed by the target slot. value(0) gives 0
    // for an empty list, so such a call would read like a move of page 0.
    Q_INVOKABLE void movePages(const QList<int> &pages, int slot)
    {
        calls << QStringLiteral("movePages %1 %2").arg(pages.value(0)).arg(slot);
    }
    Q_INVOKABLE void deletePage(int index) { calls << QStringLiteral("deletePage %1").arg(index); }
    Q_INVOKABLE void copyPage(int index) { calls << QStringLiteral("copyPage %1").arg(index); }
    Q_INVOKABLE void playPage(int index) { calls << QStringLiteral("playPage %1").arg(index); }
};

// The models and the recorder live as long as the test object, while the view is rebuilt per test.
// Rows left by one test are still there in the next, so tests that depend on particular rows clear
// the model before filling it.
class TestListPages : public QObject
{
    Q_OBJECT

    CLayerController m_layers;
    CObjectListModel m_pages;
    CObjectListModel m_selectedPage;
    ListPagesWindow m_window;
    // Declared last so that it is destroyed first: its QML context holds plain pointers to the
    // members above.
    std::unique_ptr<QQuickView> m_view;

    // Gives null when no item has the name; tests use that to check that a row does not exist. The
    // search starts at the page's root object, so entries of an open popup have to be looked up
    // from the view's contentItem().
    QQuickItem *item(const QString &name) { return QuickTestHelpers::findItem(m_view->rootObject(), name); }
    static QPoint centreOf(QQuickItem *target) { return QuickTestHelpers::centreOf(target); }

    // A missing item is reported under its name. The failed check returns from this helper only,
    // and the calling test goes on to its next statement.
    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, qPrintable(name));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centreOf(target));
    }

    // Moves in eight steps, since a single jump would give the page no intermediate positions to
    // recognise a drag by. Over a distance of 80 pixels the pointer stops at 10, 20 and so on; the
    // last step lands exactly on the target, where the button is released.
    void drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, from);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(m_view.get(), from + (to - from) * i / steps);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, to);
    }

    // Takes the bare file name of a page. The models must be filled beforehand if the page is to
    // show its rows from the start. Image providers and context properties are set before
    // setSource(), because bindings are evaluated while the page loads and an unknown name would
    // raise a warning, which cleanup() turns into a failure.
    void load(const QString &page)
    {
        m_view = std::make_unique<QQuickView>();
        QQmlEngine *engine = m_view->engine();
        // The engine takes ownership of both providers, so nothing here deletes them.
        engine->addImageProvider(QStringLiteral("icon"), new IconImageProvider);
        engine->addImageProvider(QStringLiteral("CodeImg"), new PreviewProvider);
        QQmlContext *context = m_view->rootContext();
        context->setContextProperty("appSetting", CVDAppSetting::GetInstance());
        context->setContextProperty("appTranslator", CVDTranslator::GetInstance());
        context->setContextProperty("appMainWindow", &m_window);
        context->setContextProperty("layerController", &m_layers);
        context->setContextProperty("objectListModel", m_layers.getModel());
        // The same object as appMainWindow, so calls made through either name end up in one list,
        // in the order they were made.
        context->setContextProperty("multiPageController", &m_window);
        context->setContextProperty("multiPageModel", &m_pages);
        context->setContextProperty("multiPageSelectedModel", &m_selectedPage);
        // The root item follows the view's size, so a test can make the page taller by resizing
        // the view.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(300, 480);
        m_view->setSource(QUrl(QStringLiteral("qrc:///qml/") + page));
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_view->show();
        // Mouse and key events are sent only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

private slots:
    // Runs once before the tests. Test mode redirects the standard paths away from the user's own
    // data, so it is switched on before the other setup. The QML types have to be registered
    // before the first load().
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir());
        registerQmlTypes();
        m_window.layers = &m_layers;
        m_pages.initRoles(CMultiPageController::RoleNames);
        m_selectedPage.initRoles(CMultiPageController::RoleNames);
        QuickTestHelpers::WarningRecorder::install();
    }

    // Runs before each test and each data row, so a test can compare the complete call list
    // without subtracting what came earlier.
    void init()
    {
        QuickTestHelpers::WarningRecorder::warnings().clear();
        m_window.calls.clear();
    }

    void cleanup()
    {
        // The view goes first so that warnings raised while the page is torn down are counted as
        // well.
        m_view.reset();
        QVERIFY2(QuickTestHelpers::WarningRecorder::warnings().isEmpty(),
                 qPrintable(QuickTestHelpers::WarningRecorder::warnings().join('\n')));
    }

    void cleanupTestCase()
    {
        QuickTestHelpers::WarningRecorder::uninstall();
        CVDAppInstance::ReleaseInstance();
        ReleaseFramework();
    }

    // Row 0 is the group, rows 1 and 2 are its members. Covers indentation, the eye, lock and name
    // areas, and collapsing.
    void groupRows()
    {
        LayerPage page;
        CVDRootObject *group = page.group(QStringLiteral("group 1"));
        CVDRootObject *first = page.image(QStringLiteral("first"), group);
        page.image(QStringLiteral("second"), group);
        // Announces the debug line that clearLayer() prints. It must come before the call, and the
        // test fails if the message does not arrive.
        QTest::ignoreMessage(QtDebugMsg, "CLayerController::clearLayer");
        m_layers.clearLayer();
        addRows(m_layers, group);
        load(QStringLiteral("VdObjLayerList.qml"));

        QQuickItem *groupRow = item("objListItem_0");
        QVERIFY(groupRow && item("objListItem_1") && item("objListItem_2"));
        QVERIFY(!item("objListItem_3"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(item(QStringLiteral("objListItem_%1").arg(i))->height() > 0);
        // Members are indented under their group.
        const qreal groupEye = item("objListEye_0")->mapToScene(QPointF()).x();
        QVERIFY(item("objListEye_1")->mapToScene(QPointF()).x() > groupEye);
        QCOMPARE(item("objListEye_2")->mapToScene(QPointF()).x(), item("objListEye_1")->mapToScene(QPointF()).x());
        QVERIFY(item("objListExpand_0")->isVisible());
        QVERIFY(!item("objListExpand_1")->isVisible());

        // The eye asks for the opposite of the row's state.
        click("objListEye_1");
        QCOMPARE(m_window.calls, QStringList{"adjustObjectByObjId " + CLayerController::objectId(first) + " show false"});

        m_window.calls.clear();
        click("objListLock_1");
        click("objListName_2");
        // Clicking the name passes no value, hence the trailing space after "select". The lock
        // works like the eye: an unlocked row asks for true.
        QCOMPARE(m_window.calls.size(), 2);
        QVERIFY(m_window.calls.at(0).endsWith(" locked true"));
        QVERIFY(m_window.calls.at(1).endsWith(" select "));

        // Collapsing the group hides its members.
        m_window.calls.clear();
        click("objListExpand_0");
        QCOMPARE(m_window.calls, QStringList{"doExpandGroup 0 0"});
        // Collapsed rows stay in the list with height 0, so the height is checked and not the
        // existence of the item. The first check retries until the change has reached the view.
        QTRY_COMPARE(item("objListItem_1")->height(), 0.0);
        QCOMPARE(item("objListItem_2")->height(), 0.0);
        QVERIFY(groupRow->height() > 0);

        m_window.calls.clear();
        click("objLayerGroupButton");
        // The button passes count 0 and no shortcut, unlike the drop in rowActions(), which passes
        // 2 and 1.
        QCOMPARE(m_window.calls, QStringList{"doCreateGroupObject 0 0"});
    }

    void rowActions()
    {
        QTest::ignoreMessage(QtDebugMsg, "CLayerController::clearLayer");
        m_layers.clearLayer();
        QVariantList rows;
        // Three plain rows at the top level; a and b are selected, c is not. The later drags rely
        // on c being unselected.
        for (const char *id : {"a", "b", "c"})
            rows << QVariantMap{{"objId", id}, {"name", id}, {"obj_type", 0}, {"obj_level", 0},
                                {"obj_visible", true}, {"obj_show", true}, {"obj_selected", QString(id) != "c"}};
        m_layers.fillLayerList(rows);
        load(QStringLiteral("VdObjLayerList.qml"));

        // Control asks for "moreselect" and Shift for "multiselect"; a plain click asks for
        // "select".
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::ControlModifier, centreOf(item("objListName_1")));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::ShiftModifier, centreOf(item("objListName_2")));
        click("objLayerDeleteButton");
        click("objLayerUngroupButton");
        click("objLayerMergeButton");
        QCOMPARE(m_window.calls, (QStringList{"adjustObjectByObjId b moreselect ", "adjustObjectByObjId c multiselect ",
                                              "doDeleteObj", "doUngroupObject", "mergerSelectedObjects"}));

        // Rename: a double click opens the editor, Return applies the new name.
        m_window.calls.clear();
        QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centreOf(item("objListName_2")));
        QQuickItem *editor = item("objListNameEditor_2");
        // Key events go to the item with focus, so typing has to wait until the editor has it.
        QTRY_VERIFY(editor->isVisible() && editor->hasActiveFocus());
        // Selects the old name so that the typed letters replace it; otherwise they would be added
        // to "c".
        QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
        for (Qt::Key key : {Qt::Key_S, Qt::Key_K, Qt::Key_Y})
            QTest::keyClick(m_view.get(), key);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        // Only the last call is compared, so calls caused by the double click itself do not
        // matter.
        QCOMPARE(m_window.calls.last(), QStringLiteral("adjustObjectByObjId c name sky"));

        // A dragged row joins the selection; dropped on a plain row's icon it groups the two.
        m_window.calls.clear();
        // Row c is unselected, so the drag selects it first; then the target b is added, and a
        // group of 2 is requested.
        drag(centreOf(item("objListItem_2")), centreOf(item("objListLayerIcon_1")));
        QCOMPARE(m_window.calls, (QStringList{"adjustObjectByObjId c select ", "adjustObjectByObjId b moreselect ",
                                              "doCreateGroupObject 2 1"}));
        // Dropped in the lower half of the first row, it moves between the rows; in the
        // upper half, above it.
        m_window.calls.clear();
        QQuickItem *first = item("objListItem_0");
        // Both drops are near the right edge, well away from the icon, where a drop would group.
        // Two pixels above the bottom of row 0 gives target 1, two pixels below its top gives
        // target 0. The recorder moves nothing, so c is still row 2 for the second drag.
        drag(centreOf(item("objListItem_2")), first->mapToScene(QPointF(first->width() - 8, first->height() - 2)).toPoint());
        drag(centreOf(item("objListItem_2")), first->mapToScene(QPointF(first->width() - 8, 2)).toPoint());
        QCOMPARE(m_window.calls, (QStringList{"adjustObjectByObjId c select ", "doMoveObj2Group 2 1 0 0",
                                              "adjustObjectByObjId c select ", "doMoveObj2Group 2 0 0 0"}));
    }

    void groupDropOntoAGroupIcon()
    {
        QTest::ignoreMessage(QtDebugMsg, "CLayerController::clearLayer");
        m_layers.clearLayer();
        QVariantList rows;
        // Builds a chain of six expanded groups, each the child of the one before: row 3 has id
        // "3", level 3 and parent "3 - 1", that is "2". Row 0 has an empty parent id. The separate
        // group g then becomes row 6.
        for (int level = 0; level <= 5; ++level)
            rows << QVariantMap{{"objId", QString::number(level)}, {"name", QStringLiteral("row %1").arg(level)},
                                {"obj_type", 1}, {"obj_level", level}, {"obj_expand", true},
                                {"obj_visible", true}, {"obj_show", true}, {"obj_selected", false},
                                {"parentId", level ? QString::number(level - 1) : QString()}};
        rows << QVariantMap{{"objId", "g"}, {"name", "g"}, {"obj_type", 1}, {"obj_level", 0},
                            {"obj_expand", true}, {"obj_visible", true}, {"obj_show", true}, {"obj_selected", true}};
        m_layers.fillLayerList(rows);
        load(QStringLiteral("VdObjLayerList.qml"));
        // Seven rows at the interface's scale stand clear of the history below them.
        m_view->resize(m_view->width(), 2 * m_view->height());
        // Positions are read only after the root item has taken the new height; coordinates
        // measured earlier could belong to the old layout.
        QTRY_COMPARE(m_view->rootObject()->height(), qreal(m_view->height()));

        // The window decides about the nesting limit; the page reports where the drop went.
        QQuickItem *icon = item("objListLayerIcon_5");
        drag(centreOf(item("objListItem_6")), icon->mapToScene(QPointF(icon->width() / 2, 2)).toPoint());
        // Row 6 is dropped on row 5 with the group flag set, even though the pointer is only 2
        // pixels below the icon's top edge. Since g is already selected, no "select" call comes
        // first.
        QCOMPARE(m_window.calls, QStringList{"doMoveObj2Group 6 5 5 1"});
    }

    // The layer list stays empty here; the current mode comes from the recorder's
    // getLayerEffectsParameters().
    void blendModeBoxAndStyleButton()
    {
        QTest::ignoreMessage(QtDebugMsg, "CLayerController::clearLayer");
        m_layers.clearLayer();
        load(QStringLiteral("VdObjLayerList.qml"));
        click("objLayerStyleButton");
        QCOMPARE(m_window.calls, QStringList{"showPsdLayerStyle more"});

        // A highlighted mode previews (the pointer's hover is checked end to end), closing
        // without a choice puts the layer's own mode back.
        m_window.calls.clear();
        click("objLayerBlendMode");
        QQuickItem *screen = nullptr;
        // The popup's entries are not below the page's root object, so the search starts at
        // contentItem(). It is repeated until the popup is open and the entry visible.
        QTRY_VERIFY((screen = QuickTestHelpers::findItem(m_view->contentItem(), "objLayerBlendMode_Screen"))
                    && screen->isVisible());
        // Every mode the engine draws, by the name a painter knows.
        QCOMPARE(item("objLayerBlendMode")->property("count").toInt(), 28);
        QCOMPARE(item("objLayerBlendMode")->property("displayText").toString(), QStringLiteral("Multiply"));
        // Item names and calls use the mode's identifier, "ColorBurn", while the visible text has
        // a space.
        QCOMPARE(QuickTestHelpers::findItem(m_view->contentItem(), "objLayerBlendMode_ColorBurn")->property("text").toString(),
                 QStringLiteral("Color Burn"));
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        // Two steps down from Multiply lead to LinerBurn. The mode passed on the way may be in the
        // list too, so only the presence of this preview is checked.
        QTRY_VERIFY2(m_window.calls.contains("doPsdLayerStyle preview_now preview_now LinerBurn"),
                     qPrintable(m_window.calls.join('|')));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        // Looks at the last two calls, as the previews come before them. The order counts:
        // Multiply is shown again first, then the preview ends.
        QTRY_COMPARE(m_window.calls.mid(m_window.calls.size() - 2),
                     (QStringList{"doPsdLayerStyle preview_now preview_now Multiply",
                                  "doPsdLayerStyle preview_end preview_end Multiply"}));

        // A choice keeps the mode as one step.
        m_window.calls.clear();
        click("objLayerBlendMode");
        QQuickItem *darken = nullptr;
        QTRY_VERIFY((darken = QuickTestHelpers::findItem(m_view->contentItem(), "objLayerBlendMode_Darken")) && darken->isVisible());
        // The box is back at Multiply after the Escape, so one step up reaches Darken.
        QTest::keyClick(m_view.get(), Qt::Key_Up);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_VERIFY(m_window.calls.contains("doPsdLayerStyle confirm confirm Darken"));
        // Restoring the old mode belongs to closing without a choice; after Return it must not
        // happen.
        QVERIFY(!m_window.calls.contains("doPsdLayerStyle preview_now preview_now Multiply"));
    }

    // Three pages times two themes give six data rows, named like "VdObjLayerList.qml
    // breeze-dark".
    void iconNamesAreInTheTheme_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("theme");
        for (const char *page : {"VdObjLayerList.qml", "VdObjListItem.qml", "VdMultiPageItem.qml"}) {
            for (const char *theme : {"breeze", "breeze-dark"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(page, theme))) << page << theme;
        }
    }

    void iconNamesAreInTheTheme()
    {
        QFETCH(QString, page);
        QFETCH(QString, theme);
        load(page);
        const QVariantMap icons = m_view->rootObject()->property("icons").toMap();
        // A page without an "icons" property would give an empty map, and the loop below would
        // then pass without checking a name.
        QVERIFY(icons.size() >= 2);
        // The theme name applies to the whole process, so the current one is kept to be set again
        // after the loop.
        const QString previous = QIcon::themeName();
        QIcon::setThemeName(theme);
        for (const QVariant &name : icons)
            QVERIFY2(QIcon::hasThemeIcon(name.toString()), qPrintable(name.toString()));
        QIcon::setThemeName(previous);
    }

    // Page 0 is twice as wide as it is high, page 1 twice as high as it is wide, and page 1 is the
    // current one.
    void pageItems()
    {
        m_pages.clear();
        m_pages.append(QVariantMap{{"page_no", 0}, {"aspect_ratio", 2.0}, {"page_guid", QString()}});
        m_pages.append(QVariantMap{{"page_no", 1}, {"aspect_ratio", 0.5}, {"page_guid", QString()}});
        m_selectedPage.clear();
        m_selectedPage.append(m_pages.get(1));
        load(QStringLiteral("VdMultiPageList.qml"));

        const int offset = m_view->rootObject()->property("itemOffset").toInt();
        QQuickItem *wide = item("multiPageItem_0");
        QQuickItem *tall = item("multiPageItem_1");
        QVERIFY(wide && tall);
        QVERIFY(!item("multiPageItem_2"));
        const qreal width = wide->width();
        // The thumbnail loses the offset on both sides, is divided by the aspect ratio and gets
        // one offset added below. With a width of 300 and an offset of 10 that is 280 / 2 + 10 =
        // 150.
        QCOMPARE(wide->height(), std::ceil((width - 2 * offset) / 2.0) + offset);
        // A tall page shrinks to the list's height, so that it shows whole.
        const qreal listHeight = item("multiPageListView")->height();
        // The smaller of two widths wins: the one the list offers and the one that fits its
        // height. With a list of 300 by 480 and an offset of 10 these are 280 and 460 * 0.5 = 230,
        // so the item is 230 / 0.5 + 10 = 470 high and fits into 480.
        const qreal tallWidth = std::min(width - 2 * offset, std::floor((listHeight - 2 * offset) * 0.5));
        QCOMPARE(tall->height(), std::ceil(tallWidth / 0.5) + offset);
        QVERIFY(tall->height() <= listHeight);
        QCOMPARE(item("multiPageThumb_1")->property("pageno").toInt(), 1);
        QVERIFY(item("multiPageButtons_1")->isVisible()); // the current page

        click("multiPageUp_1");
        click("multiPageArea_0");
        // Moving page 1 up names slot 0, the place before the first page.
        QCOMPARE(m_window.calls, (QStringList{"movePages 1 0", "gotoPage 0"}));

        // A drop below the next page's middle moves the first page below it.
        m_window.calls.clear();
        const QPoint below = tall->mapToScene(QPointF(width / 2, tall->height() * 3 / 4)).toPoint();
        drag(centreOf(wide), below);
        // Slots count the gaps between pages, so behind the second page is slot 2, not index 1.
        QCOMPARE(m_window.calls, QStringList{"movePages 0 2"});
        // A drop on its own place is ignored.
        m_window.calls.clear();
        // The pointer travels from the middle of page 0 to three quarters of its height, so it
        // never leaves the page being dragged.
        drag(centreOf(wide), wide->mapToScene(QPointF(width / 2, wide->height() * 3 / 4)).toPoint());
        QVERIFY(m_window.calls.isEmpty());
    }

    // With a single page, delete and down must do nothing. The copy click at the end shows that
    // the button row does respond, so the empty list before it is not caused by clicks going
    // astray.
    void deletingTheOnlyPage()
    {
        m_pages.clear();
        m_pages.append(QVariantMap{{"page_no", 0}, {"aspect_ratio", 1.5}, {"page_guid", QString()}});
        m_selectedPage.clear();
        m_selectedPage.append(m_pages.get(0));
        load(QStringLiteral("VdMultiPageList.qml"));
        QVERIFY(item("multiPageButtons_0")->isVisible());
        click("multiPageDelete_0");
        click("multiPageDown_0");
        QVERIFY2(m_window.calls.isEmpty(), qPrintable(m_window.calls.join(',')));
        click("multiPageCopy_0");
        QCOMPARE(m_window.calls, QStringList{"copyPage 0"});
    }
};

// The moc include after this line supplies the meta-object code for the Q_OBJECT classes, which is
// needed here because they are defined in a source file and not in a header.
QTEST_MAIN(TestListPages)
#include "tst_listpages.moc"
