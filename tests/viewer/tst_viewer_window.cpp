/*
 * Drives the picture manager and the main window with real files in temporary folders: listing,
 * reading ahead, deletion, list mode, full screen, slide show, settings, keys and drops. Opening a
 * file lists its folder, shows the picture and reads the following one into the cache; changes on
 * disk reach the manager through the event loop, so the tests poll for them. Stepping to another
 * picture is only requested by a signal, 0 for previous and 1 for next, which the host answers.
 * Config and Cache are shared by the whole process, so init sets the values the tests count on.
 */
#include "Cache.h"
#include "Config.h"
#include "FloatFrame.h"
#include "ImageWrapper.h"
#include "MainWindow.h"
#include "PicManager.h"
#include "QImageEx.h"
#include "ViewerFixtures.h"

#include <QImageReader>
#include <QtTest>

using namespace ViewerFixtures;

namespace {
// Either wording is accepted, since a file that is no picture may fail in reading or be turned
// down beforehand.
const QRegularExpression kLoadWarning("^image: (could not read|refused)");

// The offscreen platform says so once when a main window first shows.
void expectFirstShowWarning()
{
    // ignoreMessage covers one occurrence and fails the test if the message never comes, so this
    // is called once per window, right before its first show.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
}


// Takes the second cache entry as the picture read ahead and waits for it to load. The result is
// empty when there is no second entry or it does not become ready, so a comparison with a path
// then fails.
QString preReadPath()
{
    if (Cache::wrappers().size() < 2)
        return QString();
    ImageWrapper *w = Cache::wrappers().at(1);
    return waitReady(w) ? w->filePath() : QString();
}
} // namespace

class TestViewerWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void folderListingAndPreRead();
    void openingTheShownFileAgainDoesNothing();
    void deletionShowsTheSuccessor();
    void undecodableFileGivesOneTip();
    void nullImagePathClearsWithoutTip();
    void previousAndNextAskTheHost();
    void listMode();
    void epsListsItsOwnFolder();
    void fullScreenReturnsToTheEarlierState_data();
    void fullScreenReturnsToTheEarlierState();
    void slideShow();
    void settingsReachTheView();
    void keysStepZoomAndRelay();
    void dropOpensTheFiles();

private:
    QString folderWith(const QStringList &names);
    // Owned here and deleted in cleanupTestCase, after the cache is cleared, so the folders
    // outlast the tests and the cached pictures that came from them.
    QList<QTemporaryDir *> dirs;
};

void TestViewerWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(Config::instance());
}

void TestViewerWindow::init()
{
    // Runs before every test function and data row, so a test that changes the shared settings
    // cannot alter the pre-reading expected by the next.
    Config::instance()->preReading = true;
    Cache::setCacheNumber(1);
}

void TestViewerWindow::cleanupTestCase()
{
    Cache::clear();
    qDeleteAll(dirs);
}

// Pictures get a width of 60 plus 10 times their place in the list, so the width tells which file
// is shown: a.png, second in {"c.jpg", "a.png", ...}, is 70 wide. The path ends in a slash, so
// names can be appended to it and it equals currentDir.
QString TestViewerWindow::folderWith(const QStringList &names)
{
    auto *dir = new QTemporaryDir;
    dirs << dir;
    for (const QString &name : names) {
        const QString path = dir->filePath(name);
        if (name.endsWith(".txt"))
            writeFile(path, "text");
        else
            solid(60 + names.indexOf(name) * 10, 40, Qt::darkRed).save(path, name.endsWith(".jpg") ? "JPEG" : "PNG");
    }
    return dir->path() + "/";
}

