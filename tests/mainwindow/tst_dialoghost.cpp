// The dialog host on real views: multi-instance and kept dialogs, the close of every
// dialog, waits, queries and moves, the popup anchor, the overlay, floating buttons and
// the rich tooltip.
#include "MainWindowFixture.h"

#include "CVDGraphicsView.h"
#include "CVDMainWindow_p.h"
#include "DialogPages.h"
#include "DisplayFileSystemModel.h"
#include "IFramework.h"
#include "MessageBoxes.h"
#include "CVDTooltip.h"
#include "ToolTip.h"
#include "WatermarkImageProvider.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

namespace {

const QString TestPage = QStringLiteral("TestPage.qml");
const QString OtherPage = QStringLiteral("TestOtherPage.qml");
const QString HomePage = QStringLiteral("./pad/community/VdPersonalHomePage.qml");

// Pages that closeDialog with an empty name is expected to leave hosted. Once shown by a test they
// stay available, hidden or visible, to the tests that run later.
const QStringList SparedPages{
    ProgressPage,
    QStringLiteral("./pad/aigc/VdAIGCBottomToolBarPC.qml"),
    QStringLiteral("./pad/aigc/VdAIGCPreviewDialog.qml"),
    QStringLiteral("./pad/aigc/VdAIGCPreviewListDialog.qml"),
    QStringLiteral("./pad/toolbar/VdMeLeftToolBarDialog.qml"),
    QStringLiteral("./pad/toolbar/VdMeTopToolBarPC.qml"),
    QStringLiteral("./pad/aigc/VdAIGCTopParamToolBarPad.qml"),
    QStringLiteral("./pad/aigc/VdAIGCTopRetentionFeatureToolBarPad.qml"),
};

// The flags that features read to know which dialog is open.
bool dialogFlag(InspectableWindow *window, const QString &name)
{
    using State = InspectableWindow::State;
    static const QMap<QString, bool State::*> flags{
        {"browse", &State::m_browseDialogOpen},       {"puzzle", &State::m_puzzleDialogOpen},
        {"pageMore", &State::m_pageMoreOpen},         {"focusBlur", &State::m_focusBlurOpen},
        {"filter", &State::m_filterDialogOpen},       {"share", &State::m_shareImageOpen},
        {"cropPreview", &State::m_cropPreviewOpen},   {"preview", &State::m_previewDialogOpen},
        {"exportVideo", &State::m_exportVideoDialogShowing}, {"shortcuts", &State::m_shortcutEnabled},
    };
    // The name must be one of the keys above: value() gives a null member pointer for others, and
    // reading through that is undefined.
    return window->d.get()->*flags.value(name);
}

} // namespace

class TestDialogHost : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowSession> m_session;
    InspectableWindow *window() const { return m_session->window.get(); }
    // value() gives null for a page that is not hosted, so the page must be shown before the
    // result is dereferenced.
    QWidget *container(const QString &name) const { return window()->getQmlDialogMap().value(name); }

    void closeLater(int ms, const QString &name, const QVariantMap &results)
    {
        // The close is queued instead of run at once, so it takes effect inside the wait that the
        // caller starts next. Name and results are captured by value because the caller's frame
        // may be gone by then.
        QTimer::singleShot(ms, window(), [this, name, results] { window()->closeDialog(name, results); });
    }

