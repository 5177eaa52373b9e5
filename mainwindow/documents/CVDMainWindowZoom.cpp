// Documents family: the canvas zoom (presets, fits, free rates, the loupe), the rate
// announcement after every zoom, the work area's relayout and the rulers switch; guide
// lines of the current document, from the rulers, the canvas menu and the new-guide
// dialog; and the widget page bar over the canvas view, shown by the top bar's toggle.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "GuidePosition.h"

#include "CDrawPanel.h"
#include "CMultiPageNavigationBar.h"
#include "CVDAppSetting.h"
#include "CVDCreateGuideDlg.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "MainWindowPanelHost.h"
#include "ShellImageUtil.h"
#include "ViewZoomRules.h"
#include "ZoomTable.h"

#include <QCursor>
#include <QDebug>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int NormalZoomIndex = ZoomTable::InitialIndex;
// Negative, so a fit code can never be mistaken for a position in the zoom table, which starts at
// 0.
constexpr int FitWidthZoomIndex = -19;
constexpr int FitHeightZoomIndex = -18;
constexpr int FallbackPageSide = 300;
// View pixels taken off the whole width or height before a fit, not off each side.
constexpr float FitMargin = 60.0f;

// Applies to FitZoomIndex only; the page, width and height fits use the computed ratio unshrunk.
constexpr float FitShrink = 0.95f;
constexpr float MinZoomRate = 0.01f;
// A free rate above this is refused, while a fit above it is still applied but gets no matching
// table index.
constexpr float MaxZoomRate = 999.0f;
constexpr float LargestTableRate = ZoomTable::Rates[ZoomTable::MaxIndex];
constexpr int LoupeOff = 0;
// The digits after this prefix in the cursor name are the brush value, as in "liquefy20".
const QString LiquefyCursorPrefix = QStringLiteral("liquefy");

bool isPenTool(int code)
{
    return code == ToolCode::Pen || code == ToolCode::ArtPen || code == ToolCode::ChinaBrush || code == ToolCode::SmartPen;
}

bool isPainterTool(int code)
{
    return code == ToolCode::Brush || code == ToolCode::Eraser;
}

constexpr int DialogWidth = 400;
constexpr int DialogHeight = 300;
constexpr int DialogConfirmed = 0;

QVariantMap guideRecord(int direction, int position, int unit)
{
    return {{QStringLiteral("direction"), direction},
            {QStringLiteral("position"), position},
            {QStringLiteral("unit"), unit}};
}

// Design pixels right of which the bar stays clear of the floating left tool bar
// (its margin and width, and a gap).
constexpr double LeftToolBarRight = 16 + 64 + 8;

} // namespace

// ---- Preset, fit and free zoom --------------------------------------------------------------

