// Local pictures in the running application: the Pictures tab's grid of a folder that
// fills with thumbnails, a click that inserts a picture, the folder tree moving to a
// subfolder, and the picture browser docked at the right stepping and opening a picture.
#include "BoxAnswerer.h"
#include "BoxCloser.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"
#include "FileDialogs.h"
#include "DngFixture.h"
#include "PsdBytes.h"

#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QRandomGenerator>
#include <QImageWriter>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

constexpr int Pictures = 14;
constexpr int ScanMs = 30000;

int layerRows()
{
    return E2E::window()->layerController()->getModel()->length();
}

QAbstractItemModel *modelNamed(const char *name)
{
    return qobject_cast<QAbstractItemModel *>(
        E2E::window()->quickWidget()->rootContext()->contextProperty(name).value<QObject *>());
}

QString textOf(const QString &name)
{
    QQuickItem *item = E2E::item(name);
    return item ? item->property("text").toString() : QString();
}

// A JPEG stored at size whose EXIF orientation (6) turns it a quarter for showing.
bool writeQuarterTurnedJpeg(const QString &path, const QSize &stored)
{
    QImage picture(stored, QImage::Format_RGB32);
    picture.fill(QColor(60, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPEG"))
        return false;
    // APP1: "Exif", a big-endian TIFF header and one IFD entry, Orientation = 6.
    const QByteArray exif = QByteArray::fromHex("ffe10022" "457869660000" "4d4d002a00000008"
                                                "0001" "011200030000000100060000" "00000000");
    bytes.insert(2, exif);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestLocalPicsE2E : public QObject
{
    Q_OBJECT

    // A person's input returns once the window has taken it rather than after fixed pauses.
    std::unique_ptr<E2E::real::AwaitDelivery> m_brisk;

    QTemporaryDir m_dir;

    void writePictures(const QString &folder, int count, const QString &prefix)
    {
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i) {
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 360 / count, 200, 230));
            QVERIFY(picture.save(QStringLiteral("%1/%2%3.png").arg(folder, prefix).arg(i, 2, 10, QLatin1Char('0'))));
        }
    }

    // The Pictures tab on a folder of one picture: the add cell and that picture, once the
    // scan has read it (its cell is filled again then).
    void showOnePictureIn(const QString &folder)
    {
        QVERIFY(E2E::real::click(QStringLiteral("rightTabPictures")));
        QQuickItem *grid = E2E::waitForItem(QStringLiteral("localPicGrid"));
        QVERIFY(grid);
        QSignalSpy progress(E2E::window(), &CVDMainWindow::updateProgressValue);
        E2E::window()->setCurDirectory(folder);
        QTRY_COMPARE(grid->property("count").toInt(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last() == (QVariantList{2, 2}), ScanMs);
    }

private slots:
    void cleanupTestCase() { m_brisk.reset(); }

    void initTestCase()
    {
        m_brisk = std::make_unique<E2E::real::AwaitDelivery>();
        writePictures(m_dir.path(), Pictures, QStringLiteral("p"));
        writePictures(m_dir.filePath(QStringLiteral("sub")), 2, QStringLiteral("s"));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
    }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void panelGridFillsAndInserts()
    {
        CVDMainWindow *window = E2E::window();
        window->setCurDirectory(m_dir.path());
        QSignalSpy progress(window, &CVDMainWindow::updateProgressValue);
        QVERIFY(E2E::click(QStringLiteral("rightTabPictures")));
        QQuickItem *grid = E2E::waitForItem(QStringLiteral("localPicGrid"));
        QVERIFY(grid);
        // Names first: the add-picture cell and every picture.
        QTRY_COMPARE(grid->property("count").toInt(), Pictures + 1);
        E2E::shot(QStringLiteral("01-grid-at-once"));
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last() == (QVariantList{Pictures + 1, Pictures + 1}),
                                 ScanMs);
        E2E::shot(QStringLiteral("02-grid-thumbnails"));

        const int rows = layerRows();
        QVERIFY(E2E::click(QStringLiteral("localPic_3")));
        QTRY_COMPARE(layerRows(), rows + 1);
        E2E::shot(QStringLiteral("03-picture-inserted"));
    }

    void folderTreeMovesTheGrid()
    {
        CVDMainWindow *window = E2E::window();
        const QString sub = m_dir.filePath(QStringLiteral("sub"));
        // The folder tree is a modal dialog: a person opens the subfolder and confirms.
        QTimer answer;
        bool answered = false;
        connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QLatin1String("folderTree"))
                return;
            answer.stop();
            dialog->setDirectory(sub);
            answered = true;
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        answer.start(50);
        QVERIFY(E2E::click(QStringLiteral("localPicFolderButton")));
        QTRY_VERIFY(answered);
        QTRY_COMPARE(window->getCurrentFolder(), sub);
        QTRY_COMPARE(E2E::item(QStringLiteral("localPicGrid"))->property("count").toInt(), 3);
        QTRY_COMPARE(textOf(QStringLiteral("localPicFolder")), sub);
        E2E::shot(QStringLiteral("04-subfolder"));
    }

    void browserStepsAndEdits()
    {
        CVDMainWindow *window = E2E::window();
        window->setCurDirectory(m_dir.path());
        QVERIFY(E2E::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeBrowse")));
        QVERIFY(E2E::click(QStringLiteral("homeBrowse")));
        QVERIFY(E2E::waitForItem(QStringLiteral("browseCtrl")));
        QCOMPARE(window->getPageIndex(), 3);
        // The browser's close sits below the header band, whose window buttons stay shown.
        const QRect header = E2E::windowRect(E2E::waitForItem(QStringLiteral("headerBar")));
        QTRY_VERIFY(E2E::item(QStringLiteral("browseClose")) && E2E::item(QStringLiteral("browseClose"))->isVisible());
        const QRect browserClose = E2E::windowRect(E2E::item(QStringLiteral("browseClose")));
        QVERIFY2(browserClose.top() > header.bottom(),
                 qPrintable(QStringLiteral("%1 %2").arg(browserClose.top()).arg(header.bottom())));
        QVERIFY(E2E::viewOf(E2E::item(QStringLiteral("browseCtrl")))->mapTo(E2E::window(), QPoint(0, 0)).y()
                >= header.bottom());
        // The panel's scan ends on the folder's first picture.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("browseCurrentName")), QStringLiteral("p00.png"), ScanMs);
        QVERIFY(E2E::click(QStringLiteral("browseNext")));
        QTRY_COMPARE(textOf(QStringLiteral("browseCurrentName")), QStringLiteral("p01.png"));
        QVERIFY(E2E::click(QStringLiteral("browseNext")));
        QVERIFY(E2E::click(QStringLiteral("browsePrevious")));
        QTRY_COMPARE(textOf(QStringLiteral("browseCurrentName")), QStringLiteral("p01.png"));
        QQuickItem *shown = E2E::item(QStringLiteral("browseCurrentImage"));
        QTRY_COMPARE(shown->property("status").toInt(), 1);
        E2E::shot(QStringLiteral("05-browser"));

        QVERIFY(E2E::click(QStringLiteral("browseEdit")));
        const QString opened = m_dir.filePath(QStringLiteral("p01.png"));
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->getDocument()
                    && window->getCurrentCanvasView()->getDocument()->getFilePath() == opened);
        QAbstractItemModel *documents = modelNamed("documentListModel");
        QVERIFY(documents->rowCount() >= 1);
        QTRY_VERIFY(!E2E::item(QStringLiteral("browseCtrl")));
        QCOMPARE(window->getPageIndex(), 1);
        E2E::shot(QStringLiteral("06-edit-from-browser"));
    }

    // Closing the browser gives back the page it was opened from, the editing page or the
    // home page; back on the editing page the tool keys, undo and save act at once.
    void closingTheBrowserGivesBackItsPage_data()
    {
        QTest::addColumn<bool>("fromHome");
        QTest::newRow("editing page") << false;
        QTest::newRow("home page") << true;
    }

    void closingTheBrowserGivesBackItsPage()
    {
        QFETCH(bool, fromHome);
        CVDMainWindow *window = E2E::window();
        window->setCurDirectory(m_dir.path());
        QCOMPARE(window->getPageIndex(), 1);
        if (fromHome) {
            QVERIFY(E2E::real::click(QStringLiteral("headerHome")));
            QVERIFY(E2E::waitForItem(QStringLiteral("homeBrowse")));
            QVERIFY(E2E::real::click(QStringLiteral("homeBrowse")));
        } else {
            window->browse();
        }
        QVERIFY(E2E::waitForItem(QStringLiteral("browseCtrl")));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("browseCurrentName")), QStringLiteral("p00.png"), ScanMs);
        QVERIFY(E2E::real::click(QStringLiteral("browseNext")));
        QTRY_COMPARE(textOf(QStringLiteral("browseCurrentName")), QStringLiteral("p01.png"));
        QTRY_VERIFY(E2E::item(QStringLiteral("browseClose")) && E2E::item(QStringLiteral("browseClose"))->isVisible());
        QVERIFY(E2E::real::click(QStringLiteral("browseClose")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("browseCtrl")));
        const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        if (fromHome) {
            QTRY_COMPARE(window->getPageIndex(), 0);
            QVERIFY(E2E::waitForItem(QStringLiteral("homeBrowse")));
            E2E::shot(QStringLiteral("06b-browser-closed-") + row);
            QVERIFY(E2E::real::click(QStringLiteral("homeContinue")));
        }
        QTRY_COMPARE(window->getPageIndex(), 1);
        QTRY_VERIFY(window->getCurrentCanvasView()->isVisible());
        // Once the canvas stands still: its colour under the stroke is read from this picture.
        const QImage still = E2E::shot(QStringLiteral("06b-back-on-the-editing-page-") + row);

        IDocument *document = window->getCurrentCanvasView()->getDocument();
        QVERIFY(document);
        E2E::real::key(Qt::Key_B);
        QTRY_COMPARE(window->framework()->getCurrentTool(), int(ToolCode::Brush));
        const QPoint from = E2E::toWindow(QPointF(20, 40));
        const QPoint to = E2E::toWindow(QPointF(100, 40));
        const QPoint middle = (from + to) / 2;
        const QColor before = E2E::pixelAt(still, middle);
        E2E::real::drag(from, to);
        QTRY_VERIFY(E2E::pixelAt(E2E::grabScreen(), middle) != before);
        QVERIFY(document->isModified());
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        // The picture is of one colour: undone, the stroke's middle shows what lies beside
        // it. Read from the screen as it is now, not from a picture taken before the view
        // had settled on the page.
        const QPoint aside = E2E::toWindow(QPointF(60, 200));
        QTRY_VERIFY2(E2E::pixelAt(E2E::grabScreen(), middle) == E2E::pixelAt(E2E::grabScreen(), aside),
                     qPrintable(E2E::pixelAt(E2E::grabScreen(), middle).name() + QLatin1Char(' ')
                                + E2E::pixelAt(E2E::grabScreen(), aside).name()));
        E2E::shot(QStringLiteral("06c-undone-after-the-browser"));
        // Save writes the picture as it stands again, whatever it asks on the way.
        BoxCloser boxes;
        E2E::real::key(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(boxes.shown > 0 || !document->isModified(), 10000);
        E2E::real::key(Qt::Key_V);
        QTRY_COMPARE(window->framework()->getCurrentTool(), int(ToolCode::Select));
    }

    // The browser shows a PSD by the picture it stores, as it shows any other picture.
    void browserShowsAPsd()
    {
        const QString folder = m_dir.filePath(QStringLiteral("layered"));
        QVERIFY(QDir().mkpath(folder));
        QImage stored(160, 100, QImage::Format_RGB32);
        stored.fill(QColor(200, 60, 60));
        QFile psd(folder + QStringLiteral("/poster.psd"));
        QVERIFY(psd.open(QIODevice::WriteOnly));
        psd.write(PsdBytes::withThumbnail(stored, QSize(1600, 1000)));
        psd.close();
        CVDMainWindow *window = E2E::window();
        window->setCurDirectory(folder);
        QVERIFY(E2E::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeBrowse")));
        QVERIFY(E2E::click(QStringLiteral("homeBrowse")));
        QVERIFY(E2E::waitForItem(QStringLiteral("browseCtrl")));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("browseCurrentName")), QStringLiteral("poster.psd"), ScanMs);
        QQuickItem *shown = E2E::item(QStringLiteral("browseCurrentImage"));
        constexpr int ImageReady = 1; // Image.Ready of QML
        QTRY_COMPARE(shown->property("status").toInt(), ImageReady);
        const QSizeF painted(shown->property("paintedWidth").toReal(), shown->property("paintedHeight").toReal());
        QVERIFY2(painted.width() > painted.height() && painted.height() > 0,
                 qPrintable(QStringLiteral("%1 x %2").arg(painted.width()).arg(painted.height())));
        E2E::shot(QStringLiteral("07-browser-psd"));
        QVERIFY(E2E::click(QStringLiteral("browseClose")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("browseCtrl")));
        // Opened from the home page, the browser gives it back.
        QTRY_COMPARE(window->getPageIndex(), 0);
        QVERIFY(E2E::click(QStringLiteral("homeContinue")));
        QTRY_COMPARE(window->getPageIndex(), 1);
    }

    // Each cell gives the picture's width first as it is shown (a JPEG's EXIF quarter turn
    // counted), and a layered document its own size. The open tab follows a change of folder.
    void cellsShowWidthByHeight()
    {
        const QString folder = m_dir.filePath(QStringLiteral("sizes"));
        QVERIFY(QDir().mkpath(folder));
        QImage wide(800, 600, QImage::Format_RGB32);
        wide.fill(QColor(40, 160, 90));
        QVERIFY(wide.save(folder + QStringLiteral("/a_wide.png")));
        QImage thumb(160, 100, QImage::Format_RGB32);
        thumb.fill(QColor(200, 60, 60));
        QFile psd(folder + QStringLiteral("/b_layers.psd"));
        QVERIFY(psd.open(QIODevice::WriteOnly));
        psd.write(PsdBytes::withThumbnail(thumb, QSize(1600, 1000)));
        psd.close();
        QVERIFY(writeQuarterTurnedJpeg(folder + QStringLiteral("/c_turned.jpg"), QSize(400, 300)));

        CVDMainWindow *window = E2E::window();
        QVERIFY(E2E::real::click(QStringLiteral("rightTabPictures")));
        QQuickItem *grid = E2E::waitForItem(QStringLiteral("localPicGrid"));
        QVERIFY(grid);
        QTRY_VERIFY(grid->isVisible());
        window->setCurDirectory(folder);
        QTRY_COMPARE(textOf(QStringLiteral("localPicFolder")), folder);
        QTRY_COMPARE(grid->property("count").toInt(), 4);
        auto sizeText = [](int cell) {
            QQuickItem *item = E2E::item(QStringLiteral("localPic_%1").arg(cell));
            QQuickItem *label = item ? E2E::shownIn(item, QStringLiteral("localPicSize")) : nullptr;
            return label ? label->property("text").toString() : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(sizeText(1).endsWith(QStringLiteral("  800*600")), ScanMs);
        QTRY_VERIFY_WITH_TIMEOUT(sizeText(2).endsWith(QStringLiteral("  1600*1000")), ScanMs);
        QTRY_VERIFY_WITH_TIMEOUT(sizeText(3).endsWith(QStringLiteral("  300*400")), ScanMs);
        E2E::shot(QStringLiteral("07-sizes-width-first"));
    }

    // A camera RAW file from the Pictures tab is developed in its dialog and opens as a
    // document, as Open does, whether picked in the grid or through Add picture.
    void rawPictureOpensThroughItsDialog_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::newRow("grid cell") << "localPic_1";
        QTest::newRow("add picture") << "localPic_0";
    }

    void rawPictureOpensThroughItsDialog()
    {
        QFETCH(QString, cell);
        // A folder of its own for each row: an open document's file only comes forward.
        const QString folder = m_dir.filePath(QStringLiteral("raw-") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/camera.dng");
        QVERIFY(DngFixture::write(path));
        CVDMainWindow *window = E2E::window();
        showOnePictureIn(folder);
        if (QTest::currentTestFailed())
            return;
        QAbstractItemModel *documents = modelNamed("documentListModel");
        const int before = documents->rowCount();
        // The file dialog gives the file; a person confirms the development dialog.
        FileDialogs::setAnswerer([&path](const FileDialogs::Request &) { return FileDialogs::Answer{{path}, {}}; });
        const auto forget = qScopeGuard([] { FileDialogs::setAnswerer({}); });
        bool developed = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            QQuickItem *confirm = E2E::item(QStringLiteral("rawConfirm"));
            if (developed || !confirm || !confirm->isVisible() || !confirm->isEnabled())
                return;
            developed = true;
            E2E::shot(QStringLiteral("08-raw-dialog"));
            E2E::real::click(QStringLiteral("rawConfirm"));
        });
        answer.start(100);
        QVERIFY(E2E::click(cell));
        QTRY_VERIFY_WITH_TIMEOUT(developed, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(documents->rowCount(), before + 1, 20000);
        answer.stop();
        QCOMPARE(window->framework()->getCurrentDocument()->getDocumentSize(),
                 QSizeF(DngFixture::Width, DngFixture::Height));
        QVERIFY2(!MessageBoxes::current(), qPrintable(E2E::boxText()));
        E2E::shot(QStringLiteral("09-raw-opened"));
    }

    // Cancel while a large picture loads ends the load part-way and closes the progress at
    // once; nothing is inserted.
    void cancelEndsALoadPartWay()
    {
        const QString folder = m_dir.filePath(QStringLiteral("large"));
        QVERIFY(QDir().mkpath(folder));
        {
            // Noise, so that the decoder works through many bytes.
            QImage picture(6000, 4500, QImage::Format_RGB32);
            QRandomGenerator noise(7);
            for (int y = 0; y < picture.height(); ++y)
                noise.fillRange(reinterpret_cast<quint32 *>(picture.scanLine(y)), picture.width());
            QImageWriter writer(folder + QStringLiteral("/large.jpg"));
            writer.setQuality(95);
            QVERIFY(writer.write(picture));
        }
        CVDMainWindow *window = E2E::window();
        showOnePictureIn(folder);
        if (QTest::currentTestFailed())
            return;
        const int rows = layerRows();
        QSignalSpy progress(window, &CVDMainWindow::notifyImageProcessProgress);
        int atCancel = -1;
        QTimer cancel;
        connect(&cancel, &QTimer::timeout, [&] {
            // Pressed once the bar shows the load under way.
            // The page is kept between loads: its window says whether it is up.
            const QString shown = E2E::itemText(QStringLiteral("progressPercent"));
            if (atCancel >= 0 || !window->getDialogVisible(QStringLiteral("VdProgressDialog.qml")) || shown.isEmpty())
                return;
            atCancel = shown.chopped(1).toInt();
            E2E::shotNow(QStringLiteral("10-loading"));
            E2E::real::click(QStringLiteral("progressCancel"));
        });
        cancel.start(20);
        QVERIFY(E2E::real::click(QStringLiteral("localPic_1")));
        QTRY_VERIFY2_WITH_TIMEOUT(atCancel >= 0, qPrintable(QStringLiteral("progress %1 shown %2 %3").arg(progress.size()).arg(window->getDialogVisible(QStringLiteral("VdProgressDialog.qml"))).arg(E2E::itemText(QStringLiteral("progressPercent")))), 20000);
        QTRY_VERIFY(!window->getDialogVisible(QStringLiteral("VdProgressDialog.qml")));
        cancel.stop();
        int furthest = 0;
        for (const QList<QVariant> &step : qAsConst(progress))
            furthest = qMax(furthest, step.first().toInt());
        QVERIFY2(atCancel < 100 && furthest < 100,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(atCancel).arg(furthest).arg(progress.size())));
        QCOMPARE(layerRows(), rows);
        E2E::shot(QStringLiteral("11-load-cancelled"));
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestLocalPicsE2E; });
}

#include "tst_localpics_e2e.moc"
