// Documents family: the main pages (home and editing), the pages of the current
// document and the canvas view of each open document; and the presentation: the play
// range, the set-up and video-export pages, and the shows run in the presentation window.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "CDrawPanel.h"
#include "CLayerController.h"
#include "CMultiPageNavigationBar.h"
#include "CMultiPageController.h"
#include "CPageBgProp.h"
#include "CObjectListModel.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDPackageDownloadController.h"
#include "CVDPresentationWindow.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "CVdColorspaceUIControl.h"
#include "DialogPages.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "MaterialListToolbar.h"
#include "ZoomTable.h"

#include <QGraphicsScene>
#include <QQuickWidget>
#include <QScopedValueRollback>
#include <QTimer>

#include <atomic>
#include <cmath>

namespace {

const char CanvasViewStyle[] = "QGraphicsView { background-color: rgb(47,47,47); border:0px;}";
// Also stands in for any space that is not CmykColorSpace: the colour space methods below know
// just these two.
constexpr int RgbSpace = 0;
// Upper bounds of the preview in aMultiPageListOf. A larger image shrinks to fit both and keeps
// its proportions; a smaller one stays as rendered.
constexpr int PreviewWidth = 250;
constexpr int PreviewHeight = 150;
// The scene is three pages wide and high with the page in the middle. For an 800 x 600 page
// updateSceneSize sets the scene rectangle to (-800, -600, 2400, 1800), which leaves one page of
// room on every side.
constexpr int SceneFactor = 3;

// These names both open and close the dialogs: videoExport closes by the same constants that the
// set-up methods show.
const QString PresentationSetupPage = QStringLiteral("VdPresentationSetup.qml");
const QString ExportVideoPage = QStringLiteral("VdExportVideo.qml");

} // namespace

// ---- Main pages ---------------------------------------------------------------------------

void CVDMainWindow::setPageIndex(int index)
{
    // Sent even when the editing page is already the main page, unlike mainPageChanged, and before
    // the new index is stored.
    if (index == EditPageIndex)
        emit backHomeShowMaterialList();
    // The material tool bar and the folder tree come with the content browsers.
    if (index != d->m_pageIndex) {
        // Stored before the signal, so a slot that reads the index back gets the new one.
        d->m_pageIndex = index;
        emit mainPageChanged(index);
    }
}

// Switches between the canvas and the other pages. The name is stored first because placePageBar
// decides by it whether the bar may show; the settings are written even while there is no canvas
// view to switch.
void CVDMainWindow::setCurrentPage(const QString &pageName)
{
    d->m_currentPageName = pageName;
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    setting->setPageStateValue(QStringLiteral("showRuler"), d->m_showRuler);
    setting->setPageStateValue(QStringLiteral("pageName"), pageName);
    if (!d->m_graphicsView)
        return;
    if (pageName == EditPageName) {
        QRect viewRect;
        QSize viewSize;
        // Fills both values: the rectangle places the view, the size goes out with
        // updateViewPageSize further down.
        getGraphicsViewGeometry(viewRect, viewSize, rect());
        d->m_graphicsView->setGeometry(viewRect);
        d->m_graphicsView->show();
        if (d->m_cursorName == QLatin1String("init"))
            doSelectObject();
        emit updateViewPageSize(viewSize.width(), viewSize.height());
        if (CDrawPanel *panel = getDrawPanel()) {
            // Read from the page: the remembered object may belong to a closed document.
            panel->setCurrentObject(getSelectedObject());
            panel->updateCursorPos(nullptr);
        }
        // Comes after setGeometry, since the bar is placed against the bottom edge of the view's
        // rectangle.
        placePageBar();
    } else {
        d->m_graphicsView->hide();
        // The stored name is no longer the editing page's, so this call hides the bar.
        placePageBar();
        // A mask limits both what a widget paints and where it takes the mouse. Off the editing
        // page the whole Quick surface must be usable again.
        if (d->m_quickWidget)
            d->m_quickWidget->clearMask();
    }
}

// ---- Pages of the current document ----------------------------------------------------------

void CVDMainWindow::newPage()
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document || !d->m_graphicsView)
        return;
    // No page is created here: the first page of the current document becomes current and is put
    // in the view.
    document->setCurrentPageIndex(0);
    d->m_graphicsView->setPage(document->getPage(document->getCurrentPageIndex()));
}

