// Using materials: a downloaded item applied as its panel means, the panels' downloads
// through the window, the download-controller results, likes, switches and the material
// tool bar.
#include "CanvasSession.h"
#include "MessageBoxes.h"

#include "BoxCloser.h"
#include "CHttpApi.h"
#include "CLayerController.h"
#include "CVDMainWindow_p.h"
#include "DownloadFolderLists.h"
#include "IMaterialHost.h"
#include "MaterialApplier.h"
#include "MaterialListToolbar.h"
#include "PlatformPaths.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records each call as one line of text.
class RecordingMaterialHost : public IMaterialHost
{
public:
    // The tests compare these lines as text and in order, so a changed argument, an extra call or
    // a swapped pair makes a test fail.
    QStringList calls;
    // One-shot flag: takeDragOpen hands it out and clears it, so it has to be set again for a
    // second dropped file.
    bool dragOpen = false;
    // Stands in for the id of the selected object; empty means that nothing is selected.
    QString selected;
    // Handed out as the user's record for the key graffitistamp. It stays empty until a test fills
    // it, which gives the case of a user without a record.
    QVariantMap stamp;

    void closeDialog(const QString &qmlName) override { calls << "closeDialog " + qmlName; }
    void openDocument(const QString &file, const QString &baseName) override
    {
        // An empty base name would leave a space at the end of the line. Trimming it lets the
        // template row expect plain "openDocument /d/t.pnd".
        calls << QString("openDocument %1 %2").arg(file, baseName).trimmed();
    }
    void doLoadImage(const QString &file, const QString &type, const QString &baseName) override
    {
        calls << QString("doLoadImage %1 %2 %3").arg(file, type, baseName);
    }
    void replaceObjectImage(const QString &file) override { calls << "replaceObjectImage " + file; }
    void setFillProperty(bool isPage, int fillType, const QVariantMap &params) override
    {
        // Of the parameters just the image path is recorded. It is inserted last, so a percent
        // sign inside the path cannot be taken for a placeholder.
        calls << QString("setFillProperty %1 %2 %3")
                     .arg(isPage ? "true" : "false")
                     .arg(fillType)
                     .arg(params.value("image").toString());
    }
    void notifyCanvasSetting(const QString &opType, const QString &opValue) override
    {
        calls << QString("notifyCanvasSetting %1 %2").arg(opType, opValue);
    }
    void notifyPsdStyleTextureChanged(const QString &opType, const QString &file) override
    {
        calls << QString("notifyPsdStyleTextureChanged %1 %2").arg(opType, file);
    }
    QVariantMap userRecordEntry(const QString &key) override { return key == "graffitistamp" ? stamp : QVariantMap(); }
    void selectArtPenImage(const QString &file, double scale, int opacity) override
    {
        // Numbers are written in their shortest form, so a scale of 0.4 reads "0.4" and a scale of
        // zero reads "0".
        calls << QString("selectArtPenImage %1 %2 %3").arg(file).arg(scale).arg(opacity);
    }
    void createArtPenImages(const QString &file, const QString &baseName) override
    {
        calls << QString("createArtPenImages %1 %2").arg(file, baseName);
    }
    QString selectedObjectId() override { return selected; }
    void resetObjectFrame(const QString &objectId) override { calls << "resetObjectFrame " + objectId; }
    void applyDownloadResult(const QString &file, const QString &objectId, const QString &type) override
    {
        calls << QString("applyDownloadResult %1 %2 %3").arg(file, objectId, type);
    }
    void applyMaskToObject(const QString &file) override { calls << "applyMaskToObject " + file; }
    // Puts message boxes into the same list as the host calls, so their order against the
    // notifications is checked too. The box is answered with Yes in code and no user is needed.
    // The lambda keeps a pointer to this host.
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        calls << QString("box %1: %2").arg(box.title, box.text);
        return int(CVDMsgBox::ResultYes);
    }};
    void notifyMaterialDownload(const QString &classType, const QString &id, bool failed) override
    {
        calls << QString("notifyMaterialDownload %1 %2 %3").arg(classType, id, failed ? "true" : "false");
    }
    void notifyMaterialRefused(const QString &classType, const QString &id, const QString &reason) override
    {
        calls << QString("notifyMaterialRefused %1 %2 %3").arg(classType, id, reason);
    }
    bool takeDragOpen() override
    {
        // The old value is kept before the flag is cleared; clearing first would report false for
        // every drop.
        const bool open = dragOpen;
        dragOpen = false;
        return open;
    }
};

