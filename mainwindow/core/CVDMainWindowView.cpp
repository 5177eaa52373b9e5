// Core family: the zoom steps of the canvas, the view queries of QML and the cursor
// that the canvas shows over objects.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CDrawPanel.h"

#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "CanvasCursor.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ZoomTable.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QQuickItem>
#include <QQuickWidget>

#include <algorithm>

namespace {

// The fit modes share the index field with the zoom table, so they are negative to stay apart from
// its indexes, which start at 0.
constexpr int FitPageIndex = -20;
constexpr int FitWidthIndex = -19;
constexpr int FitHeightIndex = -18;

constexpr int ActionResizing = 2;

QVariantMap zoomEntry(int index, const QString &text)
{
    return {{QStringLiteral("zoomIndex"), index}, {QStringLiteral("zoomText"), text}};
}

} // namespace

// The list is built on the first call and kept, so its translated texts stay in the language
// active at that time. The three fit modes come first, then the fixed rates.
QVariantList CVDMainWindow::getZoomModel()
{
    if (d->m_zoomModel.isEmpty()) {
        CVDTranslator *translator = CVDTranslator::GetInstance();
        d->m_zoomModel << zoomEntry(FitPageIndex, translator->getString(QStringLiteral("IDS_ZOOM_PAGEFULL"),
                                                                     QStringLiteral("Fit on screen"))
                                                   + QStringLiteral("(Ctrl+0)"))
                    << zoomEntry(FitWidthIndex, translator->getString(QStringLiteral("IDS_ZOOM_PAGEWIDE"),
                                                                      QStringLiteral("Width adaptation")))
                    << zoomEntry(FitHeightIndex, translator->getString(QStringLiteral("IDS_ZOOM_PAGEHEIGHT"),
                                                                       QStringLiteral("Height adaptation")));
        // Runs from the highest index down to 0, both included, which puts the largest rate on
        // top. A rate of 1.5 is shown as "150.0%".
        for (int i = ZoomTable::MaxIndex; i >= 0; --i) {
            d->m_zoomModel << zoomEntry(i, QString::number(double(ZoomTable::Rates[i]) * 100.0, 'f', 1)
                                            + QLatin1Char('%'));
        }
    }
    return d->m_zoomModel;
}

// Relies on the rates being sorted in ascending order, since it takes the first and last entries
// without searching.
void CVDMainWindow::getZoomRange(float &min, float &max) const
{
    min = ZoomTable::Rates[0];
    max = ZoomTable::Rates[ZoomTable::MaxIndex];
}

float CVDMainWindow::getViewScaleValue() const
{
    return d->m_framework ? d->m_framework->getViewZoom() : 1.0f;
}

// Steps from the scale the view really has, not from the stored zoom index, so it also works after
// a fit has left a scale between two table rates. The target is used directly as an index into the
// rates.
void CVDMainWindow::zoomStep(bool zoomIn)
{
    if (!d->m_graphicsView)
        return;
    const int target = ZoomTable::stepTarget(getViewScaleValue(), zoomIn);
    customViewZoomPC(ZoomTable::Rates[target], true, false, QPointF(0, 0));
}

// Recentres the scroll bars first, then applies the stored zoom index again.
void CVDMainWindow::updateSceneZoom()
{
    if (d->m_graphicsView)
        d->m_graphicsView->centerScrollBars(false);
    changeViewZoom(d->m_zoomIndex, false);
}

// Gives the position of the scene origin in view coordinates, or (0, 0) without a view.
QPoint CVDMainWindow::getCurrentFocusSceneLeftTopPoint() const
{
    return d->m_graphicsView ? d->m_graphicsView->mapFromScene(QPointF(0, 0)) : QPoint(0, 0);
}

QMatrix4x4 CVDMainWindow::getCurrentFocusSceneMatrix4x4() const
{
    return d->m_graphicsView ? QMatrix4x4(d->m_graphicsView->transform()) : QMatrix4x4();
}