void TestViewerWindow::folderListingAndPreRead()
{
    const QString dir = folderWith({"c.jpg", "a.png", "notes.txt", "b.png"});
    // A folder named like a picture must not be listed as a file.
    QDir(dir).mkdir("sub.png");
    PicManager pm;
    pm.resize(400, 300);
    QSignalSpy changed(&pm, &PicManager::imageChanged);
    pm.openFile(dir + "a.png");
    QCOMPARE(pm.files(), (QStringList{"a.png", "b.png", "c.jpg"}));
    QCOMPARE(pm.currentIndex(), 0);
    QCOMPARE(pm.currentDir(), dir);
    QCOMPARE(pm.mode(), 0);
    QCOMPARE(pm.currentName(), QString("a.png"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QString("a.png"));
    QCOMPARE(pm.shownImage().width(), 60 + 10);
    QCOMPARE(preReadPath(), dir + "b.png");

    pm.openFile(dir + "c.jpg");
    QCOMPARE(pm.currentIndex(), 2);
    // Reading ahead wraps round: after index 2, the last of three, comes index 0.
    QCOMPARE(preReadPath(), dir + "a.png");
}

void TestViewerWindow::openingTheShownFileAgainDoesNothing()
{
    const QString dir = folderWith({"a.png", "b.png"});
    PicManager pm;
    pm.openFile(dir + "a.png");
    pm.rotateRight();
    QSignalSpy changed(&pm, &PicManager::imageChanged);
    pm.openFile(dir + "a.png");
    QCOMPARE(changed.count(), 0);
    // Loading a picture resets its rotation, so the kept 90 shows that it was not loaded again.
    QCOMPARE(pm.rotation(), 90);
}

void TestViewerWindow::deletionShowsTheSuccessor()
{
    const QString dir = folderWith({"a.png", "b.png", "c.jpg"});
    PicManager pm;
    QSignalSpy changed(&pm, &PicManager::imageChanged);
    pm.openFile(dir + "b.png");
    QVERIFY(QFile::remove(dir + "b.png"));
    QTRY_COMPARE(pm.currentName(), QString("c.jpg"));
    QCOMPARE(pm.files(), (QStringList{"a.png", "c.jpg"}));

    // c.jpg was the last in the list, so there is no successor and the view falls back to the one
    // before it.
    QVERIFY(QFile::remove(dir + "c.jpg"));
    QTRY_COMPARE(pm.currentName(), QString("a.png"));

    changed.clear();
    QVERIFY(QFile::remove(dir + "a.png"));
    QTRY_VERIFY(pm.currentPath().isEmpty());
    QCOMPARE(changed.last().first().toString(), QString());
    QVERIFY(pm.shownImage().isNull());
    QVERIFY(pm.files().isEmpty());
}

void TestViewerWindow::undecodableFileGivesOneTip()
{
    const QString dir = folderWith({"a.png"});
    QVERIFY(writeFile(dir + "bad.png", "this is no picture"));
    PicManager pm;
    QSignalSpy changed(&pm, &PicManager::imageChanged);
    // The expected warning is registered before the load that prints it; afterwards would be too
    // late.
    QTest::ignoreMessage(QtWarningMsg, kLoadWarning);
    pm.openFile(dir + "bad.png");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QString("bad.png"));
    QVERIFY(pm.isTipShowing());
    QCOMPARE(pm.tipText(), QString("Load error"));
    QVERIFY(pm.shownImage().isNull());
    // A failed load also makes the wrapper ready, so waiting on it ends.
    QVERIFY(waitReady(pm.imageWrapper()));
}

// This exact text is a special path that empties the view. It differs from a file that fails to
// load, which brings up a tip.
void TestViewerWindow::nullImagePathClearsWithoutTip()
{
    PicManager pm;
    pm.openFile("show null image");
    QVERIFY(!pm.isTipShowing());
    QVERIFY(pm.shownImage().isNull());
}

void TestViewerWindow::previousAndNextAskTheHost()
{
    PicManager pm;
    QSignalSpy asked(&pm, &PicManager::browserBtnPressed);
    QVERIFY(!pm.prePic());
    // Without a picture the two differ: prePic returns false and sends nothing, while nextPic
    // still asks, so the one signal counted is the 1 for next.
    QVERIFY(pm.nextPic());
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().first().toInt(), 1);

    const QString dir = folderWith({"a.png", "b.png"});
    pm.openFile(dir + "a.png");
    QVERIFY(waitReady(pm.imageWrapper()));
    QVERIFY(pm.prePic());
    QCOMPARE(asked.last().first().toInt(), 0);
}

