// The editing page's native side: the work area, the page switches, the scene size,
// the hosted tool bars, the tool-mode record and the canvas view of each document.
#include "MainWindowFixture.h"

#include "CMultiPageController.h"
#include "CObjectListModel.h"
#include "CPageBgProp.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow_p.h"
#include "CVDTranslator.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "StartUp.h"

#include <QGraphicsScene>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The dialog maps are keyed by these exact path strings, so the tests look a tool bar up by the
// same text that names its QML page.
const QString LeftToolBar = QStringLiteral("./pad/toolbar/VdMeLeftToolBarDialog.qml");
const QString TopToolBar = QStringLiteral("./pad/toolbar/VdMeTopToolBarPC.qml");

// A design length in window pixels, in the single precision the layout uses.
int scaled(int design)
{
    // The product is cut towards zero, not rounded, so sums must be built from separately scaled
    // parts. At a ratio of 0.7, scaled(45) + scaled(24) is 31 + 16 = 47, while scaled(69) is 48.
    return int(design * CVDAppSetting::GetInstance()->getObjectWidthRatio());
}

} // namespace

// All tests share one window, and Qt Test runs the slots in the order they are declared. What a
// test changes on the window or the settings is seen by the next one, so tests put back sizes,
// flags and modes, and moving a slot can change its starting state.
class TestEditing : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowSession> m_session;
    // Valid from the end of initTestCase until cleanupTestCase. The session owns the window, so
    // callers must not delete the pointer.
    InspectableWindow *window() const { return m_session->window.get(); }

    // Opens a document through the window's own path and returns the one the framework then
    // reports as current. Each call leaves another document open, which matters to tests that
    // count documents or views.
    IDocument *newCanvas(const QVariantMap &info = {})
    {
        QVariantMap docInfo{{"docWidth", 1280}, {"docHeight", 720}, {"docRatio", 300}, {"docBgColor", "white"}};
        // Inserting an existing key replaces its value, so a caller overrides single entries:
        // passing docWidth 640 alone still gives height 720 and a white background.
        for (auto it = info.cbegin(); it != info.cend(); ++it)
            docInfo.insert(it.key(), it.value());
        // The info has to be set before the document is made, because the new page takes its size,
        // resolution and background from it. The 873 by 755 passed next equals 1280 - 407 by 800 -
        // 45.
        window()->setDocInfo(docInfo);
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        return GetFramework()->getCurrentDocument();
    }

