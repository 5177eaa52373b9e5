// Documents family: the open documents, one canvas view each. The new-image dialog and
// the blank document it asks for, the open limit and its warning, the document list in
// the header band, switching between documents and closing them, and the status line's
// region of the document in front.
#include "CVDMainWindow.h"
#include "DialogPages.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "CHttpApi.h"
#include "CLayerController.h"
#include "CMultiPageController.h"
#include "CMultiPageNavigationBar.h"
#include "CObjectListModel.h"
#include "COperGuideController.h"
#include "CPadController.h"
#include "CBaseObject.h"
#include "CPageBgProp.h"
#include "CPsdLayerTool.h"
#include "CSelectionObject.h"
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
#include "Log.h"
#include "QImageEx.h"

#include <QPointer>
#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

namespace {

// Marks a document made blank by the new-image dialog (never stored in a file).
const QString BlankDocumentKey = QStringLiteral("blankNew");
// The portrait object's frame command: an index and a picture in, the thumbnail out.
constexpr int PortraitFrameCode = 5007;
constexpr int ThumbnailDelayMs = 300;

QString unnamedText()
{
    return translated("IDS_USER_NULL_IMAGENAME", "unnamed");
}

// The files of patterns read from layered files that the objects of a document draw with.
QSet<QString> patternFilesOf(const IDocument *document)
{
    QSet<QString> files;
    for (IVdPage *page : document->getPages()) {
        CBaseObject::forEachInTree(page->getObjects(), [&files](CBaseObject *obj) {
            const QVariantMap kept = obj->getOtherParams(CPsdLayerTool::keptPatternsKey()).toMap();
            for (auto it = kept.cbegin(); it != kept.cend(); ++it)
                files.insert(it.key());
        });
    }
    return files;
}

} // namespace

// ---- Open limit and thumbnails --------------------------------------------------------------

bool CVDMainWindow::checkOpenDocumentCount()
{
    if (d->m_viewList.size() < MaxOpenViews)
        return true;
    CVDMsgBoxQueue::instance()->ask(
        {translated("IDS_MSGBOX_INFO_TITLE", "info"),
         translated("IDS_DOCUMENT_PAGES_MAX", "Up to 20 files can be opened at the same time."), CVDMsgBox::ButtonsOk,
         CVDMsgBox::IconWarning});
    return false;
}

void CVDMainWindow::createOriginalThumbnail()
{
    IVdPage *page = GetCurrentPage();
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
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
    CVDRootObject *portrait = d->m_animatedPortraitObject;
    if (!document || !portrait || !d->m_framework)
        return;
    IVdPage *page = document->getPage(document->getCurrentPageIndex());
    if (!page)
        return;
    page->clearSelection();
    QImage rendered;
    d->m_framework->setBusy(true);
    page->renderPageImage(rendered, false, true);
    d->m_framework->setBusy(false);
    if (!updateList)
        return;
    const int index = d->m_vpEditedPortrait;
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
    if (answer.status() != QDataStream::Ok || index < 0 || index >= d->m_animatedPortraitList.size())
        return;
    QVariantMap entry = d->m_animatedPortraitList.at(index).toMap();
    entry.insert(QStringLiteral("thumbnail"), thumbnail);
    d->m_animatedPortraitList[index] = entry;
    emit animatedPortraitListChanged();
}

// ---- New documents --------------------------------------------------------------------------

void CVDMainWindow::doMenuNewDocument(const QString &inputTypt)
{
    showDialog(DialogPages::NewImage, inputTypt, true, 0, 0, width(), height(), true);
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
    if (d->m_curAction != SELECT)
        setAction(SELECT);
    emit mainPageChanged(1);
    emit mainLayoutChanged(QStringLiteral("newDocument"));
}

