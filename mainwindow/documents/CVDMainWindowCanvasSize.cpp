// Documents family: canvas size, image size and canvas cut as undoable page changes, the
// live crop scaling and the canvas queries of QML; turning, mirroring and flipping the
// whole page as one undo step, the page's background picture and the unchanged mark of a
// new canvas.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "PageObjects.h"

#include "CPageAdjustCommand.h"
#include "CPlatformAPI.h"
#include "CRotatecavasCommand.h"
#include "CUndoRedo.h"
#include "CVDAppInstance.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PageAdjustParams.h"

#include <QGraphicsItem>
#include <QPointer>
#include <QtDebug>

#include <cmath>

namespace {

constexpr int MaxCanvasSide = 32767;
constexpr int DefaultRatio = 300;
constexpr int DefaultReferenceSide = 100;
// What getCanvasSize answers while no page is open.
const QSizeF NoPageCanvasSize(1280, 800);

// The range of sides a canvas may have, both ends included: 1 and 32767 pass, 0 and 32768 do not.
// The commands below test it before they build a block.
bool validSide(int side)
{
    return side >= 1 && side <= MaxCanvasSide;
}

// A block with the page's present size as the old size, the rest at the defaults.
PageAdjustParams blockFromPage(IVdPage *page)
{
    PageAdjustParams block;
    block.widthB = int(page->getPageRect().width());
    block.heightB = int(page->getPageRect().height());
    return block;
}

// The undo command takes its parameters as bytes. The block comes by value, so the caller's own
// cannot be changed by the packing.
QByteArray packBlock(PageAdjustParams block)
{
    QByteArray bytes;
    PageAdjustParams::serialize(block, bytes, true);
    return bytes;
}

// The page's block with the new size and the scales that lead to it.
PageAdjustParams resizedBlock(IVdPage *page, double widthScale, double heightScale, int width, int height)
{
    PageAdjustParams block = blockFromPage(page);
    block.scaleX = widthScale;
    block.scaleY = heightScale;
    block.widthA = width;
    block.heightA = height;
    return block;
}

constexpr int QuarterTurn = 90;
constexpr int ThreeQuarterTurn = 270;
// Keeps 89.999… from truncating to 89.
constexpr double AngleSlack = 0.01;
constexpr int AlbumPickerKind = 0;

} // namespace

// ---- QML commands ---------------------------------------------------------------------------

void CVDMainWindow::adjustCanvasPosAndSize(int xOffset, int yOffset, double widthScale, double heightScale, int width,
                                           int height)
{
    IVdPage *page = GetCurrentPage();
    // A refused size returns before anything is pushed, so the undo stack stays as it was.
    if (!page || !validSide(width) || !validSide(height))
        return;
    // The block carries the old size in widthB and heightB beside the new one in widthA and
    // heightA, so both ends of the change travel with the command.
    PageAdjustParams block = resizedBlock(page, widthScale, heightScale, width, height);
    block.offsetX = xOffset;
    block.offsetY = yOffset;
    CUndoRedo::GetInstance()->push(new CPageAdjustCommand(this, CPageAdjustCommand::CanvasSize, packBlock(block)));
}

void CVDMainWindow::adjustImageSize(double widthScale, double heightScale, int width, int height, int oldratio,
                                    int newratio)
{
    IVdPage *page = GetCurrentPage();
    if (!page || !validSide(width) || !validSide(height))
        return;
    PageAdjustParams block = resizedBlock(page, widthScale, heightScale, width, height);
    // The new ratio goes into valueC and the old one into valueD, the reverse of the parameter
    // order.
    block.valueC = newratio;
    block.valueD = oldratio;
    CUndoRedo::GetInstance()->push(new CPageAdjustCommand(this, CPageAdjustCommand::ImageSize, packBlock(block)));
}

