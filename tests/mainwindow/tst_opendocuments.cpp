// The open documents over the real engine: the new-image values, the open limit, the
// document list, switching and closing.
#include "MainWindowFixture.h"
#include "DialogPages.h"

#include "CPadController.h"

#include "CObjectListModel.h"
#include "CPageBgProp.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBox.h"
#include "MessageBoxes.h"
#include "CVDTranslator.h"
#include "CVdCallback.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QLabel>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The limit the cases expect of the window. The two message checks in openLimit() spell out the
// number 20 in their text, so a changed limit must be changed there as well.
constexpr int OpenLimit = 20;

// Makes the window's private data reachable, so that cases can read the view list and plant
// pointers that no public call would set.
class DocumentsWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
};

// Asks the translator for the word by its key, so the expected row name follows whatever language
// the test runs in.
QString unnamed()
{
    return CVDTranslator::GetInstance()->getString("IDS_USER_NULL_IMAGENAME", "unnamed");
}

// All cases share one window, built once in initTestCase(). Qt Test runs init() before each case
// and each data row, which takes the window back to one empty view. The cases then drive the
// window's own calls and compare four things that must agree: the view list, the engine's
// documents, the rows in the QML model and the signals. State that init() does not reset, such as
// the current tool, has to be put back by the case that changes it.
class TestOpenDocuments : public QObject
{
    Q_OBJECT

    std::unique_ptr<BasicWindowSession<DocumentsWindow>> m_session;
    // Usable only between initTestCase() and cleanupTestCase(), because outside them the session
    // pointer is null.
    DocumentsWindow *window() const { return m_session->window.get(); }

    // Fetches the model through the QML context property, so the cases see the same rows as the
    // QML does. A missing property or one of another type gives null, which callers don't test
    // for.
    CObjectListModel *documents() const
    {
        return qobject_cast<CObjectListModel *>(
            window()->quickWidget()->rootContext()->contextProperty("documentListModel").value<QObject *>());
    }

    // Makes a document the way the window does and returns it, or null when the window made none.
    // Success is judged by the engine's current document changing, so a refused size or a reached
    // limit shows up as null.
    IDocument *newCanvas(const QVariantMap &info = {})
    {
        QVariantMap docInfo{{"docName", QString()}, {"docWidth", 64},     {"docHeight", 48},
                            {"docRatio", 72},       {"docBgColor", "white"}, {"docColorSpace", 0}};
        // Inserting replaces the default under the same key, so a case names only what it changes.
        // For example, {"docWidth", 500} alone gives a canvas of 500 by 48.
        for (auto it = info.cbegin(); it != info.cend(); ++it)
            docInfo.insert(it.key(), it.value());
        // Has to come before doNewDocument(): the page size, resolution, colours and name are
        // taken from these values, not from the numbers passed in that call.
        window()->setDocInfo(docInfo);
        IDocument *before = GetFramework()->getCurrentDocument();
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        IDocument *after = GetFramework()->getCurrentDocument();
        return after != before ? after : nullptr;
    }

    // Counts documents through the views. The list keeps one view even with nothing open, so a
    // first view without a document is taken off: one empty view gives 0, three views with
    // documents give 3. The list must not be empty, as its first entry is read unchecked.
    int openCount() const
    {
        int count = window()->d->m_viewList.size();
        if (!window()->d->m_viewList.first()->getDocument())
            --count;
        return count;
    }

    // Answers the next message box with OK and keeps its text.
    void answerNextBox(QString *text)
    {
        // Must be set up before the call that brings up the box, and again for each further box.
        // The text is appended through the pointer, so the string has to outlive the box, and it
        // stays empty if no box appears.
        MessageBoxes::onNextBox([text](CVDMsgBox *box) {
            *text += MessageBoxes::read(box);
            box->OnButtonOK();
        });
    }

private slots:
    void initTestCase()
    {
        // The QML types are registered before the session builds the window, since QML that uses a
        // type can only load once that type is known.
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<DocumentsWindow>>(true);
        window()->resize(1280, 800);
    }

    void cleanupTestCase() { m_session.reset(); }

