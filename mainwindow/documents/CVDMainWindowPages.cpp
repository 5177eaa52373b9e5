// Documents family: the main pages (home and editing), the pages of the current
// document, the canvas view of each open document and the new-document road.
#include "CVDMainWindow.h"

#include "CLayerController.h"
#include "CMultiPageController.h"
#include "CObjectListModel.h"
#include "CPageBgProp.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDTranslator.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ZoomTable.h"

#include <QScopedValueRollback>
#include <QColor>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QQuickWidget>

#include <cmath>

namespace {

const char CanvasViewStyle[] = "QGraphicsView { background-color: rgb(47,47,47); border:0px;}";
const QString EditPageName = QStringLiteral("VdImageCombine");
constexpr int HomePageIndex = 0;
constexpr int EditPageIndex = 1;
constexpr int DefaultZoomIndex = 9;
constexpr int FitZoomIndex = -100;
constexpr int FitPageZoomIndex = -20;
constexpr int FitWidthZoomIndex = -19;
constexpr int FitHeightZoomIndex = -18;
constexpr int SelectToolCode = 91;
constexpr int SceneFactor = 3;
constexpr float FitMargin = 60.0f;
constexpr float FitShrink = 0.95f;
constexpr float MinZoomRate = 0.01f;
constexpr float MaxZoomRate = 999.0f;
const auto &ZoomLevels = ZoomTable::Rates;
constexpr int ZoomLevelCount = ZoomTable::Count;

// Halving search over the zoom table; a tie goes to the lower index.
int nearestZoomIndex(float rate)
{
    int lo = 0;
    int hi = ZoomLevelCount - 1;
    int mid = (lo + hi) / 2;
    while (hi - lo > 1) {
        if (ZoomLevels[mid] == rate)
            return mid;
        if (ZoomLevels[mid] > rate)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
    }
    return rate - ZoomLevels[lo] > ZoomLevels[hi] - rate ? hi : lo;
}

QString percentLabel(float rate)
{
    return QString::number(double(rate) * 100.0, 'f', 1) + QLatin1Char('%');
}

} // namespace

// ---- Main pages ---------------------------------------------------------------------------

void CVDMainWindow::setPageIndex(int index)
{
    if (index == EditPageIndex)
        emit backHomeShowMaterialList();
    // The material tool bar and the folder tree come with the content browsers.
    if (index != m_pageIndex) {
        m_pageIndex = index;
        emit mainPageChanged(index);
    }
}

void CVDMainWindow::setCurrentPage(const QString &pageName)
{
    m_currentPageName = pageName;
    if (!m_graphicsView)
        return;
    if (pageName == EditPageName) {
        QRect viewRect;
        QSize viewSize;
        getGraphicsViewGeometry(viewRect, viewSize, rect());
        m_graphicsView->setGeometry(viewRect);
        m_graphicsView->show();
        if (m_cursorName == QLatin1String("init"))
            doSelectObject();
        emit updateViewPageSize(viewSize.width(), viewSize.height());
    } else {
        m_graphicsView->hide();
        if (m_quickWidget)
            m_quickWidget->clearMask();
    }
}

// ---- Pages of the current document ----------------------------------------------------------

void CVDMainWindow::newPage()
{
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    if (!document || !m_graphicsView)
        return;
    document->setCurrentPageIndex(0);
    m_graphicsView->setPage(document->getPage(document->getCurrentPageIndex()));
}

void CVDMainWindow::setCurrentPageIndex(int index)
{
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    if (index != document->getCurrentPageIndex()) {
        if (IVdPage *leaving = document->getCurrentPage())
            leaving->clearSelection();
    }
    document->setCurrentPageIndex(index);
    UpdateViewMatrix();
}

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
    if (width <= 0 || height <= 0)
        return;
    emit updateCurPageSize(width, height);
    IDocument *document = page->getDocument();
    m_docDefaultMap.insert(QStringLiteral("docWidth"), width);
    m_docDefaultMap.insert(QStringLiteral("docHeight"), height);
    if (document)
        m_docDefaultMap.insert(QStringLiteral("docRatio"), document->getDpi());
    emit updateDocInfo();
}