// Makes the window's internal d pointer public, so that the tests can set the progress flag and
// reach the HTTP object and the material tool bar.
class MaterialWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
};

QString writePicture(const QString &path, const QSize &size)
{
    // Saving a picture does not create missing folders, so the whole path is made first.
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    // The content is PNG whatever the suffix says, so large.jpg below holds PNG data. An empty
    // result means that the picture could not be saved.
    return picture.save(path, "PNG") ? path : QString();
}

// Counts the key presses that reach a widget.
class KeyCounter : public QObject
{
public:
    QList<int> keys;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(event)->key();
        // Returning false lets the event travel on, so that counting does not change what the
        // widget does with the key.
        return false;
    }
};

// Qt Test runs the private slots in the order of their declaration and feeds a test from the
// function of the same name ending in _data. toolbarScale drops the shared window, so a later slot
// that needs one has to call useCanvas first.
class TestMaterialUse : public QObject
{
    Q_OBJECT

    std::unique_ptr<CanvasSession<MaterialWindow>> m_canvas;
    // Valid after useCanvas; before that, and after toolbarScale, there is no session to ask.
    MaterialWindow *window() const { return m_canvas->window(); }
    IVdPage *page() const { return m_canvas->page(); }
    // Callers append relative paths directly, as in dataFolder() + "sticker/files/s1.png", and so
    // rely on the path ending with a slash.
    QString dataFolder() const { return CVDAppSetting::GetInstance()->getAppDataPath(false); }

    // One window serves every row that needs one, each on a new canvas.
    void useCanvas() { reuseSession(m_canvas); }

private slots:
    // A box shown before the first window reads the skin: the settings must find the shipped data.
    void initTestCase() { prepareApplicationFolders(); }

    // Does nothing after toolbarScale, which has already let the session go; it matters when a run
    // leaves that test out.
    void cleanupTestCase() { m_canvas.reset(); }