    // Every case starts from the one empty view, with no document in the engine.
    void init()
    {
        // Closes index 0 again and again, as the remaining views move up after each close. A
        // refused close leaves init() through QVERIFY, so the loop can't run forever.
        while (openCount() > 0) {
            // Cases may leave documents marked as modified, as listNamesDocuments() does. The
            // flags are cleared so that unsaved changes play no part in the close.
            for (IDocument *document : GetFramework()->getDocuments())
                document->setModified(false);
            QVERIFY(window()->closeDocument(0, false));
        }
        // The loop above counts views, so it misses a document that was created directly in the
        // engine and never given to a view. Those are closed here.
        for (IDocument *document : GetFramework()->getDocuments())
            GetFramework()->closeDocument(document);
        QCOMPARE(window()->d->m_viewList.size(), 1);
    }

    // With no document open, a refresh still reports once on each signal: a count of 0 and a
    // current index of -1, which stands for no document.
    void noRowsWithOnlyTheEmptyView()
    {
        QSignalSpy count(window(), &CVDMainWindow::documentCountChanged);
        QSignalSpy current(window(), &CVDMainWindow::currentDocumentChanged);
        window()->refreshAfterDocumentChange(true, false);
        QCOMPARE(documents()->length(), 0);
        QCOMPARE(count.size(), 1);
        QCOMPARE(count.first().first().toInt(), 0);
        QCOMPARE(current.size(), 1);
        QCOMPARE(current.first().first().toInt(), -1);
    }

    // The two sides of the limit: with 19 open one more must fit, with 20 open the next must be
    // refused.
    void openLimit_data()
    {
        QTest::addColumn<int>("open");
        QTest::newRow("19 open") << OpenLimit - 1;
        QTest::newRow("20 open") << OpenLimit;
    }

    void openLimit()
    {
        QFETCH(int, open);
        for (int i = 0; i < open; ++i)
            QVERIFY(newCanvas());
        // The first document moves into the empty view instead of adding one, so 19 documents give
        // 19 views and not 20.
        QCOMPARE(window()->d->m_viewList.size(), open);
        QSignalSpy page(window(), &CVDMainWindow::mainPageChanged);
        QSignalSpy layout(window(), &CVDMainWindow::mainLayoutChanged);
        QSignalSpy count(window(), &CVDMainWindow::documentCountChanged);
        QSignalSpy current(window(), &CVDMainWindow::currentDocumentChanged);
        if (open < OpenLimit) {
            // The editing page answers with the new document.
            window()->newDocument();
            QCOMPARE(layout.size(), 1);
            // newDocument() itself only asks for the layout. The document follows from the page's
            // answer, so the check keeps the event loop running until the twentieth view is there.
            QTRY_COMPARE(window()->d->m_viewList.size(), OpenLimit);
            QCOMPARE(GetFramework()->getDocuments().size(), OpenLimit);
            return;
        }
        QString message;
        answerNextBox(&message);
        window()->newDocument();
        QVERIFY(message.contains(QStringLiteral("Up to 20 files can be opened at the same time.")));
        // answerNextBox() appends, so without this the second check would pass on the first box's
        // text.
        message.clear();
        answerNextBox(&message);
        // The limit is tested on both ways in: newDocument() above and doNewDocument(), which
        // newCanvas() calls.
        QVERIFY(!newCanvas());
        QVERIFY(message.contains(QStringLiteral("Up to 20 files can be opened at the same time.")));
        QCOMPARE(window()->d->m_viewList.size(), OpenLimit);
        QCOMPARE(GetFramework()->getDocuments().size(), OpenLimit);
        // A refusal must come before anything is announced: no page change, no layout and no new
        // count or current document.
        QCOMPARE(page.size(), 0);
        QCOMPARE(layout.size(), 0);
        QCOMPARE(count.size(), 0);
        QCOMPARE(current.size(), 0);
    }

    // The last row passes a string that is no colour and expects the canvas to fall back to white.
    void newDocumentTakesTheDialogValues_data()
    {
        QTest::addColumn<int>("colorSpace");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QColor>("expectedColour");
        QTest::newRow("RGB, white") << 0 << "white" << QColor(Qt::white);
        QTest::newRow("CMYK, red") << 1 << "#FFFF0000" << QColor(Qt::red);
        QTest::newRow("unreadable colour is white") << 0 << "no such colour" << QColor(Qt::white);
    }

