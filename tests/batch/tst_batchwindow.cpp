/*
 * Drives one main window through picture selection, batch requests, preview paging, presentation
 * and video export, and checks what comes back. Requests go in as direct calls or as a map to
 * batchProcess; answers are read from signals caught by spies, from image providers, from rows of
 * the photo model and from files in temporary folders. The window is built once in initTestCase
 * and shared by the tests in declaration order, so selection, filter and open dialogs carry over
 * unless a test puts them back. Scans and runs finish later than the call that starts them, hence
 * the waits on m_threadMap and waitIdle before results are read.
 */
#include "BatchTestSupport.h"
#include "DialogPages.h"
#include "CLocalFolderManage.h"
#include "CObjectListModel.h"
#include "CVDMainWindow_p.h"
#include "MainWindowFixture.h"
#include "BoxCloser.h"
#include "CMultiPageController.h"
#include "CVDPresentationGraphicsView.h"
#include "CVDPresentationWindow.h"
#include "IDocument.h"
#include "IFramework.h"
#include "WatermarkImageProvider.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// A document of pages pages, current in the engine and in the page list.
IDocument *showDocument(int pages)
{
    // The caller owns the closing of this document: presentationEntryPoints hands it to
    // closeDocument once its shows are over.
    IDocument *document = GetFramework()->createDocument(1, QString(), true);
    // Tops up from whatever count the new document starts with, appending at the end, so a
    // document that already has one page gets three more for a total of four.
    while (document->getPageCount() < pages)
        document->insertPage(document->getPageCount(), document->createPage(0));
    CMultiPageController *list = CVDAppInstance::GetInstance()->getMultiPageController();
    // The page list belongs to the application instance and outlives a document, so old entries go
    // before the new indices 0 to pages - 1 are added.
    list->clearPages();
    for (int i = 0; i < pages; ++i)
        list->addPage(i, 1.0);
    return document;
}

// Starts a show through start, then, once its window is up, notes the pages that a
// turn forward at a time shows until the show ends.
void playPages(CVDMainWindow *window, const std::function<void()> &start, QList<int> &pages)
{
    // Set by the timer handler as its last act. The handler holds references to this flag and to
    // the driver, so the function must not return before the driver is stopped or destroyed.
    bool done = false;
    // The show is driven from a timer because start may keep control until the show is over; a
    // timer works both then and when start returns at once.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        CVDPresentationWindow *show = nullptr;
        // A show window can stay behind hidden after its show, so being found is not enough: the
        // one that counts is visible.
        for (CVDPresentationWindow *each : window->findChildren<CVDPresentationWindow *>())
            show = each->isVisible() ? each : show;
        if (!show)
            return;
        // Stopped before any key is sent, so that events handled during a page turn cannot enter
        // this handler again.
        driver.stop();
        CVDPresentationGraphicsView *view = show->view();
        // A negative current page or a missing scene means no page is on show any more, which ends
        // the collection. Page numbers are noted before each turn, so the starting page is
        // included.
        while (view->currentPage() >= 0 && view->scene()) {
            pages << view->currentPage();
            QTest::keyRelease(view, Qt::Key_Right);
        }
        // One further turn is sent after the pages have run out, to leave the show.
        QTest::keyRelease(view, Qt::Key_Right);
        done = true;
    });
    driver.start();
    // Qt Test fails a test whose ignored message does not arrive, so this ties the test to a
    // platform plugin that logs the warning when the show window appears.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
    start();
    // On a timeout the macro returns from this helper and not from the test; the caller's
    // comparison of pages still runs afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
}

} // namespace

// The window's protected state, read through member pointers.

// A folder's list as a finished scan publishes it: the add-picture cell, then the pictures.
void publishPictures(CVDMainWindow *window, const QString &folder, const QStringList &names)
{
    window->setCurDirectory(folder);
    // Names and paths are passed on without touching the disk, so the pictures need not exist.
    // gridNumbersTheSelection lists ten that it does not write.
    QJsonArray list;
    for (const QString &name : names)
        list << QJsonObject{{"filename", name}, {"filesize", 1}, {"w", 1}, {"h", 1}, {"createtime", 0},
                            {"modifytime", 0}, {"imgfile", folder + "/" + name}, {"imgdata", ""}, {"checked", false}};
    window->notifyUpgradePhotoListModel(folder, list, -1, 0);
}