    // Each row gives a class, an operation and a file, then the full list of host calls expected
    // from them. All rows use the item id m1 and the name Star, which the test passes itself.
    void applyingMaterials_data()
    {
        QTest::addColumn<QString>("classType");
        QTest::addColumn<QString>("opType");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<QStringList>("calls");
        // The last word is the failed flag, so "false" reports success. Calling arg returns a new
        // string and leaves this pattern as it is for the next row.
        const QString done = "notifyMaterialDownload %1 m1 false";
        QTest::newRow("sticker") << "sticker" << "" << "/d/s.png" << true
                                 << QStringList{"doLoadImage /d/s.png sticker Star", done.arg("sticker")};
        QTest::newRow("picture added") << "background" << "add" << "/d/b.png" << true
                                       << QStringList{"doLoadImage /d/b.png image Star", done.arg("background")};
        // The first argument tells the page from an object: canvasfill fills the page. Background
        // pictures use fill type 4, textures in the rows below use 3.
        QTest::newRow("picture canvas fill") << "background" << "canvasfill" << "/d/b.png" << true
                                             << QStringList{"setFillProperty true 4 /d/b.png", done.arg("background")};
        // An operation the applier does not know is no error for a background: it falls back to
        // filling the object instead of the page.
        QTest::newRow("picture other") << "background" << "whatever" << "/d/b.png" << true
                                       << QStringList{"setFillProperty false 4 /d/b.png", done.arg("background")};
        QTest::newRow("picture puzzle fill")
            << "background" << "puzzleFill" << "/d/b.png" << true
            << QStringList{"notifyCanvasSetting bgFillImage /d/b.png", done.arg("background")};
        QTest::newRow("pattern overlay")
            << "background" << "patternOverlay" << "/d/b.png" << true
            << QStringList{"notifyPsdStyleTextureChanged patternOverlay /d/b.png", done.arg("background")};
        QTest::newRow("texture bucket fill") << "texture" << "bucketfill" << "/d/t.png" << true
                                             << QStringList{"setFillProperty false 3 /d/t.png", done.arg("texture")};
        QTest::newRow("texture canvas fill") << "texture" << "canvasfill" << "/d/t.png" << true
                                             << QStringList{"setFillProperty true 3 /d/t.png", done.arg("texture")};
        QTest::newRow("texture added") << "texture" << "add" << "/d/t.png" << true
                                       << QStringList{"doLoadImage /d/t.png image Star", done.arg("texture")};
        QTest::newRow("texture replaces") << "texture" << "replace" << "/d/t.png" << true
                                          << QStringList{"replaceObjectImage /d/t.png", done.arg("texture")};
        QTest::newRow("magic pen") << "magic" << "" << "/d/m.png" << true
                                   << QStringList{"createArtPenImages /d/m.png Star", done.arg("magic")};
        QTest::newRow("frame object") << "frame" << "" << "/d/f.png" << true
                                      << QStringList{"doLoadImage /d/f.png frame Star", done.arg("frame")};
        // The 42 is the selected object id that the test sets on its host.
        QTest::newRow("frame on the selected picture")
            << "frame" << "objectframe" << "/d/f.png" << true
            << QStringList{"applyDownloadResult /d/f.png 42 frame", done.arg("frame")};
        // The file name original-image.jpg marks the choice of no frame: the object's frame is
        // reset and the file itself is not applied.
        QTest::newRow("frame taken off") << "frame" << "objectframe" << "/d/original-image.jpg" << true
                                         << QStringList{"resetObjectFrame 42", done.arg("frame")};
        QTest::newRow("mask") << "mask" << "" << "/d/k.png" << true
                              << QStringList{"applyMaskToObject /d/k.png", done.arg("mask")};
        QTest::newRow("animation") << "animation" << "" << "/d/a.gif" << true
                                   << QStringList{"doLoadImage /d/a.gif animation Star", done.arg("animation")};
        QTest::newRow("AI picture") << "aiimage" << "" << "/d/ai.png" << true
                                    << QStringList{"doLoadImage /d/ai.png image Star", done.arg("aiimage")};
        // The dialog has to close before the document opens. The name Star is not passed on: the
        // base name arrives empty, as the recorded line ends after the file.
        QTest::newRow("template") << "online_template" << "" << "/d/t.pnd" << true
                                  << QStringList{"closeDialog VdNewImage.qml", "openDocument /d/t.pnd",
                                                 done.arg("online_template")};
        // The download itself succeeded here, yet the failed flag is true because nothing could be
        // done with the file. The reason follows as a second notification.
        QTest::newRow("no action: the panel is told why")
            << "Sound effect" << "" << "/d/s.mp3" << true
            << QStringList{"notifyMaterialDownload Sound effect m1 true",
                           "notifyMaterialRefused Sound effect m1 Materials of the kind \"Sound effect\" cannot be used here."};
        // A failed download reaches the applier with an empty file and downloaded set to false. No
        // applying call may appear, just the notification.
        QTest::newRow("failed sticker: no box") << "sticker" << "" << "" << false
                                                << QStringList{"notifyMaterialDownload sticker m1 true"};
        QTest::newRow("failed template: a box")
            << "online_template"
            << ""
            << "" << false
            << QStringList{"notifyMaterialDownload online_template m1 true", "box Message: download error."};
    }

