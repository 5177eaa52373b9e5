// Documents family: turning, mirroring and flipping the whole page as one undo step, the
// page's background picture and the unchanged mark of a new canvas.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CPlatformAPI.h"
#include "CRotatecavasCommand.h"
#include "CUndoRedo.h"
#include "CVDAppInstance.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PageObjects.h"

#include <QPointer>
#include <QtDebug>

#include <cmath>

namespace {

constexpr int QuarterTurn = 90;
constexpr int ThreeQuarterTurn = 270;
// Keeps 89.999… from truncating to 89.
constexpr double AngleSlack = 0.01;
constexpr int AlbumPickerKind = 0;

} // namespace

// Only puts a command on the undo stack; the page itself is changed in rotateCanvasByCommand.
// Without a page nothing is pushed, so no empty undo step appears.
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
    // The old rectangle is kept from before the scene is resized, because the objects' new places
    // are worked out from it.
    const QRectF pageRect = page->getPageRect();
    const int width = int(pageRect.width());
    const int height = int(pageRect.height());
    if (angle != 0) {
        // The remainder keeps the sign of the angle, so a full turn is added and the remainder
        // taken again: -90 becomes 270 and 450 becomes 90, which the comparisons below rely on.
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
        if (mirror) {
            object->setMirror(!object->isMirror(), false);
            // The gap to the left edge becomes the gap to the right: on a page 1000 wide, an
            // object 200 wide at x 100 goes to 700. Mirroring again brings it back to 100.
            object->setPos(QPointF(width - pos.x() - size.width(), pos.y()), false);
        } else if (flip) {
            object->setFlip(!object->isFlip(), false);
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
    // On a page of 800 x 600, a centre at (100, 50) goes to (550, 100) for a quarter turn and to
    // (50, 700) for three quarters.
    const QPointF turned = angle == QuarterTurn ? QPointF(oldPageRect.height() - centre.y(), centre.x())
                                                : QPointF(centre.y(), oldPageRect.width() - centre.x());
    // An object already at 180 turned by 270 gives 450.01, which wraps to 90.01 and is cut to 90.
    const int rotation = int(std::fmod(angle + object->getRotate() + AngleSlack, double(FullTurn)));
    qDebug() << "rotateCanvasImpl  setRotate(" << rotation << "," << turned;
    object->setRotate(rotation, turned, false);
}

void CVDMainWindow::setBackground()
{
    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    if (!platform)
        return;
    // The picker may answer after the window is gone; QPointer is null by then, and the answer is
    // dropped.
    QPointer<CVDMainWindow> self(this);
    platform->GetAlbumImage(AlbumPickerKind, [self](const QString &path) {
        IVdPage *page = self ? self->GetCurrentPage() : nullptr;
        if (page && !path.isEmpty())
            page->setBackgroundPicture(path);
    });
}

void CVDMainWindow::setCreateCanvas(bool bCreateCanvas)
{
    // Clears the modified mark only for a new canvas; with false the call does nothing.
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (bCreateCanvas && document)
        document->setModified(false);
}