// The main window's side of batch processing: the picture list, the requests and the boxes.
class TestBatchWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowSession> m_session;
    // Dereferences the session without a check, so it may be called only after initTestCase has
    // built it and before cleanupTestCase resets it.
    InspectableWindow *window() { return m_session->window.get(); }

private slots:
    void initTestCase()
    {
        prepareApplicationFolders();
        m_session = std::make_unique<WindowSession>(true);
    }

    void cleanupTestCase()
    {
        m_session.reset();
        // The batch processor is a singleton and can still be asked after the window is destroyed,
        // so the window's end must have cleared the host pointer or it would dangle.
        QVERIFY(!CBatchProcess::GetInstance()->host());
    }

    void pictureList()
    {
        // QCOMPARE needs both sides to have one type, and the cast also adjusts the address to the
        // window's IBatchHost base.
        QCOMPARE(CBatchProcess::GetInstance()->host(), static_cast<IBatchHost *>(window()));
        QSignalSpy counts(window(), &CVDMainWindow::notifySelectedImages);
        QSignalSpy indices(window(), &CVDMainWindow::notifySelectedImageIndex);
        window()->batchProcessClickImage(QStringLiteral("/p/a.png"), true);
        window()->batchProcessClickImage(QStringLiteral("/p/b.png"), true);
        // Selecting a picture a second time moves it to the end instead of listing it twice: a, b,
        // a gives b, a.
        window()->batchProcessClickImage(QStringLiteral("/p/a.png"), true);
        window()->batchProcessClickImage(QString(), true);
        QCOMPARE(window()->batchImageList(), (QStringList{QStringLiteral("/p/b.png"), QStringLiteral("/p/a.png")}));
        window()->batchProcessClickImage(QStringLiteral("/p/a.png"), false);
        QCOMPARE(window()->batchImageList(), QStringList{QStringLiteral("/p/b.png")});
        // Five clicks have been made and four counts are expected, in line with the empty path
        // being ignored.
        QCOMPARE(counts.size(), 4);
        QCOMPARE(counts.last().first().toInt(), 1);
        // The index counts from zero and is followed by the size of the list: one picture left
        // gives 0 and 1.
        QCOMPARE(indices.last(), (QVariantList{0, 1}));
        window()->batchProcessClickImage(QStringLiteral("/p/b.png"), false);
        QVERIFY(window()->batchImageList().isEmpty());
    }

    void runReportsThroughTheWindow()
    {
        QTemporaryDir src, dest;
        for (int i = 0; i < 3; ++i)
            window()->batchProcessClickImage(writePicture(src.filePath(QStringLiteral("p%1.png").arg(i)), 6, 4), true);
        // Attached before the request so that progress sent early in the run is caught too.
        QSignalSpy progress(window(), &CVDMainWindow::updatePageMoreProgressBar);
        // The result box is modal: answer it as a person would.
        QStringList boxes;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&boxes] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                boxes << box->metaObject()->className();
                box->close();
            }
        });
        // Started before the run, because a modal box runs its own event loop and the test's next
        // statement would wait behind it.
        closer.start(20);
        // True means that the request was accepted. The files are written afterwards, so nothing
        // in dest is checked until waitIdle has returned.
        QVERIFY(window()->batchProcess({{QStringLiteral("cmdType"), QStringLiteral("BatchRotate")},
                                        {QStringLiteral("destDir"), dest.path()},
                                        {QStringLiteral("angle"), 90}}));
        RecordingHost::waitIdle();
        QTRY_COMPARE(boxes.size(), 1);
        QCOMPARE(QDir(dest.path()).entryList(QDir::Files).size(), 3);
        // A quarter turn swaps the sides: 6 by 4 becomes 4 by 6.
        QCOMPARE(pictureSize(dest.filePath(QStringLiteral("p0.png"))), QSize(4, 6));
        // Retried because the closing progress signal can reach the window a little after the run
        // is idle. It carries the pictures done and the total, here 3 of 3.
        QTRY_COMPARE(progress.last(), (QVariantList{3.0f, 3}));

        // Cancel and closing the page only ask the run to stop.
        window()->batchProcessForceThreadEnd();
        // The run is over by now and no such page was opened in this test, so both calls must cope
        // with having nothing to stop or close.
        window()->closeDialog(DialogPages::PageMore);
        QVERIFY(!CBatchProcess::GetInstance()->isRunning());
        for (const QString &image : window()->batchImageList())
            window()->batchProcessClickImage(image, false);
    }

    void previewsReachThePages()
    {
        QTemporaryDir src;
        // The page's grid starts with a clear selection and its folder's scan.
        QVERIFY(window()->showDialog(DialogPages::PageMore, QString(), false, 0, 0, 900, 700));
        // The pictures are selected after the scan has ended; selected earlier, they could be lost
        // when the page clears its selection.
        QTRY_VERIFY(window()->d->m_threadMap.isEmpty());
        // The two pictures differ in size, so the size of the panel's image tells which one is
        // shown: 40 by 30 for a.png, 50 by 20 for b.png.
        window()->batchProcessClickImage(writePicture(src.filePath(QStringLiteral("a.png")), 40, 30, Qt::red), true);
        window()->batchProcessClickImage(writePicture(src.filePath(QStringLiteral("b.png")), 50, 20, Qt::blue), true);
        WatermarkImageProvider *panel = window()->d->m_watermarkImageProvider;
        QVERIFY(panel);
        QSignalSpy refreshes(window(), &CVDMainWindow::callQmlRefeshImg);
        QSignalSpy indices(window(), &CVDMainWindow::notifySelectedImageIndex);

        QVERIFY(window()->batchProcess({{QStringLiteral("cmdType"), QStringLiteral("UpdateImage")},
                                        {QStringLiteral("previewImageType"), 0},
                                        {QStringLiteral("watermarkText"), QStringLiteral("x")},
                                        {QStringLiteral("curSelectedImageIndex"), 2}}));
        // The request counts pictures from one, so curSelectedImageIndex 2 means b.png, while
        // notifySelectedImageIndex below reports the same picture as index 1.
        QCOMPARE(panel->image().size(), QSize(50, 20));
        QVERIFY(!refreshes.isEmpty());

        // The crop page's previous and next picture stay within the list.
        window()->batchProcessCropPrevImage();
        // The first step back goes from index 1 to 0; the second has nowhere to go and leaves the
        // index at 0.
        window()->batchProcessCropPrevImage();
        QCOMPARE(indices.last(), (QVariantList{0, 2}));
        QCOMPARE(panel->image().size(), QSize(40, 30));
        window()->batchProcessCropNextImage();
        // The same at the other end: 0 goes to 1, and the second step stays at 1, the last of two.
        window()->batchProcessCropNextImage();
        QCOMPARE(indices.last(), (QVariantList{1, 2}));
        QCOMPARE(panel->image().size(), QSize(50, 20));

        QSignalSpy frame(window(), &CVDMainWindow::notifyCropPreviewParas);
        window()->showCropPreview(1, 2, 30, 10, QStringLiteral("customize"));
        // The whole numbers passed in come out as doubles, so the expected list has to hold
        // doubles as well.
        QCOMPARE(frame.first(), (QVariantList{1.0, 2.0, 30.0, 10.0, "customize"}));
        QCOMPARE(indices.last(), (QVariantList{1, 2}));
        QVERIFY(window()->d->m_cropPreviewImageProvider);
        // Opening the crop preview keeps the current picture, so its provider holds b.png at 50 by
        // 20.
        QCOMPARE(window()->d->m_cropPreviewImageProvider->image().size(), QSize(50, 20));
        window()->closeDialog(QStringLiteral("VdPageMoreCropPreview.qml"));
        window()->closeDialog(DialogPages::PageMore);
        // With the pages gone their pictures have nowhere to go.
        QVERIFY(window()->batchProcess({{QStringLiteral("cmdType"), QStringLiteral("UpdateImage")},
                                        {QStringLiteral("previewImageType"), 1}}));
        for (const QString &image : window()->batchImageList())
            window()->batchProcessClickImage(image, false);
    }

    void gridNumbersTheSelection()
    {
        QTemporaryDir folder;
        QStringList names;
        for (int i = 0; i < 10; ++i)
            names << QStringLiteral("p%1.png").arg(i);
        publishPictures(window(), folder.path(), names);
        CObjectListModel *rows = window()->d->m_photoListModel;
        // Ten names give eleven rows, because row 0 is the add-picture cell. The picture with name
        // index i therefore sits in row i + 1, and the loops over pictures start at 1.
        QCOMPARE(rows->length(), 11);
        const auto path = [&](int row) { return rows->get(row, "image_url").toString(); };
        // As the grid does: number a picture when it is selected, renumber when one goes.
        for (int row = 1; row <= 3; ++row) {
            rows->setProperty(row, "sortId", row);
            window()->batchProcessClickImage(path(row), true);
        }
        // Lowers the numbers above 2, so row 3 goes from 3 to 2. The row that leaves the selection
        // still has its own number at this point and is set to 0 by hand next.
        window()->batchProcessDecPicIndex(2);
        rows->setProperty(2, "sortId", 0);
        window()->batchProcessClickImage(path(2), false);
        QCOMPARE(rows->get(3, "sortId").toInt(), 2);
        QCOMPARE(window()->batchImageList(), (QStringList{path(1), path(3)}));
        // Reselecting moves the first picture behind the third in the list; the count stays at
        // two.
        window()->batchProcessClickImage(path(1), true);
        QCOMPARE(window()->batchImageList(), (QStringList{path(3), path(1)}));
        QCOMPARE(window()->getSelectedImages(), QStringLiteral("2"));

        QSignalSpy indices(window(), &CVDMainWindow::notifySelectedImageIndex);
        window()->batchProcessSelectAll();
        // Selecting everything makes the last picture current: index 9 of 10.
        QCOMPARE(indices.last(), (QVariantList{9, 10}));
        QCOMPARE(window()->batchImageList().size(), 10);
        QVERIFY(!window()->batchImageList().contains(QString()));
        for (int row = 1; row <= 10; ++row) {
            // The numbers are given afresh in row order. The earlier order, row 3 before row 1,
            // does not survive.
            QCOMPARE(rows->get(row, "sortId").toInt(), row);
            QVERIFY(rows->get(row, "selected_flag").toBool());
        }

        // Past the last picture the crop preview stays where it is and asks for nothing.
        QSignalSpy refreshes(window(), &CVDMainWindow::callQmlRefeshImg);
        // Selecting everything has already signalled an index, so the spy is emptied before
        // checking that the next two calls send nothing.
        indices.clear();
        window()->batchProcessCropNextImage();
        window()->batchProcessWatermarkNextImage(QStringLiteral("text"));
        QVERIFY(indices.isEmpty());
        QVERIFY(refreshes.isEmpty());

        window()->batchProcessImageClear();
        QVERIFY(window()->batchImageList().isEmpty());
        // An empty selection is reported as index -1 with a count of 0.
        QCOMPARE(indices.last(), (QVariantList{-1, 0}));
        QCOMPARE(rows->get(4, "sortId").toInt(), 0);
        QVERIFY(!rows->get(4, "selected_flag").toBool());
    }

    void watermarkStepCopiesThePreview()
    {
        QTemporaryDir src;
        QVERIFY(window()->showDialog(DialogPages::PageMore, QString(), false, 0, 0, 900, 700));
        QTRY_VERIFY(window()->d->m_threadMap.isEmpty());
        window()->batchProcessClickImage(writePicture(src.filePath(QStringLiteral("a.png")), 8, 8), true);
        window()->batchProcessClickImage(writePicture(src.filePath(QStringLiteral("b.png")), 8, 8), true);
        QVERIFY(window()->showDialog(QStringLiteral("VdPageMoreWaterMarkPreview.qml"), QString(), false, 0, 0, 900, 700));
        // A size and colour that neither 8 by 8 source has, so that finding this image in the
        // preview provider proves that it was copied from the panel.
        QImage marked(12, 7, QImage::Format_ARGB32);
        marked.fill(Qt::magenta);
        window()->d->m_watermarkImageProvider->setImage(marked);
        QSignalSpy indices(window(), &CVDMainWindow::notifySelectedImageIndex);
        // With a null text the index still moves, from 1 to 0, but the panel's image is not copied
        // and the preview stays null. The step forward below passes a text and gets the copy.
        window()->batchProcessWatermarkPrevImage(QString());
        QCOMPARE(indices.last(), (QVariantList{0, 2}));
        QVERIFY(window()->d->m_watermarkPreviewImageProvider->image().isNull());
        window()->batchProcessWatermarkNextImage(QStringLiteral("text"));
        QCOMPARE(indices.last(), (QVariantList{1, 2}));
        QCOMPARE(window()->d->m_watermarkPreviewImageProvider->image(), marked);
        window()->closeDialog(QStringLiteral("VdPageMoreWaterMarkPreview.qml"));
        window()->closeDialog(DialogPages::PageMore);
        window()->batchProcessImageClear();
        // A scan still running here could publish its list into the next test, which uses the same
        // window.
        QTRY_VERIFY(window()->d->m_threadMap.isEmpty());
    }

    void filterRescansTheFolder()
    {
        QTemporaryDir folder;
        // Real files are needed here, since changing the filter reads the folder again.
        for (const char *name : {"a.jpg", "b.jpeg", "c.png"})
            writePicture(folder.filePath(name), 6, 4);
        publishPictures(window(), folder.path(), {"a.jpg", "b.jpeg", "c.png"});
        window()->batchProcessClickImage(folder.filePath("c.png"), true);
        window()->batchProcessChangeFilter(QStringLiteral("jpg"));
        // The selection is dropped as soon as the filter changes, without waiting for the scan;
        // the rows are read only once the scan has finished.
        QVERIFY(window()->batchImageList().isEmpty());
        QTRY_VERIFY(window()->d->m_threadMap.isEmpty());
        CObjectListModel *rows = window()->d->m_photoListModel;
        QStringList listed;
        for (int row = 1; row < rows->length(); ++row)
            listed << rows->get(row, "name").toString();
        // The jpg filter takes in .jpeg names as well and leaves c.png out.
        QCOMPARE(listed, (QStringList{"a.jpg", "b.jpeg"}));
        // Puts the shared window back to listing all formats, then waits, so the scan is done
        // before the temporary folder is deleted.
        window()->batchProcessChangeFilter(QStringLiteral("all_supported"));
        QTRY_VERIFY(window()->d->m_threadMap.isEmpty());
    }

    void bigViewAndCropPreviewNeedPictures()
    {
        QTemporaryDir src;
        window()->showOnePic();
        window()->batchProcessPrepareImage(writePicture(src.filePath(QStringLiteral("big.jpg")), 4000, 3000));
        // Fitted to a height of 680 with the ratio kept: 4000 * 680 / 3000 is 906.67, cut to 906.
        QCOMPARE(window()->d->m_showBigPicProvider->image().size(), QSize(906, 680));
        window()->closeDialog(QStringLiteral("VdPageMoreShowOnePic.qml"));

        // The crop preview must find no selection, whatever earlier tests left; it then shows one
        // box, sends no frame and opens no page.
        window()->batchProcessImageClear();
        QSignalSpy frame(window(), &CVDMainWindow::notifyCropPreviewParas);
        BoxCloser boxes;
        window()->showCropPreview(1, 2, 3, 4, QStringLiteral("center"));
        QCOMPARE(boxes.shown, 1);
        QVERIFY(frame.isEmpty());
        QVERIFY(!window()->getQmlDialogMap().contains(QStringLiteral("VdPageMoreCropPreview.qml")));
    }

    void presentationEntryPoints()
    {
        // Settings are shared by the whole application, so both are fixed here before any show
        // starts.
        CVDAppSetting::GetInstance()->setPlayRange(1);
        CVDAppSetting::GetInstance()->setPlayMode(0);
        IDocument *document = showDocument(4);
        window()->setPlayRangeFrom(6);
        // The end of the range follows when the start passes it. Neither is held to the four pages
        // until setupPresentation resets the range to 1 to 4.
        QCOMPARE(window()->playRangeTo(), 6);
        window()->setupPresentation();
        QCOMPARE(window()->playRangeFrom(), 1);
        QCOMPARE(window()->playRangeTo(), 4);
        QCOMPARE(window()->playRangeMax(), 4);
        window()->closeDialog(QStringLiteral("VdPresentationSetup.qml"));

        window()->setPlayRangeTo(2);
        // The end is 2, so a start of 3 pulls it up to 3 and the range is that one page. Ranges
        // count from one and the view from zero, hence page 2 in the result.
        window()->setPlayRangeFrom(3);
        QList<int> pages;
        playPages(window(), [this] { window()->startPresentation(); }, pages);
        QCOMPARE(pages, QList<int>{2});
        pages.clear();
        // A show started from the page list begins at the given zero-based index and runs to the
        // last page, ignoring the range of one page set above.
        playPages(window(), [] { CVDAppInstance::GetInstance()->getMultiPageController()->playPage(1); }, pages);
        QCOMPARE(pages, (QList<int>{1, 2, 3}));
        // The page list's show window goes with its show; the window's own is kept.
        QTRY_COMPARE(window()->findChildren<CVDPresentationWindow *>().size(), 1);
        GetFramework()->closeDocument(document);
    }

    void exportPageRefusesBadInput_data()
    {
        // The message column is a fragment to look for in the box's labels. Where folderExists is
        // false the folder field gets a path that was not created.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("message");
        QTest::newRow("slash") << "a/b" << true << "without / or";
        QTest::newRow("backslash") << "a\\b" << true << "without / or";
        QTest::newRow("dot dot") << ".." << true << "without / or";
        QTest::newRow("control character") << "a\tb" << true << "without / or";
        QTest::newRow("empty") << "" << true << "without / or";
        QTest::newRow("missing folder") << "talk" << false << "existing folder";
        // The page adds the extension before it looks for the file, so taken meets the taken.mp4
        // that the test creates.
        QTest::newRow("existing file, not replaced") << "taken" << true << "Replace it?";
    }

    void exportPageRefusesBadInput()
    {
        QFETCH(QString, name);
        QFETCH(bool, folderExists);
        QFETCH(QString, message);
        QTemporaryDir out;
        QFile taken(out.filePath(QStringLiteral("taken.mp4")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        window()->setupVideoExport();
        QQuickWidget *view = window()->getQuickDialogMap().value(QStringLiteral("VdExportVideo.qml"));
        QVERIFY(view && view->rootObject());
        QQuickItem *page = view->rootObject();
        // The fields are found by object name and filled directly. Renaming them in the QML makes
        // findChild return null, and the call through it would crash.
        page->findChild<QQuickItem *>(QStringLiteral("exportVideoName"))->setProperty("text", name);
        page->findChild<QQuickItem *>(QStringLiteral("exportVideoFolder"))
            ->setProperty("text", folderExists ? out.path() : out.filePath(QStringLiteral("gone")));
        QStringList texts;
        // Answers No to a question; a show that started would close here too, with its texts.
        BoxCloser closer([&texts] {
            if (QWidget *box = MessageBoxes::current()) {
                for (QLabel *label : box->findChildren<QLabel *>())
                    texts << label->text();
            }
        });
        QMetaObject::invokeMethod(page, "confirm");
        // Gives a second box or a started show time to appear, so that the count of one below also
        // rules those out.
        QTest::qWait(50);
        QVERIFY2(texts.join(' ').contains(message), qPrintable(texts.join(' ')));
        QCOMPARE(closer.shown, 1);
        // A refusal leaves the page open, so the input can be corrected.
        QVERIFY(window()->checkQmlDialogExists(QStringLiteral("VdExportVideo.qml")));
        window()->closeDialog(QStringLiteral("VdExportVideo.qml"));
    }

    void presetSignalsReachQml()
    {
        QSignalSpy names(window(), &CVDMainWindow::updatePresetModel);
        // A map with presetType in place of cmdType is answered by a signal during the call, so no
        // wait is needed before the spy is read.
        window()->batchProcess({{QStringLiteral("presetType"), 5}, {QStringLiteral("type"), QStringLiteral("crop")}});
        QCOMPARE(names.size(), 1);
        QCOMPARE(names.first().first().toString(), QStringLiteral("crop"));
        QSignalSpy target(window(), &CVDMainWindow::notifyPresetSave);
        window()->batchProcess({{QStringLiteral("presetType"), 7}, {QStringLiteral("type"), QStringLiteral("crop")},
                                {QStringLiteral("fileName"), QStringLiteral("Sea")}});
        QCOMPARE(target.size(), 1);
        // The target path is built from the request: type crop and name Sea end in crop/Sea.json.
        QVERIFY(target.first().last().toString().endsWith(QStringLiteral("crop/Sea.json")));
    }
};

// Supplies main with an application object and runs the slots. The moc output is included below it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBatchWindow)
#include "tst_batchwindow.moc"
