/*
 * Tests the row list behind a layer panel: its roles, row order, group tree, selection, and
 * visibility and lock states. Tree tests feed rows made by hand through fillLayerList and then
 * call updateAllLayers, while object tests build a LayerPage and add rows for its real objects.
 * Each test gets a new controller with a model tester attached, so a change that breaks the
 * model's rules fails the test even where no check looks for it. The framework that LayerPage
 * creates is kept until the last test is done.
 */
#include "LayerTestSupport.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Rows by hand: objId, parentId, type and level are all the tree operations read.
QVariantMap treeRow(const QString &id, const QString &parent, bool group, int level, bool expanded = true)
{
    // Groups have type 1 and other rows 0. A member names its group in parentId and stands one
    // level below it; an empty parent means the top level.
    return {{"objId", id},          {"parentId", parent},    {"obj_type", group ? 1 : 0},
            {"obj_level", level},   {"obj_expand", expanded}, {"obj_visible", true}};
}

// Joins the ids of the rows from top to bottom, so one string comparison checks both the order and
// the number of rows.
QString ids(CLayerController &controller)
{
    QStringList list;
    for (int i = 0; i < controller.getCount(); ++i)
        list << controller.getLayerObjId(i);
    return list.join(' ');
}

} // namespace

class TestLayerController : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLayerController> m_controller;
    // Watches the model owned by the controller. It is therefore made after the controller in init
    // and dropped before it in cleanup.
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    CLayerController &controller() { return *m_controller; }

    // G (group) with a, b; H (group) with c; d at the top level.
    void fillTree(bool gExpanded = true)
    {
        // The rows are given in display order, each group directly followed by its members. The
        // tests rely on the resulting numbers: G is 0, a 1, b 2, H 3, c 4 and d 5.
        controller().fillLayerList({treeRow("G", "", true, 0, gExpanded), treeRow("a", "G", false, 1),
                                    treeRow("b", "G", false, 1), treeRow("H", "", true, 0),
                                    treeRow("c", "H", false, 1), treeRow("d", "", false, 0)});
        controller().updateAllLayers();
    }

