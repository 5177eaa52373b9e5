// The work of tree changes and selection reports grows with what changed, not with the
// page: counted through the page's work counters, never timed. Adds, loads and deleting
// everything at once each stay within linear growth from 1,000 to 8,000 objects.
#include "FilesTestSupport.h"

#include "CClipMask.h"
#include "CUndoRedo.h"
#include "CVdPage.h"
#include "IVdPage.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The work is counted, not timed: a few hundred objects show a square growth as plainly as
// thousands do.
constexpr int kSmall = 250;
constexpr int kLarge = 2000;
// Eight times the objects may cost eight times the work, with a little slack.
constexpr double kLinearRatio = 9.0;

QColor colourOf(int i) { return QColor::fromHsv((i * 47) % 360, 200, 220, 128 + (i % 4) * 40); }

// Every member of every container carries the z-value of its place.
bool zValuesFollowPlaces(const QList<CVDRootObject *> &members, QString *where)
{
    for (int k = 0; k < members.size(); ++k) {
        CVDRootObject *obj = members.at(k);
        if (!qFuzzyCompare(obj->getZorder(), 12.0 + 2.0 * k)) {
            *where = QStringLiteral("index %1 has z %2").arg(k).arg(obj->getZorder());
            return false;
        }
        if (obj->isGroup() && !zValuesFollowPlaces(obj->getChildObjects(1), where))
            return false;
    }
    return true;
}

} // namespace

class tst_engine_growth : public QObject
{
    Q_OBJECT

private:
    ImageCallback m_callback;
    IFramework *m_framework = nullptr;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    QTemporaryDir m_dir;

    CVdPage *page() const { return static_cast<CVdPage *>(m_page); }

    CVDRootObject *image(int i)
    {
        return m_framework->createObjectFromImage(3, solidImage(4, 4, colourOf(i % 16)), -1, true, m_page);
    }

    QPointF spot(int i) const { return QPointF((i * 7) % 196, (i * 13) % 96); }

    // Fills the page by the named path and answers the counted work.
    CVdPage::WorkCounters fill(const QString &how, int count)
    {
        page()->resetWorkCounters();
        if (how.startsWith(QLatin1String("add"))) {
            for (int i = 0; i < count; ++i) {
                CVDRootObject *obj = image(i);
                // Every second one clipped to the one below: each add looks up roles around its place.
                if (how == QLatin1String("add clipped") && i % 2 == 1)
                    obj->setOtherParams(QStringLiteral("clipmask_enable"), true);
                m_page->addObject(obj, spot(i), false, how == QLatin1String("add with undo"));
            }
            return page()->workCounters();
        }
        if (how == QLatin1String("insert")) {
            for (int i = 0; i < count; ++i) {
                CVDRootObject *obj = image(i);
                obj->setPos(spot(i), false);
                m_page->insertObject(nullptr, nullptr, obj, false, false, false);
            }
            return page()->workCounters();
        }
        for (int i = 0; i < count; ++i)
            m_page->addObject(image(i), spot(i), false, false);
        if (how.startsWith(QLatin1String("delete"))) {
            // Every object at once, as a select-all and delete does, and its undo; or every
            // member of a group holding them all.
            QList<CVDRootObject *> all = m_page->getObjects();
            const bool grouped = how == QLatin1String("delete grouped");
            if (grouped) {
                if (!m_page->groupObjects(all))
                    return {-1, -1, -1};
                all = m_page->getObjects().constFirst()->getChildObjects(1);
            }
            page()->resetWorkCounters();
            if (!m_page->deleteObjects(all, true) || m_page->getAllObjects().size() != (grouped ? 1 : 0))
                return {-1, -1, -1};
            if (how == QLatin1String("delete undone")) {
                page()->undoStack()->undo();
                if (m_page->getObjects() != all)
                    return {-1, -1, -1};
            }
            return page()->workCounters();
        }
        if (how == QLatin1String("copy page"))
            return static_cast<CVdPage *>(m_document->copyPage(m_page))->workCounters();
        // "load": a new page read from the file does all of its own work.
        const QImage before = m_page->renderPageImage(true, true);
        const QString path = m_dir.filePath(QStringLiteral("many%1.pvd").arg(count));
        if (m_document->saveToFile(path, 0, 0, false, false) != 1 || !m_document->loadFile(path, true))
            return {-1, -1, -1};
        m_page = m_document->getCurrentPage();
        if (m_page->getObjects().size() != count || m_page->renderPageImage(true, true) != before)
            return {-1, -1, -1};
        return page()->workCounters();
    }

    bool linear(qint64 small, qint64 large) const { return large >= 0 && large <= kLinearRatio * std::max<qint64>(small, 1); }

private slots:
    void init() { m_page = openBlankDocument(m_callback, m_framework, m_document); }
    void cleanup() { ReleaseFramework(); }