void CVDMainWindow::changeViewZoom(int idx, bool)
{
    if (!d->m_graphicsView)
        return;
    // Keeps the index as requested, including a negative fit code. m_viewZoomIndex instead
    // receives the nearest table index once a fit is worked out.
    d->m_zoomIndex = idx;
    QString label;
    float rate = 1.0f;
    // Stays false for an unknown index and for a page with a zero side, so neither the framework's
    // zoom nor the view's matrix changes then.
    bool apply = false;
    bool fitted = false;
    if (idx >= 0 && idx < ZoomTable::Count) {
        rate = ZoomTable::Rates[idx];
        label = ViewZoomRules::percentLabel(rate, 1);
        apply = true;
    } else if (idx == FitZoomIndex || idx == FitPageZoomIndex || idx == FitWidthZoomIndex
               || idx == FitHeightZoomIndex) {
        fitted = true;
        QSize pageSize(FallbackPageSide, FallbackPageSide);
        if (IVdPage *page = GetCurrentPage())
            pageSize = page->getPageSize().toSize();
        // A page without width or height has no fit.
        if (pageSize.width() > 0 && pageSize.height() > 0) {
            // A view 1160 wide with a left margin of 100 and a page 2000 wide gives (1160 - 100 -
            // 60) / 2000 = 0.5. If the height gives 0.8, the page fit takes 0.5, FitZoomIndex
            // 0.475, the width fit 0.5 and the height fit 0.8.
            const float fitWidth = (d->m_graphicsView->width() - d->m_viewMarginLeft - FitMargin) / float(pageSize.width());
            const float fitHeight = (d->m_graphicsView->height() - d->m_viewMarginTop - FitMargin) / float(pageSize.height());
            if (idx == FitZoomIndex) {
                rate = std::min(fitWidth, fitHeight) * FitShrink;
                // The label is built before the common floor below, so it applies the same floor
                // itself; otherwise text and rate could differ.
                label = ViewZoomRules::percentLabel(std::max(rate, MinZoomRate), 1);
            } else if (idx == FitPageZoomIndex) {
                rate = std::min(fitWidth, fitHeight);
                label = QStringLiteral("IDS_ZOOM_PAGEFULL");
            } else if (idx == FitWidthZoomIndex) {
                rate = fitWidth;
                label = QStringLiteral("IDS_ZOOM_PAGEWIDE");
            } else {
                rate = fitHeight;
                label = QStringLiteral("IDS_ZOOM_PAGEHEIGHT");
            }
            // A view smaller than its margins gives a zero or negative ratio, which would collapse
            // or mirror the page.
            rate = std::max(rate, MinZoomRate);
            if (rate > 0.0f && rate <= MaxZoomRate)
                idx = ViewZoomRules::nearestIndex(rate);
            apply = true;
        }
    }
    // Records that the present zoom came from a fit; a preset clears it here and a free rate
    // clears it in beginFreeZoom.
    d->m_viewFitted = fitted && apply;
    if (apply) {
        // Must come before the centring, because the scroll bar ranges depend on the new scale.
        applyViewZoom(rate, idx, true);
        d->m_graphicsView->centerScrollBars(false);
        // A fitted page is centred in what the floating tool bars leave free, not under them.
        if (fitted) {
            QScrollBar *horizontal = d->m_graphicsView->horizontalScrollBar();
            QScrollBar *vertical = d->m_graphicsView->verticalScrollBar();
            // Lowering the scroll value moves the page right. With a left margin of 100 it moves
            // by 50, which is the distance between the middle of the whole view and the middle of
            // the part right of the margin.
            horizontal->setValue(horizontal->value() - d->m_viewMarginLeft / 2);
            vertical->setValue(vertical->value() - d->m_viewMarginTop / 2);
        }
    }
    updateCurrentZoomRate(label, rate);
}

// Needs an existing m_graphicsView, since rebuildViewMatrix uses it unchecked. The framework, by
// contrast, may be absent.
void CVDMainWindow::applyViewZoom(float rate, int index, bool notify)
{
    if (d->m_framework)
        d->m_framework->prepareViewZoom();
    d->m_viewZoomIndex = index;
    if (d->m_framework)
        d->m_framework->setViewZoom(rate, false, notify);
    rebuildViewMatrix(rate);
}

void CVDMainWindow::rebuildViewMatrix(float rate)
{
    // The scroll position's translation survives; the scale is replaced.
    const QTransform old = d->m_graphicsView->transform();
    d->m_graphicsView->resetTransform();
    // Translating before scaling keeps the offset as it was: dx 30 stays 30 at rate 2. In the
    // reverse order Qt would multiply it by the rate and give 60.
    d->m_graphicsView->translate(old.dx(), old.dy());
    d->m_graphicsView->scale(rate, rate);
}

void CVDMainWindow::doAdjustViewScale()
{
    // Holds only until changeViewZoom applies the fit and stores the nearest table index; it
    // remains when there is no view or the page has no size.
    d->m_viewZoomIndex = FitZoomIndex;
    changeViewZoom(FitZoomIndex, false);
}