void CVDMainWindow::updateSceneSize(int width, int height, bool keepZoom)
{
    m_docDefaultMap.insert(QStringLiteral("docWidth"), width);
    m_docDefaultMap.insert(QStringLiteral("docHeight"), height);
    IDocument *current = m_framework ? m_framework->getCurrentDocument() : nullptr;
    CMultiPageController *pages = CVDAppInstance::GetInstance()->getMultiPageController();
    // A page without height has no ratio; the page list keeps the one it had.
    if (current && pages && height != 0)
        pages->setPageAspectRatio(current->getCurrentPageIndex(), double(width) / height);
    emit updateDocInfo();
    CVDAppSetting::GetInstance()->SetSceneSize(SceneFactor * width, SceneFactor * height);
    if (IVdPage *page = GetCurrentPage()) {
        // The engine reports the new size back (event 21); a kept zoom is not refitted then.
        const QScopedValueRollback<bool> sizing(m_keepZoomWhileSizing, keepZoom);
        if (IDocument *document = page->getDocument())
            document->setDocumentSize(QSizeF(width, height));
        page->setPageSize(QSizeF(width, height));
        if (QGraphicsScene *scene = page->getScene())
            scene->setSceneRect(-width, -height, SceneFactor * width, SceneFactor * height);
        if (m_graphicsView)
            m_graphicsView->notifyViewCenter();
    }
    if (!keepZoom)
        changeViewZoom(m_zoomIndex, false);
    if (m_graphicsView)
        m_graphicsView->centerScrollBars(false);
    m_editState = true;
}

// ---- Canvas views ---------------------------------------------------------------------------

CVDGraphicsView *CVDMainWindow::createGraphicsView(IDocument *document)
{
    registerImageEffectTypes();
    CVDGraphicsView *view = nullptr;
    if (m_viewList.size() == 1 && m_graphicsView && !m_graphicsView->getDocument()) {
        view = m_graphicsView;
        view->setDocument(document);
    } else {
        if (m_graphicsView)
            m_graphicsView->hide();
        view = new CVDGraphicsView(this);
        connect(view, &CVDGraphicsView::eventMouseMove, this, &CVDMainWindow::slotMouseMove, Qt::UniqueConnection);
        view->setDocument(document);
        m_viewList.append(view);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setStyleSheet(QString::fromLatin1(CanvasViewStyle));
        view->hide();
        // Just above the main frame: the hosted pages stay over every canvas.
        view->lower();
        if (m_mainFrame)
            m_mainFrame->lower();
        if (m_maskObject)
            m_maskObject->raise();
    }
    QRect viewRect;
    QSize viewSize;
    if (getGraphicsViewGeometry(viewRect, viewSize, rect()))
        view->setGeometry(viewRect);
    if (m_graphicsView && m_graphicsView != view)
        m_graphicsView->finishPainterObject(false);
    m_graphicsView = view;
    UpdateViewMatrix();
    view->centerScrollBars(true);
    return view;
}

void CVDMainWindow::UpdateViewMatrix()
{
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getPage(document->getCurrentPageIndex()) : nullptr;
    if (!page || !m_graphicsView)
        return;
    int sceneWidth = 0;
    int sceneHeight = 0;
    CVDAppSetting::GetInstance()->GetSceneSize(sceneWidth, sceneHeight);
    const QSizeF size = page->getPageSize();
    double scale = 1.0;
    if (!size.isEmpty())
        scale = std::min(sceneWidth / size.width(), sceneHeight / size.height());
    m_graphicsView->setPageAndScale(page, scale, scale);
}

void CVDMainWindow::attachPageToView(IVdPage *page)
{
    if (page && m_graphicsView && !m_graphicsView->getPage())
        m_graphicsView->setPage(page);
}

int CVDMainWindow::setWorkspaceWidget(IDocument *document, bool show)
{
    if (m_graphicsView) {
        m_graphicsView->hide();
        m_graphicsView->saveViewStatus(m_curAction);
    }
    CVDGraphicsView *view = createGraphicsView(document);
    if (show)
        view->show();
    return int(m_viewList.indexOf(view));
}

bool CVDMainWindow::checkOpenDocumentCount()
{
    // The open limit comes with closing documents.
    return true;
}

QString CVDMainWindow::getOpenDocumentNameSeal()
{
    return QString();
}

// ---- Zoom -----------------------------------------------------------------------------------

