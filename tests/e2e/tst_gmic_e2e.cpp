// The G'MIC dialogs and the stylize effect in the running application, offline: a picture
// named on the command line, "Add noise" previewing on the canvas and applied as one undo
// step, the radial blur's centre dragged on the canvas, a preset style applied in one step
// and the custom stylize dialog previewing a picture of the user's own.
#include "E2EDriver.h"

#include "CUndoRedo.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "IVdPage.h"
#include "PlatformPaths.h"
#include "../support/lib/PrivateInstallation.h"

#include <QFileInfo>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The generated file has this size, and the first test compares the opened object's image size
// with it to know that the object is the picture from the command line.
const QSize PictureSize(400, 300);

// Soft colour fields with a few hard edges: every filter shows on it.
QImage generatedPicture()
{
    QImage picture(PictureSize, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Integer division makes squares 50 pixels wide: (60, 10) gives 1 + 0, odd, so green
            // is 90; (60, 60) gives 1 + 1, even, so green is 170.
            const bool band = (x / 50 + y / 50) % 2 == 0;
            // Multiplying before dividing keeps the ramps smooth in whole numbers. Red runs from
            // 60 to 209 and blue from 200 down to 81, so each channel stays within 0 to 255.
            picture.setPixel(x, y, qRgb(60 + x * 150 / PictureSize.width(), band ? 170 : 90,
                                        200 - y * 120 / PictureSize.height()));
        }
    return picture;
}

// Set in main before the tests run and read by the custom style test. The file lies in main's
// temporary folder, so the path holds for the whole run.
QString g_stylePicture;

} // namespace

// The functions run in the order they are declared and share one picture. The first one finds and
// selects it; the later ones undo or cancel what they did, so each starts from the same pixels.
class TestGmic : public QObject
{
    Q_OBJECT

    CVDRootObject *m_picture = nullptr;

    // The stored image, not what the canvas shows. A preview must leave it unchanged, so comparing
    // it before and after tells a preview from an applied effect.
    QImage pixels() const { return m_picture->getImageByName(QStringLiteral("original")); }
    // A point of the picture on the window, by fractions of its size.
    QPoint onPicture(double fx, double fy) const
    {
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        const QSizeF size = m_picture->getSize();
        const QPointF scene = m_picture->getPos() + QPointF(size.width() * fx, size.height() * fy);
        // mapFromScene answers in viewport coordinates, so the step to the window starts at the
        // viewport and not at the view, whose frame would shift the point.
        return view->viewport()->mapTo(E2E::window(), view->mapFromScene(scene));
    }
    // The picture as the canvas shows it.
    QImage canvasPicture() const
    {
        const QRect rect(onPicture(0, 0), onPicture(1, 1));
        // The inset of two pixels keeps the picture's border, where the mapping rounds to whole
        // pixels, out of the comparison.
        return E2E::grabScreen().copy(rect.adjusted(2, 2, -2, -2));
    }
    // Scrolls the effect panel so that the item is in view.
    void reveal(const QString &name)
    {
        QQuickItem *target = E2E::waitForItem(name);
        QQuickItem *panel = E2E::item(QStringLiteral("objectEffectPanel"));
        QVERIFY(target && panel);
        QQuickItem *content = panel->property("contentItem").value<QQuickItem *>();
        const double y = target->mapToItem(content, QPointF(0, 0)).y();
        // The furthest the panel can scroll; zero when the content is shorter than the panel, so
        // that qBound gets a valid range.
        const double limit = qMax(0.0, content->height() - panel->height());
        // Leaves 20 pixels above the item where the range allows it. With the item at 500, content
        // 900 high and a panel of 600, the limit is 300, so the item ends up 200 below the panel's
        // top.
        panel->setProperty("contentY", qBound(0.0, y - 20, limit));
        QTRY_VERIFY(E2E::windowRect(target).bottom() < E2E::windowRect(panel).bottom());
    }
    void dragSlider(const QString &name, double to)
    {
        QQuickItem *slider = E2E::waitForItem(name);
        QVERIFY(slider);
        const QRect rect = E2E::windowRect(slider);
        // The drag starts at the slider's middle and keeps its height. For 0.6 on a slider 200
        // pixels wide it ends 120 pixels from the left edge.
        E2E::drag(rect.center(), QPoint(rect.left() + int(rect.width() * to), rect.center().y()));
    }

private slots:
    void cleanup()
    {
        // QtTest calls this after each test function, so a QML warning is a failure even where the
        // function's own checks passed.
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void thePictureOpensWithItsEffectPanel()
    {
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page);
        QTRY_VERIFY(!page->getObjects().isEmpty());
        // Kept for the later functions, which check it first and stop at once if this one did not
        // get this far.
        m_picture = page->getObjects().first();
        QCOMPARE(m_picture->getImageSize(), PictureSize);
        page->setSelection({m_picture});
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QVERIFY(E2E::waitForItem(QStringLiteral("objectEffectPanel")));
        // The add noise test clicks this entry without scrolling to it again, so it relies on the
        // position left here.
        reveal(QStringLiteral("effectGmic_addNoise"));
        E2E::shot(QStringLiteral("01-effect-panel"));
    }

