// Selections, masks, clipping masks and the crop frame in the running application, on an
// 800 × 400 picture, red left and blue right, opened from the command line.
#include "BoxAnswerer.h"
#include "BoxCloser.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CBaseObject.h"
#include "CObjectListModel.h"
#include "CUndoRedo.h"
#include "CImageObject.h"
#include "CVDGraphicsView.h"
#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "CVDMsgBox.h"
#include "CVDMsgBoxQueue.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QSize PictureSize(800, 400);
const QColor Red(220, 30, 30);
const QColor Blue(30, 40, 210);
const QColor Green(30, 170, 40);
constexpr int HalfPixels = 400 * 400;
// A toast stays two seconds on the screen; the screen's pictures that time it may come a
// little late at either end.
constexpr int MinimumToastMs = CVDMsgBoxQueue::ToastMs - 250;
// Where the toast's plain panel is probed: this far above its bottom edge, in the middle.
constexpr int ToastProbeInset = 12;

QString g_picture;

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

// What the canvas shows at a page point.
QColor shown(QPointF pagePos)
{
    return E2E::pixelAt(E2E::grabScreen(), E2E::toWindow(pagePos));
}

CVDRootObject *picture()
{
    IVdPage *page = E2E::window()->GetCurrentPage();
    return page && !page->getObjects().isEmpty() ? page->getObjects().first() : nullptr;
}

void selectPicture()
{
    if (CVDRootObject *obj = picture())
        obj->doSelected(true, true);
}

// The page's region in page pixels: the bounds of its mask; empty when it has none.
QRect regionRect()
{
    IVdPage *page = E2E::window()->GetCurrentPage();
    CVDRootObject *selection = page ? page->getSelectionObject() : nullptr;
    QImage mask;
    QRect rect;
    if (!selection || !selection->hasSelectionRegion() || !selection->getObjectSelectionBouding(mask, rect))
        return QRect();
    return rect;
}

// The share of points along the lines (page units) where the screen shows a dark dash of
// marching ants: the picture's halves and a blank page have none.
double antsOn(const QImage &screen, const QVector<QLineF> &lines)
{
    constexpr int Samples = 40;
    constexpr int Dark = 70;
    int ants = 0;
    int points = 0;
    for (const QLineF &line : lines)
        for (int i = 1; i < Samples; ++i) {
            ++points;
            // The outline lands on one of the screen pixels beside the line.
            const QPoint centre = E2E::toWindow(line.pointAt(double(i) / Samples));
            for (const QPoint nudge : {QPoint(0, 0), QPoint(-1, 0), QPoint(0, -1), QPoint(-1, -1)}) {
                const QColor c = E2E::pixelAt(screen, centre + nudge);
                if (std::max({c.red(), c.green(), c.blue()}) < Dark) {
                    ++ants;
                    break;
                }
            }
        }
    return points ? double(ants) / points : 0.0;
}

// The same along a region's outline, the rectangle of page pixels.
double antsAlong(const QImage &screen, const QRect &edges)
{
    const QRectF r(edges.topLeft(), QSizeF(edges.size()));
    return antsOn(screen, {QLineF(r.topLeft(), r.topRight()), QLineF(r.bottomLeft(), r.bottomRight()),
                           QLineF(r.topLeft(), r.bottomLeft()), QLineF(r.topRight(), r.bottomRight())});
}

bool nearRect(const QRect &a, const QRect &b)
{
    constexpr int Slop = 3;
    return std::abs(a.left() - b.left()) <= Slop && std::abs(a.top() - b.top()) <= Slop
        && std::abs(a.right() - b.right()) <= Slop && std::abs(a.bottom() - b.bottom()) <= Slop;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Selected as a click selects it, and seen so by the window.
bool pickPicture()
{
    CVDRootObject *obj = picture();
    if (!obj)
        return false;
    E2E::window()->GetCurrentPage()->setSelection({obj});
    return QTest::qWaitFor([obj] { return E2E::window()->getSelectedObject() == obj; }, 5000);
}

} // namespace

class TestSelmask : public QObject
{
    Q_OBJECT

    // A person's input returns once the window has taken it rather than after fixed pauses.
    std::unique_ptr<E2E::real::AwaitDelivery> m_brisk;

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase() { m_brisk.reset(); }

    void initTestCase()
    {
        m_brisk = std::make_unique<E2E::real::AwaitDelivery>();
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY_WITH_TIMEOUT(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible()
                                     && picture(),
                                 20000);
        QVERIFY(E2E::waitForPixel(QStringLiteral("00-opened"), E2E::toWindow(QPointF(200, 200)), Red));
        QVERIFY(near(shown(QPointF(600, 200)), Blue));
    }

    void magicWandSelectsTheRedHalf()
    {
        QVERIFY(E2E::click(QStringLiteral("tool_lasso")));
        QTRY_COMPARE(E2E::window()->getSelectionSubType(), QStringLiteral("magic"));
        E2E::clickAt(E2E::toWindow(QPointF(200, 200)));
        // At once: the press follows the chosen shape even before its record arrives.
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusSelection")), QStringLiteral("160000 px"));
        E2E::shot(QStringLiteral("01-magic-wand"));
        QCOMPARE(E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt(), HalfPixels);

        QVERIFY(E2E::click(QStringLiteral("selectionAction_delete")));
        QTRY_VERIFY(!near(shown(QPointF(200, 200)), Red));
        // The history names the step in words.
        auto *history = qobject_cast<CObjectListModel *>(E2E::window()->quickWidget()->rootContext()->contextProperty(
            QStringLiteral("historyListModel")).value<QObject *>());
        QVERIFY(history && history->length() > 0);
        QCOMPARE(history->get(history->length() - 1, QStringLiteral("action_name")).toString(), QStringLiteral("Delete"));
        E2E::shot(QStringLiteral("02-deleted"));
        E2E::key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(E2E::waitForPixel(QStringLiteral("03-undone"), E2E::toWindow(QPointF(200, 200)), Red));

        // The bar fits the top tool bar with its actions and with its settings.
        QQuickItem *bar = E2E::item(QStringLiteral("selectionBar"));
        QQuickItem *panel = E2E::item(QStringLiteral("topToolBarPanel"));
        QVERIFY(bar && panel);
        const auto fits = [bar, panel] { return bar->mapToItem(panel, QPointF(bar->width(), 0)).x() <= panel->width(); };
        QVERIFY(fits());
        const qreal actionsWidth = bar->width();
        QVERIFY(E2E::click(QStringLiteral("selectionOptions")));
        QTRY_VERIFY(bar->width() != actionsWidth);
        QVERIFY(E2E::item(QStringLiteral("selectionFeather"))->isVisible());
        QVERIFY(fits());
        E2E::shot(QStringLiteral("03b-selection-options"));
        QVERIFY(E2E::click(QStringLiteral("selectionOptions")));
        E2E::window()->closeSelection();
    }

