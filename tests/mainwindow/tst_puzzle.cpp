// The puzzle page's native side: large pictures scaled off the GUI thread with one report
// per request, the save canvas and its cell renderer checked pixel by pixel, creative
// region paths, and the print dialog and folder pickers it opens.
#include "MainWindowFixture.h"
#include "MessageBoxes.h"

#include "CObjectListModel.h"
#include "CSimpleImageProcessThread.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBox.h"
#include "FileDialogs.h"
#include "FileDownloadController.h"
#include "FileSizeLimit.h"
#include "PrivateInstallation.h"
#include "PuzzleSaveCanvas.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Opens the window's private part to the tests and answers each message box with Yes, so no box
// waits for a click. What was asked can be read afterwards from boxes.
class PuzzleWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
    // One entry per message box, as "title|text". The window outlives a single row, so init()
    // empties the list before each row.
    QStringList boxes;
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        boxes << box.title + QLatin1Char('|') + box.text;
        return int(CVDMsgBox::ResultYes);
    }};
};

// Shared by initTestCase(), which fills the folder, and setOnline(), which rewrites the mode in
// it. As a function static it is created at the first call and removed when the program ends.
QTemporaryDir &installation()
{
    static QTemporaryDir dir;
    return dir;
}

// Writes the mode into the private installation, then makes the settings singleton read it again;
// without loadSetting() the running window would go on with the old mode. The mode outlasts the
// row, so a row that goes offline has to switch back on.
void setOnline(bool on)
{
    // A failed check returns from this helper only. The calling row is marked as failed but runs
    // on.
    QVERIFY(PrivateInstallation::setOnlineMode(installation().path(), on));
    CVDAppSetting::GetInstance()->loadSetting();
    QCOMPARE(CVDAppSetting::GetInstance()->isOnlineMode(), on);
}

QVariantMap rect(double x, double y, double w, double h)
{
    return {{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

QVariantMap point(double x, double y)
{
    return {{"x", x}, {"y", y}};
}

// A cell filling (0, 0, w, h) with the whole picture, opaque, unzoomed.
QVariantMap cell(const QString &type, const QString &picture, double w, double h, const QSize &pictureSize)
{
    // The keys are those that PuzzleSaveCanvas::readItem() takes, so a row changes one property by
    // inserting over a key. With currentIndex and imgCounts both 1 the cell is also the last of
    // its canvas, which is what lets an overlay be drawn.
    return {{"puzzleType", type},
            {"rcWidget", rect(0, 0, w, h)},
            {"imgFile", picture},
            {"nScale", 1},
            {"nOpacity", 1},
            {"sImgRect", rect(0, 0, pictureSize.width(), pictureSize.height())},
            {"idCanvas.width", w},
            {"idCanvas.height", h},
            {"drawCenter", point(w / 2, h / 2)},
            {"currentIndex", 1},
            {"imgCounts", 1}};
}

// Four quadrants of different colours, so that turns and mirrors show.
QImage quadrants(const QSize &size)
{
    // The pixels start uninitialised, and the four rectangles together cover them all. For odd
    // sizes the right and lower parts take the extra pixel: a width of 5 gives columns 0 to 1 and
    // 2 to 4.
    QImage image(size, QImage::Format_ARGB32);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
    return image;
}

QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y);
}

// Most rows share one window, while each row gets its own folder for pictures and a fresh list of
// dialog requests. A row that changes the window's models or the online mode has to put them back,
// or the rows after it see the change.
class TestPuzzle : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Null until the first row that needs a window. It is declared after m_home and so destroyed
    // before it, if cleanupTestCase() has not already let it go.
    std::unique_ptr<BasicWindowSession<PuzzleWindow>> m_session;
    // Replaced in init(), which deletes the previous row's folder and files, so fixed names such
    // as g.png can be used again.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The folder the replaced picker answers with; empty stands for a cancelled dialog. init()
    // does not reset it, so a row that sets it has to clear it again.
    QString m_pickedFolder;
    QList<FileDialogs::Request> m_requests;

    // Needs a session: a test listed in needsWindow() must not call this, because when run alone
    // it has none.
    PuzzleWindow *window() const { return m_session->window.get(); }
    QString file(const QString &name) const { return m_dir->filePath(name); }

    QString writePicture(const QString &name, const QImage &image, const char *format = nullptr)
    {
        const QString path = file(name);
        // QVERIFY returns without a value on failure, which a function returning a string cannot
        // do. The lambda takes that return, so a failed save is recorded and the path is still
        // handed back.
        [&] { QVERIFY(image.save(path, format)); }();
        return path;
    }

    // A single flat colour keeps encoding quick and the file small even at 5000 x 5000; these rows
    // look at sizes and reports, not at the picture's content.
    QString bigJpeg(const QString &name, const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(30, 140, 90));
        return writePicture(name, image, "JPG");
    }

    // The reports of simpleImageProcessEnd, in order, as "path|type|id".
    static QStringList reports(const QSignalSpy &spy)
    {
        // Joining the three arguments lets a row compare count, order and content of the reports
        // in one step, and a mismatch prints readable text.
        QStringList lines;
        for (const QList<QVariant> &args : spy)
            lines << args.at(0).toString() + QLatin1Char('|') + args.at(1).toString() + QLatin1Char('|')
                    + args.at(2).toString();
        return lines;
    }

    // Runs the whole save as the page does: begin, one draw per item in order, end. The result is
    // read back from the file, so the encoder is tested along with the painting. The draw results
    // are not checked here; a row that expects a refusal calls the steps itself.
    QImage saveAndRead(const QString &name, int width, int height, const QList<QVariantMap> &items)
    {
        const QString path = file(name);
        window()->beginSavePuzzleCanvas(path, width, height);
        for (const QVariantMap &item : items)
            window()->drawItemCanvas(item);
        // The error text is read after the end, so it has to outlive the canvas. As in
        // writePicture(), the lambda takes the macro's return.
        [&] { QVERIFY2(window()->endSavePuzzleCanvas(), qPrintable(window()->puzzleCanvasError())); }();
        // One fixed format makes alpha and colour comparable whatever the file held; a JPEG comes
        // back without an alpha channel and gets alpha 255 here.
        return QImage(path).convertToFormat(QImage::Format_ARGB32);
    }

    // The cell renderer, the region paths and the shadow are plain functions: building a
    // window for each of their rows would be most of this test's time.
    static bool needsWindow()
    {
        // The names must match the test functions exactly. A function not listed gets a window, so
        // a new test works without an entry and is merely slower when run alone.
        static const QSet<QByteArray> windowless{"turnsAndMirrorsFollowTheAngleTable", "zoomAnchorsFollowTheirTables",
                                                 "jointShadowWidensTheLayer", "regionPaths",
                                                 "arcTokensAddWholeEllipses", "shadowImageIsASoftGreySilhouette"};
        return !windowless.contains(QTest::currentTestFunction());
    }

