// Pictures out of the window: the page and the selection exported, video frames, and the
// AI results saved, snapshotted and uploaded.
#include "SaveExportFixture.h"

namespace SaveExportTest {

class TestPictureExport : public SaveExportFixture
{
    Q_OBJECT

private slots:
    // These three forward to the fixture so that Qt Test finds them as slots here: initTestCase
    // runs once, init and cleanup run around each test and data row.
    void initTestCase() { SaveExportFixture::initTestCase(); }
    void init() { SaveExportFixture::init(); }
    void cleanup() { SaveExportFixture::cleanup(); }

    // ---- Export ---------------------------------------------------------------------------

    void exportOfTheSelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        // A name without a suffix is written as PNG and gains ".png"; a supported suffix is kept
        // and decides the format.
        QTest::newRow("bare name") << "picture" << "picture.png" << QByteArray("png");
        QTest::newRow("jpeg") << "picture.jpeg" << "picture.jpeg" << QByteArray("jpeg");
        QTest::newRow("tiff") << "picture.tiff" << "picture.tiff" << QByteArray("tiff");
        // The empty format is what QImageReader reports when there is no file to read, so the row
        // checks that nothing was written.
        QTest::newRow("gif writes nothing") << "picture.gif" << "picture.gif" << QByteArray();
    }

