// Local pictures: the folder scanner with its thumbnail cache, the photo list of the
// current folder, and the picture browser's steps, panel and edit flows.
#include "MainWindowFixture.h"
#include "DialogPages.h"
#include "CVDMainWindow_p.h"
#include "TestHelpers.h"
#include "PsdBytes.h"
#include "StepTimeout.h"

#include "CLocalFolderManage.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVdCallback.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "Log.h"
#include "PictureBrowseSteps.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The scan on the test's own thread, so that its notices arrive in order as they are sent.
struct Scanner : CLocalFolderManage {
    using CLocalFolderManage::CLocalFolderManage;
    using CLocalFolderManage::run;
};

// One list notice as the scanner sent it. The list is the whole folder each time, with finished
// rows filled in, so a later notice replaces an earlier one.
struct Notice {
    QJsonArray list;
    // Row that was just visited, or -1 for the opening notice that lists the folder before its
    // visits start.
    int index = 0;
    // Visits made so far: row i-1 arrives with count i when the scan starts at the top.
    int count = 0;
};

// What one run of the scanner sent out and did, gathered so that a test can check it after the run
// is over.
struct Scan {
    QList<Notice> notices;
    int ends = 0;
    // Rows reported for the picture named in the context's dropImageName.
    QList<int> drops;
    // Times the cache file was written during the run; 0 when the cache already held every row.
    int writes = 0;
    // Pictures decoded by this run alone, which tells a cached row from one made again.
    int decoded = 0;

    // Reads a row from the last notice, where the finished values have gathered. There must be at
    // least one notice, since QList::last() on an empty list is not allowed. A row past the end
    // gives an empty object.
    QJsonObject last(int row) const { return notices.last().list.at(row).toObject(); }
};

// Runs a whole scan before returning, by calling run() directly instead of start(). The context is
// taken by value, so the caller's copy keeps its own data path. A position from 0 up to 1 picks
// the row where the visits begin.
Scan runScan(const QString &folder, const QString &format, const QString &dataPath,
             CLocalFolderManage::ScanContext context = {}, double position = 0)
{
    // Replaces a data path set by the caller, so the cache is looked up only where the parameter
    // says.
    context.dataPath = dataPath;
    Scanner scanner(folder, format);
    scanner.setContext(context);
    scanner.setListPosition(position);
    Scan result;
    // These connections have no receiver object, so the lambdas run at once inside the emit, on
    // the thread that runs the scan. That is what makes it fine to fill a local through a
    // reference without a lock or an event loop.
    QObject::connect(&scanner, &CLocalFolderManage::notifyUpgradePhotoListModel,
                     [&result](const QString &, const QJsonArray &list, int index, int count) {
                         result.notices << Notice{list, index, count};
                     });
    QObject::connect(&scanner, &CLocalFolderManage::notifyFolderThreadEnd, [&result] { ++result.ends; });
    QObject::connect(&scanner, &CLocalFolderManage::notifyDorpImageIndex, [&result](int i) { result.drops << i; });
    // The counter belongs to the class and not to a scanner, so it carries the pictures of earlier
    // runs. Taking the difference gives this run's share.
    const int before = CLocalFolderManage::decodedPictures();
    scanner.run();
    result.writes = scanner.cacheWrites();
    result.decoded = CLocalFolderManage::decodedPictures() - before;
    return result;
}

// Makes a picture of one flat colour. QImage picks the file format from the extension in the path,
// so the name decides whether a test gets a BMP, PNG or JPEG. Returning the path lets a call stand
// inside another expression.
QString writePicture(const QString &path, int w, int h, const QColor &colour = Qt::darkCyan)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
}

// File names in the order of the list, so comparing the result also checks the sorting.
QStringList names(const QJsonArray &list)
{
    QStringList out;
    for (const QJsonValue &entry : list)
        out << entry.toObject().value(QStringLiteral("filename")).toString();
    return out;
}

// Builds a row with the same keys that a scanner sends. A row counts as checked when it carries
// thumbnail data, so leaving out the last argument gives a picture still waiting for its visit.
QJsonObject entry(const QString &path, qint64 size, int w, int h, const QString &data = QString())
{
    return QJsonObject{{"filename", QFileInfo(path).fileName()}, {"filesize", size}, {"w", w}, {"h", h},
                       {"createtime", 0}, {"modifytime", 0}, {"imgfile", path}, {"imgdata", data},
                       {"checked", !data.isEmpty()}};
}

// The main window with its private data opened up to the tests, and with a record of the documents
// it was asked to open.
class PhotoWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
    // One text per call, as path, clear flag and source type. A flag is written as a number, so a
    // call that doesn't clear and has type 0 ends in ",0,0".
    QStringList opened;

    // Notes the call first and then really opens the document, so the record is there even when
    // opening fails. The unnamed arguments are not passed on: the base gets false for both flags
    // and its own defaults for the two texts.
    void openDocument(const QString &path, bool bClear, bool, bool, int fromType, const QString &, const QString &) override
    {
        opened << QStringLiteral("%1,%2,%3").arg(path).arg(bClear).arg(fromType);
        CVDMainWindow::openDocument(path, bClear, false, false, fromType);
    }
};

// The tests share one window, one photo list and one data folder, and run in the order they are
// declared. Cache files of different tests stay apart because each is named after its own
// temporary folder. A test that changes window state such as the page, the browse source or the
// logon has to put it back for the next one.
class TestLocalPictures : public QObject
{
    Q_OBJECT