// Cuts the page to the cutter frame, or to the given size when it is locked. Null comes back only
// without a page or view; otherwise the closing steps run and the view is returned, even when
// there was no frame or nothing was pushed.
CVDGraphicsView *CVDMainWindow::doCutCanvas(bool bLockSize, int nWidth, int nHeight)
{
    IVdPage *page = GetCurrentPage();
    if (!page || !d->m_graphicsView)
        return nullptr;
    if (CVDRootObject *frame = page->getCutterObject()) {
        const QPointF pos = frame->getPos();
        const QSizeF size = frame->getSize();
        // The lock holds only if both sides are valid; otherwise the frame's own size is used at
        // scale 1.
        const bool locked = bLockSize && validSide(nWidth) && validSide(nHeight);
        // A frame without width or height cannot be scaled to a locked size.
        if (!locked || (size.width() > 0 && size.height() > 0)) {
            IDocument *document = page->getDocument();
            PageAdjustParams block = blockFromPage(page);
            // The offset is the frame's position negated, because the objects move and not the
            // frame: a frame at (40, 30) gives (-40, -30), which brings its corner to the page's
            // origin.
            block.offsetX = qRound(-pos.x());
            block.offsetY = qRound(-pos.y());
            // A frame 250 wide locked to 500 gives a scale of 2. The check above rules out a
            // division by zero.
            block.scaleX = locked ? nWidth / size.width() : 1.0;
            block.scaleY = locked ? nHeight / size.height() : 1.0;
            // Rounded as the cutting bar shows the frame.
            block.widthA = locked ? nWidth : qRound(size.width());
            block.heightA = locked ? nHeight : qRound(size.height());
            block.valueC = DefaultRatio;
            block.valueD = DefaultRatio;
            // These are the document's stored canvas sides, the same values canvasCropImageScale
            // multiplies by its rate; without a document a fixed side stands in.
            block.valueE = document ? document->getValue(QStringLiteral("zoom_CanvasPageWidth")).toInt()
                                    : DefaultReferenceSide;
            block.valueF = document ? document->getValue(QStringLiteral("zoom_CanvasPageHeight")).toInt()
                                    : DefaultReferenceSide;
            deactivatePainter(true, false);
            CUndoRedo::GetInstance()->push(
                new CPageAdjustCommand(this, CPageAdjustCommand::CutCanvas, packBlock(block)));
            doSetCutterVisable(false);
        }
    }
    d->m_tabAddObject = true;
    emit notifyTabAddObjectShowHide();
    closeInkVaneMask();
    continueInkVane();
    return d->m_graphicsView;
}

void CVDMainWindow::doCutCanvasForObject()
{
    IVdPage *page = GetCurrentPage();
    const QList<CVDRootObject *> selected = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    if (selected.isEmpty())
        return;
    // Only the first selected object counts. Its box is taken with the rotation included, so a
    // tilted object is cut to its outer bounds.
    const QRectF bounds = selected.first()->getRotateObjPos();
    if (!validSide(int(bounds.width())) || !validSide(int(bounds.height())))
        return;
    PageAdjustParams block = blockFromPage(page);
    // The casts cut toward zero: a box at x 10.7 and 200.9 wide gives an offset of -10 and a width
    // of 200.
    block.offsetX = int(-bounds.x());
    block.offsetY = int(-bounds.y());
    block.widthA = int(bounds.width());
    block.heightA = int(bounds.height());
    // Here the page's present size is the reference, where doCutCanvas takes the document's stored
    // values.
    block.valueE = block.widthB;
    block.valueF = block.heightB;
    CUndoRedo::GetInstance()->push(new CPageAdjustCommand(this, CPageAdjustCommand::CutCanvas, packBlock(block)));
    doSetCutterVisable(false);
    emit objectSelectionChanged(QStringLiteral("image"));
}

void CVDMainWindow::setCropScaleBase(int width, int height)
{
    // The size the next live scaling starts from. It must match the canvas as it stands, or the
    // objects are scaled by the wrong factor.
    d->m_cropScale[0] = width;
    d->m_cropScale[1] = height;
}

void CVDMainWindow::canvasCropImageScale(float fRate, int, int)
{
    IVdPage *page = GetCurrentPage();
    CVDRootObject *frame = page ? page->getCutterObject() : nullptr;
    QGraphicsItem *item = frame ? frame->GetGraphicsItemPtr() : nullptr;
    if (!item)
        return;
    // The frame's place on the screen is noted before the scaling and restored at the end, so it
    // stays put in the view while the page changes size beneath it.
    const QPoint onScreen = d->m_graphicsView->mapFromScene(item->pos());
    if (IDocument *document = page->getDocument()) {
        // The rate applies to the document's stored size and not to the last scaled one, so rates
        // do not pile up: with 1000 stored, 1.5 gives 1500 and a following 0.5 gives 500, not 750.
        const int newWidth = int(document->getValue(QStringLiteral("zoom_CanvasPageWidth")).toFloat() * fRate);
        const int newHeight = int(document->getValue(QStringLiteral("zoom_CanvasPageHeight")).toFloat() * fRate);
        if (validSide(newWidth) && validSide(newHeight)) {
            const int ratio = d->m_docDefaultMap.value(QStringLiteral("docRatio")).toInt();
            // Objects are scaled from the last size to the new one, in that example from 1500 to
            // 500, a factor of one third. The same ratio is passed twice because only the size
            // changes.
            adjustImageSizeImpl(d->m_cropScale[0], d->m_cropScale[1], newWidth, newHeight, ratio, ratio);
            // The base moves only after a scaling was asked for; a size out of range leaves both
            // the canvas and the base alone.
            setCropScaleBase(newWidth, newHeight);
        }
    }
    item->setPos(d->m_graphicsView->mapToScene(onScreen));
}