private slots:
    void initTestCase()
    {
        // Folders and QML types come before the session, since QML that uses a registered type
        // can't load until the type is known. The 1280 by 800 size is the base for the expected
        // rectangles below.
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<WindowSession>(true);
        window()->resize(1280, 800);
    }

    // Destroys the window while the application object still exists, which widgets require.
    void cleanupTestCase() { m_session.reset(); }

    // At a ratio of 1 the rows expect (0, 45, 873, 755) without rulers and (24, 69, 849, 731) with
    // them: the rulers move the left and top edges in by 24 and leave the right and bottom edges
    // where they were.
    void workAreaOfTheCanvas_data()
    {
        QTest::addColumn<bool>("rulers");
        QTest::addColumn<QRect>("expected");
        const int top = scaled(45);
        const int width = 1280 - scaled(407);
        const int height = 800 - top;
        QTest::newRow("no rulers") << false << QRect(0, top, width, height);
        QTest::newRow("rulers") << true
                                << QRect(scaled(24), top + scaled(24), width - scaled(24), height - scaled(24));
    }

    void workAreaOfTheCanvas()
    {
        QFETCH(bool, rulers);
        QFETCH(QRect, expected);
        window()->d->m_showRuler = rulers;
        QRect viewRect;
        QSize viewSize;
        QVERIFY(window()->getGraphicsViewGeometry(viewRect, viewSize, QRect(0, 0, 1280, 800)));
        // Reset ahead of the comparisons, because a failing QCOMPARE returns from the function at
        // once and would leave the rulers on for later tests.
        window()->d->m_showRuler = false;
        QCOMPARE(viewRect, expected);
        // The rulers take their room from the rectangle, not from the size.
        QCOMPARE(viewSize, QSize(1280 - scaled(407), 800 - scaled(45)));
    }

    // The reserved width is subtracted as a float and the result is cut once, which differs from
    // subtracting scaled(680). At a ratio of 0.67 the attached row gives int(1464.4) = 1464, while
    // 1920 - 455 would be 1465. At a ratio of 1 the rows are 1240, 1520 and 1920.
    void topToolBarWidthFollowsTheAiWindow_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected");
        const float s = CVDAppSetting::GetInstance()->getObjectWidthRatio();
        QTest::newRow("attached") << 1 << int(1920.0f - s * 680.0f);
        QTest::newRow("open") << 0 << int(1920.0f - s * 400.0f);
        QTest::newRow("closed") << 2 << 1920;
    }

    void topToolBarWidthFollowsTheAiWindow()
    {
        QFETCH(int, status);
        QFETCH(int, expected);
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        const int saved = setting->getRightAIGCWindowStatus();
        window()->resize(1920, 800);
        setting->setRightAIGCWindowStatus(status);
        // The width is kept in a local so that the status and the window size can be restored
        // before the comparison, which may leave the function early.
        const int width = window()->updateTopToolbarWidth();
        setting->setRightAIGCWindowStatus(saved);
        window()->resize(1280, 800);
        QCOMPARE(width, expected);
    }

    void pageIndexAnnouncesOnlyChanges()
    {
        // The main view answers a change to a page it does not show by setting the page
        // again; this is about the window alone.
        window()->quickWidget()->rootObject()->setProperty("mainPage", 1);
        QSignalSpy changed(window(), &CVDMainWindow::mainPageChanged);
        QSignalSpy materials(window(), &CVDMainWindow::backHomeShowMaterialList);
        window()->setPageIndex(1);
        window()->setPageIndex(1);
        // The second call with the same index adds no mainPageChanged, yet each switch to page 1
        // asks for the material list, even a repeated one. Going to page 0 then adds one change
        // and no further list request.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(materials.size(), 2);
        window()->quickWidget()->rootObject()->setProperty("mainPage", 0);
        window()->setPageIndex(0);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(materials.size(), 2);
    }

    void hostedDialogShownAgainKeepsItsGeometry()
    {
        QVERIFY(window()->checkQmlDialogExists(LeftToolBar));
        QWidget *container = window()->getQmlDialogMap().value(LeftToolBar);
        const QRect before = container->geometry();
        QSignalSpy pages(window(), &CVDMainWindow::settingPageChanged);
        // The page is already hosted, so the 1, 2, 3, 4 must not reach its container. They are
        // unlike any real tool bar geometry, so applying them would show. The parameters are still
        // passed on, joined to the page name in settingPageChanged.
        QVERIFY(window()->showDialog(LeftToolBar, QStringLiteral("k=v"), false, 1, 2, 3, 4));
        QCOMPARE(container->geometry(), before);
        QCOMPARE(window()->getQmlDialogMap().value(LeftToolBar), container);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().first().toString(), QStringLiteral("pageName=") + LeftToolBar + QStringLiteral("&k=v"));
        window()->hideToolBarDialogs();
        QVERIFY(!container->isVisible());
        QVERIFY(!window()->checkQmlDialogExists(QString()));
    }

    void closedDialogLeavesTheHost()
    {
        const QString page = QStringLiteral("./pad/aigc/VdAIGCConductBtnPC.qml");
        QVERIFY(window()->checkQmlDialogExists(page));
        // A QPointer turns null when its object is destroyed, so it can be watched after the
        // close. The maps must drop the page at once, but the widget may go later, hence the
        // QTRY_VERIFY that keeps events running while it waits.
        QPointer<QWidget> container = window()->getQmlDialogMap().value(page);
        window()->closeDialog(page);
        QVERIFY(!window()->checkQmlDialogExists(page));
        QVERIFY(!window()->getQuickDialogMap().contains(page));
        QTRY_VERIFY(container.isNull());
        // The tool bars survive a close of every dialog.
        window()->closeDialog(QString());
        QVERIFY(window()->checkQmlDialogExists(LeftToolBar));
        QVERIFY(window()->checkQmlDialogExists(TopToolBar));
    }

    void refusedToolRestoresTheRecordedAction()
    {
        // The count goes to 1 for the first NEWGRAFFITI, stays there for the repeat, reaches 2
        // with ERASEBRUSH and 3 when the recorded mode comes back. A second reset finds the action
        // already restored and announces nothing.
        QSignalSpy changes(window(), &CVDMainWindow::leftToolBarChanged);
        window()->setAction(CVDMainWindow::NEWGRAFFITI);
        window()->setAction(CVDMainWindow::NEWGRAFFITI);
        QCOMPARE(changes.size(), 1);
        window()->recordCurentMode();
        window()->setAction(CVDMainWindow::ERASEBRUSH);
        // The switch to ERASEBRUSH has already been made when the brush is asked for, so a refusal
        // has to be undone through the mode recorded before it.
        if (!window()->doSelectBrush(true))
            window()->resetRecordMode();
        QCOMPARE(window()->getAction(), int(CVDMainWindow::NEWGRAFFITI));
        QCOMPARE(changes.size(), 3);
        window()->resetRecordMode();
        QCOMPARE(changes.size(), 3);
        // Leaves the shared window in the selection mode for the tests that follow.
        window()->setAction(CVDMainWindow::SELECT);
    }

    // Runs before any document: the construction's view serves the first one.
    void viewsOfDocuments()
    {
        CVDGraphicsView *first = window()->getCurrentCanvasView();
        QVERIFY(first);
        QVERIFY(!first->getDocument());
        QCOMPARE(first->objectName(), QStringLiteral("mainGraphicsView"));
        // qobject_cast finds an interface only if the class lists it in Q_INTERFACES, and returns
        // null otherwise. Comparing it with the static_cast proves the declaration and the pointer
        // adjustment together.
        QCOMPARE(qobject_cast<IOpenglPainter *>(first), static_cast<IOpenglPainter *>(first));
        QCOMPARE(window()->d->m_viewList.size(), 1);

        IDocument *one = newCanvas();
        QCOMPARE(window()->getCurrentCanvasView(), first);
        QCOMPARE(first->getDocument(), one);
        QCOMPARE(first->getPage(), one->getCurrentPage());

        // The first view is now taken, so this document gets a view of its own with the next
        // index, and the earlier view is hidden rather than reused.
        IDocument *two = newCanvas();
        CVDGraphicsView *second = window()->getCurrentCanvasView();
        QVERIFY(second != first);
        QCOMPARE(second->getDocument(), two);
        QCOMPARE(second->getViewIndex(), first->getViewIndex() + 1);
        QCOMPARE(second->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(second->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(second->styleSheet(), QStringLiteral("QGraphicsView { background-color: rgb(47,47,47); border:0px;}"));
        QVERIFY(!first->isVisible());

        auto *documents = qobject_cast<CObjectListModel *>(
            window()->quickWidget()->rootContext()->contextProperty("documentListModel").value<QObject *>());
        QVERIFY(documents);
        QCOMPARE(documents->length(), 2);
        const QString unnamed = CVDTranslator::GetInstance()->getString("IDS_USER_NULL_IMAGENAME", "unnamed");
        QCOMPARE(documents->get(0, "name").toString(), unnamed);
        // Documents without a name share the translated default, and the second one gets " 1"
        // appended so that the list entries differ.
        QCOMPARE(documents->get(1, "name").toString(), unnamed + QStringLiteral(" 1"));

        // A null page keeps what the view shows.
        QGraphicsScene *scene = second->scene();
        second->setPage(nullptr);
        QCOMPARE(second->scene(), scene);
        QCOMPARE(second->getPage(), two->getCurrentPage());
    }

    void scrollBarsAreCentred()
    {
        CVDGraphicsView view(window(), window());
        view.horizontalScrollBar()->setRange(10, 15);
        view.verticalScrollBar()->setRange(0, 5);
        // The spy starts after the ranges are set, because raising the minimum to 10 already moves
        // the horizontal value away from 0 and must not be counted.
        QSignalSpy scrolled(&view, &CVDGraphicsView::scrollValueChanged);
        view.centerScrollBars(true);
        // The middle is found in whole numbers: 10 to 15 gives 12.5 and so 12, and 0 to 5 gives
        // 2.5 and so 2.
        QCOMPARE(view.horizontalScrollBar()->value(), 12);
        QCOMPARE(view.verticalScrollBar()->value(), 2);
        QCOMPARE(scrolled.size(), 2);
    }

    void newCanvasTakesTheDocumentInfo_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("fillType");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("white") << "white" << int(CPageBgProp::FillColor) << false;
        QTest::newRow("transparent") << "transparent" << int(CPageBgProp::FillNone) << true;
    }

    void newCanvasTakesTheDocumentInfo()
    {
        QFETCH(QString, colour);
        QFETCH(int, fillType);
        QFETCH(bool, transparent);
        // Connected before the canvas is made, since the zoom is announced while the new page is
        // being fitted.
        QSignalSpy zoom(window(), &CVDMainWindow::updateViewZoomRate);
        IDocument *document = newCanvas({{"docWidth", 640}, {"docHeight", 480}, {"docRatio", 72}, {"docBgColor", colour}});
        IVdPage *page = document->getCurrentPage();
        QCOMPARE(page->getPageSize(), QSizeF(640, 480));
        QCOMPARE(page->getValue("pageDpi").toInt(), 72);
        QCOMPARE(document->getValue("docDpi").toInt(), 72);
        CPageBgProp *background = page->getBackground();
        QCOMPARE(background->fillType(), fillType);
        // Holds for both rows: a transparent page keeps its fill enabled and its colour opaque.
        // Transparency is carried by the FillNone type and the transparent image, so code must not
        // look for it in the alpha value.
        QVERIFY(background->isFillEnable());
        QCOMPARE(background->color().alpha(), 255);
        if (transparent)
            QVERIFY(background->useTransparentImage());
        // Applying the size, resolution and background during creation must not count as an edit.
        QVERIFY(!document->isModified());
        QCOMPARE(window()->getDocInfo().value("docWidth").toInt(), 640);
        // The page is fitted, and the fit is announced as a percentage.
        QVERIFY(!zoom.isEmpty());
        const float rate = zoom.last().at(1).toFloat();
        // The text has one decimal, so a rate of 0.5 reads "50.0%". The view's scale is narrowed
        // to float below because the announced rate is a float.
        QCOMPARE(zoom.last().at(0).toString(), QString::number(double(rate) * 100.0, 'f', 1) + QLatin1Char('%'));
        const QTransform transform = window()->getCurrentCanvasView()->transform();
        QVERIFY(qFuzzyCompare(float(transform.m11()), rate));
    }

    // Properties name the page's background as it is, after a change and its undo too.
    void pageBackgroundIsNamedAsItIs_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("named");
        QTest::newRow("white") << "white" << "white";
        QTest::newRow("transparent") << "transparent" << "transparent";
    }

    void pageBackgroundIsNamedAsItIs()
    {
        QFETCH(QString, colour);
        QFETCH(QString, named);
        IDocument *document = newCanvas({{"docWidth", 64}, {"docHeight", 48}, {"docRatio", 72}, {"docBgColor", colour}});
        QCOMPARE(window()->pageBackground(), named);
        QSignalSpy changed(window(), &CVDMainWindow::pageBackgroundChanged);
        CPageBgProp blue;
        blue.setFillEnable(true);
        blue.setFillType(CPageBgProp::FillColor);
        blue.setColor(QColor(0xad, 0xd8, 0xe6));
        // The change has to be undoable, as the undo below must bring back the first background.
        // White and transparent are named by word, while this colour is named by its hex digits:
        // ad, d8, e6.
        window()->framework()->applyPageBackground(document->getCurrentPage(), &blue, true);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(window()->pageBackground(), QStringLiteral("#add8e6"));
        // Cleared so that the next check sees the signal sent by the undo and not the one sent by
        // the change.
        changed.clear();
        window()->framework()->undo();
        QVERIFY(!changed.isEmpty());
        QCOMPARE(window()->pageBackground(), named);
    }

    void sceneSizeFollowsThePage()
    {
        newCanvas();
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        QSignalSpy zoom(window(), &CVDMainWindow::updateViewZoomRate);
        window()->updateSceneSize(800, 600, true);
        IVdPage *page = window()->GetCurrentPage();
        // The scene is three pages wide and high with the page in its middle: for 800 by 600 it
        // runs from -800 to 1600 across and from -600 to 1200 down. The setting stores this whole
        // 2400 by 1800, not the page size.
        QCOMPARE(page->getScene()->sceneRect(), QRectF(-800, -600, 2400, 1800));
        QCOMPARE(page->getPageSize(), QSizeF(800, 600));
        int width = 0;
        int height = 0;
        setting->GetSceneSize(width, height);
        QCOMPARE(QSize(width, height), QSize(2400, 1800));
        QCOMPARE(zoom.size(), 0);
        CObjectListModel *pages = CVDAppInstance::GetInstance()->getMultiPageController()->getMultiPageModel();
        QVERIFY(pages->length() > 0);
        const int current = GetFramework()->getCurrentDocument()->getCurrentPageIndex();
        QCOMPARE(pages->get(current, "aspect_ratio").toDouble(), 800.0 / 600.0);

        // A page without height keeps the list's ratio and divides nothing.
        window()->updateSceneSize(800, 0, true);
        QCOMPARE(pages->get(current, "aspect_ratio").toDouble(), 800.0 / 600.0);
    }

    void pageSizeOfAFractionalPageIsNotAnnounced()
    {
        newCanvas();
        IVdPage *page = window()->GetCurrentPage();
        // A width of 0.4 becomes 0 as a whole number, whether cut or rounded, so there is no page
        // size to announce. The spies are created afterwards, so they watch the trigger alone.
        page->setPageSize(QSizeF(0.4, 100));
        QSignalSpy size(window(), &CVDMainWindow::updateCurPageSize);
        QSignalSpy info(window(), &CVDMainWindow::updateDocInfo);
        window()->triggerCurrentPageSizeEx();
        QCOMPARE(size.size(), 0);
        QCOMPARE(info.size(), 0);
    }
};

// Provides main with an application object and runs the slots. The moc include has to follow the
// class, because a Q_OBJECT class defined in a .cpp file needs its generated code compiled in the
// same unit.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