    void exportOfTheSelection()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        // The 150 is the resolution checked at the end: 150 / 0.0254 = 5905.5 dots per metre, read
        // back as 5905.
        newCanvas(640, 480, 150);
        // Nothing selected: nothing written.
        window()->menuSaveAsImageFile(tmp(name), false);
        QVERIFY(!QFileInfo::exists(tmp(file)));
        window()->GetCurrentPage()->selectObject(addPicture());
        window()->menuSaveAsImageFile(tmp(name), false);
        QCOMPARE(QImageReader(tmp(file)).format(), format);
        // TIFF keeps whole dots per inch, which read back rounded.
        if (!format.isEmpty())
            QVERIFY(qAbs(QImage(tmp(file)).dotsPerMeterX() - 5905) <= (format == "tiff" ? 1 : 0));
    }

    void exportOfThePageLeavesTheDocumentAlone()
    {
        IDocument *document = newCanvas(320, 200);
        // Give the document a name and a modified mark before exporting, so that an export which
        // renamed it or marked it saved would show.
        document->setValue(QStringLiteral("docName"), QStringLiteral("kept"));
        document->setModified(true);
        // The dialog's answer has to be in place before the export asks. "logo" has no suffix, so
        // the chosen filter supplies it: logo.bmp.
        answer(tmp(QStringLiteral("logo")), QStringLiteral("*.bmp"));
        window()->doMenuSaveCanvasAsImageFile();
        const QImage written(tmp(QStringLiteral("logo.bmp")));
        QCOMPARE(written.size(), QSize(320, 200));
        QCOMPARE(written.pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(document->getValue(QStringLiteral("docName")).toString(), QStringLiteral("kept"));
        // An export is not a save: the document still has no file of its own and still counts as
        // modified.
        QVERIFY(document->getFilePath().isEmpty());
        QVERIFY(document->isModified());
        // The folder of the exported picture is remembered for the next save.
        QCOMPARE(window()->getSaveDirectory(), m_dir->path());
    }

    void videoFramesAreEvenAndWithinFullHd()
    {
        newCanvas(2000, 1200);
        QImage picture(50, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (int i = 0; i < 2; ++i) {
            const QString path = tmp(QStringLiteral("p%1.png").arg(i));
            QVERIFY(picture.save(path));
            // Frames are named by position in this list: the first entry becomes 0.jpg, the second
            // 1.jpg.
            window()->d->m_batchImageItems << path;
        }
        QVERIFY(window()->setAllImageItemLinkPath());
        const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/pict2Video/");
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({"0.jpg", "1.jpg"}));
        // The frame is the full 1920 x 1080, not the 1800 x 1080 that the canvas's 5:3 ratio would
        // give.
        QCOMPARE(QImage(folder + QStringLiteral("1.jpg")).size(), QSize(1920, 1080));
        // One unreadable entry makes the whole call fail, although the two before it are good.
        window()->d->m_batchImageItems << tmp(QStringLiteral("missing.png"));
        // Registered before the call that logs it. Qt Test also fails the test if the message
        // never comes, so the refusal must be logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: refused")));
        QVERIFY(!window()->setAllImageItemLinkPath());
    }

    // ---- AI pictures: results as layers, their save-as, the snapshot and the upload copy ----

    void aiPictureSaveAs_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        // The filter decides the format. A typed suffix stays if it belongs to the filter, in
        // either case; otherwise it is replaced, so art.tif under *.png becomes art.png.
        QTest::newRow("bare name under BMP") << "art" << "*.bmp" << "art.bmp" << QByteArray("bmp");
        QTest::newRow("jpeg under JPEG stays") << "art.jpeg" << "*.jpg" << "art.jpeg" << QByteArray("jpeg");
        QTest::newRow("tif under PNG") << "art.tif" << "*.png" << "art.png" << QByteArray("png");
        QTest::newRow("upper-case PNG kept") << "art.PNG" << "*.png" << "art.PNG" << QByteArray("png");
        // The dot in "v1.2" belongs to the folder and must not be taken for a suffix; the name
        // still gains ".jpg".
        QTest::newRow("dot in the folder") << "v1.2/art" << "*.jpg" << "v1.2/art.jpg" << QByteArray("jpeg");
    }

    void aiPictureSaveAs()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        // Needed by the row that saves into a subfolder.
        QDir(m_dir->path()).mkpath(QStringLiteral("v1.2"));
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString source = tmp(QStringLiteral("result.png"));
        QVERIFY(picture.save(source));
        // Set from a file path: the folder part is what the dialog below starts from, and x.png is
        // dropped.
        window()->setAppSaveDir(m_home.path() + QStringLiteral("/Pictures/x.png"));
        answer(tmp(typed), filter);
        window()->onNotitfySaveContent(source);
        QCOMPARE(m_requests.size(), 1);
        // The remembered folder and the proposed name, joined as a path.
        QCOMPARE(m_requests.first().folder, m_home.path() + QStringLiteral("/Pictures/Aigc"));
        QCOMPARE(m_requests.first().filters, QStringLiteral("PNG File(*.png);;JPEG File(*.jpg *.jpeg);;BMP File(*.bmp)"));
        QImageReader reader(tmp(written));
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.size(), QSize(6, 4));
        // The folder of the file actually written is remembered, with a closing slash; for the
        // last row it ends in "v1.2/".
        QCOMPARE(window()->getAppSaveDir(), QFileInfo(tmp(written)).absolutePath() + QLatin1Char('/'));

        // A cancelled dialog and an empty source write nothing.
        m_requests.clear();
        window()->onNotitfySaveContent(source);
        window()->onNotitfySaveContent(QString());
        // Two calls but one request: the empty source returns without opening a dialog.
        QCOMPARE(m_requests.size(), 1);
    }

    // The result's Save on a full disk: the file that was there stays, nothing is left
    // beside it, and the person is told.
    void aiPictureSaveOnAFullDiskKeepsTheOldFile()
    {
        const QString source = tmp(QStringLiteral("result.png"));
        // Noise hardly compresses: 400 x 300 pixels of three bytes are about 360,000 bytes, far
        // above the limit of 4096 set below. The source is written before that limit applies.
        QVERIFY(TestHelpers::noise(400, 300, QImage::Format_RGB32).save(source));
        const QString target = tmp(QStringLiteral("keep.png"));
        TestHelpers::writeBytes(target, "old bytes");
        answer(target, QStringLiteral("*.png"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: encoding failed .*keep")));
        {
            // The limit lasts until the closing brace, so only the save itself runs under it.
            const FileSizeLimit full(4096);
            // Without an active limit the save would succeed and the test would prove nothing
            // about a full disk.
            QVERIFY(full.isActive());
            window()->onNotitfySaveContent(source);
        }
        QCOMPARE(readAll(target), QByteArray("old bytes"));
        // The pattern also matches a partly written file whose name starts with "keep", so a
        // leftover beside the target is caught.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("keep*")}, QDir::Files), QStringList{"keep.png"});
        QCOMPARE(lastWarning(), fileWarning("IDS_MSGBOX_ERRORWRITE", target));
    }

    void aiTextSnapshot()
    {
        // With no document open there is nothing to snapshot, and the path is empty.
        QCOMPARE(window()->saveFileForAIText(), QString());
        newCanvas(2400, 1200);
        const QString path = window()->saveFileForAIText();
        QVERIFY(path.startsWith(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/")));
        QVERIFY(path.endsWith(QStringLiteral(".jpg")));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The snapshot is reduced with its ratio kept: 2400 x 1200 divided by 3 is 800 x 400.
        QCOMPARE(reader.size(), QSize(800, 400));
        // A busy cursor set during the snapshot must be taken back, or it would stay over the
        // whole application.
        QVERIFY(!QApplication::overrideCursor());
    }

    void picToPicUploadCopy_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("sent");      // empty: the file itself
        QTest::addColumn<QVariant>("width");  // as the request asks for it
        QTest::addColumn<QVariant>("height");
        // Two reductions are made. The size asked for has a longer side of 4000: 8000 x 2000
        // halves to 4000 x 1000. The copy sent has a longer side of 768: 2000 * 768 / 8000 = 192.
        QTest::newRow("8000 x 2000") << QSize(8000, 2000) << QSize(768, 192) << QVariant(4000) << QVariant(1000);
        // Fractions are cut, not rounded: 1000 * 4000 / 4500 = 888.9 gives 888, and 1000 * 768 /
        // 4500 = 170.7 gives 170.
        QTest::newRow("1000 x 4500") << QSize(1000, 4500) << QSize(170, 768) << QVariant(888) << QVariant(4000);
        // A small picture is sent as it is, and its size comes back as doubles, where the reduced
        // ones give integers.
        QTest::newRow("640 x 480") << QSize(640, 480) << QSize() << QVariant(640.0) << QVariant(480.0);
    }

    void picToPicUploadCopy()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, sent);
        QFETCH(QVariant, width);
        QFETCH(QVariant, height);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString source = tmp(QStringLiteral("source.png"));
        QVERIFY(picture.save(source));
        const QVariantMap map = window()->imageScalingSave(source);
        QCOMPARE(map.value("width"), width);
        // QVariant can compare an int and a double as equal, so the type is checked on its own.
        QCOMPARE(map.value("width").userType(), width.userType());
        QCOMPARE(map.value("height"), height);
        const QString image = map.value("image").toString();
        if (sent.isEmpty()) {
            QCOMPARE(image, source);
            return;
        }
        QVERIFY(image.endsWith(QStringLiteral("_o.jpg")));
        QCOMPARE(QImageReader(image).size(), sent);
        // An equal picture reuses its copy.
        QCOMPARE(window()->imageScalingSave(source).value("image").toString(), image);
    }

    void picToPicMissingOrUnwritable()
    {
        QSignalSpy progress(window(), &CVDMainWindow::imageRecChanged);
        // Closes the message box the call puts up, which would otherwise wait for a person, and
        // counts it.
        BoxCloser closer;
        QCOMPARE(window()->imageScalingSave(tmp(QStringLiteral("gone.png"))), QVariantMap());
        QCOMPARE(closer.shown, 1);
        QCOMPARE(progress.size(), 1);
        // A failure still reports 100, so a progress display ends instead of waiting.
        QCOMPARE(progress.first().first().toInt(), 100);

        // A reduced copy that cannot be written is not handed on.
        QImage picture(900, 900, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        const QString source = tmp(QStringLiteral("big.png"));
        QVERIFY(picture.save(source));
        const QString folder = QDir::cleanPath(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp"));
        // A plain file takes the place of the tmp folder, so nothing can be created below it.
        // Unlike removed write permission, this also holds for a privileged user.
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(window()->imageScalingSave(source), QVariantMap());
        // Free the name again: later tests expect files under tmp/.
        QFile::remove(folder);
    }

    void aiResultsBecomeLayers()
    {
        newCanvas();
        IVdPage *page = window()->GetCurrentPage();
        const int before = page->getObjects().size();
        // A code of -1 shows the message and adds no layer; a code of 0 takes the picture from
        // strResultFile and adds exactly one.
        window()->onReplyGenerateImg(-1, QJsonObject{{"message", "Network error, please try again!"}});
        QCOMPARE(window()->boxes, QStringList{"Network error, please try again!"});
        QCOMPARE(page->getObjects().size(), before);
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        const QString result = tmp(QStringLiteral("generated.png"));
        QVERIFY(picture.save(result));
        window()->onReplyGenerateImg(0, QJsonObject{{"message", ""}, {"strResultFile", result}});
        QCOMPARE(page->getObjects().size(), before + 1);
    }

    void snapshotKeepsTheLongerSideWithinTheMaximum_data()
    {
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QSize>("expected");
        // 4000 x 3000 reduced to a longer side of 1280 is a factor of 3.125, which gives 1280 x
        // 960. A maximum above the page does not enlarge it, and -1 sets no limit.
        QTest::newRow("default") << 1280.0 << QSize(1280, 960);
        QTest::newRow("above") << 5000.0 << QSize(4000, 3000);
        QTest::newRow("none") << -1.0 << QSize(4000, 3000);
    }

    void snapshotKeepsTheLongerSideWithinTheMaximum()
    {
        QFETCH(double, maximum);
        QFETCH(QSize, expected);
        newCanvas(4000, 3000);
        const QString path = pad()->getCuttentCanvasSnapShotPath(false, maximum);
        QVERIFY(!path.isEmpty());
        QCOMPARE(QImageReader(path).size(), expected);
        QFile::remove(path);
    }

    void conversionAndNames()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString source = tmp(QStringLiteral("a.png"));
        QVERIFY(picture.save(source));
        // The format already matches the suffix, so the source itself comes back. The comparison
        // minds case: "PNG" below makes a copy under tmp/.
        QCOMPARE(pad()->convertToFormat(source, QStringLiteral("png")), source);
        const QString copy = pad()->convertToFormat(source, QStringLiteral("PNG"));
        QVERIFY(copy.startsWith(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/")));
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(pad()->convertToFormat(tmp(QStringLiteral("none.png")), QStringLiteral("jpg")).isEmpty());

        QVERIFY(pad()->getCurrentDocumentFileName().isEmpty());
        IDocument *document = newCanvas();
        // Only the path is set; no such file is needed. The name ends at the first dot, so
        // "art.v2.pvd" gives "art", not "art.v2".
        document->setFilePath(tmp(QStringLiteral("art.v2.pvd")));
        QCOMPARE(pad()->getCurrentDocumentFileName(), QStringLiteral("art"));
    }
};

} // namespace SaveExportTest

using SaveExportTest::TestPictureExport;
QTEST_MAIN(TestPictureExport)
#include "tst_pictureexport.moc"