void CVDMainWindow::canvasCropImageScaleCancel()
{
    IDocument *document = getCurrentDocument();
    if (!document)
        return;
    // The stored size is what the live scaling started from, so scaling from the current base to
    // it takes the canvas back.
    const int width = document->getValue(QStringLiteral("zoom_CanvasPageWidth")).toInt();
    const int height = document->getValue(QStringLiteral("zoom_CanvasPageHeight")).toInt();
    if (width <= 0 || height <= 0)
        return;
    const int ratio = d->m_docDefaultMap.value(QStringLiteral("docRatio")).toInt();
    adjustImageSizeImpl(d->m_cropScale[0], d->m_cropScale[1], width, height, ratio, ratio);
    // The next scaling starts from the size the canvas has now.
    setCropScaleBase(width, height);
}

QVariantMap CVDMainWindow::getCanvasPara()
{
    IVdPage *page = GetCurrentPage();
    if (!page || !d->m_graphicsView)
        return QVariantMap();
    // The page's rectangle in the view's own coordinates, so the result changes with zoom and
    // scrolling. A mapped rectangle is a polygon, hence the bounding box.
    const QRect mapped = d->m_graphicsView->mapFromScene(page->getPageRect()).boundingRect();
    return {{QStringLiteral("x"), mapped.x()},
            {QStringLiteral("y"), mapped.y()},
            {QStringLiteral("width"), mapped.width()},
            {QStringLiteral("height"), mapped.height()}};
}

QSizeF CVDMainWindow::getCanvasSize()
{
    IVdPage *page = GetCurrentPage();
    return page ? page->getPageSize() : NoPageCanvasSize;
}

// ---- Bodies of the page-adjust command ------------------------------------------------------

void CVDMainWindow::adjustCanvasPosAndSizeImpl(int dx, int dy, double, double, int width, int height)
{
    // The view shows the whole new page, as after opening.
    if (moveCanvasObjects(dx, dy, width, height))
        changeViewZoom(FitZoomIndex, false);
}

// The two scales are not used here: this step moves the objects and sets the page size, and
// doCutCanvasScale does the scaling. The zoom is left alone, unlike in adjustCanvasPosAndSizeImpl.
void CVDMainWindow::doCutCanvasImpl(int dx, int dy, double, double, int width, int height)
{
    IVdPage *page = moveCanvasObjects(dx, dy, width, height);
    if (!page)
        return;
    // A selected group's handles follow its moved members.
    const QList<CVDRootObject *> selected = page->getSelectedObjects();
    if (selected.size() == 1 && selected.first()->GetType() == ObjectType::Group)
        selected.first()->doSelected(true, false);
}

// The shared part of the canvas size and cut commands. It returns the page it changed, or null
// without one, and both callers stop further work on null.
IVdPage *CVDMainWindow::moveCanvasObjects(int dx, int dy, int width, int height)
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return nullptr;
    updateSceneSize(width, height, true);
    emit updateCurPageSize(width, height);
    const QList<CVDRootObject *> objects = objectsFollowingThePage(page);
    for (CVDRootObject *object : objects) {
        // The page command undoes the move: an object command of its own would end its redo.
        object->setPos(object->getPos() + QPointF(dx, dy), false);
    }
    return page;
}

void CVDMainWindow::adjustImageSizeImpl(double widthFrom, double heightFrom, int widthTo, int heightTo, int,
                                        int ratio)
{
    IVdPage *page = GetCurrentPage();
    // A from-size without width or height gives no scale.
    if (!page || widthFrom <= 0 || heightFrom <= 0)
        return;
    // Stored only after the checks, so a refused scaling leaves the ratio as it was. The old ratio
    // is an unnamed parameter and plays no part.
    d->m_docDefaultMap.insert(QStringLiteral("docRatio"), ratio);
    updateSceneSize(widthTo, heightTo, true);
    // The from-size is a double, so the division keeps its fraction: 1500 from 1000 gives 1.5, and
    // an object at x 200 with width 100 goes to 300 with width 150. Each axis has its own factor,
    // so proportions may change.
    const double sx = widthTo / widthFrom;
    const double sy = heightTo / heightFrom;
    const QList<CVDRootObject *> objects = objectsFollowingThePage(page);
    for (CVDRootObject *object : objects) {
        const QPointF pos = object->getPos();
        const QSizeF size = object->getSize();
        object->setPos(QPointF(pos.x() * sx, pos.y() * sy), false);
        object->setSize(QSizeF(size.width() * sx, size.height() * sy), false, true);
    }
    page->updateRect(QRectF());
}