    void newDocumentTakesTheDialogValues()
    {
        QFETCH(int, colorSpace);
        QFETCH(QString, colour);
        QFETCH(QColor, expectedColour);
        IDocument *document = newCanvas({{"docName", "Poster"}, {"docWidth", 300}, {"docHeight", 200},
                                         {"docRatio", 150}, {"docColorSpace", colorSpace}, {"docBgColor", colour}});
        QVERIFY(document);
        IVdPage *page = document->getCurrentPage();
        QCOMPARE(page->getPageSize(), QSizeF(300, 200));
        QCOMPARE(page->getValue("pageDpi").toInt(), 150);
        QCOMPARE(document->getColorSpace(), colorSpace);
        QCOMPARE(page->getBackground()->color(), expectedColour);
        QVERIFY(!document->isModified());
        const QString name = document->getValue("docName").toString();
        // Only the start of the name is fixed, since the window may add to it. The original name
        // must equal the full result, including any addition.
        QVERIFY(name.startsWith(QStringLiteral("Poster")));
        QCOMPARE(document->getValue("OriginalDocName").toString(), name);
        const QImage thumbnail = document->getValue("OriginalThumbnail").value<QImage>();
        QVERIFY(!thumbnail.isNull());
        // The centre pixel shows that the thumbnail was painted with the page's background and is
        // not just an allocated image.
        QCOMPARE(thumbnail.pixelColor(thumbnail.rect().center()), expectedColour);

        // The first thumbnail stays.
        CPageBgProp black;
        // Black differs from the white and red of the data rows, so a thumbnail taken again would
        // no longer equal the first one.
        black.setFillEnable(true);
        black.setFillType(CPageBgProp::FillColor);
        black.setColor(Qt::black);
        page->setBackground(&black, true);
        window()->createOriginalThumbnail();
        QCOMPARE(document->getValue("OriginalThumbnail").value<QImage>(), thumbnail);
    }

