// Key dispatch and the window's small services on a headless window over the real engine.
#include "CanvasSession.h"

#include "BoxCloser.h"
#include "CLayerController.h"

#include "CHttpApi.h"
#include "CImageObject.h"
#include "CLocalCacheManage.h"
#include "CVDMainWindow_p.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QDialog>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// Gives the tests the window's private data and catches the parameter maps meant for the selected
// image. The override does not call the base, so the maps are recorded and not applied.
class KeyWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;

    QList<QVariantMap> imageSelectParams;
    bool setParamForImageSelect(const QVariantMap &params) override
    {
        imageSelectParams << params;
        return true;
    }
};

namespace {


// Sends the event straight to the window and returns when it has been handled, so checks can
// follow at once. Neither focus nor a visible window is needed, as the event does not pass through
// the window system. The repeat flag marks the auto-repeat of a held key.
void press(CVDMainWindow *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), repeat);
    QCoreApplication::sendEvent(window, &event);
}

void release(CVDMainWindow *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
{
    QKeyEvent event(QEvent::KeyRelease, key, modifiers, QString(), repeat);
    QCoreApplication::sendEvent(window, &event);
}

// Takes the first argument of each emission, in order, so one comparison covers both which tools
// were announced and how often.
QStringList chosenTools(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &args : spy)
        names << args.at(0).toString();
    return names;
}

} // namespace

// One window serves all the functions here, and init() resets just a few things. Whatever else a
// test changes, such as flags, objects on the page or the engine's tool, it has to put back
// itself.
class TestKeyDispatch : public QObject
{
    Q_OBJECT

