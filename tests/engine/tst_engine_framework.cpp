/*
 * Qt Test cases that drive the engine through its IFramework interface: framework lifetime,
 * configuration, object creation, documents, pages, guides and stored values. A test builds the
 * single framework with CreateFramework(0), acts on it and on the documents it hands out, then
 * compares the state or the recorded notifications. The framework, the call log and the current
 * undo stack are shared by the whole process, so cleanup() has to reset them between tests. Undo
 * behaviour is checked through the order of steps, which means an extra action slipped into a test
 * can change what a later undo() reverts.
 */
#include "EngineCodes.h"
#include "EngineTestSupport.h"

#include "CEffectLayerObject.h"
#include "CGroupObject.h"
#include "CUndoRedo.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IVdPage.h"

#include <QMouseEvent>
#include <QtTest>

class tst_engine_framework : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and after each data row, even when a check failed
    // and the test returned early. Without the release, the next CreateFramework(0) would return
    // the old framework with its settings and documents.
    void cleanup()
    {
        ReleaseFramework();
        CEngineCallLog::setEnabled(false);
        CEngineCallLog::clear();
    }

    void createTwiceGivesSameAndReleaseClears()
    {
        QVERIFY(!GetFramework());
        IFramework *first = CreateFramework(0);
        QVERIFY(first);
        // A second create must return the existing instance, so the pointer is compared and not
        // just checked for null.
        QCOMPARE(CreateFramework(0), first);
        QCOMPARE(GetFramework(), first);
        ReleaseFramework();
        QVERIFY(!GetFramework());
        ReleaseFramework(); // a second release is harmless
        QVERIFY(!GetFramework());
    }

    void configurationIsKept()
    {
        IFramework *fw = CreateFramework(0);
        fw->setVersion(QStringLiteral("1.0.0"));
        fw->setScreenSize(1280, 720);
        fw->setIntSetting(16);
        fw->setScale(1.25f, 1.25f);
        fw->setHeightScale(0.9375f);
        fw->setRealSetting(10.0);
        fw->setDefaultFont(QStringLiteral("Sans"), 20);
        // Settings alone do not start the framework; isRunning() turns true with finishConfig()
        // and false again with close().
        QVERIFY(!fw->isRunning());
        fw->finishConfig(true, 0);
        // The DPI is set after finishConfig(), so this value must still be accepted once
        // configuration has ended. The two axes differ so that a swap would show.
        fw->setScreenDpi(96.0, 97.0);
        QVERIFY(fw->isRunning());

        int a = 0, b = 0;
        fw->getSizeInts(a, b);
        QCOMPARE(a, 1280);
        QCOMPARE(b, 720);
        QString family;
        int size = 0;
        fw->getDefaultTextFont(family, size);
        QCOMPARE(family, QStringLiteral("Sans"));
        QCOMPARE(size, 20);
        QCOMPARE(fw->getScaleFactor(), 1.25f);
        QCOMPARE(fw->getHeightScale(), 0.9375f);
        double dx = 0, dy = 0;
        fw->getScreenDpi(dx, dy);
        QCOMPARE(dx, 96.0);
        QCOMPARE(dy, 97.0);
        QCOMPARE(fw->getVersion(), QStringLiteral("1.0.0"));
        fw->close();
        QVERIFY(!fw->isRunning());
    }

    void unknownTypeGivesNullAndNoNotification_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("pen without kind") << 13004;
        QTest::newRow("education kind") << 1300;
        QTest::newRow("negative") << -1;
    }

    void unknownTypeGivesNullAndNoNotification()
    {
        QFETCH(int, type);
        IFramework *fw = CreateFramework(0);
        PlainCallback callback;
        RecordingNotify notify;
        fw->setCallback(&callback);
        fw->registerNotify(&notify);
        CEngineCallLog::setEnabled(true);
        // Creating the document causes reports of its own, so the recorder and the log are emptied
        // afterwards and hold only what createObject() does.
        IDocument *doc = fw->createDocument(1, QString(), true);
        notify.reset();
        CEngineCallLog::clear();

        QVERIFY(!fw->createObject(type, 0, false, doc->getCurrentPage()));
        QVERIFY(notify.events.isEmpty());
        QVERIFY(notify.created.isEmpty());
        // The silence is checked twice: the recorder shows that nothing reached the listener, and
        // the log shows that no notify call was written at all.
        const QStringList lines = CEngineCallLog::lines();
        QVERIFY(!lines.join('\n').contains(QStringLiteral("IFrameworkNotify.")));
        // The recorder is a local that dies at the end of this function, while the framework lives
        // until cleanup(). Unregistering keeps the release from reporting to a destroyed object.
        fw->registerNotify(nullptr);
    }

    void engineKindsAndCallbackKinds()
    {
        IFramework *fw = CreateFramework(0);
        PlainCallback callback;
        fw->setCallback(&callback);
        // The unique_ptr owns the new object, which belongs to no page here, and deletes it before
        // cleanup() releases the framework.
        std::unique_ptr<CVDRootObject> group(fw->createObject(1010, 0, true));
        QVERIFY(dynamic_cast<CGroupObject *>(group.get()));
        std::unique_ptr<CVDRootObject> layer(fw->createObject(8, -1, true));
        QVERIFY(dynamic_cast<CEffectLayerObject *>(layer.get()));
        // An argument of -1 must be stored as given and not replaced by a default.
        QCOMPARE(layer->getCreateArg(), -1);
        std::unique_ptr<CVDRootObject> shape(fw->createObject(13002, 3, true));
        QVERIFY(shape);
        QCOMPARE(shape->getCreateType(), 13002);
        QCOMPARE(shape->getCreateArg(), 3);
    }

    void documentsAndCurrentStack()
    {
        IFramework *fw = CreateFramework(0);
        fw->setScreenSize(800, 600);
        RecordingNotify notify;
        fw->registerNotify(&notify);
        QVERIFY(!fw->getCurrentDocument());
        // With no document open, GetInstance() still yields a stack. The pointer is kept to prove
        // below that a document brings its own stack and that this same one returns after the last
        // document closes.
        CUndoRedo *scratch = CUndoRedo::GetInstance();
        QVERIFY(scratch);

        IDocument *one = fw->createDocument(1, QStringLiteral("a"), true);
        QCOMPARE(fw->getCurrentDocument(), one);
        QCOMPARE(one->getPageCount(), 1);
        // A new document takes its size from the screen size set above, 800 by 600, and starts
        // with one page.
        QCOMPARE(one->getDocumentSize(), QSize(800, 600));
        QCOMPARE(one->getDpi(), 300);
        QCOMPARE(one->getValue(QStringLiteral("docName")).toString(), QStringLiteral("a"));
        QVERIFY(!one->getValue(QStringLiteral("isPDF")).isValid());
        QCOMPARE(one->getIdentity().size(), 16);
        QVERIFY(notify.events.contains(QStringLiteral("page switched")));
        QVERIFY(CUndoRedo::GetInstance() != scratch);

        // The last argument decides whether the new document becomes current. With false, it joins
        // the list behind the first, which stays current.
        IDocument *two = fw->createDocument(1, QStringLiteral("b"), false);
        QCOMPARE(fw->getCurrentDocument(), one);
        QCOMPARE(fw->getDocuments(), (QList<IDocument *>{one, two}));
        QVERIFY(one->getSessionId() != two->getSessionId());

        // Closing the current document makes the remaining one current; closing that one leaves
        // null.
        fw->closeDocument(one);
        QCOMPARE(fw->getCurrentDocument(), two);
        fw->closeDocument(two);
        QVERIFY(!fw->getCurrentDocument());
        QCOMPARE(CUndoRedo::GetInstance(), scratch);
        fw->registerNotify(nullptr);
    }

    // The window hears of a new page list before the page it shows, and of a new size
    // before the page is shown again at it.
    void pageAndSizeReportsInOrder()
    {
        IFramework *fw = CreateFramework(0);
        RecordingNotify notify;
        fw->registerNotify(&notify);
        IDocument *doc = fw->createDocument(1, QString(), true);
        notify.reset();
        QVERIFY(doc->insertPage(1, doc->createPage(0)));
        QVERIFY(fw->movePages({1}, 0, 0));
        doc->setDocumentSize(640, 480);
        QStringList shown;
        // Only page and document events are compared, so other kinds of report may come in between
        // without failing the test. The insert and the move give two events apiece and the resize
        // gives the last two.
        for (const QString &event : qAsConst(notify.events))
            if (event.startsWith(QLatin1String("page ")) || event.startsWith(QLatin1String("document ")))
                shown.append(event);
        QCOMPARE(shown, (QStringList{"page list changed", "page switched", "page list changed", "page switched",
                                     "document resized", QStringLiteral("document changed %1").arg(DocumentChange::PageShown)}));
        fw->registerNotify(nullptr);
    }

    void pagesInsertDeleteMove()
    {
        IFramework *fw = CreateFramework(0);
        IDocument *doc = fw->createDocument(1, QString(), true);
        IVdPage *first = doc->getPage(0);
        IVdPage *second = doc->createPage(0);
        // An index past the end is clamped: 99 in a document with one page puts the new page at
        // index 1. The inserted page also becomes the current one.
        QVERIFY(doc->insertPage(99, second));
        QCOMPARE(doc->getPageCount(), 2);
        QCOMPARE(doc->getCurrentPage(), second);
        QVERIFY(!doc->getPage(2));
        QVERIFY(!doc->getPage(-1));

        fw->undo();
        QCOMPARE(doc->getPageCount(), 1);
        fw->redo();
        // Redo must bring back the same page object, so an undone insert has to keep the page
        // alive and not delete it.
        QCOMPARE(doc->getPage(1), second);

        // The order goes from first, second to second, first. The current page follows the object
        // and not the index, so second is still shown.
        QVERIFY(fw->movePages({1}, 0, 0));
        QCOMPARE(doc->getPage(0), second);
        QCOMPARE(doc->getCurrentPage(), second);
        QVERIFY(fw->deletePage(0, 0));
        QCOMPARE(doc->getPageCount(), 1);
        QVERIFY(!fw->deletePage(0, 0)); // the last page stays
        // This undo must restore the page deleted two steps earlier, so the refused deletion may
        // not leave an undo step behind.
        fw->undo();
        QCOMPARE(doc->getPage(0), second);
        QCOMPARE(doc->getPage(1), first);
    }

    void deletingAPageKeepsTheCurrentOne_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("expected"); // index before the deletion of the page shown afterwards
        QTest::newRow("before the current") << 2 << 0 << 2;
        QTest::newRow("after the current") << 1 << 3 << 1;
        QTest::newRow("the current, next follows") << 1 << 1 << 2;
        QTest::newRow("the current and last") << 3 << 3 << 2;
    }

    // Four pages are built and their pointers saved before the deletion, since indexes shift
    // afterwards. In the first row page 2 is current and page 0 goes: the shown page moves to
    // index 1 but must still be pages.at(2). Undo has to put the deleted page back at its old
    // index.
    void deletingAPageKeepsTheCurrentOne()
    {
        QFETCH(int, current);
        QFETCH(int, deleted);
        QFETCH(int, expected);
        IFramework *fw = CreateFramework(0);
        IDocument *doc = fw->createDocument(1, QString(), true);
        for (int i = 1; i < 4; ++i)
            QVERIFY(doc->insertPage(i, doc->createPage(0)));
        QList<IVdPage *> pages;
        for (int i = 0; i < 4; ++i)
            pages.append(doc->getPage(i));
        // Inserting a page makes it current, so the row's starting page is chosen explicitly after
        // the loop.
        QVERIFY(doc->setCurrentPageIndex(current));
        QVERIFY(fw->deletePage(deleted, 0));
        QCOMPARE(doc->getCurrentPage(), pages.at(expected));
        fw->undo();
        QCOMPARE(doc->getPageCount(), 4);
        QCOMPARE(doc->getPage(deleted), pages.at(deleted));
        ReleaseFramework();
    }

    void guides()
    {
        IFramework *fw = CreateFramework(0);
        // This setting is the snap distance that guidesAt() adds to the tolerance passed in.
        fw->setRealSetting(2.0);
        IDocument *doc = fw->createDocument(1, QString(), true);
        GuideManager *guides = doc->getGuideManager();
        QVERIFY(guides);
        QVERIFY(!guides->hasGuides());
        const int h = guides->addGuide({{"direction", 0}, {"position", 100.0}, {"unit", 1}}, true);
        const int v = guides->addGuide({{"direction", 1}, {"position", 50.0}, {"unit", 0}}, true);
        QVERIFY(h >= 1 && v > h);
        QCOMPARE(guides->getGuides().size(), 2);
        // Guides are added with the keys "direction" and "position" but read back as "dir" and
        // "pos".
        QCOMPARE(guides->getGuides().at(0).value("dir").toInt(), 0);

        // The guide lies at y = 100 and the reach is 3, so y = 103 still hits and y = 104 misses.
        QCOMPARE(guides->guidesAt(QPointF(0, 103), 1).size(), 1); // 1 + snap distance 2
        QCOMPARE(guides->guidesAt(QPointF(0, 104), 1).size(), 0);

        // A guide of direction 0 follows only the y of the mouse, so a drag to (70, 130) sets its
        // position to 130.
        QMouseEvent drag(QEvent::MouseMove, QPointF(70, 130), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        guides->moveGuide(h, &drag);
        QCOMPARE(guides->getGuides().at(0).value("pos").toDouble(), 130.0);

        guides->setGuideLocked(h, true);
        QVERIFY(!guides->moveGuideTo(h, 5.0, false));
        QVERIFY(!guides->isAllLocked());
        // An id of -1 addresses all guides at once, here and in the hide and remove calls below.
        guides->setGuideLocked(-1, true);
        QVERIFY(guides->isAllLocked());
        guides->setGuideHidden(-1, true);
        QVERIFY(guides->isAllHidden());
        // The point lies exactly on the guide, so the empty result comes from hiding alone.
        QVERIFY(guides->guidesAt(QPointF(0, 130), 1).isEmpty());

        guides->removeGuide(-1, true);
        QVERIFY(!guides->hasGuides());
        // Removing both guides is one undo step. The next undo already takes back the second add,
        // so the drag, the locking and the hiding in between must not have pushed steps.
        fw->undo();
        QCOMPARE(guides->getGuides().size(), 2);
        fw->undo(); // second add
        QCOMPARE(guides->getGuides().size(), 1);
    }

    void modifiedFlagReportsChanges()
    {
        IFramework *fw = CreateFramework(0);
        RecordingNotify notify;
        fw->registerNotify(&notify);
        IDocument *doc = fw->createDocument(1, QString(), true);
        notify.reset();
        QVERIFY(!doc->isModified());
        doc->setModified(true);
        // Setting the flag to the value it already has must stay silent: three calls, but only two
        // events expected.
        doc->setModified(true);
        QCOMPARE(doc->getState(), 1);
        doc->setModified(false);
        QCOMPARE(notify.events, (QStringList{RecordingNotify::modified(true), RecordingNotify::modified(false)}));
        fw->registerNotify(nullptr);
    }

    void valuesAndDefaults()
    {
        IFramework *fw = CreateFramework(0);
        PlainCallback callback;
        fw->setCallback(&callback);
        QCOMPARE(fw->getStringValue(QStringLiteral("nothing")), QString());
        fw->setStringValue(QStringLiteral("painter_status"), QStringLiteral("on"));
        QCOMPARE(fw->getStringValue(QStringLiteral("painter_status")), QStringLiteral("on"));
        fw->setValue(QStringLiteral("select_tool"), QVariantMap{{"shape", "rectangle"}});
        // Setting a map under an existing key merges it with the stored one, so "shape" survives
        // and the result has two entries.
        fw->setValue(QStringLiteral("select_tool"), QVariantMap{{"mode", "new"}});
        QCOMPARE(fw->getValue(QStringLiteral("select_tool")).toMap().size(), 2);

        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QColor(Qt::red);
        QDataStream in(bytes);
        // The default is handed over as a stream and must come back byte for byte as it was
        // written.
        QVERIFY(fw->setDefaultSpecialProperty(1210, 101, in, false));
        QByteArray stored;
        QVERIFY(fw->getDefaultSpecialProperty(1210, 101, stored));
        QCOMPARE(stored, bytes);

        QCOMPARE(fw->getCurrentTool(), int(ToolCode::Select));
        fw->setCurrentTool(ToolCode::Brush, false);
        // Roam mode lays the hand tool over the chosen one: argument 1 gives the tool in effect,
        // Hand, while argument 0 still gives Brush.
        fw->setRoamMode(true);
        QCOMPARE(fw->getCurrentTool(0), int(ToolCode::Brush));
        QCOMPARE(fw->getCurrentTool(1), int(ToolCode::Hand));
    }
};

// Supplies main() and runs the private slots. The moc include after it is needed because a class
// with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(tst_engine_framework)
#include "tst_engine_framework.moc"
