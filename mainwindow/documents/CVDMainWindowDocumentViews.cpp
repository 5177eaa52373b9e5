// Documents family: the open documents, one canvas view each. The new-image dialog and
// the blank document it asks for, the open limit, the document list in the header band,
// switching between documents and closing them.
#include "CVDMainWindow.h"
#include "WindowNames.h"

#include "CLayerController.h"
#include "CMultiPageController.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CPageBgProp.h"
#include "COperGuideController.h"
#include "CVDAppInstance.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"
#include "QImageEx.h"

#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QDebug>
#include <QFileInfo>
#include <QTime>
#include <QTimer>

namespace {

const QString NewImagePage = QStringLiteral("VdNewImage.qml");
// Marks a document made blank by the new-image dialog (never stored in a file).
const QString BlankDocumentKey = QStringLiteral("blankNew");
// The portrait object's frame command: an index and a picture in, the thumbnail out.
constexpr int PortraitFrameCode = 5007;
constexpr int ThumbnailDelayMs = 300;

QString unnamedText()
{
    return translated("IDS_USER_NULL_IMAGENAME", "unnamed");
}

} // namespace

// ---- Open limit and thumbnails --------------------------------------------------------------

bool CVDMainWindow::checkOpenDocumentCount()
{
    if (m_viewList.size() < MaxOpenViews)
        return true;
    showMsgBox(translated("IDS_MSGBOX_INFO_TITLE", "info"),
               translated("IDS_DOCUMENT_PAGES_MAX", "Up to 20 files can be opened at the same time."),
               CVDMsgBox::ButtonsOk, CVDMsgBox::iconByName(QStringLiteral("WARNING")), false);
    return false;
}

void CVDMainWindow::createOriginalThumbnail()
{
    IVdPage *page = GetCurrentPage();
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    if (!page || !document)
        return;
    // The first thumbnail of a document is the one that stays.
    if (document->getValue(QStringLiteral("bThumbnail")).toBool())
        return;
    document->setValue(QStringLiteral("OriginalThumbnail"), page->getThumbnail(QSize(ThumbnailSide, ThumbnailSide), true));
    document->setValue(QStringLiteral("bThumbnail"), true);
}

// The edited frame goes back to its portrait, which answers with the new thumbnail.
void CVDMainWindow::updateAnimatedPortraitThumbnail(IDocument *document, bool updateList)
{
    CVDRootObject *portrait = m_animatedPortraitObject;
    if (!document || !portrait || !m_framework)
        return;
    IVdPage *page = document->getPage(document->getCurrentPageIndex());
    if (!page)
        return;
    page->clearSelection();
    QImage rendered;
    m_framework->setBusy(true);
    page->renderPageImage(rendered, false, true);
    m_framework->setBusy(false);
    if (!updateList)
        return;
    const int index = m_vpEditedPortrait;
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << qint32(index) << rendered;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    QDataStream stream(&buffer);
    if (!portrait->SetSpecialProperty(PortraitFrameCode, stream, false))
        return;
    QDataStream answer(bytes);
    QImage thumbnail;
    answer >> thumbnail;
    if (answer.status() != QDataStream::Ok || index < 0 || index >= m_animatedPortraitList.size())
        return;
    QVariantMap entry = m_animatedPortraitList.at(index).toMap();
    entry.insert(QStringLiteral("thumbnail"), thumbnail);
    m_animatedPortraitList[index] = entry;
    emit animatedPortraitListChanged();
}

// ---- New documents --------------------------------------------------------------------------

void CVDMainWindow::doMenuNewDocument(const QString &inputTypt)
{
    showDialog(NewImagePage, inputTypt, true, 0, 0, width(), height(), true);
}

bool CVDMainWindow::isCanvasSizeAllowed(int width, int height) const
{
    return QImageEx::sizeAllowed(QSize(width, height));
}

