// Printing and sharing in the running application: the header's Print opens the print
// dialog with the PDF printer and the page's preview, and printing with a typed output
// path writes the document's pages; signed in against the fake service, the header's
// Share shows the page's picture and the link the service made, and Upload sends the
// page's picture to the album a person names.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "FakeCloudService.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The cloud address of the shipped settings.
constexpr int ImageReady = 1;

// Counts pages with the external pdfinfo tool. A missing tool, an unreadable file or output
// without a page line all give 0, so the caller's comparison fails instead of the helper.
int pdfPages(const QString &path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(E2E::StepTimeoutMs);
    const QStringList lines = QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.section(QLatin1Char(':'), 1).trimmed().toInt();
    }
    return 0;
}

// Picks the entry of a combo box whose text starts so, as a person's choice would.
bool choose(const QString &objectName, const QString &text)
{
    // Sets the index directly, without opening the popup. Qt Quick's ComboBox does not emit
    // activated for that, so only code bound to currentIndex reacts.
    QQuickItem *box = E2E::item(objectName);
    if (!box)
        return false;
    const int count = box->property("count").toInt();
    for (int index = 0; index < count; ++index) {
        QString shown;
        QMetaObject::invokeMethod(box, "textAt", Q_RETURN_ARG(QString, shown), Q_ARG(int, index));
        // The first entry with this beginning wins, so the text has to be long enough to single
        // out the wanted one. False means that the box or the entry was not found.
        if (shown.startsWith(text))
            return box->setProperty("currentIndex", index);
    }
    return false;
}

} // namespace

// One application, one document and one fake service serve the whole class. initTestCase makes the
// two pages and the green picture that the tests print, share and upload, and the tests run in the
// order they are declared.
class TestPrintShare : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Its record of requests spans the whole class. Expecting exactly one request per path works
    // because each path is used by a single test, so a second test sharing or uploading would have
    // to allow for the earlier ones.
    FakeCloudService m_fake;