// Common first half of the free zooms: checks the rate and hands it to the framework, but leaves
// the view's matrix to the caller. fRate is raised in place to the minimum, so callers must go on
// with the changed value. On false they must not touch the view.
bool CVDMainWindow::beginFreeZoom(float &fRate, bool engineFlag, bool notify)
{
    const float current = d->m_framework ? d->m_framework->getViewZoom() : 1.0f;
    // Already at the largest zoom.
    if (current >= LargestTableRate && fRate >= LargestTableRate)
        return false;
    fRate = std::max(fRate, MinZoomRate);
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(fRate > 0.0f && fRate <= MaxZoomRate)) {
        updateCurrentZoomRate(QString(), fRate);
        return false;
    }
    d->m_viewFitted = false;
    if (d->m_framework)
        d->m_framework->prepareViewZoom();
    d->m_viewZoomIndex = ViewZoomRules::nearestIndex(fRate);
    if (d->m_framework)
        d->m_framework->setViewZoom(fRate, engineFlag, notify);
    return true;
}

void CVDMainWindow::customViewZoom(float fRate, bool bChangeView, bool bFromWheel, const QTransform &transformValue,
                                   bool updateHandler)
{
    // Read before beginFreeZoom, which replaces the framework's rate; the wheel branch needs the
    // old one for its factor.
    const float current = d->m_framework ? d->m_framework->getViewZoom() : 1.0f;
    if (!beginFreeZoom(fRate, false, updateHandler))
        return;
    if (d->m_graphicsView) {
        if (bFromWheel) {
            // The wheel scales the existing matrix by the ratio of new to old: from 0.5 to 0.75
            // the factor is 1.5. A zero old rate would divide by zero.
            if (current > 0.0f)
                d->m_graphicsView->scale(fRate / current, fRate / current);
        } else if (bChangeView) {
            // Identity stands for "no transform given", and the matrix is then rebuilt from the
            // rate. The pointer overload relies on this when it receives null.
            if (!transformValue.isIdentity())
                d->m_graphicsView->setTransform(transformValue);
            else
                rebuildViewMatrix(fRate);
        }
    }
    updateCurrentZoomRate(ViewZoomRules::percentLabel(fRate, 2), fRate);
}

void CVDMainWindow::customViewZoom(float fRate, bool bChangeView, bool bFromWheel, QTransform *transformValue,
                                   bool updateHandler)
{
    customViewZoom(fRate, bChangeView, bFromWheel, transformValue ? *transformValue : QTransform(), updateHandler);
}

// Zooms around a viewport point: the scene point under it is noted, the matrix rebuilt, and the
// view scrolled until that point is back under it.
void CVDMainWindow::customViewZoomPC(float fRate, bool bChangeView, bool bFromWheel, const QPointF &curPoint)
{
    if (!beginFreeZoom(fRate, bFromWheel, true))
        return;
    if (d->m_graphicsView && bChangeView) {
        QPointF anchor = curPoint;
        // A point of exactly (0, 0) counts as none given, so the centre of the viewport is the
        // anchor.
        if (anchor.isNull())
            anchor = QPointF(d->m_graphicsView->viewport()->width() * 0.5, d->m_graphicsView->viewport()->height() * 0.5);
        // Has to be taken with the old matrix; after the rebuild the anchor would map to a
        // different scene point.
        const QPoint scenePoint = d->m_graphicsView->mapToScene(anchor.toPoint()).toPoint();
        rebuildViewMatrix(fRate);
        const QPointF mapped = d->m_graphicsView->transform().map(QPointF(scenePoint));
        // If the scene point maps to x 200 and the anchor is at x 80, scrolling to 120 shows it at
        // 80 again. The scroll bars clamp the value, so near the edges the point may drift.
        d->m_graphicsView->horizontalScrollBar()->setValue(int(mapped.x() - anchor.x()));
        d->m_graphicsView->verticalScrollBar()->setValue(int(mapped.y() - anchor.y()));
    }
    updateCurrentZoomRate(ViewZoomRules::shortPercentLabel(fRate), fRate);
}