private slots:
    void init()
    {
        m_controller = std::make_unique<CLayerController>();
        // The tester checks the model whenever it signals a change and reports trouble as a
        // failure of the running test.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_controller->getModel(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        m_tester.reset();
        m_controller.reset();
    }

    // The tests share one framework, since LayerPage reuses the existing one. It is released only
    // when no test will need it again.
    void cleanupTestCase() { ReleaseFramework(); }

    void rolesInOrder()
    {
        const QHash<int, QByteArray> roles = controller().getModel()->roleNames();
        // The roles run from 257, the first after Qt::UserRole (256), to 277, which makes 21. A
        // role inserted in the middle would shift the numbers after it and fail here.
        QCOMPARE(roles.size(), 21);
        QCOMPARE(roles.value(257), QByteArray("objId"));
        QCOMPARE(roles.value(266), QByteArray("obj_expand"));
        QCOMPARE(roles.value(277), QByteArray("obj_is_main"));
    }

    void objectRows()
    {
        LayerPage page;
        CVDRootObject *styled = page.image("styled");
        styled->setOtherParams(QStringLiteral("satin_enable"), true);
        styled->setOtherParams(QStringLiteral("clipmask_enable"), true);
        styled->setOtherParams(QStringLiteral("isBackground"), 1);
        CVDRootObject *plain = page.image("plain");
        // The key is present but false. The row must then have no style, so it is the value that
        // counts and not the presence of the key.
        plain->setOtherParams(QStringLiteral("satin_enable"), false);
        CVDRootObject *group = page.group("grp");
        LayerPage::select(styled);
        LayerPage::select(group);

        // Each call inserts at row 0 and pushes the earlier rows down, so the final order is
        // group, plain, styled.
        controller().addLayerItem(0, styled, 0, QString(), false, true);
        controller().addLayerItem(0, plain, 0, QString(), false, false);
        controller().addLayerItem(0, group, 0, QString(), true, false);

        const QVariantMap first = rowOf(controller(), styled);
        // The id is the object's address written as a decimal number, so it identifies a row only
        // while that object lives.
        QCOMPARE(first.value("objId").toString(), QString::number(reinterpret_cast<quintptr>(styled)));
        QCOMPARE(first.value("name").toString(), QStringLiteral("styled"));
        // Only the start of the address is compared, because the preview number at its end changes
        // with each refresh.
        QVERIFY(first.value("image_url").toString().startsWith(
            "image://CodeImg/objectList?objId=" + first.value("objId").toString() + "&prviewId="));
        QCOMPARE(first.value("obj_type").toInt(), 0);
        QCOMPARE(first.value("obj_style").toBool(), true);
        QCOMPARE(first.value("obj_clipmask").toBool(), true);
        QCOMPARE(first.value("obj_clipmask_src").toBool(), false);
        QCOMPARE(first.value("obj_clipmask_top").toBool(), true);
        QCOMPARE(first.value("obj_is_background"), QVariant(1));
        QCOMPARE(first.value("obj_expand").toBool(), true);
        QCOMPARE(first.value("obj_visible").toBool(), true);
        QCOMPARE(first.value("parentshow").toBool(), true);
        QCOMPARE(first.value("parentlocked").toBool(), false);
        QCOMPARE(first.value("obj_adjustLayerType").toInt(), 0);
        // The first selected object is the main one, a later one is not.
        QCOMPARE(first.value("obj_selected").toBool(), true);
        // The order of adding decides the main object: styled was added first, so it stays main
        // although group now stands above it.
        QCOMPARE(first.value("obj_is_main"), QVariant(true));
        QCOMPARE(rowOf(controller(), group).value("obj_is_main"), QVariant(false));
        // A row that was not selected when added has no such entry at all, which differs from the
        // false that the later selected group gets.
        QVERIFY(!rowOf(controller(), plain).contains("obj_is_main"));
        QCOMPARE(rowOf(controller(), plain).value("obj_style").toBool(), false);

        // Only groups are of type 1; insert placed the group first.
        QCOMPARE(controller().getLayerObjId(0), CLayerController::objectId(group));
        QCOMPARE(rowOf(controller(), group).value("obj_type").toInt(), 1);
        QCOMPARE(controller().getLayerMain(), first.value("objId").toString());
        // The list follows the rows and not the order of selection: group is row 0 and styled row
        // 2, although styled is the main one.
        QCOMPARE(controller().getSelectedList(),
                 (QStringList{CLayerController::objectId(group), first.value("objId").toString()}));
    }

    void ancestorStates()
    {
        LayerPage page;
        CVDRootObject *hidden = page.group("hidden");
        // Only the group is hidden. The image inside keeps its own state and must learn of this
        // through parentshow.
        hidden->setShowContent(false, false, false, false);
        CVDRootObject *inHidden = page.image("in hidden", hidden);

        CVDRootObject *outer = page.group("outer");
        outer->setLocked(true, false, false);
        CVDRootObject *inner = page.group("inner", outer);
        CVDRootObject *deep = page.image("deep", inner);

        CVDRootObject *collapsed = page.group("collapsed", nullptr, false);
        CVDRootObject *open = page.group("open", collapsed, true);
        CVDRootObject *buried = page.image("buried", open);

        // The groups get their rows before their members do. The states of a member are worked out
        // from the rows of its groups, so those rows have to exist first.
        for (CVDRootObject *top : {hidden, outer, collapsed})
            addRows(controller(), top);

        // Hidden and locked are followed separately: the hidden group turns parentshow off but
        // leaves parentlocked false.
        QCOMPARE(rowOf(controller(), inHidden).value("parentshow").toBool(), false);
        QCOMPARE(rowOf(controller(), inHidden).value("parentlocked").toBool(), false);
        // The lock sits on outer, two levels up, and inner has none of its own. The search must
        // therefore go past the direct parent.
        QCOMPARE(rowOf(controller(), deep).value("parentlocked").toBool(), true);
        QCOMPARE(rowOf(controller(), deep).value("parentshow").toBool(), true);
        QCOMPARE(rowOf(controller(), deep).value("obj_level").toInt(), 2);
        // The group right above is open, but the one above that is collapsed, so the row stays
        // hidden. The collapsed group's own row remains visible.
        QCOMPARE(rowOf(controller(), buried).value("obj_visible").toBool(), false);
        QCOMPARE(rowOf(controller(), open).value("obj_visible").toBool(), false);
        QCOMPARE(rowOf(controller(), collapsed).value("obj_visible").toBool(), true);
        QCOMPARE(rowOf(controller(), collapsed).value("obj_expand").toBool(), false);

        // The wanted value is given as text, and the answer tells whether a group above the object
        // has it.
        QVERIFY(controller().getParentState(deep, "locked", "true"));
        QVERIFY(!controller().getParentState(nullptr, "locked", "true"));
        // With no object the answer depends on the question: asking for a lock gave false, while
        // asking for a hidden parent gives true.
        QVERIFY(controller().getParentState(nullptr, "obj_show", "false"));
        // An enclosing group without a row reads as false.
        CLayerController other;
        QVERIFY(!other.getParentState(inHidden, "obj_show", "false"));
    }

    void addedGroups()
    {
        controller().addGroup();
        controller().addGroup();
        // A new group goes to row 0, so the second one, numbered 002, stands above the first.
        QCOMPARE(controller().getLayerObjId(0), QStringLiteral("002"));
        QCOMPARE(controller().getLayerObjId(1), QStringLiteral("001"));
        const QVariantMap second = controller().getModel()->get(0);
        // Only the number at the end is compared, so the wording in front of it may change.
        QVERIFY(second.value("name").toString().endsWith(" 2"));
        QVERIFY(controller().getModel()->get(1).value("name").toString().endsWith(" 1"));
        QCOMPARE(second.value("obj_type").toInt(), 1);
        QCOMPARE(second.value("obj_expand").toBool(), true);
        QVERIFY(!second.contains("obj_order"));
        // Two groups exist, so the next name ends in 3.
        QVERIFY(controller().genGroupName().endsWith(" 3"));
    }

    void collapsingAndExpanding()
    {
        controller().fillLayerList({treeRow("G", "", true, 0), treeRow("S", "G", true, 1), treeRow("a", "S", false, 2),
                                    treeRow("b", "G", false, 1), treeRow("d", "", false, 0)});
        controller().updateAllLayers();
        // Gives one digit for each row from the top, 1 for visible and 0 for hidden. The rows are
        // G, S, a, b and d.
        auto visible = [this] {
            QString text;
            for (int i = 0; i < controller().getCount(); ++i)
                text += controller().getModel()->get(i, "obj_visible").toBool() ? '1' : '0';
            return text;
        };

        controller().setLayerExpand(0, false);
        // Closing G hides all that lies below it, at both levels, and leaves G itself and d: 1 0 0
        // 0 1.
        QCOMPARE(visible(), QStringLiteral("10001"));
        QCOMPARE(controller().getLayerExpand(0), false);
        controller().setLayerExpand(1, false); // the subgroup closes while hidden
        controller().setLayerExpand(0, true);
        // Opening G shows its direct members S and b again. Row a stays hidden because S was
        // closed in the meantime: 1 1 0 1 1.
        QCOMPARE(visible(), QStringLiteral("11011"));

        // A subtree includes the group's own row. With true, members of closed groups are skipped,
        // so row 2 is missing while S is closed; with false all four rows are returned.
        QCOMPARE(controller().getSubTreeRows(0, true), (QList<int>{0, 1, 3}));
        QCOMPARE(controller().getSubTreeRows(0, false), (QList<int>{0, 1, 2, 3}));
        QVERIFY(controller().checkRowInSubTree(0, 2));
        QVERIFY(!controller().checkRowInSubTree(0, 4));
        QCOMPARE(controller().getSubTreeRows(9, false), QList<int>{});

        QSignalSpy changed(controller().getModel(), &QAbstractItemModel::dataChanged);
        // Rows outside the list must be ignored without even a change signal. The list has five
        // rows, so 9 and -1 miss it on either side.
        controller().setLayerExpand(9, true);
        controller().setLayerExpand(-1, true);
        QCOMPARE(changed.size(), 0);
    }

    void movingIntoAndOutOfGroups_data()
    {
        // The row of the group to move into, or -1 for the top level.
        QTest::addColumn<int>("group");
        // The row in front of which the block goes, counted as the rows stand before the move.
        QTest::addColumn<int>("before");
        // The row that is moved. If it is a group, its members travel with it.
        QTest::addColumn<int>("layer");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("levels");
        QTest::addColumn<QString>("parents");
        // G(a, b) H(c) d
        QTest::newRow("group block down before d") << -1 << 5 << 0 << "H c G a b d" << "0 1 0 1 1 0" << "- H - G G -";
        // A place equal to the row count, 6, means the end of the list.
        QTest::newRow("group block to the end") << -1 << 6 << 0 << "H c d G a b" << "0 1 0 0 1 1" << "- H - - G G";
        // Naming the group's own row as the place puts the block directly below it as its first
        // member. G drops from level 0 to 1 and its members from 1 to 2, but their parent remains
        // G.
        QTest::newRow("group into H after its row") << 3 << 3 << 0 << "H G a b c d" << "0 1 2 2 1 0"
                                                    << "- H G G H -";
        QTest::newRow("d into G before b") << 0 << 2 << 5 << "G a d b H c" << "0 1 1 1 0 1" << "- G G G - H";
        // A negative place counts as the top of the list when the target is the top level. The row
        // after next shows that it is refused when the target is a group.
        QTest::newRow("c out to the top") << -1 << -3 << 4 << "c G a b H d" << "0 0 1 1 0 0" << "- - G G - -";
        QTest::newRow("negative layer") << -1 << 0 << -1 << "G a b H c d" << "0 1 1 0 1 0" << "- G G - H -";
        QTest::newRow("group below -1") << -2 << 0 << 5 << "G a b H c d" << "0 1 1 0 1 0" << "- G G - H -";
        QTest::newRow("negative place into a group") << 3 << -1 << 5 << "G a b H c d" << "0 1 1 0 1 0"
                                                     << "- G G - H -";
        // A group cannot become part of itself, so nothing may change.
        QTest::newRow("group into its own member") << 0 << 2 << 0 << "G a b H c d" << "0 1 1 0 1 0"
                                                   << "- G G - H -";
        // Row 1 belongs to the block of rows 0 to 2 that is being moved, so there is no such place
        // and the tree stays as it was.
        QTest::newRow("place inside the block") << -1 << 1 << 0 << "G a b H c d" << "0 1 1 0 1 0"
                                                << "- G G - H -";
        // Row b is asked to move in front of itself. Its place would not change, and the request
        // leaves its parent and level alone as well.
        QTest::newRow("member out onto its own place") << -1 << 2 << 2 << "G a b H c d" << "0 1 1 0 1 0"
                                                       << "- G G - H -";
    }

    void movingIntoAndOutOfGroups()
    {
        QFETCH(int, group);
        QFETCH(int, before);
        QFETCH(int, layer);
        QFETCH(QString, order);
        QFETCH(QString, levels);
        QFETCH(QString, parents);
        fillTree();
        controller().move2Group(group, before, layer);
        QCOMPARE(ids(controller()), order);
        QStringList levelList;
        QStringList parentList;
        for (int i = 0; i < controller().getCount(); ++i) {
            levelList << controller().getModel()->get(i, "obj_level").toString();
            const QString parent = controller().getModel()->get(i, "parentId").toString();
            // An empty parent is written as a dash, which keeps one visible word for each row in
            // the joined string.
            parentList << (parent.isEmpty() ? QStringLiteral("-") : parent);
        }
        QCOMPARE(levelList.join(' '), levels);
        QCOMPARE(parentList.join(' '), parents);
    }

    void groupMembersOutKeepTheirDepth()
    {
        // A level-1 group with two level-2 members moved out to the top level.
        controller().fillLayerList({treeRow("P", "", true, 0), treeRow("G", "P", true, 1), treeRow("a", "G", false, 2),
                                    treeRow("b", "G", false, 2)});
        controller().updateAllLayers();
        // G rises from level 1 to 0, so each member rises by the same step, from 2 to 1. Setting
        // them to a fixed level would only work for groups that start at one depth.
        controller().move2Group(-1, 0, 1);
        QCOMPARE(ids(controller()), QStringLiteral("G a b P"));
        QCOMPARE(controller().getModel()->get(1, "obj_level").toInt(), 1);
        QCOMPARE(controller().getModel()->get(2, "obj_level").toInt(), 1);
        QCOMPARE(controller().getModel()->get(0, "obj_level").toInt(), 0);
    }

    void lockedGroups()
    {
        LayerPage page;
        CVDRootObject *group = page.group("g");
        CVDRootObject *first = page.group("first", group);
        CVDRootObject *second = page.group("second", group);
        page.image("free", second);
        CVDRootObject *locked = page.image("locked", first);
        locked->setLocked(true, false, false);
        // The locked image is two levels down and no group here is locked itself, so the answer
        // has to come from a search through the subgroups.
        QVERIFY(CLayerController::isGroupLocked(group));
        QVERIFY(!CLayerController::isGroupLocked(second));
        QVERIFY(!CLayerController::isGroupLocked(locked)); // not a group
        // A null entry is skipped, and the locked object below the last group still counts.
        QVERIFY(CLayerController::isAnyLocked({second, nullptr, group}));
        QVERIFY(!CLayerController::isAnyLocked({second}));
    }

    void groupMembers()
    {
        LayerPage page;
        CVDRootObject *group = page.group("g", nullptr, false);
        CVDRootObject *a = page.image("a", group);
        CVDRootObject *sub = page.group("sub", group, true);
        CVDRootObject *b = page.image("b", sub);

        QList<CVDRootObject *> shown;
        CLayerController::getChildObjects(group, shown, true);
        // A collapsed group yields only itself when just the shown objects are wanted.
        QCOMPARE(shown, QList<CVDRootObject *>{group});

        QList<CVDRootObject *> all;
        CLayerController::getChildObjects(group, all, false);
        // Compared as a set because the order is not fixed here. The size check after it makes
        // sure no object is returned twice.
        QCOMPARE(QSet<CVDRootObject *>(all.begin(), all.end()), (QSet<CVDRootObject *>{group, a, sub, b}));
        QCOMPARE(all.size(), 4);

        QList<CVDRootObject *> none;
        // For an object that is no group nothing is added, not even the object itself.
        CLayerController::getChildObjects(a, none, false);
        QVERIFY(none.isEmpty());
        QVERIFY(!CLayerController::isGroupExpanded(group));
        QVERIFY(CLayerController::isGroupExpanded(sub));
        // An image counts as not expanded here, although its row has obj_expand set to true, as
        // objectRows shows.
        QVERIFY(!CLayerController::isGroupExpanded(a));
    }

    void previewUrls()
    {
        fillTree();
        // Takes the digits at the end of the address, so a missing or non-numeric preview number
        // gives an empty string and fails the check in the loop.
        const QRegularExpression id(QStringLiteral("&prviewId=(\\d+)$"));
        auto previewId = [&](int row) {
            return id.match(controller().getModel()->get(row, "image_url").toString()).captured(1);
        };
        // An empty id refreshes every row.
        controller().updateLayerImages(QString());
        QSet<QString> seen;
        for (int i = 0; i < controller().getCount(); ++i) {
            QVERIFY(!previewId(i).isEmpty());
            seen.insert(previewId(i));
        }
        // A set drops repeats, so equal sizes mean that no two rows share a preview number.
        QCOMPARE(seen.size(), controller().getCount());

        const QString before = previewId(1);
        const QString other = previewId(2);
        // Only the row of a may get a new number. The changed address is what makes a QML Image
        // load its picture again, and rows left alone need no reload.
        controller().updateLayerImages(QStringLiteral("a"));
        QVERIFY(previewId(1) != before);
        QCOMPARE(previewId(2), other);
        QVERIFY(controller().getModel()->get(1, "image_url").toString().startsWith(
            "image://CodeImg/objectList?objId=a&prviewId="));
    }

    void selectionByObjId()
    {
        fillTree();
        controller().setLayerSelectByObjId(QStringLiteral("c"));
        QCOMPARE(controller().getSelectedList(), QStringList{"c"});
        QCOMPARE(controller().getLayerMain(), QStringLiteral("c"));

        // An unknown id is not ignored: it clears the selection and the main row, so it works as a
        // way to select nothing.
        controller().setLayerSelectByObjId(QStringLiteral("nobody"));
        QCOMPARE(controller().getSelectedList(), QStringList{});
        QCOMPARE(controller().getLayerMain(), QString());
        QCOMPARE(controller().getModel()->findItem("obj_is_main", 1), -1);

        controller().setLayerSelected(1, true);
        controller().setLayerMain(1, true);
        controller().setLayerSelected(2, true);
        controller().setLayerMain(2, true);
        // There is one main row at a time. Making b the main one takes the mark from a, which
        // stays selected.
        QCOMPARE(controller().getLayerMain(), QStringLiteral("b"));
        controller().setLayerSelected(2, false);
        // Deselecting the main row also ends its being main. The mark does not pass on to a,
        // although a is still selected, so the controller can have a selection without a main row.
        QCOMPARE(controller().getModel()->get(2, "obj_is_main"), QVariant(false));
        QCOMPARE(controller().getLayerMain(), QString());
    }

    void badIndicesChangeNothing()
    {
        fillTree();
        QSignalSpy changed(controller().getModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy moved(controller().getModel(), &QAbstractItemModel::rowsRemoved);
        // The tree has rows 0 to 5, so these are the nearest values outside it on both sides.
        for (int bad : {-1, 6}) {
            controller().setLayerSelected(bad, true);
            controller().setLayerMain(bad, true);
            controller().setLayerLocked(bad, true);
            controller().setLayerParentLocked(bad, true);
            controller().setLayerParentShow(bad, false);
            controller().setLayerVisible(bad, false);
            controller().setLayerStyle(bad, nullptr);
            controller().moveLayer(bad, 0);
            QVERIFY(!controller().getLayerLocked(bad));
            QVERIFY(!controller().getLayerSelected(bad));
            QVERIFY(!controller().getLayerExpand(bad));
            QVERIFY(controller().getLayerObjId(bad).isEmpty());
        }
        controller().setLayerShow(QStringLiteral("nobody"), false);
        controller().setLayerName(QStringLiteral("nobody"), QStringLiteral("x"));
        // The expected message must be announced before the call that logs it. QtTest fails the
        // test if it never appears, so this also shows that the call was carried out.
        QTest::ignoreMessage(QtDebugMsg, "CLayerController::removeLayerItem");
        controller().removeLayerItem(QStringLiteral("nobody"));
        controller().removeLayer({nullptr});
        QCOMPARE(changed.size(), 0);
        // The spy counts removed rows, so this shows that the unknown id and the null object took
        // nothing out of the list.
        QCOMPARE(moved.size(), 0);
        QCOMPARE(controller().getIndexByObjId(QStringLiteral("nobody")), -1);
    }

    void rowChanges()
    {
        fillTree();
        controller().setLayerName(QStringLiteral("b"), QStringLiteral("renamed"));
        QCOMPARE(controller().getModel()->get(2, "name").toString(), QStringLiteral("renamed"));
        controller().setLayerLocked(3, true);
        QVERIFY(controller().getLayerLocked(3));
        // Given by id and not by row number; c stands at row 4, where the next line looks for it.
        controller().setLayerShow(QStringLiteral("c"), false);
        QCOMPARE(controller().getModel()->get(4, "obj_show"), QVariant(false));
        controller().setLayerParentShow(4, false);
        QVERIFY(!controller().getLayerParentShow(4));
        // Takes the last row to the top, and the others move down by one without changing their
        // order.
        controller().moveLayer(5, 0);
        QCOMPARE(ids(controller()), QStringLiteral("d G a b H c"));
        QTest::ignoreMessage(QtDebugMsg, "CLayerController::removeLayerItem");
        controller().removeLayerItem(QStringLiteral("a"));
        // Only the row itself is taken out: its group G and the other member b remain.
        QCOMPARE(ids(controller()), QStringLiteral("d G b H c"));
        QTest::ignoreMessage(QtDebugMsg, "CLayerController::clearLayer");
        controller().clearLayer();
        QCOMPARE(controller().getCount(), 0);
    }
};

QTEST_MAIN(TestLayerController)
#include "tst_layercontroller.moc"
