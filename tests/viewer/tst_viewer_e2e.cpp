// The picture viewer in a real window under a virtual X server: a folder of five
// pictures, one of them broken, stepped through with key presses while a stand-in
// host answers the window's previous and next requests.

#include "Cache.h"
#include "Config.h"
#include "FloatFrame.h"
#include "ImageWrapper.h"
#include "MainWindow.h"
#include "PicManager.h"
#include "QImageEx.h"
#include "ViewerFixtures.h"

#include <QPainter>
#include <QtTest>

using namespace ViewerFixtures;

namespace {
// collectMessages appends here from whichever thread logs, so each access goes through
// messagesMutex.
QStringList unexpectedMessages;
QMutex messagesMutex;

// Decoding the broken JPEG makes the JPEG library and the image loader speak; anything
// else is a fault.
void collectMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // keep() reports its screenshots with qInfo, which has to pass without counting as a fault.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    static const QRegularExpression expected(
        "^(image: (could not read|refused)|Premature end of JPEG file|Corrupt JPEG data|"
        "Invalid JPEG file structure|Not a JPEG file)");
    if (expected.match(message).hasMatch())
        return;
    QMutexLocker lock(&messagesMutex);
    unexpectedMessages << message;
}

// The digit sits centred on a flat colour, so a pixel well to its side still tells which picture
// is on screen.
QImage numbered(int n, const QColor &color)
{
    QImage image(640, 420, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(160);
    p.setFont(f);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
    return image;
}

// Each channel may differ by up to 39: for a red of 30, a pixel red of 69 passes and 70 fails.
bool near(QRgb pixel, const QColor &color)
{
    return qAbs(qRed(pixel) - color.red()) < 40 && qAbs(qGreen(pixel) - color.green()) < 40
           && qAbs(qBlue(pixel) - color.blue()) < 40;
}
} // namespace

// QtTest runs initTestCase first and cleanupTestCase last, so messages from the whole run are
// judged at the end.
class TestViewerEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void stepsThroughAFolder();

private:
    void keep(QWidget *window, const QString &name);
    QTemporaryDir dir;
    QString artefacts;
};

void TestViewerEndToEnd::initTestCase()
{
    // Test mode has to be on before Config is asked for its paths, or the writes below could land
    // in the user's real settings.
    QStandardPaths::setTestModeEnabled(true);
    qInstallMessageHandler(collectMessages);
    artefacts = qEnvironmentVariable("VIEWER_ARTEFACTS", QDir::temp().filePath("viewer-artefacts"));
    QVERIFY(QDir().mkpath(artefacts));

    // Both files are written before this test first calls Config::instance(), so that the values
    // checked below can come from them.
    QVERIFY(writeFile(Config::settingsFilePath(), "[Advanced]\nPreReading=true\nCacheValue=1\n"));
    QVERIFY(writeFile(Config::shortcutFilePath(),
                      "<?xml version='1.0' encoding='UTF-8'?>\n<shortcuts>\n"
                      "  <shortcut><keys>W</keys><action>FitWidgetWidth</action></shortcut>\n"
                      "</shortcuts>\n"));
    QVERIFY(Config::instance()->preReading);
    QCOMPARE(Config::shortcutTable().value("W"), QString("FitWidgetWidth"));

    QVERIFY(numbered(1, QColor(180, 30, 30)).save(dir.filePath("1.png")));
    QVERIFY(numbered(2, QColor(30, 140, 30)).save(dir.filePath("2.jpg"), "JPEG", 90));
    const QByteArray whole = jpegBytes(numbered(3, Qt::gray));
    // The first 300 bytes keep the JPEG start marker but lose the picture data, so the file is
    // listed like the others and fails only on decoding.
    QVERIFY(writeFile(dir.filePath("3.jpg"), whole.left(300)));
    QVERIFY(numbered(4, QColor(30, 60, 200)).save(dir.filePath("4.png")));
    QVERIFY(numbered(5, QColor(200, 180, 20)).save(dir.filePath("5.png")));
}

void TestViewerEndToEnd::cleanupTestCase()
{
    // Clearing comes before the lock: collectMessages takes the same non-recursive mutex, so a
    // message logged on this thread while it was held would deadlock.
    Cache::clear();
    QMutexLocker lock(&messagesMutex);
    QVERIFY2(unexpectedMessages.isEmpty(), qPrintable(unexpectedMessages.join('\n')));
}

// A failed QVERIFY here leaves only this helper; the failure is recorded, but the calling test
// runs on.
void TestViewerEndToEnd::keep(QWidget *window, const QString &name)
{
    const QString path = QDir(artefacts).filePath(name);
    QVERIFY(window->grab().save(path));
    qInfo() << "screenshot" << path;
}