    void addsGrowLinearly_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how :
             {"add", "add with undo", "add clipped", "insert", "copy page", "load", "delete", "delete undone",
              "delete grouped"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }

    void addsGrowLinearly()
    {
        QFETCH(QString, how);
        const CVdPage::WorkCounters small = fill(how, kSmall);
        QVERIFY2(small.zWrites >= 0, "the small document did not survive a save and load");
        cleanup();
        init();
        const CVdPage::WorkCounters large = fill(how, kLarge);
        QVERIFY2(large.zWrites >= 0, "the large document did not survive a save and load");
        QVERIFY2(linear(small.zWrites, large.zWrites),
                 qPrintable(QStringLiteral("z writes %1 → %2").arg(small.zWrites).arg(large.zWrites)));
        QVERIFY2(linear(small.treeCopies, large.treeCopies),
                 qPrintable(QStringLiteral("tree copies %1 → %2").arg(small.treeCopies).arg(large.treeCopies)));
        QVERIFY2(linear(small.placeScans, large.placeScans),
                 qPrintable(QStringLiteral("place scans %1 → %2").arg(small.placeScans).arg(large.placeScans)));
        QVERIFY2(linear(small.clipChecks, large.clipChecks),
                 qPrintable(QStringLiteral("clip checks %1 → %2").arg(small.clipChecks).arg(large.clipChecks)));
        // Deleting reads each object's place once: every further walk over them is a cache
        // miss per object on a large page.
        if (how == QLatin1String("delete") || how == QLatin1String("delete grouped"))
            QVERIFY2(large.placeReads <= kLarge + 1,
                     qPrintable(QStringLiteral("place reads %1 for %2 objects").arg(large.placeReads).arg(kLarge)));
        QString where;
        QVERIFY2(zValuesFollowPlaces(m_page->getObjects(), &where), qPrintable(where));
    }

    // Deleting most of the top level, or only a few, leaves the page knowing exactly which
    // objects it holds: also those whose z-value was set from elsewhere, and after undo.
    void membershipAfterDeleting_data()
    {
        QTest::addColumn<int>("deleted");
        QTest::newRow("a few") << 3;
        QTest::newRow("half") << 5;
        QTest::newRow("most") << 8;
        QTest::newRow("all") << 10;
    }

    void membershipAfterDeleting()
    {
        QFETCH(int, deleted);
        QList<CVDRootObject *> objs;
        for (int i = 0; i < 10; ++i) {
            objs.append(image(i));
            m_page->addObject(objs.last(), spot(i), false, false);
        }
        // Every second one from the bottom, then the rest.
        QList<CVDRootObject *> gone;
        for (int i = 0; i < 10 && gone.size() < deleted; i += 2)
            gone.append(objs.at(i));
        for (int i = 1; i < 10 && gone.size() < deleted; i += 2)
            gone.append(objs.at(i));
        QVERIFY(m_page->deleteObjects(gone, true));
        auto check = [&](bool undone) {
            for (CVDRootObject *obj : qAsConst(objs)) {
                const bool kept = undone || !gone.contains(obj);
                obj->setZorder(900.0, 0, false);
                if (page()->contains(obj) != kept || page()->locationOf(obj).inTree != kept)
                    return false;
                if (kept && page()->locationOf(obj).index != m_page->getObjects().indexOf(obj))
                    return false;
            }
            return true;
        };
        QVERIFY(check(false));
        page()->renumberAll();
        page()->undoStack()->undo();
        QCOMPARE(m_page->getObjects(), objs);
        QVERIFY(check(true));
    }

    // Edits that renumber only part of a container leave every z-value where a full
    // renumber would put it.
    void zValuesFollowPlacesAfterEdits()
    {
        QRandomGenerator random(13);
        for (int i = 0; i < 12; ++i)
            m_page->addObject(image(i), spot(i), false, true);
        CUndoRedo *stack = page()->undoStack();
        for (int step = 0; step < 300; ++step) {
            const QList<CVDRootObject *> all = m_page->getAllObjects();
            CVDRootObject *some = all.at(random.bounded(all.size()));
            CVDRootObject *other = all.at(random.bounded(all.size()));
            switch (random.bounded(7)) {
            case 0:
                m_page->insertObject(some->isGroup() ? some : nullptr, nullptr, image(step), false, true, true);
                break;
            case 1:
                m_page->insertObject(other->parentObject(), other, image(step), false, false, false);
                break;
            case 2:
                if (all.size() > 4)
                    m_page->deleteObject(some, random.bounded(2) == 0);
                break;
            case 3:
                m_page->moveObjects(other->isGroup() ? other : other->parentObject(), nullptr, {some}, true,
                                    QString(), true);
                break;
            case 4:
                m_page->groupObjects({some, other});
                break;
            case 5: {
                QList<CVDRootObject *> members;
                if (some->isGroup())
                    m_page->ungroupObject(members, some);
                break;
            }
            default:
                if (random.bounded(2) == 0)
                    stack->undo();
                else
                    stack->redo();
            }
            QString where;
            QVERIFY2(zValuesFollowPlaces(m_page->getObjects(), &where),
                     qPrintable(QStringLiteral("step %1: %2").arg(step).arg(where)));
        }
    }