// The panel is looked up by object name in the QML tree on first need and then kept. Until the
// root object exists the result is null and the next call tries again, so callers must check it.
CDrawPanel *CVDMainWindow::getDrawPanel()
{
    if (!d->m_drawPanel && d->m_quickWidget && d->m_quickWidget->rootObject())
        d->m_drawPanel = d->m_quickWidget->rootObject()->findChild<CDrawPanel *>(QStringLiteral("widgetPanel"));
    return d->m_drawPanel;
}

void CVDMainWindow::hideFocusGraphicsView()
{
    if (d->m_graphicsView && d->m_graphicsView->isVisible())
        d->m_graphicsView->hide();
}

void CVDMainWindow::updateRulerPos(QPoint &pt)
{
    if (CDrawPanel *panel = getDrawPanel())
        panel->updateCursorPos(&pt);
}

// Follows the pointer in stages: update the ruler, choose the object concerned, leave early where
// the cursor must not change, then hit-test the object and set a cursor from the result.
void CVDMainWindow::slotMouseMove(QPoint &ptCursor)
{
    if (!d->m_graphicsView || d->m_curAction == BEZIER_PEN || g_mainWindowClosing)
        return;
    // Done before the page and object checks, so the ruler follows the pointer even over an empty
    // canvas.
    updateRulerPos(ptCursor);
    doHidePenSize();

    CVDRootObject *obj = d->m_currentObject;
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    const int tool = d->m_framework->getCurrentTool();
    // With the selection tool, the page's selection takes precedence over the current object,
    // which remains the fallback when nothing is selected.
    if (tool == ToolCode::Selection) {
        if (CVDRootObject *selection = page->getSelectionObject())
            obj = selection;
    }
    if (!obj)
        return;

    // The tool and group filters below apply only while no object is being edited; during editing
    // the handles need their cursors whatever the tool.
    CVDRootObject *editing = page->getEditingObject();
    if (!editing) {
        if (tool == ToolCode::Pen || tool == ToolCode::Hand || tool == ToolCode::FreeShape)
            return;
        if (tool == ToolCode::Selection && d->m_framework->getStringValue(QStringLiteral("key_selection")) == QLatin1String("bucket"))
            return;
        // A selection group stops the cursor update, except for an image whose "move_action"
        // parameter is true.
        if (page->selectionGroup()
            && !(obj->GetType() == ObjectType::Image && obj->getOtherParams(QStringLiteral("move_action")).toBool()))
            return;
    }

    // The pointer arrives in global coordinates and goes through the view to the scene. The
    // position is stored before the next check, so it stays current for the drawing tools that
    // return there.
    const QPoint local = d->m_graphicsView->mapFromGlobal(ptCursor);
    d->m_lastScenePos = d->m_graphicsView->mapToScene(local);
    if (!editing
        && (tool == ToolCode::AdjustPen || tool == ToolCode::Brush || tool == ToolCode::Eraser || tool == ToolCode::AiMagicPen))
        return;
    // During a resize the cursor stays as it is, even if the pointer slips off the handle.
    if (obj->isActionResize() || obj->currentAction() == ActionResizing)
        return;

    // The hit test gets the point in the item's own coordinates, so the item's position and
    // transform are already accounted for. Without an item the scene point is used.
    QGraphicsItem *item = obj->GetGraphicsItemPtr();
    const QPointF itemPoint = item ? item->mapFromScene(d->m_lastScenePos) : d->m_lastScenePos;
    const CanvasCursor cursor =
        canvasCursorForHandle(obj->HitTestHandle(itemPoint), obj->getRotate(), getStretchMode(), editing != nullptr);
    // An empty name means no handle cursor applies. The selection tool then asks the object for
    // one, and other tools get "other", except text, brush and eraser, which keep their current
    // cursor. Brush and eraser reach this point only during editing.
    if (!cursor.name.isEmpty()) {
        setCustomCursor(cursor.name, cursor.angle);
    } else if (tool == ToolCode::Selection) {
        setSelectionCursor(obj->getCurrentCursor(itemPoint, QApplication::keyboardModifiers()));
    } else if (tool != ToolCode::Text && tool != ToolCode::Brush && tool != ToolCode::Eraser) {
        setCustomCursor(QStringLiteral("other"), 0);
    }
}