    void maskSetUpShowsThePictureOnlyInsideTheFrame()
    {
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        selectPicture();
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        if (E2E::waitForItem(QStringLiteral("propertiesShowAttributes"), 3000))
            QVERIFY(E2E::click(QStringLiteral("propertiesShowAttributes")));
        QVERIFY(E2E::waitForItem(QStringLiteral("attrMaskSetup")));
        QVERIFY(E2E::click(QStringLiteral("attrMaskSetup")));
        QQuickItem *grip = E2E::waitForItem(QStringLiteral("maskSetupFrameResize"));
        QVERIFY(grip);
        QQuickItem *frame = E2E::item(QStringLiteral("maskSetupFrame"));
        // Half the width and height: the frame covers the picture's top-left quarter.
        const QRect gripRect = E2E::windowRect(grip);
        const QPoint from = gripRect.center();
        E2E::drag(from, from - QPoint(int(frame->width() / 2), int(frame->height() / 2)));
        QTRY_VERIFY(frame->width() < E2E::item(QStringLiteral("maskSetupStage"))->width() * 0.6);
        E2E::shot(QStringLiteral("04-mask-frame"));
        QVERIFY(E2E::click(QStringLiteral("maskSetupOk")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("maskSetupDialog")) || !E2E::item(QStringLiteral("maskSetupDialog"))->isVisible());
        QVERIFY(E2E::waitForPixel(QStringLiteral("05-masked"), E2E::toWindow(QPointF(100, 50)), Red));
        QVERIFY(!near(shown(QPointF(600, 300)), Blue));
        QVERIFY(!near(shown(QPointF(300, 300)), Red));
    }

    void clippedPictureShowsOnlyOverTheMaskedOne()
    {
        CVDMainWindow *window = E2E::window();
        IVdPage *page = window->GetCurrentPage();
        QImage green(PictureSize, QImage::Format_ARGB32);
        green.fill(Green);
        CVDRootObject *top = window->framework()->createObjectFromImage(3, green, 0, true, page);
        QVERIFY(top && page->addObject(top, QPointF(0, 0), false, false));
        window->updateObjectList(true, true);
        QVERIFY(E2E::waitForPixel(QStringLiteral("06-green-above"), E2E::toWindow(QPointF(600, 300)), Green));
        // The top row alone selected in the layer panel.
        page->clearSelection();
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
        QVERIFY(E2E::click(QStringLiteral("objListItem_0")));
        QTRY_COMPARE(window->getSelectedObject(), top);
        QVERIFY(window->canSetToBeClipMask());
        E2E::shot(QStringLiteral("07-layer-panel"));
        QVERIFY(E2E::click(QStringLiteral("objLayerClipButton")));
        QTRY_VERIFY(top->getOtherParams(QStringLiteral("clipmask_enable")).toBool());
        QVERIFY(E2E::waitForPixel(QStringLiteral("08-clipped"), E2E::toWindow(QPointF(100, 50)), Green));
        QVERIFY(!near(shown(QPointF(600, 300)), Green));
        // Released again, and the picture below shows whole once its mask is removed.
        QVERIFY(window->unsetObjToClipMask());
        page->deleteObject(top, false);
        window->updateObjectList(true, true);
    }

    void removeMaskShowsThePictureWhole()
    {
        selectPicture();
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        if (E2E::item(QStringLiteral("propertiesShowAttributes"))
            && E2E::item(QStringLiteral("propertiesShowAttributes"))->isVisible())
            QVERIFY(E2E::click(QStringLiteral("propertiesShowAttributes")));
        QVERIFY(E2E::waitForItem(QStringLiteral("attrRemoveMask")));
        QVERIFY(E2E::click(QStringLiteral("attrRemoveMask")));
        QVERIFY(E2E::waitForPixel(QStringLiteral("09-mask-removed"), E2E::toWindow(QPointF(600, 300)), Blue));
    }

    void cropToWidth500()
    {
        QVERIFY(E2E::click(QStringLiteral("topCrop")));
        QQuickItem *width = E2E::waitForItem(QStringLiteral("cuttingWidth"));
        QVERIFY(width);
        QVERIFY(E2E::window()->GetCurrentPage()->isCutterShown());
        E2E::clickAt(E2E::windowRect(width).center());
        E2E::key(Qt::Key_A, Qt::ControlModifier);
        E2E::typeText(QStringLiteral("500"));
        E2E::key(Qt::Key_Tab);
        QTRY_VERIFY(E2E::item(QStringLiteral("cuttingWidth"))
                    && E2E::item(QStringLiteral("cuttingWidth"))->property("value").toInt() == 500);
        E2E::shot(QStringLiteral("10-crop-frame"));
        QVERIFY(E2E::click(QStringLiteral("cuttingCut")));
        QTRY_COMPARE(E2E::window()->GetCurrentPage()->getPageSize(), QSizeF(500, 400));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusSize")), QStringLiteral("500 × 400"));
        E2E::shot(QStringLiteral("11-cut"));
    }