void TestViewerEndToEnd::stepsThroughAFolder()
{
    MainWindow window;
    PicManager *pm = window.pictureManager();
    // The host's picture browser: the neighbour in folder order, no wrap at the ends.
    connect(&window, &MainWindow::browserBtnPressed, &window, [&window, pm](int button) {
        // Button 0 asks for the previous picture and any other value for the next. At index 0 a
        // previous request gives -1, which the range check drops.
        const int next = pm->currentIndex() + (button == 0 ? -1 : 1);
        if (next >= 0 && next < pm->files().size())
            window.openFile(pm->filePathAt(next));
    });
    QStringList shown;
    connect(&window, &MainWindow::setCurBrowserImageFileName, this,
            [&shown](const QString &name) { shown << name; });

    window.resize(900, 640);
    window.show();
    // Key clicks go to the native window, and shortcuts need an active one, so both waits come
    // before the first key.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.openFile(dir.filePath("1.png"));
    QCOMPARE(pm->files(), (QStringList{"1.png", "2.jpg", "3.jpg", "4.png", "5.png"}));

    // Waits for the current picture to finish loading, sends the key, then polls until the
    // expected name is current. Without the first wait a key could arrive while the previous step
    // is still loading.
    auto press = [&](Qt::Key key, const QString &expected) {
        QTRY_VERIFY(pm->imageWrapper()->ready.load());
        QTest::keyClick(window.windowHandle(), key);
        QTRY_COMPARE(pm->currentName(), expected);
    };
    press(Qt::Key_Right, "2.jpg");
    press(Qt::Key_Right, "3.jpg");
    // The broken picture still becomes the current one, but with no image and with a tip in its
    // place.
    QVERIFY(pm->shownImage().isNull());
    QVERIFY(pm->isTipShowing());
    QCOMPARE(pm->tipText(), QString("Load error"));
    keep(&window, "viewer-broken-picture.png");
    press(Qt::Key_Right, "4.png");
    press(Qt::Key_Right, "5.png");
    press(Qt::Key_Left, "4.png");
    // Six names for one open and five key presses: the broken picture is announced too, and 4.png
    // twice.
    QCOMPARE(shown, (QStringList{"1.png", "2.jpg", "3.jpg", "4.png", "5.png", "4.png"}));

    // The old tip must be gone, so that the text compared after the W key can only come from that
    // key.
    QTRY_VERIFY(!pm->isTipShowing());
    QCOMPARE(pm->scaleMode(), int(Config::ScaleLargeImageToFitWidget));
    // At 640 x 420 the picture is smaller than the 900 x 640 window, and this mode shrinks large
    // pictures only, so the scale stays 1.
    QCOMPARE(pm->scale(), 1.0);
    QTest::keyClick(window.windowHandle(), Qt::Key_W);
    QCOMPARE(pm->tipText(), QString("Setting Scale Mode: Fit Window Width"));
    QTRY_COMPARE(pm->scaleMode(), int(Config::FitWidgetWidth));
    // The scale is the view's width over the picture's: a view 900 wide would give 900 / 640 =
    // 1.40625.
    QCOMPARE(pm->scale(), double(pm->width()) / 640);

    keep(&window, "viewer-fit-width.png");
    // The tip must leave before the next grab, whose pixels are tested.
    QTRY_VERIFY(!pm->isTipShowing());
    const QImage screen = window.grab().toImage();
    // The grabbed image is measured in device pixels, so the logical point is multiplied by the
    // device pixel ratio.
    const QPoint centre = pm->mapTo(&window, pm->rect().center()) * window.devicePixelRatioF();
    // 150 pixels left of the centre misses the white digit and lands on the blue of 4.png.
    QVERIFY2(near(screen.pixel(centre.x() - 150, centre.y()), QColor(30, 60, 200)),
             qPrintable(QColor(screen.pixel(centre.x() - 150, centre.y())).name()));

    // The floating bars as the mouse over them would show them.
    window.topFrame()->showAll();
    window.bottomFrame()->showAll();
    keep(&window, "viewer-controls.png");

    // The picture information, as the key I shows it.
    QTest::keyClick(window.windowHandle(), Qt::Key_I);
    QWidget *popup = nullptr;
    // The popup is found by class name among the visible top-level windows. QTRY_VERIFY repeats
    // the search until it yields a widget, and the assignment keeps that widget for the
    // screenshot.
    QTRY_VERIFY((popup = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && qstrcmp(w->metaObject()->className(), "QWhatsThat") == 0)
                return w;
        return static_cast<QWidget *>(nullptr);
    }()));
    // The greatest common divisor of 640 and 420 is 20, hence 32:21.
    QVERIFY(pm->imageWrapper()->attributeText().contains("Image size: 640 x 420 (32:21)"));
    keep(popup, "viewer-information.png");
}

QTEST_MAIN(TestViewerEndToEnd)
#include "tst_viewer_e2e.moc"