private slots:
    void initTestCase()
    {
        // The size matters: the expected numbers in moveDialog and popupAnchor are worked out for
        // a window of 1280 by 800.
        m_session = shownWindowSession(QSize(1280, 800));
    }

    void cleanupTestCase() { m_session.reset(); }

    void keptProgressDialogIsReusedAndMoved()
    {
        window()->showProgressDialog(3);
        // The QPointer turns null if the container is destroyed, which lets the check after the
        // close tell a hidden dialog from a deleted one.
        QPointer<QWidget> first = container(ProgressPage);
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->geometry(), window()->rect()); // modal: the container covers the window
        window()->closeDialog(ProgressPage);
        QVERIFY(first && !first->isVisible());
        QVERIFY(window()->checkQmlDialogExists(ProgressPage));
        // This second show is not modal, so the same container that covered the window now shrinks
        // to the rectangle asked for.
        QVERIFY(window()->showDialog(ProgressPage, QString(), false, 5, 6, 70, 80));
        QCOMPARE(container(ProgressPage), first.data());
        QCOMPARE(first->geometry(), QRect(5, 6, 70, 80));
        window()->closeDialog(ProgressPage);
    }

    // A hosted page reaches the same controllers as the main view.
    void hostedPagesSeeTheMainControllers()
    {
        QVERIFY(window()->showDialog(TestPage, QString(), false, 0, 0, 10, 10));
        QQuickWidget *view = window()->getQuickDialogMap().value(TestPage);
        QVERIFY(view);
        QObject *download = window()->quickWidget()->rootContext()->contextProperty("packageDownload").value<QObject *>();
        // Checked first, since two null pointers would compare equal below and hide a missing
        // controller.
        QVERIFY(download);
        QCOMPARE(view->rootContext()->contextProperty("packageDownload").value<QObject *>(), download);
        window()->closeDialog(TestPage);
    }

    void multiInstancePagesStackAndUnwind()
    {
        QVERIFY(window()->showDialog(HomePage, QString(), false, 0, 0, 100, 100));
        QWidget *older = container(HomePage);
        QQuickWidget *olderView = window()->getQuickDialogMap().value(HomePage);
        QVERIFY(window()->showDialog(HomePage, QString(), false, 0, 0, 100, 100));
        QWidget *newer = container(HomePage);
        QVERIFY(newer != older);
        // Two shows of this page give two containers: the maps hold the newest and the stack both.
        // The first close puts the older container and view back in the maps, and the second
        // clears the page's entry from all three.
        QCOMPARE(window()->d->m_dialogStackMap.value(HomePage).size(), 2);
        window()->closeDialog(HomePage);
        QCOMPARE(container(HomePage), older);
        QCOMPARE(window()->getQuickDialogMap().value(HomePage), olderView);
        window()->closeDialog(HomePage);
        QVERIFY(!window()->getQmlDialogMap().contains(HomePage));
        QVERIFY(!window()->getQuickDialogMap().contains(HomePage));
        QVERIFY(!window()->d->m_dialogStackMap.contains(HomePage));
    }

    void closingEveryDialogSparesTheLongLivedOnes()
    {
        for (const QString &name : SparedPages) {
            if (!window()->checkQmlDialogExists(name))
                QVERIFY(window()->showDialog(name, QString(), false, 0, 0, 10, 10));
        }
        QVERIFY(window()->showDialog(TestPage, QString(), false, 0, 0, 10, 10));
        QVERIFY(window()->showDialog(OtherPage, QString(), false, 0, 0, 10, 10));
        // A wait on a closed page reports an empty map.
        QTimer::singleShot(0, window(), [this] { window()->closeDialog(QString()); });
        // The zero timer fires once the wait is running its event loop. The empty name stands for
        // all pages except the spared ones, so this wait ends although its page was not named.
        QCOMPARE(window()->waitModalResult(TestPage), QString());
        for (const QString &name : SparedPages)
            QVERIFY2(window()->checkQmlDialogExists(name), qPrintable(name));
        QVERIFY(!window()->checkQmlDialogExists(TestPage));
        QVERIFY(!window()->checkQmlDialogExists(OtherPage));
    }

    void moveDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QPoint>("expected");
        // The dialog is 100 by 50, so the furthest position that keeps it in the window is 1180,
        // 750; an offset of 5000 stops there and -5000 stops at 0, 0.
        QTest::newRow("clamped right") << "VdObjectRadialBlur.qml" << QPoint(5000, 5000) << QPoint(1280 - 100, 800 - 50);
        QTest::newRow("clamped left") << "VdObjectRadialBlur.qml" << QPoint(-5000, -5000) << QPoint(0, 0);
        // This page is not clamped: from 10, 10 it lands at 10 + 5000 and 10 - 5000, outside the
        // window.
        QTest::newRow("free") << TestPage << QPoint(5000, -5000) << QPoint(5010, -4990);
    }

    void moveDialog()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, offset);
        QFETCH(QPoint, expected);
        QVERIFY(window()->showDialog(name, QString(), false, 10, 10, 100, 50));
        window()->moveDialog(name, offset.x(), offset.y());
        QCOMPARE(window()->getDialogPosToMainWindow(name), expected);
        QCOMPARE(window()->getDilaogGeomeryToMainWindow(name), QRectF(QRect(expected, QSize(100, 50))));
        window()->closeDialog(name);
        // Once closed, the page answers with zeros, the same as a dialog placed at the origin, so
        // the position cannot be used to test whether a page is open.
        QCOMPARE(window()->getDialogPosToMainWindow(name), QPoint(0, 0));
        QCOMPARE(window()->getDilaogGeomeryToMainWindow(name), QRectF(0, 0, 0, 0));
    }

    void queriesFollowVisibilityAndStacking()
    {
        // Dialogs that earlier tests left hosted are hidden first; a visible one would make
        // isAnyDialogVisible true from the start.
        const QStringList hosted = window()->getQmlDialogMap().keys();
        for (const QString &name : hosted)
            window()->hideExistedDialog(name);
        QVERIFY(!window()->isAnyDialogVisible());
        QVERIFY(window()->showDialog(TestPage, QString(), false, 0, 0, 10, 10));
        QVERIFY(window()->isCurDialogTopLevel(TestPage));
        QVERIFY(window()->isAnyDialogVisible());
        // Hiding keeps the page hosted, so showExistedDialog can bring the same one back further
        // down.
        QVERIFY(window()->setDialogVisible(TestPage, false));
        QVERIFY(!window()->getDialogVisible(TestPage));
        QVERIFY(!window()->isAnyDialogVisible());
        // A passing note over the canvas leaves the window free to move and resize.
        QVERIFY(window()->showDialog(DialogPages::PageTips, QStringLiteral("text=Hello"), false, 0, 0, 10, 10));
        QVERIFY(!window()->isAnyDialogVisible());
        window()->closeDialog(DialogPages::PageTips);
        window()->showExistedDialog(TestPage);
        QVERIFY(window()->isCurDialogVisible(TestPage));
        QVERIFY(window()->showDialog(OtherPage, QString(), false, 0, 0, 10, 10));
        QVERIFY(!window()->isCurDialogTopLevel(TestPage));
        window()->raiseDialog(TestPage);
        QVERIFY(window()->isCurDialogTopLevel(TestPage));
        window()->stackUnderDialog(TestPage, OtherPage);
        QVERIFY(window()->isCurDialogTopLevel(OtherPage));
        window()->resizeExistedDialog(OtherPage, 33, 44);
        QCOMPARE(container(OtherPage)->size(), QSize(33, 44));
        QCOMPARE(window()->getQuickDialogMap().value(OtherPage)->size(), QSize(33, 44));
        // Names not hosted get neutral answers.
        QVERIFY(!window()->setDialogVisible(QStringLiteral("none.qml"), true));
        QVERIFY(!window()->isCurDialogTopLevel(QStringLiteral("none.qml")));
        window()->closeDialog(TestPage);
        window()->closeDialog(OtherPage);
    }

    void modalContainerTakesClicksOutsideTheDialog()
    {
        QVERIFY(window()->showDialog(TestPage, QString(), true, 100, 100, 200, 150));
        QWidget *cover = container(TestPage);
        QCOMPARE(cover->geometry(), window()->rect());
        // A click at 10, 10 lands on the cover and not on the main view beneath it, while 150, 150
        // lies inside the dialog, which spans 100 to 299 across and 100 to 249 down.
        QCOMPARE(window()->childAt(10, 10), cover);
        QCOMPARE(window()->childAt(150, 150), window()->getQuickDialogMap().value(TestPage));
        window()->closeDialog(TestPage);
    }

    // A page that does not load never holds the window: no cover is left over it, the
    // keyboard, the shortcuts and the focus are as they were, a wait answers "cancel" and a
    // box says what happened.
    void unloadedPageLeavesTheWindowWorking_data()
    {
        // The shortcuts column is the state set before the show; the same value is expected after
        // it, so the row with shortcuts off before catches code that simply switches them on
        // again.
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("shortcuts");
        QTest::newRow("missing, modal") << "TestNoSuchPage.qml" << true << true;
        QTest::newRow("missing, not modal") << "./pad/TestNoSuchPage.qml" << false << true;
        QTest::newRow("QML error, modal") << "TestBrokenPage.qml" << true << false;
        QTest::newRow("QML error, not modal, whole window") << "TestBrokenPage.qml" << false << true;
        QTest::newRow("QML error, shortcuts off before") << "TestBrokenPage.qml" << false << false;
    }

    void unloadedPageLeavesTheWindowWorking()
    {
        QFETCH(QString, page);
        QFETCH(bool, modal);
        QFETCH(bool, shortcuts);
        // ignoreMessage also fails the test when the warning does not come, so each kind of broken
        // page must log its own text.
        if (page == QLatin1String("TestBrokenPage.qml"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("TestBrokenPage.qml.*noSuchProperty|non-existent property"));
        else
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("TestNoSuchPage.qml.*No such file or directory"));
        window()->activateWindow();
        window()->quickWidget()->setFocus(Qt::OtherFocusReason);
        // Focus is handed over through the event loop and may arrive late, hence the retry.
        QTRY_COMPARE(QApplication::focusWidget(), window()->quickWidget());
        window()->d->m_shortcutEnabled = shortcuts;
        // Counted before the show so that a container left behind is noticed; the later check
        // retries because a failed one may be deleted only when events run.
        const int children = window()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size();
        // Answers the warning box, which would otherwise wait for a user.
        MessageBoxes::Answerer answerer(CVDMsgBox::ResultYes);

        QVERIFY(!window()->showDialog(page, QStringLiteral("a=1"), modal, 0, 0, window()->width(), window()->height()));
        QVERIFY(!window()->checkQmlDialogExists(page));
        QVERIFY(!window()->getQuickDialogMap().contains(page));
        QVERIFY(!window()->d->m_modalPages.contains(page));
        QTRY_COMPARE(window()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), children);
        QCOMPARE(window()->childAt(window()->width() / 2, window()->height() / 2)->window(), window());
        QVERIFY(!window()->isAnyDialogVisible());
        QCOMPARE(window()->d->m_shortcutEnabled, shortcuts);
        QCOMPARE(QApplication::focusWidget(), window()->quickWidget());
        QCOMPARE(MessageBoxes::lastAsked().text, QStringLiteral("This window could not be opened. The log names the fault."));
        QCOMPARE(MessageBoxes::lastAsked().icon, int(CVDMsgBox::IconWarning));
        // A caller that waits for the page hears at once.
        QCOMPARE(window()->waitModalResult(page), QStringLiteral("cancel"));
        // Rows that ran with shortcuts off would otherwise leave them off for dialogFlags, which
        // expects the flag to be on before its pages open.
        window()->d->m_shortcutEnabled = true;
    }

    void waitBegunBeforeAFailedShowHearsCancel()
    {
        const QString broken = QStringLiteral("TestBrokenPage.qml");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("TestBrokenPage.qml.*noSuchProperty|non-existent property"));
        MessageBoxes::Answerer answerer(CVDMsgBox::ResultYes);
        // The show runs from within the wait, so the wait has already begun when the page fails to
        // load and must be ended by that failure.
        QTimer::singleShot(0, window(), [this, broken] { window()->showDialog(broken, QString(), true, 0, 0, 10, 10); });
        QCOMPARE(window()->waitModalResult(broken), QStringLiteral("cancel"));
        QVERIFY(!window()->checkQmlDialogExists(broken));
    }

    void waitModalResult_data()
    {
        QTest::addColumn<QVariantMap>("results");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cancel") << QVariantMap{{"modal_result", "cancel"}} << "cancel";
        // A close that carries no modal_result reads as an empty string, distinct from a cancel.
        QTest::newRow("no results") << QVariantMap() << "";
    }

    void waitModalResult()
    {
        QFETCH(QVariantMap, results);
        QFETCH(QString, expected);
        QVERIFY(window()->showDialog(TestPage, QString(), true, 0, 0, 10, 10));
        closeLater(0, TestPage, results);
        QCOMPARE(window()->waitModalResult(TestPage), expected);
    }

    void nestedWaitsReadTheirOwnResults()
    {
        QVERIFY(window()->showDialog(TestPage, QString(), true, 0, 0, 10, 10));
        QVERIFY(window()->showDialog(OtherPage, QString(), true, 0, 0, 10, 10));
        QString inner;
        // Starts inside the outer wait. At 20 ms the outer page closes while the inner loop is
        // still running, so the outer wait cannot return yet; at 40 ms the inner page closes,
        // inner gets its value, and only then does the outer wait return. Each result has to be
        // kept by page for this.
        QTimer::singleShot(0, window(), [this, &inner] {
            closeLater(20, TestPage, {{"modal_result", "outer"}});
            closeLater(40, OtherPage, {{"modal_result", "inner"}});
            inner = window()->waitModalResult(OtherPage);
        });
        QCOMPARE(window()->waitModalResult(TestPage), QStringLiteral("outer"));
        QCOMPARE(inner, QStringLiteral("inner"));
        // Finished waits must remove their entries, including the outer one, whose page closed
        // while another wait was on top.
        QVERIFY(window()->d->m_awaitedDialogMap.isEmpty());
    }

    void dialogFlags_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("whileOpen");
        QTest::newRow("browser") << "VdBrowseCtrl.qml" << "browse" << true;
        QTest::newRow("puzzle") << "PuzzleMain.qml" << "puzzle" << true;
        QTest::newRow("page more") << "VdPageMoreMain.qml" << "pageMore" << true;
        QTest::newRow("focus blur") << "VdObjectSettingEffectFocusBlur.qml" << "focusBlur" << true;
        QTest::newRow("radial blur") << "VdObjectRadialBlur.qml" << "filter" << true;
        QTest::newRow("circle transform") << "VdObjectCircleTransform.qml" << "filter" << true;
        QTest::newRow("share") << "VdShareImage.qml" << "share" << true;
        QTest::newRow("crop preview") << "VdPageMoreCropPreview.qml" << "cropPreview" << true;
        // The crop preview page appears twice because it sets two flags, its own and the one it
        // shares with the watermark preview.
        QTest::newRow("crop preview shown") << "VdPageMoreCropPreview.qml" << "preview" << true;
        QTest::newRow("watermark preview") << "VdPageMoreWaterMarkPreview.qml" << "preview" << true;
        QTest::newRow("export video") << "VdExportVideo.qml" << "exportVideo" << true;
        // This flag runs the other way: it is on before the page opens and off while it is open.
        QTest::newRow("raw image") << "VdRawImageOpen.qml" << "shortcuts" << false;
        QTest::newRow("smart beauty") << "VdOpenSmartBeautyDialog.qml" << "shortcuts" << false;
    }

    void dialogFlags()
    {
        QFETCH(QString, page);
        QFETCH(QString, flag);
        QFETCH(bool, whileOpen);
        // The flag must start in its closed state, otherwise the check after the show would prove
        // nothing.
        QCOMPARE(dialogFlag(window(), flag), !whileOpen);
        QVERIFY(window()->showDialog(page, QString(), false, 0, 0, 10, 10));
        QCOMPARE(dialogFlag(window(), flag), whileOpen);
        window()->closeDialog(page);
        QCOMPARE(dialogFlag(window(), flag), !whileOpen);
    }

    void filterDialogsTellTheEngine()
    {
        IFramework *framework = window()->framework();
        const QString page = QStringLiteral("VdObjectRadialBlur.qml");
        window()->setAction(CVDMainWindow::LASSO);
        QVERIFY(window()->showDialog(page, QString(), false, 0, 0, 10, 10));
        // The two engine values change together but use different words at the end: close for one,
        // hide for the other.
        QCOMPARE(framework->getStringValue(QStringLiteral("gmic_filter_state")), QStringLiteral("show"));
        QCOMPARE(framework->getStringValue(QStringLiteral("showFilterUI")), QStringLiteral("show"));
        window()->closeDialog(page);
        QCOMPARE(framework->getStringValue(QStringLiteral("gmic_filter_state")), QStringLiteral("close"));
        QCOMPARE(framework->getStringValue(QStringLiteral("showFilterUI")), QStringLiteral("hide"));
        // The window is shared by the whole run, so the tool is left at SELECTION for the tests
        // after this one.
        window()->setAction(CVDMainWindow::SELECTION);
    }

    void pagesGetTheirModels()
    {
        const QString page = QStringLiteral("PuzzleMain.qml");
        QVERIFY(window()->showDialog(page, QString(), false, 0, 0, 10, 10));
        QQmlContext *context = window()->getQuickDialogMap().value(page)->rootContext();
        for (const char *name : {"photoListModel", "onlineImageListModel", "onlineTextureItemModel",
                                 "puzzleSmartListModel", "puzzleCreativeItemModel", "fileSystemModel", "mtoolTip"})
            QVERIFY2(context->contextProperty(QLatin1String(name)).isValid(), name);
        // A model that this page does not use must be absent, which shows that a page gets its own
        // set and not every model.
        QVERIFY(!context->contextProperty(QStringLiteral("onlineTemplateListModel")).isValid());
        // isValid is also true for a null object pointer held in a variant, so the tooltip is
        // checked as a pointer as well.
        QVERIFY(context->contextProperty(QStringLiteral("mtoolTip")).value<QObject *>());
        window()->closeDialog(page);
    }

    void previewPagesGetTheirImageProvider()
    {
        const QString page = QStringLiteral("VdPageMoreCropPreview.qml");
        QVERIFY(window()->showDialog(page, QString(), false, 0, 0, 10, 10));
        WatermarkImageProvider *provider = window()->d->m_cropPreviewImageProvider;
        QVERIFY(provider);
        QQmlEngine *engine = window()->getQuickDialogMap().value(page)->engine();
        QCOMPARE(engine->imageProvider(QStringLiteral("CropPreviewImage")), provider);
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        provider->setImage(image);
        image.fill(Qt::blue); // the provider keeps its own copy
        QSize size;
        // An invalid requested size asks for the image as it is, so size comes back as 4 by 3; a
        // red pixel shows that the later blue fill did not reach the provider.
        const QImage handed = provider->requestImage(QStringLiteral("any"), &size, QSize());
        QCOMPARE(size, QSize(4, 3));
        QCOMPARE(handed.pixelColor(0, 0), QColor(Qt::red));
        window()->closeDialog(page);
    }

    void fileSizeTexts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(10240) << "10240";
        // The switch comes above 10240 of the smaller unit, and the division drops the rest: 10241
        // / 1024 is shown as 10K. Likewise 10485760 bytes are still 10240K, and one byte more
        // becomes 10M.
        QTest::newRow("kilobytes") << qint64(10241) << "10K";
        QTest::newRow("last kilobytes") << qint64(10485760) << "10240K";
        QTest::newRow("megabytes") << qint64(10485761) << "10M";
    }

    void fileSizeTexts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(DisplayFileSystemModel::sizeText(bytes), text);
    }

    void folderModelRoles()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a b.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("12345");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                    | QFile::ReadGroup | QFile::ReadOther));
        DisplayFileSystemModel model;
        model.setRootPath(dir.path());
        const QModelIndex index = model.index(file.fileName());
        QCOMPARE(model.data(index, DisplayFileSystemModel::SizeRole).toString(), QStringLiteral("5"));
        QCOMPARE(model.data(index, DisplayFileSystemModel::DisplayableFilePermissionsRole).toString(),
                 QStringLiteral("-rw-r--r--"));
        QCOMPARE(model.data(index, DisplayFileSystemModel::UrlStringRole).toString(),
                 QUrl::fromLocalFile(file.fileName()).toString());
        const QModelIndex folder = model.index(dir.path());
        QCOMPARE(model.data(folder, DisplayFileSystemModel::SizeRole).toString(), QString());
        QVERIFY(model.data(folder, DisplayFileSystemModel::DisplayableFilePermissionsRole).toString().startsWith('d'));
        QCOMPARE(model.roleNames().value(DisplayFileSystemModel::LastModifiedRole), QByteArray("lastModified"));
    }

    void popupAnchor()
    {
        // setPopupStylePoint takes screen coordinates while the results are relative to the
        // window, so the window's position is added first.
        const QPoint origin = window()->pos();
        window()->setPopupStylePoint(origin.x() + 640, origin.y() + 30, 40);
        QCOMPARE(window()->calRealPopupX(5000), 0.0);
        // A popup 100 wide is centred on the anchor: 640 - 50 = 590. Placed under it, the top is
        // 30 + 40 = 70. The width of 5000 above does not fit and falls back to 0.
        QCOMPARE(window()->calRealPopupX(100), 590.0);
        QCOMPARE(window()->calRealPopupY(100), 70.0);
        QCOMPARE(window()->calRealPopupH(10), 20.0);
        window()->setPopupStylePoint(origin.x() + 1270, origin.y() + 500, 40);
        // Centring would give 1270 - 50 = 1220 and run past the right edge, so x is held at 1280 -
        // 100 = 1180. For this lower anchor the popup opens above it, at 500 - 100 = 400.
        QCOMPARE(window()->calRealPopupX(100), 1180.0);
        QCOMPARE(window()->calRealPopupY(100), 400.0);
    }

    void rightPanelTab_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("extend");
        // The flag is set when the switch enters or leaves programObject; a switch that does
        // neither clears it.
        QTest::newRow("out of programObject") << "programObject" << "layers" << true;
        QTest::newRow("into programObject") << "layers" << "programObject" << true;
        QTest::newRow("between others") << "layers" << "text" << false;
        QTest::newRow("same tab") << "programObject" << "programObject" << false;
    }

    void rightPanelTab()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, extend);
        window()->setRightPanelCurTabId(from);
        window()->setRightPanelCurTabId(to);
        QCOMPARE(window()->extendVPPanel(), extend);
    }

    void overlayLeavesTheWorkAreaAndToolStripFree()
    {
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        // The setting is a singleton that outlives this test, so its value is saved here and put
        // back at the end.
        const int status = setting->getRightAIGCWindowStatus();
        setting->setRightAIGCWindowStatus(2);
        const QRect view = window()->d->m_graphicsView->geometry();
        const int top = window()->d->m_viewMarginTop;
        const int left = window()->d->m_viewMarginLeft;
        // The work area ends a scaled 100 pixels before the view's right edge; at a width ratio of
        // 1.0 its last free column is view.right() - 100.
        const int right = view.right() - int(setting->getObjectWidthRatio() * 100);
        window()->showInkVaneMask(200);
        QWidget *mask = window()->d->m_maskObject;
        QVERIFY(mask && mask->isVisible());
        // A widget's mask is the part of it that exists, so a point outside the region is neither
        // painted nor blocks the mouse. With 200 passed in, x = 210 over the strip is open and x =
        // 190 is covered.
        const QRegion region = mask->mask();
        QVERIFY(!region.contains(QPoint(left + 5, top + 5)));        // the work area
        QVERIFY(!region.contains(QPoint(right, top + 5)));           // its last column
        QVERIFY(region.contains(QPoint(right + 1, top + 5)));        // right of it: dimmed
        QVERIFY(!region.contains(QPoint(210, top / 2)));             // the tool strip
        QVERIFY(region.contains(QPoint(190, top / 2)));              // left of the tool
        window()->showInkVaneMask(0);
        // A second show must reuse the widget and keep its region, even with another argument.
        QCOMPARE(window()->d->m_maskObject, mask);
        QCOMPARE(mask->mask(), region);
        window()->closeInkVaneMask();
        QVERIFY(!window()->d->m_maskObject);
        setting->setRightAIGCWindowStatus(status);
    }

    void floatingButtonShownAgainOnlyResendsItsData()
    {
        QSignalSpy data(window(), &CVDMainWindow::notifyParamData);
        window()->showFloatingButton(TestPage, QStringLiteral("a=1"), false, 1, 2, 30, 40);
        // Counted after the first show, so an equal count later shows that no second button was
        // created.
        const int children = window()->children().size();
        window()->showFloatingButton(TestPage, QStringLiteral("a=2"), false, 9, 9, 9, 9);
        QCOMPARE(window()->children().size(), children);
        QCOMPARE(data.size(), 2);
        // The page name is put in front of the caller's parameters, and the text is from the
        // second call.
        QCOMPARE(data.last().first().toString(), QStringLiteral("qmlName=TestPage.qml&a=2"));
        window()->closeFloatingButton(QString());
    }

    void toolBarsShowTogether()
    {
        const QStringList shown{QStringLiteral("./pad/toolbar/VdMeLeftToolBarDialog.qml"),
                                QStringLiteral("./pad/toolbar/VdMeTopToolBarPC.qml"),
                                QStringLiteral("./pad/aigc/VdAIGCWindowStatusSetting.qml"),
                                QStringLiteral("./pad/aigc/VdAIGCConductBtnPC.qml")};
        // The top AI bars follow the AI generation window's status.
        const QStringList hidden{QStringLiteral("./pad/aigc/VdAIGCTopRetentionFeatureToolBarPad.qml"),
                                 QStringLiteral("./pad/aigc/VdAIGCTopParamToolBarPad.qml")};
        for (const QString &name : shown + hidden) {
            if (!window()->checkQmlDialogExists(name))
                QVERIFY(window()->showDialog(name, QString(), false, 0, 0, 50, 30));
        }
        // Hidden first, so that the bars found visible later were made so by showToolBarDialogs;
        // the spy is set up after this so that it counts only that call.
        window()->hideToolBarDialogs();
        QSignalSpy shownSignal(window(), &CVDMainWindow::notifyToolBarWidgetShow);
        window()->showToolBarDialogs();
        QCOMPARE(shownSignal.size(), 1);
        for (const QString &name : shown)
            QVERIFY2(window()->getDialogVisible(name), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!window()->getDialogVisible(name), qPrintable(name));
    }

    void classroomEditionLeavesToolBarsInPlace()
    {
        const QString bar = QStringLiteral("./pad/aigc/VdAIGCBottomToolBarPC.qml");
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        // The container must already exist: closingEveryDialogSparesTheLongLivedOnes hosts this
        // page, and the tests in between leave it hosted.
        container(bar)->move(3, 4);
        if (setting->isOpenClassroomVersion()) {
            window()->adjustToolBarDialogPos();
            QCOMPARE(container(bar)->pos(), QPoint(3, 4));
        } else {
            window()->adjustToolBarDialogPos();
            // Each product is cut to an int by itself, so the expected value has to be built the
            // same way. At a ratio of 1.0, in a window 800 high and with a bar 10 high, the bar
            // goes to 355 across and 800 - 18 - 10 = 772 down.
            const float s = float(setting->getObjectWidthRatio());
            QCOMPARE(container(bar)->pos(),
                     QPoint(int(s * 355), window()->height() - int(s * 18) - container(bar)->height()));
        }
    }

    void folderChooserIsQtsDirectoryDialog()
    {
        QString caption;
        QFileDialog::Options options;
        // Starts at a value other than the expected one, so a lambda that did not run is noticed.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
        // showFolderTree blocks in the dialog's own loop, so the dialog is inspected from a timer
        // that fires there, and reject lets the call return.
        QTimer::singleShot(0, window(), [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            options = dialog->options();
            mode = dialog->fileMode();
            dialog->reject();
        });
        window()->showFolderTree(0, 0, 10, 10, QStringLiteral("edit"));
        QCOMPARE(caption, QStringLiteral("Browse"));
        QVERIFY(options.testFlag(QFileDialog::DontUseNativeDialog));
        QVERIFY(options.testFlag(QFileDialog::ShowDirsOnly));
        QCOMPARE(mode, QFileDialog::Directory);
    }

    void richTooltip()
    {
        // A tooltip window is raised as it shows; the offscreen platform cannot raise.
        const InkvaneTest::AllowMessages raising(QRegularExpression(QStringLiteral("^This plugin does not support raise\\(\\)$")));
        window()->showTooltip(QPoint(10, 20), QStringLiteral("first"), QStringLiteral("note"), QStringLiteral("img"));
        CVDTooltip *tip = window()->d->m_tooltip;
        QVERIFY(tip && tip->isVisible());
        QVERIFY(tip->imageLabel()->isVisible());
        const QSize withPicture = tip->size();
        // The same tip object is reused, so the note and picture of the first call have to be
        // cleared and their labels hidden.
        window()->showTooltip(QPoint(10, 20), QStringLiteral("second"));
        QCOMPARE(tip->mainLabel()->text(), QStringLiteral("second"));
        QVERIFY(tip->additionalLabel()->text().isEmpty());
        QVERIFY(tip->imageLabel()->text().isEmpty());
        // Without a picture the tip is just its text.
        QVERIFY(!tip->imageLabel()->isVisible() && !tip->additionalLabel()->isVisible());
        QVERIFY(tip->height() < withPicture.height() / 2);
        QVERIFY(tip->width() < withPicture.width());
        QEvent deactivate(QEvent::WindowDeactivate);
        // Sent by hand, so the test does not depend on the platform changing the active window.
        QApplication::sendEvent(tip, &deactivate);
        QVERIFY(!tip->isVisible());
        // It deletes itself on close; the next show makes another.
        tip->close();
        // Deletion is deferred to the event loop, so the pointer is cleared a little after
        // close().
        QTRY_VERIFY(!window()->d->m_tooltip);
        window()->showTooltip(QPoint(1, 1), QStringLiteral("again"));
        QVERIFY(window()->d->m_tooltip);
        window()->hideTooltip();
    }

    void plainTooltipHidesOnEmptyText()
    {
        ToolTip tip;
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        tip.showToolTip(QStringLiteral("shown"));
        QVERIFY(QToolTip::isVisible());
        tip.showToolTip();
        // QToolTip hides its label after a short delay, hence the retry.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void tooltipDragStrip_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<bool>("drags");
        // The rows probe around the strip at a scale of 1.0: presses at 559, 57 and 100, 20 start
        // a drag, while 560, 10 and 100, 70 do not.
        QTest::newRow("inside the strip") << QPoint(559, 57) << true;
        QTest::newRow("above it") << QPoint(560, 10) << false;
        QTest::newRow("below it") << QPoint(100, 70) << false;
        QTest::newRow("top strip") << QPoint(100, 20) << true;
    }

    void tooltipDragStrip()
    {
        QFETCH(QPoint, press);
        QFETCH(bool, drags);
        CVDTooltip tip(1.0);
        tip.resize(700, 300);
        QMouseEvent event(QEvent::MouseButtonPress, press, tip.mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // Delivered straight to the tip, which has not been shown; the press alone decides, with
        // no move needed.
        QApplication::sendEvent(&tip, &event);
        QCOMPARE(tip.isDragging(), drags);
    }
};

QTEST_MAIN(TestDialogHost)
#include "tst_dialoghost.moc"