// Makes a page current by its zero-based index and lets UpdateViewMatrix put it in the view at a
// fitting scale. The index is passed on without a range check here; gotoPage has one.
void CVDMainWindow::setCurrentPageIndex(int index)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    // The selection has to be cleared before the index changes, while getCurrentPage still answers
    // the page being left. Choosing the same page again keeps its selection.
    if (index != document->getCurrentPageIndex()) {
        if (IVdPage *leaving = document->getCurrentPage())
            leaving->clearSelection();
    }
    document->setCurrentPageIndex(index);
    UpdateViewMatrix();
}

// Adds a page to the current document and shows it through showInsertedPage. It needs a current
// page, which supplies the background and the size.
void CVDMainWindow::insertPage(int nIndex)
{
    IDocument *document = getCurrentDocument();
    IVdPage *current = document ? document->getCurrentPage() : nullptr;
    if (!current)
        return;
    IVdPage *newPage = document->createPage(0);
    if (newPage) {
        current->setValue(QStringLiteral("pageDpi"), document->getValue(QStringLiteral("docDpi")));
        // A new page looks like the page it joins: a blank page of the same background.
        newPage->setBackground(current->getBackground(), false);
    }
    // Counted before the insertion, so nIndex equal to the count is valid and appends. With 3
    // pages and index 1 in view, 3 puts the page at the end, while -1 or 4 falls back to index 2.
    const int count = document->getPageCount();
    // Without a place of its own, a new page goes right after the page in view.
    const int index = (nIndex >= 0 && nIndex <= count) ? nIndex : document->getCurrentPageIndex() + 1;
    document->insertPage(index, newPage);
    // The engine makes the new page current; it takes the size of the page it joins.
    showInsertedPage(current->getPageSize());
}

// Duplicates the page at a zero-based index and puts the copy right behind it, so the source keeps
// its index.
void CVDMainWindow::copyPage(int nIndex)
{
    IDocument *document = getCurrentDocument();
    IVdPage *source = document ? document->getPage(nIndex) : nullptr;
    // A missing document, source or copy ends up as null here, and the method returns before the
    // document is changed.
    IVdPage *copy = source ? document->copyPage(source) : nullptr;
    if (!copy)
        return;
    // The engine makes the copy current.
    document->insertPage(nIndex + 1, copy);
    showInsertedPage(source->getPageSize());
}

// Common end of insertPage and copyPage. It works on whichever page is current, so it must run
// after the document has taken the new page.
void CVDMainWindow::showInsertedPage(const QSizeF &size)
{
    IDocument *document = getCurrentDocument();
    if (!document)
        return;
    // Fractions of the size are cut off, not rounded: 595.9 becomes 595. Passing false for
    // keepZoom has the zoom set again for the new page.
    updateSceneSize(int(size.width()), int(size.height()), false);
    showPageInView(document->getCurrentPage());
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("adjustcanvas"));
    updateObjectList(true, false);
    // Just the upper limit follows the page count here; setupPresentation brings the chosen start
    // and end back within it.
    d->m_playRangeMax = document->getPageCount();
    emit playRangeMaxChanged();
}

// Deletes by zero-based index through the framework, then brings the view, object list, size
// display and play range in line with the page that is current afterwards. An index outside the
// document does nothing.
void CVDMainWindow::deletePage(int nIndex)
{
    IDocument *document = getCurrentDocument();
    if (!document || nIndex < 0 || nIndex >= document->getPageCount())
        return;
    d->m_framework->deletePage(nIndex, 0);
    // The view must not go on showing a page the document no longer has.
    showPageInView(document->getCurrentPage());
    updateObjectList(true, false);
    triggerCurrentPageSizeEx();
    // The chosen play range may now reach past the last page; setupPresentation corrects that
    // before its dialog opens.
    d->m_playRangeMax = document->getPageCount();
    emit playRangeMaxChanged();
}

void CVDMainWindow::movePages(const QList<int> &pages, int slot)
{
    if (d->m_framework)
        d->m_framework->movePages(pages, slot, 0);
}

// A single move is a movePages call with a list of one, so both take the same kind of target. By
// the rule below, moving page 1 behind page 3 takes 4.
void CVDMainWindow::movePage(int nIndexFrom, int nIndexTo)
{
    // nIndexTo is the insertion place, as the page list passes it (one past the page it
    // lands behind when moving down).
    movePages({nIndexFrom}, nIndexTo);
}

