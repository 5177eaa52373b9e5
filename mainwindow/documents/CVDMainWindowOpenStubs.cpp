// Documents family: the minimal forms of the switch, close, after-open, thumbnail, recent
// list and save-folder steps that the open road calls. Their full forms come with the
// new-and-close, recent-projects and saving work and replace this file.
#include "CVDMainWindow.h"

#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CVDGraphicsView.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QDir>

namespace {

constexpr int FitZoomIndex = -100;
const QSize ThumbnailSize(256, 256);

} // namespace

void CVDMainWindow::switchDocument(int index)
{
    if (index < 0 || index >= m_viewList.size())
        return;
    CVDGraphicsView *view = m_viewList.at(index);
    if (view != m_graphicsView) {
        if (m_graphicsView) {
            m_graphicsView->saveViewStatus(m_curAction);
            m_graphicsView->hide();
        }
        m_graphicsView = view;
        view->loadViewStatus();
    }
    if (m_framework)
        m_framework->setCurrentDocument(view->getDocument());
    view->show();
    refreshAfterDocumentChange(true, true);
    updateObjectList(true, true);
}

bool CVDMainWindow::closeDocument(int index, bool bSwitchToHome)
{
    if (!m_graphicsView)
        return false;
    if (index < 0 || index >= m_viewList.size())
        return true;
    CVDGraphicsView *view = m_viewList.at(index);
    IDocument *document = view->getDocument();
    // Saving a modified document before it closes comes with the save question.
    if (document && document->isModified())
        return true;
    view->clearPage();
    view->setDocument(nullptr);
    if (m_viewList.size() > 1) {
        const bool wasCurrent = view == m_graphicsView;
        m_viewList.removeAt(index);
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
        if (wasCurrent) {
            m_graphicsView = m_viewList.value(index < m_viewList.size() ? index : 0);
            if (m_framework)
                m_framework->setCurrentDocument(m_graphicsView->getDocument());
            m_graphicsView->loadViewStatus();
            if (m_currentPageName == QLatin1String("VdImageCombine"))
                m_graphicsView->show();
        }
    }
    hideToolBarDialogs();
    if (document && m_framework)
        m_framework->closeDocument(document);
    refreshAfterDocumentChange(true, false);
    updateObjectList(true, true);
    const bool documentLeft = m_framework && m_framework->getCurrentDocument();
    if (documentLeft) {
        initPageRatioList();
    } else if (bSwitchToHome) {
        emit switchToHomePage();
    }
    updateUndoHistoryModel();
    return true;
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
}

void CVDMainWindow::createOriginalThumbnail()
{
    IVdPage *page = GetCurrentPage();
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    if (!page || !document)
        return;
    const QImage image = page->getThumbnail(ThumbnailSize, true);
    // The first thumbnail of a document is the one that stays.
    if (!document->getValue(QStringLiteral("bThumbnail")).toBool()) {
        document->setValue(QStringLiteral("OriginalThumbnail"), image);
        document->setValue(QStringLiteral("bThumbnail"), true);
    }
}

// Runs on the loading thread: reports each new percentage and answers whether to go on.
bool CVDMainWindow::loaderProgressCallback(void *user, int percent)
{
    auto *window = static_cast<CVDMainWindow *>(user);
    if (window->m_lastLoadPercent.exchange(percent) != percent)
        emit window->notifyImageProcessProgress(percent);
    return window->m_loadHandshake.load() > 0;
}

void CVDMainWindow::saveRecentlyUsedItems(const QString &)
{
    // The recent-projects record comes with its own list.
}

void CVDMainWindow::setAppSaveDir(const QString &)
{
    // The remembered dialog folder is written by the saving road.
}

QString CVDMainWindow::getAppSaveDir()
{
    QString folder;
    {
        QMutexLocker lock(&m_userRecordMutex);
        folder = m_userRecordMap.value(QStringLiteral("dirparam")).toMap().value(QStringLiteral("savedir")).toString();
    }
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Pictures");
    return folder + QLatin1Char('/');
}