    // Runs one row against a fresh host, so no calls or flags carry over from the row before.
    void applyingMaterials()
    {
        QFETCH(QString, classType);
        QFETCH(QString, opType);
        QFETCH(QString, file);
        QFETCH(bool, downloaded);
        QFETCH(QStringList, calls);
        RecordingMaterialHost host;
        host.selected = "42";
        // The message has to be announced before the call that logs it. Qt Test fails the test if
        // an announced message never comes, so this is done for the one class that logs it.
        if (classType == "Sound effect")
            QTest::ignoreMessage(QtInfoMsg, "Material not applied, its class has no action: Sound effect");
        MaterialApplier(host).apply(classType, "m1", file, opType, "Star", downloaded);
        QCOMPARE(host.calls, calls);
    }

    // The flag opens one dropped picture as a document; a stamp takes the user's record.
    void applyingFollowsTheWindowState()
    {
        RecordingMaterialHost host;
        MaterialApplier applier(host);
        // The first call uses up the flag, so the second picture is added as an ordinary image
        // although it has the same operation.
        host.dragOpen = true;
        applier.apply("background", "m1", "/d/b.png", "add", "Star", true);
        applier.apply("background", "m2", "/d/c.png", "add", "Moon", true);
        // Each apply leaves two lines, the action and then the notification, so the actions of the
        // two calls stand at 0 and 2.
        QCOMPARE(host.calls.at(0), QString("openDocument /d/b.png Star"));
        QCOMPARE(host.calls.at(2), QString("doLoadImage /d/c.png image Moon"));

        host.calls.clear();
        applier.apply("magic", "m1", "/d/p.png", "stamp", "Star", true);
        // The ratio is stored in percent and the opacity is passed as it is: 40 becomes a scale of
        // 0.4, while 60 stays 60. With the empty record of the call before, both came out as 0.
        host.stamp = {{"stamp_ratio", 40}, {"stamp_opacity", 60}};
        applier.apply("magic", "m1", "/d/p.png", "stamp", "Star", true);
        QCOMPARE(host.calls.at(0), QString("selectArtPenImage /d/p.png 0 0"));
        QCOMPARE(host.calls.at(2), QString("selectArtPenImage /d/p.png 0.4 60"));

        host.calls.clear();
        host.selected.clear();
        applier.apply("frame", "m1", "/d/f.png", "objectframe", "Star", true);
        // Without a selected object there is nothing to frame, so the action is left out. The item
        // still counts as downloaded, and the flag stays false.
        QCOMPARE(host.calls, QStringList{"notifyMaterialDownload frame m1 false"});
    }

    // A panel's click downloads into the data folder (here: finds the file there) and the
    // window applies it; a target the item could steer elsewhere downloads nothing.
    void panelDownloadsThroughTheWindow_data()
    {
        // The part before the colon tells the test where the path begins: url and data mean the
        // data folder, tmp a separate temporary folder. It is needed because both folders are
        // known just at run time.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("applied");
        QTest::newRow("file URL in the data folder") << "url:sticker/files/s1.png" << true;
        QTest::newRow("path in the data folder") << "data:sticker/files/s1.png" << true;
        QTest::newRow("outside the data folder") << "tmp:s1.png" << false;
        // The first step up returns from sticker to the data folder and the second leaves it, so a
        // check of how the text begins would not be enough.
        QTest::newRow("climbing out") << "data:sticker/../../s1.png" << false;
        QTest::newRow("no name") << "data:sticker/files/" << false;
    }