// Brings both page lists, the controller's and the page bar's, in line with the document. With
// rebuild the rows are made anew; without it just the current page is marked.
void CVDMainWindow::syncPageList(bool rebuild)
{
    IDocument *document = getCurrentDocument();
    if (!document)
        return;
    if (rebuild) {
        // This also refreshes the page bar and marks the current page, so nothing is left to do
        // after it.
        initPageRatioList();
        return;
    }
    if (CMultiPageController *pages = multiPageController())
        pages->markSelectedPage(document->getCurrentPageIndex());
    if (d->m_pageBar)
        d->m_pageBar->showCurrentPage();
}

// Goes to a zero-based page and updates the view, the object list, the size display and the mark
// in the page list. An index outside the document is ignored.
void CVDMainWindow::gotoPage(int nIndex)
{
    IDocument *document = getCurrentDocument();
    if (!document || nIndex < 0 || nIndex >= document->getPageCount())
        return;
    // The framework needs no null check of its own: getCurrentDocument gives a document only when
    // there is one.
    d->m_framework->gotoPage(nIndex, 0);
    IVdPage *page = document->getPage(nIndex);
    showPageInView(page);
    updateObjectList(true, false);
    triggerCurrentPageSizeEx();
    if (CMultiPageController *pages = multiPageController())
        pages->markSelectedPage(nIndex);
    // A page that still has selected objects keeps them as the subject; the canvas is announced
    // just for a page without a selection.
    if (page && page->getSelectedObjects().isEmpty())
        emit objectSelectionChanged(QStringLiteral("adjustcanvas"));
}

void CVDMainWindow::nextPage()
{
    // The framework decides whether there is a page to go to; at the end of the document the call
    // changes nothing.
    if (!d->m_framework || !d->m_framework->canNextPage(0))
        return;
    d->m_framework->nextPage(0);
    showCurrentPageInView();
}

void CVDMainWindow::previousPage()
{
    if (!d->m_framework || !d->m_framework->canPreviousPage(0))
        return;
    d->m_framework->previousPage(0);
    showCurrentPageInView();
}

// Common end of nextPage and previousPage. It asks the document again for its current page, so the
// framework must have moved before this runs.
void CVDMainWindow::showCurrentPageInView()
{
    IDocument *document = getCurrentDocument();
    showPageInView(document ? document->getCurrentPage() : nullptr);
    updateObjectList(true, false);
    triggerCurrentPageSizeEx();
}

void CVDMainWindow::showPageInView(IVdPage *page)
{
    // With a null page the view keeps showing what it had.
    if (!d->m_graphicsView || !page)
        return;
    d->m_graphicsView->setPage(page);
    d->m_graphicsView->centerScrollBars(false);
}

// Counts from 1 for display and answers 1 without a document. setCurrentPageIndex and gotoPage
// count from 0, so this result needs 1 taken off before it is passed to them.
int CVDMainWindow::getCurrentPageIndex()
{
    IDocument *document = getCurrentDocument();
    return document ? document->getCurrentPageIndex() + 1 : 1;
}

IDocument *CVDMainWindow::getCurrentDocument()
{
    return d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
}

// Hands out the current page with its scene, a preview image and its size. Without a page it
// returns null and leaves all three outputs untouched.
IVdPage *CVDMainWindow::aMultiPageListOf(QGraphicsScene **multiPageScen, QImage &dstImage, QSizeF &Im)
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return nullptr;
    if (multiPageScen)
        *multiPageScen = page->getScene();
    // This is the size of the page itself, not of the preview, which may be scaled down below.
    Im = page->getPageSize();
    // The fill colour has alpha 0, so areas without content stay transparent in the preview.
    QImage image = page->renderAreaToImage(page->getPageRect(), QColor(255, 255, 255, 0));
    // Images are shrunk but not enlarged. One of 1000 x 500 becomes 250 x 125, since the width is
    // the tighter bound; 200 x 100 stays as it is.
    if (image.width() > PreviewWidth || image.height() > PreviewHeight)
        image = image.scaled(PreviewWidth, PreviewHeight, Qt::KeepAspectRatio, Qt::FastTransformation);
    dstImage = image;
    return page;
}

// Adds nothing itself: the string is passed on with the signal.
void CVDMainWindow::doAddObjctPage(const QString &strAiType)
{
    emit notifyClickAiPaintingBtn(strAiType);
}

