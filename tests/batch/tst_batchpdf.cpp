/*
 * Checks the batch engine's two PDF jobs: writing PDF pages as numbered PNG files, and collecting
 * pictures or PDF pages into one PDF. The tests create their input in temporary folders, send a
 * request through a RecordingHost and then read back both the files and the recorded messages.
 * Generated pages carry a grey level derived from their number, which makes page order visible in
 * the result. init() points the application at the test runtime directory before each test, since
 * the rasteriser is a separate module found at run time. Damaged input is covered for both jobs.
 */
#include "BatchTestSupport.h"
#include "PdfPlugin.h"
#include "PlatformPaths.h"
#include "PluginLibrary.h"
#include "ScopedPlugin.h"

#include <poppler-qt5.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <dlfcn.h>

namespace {

// A PDF whose page k is filled with grey level 20 * k.
QString writePdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    // At 72 dots per inch one device unit is one point, so the page is 100 by 80 units. With the
    // margins set to zero the fill reaches the page edges.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(100, 80), QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    // Declared after the writer, so the painter ends first and the writer after it. The file is
    // therefore complete when the caller gets the path.
    QPainter painter(&writer);
    for (int k = 0; k < pages; ++k) {
        // The writer starts with a page already open; calling newPage() for k = 0 as well would
        // put a blank page in front.
        if (k > 0)
            writer.newPage();
        painter.fillRect(QRect(0, 0, writer.width(), writer.height()), QColor(20 * k, 20 * k, 20 * k));
    }
    return path;
}

// Poppler hands ownership to the caller and returns null for a document it cannot load, so the
// tests check the pointer before using it.
std::unique_ptr<Poppler::Document> openPdf(const QString &path)
{
    return std::unique_ptr<Poppler::Document>(Poppler::Document::load(path));
}

// The command and the target folder are inserted last and replace the same keys in more.
QVariantMap pdfRequest(const QString &cmd, const QString &destDir, const QVariantMap &more)
{
    QVariantMap m = more;
    m.insert(QStringLiteral("cmdType"), cmd);
    m.insert(QStringLiteral("destDir"), destDir);
    return m;
}

} // namespace

// PDF pages to PNG files through the rasteriser module, and pictures or pages into one PDF.
class TestBatchPdf : public QObject
{
    Q_OBJECT

private slots:
    void init() { PlatformPaths::setApplicationDirForTesting(QStringLiteral(INKVANE_TEST_RUNTIME_DIR)); }
    // The directory is a process-wide setting, so it is put back after each test.
    void cleanup() { PlatformPaths::setApplicationDirForTesting(QString()); }
    void moduleExportsBoth();
    void placement_data();
    void placement();
    void pdfToPngNumbersPages();
    void pdfToPngRefusals();
    void pdfToPngAnswerNoKeepsTakenPages();
    void genPdfFromPdfs();
    void genPdfSkipsBrokenPicture();
    void genPdfLeavesOutADamagedPicture();
    void brokenPdfsWriteNothing();
};

void TestBatchPdf::moduleExportsBoth()
{
    const QByteArray file = QFile::encodeName(PluginLibrary::path(PdfPlugin::FileName));
    QVERIFY(!file.isEmpty());
    {
        // The inner block limits the plug-in's lifetime: it has to be destroyed before the check
        // below can find the module gone.
        ScopedPlugin rasteriser(PdfPlugin::FileName);
        QVERIFY(rasteriser.resolve(PdfPlugin::RenderPages));
        QVERIFY(rasteriser.resolve(PdfPlugin::RenderPage));
    }
    // Released after its use: the process no longer holds it.
    void *const held = dlopen(file.constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (held)
        dlclose(held);
    QVERIFY(!held);
}

void TestBatchPdf::placement_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("expected");
    const QSize a4Portrait(2480, 3508);
    // A picture that fits keeps its size and is centred: (2480 - 1000) / 2 = 740 and (3508 - 800)
    // / 2 = 1354.
    QTest::newRow("centre small") << QStringLiteral("A4Center") << QSize(1000, 800) << a4Portrait
                                  << QRect(740, 1354, 1000, 800);
    // Too large a picture is scaled to fit: 2480 / 4000 = 0.62, so 3000 becomes 1860 and the top
    // edge is (3508 - 1860) / 2 = 824.
    QTest::newRow("centre large fits width") << QStringLiteral("A4Center") << QSize(4000, 3000) << a4Portrait
                                             << QRect(0, 824, 2480, 1860);
    // Stretching enlarges but keeps the proportions: height 600 grows to 2480, width 300 to 1240,
    // and (3508 - 1240) / 2 = 1134 centres it.
    QTest::newRow("stretch portrait on landscape") << QStringLiteral("A4Stretch") << QSize(300, 600)
                                                   << QSize(3508, 2480) << QRect(1134, 0, 1240, 2480);
    // Original fills the area it is given; the 10x10 picture size has no influence.
    QTest::newRow("original") << QStringLiteral("Original") << QSize(10, 10) << QSize(50, 40) << QRect(0, 0, 50, 40);
}