    void panelDownloadsThroughTheWindow()
    {
        QFETCH(QString, target);
        QFETCH(bool, applied);
        useCanvas();
        QTemporaryDir outside;
        // The file is there in every row, as is the one in the outside folder. The row with the
        // tmp target is therefore refused for its place and not because the picture is missing.
        const QString inData = writePicture(dataFolder() + "sticker/files/s1.png", QSize(30, 20));
        QVERIFY(!inData.isEmpty());
        writePicture(outside.filePath("s1.png"), QSize(30, 20));
        // Cuts after the first colon, so "tmp:s1.png" leaves "s1.png".
        const QString rest = target.mid(target.indexOf(':') + 1);
        QString path = target.startsWith("tmp:") ? outside.filePath(rest) : dataFolder() + rest;
        if (target.startsWith("url:"))
            path = PlatformPaths::toFileUrl(path);
        QSignalSpy announced(window(), &CVDMainWindow::notifyMaterialDownload);
        // The canvas is counted before the click, so the check below measures the change and does
        // not depend on what a new canvas holds.
        const int objects = page()->getAllObjects().size();
        if (!applied)
            QTest::ignoreMessage(QtInfoMsg,
                                 "Material download refused, its target is not a file of the data folder: s1");
        // The return value is 0 for refused targets as well. Whether the download worked is told
        // by the signal alone.
        QCOMPARE(window()->doClickedMaterialDownload("sticker", "s1", path, QString(), "Star"), 0);
        // The announcement may come through the event loop, so the test waits for it before it
        // looks at the canvas.
        QTRY_COMPARE(announced.size(), 1);
        // The third argument is the failed flag, hence the negation.
        QCOMPARE(announced.first().at(2).toBool(), !applied);
        QCOMPARE(page()->getAllObjects().size(), objects + (applied ? 1 : 0));
        if (applied)
            QVERIFY(named(page()->getAllObjects(), "Star"));

        // While the progress dialog shows nothing is queued.
        window()->d->m_progressDialogShowing = true;
        // The target is a valid one that would otherwise be accepted, so the -1 comes from the
        // progress flag.
        QCOMPARE(window()->doClickedMaterialDownload("sticker", "s1", inData, QString(), "Star"), -1);
        // The window is shared with the rows and tests that follow; a flag left on would make
        // their downloads return -1.
        window()->d->m_progressDialogShowing = false;
        QCOMPARE(announced.size(), 1);
    }

    void downloadControllerResults()
    {
        useCanvas();
        QSignalSpy small(window(), &CVDMainWindow::smallImageDownloaded);
        for (const char *kind : {"online_photo", "online_image_json", "online_texture_json", "puzzle_smart",
                                 "puzzle_creative"})
            window()->OnDownloadResult("/nowhere.png", "1", kind, "s7");
        // One signal for each of the five kinds. It carries the item id and the kind, but not the
        // file path.
        QCOMPARE(small.size(), 5);
        QCOMPARE(small.last(), (QList<QVariant>{"s7", "puzzle_creative"}));

        // An address without a name of its own would have downloaded onto the folder.
        CVDRootObject *object = m_canvas->addImage(QPointF(50, 50), true);
        QVERIFY(object);
        // This address does name a file: mask.png stands before the query, so no refusal is
        // announced for it. The two below have no slash at all or nothing after the last one.
        window()->onClickUrl("mask", "https://example.invalid/m/mask.png?x=1");
        QTest::ignoreMessage(QtInfoMsg, "Picture download refused, the address names no file: mask");
        window()->onClickUrl("mask", "mask-without-slash");
        QTest::ignoreMessage(QtInfoMsg, "Picture download refused, the address names no file: frame");
        window()->onClickUrl("frame", "https://example.invalid/");
    }