    // Clipping roles are found from the page's places: at the top level, inside a group, for
    // an object whose z-value was set from elsewhere, and for one not on the page.
    void clipRolesFindTheirPlaces()
    {
        QList<CVDRootObject *> objs;
        for (int i = 0; i < 5; ++i) {
            objs.append(image(i));
            if (i == 1 || i == 2 || i == 4)
                objs.last()->setOtherParams(QStringLiteral("clipmask_enable"), true);
            m_page->addObject(objs.last(), spot(i), false, false);
        }
        QCOMPARE(CClipMask::clippedAbove(objs.at(0)), (QList<CVDRootObject *>{objs.at(1), objs.at(2)}));
        QCOMPARE(CClipMask::baseOf(objs.at(2)), objs.at(0));
        QCOMPARE(CClipMask::baseOf(objs.at(4)), objs.at(3));
        QCOMPARE(CClipMask::clippedAbove(objs.at(3)), QList<CVDRootObject *>{objs.at(4)});

        objs.at(0)->setZorder(500.0, 0, false);
        QCOMPARE(CClipMask::clippedAbove(objs.at(0)), (QList<CVDRootObject *>{objs.at(1), objs.at(2)}));
        QCOMPARE(CClipMask::baseOf(objs.at(1)), objs.at(0));

        QVERIFY(m_page->groupObjects({objs.at(3), objs.at(4)}));
        QCOMPARE(CClipMask::baseOf(objs.at(4)), objs.at(3));
        QCOMPARE(CClipMask::clippedAbove(objs.at(3)), QList<CVDRootObject *>{objs.at(4)});

        CVDRootObject *loose = image(9);
        QVERIFY(CClipMask::clippedAbove(loose).isEmpty());
        loose->setOtherParams(QStringLiteral("clipmask_enable"), true);
        QCOMPARE(CClipMask::baseOf(loose), nullptr);
        delete loose;
        QVERIFY(m_page->deleteObject(objs.at(2), true));
        QCOMPARE(CClipMask::baseOf(objs.at(2)), nullptr);
        QCOMPARE(CClipMask::clippedAbove(objs.at(0)), QList<CVDRootObject *>{objs.at(1)});
    }

    void selectionReportsGrowLinearly()
    {
        qint64 work[2] = {0, 0};
        for (int round = 0; round < 2; ++round) {
            if (round == 1) {
                cleanup();
                init();
            }
            const int count = round == 0 ? kSmall : kLarge;
            for (int i = 0; i < count; ++i)
                m_page->addObject(image(i), spot(i), false, false);
            page()->resetWorkCounters();
            for (CVDRootObject *obj : m_page->getObjects())
                m_page->selectObject(obj);
            m_page->selectAll();
            m_page->clearSelection();
            work[round] = page()->workCounters().selectionFlags;
        }
        QVERIFY2(linear(work[0], work[1]), qPrintable(QStringLiteral("flags %1 → %2").arg(work[0]).arg(work[1])));
    }

    // The selected flags follow the selection, also for objects that leave and re-enter the tree.
    void selectedFlagsFollowTheSelection()
    {
        QList<CVDRootObject *> objs;
        for (int i = 0; i < 6; ++i) {
            objs.append(image(i));
            m_page->addObject(objs.last(), spot(i), false, true);
        }
        auto flagged = [&objs]() {
            QList<int> out;
            for (int i = 0; i < objs.size(); ++i)
                if (CBaseObject::fromRoot(objs.at(i))->isSelectedOnPage())
                    out.append(i);
            return out;
        };
        m_page->setSelection({objs.at(1), objs.at(3), objs.at(1)});
        QCOMPARE(m_page->getSelectedObjects().size(), 2);
        QCOMPARE(flagged(), (QList<int>{1, 3}));
        m_page->select(objs.at(4));
        QCOMPARE(flagged(), (QList<int>{1, 3, 4}));
        QVERIFY(m_page->deleteObject(objs.at(3), true));
        QCOMPARE(flagged(), (QList<int>{1, 4}));
        page()->undoStack()->undo();
        QCOMPARE(flagged(), (QList<int>{1, 4}));
        QCOMPARE(m_page->getSelectedObjects(), (QList<CVDRootObject *>{objs.at(1), objs.at(4)}));
        m_page->selectObject(objs.at(0));
        QCOMPARE(flagged(), (QList<int>{0}));
        m_page->clearSelection();
        QCOMPARE(flagged(), QList<int>());
    }
};

QTEST_MAIN(tst_engine_growth)
#include "tst_engine_growth.moc"