    std::unique_ptr<CanvasSession<KeyWindow>> m_session;
    KeyWindow *window() const { return m_session->window(); }
    IVdPage *page() const { return m_session->page(); }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<CanvasSession<KeyWindow>>();
        QVERIFY(GetFramework()->getCurrentDocument());
    }
    void cleanupTestCase() { m_session.reset(); }

    void init()
    {
        // Page index 1 is the editing page, where the shortcuts act. Guides are not removed here,
        // so the tests count them relative to what they find.
        window()->setPageIndex(1);
        window()->setAction(CVDMainWindow::SELECT);
        window()->d->m_loupeMode = 0;
        page()->clearSelection();
    }

    void undoActsOnlyOnTheEditingPage()
    {
        GuideManager *guides = GetFramework()->getCurrentDocument()->getGuideManager();
        // Added as an undoable step, which is what the second Ctrl+Z takes back.
        guides->addGuide({{"direction", 0}, {"position", 100.0}}, true);
        const int count = guides->getGuides().size();
        // Written directly to the private data, so that just the index the key handling reads
        // changes, without what a real change of page would bring along.
        window()->d->m_pageIndex = 0;
        press(window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(guides->getGuides().size(), count);
        window()->d->m_pageIndex = 1;
        press(window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(guides->getGuides().size(), count - 1);
    }

    void canvasCuttingTakesOnlyItsKeys()
    {
        QSignalSpy cut(window(), &CVDMainWindow::notifyCutCanvas);
        QSignalSpy chosen(window(), &CVDMainWindow::notifyChooseLeftFunc);
        QImage frame(10, 10, QImage::Format_ARGB32);
        // The test keeps ownership of the cutter and the page merely points at it. The page must
        // let go of it by setCutterObject(nullptr) before this pointer goes out of scope.
        std::unique_ptr<CVDRootObject> cutter(GetFramework()->createObjectFromImage(3, frame, 0, true, page()));
        page()->setCutterObject(cutter.get());
        // While a cutter is set, a tool letter is swallowed and Return asks for the cut. Once the
        // cutter is gone the same letter chooses the text tool again, which shows that the cutter
        // was what held it back.
        press(window(), Qt::Key_T);
        QVERIFY(chosen.isEmpty());
        press(window(), Qt::Key_Return);
        QCOMPARE(cut.size(), 1);
        page()->setCutterObject(nullptr);
        press(window(), Qt::Key_T);
        QCOMPARE(chosenTools(chosen), QStringList{"text"});
    }

    // Escape leaves the cutting as its Cancel does; the page keeps its size.
    void escapeLeavesCanvasCutting()
    {
        const QSizeF size = page()->getPageSize();
        window()->doSetCutterVisable(true);
        QVERIFY(page()->isCanvasCutting());
        press(window(), Qt::Key_Escape);
        QVERIFY(!page()->isCanvasCutting());
        QCOMPARE(page()->getPageSize(), size);
        // The hidden frame stays on the page but takes no keys any more.
        QSignalSpy chosen(window(), &CVDMainWindow::notifyChooseLeftFunc);
        press(window(), Qt::Key_T);
        QCOMPARE(chosenTools(chosen), QStringList{"text"});
    }

    void ctrlOneShowsTheActualSize()
    {
        // Zooms in first, so the 1.0 afterwards is the work of the key and not the zoom the window
        // already had.
        window()->changeViewZoom(12);
        QVERIFY(GetFramework()->getViewZoom() > 1.0f);
        press(window(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(GetFramework()->getViewZoom(), 1.0f);
    }

    // The window's shortcuts wait while a modal page is up; its own keys stay its own.
    void aModalPageHoldsTheWindowsShortcutsBack()
    {
        GuideManager *guides = GetFramework()->getCurrentDocument()->getGuideManager();
        guides->addGuide({{"direction", 0}, {"position", 120.0}}, true);
        const int count = guides->getGuides().size();
        window()->show();
        QVERIFY(window()->showDialog("VdNewImage.qml", QString(), true, 0, 0, 600, 400, true));
        // Makes sure the page really is modal; otherwise an unchanged guide count below could have
        // some other cause.
        QVERIFY(window()->isModalPageUp());
        press(window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(guides->getGuides().size(), count);
        window()->closeDialog("VdNewImage.qml");
        QVERIFY(!window()->isModalPageUp());
        // The same key that did nothing a moment ago now removes the guide, so closing the page is
        // enough to bring the shortcuts back.
        press(window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(guides->getGuides().size(), count - 1);
        window()->hide();
    }

    void imageInPreviewSwallowsAllButSpaceUnderFocusBlur()
    {
        CVDRootObject *image = m_session->addImage(QPointF(50, 50));
        QVERIFY(image);
        auto *imageObject = dynamic_cast<CImageObject *>(image);
        QVERIFY(imageObject);
        QImage preview(40, 30, QImage::Format_ARGB32);
        preview.fill(Qt::red);
        // Preview pixels on the selected image together with the open focus blur are what make the
        // window swallow keys; the test sets up both.
        imageObject->setPreviewPixels(preview);
        page()->selectObject(image);
        window()->d->m_focusBlurOpen = true;
        QSignalSpy chosen(window(), &CVDMainWindow::notifyChooseLeftFunc);

        press(window(), Qt::Key_Space);
        QCOMPARE(GetFramework()->getCurrentTool(1), int(ToolCode::Hand));
        // T is pressed while space is still held and must not be announced.
        press(window(), Qt::Key_T);
        QVERIFY(chosen.isEmpty());
        release(window(), Qt::Key_Space);
        QVERIFY(GetFramework()->getCurrentTool(1) != ToolCode::Hand);

        // The flag and the preview would go on swallowing keys in the tests that follow, and the
        // image would stay on the shared page.
        window()->d->m_focusBlurOpen = false;
        imageObject->setPreviewPixels(QImage());
        page()->deleteObject(image, false);
    }

    void heldSpaceRoamsAndGivesTheToolBack()
    {
        QSignalSpy chosen(window(), &CVDMainWindow::notifyChooseLeftFunc);
        QSignalSpy moveButton(window(), &CVDMainWindow::notifyMoveBtnIsUsed);
        window()->setAction(CVDMainWindow::MOVE);
        press(window(), Qt::Key_Space);
        // A held key sends repeated presses and releases. Neither may start a second roaming or
        // end the first, so the flag is still set after both.
        press(window(), Qt::Key_Space, Qt::NoModifier, true);
        release(window(), Qt::Key_Space, Qt::NoModifier, true);
        QVERIFY(window()->d->m_spaceRoaming);
        QCOMPARE(GetFramework()->getCurrentTool(1), int(ToolCode::Hand));
        QVERIFY(chosen.isEmpty());

        // The real release ends the roaming and gives back the earlier tool. That was MOVE, so the
        // plain tool is Hand again, and "move" is announced once, at this point and not while the
        // key was down.
        release(window(), Qt::Key_Space);
        QVERIFY(!window()->d->m_spaceRoaming);
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Hand));
        QCOMPARE(window()->getAction(), int(CVDMainWindow::MOVE));
        QCOMPARE(chosenTools(chosen), QStringList{"move"});
        // The move button is told true when roaming starts and false when it ends.
        QCOMPARE(moveButton.first().at(0).toBool(), true);
        QCOMPARE(moveButton.last().at(0).toBool(), false);
        // Ends in Select, as MOVE has left the engine with the Hand tool.
        GetFramework()->setCurrentTool(ToolCode::Select, true);
    }

    // The steps start from the size the tool bar shows, the brush's or the eraser's.
    void brushSizeSteps_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        const int brush = CVDMainWindow::NEWGRAFFITI;
        // The step grows with the size: 5 from 20 and 40, 10 from 60, 25 from 120, and 50 from 250
        // and 950. Going down stops at 1, and a size of 0 is not stepped at all.
        QTest::newRow("[ from 60") << brush << 60 << int(Qt::Key_BracketLeft) << 50;
        QTest::newRow("[ from 120") << brush << 120 << int(Qt::Key_BracketLeft) << 95;
        QTest::newRow("[ from 1") << brush << 1 << int(Qt::Key_BracketLeft) << 1;
        QTest::newRow("] from 40") << brush << 40 << int(Qt::Key_BracketRight) << 45;
        QTest::newRow("] from 250") << brush << 250 << int(Qt::Key_BracketRight) << 300;
        QTest::newRow("] from 950") << brush << 950 << int(Qt::Key_BracketRight) << 1000;
        QTest::newRow("] from 0") << brush << 0 << int(Qt::Key_BracketRight) << 0;
        QTest::newRow("eraser [ from 20") << int(CVDMainWindow::ERASEBRUSH) << 20 << int(Qt::Key_BracketLeft) << 15;
    }

    void brushSizeSteps()
    {
        QFETCH(int, action);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, expected);
        const bool eraser = action == CVDMainWindow::ERASEBRUSH;
        window()->setAction(action);
        // The size that is not under test gets a known value, 75 for the brush or 20 for the
        // eraser, so a step applied to the wrong one is caught below.
        window()->setPainterBrushSize(eraser ? 75 : from);
        window()->setEraserSize(eraser ? from : 20);
        // What the engine was last told is not the size shown.
        window()->d->m_painterParam = 3;
        QSignalSpy announced(window(), &CVDMainWindow::notifyAttributeChanged);
        QSignalSpy bar(window(), &CVDMainWindow::brushEraserAdvanceParamsChanged);
        press(window(), key);
        QCOMPARE(eraser ? window()->eraserSize() : window()->painterBrushSize(), expected);
        QCOMPARE(eraser ? window()->painterBrushSize() : window()->eraserSize(), eraser ? 75 : 20);
        QCOMPARE(announced.size(), 1);
        // The eraser is announced under the same names as the brush, "brush" here and "brushSize"
        // for the bar, so the size is the part that differs.
        QCOMPARE(announced.first(), (QVariantList{"brush", expected}));
        QCOMPARE(bar.size(), 1);
        QCOMPARE(bar.first(), (QVariantList{"brushSize", expected}));
    }

    void clonePenStopsAt255()
    {
        // The entry has to exist before updateCacheParam is called, since an update of an absent
        // name stores nothing.
        CLocalCacheManage::GetInstance()->addCache("clone", QVariantMap{{"pen_type", "clone"}, {"pen_width", 254}});
        window()->updateCacheParam("clone", "pen_width", 254);
        window()->setAction(CVDMainWindow::ADJUSTPEN);
        QSignalSpy announced(window(), &CVDMainWindow::notifyAttributeChanged);
        // Steps of one: 254 goes to 255, and the second press stays there. The bracket the other
        // way then gives 254 at once, so the press at the limit was not counted in secret.
        press(window(), Qt::Key_BracketRight);
        press(window(), Qt::Key_BracketRight);
        QCOMPARE(window()->d->m_cacheParam.toInt(), 255);
        QCOMPARE(CLocalCacheManage::GetInstance()->getCache("clone").value("pen_width").toInt(), 255);
        QCOMPARE(announced.last(), (QVariantList{"clone", 255}));
        press(window(), Qt::Key_BracketLeft);
        QCOMPARE(window()->d->m_cacheParam.toInt(), 254);
    }

    void loupeFollowsZAndAlt()
    {
        QSignalSpy chosen(window(), &CVDMainWindow::notifyChooseLeftFunc);
        // Z without Ctrl is the loupe and not undo. Mode 1 is the plain loupe, and Alt turns it to
        // mode 2 for as long as it is held.
        press(window(), Qt::Key_Z);
        QCOMPARE(window()->getAction(), int(CVDMainWindow::LOUPE));
        QCOMPARE(window()->d->m_loupeMode, 1);
        press(window(), Qt::Key_Alt, Qt::AltModifier);
        QCOMPARE(window()->d->m_loupeMode, 2);
        release(window(), Qt::Key_Alt);
        QCOMPARE(window()->d->m_loupeMode, 1);
        // Z again while the loupe is on changes nothing; V leaves it.
        press(window(), Qt::Key_Z);
        QCOMPARE(window()->d->m_loupeMode, 1);
        press(window(), Qt::Key_V);
        QCOMPARE(window()->d->m_loupeMode, 0);
        QCOMPARE(window()->getAction(), int(CVDMainWindow::SELECT));
        // Only V is announced: entering the loupe changes the action but puts no name in the list.
        QCOMPARE(chosenTools(chosen), QStringList{"select"});
    }

    // A tool chosen on the bar leaves the loupe: its clicks would zoom instead of paint.
    void anotherToolLeavesTheLoupe()
    {
        press(window(), Qt::Key_Z);
        QCOMPARE(window()->d->m_loupeMode, 1);
        // Choosing the loupe again must not count as leaving it.
        window()->setAction(CVDMainWindow::LOUPE);
        QCOMPARE(window()->d->m_loupeMode, 1);
        window()->setAction(CVDMainWindow::NEWGRAFFITI);
        QCOMPARE(window()->d->m_loupeMode, 0);
    }

    void puzzleSaveNeedsEnabledButtons()
    {
        QSignalSpy saved(window(), &CVDMainWindow::notifyPuzzleSave);
        // S saves the puzzle on page index 2, and there only while the buttons are enabled; the
        // pair of presses differs in nothing but that flag.
        window()->d->m_pageIndex = 2;
        window()->d->m_puzzleBtnEnabled = false;
        press(window(), Qt::Key_S);
        QCOMPARE(saved.size(), 0);
        window()->d->m_puzzleBtnEnabled = true;
        press(window(), Qt::Key_S);
        QCOMPARE(saved.size(), 1);
        // init() does not reset this flag, so the test does.
        window()->d->m_puzzleBtnEnabled = false;
    }

    void qmlFormsReachTheSameHandlers()
    {
        QSignalSpy chosen(window(), &CVDMainWindow::notifyChooseLeftFunc);
        // These overloads take the key as plain numbers, which QML can pass, and have to end in
        // the same handling as real events: the letter chooses a tool, and the space pair roams
        // and returns without adding a name.
        window()->keyPressEvent(int(Qt::Key_T), 0, false);
        window()->keyPressEvent(int(Qt::Key_Space), 0, false);
        QCOMPARE(GetFramework()->getCurrentTool(1), int(ToolCode::Hand));
        window()->keyReleaseEvent(int(Qt::Key_Space), 0, false);
        QVERIFY(GetFramework()->getCurrentTool(1) != ToolCode::Hand);
        QCOMPARE(chosenTools(chosen), QStringList{"text"});
    }

    // A tool's letter enters the tool as its button does; a tool that refuses (the eraser
    // and the bucket with nothing to work on) leaves the tool that was chosen.
    void toolLettersChooseTheirTools_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("boxes");
        // An empty name means that no tool is announced, and boxes counts the messages shown. A
        // refused letter leaves SELECT, the action init() has set.
        QTest::newRow("B") << int(Qt::Key_B) << false << int(CVDMainWindow::NEWGRAFFITI) << "graffiti" << 0;
        QTest::newRow("E") << int(Qt::Key_E) << true << int(CVDMainWindow::ERASEBRUSH) << "eraser" << 0;
        QTest::newRow("E, nothing to erase") << int(Qt::Key_E) << false << int(CVDMainWindow::SELECT) << "" << 1;
        QTest::newRow("G") << int(Qt::Key_G) << true << int(CVDMainWindow::BUCKETPEN) << "bucket" << 0;
        QTest::newRow("G, nothing to fill") << int(Qt::Key_G) << false << int(CVDMainWindow::SELECT) << "" << 1;
        QTest::newRow("T") << int(Qt::Key_T) << false << int(CVDMainWindow::TEXT) << "text" << 0;
    }

    void toolLettersChooseTheirTools()
    {
        QFETCH(int, key);
        QFETCH(bool, withPicture);
        QFETCH(int, action);
        QFETCH(QString, chosen);
        QFETCH(int, boxes);
        QImage pixels(40, 30, QImage::Format_ARGB32);
        pixels.fill(Qt::red);
        CVDRootObject *picture = GetFramework()->createObjectFromImage(3, pixels, 0, true, page());
        // The picture is added in every row but not selected, so in the rows without a picture the
        // page is not empty; there is just nothing selected to work on.
        QVERIFY(page()->addObject(picture, QPointF(10, 10), false, false));
        // The picture was put on the page without going through the window, so the object list is
        // refreshed before the picture is chosen by its id.
        window()->updateObjectList(false, false);
        if (withPicture)
            window()->adjustObjectByObjId(CLayerController::objectId(picture), "select", QString());
        else
            page()->clearSelection();
        QSignalSpy chosenSpy(window(), &CVDMainWindow::notifyChooseLeftFunc);
        // Has to stand before the key is pressed, because a refusal puts its message box up while
        // the key is being handled.
        BoxCloser closer;
        press(window(), key);
        QCOMPARE(window()->getAction(), action);
        QCOMPARE(chosenTools(chosenSpy), chosen.isEmpty() ? QStringList() : QStringList{chosen});
        QCOMPARE(closer.shown, boxes);
        // The next row counts on a page without this picture and on an engine back in Select.
        page()->deleteObject(picture, false);
        GetFramework()->setCurrentTool(ToolCode::Select, true);
    }

    void cacheUpdateAppliesThePensWholeMap()
    {
        CLocalCacheManage *cache = CLocalCacheManage::GetInstance();
        // Two keys are stored and one is updated. The image then has to receive both, {30, 80},
        // and not just the changed width.
        cache->addCache("dark", QVariantMap{{"pen_width", 10}, {"opacity", 80}});
        // Set by hand so the update can be seen to leave the loupe.
        window()->d->m_loupeMode = 1;
        window()->imageSelectParams.clear();
        window()->updateCacheParam("dark", "pen_width", 30);
        QCOMPARE(window()->d->m_loupeMode, 0);
        const QVariantMap dark{{"pen_width", 30}, {"opacity", 80}};
        QCOMPARE(cache->getCache("dark"), dark);
        QCOMPARE(window()->imageSelectParams, QList<QVariantMap>{dark});
        QCOMPARE(window()->d->m_cacheParam.toInt(), 30);
        QCOMPARE(window()->getCacheParam("dark"), dark);

        // The eraser size wins when both are present.
        cache->addCache("restore", QVariantMap{{"pen_width", 12}, {"erase_pen_size", 44}});
        // The changed key is neither of the two sizes, so the current size is worked out again
        // from the entry: 44 from erase_pen_size, not 12 from pen_width.
        window()->updateCacheParam("restore", "opacity", 50);
        QCOMPARE(window()->d->m_cacheParam.toInt(), 44);

        window()->imageSelectParams.clear();
        // An unknown name creates no entry. An empty map is still passed to the image, and the
        // current size keeps the 44 from before.
        window()->updateCacheParam("absent", "pen_width", 99);
        QCOMPARE(cache->getCache("absent"), QVariantMap());
        QCOMPARE(window()->imageSelectParams, QList<QVariantMap>{QVariantMap()});
        QCOMPARE(window()->d->m_cacheParam.toInt(), 44);
    }

    void languageSwitchSetsEnglish_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("english");
        // Index 0 counts as English and index 1 does not.
        QTest::newRow("0") << 0 << true;
        QTest::newRow("1") << 1 << false;
    }

    void languageSwitchSetsEnglish()
    {
        QFETCH(int, language);
        QFETCH(bool, english);
        CVDAppSetting::GetInstance()->setLanguageIndex(language);
        QSignalSpy changed(window(), &CVDMainWindow::isEnglishSystemChanged);
        QSignalSpy languageChanged(window(), &CVDMainWindow::notifyLanguageChanged);
        window()->updateLanguage("VdSetup.qml");
        QCOMPARE(window()->isEnglishSystem(), english);
        // One call gives one announcement of each kind, in the row that ends in English as in the
        // other.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(languageChanged.size(), 1);
    }

    // However many posts are made, each reply reaches QML once.
    void feedbackRepliesAreAnnouncedOnce()
    {
        QSignalSpy ended(window(), &CVDMainWindow::httpPostEnd);
        // Two posts go through the same HTTP object; if each made its own connection to the reply
        // signal, the single reply below would be announced twice.
        window()->reportTencentAds({{"action", "REGISTER"}});
        window()->reportTencentAds({{"action", "REGISTER"}});
        QVERIFY(window()->d->m_httpApi);
        // Drops any answer the posts themselves have caused, so the count covers just the reply
        // emitted by hand.
        ended.clear();
        emit window()->d->m_httpApi->notifyHttpPostEnd("feedback", "{}");
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first(), (QVariantList{"feedback", "{}"}));
    }

    // A second message that comes while the first is up waits its turn: both are shown.
    void secondAiMessageWhileABoxIsOpenWaits()
    {
        bool secondAsked = false;
        // Runs while a box is open. The flag is raised after the call, so finding it true shows
        // that onNotifyMessage("second") came back without waiting for its own box to close. It
        // also keeps the second box from asking for a further message.
        BoxCloser closer([&] {
            if (secondAsked)
                return;
            window()->onNotifyMessage("second");
            secondAsked = true;
        });
        window()->onNotifyMessage("first");
        QVERIFY(secondAsked);
        // The second box may come up later from the event loop, so the count is retried; the texts
        // then show that the order was kept.
        QTRY_COMPARE(closer.shown, 2);
        QCOMPARE(closer.texts(), QStringLiteral("Message first\nMessage second"));
    }

    void watermarkPreviewNeedsSelectedPictures()
    {
        QSignalSpy refreshed(window(), &CVDMainWindow::callQmlRefeshImg);
        BoxCloser closer;
        // init() has cleared the selection, so the answer is a message box: no preview page is
        // opened and QML is not told to refresh.
        window()->showWaterMarkPreview();
        QCOMPARE(closer.shown, 1);
        QVERIFY(!window()->d->m_dialogMap.contains("VdPageMoreWaterMarkPreview.qml"));
        QCOMPARE(refreshed.size(), 0);
    }

    // The guide opens over the window pointing at the account's portrait in the header.
    void newFeaturesGuidePointsAtThePortrait()
    {
        // The portrait is looked up by its object name at any depth of the loaded QML. A null root
        // gives a null portrait, so a page that failed to load fails the next check and does not
        // crash.
        QQuickItem *root = window()->quickWidget()->rootObject();
        auto *portrait = root ? root->findChild<QQuickItem *>(QStringLiteral("idUserPortrait")) : nullptr;
        QVERIFY(portrait);
        QSignalSpy pages(window(), &CVDMainWindow::settingPageChanged);
        window()->showPopNewUserBenefitsGuidelines();
        QVERIFY(window()->d->m_dialogMap.contains("VdNewFeaturesGuideDialog.qml"));
        // Goes through screen coordinates, because the item lives in the scene of the quick widget
        // while the guide is placed relative to the window.
        const QPoint at = window()->mapFromGlobal(portrait->mapToGlobal(QPointF(0, 0)).toPoint());
        QVERIFY(!pages.isEmpty());
        // The last change is the one compared, as opening the guide may announce others before it.
        QCOMPARE(pages.last().first().toString(),
                 QStringLiteral("pageName=VdNewFeaturesGuideDialog.qml&posX=%1&posY=%2&posW=%3&posH=%4")
                     .arg(at.x()).arg(at.y()).arg(portrait->width()).arg(portrait->height()));
        // The closed page also has to leave the map of open dialogs, by which the check above
        // recognised it as open.
        window()->closeDialog(QStringLiteral("VdNewFeaturesGuideDialog.qml"));
        QVERIFY(!window()->d->m_dialogMap.contains("VdNewFeaturesGuideDialog.qml"));
    }
};

QTEST_MAIN(TestKeyDispatch)
#include "tst_keydispatch.moc"
