// The batch page's watermark function in the running application: two pictures in the
// batch list, a text mark in the centre cell at half transparency, its live preview, and
// Save writing a marked copy of each picture beside it.
#include "BoxCloser.h"
#include "DialogPages.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CVDMainWindow.h"
#include "FileDialogs.h"

#include <QBuffer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Used for every showDialog and closeDialog call below, so opening and closing name the same page.
const QString BatchPage = DialogPages::PageMore;
const QColor PictureColour(30, 144, 255);
const QSize PictureSize(640, 480);
// The tests centre a page of this size by halving the leftover space: in a window 1920 wide its
// left edge is at (1920 - 1480) / 2 = 220.
const QSize PageSize(1480, 820);
// Position of the PNG entry in the transform page's format box, one Down key from the entry at 0.
const int PngIndex = 1;
const int SaveTimeoutMs = 20000;
// A JPEG cut here keeps its header and the first rows of its picture.
const int CutAt = 3000;

// Pixels of the rectangle that are far from colour.
int pixelsAwayFrom(const QImage &image, const QRect &rect, const QColor &colour)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=: an 80 by 16
    // rectangle gives 1280 pixels. The rectangle has to lie inside the image, as pixelColor has no
    // real pixel to return elsewhere.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed, so small rendering noise stays under 60.
            // Mid-grey (128, 128, 128) laid half transparent over PictureColour gives about (79,
            // 136, 192), a distance of 49 + 8 + 63 = 120, which counts.
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) > 60)
                ++count;
        }
    }
    return count;
}

} // namespace