    void addNoisePreviewsThenAppliesAsOneStep()
    {
        QVERIFY(m_picture);
        const QImage original = pixels();
        // Grabbed before the dialog opens, as the reference that the preview has to differ from.
        const QImage shownBefore = canvasPicture();
        const int steps = CUndoRedo::GetInstance()->index();
        QVERIFY(E2E::click(QStringLiteral("effectGmic_addNoise")));
        QVERIFY(E2E::waitForItem(QStringLiteral("addNoisePage")));
        dragSlider(QStringLiteral("addNoise_amountSlider"), 0.6);
        // The throttle lets the preview through about a second after the slider rests.
        QTRY_VERIFY_WITH_TIMEOUT(canvasPicture() != shownBefore, 10000);
        // The canvas has changed by now, but the stored pixels must not before OK.
        QCOMPARE(pixels(), original);
        E2E::shot(QStringLiteral("02-add-noise-preview"));

        QVERIFY(E2E::click(QStringLiteral("addNoiseOk")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("addNoisePage")));
        // The effect may arrive after the dialog has gone, so the pixels are polled, and the undo
        // index is read only once they have changed.
        QTRY_VERIFY_WITH_TIMEOUT(pixels() != original, 10000);
        QCOMPARE(CUndoRedo::GetInstance()->index(), steps + 1);
        E2E::shot(QStringLiteral("03-add-noise-applied"));

        // Also gives the next test the untouched picture.
        E2E::window()->undo();
        QTRY_VERIFY(pixels() == original);
    }