private slots:
    void initTestCase()
    {
        // The port is the one in the shipped settings, because nothing here points the application
        // elsewhere. If the service cannot start, Qt Test skips all the tests of the class.
        QVERIFY2(m_fake.start(CloudPort), "the shipped cloud address 127.0.0.1:8610 is taken");
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->framework()->getCurrentDocument());
        E2E::window()->insertPage(-1);
        QCOMPARE(E2E::window()->framework()->getCurrentDocument()->getPageCount(), 2);
        // The picture below goes onto the current page, so the first page has to be current again
        // after the insertion.
        E2E::window()->gotoPage(0);
        // Something to see in the previews: a picture on the first page.
        IFramework *framework = E2E::window()->framework();
        IVdPage *page = framework->getCurrentDocument()->getCurrentPage();
        QImage picture(640, 360, QImage::Format_ARGB32);
        // uploadSendsThePageToTheChosenAlbum searches the uploaded picture for exactly this green.
        // Change both places together.
        picture.fill(QColor(0x2e, 0x7d, 0x32));
        CVDRootObject *object = framework->createObjectFromImage(3, picture, 0, true, page);
        QVERIFY(object && page->addObject(object, QPointF(320, 180), false, false));
    }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void printWritesTheDocumentIntoAPdfFile()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("headerFilePrint")));
        QVERIFY(E2E::click(QStringLiteral("headerFilePrint")));
        QVERIFY(E2E::waitForItem(QStringLiteral("printDialog")));
        QVERIFY(choose(QStringLiteral("printPrinter"), CVDMainWindow::PdfPrinterName));
        // The preview loads asynchronously, so its status is polled until it reports ready.
        QTRY_COMPARE(E2E::item(QStringLiteral("printPreview"))->property("status").toInt(), ImageReady);
        // Looked for after the PDF printer has been chosen, since the output path belongs to
        // printing into a file.
        QVERIFY(E2E::waitForItem(QStringLiteral("printOutputPath")));
        // The range offered runs from the first page to the last.
        QCOMPARE(E2E::item(QStringLiteral("printFromPage"))->property("value").toInt(), 1);
        QCOMPARE(E2E::item(QStringLiteral("printToPage"))->property("value").toInt(), 2);
        QCOMPARE(E2E::item(QStringLiteral("printToPage"))->property("to").toInt(), 2);
        E2E::shot(QStringLiteral("01-print-dialog"));

        const QString pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
        // The click gives the field the focus that the typing below needs.
        QVERIFY(E2E::click(QStringLiteral("printOutputPath")));
        E2E::typeText(pdf);
        QTRY_COMPARE(E2E::item(QStringLiteral("printOutputPath"))->property("text").toString(), pdf);
        QVERIFY(E2E::click(QStringLiteral("printConfirm")));
        // Either sign of closing is enough: the dialog has left the window's map, or its item can
        // no longer be found. The file is read after that.
        QTRY_VERIFY(!E2E::window()->getQmlDialogMap().contains(QStringLiteral("VdPrint.qml"))
                    || !E2E::item(QStringLiteral("printDialog")));
        QCOMPARE(pdfPages(pdf), 2);
    }

    void shareShowsThePictureAndTheLink()
    {
        // Signs in by writing the flag and token straight into the shared settings, with no login
        // dialog. This has to happen before the header's button is clicked.
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setUserLogon(true);
        setting->setUserToken(QStringLiteral("e2e-share-token"));
        QVERIFY(E2E::waitForItem(QStringLiteral("headerShare")));
        QVERIFY(E2E::click(QStringLiteral("headerShare")));
        QVERIFY(E2E::waitForItem(QStringLiteral("shareImageDialog")));
        QTRY_COMPARE(E2E::item(QStringLiteral("sharePicture"))->property("status").toInt(), ImageReady);
        E2E::shot(QStringLiteral("02-share-picture"));

        QVERIFY(choose(QStringLiteral("shareValidity"), QStringLiteral("30")));
        QVERIFY(E2E::click(QStringLiteral("shareConfirm")));
        QVERIFY(E2E::waitForItem(QStringLiteral("shareLink")));
        // Only the end of the link is compared, so the check does not depend on the host and port
        // in front of it.
        QTRY_VERIFY(E2E::item(QStringLiteral("shareLink"))->property("text").toString().endsWith(QStringLiteral("/s/1")));
        E2E::shot(QStringLiteral("03-share-link"));
        const QList<FakeRequest> sent = m_fake.requestsTo(QStringLiteral("/api/v1/photo/shareLink"));
        QCOMPARE(sent.size(), 1);
        // The second part carries the validity chosen above. value(1) gives an empty part when
        // there are fewer than two, so a short request fails the comparison instead of reading
        // past the list.
        QCOMPARE(FakeCloudService::splitMultipart(sent.first()).value(1).body, QByteArray("30"));
        QVERIFY(E2E::click(QStringLiteral("shareCancel")));
    }

    void uploadSendsThePageToTheChosenAlbum()
    {
        // Set again rather than relying on the share test, so this test can also run without it.
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setUserLogon(true);
        setting->setUserToken(QStringLiteral("e2e-album-token"));
        // The share test clicks cancel without waiting for its dialog to go. If that test did not
        // run, this passes at once.
        QTRY_VERIFY(!E2E::item(QStringLiteral("shareImageDialog")));
        QVERIFY(E2E::waitForItem(QStringLiteral("headerUpload")));
        QVERIFY(E2E::real::click(QStringLiteral("headerUpload")));
        QVERIFY(E2E::waitForItem(QStringLiteral("uploadToAlbumDialog")));
        QTRY_COMPARE(E2E::item(QStringLiteral("uploadPicture"))->property("status").toInt(), ImageReady);

        QVERIFY(E2E::real::click(QStringLiteral("uploadAlbumId")));
        // Real keys go to whatever has the focus, so typing too early would put the digits
        // somewhere else.
        QTRY_VERIFY(E2E::item(QStringLiteral("uploadAlbumId"))->hasActiveFocus());
        E2E::real::type(QStringLiteral("42"));
        QTRY_COMPARE(E2E::item(QStringLiteral("uploadAlbumId"))->property("text").toString(), QStringLiteral("42"));
        QVERIFY(E2E::real::click(QStringLiteral("uploadPhotoTitle")));
        QTRY_VERIFY(E2E::item(QStringLiteral("uploadPhotoTitle"))->hasActiveFocus());
        E2E::real::type(QStringLiteral("Garden"));
        QTRY_COMPARE(E2E::item(QStringLiteral("uploadPhotoTitle"))->property("text").toString(), QStringLiteral("Garden"));
        E2E::shot(QStringLiteral("04-upload-page"));

        QVERIFY(E2E::real::click(QStringLiteral("uploadConfirm")));
        // The upload runs in the background. Its arrival at the service is awaited before the
        // parts are taken apart.
        QTRY_COMPARE(m_fake.requestsTo(QStringLiteral("/api/v1/album/uploadImage")).size(), 1);
        const QList<FakePart> parts =
            FakeCloudService::splitMultipart(m_fake.requestsTo(QStringLiteral("/api/v1/album/uploadImage")).first());
        // The parts are taken by position: the picture, the album and the title.
        QCOMPARE(parts.size(), 3);
        const QImage sent = QImage::fromData(parts.at(0).body);
        QVERIFY(!sent.isNull());
        // The page's picture is in what was sent.
        bool green = false;
        // Looks at every fourth pixel both ways and stops at the first match. The colour has to
        // match exactly, so this relies on the picture being sent without colour loss.
        for (int y = 0; y < sent.height() && !green; y += 4) {
            for (int x = 0; x < sent.width() && !green; x += 4)
                green = sent.pixelColor(x, y) == QColor(0x2e, 0x7d, 0x32);
        }
        QVERIFY(green);
        QCOMPARE(parts.at(1).body, QByteArray("42"));
        QCOMPARE(parts.at(2).body, QByteArray("Garden"));
        // The message can follow the request by a moment, because the reply still has to travel
        // back, so it is polled too.
        QTRY_COMPARE(E2E::item(QStringLiteral("uploadMessage"))->property("text").toString(),
                     QStringLiteral("The picture is in the album."));
        E2E::shot(QStringLiteral("05-upload-done"));
        QVERIFY(E2E::real::click(QStringLiteral("uploadCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("uploadToAlbumDialog")));
    }
};

INKVANE_E2E_CLASS(printshare_e2e, TestPrintShare)

#include "tst_printshare_e2e.moc"