    // Each row fails for its own reason. 40000 by 10 is only 400,000 pixels, so the long side
    // alone must refuse it, while 30000 by 30000 has shorter sides but comes to 900,000,000
    // pixels.
    void sizeTheEngineCannotHoldMakesNoDocument_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("zero width") << 0 << 600;
        QTest::newRow("negative height") << 800 << -5;
        QTest::newRow("too wide") << 40000 << 10;
        QTest::newRow("too many pixels") << 30000 << 30000;
    }

    void sizeTheEngineCannotHoldMakesNoDocument()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        // The window's size check and the creation itself must agree, and a refused size must
        // leave neither a document in the engine nor one in a view.
        QVERIFY(!window()->isCanvasSizeAllowed(width, height));
        QVERIFY(!newCanvas({{"docWidth", width}, {"docHeight", height}}));
        QCOMPARE(GetFramework()->getDocuments().size(), 0);
        QCOMPARE(openCount(), 0);
    }

    void newDocumentFromAnotherToolReturnsToSelect()
    {
        // Set before the spies exist, so that the one tool change counted below is the return to
        // SELECT made by newDocument().
        window()->setAction(CVDMainWindow::NEWGRAFFITI);
        QSignalSpy tool(window(), &CVDMainWindow::leftToolBarChanged);
        QSignalSpy page(window(), &CVDMainWindow::mainPageChanged);
        QSignalSpy layout(window(), &CVDMainWindow::mainLayoutChanged);
        window()->newDocument();
        QCOMPARE(tool.size(), 1);
        QCOMPARE(tool.first().first().toInt(), int(CVDMainWindow::SELECT));
        QCOMPARE(page.first().first().toInt(), 1);
        QCOMPARE(layout.first().first().toString(), QStringLiteral("newDocument"));
    }

    // Covers the three sources of a row's name in their order: the document's own name, else the
    // file name from its path, else the translated word with the view's number. So "Holiday" wins
    // over holiday.pvd, and beach.png appears because that document has no name.
    void listNamesDocuments()
    {
        IFramework *framework = GetFramework();
        IDocument *untitled = framework->createDocument(1, QString(), true);
        window()->setWorkspaceWidget(untitled, false);
        IDocument *named = framework->createDocument(1, QString(), true);
        named->setValue("docName", "Holiday");
        named->setFilePath("/tmp/ignored/holiday.pvd");
        window()->setWorkspaceWidget(named, false);
        IDocument *fromFile = framework->createDocument(1, QString(), true);
        fromFile->setFilePath("/tmp/pictures/beach.png");
        window()->setWorkspaceWidget(fromFile, false);
        window()->updateDocumentList();

        CObjectListModel *rows = documents();
        QCOMPARE(rows->length(), 3);
        // The number comes from the view, not from the row. With no file path to show, the path
        // column repeats this name.
        const QString untitledName =
            unnamed() + QLatin1Char(' ') + QString::number(window()->d->m_viewList.at(0)->getViewIndex());
        QCOMPARE(rows->get(0, "name").toString(), untitledName);
        QCOMPARE(rows->get(0, "path").toString(), untitledName);
        QCOMPARE(rows->get(1, "name").toString(), QStringLiteral("Holiday"));
        QCOMPARE(rows->get(1, "path").toString(), QStringLiteral("/tmp/ignored/holiday.pvd"));
        QCOMPARE(rows->get(2, "name").toString(), QStringLiteral("beach.png"));
        QCOMPARE(rows->get(2, "path").toString(), QStringLiteral("/tmp/pictures/beach.png"));

        // Each mark is its document's flag, whatever the row showed before; a close moves
        // the later ones up.
        named->setModified(true);
        // Plants a wrong mark in the unmodified third row. The update must remove it as well as
        // add the one for the second row, so the marks go from the planted state to none, "*",
        // none.
        rows->setItemValue(2, "modify", "*");
        window()->updateDocumentList();
        QCOMPARE(rows->get(0, "modify").toString(), QString());
        QCOMPARE(rows->get(1, "modify").toString(), QStringLiteral("*"));
        QCOMPARE(rows->get(2, "modify").toString(), QString());
        QVERIFY(window()->closeDocument(0, false));
        // updateDocumentList() is not called after the close, so closing has to refresh the rows
        // by itself.
        QCOMPARE(rows->get(0, "modify").toString(), QStringLiteral("*"));
        QCOMPARE(rows->get(0, "name").toString(), QStringLiteral("Holiday"));
    }

    // With two documents open the second is current, so 1 is the index already shown and 2 is one
    // past the last.
    void switchingIgnoresIndicesItCannotUse_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("current") << 1;
        QTest::newRow("negative") << -1;
        QTest::newRow("count") << 2;
    }

    void switchingIgnoresIndicesItCannotUse()
    {
        QFETCH(int, index);
        newCanvas();
        newCanvas();
        QSignalSpy count(window(), &CVDMainWindow::documentCountChanged);
        QSignalSpy current(window(), &CVDMainWindow::currentDocumentChanged);
        QSignalSpy info(window(), &CVDMainWindow::updateDocInfo);
        CVDGraphicsView *view = window()->getCurrentCanvasView();
        window()->switchDocument(index);
        QCOMPARE(window()->getCurrentCanvasView(), view);
        // The sizes can't be negative, so a sum of 0 means that none of the three signals came.
        QCOMPARE(count.size() + current.size() + info.size(), 0);
    }

    void switchingTakesTheDocumentsValues()
    {
        IDocument *first = newCanvas({{"docWidth", 320}, {"docHeight", 240}, {"docRatio", 96}});
        IDocument *second = newCanvas({{"docWidth", 500}, {"docHeight", 400}, {"docRatio", 300}});
        QCOMPARE(window()->getDocInfo().value("docWidth").toInt(), 500);
        // Writing docInfo for the second document set the first one's resolution too.
        first->setValue("docDpi", 96);
        QSignalSpy current(window(), &CVDMainWindow::currentDocumentChanged);
        window()->switchDocument(0);
        QCOMPARE(GetFramework()->getCurrentDocument(), first);
        QCOMPARE(window()->getCurrentCanvasView()->getDocument(), first);
        // isVisibleTo() asks whether the view would show if the window did, so the result doesn't
        // depend on the window being on screen.
        QVERIFY(!window()->d->m_viewList.at(1)->isVisibleTo(window()));
        const QVariantMap info = window()->getDocInfo();
        QCOMPARE(info.value("docWidth").toInt(), 320);
        QCOMPARE(info.value("docHeight").toInt(), 240);
        QCOMPARE(info.value("docRatio").toInt(), 96);
        QCOMPARE(current.size(), 1);
        QCOMPARE(current.first().first().toInt(), 0);
        window()->switchDocument(1);
        QCOMPARE(GetFramework()->getCurrentDocument(), second);
        // Going back must bring 300 again, which shows that the first document's 96 did not spill
        // over into the second.
        QCOMPARE(window()->getDocInfo().value("docRatio").toInt(), 300);
    }

    void closingTheOnlyDocumentKeepsAnEmptyView_data()
    {
        QTest::addColumn<bool>("toHome");
        QTest::newRow("back home") << true;
        QTest::newRow("stay") << false;
    }

    // The second argument of closeDocument() decides only whether the home page is asked for. In
    // both rows the document leaves the engine while its view stays, emptied, as the single entry
    // of the list.
    void closingTheOnlyDocumentKeepsAnEmptyView()
    {
        QFETCH(bool, toHome);
        IDocument *document = newCanvas();
        CVDGraphicsView *view = window()->getCurrentCanvasView();
        QSignalSpy home(window(), &CVDMainWindow::switchToHomePage);
        QSignalSpy count(window(), &CVDMainWindow::documentCountChanged);
        QSignalSpy current(window(), &CVDMainWindow::currentDocumentChanged);
        QVERIFY(window()->closeDocument(0, toHome));
        QCOMPARE(window()->d->m_viewList.size(), 1);
        QCOMPARE(window()->getCurrentCanvasView(), view);
        QVERIFY(!view->getDocument());
        QVERIFY(!GetFramework()->getDocuments().contains(document));
        QCOMPARE(home.size(), toHome ? 1 : 0);
        // Reads the last signal and not the number of signals, so what counts is the final state
        // that listeners are left with.
        QCOMPARE(count.last().first().toInt(), 0);
        QCOMPARE(current.last().first().toInt(), -1);
        QCOMPARE(documents()->length(), 0);
        // The kept view serves the next document.
        newCanvas();
        QCOMPARE(window()->getCurrentCanvasView(), view);
    }

    // Indices before and after the close. Closing 1 of 0, 1, 2 makes the view at 2 current, now at
    // index 1; closing 2 leaves no right neighbour, so the view at 1 takes over and keeps its
    // index.
    void closingTheCurrentView_data()
    {
        QTest::addColumn<int>("closing");
        QTest::addColumn<int>("nextBefore");
        QTest::addColumn<int>("nextAfter");
        QTest::newRow("middle: the next one moves up") << 1 << 2 << 1;
        QTest::newRow("last: its left neighbour") << 2 << 1 << 1;
    }

    void closingTheCurrentView()
    {
        QFETCH(int, closing);
        QFETCH(int, nextBefore);
        QFETCH(int, nextAfter);
        for (int i = 0; i < 3; ++i)
            newCanvas();
        window()->switchDocument(closing);
        // Both views are looked up before the close, because the indices shift afterwards.
        CVDGraphicsView *next = window()->d->m_viewList.at(nextBefore);
        QPointer<CVDGraphicsView> closed = window()->d->m_viewList.at(closing);
        IDocument *closedDocument = closed->getDocument();
        QSignalSpy count(window(), &CVDMainWindow::documentCountChanged);
        QSignalSpy current(window(), &CVDMainWindow::currentDocumentChanged);
        QVERIFY(window()->closeDocument(closing));
        QCOMPARE(window()->d->m_viewList.size(), 2);
        QCOMPARE(window()->getCurrentCanvasView(), next);
        QCOMPARE(GetFramework()->getCurrentDocument(), next->getDocument());
        // The closed document's pointer is only compared as an address here and must not be
        // followed any more.
        QVERIFY(!GetFramework()->getDocuments().contains(closedDocument));
        QCOMPARE(count.size(), 1);
        QCOMPARE(count.first().first().toInt(), 2);
        QCOMPARE(current.size(), 1);
        QCOMPARE(current.first().first().toInt(), nextAfter);
        QCOMPARE(documents()->length(), 2);
        // The view may be deleted only once the event loop runs, so the check waits for the
        // QPointer to turn null.
        QTRY_VERIFY(closed.isNull());
    }

    void closeChangesNothingItCannot_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("result");
        QTest::newRow("negative index") << -1 << false << false;
        QTest::newRow("index of the count") << 2 << false << false;
    }

    // An index outside the two open documents must return false and leave the views, the engine,
    // the rows and the signals as they were.
    void closeChangesNothingItCannot()
    {
        QFETCH(int, index);
        QFETCH(bool, modified);
        QFETCH(bool, result);
        IDocument *first = newCanvas();
        newCanvas();
        first->setModified(modified);
        QSignalSpy count(window(), &CVDMainWindow::documentCountChanged);
        QSignalSpy home(window(), &CVDMainWindow::switchToHomePage);
        QCOMPARE(window()->closeDocument(index), result);
        QCOMPARE(window()->d->m_viewList.size(), 2);
        QCOMPARE(window()->d->m_viewList.at(0)->getDocument(), first);
        QCOMPARE(GetFramework()->getDocuments().size(), 2);
        QCOMPARE(documents()->length(), 2);
        QCOMPARE(count.size() + home.size(), 0);
    }

    void openedDocumentTakesTheSizeAndTheBrush_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("opened") << true;
        QTest::newRow("failed") << false;
    }

    // On success the open page takes the size held in docInfo, 640 by 360, and the tool changes to
    // NEWGRAFFITI. On failure the page keeps its former size and no tool signal is sent.
    void openedDocumentTakesTheSizeAndTheBrush()
    {
        QFETCH(bool, ok);
        IDocument *document = GetFramework()->createDocument(1, QString(), true);
        window()->setWorkspaceWidget(document, true);
        const QSizeF before = document->getCurrentPage()->getPageSize();
        // Starts from another tool than the expected one, and before the spies are attached, so
        // only the change made by afterDocumentOpened() is counted.
        window()->setAction(CVDMainWindow::SELECT);
        window()->setDocInfo({{"docWidth", 640}, {"docHeight", 360}});
        QSignalSpy tool(window(), &CVDMainWindow::leftToolBarChanged);
        QSignalSpy func(window(), &CVDMainWindow::notifyChooseLeftFunc);
        window()->afterDocumentOpened(QStringLiteral("/tmp/a.png"), ok);
        QCOMPARE(document->getCurrentPage()->getPageSize(), ok ? QSizeF(640, 360) : before);
        QCOMPARE(tool.size(), ok ? 1 : 0);
        QCOMPARE(func.size(), ok ? 1 : 0);
        if (ok) {
            QCOMPARE(tool.first().first().toInt(), int(CVDMainWindow::NEWGRAFFITI));
            QCOMPARE(func.first().first().toString(), QStringLiteral("graffiti"));
        }
        // The window is shared and init() does not touch the tool, so the next case would
        // otherwise start with the brush.
        window()->setAction(CVDMainWindow::SELECT);
    }

    void newImageDialogOffersOnlySizesTheEngineHolds_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<bool>("created");
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("huge") << "99999" << false;
        QTest::newRow("fits") << "320" << true;
    }

    // Types a width into the real dialog and confirms it. A size that fits closes the dialog and
    // makes the document; a refused one keeps the dialog open with its hint visible and makes
    // nothing.
    void newImageDialogOffersOnlySizesTheEngineHolds()
    {
        QFETCH(QString, width);
        QFETCH(bool, created);
        const QString page = DialogPages::NewImage;
        window()->doMenuNewDocument();
        QVERIFY(window()->checkQmlDialogExists(page));
        QQuickWidget *view = window()->getQuickDialogMap().value(page);
        QVERIFY(view && view->rootObject());
        QCOMPARE(view->geometry(), QRect(QPoint(0, 0), window()->size()));
        auto *widthField = view->rootObject()->findChild<QQuickItem *>("newImageWidth");
        QVERIFY(widthField);
        widthField->setProperty("text", width);
        // Calls the QML function by name, so renaming confirm() in the dialog breaks this case at
        // run time and not at compile time.
        QMetaObject::invokeMethod(view->rootObject(), "confirm");
        QCOMPARE(window()->checkQmlDialogExists(page), !created);
        QTRY_COMPARE(openCount(), created ? 1 : 0);
        if (created) {
            QCOMPARE(GetFramework()->getCurrentDocument()->getCurrentPage()->getPageSize().width(), 320.0);
            return;
        }
        QVERIFY(view->rootObject()->findChild<QQuickItem *>("newImageSizeHint")->isVisible());
        // The refused dialog is still open, so it is closed here and waited for, which lets the
        // next row start without one.
        window()->closeNewImage();
        QTRY_VERIFY(!window()->checkQmlDialogExists(page));
    }

    // What the window remembers of a closed document's objects goes with them: the pointer
    // moving over the next canvas reads nothing of them, nor does an id that comes back.
    void closingForgetsTheDocumentsObjects()
    {
        CVdCallback factory;
        GetFramework()->setCallback(&factory);
        // The engine is handed the address of a local object. The guard is declared after the
        // factory and so runs before it is destroyed, also when a check ends the case early.
        auto noFactory = qScopeGuard([] { GetFramework()->setCallback(nullptr); });
        newCanvas();
        IVdPage *page = GetFramework()->getCurrentDocument()->getCurrentPage();
        CVDRootObject *picture = placePicture(page, solidPicture(QSize(20, 20), Qt::red), QPointF(5, 5), true);
        QVERIFY(picture);
        QList<CVDRootObject *> selected{picture};
        window()->NotifySelectionChanged(selected);
        CVDRootObject *current = window()->d->m_currentObject;
        QCOMPARE(current, picture);
        // The selection call has filled only the current object as far as this case relies on it.
        // The other references are set by hand, so that the close has something to clear in each
        // place.
        window()->d->m_lastSelectedItem = picture;
        window()->d->m_adjustLayer = picture;
        // The id is the object's address written as a number. A later object may be given the same
        // address, and an entry left in the map would then lead from its id to the deleted
        // picture.
        const QString id = QString::number(reinterpret_cast<quintptr>(picture));
        window()->d->m_textParamsObjId = id;
        window()->d->m_objectMap.insert(id, picture);
        GetFramework()->getCurrentDocument()->setModified(false);
        QVERIFY(window()->closeDocument(0, false));

        current = window()->d->m_currentObject;
        CVDRootObject *lastSelected = window()->d->m_lastSelectedItem;
        CVDRootObject *adjusted = window()->d->m_adjustLayer;
        QVERIFY(!current);
        QVERIFY(!lastSelected);
        QVERIFY(!adjusted);
        QVERIFY(window()->d->m_textParamsObjId.isEmpty());
        QVERIFY(!window()->d->m_objectMap.contains(id));

        newCanvas();
        // Nothing is compared in this loop. It passes when the mouse move, given in global
        // coordinates, runs through under each of the three tools without touching the closed
        // document's objects.
        for (int tool : {int(ToolCode::Text), int(ToolCode::Selection), int(ToolCode::Select)}) {
            GetFramework()->setCurrentTool(tool, false, nullptr);
            QPoint at = window()->getCurrentCanvasView()->viewport()->mapToGlobal(QPoint(40, 40));
            window()->slotMouseMove(at);
        }
    }

    // Clearing must put a different document in place, with no objects on its page, and not just
    // empty the old one. The old pointer is used for the comparison only.
    void clearingThePictureRestartsObjectNames()
    {
        newCanvas();
        IDocument *before = GetFramework()->getCurrentDocument();
        window()->clearCurImage();
        IDocument *fresh = GetFramework()->getCurrentDocument();
        QVERIFY(fresh && fresh != before);
        QVERIFY(fresh->getCurrentPage()->getAllObjects().isEmpty());
    }
};

} // namespace

// Supplies main() and runs the private slots. The .moc file is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestOpenDocuments)
#include "tst_opendocuments.moc"