    void radialBlurCentreIsDraggedOnTheCanvas()
    {
        QVERIFY(m_picture);
        reveal(QStringLiteral("effectGmic_radialBlur"));
        QVERIFY(E2E::click(QStringLiteral("effectGmic_radialBlur")));
        QQuickItem *points = E2E::waitForItem(QStringLiteral("radialBlurPoints"));
        QVERIFY(points);
        // Waits for the starting centre, so that the drag below takes hold of a handle that is
        // already in the middle.
        QTRY_VERIFY(points->property("text").toString().contains(QLatin1String("50 %, 50 %")));
        E2E::shot(QStringLiteral("04-radial-blur-guide"));
        // The centre handle sits at the middle of the picture.
        E2E::drag(onPicture(0.5, 0.5), onPicture(0.25, 0.4));
        QQuickItem *dialog = E2E::item(QStringLiteral("radialBlurPage"));
        // Reads the dialog's values anew at each try. They are percentages: letting go at 0.25 and
        // 0.4 of the picture should give 25 and 40.
        const auto centre = [dialog] {
            const QVariantMap values = dialog->property("values").toMap();
            return QPointF(values.value(QStringLiteral("cx")).toDouble(), values.value(QStringLiteral("cy")).toDouble());
        };
        // Within a screen pixel of where the handle was let go.
        QTRY_VERIFY2(qAbs(centre().x() - 25) < 1 && qAbs(centre().y() - 40) < 1,
                     qPrintable(points->property("text").toString()));
        E2E::shot(QStringLiteral("05-radial-blur-dragged"));
        // Taken after the drag and before Cancel, so the last check covers what Cancel does to the
        // stored pixels.
        const QImage original = pixels();
        QVERIFY(E2E::click(QStringLiteral("radialBlurCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("radialBlurPage")));
        QCOMPARE(pixels(), original);
    }

    void aPresetStyleAppliesInOneStep()
    {
        QVERIFY(m_picture);
        const QImage original = pixels();
        const int steps = CUndoRedo::GetInstance()->index();
        reveal(QStringLiteral("effectStyle_e-c-4"));
        QVERIFY(E2E::click(QStringLiteral("effectStyle_e-c-4")));
        // A preset has no dialog to confirm: the click itself must change the stored pixels.
        QTRY_VERIFY_WITH_TIMEOUT(pixels() != original, 10000);
        QCOMPARE(CUndoRedo::GetInstance()->index(), steps + 1);
        E2E::shot(QStringLiteral("06-mosaic-style"));
        E2E::window()->undo();
        QTRY_VERIFY(pixels() == original);
    }

    void theCustomStyleDialogPreviewsAPicture()
    {
        QVERIFY(m_picture);
        const QImage original = pixels();
        const QImage shownBefore = canvasPicture();
        reveal(QStringLiteral("effectStyle_e-c-9"));
        QVERIFY(E2E::click(QStringLiteral("effectStyle_e-c-9")));
        QVERIFY(E2E::waitForItem(QStringLiteral("customStylizePage")));
        QQuickItem *styles = E2E::waitForItem(QStringLiteral("customStylizeStyles"));
        QVERIFY(styles);
        // The index 9 set below is the last of these ten entries; another count would make it mean
        // a different one.
        QCOMPARE(styles->property("count").toInt(), 10);
        // The picture picker hands the chosen file back through the window.
        styles->setProperty("currentIndex", 9);
        // Called directly in place of the picker, so no file dialog has to be answered.
        E2E::window()->notifyPickedCustomStylizePicture(g_stylePicture, QStringLiteral("picStylize"));
        QTRY_COMPARE(E2E::item(QStringLiteral("customStylizePath"))->property("text").toString(), g_stylePicture);
        QTRY_VERIFY_WITH_TIMEOUT(canvasPicture() != shownBefore, 10000);
        QQuickItem *picture = E2E::item(QStringLiteral("customStylizePicture"));
        QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(pixels(), original);
        E2E::shot(QStringLiteral("07-custom-style-preview"));
        QVERIFY(E2E::click(QStringLiteral("customStylizeCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("customStylizePage")));
        // The dialog's going does not prove that the preview has ended, so that is awaited before
        // the pixels are compared.
        QTRY_VERIFY(!m_picture->isPreview());
        QCOMPARE(pixels(), original);
        E2E::shot(QStringLiteral("08-custom-style-cancelled"));
    }
};

int main(int argc, char **argv)
{
    // Holds the pictures and the private installation. It is declared first in main and removed on
    // return, after the run has ended.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString start = folder.filePath(QStringLiteral("start.png"));
    g_stylePicture = folder.filePath(QStringLiteral("style.png"));
    QImage style(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < style.height(); ++y)
        for (int x = 0; x < style.width(); ++x)
            style.setPixel(x, y, qRgb(220, 60 + x * 2, 40 + y));
    if (!generatedPicture().save(start, "png") || !style.save(g_stylePicture, "png"))
        return 1;

    // The installation beside the binary, with "OnlineMode" off in its settings.
    const QString app = folder.filePath(QStringLiteral("app"));
    // No application object yet to ask for the binary's folder.
    const QString real = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    if (!PrivateInstallation::make(real, app) || !PrivateInstallation::setOnlineMode(app, false))
        return 1;
    // Has to come before the run, so that the application starts with the private folder and its
    // offline setting.
    PlatformPaths::setApplicationDirForTesting(app);
    return E2E::run(argc, argv, [] { return new TestGmic; }, {start});
}

#include "tst_gmic_e2e.moc"