    void liquefyPushBendsTheEdgeAndUndoStraightensIt()
    {
        QVERIFY(pickPicture());
        BoxCloser boxes;
        QVERIFY(E2E::window()->doSelectDeformTool(QStringLiteral("liquefy")));
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts()));
        QVERIFY(E2E::waitForItem(QStringLiteral("liquefy_push")));
        QVERIFY(E2E::click(QStringLiteral("liquefy_push")));
        QQuickItem *size = E2E::item(QStringLiteral("liquefySize"));
        QVERIFY(size);
        size->setProperty("value", 60);
        QVERIFY(QMetaObject::invokeMethod(E2E::item(QStringLiteral("liquefyBar")), "send"));
        QTRY_COMPARE(E2E::window()->getParamForImageSelect().value(QStringLiteral("size")).toInt(), 60);
        // "]" and "[" typed by a person step the brush and its slider.
        QVERIFY(E2E::real::click(QStringLiteral("liquefy_push")));
        E2E::real::key(Qt::Key_BracketRight);
        QTRY_COMPARE(size->property("value").toInt(), 61);
        QCOMPARE(E2E::window()->getParamForImageSelect().value(QStringLiteral("size")).toInt(), 61);
        E2E::real::key(Qt::Key_BracketLeft);
        QTRY_COMPARE(E2E::window()->getParamForImageSelect().value(QStringLiteral("size")).toInt(), 60);
        QCOMPARE(size->property("value").toInt(), 60);
        // The red-blue edge pushed to the right on one row.
        const double edge = picture()->getPos().x() + PictureSize.width() / 2;
        QVERIFY(near(shown(QPointF(edge + 10, 200)), Blue));
        E2E::drag(E2E::toWindow(QPointF(edge - 30, 200)), E2E::toWindow(QPointF(edge + 40, 200)));
        QTRY_VERIFY(near(shown(QPointF(edge + 10, 200)), Red));
        QVERIFY(near(shown(QPointF(edge + 10, 350)), Blue)); // far from the brush the edge stays
        E2E::shot(QStringLiteral("12-liquefy-push"));
        E2E::key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(E2E::waitForPixel(QStringLiteral("13-liquefy-undone"), E2E::toWindow(QPointF(edge + 10, 200)), Blue));
        GetFramework()->setCurrentTool(ToolCode::Select, true);
    }

    void erasePenLeavesAStripeOfThePage()
    {
        QVERIFY(pickPicture());
        emit E2E::window()->objectSelectionChanged(QStringLiteral("adjustPen"));
        QVERIFY(E2E::waitForItem(QStringLiteral("adjustPen_erase")));
        QVERIFY(E2E::click(QStringLiteral("adjustPen_erase")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::AdjustPen));
        QVERIFY(E2E::item(QStringLiteral("adjustPenSizing"))->isVisible());
        auto *image = dynamic_cast<CImageObject *>(CBaseObject::fromRoot(picture()));
        QVERIFY(image);
        QTRY_COMPARE(image->pixelTool(), QStringLiteral("erase"));
        QCOMPARE(E2E::window()->GetCurrentPage()->getEditingObject(), picture());
        // "]" and "[" typed by a person resize the armed pen and its slider.
        QVERIFY(E2E::real::click(QStringLiteral("adjustPen_erase")));
        QQuickItem *size = E2E::item(QStringLiteral("adjustPenSize"));
        const int width = size->property("value").toInt();
        E2E::real::key(Qt::Key_BracketRight);
        E2E::real::key(Qt::Key_BracketRight);
        QTRY_COMPARE(size->property("value").toInt(), width + 2);
        E2E::real::key(Qt::Key_BracketLeft);
        QTRY_COMPARE(E2E::window()->getParamForImageSelect().value(QStringLiteral("pen_width")).toInt(), width + 1);
        QCOMPARE(size->property("value").toInt(), width + 1);
        QCOMPARE(image->pixelTool(), QStringLiteral("erase"));
        // Clear of the left tool bar, which lies over the page's left edge at this zoom.
        E2E::drag(E2E::toWindow(QPointF(60, 100)), E2E::toWindow(QPointF(200, 100)));
        // The picture covers the page: what shows through is the page's own colour.
        QTRY_VERIFY(!near(shown(QPointF(100, 100)), Red));
        QVERIFY(near(shown(QPointF(100, 160)), Red));
        E2E::shot(QStringLiteral("14-erase-pen"));
        E2E::key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(E2E::waitForPixel(QStringLiteral("15-erase-undone"), E2E::toWindow(QPointF(100, 100)), Red));
        emit E2E::window()->objectSelectionChanged(QStringLiteral("clicknull"));
        GetFramework()->setCurrentTool(ToolCode::Select, true);
    }

    void clipCropsThePictureInPlace()
    {
        CVDRootObject *obj = picture();
        QVERIFY(obj);
        const QSize whole = obj->getImageSize();
        QVERIFY(pickPicture());
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QVERIFY(E2E::waitForItem(QStringLiteral("propertiesClip")));
        QVERIFY(E2E::click(QStringLiteral("propertiesClip")));
        QTRY_VERIFY(E2E::window()->isImageClipMode());
        QVERIFY(E2E::waitForItem(QStringLiteral("imageClipConfirm")));
        E2E::shot(QStringLiteral("16-clip-frame"));
        // The frame's right handle (in view at this zoom) dragged inwards by 100.
        const QRectF page = E2E::window()->GetCurrentPage()->getPageRect();
        E2E::drag(E2E::toWindow(QPointF(page.right() - 2, page.center().y())),
                  E2E::toWindow(QPointF(page.right() - 102, page.center().y())));
        E2E::shot(QStringLiteral("17-clip-frame-dragged"));
        QVERIFY(E2E::click(QStringLiteral("imageClipConfirm")));
        QTRY_VERIFY(!E2E::window()->isImageClipMode());
        // A drag on screen lands on the page within a pixel of where it was aimed unless the
        // zoom maps whole screen pixels onto whole page pixels.
        constexpr int DragSlack = 1;
        QTRY_COMPARE(obj->getImageSize().height(), int(page.height()));
        QVERIFY2(qAbs(obj->getImageSize().width() - (int(page.width()) - 100)) <= DragSlack,
                 qPrintable(QString::number(obj->getImageSize().width())));
        QCOMPARE(obj->getPos(), page.topLeft());
        // Outside the kept part the page shows.
        QTRY_VERIFY(!near(shown(QPointF(page.right() - 50, 200)), Blue));
        QVERIFY(near(shown(QPointF(150, 200)), Red));
        E2E::shot(QStringLiteral("18-clipped"));
        E2E::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(obj->getImageSize(), whole);
        QVERIFY(E2E::waitForPixel(QStringLiteral("19-clip-undone"), E2E::toWindow(QPointF(page.right() - 50, 200)), Blue));
    }

    // ---- As a person reaches them: the left tool bar, the mouse through the X server ----

    void lassoShowsItsEdgeNotAHatch()
    {
        QVERIFY(pickPicture());
        QVERIFY(E2E::real::click(QStringLiteral("tool_polygon")));
        QTRY_COMPARE(E2E::window()->getSelectionSubType(), QStringLiteral("lasso"));
        E2E::real::press(E2E::toWindow(QPointF(100, 60)));
        for (const QPointF corner : {QPointF(330, 60), QPointF(100, 340), QPointF(101, 62)})
            E2E::real::moveTo(E2E::toWindow(corner));
        E2E::real::release();
        QTRY_VERIFY(E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt() > 20000);
        // Marching ants go round the region; inside it the picture shows as it is.
        E2E::shot(QStringLiteral("26-lasso-outline"));
        for (const QPointF inside : {QPointF(140, 120), QPointF(160, 160), QPointF(130, 250)})
            QVERIFY2(near(shown(inside), Red), qPrintable(shown(inside).name()));
    }

    void brushKeepsInsideTheSelection()
    {
        // The lasso's triangle from above is the selection; its slanted edge crosses y 200 at x 215.
        QVERIFY(E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt() > 20000);
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Brush));
        E2E::real::drag(E2E::toWindow(QPointF(150, 200)), E2E::toWindow(QPointF(240, 200)));
        QTRY_VERIFY(!near(shown(QPointF(160, 200)), Red));
        QVERIFY2(near(shown(QPointF(235, 200)), Red), qPrintable(shown(QPointF(235, 200)).name()));
        E2E::shot(QStringLiteral("27-brush-in-selection"));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(E2E::waitForPixel(QStringLiteral("28-brush-undone"), E2E::toWindow(QPointF(160, 200)), Red));
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        E2E::window()->closeSelection();
    }

    // A lasso over the blue half (the page is 500 wide since the cut, red to 250): the
    // bucket fills the blue inside the loop only.
    void bucketKeepsInsideTheSelection()
    {
        QVERIFY(pickPicture());
        QVERIFY(E2E::real::click(QStringLiteral("tool_polygon")));
        QTRY_COMPARE(E2E::window()->getSelectionSubType(), QStringLiteral("lasso"));
        E2E::real::press(E2E::toWindow(QPointF(280, 60)));
        for (const QPointF corner : {QPointF(470, 60), QPointF(280, 340), QPointF(281, 62)})
            E2E::real::moveTo(E2E::toWindow(corner));
        E2E::real::release();
        QTRY_VERIFY(E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt() > 20000);
        const int pixels = E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt();
        const QColor before = shown(QPointF(310, 110));
        QVERIFY(near(before, Blue));
        QVERIFY(E2E::real::click(QStringLiteral("toolBucket")));
        QTRY_VERIFY(E2E::window()->isPaintBucketActive());
        E2E::real::click(E2E::toWindow(QPointF(310, 110)));
        QTRY_VERIFY2(!near(shown(QPointF(310, 110)), Blue), qPrintable(shown(QPointF(310, 110)).name()));
        E2E::shot(QStringLiteral("29a-bucket-in-lasso"));
        // Outside the loop the blue stays: beyond its slanted edge and below it.
        for (const QPointF outside : {QPointF(450, 300), QPointF(490, 100), QPointF(350, 330)})
            QVERIFY2(near(shown(outside), Blue), qPrintable(shown(outside).name()));
        QCOMPARE(E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt(), pixels);
        // A click outside the loop fills nothing.
        const int steps = CUndoRedo::GetInstance()->count();
        E2E::real::click(E2E::toWindow(QPointF(450, 300)));
        QTest::qWait(300);
        QVERIFY(near(shown(QPointF(450, 300)), Blue));
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps);
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(E2E::waitForPixel(QStringLiteral("29b-bucket-undone"), E2E::toWindow(QPointF(310, 110)), Blue));
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        E2E::window()->closeSelection();
    }

    // The clone pen's source without Alt (window managers take Alt+drags): its bar's Set
    // source button makes the next click the source; a drag then copies from there.
    void cloneSourceSetFromThePenBar()
    {
        QVERIFY(pickPicture());
        emit E2E::window()->objectSelectionChanged(QStringLiteral("adjustPen"));
        QVERIFY(E2E::waitForSteadyItem(QStringLiteral("adjustPen_clone")));
        QVERIFY(E2E::real::click(QStringLiteral("adjustPen_clone")));
        auto *image = dynamic_cast<CImageObject *>(CBaseObject::fromRoot(picture()));
        QVERIFY(image);
        QTRY_COMPARE(image->pixelTool(), QStringLiteral("clone"));
        // The bar lays itself out again as the pen's row shows: the click waits until it stands still.
        QQuickItem *button = E2E::waitForSteadyItem(QStringLiteral("clonePickSource"));
        QVERIFY(button);
        QVERIFY(button->property("tip").toString().startsWith(QStringLiteral("Set source")));
        // The Strength knob keeps the gap the bar's other controls keep, not its very end.
        const QRect bar = E2E::windowRect(E2E::item(QStringLiteral("topToolBarPanel")));
        const QRect strength = E2E::windowRect(E2E::item(QStringLiteral("adjustPenIntensity")));
        QVERIFY2(bar.contains(strength) && bar.right() - strength.right() >= 8,
                 qPrintable(QStringLiteral("%1 of %2").arg(strength.right()).arg(bar.right())));
        // A full-width window holds the whole row without scrolling it.
        QQuickItem *strip = E2E::item(QStringLiteral("topToolBarStrip"));
        QVERIFY2(strip->property("contentWidth").toDouble() <= strip->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(strip->property("contentWidth").toDouble()).arg(strip->width())));
        BoxCloser boxes;
        E2E::shot(QStringLiteral("31-clone-pen-bar"));
        QVERIFY(E2E::real::click(QStringLiteral("clonePickSource")));
        QTRY_VERIFY(button->property("checked").toBool());
        E2E::shot(QStringLiteral("31b-clone-set-source"));
        E2E::real::click(E2E::toWindow(QPointF(100, 200)));
        QTRY_VERIFY(!button->property("checked").toBool());
        QVERIFY(near(shown(QPointF(100, 200)), Red));
        // Copied from the source, 300 to the left: red over the blue half.
        E2E::real::drag(E2E::toWindow(QPointF(400, 150)), E2E::toWindow(QPointF(400, 250)));
        QTRY_VERIFY2(near(shown(QPointF(400, 200)), Red), qPrintable(shown(QPointF(400, 200)).name()));
        QVERIFY(near(shown(QPointF(470, 200)), Blue));
        E2E::shot(QStringLiteral("32-cloned-from-the-source"));
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts()));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(E2E::waitForPixel(QStringLiteral("33-clone-undone"), E2E::toWindow(QPointF(400, 200)), Blue));
        emit E2E::window()->objectSelectionChanged(QStringLiteral("clicknull"));
        GetFramework()->setCurrentTool(ToolCode::Select, true);
    }

    void selectionShapeFromTheCornerArrow()
    {
        QVERIFY(pickPicture());
        QVERIFY(E2E::real::click(QStringLiteral("tool_selection_more")));
        QWidget *popup = nullptr;
        QTRY_VERIFY((popup = E2E::window()->findChild<QWidget *>(QStringLiteral("popupTool"))) && popup->isVisible());
        QVERIFY(popup->findChild<QWidget *>(QStringLiteral("popupTool_heart")));
        E2E::shot(QStringLiteral("29-selection-popup"));
        E2E::real::click(popup->findChild<QWidget *>(QStringLiteral("popupTool_ellipse")));
        QTRY_VERIFY(!popup->isVisible());
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECTION));
        QTRY_COMPARE(E2E::window()->getSelectionSubType(), QStringLiteral("ellipse"));
        E2E::real::drag(E2E::toWindow(QPointF(120, 80)), E2E::toWindow(QPointF(320, 280)));
        QTRY_VERIFY(E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt() > 25000);
        // An ellipse, not its frame: the frame's corner is left out.
        E2E::shot(QStringLiteral("30-ellipse-selection"));
        QVERIFY(E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt() < 200 * 200);
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        E2E::window()->closeSelection();
    }

    // Logged in, a lasso region becomes a custom mask with the bar's Create mask, and the
    // person is told so in words (the window tests apply it through Mask set-up).
    void createMaskMakesTheCustomMask()
    {
        CVDAppSetting::GetInstance()->setUserLogon(true);
        QVERIFY(pickPicture());
        QVERIFY(E2E::real::click(QStringLiteral("tool_polygon")));
        QTRY_COMPARE(E2E::window()->getSelectionSubType(), QStringLiteral("lasso"));
        // A box over the picture's left part.
        E2E::real::press(E2E::toWindow(QPointF(80, 60)));
        for (const QPointF corner : {QPointF(240, 60), QPointF(240, 340), QPointF(80, 340), QPointF(81, 61)})
            E2E::real::moveTo(E2E::toWindow(corner));
        E2E::real::release();
        QTRY_VERIFY(E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt() > 20000);
        E2E::shot(QStringLiteral("33b-lasso-box"));
        QQuickItem *create = E2E::waitForItem(QStringLiteral("selectionCreateMask"));
        QVERIFY(create);
        QVERIFY2(create->isVisible(), qPrintable(QStringLiteral("%1 %2").arg(create->width()).arg(create->x())));
        QTRY_VERIFY(create->isEnabled());
        // Logged out, the button shows that it is switched off.
        CVDAppSetting::GetInstance()->setUserLogon(false);
        QTRY_VERIFY(!create->isEnabled());
        QCOMPARE(create->opacity(), 0.4);
        E2E::shot(QStringLiteral("33c-create-mask-logged-out"));
        CVDAppSetting::GetInstance()->setUserLogon(true);
        QTRY_VERIFY(create->isEnabled());
        QCOMPARE(create->opacity(), 1.0);
        // The clock starts before the toast can show: a look at the screen can come late on a
        // busy machine, so time from the first look would cut the toast's time short.
        QElapsedTimer sinceClick;
        sinceClick.start();
        QVERIFY(E2E::real::click(QStringLiteral("selectionCreateMask")));
        // Said in a toast, which goes by itself once it has been on the screen its time.
        const QPointer<CVDMsgBox> toast = E2E::waitForBox(QStringLiteral("Custom mask created."));
        QVERIFY(toast);
        const QPoint probe(toast->width() / 2, toast->height() - ToastProbeInset);
        const QColor panel = toast->grab().toImage().pixelColor(probe);
        QPoint probed = toast->mapToGlobal(probe);
        const auto toastOnScreen = [&] {
            if (toast)
                probed = toast->mapToGlobal(probe);
            return E2E::grabScreen().pixelColor(probed) == panel;
        };
        QTRY_VERIFY_WITH_TIMEOUT(toastOnScreen(), E2E::BoxWaitMs);
        E2E::shotNow(QStringLiteral("34-custom-mask-created"));
        QTRY_VERIFY_WITH_TIMEOUT(!toastOnScreen(), E2E::BoxWaitMs);
        QVERIFY2(sinceClick.elapsed() >= MinimumToastMs, qPrintable(QString::number(sinceClick.elapsed())));
        QTRY_VERIFY(!MessageBoxes::queue()->isShowing());
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        E2E::window()->closeSelection();
        CVDAppSetting::GetInstance()->setUserLogon(false);
    }

    // Over the picture, a layer of black bands on clear pixels: Mask set-up offers the
    // custom mask just made (not the bands' own outline), shows it where its frame puts it,
    // and what OK leaves on the canvas is what the dialog showed: the bands in the frame.
    void maskSetUpAppliesWhatItShows()
    {
        CVDMainWindow *window = E2E::window();
        IVdPage *page = window->GetCurrentPage();
        // The page as cropped before: the layer covers it.
        const QSize pageSize = page->getPageRect().size().toSize();
        QImage bands(pageSize, QImage::Format_ARGB32_Premultiplied);
        bands.fill(Qt::transparent);
        {
            QPainter p(&bands);
            for (int y = 40; y < pageSize.height(); y += 120)
                p.fillRect(QRect(0, y, pageSize.width(), 60), Qt::black);
        }
        CVDRootObject *layer = window->framework()->createObjectFromImage(3, bands, 0, true, page);
        QVERIFY(layer && page->addObject(layer, QPointF(0, 0), false, false));
        window->updateObjectList(true, true);
        // The frame will hold the page's top-left quarter: a band and a gap in it, a band beside it.
        const QPointF bandInFrame(100, 70), gapInFrame(100, 130), bandBeside(400, 190);
        QVERIFY(E2E::waitForPixel(QStringLiteral("35-bands"), E2E::toWindow(bandBeside), Qt::black));
        page->setSelection({layer});
        QTRY_COMPARE(window->getSelectedObject(), layer);
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        if (E2E::waitForShown(QStringLiteral("propertiesShowAttributes"), 3000))
            QVERIFY(E2E::real::click(QStringLiteral("propertiesShowAttributes")));
        QVERIFY(E2E::waitForShown(QStringLiteral("attrMaskSetup")));
        QVERIFY(E2E::real::click(QStringLiteral("attrMaskSetup")));
        QQuickItem *shownPicture = E2E::waitForItem(QStringLiteral("maskSetupPicture"));
        QVERIFY(shownPicture);
        QTRY_VERIFY(shownPicture->isVisible() && shownPicture->width() > 100);
        QQuickItem *grip = E2E::waitForItem(QStringLiteral("maskSetupFrameResize"));
        QQuickItem *frame = E2E::item(QStringLiteral("maskSetupFrame"));
        QVERIFY(grip && frame);
        const QPoint from = E2E::windowRect(grip).center();
        E2E::real::drag(from, from - QPoint(int(frame->width() / 2), int(frame->height() / 2)));
        QTRY_VERIFY(frame->width() < shownPicture->width() * 0.6);
        const QRect box = E2E::windowRect(shownPicture);
        const auto previewAt = [&](QPointF pagePos) {
            return E2E::pixelAt(E2E::grabScreen(), box.topLeft() + QPoint(qRound(pagePos.x() * box.width() / pageSize.width()),
                                                                      qRound(pagePos.y() * box.height() / pageSize.height())));
        };
        // The custom mask, white, fills the frame, also over the gap; beside the frame nothing shows.
        QTRY_VERIFY(previewAt(gapInFrame).lightness() > 200);
        E2E::shot(QStringLiteral("36-mask-in-its-frame"));
        QVERIFY(previewAt(bandInFrame).lightness() > 200);
        QVERIFY2(previewAt(bandBeside).lightness() < 60, qPrintable(previewAt(bandBeside).name()));
        QVERIFY(E2E::real::click(QStringLiteral("maskSetupOk")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("maskSetupDialog")) || !E2E::item(QStringLiteral("maskSetupDialog"))->isVisible());
        // In the frame the band shows; beside it the picture below does.
        QVERIFY(E2E::waitForPixel(QStringLiteral("37-bands-in-the-frame"), E2E::toWindow(bandBeside), Blue));
        QVERIFY(near(shown(bandInFrame), Qt::black));
        page->deleteObject(layer, false);
        window->updateObjectList(true, true);
    }

    // The custom mask dialog's type buttons read dark on its light face, and its slider
    // stays clear of its buttons.
    void customMaskDialogReadsAndFits()
    {
        QVERIFY(pickPicture());
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        if (E2E::waitForShown(QStringLiteral("propertiesShowAttributes"), 3000))
            QVERIFY(E2E::real::click(QStringLiteral("propertiesShowAttributes")));
        QVERIFY(E2E::waitForShown(QStringLiteral("attrCustomMask")));
        QVERIFY(E2E::real::click(QStringLiteral("attrCustomMask")));
        QQuickItem *panel = E2E::waitForItem(QStringLiteral("customMaskPanel"));
        QQuickItem *slider = E2E::waitForItem(QStringLiteral("customMaskBrightness"));
        QQuickItem *buttons = E2E::waitForItem(QStringLiteral("customMaskButtons"));
        QVERIFY(panel && slider && buttons);
        QTRY_VERIFY(panel->isVisible() && panel->height() > 0);
        QVERIFY(E2E::windowRect(slider).bottom() < E2E::windowRect(buttons).top());
        QVERIFY(E2E::windowRect(panel).contains(E2E::windowRect(buttons)));
        E2E::shot(QStringLiteral("38-custom-mask-dialog"));
        // Each unchosen type's caption is darker than the face it sits on.
        const QColor face = panel->property("color").value<QColor>();
        for (int type = 2; type <= 5; ++type) {
            QQuickItem *button = E2E::item(QStringLiteral("customMaskType_%1").arg(type));
            QVERIFY(button);
            QQuickItem *caption = nullptr;
            QList<QQuickItem *> pending = button->childItems();
            while (!pending.isEmpty() && !caption) {
                QQuickItem *item = pending.takeFirst();
                if (item->property("text").toString() == button->property("text").toString() && item->property("color").isValid())
                    caption = item;
                pending += item->childItems();
            }
            QVERIFY(caption);
            const QColor ink = caption->property("color").value<QColor>();
            QVERIFY2(ink.lightness() + 100 < face.lightness(), qPrintable(ink.name() + " on " + face.name()));
        }
        QVERIFY(E2E::real::click(QStringLiteral("customMaskCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("customMaskPanel")) || !E2E::item(QStringLiteral("customMaskPanel"))->isVisible());
    }

    // With a picture opened from the command line, the round AI button takes a person's
    // click: nothing lies over it, and the AI bar opens and closes.
    void aiButtonOpensTheBarOverAnOpenedPicture_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("select") << "toolSelect";
        QTest::newRow("brush") << "toolBrush";
    }

    void aiButtonOpensTheBarOverAnOpenedPicture()
    {
        QFETCH(QString, tool);
        QVERIFY(E2E::real::click(tool));
        QQuickItem *button = E2E::waitForItem(QStringLiteral("aigcConductButton"));
        QVERIFY(button);
        const QPoint centre = E2E::windowRect(button).center();
        QWidget *under = QApplication::widgetAt(E2E::window()->mapToGlobal(centre));
        auto *view = qobject_cast<QQuickWidget *>(under);
        const QString what = !under ? QStringLiteral("nothing")
            : view && view->rootObject() ? view->rootObject()->objectName()
                                         : QString::fromLatin1(under->metaObject()->className());
        QVERIFY2(under && (under == E2E::viewOf(button) || E2E::viewOf(button)->isAncestorOf(under)), qPrintable(what));
        QVERIFY(E2E::real::click(QStringLiteral("aigcConductButton")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcBottomToolBar"), 5000));
        E2E::shot(QStringLiteral("00b-ai-bar-") + tool);
        QVERIFY(E2E::real::click(QStringLiteral("aigcConductButton")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("aigcBottomToolBar")));
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
    }

    // ---- Marching ants: drawn where the page holds a region, and only there ----

    void antsFollowTheRegion_data()
    {
        QTest::addColumn<QStringList>("steps");
        // The selection is made in a picture opened for the row, which the steps close.
        QTest::addColumn<bool>("ownDocument");
        QTest::newRow("pen") << QStringList{"pen"} << false;
        QTest::newRow("pen, Escape") << QStringList{"pen", "escape"} << false;
        QTest::newRow("pen, Escape, Ctrl+Z") << QStringList{"pen", "escape", "undo"} << false;
        QTest::newRow("pen, Ctrl+Z, Ctrl+Shift+Z") << QStringList{"pen", "undo", "redo"} << false;
        QTest::newRow("pen, Ctrl+Z, Ctrl+Y") << QStringList{"pen", "undo", "redoY"} << false;
        QTest::newRow("Ctrl+D") << QStringList{"deselect"} << false;
        QTest::newRow("pen, Ctrl+D") << QStringList{"pen", "deselect"} << false;
        QTest::newRow("unfinished polygon, pen") << QStringList{"polygon", "pen"} << false;
        QTest::newRow("unfinished polygon, Escape") << QStringList{"polygon", "escape"} << false;
        QTest::newRow("tab switch and back") << QStringList{"newCanvas", "back", "otherTab", "back"} << false;
        QTest::newRow("closing the selection's document") << QStringList{"close"} << true;
    }

    // A rectangle selection on the picture, then a person's steps: after each one the ants
    // drawn are the region the page in front holds, none when it holds none; then the
    // selection tool selects on the picture again without a box.
    void antsFollowTheRegion()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, ownDocument);
        CVDMainWindow *window = E2E::window();
        IFramework *framework = window->framework();
        IDocument *home = framework->getDocuments().first();
        if (framework->getCurrentDocument() != home)
            window->switchDocument(0);
        QTRY_COMPARE(framework->getCurrentDocument(), home);
        window->closeSelection();
        QTemporaryDir folder;
        if (ownDocument) {
            const QString copy = folder.filePath(QStringLiteral("own.png"));
            QVERIFY(QFile::copy(g_picture, copy));
            window->processArguments({copy});
            QTRY_VERIFY(framework->getCurrentDocument() != home && framework->getCurrentDocument()
                        && framework->getCurrentDocument()->getFilePath() == copy && picture());
            QTRY_VERIFY(window->getCurrentCanvasView()->isVisible());
        }
        IDocument *selectionDocument = framework->getCurrentDocument();
        const QList<CVDRootObject *> before = home->getCurrentPage()->getObjects();
        const auto cleanUp = qScopeGuard([window, framework, home, before] {
            // The row's strokes go, or the next row's pen would join them.
            QList<CVDRootObject *> added = home->getCurrentPage()->getObjects();
            for (CVDRootObject *object : before)
                added.removeAll(object);
            home->getCurrentPage()->clearSelection();
            home->getCurrentPage()->deleteObjects(added, false);
            home->clearUndo();
            window->updateUndoHistoryModel();
            for (IDocument *document : framework->getDocuments())
                document->setModified(false);
            while (framework->getDocuments().size() > 1 && window->closeDocument(1, false)) {
            }
            if (framework->getCurrentDocument() != home)
                window->switchDocument(0);
        });
        BoxCloser boxes;
        const auto shotName = [](const QString &what) {
            return QStringLiteral("40-ants-%1-%2").arg(QString::fromLatin1(QTest::currentDataTag())).arg(what)
                .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9+-]+")), QStringLiteral("-"));
        };
        const auto pageAt = [window](double x, double y) {
            const QRectF page = window->GetCurrentPage()->getPageRect();
            return page.topLeft() + QPointF(page.width() * x, page.height() * y);
        };
        // What the screen shows matches the region of the page in front.
        QRect drawn;
        // The corners of a polygon begun with clicks and not closed.
        QVector<QLineF> unfinished;
        const auto antsMatch = [&](const QString &what) {
            const QImage screen = E2E::shot(shotName(what));
            if (!unfinished.isEmpty()) {
                // Drawn while the selection tool makes it, gone with the tool or Escape.
                const double share = antsOn(screen, unfinished);
                if (framework->getCurrentTool() == ToolCode::Selection && what != QLatin1String("escape")) {
                    QVERIFY2(share > 0.3, qPrintable(QStringLiteral("%1: the polygon in the making on %2").arg(what).arg(share)));
                } else {
                    QVERIFY2(share < 0.05, qPrintable(QStringLiteral("%1: the polygon not finished still on %2")
                                                          .arg(what).arg(share)));
                    unfinished.clear();
                }
            }
            const QRect region = regionRect();
            if (!region.isEmpty()) {
                const double share = antsAlong(screen, region);
                QVERIFY2(share > 0.3, qPrintable(QStringLiteral("%1: ants on %2 of the outline of %3")
                                                     .arg(what).arg(share).arg(rectText(region))));
            }
            if (!drawn.isEmpty() && !nearRect(region, drawn)) {
                const double stale = antsAlong(screen, drawn);
                QVERIFY2(stale < 0.05, qPrintable(QStringLiteral("%1: ants on %2 of the gone outline of %3, region %4")
                                                      .arg(what).arg(stale).arg(rectText(drawn))
                                                      .arg(rectText(region))));
            }
        };
        const auto selectRectangle = [&](double x0, double y0, double x1, double y1) {
            QVERIFY(E2E::real::click(QStringLiteral("tool_selection")));
            QTRY_COMPARE(framework->getCurrentTool(), int(ToolCode::Selection));
            const QPointF from = pageAt(x0, y0);
            const QPointF to = pageAt(x1, y1);
            E2E::real::drag(E2E::toWindow(from), E2E::toWindow(to));
            const QRect wanted = QRectF(from, to).toAlignedRect();
            QTRY_VERIFY2(nearRect(regionRect(), wanted), qPrintable(rectText(regionRect()) + " for " + rectText(wanted)));
            drawn = regionRect();
        };

        // The selection tool's button enters the shape chosen last: the rectangle, from its popup.
        QVERIFY(E2E::real::click(QStringLiteral("tool_selection_more")));
        QWidget *shapes = nullptr;
        QTRY_VERIFY((shapes = window->findChild<QWidget *>(QStringLiteral("popupTool"))) && shapes->isVisible());
        E2E::real::click(shapes->findChild<QWidget *>(QStringLiteral("popupTool_rectangle")));
        QTRY_VERIFY(!shapes->isVisible());
        QTRY_COMPARE(window->getSelectionSubType(), QStringLiteral("rectangle"));
        selectRectangle(0.12, 0.2, 0.42, 0.7);
        if (QTest::currentTestFailed())
            return;
        antsMatch(QStringLiteral("selected"));
        const QRect first = drawn;
        const int objects = window->GetCurrentPage()->getObjects().size();
        for (const QString &step : steps) {
            if (step == QLatin1String("pen")) {
                QVERIFY(E2E::real::click(QStringLiteral("toolPen")));
                QTRY_VERIFY(E2E::item(QStringLiteral("toolPen"))->property("checked").toBool());
                E2E::real::drag(E2E::toWindow(pageAt(0.22, 0.4)), E2E::toWindow(pageAt(0.3, 0.5)));
                QTRY_COMPARE(window->GetCurrentPage()->getObjects().size(), objects + 1);
            } else if (step == QLatin1String("polygon")) {
                QVERIFY(E2E::real::click(QStringLiteral("tool_polygon_more")));
                QWidget *popup = nullptr;
                QTRY_VERIFY((popup = window->findChild<QWidget *>(QStringLiteral("popupTool"))) && popup->isVisible());
                E2E::real::click(popup->findChild<QWidget *>(QStringLiteral("popupTool_polygon")));
                QTRY_VERIFY(!popup->isVisible());
                QTRY_COMPARE(window->getSelectionSubType(), QStringLiteral("polygon"));
                const QPointF corners[] = {pageAt(0.55, 0.3), pageAt(0.85, 0.3), pageAt(0.7, 0.6)};
                for (const QPointF &corner : corners)
                    E2E::real::click(E2E::toWindow(corner));
                unfinished = {QLineF(corners[0], corners[1]), QLineF(corners[1], corners[2])};
            } else if (step == QLatin1String("escape")) {
                const int undoSteps = CUndoRedo::GetInstance()->count();
                E2E::real::key(Qt::Key_Escape);
                QCOMPARE(CUndoRedo::GetInstance()->count(), undoSteps);
            } else if (step == QLatin1String("undo")) {
                E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
                QTRY_COMPARE(window->GetCurrentPage()->getObjects().size(), objects);
            } else if (step == QLatin1String("redo")) {
                E2E::real::key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                QTRY_COMPARE(window->GetCurrentPage()->getObjects().size(), objects + 1);
            } else if (step == QLatin1String("redoY")) {
                E2E::real::key(Qt::Key_Y, Qt::ControlModifier);
                QTRY_COMPARE(window->GetCurrentPage()->getObjects().size(), objects + 1);
            } else if (step == QLatin1String("deselect")) {
                E2E::real::key(Qt::Key_D, Qt::ControlModifier);
            } else if (step == QLatin1String("newCanvas")) {
                QVERIFY(E2E::real::click(QStringLiteral("headerHome")));
                QVERIFY(E2E::real::click(QStringLiteral("homeNewCanvas")));
                QTRY_VERIFY(framework->getCurrentDocument() != selectionDocument
                            && window->getCurrentCanvasView()->isVisible());
            } else if (step == QLatin1String("back") || step == QLatin1String("otherTab")) {
                const bool back = step == QLatin1String("back");
                const int tab = back ? framework->getDocuments().indexOf(selectionDocument) : 1;
                QVERIFY(E2E::real::click(QStringLiteral("headerDocument%1").arg(tab)));
                QTRY_VERIFY((framework->getCurrentDocument() == selectionDocument) == back);
                QTRY_VERIFY(window->getCurrentCanvasView()->isVisible());
            } else if (step == QLatin1String("close")) {
                selectionDocument->setModified(false);
                E2E::real::key(Qt::Key_W, Qt::ControlModifier);
                QTRY_COMPARE(framework->getCurrentDocument(), home);
                QTRY_VERIFY(window->getCurrentCanvasView()->isVisible());
            }
            antsMatch(step);
            if (QTest::currentTestFailed())
                return;
        }
        if (steps == QStringList{QStringLiteral("deselect")})
            QVERIFY2(regionRect().isEmpty(), qPrintable(rectText(regionRect())));

        // The selection tool again, on the picture in front.
        selectRectangle(0.58, 0.25, 0.88, 0.75);
        if (QTest::currentTestFailed())
            return;
        // The first outline, where its page is still in front, must not be drawn any more.
        if (framework->getCurrentDocument() == selectionDocument) {
            QVERIFY(!first.intersects(drawn));
            drawn = first;
        }
        antsMatch(QStringLiteral("selected-again"));
        QVERIFY2(boxes.shown == 0, qPrintable(boxes.texts()));
        window->closeSelection();
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    QImage image(PictureSize, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, x < image.width() / 2 ? Red : Blue);
    g_picture = folder.filePath(QStringLiteral("halves.png"));
    if (!image.save(g_picture))
        return 1;
    return E2E::run(argc, argv, [] { return new TestSelmask; }, {g_picture});
}

#include "tst_selmask_e2e.moc"