// Finds the background by the "isBackground" parameter of the page's objects. The first match in
// the page's order wins; null means no page or no such object.
CVDRootObject *CVDMainWindow::getCurrentPageBackgroundObj()
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return nullptr;
    const QList<CVDRootObject *> objects = page->getObjects();
    for (CVDRootObject *object : objects) {
        if (object->getOtherParams(QStringLiteral("isBackground")).toBool())
            return object;
    }
    return nullptr;
}

// Describes the current page's background as text: "transparent", "white", a colour such as
// "#ff0000", or a translated word for a gradient or picture. A missing document, page or
// background counts as transparent.
QString CVDMainWindow::pageBackground() const
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getCurrentPage() : nullptr;
    const CPageBgProp *background = page ? page->getBackground() : nullptr;
    if (!background || !background->isFillEnable() || background->fillType() == CPageBgProp::FillNone)
        return QStringLiteral("transparent");
    switch (background->fillType()) {
    case CPageBgProp::FillColor: {
        QColor colour = background->color();
        // The colour and the background each carry an alpha; zero in either makes the fill
        // invisible.
        if (colour.alpha() == 0 || background->alpha() == 0)
            return QStringLiteral("transparent");
        // Comparing QColor values includes alpha, so half-transparent white would not equal
        // Qt::white without this. Other partial fills lose their alpha too: red at alpha 128 reads
        // "#ff0000".
        colour.setAlpha(255);
        return colour == QColor(Qt::white) ? QStringLiteral("white") : colour.name();
    }
    case CPageBgProp::FillGradient:
        return translated("IDS_BACKGROUND_GRADIENT", "gradient");
    default:
        return translated("IDS_BACKGROUND_PICTURE", "picture");
    }
}

int CVDMainWindow::getDocColorSpace()
{
    IDocument *document = getCurrentDocument();
    return document && document->getColorSpace() == CmykColorSpace ? CmykColorSpace : RgbSpace;
}

// Switches the current document between CMYK and RGB, with the matching default profile, and
// updates its row in the document list.
void CVDMainWindow::adjustDocColorSpace(int nColorSpace)
{
    IDocument *document = getCurrentDocument();
    if (!document)
        return;
    const int wanted = nColorSpace == CmykColorSpace ? CmykColorSpace : RgbSpace;
    // Asking for the space already in use must not replace the profile or mark the document as
    // modified.
    if (document->getColorSpace() == wanted)
        return;
    // Without the colour space control the profile is empty, and the document is given that empty
    // array.
    const QByteArray profile = d->m_colorspaceControl
        ? d->m_colorspaceControl->getDefaultProfileData(wanted == CmykColorSpace ? QStringLiteral("CMYK") : QStringLiteral("RGB"))
        : QByteArray();
    document->setColorSpace(wanted);
    document->setIccProfile(profile);
    // A view's place in m_viewList serves as the row in the document list, so both must keep the
    // same order. A view that is not listed gives -1, which the check below turns away.
    const int row = int(d->m_viewList.indexOf(d->m_graphicsView));
    if (d->m_documentListModel && row >= 0 && row < d->m_documentListModel->length()) {
        // The row is read, changed in one key and written back whole, so its other values survive.
        QVariantMap item = d->m_documentListModel->get(row);
        item.insert(QStringLiteral("colorspace"), document->getColorSpace());
        d->m_documentListModel->modifyItem(row, item);
    }
    document->setModified(true);
}