private slots:
    void initTestCase()
    {
        // HOME has to point to the temporary folder before prepareApplicationFolders() runs, so
        // that folders derived from it are not the user's own.
        qputenv("HOME", m_home.path().toUtf8());
        // The full-disk check limits every file of the process: the QML loader's threads
        // must not be writing their cache then.
        qputenv("QML_DISABLE_DISK_CACHE", "1");
        prepareApplicationFolders();
        // The installation must exist before it is named as the application folder, and both come
        // before the first window, which init() builds.
        QVERIFY(PrivateInstallation::make(TestHelpers::runtimeDir(), installation().path()));
        PlatformPaths::setApplicationDirForTesting(installation().path());
        registerQmlTypes();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // One window serves every row that needs one, its documents closed between them; a
        // missing template is read by a new window over an empty data folder.
        if (QTest::currentTestFunction() == QByteArrayLiteral("missingCreativeTemplatePictureWritesNothing")) {
            // The window goes first, so that nothing holds files in the folder while it is
            // deleted. init() runs for each data row, so the online and the offline row both start
            // with a new window.
            m_session.reset();
            QDir(userDataPath()).removeRecursively();
        }
        if (needsWindow() && !m_session) {
            m_session = std::make_unique<BasicWindowSession<PuzzleWindow>>(true);
            window()->resize(1280, 800);
        }
        // This comes after a window may have been built, so boxes raised while it started are
        // dropped too.
        if (m_session)
            window()->boxes.clear();
        m_requests.clear();
        // Replaces the native dialogs, which would block the test. Each request is kept for
        // folderPickers() to examine, and an empty file list is the answer of a cancelled dialog.
        FileDialogs::setAnswerer([this](const FileDialogs::Request &request) {
            m_requests << request;
            return FileDialogs::Answer{m_pickedFolder.isEmpty() ? QStringList() : QStringList{m_pickedFolder}, {}};
        });
    }

    void cleanup()
    {
        // The answerer captures this object, so it is taken out after each row and put in again by
        // the next init().
        FileDialogs::setAnswerer({});
        if (m_session)
            closeEveryDocument(*window());
    }

    void cleanupTestCase()
    {
        // The window is closed before its data folder is removed, so it cannot write there again
        // afterwards.
        m_session.reset();
        QDir(userDataPath()).removeRecursively();
    }

    void largePicturesAreScaledIntoTheBox_data()
    {
        // The longer side is brought to 4000 and the other follows, rounded down: 6000 x 1000
        // gives 1000 * 4000 / 6000 = 666.67, so 666, and 4001 x 300 gives 299.93, so 299. Rounding
        // to the nearest would give 667 and 300.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("scaled"); // invalid: left alone
        // Thin pictures: the box's side is what matters, and fewer pixels keep the rows quick.
        QTest::newRow("tall") << QSize(1000, 8000) << QSize(500, 4000);
        QTest::newRow("wide") << QSize(6000, 1000) << QSize(4000, 666);
        QTest::newRow("one pixel over") << QSize(4001, 300) << QSize(4000, 299);
        QTest::newRow("exactly the limit") << QSize(4000, 300) << QSize();
    }

    void largePicturesAreScaledIntoTheBox()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, scaled);
        const QString source = bigJpeg(QStringLiteral("big.jpg"), size);
        // The result is named after the request's id, not after the source picture, so two cells
        // showing the same picture do not share a file.
        const QString output = dataFolder() + QStringLiteral("tmp/cell7.png");
        QFile::remove(output); // an earlier row's
        QSignalSpy spy(window(), &CVDMainWindow::simpleImageProcessEnd);
        // The source goes in as a file URL while the reports below carry a plain local path, so
        // the conversion is checked as well.
        QVERIFY(window()->scaleBigImageForPuzzle(QStringLiteral("cell7"), PlatformPaths::toFileUrl(source)));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 20000);
        // A picture within the limit is reported under its own path and no copy is written.
        if (!scaled.isValid()) {
            QCOMPARE(reports(spy), QStringList{source + QStringLiteral("|scaleImageForPuzzle|cell7")});
            QVERIFY(!QFile::exists(output));
            return;
        }
        QCOMPARE(reports(spy), QStringList{output + QStringLiteral("|scaleImageForPuzzle|cell7")});
        QCOMPARE(QImageReader(output).size(), scaled);
        // The scaled copy has to be listed among the window's temporary files, since the page did
        // not ask for a file to keep.
        QVERIFY(window()->d->m_tmpFiles.contains(output));
        // The finished job leaves the registry and deletes itself.
        QTRY_VERIFY(window()->d->m_simpleProcessJobs.isEmpty());
    }

    void unreadableOrFailedReadsReportTheOriginal()
    {
        // A large picture whose pixels cannot be decoded: its header claims the size.
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImage(5000, 100, QImage::Format_RGB32).save(&buffer, "PNG");
        }
        // The first 33 bytes are the PNG signature and the header chunk with width and height, so
        // 60 bytes still announce 5000 x 100 while the pixel data is cut off. The job therefore
        // decides to scale and fails only while decoding.
        bytes.truncate(60);
        const QString broken = file(QStringLiteral("broken.png"));
        TestHelpers::writeBytes(broken, bytes);
        const QString missing = file(QStringLiteral("missing.png"));
        QSignalSpy spy(window(), &CVDMainWindow::simpleImageProcessEnd);
        QVERIFY(window()->scaleBigImageForPuzzle(QStringLiteral("a"), broken));
        // A missing file is accepted as a request too. Its failure arrives through the signal, so
        // the page can wait for every id in the same way.
        QVERIFY(window()->scaleBigImageForPuzzle(QStringLiteral("b"), missing));
        QTRY_COMPARE(spy.count(), 2);
        QStringList got = reports(spy);
        // The two jobs run side by side and may end in either order, so the reports are sorted
        // before they are compared.
        got.sort();
        QCOMPARE(got, (QStringList{broken + "|scaleImageForPuzzle|a", missing + "|scaleImageForPuzzle|b"}));
        // A failed decode must not leave an output that a later reader could take for the scaled
        // picture.
        QVERIFY(!QFile::exists(dataFolder() + QStringLiteral("tmp/a.png")));
    }

    void cancelsReachTheNewestJobAndReportOnce()
    {
        const QString first = bigJpeg(QStringLiteral("first.jpg"), QSize(5000, 5000));
        const QString second = bigJpeg(QStringLiteral("second.jpg"), QSize(5000, 5000));
        QSignalSpy spy(window(), &CVDMainWindow::simpleImageProcessEnd);
        QVERIFY(window()->scaleBigImageForPuzzle(QStringLiteral("x"), first));
        // QPointer turns null when its object is deleted, so the row can wait for the jobs to
        // delete themselves without touching a dead pointer.
        QPointer<CSimpleImageProcessThread> older = window()->d->m_simpleProcessJobs.value(QStringLiteral("x"));
        QVERIFY(window()->scaleBigImageForPuzzle(QStringLiteral("x"), second));
        QPointer<CSimpleImageProcessThread> newer = window()->d->m_simpleProcessJobs.value(QStringLiteral("x"));
        // The second request for the same id takes the first one's place in the registry but does
        // not stop it: both jobs are alive here.
        QVERIFY(older && newer && older != newer);
        window()->cancelLoadImage(QStringLiteral("x"));
        // The cancel itself reports, with an empty path. No event loop runs between the call and
        // this check, so the report has to be sent synchronously.
        QCOMPARE(reports(spy), QStringList{QStringLiteral("|scaleImageForPuzzle|x")});
        // Both jobs end; only the older one, never cancelled, reports its picture.
        QTRY_VERIFY_WITH_TIMEOUT(!older && !newer, 20000);
        QCOMPARE(reports(spy), (QStringList{QStringLiteral("|scaleImageForPuzzle|x"),
                                            dataFolder() + QStringLiteral("tmp/x.png|scaleImageForPuzzle|x")}));
        // The older job ends while the registry belongs to the newer one, or after that one has
        // gone. In either order no entry may be left behind.
        QVERIFY(window()->d->m_simpleProcessJobs.isEmpty());
        // A cancel after the end (and one for an id never seen) does nothing.
        window()->cancelLoadImage(QStringLiteral("x"));
        window()->cancelLoadImage(QStringLiteral("nobody"));
        QCOMPARE(spy.count(), 2);
    }

    void cancelBetweenReportAndFinishDoesNothing()
    {
        const QString small = writePicture(QStringLiteral("small.png"), quadrants(QSize(20, 20)));
        QSignalSpy spy(window(), &CVDMainWindow::simpleImageProcessEnd);
        QVERIFY(window()->scaleBigImageForPuzzle(QStringLiteral("s"), small));
        QTRY_COMPARE(spy.count(), 1);
        // The report has come, but the job may still be registered until its thread has finished.
        // A cancel in that gap must not send a second, empty report for a request already
        // answered.
        window()->cancelLoadImage(QStringLiteral("s"));
        // Lets queued signals arrive; without the wait a late second report would go unnoticed.
        QTest::qWait(50);
        QCOMPARE(spy.count(), 1);
    }

    void cachedDescriptionsAndSmallServices()
    {
        QVERIFY(QDir().mkpath(dataFolder() + QStringLiteral("online_puzzle")));
        TestHelpers::writeBytes(dataFolder() + QStringLiteral("online_puzzle/smart.json"), "{\"k\":\"é\"}");
        TestHelpers::writeBytes(dataFolder() + QStringLiteral("online_puzzle/t12.json"), "t12");
        // Without a template id the first argument names the file, here smart.json; with one the
        // id does, here t12.json. The accented letter shows that the text is read as UTF-8. A file
        // that does not exist gives an empty string.
        QCOMPARE(window()->readLocalPuzzleJsonFile(QStringLiteral("smart"), QString()), QStringLiteral("{\"k\":\"é\"}"));
        QCOMPARE(window()->readLocalPuzzleJsonFile(QStringLiteral("smart"), QStringLiteral("t12")), QStringLiteral("t12"));
        QCOMPARE(window()->readLocalPuzzleJsonFile(QStringLiteral("creative"), QString()), QString());

        QCOMPARE(window()->doPageMoreImageGetfileOne(), QString());
        for (const char *name : {"/p/1.png", "/p/2.png", "/p/3.png"})
            window()->batchProcessClickImage(QLatin1String(name), true);
        // After three clicks the picture selected last is handed out, and before the first click
        // the answer was empty.
        QCOMPARE(window()->doPageMoreImageGetfileOne(), QStringLiteral("/p/3.png"));

        QSignalSpy added(window(), &CVDMainWindow::notifyOpenFileForAddPic);
        QSignalSpy saved(window(), &CVDMainWindow::notifyPuzzleImgSaved);
        window()->notifyAddPicForPuzzle(QStringLiteral("/p/a.png"));
        window()->puzzleImgSaved(QStringLiteral("/p/b.png"));
        // The window adds the second argument itself, so a receiver can tell a picture added to
        // the puzzle from other opened files.
        QCOMPARE(added.value(0), (QVariantList{QStringLiteral("/p/a.png"), QStringLiteral("puzzleAdd")}));
        QCOMPARE(saved.value(0), QVariantList{QStringLiteral("/p/b.png")});

        const QImage turned = window()->loadImageForPuzzle(writePicture(QStringLiteral("q.png"), quadrants({8, 4})));
        // Despite the variable's name nothing is turned here: the picture keeps its 8 x 4 size. An
        // unreadable file gives a null image.
        QCOMPARE(turned.size(), QSize(8, 4));
        QVERIFY(window()->loadImageForPuzzle(file(QStringLiteral("none.png"))).isNull());
    }

    void openingThePageFetchesOnlyMissingTemplatePictures()
    {
        const QString folder = dataFolder() + QStringLiteral("puzzle_creative/template/");
        // The window is the parent and deletes the model. The single entry names a background and
        // an overlay, so both keys are seen to be looked at for missing pictures.
        auto *model = new CObjectListModel(window());
        model->append(QVariantMap{{"id", "c1"},
                                  {"puzzleParams", QVariantMap{{"bgImg", "http://127.0.0.1:9/puzzle/bg1.png"},
                                                               {"attachImg", "http://127.0.0.1:9/puzzle/over1.png"}}}});
        // The window is shared with later rows, so its own model is remembered here and put back
        // at the end.
        CObjectListModel *kept = window()->d->m_materialItemModels.value(QStringLiteral("puzzle_creative"));
        window()->d->m_materialItemModels.insert(QStringLiteral("puzzle_creative"), model);
        FileDownloadController *downloads = FileDownloadController::instance();
        QSignalSpy pages(window(), &CVDMainWindow::mainPageChanged);

        setOnline(false);
        window()->doPuzzle();
        // Offline nothing is queued although bg1.png is missing, yet the template folder is
        // created and the page opens.
        QVERIFY(!downloads->hasTask(folder + QStringLiteral("bg1.png")));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(window()->getPageIndex(), 2);
        QCOMPARE(pages.value(0), QVariantList{2});
        QVERIFY(window()->d->m_quickDialogMap.contains(QStringLiteral("PuzzleMain.qml")));
        // The puzzle is a page of the main window, so it is registered as a view but must not
        // count as modal.
        QVERIFY(!window()->d->m_modalPages.contains(QStringLiteral("PuzzleMain.qml")));

        setOnline(true);
        // A single byte is enough: the file's presence decides whether it is fetched, not its
        // content.
        TestHelpers::writeBytes(folder + QStringLiteral("bg1.png"), "x");
        TestHelpers::writeBytes(folder + QStringLiteral("over1.png"), "x");
        window()->doPuzzle(QStringLiteral("creative"));
        QVERIFY(!downloads->hasTask(folder + QStringLiteral("bg1.png")));
        QVERIFY(!downloads->hasTask(folder + QStringLiteral("over1.png")));
        // Opening the page while it is already shown sends no second page change.
        QCOMPARE(pages.count(), 1);

        // A missing one is queued (its address answers nothing; the task is stopped again).
        QFile::remove(folder + QStringLiteral("over1.png"));
        window()->doPuzzle();
        QVERIFY(downloads->hasTask(folder + QStringLiteral("over1.png")));
        // Tasks are known by their target path. The download is stopped so that it does not run on
        // into the following rows.
        downloads->stopTask(folder + QStringLiteral("over1.png"));
        window()->d->m_materialItemModels.insert(QStringLiteral("puzzle_creative"), kept);
    }

    void canvasFillFollowsTheFileType_data()
    {
        // JPEG has no transparency, so its canvas starts white, while a PNG starts transparent.
        // The upper case ending checks that the comparison ignores case.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("empty");
        QTest::newRow("JPG") << "c.JPG" << QColor(Qt::white);
        QTest::newRow("jpeg") << "c.jpeg" << QColor(Qt::white);
        QTest::newRow("png") << "c.png" << QColor(Qt::transparent);
    }

    void canvasFillFollowsTheFileType()
    {
        QFETCH(QString, name);
        QFETCH(QColor, empty);
        const QString picture = writePicture(QStringLiteral("red.png"), solidPicture({10, 10}, Qt::red));
        QVariantMap item = cell(QStringLiteral("smart"), picture, 40, 40, {10, 10});
        // Moves the cell off the corner, so (2, 2) shows the bare canvas while (30, 30) lies
        // inside the cell, which covers 10 to 50.
        item.insert("rcWidget", rect(10, 10, 40, 40));
        const QImage saved = saveAndRead(name, 100, 100, {item});
        QCOMPARE(saved.size(), QSize(100, 100));
        QCOMPARE(QColor::fromRgba(at(saved, 2, 2)).alpha(), empty.alpha());
        // The bounds leave room for JPEG's losses; exact colours would fail for two of the three
        // rows.
        if (empty.alpha())
            QVERIFY(qGray(at(saved, 2, 2)) > 245);
        QVERIFY(qRed(at(saved, 30, 30)) > 200 && qGreen(at(saved, 30, 30)) < 60);
    }

    void roundedSmartCellsAreTransparentInTheirCorners()
    {
        const QString picture = writePicture(QStringLiteral("blue.png"), solidPicture({60, 40}, Qt::blue));
        QVariantMap item = cell(QStringLiteral("smart"), picture, 600, 400, {60, 40});
        item.insert("imgRadius", 20);
        const QImage saved = saveAndRead(QStringLiteral("r.png"), 600, 400, {item});
        // Radius 40: the corner pixel and the one at (8, 8) lie outside the arc.
        QCOMPARE(qAlpha(at(saved, 0, 0)), 0);
        // This pixel tells the radii apart. From the arc's centre at (40, 40) its middle is 31.5 *
        // 1.414 = 44.5 away, outside a radius of 40, but with a radius of 20 it would lie inside
        // the rounded shape. For (13, 13) the distance is 37.5, so it is filled.
        QCOMPARE(qAlpha(at(saved, 8, 8)), 0);
        QCOMPARE(qAlpha(at(saved, 599, 399)), 0);
        QCOMPARE(qAlpha(at(saved, 13, 13)), 255);
        // At x 40 the corner arc has ended and the straight edge begins, so the second row is
        // already opaque.
        QCOMPARE(qAlpha(at(saved, 40, 1)), 255);
        QCOMPARE(qAlpha(at(saved, 300, 200)), 255);
    }

    void backgroundCoversTheCanvasAndIsCutInTheMiddle()
    {
        // Five bands of 200 rows; scaled to 600 x 2000 each is 400 rows, and the cut at y 700
        // shows band 1 (rows 400..800) at the top and band 3 (1200..1600) at the bottom.
        QImage bands(300, 1000, QImage::Format_ARGB32);
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
        // The painter is a temporary that ends with its statement, so it has let go of the image
        // before the next band is painted.
        for (int i = 0; i < 5; ++i)
            QPainter(&bands).fillRect(0, i * 200, 300, 200, colours[i]);
        const QString background = writePicture(QStringLiteral("bands.png"), bands);
        QVariantMap item = cell(QStringLiteral("smart"), QString(), 10, 10, {1, 1});
        item.insert("bgImgFile", PlatformPaths::toFileUrl(background));
        const QImage saved = saveAndRead(QStringLiteral("bg.png"), 600, 600, {item});
        QCOMPARE(saved.pixelColor(300, 20), QColor(Qt::green));
        // Canvas row y shows scaled row y + 700. Row 98 is therefore 798, the end of the green
        // band, and row 101 is 801, the start of the blue one: the pair pins the cut to within a
        // few pixels.
        QCOMPARE(saved.pixelColor(300, 98), QColor(Qt::green));
        QCOMPARE(saved.pixelColor(300, 101), QColor(Qt::blue));
        QCOMPARE(saved.pixelColor(300, 501), QColor(Qt::yellow));
        QCOMPARE(saved.pixelColor(300, 599), QColor(Qt::yellow));

        // A joint target of zero has nothing to fit: no background, no crash.
        QVariantMap joint = cell(QStringLiteral("joint"), QString(), 10, 10, {1, 1});
        joint.insert("bgImgFile", background);
        joint.insert("jointLayout", "x");
        window()->beginSavePuzzleCanvas(file(QStringLiteral("zero.png")), 50, 50);
        window()->drawItemCanvas(joint);
        QVERIFY(window()->endSavePuzzleCanvas());
        // The canvas is still written, and its middle stays transparent because no background was
        // painted.
        QCOMPARE(qAlpha(QImage(file(QStringLiteral("zero.png"))).pixel(25, 25)), 0);
    }

    void colourBackgroundReachesTheCanvasEdges()
    {
        QVariantMap item = cell(QStringLiteral("smart"), QString(), 10, 10, {1, 1});
        // The cell sits away from the edges and has no picture, so the four corners can only get
        // their colour from the canvas background.
        item.insert("rcWidget", rect(20, 20, 10, 10));
        item.insert("bgColor", "#3080f0");
        const QImage saved = saveAndRead(QStringLiteral("colour.png"), 50, 40, {item});
        for (const QPoint &corner : {QPoint(0, 0), QPoint(49, 0), QPoint(0, 39), QPoint(49, 39)})
            QCOMPARE(saved.pixelColor(corner), QColor(0x30, 0x80, 0xf0));
    }

    void jointShadowWidensTheLayer()
    {
        const QImage red = solidPicture({100, 50}, Qt::red);
        // The picture is passed to renderLayer() directly, so the path in the item need not exist.
        PuzzleSaveCanvas::Item item = PuzzleSaveCanvas::readItem(cell(QStringLiteral("joint"), "/x.png", 100, 50, {100, 50}));
        item.rcWidget = QRectF(20, 30, 100, 50);
        item.jointLayout = QStringLiteral("x");
        item.shadowShow = true;
        item.shadowHoffset = -10;
        item.shadowVoffset = 5;
        QRectF placed;
        const QImage layer = PuzzleSaveCanvas::renderLayer(item, &placed, &red);
        // The layer grows by the size of each offset whatever its sign: 100 + 10 by 50 + 5. The
        // placed rectangle grows with it but keeps its corner at (20, 30).
        QCOMPARE(layer.size(), QSize(110, 55));
        QCOMPARE(placed, QRectF(20, 30, 110, 55));
        // The picture starts 10 to the right; the shadow lies 10 left and 5 down of it.
        QCOMPARE(layer.pixelColor(12, 2), QColor(Qt::red));
        QCOMPARE(layer.pixelColor(108, 48), QColor(Qt::red));
        // Pixel (3, 52) is left of the picture, which starts at x 10, and below it, since it ends
        // at y 50. Only the shadow can reach it, and equal red and green show that it is grey.
        QVERIFY(qAlpha(layer.pixel(3, 52)) > 0);
        QCOMPARE(qRed(layer.pixel(3, 52)), qGreen(layer.pixel(3, 52)));
    }

    void turnsAndMirrorsFollowTheAngleTable_data()
    {
        // The colour in the top left corner tells the turns and mirrors apart. A clockwise quarter
        // turn brings the lower left quadrant there, blue; a counterclockwise one brings the upper
        // right, green.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("turn");
        QTest::addColumn<bool>("xMirror");
        QTest::addColumn<bool>("yMirror");
        QTest::addColumn<QColor>("topLeft");
        // The square picture: red green above, blue yellow below.
        QTest::newRow("smart none") << "smart" << 0 << false << false << QColor(Qt::red);
        QTest::newRow("smart 90") << "smart" << 90 << false << false << QColor(Qt::blue);
        QTest::newRow("smart 180") << "smart" << 180 << false << false << QColor(Qt::yellow);
        QTest::newRow("smart -90") << "smart" << -90 << false << false << QColor(Qt::green);
        QTest::newRow("smart x") << "smart" << 0 << true << false << QColor(Qt::green);
        QTest::newRow("smart y") << "smart" << 0 << false << true << QColor(Qt::blue);
        QTest::newRow("smart both") << "smart" << 0 << true << true << QColor(Qt::yellow);
        // Only x: +90 for smart, -90 for the others, then the horizontal flip.
        QTest::newRow("smart 90 x") << "smart" << 90 << true << false << QColor(Qt::red);
        // Turned by -90 the picture reads green yellow above and red blue below, and the
        // horizontal flip brings yellow to the left. A turn by +90 would end in red, as in the
        // smart row.
        QTest::newRow("creative 90 x") << "creative" << 90 << true << false << QColor(Qt::yellow);
        // Only y: -90, then the vertical flip.
        QTest::newRow("smart 90 y") << "smart" << 90 << false << true << QColor(Qt::red);
        // Joint turned a quarter: the x mirror flips vertically.
        QTest::newRow("joint 90 x") << "joint" << 90 << true << false << QColor(Qt::red);
        // With both mirrors green comes to the corner, which is what +90 followed by both flips
        // gives, and equally a plain -90.
        QTest::newRow("joint 90 both") << "joint" << 90 << true << true << QColor(Qt::green);
    }

    void turnsAndMirrorsFollowTheAngleTable()
    {
        QFETCH(QString, type);
        QFETCH(int, turn);
        QFETCH(bool, xMirror);
        QFETCH(bool, yMirror);
        QFETCH(QColor, topLeft);
        const QImage picture = quadrants({40, 40});
        QVariantMap map = cell(type, "/x.png", 40, 40, {40, 40});
        map.insert("nRotate", turn);
        map.insert("bXMirror", xMirror);
        map.insert("bYMirror", yMirror);
        // Creative cells are cut to this path. It covers the whole 40 x 40 cell, so the clip hides
        // nothing and all three types can share one map.
        map.insert("regionPath", QStringList{QStringLiteral("M0,0 L40,0 L40,40 L0,40")});
        map.insert("imgScale", 1);
        QRectF placed;
        const QImage layer = PuzzleSaveCanvas::renderLayer(PuzzleSaveCanvas::readItem(map), &placed, &picture);
        QCOMPARE(layer.pixelColor(5, 5), topLeft);
    }

    void zoomAnchorsFollowTheirTables_data()
    {
        // For the clamped row, an anchor at x 80 moves the red columns 0 to 40 to -80 to 0, so
        // column 2 is white. Taken as 900, the centre would push the whole picture out of the
        // layer.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("turn");
        QTest::addColumn<bool>("xMirror");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        // Red only in the picture's top-left quarter; zoomed by 2 about the anchor, which
        // stays in place. Each pixel shows another colour with a wrong anchor.
        QTest::newRow("smart centre clamped") << "smart" << 0 << false << QPointF(900, 20) << QPoint(2, 50)
                                              << QColor(Qt::white);
        // The quarter turn puts red in the upper right and takes the anchor along to (80, 0), so
        // the doubled red covers the layer. About an unturned (0, 0), pixel (79, 2) would come
        // from (39, 1), which is white.
        QTest::newRow("smart 90") << "smart" << 90 << false << QPointF(0, 0) << QPoint(79, 2) << QColor(Qt::red);
        QTest::newRow("creative 90") << "creative" << 90 << false << QPointF(0, 0) << QPoint(79, 2)
                                     << QColor(Qt::red);
        // Turn and flip leave red in the lower right quarter. Zoomed about (80, 80) it fills the
        // layer, while about (0, 0) pixel (2, 79) would come from (1, 39), which is white.
        QTest::newRow("creative 90 one mirror") << "creative" << 90 << true << QPointF(0, 0) << QPoint(2, 79)
                                                << QColor(Qt::red);
        QTest::newRow("creative 180") << "creative" << 180 << false << QPointF(0, 0) << QPoint(79, 79)
                                      << QColor(Qt::red);
    }

    void zoomAnchorsFollowTheirTables()
    {
        QFETCH(QString, type);
        QFETCH(int, turn);
        QFETCH(bool, xMirror);
        QFETCH(QPointF, centre);
        // Hides the helper function of the same name within this test.
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        QImage picture(80, 80, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QPainter(&picture).fillRect(0, 0, 40, 40, Qt::red);
        QVariantMap map = cell(type, "/x.png", 80, 80, {80, 80});
        map.insert("nRotate", turn);
        map.insert("bXMirror", xMirror);
        map.insert("nScale", 2);
        map.insert("drawCenter", point(centre.x(), centre.y()));
        map.insert("regionPath", QStringList{QStringLiteral("M0,0 L80,0 L80,80 L0,80")});
        map.insert("imgScale", 1);
        QRectF placed;
        const QImage layer = PuzzleSaveCanvas::renderLayer(PuzzleSaveCanvas::readItem(map), &placed, &picture);
        QCOMPARE(layer.pixelColor(at), colour);
    }

    void overlayComesWithTheLastItemOnly()
    {
        const QString picture = writePicture(QStringLiteral("g.png"), solidPicture({10, 10}, Qt::green));
        const QString overlay = writePicture(QStringLiteral("o.png"), solidPicture({10, 10}, QColor(0, 0, 255)));
        QVariantMap first = cell(QStringLiteral("smart"), picture, 20, 20, {10, 10});
        // Both items carry the overlay, and the pair currentIndex and imgCounts decides which one
        // draws it. The 10 x 10 picture is spread over the whole 60 x 20 canvas, so it also covers
        // the first cell.
        first.insert("attachImg", overlay);
        first.insert("imgCounts", 2);
        QVariantMap second = first;
        second.insert("rcWidget", rect(40, 0, 20, 20));
        second.insert("currentIndex", 2);
        // Drawn with the first item, the overlay would lie under the second.
        const QImage saved = saveAndRead(QStringLiteral("both.png"), 60, 20, {first, second});
        QCOMPARE(saved.pixelColor(50, 10), QColor(0, 0, 255));
        QCOMPARE(saved.pixelColor(10, 10), QColor(0, 0, 255));

        // Item 1 of 2 is drawn alone, so the last one never comes and the overlay stays away.
        const QImage withoutLast = saveAndRead(QStringLiteral("o2.png"), 60, 20, {first});
        QCOMPARE(withoutLast.pixelColor(10, 10), QColor(Qt::green));
    }

    void missingCreativeTemplatePictureWritesNothing_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("message");
        QTest::newRow("online") << true
                                << "The puzzle template file needs to be downloaded. Please restart the program "
                                   "before saving!";
        QTest::newRow("offline") << false
                                 << "The puzzle template file is missing. Please contact customer service "
                                    "personnel for handling. !";
    }

    void missingCreativeTemplatePictureWritesNothing()
    {
        QFETCH(bool, online);
        QFETCH(QString, message);
        setOnline(online);
        const QString picture = writePicture(QStringLiteral("g.png"), solidPicture({10, 10}, Qt::green));
        QVariantMap item = cell(QStringLiteral("creative"), picture, 20, 20, {10, 10});
        // The address is not fetched while saving. Its last part, nothere.png, is looked for in
        // the local template folder, which init() has emptied for this row.
        item.insert("bgImgFile", CVDAppSetting::GetInstance()->getCdnUrl() + QStringLiteral("/puzzle/x/nothere.png"));
        const QString path = file(QStringLiteral("creative.png"));
        window()->beginSavePuzzleCanvas(path, 40, 40);
        QVERIFY(!window()->drawItemCanvas(item));
        // The second refusal must stay silent: further down exactly one box is expected for the
        // whole canvas.
        QVERIFY(!window()->drawItemCanvas(item));
        QVERIFY(!window()->endSavePuzzleCanvas());
        // Back online before the comparisons, since a failing one leaves the function at once and
        // would leave the following rows offline.
        setOnline(true);
        QCOMPARE(window()->boxes, QStringList{QStringLiteral("info|") + message});
        QVERIFY(!QFile::exists(path));

        // Present in the template folder, the same address is drawn from there.
        const QString folder = dataFolder() + QStringLiteral("puzzle_creative/template/");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(solidPicture({10, 10}, Qt::yellow).save(folder + QStringLiteral("nothere.png")));
        const QImage saved = saveAndRead(QStringLiteral("creative2.png"), 40, 40, {item});
        // The cell covers only 20 x 20, so this pixel shows the background read from the template
        // folder. The earlier refusal does not stick to the next canvas.
        QCOMPARE(saved.pixelColor(35, 35), QColor(Qt::yellow));
    }

    void writeFailuresAreAnswered()
    {
        const QString picture = writePicture(QStringLiteral("g.png"), solidPicture({10, 10}, Qt::green));
        // Beginning only prepares a canvas in memory, so a folder that does not exist is no
        // obstacle yet. Drawing works, and the failure shows when the file is written at the end.
        window()->beginSavePuzzleCanvas(file(QStringLiteral("no/such/folder/c.png")), 20, 20);
        QVERIFY(window()->drawItemCanvas(cell(QStringLiteral("smart"), picture, 20, 20, {10, 10})));
        QVERIFY(!window()->endSavePuzzleCanvas());
        QVERIFY(!window()->puzzleCanvasError().isEmpty());
        // No canvas open: drawing and ending do nothing.
        QVERIFY(!window()->drawItemCanvas(cell(QStringLiteral("smart"), picture, 20, 20, {10, 10})));
        // The failed end has closed the canvas as well, so a save cannot be repeated without
        // beginning and drawing again.
        QVERIFY(!window()->endSavePuzzleCanvas());
        // A second begin drops the first canvas unwritten.
        window()->beginSavePuzzleCanvas(file(QStringLiteral("first.png")), 20, 20);
        window()->drawItemCanvas(cell(QStringLiteral("smart"), picture, 20, 20, {10, 10}));
        window()->beginSavePuzzleCanvas(file(QStringLiteral("second.png")), 20, 20);
        window()->drawItemCanvas(cell(QStringLiteral("smart"), picture, 20, 20, {10, 10}));
        QVERIFY(window()->endSavePuzzleCanvas());
        QVERIFY(!QFile::exists(file(QStringLiteral("first.png"))));
        QVERIFY(QFile::exists(file(QStringLiteral("second.png"))));
    }

    // A disk that fills up while the puzzle's picture is written keeps the old file whole.
    void fullDiskKeepsTheOldPicture()
    {
        constexpr qint64 RoomLeft = 1024;
        // Noise hardly compresses, so its PNG is far larger than the 1024 bytes allowed. A flat
        // picture of this size might fit and the write would succeed.
        QImage noise(120, 120, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb((x * 97 + y * 31) % 251, (x * y) % 253, (x * 13 + y * 71) % 255));
        const QString picture = writePicture(QStringLiteral("noise.png"), noise);
        const QString target = file(QStringLiteral("kept.png"));
        {
            // The inner scope closes the file, so the old bytes are on disk before the canvas is
            // begun.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old bytes");
        }
        window()->beginSavePuzzleCanvas(target, 120, 120);
        QVERIFY(window()->drawItemCanvas(cell(QStringLiteral("smart"), picture, 120, 120, {120, 120})));
        // Starts as true, so the check below can pass only if the end really answered with a
        // failure.
        bool written = true;
        {
            // The limit holds for the whole process, so it spans just the one call under test and
            // is lifted before anything else is written.
            const FileSizeLimit full(RoomLeft);
            QVERIFY(full.isActive());
            written = window()->endSavePuzzleCanvas();
        }
        QVERIFY(!written);
        QVERIFY(!window()->puzzleCanvasError().isEmpty());
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old bytes"));
        // The pattern also matches names that begin with the target's, so a partly written file
        // left beside it under such a name would make the list longer.
        QCOMPARE(QDir(QFileInfo(target).path()).entryList({QStringLiteral("kept.png*")}, QDir::Files),
                 QStringList{QStringLiteral("kept.png")});
    }

    void badItemsDrawWhatTheyCan_data()
    {
        QTest::addColumn<QVariantMap>("item");
        QVariantMap unreadable = cell(QStringLiteral("smart"), "/no/such.png", 20, 20, {10, 10});
        unreadable.insert("imgBgColor", "#ff00ff");
        QTest::newRow("unreadable picture") << unreadable;
        // Each value has a type the reader does not expect, such as text for a rectangle or a
        // number for a list of paths. The colour key stays valid, so the final check has to leave
        // this row out by the type of rcWidget.
        QVariantMap mistyped = unreadable;
        mistyped.insert("rcWidget", QStringLiteral("wide"));
        mistyped.insert("sImgRect", QVariantList{1, 2});
        mistyped.insert("nRotate", "ninety");
        mistyped.insert("regionPath", 7);
        QTest::newRow("mistyped keys") << mistyped;
        QTest::newRow("empty map") << QVariantMap();
        QVariantMap creative = unreadable;
        creative.insert("puzzleType", "creative");
        creative.insert("imgScale", 1);
        // Mixes cut off curves, letters in place of numbers, an empty string and an arc with too
        // few parts, so the parser meets a bad token at different points of a string.
        creative.insert("regionPath", QStringList{"M0,0  L20,0 C1,1", "Lx,y L20,20 C Q5,5 a1 z", "", "A1,2"});
        creative.insert("shadowShow", true);
        creative.insert("shadowHoffset", 3);
        QTest::newRow("creative with a broken path") << creative;
    }

    void badItemsDrawWhatTheyCan()
    {
        QFETCH(QVariantMap, item);
        window()->beginSavePuzzleCanvas(file(QStringLiteral("bad.png")), 30, 30);
        // The results of drawing and ending are ignored, because for these rows it is enough that
        // the calls return.
        window()->drawItemCanvas(item);
        window()->endSavePuzzleCanvas();
        // True only for the unreadable picture row. Its cell has a usable rectangle, so the fill
        // colour must appear although the picture cannot be loaded.
        if (item.value("imgBgColor").toString() == QLatin1String("#ff00ff")
            && item.value("rcWidget").type() == QVariant::Map && item.value("puzzleType") == "smart")
            QCOMPARE(QImage(file(QStringLiteral("bad.png"))).pixelColor(10, 10), QColor(255, 0, 255));
    }

    void regionPaths_data()
    {
        QTest::addColumn<QStringList>("region");
        QTest::addColumn<QPointF>("translate");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<QString>("expected"); // element list "type:x,y;..."
        // The element types are Qt's: 0 move, 1 line, 2 first curve point, 3 further curve points.
        // A coordinate becomes (value + translate) * scale - origin, so x 100 gives (100 + 10) * 2
        // - 20 = 200 and x 0 gives 0.
        QTest::newRow("absolute") << QStringList{"M0,0 L100,0 L100,100"} << QPointF(10, 0) << 2.0 << QPointF(20, 0)
                                  << "0:0,0;1:200,0;1:200,200";
        QTest::newRow("curve consumes its tokens")
            << QStringList{"M0,0 C10,10 20,20 30,30 L40,40"} << QPointF() << 1.0 << QPointF()
            << "0:0,0;2:10,10;3:20,20;3:30,30;1:40,40";
        // A curve needs three points and only two are left in the string, so nothing is added and
        // the path ends at the line.
        QTest::newRow("truncated curve is skipped")
            << QStringList{"M0,0 L5,5 C10,10 20,20"} << QPointF() << 1.0 << QPointF() << "0:0,0;1:5,5";
        // In the second curve "4" has one part and "5,5,5" has three, so these two points keep the
        // values 1,1 and 2,2 of the curve before. Only 6,6 is taken over.
        QTest::newRow("curve parts of the wrong size keep the previous curve's")
            << QStringList{"M0,0 C1,1 2,2 3,3 C4 5,5,5 6,6"} << QPointF() << 1.0 << QPointF()
            << "0:0,0;2:1,1;3:2,2;3:3,3;2:1,1;3:2,2;3:6,6";
        // Small letters are relative to the point reached so far, even across strings: 10,10 plus
        // 5,0 gives 15,10, and plus 1,1 gives 16,11.
        QTest::newRow("current point carries to the next string")
            << QStringList{"M10,10", "l5,0", "m1,1"} << QPointF() << 1.0 << QPointF() << "0:10,10;1:15,10;0:16,11";
        QTest::newRow("ignored letters, empty tokens and non-numbers")
            << QStringList{"M1,1  Z H5 c1,2,3 a1 z Lx,2 L1 L2,2,2 ", "  "} << QPointF() << 1.0 << QPointF()
            << "0:1,1";
    }

    void regionPaths()
    {
        QFETCH(QStringList, region);
        QFETCH(QPointF, translate);
        QFETCH(double, scale);
        QFETCH(QPointF, origin);
        QFETCH(QString, expected);
        const QPainterPath path = PuzzleSaveCanvas::buildRegionPath(region, translate, scale, origin);
        QStringList elements;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            // Writing the path as text compares type and position of every element at once and
            // shows the difference when a row fails.
            elements << QStringLiteral("%1:%2,%3").arg(int(e.type)).arg(e.x).arg(e.y);
        }
        QCOMPARE(elements.join(QLatin1Char(';')), expected);
        // With odd-even filling a shape inside another one cuts a hole, whatever direction the two
        // are drawn in.
        QCOMPARE(path.fillRule(), Qt::OddEvenFill);
    }

    void arcTokensAddWholeEllipses()
    {
        const QPainterPath path = PuzzleSaveCanvas::buildRegionPath({QStringLiteral("A5,5,0,0,1,50,50")}, QPointF(),
                                                                    1.0, QPointF());
        // The token's first two numbers are the radii and its last two the centre, so 50 - 5 = 45
        // is the edge. The ellipse is added whole, not as an arc from the current point.
        QCOMPARE(path.boundingRect(), QRectF(45, 45, 10, 10));
        // Radii stay unscaled while the centre moves with the scale.
        const QPainterPath scaled = PuzzleSaveCanvas::buildRegionPath({QStringLiteral("A5,5,0,0,1,50,50")}, QPointF(),
                                                                      2.0, QPointF());
        // The centre moves to 50 * 2 = 100 while the radius remains 5, so the box runs from 95 to
        // 105.
        QCOMPARE(scaled.boundingRect(), QRectF(95, 95, 10, 10));
        // This token has six parts instead of seven and is skipped, which leaves the path empty.
        QVERIFY(PuzzleSaveCanvas::buildRegionPath({QStringLiteral("A5,5,0,1,50,50")}, {}, 1, {}).isEmpty());
    }

    void shadowImageIsASoftGreySilhouette()
    {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter(&image).fillRect(10, 10, 20, 20, Qt::red);
        // Works on the image in place: the drawn shape loses its red and becomes grey, and its
        // edge is blurred outwards.
        CVDMainWindow::getShadowImage(image);
        // The blur's premultiplied round trip may move the grey by a step or two.
        const QColor inside = image.pixelColor(20, 20);
        QCOMPARE(inside.alpha(), 255);
        QVERIFY2(qAbs(inside.red() - 0x33) <= 3 && inside.red() == inside.blue(), qPrintable(inside.name()));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // Two pixels left of the square, which begins at x 10, so only the blur can have coloured
        // it. The far corner above stays fully transparent.
        QVERIFY(qAlpha(image.pixel(8, 20)) > 0);
        QImage none;
        // A null image has no pixels to work on and has to come back null.
        CVDMainWindow::getShadowImage(none);
        QVERIFY(none.isNull());
    }

    void printOpensTheDialogForTheNextSavedPicture()
    {
        // The path given here is not passed on: puzzleFile is still empty below. The dialog opens
        // first and gets its picture when the page reports a finished save.
        window()->printPuzzleImage(QStringLiteral("/ignored/path.png"));
        const QString print = QStringLiteral("VdPrint.qml");
        QVERIFY(window()->d->m_modalPages.contains(print));
        QQuickWidget *view = window()->d->m_quickDialogMap.value(print);
        QVERIFY(view);
        QVERIFY(view->testAttribute(Qt::WA_AlwaysStackOnTop));
        const CVDAppSetting *setting = CVDAppSetting::GetInstance();
        // The dialog's view takes up the whole screen as the settings record it, not just the
        // window's area.
        QCOMPARE(view->size(), QSize(setting->getScreenWidth(), setting->getScreenHeight()));
        QQuickItem *root = view->rootObject();
        QCOMPARE(root->property("docType").toString(), QStringLiteral("puzzleImg"));
        QCOMPARE(root->property("puzzleFile").toString(), QString());
        QVERIFY(solidPicture({8, 8}, Qt::red).save(file(QStringLiteral("puzzleFile.png"))));
        // This call sends notifyPuzzleImgSaved, and the open dialog picks the path up from it.
        window()->puzzleImgSaved(file(QStringLiteral("puzzleFile.png")));
        QCOMPARE(root->property("puzzleFile").toString(), file(QStringLiteral("puzzleFile.png")));
    }

    void folderPickers()
    {
        // The first two calls get a folder and the last two a cancelled dialog, so both pickers
        // are seen to return the choice and an empty string.
        m_pickedFolder = m_dir->path();
        QCOMPARE(window()->getTargetFilePath(m_dir->path()), m_dir->path());
        QCOMPARE(window()->getProductDownloadFilePath(), m_dir->path());
        m_pickedFolder.clear();
        QCOMPARE(window()->getTargetFilePath(m_dir->path()), QString());
        QCOMPARE(window()->getProductDownloadFilePath(), QString());
        QCOMPARE(m_requests.size(), 4);
        // qAsConst keeps the loop from detaching the list, which would copy it.
        for (const FileDialogs::Request &request : qAsConst(m_requests)) {
            QCOMPARE(request.kind, FileDialogs::Kind::Folder);
            QCOMPARE(request.title, QStringLiteral("Select Path"));
        }
        // The path passed to getTargetFilePath() is where its dialog starts.
        QCOMPARE(m_requests.at(0).folder, m_dir->path());
    }
};

} // namespace

// Supplies main() with the application object that the widgets need. The moc output is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestPuzzle)
#include "tst_puzzle.moc"
