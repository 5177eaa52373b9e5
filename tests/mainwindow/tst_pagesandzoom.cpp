// Pages of a document, canvas size and cut, the zoom and the loupe, the work area and
// guide lines, on a window over the real engine with a canvas view of known size.
#include "MainWindowFixture.h"
#include "CVDMainWindow_p.h"
#include "ImageLimits.h"
#include "PictureFixtures.h"

#include "CBaseObject.h"
#include "CCutterObj.h"
#include "CDrawPanel.h"
#include "CMultiPageNavigationBar.h"
#include "ListBuddy.h"
#include "CPagePreview.h"
#include "CPageThumbnailView.h"
#include "CSelectionObject.h"
#include "MainWindowPanelHost.h"
#include "MultiPageListWidget.h"
#include "CEngineCallLog.h"
#include "CMultiPageController.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CPageBgProp.h"
#include "FileDialogs.h"
#include "CUndoRedo.h"
#include "CVdCallback.h"
#include "CVDCreateGuideDlg.h"
#include "CVDGraphicsView.h"
#include "GuideManager.h"
#include "DialogPages.h"
#include "GuidePosition.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ViewZoomRules.h"
#include "effectlayer/CELReverseParams.h"
#include "psd/CPePsdSaver.h"
#include "WindowNames.h"
#include "ZoomTable.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQuickView>
#include <QScreen>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The canvas view is given this fixed size in newCanvas(), independent of the window around it.
// Fit rates and scene positions depend on it, so the numbers in the zoom cases hold for 800 x 600.
constexpr int ViewWidth = 800;
constexpr int ViewHeight = 600;
// The canvas around the page, as the window styles its views.
const QColor kPasteboard(47, 47, 47);

// Compares with whole log lines, so the arguments have to match as the engine log writes them.
// Logging is switched on in initTestCase(), and newCanvas() clears the log, so a hit comes from
// the case's own calls.
bool logged(const QString &line)
{
    return CEngineCallLog::lines().contains(line);
}

// The tool-cursor name, which the zoom reads.
class PagesWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
};

// The work area item in a window of its own; the canvas view sits just past its strips.
struct RulerStage {
    QQuickView view;
    CDrawPanel *panel = nullptr;
    // Shows the ruler item at the window's full size and moves the canvas view right and down by
    // the width and height of the strips. A point (x, y) of the stage is therefore (x -
    // rulerWidth, y - rulerHeight) in the canvas view, which the guide checks rely on.
    explicit RulerStage(CVDGraphicsView *canvas)
    {
        view.resize(900, 700);
        panel = new CDrawPanel(view.contentItem());
        panel->setSize(QSizeF(900, 700));
        view.show();
        canvas->setGeometry(panel->rulerWidth(), panel->rulerHeight(), ViewWidth, ViewHeight);
    }
};

// The rulers react when two settings agree: the flag is on and the current page is the editing
// page. The settings are shared by the whole process, so a case that switches the rulers on
// switches them off again at its end.
void showRulers(bool on, const QString &pageName = QStringLiteral("VdImageCombine"))
{
    CVDAppSetting::GetInstance()->setPageStateValue(QStringLiteral("showRuler"), on);
    CVDAppSetting::GetInstance()->setPageStateValue(QStringLiteral("pageName"), pageName);
}

class TestPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<BasicWindowSession<PagesWindow>> m_session;
    // Picture objects, as at start-up.
    CVdCallback m_factory;
    PagesWindow *window() const { return m_session->window.get(); }
    CVDGraphicsView *view() const { return window()->getCurrentCanvasView(); }
    IVdPage *page() const { return window()->GetCurrentPage(); }

    // Only so many documents may be open at once and the window refuses more with a
    // message box, so each case closes the previous cases' documents unsaved.
    void closeAllDocuments()
    {
        // Closes the document at index 0 until one view without a document is left. The modified
        // marks are taken off in every round, before the close, because a changed document would
        // make closing ask about saving.
        for (;;) {
            const QList<CVDGraphicsView *> &views = window()->d->m_viewList;
            if (views.size() == 1 && !views.first()->getDocument())
                break;
            for (IDocument *document : GetFramework()->getDocuments())
                document->setModified(false);
            QVERIFY(window()->closeDocument(0, false));
        }
        // The engine can still hold documents that no view shows. They are closed here directly,
        // so the next case starts with an empty engine.
        for (IDocument *document : GetFramework()->getDocuments())
            GetFramework()->closeDocument(document);
    }

    // Common start of most cases: no older documents, one page of the given size, the canvas view
    // at its fixed size and an empty call log. setDocInfo() comes first because the new document
    // takes its size from it. The returned pointer must not be used after the next newCanvas(),
    // which closes that document.
    IDocument *newCanvas(int width = 1000, int height = 500, int dpi = 300)
    {
        closeAllDocuments();
        window()->setDocInfo(
            {{"docWidth", width}, {"docHeight", height}, {"docRatio", dpi}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, ViewWidth, ViewHeight);
        view()->setGeometry(0, 0, ViewWidth, ViewHeight);
        CEngineCallLog::clear();
        return GetFramework()->getCurrentDocument();
    }

    // Adds an object directly to the page, without going through the window. The position is the
    // object's upper left corner in page coordinates, so a box at (100, 50) reports that as
    // getPos().
    CVDRootObject *box(double x, double y, double w, double h)
    {
        auto *object = new CBaseObject(1031, false);
        object->setSize(QSizeF(w, h), false, false);
        page()->addObject(object, QPointF(x, y), false, false);
        return object;
    }

    // A 300 x 200 canvas under a picture of colour ramps, which modes mix with; null when the
    // picture did not come.
    CVDRootObject *newCanvasOverARamp()
    {
        newCanvas(300, 200);
        QImage under(300, 200, QImage::Format_ARGB32);
        // Red grows from 0 to 254 from left to right, green falls from 200 to 1 from top to
        // bottom, and blue stays at 120. A mode that mixes with what lies below thus gives a
        // different colour at each place, and a piece drawn in the wrong spot stands out.
        for (int y = 0; y < under.height(); ++y)
            for (int x = 0; x < under.width(); ++x)
                under.setPixel(x, y, qRgb(x * 255 / 300, 200 - y, 120));
        CVDRootObject *base = GetFramework()->createObjectFromImage(ObjectType::Image, under, -1, true, page());
        if (base)
            page()->addObject(base, QPointF(0, 0), false, false);
        return base;
    }

    // The model behind the page panel. Its rows carry page_no, page_guid and aspect_ratio, and the
    // cases read these instead of the panel itself.
    CObjectListModel *pageList() const
    {
        return CVDAppInstance::GetInstance()->getMultiPageController()->getMultiPageModel();
    }

private slots:
    // The callback is set after the window exists and stays for all cases. The log is switched on
    // last, so the start-up calls are not in it.
    void initTestCase()
    {
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<PagesWindow>>(true);
        window()->resize(1280, 800);
        GetFramework()->setCallback(&m_factory);
        CEngineCallLog::setEnabled(true);
    }

    void cleanupTestCase()
    {
        // The engine holds a bare pointer to m_factory, so it is taken back here, before the
        // window goes and before the member itself is destroyed.
        CEngineCallLog::setEnabled(false);
        GetFramework()->setCallback(nullptr);
        m_session.reset();
    }

    // ---- Pages ----------------------------------------------------------------------------

    void withoutADocument()
    {
        // Has to remain the first case, since Qt Test runs the slots in the order they are
        // declared and later cases open documents. Without one the page number is 1, the canvas
        // size is the window's 1280 x 800, and a guide is refused with -1.
        QCOMPARE(window()->getCurrentPageIndex(), 1);
        QCOMPARE(window()->getCanvasSize(), QSizeF(1280, 800));
        QCOMPARE(window()->doDrawGuideLine(0, 10, 1), -1);
        QVERIFY(window()->getCanvasPara().isEmpty());
    }

    // The rule behind the rows: an index from 0 to the page count is a place of its own, and -1
    // means after the page in view. With three pages and the last in view -1 gives 3; with the
    // first in view it gives 1.
    void aNewPageGoesAfterThePageInView_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("inView");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::newRow("-1, one page") << 1 << 0 << -1 << 1;
        QTest::newRow("-1, the first of three in view") << 3 << 0 << -1 << 1;
        QTest::newRow("-1, the last of three in view") << 3 << 2 << -1 << 3;
        QTest::newRow("past the end") << 1 << 0 << 7 << 1;
        QTest::newRow("the count appends") << 3 << 0 << 3 << 3;
        QTest::newRow("a place of its own") << 3 << 2 << 0 << 0;
    }

    void aNewPageGoesAfterThePageInView()
    {
        QFETCH(int, pages);
        QFETCH(int, inView);
        QFETCH(int, index);
        QFETCH(int, expected);
        IDocument *document = newCanvas();
        // The starting pages are put straight into the document, without the window's own
        // insertPage(), which is what the case tests.
        for (int i = 1; i < pages; ++i)
            document->insertPage(i, document->createPage(0));
        window()->gotoPage(inView);
        QCOMPARE(document->getCurrentPageIndex(), inView);
        const QList<IVdPage *> before = document->getPages();
        QSignalSpy count(window(), &CVDMainWindow::playRangeMaxChanged);
        QSignalSpy selection(window(), &CVDMainWindow::objectSelectionChanged);
        window()->insertPage(index);
        QCOMPARE(document->getPageCount(), pages + 1);
        QList<IVdPage *> after = document->getPages();
        // Taking the page out at the expected place must leave the old list in its old order. That
        // proves both where the new page went and that no other page moved.
        IVdPage *added = after.takeAt(expected);
        QVERIFY(!before.contains(added));
        QCOMPARE(after, before);
        QCOMPARE(count.size(), 1);
        QCOMPARE(window()->playRangeMax(), pages + 1);
        QVERIFY(selection.contains(QVariantList{QStringLiteral("adjustcanvas")}));
        QCOMPARE(pageList()->length(), pages + 1);
    }

    // The window counts pages from 1 in getCurrentPageIndex(), while gotoPage(), the document and
    // the model's page_no count from 0. Going to page 0 therefore reads back as 1.
    void gotoPageAnnouncesAnEmptyPageAndMarksIt()
    {
        IDocument *document = newCanvas();
        window()->insertPage(-1);
        document->getPage(1)->selectObject(nullptr);
        QSignalSpy selection(window(), &CVDMainWindow::objectSelectionChanged);
        window()->gotoPage(0);
        QVERIFY(logged("IFramework.gotoPage(0)"));
        QCOMPARE(selection.size(), 1);
        QCOMPARE(selection.first().first().toString(), QStringLiteral("adjustcanvas"));
        QCOMPARE(view()->getPage(), document->getPage(0));
        QCOMPARE(window()->getCurrentPageIndex(), 1);
        CObjectListModel *selected = CVDAppInstance::GetInstance()->getMultiPageController()->getMultiPageSelectedModel();
        QCOMPARE(selected->get(0, "page_no").toInt(), 0);

        // A page with a selection is not announced as an empty one; the engine's selection
        // report announces its object instead (the box is a stamp stroke).
        window()->gotoPage(1);
        CVDRootObject *object = box(10, 10, 20, 20);
        page()->selectObject(object);
        window()->gotoPage(0);
        // Cleared after the step back to page 0, which may announce an empty page. What is looked
        // at below belongs to the return to the page with the selected box.
        selection.clear();
        window()->gotoPage(1);
        QVERIFY(!selection.contains(QVariantList{QStringLiteral("adjustcanvas")}));
        QVERIFY(selection.contains(QVariantList{QStringLiteral("phantom")}));
        QCOMPARE(window()->getCurrentPageIndex(), 2);

        // Out of the document: nothing.
        CEngineCallLog::clear();
        window()->gotoPage(7);
        window()->deletePage(-1);
        QVERIFY(CEngineCallLog::lines().filter("Page").isEmpty());
    }

    // The engine is put on the last page directly, so the first step tried is the one past the
    // end: it must send no page size. The step back then sends exactly one.
    void stepsStopAtTheEnds()
    {
        IDocument *document = newCanvas();
        window()->insertPage(-1);
        document->setCurrentPageIndex(1);
        QSignalSpy size(window(), &CVDMainWindow::updateCurPageSize);
        window()->nextPage();
        QCOMPARE(size.size(), 0);
        window()->previousPage();
        QCOMPARE(document->getCurrentPageIndex(), 0);
        QCOMPARE(size.size(), 1);
        QCOMPARE(view()->getPage(), document->getPage(0));
    }

    // Every page-list operation leaves both lists (the page panel's and the page bar's)
    // showing the document as it is: each row's thumbnail is the document's page at that
    // place, the marked row and the bar's counter are the page in view; an edit is one undo
    // step that marks the document changed, and its undo and redo keep the lists agreed.
    // A page bar list of another document moves nothing.
    void pageListOperationsKeepListAndDocumentAgreed_data()
    {
        // Rows start with pages A, B and C and with A in view. The operation is a verb with up to
        // two numbers. For moves the page in view stays the same page, so the index follows it:
        // BCA has A at 2. After an insert or a copy the new page is in view.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("order"); // the document's pages afterwards; + a new page
        QTest::addColumn<int>("inView");
        QTest::addColumn<bool>("edit");
        QTest::newRow("down") << "down 0" << "BAC" << 1 << true;
        QTest::newRow("up") << "up 2" << "ACB" << 0 << true;
        QTest::newRow("drag to the end") << "move 0 3" << "BCA" << 2 << true;
        QTest::newRow("drag to the start") << "move 2 0" << "CAB" << 1 << true;
        QTest::newRow("page bar drop below the last") << "drop 0 3" << "BCA" << 2 << true;
        // The case turns this into pages 1 and 0 moved to place 3. Although given backwards they
        // keep their order in the document: A and B go behind C, giving CAB.
        QTest::newRow("page bar drop of two, given backwards") << "drop2 0 2" << "CAB" << 1 << true;
        // The one-page verb the pages call by name, as they call it: the same move.
        QTest::newRow("one page down by its index") << "movePage 0 2" << "BCA" << 2 << true;
        QTest::newRow("one page up by its index") << "movePage 2 0" << "CAB" << 1 << true;
        // The window's takes the insertion place, as the page list hands it on.
        QTest::newRow("the window's one page down") << "windowMovePage 0 2" << "BAC" << 1 << true;
        QTest::newRow("the window's one page to the end") << "windowMovePage 0 3" << "BCA" << 2 << true;
        QTest::newRow("the window's one page up") << "windowMovePage 2 0" << "CAB" << 1 << true;
        // This verb takes the page's final index, and with three pages 3 is none. The move is
        // refused: no undo step, and the document stays unmodified.
        QTest::newRow("one page past the end") << "movePage 0 3" << "ABC" << 0 << false;
        QTest::newRow("insert") << "insert" << "A+BC" << 1 << true;
        QTest::newRow("copy") << "copy 1" << "AB+C" << 2 << true;
        QTest::newRow("delete") << "delete 1" << "AC" << 0 << true;
        QTest::newRow("delete the page in view") << "delete 0" << "BC" << 0 << true;
        QTest::newRow("select") << "select 2" << "ABC" << 2 << false;
        QTest::newRow("down on the last") << "down 2" << "ABC" << 0 << false;
        QTest::newRow("back from another document") << "switch" << "ABC" << 0 << false;
        QTest::newRow("page bar drop from another document's rows") << "stale 1 0" << "ABC" << 0 << false;
    }

    // Prepares three pages, performs the one operation, then compares the document, the page
    // panel's model, the page bar and the canvas view with the same expected order. For edits the
    // comparison is repeated after undo and after redo.
    void pageListOperationsKeepListAndDocumentAgreed()
    {
        QFETCH(QString, operation);
        QFETCH(QString, order);
        QFETCH(int, inView);
        QFETCH(bool, edit);
        IDocument *document = newCanvas();
        window()->insertPage(-1);
        window()->insertPage(-1);
        window()->gotoPage(0);
        // Pages are named by pointer, so a name sticks to its page wherever it moves. A page that
        // is not in the table came in later and reads as a plus sign.
        QHash<IVdPage *, QChar> names;
        for (int i = 0; i < 3; ++i)
            names.insert(document->getPage(i), QChar('A' + i));
        const auto documentOrder = [&] {
            QString text;
            for (IVdPage *p : document->getPages())
                text += names.value(p, QLatin1Char('+'));
            return text;
        };
        CMultiPageController *pages = CVDAppInstance::GetInstance()->getMultiPageController();
        const auto listOrder = [&] {
            QString text;
            // Resolves each row through its page_no, so a row that points past the document shows
            // as a question mark instead of being passed over.
            for (int row = 0; row < pageList()->length(); ++row) {
                IVdPage *shown = document->getPage(pageList()->get(row, "page_no").toInt());
                text += shown ? names.value(shown, QLatin1Char('+')) : QLatin1Char('?');
            }
            return text;
        };
        const auto markedPage = [&] { return pages->getMultiPageSelectedModel()->get(0, "page_no").toInt(); };
        CMultiPageNavigationBar *bar = shownPageBar();
        QVERIFY(bar);
        // The bar's rows by the pages they show, and its counter.
        const auto barOrder = [&] {
            // The bar's rows know their page by its identifier, not by index or pointer. A row
            // whose identifier belongs to no page of this document stays a question mark, which is
            // how leftovers of another document would show.
            QString text;
            for (int row = 0; row < bar->pageList()->count(); ++row) {
                auto *buddy = qobject_cast<ListBuddy *>(bar->pageList()->itemWidget(bar->pageList()->item(row)));
                const QString guid = buddy ? buddy->preview()->pageGuid() : QString();
                QChar name('?');
                for (IVdPage *p : document->getPages())
                    if (p->getPageGuid() == guid)
                        name = names.value(p, QLatin1Char('+'));
                text += name;
            }
            return text;
        };
        const auto barCounter = [&] { return bar->pageLabel()->text(); };
        const auto counterOf = [&] {
            return CMultiPageNavigationBar::pageLabelText(document->getCurrentPageIndex(), document->getPageCount());
        };
        // A second document of two pages, in front.
        const auto openSecond = [&] {
            // The first document counts as changed while the second is made, and the mark is taken
            // off afterwards because the common checks below expect an unmodified document for
            // rows that are no edit.
            document->setModified(true);
            window()->setDocInfo({{"docWidth", 300}, {"docHeight", 300}, {"docRatio", 72}, {"docBgColor", "white"}});
            window()->doNewDocument(QString(), 0, 45, ViewWidth, ViewHeight);
            IDocument *second = GetFramework()->getCurrentDocument();
            window()->insertPage(-1);
            document->setModified(false);
            return second;
        };
        // The pages inserted above have already modified the document and pushed undo steps. The
        // mark is reset and the count remembered, so the checks measure this one operation.
        document->setModified(false);
        CUndoRedo *undo = CUndoRedo::GetInstance();
        const int steps = undo->count();

        const QStringList words = operation.split(' ');
        // A number missing from the operation reads as 0, so verbs without numbers pass through
        // here too. An insertion place counts the gaps between pages: the gap below page a is a +
        // 1 and would change nothing, so one step down is a + 2 and one step up is a - 1.
        const int a = words.value(1).toInt();
        const int b = words.value(2).toInt();
        // The page list's buttons and drops name the insertion place, as the page bar does.
        if (words[0] == "down")
            pages->movePages({a}, a + 2);
        else if (words[0] == "up")
            pages->movePages({a}, a - 1);
        else if (words[0] == "move")
            pages->movePages({a}, b);
        else if (words[0] == "drop")
            window()->movePages({a}, b);
        else if (words[0] == "drop2")
            window()->movePages({a + 1, a}, b + 1);
        else if (words[0] == "movePage")
            QVERIFY(QMetaObject::invokeMethod(pages, "movePage", Q_ARG(int, a), Q_ARG(int, b)));
        else if (words[0] == "windowMovePage")
            QVERIFY(QMetaObject::invokeMethod(window(), "movePage", Q_ARG(int, a), Q_ARG(int, b)));
        else if (words[0] == "insert")
            window()->insertPage(-1);
        else if (words[0] == "copy")
            pages->copyPage(a);
        else if (words[0] == "delete")
            pages->deletePage(a);
        else if (words[0] == "select")
            window()->gotoPage(a);
        else if (words[0] == "switch") {
            // With the second document in front the bar has to show its two pages, with the second
            // in view. Switching back must bring the first document's three rows, its marked page
            // and its counter again.
            IDocument *second = openSecond();
            QVERIFY(second != document);
            QCOMPARE(bar->pageList()->count(), 2);
            QCOMPARE(barCounter(), CMultiPageNavigationBar::pageLabelText(1, 2));
            window()->switchDocument(0);
        } else if (words[0] == "stale") {
            // Rows filled for this document, then another document in front.
            CMultiPageNavigationBar other(1, 24, false, MainWindowPanelHost::of(window()), window());
            // A bar of its own fills its rows for the first document and is not rebuilt when the
            // second comes to the front. Dropping one of its stale rows must leave the second
            // document's pages and the undo history as they are.
            other.slot_ShowHide();
            QCOMPARE(other.pageList()->count(), 3);
            IDocument *second = openSecond();
            const QList<IVdPage *> secondPages = second->getPages();
            const int secondSteps = undo->count();
            other.movePageItems({other.pageList()->item(a)}, b);
            QCOMPARE(second->getPages(), secondPages);
            QCOMPARE(undo->count(), secondSteps);
            window()->switchDocument(0);
        }

        QCOMPARE(GetFramework()->getCurrentDocument(), document);
        QCOMPARE(documentOrder(), order);
        QCOMPARE(listOrder(), order);
        QCOMPARE(barOrder(), order);
        QCOMPARE(document->getCurrentPageIndex(), inView);
        QCOMPARE(markedPage(), inView);
        QCOMPARE(bar->pageList()->currentRow(), inView);
        QCOMPARE(barCounter(), counterOf());
        QCOMPARE(view()->getPage(), document->getCurrentPage());
        QCOMPARE(document->isModified(), edit);
        // An edit is one undo step and any other row none. Two steps for one drop would leave the
        // user half way back after a single undo.
        QCOMPARE(undo->count(), steps + (edit ? 1 : 0));
        if (edit) {
            undo->undo();
            QCOMPARE(documentOrder(), QStringLiteral("ABC"));
            QCOMPARE(listOrder(), QStringLiteral("ABC"));
            QCOMPARE(barOrder(), QStringLiteral("ABC"));
            QCOMPARE(markedPage(), document->getCurrentPageIndex());
            QCOMPARE(barCounter(), counterOf());
            undo->redo();
            QCOMPARE(documentOrder(), order);
            QCOMPARE(listOrder(), order);
            QCOMPARE(barOrder(), order);
            QCOMPARE(markedPage(), document->getCurrentPageIndex());
            QCOMPARE(barCounter(), counterOf());
        }
        // The bar belongs to the window and outlives this row. slot_ShowHide() toggles, and the
        // list is open at this point, so this closes it before the bar itself is hidden.
        bar->slot_ShowHide();
        window()->setPageBarShown(false);
    }

    void pageListDeletesAndKeepsTheLastPage()
    {
        IDocument *document = newCanvas();
        for (int i = 0; i < 4; ++i)
            window()->insertPage(-1);
        QCOMPARE(document->getPageCount(), 5);
        CMultiPageController *pages = CVDAppInstance::GetInstance()->getMultiPageController();

        // Deleting the shown page shows the page that is current now.
        QSignalSpy count(window(), &CVDMainWindow::playRangeMaxChanged);
        // The page in view is the one deleted, so the view would be left holding a page that is
        // gone. It has to show whatever page the document calls current now, and the page count is
        // announced once.
        window()->deletePage(document->getCurrentPageIndex());
        QCOMPARE(document->getPageCount(), 4);
        QCOMPARE(view()->getPage(), document->getCurrentPage());
        QCOMPARE(window()->playRangeMax(), 4);
        QCOMPARE(count.size(), 1);
        QCOMPARE(pageList()->length(), 4);

        // A fresh document has a single page. Deleting it must be turned down before the engine is
        // asked, which the empty log proves, since newCanvas() has just cleared it.
        newCanvas();
        QCOMPARE(pageList()->length(), 1);
        pages->deletePage(0);
        QVERIFY(CEngineCallLog::lines().filter("deletePage").isEmpty());
    }

    // The ratio is width by height: 300 / 200 = 1.5. The preview of a 1000 x 500 page comes at a
    // quarter of its size, 250 x 125, together with the page's full size and its scene.
    void pageRatiosAndPreview()
    {
        newCanvas(300, 200);
        window()->initPageRatioList();
        QCOMPARE(pageList()->get(0, "aspect_ratio").toDouble(), 1.5);

        newCanvas(1000, 500);
        QImage preview;
        QSizeF size;
        QGraphicsScene *scene = nullptr;
        QCOMPARE(window()->aMultiPageListOf(&scene, preview, size), page());
        QCOMPARE(preview.size(), QSize(250, 125));
        QCOMPARE(size, QSizeF(1000, 500));
        QCOMPARE(scene, page()->getScene());
    }

    // Choosing the value the document already has must not mark it as changed. A value out of the
    // known ones, here 5, ends as 0.
    void colourSpaceSwitch()
    {
        IDocument *document = newCanvas();
        window()->adjustDocColorSpace(0);
        QVERIFY(!document->isModified());
        window()->adjustDocColorSpace(1);
        QCOMPARE(window()->getDocColorSpace(), 1);
        QVERIFY(document->isModified());
        document->setModified(false);
        window()->adjustDocColorSpace(5);
        QCOMPARE(window()->getDocColorSpace(), 0);
    }

    void moreFromTheEditingPage()
    {
        newCanvas();
        // The editing page is set as the starting page, so the address announced below has to end
        // with that index. The page is closed and the index set to 1 again for the cases that
        // follow.
        window()->setPageIndex(1);
        QSignalSpy settings(window(), &CVDMainWindow::settingPageChanged);
        QSignalSpy main(window(), &CVDMainWindow::mainPageChanged);
        window()->more();
        QCOMPARE(main.size(), 1);
        QCOMPARE(main.first().first().toInt(), 4);
        QVERIFY(!settings.isEmpty());
        QVERIFY(settings.first().first().toString().endsWith(QStringLiteral("&oldPageIndex=1")));
        window()->closeDialog(DialogPages::PageMore);
        window()->setPageIndex(1);
    }

    // The browser, the puzzle and the batch page hold the window's page while open; each
    // gives back the page it was opened from as it closes, even when opened twice.
    void hostedPagesGiveBackTheirPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("held");
        // Runs the three pages from home and from editing. The last column is the page index the
        // window holds while the page is open: 3 for the browser, 2 for the puzzle and 4 for the
        // batch page.
        for (int from : {0, 1}) {
            const QByteArray start = from == 0 ? "from home" : "from editing";
            QTest::newRow("browser " + start) << "VdBrowseCtrl.qml" << from << 3;
            QTest::newRow("puzzle " + start) << "PuzzleMain.qml" << from << 2;
            QTest::newRow("batch " + start) << "VdPageMoreMain.qml" << from << 4;
        }
    }

    void hostedPagesGiveBackTheirPage()
    {
        QFETCH(QString, page);
        QFETCH(int, from);
        QFETCH(int, held);
        newCanvas();
        window()->setPageIndex(from);
        const auto open = [this, &page] {
            if (page == DialogPages::Browse)
                window()->browse();
            else if (page == QLatin1String("PuzzleMain.qml"))
                window()->doPuzzle();
            else
                window()->more();
        };
        open();
        QCOMPARE(window()->getPageIndex(), held);
        // By now the window's index is already the hosted page's own. If the second opening
        // recorded that as the page to go back to, closing would leave the window on the held
        // index instead of the one it came from.
        open();
        QCOMPARE(window()->getPageIndex(), held);
        window()->closeDialog(page);
        QCOMPARE(window()->getPageIndex(), from);
        QVERIFY(!window()->checkQmlDialogExists(page));
        window()->setPageIndex(1);
    }

    // A document opening over such a page leaves it for the editing page, not for the
    // page the browser came from.
    void openingFromTheBrowserKeepsTheEditingPage()
    {
        newCanvas();
        // The index changes from 0 to 1 while the browser is open, as when a document opens from
        // it. Closing may hand back the old page only if the browser still holds the window's
        // page, so the result stays 1.
        window()->setPageIndex(0);
        window()->browse();
        window()->setPageIndex(1);
        window()->closeDialog(DialogPages::Browse);
        QCOMPARE(window()->getPageIndex(), 1);
    }

    void loaderProgressReportsChangesOnly()
    {
        QSignalSpy progress(window(), &CVDMainWindow::notifyImageProcessProgress);
        // While loading the loader goes on, and only a change is reported.
        window()->d->m_loadHandshake = 1;
        bool goOn = true;
        // The five calls give two signals: 0 is where the progress starts, the repeated 10 is no
        // change, and 10 and 100 are. After a false answer the loop would make no further calls,
        // which the check after it would report.
        for (int percent : {0, 0, 10, 10, 100})
            goOn = goOn && CVDMainWindow::loaderProgressCallback(window(), percent);
        QVERIFY(goOn);
        QCOMPARE(progress.size(), 2);
        QCOMPARE(progress.at(0).first().toInt(), 10);
        QCOMPARE(progress.at(1).first().toInt(), 100);
        // Cancelled, or nothing loading: the loader is told to stop, and nothing more is reported.
        window()->d->m_loadHandshake = 0;
        QVERIFY(!CVDMainWindow::loaderProgressCallback(window(), 50));
        QCOMPARE(progress.size(), 2);
    }

    // ---- Canvas size ----------------------------------------------------------------------

    void canvasSizeChangeIsUndoneExactly()
    {
        // The page's corner moves by (-30, 15), so the box at (100, 50) lands at (70, 65). Undo
        // has to bring back the exact old position.
        newCanvas(1000, 500);
        CVDRootObject *object = box(100, 50, 40, 30);
        window()->changeViewZoom(ZoomTable::ActualSizeIndex, false);
        window()->adjustCanvasPosAndSize(-30, 15, 1.0, 1.0, 940, 530);
        QCOMPARE(page()->getPageSize(), QSizeF(940, 530));
        QCOMPARE(object->getPos(), QPointF(70, 65));
        // The view fits the new page, as after opening.
        QCOMPARE(window()->d->m_zoomIndex, FitZoomIndex);
        // The zoom is taken away from the fit before the undo, since otherwise the check after it
        // could not tell a new fit from the old one.
        window()->changeViewZoom(ZoomTable::ActualSizeIndex, false);
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(page()->getPageSize(), QSizeF(1000, 500));
        QCOMPARE(window()->d->m_zoomIndex, FitZoomIndex);
        QCOMPARE(object->getPos(), QPointF(100, 50));

        // Sides outside the image limits push nothing.
        const int commands = CUndoRedo::GetInstance()->count();
        // A width of 0 and a width of 40000 both lie outside the permitted sides. The undo count
        // must stay the same, so a refused size leaves no empty step in the history.
        window()->adjustCanvasPosAndSize(0, 0, 1.0, 1.0, 0, 500);
        window()->adjustImageSize(1000, 500, 40000, 500, 300, 300);
        QCOMPARE(CUndoRedo::GetInstance()->count(), commands);
    }

    // Cut to a small picture, a large one hangs off the new page on every side: the view
    // shows the page as the export does, the invert acting inside it and nothing past its edge.
    void anAdjustmentActsOnWhatHangsOffACutPage()
    {
        newCanvas(400, 300);
        // The large picture covers (50, 50) to (350, 250) and the small one lies inside it at
        // (150, 110). After the cut to the small one the large picture reaches from (-100, -60) to
        // (200, 140), past the 100 x 80 page on every side.
        placePicture(page(), solidPicture(QSize(300, 200), QColor(200, 40, 40)), QPointF(50, 50));
        CVDRootObject *small = placePicture(page(), solidPicture(QSize(100, 80), QColor(40, 40, 200)), QPointF(150, 110));
        CVDRootObject *layer = GetFramework()->createObject(ObjectType::EffectLayer, -1, true, nullptr);
        layer->setOtherParams(QStringLiteral("effectlayer_params"), CELReverseParams().toJson());
        layer->setSize(page()->getPageSize(), false, false);
        page()->insertObject(nullptr, nullptr, layer, false, false, false);
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        CVDGraphicsView *view = window()->getCurrentCanvasView();
        // Reads what is on the canvas, at a point given in page coordinates. The window has to be
        // exposed first, and the checks retry because the view repaints through the event loop
        // after the cut.
        const auto shownAt = [view](const QPointF &scene) {
            return QColor(view->viewport()->grab().toImage().pixel(view->mapFromScene(scene)));
        };
        page()->selectObject(small);
        window()->doCutCanvasForObject();
        QCOMPARE(page()->getPageSize(), QSizeF(100, 80));
        // Inside the new page; off it to the left and above, and to the right and below, the
        // canvas around the page.
        QTRY_COMPARE(shownAt(QPointF(50, 40)), QColor(215, 215, 55));
        QTRY_COMPARE(shownAt(QPointF(-40, -20)), kPasteboard);
        QTRY_COMPARE(shownAt(QPointF(150, 100)), kPasteboard);
    }

    // The page is halved, and everything on it with it: (100, 50) becomes (50, 25), 40 x 30
    // becomes 20 x 15, and the resolution goes from 300 to 150. Undo and redo have to carry the
    // resolution along with the sizes.
    void imageSizeScalesEveryObject()
    {
        newCanvas(1000, 500, 300);
        CVDRootObject *object = box(100, 50, 40, 30);
        window()->adjustImageSize(1000, 500, 500, 250, 300, 150);
        QCOMPARE(page()->getPageSize(), QSizeF(500, 250));
        QCOMPARE(object->getPos(), QPointF(50, 25));
        QCOMPARE(object->getSize(), QSizeF(20, 15));
        QCOMPARE(window()->getDocInfo().value("docRatio").toInt(), 150);
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(window()->getDocInfo().value("docRatio").toInt(), 300);
        QCOMPARE(object->getSize(), QSizeF(40, 30));
        CUndoRedo::GetInstance()->redo();
        QCOMPARE(window()->getDocInfo().value("docRatio").toInt(), 150);

        // A from-size of nothing scales nothing.
        window()->adjustImageSizeImpl(0, 250, 100, 100, 0, 72);
        QCOMPARE(page()->getPageSize(), QSizeF(500, 250));
    }

    // The target lies at (12.7, 30.2), and the shift uses the whole parts 12 and 30. The other box
    // goes from (100, 100) to (88, 70); with rounding instead of truncation it would land at 87.
    void cutToAnObjectMovesByItsTruncatedCorner()
    {
        newCanvas(1000, 500);
        CVDRootObject *other = box(100, 100, 10, 10);
        CVDRootObject *target = box(12.7, 30.2, 200, 100);
        page()->selectObject(target);
        window()->doCutCanvasForObject();
        QCOMPARE(other->getPos(), QPointF(88, 70));
        QCOMPARE(page()->getPageSize(), QSizeF(200, 100));
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(other->getPos(), QPointF(100, 100));
        QCOMPARE(page()->getPageSize(), QSizeF(1000, 500));
    }

    void lockedCutScalesTheFrame()
    {
        IDocument *document = newCanvas(1000, 500);
        // As the cutter records when it is shown.
        document->setValue("zoom_CanvasPageWidth", 1000);
        document->setValue("zoom_CanvasPageHeight", 500);
        // The frame is put into the page's scene and named as its cutter by hand, as no crop tool
        // runs here. It is 400 x 200 and the requested result 800 x 400, so the cut area is
        // enlarged by two.
        auto *frame = new CCutterObj(0, false);
        page()->getScene()->addItem(frame);
        page()->setCutterObject(frame);
        frame->setPos(QPointF(100, 50), false);
        frame->setSize(QSizeF(400, 200), false, false);
        QSignalSpy tab(window(), &CVDMainWindow::notifyTabAddObjectShowHide);
        window()->setTabAddObject(false);
        QCOMPARE(window()->doCutCanvas(true, 800, 400), view());
        QCOMPARE(page()->getPageSize(), QSizeF(800, 400));
        QVERIFY(window()->getTabAddObject());
        QCOMPARE(tab.size(), 1);
        // The frame's corner is the new origin.
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(page()->getPageSize(), QSizeF(1000, 500));
        // The page gives up its pointer before the frame is deleted, so it does not keep the
        // address of a deleted object. Deleting a graphics item also takes it out of its scene.
        page()->setCutterObject(nullptr);
        delete frame;

        // Without a frame nothing is pushed, the tab still shows.
        const int commands = CUndoRedo::GetInstance()->count();
        window()->setTabAddObject(false);
        window()->doCutCanvas(false, 0, 0);
        QCOMPARE(CUndoRedo::GetInstance()->count(), commands);
        QVERIFY(window()->getTabAddObject());
    }

    // Scaling starts from the reference size, not from the last trial. After 0.5 and a cancel, 0.8
    // must give 800 x 400; had the trial's 500 x 250 remained the base, it would be 400 x 200. The
    // box follows: (100, 50) becomes (80, 40), and 40 x 30 becomes 32 x 24.
    void cropScalingStartsFromTheReferenceAfterACancel()
    {
        IDocument *document = newCanvas(1000, 500);
        document->setValue("zoom_CanvasPageWidth", 1000);
        document->setValue("zoom_CanvasPageHeight", 500);
        CVDRootObject *object = box(100, 50, 40, 30);
        auto *frame = new CCutterObj(0, false);
        page()->getScene()->addItem(frame);
        page()->setCutterObject(frame);
        window()->setCropScaleBase(1000, 500);
        window()->canvasCropImageScale(0.5f, 0, 0);
        QCOMPARE(page()->getPageSize(), QSizeF(500, 250));
        window()->canvasCropImageScaleCancel();
        QCOMPARE(page()->getPageSize(), QSizeF(1000, 500));
        QCOMPARE(object->getPos(), QPointF(100, 50));
        window()->canvasCropImageScale(0.8f, 0, 0);
        QCOMPARE(page()->getPageSize(), QSizeF(800, 400));
        QCOMPARE(object->getPos(), QPointF(80, 40));
        QCOMPARE(object->getSize(), QSizeF(32, 24));
        page()->setCutterObject(nullptr);
        delete frame;
    }

    // The page is skipped when both sides match already. The first call keeps the width and halves
    // the height, so a comparison of widths alone would skip it; the second asks for the size the
    // page has and changes nothing.
    void cutScaleSkipsOnlyAMatchingPage()
    {
        newCanvas(1000, 500);
        // Same width, other height: the page is scaled.
        window()->doCutCanvasScale(1000, 500, 1000, 250);
        QCOMPARE(page()->getPageSize(), QSizeF(1000, 250));
        window()->doCutCanvasScale(1000, 250, 1000, 250);
        QCOMPARE(page()->getPageSize(), QSizeF(1000, 250));
    }

    // ---- The ruler item -------------------------------------------------------------------

    void rulerCornerCyclesTheUnit_data()
    {
        // Clicking the corner walks through px, mm, cm, inch and point and then back to px. A unit
        // outside that row restarts at px. With the rulers hidden, or on another page, the click
        // leaves the unit alone.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("pageName");
        QTest::newRow("px") << "px" << "mm" << true << "VdImageCombine";
        QTest::newRow("mm") << "mm" << "cm" << true << "VdImageCombine";
        QTest::newRow("cm") << "cm" << "inch" << true << "VdImageCombine";
        QTest::newRow("inch") << "inch" << "point" << true << "VdImageCombine";
        QTest::newRow("point back to px") << "point" << "px" << true << "VdImageCombine";
        QTest::newRow("unknown") << "furlong" << "px" << true << "VdImageCombine";
        QTest::newRow("rulers hidden") << "px" << "px" << false << "VdImageCombine";
        QTest::newRow("another page") << "px" << "px" << true << "VdHome";
    }

    void rulerCornerCyclesTheUnit()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, shown);
        QFETCH(QString, pageName);
        newCanvas(1000, 500);
        // The stage takes the canvas view of the document just made, so it has to come after
        // newCanvas(). The unit and the ruler flag are put back at the end because the settings
        // outlive the case.
        RulerStage stage(view());
        showRulers(shown, pageName);
        CVDAppSetting::GetInstance()->setRulerUnit(from);
        // Twice the strip wide: right of the first strip width still counts.
        QTest::mouseClick(&stage.view, Qt::LeftButton, {}, QPoint(stage.panel->rulerWidth() * 3 / 2, 4));
        QCOMPARE(CVDAppSetting::GetInstance()->getRulerUnit(), to);
        CVDAppSetting::GetInstance()->setRulerUnit(QStringLiteral("px"));
        showRulers(false);
    }

    void guideDraggedOutOfTheTopStripAndBack()
    {
        newCanvas(1000, 500);
        RulerStage stage(view());
        showRulers(true);
        GuideManager *guides = GetFramework()->getCurrentDocument()->getGuideManager();
        const int rw = stage.panel->rulerWidth();
        const int rh = stage.panel->rulerHeight();
        // Starts a drag in the top strip. No guide exists until the pointer leaves the strip; the
        // second move outside must shift the same guide, so the count stays 1. Letting go over the
        // strip takes the guide away again.
        QTest::mousePress(&stage.view, Qt::LeftButton, {}, QPoint(3 * rw, rh / 2));
        // Still in the strip: nothing yet.
        QTest::mouseMove(&stage.view, QPoint(3 * rw + 5, rh - 2));
        QCOMPARE(guides->guides().size(), 0);
        QTest::mouseMove(&stage.view, QPoint(300, 200));
        QTest::mouseMove(&stage.view, QPoint(300, 250));
        QCOMPARE(guides->guides().size(), 1);
        QCOMPARE(guides->guides().first().dir, 0);
        // The stage point has the strip above the canvas, so its height is taken off before the
        // point is mapped to the scene. A guide from the top strip has direction 0 and stores a y;
        // one from the left strip has direction 1 and stores an x.
        QCOMPARE(guides->guides().first().pos, view()->mapToScene(QPoint(0, 250 - rh)).y());
        QTest::mouseRelease(&stage.view, Qt::LeftButton, {}, QPoint(300, rh / 2));
        QCOMPARE(guides->guides().size(), 0);

        // A drag left where it is released keeps its guide.
        QTest::mousePress(&stage.view, Qt::LeftButton, {}, QPoint(rw / 2, 300));
        QTest::mouseMove(&stage.view, QPoint(400, 300));
        QTest::mouseRelease(&stage.view, Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(guides->guides().size(), 1);
        QCOMPARE(guides->guides().first().dir, 1);
        QCOMPARE(guides->guides().first().pos, view()->mapToScene(QPoint(400 - rw, 0)).x());
        showRulers(false);
    }

    void guideTexts_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("after");
        // Pixels show as whole numbers, millimetres with one decimal and inches with three. At 300
        // pixels per inch 118.11 / 300 * 25.4 is 10.0 mm, and 450 / 300 is 1.5 inch. The row with
        // shift also changes the position handed in, from 41 to 62, and the text agrees with it.
        QTest::newRow("pixels") << "px" << false << 41.4 << "41px" << 41.4;
        QTest::newRow("pixels with shift at 1.5") << "px" << true << 41.0 << "62px" << 62.0;
        QTest::newRow("millimetres at 300") << "mm" << false << 118.11 << "10.0mm" << 118.11;
        QTest::newRow("inches at 300") << "inch" << false << 450.0 << "1.500inch" << 450.0;
    }

    void guideTexts()
    {
        QFETCH(QString, unit);
        QFETCH(bool, shift);
        QFETCH(double, position);
        QFETCH(QString, text);
        QFETCH(double, after);
        newCanvas(1000, 500, 300);
        CVDAppSetting::GetInstance()->setRulerUnit(unit);
        RulerStage stage(view());
        GetFramework()->setViewZoom(1.5f, false, false);
        double pos = position;
        QString written;
        if (shift)
            QTest::keyPress(&stage.view, Qt::Key_Shift, Qt::ShiftModifier);
        // Asks the platform for the keys held right now, which a simulated key press does not
        // change everywhere. Where it does not, the key is released and the unit reset first,
        // because QSKIP leaves the function at once.
        const bool held = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        if (shift && !held) {
            QTest::keyRelease(&stage.view, Qt::Key_Shift);
            CVDAppSetting::GetInstance()->setRulerUnit(QStringLiteral("px"));
            QSKIP("this platform does not report held keys");
        }
        window()->GetGuidePositionText(0, &pos, &written);
        if (shift)
            QTest::keyRelease(&stage.view, Qt::Key_Shift);
        // The window answers through the item of its main view, which is not this one.
        stage.panel->getGuidePositionText(0, &pos, &written);
        QCOMPARE(written, text);
        QCOMPARE(pos, after);
        CVDAppSetting::GetInstance()->setRulerUnit(QStringLiteral("px"));
    }

    void rulerUnitsAndBadResolutions()
    {
        // A resolution of 0 or below counts as 300, and a positive one below 30 is raised to 30,
        // as the 10 shows. A millimetre at 300 is 300 / 25.4, about 11.8 pixels, and a unit
        // without a size of its own counts as one pixel.
        QCOMPARE(CDrawPanel::pixelsPerUnit(QStringLiteral("mm"), 0), 300 / 25.4);
        QCOMPARE(CDrawPanel::pixelsPerUnit(QStringLiteral("inch"), -5), 300.0);
        QCOMPARE(CDrawPanel::pixelsPerUnit(QStringLiteral("inch"), 10), 30.0);
        QCOMPARE(CDrawPanel::pixelsPerUnit(QStringLiteral("furlong"), 300), 1.0);
        // An unknown unit draws as pixels.
        CVDAppSetting::GetInstance()->setRulerUnit(QStringLiteral("furlong"));
        CDrawPanel panel;
        QVERIFY(panel.unitText().isEmpty());
        CVDAppSetting::GetInstance()->setRulerUnit(QStringLiteral("px"));
    }

    // ---- The widget page bar --------------------------------------------------------------

    void pagePreviewRows()
    {
        int width = 0;
        float height = 0;
        double scale = 0;
        // With two as the second argument the box is a fixed 214 x 150, and the scale is the
        // smaller of the two fits: 214 / 300 is about 0.71, while 150 / 100 is 1.5. With one the
        // box takes the page's shape: 100 x 200 gives 107 x 214.
        CMultiPageNavigationBar::previewGeometry(QSizeF(300, 100), 2, width, height, scale);
        QCOMPARE(width, 214);
        QCOMPARE(height, 150.0f);
        // The whole page shows: the width decides for a wide page.
        QCOMPARE(scale, 214.0 / 300);
        CMultiPageNavigationBar::previewGeometry(QSizeF(100, 200), 1, width, height, scale);
        QCOMPARE(width, 107);
        QCOMPARE(height, 214.0f);

        newCanvas(300, 100);
        CMultiPageNavigationBar bar(2, 24, false, MainWindowPanelHost::of(window()), window());
        float listHeight = 0;
        float rowHeight = 0;
        bar.addPageItem(page(), QSizeF(300, 100), 0, listHeight, rowHeight);
        bar.show();
        auto *row = qobject_cast<ListBuddy *>(bar.pageList()->itemWidget(bar.pageList()->item(0)));
        QVERIFY(row);
        QCOMPARE(row->rowHeight(), 160);
        QCOMPARE(row->preview()->size(), QSize(214, 150));
        // The whole page, at the width's scale.
        QCOMPARE(row->preview()->picture().size(), QSize(214, 71));
        QCOMPARE(row->preview()->pageGuid(), page()->getPageGuid());
        QCOMPARE(rowHeight, 162.0f);
        QCOMPARE(bar.pageList()->item(0)->sizeHint(), QSize(256, 160));
    }

    // A change draws again what it touches of a row's picture, which is then the picture
    // drawn whole: a layer in a mode that mixes with what lies below, and a shadow drawn far
    // from its layer, whose change the scene reports by the layer's box alone.
    void barRowFollowsAChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a layer in a mode moved") << "move";
        QTest::newRow("a far shadow switched off") << "shadow off";
        QTest::newRow("a far shadow's layer moved") << "shadow move";
        // The page's own colour: tried, then confirmed as a step.
        QTest::newRow("the page's colour tried") << "page colour preview";
        QTest::newRow("the page's colour confirmed") << "page colour confirm";
    }

    void barRowFollowsAChange()
    {
        QFETCH(QString, change);
        // The ramp lies below the changed layer so that a mode has something varied to mix with.
        // The rows for the page's colour delete it again, as it covers the whole page.
        CVDRootObject *ramp = newCanvasOverARamp();
        QVERIFY(ramp);
        // The page's colour shows where no layer covers it.
        if (change.startsWith("page colour"))
            page()->deleteObject(ramp, false);
        QImage swatch(40, 40, QImage::Format_ARGB32);
        swatch.fill(QColor(40, 180, 220));
        CVDRootObject *layer = GetFramework()->createObjectFromImage(ObjectType::Image, swatch, -1, true, page());
        QVERIFY(layer);
        page()->addObject(layer, QPointF(30, 30), false, false);
        // The distance of 120 throws the shadow well clear of the 40 x 40 layer. Redrawing just
        // the layer's box would leave the old shadow standing in the row's picture.
        const QVariantMap farShadow{{"dropshadow_enable", true},        {"dropshadow_distance", 120},
                                    {"dropshadow_size", 3},             {"dropshadow_fillcolor", "#2040c0"},
                                    {"dropshadow_opacity", 90},         {"dropshadow_angle", 135},
                                    {"dropshadow_globallight", false}};
        if (change == "move")
            layer->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        else
            layer->setOtherParams(farShadow, false);
        CMultiPageNavigationBar bar(2, 24, false, MainWindowPanelHost::of(window()), window());
        float listHeight = 0;
        float rowHeight = 0;
        bar.addPageItem(page(), QSizeF(300, 200), 0, listHeight, rowHeight);
        bar.show();
        auto *row = qobject_cast<ListBuddy *>(bar.pageList()->itemWidget(bar.pageList()->item(0)));
        QVERIFY(row);
        // The page's building and the list's layout reported and done with.
        QCoreApplication::processEvents();
        const QImage before = row->preview()->picture();
        QVERIFY(!before.isNull());
        if (change == "shadow off") {
            QVariantMap off = farShadow;
            off.insert(QStringLiteral("dropshadow_enable"), false);
            layer->setOtherParams(off, false);
        } else if (change.startsWith("page colour")) {
            page()->setSelection({});
            // The action is what follows "page colour " in the row's name, so it is "preview" or
            // "confirm". The selection is emptied first, so that the fill goes to the page and not
            // to an object.
            window()->setFillProperty(true, CPageBgProp::FillColor,
                                      {{"color", "#2060c0"}, {"action", change.mid(QStringLiteral("page colour ").size())}});
        } else {
            // The target is fractional, so the layer's edges fall between pixels. The area drawn
            // again has to take in the partly covered pixels at its rim, or a thin line of the old
            // picture would stay.
            layer->setPos(QPointF(137.3, 41.6), false);
        }
        QTRY_VERIFY(row->preview()->picture() != before);
        const QImage part = row->preview()->picture().convertToFormat(QImage::Format_ARGB32);
        // Draws the page from scratch at the same size for the comparison. Both pictures are
        // brought to one format first, so that the pixel values compare directly.
        const QImage whole = page()->renderPageImage(part.size(), true).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(whole.size(), part.size());
        int worst = 0;
        QPoint at;
        // Keeps the largest difference of any channel and the place where it occurs. It has to be
        // 0: the partly redrawn picture may not differ from the full one by even one step, and the
        // place helps to find the edge that was missed.
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const QRgb a = part.pixel(x, y), b = whole.pixel(x, y);
                const int d = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                                   qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
                if (d > worst) {
                    worst = d;
                    at = QPoint(x, y);
                }
            }
        QVERIFY2(worst == 0, qPrintable(QStringLiteral("%1 at %2,%3").arg(worst).arg(at.x()).arg(at.y())));
        // What the row shows is that picture, where the list puts it.
        const QImage shown = row->preview()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The row's widget may be larger than its picture, and the picture sits in the middle.
        // Half the difference in size is therefore the picture's corner inside the grabbed image.
        const QPoint corner((shown.width() - part.width()) / 2, (shown.height() - part.height()) / 2);
        QCOMPARE(shown.pixel(corner + QPoint(part.width() / 2, part.height() / 2)),
                 part.pixel(part.width() / 2, part.height() / 2));
    }

    // The index counts from 0 and the label from 1, so index 1 of five pages reads 2/5. The markup
    // is compared letter by letter, spaces in the closing tags included. In a locked bar the first
    // three slots are disabled while slots 4 to 8 stay usable.
    void pageLabelAndLockedSlots()
    {
        QCOMPARE(CMultiPageNavigationBar::pageLabelText(1, 5),
                 QStringLiteral("<font color=#2878FF pixelsize = 14>2</ font><font color = #A0A0A0 pixelsize = "
                                "14>/5< / font>"));
        newCanvas(400, 300);
        CMultiPageNavigationBar locked(1, 24, true, MainWindowPanelHost::of(window()), window());
        for (int slot : {0, 1, 2})
            QVERIFY(!locked.slotButton(slot)->isEnabled());
        for (int slot : {4, 5, 6, 7, 8})
            QVERIFY(locked.slotButton(slot)->isEnabled());
    }

    // Every picture of a page is the page's export scaled: the page bar's rows and the page
    // list's thumbnails show modes mixed as the export mixes them, and none of the canvas's
    // handles, frames or marching ants.
    void pagePicturesAreTheExportScaled_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::newRow("page bar row") << "bar";
        QTest::newRow("page list thumbnail") << "thumbnail";
        QTest::newRow("page thumbnail") << "page";
    }

    void pagePicturesAreTheExportScaled()
    {
        QFETCH(QString, picture);
        QVERIFY(newCanvasOverARamp());
        const QStringList modes{"Hue", "Color", "Luminosity", "LinearLight", "Exclusion"};
        // Five swatches of 50 x 150 stand side by side, 57 apart from x = 10, so the last ends at
        // 288 on the 300 wide page. Each has its own hue and its own mode over the ramp, so a mode
        // drawn as plain paint shows as a clear difference.
        for (int i = 0; i < modes.size(); ++i) {
            QImage swatch(50, 150, QImage::Format_ARGB32);
            swatch.fill(QColor::fromHsv(i * 70, 220, 230));
            CVDRootObject *layer = GetFramework()->createObjectFromImage(ObjectType::Image, swatch, -1, true, page());
            QVERIFY(layer);
            page()->addObject(layer, QPointF(10 + i * 57, 25), false, false);
            layer->setOtherParams(QStringLiteral("org_blendmode"), modes.at(i));
        }
        // A selected object's handles, and a region's marching ants.
        page()->setSelection({page()->getObjects().last()});
        CSelectionObject *region = CSelectionObject::forPage(page());
        QVERIFY(region);
        region->pressAt(QPointF(40, 40));
        region->moveTo(QPointF(200, 150));
        region->releaseAt(QPointF(200, 150));
        QVERIFY(!region->regionInfo().isEmpty());
        view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(view()));

        QImage shown;
        if (picture == "bar") {
            CMultiPageNavigationBar *bar = shownPageBar();
            QVERIFY(bar);
            auto *row = qobject_cast<ListBuddy *>(bar->pageList()->itemWidget(bar->pageList()->item(0)));
            QVERIFY(row);
            const QImage grabbed = row->preview()->grab().toImage();
            const QSize size = row->preview()->picture().size();
            // Cuts the picture out of the middle of the grabbed widget, so that margins around it
            // do not enter the comparison.
            shown = grabbed.copy(QRect(QPoint((grabbed.width() - size.width()) / 2, (grabbed.height() - size.height()) / 2), size));
            bar->slot_ShowHide();
            window()->setPageBarShown(false);
        } else if (picture == "thumbnail") {
            CPageThumbnailView thumb;
            thumb.setSize(QSizeF(150, 100));
            thumb.setPageno(0);
            thumb.setPageGuid(page()->getPageGuid());
            // The image is cleared to transparent because a new QImage holds undefined memory. The
            // thumbnail item is then painted by hand, without a Qt Quick window around it.
            shown = QImage(150, 100, QImage::Format_ARGB32_Premultiplied);
            shown.fill(Qt::transparent);
            QPainter painter(&shown);
            thumb.paint(&painter);
        } else {
            shown = page()->getThumbnail(QSize(150, 100), true);
        }
        QVERIFY(!shown.isNull());
        shown = shown.convertToFormat(QImage::Format_ARGB32);
        // The reference is the full-size export scaled down with smoothing to the size of the
        // picture under test. The shapes need not agree to the pixel, so the aspect ratio is
        // ignored.
        const QImage exported = page()->renderPageImage(true, true)
                                    .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_ARGB32);
        // Scaled pictures differ by their filters at edges; a whole layer's colour does not.
        int worst = 0;
        QPoint at;
        // Leaves out a rim of two pixels, where the scaling filters differ most. Inside it a
        // channel may be off by 40 at most, and the place of the worst pixel goes into the
        // message.
        for (int y = 2; y < shown.height() - 2; ++y)
            for (int x = 2; x < shown.width() - 2; ++x) {
                const QRgb a = shown.pixel(x, y), b = exported.pixel(x, y);
                const int d = qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
                if (d > worst) {
                    worst = d;
                    at = QPoint(x, y);
                }
            }
        QVERIFY2(worst <= 40, qPrintable(QStringLiteral("%1 at %2,%3: %4 shown, %5 exported")
                                             .arg(worst)
                                             .arg(at.x())
                                             .arg(at.y())
                                             .arg(QColor(shown.pixel(at)).name(), QColor(exported.pixel(at)).name())));
        // Most of the picture is near enough to be the same picture.
        int off = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = exported.pixel(x, y);
                // Counts a pixel as off when its three channel differences together exceed 24. The
                // check below allows fewer than one in fifty: of the 15000 pixels of a 150 x 100
                // picture at most 299 may be off.
                off += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) > 24;
            }
        QVERIFY2(off * 50 < shown.width() * shown.height(), qPrintable(QString::number(off)));
        // Ends the region selection, so that the next row or case does not start with one still
        // active.
        window()->closeSelection();
    }

    // The page lists always draw the document in front, each page in its own box: after a
    // tab switch and after a close, every row of the page panel's list is a page of that
    // document at its place with its ratio, its thumbnail paints that page, and a thumbnail
    // still holding a page of the document behind paints nothing; the page bar's rows too.
    void pageListsDrawTheDocumentInFront_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("front"); // 0 the wide red document, 1 the tall blue one
        QTest::newRow("switch to the tab behind") << "switch" << 0;
        QTest::newRow("switch there and back") << "switch back" << 1;
        QTest::newRow("close the tab in front") << "close" << 0;
        QTest::newRow("close the tab behind") << "close behind" << 1;
    }

    // Opens a wide red document with two pages and a tall blue one with a single page. Colour,
    // shape and page count all differ, so a list that still shows the other document fails on at
    // least one of them.
    void pageListsDrawTheDocumentInFront()
    {
        QFETCH(QString, operation);
        QFETCH(int, front);
        closeAllDocuments();
        const auto open = [this](int width, int height, const char *colour) {
            window()->setDocInfo({{"docWidth", width}, {"docHeight", height}, {"docRatio", 72}, {"docBgColor", colour}});
            window()->doNewDocument(QString(), 0, 45, ViewWidth, ViewHeight);
            view()->setGeometry(0, 0, ViewWidth, ViewHeight);
            return GetFramework()->getCurrentDocument();
        };
        IDocument *wide = open(300, 200, "#d02020");
        window()->insertPage(-1);
        IDocument *tall = open(200, 300, "#2020d0");
        QVERIFY(wide && tall && wide != tall);
        CMultiPageNavigationBar *bar = shownPageBar();
        QVERIFY(bar);
        // Taken now because one of the rows closes this document, after which its pages can no
        // longer be asked.
        const QString behindGuid = wide->getPage(0)->getPageGuid();

        // Two documents mean two views, but which of them comes first is not assumed. The view
        // that shows the wide document is looked up, and the other index is the tall one's.
        const int wideIndex = window()->d->m_viewList.indexOf(window()->d->m_viewList.first()->getDocument() == wide
                                                                   ? window()->d->m_viewList.first()
                                                                   : window()->d->m_viewList.last());
        const int tallIndex = wideIndex == 0 ? 1 : 0;
        if (operation == "switch") {
            window()->switchDocument(wideIndex);
        } else if (operation == "switch back") {
            window()->switchDocument(wideIndex);
            window()->switchDocument(tallIndex);
        } else if (operation == "close") {
            tall->setModified(false);
            QVERIFY(window()->closeDocument(tallIndex, false));
        } else if (operation == "close behind") {
            wide->setModified(false);
            QVERIFY(window()->closeDocument(wideIndex, false));
        }
        IDocument *inFront = front == 0 ? wide : tall;
        QCOMPARE(GetFramework()->getCurrentDocument(), inFront);
        const QColor colour = front == 0 ? QColor("#d02020") : QColor("#2020d0");
        // Filled when the wide document ends up behind, switched away or closed. The stale
        // thumbnail check below needs a page that does not belong to the document in front; with
        // the wide document in front it is left out.
        const QString otherGuid = front == 0 ? QString() : behindGuid;

        QCOMPARE(pageList()->length(), inFront->getPageCount());
        for (int row = 0; row < pageList()->length(); ++row) {
            IVdPage *p = inFront->getPage(row);
            QCOMPARE(pageList()->get(row, "page_guid").toString(), p->getPageGuid());
            const QSizeF size = p->getPageSize();
            QCOMPARE(pageList()->get(row, "aspect_ratio").toDouble(), size.width() / size.height());
            // The row's thumbnail as the list's delegate sizes it.
            const double ratio = pageList()->get(row, "aspect_ratio").toDouble();
            CPageThumbnailView thumb;
            // At a width of 120 the wide page gives a height of 80 and the tall one 180. The size
            // has to come from the row's own ratio, since an old ratio would give the page a box
            // of the wrong shape.
            thumb.setSize(QSizeF(120, std::ceil(120 / ratio)));
            thumb.setPageno(pageList()->get(row, "page_no").toInt());
            thumb.setPageGuid(pageList()->get(row, "page_guid").toString());
            QImage painted(thumb.size().toSize(), QImage::Format_ARGB32_Premultiplied);
            painted.fill(Qt::transparent);
            {
                QPainter painter(&painted);
                thumb.paint(&painter);
            }
            QCOMPARE(painted.pixelColor(60, painted.height() / 2), colour);
            // The second sample lies ten pixels above the lower edge. A page drawn with the other
            // document's proportions would pass at one point and leave this one empty.
            QCOMPARE(painted.pixelColor(60, painted.height() - 10), colour);

            auto *buddy = qobject_cast<ListBuddy *>(bar->pageList()->itemWidget(bar->pageList()->item(row)));
            QVERIFY(buddy);
            QCOMPARE(buddy->preview()->pageGuid(), p->getPageGuid());
            const QImage barPicture = buddy->preview()->picture();
            QVERIFY(!barPicture.isNull());
            QCOMPARE(barPicture.pixelColor(barPicture.rect().center()), colour);
            // In the page's own proportions.
            QVERIFY(qAbs(barPicture.width() * size.height() - barPicture.height() * size.width()) <= size.width());
        }
        QCOMPARE(bar->pageList()->count(), inFront->getPageCount());
        // A delegate still holding the page of the document behind.
        if (!otherGuid.isEmpty()) {
            // Holds the identifier of a page that is not in the document in front. It must paint
            // nothing, so the image stays as transparent as it was filled, and no picture of the
            // other document appears in the list.
            CPageThumbnailView stale;
            stale.setSize(QSizeF(120, 80));
            stale.setPageGuid(otherGuid);
            QImage painted(120, 80, QImage::Format_ARGB32_Premultiplied);
            painted.fill(Qt::transparent);
            {
                QPainter painter(&painted);
                stale.paint(&painter);
            }
            QCOMPARE(painted.pixelColor(60, 40).alpha(), 0);
        }
        bar->slot_ShowHide();
        window()->setPageBarShown(false);
    }

    // The window's page bar, shown with its list open.
    CMultiPageNavigationBar *shownPageBar()
    {
        // The page name is set first, as the bar belongs to the editing page. slot_ShowHide()
        // toggles the list, so it is called when the list is closed and left out otherwise. The
        // result can be null, which the callers check with QVERIFY.
        window()->setCurrentPage(QStringLiteral("VdImageCombine"));
        window()->setPageBarShown(true);
        CMultiPageNavigationBar *bar = window()->pageBar();
        if (bar && !bar->isListShown())
            bar->slot_ShowHide();
        return bar;
    }

    // A layered file opened over another document shows in the page list and the page bar,
    // as a document made here does.
    void pageBarShowsAnOpenedLayeredFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("layered.psd"));
        QImage orange(160, 100, QImage::Format_ARGB32);
        orange.fill(QColor(230, 120, 30));
        {
            // Writes a small file with one layer and a composite picture of the same orange. The
            // saver goes out of scope before the file is opened again.
            CPePsdSaver saver;
            QVERIFY(saver.newPsd(orange.width(), orange.height(), 4, 8, psd_color_mode_rgb));
            saver.addImageLayer(QStringLiteral("orange"), QPoint(0, 0), orange, false);
            saver.addCompositeLayer(orange);
            saver.setCompositeData();
            QCOMPARE(saver.save(path), 0);
        }
        newCanvas(300, 200);
        // Makes the window believe it is on the home page while a document is already open, which
        // is the situation of opening a file from there. Loading ends through the event loop, so
        // the page's objects are waited for.
        window()->d->m_pageIndex = 0;
        window()->openDocument(path, false, true, true, 0, QString());
        QTRY_VERIFY(page() && !page()->getAllObjects().isEmpty());
        // The page list's row names this document's page.
        QCOMPARE(pageList()->length(), 1);
        QCOMPARE(pageList()->get(0, "page_guid").toString(), page()->getPageGuid());
        CMultiPageNavigationBar *bar = shownPageBar();
        QVERIFY(bar);
        QTRY_VERIFY(bar->pageList()->count() > 0);
        auto *row = qobject_cast<ListBuddy *>(bar->pageList()->itemWidget(bar->pageList()->item(0)));
        QVERIFY(row);
        QCOMPARE(row->preview()->pageGuid(), page()->getPageGuid());
        const QImage shown = row->preview()->picture();
        QVERIFY(!shown.isNull());
        // The page is one even colour, so the centre of the row's picture must match it exactly,
        // without any allowance for scaling.
        QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(230, 120, 30));
    }

    void dropsLandOnRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("offset"); // -1 upper half, 1 lower half, 0 middle line, 2 below the last
        QTest::addColumn<int>("slot");
        // A slot is the gap a page is dropped into. The upper half of row 1 means the gap before
        // it, 1; the lower half and the exact middle mean the gap after it, 2. Below the last of
        // three rows the slot is 3, the end of the list.
        QTest::newRow("upper half") << 1 << -1 << 1;
        QTest::newRow("lower half") << 1 << 1 << 2;
        QTest::newRow("middle line") << 1 << 0 << 2;
        QTest::newRow("below the last") << 2 << 2 << 3;
    }

    void dropsLandOnRows()
    {
        QFETCH(int, row);
        QFETCH(int, offset);
        QFETCH(int, slot);
        newCanvas(400, 300);
        window()->insertPage(-1);
        window()->insertPage(-1);
        CMultiPageNavigationBar bar(1, 24, false, MainWindowPanelHost::of(window()), window());
        bar.slot_ShowHide();
        MultiPageListWidget *list = bar.pageList();
        QCOMPARE(list->count(), 3);
        // The test points are derived from the row's real rectangle, not from fixed pixels, so
        // they hold for any row height. The last case lies 40 pixels below the bottom of the row.
        const QRect rect = list->visualItemRect(list->item(row));
        const int middle = rect.top() + rect.height() / 2;
        const int y = offset == 0 ? middle
            : offset < 0         ? rect.top() + 2
            : offset == 1        ? rect.bottom() - 1
                                 : rect.bottom() + 40;
        QCOMPARE(list->dropSlot(QPoint(10, y)), slot);
    }

    void closeButtonsFollowThePageCount()
    {
        newCanvas(400, 300);
        window()->insertPage(-1);
        CMultiPageNavigationBar &bar = *shownPageBar();
        QCOMPARE(bar.pageList()->count(), 2);
        // Looks the button up anew at each call. Deleting or adding a page can rebuild the rows,
        // and a button kept from before could then be gone.
        const auto closeOf = [&](int row) {
            return qobject_cast<ListBuddy *>(bar.pageList()->itemWidget(bar.pageList()->item(row)))->closeButton();
        };
        // deletePageItem() counts from 1, so 2 is the second page. When one page is left its close
        // button is hidden, and calling the slot for it directly must not delete the page either.
        bar.deletePageItem(2);
        QCOMPARE(GetFramework()->getCurrentDocument()->getPageCount(), 1);
        QCOMPARE(bar.pageList()->count(), 1);
        QVERIFY(closeOf(0)->isHidden());
        // One page left: its close button does nothing.
        bar.deletePageItem(1);
        QCOMPARE(GetFramework()->getCurrentDocument()->getPageCount(), 1);
        bar.slot_NewPage();
        QCOMPARE(GetFramework()->getCurrentDocument()->getPageCount(), 2);
        QVERIFY(!closeOf(0)->isHidden());
        QVERIFY(!closeOf(1)->isHidden());
        QCOMPARE(bar.pageLabel()->text(), CMultiPageNavigationBar::pageLabelText(
                                              GetFramework()->getCurrentDocument()->getCurrentPageIndex(), 2));

        // The document goes: the label stays, the rows go, nothing dangles.
        const QString label = bar.pageLabel()->text();
        // The bar belongs to the window and stays when its document is closed. Rebuilding and
        // stepping to the last page must then both work without a document.
        closeAllDocuments();
        bar.rebuildPageList();
        bar.slot_LastPage();
        QCOMPARE(bar.pageList()->count(), 0);
        QCOMPARE(bar.pageLabel()->text(), label);
        bar.slot_ShowHide();
        window()->setPageBarShown(false);
    }

    void pageBarToggleIsKept()
    {
        newCanvas(400, 300);
        window()->setCurrentPage(QStringLiteral("VdImageCombine"));
        // Starts from a known hidden state before the spy is made. Setting the same value a second
        // time must send no further signal, so the count stays 1, and the choice has to reach the
        // stored settings as well.
        window()->setPageBarShown(false);
        QSignalSpy changed(window(), &CVDMainWindow::pageBarShownChanged);
        window()->setPageBarShown(true);
        QCOMPARE(changed.size(), 1);
        QVERIFY(window()->pageBar());
        QVERIFY(!window()->pageBar()->isHidden());
        QVERIFY(CVDAppSetting::GetInstance()->isPageBarShown());
        window()->setPageBarShown(true);
        QCOMPARE(changed.size(), 1);
        window()->setPageBarShown(false);
        QVERIFY(window()->pageBar()->isHidden());
    }

    // ---- Canvas rotation ------------------------------------------------------------------

    void turningSwapsThePageSidesAndUndoRestoresThem()
    {
        // A quarter turn swaps the sides, 1000 x 600 to 600 x 1000. The new size is announced by
        // the turn and again by the undo, so whoever shows the page size follows both.
        newCanvas(1000, 600);
        QSignalSpy size(window(), &CVDMainWindow::updateCurPageSize);
        window()->rotateCanvas(false, false, 90);
        QCOMPARE(page()->getPageSize(), QSizeF(600, 1000));
        QCOMPARE(size.size(), 1);
        QCOMPARE(size.first(), (QVariantList{600, 1000}));
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(page()->getPageSize(), QSizeF(1000, 600));
        QCOMPARE(size.last(), (QVariantList{1000, 600}));
    }

    void objectsTurnAboutThePageCentreRule_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<int>("angle");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<int>("turned");
        // A 100 × 50 object centred on (50, 25) of a 1000 × 600 page.
        QTest::newRow("upright by 90") << 0.0 << 90 << QPointF(575, 50) << 90;
        QTest::newRow("upright by 270") << 0.0 << 270 << QPointF(25, 950) << 270;
        QTest::newRow("30 by 90") << 30.0 << 90 << QPointF(575, 50) << 120;
        QTest::newRow("30 by 270") << 30.0 << 270 << QPointF(25, 950) << 300;
    }

    void objectsTurnAboutThePageCentreRule()
    {
        QFETCH(double, rotation);
        QFETCH(int, angle);
        QFETCH(QPointF, centre);
        QFETCH(int, turned);
        newCanvas(1000, 600);
        CVDRootObject *object = box(0, 0, 100, 50);
        object->setRotateByCenter(rotation);
        // The upright rectangle around the turned object is compared, not its stored position,
        // because its centre and sides can be predicted for any starting angle.
        const QRectF before = object->getRotateObjPos();
        window()->rotateCanvas(false, false, angle);
        const QRectF after = object->getRotateObjPos();
        QCOMPARE(after.center(), centre);
        QCOMPARE(int(object->getRotate()), turned);
        // The footprint turns with the page: its sides swap.
        QVERIFY(qAbs(after.width() - before.height()) < 0.01);
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(object->getRotateObjPos().center(), QPointF(50, 25));
        // Undo may bring the angle back as a full turn more, so it is compared modulo 360.
        QCOMPARE(qRound(object->getRotate()) % 360, qRound(rotation));
    }

    // Mirroring keeps the box's distance to the opposite edge: 1000 - 100 - 200 = 700. Flipping
    // does the same downwards: 600 - 50 - 100 = 450. The page keeps its size, and a group's own
    // position is not reflected. Each call is one step, hence two undos.
    void mirrorAndFlipReflectAndGroupsStay()
    {
        newCanvas(1000, 600);
        CVDRootObject *object = box(100, 50, 200, 100);
        CVDRootObject *group = page()->createGroup(QStringLiteral("g"));
        const QPointF groupPos = group ? group->getPos() : QPointF();
        window()->rotateCanvas(true, false, 0);
        QCOMPARE(object->getPos(), QPointF(700, 50));
        QVERIFY(object->isMirror());
        window()->rotateCanvas(false, true, 0);
        QCOMPARE(object->getPos(), QPointF(700, 450));
        QVERIFY(object->isFlip());
        QCOMPARE(page()->getPageSize(), QSizeF(1000, 600));
        if (group)
            QCOMPARE(group->getPos(), groupPos);
        CUndoRedo::GetInstance()->undo();
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(object->getPos(), QPointF(100, 50));
        QVERIFY(!object->isMirror());
        QVERIFY(!object->isFlip());
    }

    void newCanvasMarkAndBackgroundPicture()
    {
        IDocument *document = newCanvas(400, 300);
        document->setModified(true);
        // With false the document's modified mark is left as it is; with true it is taken off.
        window()->setCreateCanvas(false);
        QVERIFY(document->isModified());
        window()->setCreateCanvas(true);
        QVERIFY(!document->isModified());

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bg.png"));
        QImage picture(20, 10, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path));
        // Stands in for the file dialog and picks the picture at once. It captures a local by
        // reference, so it is removed right after use, before that local goes out of scope.
        FileDialogs::setAnswerer([&](const FileDialogs::Request &) { return FileDialogs::Answer{{path}, {}}; });
        // Copied by value, because a pointer would follow the page and show the new background.
        // The copies before and after are what undo and redo are measured against.
        const CPageBgProp before = *page()->getBackground();
        CUndoRedo *undo = CUndoRedo::GetInstance();
        const int steps = undo->count();
        window()->setBackground();
        FileDialogs::setAnswerer({});
        QCOMPARE(page()->getBackground()->picturePath(), path);
        QCOMPARE(page()->getBackground()->fillType(), int(CPageBgProp::FillPicture));
        const CPageBgProp after = *page()->getBackground();

        // One step of History: undo puts the old background back, redo the picture.
        QCOMPARE(undo->count(), steps + 1);
        undo->undo();
        QVERIFY(*page()->getBackground() == before);
        undo->redo();
        QVERIFY(*page()->getBackground() == after);

        // Saved and opened again, the page keeps its picture.
        const QString saved = folder.filePath(QStringLiteral("background.pvd"));
        // A result above 0 counts as success. The saved file opens as another document, so the
        // wait ends when the current document is no longer the one saved.
        QVERIFY(document->saveToFile(saved, 0, 90, false, false) > 0);
        window()->openDocument(saved, false, true, true, 0, QString());
        QTRY_VERIFY(window()->framework()->getCurrentDocument() != document);
        QCOMPARE(page()->getBackground()->fillType(), int(CPageBgProp::FillPicture));
        QCOMPARE(page()->getBackground()->picture().toImage().size(), picture.size());

        // A picture over the pixel budget is refused before it is decoded; the page keeps its background.
        const QString huge = folder.filePath(QStringLiteral("huge.png"));
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A header that declares 30000 x 30000, or 900 million pixels, is enough to be refused.
        // The expected warning is registered before the call; if it did not come, Qt Test would
        // fail the case.
        file.write(PictureFixtures::pngDeclaring(30000, 30000));
        file.close();
        FileDialogs::setAnswerer([&](const FileDialogs::Request &) { return FileDialogs::Answer{{huge}, {}}; });
        QTest::ignoreMessage(QtWarningMsg, qPrintable(ImageLimits::refusal(huge, 30000, 30000)));
        window()->setBackground();
        FileDialogs::setAnswerer({});
        QCOMPARE(page()->getBackground()->picturePath(), path);
    }

    // ---- The page in focus ----------------------------------------------------------------

    CPadController *pad() const { return CVDAppInstance::GetInstance()->getPadController(); }

    // A page counts as empty when it holds nothing, just a region mask, or just the default
    // object. The plain box at the end makes it count as used.
    void emptyPages()
    {
        newCanvas(400, 300);
        for (CVDRootObject *object : page()->getObjects())
            page()->deleteObject(object, false);
        QVERIFY(pad()->isEmptyCurrentFocusEditingPage());
        auto *mask = new CBaseObject(ObjectType::Region, false);
        mask->setSubType(ObjectType::Region);
        page()->addObject(mask, QPointF(0, 0), false, false);
        QCOMPARE(mask->GetSubType(), int(ObjectType::Region));
        QVERIFY(pad()->isEmptyCurrentFocusEditingPage());
        page()->deleteObject(mask, false);
        pad()->initPageDefaultObj(false);
        QCOMPARE(page()->getObjects().size(), 1);
        QVERIFY(pad()->isEmptyCurrentFocusEditingPage());
        box(10, 10, 20, 20);
        QVERIFY(!pad()->isEmptyCurrentFocusEditingPage());
    }

    void clearingKeepsLockedObjectsInOneUndoStep_data()
    {
        QTest::addColumn<bool>("locked");
        // Without a locked object clearing would leave the page with no layer at all, so an empty
        // default one is put in. Either way exactly one object is left.
        QTest::newRow("a locked picture stays") << true;
        QTest::newRow("a default layer takes the place") << false;
    }

    void clearingKeepsLockedObjectsInOneUndoStep()
    {
        QFETCH(bool, locked);
        newCanvas(400, 300);
        for (CVDRootObject *object : page()->getObjects())
            page()->deleteObject(object, false);
        CVDRootObject *kept = box(10, 10, 50, 50);
        kept->setLocked(locked, false, false);
        CVDRootObject *other = box(100, 100, 20, 20);
        QSignalSpy cleared(pad(), &CPadController::notifyClearCanvasComplete);
        pad()->clearCurrentFocusEditingPage();
        QCOMPARE(cleared.size(), 1);
        const QList<CVDRootObject *> left = page()->getObjects();
        QCOMPARE(left.size(), 1);
        if (locked)
            QCOMPARE(left.first(), kept);
        else
            QVERIFY(left.first()->isEmpty());
        QVERIFY(window()->isPainterBrushActive());
        // A single undo has to bring both boxes back in their old order, whether or not a default
        // layer was added in between. The whole clearing is therefore one step.
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(page()->getObjects(), (QList<CVDRootObject *>{kept, other}));
    }

    void backgroundSwitchAndItsUndo()
    {
        newCanvas(400, 300);
        QVERIFY(pad()->isCurrentFocusEditingPageVisible());
        pad()->setCurrentFocusEditingPageVisible(false, true);
        QVERIFY(!pad()->isCurrentFocusEditingPageVisible());
        CUndoRedo::GetInstance()->undo();
        QVERIFY(pad()->isCurrentFocusEditingPageVisible());
        // The colour text has the alpha value first, so eight f digits are an opaque white. It is
        // read after the undo, which must not have altered the colour.
        QCOMPARE(pad()->getCurrentFocusEditingPageBgColor(), QStringLiteral("#ffffffff"));
    }

    void pageValues()
    {
        newCanvas(400, 300);
        // One full turn is added to a negative angle or taken off one above 360: -90 becomes 270,
        // 400 becomes 40 and 800 becomes 440.
        pad()->setPageRotationAngle(-90);
        QCOMPARE(pad()->getPageRotationAngle(), 270.0f);
        pad()->setPageRotationAngle(400);
        QCOMPARE(pad()->getPageRotationAngle(), 40.0f);
        pad()->setPageRotationAngle(800);
        QCOMPARE(pad()->getPageRotationAngle(), 440.0f);
        QVERIFY(pad()->isPresentingCanvasEditingPage());

        const QSize screen = QGuiApplication::primaryScreen()->size();
        QCOMPARE(pad()->getScreenResolution(), QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));

        QSignalSpy shared(pad(), &CPadController::notifyShareAIPainting);
        // An empty path stands for the default picture from the skin folder. It has to arrive as a
        // plain local path to an existing file, without a file: prefix, while a given path is
        // passed on unchanged.
        pad()->shareAIPainting(QString());
        const QString expected = PlatformPaths::toLocalPath(CVDAppSetting::GetInstance()->getCommonSkinPath());
        QVERIFY(shared.first().first().toString().startsWith(expected));
        QVERIFY(shared.first().first().toString().endsWith(QStringLiteral("/image_ai_painting_default.png")));
        QVERIFY(!shared.first().first().toString().startsWith(QStringLiteral("file:")));
        QVERIFY(QFileInfo::exists(shared.first().first().toString()));
        pad()->shareAIPainting(QStringLiteral("/tmp/x.png"));
        QCOMPARE(shared.last().first().toString(), QStringLiteral("/tmp/x.png"));

        pad()->showPageTips(QStringLiteral("text=Hello"));
        QWidget *tips = window()->getQmlDialogMap().value(DialogPages::PageTips);
        QVERIFY(tips);
        // The tip sits at 16 % of the window's height, 128 for a height of 800, and is centred
        // across its width. Both places are cut to whole pixels.
        QCOMPARE(tips->y(), int(window()->height() * 0.16));
        QCOMPARE(tips->x(), int((window()->width() - tips->width()) * 0.5));
        window()->closeDialog(DialogPages::PageTips);
    }

    void withoutADocumentThePageValuesAreNeutral()
    {
        // Other cases have left documents open, so they are closed first. Each question then has a
        // neutral answer, and clearing has to return quietly, as there is no page to clear.
        closeAllDocuments();
        QCOMPARE(pad()->getCurrentFocusEditingPageBgColor(), QStringLiteral("transparent"));
        QVERIFY(!pad()->isCurrentFocusEditingPageVisible());
        QVERIFY(pad()->isEmptyCurrentFocusEditingPage());
        QCOMPARE(pad()->getPageRotationAngle(), 0.0f);
        pad()->clearCurrentFocusEditingPage();
    }

    // ---- Zoom -----------------------------------------------------------------------------

    void presetZoom()
    {
        newCanvas();
        QSignalSpy rate(window(), &CVDMainWindow::updateViewZoomRate);
        // Index 12 of the zoom table is the rate 5. The rate has to arrive in three places: the
        // announced label and number, the view's transform, where m11 is the horizontal scale, and
        // the engine call.
        window()->changeViewZoom(12);
        QCOMPARE(rate.last().at(0).toString(), QStringLiteral("500.0%"));
        QCOMPARE(rate.last().at(1).toFloat(), 5.0f);
        QCOMPARE(view()->transform().m11(), 5.0);
        QVERIFY(logged("IFramework.setViewZoom(5, false, true)"));
        window()->zoomNormal();
        QCOMPARE(rate.last().at(0).toString(), QStringLiteral("100.0%"));
        QCOMPARE(rate.last().at(1).toFloat(), 1.0f);
        // An unknown index applies nothing and still announces.
        CEngineCallLog::clear();
        window()->changeViewZoom(-5);
        QCOMPARE(rate.last().at(0).toString(), QString());
        QVERIFY(CEngineCallLog::lines().filter("setViewZoom").isEmpty());
    }

    // A rate between two presets goes to the nearer one, and a rate equal to a preset finds its
    // own index. Rates beyond the table end at its first index, 0, or its last, 18.
    void nearestIndex_data()
    {
        QTest::addColumn<float>("rate");
        QTest::addColumn<int>("index");
        QTest::newRow("0.3") << 0.3f << 5;
        QTest::newRow("1.6") << 1.6f << 10;
        QTest::newRow("exact 0.5") << 0.5f << 6;
        QTest::newRow("0.65") << 0.65f << 7;
        QTest::newRow("0.75") << 0.75f << 8;
        QTest::newRow("floor") << 0.01f << 0;
        QTest::newRow("top") << 500.0f << 18;
    }

    void nearestIndex()
    {
        QFETCH(float, rate);
        QFETCH(int, index);
        QCOMPARE(ViewZoomRules::nearestIndex(rate), index);
    }

    void fitRates()
    {
        newCanvas(1000, 500);
        QSignalSpy announced(window(), &CVDMainWindow::updateViewZoomRate);
        // Applies one of the fits and returns what was announced for it. The special indices are
        // -20 for the whole page, -19 for its width, -18 for its height, and -100 for the whole
        // page at 95 %.
        auto fit = [&](int idx) {
            window()->changeViewZoom(idx);
            return announced.last();
        };
        const QVariantList page = fit(-20);
        const QVariantList width = fit(-19);
        const QVariantList height = fit(-18);
        const QVariantList shrunk = fit(-100);
        QCOMPARE(page.at(0).toString(), QStringLiteral("IDS_ZOOM_PAGEFULL"));
        QCOMPARE(width.at(0).toString(), QStringLiteral("IDS_ZOOM_PAGEWIDE"));
        QCOMPARE(height.at(0).toString(), QStringLiteral("IDS_ZOOM_PAGEHEIGHT"));
        // The whole page fits when the tighter side does, so its rate is the smaller of the other
        // two. The shrunk fit carries a percentage as its label, while the three others carry the
        // key of a text.
        QCOMPARE(page.at(1).toFloat(), std::min(width.at(1).toFloat(), height.at(1).toFloat()));
        QCOMPARE(shrunk.at(1).toFloat(), page.at(1).toFloat() * 0.95f);
        QCOMPARE(shrunk.at(0).toString(), ViewZoomRules::percentLabel(shrunk.at(1).toFloat(), 1));
        // The whole page is in the view.
        const QRect shown = view()->mapFromScene(window()->GetCurrentPage()->getPageRect()).boundingRect();
        QVERIFY(shown.width() <= ViewWidth && shown.height() <= ViewHeight);
    }

    void freeZoom()
    {
        newCanvas();
        QSignalSpy rate(window(), &CVDMainWindow::updateViewZoomRate);
        window()->customViewZoom(0.5f, true);
        QCOMPARE(rate.last().at(0).toString(), QStringLiteral("50.00%"));
        QCOMPARE(view()->transform().m11(), 0.5);
        // Free rates are held between 0.01 and 200. The first call ends at the lower bound. The
        // 250 below is brought to 200, which the view already has, so nothing is announced again.
        window()->customViewZoom(0.0f, true);
        QCOMPARE(rate.last().at(1).toFloat(), 0.01f);
        window()->customViewZoom(200.0f, true);
        const int count = rate.size();
        window()->customViewZoom(250.0f, true);
        QCOMPARE(rate.size(), count);
    }

    // Each road labels its zoom in its own form, so one rate may read two ways: a preset or a
    // fit with one decimal, the touch layout's free rate with two, the desktop's free rate
    // (wheel, zoom tool click) with two less the trailing zeros.
    void zoomLabelByRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<float>("rate");
        QTest::addColumn<QString>("label");
        QTest::newRow("preset 100") << "preset" << 1.0f << "100.0%";
        QTest::newRow("preset 2.5") << "preset" << 0.025f << "2.5%";
        QTest::newRow("free 100") << "free" << 1.0f << "100.00%";
        QTest::newRow("free 135.69") << "free" << 1.3569f << "135.69%";
        QTest::newRow("free 0.01 floor") << "free" << 0.0f << "1.00%";
        QTest::newRow("desktop 100") << "desktop" << 1.0f << "100%";
        QTest::newRow("desktop 12.5") << "desktop" << 0.125f << "12.5%";
        QTest::newRow("desktop 111.11") << "desktop" << 1.0f / 0.9f << "111.11%";
        QTest::newRow("desktop 1000") << "desktop" << 10.0f << "1000%";
        QTest::newRow("desktop 30.1") << "desktop" << 0.301f << "30.1%";
    }

    void zoomLabelByRoad()
    {
        QFETCH(QString, road);
        QFETCH(float, rate);
        QFETCH(QString, label);
        newCanvas();
        // Begins at one fixed preset, so the announcement that is read belongs to the road under
        // test and does not depend on the fit a new document opens with.
        window()->changeViewZoom(9);
        QSignalSpy announced(window(), &CVDMainWindow::updateViewZoomRate);
        if (road == QLatin1String("preset")) {
            const int index = ViewZoomRules::nearestIndex(rate);
            // Makes sure the table holds exactly this rate. A row with a rate between presets
            // would otherwise be rounded to the nearest one and fail on its label, which says less
            // about the cause.
            QCOMPARE(ZoomTable::Rates[index], rate);
            window()->changeViewZoom(index);
        } else if (road == QLatin1String("free")) {
            window()->customViewZoom(rate, true);
        } else {
            window()->customViewZoomPC(rate, true, false, QPointF(300, 200));
        }
        QVERIFY(!announced.isEmpty());
        QCOMPARE(announced.last().at(0).toString(), label);
    }

    void zoomAroundAPointKeepsIt_data()
    {
        QTest::addColumn<float>("rate");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("2.5") << 2.5f << "250%" << true;
        QTest::newRow("1.25") << 1.25f << "125%" << true;
        // The scene is smaller than the view: the view centres it.
        QTest::newRow("0.375") << 0.375f << "37.5%" << false;
    }

    void zoomAroundAPointKeepsIt()
    {
        QFETCH(float, rate);
        QFETCH(QString, label);
        QFETCH(bool, keeps);
        newCanvas();
        window()->changeViewZoom(9);
        QSignalSpy announced(window(), &CVDMainWindow::updateViewZoomRate);
        const QPointF anchor(300, 200);
        // Remembers the scene point below the anchor, rounded to whole units. After the zoom the
        // same view position should still show that point.
        const QPoint before = view()->mapToScene(anchor.toPoint()).toPoint();
        window()->customViewZoomPC(rate, true, false, anchor);
        QCOMPARE(announced.last().at(0).toString(), label);
        QCOMPARE(view()->transform().m11(), double(rate));
        if (!keeps)
            return;
        const QPointF after = view()->mapToScene(anchor.toPoint());
        // One view pixel covers 1 / rate scene units, and the remembered point was rounded, which
        // the extra 1 allows for. At 2.5 the point may therefore be off by 1.4, at 1.25 by 1.8.
        QVERIFY2(qAbs(after.x() - before.x()) <= 1.0 / rate + 1 && qAbs(after.y() - before.y()) <= 1.0 / rate + 1,
                 qPrintable(QStringLiteral("%1,%2").arg(after.x()).arg(after.y())));
    }

    void loupeClickRates_data()
    {
        QTest::addColumn<float>("current");
        QTest::addColumn<bool>("in");
        QTest::addColumn<float>("expected");
        // A click in divides the rate by 0.9 and a click out multiplies by it: 0.95 gives 1.0556.
        // Results close to 1 snap to it: 0.91 in gives 1.011 and 1.1 out gives 0.99. 190 in would
        // be 211 and is held at 200.
        QTest::newRow("0.95 in") << 0.95f << true << 1.0556f;
        QTest::newRow("0.91 in snaps") << 0.91f << true << 1.0f;
        QTest::newRow("1.1 out snaps") << 1.1f << false << 1.0f;
        QTest::newRow("190 in clamps") << 190.0f << true << 200.0f;
    }

    void loupeClickRates()
    {
        QFETCH(float, current);
        QFETCH(bool, in);
        QFETCH(float, expected);
        QVERIFY(qAbs(ViewZoomRules::loupeClickRate(current, in) - expected) < 1e-4f);
    }

    // The mode is 1 for zooming in, 2 for zooming out and 0 for off. The same button pressed twice
    // switches the loupe off and returns to the painting tool, with action 15 instead of 17.
    // Pressing the other button changes from 1 to 2 directly.
    void loupeSwitches()
    {
        newCanvas();
        QSignalSpy tool(window(), &CVDMainWindow::leftToolBarChanged);
        QSignalSpy func(window(), &CVDMainWindow::notifyChooseLeftFunc);
        window()->zoomIn();
        QCOMPARE(window()->d->m_loupeMode, 1);
        QCOMPARE(window()->getAction(), 17);
        window()->zoomIn();
        QCOMPARE(window()->d->m_loupeMode, 0);
        QCOMPARE(window()->getAction(), 15);
        QCOMPARE(func.last().first().toString(), QStringLiteral("graffiti"));
        QCOMPARE(tool.size(), 2);
        window()->zoomIn();
        window()->zoomOut();
        QCOMPARE(window()->d->m_loupeMode, 2);
        QCOMPARE(window()->getAction(), 17);
        window()->zoomOut();
        window()->setAction(0);
    }

    void liquefyCursorFollowsTheRate()
    {
        newCanvas();
        const QString saved = window()->d->m_cursorName;
        // The cursor's name is written into the window's private state and restored before the
        // check, so a failing comparison does not leave it behind for later cases.
        window()->d->m_cursorName = QStringLiteral("liquefy30");
        window()->updateCurrentZoomRate(QStringLiteral("50%"), 0.5f);
        window()->d->m_cursorName = saved;
        QCOMPARE(view()->cursor().pixmap().size(), QSize(30, 30));
    }

    // Showing the rulers away from the editing page must remember the flag and nothing more: the
    // current page name stays VdHome. The flag and the page index are put back for the guide
    // cases.
    void rulersOnTheHomePageOnlyStoreTheFlag()
    {
        newCanvas();
        window()->setPageIndex(0);
        window()->setCurrentPage(QStringLiteral("VdHome"));
        window()->showRulerbar(true);
        QVERIFY(window()->d->m_showRuler);
        QCOMPARE(window()->d->m_currentPageName, QStringLiteral("VdHome"));
        window()->showRulerbar(false);
        window()->setPageIndex(1);
    }

    // ---- Guides ---------------------------------------------------------------------------

    void guideUnits_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<int>("pixels");
        // Unit 0 is millimetres, 1 pixels and 2 percent. Percent takes the page's width for a
        // vertical guide, 25 % of 800 = 200, and its height for a horizontal one, 10 % of 600 =
        // 60. Millimetres are cut, not rounded: 20 mm at 72 is 56.7 and gives 56, and -5 mm at 300
        // is -59.06 and gives -59.
        QTest::newRow("25 % vertical") << 25 << 2 << 1 << 300 << QSize(800, 600) << 200;
        QTest::newRow("10 % horizontal") << 10 << 2 << 0 << 300 << QSize(800, 600) << 60;
        QTest::newRow("20 mm at 72") << 20 << 0 << 0 << 72 << QSize(800, 600) << 56;
        QTest::newRow("10 mm at 300") << 10 << 0 << 0 << 300 << QSize(800, 600) << 118;
        QTest::newRow("-5 mm toward zero") << -5 << 0 << 1 << 300 << QSize(800, 600) << -59;
        QTest::newRow("pixels") << 123 << 1 << 0 << 300 << QSize(800, 600) << 123;
    }

    void guideUnits()
    {
        QFETCH(int, position);
        QFETCH(int, unit);
        QFETCH(int, direction);
        QFETCH(int, dpi);
        QFETCH(QSize, page);
        QFETCH(int, pixels);
        QCOMPARE(GuidePosition::toPixels(position, unit, direction, dpi, page), pixels);
    }

    void newGuideThroughTheDialog()
    {
        IDocument *document = newCanvas(800, 600);
        GuideManager *guides = document->getGuideManager();
        // Takes the place of running the dialog, which would wait for a user. It fills in the
        // answers and returns the result code: 0 adds the guide, 1 cancels. 25 percent of the 800
        // wide page puts the vertical guide at 200.
        window()->setGuideDialogRunner([](CVDCreateGuideDlg *dialog) {
            dialog->setDirection(1);
            dialog->setPositionText(QStringLiteral("25"));
            dialog->setUnitIndex(2);
            return 0;
        });
        window()->doMenuCreateGuide();
        QCOMPARE(guides->guides().size(), 1);
        QCOMPARE(guides->guides().first().dir, 1);
        QCOMPARE(guides->guides().first().pos, 200.0);
        QCOMPARE(guides->guides().first().unit, 2);
        QVERIFY(window()->getShortcutEnabled());

        // Cancel adds nothing.
        window()->setGuideDialogRunner([](CVDCreateGuideDlg *dialog) { return dialog->metaObject() ? 1 : 0; });
        window()->doMenuCreateGuide();
        QCOMPARE(guides->getGuides().size(), 1);
        window()->setGuideDialogRunner(nullptr);

        // A second guide is added so that the menu commands below have two to act on. Each command
        // is checked with its opposite, and removing comes last because it leaves nothing to lock
        // or hide.
        window()->doDrawGuideLine(0, 40, 1);
        window()->doMenuLockGuides();
        QVERIFY(guides->isAllLocked());
        window()->doMenuUnlockGuides();
        QVERIFY(!guides->isAllLocked());
        window()->doMenuHideGuides();
        QVERIFY(guides->isAllHidden());
        window()->doMenuShowGuides();
        QVERIFY(!guides->isAllHidden());
        window()->doMenuRemoveGuides();
        QVERIFY(!guides->hasGuides());
    }

    void guideDialogPreselectsTheRulerUnit_data()
    {
        QTest::addColumn<QString>("rulerUnit");
        QTest::addColumn<int>("unit");
        QTest::newRow("px") << "px" << int(CVDCreateGuideDlg::Pixel);
        // A ruler in inches preselects millimetres in the dialog.
        QTest::newRow("inch") << "inch" << int(CVDCreateGuideDlg::Millimetre);
    }

    void guideDialogPreselectsTheRulerUnit()
    {
        QFETCH(QString, rulerUnit);
        QFETCH(int, unit);
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        const QString saved = setting->getRulerUnit();
        setting->setRulerUnit(rulerUnit);
        CVDCreateGuideDlg dialog(window(), CVDCreateGuideDlg::ConfirmCancel);
        // Restored as soon as the dialog is built, which means the dialog has to read the ruler's
        // unit in its constructor. A failing check then cannot leave a changed setting.
        setting->setRulerUnit(saved);
        QCOMPARE(dialog.getUnitIndex(), unit);
    }

    void guideDialogDragsWithinItsOwner()
    {
        window()->setGeometry(100, 100, 1280, 800);
        CVDCreateGuideDlg dialog(window(), CVDCreateGuideDlg::ConfirmCancel);
        dialog.setGeometry(300, 300, 400, 300);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint origin = dialog.frameGeometry().topLeft();
        // Below the title strip nothing moves.
        QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(50, 100));
        // The move is built by hand so that it carries the held left button, which a drag needs to
        // see. The point at y = 100 lies below the title strip, so the press must not have started
        // a drag.
        QMouseEvent below(QEvent::MouseMove, QPointF(150, 200), dialog.mapToGlobal(QPoint(150, 200)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &below);
        QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(150, 200));
        QCOMPARE(dialog.frameGeometry().topLeft(), origin);
        // A drag far to the upper left stops at the owner's corner.
        QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
        // Aims 2000 pixels up and to the left, far outside the owner. The dialog has to stop where
        // its corner meets the owner's, at (100, 100), instead of leaving the window.
        const QPoint far = QPoint(50, 20) - QPoint(2000, 2000);
        QMouseEvent move(QEvent::MouseMove, QPointF(far), QPointF(dialog.mapToGlobal(far)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &move);
        QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, far);
        QCOMPARE(dialog.pos(), window()->geometry().topLeft());
        window()->resize(1280, 800);
    }

    void guideDialogAnswers()
    {
        CVDCreateGuideDlg dialog(window(), CVDCreateGuideDlg::ConfirmCancel);
        QCOMPARE(dialog.getDirection(), 0);
        dialog.setDirection(1);
        QCOMPARE(dialog.getDirection(), 1);
        // The position field takes five digits, so 123456 is cut to 12345. A minus sign does not
        // use up one of the five, and an empty field reads as 0.
        dialog.setPositionText(QStringLiteral("123456"));
        QCOMPARE(dialog.getPosition(), 12345);
        dialog.setPositionText(QStringLiteral("-99999"));
        QCOMPARE(dialog.getPosition(), -99999);
        dialog.setPositionText(QString());
        QCOMPARE(dialog.getPosition(), 0);
        QSignalSpy finished(&dialog, &QDialog::finished);
        // The two ways out give different result codes: the No button finishes with 1, the same
        // value the runner above returns to cancel, and reject() with 2. Neither is the 0 that
        // adds a guide.
        dialog.OnButtonNo();
        dialog.reject();
        QCOMPARE(finished.at(0).first().toInt(), 1);
        QCOMPARE(finished.at(1).first().toInt(), 2);
    }
};

} // namespace

QTEST_MAIN(TestPages)
#include "tst_pagesandzoom.moc"