void CVDMainWindow::doNewDocument(const QString &, int x, int y, int width, int height)
{
    if (!checkOpenDocumentCount())
        return;
    // The new page's size is read before the document-change refresh announces the
    // engine's default page size into docInfo.
    const int docWidth = d->m_docDefaultMap.value(QStringLiteral("docWidth")).toInt();
    const int docHeight = d->m_docDefaultMap.value(QStringLiteral("docHeight")).toInt();
    const int dpi = d->m_docDefaultMap.value(QStringLiteral("docRatio")).toInt();
    // A size the engine cannot hold never reaches it; the dialog does not offer one.
    const bool sizeOk = isCanvasSizeAllowed(docWidth, docHeight);
    if (!sizeOk)
        qInfo() << "new document refused, size" << docWidth << "x" << docHeight;
    IDocument *document = d->m_framework && sizeOk ? d->m_framework->createDocument(1, QString(), true) : nullptr;
    if (document) {
        // Before the view shows it: showing announces the document's resolution as docInfo's.
        document->setValue(QStringLiteral("docDpi"), dpi);
        document->setValue(QStringLiteral("zoom_CanvasPageWidth"), width);
        document->setValue(QStringLiteral("zoom_CanvasPageHeight"), height);
        QString name = d->m_docDefaultMap.value(QStringLiteral("docName")).toString();
        if (name.isEmpty())
            name = unnamedText();
        if (d->m_usedDocumentNames.contains(name))
            name += QLatin1Char(' ') + QString::number(d->m_unnamedCounter++);
        d->m_usedDocumentNames.insert(name, 1);
        document->setValue(QStringLiteral("docName"), name);
        d->m_layerController->clearLayer();
        const bool cmyk = d->m_docDefaultMap.value(QStringLiteral("docColorSpace")).toInt() == 1;
        if (cmyk)
            document->setColorSpace(1);
        d->m_framework->setCurrentTool(ToolCode::Select, false, nullptr);

        setWorkspaceWidget(document, false);
        refreshAfterDocumentChange(true, false);
        d->m_zoomIndex = DefaultZoomIndex;
        setCurrentPage(EditPageName);

        document->setValue(QStringLiteral("isOnline"), false);
        if (IVdPage *page = GetCurrentPage()) {
            page->setValue(QStringLiteral("pageDpi"), dpi);
            CPageBgProp background;
            background.setFillEnable(true);
            background.setFillType(CPageBgProp::FillColor);
            QColor colour(d->m_docDefaultMap.value(QStringLiteral("docBgColor")).toString());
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
            d->m_framework->applyPageBackground(page, &background, false);
            emit pageBackgroundChanged();
            if (d->m_graphicsView)
                d->m_graphicsView->setGeometry(getEditViewRect(x, y, width, height));
            updateSceneSize(docWidth, docHeight, false);
            document->setModified(false);
            if (cmyk)
                document->setColorSpace(1);
        }
        d->m_zoomIndex = FitZoomIndex;
        changeViewZoom(FitZoomIndex, false);
        if (d->m_graphicsView) {
            d->m_graphicsView->centerScrollBars(false);
            d->m_graphicsView->show();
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
    if (!ok || !d->m_graphicsView)
        return;
    updateSceneSize(d->m_docDefaultMap.value(QStringLiteral("docWidth")).toInt(),
                    d->m_docDefaultMap.value(QStringLiteral("docHeight")).toInt(), false);
    d->m_zoomIndex = FitZoomIndex;
    changeViewZoom(FitZoomIndex, false);
    d->m_graphicsView->centerScrollBars(false);
    initPageRatioList();
    if (d->m_curAction != NEWGRAFFITI)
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
    d->m_layerController->clearLayer();
    if (d->m_graphicsView)
        d->m_graphicsView->clearPage();
    if (d->m_framework)
        d->m_framework->createDocument(1, QString(), true);
    setCurrentPageIndex(0);
}

// ---- Open-document list and switching -------------------------------------------------------

void CVDMainWindow::refreshAfterDocumentChange(bool exitPainterFirst, bool clearLayers)
{
    if (!d->m_graphicsView)
        return;
    int count = int(d->m_viewList.size());
    if (!d->m_viewList.isEmpty() && !d->m_viewList.first()->getDocument())
        --count;
    emit documentCountChanged(count);
    updateDocumentList();
    if (clearLayers)
        d->m_layerController->clearLayer();
    if (d->m_framework)
        emit undoredoStatusChanged(d->m_framework->canUndo(), d->m_framework->canRedo());
    const int index = int(d->m_viewList.indexOf(d->m_graphicsView));
    if (count > 0) {
        emit currentDocumentChanged(index);
        if (index >= 0)
            triggerCurrentPageSizeEx();
    } else {
        emit currentDocumentChanged(-1);
    }
    if (exitPainterFirst && d->m_graphicsView->getPainterObject())
        exitPainter();
    refreshAISchedulerForDocument();
    refreshInfoLabels();
    // Properties shows the editor of this document's selected layer, not the last one's.
    clickAdjustLayer(false);
}

void CVDMainWindow::updateDocumentList()
{
    if (!d->m_documentListModel)
        return;
    d->m_documentListModel->clear();
    for (int i = 0; i < d->m_viewList.size(); ++i) {
        IDocument *document = d->m_viewList.at(i)->getDocument();
        if (!document)
            continue;
        const QString path = document->getFilePath();
        const QString name = documentTitle(i);
        // Which documents the engine restored comes with the recovery road.
        d->m_documentListModel->append(QVariantMap{{QStringLiteral("restore"), QString()},
                                                {QStringLiteral("name"), name},
                                                {QStringLiteral("path"), path.isEmpty() ? name : path},
                                                {QStringLiteral("modify"), modifiedMark(document)},
                                                {QStringLiteral("colorspace"), document->getColorSpace()}});
    }
}

QString CVDMainWindow::modifiedMark(const IDocument *document)
{
    return document && document->isModified() ? QStringLiteral("*") : QString();
}

void CVDMainWindow::showModifiedMarks()
{
    if (!d->m_documentListModel)
        return;
    // Rows stand for the views that hold a document, in view order.
    int row = 0;
    for (CVDGraphicsView *view : qAsConst(d->m_viewList)) {
        IDocument *document = view->getDocument();
        if (!document)
            continue;
        if (row >= d->m_documentListModel->length())
            return;
        const QString mark = modifiedMark(document);
        if (d->m_documentListModel->get(row, QStringLiteral("modify")).toString() != mark)
            d->m_documentListModel->setItemValue(row, QStringLiteral("modify"), mark);
        ++row;
    }
}

QString CVDMainWindow::documentTitle(int index) const
{
    IDocument *document = index >= 0 && index < d->m_viewList.size() ? d->m_viewList.at(index)->getDocument() : nullptr;
    if (!document)
        return QString();
    QString name = document->getValue(QStringLiteral("docName")).toString();
    if (name.isEmpty())
        name = QFileInfo(document->getFilePath()).fileName();
    if (name.isEmpty())
        name = unnamedText() + QLatin1Char(' ') + QString::number(d->m_viewList.at(index)->getViewIndex());
    return name;
}

int CVDMainWindow::currentDocumentIndex() const
{
    const int index = int(d->m_viewList.indexOf(d->m_graphicsView));
    return index >= 0 && d->m_graphicsView->getDocument() ? index : -1;
}

int CVDMainWindow::loadingDocumentIndex() const
{
    const int index = currentDocumentIndex();
    return index >= 0 && d->m_viewList.at(index)->getDocument()->isLoadingImage() ? index : -1;
}

void CVDMainWindow::switchDocument(int index)
{
    if (index < 0 || index >= d->m_viewList.size() || !d->m_graphicsView || d->m_viewList.at(index) == d->m_graphicsView)
        return;
    d->m_graphicsView->hide();
    d->m_graphicsView->saveViewStatus(d->m_curAction);
    const int leftAction = d->m_curAction;
    CVDGraphicsView *view = d->m_viewList.at(index);
    // Where the page was scrolled to, before the zoom's return moves it.
    const QPoint scroll(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    d->m_graphicsView = view;
    QRect viewRect;
    QSize viewSize;
    if (getGraphicsViewGeometry(viewRect, viewSize, rect()))
        view->setGeometry(viewRect);
    IDocument *document = view->getDocument();
    if (d->m_framework)
        d->m_framework->setCurrentDocument(document);
    view->show();
    if (document) {
        if (IVdPage *page = document->getCurrentPage()) {
            d->m_docDefaultMap.insert(QStringLiteral("docWidth"), int(page->getPageSize().width()));
            d->m_docDefaultMap.insert(QStringLiteral("docHeight"), int(page->getPageSize().height()));
        }
        d->m_docDefaultMap.insert(QStringLiteral("docRatio"), document->getDpi());
        emit updateDocInfo();
    }
    view->loadViewStatus();
    const int tool = d->m_framework ? d->m_framework->getCurrentTool() : 0;
    refreshAfterDocumentChange(tool != ToolCode::Brush && tool != ToolCode::Eraser, false);
    updateObjectList(true, true);
    if (IVdPage *page = document ? document->getCurrentPage() : nullptr) {
        QList<CVDRootObject *> selected = page->getSelectedObjects();
        NotifySelectionChanged(selected);
    }
    updateUndoHistoryModel();
    upOriginalThumbnail(QString());
    initPageRatioList();
    view->horizontalScrollBar()->setValue(scroll.x());
    view->verticalScrollBar()->setValue(scroll.y());
    // The view gave back the document's own action; the left bar shows it, and the painter
    // tools, which that return does not switch on, are entered again.
    if (d->m_curAction != leftAction) {
        if (d->m_curAction == NEWGRAFFITI || d->m_curAction == ERASEBRUSH)
            doSelectBrush(d->m_curAction == ERASEBRUSH);
        emit leftToolBarChanged(d->m_curAction);
    }
}

// ---- Closing documents ----------------------------------------------------------------------

void CVDMainWindow::closeCurrentDocument()
{
    if (d->m_pageIndex != EditPageIndex)
        return;
    closeDocumentAsking(int(d->m_viewList.indexOf(d->m_graphicsView)));
}

void CVDMainWindow::closeDocumentAsking(int index)
{
    if (index < 0 || index >= d->m_viewList.size())
        return;
    if (!d->m_viewList.at(index)->getDocument())
        return;
    closeDocumentThen(index, true, [this] {
        // The close hides the editing bars; the document now in view is edited further.
        if (d->m_pageIndex == EditPageIndex && d->m_framework && d->m_framework->getCurrentDocument())
            showToolBarDialogs();
    });
}

bool CVDMainWindow::isUntouchedBlankDocument(IDocument *document)
{
    return document && document->getValue(BlankDocumentKey).toBool() && !document->isModified()
        && document->getFilePath().isEmpty();
}

bool CVDMainWindow::closeDocument(int index, bool bSwitchToHome)
{
    return closeDocumentThen(index, bSwitchToHome, {});
}

bool CVDMainWindow::closeDocumentThen(int index, bool bSwitchToHome, std::function<void()> after)
{
    qDebug().noquote() << logClockTime()
                       << "CVDMainWindow::closeDocument";
    if (!d->m_graphicsView)
        return false;
    // Callers pass a valid index; any other changes nothing.
    if (index < 0 || index >= d->m_viewList.size())
        return false;
    IDocument *doc = d->m_viewList.at(index)->getDocument();
    if (!doc || !doc->isModified()) {
        closeDocumentNow(index, bSwitchToHome);
        if (after)
            after();
        return true;
    }
    // The view holds the document while it is open: the answer finds it again, wherever the
    // documents have moved meanwhile.
    const QPointer<CVDGraphicsView> asked = d->m_viewList.at(index);
    const auto closeAsked = [this, asked, doc, bSwitchToHome, after](bool close) {
        const int now = asked && asked->getDocument() == doc ? int(d->m_viewList.indexOf(asked)) : -1;
        if (close && now >= 0 && d->m_graphicsView)
            closeDocumentNow(now, bSwitchToHome);
        if (after)
            after();
    };
    if (!d->m_isVPEditing) {
        // In view and asked about, as the tab's close asks: nothing is written unasked.
        switchDocument(index);
        askToSaveBeforeClose(doc, [asked, doc, closeAsked](bool mayClose) {
            // Saved, or the person dropped the changes: the close writes nothing more.
            if (mayClose && asked && asked->getDocument() == doc)
                doc->setModified(false);
            closeAsked(mayClose);
        });
        return true;
    }
    CVDMsgBoxQueue::instance()->ask(
        {translated("IDS_MSGBOX_WARN_TITLE", ""), translated("IDS_VP_PORTRAIT_EDITSAVE", ""),
         CVDMsgBox::ButtonsYesNoCancel, CVDMsgBox::IconQuestion},
        this, [this, asked, doc, closeAsked](int answer) {
            const bool close = answer != CVDMsgBox::ResultCancel && asked && asked->getDocument() == doc;
            if (close)
                updateAnimatedPortraitThumbnail(doc, answer == CVDMsgBox::ResultYes);
            closeAsked(close);
        });
    return true;
}

void CVDMainWindow::closeDocumentNow(int index, bool bSwitchToHome)
{
    CVDGraphicsView *view = d->m_viewList.at(index);
    IDocument *doc = view->getDocument();
    // The tool panels belong to the document in front: closed from its own state, before a
    // neighbour with a tool of its own comes forward.
    const bool closingInFront = view == d->m_graphicsView;
    const int leftAction = d->m_curAction;
    if (doc && closingInFront) {
        closeAiMagicPenV2IfNeeded();
    }
    CVDRootObject *painter = d->m_graphicsView->getPainterObject();
    const bool paintingHere = painter && painter->GetPage() && painter->GetPage()->getDocument() == doc;
    const bool portraitEditClosed = d->m_isVPEditing;
    if (portraitEditClosed)
        setIsVPEditing(false);
    if (paintingHere)
        deactivatePainter(true, false);

    view->clearPage();
    view->setDocument(nullptr);
    d->m_animatedPortraitObject = nullptr;
    if (d->m_painterController)
        d->m_painterController->onDocumentClosed(doc);

    // The neighbour that comes forward, and where its page was scrolled to: the zoom's return
    // and the resize centre the page anew, which may land a pixel off on a scaled desktop.
    QPointer<CVDGraphicsView> shown;
    QPoint shownScroll;
    if (d->m_viewList.size() > 1) {
        const QSize viewSize = view->size();
        const bool wasCurrent = closingInFront;
        d->m_viewList.removeAt(index);
        view->hide();
        view->close();
        if (d->m_painterController)
            d->m_painterController->onViewRemoved(view);
        if (wasCurrent) {
            // The neighbour of the closed tab, the one on its left when it was the last.
            int next = int(d->m_viewList.size()) - 1;
            if (index < d->m_viewList.size())
                next = index;
            else if (portraitEditClosed && d->m_portraitReturnViewIndex >= 0
                     && d->m_portraitReturnViewIndex < d->m_viewList.size())
                next = d->m_portraitReturnViewIndex;
            d->m_graphicsView = d->m_viewList.at(next);
            shown = d->m_graphicsView;
            shownScroll = QPoint(shown->horizontalScrollBar()->value(), shown->verticalScrollBar()->value());
            if (d->m_framework)
                d->m_framework->setCurrentDocument(d->m_graphicsView->getDocument());
            d->m_graphicsView->loadViewStatus();
            if (d->m_currentPageName == EditPageName) {
                d->m_graphicsView->resize(viewSize);
                d->m_graphicsView->show();
            }
        }
        view->setParent(nullptr);
        view->deleteLater();
    }
    hideToolBarDialogs();
    if (doc) {
        // Pattern files written for this document alone go with it, not at the end of the run.
        QSet<QString> patternFiles = patternFilesOf(doc);
        if (d->m_framework) {
            for (IDocument *other : d->m_framework->getDocuments())
                if (other != doc)
                    patternFiles.subtract(patternFilesOf(other));
        }
        forgetDocument(doc);
        if (d->m_framework)
            d->m_framework->closeDocument(doc);
        std::lock_guard<std::mutex> lock(d->m_tmpFileMutex);
        for (const QString &file : qAsConst(patternFiles)) {
            if (d->m_tmpFiles.removeAll(file) > 0)
                QFile::remove(file);
        }
    }
    if (d->m_documentListModel)
        d->m_documentListModel->remove(index, 1);

    if (d->m_graphicsView) {
        int count = int(d->m_viewList.size());
        if (!d->m_viewList.first()->getDocument())
            --count;
        emit documentCountChanged(count);
        updateDocumentList();
        if (d->m_framework)
            emit undoredoStatusChanged(d->m_framework->canUndo(), d->m_framework->canRedo());
        const int current = int(d->m_viewList.indexOf(d->m_graphicsView));
        if (count == 0) {
            emit currentDocumentChanged(-1);
        } else {
            emit currentDocumentChanged(current);
            if (current >= 0)
                triggerCurrentPageSizeEx();
        }
        if (d->m_graphicsView->getPainterObject()) {
            d->m_graphicsView->setPainterObject(nullptr);
            if (d->m_framework)
                d->m_framework->setStringValue(QStringLiteral("painter_status"), QStringLiteral("off"));
            emit painterSelectedChanged(0);
            emit objectSelectionChanged(QStringLiteral("adjustcanvas"));
            if (!d->m_painterController || !d->m_painterController->isBusy()) {
                d->m_graphicsView->finishPainterObject(true);
                if (d->m_painterController)
                    d->m_graphicsView->requestPainterUpdate();
            }
            emit currentToolChanged(QStringLiteral("select_tool"));
            // The handles and the focused page's visibility follow with their tools.
            doSelect();
        }
    }
    updateObjectList(true, true);
    // The neighbour gave back its own tool: the left bar shows it, and the painter tools are
    // entered again, as a tab switch does.
    if (d->m_graphicsView && d->m_curAction != leftAction && d->m_framework && d->m_framework->getCurrentDocument()) {
        if (d->m_curAction == NEWGRAFFITI || d->m_curAction == ERASEBRUSH)
            doSelectBrush(d->m_curAction == ERASEBRUSH);
        emit leftToolBarChanged(d->m_curAction);
    }

    if (d->m_framework && d->m_framework->getCurrentDocument()) {
        upOriginalThumbnail(QString());
        initPageRatioList();
    } else {
        if (CMultiPageController *pages = CVDAppInstance::GetInstance()->getMultiPageController())
            pages->clearPages();
        if (d->m_pageBar)
            d->m_pageBar->showDocument();
        if (bSwitchToHome)
            emit switchToHomePage();
    }
    if (shown && shown == d->m_graphicsView) {
        shown->horizontalScrollBar()->setValue(shownScroll.x());
        shown->verticalScrollBar()->setValue(shownScroll.y());
    }
    refreshInfoLabels();
    updateUndoHistoryModel();
}

// The status line speaks of the document in front: its page's region.
void CVDMainWindow::refreshInfoLabels()
{
    IVdPage *page = GetCurrentPage();
    auto *selection = page ? dynamic_cast<CSelectionObject *>(page->getSelectionObject()) : nullptr;
    const QVariantMap info = selection ? selection->regionInfo() : CSelectionObject::emptyRegionInfo();
    if (info == d->m_selectionInfo)
        return;
    d->m_selectionInfo = info;
    emit selectionInfoChanged();
}

void CVDMainWindow::PdfDocumentCount()
{
    CVDTranslator *translator = CVDTranslator::GetInstance();
    showMessageDialog(translator->getString(QStringLiteral("IDS_MSGBOX_INFO_TITLE"), QString()),
                      translator->getString(QStringLiteral("IDS_DOCMENT_COUNT_WARNING"),
                                            QStringLiteral("Currently only 20 documents are supported!")),
                      QStringLiteral("warning"));
}

void CVDMainWindow::httpPostOnly(const QString &strUrl, const QString &jsonData)
{
    if (!d->m_httpApi)
        d->m_httpApi = new CHttpApi;
    d->m_httpApi->httpPostOnly(strUrl, jsonData);
}