// Scales the page and its objects to the target of a cut, with the ratio unchanged. The from-size
// comes from the caller, while the page's own size only decides whether there is anything to do.
void CVDMainWindow::doCutCanvasScale(int widthFrom, int heightFrom, int widthTo, int heightTo)
{
    IVdPage *page = GetCurrentPage();
    if (!page || !page->getDocument())
        return;
    const QSizeF size = page->getPageSize();
    // Nothing to scale only when the page already has both sides of the target.
    if (int(size.width()) == widthTo && int(size.height()) == heightTo)
        return;
    const int ratio = d->m_docDefaultMap.value(QStringLiteral("docRatio")).toInt();
    adjustImageSizeImpl(widthFrom, heightFrom, widthTo, heightTo, ratio, ratio);
}

// The flags and the angle are handed to the command as they are; rotateCanvasByCommand brings the
// angle into range.
void CVDMainWindow::rotateCanvas(bool mirror, bool flip, int angle)
{
    if (!GetCurrentPage())
        return;
    CUndoRedo::GetInstance()->push(
        new CRotatecavasCommand(this, mirror, flip, angle, nullptr, QStringLiteral("IDS_LABEL_CANVAS_ROTATE")));
}

void CVDMainWindow::rotateCanvasByCommand(bool mirror, bool flip, int angle)
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    const QRectF pageRect = page->getPageRect();
    const int width = int(pageRect.width());
    const int height = int(pageRect.height());
    // A turn swaps the sides, so 800 x 600 becomes 600 x 800. With angle 0, as for a mirror or
    // flip, the size stays and is only announced again.
    if (angle != 0) {
        angle = (angle % FullTurn + FullTurn) % FullTurn;
        updateSceneSize(height, width, true);
        emit updateCurPageSize(height, width);
    } else {
        emit updateCurPageSize(width, height);
    }
    const QList<CVDRootObject *> objects = objectsFollowingThePage(page);
    for (CVDRootObject *object : objects) {
        const QPointF pos = object->getPos();
        const QSizeF size = object->getSize();
        // One change per object: mirror goes before flip, and flip before the turn. The false
        // arguments keep these steps from making undo commands of their own, as the page command
        // covers them all.
        if (mirror) {
            object->setMirror(!object->isMirror(), false);
            object->setPos(QPointF(width - pos.x() - size.width(), pos.y()), false);
        } else if (flip) {
            object->setFlip(!object->isFlip(), false);
            // The gap above becomes the gap below: on a page 600 high, an object 100 high at y 50
            // goes to 450.
            object->setPos(QPointF(pos.x(), height - pos.y() - size.height()), false);
        } else if (angle == QuarterTurn || angle == ThreeQuarterTurn) {
            rotateCanvasImpl(object, pageRect, angle);
        }
    }
    page->updateRect(QRectF());
}

void CVDMainWindow::rotateCanvasImpl(CVDRootObject *object, const QRectF &oldPageRect, int angle)
{
    if (!object)
        return;
    // Objects turn about their centre, so the centre of their turned box is their centre.
    const QPointF centre = object->getRotateObjPos().center();
    // The old page size is needed here, since the scene already has the swapped sides. A centre at
    // (0, 0) goes to the new top right corner for a quarter turn and to the bottom left for three
    // quarters.
    const QPointF turned = angle == QuarterTurn ? QPointF(oldPageRect.height() - centre.y(), centre.x())
                                                : QPointF(centre.y(), oldPageRect.width() - centre.x());
    // The slack is added before the cut to a whole number: 90 plus a stored 89.9999 would
    // otherwise end as 179 instead of 180.
    const int rotation = int(std::fmod(angle + object->getRotate() + AngleSlack, double(FullTurn)));
    qDebug() << "rotateCanvasImpl  setRotate(" << rotation << "," << turned;
    object->setRotate(rotation, turned, false);
}

void CVDMainWindow::setBackground()
{
    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    if (!platform)
        return;
    QPointer<CVDMainWindow> self(this);
    platform->GetAlbumImage(AlbumPickerKind, [self](const QString &path) {
        // The page is looked up when the answer arrives, not when the picker opens, so the picture
        // goes to the page current at that time. An empty path changes nothing.
        IVdPage *page = self ? self->GetCurrentPage() : nullptr;
        if (page && !path.isEmpty())
            page->setBackgroundPicture(path);
    });
}

void CVDMainWindow::setCreateCanvas(bool bCreateCanvas)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    // Filling a new canvas can mark the document as modified; the mark is cleared so that an
    // untouched canvas counts as unchanged.
    if (bCreateCanvas && document)
        document->setModified(false);
}
