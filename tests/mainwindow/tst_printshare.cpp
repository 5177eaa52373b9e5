// Printing into PDF files and onto paper, and the files made for sharing, cloud printing
// and transfers.
#include "SaveExportFixture.h"

namespace SaveExportTest {

class TestPrintShare : public SaveExportFixture
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase, init and cleanup by name as slots of the test object, so these
    // three pass the calls on to the fixture.
    void initTestCase() { SaveExportFixture::initTestCase(); }
    void init() { SaveExportFixture::init(); }
    void cleanup() { SaveExportFixture::cleanup(); }

    // ---- Printing ----------------------------------------------------------------------------

    // Three pages, each covered by a picture of its own colour; the first page current.
    void threeColouredPages()
    {
        newCanvas(600, 400, 72);
        addPicture(QSize(600, 400), pageColour(0));
        for (int i = 1; i < 3; ++i) {
            window()->insertPage(-1);
            // The new page has to be current before addPicture, so that colour i ends up on page
            // i.
            window()->gotoPage(i);
            addPicture(QSize(600, 400), pageColour(i));
        }
        window()->gotoPage(0);
        QCOMPARE(current()->getPageCount(), 3);
    }

    // order holds page indexes from 0, one for each sheet, while fromPage and toPage count from 1:
    // the range 2-2 is index 1, and 2-9 of three pages ends at index 2.
    void printsIntoAPdfFile_data()
    {
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("whole document") << QVariantMap() << QList<int>{0, 1, 2} << false;
        QTest::newRow("range 2-2") << QVariantMap{{"printRange", "range"}, {"fromPage", 2}, {"toPage", 2}}
                                   << QList<int>{1} << false;
        QTest::newRow("range past the end") << QVariantMap{{"printRange", "range"}, {"fromPage", 2}, {"toPage", 9}}
                                            << QList<int>{1, 2} << false;
        // Index 2, because the row makes the last page current before it prints.
        QTest::newRow("current page") << QVariantMap{{"printRange", "current"}} << QList<int>{2} << false;
        // The layout letter is read with its case: "x" turns the paper, "X" in the next row does
        // not.
        QTest::newRow("x is landscape") << QVariantMap{{"pageLayout", "x"}} << QList<int>{0, 1, 2} << true;
        QTest::newRow("X is portrait") << QVariantMap{{"pageLayout", "X"}} << QList<int>{0, 1, 2} << false;
        QTest::newRow("custom paper id keeps A4") << QVariantMap{{"sizeId", int(QPageSize::Custom)}}
                                                  << QList<int>{0, 1, 2} << false;
        // Copies come set by set, 0 1 2 0 1 2, not each page twice in a row.
        QTest::newRow("two copies repeat the set")
            << QVariantMap{{"printNumber", 2}, {"positionMode", "fillPage"}} << QList<int>{0, 1, 2, 0, 1, 2} << false;
    }

    void printsIntoAPdfFile()
    {
        QFETCH(QVariantMap, extra);
        QFETCH(QList<int>, order);
        QFETCH(bool, landscape);
        threeColouredPages();
        // Away from page 0, where threeColouredPages ends; otherwise a job that always took the
        // first page would pass as "current page".
        window()->gotoPage(2);
        const QString pdf = tmp(QStringLiteral("pages.pdf"));
        QVERIFY(window()->doPrint(pdfJob(pdf, extra), false));
        const PdfFacts facts = pdfFacts(pdf);
        QCOMPARE(facts.pages, order.size());
        QCOMPARE(facts.pageSize.width() > facts.pageSize.height(), landscape);
        const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
        // Compares the longer sides, so one check covers both upright and landscape sheets.
        QCOMPARE(qRound(qMax(facts.pageSize.width(), facts.pageSize.height())), qRound(a4.height()));
        for (int k = 0; k < order.size(); ++k) {
            // Sheets in the PDF count from 1, the list from 0.
            const QImage printed = pdfPage(pdf, k + 1);
            QVERIFY(!printed.isNull());
            // The expected colour comes from rendering the page itself. Its picture covers the
            // whole page, so the centre pixel is enough to tell the pages apart.
            const QImage rendered = current()->getPage(order.at(k))->renderPageImage(true, true);
            const QRgb expected = rendered.pixel(rendered.width() / 2, rendered.height() / 2);
            const QRgb actual = printed.pixel(printed.width() / 2, printed.height() / 2);
            QVERIFY2(closeColours(actual, expected, PrintedColourTolerance), qPrintable(QStringLiteral("sheet %1: %2 against %3")
                                                                    .arg(k + 1)
                                                                    .arg(QColor(actual).name(), QColor(expected).name())));
        }
    }

