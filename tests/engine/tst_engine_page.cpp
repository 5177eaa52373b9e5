/*
 * Drives a page of a live document through listing, grouping, moving, adding, deleting, selecting,
 * filling and painting, and checks the resulting layer order, the undo steps and the reports sent
 * to a recording listener. Pages are built from short texts such as "A,G{B,C}" and read back as
 * joined names, so a whole layer tree is compared as one string. Lists run from bottom to top, and
 * the deep list names a group after its members. A new framework, document and page are made for
 * every test row, and tests that count reports clear the recorder just before the step they watch.
 */
#include "EngineTestSupport.h"

#include "CGroupObject.h"
#include "CPageBgProp.h"
#include "CPageInteraction.h"
#include "CUndoRedo.h"
#include "CWbUndoCmd.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IVdPage.h"

#include <QGraphicsScene>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// An application-style command holding a raw, not owned object pointer.
class RenameCmd : public CWbUndoCmd
{
public:
    RenameCmd(CVDRootObject *obj, const QString &before, const QString &after)
        : m_obj(obj), m_before(before), m_after(after)
    {
    }
    // Both directions write through the pointer without a check, so the object has to stay alive
    // as long as this command is on the stack, even after it has left the page. The tests on
    // retired objects below depend on that.
    void undo() override { m_obj->setOtherParams(QStringLiteral("object_name"), m_before); }
    void redo() override { m_obj->setOtherParams(QStringLiteral("object_name"), m_after); }

private:
    CVDRootObject *m_obj;
    QString m_before;
    QString m_after;
};

// An object without a name gives an empty text, which appears in a joined list as nothing between
// two commas.
QString nameOf(CVDRootObject *obj) { return obj->getOtherParams(QStringLiteral("object_name")).toString(); }

QString names(const QList<CVDRootObject *> &objs)
{
    QStringList list;
    for (CVDRootObject *obj : objs)
        list.append(nameOf(obj));
    return list.join(',');
}

// The rectangles the scene asks its views to redraw after change.
QList<QRectF> touched(QGraphicsScene *scene, const std::function<void()> &change)
{
    QCoreApplication::processEvents(); // what is pending from before the change
    QSignalSpy changed(scene, &QGraphicsScene::changed);
    change();
    // A scene gathers its changes and emits the signal later from the event loop, so the test has
    // to wait for it. If none comes before the wait runs out, the empty result makes every covers
    // check fail.
    if (!QTest::qWaitFor([&] { return !changed.isEmpty(); }))
        return {};
    QList<QRectF> rects;
    // Several signals may have arrived during the wait; each carries a list of rectangles, and all
    // of them are joined.
    for (const QList<QVariant> &call : qAsConst(changed))
        rects += call.first().value<QList<QRectF>>();
    return rects;
}

// Points on the edge of a rectangle count as inside, and an empty list covers nothing.
bool covers(const QList<QRectF> &rects, const QPointF &point)
{
    return std::any_of(rects.begin(), rects.end(), [&](const QRectF &r) { return r.contains(point); });
}

} // namespace

// The pointers are renewed by init for each row and are dead after cleanup, so nothing taken from
// them may be kept from one test to the next. make, build and find all work on the current page.
class tst_engine_page : public QObject
{
    Q_OBJECT

private:
    IFramework *fw = nullptr;
    // The callback and the recorder belong to the test object and outlive each framework, which is
    // only given their addresses.
    PlainCallback callback;
    RecordingNotify notify;
    IDocument *doc = nullptr;
    IVdPage *page = nullptr;

    // Gives a named object of kind 3 that is not on the page yet; the caller still has to add or
    // insert it.
    CVDRootObject *make(const QString &name)
    {
        CVDRootObject *obj = fw->createObject(3, 0, true, page);
        obj->setOtherParams(QStringLiteral("object_name"), name);
        return obj;
    }

    // Builds "A,G{B,C}" on the page, bottom first; names are single letters.
    void build(const QString &spec, CVDRootObject *container = nullptr)
    {
        // Commas split the text only outside braces, so a nested group stays in one piece:
        // "G{B,H{D,E}},A" gives the two parts "G{B,H{D,E}}" and "A".
        int depth = 0;
        QString token;
        QList<QString> parts;
        for (QChar c : spec) {
            if (c == '{')
                ++depth;
            if (c == '}')
                --depth;
            if (c == ',' && depth == 0) {
                parts.append(token);
                token.clear();
            } else {
                token.append(c);
            }
        }
        // An empty text yields no part at all, which is how "G{}" ends as a group without members.
        if (!token.isEmpty())
            parts.append(token);
        // No anchor is given, so each part lands on top of those before it and the text reads from
        // bottom to top.
        for (const QString &part : parts) {
            const int brace = part.indexOf('{');
            if (brace < 0) {
                CVDRootObject *obj = make(part);
                QVERIFY(page->insertObject(container, nullptr, obj, false, false, true));
            } else {
                CVDRootObject *group = page->createGroup(container, nullptr, part.left(brace));
                // Cuts off the name and both outer braces. For "G{B,C}" the brace is at 1 and the
                // size is 6, so 6 - 1 - 2 = 3 characters from index 2 remain: "B,C".
                build(part.mid(brace + 1, part.size() - brace - 2), group);
            }
        }
    }