void CVDMainWindow::closeNewImage()
{
    emit notifyCloseNewImage();
}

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
    // A size the engine cannot hold never reaches it; the dialog does not offer one.
    const bool sizeOk = isCanvasSizeAllowed(docWidth, docHeight);
    if (!sizeOk)
        qInfo() << "new document refused, size" << docWidth << "x" << docHeight;
    IDocument *document = m_framework && sizeOk ? m_framework->createDocument(1, QString(), true) : nullptr;
    if (document) {
        // Before the view shows it: showing announces the document's resolution as docInfo's.
        document->setValue(QStringLiteral("docDpi"), dpi);
        document->setValue(QStringLiteral("zoom_CanvasPageWidth"), width);
        document->setValue(QStringLiteral("zoom_CanvasPageHeight"), height);
        QString name = m_docDefaultMap.value(QStringLiteral("docName")).toString();
        if (name.isEmpty())
            name = unnamedText();
        if (m_usedDocumentNames.contains(name))
            name += QLatin1Char(' ') + QString::number(m_unnamedCounter++);
        m_usedDocumentNames.insert(name, 1);
        document->setValue(QStringLiteral("docName"), name);
        m_layerController->clearLayer();
        const bool cmyk = m_docDefaultMap.value(QStringLiteral("docColorSpace")).toInt() == 1;
        if (cmyk)
            document->setColorSpace(1);
        m_framework->setCurrentTool(ToolCode::Select, false, nullptr);

        setWorkspaceWidget(document, false);
        refreshAfterDocumentChange(true, false);
        m_zoomIndex = DefaultZoomIndex;
        setCurrentPage(EditPageName);

        document->setValue(QStringLiteral("isOnline"), false);
        if (IVdPage *page = GetCurrentPage()) {
            page->setValue(QStringLiteral("pageDpi"), dpi);
            CPageBgProp background;
            background.setFillEnable(true);
            background.setFillType(CPageBgProp::FillColor);
            QColor colour(m_docDefaultMap.value(QStringLiteral("docBgColor")).toString());
            // A colour name that does not parse counts as white.
            if (!colour.isValid())
                colour = Qt::white;
            if (colour.alpha() == 0) {
                // A transparent canvas keeps its colour for when the fill is turned on.
                background.setFillType(CPageBgProp::FillNone);
                background.setUseTransparentImage(true);
                colour.setAlpha(255);
            }
            background.setColor(colour);
            page->setBackground(&background, false);
            m_framework->applyPageBackground(page, &background, false);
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
        // The default layer object comes with the editing page's controller.
        // The page-shown notice may already have taken a thumbnail of the page before it had
        // its size and background; the original of a new document is the finished page.
        document->setValue(QStringLiteral("OriginalDocName"), name);
        document->setValue(QStringLiteral("bThumbnail"), false);
        document->setValue(BlankDocumentKey, true);
        createOriginalThumbnail();
        QTimer::singleShot(ThumbnailDelayMs, this, [this] { upOriginalThumbnail(QString()); });
    }
    showToolBarDialogs();
    if (COperGuideController *guide = CVDAppInstance::GetInstance()->getOperGuideController())
        guide->autoShowIfDue();
}

void CVDMainWindow::afterDocumentOpened(const QString &, bool ok)
{
    if (!ok || !m_graphicsView)
        return;
    updateSceneSize(m_docDefaultMap.value(QStringLiteral("docWidth")).toInt(),
                    m_docDefaultMap.value(QStringLiteral("docHeight")).toInt(), false);
    m_zoomIndex = FitZoomIndex;
    changeViewZoom(FitZoomIndex, false);
    m_graphicsView->centerScrollBars(false);
    initPageRatioList();
    if (m_curAction != NEWGRAFFITI)
        setAction(NEWGRAFFITI);
    emit notifyChooseLeftFunc(QStringLiteral("graffiti"));
    if (IVdPage *page = GetCurrentPage()) {
        const QList<CVDRootObject *> objects = page->getAllObjects();
        if (!objects.isEmpty())
            adjustObjectByObjId(QString::number(quintptr(objects.last())), QStringLiteral("select"), QString());
    }
    doSelectBrush(false);
}

void CVDMainWindow::clearCurImage()
{
    m_unnamedObjectIndex = 1;
    m_layerController->clearLayer();
    if (m_graphicsView)
        m_graphicsView->clearPage();
    if (m_framework)
        m_framework->createDocument(1, QString(), true);
    setCurrentPageIndex(0);
}

// ---- Open-document list and switching -------------------------------------------------------

void CVDMainWindow::refreshAfterDocumentChange(bool exitPainterFirst, bool clearLayers)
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
    if (exitPainterFirst && m_graphicsView->getPainterObject())
        exitPainter();
    refreshAISchedulerForDocument();
    refreshInfoLabels();
}

void CVDMainWindow::updateDocumentList()
{
    if (!m_documentListModel)
        return;
    QStringList modified;
    for (int row = 0; row < m_documentListModel->length(); ++row)
        modified << m_documentListModel->get(row, QStringLiteral("modify")).toString();
    m_documentListModel->clear();
    for (int i = 0; i < m_viewList.size(); ++i) {
        IDocument *document = m_viewList.at(i)->getDocument();
        if (!document)
            continue;
        const QString path = document->getFilePath();
        const QString name = documentTitle(i);
        // A row of its own keeps its mark; a new one shows whether its document comes changed,
        // as a recovered copy does.
        const bool changed = !modified.value(i).isEmpty() || document->isModified();
        // Which documents the engine restored comes with the recovery road.
        m_documentListModel->append(QVariantMap{{QStringLiteral("restore"), QString()},
                                                {QStringLiteral("name"), name},
                                                {QStringLiteral("path"), path.isEmpty() ? name : path},
                                                {QStringLiteral("modify"), changed ? QStringLiteral("*") : QString()},
                                                {QStringLiteral("colorspace"), document->getColorSpace()}});
    }
}

