// The engine's object events (text editing, the selection region, polygons, the clone
// brush) and the text layer's name that follows its text.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CLayerController.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBoxQueue.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QDataStream>
#include <QPolygon>
#include <QRegion>

namespace {

constexpr int PropPolygon = 5004;

// The polygon block of property 5004: its kind, its frame, the angle, a fixed value and
// the points relative to the frame's corner.
constexpr qint32 PolygonKind = 2;
constexpr qint32 PolygonFixed = 50;
constexpr int PolygonPenWidth = 5;

} // namespace

// Nothing of these reaches a window without its canvas view.

void CVDMainWindow::onTextEditingChanged(CVDRootObject *text, bool editing)
{
    // Without the canvas view the whole event is dropped, so the layer name, the shortcut flag and
    // the tool stay as they were.
    if (!d->m_graphicsView)
        return;
    // While editing is true this call changes nothing; the layer is renamed when the edit ends.
    updateTextLayerName(text, editing);
    d->m_shortcutEnabled = !editing;
    // The window's action, the announced tool name and doSelect follow only if the engine is
    // already back on Select. After an edit that ends under another tool, the window's tool state
    // is left alone.
    if (!editing && d->m_framework && d->m_framework->getCurrentTool() == ToolCode::Select) {
        setAction(SELECT);
        notifyCurrentToolChangedImpl(QStringLiteral("select_tool"));
        doSelect();
    }
}

void CVDMainWindow::onTextEditFinished(CVDRootObject *text)
{
    if (d->m_graphicsView)
        updatePageScene(CLayerController::objectId(text));
}

void CVDMainWindow::onTextSelectionChanged(CVDRootObject *, int start, int end)
{
    if (!d->m_graphicsView)
        return;
    // Both ends go into the shared map before the signal, so a listener that reads the map sees a
    // matching pair.
    d->m_textAttribute.insert(QStringLiteral("textcursor_start"), start);
    d->m_textAttribute.insert(QStringLiteral("textcursor_end"), end);
    emit updateTextAttribute();
}

void CVDMainWindow::onTextHover(CVDRootObject *, bool entered, bool horizontal)
{
    if (!d->m_graphicsView)
        return;
    if (entered) {
        // One slot holds the cursor, not a stack: a leave restores what the latest entry saved, so
        // it must be filled before setCustomCursor.
        d->m_savedCursorName = d->m_cursorName;
        d->m_savedCursorRotated = d->m_cursorAngle;
        setCustomCursor(horizontal ? QStringLiteral("text-horizontal-in") : QStringLiteral("text-vertical-in"), 0);
    } else {
        setCustomCursor(d->m_savedCursorName, d->m_savedCursorRotated);
    }
}

void CVDMainWindow::onSelectionInfoChanged(const QVariantMap &info)
{
    if (!d->m_graphicsView)
        return;
    // Merged key by key: keys missing from this event keep their earlier values.
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        d->m_selectionInfo.insert(it.key(), it.value());
    emit selectionInfoChanged();
}

void CVDMainWindow::onSelectionCopiedToImage(CVDRootObject *image)
{
    if (!d->m_graphicsView)
        return;
    OnObjectCreated(image);
    sortLayerRowsByZorder(d->m_layerController);
}

void CVDMainWindow::onPolygonDrawn(const QPolygon &corners, double angle)
{
    IVdPage *page = GetCurrentPage();
    if (!d->m_graphicsView || !page || !d->m_framework)
        return;
    // The region's box counts covered pixels. Corners (10,10), (110,10), (110,60), (10,60) give
    // top left (10,10) and size 100 x 50.
    const QRect bounds = QRegion(corners, Qt::OddEvenFill).boundingRect();
    const QPointF topLeft = bounds.topLeft();
    const QSizeF size = bounds.size();

    CVDRootObject *obj = d->m_framework->createObject(ObjectType::MathObject, -1, true, page);
    if (!obj)
        return;
    obj->setMyPenColor(QColor(Qt::red), false);
    obj->setMyPenWidth(PolygonPenWidth, false);
    // The object carries the page position, which is why the block's frame starts at (0,0).
    page->addObject(obj, topLeft, false, false);

    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    // The order and widths of these values are the block's format. Four corners take 52 bytes of
    // header, 64 of points and 1 for the closing flag, 117 in all.
    out << PolygonKind << QPointF(0, 0) << QPointF(size.width(), size.height()) << angle << PolygonFixed
        << qint32(corners.size());
    // With top left (10,10), the corner (110,60) is written as (100,50).
    for (const QPoint &point : corners)
        out << QPointF(point.x() - topLeft.x(), point.y() - topLeft.y());
    out << false;
    // A second stream is needed because the first stands at the end of the block; this one reads
    // from its start.
    QDataStream in(block);
    obj->SetSpecialProperty(PropPolygon, in, false);
}

void CVDMainWindow::onCloneSourceMissing()
{
    if (!d->m_graphicsView)
        return;
    showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE", ""),
                      translated("IDS_DIALOG_CLONEBRUSH_MSG",
                                 "Unable to use a clone brush because the region to be copied is not yet defined "
                                 "(hold down Alt and click to define the point as the source)."),
                      QStringLiteral("warning"));
}
void CVDMainWindow::updateTextLayerName(CVDRootObject *obj, bool editing)
{
    if (editing || !obj || obj->GetType() != ObjectType::Text)
        return;
    const QVariantMap attributes = obj->getAllAttributes();
    // A name marked as changed by hand is never overwritten by the text.
    const bool manual = obj->getOtherParams(QStringLiteral("TEXT_LAYERNAME_MANUALCHANGED_KEY")).toBool();
    if (!attributes.contains(QStringLiteral("text")) || manual)
        return;
    QString name = CLayerController::textLayerName(attributes.value(QStringLiteral("text")).toString());
    // Text that yields no name keeps the object's present name instead of blanking the layer.
    if (name.isEmpty())
        name = obj->getOtherParams(QStringLiteral("object_name")).toString();
    // Kept on the object, so a rebuilt list and a reopened document show the same name.
    obj->setOtherParams(QStringLiteral("object_name"), name);
    // The list is optional: without a controller the name is still stored on the object.
    if (d->m_layerController)
        d->m_layerController->setLayerName(CLayerController::objectId(obj), name);
}