    // Thumbnails: small pictures copied, large ones scaled into 100 × 100; newest first.
    void downloadFolderLists()
    {
        QTemporaryDir dir;
        // The slash at the end matters, because the folder name is joined to the root directly.
        const QString root = dir.path() + "/";
        const QString folder = root + "phone";
        const QString small = writePicture(folder + "/small.png", QSize(90, 100));
        writePicture(folder + "/large.jpg", QSize(4000, 3000));
        QFile(small).setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
        QCOMPARE(DownloadFolderLists::entries(root), QStringList{"phone"});
        // An empty root has to give an empty list, not the folders of the current directory.
        QVERIFY(DownloadFolderLists::entries(QString()).isEmpty());
        const QVariantList rows = DownloadFolderLists::files(root, "phone", QString());
        QCOMPARE(rows.size(), 2);
        const QVariantMap newest = rows.first().toMap();
        QCOMPARE(newest.value("name").toString(), QString("large.jpg"));
        QCOMPARE(newest.value("image_url").toString(), folder + "/large.jpg");
        QCOMPARE(rows.at(1).toMap().value("sortId").toInt(), 1);
        // The longer side decides: 4000 × 3000 shrinks by 40 to 100 × 75, which keeps the
        // proportions.
        QCOMPARE(QImage(PlatformPaths::toLocalPath(newest.value("thumb_url").toString())).size(), QSize(100, 75));
        QFile copied(PlatformPaths::toLocalPath(rows.at(1).toMap().value("thumb_url").toString()));
        QFile original(small);
        QVERIFY(copied.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        // Equal bytes show that the small picture was copied as a file; loading and saving it
        // again could change them.
        QCOMPARE(copied.readAll(), original.readAll());
        // With a file path the file is its own thumbnail.
        const QVariantList plain = DownloadFolderLists::files(root, "phone", "x");
        QCOMPARE(plain.first().toMap().value("thumb_url").toString(), PlatformPaths::toFileUrl(folder + "/large.jpg"));

        // The window lists nothing while there is no download folder.
        useCanvas();
        // The download path depends on the machine, so these checks run just where none is set.
        if (CVDAppInstance::GetInstance()->getDownloadPath().isEmpty()) {
            QVERIFY(window()->getDownloadEntryList().isEmpty());
            QVERIFY(window()->getDownloadFileList("phone", QString()).isEmpty());
        }
    }

    void likesSwitchesAndFollowState()
    {
        useCanvas();
        // Puts in a like first, so that the check after initLikeList shows the old list being
        // cleared.
        CVDAppSetting::GetInstance()->addLike("m1");
        QSignalSpy likeList(window(), &CVDMainWindow::notifyUIGetLikeList);
        window()->initLikeList();
        QVERIFY(!CVDAppSetting::GetInstance()->checkLike("m1"));
        QVERIFY(window()->d->m_httpApi);
        // The reply is sent twice on purpose: the window passes on the first and stays silent for
        // the second.
        emit window()->d->m_httpApi->notifyGetLikeList();
        emit window()->d->m_httpApi->notifyGetLikeList();
        QCOMPARE(likeList.size(), 1);

        QSignalSpy follow(window(), &CVDMainWindow::updateFansListChanged);
        window()->setUpdateFansList(true);
        window()->setUpdateFansList(true);
        // Setting the same value again still emits the signal; the setter does not compare it with
        // the old one.
        QCOMPARE(follow.size(), 2);

        QVERIFY(!window()->getFuncEnableByName("aitext"));
        // An unknown name counts as switched off, so callers need no check of their own.
        QVERIFY(!window()->getFuncEnableByName("no such switch"));

        QSignalSpy finished(window(), &CVDMainWindow::notifySysFuncParamFinished);
        QTest::ignoreMessage(QtDebugMsg, "onLoadSysFuncParamFinished go here!!!");
        window()->onLoadSysFuncParamFinished();
        QCOMPARE(finished.size(), 1);

        // Has to exist before the call that shows the box, as it counts the boxes and keeps their
        // texts.
        BoxCloser closer;
        window()->onNotifyMessageSendResult("sticker", "like", "exceed", 0);
        QCOMPARE(closer.shown, 1);
        QVERIFY(closer.texts().contains("The like count has exceeded."));
    }

    // One bar per process, hidden from the start, recording its place as the Parts of a drag.
    void materialToolbar()
    {
        useCanvas();
        MaterialListToolbar *bar = window()->d->m_materialListToolbar;
        QVERIFY(bar);
        QVERIFY(!bar->isVisible());
        QCOMPARE(MaterialListToolbar::getInstance(nullptr), bar);
        QWidget other;
        // Another parent neither creates a second bar nor replaces the first.
        QCOMPARE(MaterialListToolbar::getInstance(&other), bar);
        QCOMPARE(bar->size(), QSize(int(bar->scale() * 36), int(bar->scale() * 200)));

        bar->move(30, 40);
        QMouseEvent rightPress(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(5, 5), Qt::RightButton,
                               Qt::RightButton, Qt::NoModifier);
        // sendEvent delivers at once, so the bar's state can be checked on the next line.
        QApplication::sendEvent(bar, &rightPress);
        QVERIFY(!bar->isPressed());
        // A right press alone does not record the new place; the release below does.
        QVERIFY(bar->recordedRect().topLeft() != QPoint(30, 40));
        QMouseEvent rightRelease(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(5, 5), Qt::RightButton,
                                 Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &rightRelease);
        QCOMPARE(bar->recordedRect(), QRect(QPoint(30, 40), bar->size()));
        QMouseEvent leftPress(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(7, 9), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &leftPress);
        QVERIFY(bar->isPressed());
        // The press position is the global one, (7, 9), and not the place inside the bar, (2, 2).
        QCOMPARE(bar->pressPosition(), QPoint(7, 9));

        // Keys typed on the bar reach the window's shortcuts.
        KeyCounter counter;
        // The filter sits on the window while the key is sent to the bar, so a counted key must
        // have been passed on.
        window()->installEventFilter(&counter);
        QTest::keyClick(bar, Qt::Key_Z, Qt::ControlModifier);
        window()->removeEventFilter(&counter);
        // Looks for the key instead of comparing the list, because keyClick with a modifier also
        // sends a press of the Ctrl key itself.
        QVERIFY(counter.keys.contains(Qt::Key_Z));

        // The window's close closes the bar, which lets its view go.
        QPointer<QQuickWidget> view = bar->view();
        QVERIFY(view);
        bar->close();
        // The bar forgets its view at once, but the widget may be deleted later from the event
        // loop. The guarded pointer turns null at that moment, which the next line waits for.
        QVERIFY(!bar->view());
        QTRY_VERIFY(!view);
    }

    // The factor is rounded to a whole number before it multiplies the base size of 36 × 200: 1.5
    // becomes 2 and gives 72 × 400, 1.25 becomes 1 and keeps the base size.
    void toolbarScale_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1.5 rounds up") << 1.5f << QSize(72, 400);
        QTest::newRow("1.25 rounds down") << 1.25f << QSize(36, 200);
    }

    void toolbarScale()
    {
        QFETCH(float, factor);
        QFETCH(QSize, size);
        m_canvas.reset(); // the engine here is one of its own, without a window
        prepareApplicationFolders();
        CreateFramework(0);
        // The scale has to be set before the bar is made, since the bar takes its size from it.
        GetFramework()->setScale(factor, factor);
        {
            // The inner block ends the parent's life, and the bar goes with it, before the
            // framework is released.
            QWidget parent;
            MaterialListToolbar *bar = MaterialListToolbar::getInstance(&parent);
            QVERIFY(bar);
            QCOMPARE(bar->size(), size);
        }
        // With the old bar gone, asking without a parent creates none and gives null.
        QVERIFY(!MaterialListToolbar::getInstance(nullptr));
        // Each row creates its own framework, so it has to be released here for the next row to
        // start with its own scale.
        ReleaseFramework();
        CVDAppInstance::ReleaseInstance();
    }
};

} // namespace

QTEST_MAIN(TestMaterialUse)
#include "tst_materialuse.moc"