void CVDMainWindow::more(const QString &strIndex)
{
    // Only the video request depends on the downloaded package. If that is unavailable, a message
    // is shown and the page in view stays.
    if (strIndex == QLatin1String("video")) {
        CVDPackageDownloadController *packages = CVDAppInstance::GetInstance()->getPackageDownloadController();
        if (!packages || !packages->videoEnable()) {
            CVDTranslator *translator = CVDTranslator::GetInstance();
            CVDMsgBoxQueue::instance()->ask(
                {translator->getString(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
                 translator->getString(QStringLiteral("IDS_CUTOUT_MSG_FUNCTION_DISABLE"), QString())});
            return;
        }
    }
    enterHostedPage(PageMoreIndex);
    // The batch page owns the window: the editing page's floating bars would cover its tabs.
    hideToolBarDialogs();
    // The batch processor's messages reach the information box for the window's whole life.
    showDialog(DialogPages::PageMore,
               strIndex.isEmpty() ? QStringLiteral("oldPageIndex=") + QString::number(d->m_returnPages.value(PageMoreIndex))
                                   : strIndex,
               false, 0, 0, width(), height(), false);
}

// The loader hands the window back as a plain pointer, which must be a CVDMainWindow. False is
// returned for a null window or once m_loadHandshake is no longer positive.
bool CVDMainWindow::loaderProgressCallback(void *window, int percent)
{
    // One value is shared by all calls. The exchange stores and compares in a single atomic step,
    // so a repeated percentage sends no second signal: 10, 10, 11 gives two signals.
    static std::atomic<int> lastPercent{0};
    auto *self = static_cast<CVDMainWindow *>(window);
    // A cancelled load reports no further progress: its dialog has gone, and the reader may
    // still be finishing what it had read.
    if (!self || self->d->m_loadHandshake.load() <= 0)
        return false;
    if (lastPercent.exchange(percent) != percent)
        emit self->notifyImageProcessProgress(percent);
    return true;
}

// Just announces the size of the current page. triggerCurrentPageSizeEx also records it in the
// document defaults.
void CVDMainWindow::triggerCurrentPageSize()
{
    if (IVdPage *page = GetCurrentPage()) {
        const QSizeF size = page->getPageSize();
        emit updateCurPageSize(int(size.width()), int(size.height()));
    }
}

void CVDMainWindow::triggerCurrentPageSizeEx()
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    const int width = int(page->getPageSize().width());
    const int height = int(page->getPageSize().height());
    // Tested after the cut to whole numbers, so a side below 1 also counts as empty and leaves the
    // recorded defaults alone.
    if (width <= 0 || height <= 0)
        return;
    emit updateCurPageSize(width, height);
    IDocument *document = page->getDocument();
    d->m_docDefaultMap.insert(QStringLiteral("docWidth"), width);
    d->m_docDefaultMap.insert(QStringLiteral("docHeight"), height);
    // "docRatio" holds the document's dpi, not a ratio of width to height.
    if (document)
        d->m_docDefaultMap.insert(QStringLiteral("docRatio"), document->getDpi());
    emit updateDocInfo();
}

// Gives the current page and its document a new size and carries it to the defaults, the page
// list, the settings, the scene and the view. Unless keepZoom is set, the zoom is then applied
// again.
void CVDMainWindow::updateSceneSize(int width, int height, bool keepZoom)
{
    d->m_docDefaultMap.insert(QStringLiteral("docWidth"), width);
    d->m_docDefaultMap.insert(QStringLiteral("docHeight"), height);
    IDocument *current = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    CMultiPageController *pages = CVDAppInstance::GetInstance()->getMultiPageController();
    // A page without height has no ratio; the page list keeps the one it had.
    if (current && pages && height != 0)
        pages->setPageAspectRatio(current->getCurrentPageIndex(), double(width) / height);
    emit updateDocInfo();
    // UpdateViewMatrix reads this size back to find its scale. A page of 800 x 600 stores 2400 x
    // 1800, which gives a scale of 3.
    CVDAppSetting::GetInstance()->SetSceneSize(SceneFactor * width, SceneFactor * height);
    if (IVdPage *page = GetCurrentPage()) {
        // The engine reports the new size back (event 21); a kept zoom is not refitted then.
        const QScopedValueRollback<bool> sizing(d->m_keepZoomWhileSizing, keepZoom);
        if (IDocument *document = page->getDocument())
            document->setDocumentSize(QSizeF(width, height));
        page->setPageSize(QSizeF(width, height));
        if (QGraphicsScene *scene = page->getScene())
            scene->setSceneRect(-width, -height, SceneFactor * width, SceneFactor * height);
        if (d->m_graphicsView)
            d->m_graphicsView->notifyViewCenter();
    }
    if (!keepZoom)
        changeViewZoom(d->m_zoomIndex, false);
    if (d->m_graphicsView)
        d->m_graphicsView->centerScrollBars(false);
    d->m_editState = true;
}

// ---- Canvas views ---------------------------------------------------------------------------

