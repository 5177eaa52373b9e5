// The pages the window opens by name, each from its road with a person's input: Replace
// picture from the canvas menu, the blur preview, the new user's guide, the phone binding of
// a WeChat login against the fake service, and a page that does not load.
#include "BoxAnswerer.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "BoxCloser.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "FakeCloudService.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QColor OldColour(40, 160, 90);
const QColor NewColour(200, 60, 160);

QColor centreOf(CVDRootObject *object)
{
    const QImage picture = object->getImageByName(QStringLiteral("original"));
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Where a click on the page lands on nothing: the page's top-left corner.
QPoint emptyCanvasPoint()
{
    CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
    IVdPage *page = E2E::window()->GetCurrentPage();
    const QPoint onView = view->mapFromScene(page->getPageRect().topLeft() + QPointF(8, 8));
    return view->viewport()->mapTo(E2E::window(), onView);
}

} // namespace

class TestDialogRoadsE2E : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeCloudService m_fake;
    CVDRootObject *m_picture = nullptr;

    QPoint pictureCentre() const
    {
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        const QRectF onScene = m_picture->GetGraphicsItemPtr()->sceneBoundingRect();
        return view->viewport()->mapTo(E2E::window(), view->mapFromScene(onScene.center()));
    }

    // A right click on the picture and a click on the canvas menu's entry of that text id, as
    // a person chooses it; shot names the picture of the open menu, when given.
    bool chooseFromCanvasMenu(const char *entryId, const QString &shot = QString())
    {
        const QString entry = CVDTranslator::GetInstance()->getString(QString::fromLatin1(entryId));
        if (entry.isEmpty())
            return false;
        bool chosen = false;
        int drawnPolls = 0;
        constexpr int DrawnPolls = 6;
        QTimer poll;
        // The menu runs its own loop: its entry is clicked from inside it, as a person does.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || chosen || ++drawnPolls < DrawnPolls)
                return;
            const QList<QAction *> actions = menu->actions();
            for (QAction *action : actions) {
                if (action->text() != entry)
                    continue;
                chosen = true;
                poll.stop();
                if (!shot.isEmpty())
                    E2E::shotNow(shot);
                const QPoint global = menu->mapToGlobal(menu->actionGeometry(action).center());
                E2E::real::click(E2E::window()->mapFromGlobal(global));
                return;
            }
        });
        poll.start(50);
        E2E::real::click(pictureCentre(), Qt::RightButton);
        return QTest::qWaitFor([&] { return chosen; }, E2E::StepTimeoutMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fake.start(CloudPort), "the shipped cloud address 127.0.0.1:8610 is taken");
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        IVdPage *page = window->GetCurrentPage();
        QImage picture(240, 160, QImage::Format_ARGB32);
        picture.fill(OldColour);
        m_picture = window->framework()->createObjectFromImage(3, picture, 0, true, page);
        QVERIFY(m_picture && page->addObject(m_picture, QPointF(120, 90), false, false));
        QImage other(90, 300, QImage::Format_ARGB32);
        other.fill(NewColour);
        QVERIFY(other.save(m_dir.filePath(QStringLiteral("other.png"))));
        window->setCurDirectory(m_dir.path());
    }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // Select tool, a right click on the picture, Replace picture: the sheet rises over the
    // window; a picture of the folder replaces the selected one in its place and size, in
    // one step that Ctrl+Z takes back, and the sheet goes.
    void replacePictureFromTheCanvasMenu()
    {
        CVDMainWindow *window = E2E::window();
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        E2E::real::click(pictureCentre());
        QTRY_COMPARE(window->getSelectedObject(), m_picture);
        const QRectF before = m_picture->GetGraphicsItemPtr()->sceneBoundingRect();
        QCOMPARE(centreOf(m_picture), OldColour);

        QVERIFY(chooseFromCanvasMenu("IDS_IMAGE_replaceImg", QStringLiteral("01-canvas-menu")));
        QVERIFY(E2E::waitForItem(QStringLiteral("addPhotoSheetPanel")));
        QQuickItem *cell = E2E::waitForSteadyItem(QStringLiteral("addPhotoSheetPic_1"));
        QVERIFY(cell);
        E2E::shot(QStringLiteral("02-replace-sheet"));

        E2E::real::click(E2E::windowRect(cell).center());
        QTRY_VERIFY(!window->checkQmlDialogExists(QStringLiteral("./pad/VdMeAddPhotoImageBtoomSheetPC.qml")));
        QTRY_COMPARE(centreOf(m_picture), NewColour);
        QCOMPARE(m_picture->GetGraphicsItemPtr()->sceneBoundingRect(), before);
        E2E::shot(QStringLiteral("03-replaced"));

        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(centreOf(m_picture), OldColour);
        QCOMPARE(m_picture->GetGraphicsItemPtr()->sceneBoundingRect(), before);
        E2E::real::key(Qt::Key_Y, Qt::ControlModifier);
        QTRY_COMPARE(centreOf(m_picture), NewColour);
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(centreOf(m_picture), OldColour);
    }

    // Escape and a click beside the sheet, opened from the canvas menu, put it away without a
    // change, and Escape does so however often the sheet comes back.
    void replaceSheetGoesWithoutAPick()
    {
        CVDMainWindow *window = E2E::window();
        const QString sheet = QStringLiteral("./pad/VdMeAddPhotoImageBtoomSheetPC.qml");
        E2E::real::click(pictureCentre());
        QTRY_COMPARE(window->getSelectedObject(), m_picture);
        for (int round = 0; round < 2; ++round) {
            QVERIFY(chooseFromCanvasMenu("IDS_IMAGE_replaceImg"));
            QVERIFY(E2E::waitForSteadyItem(QStringLiteral("addPhotoSheetPanel")));
            E2E::real::key(Qt::Key_Escape);
            QTRY_VERIFY(!window->checkQmlDialogExists(sheet));
            QCOMPARE(window->getSelectedObject(), m_picture);
        }
        QVERIFY(chooseFromCanvasMenu("IDS_IMAGE_replaceImg"));
        QVERIFY(E2E::waitForSteadyItem(QStringLiteral("addPhotoSheetPanel")));
        E2E::real::click(QPoint(window->width() / 2, 40));
        QTRY_VERIFY(!window->checkQmlDialogExists(sheet));
        QCOMPARE(centreOf(m_picture), OldColour);
        // The canvas takes clicks again: one beside the picture leaves nothing selected.
        E2E::real::click(emptyCanvasPoint());
        QTRY_VERIFY(!window->getSelectedObject());
    }

    // The blur preview shows the selected picture over the window with the shortcuts off;
    // closing it gives them back, and Ctrl+Z reaches the document again.
    void blurPreviewGivesTheShortcutsBack()
    {
        CVDMainWindow *window = E2E::window();
        E2E::real::click(pictureCentre());
        QTRY_COMPARE(window->getSelectedObject(), m_picture);
        window->doPreviewBlur(QStringLiteral("e-d-1"));
        QVERIFY(E2E::waitForSteadyItem(QStringLiteral("blurPreviewPanel")));
        QVERIFY(!window->getShortcutEnabled());
        QCOMPARE(E2E::itemText(QStringLiteral("blurPreviewSize")), QStringLiteral("240 × 160 pixel"));
        E2E::shot(QStringLiteral("04-blur-preview"));
        QVERIFY(E2E::real::click(QStringLiteral("blurPreviewDone")));
        QTRY_VERIFY(!window->checkQmlDialogExists(QStringLiteral("VdObjectBlurPreview.qml")));
        QVERIFY(window->getShortcutEnabled());
        // A picture change, then a person's Ctrl+Z takes it back.
        window->replaceObjectImage(m_dir.filePath(QStringLiteral("other.png")));
        QTRY_COMPARE(centreOf(m_picture), NewColour);
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(centreOf(m_picture), OldColour);
    }

    // The guide points at the account button; Escape and Got it close it.
    void newUsersGuidePointsAtTheAccount()
    {
        CVDMainWindow *window = E2E::window();
        const QString guide = QStringLiteral("VdNewFeaturesGuideDialog.qml");
        QQuickItem *account = E2E::waitForShown(QStringLiteral("headerAccount"));
        QVERIFY(account);
        window->showPopNewUserBenefitsGuidelines();
        QQuickItem *ring = E2E::waitForSteadyItem(QStringLiteral("newFeaturesGuideRing"));
        QVERIFY(ring);
        QVERIFY(E2E::windowRect(ring).contains(E2E::windowRect(account)));
        E2E::shot(QStringLiteral("05-new-users-guide"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!window->checkQmlDialogExists(guide));
        window->showPopNewUserBenefitsGuidelines();
        QVERIFY(E2E::real::click(QStringLiteral("newFeaturesGuideDone")));
        QTRY_VERIFY(!window->checkQmlDialogExists(guide));
    }

    // A WeChat login without a phone number: the binding page takes a number typed by a
    // person, the service binds it and the login completes.
    void weChatLoginBindsAPhoneNumber()
    {
        CVDMainWindow *window = E2E::window();
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        QVERIFY(setting->isOnlineMode());
        QVERIFY(setting->checkUserRecord(QStringLiteral(R"({"token":"wechat-token-1","usertype":0})")));
        QVERIFY(!setting->getUserLogon());
        window->showWeChatBindDlg();
        QVERIFY(E2E::real::click(QStringLiteral("bindPhoneNumber")));
        E2E::real::type(QStringLiteral("13800000000"));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("bindPhoneNumber")), QStringLiteral("13800000000"));
        E2E::shot(QStringLiteral("06-bind-phone"));
        QVERIFY(E2E::real::click(QStringLiteral("bindPhoneConfirm")));
        QTRY_VERIFY(!window->checkQmlDialogExists(QStringLiteral("VdLoginBindTelDlg.qml")));
        QTRY_VERIFY(setting->getUserLogon());
        QCOMPARE(setting->getUserToken(), QString::fromLatin1(FakeCloudService::loginToken()));
        // The header knows the account as the settings do.
        QTRY_COMPARE(E2E::item(QStringLiteral("headerAccount"))->property("caption").toString(),
                     QStringLiteral("Fake User"));
        const QList<FakeRequest> posts = m_fake.requestsTo(QStringLiteral("/api/v2/pc/bindphone"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().queryValue(QStringLiteral("token")), QStringLiteral("wechat-token-1"));
        QVERIFY(posts.first().body.contains("13800000000"));
        E2E::shot(QStringLiteral("07-bound-and-logged-in"));
    }

    // A page that does not load says so and leaves the window working: the canvas takes the
    // next click and the shortcuts still act.
    void pageThatDoesNotLoadLeavesTheWindowWorking()
    {
        CVDMainWindow *window = E2E::window();
        const QString missing = QStringLiteral("./pad/VdNoSuchPage.qml");
        BoxCloser boxes;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("VdNoSuchPage.qml: No such file")));
        QVERIFY(!window->showDialog(missing, QString(), false, 0, 0, window->width(), window->height(), true));
        QTRY_COMPARE(boxes.shown, 1);
        QVERIFY2(boxes.texts().contains(QStringLiteral("could not be opened")), qPrintable(boxes.texts()));
        QVERIFY(E2E::logText().contains(QStringLiteral("showDialog ./pad/VdNoSuchPage.qml")));
        QVERIFY(!window->checkQmlDialogExists(missing));
        QVERIFY(window->getShortcutEnabled());
        E2E::real::click(pictureCentre());
        QTRY_COMPARE(window->getSelectedObject(), m_picture);
        window->replaceObjectImage(m_dir.filePath(QStringLiteral("other.png")));
        QTRY_COMPARE(centreOf(m_picture), NewColour);
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(centreOf(m_picture), OldColour);
        E2E::shot(QStringLiteral("08-after-a-page-that-did-not-load"));
    }
};

INKVANE_E2E_CLASS(dialogroads_e2e, TestDialogRoadsE2E)

#include "tst_dialogroads_e2e.moc"