void CVDMainWindow::changeViewZoom(int idx, bool)
{
    if (!m_graphicsView)
        return;
    QString label;
    float rate = 1.0f;
    bool apply = false;
    if (idx >= 0 && idx < ZoomLevelCount) {
        rate = ZoomLevels[idx];
        label = percentLabel(rate);
        apply = true;
    } else if (idx == FitZoomIndex || idx == FitPageZoomIndex || idx == FitWidthZoomIndex
               || idx == FitHeightZoomIndex) {
        QSize pageSize(300, 300);
        IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
        if (IVdPage *page = document ? document->getCurrentPage() : nullptr)
            pageSize = page->getPageSize().toSize();
        if (!pageSize.isEmpty()) {
            const float fitWidth = (m_graphicsView->width() - m_viewMarginLeft - FitMargin) / float(pageSize.width());
            const float fitHeight = (m_graphicsView->height() - m_viewMarginTop - FitMargin) / float(pageSize.height());
            if (idx == FitZoomIndex) {
                rate = std::min(fitWidth, fitHeight) * FitShrink;
                label = percentLabel(rate);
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
            rate = std::max(rate, MinZoomRate);
            if (rate > 0.0f && rate <= MaxZoomRate)
                idx = nearestZoomIndex(rate);
            apply = true;
        }
    }
    if (apply) {
        if (m_framework) {
            m_framework->prepareViewZoom();
            m_framework->setViewZoom(rate, false, true);
        }
        m_zoomIndex = idx;
        const QTransform old = m_graphicsView->transform();
        m_graphicsView->resetTransform();
        m_graphicsView->translate(old.dx(), old.dy());
        m_graphicsView->scale(rate, rate);
        m_graphicsView->centerScrollBars(false);
    }
    updateCurrentZoomRate(label, rate);
}

void CVDMainWindow::updateCurrentZoomRate(const QString &strRate, float fRate)
{
    if (!m_graphicsView)
        return;
    // The rulers and the tool cursor follow the scale with their own issues.
    emit updateViewZoomRate(strRate, fRate);
}

void CVDMainWindow::zoomNormal()
{
    if (m_framework)
        changeViewZoom(DefaultZoomIndex, false);
}

void CVDMainWindow::zoomIn()
{
    // The loupe comes with the canvas input.
}

void CVDMainWindow::initPageRatioList()
{
    CMultiPageController *pages = CVDAppInstance::GetInstance()->getMultiPageController();
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    if (!pages || !document)
        return;
    pages->clearPages();
    const QList<IVdPage *> documentPages = document->getPages();
    for (int i = 0; i < documentPages.size(); ++i) {
        const QSize size = documentPages.at(i)->getPageSize().toSize();
        // A page without height has no ratio.
        pages->addPage(i, size.height() > 0 ? double(size.width()) / size.height() : 0.0);
    }
    emit notifySwitchDocUpPageSelect();
}

void CVDMainWindow::updateObjectList(bool, bool)
{
    // The layer rows come with the layer panel.
}

// ---- New documents --------------------------------------------------------------------------

void CVDMainWindow::newDocument()
{
    if (!checkOpenDocumentCount())
        return;
    if (m_curAction != SELECT)
        setAction(SELECT);
    emit mainPageChanged(1);
    emit mainLayoutChanged(QStringLiteral("newDocument"));
}

void CVDMainWindow::doNewDocument(const QString &, int x, int y, int width, int height)
{
    if (!checkOpenDocumentCount())
        return;
    closeDialog(QStringLiteral("./VdRecentAdd.qml"));
    // The new page's size is read before the document-change refresh announces the
    // engine's default page size into docInfo.
    const int docWidth = m_docDefaultMap.value(QStringLiteral("docWidth")).toInt();
    const int docHeight = m_docDefaultMap.value(QStringLiteral("docHeight")).toInt();
    const int dpi = m_docDefaultMap.value(QStringLiteral("docRatio")).toInt();
    IDocument *document = m_framework ? m_framework->createDocument(1, QString(), true) : nullptr;
    if (document) {
        document->setValue(QStringLiteral("zoom_CanvasPageWidth"), width);
        document->setValue(QStringLiteral("zoom_CanvasPageHeight"), height);
        QString name = m_docDefaultMap.value(QStringLiteral("docName")).toString();
        if (name.isEmpty())
            name = CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_USER_NULL_IMAGENAME"),
                                                           QStringLiteral("unnamed"));
        if (m_usedDocumentNames.contains(name))
            name += QLatin1Char(' ') + QString::number(m_unnamedCounter++);
        m_usedDocumentNames.insert(name, 1);
        document->setValue(QStringLiteral("docName"), name);
        m_layerController->clearLayer();
        const bool cmyk = m_docDefaultMap.value(QStringLiteral("docColorSpace")).toInt() == 1;
        if (cmyk)
            document->setColorSpace(1);
        m_framework->setCurrentTool(SelectToolCode, false, nullptr);

        setWorkspaceWidget(document, false);
        refreshAfterDocumentChange(true, false);
        m_zoomIndex = DefaultZoomIndex;
        setCurrentPage(EditPageName);

        document->setValue(QStringLiteral("docDpi"), dpi);
        document->setValue(QStringLiteral("isOnline"), false);
        if (IVdPage *page = GetCurrentPage()) {
            page->setValue(QStringLiteral("pageDpi"), dpi);
            CPageBgProp background;
            background.setFillEnable(true);
            background.setFillType(CPageBgProp::FillColor);
            QColor colour(m_docDefaultMap.value(QStringLiteral("docBgColor")).toString());
            if (colour.alpha() == 0) {
                // A transparent canvas keeps its colour for when the fill is turned on.
                background.setFillType(CPageBgProp::FillNone);
                background.setUseTransparentImage(true);
                colour.setAlpha(255);
            }
            background.setColor(colour);
            page->setBackground(&background, false);
            if (m_graphicsView)
                m_graphicsView->setGeometry(getEditViewRect(x, y, width, height));
            updateSceneSize(docWidth, docHeight, false);
            document->setModified(false);
            if (cmyk)
                document->setColorSpace(1);
        }
        m_zoomIndex = FitZoomIndex;
        changeViewZoom(FitZoomIndex, false);
        if (m_graphicsView) {
            m_graphicsView->centerScrollBars(false);
            m_graphicsView->show();
        }
        doSelectObject();
        updateObjectList(true, true);
        updateUndoHistoryModel();
        initPageRatioList();
    }
    showToolBarDialogs();
}