CVDGraphicsView *CVDMainWindow::createGraphicsView(IDocument *document)
{
    registerImageEffectTypes();
    CVDGraphicsView *view = nullptr;
    // A lone view that has no document yet is taken over instead of leaving an empty one in the
    // list. Otherwise a new view is made and the former one hidden.
    if (d->m_viewList.size() == 1 && d->m_graphicsView && !d->m_graphicsView->getDocument()) {
        view = d->m_graphicsView;
        view->setDocument(document);
    } else {
        if (d->m_graphicsView)
            d->m_graphicsView->hide();
        view = new CVDGraphicsView(this, this);
        connect(view, &CVDGraphicsView::eventMouseMove, this, &CVDMainWindow::slotMouseMove, Qt::UniqueConnection);
        connect(view, &CVDGraphicsView::eventMouseRelease, this, &CVDMainWindow::slotMouseRelease, Qt::UniqueConnection);
        connect(view, &CVDGraphicsView::scrollValueChanged, this, &CVDMainWindow::slotScrollValueChanged,
                Qt::UniqueConnection);
        view->setDocument(document);
        d->m_viewList.append(view);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setStyleSheet(QString::fromLatin1(CanvasViewStyle));
        // Starts hidden; setWorkspaceWidget or setCurrentPage shows it when its turn comes.
        view->hide();
        // Just above the main frame: the hosted pages stay over every canvas.
        view->lower();
        if (d->m_mainFrame)
            d->m_mainFrame->lower();
        if (d->m_maskObject)
            d->m_maskObject->raise();
        if (d->m_materialListToolbar)
            d->m_materialListToolbar->raise();
    }
    QRect viewRect;
    QSize viewSize;
    if (getGraphicsViewGeometry(viewRect, viewSize, rect()))
        view->setGeometry(viewRect);
    // Must come before m_graphicsView is replaced, while the view being left can still be reached
    // through it.
    if (d->m_graphicsView && d->m_graphicsView != view)
        d->m_graphicsView->finishPainterObject(false);
    // UpdateViewMatrix works on m_graphicsView, so the new view has to be stored first.
    d->m_graphicsView = view;
    UpdateViewMatrix();
    view->centerScrollBars(true);
    return view;
}

// Puts the document's current page in the current view, scaled to fit the stored scene size.
// Without a page or a view it does nothing.
void CVDMainWindow::UpdateViewMatrix()
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getPage(document->getCurrentPageIndex()) : nullptr;
    if (!page || !d->m_graphicsView)
        return;
    int sceneWidth = 0;
    int sceneHeight = 0;
    CVDAppSetting::GetInstance()->GetSceneSize(sceneWidth, sceneHeight);
    const QSizeF size = page->getPageSize();
    double scale = 1.0;
    // The smaller ratio lets the page fit both ways: 800 x 900 in a scene of 2400 x 1800 gives
    // min(3, 2) = 2. An empty size keeps 1.0, which avoids dividing by zero.
    if (!size.isEmpty())
        scale = std::min(sceneWidth / size.width(), sceneHeight / size.height());
    d->m_graphicsView->setPageAndScale(page, scale, scale);
}

// Fills a view that has no page yet; a page already shown is left in place.
void CVDMainWindow::attachPageToView(IVdPage *page)
{
    if (page && d->m_graphicsView && !d->m_graphicsView->getPage())
        d->m_graphicsView->setPage(page);
}

// Changes the canvas to the given document and returns its view's index in m_viewList. The leaving
// view's state is saved first, because createGraphicsView makes another view current.
int CVDMainWindow::setWorkspaceWidget(IDocument *document, bool show)
{
    if (d->m_graphicsView) {
        d->m_graphicsView->hide();
        // An open that made its document current first kept the leaving view's state then.
        if (!d->m_graphicsView->hasSavedStatus())
            d->m_graphicsView->saveViewStatus(d->m_curAction);
    }
    // The rows are the leaving document's; a refresh before the new rows come would ask
    // previews of objects that are no longer on the current page.
    if (d->m_layerController)
        d->m_layerController->clearLayer();
    CVDGraphicsView *view = createGraphicsView(document);
    if (show)
        view->show();
    return int(d->m_viewList.indexOf(view));
}