QString CVDMainWindow::documentTitle(int index) const
{
    IDocument *document = index >= 0 && index < m_viewList.size() ? m_viewList.at(index)->getDocument() : nullptr;
    if (!document)
        return QString();
    QString name = document->getValue(QStringLiteral("docName")).toString();
    if (name.isEmpty())
        name = QFileInfo(document->getFilePath()).fileName();
    if (name.isEmpty())
        name = unnamedText() + QLatin1Char(' ') + QString::number(m_viewList.at(index)->getViewIndex());
    return name;
}

int CVDMainWindow::currentDocumentIndex() const
{
    const int index = int(m_viewList.indexOf(m_graphicsView));
    return index >= 0 && m_graphicsView->getDocument() ? index : -1;
}

int CVDMainWindow::loadingDocumentIndex() const
{
    const int index = currentDocumentIndex();
    return index >= 0 && m_viewList.at(index)->getDocument()->isLoadingImage() ? index : -1;
}

void CVDMainWindow::switchDocument(int index)
{
    if (index < 0 || index >= m_viewList.size() || !m_graphicsView || m_viewList.at(index) == m_graphicsView)
        return;
    m_graphicsView->hide();
    m_graphicsView->saveViewStatus(m_curAction);
    CVDGraphicsView *view = m_viewList.at(index);
    m_graphicsView = view;
    QRect viewRect;
    QSize viewSize;
    if (getGraphicsViewGeometry(viewRect, viewSize, rect()))
        view->setGeometry(viewRect);
    IDocument *document = view->getDocument();
    if (m_framework)
        m_framework->setCurrentDocument(document);
    view->show();
    if (document) {
        if (IVdPage *page = document->getCurrentPage()) {
            m_docDefaultMap.insert(QStringLiteral("docWidth"), int(page->getPageSize().width()));
            m_docDefaultMap.insert(QStringLiteral("docHeight"), int(page->getPageSize().height()));
        }
        m_docDefaultMap.insert(QStringLiteral("docRatio"), document->getDpi());
        emit updateDocInfo();
    }
    view->loadViewStatus();
    const int tool = m_framework ? m_framework->getCurrentTool() : 0;
    refreshAfterDocumentChange(tool != ToolCode::Brush && tool != ToolCode::Eraser, false);
    updateObjectList(true, true);
    if (IVdPage *page = document ? document->getCurrentPage() : nullptr) {
        QList<CVDRootObject *> selected = page->getSelectedObjects();
        NotifySelectionChanged(selected);
    }
    updateUndoHistoryModel();
    upOriginalThumbnail(QString());
    initPageRatioList();
}

// ---- Closing documents ----------------------------------------------------------------------

void CVDMainWindow::closeCurrentDocument()
{
    if (m_pageIndex != EditPageIndex)
        return;
    closeDocumentAsking(int(m_viewList.indexOf(m_graphicsView)));
}

void CVDMainWindow::closeDocumentAsking(int index)
{
    if (index < 0 || index >= m_viewList.size())
        return;
    if (!m_viewList.at(index)->getDocument())
        return;
    closeDocument(index, true);
    // The close hides the editing bars; the document now in view is edited further.
    if (m_pageIndex == EditPageIndex && m_framework && m_framework->getCurrentDocument())
        showToolBarDialogs();
}

bool CVDMainWindow::isUntouchedBlankDocument(IDocument *document)
{
    return document && document->getValue(BlankDocumentKey).toBool() && !document->isModified()
        && document->getFilePath().isEmpty();
}