// ---- Open-document list -------------------------------------------------------------------

void CVDMainWindow::refreshAfterDocumentChange(bool, bool clearLayers)
{
    if (!m_graphicsView)
        return;
    int count = int(m_viewList.size());
    if (!m_viewList.isEmpty() && !m_viewList.first()->getDocument())
        --count;
    emit documentCountChanged(count);
    updateDocumentList();
    if (clearLayers)
        m_layerController->clearLayer();
    if (m_framework)
        emit undoredoStatusChanged(m_framework->canUndo(), m_framework->canRedo());
    const int index = int(m_viewList.indexOf(m_graphicsView));
    if (count > 0) {
        emit currentDocumentChanged(index);
        if (index >= 0)
            triggerCurrentPageSizeEx();
    } else {
        emit currentDocumentChanged(-1);
    }
}

void CVDMainWindow::updateDocumentList()
{
    if (!m_documentListModel)
        return;
    QStringList modified;
    for (int row = 0; row < m_documentListModel->length(); ++row)
        modified << m_documentListModel->get(row, QStringLiteral("modify")).toString();
    m_documentListModel->clear();
    CVDTranslator *translator = CVDTranslator::GetInstance();
    for (int i = 0; i < m_viewList.size(); ++i) {
        IDocument *document = m_viewList.at(i)->getDocument();
        if (!document)
            continue;
        const QString path = document->getFilePath();
        QString name = document->getValue(QStringLiteral("docName")).toString();
        if (name.isEmpty())
            name = QFileInfo(path).fileName();
        if (name.isEmpty())
            name = translator->getString(QStringLiteral("IDS_USER_NULL_IMAGENAME"), QStringLiteral("unnamed"))
                + QLatin1Char(' ') + QString::number(m_viewList.at(i)->getViewIndex());
        // Which documents the engine restored comes with the recovery road.
        m_documentListModel->append(QVariantMap{{QStringLiteral("restore"), QString()},
                                                {QStringLiteral("name"), name},
                                                {QStringLiteral("path"), path.isEmpty() ? name : path},
                                                {QStringLiteral("modify"), modified.value(i)},
                                                {QStringLiteral("colorspace"), document->getColorSpace()}});
    }
}