// Builds the rows of the page list again from the document, one GUID and aspect ratio for each
// page, and refreshes the page bar. The bar comes first, so it is updated even without a page
// controller.
void CVDMainWindow::initPageRatioList()
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    // The page bar's list is the second list of the same pages.
    if (d->m_pageBar)
        d->m_pageBar->showDocument();
    CMultiPageController *pages = CVDAppInstance::GetInstance()->getMultiPageController();
    if (!pages)
        return;
    QVector<CMultiPageController::PageRow> rows;
    for (IVdPage *page : document->getPages()) {
        // toSize rounds to the nearest whole number: 595.3 x 841.9 becomes 595 x 842, a ratio of
        // about 0.707.
        const QSize size = page->getPageSize().toSize();
        // A page without height has no ratio.
        rows.append({page->getPageGuid(), size.height() > 0 ? double(size.width()) / size.height() : 0.0});
    }
    pages->showPages(rows);
    // The mark goes on after the rows are in place, as it refers to one of them.
    pages->markSelectedPage(document->getCurrentPageIndex());
    emit notifySwitchDocUpPageSelect();
}

// Fits the play range to the current document before the set-up page opens. The range counts from
// 1, and without a document it stays as it was.
void CVDMainWindow::setupPresentation()
{
    IFramework *framework = GetFramework();
    if (IDocument *document = framework ? framework->getCurrentDocument() : nullptr) {
        const int count = document->getPageCount();
        if (d->m_playRangeMax != count) {
            d->m_playRangeMax = count;
            emit playRangeMaxChanged();
        }
        // A negative end stands for the last page. With 5 pages, a range of 3 to 8 becomes 3 to 5,
        // and a start of 7 goes back to 1.
        int to = d->m_playRangeTo < 0 || d->m_playRangeTo > count ? count : d->m_playRangeTo;
        int from = d->m_playRangeFrom > count ? 1 : d->m_playRangeFrom;
        if (to != d->m_playRangeTo) {
            d->m_playRangeTo = to;
            emit playRangeToChanged();
        }
        if (from != d->m_playRangeFrom) {
            d->m_playRangeFrom = from;
            emit playRangeFromChanged();
        }
    }
    showDialog(PresentationSetupPage, QString(), true, 0, 0, width(), height(), true);
}

void CVDMainWindow::startPresentation()
{
    // The zero timer lets the calling handler finish before the show starts. With this window as
    // context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { startPresentationWith(false, QVariantMap()); });
}

void CVDMainWindow::setupVideoExport()
{
    CVDAppInstance *app = CVDAppInstance::GetInstance();
    CVDPackageDownloadController *packages = app ? app->getPackageDownloadController() : nullptr;
    if (!packages || !packages->videoEnable()) {
        CVDMsgBoxQueue::instance()->ask(
            {translated("IDS_SETUP_MSG_TITLE", "Message"),
             translated("IDS_CUTOUT_MSG_FUNCTION_DISABLE", "This function is not available.")});
        return;
    }
    showDialog(ExportVideoPage, QString(), true, 0, 0, width(), height(), true);
}

void CVDMainWindow::videoExport(const QVariantMap &parameters)
{
    // Both dialogs are closed before the recording is queued, so it starts from the event loop
    // after these calls.
    closeDialog(ExportVideoPage);
    closeDialog(PresentationSetupPage);
    // The parameters are captured by value, since the caller's map may be gone when the timer
    // fires.
    QTimer::singleShot(0, this, [this, parameters] { startPresentationWith(true, parameters); });
}

// Common start of plain shows and recorded ones. The presentation window is created at first use
// and kept for later runs.
void CVDMainWindow::startPresentationWith(bool record, QVariantMap parameters)
{
    if (!d->m_presentation)
        d->m_presentation = new CVDPresentationWindow(this);
    // An end before the start is raised to it, so a range of 4 to 2 plays page 4 alone.
    if (d->m_playRangeTo < d->m_playRangeFrom) {
        d->m_playRangeTo = d->m_playRangeFrom;
        emit playRangeToChanged();
    }
    // The range counts from 1 and the presentation window is given indexes from 0: pages 2 to 5
    // are passed as 1 and 4.
    d->m_presentation->startPresentation(d->m_playRangeFrom - 1, d->m_playRangeTo - 1, record, parameters);
}

void CVDMainWindow::cancelPresentationVideoExport()
{
    // Without a presentation window no export has been started, so there is nothing to cancel.
    if (d->m_presentation)
        d->m_presentation->cancelVideoExport();
}

void CVDMainWindow::showVideoExportProgress() { showProgressDialog(DialogPages::ProgressKindVideo); }

// Ends with the same signal family that loaderProgressCallback uses for image progress, not one of
// its own for video.
void CVDMainWindow::finishVideoExportProgress() { emit notifyImageProcessFinished(); }