    std::unique_ptr<BasicWindowSession<PhotoWindow>> m_session;
    // Handed to the framework by address, so it must live for as long as the window's engine can
    // call it.
    CVdCallback m_callback;
    QTemporaryDir m_data;
    PhotoWindow *window() { return m_session->window.get(); }
    CObjectListModel *photos() { return window()->d->m_photoListModel; }
    // The scanner and cacheFilePath() must be given the same text, closing slash included, to
    // agree on one cache file, so both take it from here.
    QString dataPath() const { return m_data.path() + QLatin1Char('/'); }

    // Counts the scanners still registered with the window. The lock is held just for the count,
    // so QTRY_COMPARE can poll this while the event loop retires them.
    int scanners()
    {
        std::lock_guard<std::mutex> lock(window()->d->m_threadMapMutex);
        return window()->d->m_threadMap.size();
    }

    // Entries of a folder as a scanner would publish them, for the list's own rules.
    void publish(const QString &folder, const QJsonArray &list, int index = -1, int count = 0)
    {
        // Calls the window directly, with no thread or queue between, so the model is up to date
        // on return. The folder must be the window's current one, or the notice is ignored.
        window()->notifyUpgradePhotoListModel(folder, list, index, count);
    }

private slots:
    void initTestCase()
    {
        // Comes before the window is built, so that the folders are already in place when its
        // start-up code runs.
        prepareApplicationFolders();
        m_session = std::make_unique<BasicWindowSession<PhotoWindow>>(true);
        // As start-up sets the engine up: objects are made through the callback.
        window()->d->m_framework->setCallback(&m_callback);
        // The callback ignores which path is asked for and answers with the document data folder
        // for every request.
        window()->d->m_framework->setPathCallback(
            [](int) { return CVDAppSetting::GetInstance()->getDocDataPath(); });
    }

    // Ends the session here and not in the destructor of the test object, so that the window goes
    // while the callback and the data folder still exist.
    void cleanupTestCase() { m_session.reset(); }

    // ---- The scanner -------------------------------------------------------------------

    void emptyFolderGivesOneNoticeAndNoCache()
    {
        QTemporaryDir folder;
        const Scan scan = runScan(folder.path(), QStringLiteral("all_supported"), dataPath());
        // Even with nothing to list, the window needs the opening notice to empty its rows and the
        // end notice to retire the scanner. Both must come exactly once, and no cache file is left
        // behind for the folder.
        QCOMPARE(scan.notices.size(), 1);
        QVERIFY(scan.notices.first().list.isEmpty());
        QCOMPARE(scan.notices.first().index, -1);
        QCOMPARE(scan.ends, 1);
        QVERIFY(!QFileInfo::exists(CLocalFolderManage::cacheFilePath(dataPath(), folder.path())));
    }

    void scanFillsRowsAndRescanReadsTheCache()
    {
        QTemporaryDir folder;
        // Uncompressed, so that another picture of the same size has the same byte count.
        for (int i = 0; i < 40; ++i)
            writePicture(folder.filePath(QStringLiteral("p%1.bmp").arg(i, 2, 10, QLatin1Char('0'))), 8, 6);
        const Scan first = runScan(folder.path(), QString(), dataPath());
        QCOMPARE(first.notices.first().index, -1);
        QCOMPARE(first.notices.first().list.size(), 40);
        for (const QJsonValue &value : first.notices.first().list)
            QVERIFY(!value.toObject().value("checked").toBool());
        // One opening notice for the whole list and one for each of the 40 visits, which makes 41.
        // Notice 1 is row 0 with count 1, and notice 40 is row 39 with count 40.
        QCOMPARE(first.notices.size(), 41);
        for (int i = 1; i <= 40; ++i) {
            QCOMPARE(first.notices.at(i).index, i - 1);
            QCOMPARE(first.notices.at(i).count, i);
        }
        QVERIFY(first.last(39).value("checked").toBool());
        // Written at the 32nd visit and at the end.
        QCOMPARE(first.writes, 2);
        QCOMPARE(first.decoded, 40);

        const QString cache = CLocalFolderManage::cacheFilePath(dataPath(), folder.path());
        // Kept so that the second scan can be shown to leave the file alone, besides its own count
        // of writes being 0.
        const QDateTime written = QFileInfo(cache).lastModified();
        const Scan again = runScan(folder.path(), QString(), dataPath());
        QCOMPARE(again.decoded, 0);
        QCOMPARE(again.writes, 0);
        QCOMPARE(QFileInfo(cache).lastModified(), written);
        QCOMPARE(again.last(7).value("imgdata"), first.last(7).value("imgdata"));

        // Same name and size, another picture: made again.
        const QString replaced = writePicture(folder.filePath("p05.bmp"), 8, 6, Qt::red);
        // Setting a file time needs the file open. ReadWrite keeps the contents, whereas WriteOnly
        // alone would cut the file to nothing and change its size.
        QFile file(replaced);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A minute ahead, because the rewrite may fall within the same clock step as the first
        // write on a coarse file system. With name, size and time all equal, the old cache entry
        // would rightly be used.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        file.close();
        const Scan changed = runScan(folder.path(), QString(), dataPath());
        // Just the replaced file is decoded; the other 39 rows still come from the cache.
        QCOMPARE(changed.decoded, 1);
        QVERIFY(changed.last(5).value("imgdata") != first.last(5).value("imgdata"));

        // A cache that is not ours reads as empty.
        TestHelpers::writeBytes(cache, QByteArray("not a cache"));
        // None of the 40 entries can be used, so the whole folder is decoded again and the scan
        // still runs to its end.
        QCOMPARE(runScan(folder.path(), QString(), dataPath()).decoded, 40);
    }