    // The result does not say whether a sheet came out: no document and an unknown kind return
    // true, while zero copies, a dialog that is not accepted, an unreadable picture and an
    // unwritable target return false.
    void printingThatPrintsNothing()
    {
        const QString pdf = tmp(QStringLiteral("none.pdf"));
        // No document: nothing to print, as asked.
        QVERIFY(window()->doPrint(pdfJob(pdf), false));
        threeColouredPages();
        QVERIFY(!window()->doPrint(pdfJob(pdf, {{"printNumber", 0}}), false));
        // The second argument brings up the print dialog. printAnswer is left as the fixture sets
        // it here; the puzzle row has to set Accepted to get its sheets.
        QVERIFY(!window()->doPrint(pdfJob(pdf), true));
        QCOMPARE(window()->printDialogs, 1);
        // An unknown kind prints nothing and says so the way the print dialog expects.
        QVERIFY(window()->doPrint(pdfJob(pdf, {{"docType", "poster"}}), false));
        // A puzzle picture that does not load, and a PDF that cannot be written.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: refused")));
        QVERIFY(!window()->doPrint(pdfJob(pdf, {{"docType", "puzzleImg"}, {"filePath", tmp("missing.png")}}), false));
        QVERIFY(!window()->doPrint(pdfJob(tmp(QStringLiteral("missing/x.pdf"))), false));
        QVERIFY(!window()->doPrint(pdfJob(QString()), false));
        // Looked at after all the calls, most of which were given this same path.
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // Opens no document: the picture comes from filePath alone, and two copies make two sheets.
    void aPuzzlePicturePrintsOneSheetPerCopy()
    {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        QVERIFY(picture.save(tmp(QStringLiteral("puzzle.png"))));
        const QString pdf = tmp(QStringLiteral("puzzle.pdf"));
        // Without this answer the dialog would end the job before anything is printed.
        window()->printAnswer = QDialog::Accepted;
        QVERIFY(window()->doPrint(
            pdfJob(pdf, {{"docType", "puzzleImg"}, {"filePath", tmp("puzzle.png")}, {"printNumber", 2}}), true));
        QCOMPARE(pdfFacts(pdf).pages, 2);
        // The second sheet is the one examined, so a blank repeat would be noticed.
        const QImage sheet = pdfPage(pdf, 2);
        QVERIFY(closeColours(sheet.pixel(sheet.width() / 2, sheet.height() / 2), QColor(Qt::darkMagenta).rgb()));
    }

    // Alignment counts the nine places row by row from 0 at the top left: 2 is top right, 4 the
    // centre, 8 bottom right. target is the area on the paper and source the part of the picture
    // that fills it, both in whole pixels.
    void placementOnThePaper_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QRectF>("source");
        // The scale is the smaller of 3000 / 600 and 2000 / 900, so 2.22: the picture becomes 1333
        // by 2000 and starts at 3000 - 1333 = 1667.
        QTest::newRow("autoFit, top right") << QSize(3000, 2000) << QSize(600, 900) << "autoFit" << 2
                                            << QRectF(1667, 0, 1333, 2000) << QRectF(0, 0, 600, 900);
        // Here the width decides: 1000 / 3000 gives a height of 333, and half of the remaining
        // 1667 is 833 once the fraction is dropped.
        QTest::newRow("autoFit of a wide picture fits the width")
            << QSize(1000, 2000) << QSize(3000, 1000) << "autoFit" << 4 << QRectF(0, 833, 1000, 333)
            << QRectF(0, 0, 3000, 1000);
        // 2480 / 4000 is 0.62, so the height is 1240 and the space above it (3508 - 1240) / 2 =
        // 1134.
        QTest::newRow("widthFit, centred") << QSize(2480, 3508) << QSize(4000, 2000) << "widthFit" << 4
                                           << QRectF(0, 1134, 2480, 1240) << QRectF(0, 0, 4000, 2000);
        // At the scale 2.48 the picture would be 4960 high on a page of 3508. Only 3508 / 2.48 =
        // 1414 source rows fit, taken from the middle: (2000 - 1414) / 2 = 293.
        QTest::newRow("widthFit cuts the source") << QSize(2480, 3508) << QSize(1000, 2000) << "widthFit" << 4
                                                  << QRectF(0, 0, 2480, 3508) << QRectF(0, 293, 1000, 1414);
        // The same cut sideways: at 0.8 the page shows 1000 / 0.8 = 1250 source columns, starting
        // at (3000 - 1250) / 2 = 875.
        QTest::newRow("heightFit cuts the source") << QSize(1000, 800) << QSize(3000, 1000) << "heightFit" << 4
                                                   << QRectF(0, 0, 1000, 800) << QRectF(875, 0, 1250, 1000);
        // Not scaled, so the position is simply the space left over: 2480 - 1000 and 3508 - 800.
        QTest::newRow("trueSize, bottom right") << QSize(2480, 3508) << QSize(1000, 800) << "trueSize" << 8
                                                << QRectF(1480, 2708, 1000, 800) << QRectF(0, 0, 1000, 800);
        // The mode passed is freeScale, which keeps the picture's pixels as trueSize does. The
        // surplus of 200 each way is cut evenly, 100 from every side.
        QTest::newRow("trueSize larger than the page") << QSize(1000, 800) << QSize(1200, 1000) << "freeScale" << 4
                                                       << QRectF(0, 0, 1000, 800) << QRectF(100, 100, 1000, 800);
        QTest::newRow("alignment 9 places like 0") << QSize(2480, 3508) << QSize(1000, 800) << "trueSize" << 9
                                                   << QRectF(0, 0, 1000, 800) << QRectF(0, 0, 1000, 800);
        // Width and height are stretched separately, by 3.33 and by 4, so the proportions are not
        // kept and nothing is cut.
        QTest::newRow("fillPage") << QSize(1000, 800) << QSize(300, 200) << "fillPage" << 4 << QRectF(0, 0, 1000, 800)
                                  << QRectF(0, 0, 300, 200);
        // This row and the two after it have a side of zero somewhere, which must give two empty
        // rectangles and no division by it.
        QTest::newRow("no page") << QSize() << QSize(300, 200) << "autoFit" << 4 << QRectF() << QRectF();
        QTest::newRow("no picture width") << QSize(1000, 800) << QSize(0, 200) << "autoFit" << 4 << QRectF() << QRectF();
        QTest::newRow("no picture height") << QSize(1000, 800) << QSize(300, 0) << "widthFit" << 4 << QRectF()
                                           << QRectF();
    }