// Drives the batch page by its object names, through one window that all tests share, and judges
// the outcome by screen pixels, item properties and the files written. Qt Test runs the slots in
// the order they stand here, and that order matters: the watermark test leaves the page open with
// two pictures picked, and the crop test goes on from there and closes it. The transform test
// opens the page again on a folder of its own, and the last test reaches it from the editing page.
// Pictures are made in a temporary folder that goes away with the object.
class TestBatchMore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Qt Test calls this after each test function, so a QML warning fails a test whose own checks
    // all passed.
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void watermarkTwoPictures()
    {
        QStringList sources;
        // Both pictures are one flat colour, so whatever differs from PictureColour later can only
        // be the mark. They are saved before the folder is shown, because the grid is expected to
        // list exactly these two.
        for (const QString &name : {QStringLiteral("harbour.png"), QStringLiteral("bay.png")}) {
            QImage picture(PictureSize, QImage::Format_RGB32);
            picture.fill(PictureColour);
            sources << m_dir.filePath(name);
            QVERIFY(picture.save(sources.last()));
        }
        CVDMainWindow *window = E2E::window();
        // The page's grid shows the current folder; both pictures are picked there.
        window->setCurDirectory(m_dir.path());
        const QPoint origin((window->width() - PageSize.width()) / 2, (window->height() - PageSize.height()) / 2);
        QVERIFY(window->showDialog(BatchPage, QString(), false, origin.x(), origin.y(), PageSize.width(),
                                   PageSize.height()));
        QVERIFY(E2E::waitForItem(QStringLiteral("pageMoreMain")));
        // Once the scan has ended the add-picture cell is gone and the pictures can be picked.
        QVERIFY(E2E::waitForItem(QStringLiteral("pageMorePicGrid")));
        // The damaged picture is listed once its read has failed, which a busy machine delays.
        QTRY_COMPARE_WITH_TIMEOUT(E2E::item(QStringLiteral("pageMorePicGrid"))->property("count").toInt(), 2,
                                  E2E::StepTimeoutMs);
        for (const QString &cell : {QStringLiteral("pageMorePic_0"), QStringLiteral("pageMorePic_1")}) {
            QVERIFY(E2E::waitForItem(cell));
            QVERIFY(E2E::click(cell));
        }
        // The window's own list and the label on the page are checked separately; the label may
        // follow a moment later, so it is waited for.
        QCOMPARE(window->batchImageList().size(), 2);
        QTRY_COMPARE(E2E::item(QStringLiteral("moreSelectedCount"))->property("text").toString(),
                     QStringLiteral("Selected pictures: 2 "));

        QVERIFY(E2E::click(QStringLiteral("moreFunc_watermark")));
        // Keys go to the active window, as a user's do.
        window->activateWindow();
        // Activation is answered by the window system later, and keys typed before it could go
        // elsewhere.
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY(E2E::click(QStringLiteral("watermarkText")));
        E2E::typeText(QStringLiteral("Sample"));
        QTRY_COMPARE(E2E::item(QStringLiteral("watermarkText"))->property("text").toString(), QStringLiteral("Sample"));
        // Cell 4 is the centre one, which is why the preview and the saved copies are all probed
        // around their middle.
        QVERIFY(E2E::click(QStringLiteral("watermarkCell_4")));
        QVERIFY(E2E::click(QStringLiteral("watermarkTransparencyValue")));
        // Selects the old value so that the typed digits replace it instead of joining it; Return
        // then commits the number.
        E2E::key(Qt::Key_A, Qt::ControlModifier);
        E2E::typeText(QStringLiteral("50"));
        E2E::key(Qt::Key_Return);
        // The number field and the separate transparency control have to agree on the value.
        QTRY_COMPARE(E2E::item(QStringLiteral("watermarkTransparencyValue"))->property("value").toInt(), 50);
        QTRY_COMPARE(E2E::item(QStringLiteral("watermarkTransparency"))->property("value").toInt(), 50);

        // The preview shows the picture with the grey text across its centre.
        QQuickItem *preview = E2E::item(QStringLiteral("watermarkPreview"));
        // Status 1 is Image.Ready. Until then the painted size means nothing.
        QTRY_COMPARE(preview->property("status").toInt(), 1);
        // The probe below is 80 pixels wide, so the picture has to be laid out wider than that
        // first.
        QTRY_VERIFY(preview->property("paintedWidth").toReal() > 100);
        const QRect area = E2E::windowRect(preview);
        const QRect centre(area.center() - QPoint(40, 8), QSize(80, 16));
        // grabScreen is read in screen coordinates while windowRect gives window ones, so the
        // probe is shifted by the window's position on the screen.
        const QRect onScreen = centre.translated(window->mapToGlobal(QPoint()));
        // Each call grabs the screen again, which lets the retry see a mark that is painted late.
        // Letters cover only part of the probe, so more than 20 of its 1280 pixels is enough.
        auto previewMarked = [&] { return pixelsAwayFrom(E2E::grabScreen(), onScreen, PictureColour) > 20; };
        QTRY_VERIFY(previewMarked());
        const QImage screen = E2E::shot(QStringLiteral("01-watermark-preview"));
        // A third of the painted height below the centre is clear of the text yet still on the
        // picture, whose edge is half the height away: at 300 painted, 100 down against 150. This
        // point uses window coordinates, without the shift above.
        const int below = int(preview->property("paintedHeight").toReal() / 3);
        QCOMPARE(E2E::pixelAt(screen, area.center() + QPoint(0, below)), PictureColour);

        // The copies are to land beside their sources; they are looked for in m_dir below.
        QVERIFY(E2E::click(QStringLiteral("moreSourceDir")));
        // Created before Save is clicked, so that it is in place when the first message box
        // appears.
        BoxCloser boxes;
        QVERIFY(E2E::click(QStringLiteral("moreSaveButton")));
        QTRY_VERIFY2_WITH_TIMEOUT(boxes.texts().contains(QStringLiteral("Add watermark file success:")),
                                  qPrintable(boxes.texts()), 20000);
        E2E::shot(QStringLiteral("02-watermark-saved"));

        for (const QString &source : sources) {
            // The copy's name comes from the source's without its last suffix: harbour.png gives
            // harbour-Watermark.png.
            const QString marked = m_dir.filePath(QFileInfo(source).completeBaseName() + QStringLiteral("-Watermark.png"));
            const QImage out(marked);
            QVERIFY2(!out.isNull(), qPrintable(marked));
            QCOMPARE(out.size(), PictureSize);
            // The same 80 by 16 probe in picture coordinates, from (280, 232) in a 640 by 480
            // picture.
            const QRect middle(QPoint(PictureSize.width() / 2 - 40, PictureSize.height() / 2 - 8), QSize(80, 16));
            QVERIFY(pixelsAwayFrom(out, middle, PictureColour) > 20);
            // The source is read from disk again: its centre must be unmarked, so Save wrote a
            // copy and did not overwrite it.
            QCOMPARE(QColor(QImage(source).pixel(PictureSize.width() / 2, PictureSize.height() / 2)), PictureColour);
            // A corner pixel keeps the exact colour, so the mark went into the centre cell and did
            // not spread over the picture.
            QCOMPARE(out.pixelColor(5, 5), PictureColour);
        }
    }

    // The same page goes on: the large preview, then the crop page's frame.
    void largePreviewAndCropFrame()
    {
        // Needs the page as watermarkTwoPictures left it, with the watermark function open and
        // pictures picked; run alone, this test stops at its first click.
        CVDMainWindow *window = E2E::window();
        QVERIFY(E2E::click(QStringLiteral("watermarkLargePreview")));
        QQuickItem *large = E2E::waitForItem(QStringLiteral("waterMarkLargeImage"));
        QVERIFY(large);
        QTRY_COMPARE(large->property("status").toInt(), 1);
        // The size is that of the file itself, so the large view did not load a reduced picture.
        QCOMPARE(large->property("sourceSize").toSize(), PictureSize);
        E2E::shot(QStringLiteral("03-watermark-large-preview"));
        QVERIFY(E2E::click(QStringLiteral("waterMarkLargeClose")));
        // The large view has to be gone before the next click, which is meant for the page beneath
        // it.
        QTRY_VERIFY(!E2E::item(QStringLiteral("waterMarkLargeImage")));

        QVERIFY(E2E::click(QStringLiteral("moreFunc_crop")));
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        // 320 by 240 is half of PictureSize in both directions, which makes the expected frame
        // easy to work out at whatever scale the preview is painted.
        for (const auto &field : {qMakePair(QStringLiteral("cropWidth"), QStringLiteral("320")),
                                  qMakePair(QStringLiteral("cropHeight"), QStringLiteral("240"))}) {
            QVERIFY(E2E::click(field.first));
            E2E::key(Qt::Key_A, Qt::ControlModifier);
            E2E::typeText(field.second);
            QTRY_COMPARE(E2E::item(field.first)->property("text").toString(), field.second);
        }
        QQuickItem *preview = E2E::waitForItem(QStringLiteral("cropPreview"));
        QVERIFY(preview);
        QTRY_COMPARE(preview->property("status").toInt(), 1);
        QCOMPARE(preview->property("sourceSize").toSize(), PictureSize);
        QQuickItem *frame = E2E::waitForItem(QStringLiteral("cropFrame"));
        QVERIFY(frame);
        // Half the picture each way, in its middle.
        const qreal painted = preview->property("paintedWidth").toReal();
        // The frame scales with the preview: 320 of 640 pixels is half, so a picture painted 500
        // wide needs a frame of 250. The painted width is read once, and only the frame is waited
        // for.
        QTRY_COMPARE(qRound(frame->width()), qRound(painted / 2));
        const QRect frameRect = E2E::windowRect(frame);
        const QRect previewRect = E2E::windowRect(preview);
        // Both rectangles are in whole pixels, so rounding can move their centres apart a little;
        // 2 pixels are allowed.
        QVERIFY(qAbs(frameRect.center().x() - previewRect.center().x()) <= 2);
        QVERIFY(qAbs(frameRect.center().y() - previewRect.center().y()) <= 2);
        E2E::shot(QStringLiteral("04-crop-frame"));

        QVERIFY(E2E::click(QStringLiteral("cropLargePreview")));
        QQuickItem *cropLarge = E2E::waitForItem(QStringLiteral("cropLargeImage"));
        QVERIFY(cropLarge);
        QTRY_COMPARE(cropLarge->property("status").toInt(), 1);
        QQuickItem *largeFrame = E2E::waitForItem(QStringLiteral("cropLargeFrame"));
        QVERIFY(largeFrame);
        // The same half, at the large view's scale. Here both widths are read again on each retry,
        // so the picture may still be settling.
        QTRY_COMPARE(qRound(largeFrame->width()), qRound(cropLarge->property("paintedWidth").toReal() / 2));
        E2E::shot(QStringLiteral("05-crop-large-preview"));
        QVERIFY(E2E::click(QStringLiteral("cropLargeClose")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("cropLargeImage")));

        // The PDF pages start with a generated file name.
        QVERIFY(E2E::click(QStringLiteral("moreFunc_genpdf")));
        QVERIFY(E2E::waitForItem(QStringLiteral("pdfFileName")));
        // The name is generated, so the test asks only that there is one.
        QVERIFY(!E2E::item(QStringLiteral("pdfFileName"))->property("text").toString().isEmpty());
        E2E::shot(QStringLiteral("06-pdf-page"));
        QVERIFY(E2E::click(QStringLiteral("moreFunc_pdf2png")));
        QVERIFY(E2E::waitForItem(QStringLiteral("pdf2pngResolution")));
        QCOMPARE(E2E::item(QStringLiteral("pdf2pngResolution"))->property("value").toInt(), 100);
        E2E::shot(QStringLiteral("07-pdf2png-page"));
        // Ends the page that watermarkTwoPictures opened; the next test shows it afresh for
        // another folder.
        window->closeDialog(BatchPage);
    }

    // A JPEG cut short is named as damaged, as opening it alone names it: no grey picture
    // is written for it, and the run announces no success over it.
    void transformNamesADamagedPicture()
    {
        // A folder of its own keeps the grid at two pictures, since m_dir already holds the
        // sources and marked copies of the first test.
        const QString folder = m_dir.filePath(QStringLiteral("damaged"));
        QVERIFY(QDir().mkpath(folder));
        QImage whole(PictureSize, QImage::Format_RGB32);
        whole.fill(PictureColour);
        QVERIFY(whole.save(folder + QStringLiteral("/whole.jpg")));
        QImage busy(PictureSize, QImage::Format_RGB32);
        // Neighbouring pixels differ strongly, so the JPEG comes out much longer than CutAt and
        // the cut falls within its picture data. Pixel (100, 3), for instance, is (703 % 256, 100
        // ^ 3, 300 % 256) = (191, 103, 44).
        for (int y = 0; y < busy.height(); ++y) {
            for (int x = 0; x < busy.width(); ++x)
                busy.setPixel(x, y, qRgb((x * 7 + y) % 256, (x ^ y) % 256, (x * y) % 256));
        }
        QByteArray jpeg;
        {
            // The buffer writes into jpeg and is closed at the end of this block, before the bytes
            // are used.
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(busy.save(&buffer, "jpeg", 90));
        }
        const QString cut = folder + QStringLiteral("/cut.jpg");
        QFile file(cut);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpeg.left(CutAt));
        file.close();

        CVDMainWindow *window = E2E::window();
        window->setCurDirectory(folder);
        const QPoint origin((window->width() - PageSize.width()) / 2, (window->height() - PageSize.height()) / 2);
        QVERIFY(window->showDialog(BatchPage, QString(), false, origin.x(), origin.y(), PageSize.width(),
                                   PageSize.height()));
        QVERIFY(E2E::waitForItem(QStringLiteral("pageMorePicGrid")));
        // The cut file counts too: the damage must not keep it out of the list, or it could not be
        // picked for the run.
        QTRY_COMPARE(E2E::item(QStringLiteral("pageMorePicGrid"))->property("count").toInt(), 2);
        for (const QString &cell : {QStringLiteral("pageMorePic_0"), QStringLiteral("pageMorePic_1")}) {
            QVERIFY(E2E::waitForItem(cell));
            QVERIFY(E2E::real::click(cell));
        }
        QTRY_COMPARE(E2E::item(QStringLiteral("moreSelectedCount"))->property("text").toString(),
                     QStringLiteral("Selected pictures: 2 "));
        QVERIFY(E2E::real::click(QStringLiteral("moreFunc_transform")));
        QVERIFY(E2E::waitForItem(QStringLiteral("moreBatchTransform")));
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY(E2E::real::click(QStringLiteral("transformFormat")));
        E2E::real::key(Qt::Key_Down);
        E2E::real::key(Qt::Key_Return);
        QTRY_COMPARE(E2E::item(QStringLiteral("transformFormat"))->property("currentIndex").toInt(), PngIndex);
        // A click toggles this box, and the watermark test has clicked it before, so it is clicked
        // only when it is off.
        if (!E2E::item(QStringLiteral("moreSourceDir"))->property("checked").toBool())
            QVERIFY(E2E::real::click(QStringLiteral("moreSourceDir")));
        QTRY_VERIFY(E2E::item(QStringLiteral("moreSourceDir"))->property("checked").toBool());

        // Both flags are declared before boxes because its callback writes to them by reference;
        // locals are destroyed in reverse order, so they outlive it.
        bool shot = false;
        bool textWhole = false;
        BoxCloser boxes([&] {
            // The first box names the damaged picture; kept once it is drawn, its text whole.
            if (!shot) {
                // Set at once, so that only the first box is measured and later calls leave the
                // result alone.
                shot = true;
                const QWidget *box = MessageBoxes::current();
                const auto *text = box ? box->findChild<QLabel *>(QStringLiteral("textLabel")) : nullptr;
                // heightForWidth gives the height the wrapped text needs at the label's width: if
                // that is 54, a label 36 high would cut it off. Without a box or label the flag
                // stays false and the test fails below.
                textWhole = text && text->height() >= text->heightForWidth(text->width());
                E2E::shot(QStringLiteral("09-transform-damaged-named"));
            }
        });
        // Both messages have to be announced before Save triggers them. Qt Test also fails the
        // test if an announced message never comes, so these lines check that the damage was
        // noticed and logged.
        QTest::ignoreMessage(QtWarningMsg, "Corrupt JPEG data: premature end of data segment");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: damaged, read in part .*cut.jpg")));
        QVERIFY(E2E::real::click(QStringLiteral("moreSaveButton")));
        // The expected text holds the full path after the first colon and the bare file name after
        // the reason.
        const QString named = QStringLiteral("Transform file failed:") + cut
            + QStringLiteral("\nThe file is damaged; only part of it could be read: cut.jpg");
        QTRY_VERIFY2_WITH_TIMEOUT(boxes.texts().contains(named), qPrintable(boxes.texts()), SaveTimeoutMs);
        // The run has to be over before the checks for what must be absent; made earlier, they
        // would pass simply because nothing had happened yet.
        QTRY_VERIFY(!E2E::item(QStringLiteral("moreProgress"))->isVisible());
        QVERIFY2(!boxes.texts().contains(QStringLiteral("The pictures were converted.")), qPrintable(boxes.texts()));
        QVERIFY(textWhole);
        // One damaged picture does not stop the run: the whole one is still converted, and the cut
        // one leaves no file.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/whole.png")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/cut.png")));
        window->closeDialog(BatchPage);
    }

    // Opened from the editing page, the batch page has the window to itself: no floating
    // tool bar over its function names, and a button that adds the pictures to work on.
    void batchPageOwnsTheWindow()
    {
        CVDMainWindow *window = E2E::window();
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        // The select tool stands for the editing page being up; only then can its bars be
        // expected.
        QTRY_VERIFY(E2E::waitForItem(QStringLiteral("toolSelect")));
        // Looks the bar up again on each call and asks the widget that hosts it, since hiding that
        // widget need not change the item's own visible property. A missing bar counts as not
        // shown.
        auto barShown = [](const QString &name) {
            QQuickItem *bar = E2E::item(name);
            QQuickWidget *view = bar ? E2E::viewOf(bar) : nullptr;
            return view && view->isVisible();
        };
        QTRY_VERIFY(barShown(QStringLiteral("leftToolBar")));
        // Starts from an empty selection, so the count of 2 further down can only come from the
        // two pictures added here.
        window->clearTotalImages();
        window->more(QString());
        QVERIFY(E2E::waitForItem(QStringLiteral("pageMoreMain")));
        QTRY_VERIFY(!barShown(QStringLiteral("leftToolBar")));
        QVERIFY(!barShown(QStringLiteral("topToolBar")));
        // The function name completes the tab's object name and is also the failure message, which
        // tells which tab was too narrow.
        for (const char *function : {"rename", "rotate", "transform", "zoom", "watermark", "crop", "genpdf", "pdf2png"}) {
            QQuickItem *tab = E2E::waitForItem(QStringLiteral("moreFunc_") + QLatin1String(function));
            QVERIFY(tab);
            // The whole name fits its button.
            QVERIFY2(tab->property("implicitWidth").toReal() <= tab->width() + 0.5, function);
        }

        QStringList chosen;
        for (const QString &name : {QStringLiteral("a.png"), QStringLiteral("b.png")}) {
            QImage picture(PictureSize, QImage::Format_RGB32);
            picture.fill(PictureColour);
            chosen << m_dir.filePath(name);
            QVERIFY(picture.save(chosen.last()));
        }
        // The grid's scan ends with a clear selection: add the pictures after it.
        QTRY_VERIFY(E2E::item(QStringLiteral("pageMorePic_0")) && E2E::item(QStringLiteral("pageMorePic_0"))->isVisible());
        FileDialogs::Request asked;
        // Stands in for the file dialog, so it is set before the click that asks for files. It
        // returns the two paths and keeps the request for the check on its kind.
        FileDialogs::setAnswerer([&](const FileDialogs::Request &request) {
            asked = request;
            return FileDialogs::Answer {chosen, QString()};
        });
        QVERIFY(E2E::click(QStringLiteral("moreAddPictures")));
        QTRY_COMPARE(E2E::item(QStringLiteral("moreSelectedCount"))->property("text").toString(),
                     QStringLiteral("Selected pictures: 2 "));
        // The answerer refers to the locals chosen and asked, so it is taken out before they go
        // out of scope.
        FileDialogs::setAnswerer({});
        QCOMPARE(asked.kind, FileDialogs::Kind::OpenFiles);
        E2E::shot(QStringLiteral("08-batch-page-whole"));

        // Back on the editing page, its bars return.
        QVERIFY(E2E::click(QStringLiteral("moreCloseButton")));
        // The page has to be gone first; the tool bar's return is then waited for on its own.
        QTRY_VERIFY(!E2E::item(QStringLiteral("pageMoreMain")));
        QTRY_VERIFY(barShown(QStringLiteral("leftToolBar")));
        window->clearTotalImages();
    }
};

// Hands over a function that makes the test object, not a finished one, so run decides when it is
// built.
int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestBatchMore; });
}

#include "tst_batchmore.moc"