void CVDMainWindow::customViewZoomPC(float fRate, bool bChangeView, bool bFromWheel, QPointF *curPoint)
{
    customViewZoomPC(fRate, bChangeView, bFromWheel, curPoint ? *curPoint : QPointF());
}

// ---- After every zoom -----------------------------------------------------------------------

void CVDMainWindow::updateCurrentZoomRate(const QString &strRate, float fRate)
{
    if (!d->m_graphicsView)
        return;
    // The text is a percent label, an IDS_ZOOM_ key from a fit, or empty when no label was made,
    // so receivers must handle all three.
    emit updateViewZoomRate(strRate, fRate);
    if (CDrawPanel *panel = getDrawPanel())
        panel->invalidate();
    // The tool cursor is drawn at the view's scale.
    const int tool = d->m_framework ? d->m_framework->getCurrentTool() : 0;
    // The active tool decides first; the selected object is consulted only when neither a pen nor
    // a painter tool is in use.
    if (isPenTool(tool)) {
        createPenCursor(0, true);
    } else if (isPainterTool(tool)) {
        setPainterObjectParam();
    } else if (CVDRootObject *object = getSelectedObject()) {
        const QVariant penType = object->getOtherParams(QStringLiteral("pen_type"));
        // Only an image carrying a pen_type changes the cursor here; other selections keep the
        // present one.
        if (object->GetType() == ObjectType::Image && penType.isValid()) {
            if (penType.toString() == QLatin1String("select"))
                setCustomCursor(QStringLiteral("select"), 0);
            else
                createPenCursor(0, true);
        }
    }
    if (d->m_cursorName.startsWith(LiquefyCursorPrefix)) {
        const int brush = d->m_cursorName.mid(LiquefyCursorPrefix.size()).toInt();
        // The brush value acts as a radius: "liquefy20" at rate 1.5 gives a circle of 60 pixels
        // with its hot spot at 30, 30. A suffix that is no number reads as 0 and leaves the cursor
        // alone.
        const int size = int(2 * brush * fRate);
        if (size > 0)
            d->m_graphicsView->setCursor(QCursor(createCircleCursorPixmap(size), size / 2, size / 2));
    }
}

// ---- Loupe ----------------------------------------------------------------------------------

void CVDMainWindow::zoomNormal()
{
    if (d->m_framework)
        changeViewZoom(NormalZoomIndex, false);
}

void CVDMainWindow::zoomIn()
{
    switchLoupe(LoupeZoomIn);
}

void CVDMainWindow::zoomOut()
{
    switchLoupe(LoupeZoomOut);
}

// Asking for the active mode again switches the loupe off and returns to NEWGRAFFITI; asking for
// the other mode swaps directly, without passing through off.
void CVDMainWindow::switchLoupe(int mode)
{
    if (!d->m_graphicsView)
        return;
    if (d->m_loupeMode == mode) {
        d->m_loupeMode = LoupeOff;
        doSelectBrush(false);
        // Text editing ends before the action changes, and leftToolBarChanged is sent only on a
        // real change.
        if (d->m_curAction != NEWGRAFFITI) {
            stopTextEditing();
            d->m_curAction = NEWGRAFFITI;
            emit leftToolBarChanged(NEWGRAFFITI);
        }
        emit notifyChooseLeftFunc(QStringLiteral("graffiti"));
    } else {
        closeAiMagicPenV2IfNeeded();
        d->m_loupeMode = mode;
        setCustomCursor(mode == LoupeZoomIn ? QStringLiteral("zoomin") : QStringLiteral("zoomout"), 0);
        // Going from zoom in to zoom out keeps the LOUPE action, so only the mode and cursor
        // change.
        if (d->m_curAction != LOUPE) {
            stopTextEditing();
            d->m_curAction = LOUPE;
            emit leftToolBarChanged(LOUPE);
        }
    }
    d->m_graphicsView->setFocus(Qt::OtherFocusReason);
}

