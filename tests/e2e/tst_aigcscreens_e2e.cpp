// The AI painting on a second display, in the running application under an X server with
// two screens: the settings' multi-screen switch opens the display list, a click picks
// display 2, "Projection" shows the default picture there full-size, and the next picture
// generated against the fake service replaces it; the switch ends the projection.
#include "AigcE2E.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CAITaskScheduler.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CPeScreenManage.h"
#include "CShareAIPaintDlg.h"
#include "CVDAppInstance.h"
#include "CVDMainWindow.h"
#include "FakeCloudService.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QtTest>

namespace {

constexpr int ScreensWait = 15000;
constexpr int ColourTolerance = 12;
const QString ScreensPcRoute = QStringLiteral("/api/v3/tool/aigc/sd/imggetimgpc");

CPadController *pad() { return CVDAppInstance::GetInstance()->getPadController(); }
using namespace AigcE2E;
int screensHistoryCount() { return scheduler()->getSuccessTaskHistoryList()->length(); }

// What the second display shows, at the centre of the shared picture (the callers wait for
// the frameless window to paint).
QColor secondDisplayCentre(const QString &shotName)
{
    QScreen *second = QGuiApplication::screens().value(1);
    if (!second)
        return QColor();
    const QImage picture = second->grabWindow(0).toImage();
    const QString folder = qEnvironmentVariable("INKVANE_E2E_ARTIFACTS");
    if (!folder.isEmpty())
        picture.save(folder + QLatin1Char('/') + shotName + QStringLiteral(".png"));
    return picture.pixelColor(picture.rect().center());
}

QColor pictureCentre(const QImage &image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.rect().center());
}

bool near(const QColor &a, const QColor &b)
{
    return a.isValid() && b.isValid() && qAbs(a.red() - b.red()) <= ColourTolerance
           && qAbs(a.green() - b.green()) <= ColourTolerance && qAbs(a.blue() - b.blue()) <= ColourTolerance;
}

} // namespace

class TestAigcScreens : public QObject
{
    Q_OBJECT

    FakeCloudService m_fake;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fake.start(CloudPort), "the shipped cloud address 127.0.0.1:8610 is taken");
        QCOMPARE(QGuiApplication::screens().size(), 2);
        newCanvasWithPicture();
        openBar();
        chooseMode(QStringLiteral("aigcModeManual"));
        QTRY_VERIFY(scheduler()->isInManualMode() && scheduler()->isActive());
    }

    void cleanupTestCase() { pad()->closeSharePaintingDialog(-1); }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void theSwitchShowsTheDisplayList()
    {
        QVERIFY(E2E::real::click(QStringLiteral("aigcSettings")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcMultiScreen")));
        E2E::shot(QStringLiteral("01-settings-with-switch"));
        QVERIFY(E2E::real::click(QStringLiteral("aigcMultiScreen")));
        // The modal settings make way for the list.
        QVERIFY(E2E::waitForItem(QStringLiteral("screenListDialog")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("aigcSettingDialog")));
        CObjectListModel *rows = CVDAppInstance::GetInstance()->getScreenManage()->getScreenListModel();
        QCOMPARE(rows->length(), CPeScreenManage::ShownRows);
        for (int i = 0; i < CPeScreenManage::ShownRows; ++i)
            QVERIFY(E2E::waitForItem(QStringLiteral("screenRow%1").arg(i)));
        QCOMPARE(rows->get(1, QStringLiteral("screen_width")).toString(), QStringLiteral("1280"));
        QVERIFY(rows->get(2, QStringLiteral("is_reserve")).toBool());
        QVERIFY(!pad()->multiScreenMode());
    }

    void aClickMarksRowOne()
    {
        // The display in use cannot be picked.
        QVERIFY(E2E::real::click(QStringLiteral("screenRow0")));
        QCOMPARE(CVDAppInstance::GetInstance()->getScreenManage()->selectedScreen(), -1);
        QVERIFY(!E2E::item(QStringLiteral("screenListProject"))->isEnabled());
        QVERIFY(E2E::real::click(QStringLiteral("screenRow1")));
        QTRY_COMPARE(CVDAppInstance::GetInstance()->getScreenManage()->selectedScreen(), 1);
        QTRY_VERIFY(E2E::item(QStringLiteral("screenListProject"))->isEnabled());
        E2E::shot(QStringLiteral("02-row-1-marked"));
    }

    void projectionShowsTheDefaultPicture()
    {
        QVERIFY(E2E::real::click(QStringLiteral("screenListProject")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("screenListDialog")));
        QTRY_VERIFY(pad()->multiScreenMode());
        CShareAIPaintDlg *share = pad()->sharePaintingDialog();
        QVERIFY(share);
        QTRY_VERIFY(share->isVisible());
        // Xvfb's heads overlap at the origin, so the geometry names the display, not the
        // window's screen.
        QCOMPARE(share->geometry(), QGuiApplication::screens().at(1)->geometry());
        QVERIFY(share->shareImagePath().isEmpty()); // nothing generated yet: the default picture
        QTRY_VERIFY_WITH_TIMEOUT(near(secondDisplayCentre(QStringLiteral("03-second-display-default")),
                                      pictureCentre(share->currentImage())),
                                 ScreensWait);
        E2E::shot(QStringLiteral("04-first-display"));
    }

    void theNextPictureReplacesIt()
    {
        CShareAIPaintDlg *share = pad()->sharePaintingDialog();
        QVERIFY(share);
        const QColor before = pictureCentre(share->currentImage());
        const int history = screensHistoryCount();
        QVERIFY(E2E::real::click(QStringLiteral("aigcPrompt")));
        E2E::real::type(QStringLiteral("a lighthouse"));
        QVERIFY(E2E::real::click(QStringLiteral("aigcGenerate")));
        QVERIFY(m_fake.waitForRequests(ScreensPcRoute, 1, ScreensWait));
        QTRY_COMPARE_WITH_TIMEOUT(screensHistoryCount(), history + 1, ScreensWait);
        QTRY_VERIFY_WITH_TIMEOUT(!share->shareImagePath().isEmpty(), ScreensWait);
        QVERIFY(!share->currentImage().isNull());
        QVERIFY(!near(pictureCentre(share->currentImage()), before));
        QTRY_VERIFY_WITH_TIMEOUT(near(secondDisplayCentre(QStringLiteral("05-second-display-generated")),
                                      pictureCentre(share->currentImage())),
                                 ScreensWait);
    }

    void theSwitchEndsTheProjection()
    {
        QVERIFY(E2E::real::click(QStringLiteral("aigcSettings")));
        QQuickItem *multiScreen = E2E::waitForItem(QStringLiteral("aigcMultiScreen"));
        QVERIFY(multiScreen);
        QVERIFY(multiScreen->property("checked").toBool());
        // The projection covers the middle of the first display too (Xvfb puts both screens
        // at the origin): the click goes to the window, not through the X server.
        QVERIFY(E2E::click(QStringLiteral("aigcMultiScreen")));
        QTRY_VERIFY(!pad()->multiScreenMode());
        QVERIFY(!pad()->sharePaintingDialog());
        QTRY_VERIFY(!multiScreen->property("checked").toBool());
        E2E::shot(QStringLiteral("06-projection-ended"));
        QVERIFY(E2E::click(QStringLiteral("aigcSettingCancel")));
    }
};

INKVANE_E2E_CLASS(aigcscreens_e2e, TestAigcScreens)
#include "tst_aigcscreens_e2e.moc"