void TestBatchPdf::placement()
{
    QFETCH(QString, type);
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    QFETCH(QRect, expected);
    QCOMPARE(CBatchProcess::pdfPlacement(type, picture, area), expected);
}

void TestBatchPdf::pdfToPngNumbersPages()
{
    QTemporaryDir src, dest;
    RecordingHost host;
    // Numbering runs on across files: the 3 pages of a.pdf become scan_1 to scan_3 and the 2 pages
    // of b.pdf become scan_4 and scan_5.
    host.images << writePdf(src.filePath(QStringLiteral("a.pdf")), 3) << writePdf(src.filePath(QStringLiteral("b.pdf")), 2);
    // This file shares the scan_ prefix but has no number. It must survive the run byte for byte,
    // so its content is read before and compared after.
    const QString cover = writePicture(dest.filePath(QStringLiteral("scan_cover.png")), 8, 8);
    const QByteArray coverBytes = [&] { QFile f(cover); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QVERIFY(host.run(pdfRequest(QStringLiteral("BatchPdf2Png"), dest.path(),
                             {{QStringLiteral("fileName"), QStringLiteral("scan")}, {QStringLiteral("serialNum"), 1},
                              {QStringLiteral("resolution"), 300}})));
    for (int n = 1; n <= 5; ++n) {
        const QImage page(dest.filePath(QStringLiteral("scan_%1.png").arg(n)));
        QVERIFY2(!page.isNull(), qPrintable(QString::number(n)));
        // 300 dots per inch divided by 0.0254 is about 11811 dots per metre. A width of 100 points
        // gives 100 / 72 * 300 = 416.7 pixels, hence 417 with one pixel allowed for rounding.
        QCOMPARE(page.dotsPerMeterX(), 11811);
        QVERIFY(qAbs(page.width() - 417) <= 1);
    }
    QVERIFY(!QFileInfo::exists(dest.filePath(QStringLiteral("scan_6.png"))));
    QFile f(cover);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), coverBytes);
    QCOMPARE(host.messages().last(), QStringLiteral("message PdfToPng success:"));
}

void TestBatchPdf::pdfToPngRefusals()
{
    QTemporaryDir src, dest;
    RecordingHost host;
    host.images << writePdf(src.filePath(QStringLiteral("a.pdf")), 1);
    // 71 is the highest value that is refused; pdfToPngAnswerNoKeepsTakenPages() runs with 72.
    const QVariantMap lowRes{{QStringLiteral("fileName"), QStringLiteral("scan")}, {QStringLiteral("resolution"), 71}};
    // run() returns true even for a refused resolution. The refusal shows in the message, in the
    // closing progress 1 1 and in the empty folder.
    QVERIFY(host.run(pdfRequest(QStringLiteral("BatchPdf2Png"), dest.path(), lowRes)));
    QCOMPARE(host.messages().last(), QStringLiteral("message Resolution cannot be less than 72"));
    QCOMPARE(host.progressEvents().last(), QStringLiteral("progress 1 1"));
    QVERIFY(QDir(dest.path()).isEmpty());

    // A rasteriser that does not load: an empty file found first.
    QTemporaryDir broken;
    QFile stub(broken.filePath(QLatin1String(PdfPlugin::FileName)));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.close();
    // A null result means that the variable was not set. The guard needs this difference, so that
    // it removes the variable instead of leaving it set to an empty value.
    const QByteArray configured = qgetenv("INKVANE_PLUGIN_DIR");
    qputenv("INKVANE_PLUGIN_DIR", broken.path().toLocal8Bit());
    // A failed QVERIFY returns from the function at once. The guard restores the variable on that
    // path too, so later tests find the real module again.
    const auto restore = qScopeGuard([&] {
        configured.isNull() ? qunsetenv("INKVANE_PLUGIN_DIR") : qputenv("INKVANE_PLUGIN_DIR", configured);
    });
    QVariantMap fine = lowRes;
    fine.insert(QStringLiteral("resolution"), 100);
    // The file name is escaped because its characters would otherwise be read as regular
    // expression syntax.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^plug-in: .*")
                                                         + QRegularExpression::escape(PdfPlugin::FileName)));
    QVERIFY(host.run(pdfRequest(QStringLiteral("BatchPdf2Png"), dest.path(), fine)));
    QCOMPARE(host.messages().last(), QStringLiteral("message PdfToPng failed:"));
    QVERIFY(QDir(dest.path()).isEmpty());
}