void TestViewerWindow::listMode()
{
    const QString dir = folderWith({"x.png", "y.png", "z.png"});
    PicManager pm;
    pm.openFiles({});
    QVERIFY(pm.currentPath().isEmpty());

    // Several files make a list of their own: mode 1, no current folder, full paths, and the order
    // given, so z.png comes before x.png.
    pm.openFiles({dir + "z.png", dir + "x.png"});
    QCOMPARE(pm.mode(), 1);
    QVERIFY(pm.currentDir().isEmpty());
    QCOMPARE(pm.currentName(), QString("z.png"));
    QCOMPARE(preReadPath(), dir + "x.png");
    QVERIFY(QFile::remove(dir + "z.png"));
    QTRY_COMPARE(pm.currentName(), QString("x.png"));
    QCOMPARE(pm.files(), (QStringList{dir + "x.png"}));

    // A single file goes back to folder mode, where entries are bare names. z.png was deleted
    // above, which leaves x.png and y.png.
    pm.openFiles({dir + "y.png"});
    QCOMPARE(pm.mode(), 0);
    QCOMPARE(pm.files(), (QStringList{"x.png", "y.png"}));
}

void TestViewerWindow::epsListsItsOwnFolder()
{
    const QString dir = folderWith({"a.png", "b.png"});
    QVERIFY(writeFile(dir + "PHOTO.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n"));
    const bool readable = QImageReader::supportedImageFormats().contains("eps");
    PicManager pm;
    pm.openFile(dir + "PHOTO.EPS");
    // The shown name has a lower-case extension, while the list keeps the spelling on disk.
    QCOMPARE(pm.currentName(), QString("PHOTO.eps"));
    QCOMPARE(pm.currentDir(), dir);
    if (readable) {
        // Sorting ignores case; by character code the capital P would come before a and b. The
        // index of 2 shows that PHOTO.eps is matched to PHOTO.EPS.
        QCOMPARE(pm.files(), (QStringList{"a.png", "b.png", "PHOTO.EPS"}));
        QCOMPARE(pm.currentIndex(), 2);
    } else {
        // Without an EPS reader the name filter leaves it out, and it shows as a load error.
        QCOMPARE(pm.files(), (QStringList{"a.png", "b.png"}));
        QVERIFY(pm.shownImage().isNull());
        QCOMPARE(pm.tipText(), QString("Load error"));
    }
    // A change in the folder lists the EPS file's folder again, not the temporary one.
    const int listed = pm.files().size();
    solid(10, 10, Qt::green).save(dir + "c.png");
    QTRY_COMPARE(pm.files().size(), listed + 1);
    QCOMPARE(pm.currentDir(), dir);
}

void TestViewerWindow::fullScreenReturnsToTheEarlierState_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("maximised") << true;
    QTest::newRow("normal") << false;
}

void TestViewerWindow::fullScreenReturnsToTheEarlierState()
{
    QFETCH(bool, maximised);
    MainWindow w;
    expectFirstShowWarning();
    if (maximised)
        w.showMaximized();
    else
        w.showNormal();
    QVERIFY(QMetaObject::invokeMethod(&w, "changeFullScreen"));
    QVERIFY(w.isFullScreen());
    QVERIFY(QMetaObject::invokeMethod(&w, "changeFullScreen"));
    QVERIFY(!w.isFullScreen());
    QCOMPARE(w.isMaximized(), maximised);
}

void TestViewerWindow::slideShow()
{
    MainWindow w;
    expectFirstShowWarning();
    w.show();
    QVERIFY(!w.topFrame()->isFrameEnabled());
    // With no picture open the switch does not start the show.
    QVERIFY(QMetaObject::invokeMethod(&w, "switchSlideShow"));
    QVERIFY(!w.isSlideShowRunning());

    const QString dir = folderWith({"a.png", "b.png"});
    w.openFile(dir + "a.png");
    QVERIFY(w.topFrame()->isFrameEnabled() && w.bottomFrame()->isFrameEnabled());
    QVERIFY(QMetaObject::invokeMethod(&w, "switchSlideShow"));
    QVERIFY(w.isSlideShowRunning());
    QCOMPARE(w.slideShowTimer()->interval(), Config::instance()->timerInterval * 1000);

    // An empty name means that no picture is left: the show stops and both frames are disabled,
    // which hides their bars.
    QVERIFY(QMetaObject::invokeMethod(&w, "imageChanged", Q_ARG(QString, QString())));
    QVERIFY(!w.isSlideShowRunning());
    QVERIFY(!w.topFrame()->isFrameEnabled() && !w.bottomFrame()->isFrameEnabled());
    for (QWidget *bar : w.bottomFrame()->managedWidgets())
        QVERIFY(bar->isHidden());

    // Running without a picture, it still stops.
    w.slideShowTimer()->start();
    QVERIFY(QMetaObject::invokeMethod(&w, "switchSlideShow"));
    QVERIFY(!w.isSlideShowRunning());

    QSignalSpy asked(&w, &MainWindow::browserBtnPressed);
    // The interval is shortened so that a timeout comes quickly; the timeout asks the host for the
    // next picture and does not load one itself.
    w.slideShowTimer()->setInterval(10);
    w.slideShowTimer()->start();
    QTRY_VERIFY(asked.count() >= 1);
    QCOMPARE(asked.first().first().toInt(), 1);
    w.slideShowTimer()->stop();
}