    void placementOnThePaper()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, picture);
        QFETCH(QString, mode);
        QFETCH(int, alignment);
        QFETCH(QRectF, target);
        QFETCH(QRectF, source);
        // The function takes a paint device and an image of the page's size serves as the paper;
        // one bit per pixel keeps the large pages small in memory. An empty page becomes a null
        // image.
        const QImage paper = page.isEmpty() ? QImage() : QImage(page, QImage::Format_Mono);
        QSize part = picture;
        // Both start as something other than the empty rectangle, so a call that left them
        // untouched would fail the rows that expect one.
        QRectF placed(1, 1, 1, 1);
        QRectF taken(1, 1, 1, 1);
        CVDMainWindow::getPrintRect(placed, taken, &paper, part, picture, mode, alignment);
        QCOMPARE(placed, target);
        QCOMPARE(taken, source);
    }

    // The PDF printer is added after whatever printers the machine has, so the list is never empty
    // and the last entry can be checked anywhere.
    void thePrinterListEndsWithThePdfPrinter()
    {
        const QVariantList printers = window()->getPrinterList(300);
        QVERIFY(!printers.isEmpty());
        const QVariantMap pdf = printers.last().toMap();
        QCOMPARE(pdf.value("printerName").toString(), CVDMainWindow::PdfPrinterName);
        const QVariantMap a4 = pdf.value("supportedPageSizes").toList().first().toMap();
        QCOMPARE(a4.value("id").toInt(), 0);
        QCOMPARE(a4.value("key").toString(), QStringLiteral("A4"));
        // The paper size is given in pixels at the resolution passed to getPrinterList, 300 here.
        QCOMPARE(a4.value("size").toSize(), QPageSize(QPageSize::A4).sizePixels(300));
    }

    // ---- Print, share and cloud-print files ----------------------------------------------------

    void thePrintFileFitsThePreview()
    {
        // 800 / 3200 is 0.25 and 600 / 1200 is 0.5. The smaller one applies, so the file is 800 by
        // 300, and the signal passes the 0.25 on with the path.
        newCanvas(3200, 1200, 72);
        QSignalSpy saved(window(), &CVDMainWindow::notifyPrintImgSaved);
        const QString path = window()->saveFileForPrint(800, 600);
        QVERIFY(path.startsWith(dataPath() + QStringLiteral("tmp/print/")));
        QCOMPARE(QImage(path).size(), QSize(800, 300));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first(), (QVariantList{path, 0.25}));
    }

    // The limit is on the area: 2000 * 2000 is 4,000,000 pixels. 2001 by 2000 has 4,002,000, so
    // both sides shrink by the root of the ratio, about 0.99975, to 2000.5 and 1999.5, and the
    // fractions are dropped.
    void theShareFileKeepsWithinItsPixels_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("written");
        QTest::newRow("at the limit") << QSize(2000, 2000) << QSize(2000, 2000);
        QTest::newRow("above it") << QSize(2001, 2000) << QSize(2000, 1999);
    }

    void theShareFileKeepsWithinItsPixels()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, written);
        newCanvas(page.width(), page.height(), 72);
        QSignalSpy saved(window(), &CVDMainWindow::notifyShareImgSaved);
        const QString path = window()->saveFileForShare();
        QVERIFY(path.startsWith(dataPath() + QStringLiteral("tmp/share/")));
        QCOMPARE(QImageReader(path).size(), written);
        QCOMPARE(saved.size(), 1);
    }

    // No row starts with a document, so every call here meets a missing page. It has to return an
    // empty path and stay silent, since a signal would announce a file that does not exist.
    void withoutAPageNothingIsWritten()
    {
        QSignalSpy printed(window(), &CVDMainWindow::notifyPrintImgSaved);
        QSignalSpy shared(window(), &CVDMainWindow::notifyShareImgSaved);
        QCOMPARE(window()->saveFileForPrint(800, 600), QString());
        QCOMPARE(window()->saveFileForShare(), QString());
        QCOMPARE(window()->createCloudPrintFile(), QString());
        QCOMPARE(window()->createPngFile(QStringLiteral("x")), QString());
        QCOMPARE(printed.size() + shared.size(), 0);
    }

    void shareOpensTheSkinsPage_data()
    {
        QTest::addColumn<bool>("cute");
        QTest::addColumn<QString>("pageName");
        QTest::newRow("normal") << false << "VdShareImage.qml";
        QTest::newRow("cute") << true << "./pad/VdShareImageForCuteTheme.qml";
    }

    void shareOpensTheSkinsPage()
    {
        QFETCH(bool, cute);
        QFETCH(QString, pageName);
        newCanvas(300, 200, 72);
        // Set before share, which chooses the page to open by the theme.
        pad()->setCuteTheme(cute);
        QSignalSpy shared(window(), &CVDMainWindow::notifyShareImgSaved);
        window()->share();
        QVERIFY(window()->d->m_dialogMap.contains(pageName));
        // Rendered once: by the cute page's opener, or by the normal page itself.
        QCOMPARE(shared.size(), 1);
        QQuickWidget *view = window()->getQuickDialogMap().value(pageName);
        // The picture may still be loading when the dialog opens, hence the repeated check; status
        // 1 is Ready for a QML Image.
        QTRY_COMPARE(view->rootObject()->findChild<QQuickItem *>("sharePicture")->property("status").toInt(), 1);
        // A reply that is not the service's JSON shows the failure, not a link.
        QQuickItem *root = view->rootObject();
        // Puts the page into the state of a request under way, so that the reply below has
        // something to end.
        root->setProperty("waiting", true);
        // The signal is raised by hand, as the page listens to it for its answer; no service is
        // needed.
        emit window()->httpPostEnd(QStringLiteral("createShareLink"), QStringLiteral("<html>502</html>"));
        QCOMPARE(root->property("waiting").toBool(), false);
        QCOMPARE(root->property("shareLink").toString(), QString());
        QVERIFY(!root->findChild<QQuickItem *>("shareMessage")->property("text").toString().isEmpty());
        // The theme would otherwise stay on for the rows that follow.
        pad()->setCuteTheme(false);
    }

    void pngFilesOfTheCurrentPage()
    {
        // createPngFile brings the longer side to 1024: 4000 * 0.256 is 1024 and 2000 * 0.256 is
        // 512. The cloud print file below keeps the full 2000 by 4000.
        newCanvas(2000, 4000, 72);
        const QString path = window()->createPngFile(QStringLiteral("x"));
        QVERIFY(path.startsWith(dataPath() + QStringLiteral("tmp/x/")));
        QCOMPARE(QImageReader(path).size(), QSize(512, 1024));
        // One folder level is made, no more.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: cannot write")));
        QCOMPARE(window()->createPngFile(QStringLiteral("a/b")), QString());
        const QString cloud = window()->createCloudPrintFile();
        QVERIFY(cloud.startsWith(dataPath() + QStringLiteral("tmp/cloudPrint/")));
        QCOMPARE(QImageReader(cloud).size(), QSize(2000, 4000));
    }

    // The upload is one multipart request whose parts come in a fixed order: the file's bytes, the
    // number, the title. Whatever the service replies is passed on through httpPostEnd.
    void albumUploadRelaysTheReply()
    {
        FakeCloudService fake;
        // The port is fixed by the address the application is shipped with, so a program already
        // listening there has to be reported as the cause.
        QVERIFY2(fake.start(8610), "the shipped cloud address 127.0.0.1:8610 is taken");
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setUserLogon(true);
        setting->setUserToken(QStringLiteral("album-token"));
        // A failing check returns from the function at once; the guard signs out on that way too,
        // so later rows do not start signed in.
        auto signOut = qScopeGuard([setting] {
            setting->setUserToken(QString());
            setting->setUserLogon(false);
        });
        QSignalSpy ended(window(), &CVDMainWindow::httpPostEnd);
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(tmp(QStringLiteral("page.png")), "PNG"));

        window()->uploadToAlbum(tmp(QStringLiteral("page.png")), QStringLiteral("Sea view"), 42);
        // The reply arrives through the event loop, which QTRY_COMPARE keeps running while it
        // waits.
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toString(), QStringLiteral("uploadToAlbum"));
        const QList<FakePart> parts =
            FakeCloudService::splitMultipart(fake.requestsTo(QStringLiteral("/api/v1/album/uploadImage")).first());
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0).body, readAll(tmp(QStringLiteral("page.png"))));
        QCOMPARE(parts.at(1).body, QByteArray("42"));
        QCOMPARE(parts.at(2).body, QByteArray("Sea view"));

        // A reply that is no JSON reaches the page as it came.
        fake.setReply(QStringLiteral("/api/v1/album/uploadImage"), FakeReply::bytes("<html>busy</html>", "text/html"));
        window()->uploadToAlbum(tmp(QStringLiteral("page.png")), QStringLiteral("again"), 42);
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(ended.last(), (QVariantList{QStringLiteral("uploadToAlbum"), QStringLiteral("<html>busy</html>")}));
    }

    // Checks both halves of the promise: a picture that can be sent arrives in a form the service
    // shows, and one that cannot makes createShareLink return false with no request and no signal.
    void shareLinksSendThePictureOrNothing()
    {
        FakeCloudService fake;
        QVERIFY2(fake.start(8610), "the shipped cloud address 127.0.0.1:8610 is taken");
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setUserLogon(true);
        setting->setUserToken(QStringLiteral("share-token"));
        QSignalSpy ended(window(), &CVDMainWindow::httpPostEnd);

        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        // The suffix is in capitals, so recognising the kind must not depend on case. The TIFF is
        // expected to arrive as PNG, the JPEG byte for byte.
        QVERIFY(picture.save(tmp(QStringLiteral("B.TIF")), "TIFF"));
        QVERIFY(picture.save(tmp(QStringLiteral("c.jpg")), "JPEG"));
        QVERIFY(window()->createShareLink(tmp(QStringLiteral("B.TIF")), 7));
        QVERIFY(window()->createShareLink(tmp(QStringLiteral("c.jpg")), 30));
        QTRY_COMPARE(ended.size(), 2);
        const QList<FakeRequest> sent = fake.requestsTo(QStringLiteral("/api/v1/photo/shareLink"));
        QCOMPARE(sent.size(), 2);
        // The two requests may arrive in either order. Both lists are filled in the same turn of
        // the loop, so the period at an index belongs to the body at that index.
        QList<QByteArray> periods;
        QList<QByteArray> bodies;
        for (const FakeRequest &request : sent) {
            const QList<FakePart> parts = FakeCloudService::splitMultipart(request);
            bodies << parts.value(0).body;
            periods << parts.value(1).body;
        }
        QVERIFY(periods.contains("7") && periods.contains("30"));
        QVERIFY(bodies.contains(readAll(tmp(QStringLiteral("c.jpg")))));
        // The link asked for with 7 is the TIFF's, so this finds its body wherever it arrived.
        const QByteArray converted = bodies.at(periods.indexOf("7"));
        QVERIFY(converted.startsWith("\x89PNG"));
        QCOMPARE(QImage::fromData(converted).size(), QSize(64, 48));
        QCOMPARE(ended.first().first().toString(), QStringLiteral("createShareLink"));

        // Nothing that cannot be sent is waited for.
        QFile broken(tmp(QStringLiteral("broken.tif")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        // The same false content under further suffixes, so that each way of reading a picture
        // gets to refuse it. shot.NEF is the opposite case: a sound JPEG under a raw suffix,
        // refused as well.
        QVERIFY(QFile::copy(tmp(QStringLiteral("broken.tif")), tmp(QStringLiteral("broken.psd"))));
        QVERIFY(QFile::copy(tmp(QStringLiteral("broken.tif")), tmp(QStringLiteral("page.eps"))));
        QVERIFY(QFile::copy(tmp(QStringLiteral("c.jpg")), tmp(QStringLiteral("shot.NEF"))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: ")));
        for (const char *name : {"missing.png", "broken.tif", "broken.psd", "page.eps", "shot.NEF"})
            QVERIFY2(!window()->createShareLink(tmp(QLatin1String(name)), 1), name);
        setting->setUserToken(QString());
        setting->setUserLogon(false);
        // The same JPEG went through above; now the missing sign-in alone is the reason for the
        // refusal.
        QVERIFY(!window()->createShareLink(tmp(QStringLiteral("c.jpg")), 1));
        // Gives a request sent by mistake time to arrive before the counts are compared with the
        // two of the first half.
        QTest::qWait(100);
        QCOMPARE(fake.requestsTo(QStringLiteral("/api/v1/photo/shareLink")).size(), 2);
        QCOMPARE(ended.size(), 2);
    }

    // Kinds the share service cannot show go as their PNG rendering.
    void shareLinksSendEpsAndRawAsPng_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("eps") << QStringLiteral("drawing.eps") << QSize(40, 30);
        QTest::newRow("dng") << QStringLiteral("shot.DNG") << QSize(DngFixture::Width, DngFixture::Height);
    }

    void shareLinksSendEpsAndRawAsPng()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QString path = tmp(name);
        // Case matters in this comparison, but only the EPS row has to match; the other name ends
        // in .DNG and takes the branch below.
        if (name.endsWith(QLatin1String(".eps"))) {
            // A red left half and a blue right half, written as EPS by Ghostscript itself.
            const QString program = tmp(QStringLiteral("halves.ps"));
            QFile ps(program);
            QVERIFY(ps.open(QIODevice::WriteOnly));
            ps.write("<< /PageSize [40 30] >> setpagedevice\n"
                     "1 0 0 setrgbcolor 0 0 20 30 rectfill 0 0 1 setrgbcolor 20 0 20 30 rectfill showpage\n");
            ps.close();
            QProcess gs;
            gs.start(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                            QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=eps2write"),
                                            QStringLiteral("-sOutputFile=") + path, program});
            // Also false if gs cannot be started, so the row needs Ghostscript on the search path.
            QVERIFY(gs.waitForFinished(30000));
            QCOMPARE(gs.exitCode(), 0);
        } else {
            QVERIFY(DngFixture::write(path));
        }
        FakeCloudService fake;
        QVERIFY2(fake.start(8610), "the shipped cloud address 127.0.0.1:8610 is taken");
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setUserLogon(true);
        setting->setUserToken(QStringLiteral("share-token"));
        QSignalSpy ended(window(), &CVDMainWindow::httpPostEnd);
        // The result is kept and checked only after signing out, because a failing QVERIFY returns
        // at once and would leave the account signed in.
        const bool started = window()->createShareLink(path, 3);
        setting->setUserToken(QString());
        setting->setUserLogon(false);
        QVERIFY(started);
        QTRY_COMPARE(ended.size(), 1);
        const QList<FakeRequest> sent = fake.requestsTo(QStringLiteral("/api/v1/photo/shareLink"));
        QCOMPARE(sent.size(), 1);
        const QList<FakePart> parts = FakeCloudService::splitMultipart(sent.first());
        QCOMPARE(parts.value(1).body, QByteArray("3"));
        QVERIFY(parts.value(0).body.startsWith("\x89PNG"));
        const QImage shared = QImage::fromData(parts.value(0).body);
        // A rendering may gain or lose a pixel at its edges, so two are allowed each way.
        QVERIFY(qAbs(shared.width() - size.width()) <= 2 && qAbs(shared.height() - size.height()) <= 2);
        // A quarter and three quarters across, for the EPS about 10 and 30 of 40, both far from
        // the seam at 20 where the colours could mix.
        const QRgb left = shared.pixel(shared.width() / 4, shared.height() / 2);
        const QRgb right = shared.pixel(shared.width() * 3 / 4, shared.height() / 2);
        // Compares the channels with each other instead of exact values, since developing a raw
        // picture changes the colours. It still catches a mirrored or single-coloured result.
        QVERIFY2(qRed(left) > qBlue(left) && qBlue(right) > qRed(right),
                 qPrintable(QStringLiteral("%1 %2").arg(left, 0, 16).arg(right, 0, 16)));
    }

    // Three transfers of one path under one name: the file is stored the first time and then kept,
    // while every call adds an entry to the list.
    void transfersAreFiledOnceAndListedEachTime()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString source = tmp(QStringLiteral("sent.png"));
        QVERIFY(picture.save(source));
        // Holds path separators and a step upwards, so the folder has to be named by safeIdName
        // and not by the name itself.
        const QString name = QStringLiteral("kid/../1");
        const QVariantMap map{{"user_name", "--"}, {"user_pic", "p.png"}, {"pic_path", source}, {"transfer_state", 0}};
        window()->addFileTransfer(name, map);
        const QString target = dataPath() + QStringLiteral("transfer_files/") + safeIdName(name) + QStringLiteral("/sent.png");
        QCOMPARE(readAll(target), readAll(source));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ExeOwner;
        // Group and others get no access and the owner no right to execute; the next check makes
        // sure that the owner can still write.
        QCOMPARE(QFile::permissions(target) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(target).testFlag(QFileDevice::WriteOwner));
        // The source changes after the first transfer, so the last comparison of the two files can
        // tell a kept copy from a replaced one.
        picture.fill(Qt::blue);
        QVERIFY(picture.save(source));
        QVariantMap other = map;
        other.insert(QStringLiteral("user_name"), QStringLiteral("someone"));
        window()->addFileTransfer(name, other);
        // Also leaves out the picture and the state, so an incomplete map must still be listed.
        window()->addFileTransfer(name, QVariantMap{{"user_name", "someone"}, {"pic_path", source}});
        QVERIFY(readAll(target) != readAll(source));

        // The models are reached as the QML pages reach them, through the context properties of
        // the root context.
        QQmlContext *context = window()->quickWidget()->rootContext();
        auto *lists = qobject_cast<CObjectListModel *>(context->contextProperty("transferFileListModel").value<QObject *>());
        auto *items = qobject_cast<CObjectListModel *>(context->contextProperty("transferFileItemModel").value<QObject *>());
        QCOMPARE(lists->length(), 3);
        // The first entry carries the unaltered name, although its folder on disk uses the safe
        // form; the second entry has no name field at all.
        QCOMPARE(lists->get(0, QStringLiteral("list_name")).toString(), name);
        QVERIFY(!lists->get(1).contains(QStringLiteral("list_name")));
        const QVariantMap listed = lists->get(0, QStringLiteral("list")).toList().value(0).toMap();
        // The entry points to the stored copy, not to the file that was sent, so it stays valid
        // when the source changes. The state went in as the number 0 and is read back as text.
        QCOMPARE(listed.value("pic_path").toString(), target);
        QCOMPARE(listed.value("transfer_state").toString(), QStringLiteral("0"));
        QCOMPARE(items->length(), 1);
        QCOMPARE(items->get(0, QStringLiteral("pic_path")).toString(), target);
    }
};

} // namespace SaveExportTest

using SaveExportTest::TestPrintShare;
QTEST_MAIN(TestPrintShare)
#include "tst_printshare.moc"