void TestBatchPdf::pdfToPngAnswerNoKeepsTakenPages()
{
    QTemporaryDir src, dest;
    RecordingHost host;
    host.images << writePdf(src.filePath(QStringLiteral("a.pdf")), 2);
    // scan_1.png is already taken and the answer 1 declines to overwrite it. The two pages move on
    // to scan_2 and scan_3, and the 5x5 picture stays.
    const QString taken = writePicture(dest.filePath(QStringLiteral("scan_1.png")), 5, 5);
    host.answers << 1;
    QVERIFY(host.run(pdfRequest(QStringLiteral("BatchPdf2Png"), dest.path(),
                             {{QStringLiteral("fileName"), QStringLiteral("scan")}, {QStringLiteral("serialNum"), 1},
                              {QStringLiteral("resolution"), 72}})));
    QCOMPARE(pictureSize(taken), QSize(5, 5));
    QVERIFY(QFileInfo::exists(dest.filePath(QStringLiteral("scan_2.png"))));
    QVERIFY(QFileInfo::exists(dest.filePath(QStringLiteral("scan_3.png"))));
    // The choice holds for that run only: the shared instance must not carry it into the next one.
    QVERIFY(!CBatchProcess::GetInstance()->useUniqueNames());
}

void TestBatchPdf::genPdfFromPdfs()
{
    QTemporaryDir src, dest;
    RecordingHost host;
    // Eleven pages take the numbering to two digits. Were pages ordered as text, page 10 would
    // come before page 2, and its grey of 200 would turn up where 40 is expected.
    host.images << writePdf(src.filePath(QStringLiteral("a.pdf")), 11) << writePdf(src.filePath(QStringLiteral("b.pdf")), 3);
    QVERIFY(host.run(pdfRequest(QStringLiteral("BatchGenPDF"), dest.path(),
                             {{QStringLiteral("filename"), QStringLiteral("report")},
                              {QStringLiteral("type"), QStringLiteral("Original")}})));
    QCOMPARE(host.messages().last(), QStringLiteral("message PDF file success:"));
    const auto document = openPdf(dest.filePath(QStringLiteral("report.pdf")));
    QVERIFY(document);
    QCOMPARE(document->numPages(), 14);
    for (int k = 0; k < 11; ++k) {
        std::unique_ptr<Poppler::Page> page(document->page(k));
        // Nine dots per inch gives an image of only about 12 by 10 pixels, enough to read one
        // evenly filled page at its centre.
        const QImage image = page->renderToImage(9, 9);
        const int grey = qGray(image.pixel(image.width() / 2, image.height() / 2));
        // A difference of 2 is allowed for colour rounding; neighbouring pages lie 20 apart, so a
        // swapped page still fails.
        QVERIFY2(qAbs(grey - 20 * k) <= 2, qPrintable(QStringLiteral("page %1 grey %2").arg(k).arg(grey)));
    }
}

