// Pens and colours in the running application: the page colour set from Properties, a
// pen stroke, the eyedropper reading it into the colour box, and the paint bucket filling
// half of a two-colour picture, undone from the top bar.
#include "E2EDriver.h"

#include "CLayerController.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QQuickItem>
#include <QWindow>
#include <QtTest>

namespace {

const QColor LightBlue(173, 216, 230);
const QColor PenColour(200, 40, 120);
const QColor Left(30, 60, 200);
const QColor Right(240, 240, 240);
const QColor BucketColour(255, 0, 0);

QPoint toWindow(QPointF scenePos)
{
    CVDMainWindow *window = E2E::window();
    CVDGraphicsView *view = window->getCurrentCanvasView();
    return view->viewport()->mapTo(window, view->mapFromScene(scenePos));
}

// Types a value into a text field: focus, select all, type, Return.
void typeInto(const QString &objectName, const QString &text)
{
    QVERIFY(E2E::click(objectName));
    E2E::key(Qt::Key_A, Qt::ControlModifier);
    E2E::typeText(text);
    E2E::key(Qt::Key_Return);
}

} // namespace

class TestPensE2E : public QObject
{
    Q_OBJECT

    CVDRootObject *m_picture = nullptr;

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void initTestCase()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        QVERIFY(window->GetCurrentPage());
    }

    void pageColourFromProperties()
    {
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        // With nothing selected, the document's properties carry the page colour.
        QVERIFY(E2E::waitForItem(QStringLiteral("docPageColour")));
        QVERIFY(E2E::click(QStringLiteral("docPageColour")));
        QVERIFY(E2E::waitForItem(QStringLiteral("colorSelectorHex")));
        E2E::shot(QStringLiteral("01-colour-selector"));
        typeInto(QStringLiteral("colorSelectorHex"), QStringLiteral("add8e6"));
        QVERIFY(E2E::click(QStringLiteral("colorSelectorConfirm")));
        const QRectF page = E2E::window()->GetCurrentPage()->getPageRect();
        QVERIFY(E2E::waitForPixel(QStringLiteral("01-light-blue-page"), toWindow(page.center()), LightBlue));
    }

    void penDrawsAStrokeOnANewLayer()
    {
        CVDMainWindow *window = E2E::window();
        QVERIFY(E2E::click(QStringLiteral("toolPen")));
        QTRY_COMPARE(window->framework()->getCurrentTool(), 100);
        QVERIFY(E2E::waitForItem(QStringLiteral("penWidth")));
        E2E::shot(QStringLiteral("02-pen-bar"));
        // The pen's width and colour as the pen bar would hand them over.
        window->setPenParameter({{QStringLiteral("pen_width"), 12}, {QStringLiteral("pen_color"), PenColour.name()}});
        const int rows = window->layerController()->getCount();
        const QRectF page = window->GetCurrentPage()->getPageRect();
        const QPointF from = page.center() + QPointF(-150, 100);
        E2E::drag(toWindow(from), toWindow(from + QPointF(300, 0)));
        QTRY_COMPARE(window->layerController()->getCount(), rows + 1);
        QVERIFY(E2E::waitForPixel(QStringLiteral("02-pen-stroke"), toWindow(from + QPointF(150, 0)), PenColour));
    }

    void eyedropperReadsTheStroke()
    {
        CVDMainWindow *window = E2E::window();
        const QRectF page = window->GetCurrentPage()->getPageRect();
        window->showDialog(QStringLiteral("pad/colorselector/VdMeColorSelectorDialog.qml"),
                           QStringLiteral("optype=color&opkey=pencolor&opColor=%23ff000000"), false, 96, 117, 300,
                           640, true);
        QVERIFY(E2E::waitForItem(QStringLiteral("colorSelectorEyedropper")));
        QVERIFY(E2E::click(QStringLiteral("colorSelectorEyedropper")));
        QVERIFY(E2E::waitForItem(QStringLiteral("eyedropperArea")));
        E2E::clickAt(toWindow(page.center() + QPointF(0, 100)));
        QQuickItem *hex = E2E::waitForItem(QStringLiteral("colorSelectorHex"));
        QTRY_COMPARE(hex->property("text").toString(), PenColour.name().mid(1));
        E2E::shot(QStringLiteral("03-eyedropper-hex"));
        QVERIFY(E2E::click(QStringLiteral("colorSelectorCancel")));
    }

    void bucketFillsHalfAPictureAndUndoRestores()
    {
        CVDMainWindow *window = E2E::window();
        IVdPage *page = window->GetCurrentPage();
        QImage picture(400, 200, QImage::Format_ARGB32);
        picture.fill(Right);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                picture.setPixelColor(x, y, Left);
        m_picture = window->framework()->createObjectFromImage(3, picture, 0, true, page);
        QVERIFY(m_picture);
        QVERIFY(page->addObject(m_picture, QPointF(100, 100), false, false));
        window->updateObjectList(true, true);
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
        QVERIFY(E2E::waitForItem(QStringLiteral("objListItem_0")));
        QVERIFY(E2E::click(QStringLiteral("objListItem_0")));
        QTRY_VERIFY(!page->getSelectedObjects().isEmpty());
        QVERIFY(E2E::click(QStringLiteral("toolBucket")));
        QTRY_VERIFY(window->isPaintBucketActive());
        QVERIFY(E2E::waitForItem(QStringLiteral("bucketTolerance")));
        window->setUserOperRecord({{QStringLiteral("bucketparam"), QVariantMap{{QStringLiteral("color"), BucketColour.name()}}}});
        window->doUpdateSingleAlpha(255);
        const QPointF leftHalf(200, 200);
        E2E::clickAt(toWindow(leftHalf));
        QVERIFY(E2E::waitForPixel(QStringLiteral("04-bucket-left-half"), toWindow(leftHalf), BucketColour));
        QCOMPARE(E2E::pixelAt(E2E::grabScreen(), toWindow(QPointF(400, 200))), Right);
        QVERIFY(E2E::click(QStringLiteral("topUndo")));
        QVERIFY(E2E::waitForPixel(QStringLiteral("05-undone"), toWindow(leftHalf), Left));
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestPensE2E; });
}

#include "tst_pens_e2e.moc"