void CVDMainWindow::stopTextEditing()
{
    IVdPage *page = GetCurrentPage();
    if (page && page->getEditingObject())
        page->setEditingObject(nullptr, true);
}

// ---- Work area and rulers -------------------------------------------------------------------

void CVDMainWindow::updateWorkArea(bool centerWorkArea)
{
    setCurrentPage(EditPageName);
    if (centerWorkArea && d->m_graphicsView)
        d->m_graphicsView->centerScrollBars(false);
    // The rulers follow with the drawing panel, the pad picture with the pad controller.
}

void CVDMainWindow::updateWorkAreaAfterLoad()
{
    selectFirstUnlockedObject();
    if (d->m_pageIndex != EditPageIndex)
        emit switchEditPage();
    showToolBarDialogs();
    // The operation guide comes with its controller.
}

void CVDMainWindow::showFocusGraphicsView()
{
    if (d->m_graphicsView && !d->m_graphicsView->isVisible())
        d->m_graphicsView->show();
}

void CVDMainWindow::showRulerbar(bool bShowRulerbar)
{
    d->m_showRuler = bShowRulerbar;
    // On another tab only the flag is stored, so that switching the rulers does not bring the edit
    // page to the front.
    if (d->m_pageIndex == EditPageIndex)
        setCurrentPage(EditPageName);
}

// Null without a current document; the guide methods check for this and then do nothing.
GuideManager *CVDMainWindow::currentGuideManager()
{
    IDocument *document = getCurrentDocument();
    return document ? document->getGuideManager() : nullptr;
}

int CVDMainWindow::doDrawGuideLine(int direction, int position, int unit)
{
    GuideManager *guides = currentGuideManager();
    // AllGuides is the result when there is no manager to add the guide to.
    return guides ? guides->addGuide(guideRecord(direction, position, unit), true) : AllGuides;
}

void CVDMainWindow::doDrawGuideLineMove(int id, QMouseEvent *event)
{
    if (GuideManager *guides = currentGuideManager())
        guides->moveGuide(id, event);
}

void CVDMainWindow::doDrawGuideLineEnd(int id)
{
    // Removes this one guide, whereas doMenuRemoveGuides passes AllGuides to clear them together.
    if (GuideManager *guides = currentGuideManager())
        guides->removeGuide(id, true);
}

void CVDMainWindow::doMenuCreateGuide()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    CVDCreateGuideDlg dialog(this, CVDCreateGuideDlg::ConfirmCancel);
    // Both sides use the width ratio, which keeps the 4:3 shape. At ratio 1.5 the dialog is 600 by
    // 450, and on a 1920 by 1080 screen it sits at 660, 315.
    const int width = int(DialogWidth * setting->getObjectWidthRatio());
    const int height = int(DialogHeight * setting->getObjectWidthRatio());
    dialog.setGeometry((setting->getScreenWidth() - width) / 2, (setting->getScreenHeight() - height) / 2, width,
                       height);
    dialog.setTitleText(CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_OBJLIST_NEWGUIDE"),
                                                                QStringLiteral("New guide")));
    // The earlier state is put back rather than simply enabled, and before the result is checked,
    // so cancelling restores it too.
    const bool shortcuts = getShortcutEnabled();
    setShortcutEnabled(false);
    // A runner, when set, takes the place of the modal exec and must return the same result codes.
    const int result = d->m_guideDialogRunner ? d->m_guideDialogRunner(&dialog) : dialog.exec();
    setShortcutEnabled(shortcuts);
    if (result != DialogConfirmed) {
        qDebug() << "new guide cancelled";
        return;
    }
    // Looked up only after the dialog closes, because the current document may change while its
    // event loop runs.
    GuideManager *guides = currentGuideManager();
    if (!guides)
        return;
    // Cannot be null here: the manager just found came from the current document.
    IDocument *document = getCurrentDocument();
    const int direction = dialog.getDirection();
    const int unit = dialog.getUnitIndex();
    const int dpi = d->m_docDefaultMap.value(QStringLiteral("docRatio")).toInt();
    // The typed value is converted before it is recorded, so the record holds pixels together with
    // the unit the user chose.
    const int position = GuidePosition::toPixels(dialog.getPosition(), unit, direction, dpi,
                                                 document->getDocumentSize());
    guides->addGuide(guideRecord(direction, position, unit), true);
}