    // QtTest runs the slot of the same name without "_data" once for each row here. QFETCH finds a
    // column by its name and type, so both must match on the two sides. The rows show that a
    // format ignores case and takes in its longer spelling: "JPG" also lists b.JPEG, and "tif"
    // lists d.tiff.
    void filterListsTheFiles_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("JPG") << "JPG" << QStringList{"a.jpg", "b.JPEG"};
        QTest::newRow("tif") << "tif" << QStringList{"d.tiff"};
        QTest::newRow("all") << "all" << QStringList{"a.jpg", "b.JPEG", "c.png", "d.tiff", "notes.txt"};
        QTest::newRow("supported") << "all_supported" << QStringList{"a.jpg", "b.JPEG", "c.png", "d.tiff"};
    }

    void filterListsTheFiles()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, listed);
        QTemporaryDir folder;
        for (const char *name : {"a.jpg", "b.JPEG", "c.png", "d.tiff"})
            writePicture(folder.filePath(name), 4, 4);
        TestHelpers::writeBytes(folder.filePath("notes.txt"), "hello");
        // A folder whose name looks like a picture. It is missing from every expected list, so the
        // filter must go by file type as well as by name.
        QDir().mkpath(folder.filePath("sub.png"));
        openLog(m_data.filePath("scan.log"));
        const Scan scan = runScan(folder.path(), format, dataPath());
        // Closed before the file is read back below, so that the lines of the scan are in it.
        closeLog();
        QCOMPARE(names(scan.notices.first().list), listed);
        if (format == QLatin1String("all")) {
            // Never decoded, visited again after each wrap: the visits reach the count early.
            QVERIFY(!scan.last(4).value("checked").toBool());
            QFile log(m_data.filePath("scan.log"));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(log.readAll().contains(
                ("Image object is null, can't process the file: " + folder.filePath("notes.txt")).toUtf8()));
        }
    }

    // Each row names a few patterns that must be there and a few that must not, and says nothing
    // about the rest of the list. The same format gives different filters by page: with
    // "all_supported" the window takes *.eps and *.nef, which the batch page leaves out, while the
    // batch page takes *.ait, which the window leaves out.
    void batchPageAndPuzzleFilters_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("puzzle");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("window") << false << false << "" << "all_supported" << QStringList{"*.eps", "*.pvd", "*.nef"}
                                << QStringList{"*.ait"};
        QTest::newRow("batch") << true << false << "" << "all_supported" << QStringList{"*.psd", "*.ait", "*.dds"}
                               << QStringList{"*.eps", "*.nef", "*.svg"};
        // An empty format is not the same as "all_supported" on the batch page: *.psd drops out.
        QTest::newRow("batch empty") << true << false << "" << "" << QStringList{"*.png"} << QStringList{"*.psd"};
        QTest::newRow("transform") << true << false << "transform" << "all_supported" << QStringList{"*.cr3"}
                                   << QStringList{"*.eps"};
        QTest::newRow("puzzle") << false << true << "" << "" << QStringList{"*.svg", "*.psd"}
                                << QStringList{"*.eps", "*.pvd"};
        QTest::newRow("tesmir") << false << false << "" << "TESMIR" << QStringList{"*.tesmir", "*.pvd"}
                                << QStringList{"*.png"};
    }

    void batchPageAndPuzzleFilters()
    {
        QFETCH(bool, batch);
        QFETCH(bool, puzzle);
        QFETCH(QString, type);
        QFETCH(QString, format);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // The page state reaches the filter through the context alone, so no page has to be opened
        // and no folder scanned here.
        CLocalFolderManage::ScanContext context;
        context.batchPageShown = batch;
        context.puzzlePageShown = puzzle;
        context.batchType = type;
        const QStringList filters = CLocalFolderManage::nameFilters(format, context);
        for (const QString &pattern : present)
            QVERIFY2(filters.contains(pattern), qPrintable(pattern));
        for (const QString &pattern : absent)
            QVERIFY2(!filters.contains(pattern), qPrintable(pattern));
    }

    void thumbnailsFitAndKeepTheSize()
    {
        QTemporaryDir folder;
        writePicture(folder.filePath("big.jpg"), 4000, 3000);
        const Scan scan = runScan(folder.path(), QString(), dataPath());
        const QJsonObject made = scan.last(0);
        QCOMPARE(made.value("w").toInt(), 4000);
        QCOMPARE(made.value("h").toInt(), 3000);
        // The thumbnail travels as base64 text of an encoded image, so it is decoded twice: from
        // text to bytes, then from bytes to pixels.
        const QImage thumb = QImage::fromData(QByteArray::fromBase64(made.value("imgdata").toString().toLatin1()));
        // The longer side is brought down to 128: 128 / 4000 is 0.032, and 3000 * 0.032 is 96. The
        // row's w and h keep the size of the picture itself.
        QCOMPARE(thumb.size(), QSize(128, 96));
    }

    void psdShowsItsStoredThumbnail()
    {
        QTemporaryDir folder;
        QFile psd(folder.filePath("layers.psd"));
        QImage stored(160, 80, QImage::Format_RGB32);
        stored.fill(Qt::blue);
        QVERIFY(psd.open(QIODevice::WriteOnly));
        psd.write(PsdBytes::withThumbnail(stored, QSize(1600, 800)));
        psd.close();
        const Scan scan = runScan(folder.path(), QStringLiteral("all_supported"), dataPath());
        const QJsonObject made = scan.last(0);
        // The size is the document's, not its thumbnail's.
        QCOMPARE(made.value("w").toInt(), 1600);
        QCOMPARE(made.value("h").toInt(), 800);
        const QImage thumb = QImage::fromData(QByteArray::fromBase64(made.value("imgdata").toString().toLatin1()));
        // The stored 160 x 80 thumbnail is scaled by 0.8 to fit 128, which gives 128 x 64.
        QCOMPARE(thumb.size(), QSize(128, 64));
        // The pixel in the middle of the 128 x 64 thumbnail. Bounds are used and not the exact
        // blue, since encoding and scaling may shift the colour a little.
        QVERIFY(qBlue(thumb.pixel(64, 32)) > 200 && qRed(thumb.pixel(64, 32)) < 60);
    }

    // A native document's cell shows its page size, read from the document, not "0*0";
    // a file whose size is unknown shows none.
    void nativeDocumentShowsItsSize()
    {
        QTemporaryDir folder;
        IFramework *framework = window()->framework();
        // Remembered and set again below, because making and closing a document can change which
        // one is current, and the window goes on using the framework after this test.
        IDocument *current = framework->getCurrentDocument();
        IDocument *document = framework->createDocument(1, QStringLiteral("source"), true);
        document->setDocumentSize(QSizeF(1600, 800));
        document->getPage(0)->setPageSize(QSizeF(1600, 800));
        const QString path = folder.filePath(QStringLiteral("work.pvd"));
        document->saveToFile(path, 0, 90, false, false);
        framework->closeDocument(document);
        framework->setCurrentDocument(current);
        const Scan scan = runScan(folder.path(), QStringLiteral("all_supported"), dataPath());
        const QJsonObject made = scan.last(0);
        QCOMPARE(made.value("w").toInt(), 1600);
        QCOMPARE(made.value("h").toInt(), 800);

        // The window takes notices for its current folder only, so this must come before
        // publish().
        window()->setCurDirectory(folder.path());
        publish(folder.path(), QJsonArray{made, entry(folder.filePath("odd.pvd"), 10, 0, 0)});
        // Row 0 of the model is an entry that is not a picture, so the first picture of the list
        // is row 1 and the one with size 0 x 0 is row 2.
        QCOMPARE(photos()->get(1, "image_pixel_size").toString(), QStringLiteral("1600*800"));
        QCOMPARE(photos()->get(2, "image_pixel_size").toString(), QString());
        photos()->clear();
    }

    void positionSteersTheVisits()
    {
        QTemporaryDir folder;
        for (int i = 0; i < 10; ++i)
            writePicture(folder.filePath(QStringLiteral("p%1.png").arg(i)), 4, 4);
        // Half of ten rows is 5, so the visits run from row 5 to 9, wrap, and finish with 0 to 4.
        // Every row is still visited exactly once.
        const Scan scan = runScan(folder.path(), QString(), dataPath(), {}, 0.5);
        QList<int> order;
        // Starts at 1 to pass over the opening notice, whose index is -1.
        for (int i = 1; i < scan.notices.size(); ++i)
            order << scan.notices.at(i).index;
        QCOMPARE(order, (QList<int>{5, 6, 7, 8, 9, 0, 1, 2, 3, 4}));
    }

    void recursiveWalkAndDroppedPicture()
    {
        QTemporaryDir folder;
        QDir(folder.path()).mkpath("a/b");
        writePicture(folder.filePath("top.png"), 4, 4);
        writePicture(folder.filePath("a/b/deep.jpg"), 4, 4);
        TestHelpers::writeBytes(folder.filePath("a/skip.txt"), "x");
        CLocalFolderManage::ScanContext context;
        context.recursive = true;
        // Compared with the full path of a row, so it needs the same form as "imgfile"; a bare
        // file name could stand for several files in a recursive scan.
        context.dropImageName = folder.filePath("a/b/deep.jpg");
        const Scan scan = runScan(folder.path(), QString(), dataPath(), context);
        QStringList paths;
        for (const QJsonValue &value : scan.notices.first().list)
            paths << value.toObject().value("imgfile").toString();
        // Sorted so that the test does not depend on the order in which the folders are walked.
        paths.sort();
        QCOMPARE(paths, (QStringList{folder.filePath("a/b/deep.jpg"), folder.filePath("top.png")}));
        // The row is looked up in the list and not written as a number, for the same reason. If
        // the file were not listed this would stay -1 and the comparison with the reported drop
        // would show it.
        int deep = -1;
        const QJsonArray listed = scan.notices.first().list;
        for (int i = 0; i < listed.size(); ++i)
            deep = listed.at(i).toObject().value("imgfile").toString() == context.dropImageName ? i : deep;
        QCOMPARE(scan.drops, QList<int>{deep});
    }

    // The one scanner test here that starts a thread of its own directly. The pictures are many
    // and large so that the scan is still under way when it is told to stop.
    void exitThreadEndsAfterThePass()
    {
        QTemporaryDir folder;
        for (int i = 0; i < 60; ++i)
            writePicture(folder.filePath(QStringLiteral("p%1.png").arg(i)), 1200, 900);
        CLocalFolderManage scanner(folder.path(), QString());
        CLocalFolderManage::ScanContext context;
        context.dataPath = dataPath();
        scanner.setContext(context);
        // Received here, on the test's thread, as the window receives them.
        int ends = 0;
        int rows = 0;
        // With this object as receiver, a signal sent from the scanner's thread is queued and the
        // lambda runs here when the event loop turns. The two counters are therefore touched by
        // one thread and need no lock.
        connect(&scanner, &CLocalFolderManage::notifyFolderThreadEnd, this, [&ends] { ++ends; });
        connect(&scanner, &CLocalFolderManage::notifyUpgradePhotoListModel, this, [&rows] { ++rows; });
        scanner.start();
        // Sixty large pictures: a busy machine may take long over the first two.
        QTRY_VERIFY_WITH_TIMEOUT(rows >= 2, TestHelpers::StepTimeoutMs);
        scanner.exitThread();
        // True straight after the call, so exitThread() must wait for the thread and not merely
        // ask it to stop.
        QVERIFY(scanner.isFinished());
        // The end notice is still in the queue when the thread is done, and arrives once the event
        // loop runs again.
        QTRY_COMPARE(ends, 1);
        // The last pass still wrote what was made.
        QVERIFY(QFileInfo::exists(CLocalFolderManage::cacheFilePath(dataPath(), folder.path())));
    }

    void badFilesStayUnfinished()
    {
        QTemporaryDir folder;
        writePicture(folder.filePath("good.png"), 20, 10);
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QImage image(64, 64, QImage::Format_RGB32);
            image.fill(Qt::blue);
            image.save(&buffer, "JPG");
        }
        // Half of a valid JPEG: it begins like a picture, so the fault shows up in reading it and
        // not in its name or first bytes.
        TestHelpers::writeBytes(folder.filePath("cut.jpg"), jpeg.left(jpeg.size() / 2));
        TestHelpers::writeBytes(folder.filePath("empty.png"), QByteArray());
        TestHelpers::writeBytes(folder.filePath("text.png"), "just some words");
        // A PNG header that declares 40000 x 40000 pixels and holds nothing more.
        QByteArray huge = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
        huge += QByteArray::fromHex("00009c4000009c400806000000");
        huge += QByteArray::fromHex("510c0e05");
        huge += QByteArray::fromHex("0000000949444154789c630000000100015eff7df90000000049454e44ae426082");
        // At four bytes a pixel, 40000 x 40000 would need 6.4 billion bytes. The file has to be
        // turned down by its declared size, before memory is asked for.
        TestHelpers::writeBytes(folder.filePath("huge.png"), huge);
        openLog(m_data.filePath("bad.log"));
        // The decoders' own complaints differ by library version; the refusal is ours.
        static QStringList warnings;
        warnings.clear();
        // The handler is a plain function pointer, so the lambda cannot capture anything; the list
        // is static to be reachable without it. The scan runs on this same thread, so its warnings
        // are added without a lock.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
        const Scan scan = runScan(folder.path(), QString(), dataPath());
        // Put back before the first check, because a failed check leaves the function and the
        // later tests would keep writing to this list.
        qInstallMessageHandler(previous);
        closeLog();
        QVERIFY2(warnings.filter(QRegularExpression("refused .*huge.png")).size() == 1, qPrintable(warnings.join("|")));
        QFile log(m_data.filePath("bad.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        const QJsonArray list = scan.notices.last().list;
        for (const QJsonValue &value : list) {
            const QJsonObject made = value.toObject();
            const bool good = made.value("filename").toString() == QLatin1String("good.png");
            // One rule for both kinds: the good picture must be finished and the bad ones must not
            // be. Each bad file must also be named in the log by its path.
            QCOMPARE(made.value("checked").toBool(), good);
            if (!good)
                QVERIFY(text.contains(made.value("imgfile").toString().toUtf8()));
        }
        // The good picture and the four bad ones. Without this, a list with rows missing could
        // pass the loop above.
        QCOMPARE(list.size(), 5);
    }

    // ---- The photo list ----------------------------------------------------------------

    void sizeText_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << quint64(500) << "500B";
        QTest::newRow("zero") << quint64(0) << "0B";
        QTest::newRow("one KB") << quint64(1024) << "1KB";
        QTest::newRow("half") << quint64(1536) << "1.51KB";
        QTest::newRow("quarter") << quint64(2560) << "2.51KB";
        // Units go by 1024 and not by 1000: 10000000 / 1048576 is 9.5367, shown as 9.54MB.
        QTest::newRow("ten MB") << quint64(10000000) << "9.54MB";
    }

    void sizeText()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(CVDMainWindow::formatFileSize(bytes), text);
    }

    // Files past 2 GiB show their own size, not what is left of it in 32 bits.
    void scannedSizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Cut to 32 bits, ten GiB would leave 2 GiB. The shift is done on a qint64, as an int
        // could not hold the result.
        QTest::newRow("ten GiB") << (qint64(10) << 30) << "10GB";
        // Cut to 32 bits, this one would leave just the 5 bytes. The plus binds tighter than the
        // stream operator, so the sum is the first column and the text the second.
        QTest::newRow("four GiB and five bytes") << (qint64(4) << 30) + 5 << "4GB";
        QTest::newRow("a picture") << qint64(2560) << "2.51KB";
    }

    void scannedSizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QTemporaryDir folder;
        // A picture with zeros after its end: sparse, so the size costs no disk.
        QFile picture(writePicture(folder.filePath(QStringLiteral("big.png")), 4, 4));
        // The resize below must only make the file longer. If the picture were larger than the
        // wanted size, it would be cut short and no longer be a valid one.
        QVERIFY(picture.size() <= bytes);
        QVERIFY(picture.resize(bytes));
        const Scan scan = runScan(folder.path(), QString(), dataPath());
        // JSON numbers are read as doubles, which hold whole numbers exactly up to 2^53, far above
        // the sizes used here.
        QCOMPARE(scan.last(0).value("filesize").toDouble(), double(bytes));
        window()->setCurDirectory(folder.path());
        publish(folder.path(), scan.notices.last().list);
        QCOMPARE(photos()->get(1, "image_storage_size").toString(), text);
        photos()->clear();
    }

    void rowsFollowTheNotices()
    {
        QTemporaryDir folder;
        window()->setCurDirectory(folder.path());
        QSignalSpy order(window(), &CVDMainWindow::browseImageOrder);
        QSignalSpy progress(window(), &CVDMainWindow::updateProgressValue);
        const QJsonArray list{entry(folder.filePath("a.png"), 500, 640, 480),
                              entry(folder.filePath("b.png"), 2560, 10, 20)};
        // A notice for a folder that is not the current one must leave the model empty and send no
        // browse order.
        publish(QStringLiteral("/elsewhere"), list);
        QCOMPARE(photos()->length(), 0);
        publish(folder.path(), list);
        QCOMPARE(window()->d->m_browseIndex, -1);
        QCOMPARE(order.first(), (QVariantList{"local", -1, 0}));
        // Two pictures and the leading entry, which has sortId -1 and no image address.
        QCOMPARE(photos()->length(), 3);
        QCOMPARE(photos()->get(0, "sortId").toInt(), -1);
        QCOMPARE(photos()->get(0, "image_url").toString(), QString());
        QCOMPARE(photos()->get(1, "image_url").toString(), folder.filePath("a.png"));
        QCOMPARE(photos()->get(1, "image_pixel_size").toString(), QStringLiteral("640*480"));
        QCOMPARE(photos()->get(2, "image_storage_size").toString(), QStringLiteral("2.51KB"));
        QCOMPARE(photos()->get(2, "thumb_url").toString(), QString());
        // The total is the number of rows with the leading entry counted. The value is the
        // notice's index plus one: index -1 gives 0 here, and index 1 gives 2 further down.
        QCOMPARE(progress.last(), (QVariantList{0, 3}));

        QJsonArray done = list;
        done.replace(1, entry(folder.filePath("b.png"), 2560, 10, 20, "QUJD"));
        publish(folder.path(), done, 1, 1);
        // Still the one order from the opening list. A notice for a single row fills in its
        // thumbnail but does not reset where the user is browsing.
        QCOMPARE(order.size(), 1);
        QCOMPARE(photos()->get(2, "thumb_url").toString(), QStringLiteral("image://CodeImg/base64?data=QUJD"));
        QCOMPARE(progress.last(), (QVariantList{2, 3}));
        QCOMPARE(window()->getCurFolderOfPictures(), folder.path());
    }

    void oneScannerPerFolder()
    {
        QTemporaryDir folder;
        for (int i = 0; i < 30; ++i)
            writePicture(folder.filePath(QStringLiteral("p%1.png").arg(i)), 200, 200);
        window()->notifyFolderChanged(folder.path(), false, QString());
        QCOMPARE(scanners(), 1);
        // Kept to compare addresses: the count alone would also be 1 if the scanner had been
        // stopped and another put in its place.
        CLocalFolderManage *running = window()->d->m_threadMap.value(folder.path());
        window()->notifyFolderChanged(folder.path(), false, QString());
        window()->notifyFolderChanged(folder.path(), true, QString());
        QCOMPARE(scanners(), 1);
        QCOMPARE(window()->d->m_threadMap.value(folder.path()), running);
        QCOMPARE(window()->getUserOperRecord().value("localpic").toMap().value("curdir").toString(), folder.path());
        // The next notice refills the whole list; the end notice retires the scanner.
        QTRY_COMPARE(scanners(), 0);
        QCOMPARE(photos()->length(), 31);
        QVERIFY(!photos()->get(30, "thumb_url").toString().isEmpty());
    }

    // A folder read again keeps its rows until its new list arrives; another folder's scan
    // empties the list at once.
    void rereadKeepsTheRowsUntilTheNewList()
    {
        QTemporaryDir folder;
        for (int i = 0; i < 3; ++i)
            writePicture(folder.filePath(QStringLiteral("p%1.png").arg(i)), 20, 20);
        window()->notifyFolderChanged(folder.path(), true, QString());
        QTRY_COMPARE(scanners(), 0);
        QCOMPARE(photos()->length(), 4);
        window()->notifyFolderChanged(folder.path(), true, QString());
        // Checked before the event loop gets a turn, so these are the old three pictures and the
        // leading entry, not rows from the new scan.
        QCOMPARE(photos()->length(), 4);
        QTRY_COMPARE(scanners(), 0);
        QCOMPARE(photos()->length(), 4);

        QTemporaryDir other;
        writePicture(other.filePath(QStringLiteral("q.png")), 20, 20);
        window()->notifyFolderChanged(other.path(), true, QString());
        // Nothing is left at this point, not even the leading entry; that one comes back with the
        // new folder's opening notice.
        QCOMPARE(photos()->length(), 0);
        QTRY_COMPARE(scanners(), 0);
        QCOMPARE(photos()->length(), 2);
    }

    void missingFolderFallsBackOnce()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        // Points the home folder at an empty one, so that the fallback meets a folder the test
        // controls and not the pictures of whoever runs it.
        qputenv("HOME", home.path().toUtf8());
        window()->notifyFolderChanged(home.filePath("gone"), true, QString());
        // With no Pictures folder to fall back to, the list holds just the leading entry and no
        // scanner is started.
        QCOMPARE(photos()->length(), 1);
        QCOMPARE(photos()->get(0, "sortId").toInt(), -1);
        QCOMPARE(scanners(), 0);

        QDir(home.path()).mkpath("Pictures");
        writePicture(home.filePath("Pictures/x.png"), 4, 4);
        window()->notifyFolderChanged(home.filePath("gone"), true, QString());
        // Now that the home has a Pictures folder, the same missing path leads there, and the
        // window's current folder changes with it.
        QCOMPARE(window()->getCurrentFolder(), home.filePath("Pictures"));
        QTRY_COMPARE(scanners(), 0);
        QCOMPARE(photos()->length(), 2);
        qputenv("HOME", oldHome);
    }

    void scanEndOnTheBatchPage()
    {
        QTemporaryDir folder;
        window()->setCurDirectory(folder.path());
        publish(folder.path(), QJsonArray{entry(folder.filePath("a.png"), 1, 1, 1)});
        // Selects the picture for the batch, so that the empty batch list at the end shows a real
        // clearing.
        window()->batchProcessClickImage(folder.filePath("a.png"), true);
        window()->d->m_pageMoreOpen = true;
        QSignalSpy reset(window(), &CVDMainWindow::notifyResetImageIndex);
        window()->notifyFolderThreadEnd(folder.path());
        // Reset before the checks, because a failed check returns at once and would leave the flag
        // set for the tests that follow.
        window()->d->m_pageMoreOpen = false;
        QCOMPARE(reset.size(), 1);
        // The leading entry is gone on the batch page: two rows were published and one is left,
        // with the picture now at row 0.
        QCOMPARE(photos()->length(), 1);
        QCOMPARE(photos()->get(0, "image_url").toString(), folder.filePath("a.png"));
        QVERIFY(window()->batchImageList().isEmpty());
    }

    // ---- The picture browser -----------------------------------------------------------

    void localSteps_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("to");
        // Rows count the leading entry at 0, so with 10 rows the pictures are 1 to 9, and a step
        // past 9 lands on 1.
        QTest::newRow("forward wraps past the last") << true << 9 << 10 << 1 << 1;
        QTest::newRow("forward from nothing") << true << -1 << 10 << 1 << 1;
        QTest::newRow("forward inside") << true << 4 << 10 << 1 << 5;
        QTest::newRow("back from the first") << false << 1 << 10 << 1 << 9;
        // With a step of 3 the column is the row modulo 3. From 8, the next would be 11, past the
        // end, so the step goes to the top of column 2, which is row 2.
        QTest::newRow("row forward keeps column") << true << 8 << 10 << 3 << 2;
        // Column 0 would start at row 0, which is not a picture, so its first picture is row 3.
        QTest::newRow("row forward column 0") << true << 9 << 10 << 3 << 3;
        // Going up from the top of column 2 lands on the last picture in that column: 8 is the
        // highest row up to 9 that leaves 2 when divided by 3.
        QTest::newRow("row back keeps column") << false << 2 << 10 << 3 << 8;
        QTest::newRow("row back column 1") << false << 1 << 11 << 3 << 10;
        QTest::newRow("row back inside") << false << 7 << 10 << 3 << 4;
        // Going forward from -1 starts at the first picture, but going back from it has no place
        // to go and stays at -1.
        QTest::newRow("back with nothing browsed") << false << -1 << 10 << 1 << -1;
    }

    void localSteps()
    {
        QFETCH(bool, forward);
        QFETCH(int, from);
        QFETCH(int, rows);
        QFETCH(int, step);
        QFETCH(int, to);
        QCOMPARE(forward ? PictureBrowseSteps::localForward(from, rows, step)
                         : PictureBrowseSteps::localBack(from, rows, step),
                 to);
    }

    void onlineSteps_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("to");
        // Online pictures count from 0 with no leading entry, and a step of 3 behaves as a row of
        // two. From 2 the next would be 4, past the last index 3, so it wraps to the top of the
        // same column, index 0.
        QTest::newRow("row of 4 at 2") << true << 2 << 4 << 3 << 0;
        QTest::newRow("row of 4 at 3") << true << 3 << 4 << 3 << 1;
        QTest::newRow("row of 5 at 3") << true << 3 << 5 << 3 << 1;
        QTest::newRow("row of 5 at 4") << true << 4 << 5 << 3 << 0;
        QTest::newRow("last wraps") << true << 3 << 4 << 1 << 0;
        QTest::newRow("first") << true << -1 << 4 << 1 << 0;
        QTest::newRow("back from 0") << false << 0 << 4 << 1 << 3;
        // With five pictures the second column holds indexes 1 and 3, so going up from 1 wraps to
        // 3 and not to the last index 4.
        QTest::newRow("row back odd") << false << 1 << 5 << 3 << 3;
        QTest::newRow("row back from 0 even") << false << 0 << 4 << 3 << 2;
    }

    void onlineSteps()
    {
        QFETCH(bool, forward);
        QFETCH(int, from);
        QFETCH(int, count);
        QFETCH(int, step);
        QFETCH(int, to);
        QCOMPARE(forward ? PictureBrowseSteps::onlineForward(from, count, step)
                         : PictureBrowseSteps::onlineBack(from, count, step),
                 to);
    }

    void stepsShowThePictures()
    {
        QTemporaryDir folder;
        window()->setCurDirectory(folder.path());
        QJsonArray list;
        for (int i = 0; i < 9; ++i)
            list << entry(folder.filePath(QStringLiteral("p%1.png").arg(i)), 1, 1, 1);
        publish(folder.path(), list);
        QSignalSpy shown(window(), &CVDMainWindow::setCurBrowserImageFileName);
        QSignalSpy order(window(), &CVDMainWindow::browseImageOrder);
        // Nine pictures and the leading entry make rows 0 to 9, so p8.png is row 9, the last. One
        // step forward wraps to row 1, p0.png, and the step back returns.
        window()->doBrowseImage(folder.filePath("p8.png"), 9);
        window()->forwardImage();
        QCOMPARE(shown.last().first().toString(), folder.filePath("p0.png"));
        QCOMPARE(order.last(), (QVariantList{"local", 1, 10}));
        window()->backImage();
        QCOMPARE(shown.last().first().toString(), folder.filePath("p8.png"));
    }

    void onlineList()
    {
        window()->setBrowseSource(QStringLiteral("online"));
        QSignalSpy items(window(), &CVDMainWindow::browseOnlineImageItem);
        const QJsonArray entries{QJsonObject{{"photoUrl", "http://127.0.0.1/a"}}, QJsonObject{{"photoUrl", "http://127.0.0.1/b"}},
                                 QJsonObject{{"x", 1}}, QJsonObject{{"photoUrl", "http://127.0.0.1/d"}}};
        const QString four = QString::fromUtf8(QJsonDocument(entries).toJson());
        CVDAppSetting::GetInstance()->setUserLogon(false);
        window()->setOnlineBrowseList(four);
        // Without a logged-on user the list is refused, though the text is a valid one.
        QVERIFY(window()->d->m_onlineBrowseList.isEmpty());
        CVDAppSetting::GetInstance()->setUserLogon(true);
        window()->setOnlineBrowseList(four);
        // The third entry has no "photoUrl" and is dropped, which leaves three of the four. The
        // first one left is shown at once, as index 0.
        QCOMPARE(window()->d->m_onlineBrowseList.size(), 3);
        QCOMPARE(items.last(), (QVariantList{"http://127.0.0.1/a", 0}));
        CVDAppSetting::GetInstance()->setUserLogon(false);
        window()->forwardImage();
        // Stepping needs the logon too: with the list still filled, the index stays where it was.
        QCOMPARE(window()->d->m_browseIndex, 0);
        CVDAppSetting::GetInstance()->setUserLogon(true);
        items.clear();
        const QString notAList = QString::fromUtf8(QJsonDocument(entries.at(0).toObject()).toJson());
        // An empty array, a single object and text that is not JSON. All three leave the list
        // empty and announce no picture; the first also shows that the three earlier entries are
        // thrown away.
        for (const QString &text : {QStringLiteral("[]"), notAList, QStringLiteral("nonsense")}) {
            window()->setOnlineBrowseList(text);
            QVERIFY(window()->d->m_onlineBrowseList.isEmpty());
        }
        QVERIFY(items.isEmpty());
        // Both settings outlive this test, and the others expect to browse local pictures.
        CVDAppSetting::GetInstance()->setUserLogon(false);
        window()->setBrowseSource(QStringLiteral("local"));
    }

    void browseDocksThePanel()
    {
        window()->resize(1200, 800);
        const auto ratio = CVDAppSetting::GetInstance()->getObjectWidthRatio();
        QSignalSpy pages(window(), &CVDMainWindow::mainPageChanged);
        window()->browse();
        QCOMPARE(window()->getPageIndex(), 3);
        QCOMPARE(pages.last(), QVariantList{3});
        QWidget *panel = window()->d->m_dialogMap.value("VdBrowseCtrl.qml");
        QVERIFY(panel);
        // Below the header band, whose window buttons stay in reach.
        const int top = int(CVDAppSetting::GetInstance()->workArea().value(QStringLiteral("top")).toInt() * ratio);
        // The panel sits at the right edge and reaches from the header to the bottom. At a ratio
        // of 1 it would start at x 840 and be 360 wide. The width is cut to a whole number before
        // it is subtracted, as in the window, so that the two agree at uneven ratios.
        QCOMPARE(panel->geometry(), QRect(1200 - int(360 * ratio), top, int(360 * ratio), 800 - top));
        window()->setBrowserSize(QStringLiteral("min"));
        QCOMPARE(panel->width(), int(52 * ratio));
        // The panel's own scan ends on the first picture of the folder.
        QTRY_COMPARE(scanners(), 0);
        window()->closeDialog(DialogPages::Browse);
        window()->setPageIndex(0);
    }

    void editFlows()
    {
        QTemporaryDir folder;
        const QString picture = writePicture(folder.filePath("edit.png"), 30, 20);
        window()->editImageFile(picture, false, QStringLiteral("title"));
        QCOMPARE(window()->opened.last(), picture + ",0,0");
        QCOMPARE(window()->d->m_editTitle, QStringLiteral("title"));
        IDocument *document = window()->d->m_framework->getCurrentDocument();
        QVERIFY(document);
        // Checked straight after the call: the document is already current while its image is
        // still being loaded.
        QVERIFY(document->isLoadingImage());

        // Must be set up before the call. It also works as a check, since QtTest fails the test if
        // the message does not come.
        QTest::ignoreMessage(QtDebugMsg, "CVDMainWindow::openDocument failed!");
        const int dialogs = window()->d->m_dialogMap.size();
        window()->editPopImageFile(folder.filePath("gone.nef"), false, QStringLiteral("other"));
        // The title changes even though the file cannot be opened, while the number of dialogs
        // stays as it was.
        QCOMPARE(window()->d->m_editTitle, QStringLiteral("other"));
        QCOMPARE(window()->d->m_dialogMap.size(), dialogs);
    }

    void photoAlbumPicker()
    {
        QTemporaryDir folder;
        const QString picture = writePicture(folder.filePath("pick.jpg"), 4, 4);
        QString filters;
        // Answers in place of a real file dialog, which would wait for a user. The request's
        // filters are copied out to be checked afterwards.
        FileDialogs::setAnswerer([&](const FileDialogs::Request &request) {
            filters = request.filters;
            return FileDialogs::Answer{{picture}, QString()};
        });
        QSignalSpy picked(CVDAppInstance::GetInstance()->getPadController(), &CPadController::documentPickerResultSignal);
        window()->openPhotoAlbum(QStringLiteral("discssTextInput"));
        // Removed as soon as the call is done, because the answerer holds references to locals of
        // this function.
        FileDialogs::setAnswerer({});
        QCOMPARE(filters, QStringLiteral("JPG Files(*.jpg)"));
        QCOMPARE(picked.size(), 1);
        // The tag given to openPhotoAlbum() comes back unchanged, so that a listener can tell
        // whose request was answered.
        QCOMPARE(picked.first(), (QVariantList{"discssTextInput", QString(), picture}));
    }
};

} // namespace

// Makes the application object and runs the private slots in the order they are declared, with
// initTestCase() first and cleanupTestCase() last. The class is declared in a source file, so its
// moc output has to be included after it.
QTEST_MAIN(TestLocalPictures)
#include "tst_localpictures.moc"
