// The display list, the projection of the AI painting onto another display and its share
// dialog, with an installed list of displays.
#include "MainWindowFixture.h"

#include "BoxCloser.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CPeScreenManage.h"
#include "CShareAIPaintDlg.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QVector<CPeScreenManage::Screen> displays(int count)
{
    QVector<CPeScreenManage::Screen> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("DP-%1").arg(i), QRect(1920 * i, 0, 1920, 1080)});
    return list;
}

// The displays the tests see; changed in place to plug and unplug.
int &attached()
{
    static int count = 1;
    return count;
}

// Shows the share dialog on display 1; the offscreen platform cannot raise a window.
void showOnSecondDisplay(CPadController &pad, bool withName)
{
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    pad.showSharePaintingDialog(1, withName);
}

} // namespace

class TestProjection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareApplicationFolders();
        CVDAppSetting::GetInstance()->setCommonSkinPath(
            QUrl::fromLocalFile(TestHelpers::runtimeDir() + QStringLiteral("/skin/common/")).toString());
        CPeScreenManage::setScreensForTesting([] { return displays(attached()); });
    }
    void cleanupTestCase() { CPeScreenManage::setScreensForTesting({}); }
    void init() { attached() = 1; }

    void rows_data()
    {
        QTest::addColumn<int>("screens");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("reserve");
        QTest::newRow("one") << 1 << 0 << 0;
        QTest::newRow("two") << 2 << 4 << 2;
        QTest::newRow("four") << 4 << 4 << 0;
        QTest::newRow("six") << 6 << 6 << 0;
    }
    void rows()
    {
        QFETCH(int, screens);
        QFETCH(int, rows);
        QFETCH(int, reserve);
        attached() = screens;
        CPeScreenManage manage;
        manage.checkAvailableScreens();
        CObjectListModel *model = manage.getScreenListModel();
        QCOMPARE(model->length(), rows);
        QCOMPARE(manage.selectedScreen(), -1);
        int reserveRows = 0;
        for (int i = 0; i < model->length(); ++i) {
            QCOMPARE(model->get(i, QStringLiteral("screen_no")).toInt(), i);
            if (model->get(i, QStringLiteral("is_reserve")).toBool()) {
                ++reserveRows;
                QVERIFY(!model->get(i).contains(QStringLiteral("screen_name")));
            } else {
                QCOMPARE(model->get(i, QStringLiteral("screen_width")), QVariant(QStringLiteral("1920")));
                QCOMPARE(model->get(i, QStringLiteral("screen_height")), QVariant(QStringLiteral("1080")));
                QCOMPARE(model->get(i, QStringLiteral("is_selected")), QVariant(false));
            }
        }
        QCOMPARE(reserveRows, reserve);
    }

    void selection()
    {
        attached() = 3;
        CPeScreenManage manage;
        manage.checkAvailableScreens();
        CObjectListModel *model = manage.getScreenListModel();
        auto selected = [model] {
            QString marks;
            for (int i = 0; i < model->length(); ++i)
                marks += model->get(i, QStringLiteral("is_selected")).toBool() ? QLatin1Char('x') : QLatin1Char('.');
            return marks;
        };
        manage.setScreenSelected(0, true); // the display in use
        manage.setScreenSelected(3, true); // a reserve row
        manage.setScreenSelected(-1, true);
        QCOMPARE(selected(), QStringLiteral("...."));
        manage.setScreenSelected(1, true);
        manage.setScreenSelected(2, true);
        QCOMPARE(selected(), QStringLiteral("..x."));
        QCOMPARE(manage.selectedScreen(), 2);
        manage.setScreenSelected(1, false);
        QCOMPARE(selected(), QStringLiteral("..x."));
        manage.setScreenSelected(2, false);
        QCOMPARE(selected(), QStringLiteral("...."));
        QCOMPARE(manage.selectedScreen(), -1);
        // A refresh drops the selection.
        manage.setScreenSelected(1, true);
        manage.checkAvailableScreens();
        QCOMPARE(selected(), QStringLiteral("...."));
    }

    void shareDialogFollowsTheSharedPictures()
    {
        QTemporaryDir folder;
        const QString wide = folder.filePath(QStringLiteral("wide.png"));
        QImage(400, 100, QImage::Format_RGB32).save(wide);
        CPadController pad;
        QSignalSpy mode(&pad, &CPadController::multiScreenModeChanged);

        pad.showSharePaintingDialog(1, false); // one display: nothing
        QVERIFY(!pad.sharePaintingDialog());
        QVERIFY(!pad.multiScreenMode());

        attached() = 2;
        pad.showSharePaintingDialog(5, false); // no such display
        QVERIFY(!pad.sharePaintingDialog());
        showOnSecondDisplay(pad, false);
        CShareAIPaintDlg *dialog = pad.sharePaintingDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->geometry(), QRect(1920, 0, 1920, 1080));
        QVERIFY(pad.multiScreenMode());
        QCOMPARE(mode.size(), 1);
        pad.showSharePaintingDialog(1, true); // already open: unchanged
        QCOMPARE(pad.sharePaintingDialog(), dialog);
        QVERIFY(!dialog->showUserName());

        pad.shareAIPainting(wide);
        QCOMPARE(dialog->shareImagePath(), wide);
        QCOMPARE(dialog->currentImage().size(), QSize(1920, 480));
        dialog->resize(960, 1080); // the last picture is scaled again, not re-read
        QCOMPARE(dialog->currentImage().size(), QSize(960, 240));
        pad.shareAIPainting(folder.filePath(QStringLiteral("missing.png")));
        QVERIFY(dialog->currentImage().isNull());
        pad.shareAIPainting(QString()); // the skin's default picture
        QVERIFY(dialog->shareImagePath().endsWith(QStringLiteral("image_ai_painting_default.png")));
        QVERIFY(!dialog->currentImage().isNull());

        // A display plugged in ends the mode and keeps the dialog; one unplugged closes it.
        attached() = 3;
        dialog->onScreensChanged();
        QVERIFY(!pad.multiScreenMode());
        QVERIFY(dialog->isVisible());
        pad.setMultiScreenMode(true);
        attached() = 2;
        dialog->onScreensChanged();
        QVERIFY(!pad.multiScreenMode());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(pad.sharePaintingDialog(), dialog); // held until closed
        pad.closeSharePaintingDialog(-1);
        QVERIFY(!pad.sharePaintingDialog());
    }

    void longUserNameIsElided()
    {
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        const QString name = QString(80, QLatin1Char('W'));
        setting->setUserName(name);
        attached() = 2;
        CPadController pad;
        showOnSecondDisplay(pad, true);
        QLabel *label = pad.sharePaintingDialog()->userNameLabel();
        QVERIFY(label->isVisible());
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QCOMPARE(label->toolTip(), name);
        pad.closeSharePaintingDialog(-1);
        setting->setUserName(QString());
    }

    void projectionAsksForASecondDisplay()
    {
        WindowSession session(true);
        CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
        QVERIFY(pad);
        {
            BoxCloser closer;
            pad->checkAvailableProjectionScreens();
            QCOMPARE(closer.shown, 1);
            QVERIFY2(closer.texts().contains(QStringLiteral("No available display was detected")),
                     qPrintable(closer.texts()));
        }
        QVERIFY(!pad->multiScreenMode());
        attached() = 2;
        pad->checkAvailableProjectionScreens();
        QVERIFY(session.window->checkQmlDialogExists(QStringLiteral("VdScreenlistDialog.qml")));
        session.window->closeDialog(QStringLiteral("VdScreenlistDialog.qml"));
    }
};

QTEST_MAIN(TestProjection)
#include "tst_projection.moc"