void TestBatchPdf::genPdfSkipsBrokenPicture()
{
    QTemporaryDir src, dest;
    RecordingHost host;
    const QString broken = src.filePath(QStringLiteral("b.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not png");
    file.close();
    // The broken picture stands between two good ones, so the run has to go on past it: progress
    // reaches 3 of 3 while the PDF has 2 pages.
    host.images << writePicture(src.filePath(QStringLiteral("a.png")), 1000, 800) << broken
                << writePicture(src.filePath(QStringLiteral("c.png")), 40, 30);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: (refused|could not read)")));
    QVERIFY(host.run(pdfRequest(QStringLiteral("BatchGenPDF"), dest.path(),
                             {{QStringLiteral("filename"), QStringLiteral("report.PDF")},
                              {QStringLiteral("type"), QStringLiteral("A4Center")}, {QStringLiteral("hv_type"), 1}})));
    QVERIFY(host.progressEvents().contains(QStringLiteral("progress 3 3")));
    const auto document = openPdf(dest.filePath(QStringLiteral("report.PDF")));
    QVERIFY(document);
    QCOMPARE(document->numPages(), 2);
    std::unique_ptr<Poppler::Page> page(document->page(0));
    // With hv_type 1 the page is upright A4, 210 by 297 mm, which is 595 by 842 points after
    // rounding.
    QCOMPARE(page->pageSize(), QSize(595, 842));
}

// A JPEG cut short would make a grey page: it is named and left out, and no success is
// announced over it.
void TestBatchPdf::genPdfLeavesOutADamagedPicture()
{
    QTemporaryDir src, dest;
    RecordingHost host;
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // A noisy pattern compresses badly, which keeps the JPEG well above the 3000 bytes kept
        // below, so the cut falls inside the image data.
        QImage noise(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + 3 * y) % 256));
        }
        QVERIFY(noise.save(&buffer, "jpeg", 90));
    }
    const QString cut = src.filePath(QStringLiteral("cut.jpg"));
    QFile file(cut);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(jpeg.left(3000));
    file.close();
    host.images << writePicture(src.filePath(QStringLiteral("a.png")), 40, 30) << cut;
    // Two warnings are expected for one file: the JPEG library's own and the one from the image
    // reader, which names the file.
    QTest::ignoreMessage(QtWarningMsg, "Corrupt JPEG data: premature end of data segment");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: damaged, read in part .*cut.jpg")));
    QVERIFY(host.run(pdfRequest(QStringLiteral("BatchGenPDF"), dest.path(),
                                {{QStringLiteral("filename"), QStringLiteral("report")},
                                 {QStringLiteral("type"), QStringLiteral("Original")}})));
    // The whole list is compared, so one message has to hold the full path and the reason, and a
    // success message after it would fail the test.
    QCOMPARE(host.messages(), QStringList{QStringLiteral("message Left out of the PDF:") + cut + QLatin1Char('\n')
                                          + QStringLiteral("The file is damaged; only part of it could be read: cut.jpg")});
    const auto document = openPdf(dest.filePath(QStringLiteral("report.pdf")));
    QVERIFY(document);
    QCOMPARE(document->numPages(), 1);
}

void TestBatchPdf::brokenPdfsWriteNothing()
{
    QTemporaryDir src, dest;
    RecordingHost host;
    const QString whole = writePdf(src.filePath(QStringLiteral("whole.pdf")), 2);
    QFile in(whole);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The local file object closes when the lambda returns, so the bytes are on disk before the
    // run opens the file.
    auto write = [&](const QString &name, const QByteArray &content) {
        QFile out(src.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(content);
        return out.fileName();
    };
    // One file is cut to a third of its length and the other has no bytes at all, so neither
    // offers a complete document.
    host.images << write(QStringLiteral("truncated.pdf"), bytes.left(bytes.size() / 3))
                << write(QStringLiteral("empty.pdf"), QByteArray());
    QVERIFY(host.run(pdfRequest(QStringLiteral("BatchPdf2Png"), dest.path(),
                             {{QStringLiteral("fileName"), QStringLiteral("scan")}, {QStringLiteral("resolution"), 72}})));
    // PDFs without usable pages do not turn the run into a failure: it ends with the success
    // message and writes no PNG.
    QCOMPARE(host.messages().last(), QStringLiteral("message PdfToPng success:"));
    QCOMPARE(QDir(dest.path()).entryList({QStringLiteral("*.png")}).size(), 0);
}

QTEST_MAIN(TestBatchPdf)
#include "tst_batchpdf.moc"