void TestViewerWindow::settingsReachTheView()
{
    MainWindow w;
    Config *c = Config::instance();
    c->enableBgColor = false;
    c->scaleMode = Config::FitWidgetHeight;
    c->alignMode = Config::AlignRightBottom;
    // Writing the fields tells nobody, so the signal is sent by hand to make the window pass them
    // on to the view.
    emit c->configChanged();
    QVERIFY(!w.pictureManager()->bgColor().isValid());
    QCOMPARE(w.pictureManager()->scaleMode(), 3);
    QCOMPARE(w.pictureManager()->alignMode(), 8);
    // The view must follow this call without a signal being sent here. It also replaces the values
    // set above, which other tests would otherwise share.
    c->initConfigValue();
    QCOMPARE(w.pictureManager()->bgColor(), c->enableBgColor ? c->bgColor : QColor());
    w.changeBgColor(QColor("#336699"));
    QCOMPARE(w.pictureManager()->bgColor(), QColor("#336699"));
}

void TestViewerWindow::keysStepZoomAndRelay()
{
    MainWindow w;
    w.resize(800, 600);
    expectFirstShowWarning();
    w.show();
    const QString dir = folderWith({"a.png", "b.png"});
    w.openFile(dir + "a.png");
    // The keys are sent after the picture has loaded, so the results do not depend on loading
    // time.
    QVERIFY(waitReady(w.pictureManager()->imageWrapper()));
    QSignalSpy asked(&w, &MainWindow::browserBtnPressed);
    QSignalSpy named(&w, &MainWindow::setCurBrowserImageFileName);
    QTest::keyClick(&w, Qt::Key_Right);
    QTest::keyClick(&w, Qt::Key_PageUp);
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.at(0).first().toInt(), 1);
    QCOMPARE(asked.at(1).first().toInt(), 0);

    const double scale = w.pictureManager()->scale();
    QTest::keyClick(&w, Qt::Key_Plus);
    QCOMPARE(w.pictureManager()->scale(), scale + 0.1);
    w.zoomIn(-0.1);
    QCOMPARE(w.pictureManager()->scale(), scale);

    w.openFile(dir + "b.png");
    QCOMPARE(named.last().first().toString(), QString("b.png"));
}

namespace {
// The using declaration makes the protected handler public, so a test can call it directly without
// a real drag.
struct DropTarget : MainWindow
{
    using MainWindow::dropEvent;
};
} // namespace

void TestViewerWindow::dropOpensTheFiles()
{
    DropTarget w;
    const QString dir = folderWith({"a.png", "b.png", "c.png"});
    QMimeData mime;
    // The order of the URLs counts: c.png comes first, so it is shown and reported, though a.png
    // sorts before it. Two files also select list mode.
    mime.setUrls({QUrl::fromLocalFile(dir + "c.png"), QUrl::fromLocalFile(dir + "a.png")});
    QSignalSpy dropped(&w, &MainWindow::setDropImageName);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    w.dropEvent(&drop);
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.first().first().toString(), dir + "c.png");
    QCOMPARE(w.pictureManager()->mode(), 1);
    QCOMPARE(w.pictureManager()->currentName(), QString("c.png"));
}

QTEST_MAIN(TestViewerWindow)
#include "tst_viewer_window.moc"