void CVDMainWindow::doMenuRemoveGuides()
{
    if (GuideManager *guides = currentGuideManager())
        guides->removeGuide(AllGuides, true);
}

void CVDMainWindow::doMenuLockGuides()
{
    if (GuideManager *guides = currentGuideManager())
        guides->setGuideLocked(AllGuides, true);
}

void CVDMainWindow::doMenuUnlockGuides()
{
    if (GuideManager *guides = currentGuideManager())
        guides->setGuideLocked(AllGuides, false);
}

void CVDMainWindow::doMenuHideGuides()
{
    if (GuideManager *guides = currentGuideManager())
        guides->setGuideHidden(AllGuides, true);
}

void CVDMainWindow::doMenuShowGuides()
{
    if (GuideManager *guides = currentGuideManager())
        guides->setGuideHidden(AllGuides, false);
}

// The state lives in the application settings; the window keeps no copy that could drift from it.
bool CVDMainWindow::isPageBarShown() const { return CVDAppSetting::GetInstance()->isPageBarShown(); }

void CVDMainWindow::setPageBarShown(bool shown)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    // Returning on an unchanged value avoids a needless signal and stops a listener that sets the
    // same value from looping.
    if (setting->isPageBarShown() == shown)
        return;
    setting->setPageBarShown(shown);
    // The bar is brought up to date before the signal, so listeners find it already shown or
    // hidden.
    placePageBar();
    emit pageBarShownChanged();
}

// Can be called repeatedly: it creates the bar on first need, then refreshes its selection,
// position and content each time it is wanted.
void CVDMainWindow::placePageBar()
{
    // Leaving the edit page hides the bar without touching the setting, so the next placement on
    // that page shows it again.
    const bool wanted = isPageBarShown() && d->m_graphicsView && d->m_currentPageName == EditPageName;
    if (!wanted) {
        if (d->m_pageBar)
            d->m_pageBar->hide();
        return;
    }
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (!d->m_pageBar) {
        // The offset and width ratio are handed over at creation only; later calls reuse the same
        // bar.
        const int yOffset = setting->workArea().value(QStringLiteral("y_offset")).toInt();
        d->m_pageBar = new CMultiPageNavigationBar(setting->getObjectWidthRatio(), yOffset, false,
                                               MainWindowPanelHost::of(this), this);
        d->m_pageBar->setObjectName(QStringLiteral("pageNavigationBar"));
    }
    d->m_pageBar->setCurrentObject(getSelectedObject());
    const QRect canvas = d->m_graphicsView->geometry();
    // At ratio 1.5 the tool bar's edge is 88 * 1.5 = 132: a canvas starting at 0 puts the bar at
    // 132, one starting at 200 puts it at 200.
    const int left = qMax(canvas.left(), int(LeftToolBarRight * setting->getObjectWidthRatio()));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A canvas with top 100
    // and height 600 has bottom 699, so a bar 40 high goes to 660 and ends flush with it.
    d->m_pageBar->move(left, canvas.bottom() + 1 - d->m_pageBar->height());
    d->m_pageBar->updateBarRect();
    // The bar may have been away over a tab switch: its rows come from the document in front.
    d->m_pageBar->showDocument();
    d->m_pageBar->show();
    // The bar overlaps the canvas, so it has to be stacked above it.
    d->m_pageBar->raise();
}

// Null until placePageBar has first needed the bar; hiding it later does not reset the pointer.
CMultiPageNavigationBar *CVDMainWindow::pageBar() const { return d->m_pageBar; }