    // Takes the first match in listing order, so of two objects with one name the lower is found.
    // An object that has left the page gives null, which is why tests that delete something fetch
    // its pointer beforehand.
    CVDRootObject *find(const QString &name) const
    {
        for (CVDRootObject *obj : page->getAllObjects())
            if (nameOf(obj) == name)
                return obj;
        return nullptr;
    }

private slots:
    void init()
    {
        fw = CreateFramework(0);
        fw->setCallback(&callback);
        fw->registerNotify(&notify);
        doc = fw->createDocument(1, QString(), true);
        page = doc->getCurrentPage();
        // Clears whatever making the document has reported, so the counts of a test start at zero.
        notify.reset();
    }

    void cleanup()
    {
        // Takes the recorder out before the release, so the teardown has no listener left to
        // report to.
        fw->registerNotify(nullptr);
        ReleaseFramework();
    }

    // "all" is the deep list, in which a group follows its members, while "top" holds only the
    // direct children of the page. For "A,G{B,C}" these are "A,B,C,G" and "A,G".
    void listingOrder_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("top");
        QTest::newRow("flat") << "A,B,C" << "A,B,C" << "A,B,C";
        QTest::newRow("group over A") << "A,G{B,C}" << "A,B,C,G" << "A,G";
        QTest::newRow("nested") << "G{B,H{D,E}},A" << "B,D,E,H,G,A" << "G,A";
        QTest::newRow("empty group") << "A,G{}" << "A,G" << "A,G";
    }

    void listingOrder()
    {
        QFETCH(QString, spec);
        QFETCH(QString, all);
        QFETCH(QString, top);
        build(spec);
        QCOMPARE(names(page->getAllObjects()), all);
        QCOMPARE(names(page->getObjects()), top);
        // z grows bottom to top within each container
        const QList<CVDRootObject *> objs = page->getObjects();
        for (int i = 1; i < objs.size(); ++i)
            QVERIFY(objs.at(i)->getZorder() > objs.at(i - 1)->getZorder());
    }

    // With an anchor the new group goes directly below it, and without one on top of everything.
    // insertObject, tested further down, does the reverse and places the object above its anchor,
    // so the two must not be mixed up.
    void newGroupGoesJustUnderItsNeighbour()
    {
        build("A,B,C");
        page->createGroup(nullptr, find("B"), QStringLiteral("G"));
        QCOMPARE(names(page->getObjects()), QStringLiteral("A,G,B,C"));
        page->createGroup(nullptr, nullptr, QStringLiteral("H"));
        QCOMPARE(names(page->getObjects()), QStringLiteral("A,G,B,C,H"));
    }

    // The number passed chooses the depth: 3 and 2 both give the direct children of this group, 0
    // gives all descendants with each inner group after its own members. An object directly on the
    // page has no parent object.
    void childListsOfGroups()
    {
        build(QStringLiteral("G{B,H{D,E}}"));
        CVDRootObject *g = find("G");
        QCOMPARE(names(g->getChildObjects(3)), QStringLiteral("B,H"));
        QCOMPARE(names(g->getChildObjects(2)), QStringLiteral("B,H"));
        QCOMPARE(names(g->getChildObjects(0)), QStringLiteral("B,D,E,H"));
        QCOMPARE(find("D")->parentObject(), find("H"));
        QVERIFY(!g->parentObject());
    }

    // The moved objects go into "parent", an empty text meaning the page itself, and there
    // directly below "anchor", or on top if that is empty. Several objects keep their order: "C,D"
    // placed below A in "A,B,C,D" gives "C,D,A,B".
    void moveObjectsIsOneUndoStep_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("all");
        QTest::newRow("group below A") << "A,G{B,C}" << "" << "A" << "G" << "B,C,G,A";
        QTest::newRow("A into group top") << "A,G{B,C}" << "G" << "" << "A" << "B,C,A,G";
        QTest::newRow("A into group below C") << "A,G{B,C}" << "G" << "C" << "A" << "B,A,C,G";
        QTest::newRow("B out to top") << "A,G{B,C}" << "" << "" << "B" << "A,C,G,B";
        QTest::newRow("two to bottom") << "A,B,C,D" << "" << "A" << "C,D" << "C,D,A,B";
    }

    // Moves, undoes and redoes each row and compares the deep list every time, so a member that
    // came back into the wrong container or place would show.
    void moveObjectsIsOneUndoStep()
    {
        QFETCH(QString, spec);
        QFETCH(QString, parent);
        QFETCH(QString, anchor);
        QFETCH(QString, moved);
        QFETCH(QString, all);
        build(spec);
        const QString before = names(page->getAllObjects());
        QList<CVDRootObject *> list;
        for (const QString &name : moved.split(','))
            list.append(find(name));
        CUndoRedo *stack = CUndoRedo::GetInstance();
        // The number of commands before the move is also the index of the command that the move
        // adds, which is how it is fetched below.
        const int count = stack->count();
        notify.reset();
        QVERIFY(page->moveObjects(parent.isEmpty() ? nullptr : find(parent), anchor.isEmpty() ? nullptr : find(anchor),
                                  list, true, QStringLiteral("IDS_ITEM_MOVEDOWN"), true));
        QCOMPARE(names(page->getAllObjects()), all);
        QCOMPARE(stack->count(), count + 1);
        QCOMPARE(stack->command(count)->id(), int(UndoId::Restacking));
        // The finished step has to be the last event, after anything else that the move reports.
        QCOMPARE(notify.events.last(), RecordingNotify::step(UndoStep::Done, UndoId::Restacking));
        QVERIFY(notify.listUpdates >= 1);
        fw->undo();
        QCOMPARE(names(page->getAllObjects()), before);
        fw->redo();
        QCOMPARE(names(page->getAllObjects()), all);
    }

    // Putting G into H, which lies inside G, would close a loop and cut both off from the page; an
    // object cannot be its own anchor either. Both calls must return false and leave the order
    // untouched.
    void moveObjectsRefusesCycles()
    {
        build(QStringLiteral("A,G{B,H{D}}"));
        QVERIFY(!page->moveObjects(find("H"), nullptr, {find("G")}, true, QStringLiteral("x"), true));
        QVERIFY(!page->moveObjects(nullptr, find("A"), {find("A")}, true, QStringLiteral("x"), true));
        QCOMPARE(names(page->getAllObjects()), QStringLiteral("A,B,D,H,G"));
    }

    // Groups A and B, undoes and redoes that, then ungroups and undoes again. After the grouping
    // only the new group and C are left directly on the page, with the group where its members
    // were.
    void groupAndUngroupAreUndoable()
    {
        build(QStringLiteral("A,B,C"));
        QVERIFY(page->groupObjects({find("A"), find("B")}));
        QCOMPARE(page->getObjects().size(), 2);
        CVDRootObject *group = page->getObjects().first();
        QVERIFY(group->isGroup());
        QCOMPARE(names(group->getChildObjects(3)), QStringLiteral("A,B"));
        // index is the position behind the last command done, so one less is the grouping itself.
        QCOMPARE(CUndoRedo::GetInstance()->command(CUndoRedo::GetInstance()->index() - 1)->id(), int(UndoId::Grouping));
        fw->undo();
        QCOMPARE(names(page->getObjects()), QStringLiteral("A,B,C"));
        fw->redo();
        // Redo has to bring back the same group object and not an equal new one, since other
        // commands may hold a pointer to it.
        QCOMPARE(page->getObjects().first(), group);

        QList<CVDRootObject *> members;
        // The list is filled with the objects set free, in their stacking order.
        QVERIFY(page->ungroupObject(members, group));
        QCOMPARE(names(members), QStringLiteral("A,B"));
        QCOMPARE(names(page->getObjects()), QStringLiteral("A,B,C"));
        fw->undo();
        // The gap after B is the restored group: groupObjects gave it no name, and it is listed
        // behind its members.
        QCOMPARE(names(page->getAllObjects()), QStringLiteral("A,B,,C"));
    }

    // A group made empty and filled afterwards (the panel's New group) frames its members.
    void groupFramesItsMembers()
    {
        build(QStringLiteral("A,B"));
        find("A")->setPos(QPointF(200, 150), false);
        find("A")->setSize(QSizeF(300, 200), false, true);
        find("B")->setPos(QPointF(280, 210), false);
        find("B")->setSize(QSizeF(300, 200), false, true);
        CVDRootObject *group = page->createGroup(nullptr, nullptr, QStringLiteral("G"));
        QVERIFY(page->moveObjects(group, nullptr, {find("A"), find("B")}, true, QString(), true));
        // A reaches from (200, 150) to (500, 350) and B from (280, 210) to (580, 410). Together
        // they start at (200, 150) and measure 580 - 200 = 380 by 410 - 150 = 260.
        const QRectF members(200, 150, 380, 260);
        QCOMPARE(group->getRotateObjPos(), members);
        // The item on the scene is checked as well: its client rectangle, mapped through its
        // transform, must fall on the same area, so that the stored geometry and the drawn one
        // agree.
        QCOMPARE(group->GetGraphicsItemPtr()->sceneTransform().mapRect(group->getClientRect()), members);
    }

    // New group as the panel makes it, in one step: an empty group, then the members moved
    // in. Undo leaves no group behind; redo brings it back with its members.
    void newGroupWithMembersIsOneStep()
    {
        build(QStringLiteral("A,B,C"));
        CUndoRedo *undo = CUndoRedo::GetInstance();
        const int steps = undo->count();
        // All that is done until the matching end call becomes a single step; the count taken just
        // before must rise by exactly one.
        undo->beginUndoGroup(QStringLiteral("IDS_LAYERLIST_NEW_GROUP"));
        CVDRootObject *group = page->createGroup(nullptr, find("C"), QStringLiteral("G"));
        QVERIFY(page->moveObjects(group, nullptr, {find("A"), find("B")}, true, QString(), true));
        undo->endUndoGroup();
        QCOMPARE(undo->count(), steps + 1);
        QCOMPARE(names(page->getAllObjects()), QStringLiteral("A,B,G,C"));
        fw->undo();
        QCOMPARE(names(page->getAllObjects()), QStringLiteral("A,B,C"));
        fw->redo();
        QCOMPARE(names(page->getAllObjects()), QStringLiteral("A,B,G,C"));
        // Looks the group up again after the redo and checks that its members are inside it, which
        // the order of names alone would not prove.
        QCOMPARE(names(page->getObjects().first()->getChildObjects(3)), QStringLiteral("A,B"));
        // Outside a step a group is made without one, as before.
        page->createGroup(nullptr, nullptr, QStringLiteral("H"));
        QCOMPARE(undo->count(), steps + 1);
    }

    // Follows one object through add, delete, undo and redo. Its pointer stays the same
    // throughout, and an undone delete is reported as a creation.
    void addAndDeleteWithUndo()
    {
        CVDRootObject *a = make("A");
        QVERIFY(page->addObject(a, QPointF(10, 20), true, true));
        QCOMPARE(a->getPos(), QPointF(10, 20));
        QCOMPARE(notify.created, QList<CVDRootObject *>{a});
        QCOMPARE(page->getSelectedObjects(), QList<CVDRootObject *>{a});
        // Adding an object that is on the page is refused, so it cannot be listed twice.
        QVERIFY(!page->addObject(a, QPointF(), false, false)); // already there
        build(QStringLiteral("B"));
        notify.reset();

        QVERIFY(page->deleteObject(a, true));
        QCOMPARE(notify.removed, QList<CVDRootObject *>{a});
        QVERIFY(page->getSelectedObjects().isEmpty());
        QCOMPARE(names(page->getObjects()), QStringLiteral("B"));
        fw->undo();
        QCOMPARE(names(page->getObjects()), QStringLiteral("A,B"));
        QCOMPARE(notify.created, QList<CVDRootObject *>{a});
        // Redo deletes A once more, the first undo restores it and the second takes back the add.
        // B remains because build inserts without a step of its own.
        fw->redo();
        fw->undo();
        fw->undo(); // the add itself
        QVERIFY(page->getObjects().size() == 1);

        QVERIFY(page->deleteObjects({find("B")}, true));
        QVERIFY(page->getObjects().isEmpty());
    }

    // The same object is reached by its GUID, by its address, by its graphics item and from object
    // to page; an unknown key gives null.
    void lookups()
    {
        build(QStringLiteral("A,G{B}"));
        CVDRootObject *b = find("B");
        QCOMPARE(page->objectByKey(b->getObjectGUID()), b);
        QVERIFY(!page->objectByKey(QStringLiteral("nope")));
        // The id expected here is the object's address written as a decimal number, not the id
        // saved with it. The number has to be matched against the objects of the page, since a
        // text such as "12345" reads well as a number but belongs to no object.
        QCOMPARE(page->findObjectById(QString::number(reinterpret_cast<quintptr>(b))), b);
        QVERIFY(!page->findObjectById(QStringLiteral("12345")));
        QCOMPARE(fw->objectForItem(b->GetGraphicsItemPtr()), b);
        QCOMPARE(fw->pageOf(b), page);
        QCOMPARE(page->getPageRect(), QRectF(QPointF(0, 0), page->getPageSize()));
    }

    // Choosing two objects in one call is one report, not two. Changing the active object and
    // clearing the selection bring the total to three.
    void selectionReports()
    {
        build(QStringLiteral("A,B"));
        notify.reset();
        page->setSelection({find("A"), find("B")});
        QCOMPARE(notify.selectionChanges, 1);
        page->setActiveObject(find("B"));
        // The active object moves to the front of the list, although B was chosen second.
        QCOMPARE(page->getSelectedObjects().first(), find("B"));
        page->clearSelection();
        QVERIFY(page->getSelectedObjects().isEmpty());
        QCOMPARE(notify.selectionChanges, 3);
    }

    // However a selection ends, the frame and handles it had go from the screen at once.
    void endedSelectionIsRepainted_data()
    {
        // The text picks the branch inside the test; whatever is neither "clear" nor "other" takes
        // the last one, which deselects.
        QTest::addColumn<QString>("how");
        QTest::newRow("cleared") << "clear";
        QTest::newRow("another chosen") << "other";
        QTest::newRow("one of two taken out") << "deselect";
    }

    void endedSelectionIsRepainted()
    {
        QFETCH(QString, how);
        page->setPageSize(QSizeF(400, 300));
        CVDRootObject *a = make("A");
        CVDRootObject *b = make("B");
        a->setSize(QSizeF(100, 50), false, false);
        b->setSize(QSizeF(100, 50), false, false);
        // The two objects lie far apart, A ending at (120, 70) and B starting at (250, 200), so a
        // redraw of B's new frame is not taken for one of A's old frame.
        QVERIFY(page->addObject(a, QPointF(20, 20), false, false));
        QVERIFY(page->addObject(b, QPointF(250, 200), false, false));
        QVERIFY(CPageInteraction::forPage(page)); // whose overlay draws frames and handles
        page->setSelection(how == "deselect" ? QList<CVDRootObject *> {a, b} : QList<CVDRootObject *> {a});
        const QList<QRectF> rects = touched(page->getScene(), [&] {
            if (how == "clear")
                page->clearSelection();
            else if (how == "other")
                page->selectObject(b);
            else
                a->doSelected(false, true);
        });
        QVERIFY(!page->getSelectedObjects().contains(a));
        // The points are opposite corners of A: it starts at (20, 20) and measures 100 by 50.
        QVERIFY(covers(rects, QPointF(20, 20)) && covers(rects, QPointF(120, 70)));
    }

    // A deletion without an undo step leaves older commands pointing at the object. It is
    // therefore only retired: gone from the page but alive, and renamed by undo and redo as
    // before.
    void removedObjectSurvivesUndoOfOlderCommand()
    {
        build(QStringLiteral("A,B"));
        CVDRootObject *a = find("A");
        CUndoRedo::GetInstance()->push(new RenameCmd(a, QStringLiteral("A"), QStringLiteral("A2")));
        QVERIFY(page->deleteObject(a, false));
        QCOMPARE(CUndoRedo::GetInstance()->retiredCount(), 1);
        fw->undo(); // touches the removed object: it must still be alive
        QCOMPARE(nameOf(a), QStringLiteral("A"));
        fw->redo();
        QCOMPARE(nameOf(a), QStringLiteral("A2"));
        QCOMPARE(names(page->getObjects()), QStringLiteral("B"));
        // Retired objects may go only together with the commands that could still reach them, so
        // clearing the stack is what brings their number back to zero.
        doc->clearUndo();
        QCOMPARE(CUndoRedo::GetInstance()->retiredCount(), 0);
    }

    // Here the removed object is a group with a member that a later command points to. The stack
    // holds the grouping and, above it, the rename, while the deletion left no entry.
    void undoOfGroupAfterItsRemovalWithoutUndo()
    {
        build(QStringLiteral("A,B,C"));
        QVERIFY(page->groupObjects({find("A"), find("B")}));
        CVDRootObject *group = page->getObjects().first();
        CVDRootObject *a = find("A");
        CUndoRedo::GetInstance()->push(new RenameCmd(a, QStringLiteral("A"), QStringLiteral("A2")));
        QVERIFY(page->deleteObject(group, false));
        fw->undo();
        fw->undo(); // the grouping of a removed group
        fw->redo();
        fw->undo();
        // The test does not fix which objects are left after these steps. It asks that clearing
        // the stack does not change them and that each still has its graphics item, so nothing on
        // the page was released along with the retired ones.
        const QString left = names(page->getAllObjects());
        doc->clearUndo();
        QCOMPARE(names(page->getAllObjects()), left);
        for (CVDRootObject *obj : page->getAllObjects())
            QVERIFY(obj->GetGraphicsItemPtr());
        // Closes the document within the test, so that taking down this state is exercised
        // separately from the framework's release.
        fw->closeDocument(doc);
    }

    // The stack holds, from the oldest, the page insert, the add, the rename and the page
    // deletion; deleting the object itself added nothing. Object and page are thus both out of use
    // while commands still refer to them.
    void retiredObjectsOfADeletedPage()
    {
        IVdPage *second = doc->createPage(0);
        QVERIFY(doc->insertPage(1, second));
        CVDRootObject *a = make("A");
        QVERIFY(second->addObject(a, QPointF(), false, true));
        CUndoRedo::GetInstance()->push(new RenameCmd(a, QStringLiteral("A"), QStringLiteral("A2")));
        QVERIFY(second->deleteObject(a, false));
        QVERIFY(fw->deletePage(1, 0));
        // The first undo brings the page back, the second takes back the rename below it. The two
        // redos then run forward again and leave a single page.
        fw->undo();
        fw->undo(); // the rename of the retired object on the restored page
        QCOMPARE(nameOf(a), QStringLiteral("A"));
        fw->redo();
        fw->redo();
        QCOMPARE(doc->getPageCount(), 1);
        doc->clearUndo();
        QCOMPARE(CUndoRedo::GetInstance()->retiredCount(), 0);
    }

    // Undoing an insert shows again the page that was on show before it, not the page that
    // comes to the inserted one's place; one not on show stays as it is.
    void undoingPageInsertsShowsThePageOnShowBefore()
    {
        IVdPage *second = doc->createPage(0);
        QVERIFY(doc->insertPage(1, second));
        IVdPage *third = doc->createPage(0);
        QVERIFY(doc->insertPage(2, third));
        // Puts the first page on show before the next insert, so that this is the page an undo has
        // to return to. The full order becomes page, inserted, second, third, last.
        QVERIFY(doc->setCurrentPageIndex(0));
        IVdPage *inserted = doc->createPage(0);
        QVERIFY(doc->insertPage(1, inserted));
        IVdPage *last = doc->createPage(0);
        QVERIFY(doc->insertPage(4, last));
        QCOMPARE(doc->getCurrentPage(), last);
        fw->undo();
        QCOMPARE(doc->getCurrentPage(), inserted);
        // Removing the page at index 1 moves "second" into its place, yet the first page must come
        // into view, since it was on show when the insert was made.
        fw->undo();
        QCOMPARE(doc->getCurrentPage(), page);
        fw->redo();
        QCOMPARE(doc->getCurrentPage(), inserted);
        // Another page brought into view before the undo stays in view.
        QVERIFY(doc->setCurrentPageIndex(3));
        fw->undo();
        QCOMPARE(doc->getCurrentPage(), third);
        QCOMPARE(doc->getPageCount(), 3);
    }

    // The deletion was no step, so it cannot be replayed; neither the undo nor the redo of the add
    // may therefore bring the object back to the page.
    void undoOfAddAfterRemovalWithoutUndo()
    {
        CVDRootObject *a = make("A");
        page->addObject(a, QPointF(), false, true);
        page->deleteObject(a, false);
        fw->undo(); // the add's undo leaves the retired object alone
        fw->redo();
        QVERIFY(page->getObjects().isEmpty());
    }

    // Both the colour and the enabled flag have to return to those of the new page, white and off.
    // Checking the colour alone would miss a background that stays switched on.
    void backgroundWithUndo()
    {
        CPageBgProp fill;
        fill.setFillType(CPageBgProp::FillColor);
        fill.setColor(Qt::red);
        fill.setFillEnable(true);
        fw->applyPageBackground(page, &fill, true);
        QCOMPARE(page->getBackground()->color(), QColor(Qt::red));
        QCOMPARE(notify.events.last(), RecordingNotify::step(UndoStep::Done, UndoId::PageBackground));
        fw->undo();
        QCOMPARE(page->getBackground()->color(), QColor(Qt::white));
        QVERIFY(!page->getBackground()->isFillEnable());
    }

    // An anchor that is a member of the container gets the new object directly above it. The
    // container itself or an object elsewhere is no usable anchor, so N goes on top of the
    // members, above C, which in the deep list is still before G.
    void insertIntoSelectedGroupGoesOnTop_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("all");
        QTest::newRow("group is its own anchor") << "G" << "G" << "B,C,N,G,A";
        QTest::newRow("above a member") << "G" << "B" << "B,N,C,G,A";
        QTest::newRow("anchor elsewhere") << "G" << "A" << "B,C,N,G,A";
        QTest::newRow("top level") << "" << "" << "B,C,G,A,N";
    }

    // N is made outside the page, so the insert is its first appearance, and a single undo must
    // leave the tree as it was built.
    void insertIntoSelectedGroupGoesOnTop()
    {
        QFETCH(QString, container);
        QFETCH(QString, anchor);
        QFETCH(QString, all);
        build(QStringLiteral("G{B,C},A"));
        CVDRootObject *n = make("N");
        QVERIFY(page->insertObject(container.isEmpty() ? nullptr : find(container),
                                   anchor.isEmpty() ? nullptr : find(anchor), n, true, true, true));
        QCOMPARE(names(page->getAllObjects()), all);
        QCOMPARE(page->getSelectedObjects(), QList<CVDRootObject *>{n});
        fw->undo();
        QCOMPARE(names(page->getAllObjects()), QStringLiteral("B,C,G,A"));
    }

    // "gone" is the order in which the objects are passed, "removed" the number of reports
    // expected. "D,B,D" names only two objects and gives 2; "B,G" gives 1, because B leaves inside
    // its group and is not reported by itself.
    void deletingSeveralAtOnce_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("removed");
        // A member goes with its group.
        QTest::newRow("group and its member") << "A,G{B,C}" << "B,G" << "A" << 1;
        QTest::newRow("repeats, out of order") << "A,B,C,D,E" << "D,B,D" << "A,C,E" << 2;
        QTest::newRow("members of a group") << "A,G{B,C,D}" << "D,B" << "A,C,G" << 2;
        QTest::newRow("across containers") << "A,B,G{C,D},E" << "E,B,D" << "A,C,G" << 3;
    }

    // All pointers are looked up before the call, because find cannot reach an object once it is
    // gone. One undo must bring every object back to its own container and place, whatever the
    // order of deletion was.
    void deletingSeveralAtOnce()
    {
        QFETCH(QString, tree);
        QFETCH(QString, gone);
        QFETCH(QString, left);
        QFETCH(int, removed);
        build(tree);
        const QString before = names(page->getAllObjects());
        QList<CVDRootObject *> objs;
        for (const QString &name : gone.split(','))
            objs.append(find(name));
        notify.reset();
        QVERIFY(page->deleteObjects(objs, true));
        QCOMPARE(names(page->getAllObjects()), left);
        QCOMPARE(notify.removed.size(), removed);
        // The members that stay are stacked by their new places.
        const QList<CVDRootObject *> top = page->getObjects();
        for (int i = 1; i < top.size(); ++i)
            QVERIFY(top.at(i - 1)->getZorder() < top.at(i)->getZorder());
        fw->undo();
        QCOMPARE(names(page->getAllObjects()), before);
    }

    // Two steps are made, first the lock, then the hiding, and undone in reverse. The recorder is
    // cleared after both, so the flag reports found below can only come from the undos.
    void flagsWithUndoReportOnUndo()
    {
        build(QStringLiteral("A"));
        CVDRootObject *a = find("A");
        a->setLocked(true, true, false);
        QVERIFY(a->isLocked());
        a->setVisible(false, true);
        QVERIFY(!a->isVisible());
        notify.reset();
        fw->undo();
        QVERIFY(a->isVisible());
        QVERIFY(notify.events.contains(RecordingNotify::flag(ObjectFlag::Shown)));
        fw->undo();
        QVERIFY(!a->isLocked());
        QVERIFY(notify.events.contains(RecordingNotify::flag(ObjectFlag::Locked)));
    }

    // Between the begin and done calls any number of size and position changes count as one step,
    // which keeps only the state at the start and at the end.
    void resizeBracketIsOneStep()
    {
        build(QStringLiteral("A"));
        CVDRootObject *a = find("A");
        a->setSize(QSizeF(100, 100), false, true);
        a->setPos(QPointF(0, 0), false);
        // Taken after the starting geometry is set, so that only the bracket is counted.
        const int count = CUndoRedo::GetInstance()->count();
        a->resizeObjBegin(nullptr);
        a->setSize(QSizeF(150, 120), false, true);
        a->setPos(QPointF(5, 6), false);
        a->setSize(QSizeF(200, 160), false, true);
        a->resizeObjDone(nullptr);
        QCOMPARE(CUndoRedo::GetInstance()->count(), count + 1);
        QCOMPARE(CUndoRedo::GetInstance()->command(count)->id(), int(UndoId::Geometry));
        fw->undo();
        QCOMPARE(a->getSize(), QSizeF(100, 100));
        QCOMPARE(a->getPos(), QPointF(0, 0));
        // Redo must go straight to the last size, 200 by 160, and not to the 150 by 120 passed
        // through on the way.
        fw->redo();
        QCOMPARE(a->getSize(), QSizeF(200, 160));
        QCOMPARE(a->getPos(), QPointF(5, 6));
        QCOMPARE(a->getRotateObjPos(), QRectF(5, 6, 200, 160));
    }

    // Copies A, pastes it as one undoable step, then copies a whole page with its group.
    void copyPasteAndCopyPage()
    {
        build(QStringLiteral("A,G{B}"));
        find("A")->setPos(QPointF(0, 0), false);
        find("A")->setSize(QSizeF(10, 10), false, true);
        fw->copy({find("A")});
        const int count = CUndoRedo::GetInstance()->count();
        notify.reset();
        QList<CVDRootObject *> pasted;
        QVERIFY(fw->pasteObjects(page, QPoint(100, 100), pasted));
        QCOMPARE(pasted.size(), 1);
        QCOMPARE(CUndoRedo::GetInstance()->count(), count + 1); // one step
        QCOMPARE(notify.created, pasted);
        // The point given to the paste becomes the centre of the pasted object, not its corner: at
        // 10 by 10 it therefore starts at (95, 95).
        QCOMPARE(pasted.first()->getRotateObjPos().center(), QPointF(100, 100));
        // A pasted object keeps its name but needs its own GUID and id, or lookups could not tell
        // the two apart. find still returns the original, because the paste lies above it.
        QVERIFY(pasted.first()->getObjectGUID() != find("A")->getObjectGUID());
        QVERIFY(pasted.first()->getObjId() != find("A")->getObjId());
        QCOMPARE(names(page->getObjects()), QStringLiteral("A,G,A"));
        fw->undo();
        QCOMPARE(names(page->getObjects()), QStringLiteral("A,G"));

        // This only makes the page. It joins the document with the insert below, so the count of
        // two pages comes from that one insert.
        IVdPage *copy = doc->copyPage(page);
        QVERIFY(copy);
        QCOMPARE(names(copy->getAllObjects()), QStringLiteral("A,B,G"));
        QVERIFY(doc->insertPage(1, copy));
        QCOMPARE(doc->getPageCount(), 2);
    }

    // A preview changes the fill at once but adds no step; cancel drops it, confirm turns it into
    // a step.
    void fillPreviewCancelConfirm()
    {
        build(QStringLiteral("A,B"));
        CVDRootObject *a = find("A");
        const QColor original = a->getFillProp().color();
        CPageBgProp red;
        red.setFillType(CPageBgProp::FillColor);
        red.setColor(Qt::red);
        CPageBgProp blue = red;
        blue.setColor(Qt::blue);
        const int count = CUndoRedo::GetInstance()->count();

        a->setFillPropEx(&red, QStringLiteral("preview"));
        // The second preview must not take red as the state to go back to. The fill from before
        // the first one has to be kept, or cancel would end at red.
        a->setFillPropEx(&blue, QStringLiteral("preview"));
        QCOMPARE(a->getFillProp().color(), QColor(Qt::blue));
        a->setFillPropEx(nullptr, QStringLiteral("cancel"));
        QCOMPARE(a->getFillProp().color(), original);
        QCOMPARE(CUndoRedo::GetInstance()->count(), count);

        a->setFillPropEx(&red, QStringLiteral("preview"));
        a->setFillPropEx(&blue, QStringLiteral("confirm"));
        QCOMPARE(a->getFillProp().color(), QColor(Qt::blue));
        fw->undo();
        QCOMPARE(a->getFillProp().color(), original); // back past the preview

        fw->notifyObjectsFill({a, find("B")}, &red);
        // After the undo above, index is back at the starting count. One step for both objects
        // makes it count + 1, while a step for each would give count + 2.
        QCOMPARE(CUndoRedo::GetInstance()->index(), count + 1); // one step for both
        QCOMPARE(find("B")->getFillProp().color(), QColor(Qt::red));
        fw->undo();
        QCOMPARE(find("B")->getFillProp().color(), original);
        QCOMPARE(a->getFillProp().color(), original);

        // A confirmed fill followed by the notification of the same fill is one step.
        a->setFillPropEx(&blue, QStringLiteral("confirm"));
        fw->notifyObjectsFill({a}, &blue);
        // A separate step for the notification would give count + 2, and the single undo below
        // would then still leave the object blue.
        QCOMPARE(CUndoRedo::GetInstance()->index(), count + 1);
        fw->undo();
        QCOMPARE(a->getFillProp().color(), original);
    }

    // Of the two commits only the tree commit reports a list update, and exactly one, even though
    // nothing was moved in between.
    void commitLayerTreeReportsOnce()
    {
        build(QStringLiteral("A,G{B}"));
        notify.reset();
        page->commitLayerOrder();
        QCOMPARE(notify.listUpdates, 0);
        page->commitLayerTree();
        QCOMPARE(notify.listUpdates, 1);
    }

    // The scene paints the page in its background behind the items and the visible
    // guides over them; the document's own rendering shows neither the scene's
    // surroundings nor the guides.
    void sceneShowsThePageAndItsGuides()
    {
        page->setPageSize(QSizeF(200, 100));
        CPageBgProp background;
        background.setFillEnable(true);
        background.setFillType(CPageBgProp::FillColor);
        background.setColor(Qt::white);
        page->setBackground(&background, false);
        GuideManager *guides = doc->getGuideManager();
        // Direction 1 is a vertical line, here at x 50, and direction 0 a horizontal one, here at
        // y 30, which is then hidden.
        guides->addGuide({{"direction", 1}, {"position", 50.0}, {"unit", 1}}, false);
        const int hidden = guides->addGuide({{"direction", 0}, {"position", 30.0}, {"unit", 1}}, false);
        guides->setGuideHidden(hidden, true);

        QImage scene(400, 300, QImage::Format_ARGB32_Premultiplied);
        scene.fill(Qt::transparent);
        {
            QPainter painter(&scene);
            // Source and target are both 400 by 300, so nothing is scaled, and the source starts
            // at (-100, -100): scene point (x, y) lands on pixel (x + 100, y + 100).
            page->getScene()->render(&painter, QRectF(0, 0, 400, 300), QRectF(-100, -100, 400, 300));
        }
        // The four samples are plain page at (150, 50), the visible guide at (50, 80), the hidden
        // guide at (150, 30), and scene point (-80, -80), which is off the page and must stay
        // transparent.
        QCOMPARE(scene.pixelColor(100 + 150, 100 + 50), QColor(Qt::white));
        QCOMPARE(scene.pixelColor(100 + 50, 100 + 80), QColor(Qt::cyan));
        QCOMPARE(scene.pixelColor(100 + 150, 100 + 30), QColor(Qt::white));
        QCOMPARE(scene.pixelColor(20, 20).alpha(), 0);

        const QImage rendered = page->renderPageImage(true, true);
        QCOMPARE(rendered.size(), QSize(200, 100));
        // The same point (50, 80) was cyan in the scene, so white here shows that the guide was
        // left out.
        QCOMPARE(rendered.pixelColor(50, 80), QColor(Qt::white));

        // Every change of a guide asks the scene's views to redraw where it was and where it is.
        const int vertical = guides->getGuides().first().value("id").toInt();
        QList<QRectF> rects = touched(page->getScene(), [&] { guides->moveGuideTo(vertical, 120.0, true); });
        QVERIFY(covers(rects, QPointF(50, 80)) && covers(rects, QPointF(120, 80)));
        // A guide runs beyond the page, so y -90 above it has to be redrawn too. The point at x
        // 80, between the old place and the new one, must stay out: two narrow strips are asked
        // for, not one area spanning both.
        QVERIFY(covers(rects, QPointF(120, -90)) && !covers(rects, QPointF(80, 80)));
        rects = touched(page->getScene(), [&] { guides->setGuideHidden(hidden, false); });
        QVERIFY(covers(rects, QPointF(150, 30)) && !covers(rects, QPointF(150, 60)));
        // The undo takes back the move, so both x 50 and x 120 are redrawn. Showing the hidden
        // guide added no step, otherwise this undo would have touched the line at y 30 instead.
        rects = touched(page->getScene(), [&] { fw->undo(); });
        QVERIFY(covers(rects, QPointF(50, 10)) && covers(rects, QPointF(120, 10)));
    }
};

// As in the other test program, the moc output is included below because the class is declared in
// this .cpp file.
QTEST_MAIN(tst_engine_page)
#include "tst_engine_page.moc"