bool CVDMainWindow::closeDocument(int index, bool bSwitchToHome)
{
    qDebug().noquote() << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))
                       << "CVDMainWindow::closeDocument";
    if (!m_graphicsView)
        return false;
    // Callers pass a valid index; any other changes nothing.
    if (index < 0 || index >= m_viewList.size())
        return false;

    CVDGraphicsView *view = m_viewList.at(index);
    IDocument *doc = view->getDocument();
    if (doc && doc->isModified()) {
        if (!m_isVPEditing) {
            // In view and asked about, as the tab's close asks: nothing is written unasked.
            switchDocument(index);
            if (!askToSaveBeforeClose(doc))
                return true;
            // Saved, or the person dropped the changes: the close writes nothing more.
            doc->setModified(false);
            // The question's own event loop may have moved the documents.
            index = -1;
            for (int i = 0; i < m_viewList.size() && index < 0; ++i)
                index = m_viewList.at(i)->getDocument() == doc ? i : -1;
            if (index < 0 || !m_graphicsView)
                return true;
            view = m_viewList.at(index);
        } else {
            const int answer = showMsgBox(translated("IDS_MSGBOX_WARN_TITLE", ""),
                                          translated("IDS_VP_PORTRAIT_EDITSAVE", ""), CVDMsgBox::ButtonsYesNoCancel,
                                          CVDMsgBox::iconByName(QStringLiteral("QUESTION")), false);
            if (answer == CVDMsgBox::ResultCancel)
                return true;
            updateAnimatedPortraitThumbnail(doc, answer == CVDMsgBox::ResultYes);
        }
    }
    CVDRootObject *painter = m_graphicsView->getPainterObject();
    const bool paintingHere = painter && painter->GetPage() && painter->GetPage()->getDocument() == doc;
    const bool portraitEditClosed = m_isVPEditing;
    if (portraitEditClosed)
        setIsVPEditing(false);
    if (paintingHere)
        deactivatePainter(true, false);

    view->clearPage();
    view->setDocument(nullptr);
    m_animatedPortraitObject = nullptr;
    if (m_painterController)
        m_painterController->onDocumentClosed(doc);

    if (m_viewList.size() > 1) {
        const QSize viewSize = view->size();
        const bool wasCurrent = view == m_graphicsView;
        m_viewList.removeAt(index);
        view->hide();
        view->close();
        if (m_painterController)
            m_painterController->onViewRemoved(view);
        if (wasCurrent) {
            // The neighbour of the closed tab, the one on its left when it was the last.
            int next = int(m_viewList.size()) - 1;
            if (index < m_viewList.size())
                next = index;
            else if (portraitEditClosed && m_portraitReturnViewIndex >= 0
                     && m_portraitReturnViewIndex < m_viewList.size())
                next = m_portraitReturnViewIndex;
            m_graphicsView = m_viewList.at(next);
            if (m_framework)
                m_framework->setCurrentDocument(m_graphicsView->getDocument());
            m_graphicsView->loadViewStatus();
            if (m_currentPageName == EditPageName) {
                m_graphicsView->resize(viewSize);
                m_graphicsView->show();
            }
        }
        view->setParent(nullptr);
        view->deleteLater();
    }
    hideToolBarDialogs();
    if (doc) {
        closeAiMagicPenV2IfNeeded();
        closeDialog(QStringLiteral("./pad/toolbar/VdMePaintBucketToolBarPad.qml"));
        if (m_framework)
            m_framework->closeDocument(doc);
    }
    if (m_documentListModel)
        m_documentListModel->remove(index, 1);

    if (m_graphicsView) {
        int count = int(m_viewList.size());
        if (!m_viewList.first()->getDocument())
            --count;
        emit documentCountChanged(count);
        updateDocumentList();
        if (m_framework)
            emit undoredoStatusChanged(m_framework->canUndo(), m_framework->canRedo());
        const int current = int(m_viewList.indexOf(m_graphicsView));
        if (count == 0) {
            emit currentDocumentChanged(-1);
        } else {
            emit currentDocumentChanged(current);
            if (current >= 0)
                triggerCurrentPageSizeEx();
        }
        if (m_graphicsView->getPainterObject()) {
            m_graphicsView->setPainterObject(nullptr);
            if (m_framework)
                m_framework->setStringValue(QStringLiteral("painter_status"), QStringLiteral("off"));
            emit painterSelectedChanged(0);
            emit objectSelectionChanged(QStringLiteral("adjustcanvas"));
            if (!m_painterController || !m_painterController->isBusy()) {
                m_graphicsView->finishPainterObject(true);
                if (m_painterController)
                    m_graphicsView->requestPainterUpdate();
            }
            emit currentToolChanged(QStringLiteral("select_tool"));
            // The handles and the focused page's visibility follow with their tools.
            doSelect();
        }
    }
    updateObjectList(true, true);

    if (m_framework && m_framework->getCurrentDocument()) {
        upOriginalThumbnail(QString());
        initPageRatioList();
    } else {
        if (CMultiPageController *pages = CVDAppInstance::GetInstance()->getMultiPageController())
            pages->clearPages();
        if (bSwitchToHome)
            emit switchToHomePage();
    }
    refreshInfoLabels();
    updateUndoHistoryModel();
    return true;
}
