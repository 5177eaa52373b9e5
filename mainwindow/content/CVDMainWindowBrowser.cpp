// Content family: the picture browser docked at the window's right, its local and online
// lists, the edit flows and two file pickers.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CVDGraphicsView.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"
#include "PictureBrowseSteps.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWidget>
#include <QStandardPaths>

namespace {

const QString BrowsePage = QStringLiteral("VdBrowseCtrl.qml");
const QString LocalSource = QStringLiteral("local");
constexpr int BrowserWidth = 360;
constexpr int BrowserMinWidth = 52;
constexpr int PuzzleOpenType = 2;
constexpr int FitZoomPreset = -100;
constexpr int LoadStarted = 1;

// The browser lies below the header band, whose window buttons stay in reach.
int headerBandHeight()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    return int(setting->workArea().value(QStringLiteral("top")).toInt() * setting->getObjectWidthRatio());
}

} // namespace

void CVDMainWindow::forwardImage(int nStep) { stepBrowsedPicture(nStep, true); }

void CVDMainWindow::backImage(int nStep) { stepBrowsedPicture(nStep, false); }

void CVDMainWindow::stepBrowsedPicture(int nStep, bool forward)
{
    QString picture;
    int count = 0;
    if (d->m_browseSource == LocalSource) {
        if (!d->m_photoListModel)
            return;
        std::lock_guard<std::mutex> lock(d->m_photoListMutex);
        count = d->m_photoListModel->length();
        d->m_browseIndex = forward ? PictureBrowseSteps::localForward(d->m_browseIndex, count, nStep)
                                : PictureBrowseSteps::localBack(d->m_browseIndex, count, nStep);
        if (count > 0 && d->m_browseIndex >= 0 && d->m_browseIndex < count)
            picture = d->m_photoListModel->get(d->m_browseIndex, QStringLiteral("image_url")).toString();
    } else {
        if (!CVDAppSetting::GetInstance()->getUserLogon())
            return;
        count = d->m_onlineBrowseList.size();
        d->m_browseIndex = forward ? PictureBrowseSteps::onlineForward(d->m_browseIndex, count, nStep)
                                : PictureBrowseSteps::onlineBack(d->m_browseIndex, count, nStep);
        if (count > 0)
            picture = d->m_onlineBrowseList.value(QString::number(d->m_browseIndex)).toString();
    }
    if (picture.isEmpty())
        return;
    emit setCurBrowserImageFileName(picture);
    emit browseImageOrder(d->m_browseSource, d->m_browseIndex, count);
    if (d->m_browseSource != LocalSource)
        emit browseOnlineImageItem(picture, d->m_browseIndex);
}

void CVDMainWindow::doBrowseImage(const QString &, int index)
{
    // No picture viewer window is attached; the browser panel shows the picture itself.
    d->m_browseIndex = index;
}

void CVDMainWindow::setOnlineBrowseList(const QString &jsonList)
{
    if (!CVDAppSetting::GetInstance()->getUserLogon() || d->m_browseSource != QLatin1String("online"))
        return;
    d->m_onlineBrowseList.clear();
    d->m_browseIndex = -1;
    const QJsonArray list = QJsonDocument::fromJson(jsonList.toUtf8()).array();
    for (int i = 0; i < list.size(); ++i) {
        const QJsonValue url = list.at(i).toObject().value(QStringLiteral("photoUrl"));
        if (url.isString())
            d->m_onlineBrowseList.insert(QString::number(i), url.toString());
    }
    if (d->m_onlineBrowseList.isEmpty())
        return;
    d->m_browseIndex = -1;
    forwardImage(1);
}

void CVDMainWindow::browse()
{
    emit minVdRightPanel();
    const int w = int(BrowserWidth * CVDAppSetting::GetInstance()->getObjectWidthRatio());
    const QString pageData = QStringLiteral("oldPageIndex=%1").arg(d->m_pageIndex);
    d->m_oldPageIndex = d->m_pageIndex;
    hideMaterialListToolbar();
    if (d->m_pageIndex != BrowsePageIndex) {
        d->m_pageIndex = BrowsePageIndex;
        emit mainPageChanged(BrowsePageIndex);
    }
    const int top = headerBandHeight();
    showDialog(BrowsePage, pageData, false, width() - w, top, w, height() - top, true);
}

void CVDMainWindow::setBrowserSize(const QString &rightPanelSize)
{
    const int base = rightPanelSize == QLatin1String("max") ? BrowserWidth : BrowserMinWidth;
    const int w = int(CVDAppSetting::GetInstance()->getObjectWidthRatio() * base);
    QWidget *container = d->m_dialogMap.value(BrowsePage);
    if (!container)
        return;
    const int top = headerBandHeight();
    container->setGeometry(width() - w, top, w, height() - top);
    if (QQuickWidget *view = d->m_quickDialogMap.value(BrowsePage))
        view->setGeometry(0, 0, w, height() - top);
}

void CVDMainWindow::changeBrowserBgColor(const QString &)
{
    // Only a picture viewer window takes the colour, and none is attached.
}

void CVDMainWindow::browserBtnPressed(int btnIndex)
{
    if (btnIndex != 0)
        emit browserBtnNext();
    else
        emit browserBtnPre();
}

void CVDMainWindow::editImageFile(const QString &strFileName, bool isPuzzle, const QString &strTitle)
{
    setCurrentPage(QStringLiteral("VdImageCombine"));
    d->m_editTitle = strTitle;
    openDocument(strFileName, isPuzzle, false, false, isPuzzle ? PuzzleOpenType : 0, QString(), QString());
    if (d->m_framework)
        if (IDocument *document = d->m_framework->getCurrentDocument())
            document->setLoadingImage(true);
}

void CVDMainWindow::editPopImageFile(const QString &strFileName, bool isPuzzle, const QString &strTitle)
{
    d->m_editTitle = strTitle;
    if (!QFileInfo::exists(strFileName)) {
        qDebug() << "CVDMainWindow::openDocument failed!";
        return;
    }
    const bool eps = QFileInfo(strFileName).suffix().compare(QLatin1String("eps"), Qt::CaseInsensitive) == 0;
    const QString optionPage = eps ? QStringLiteral("VdOpenEPSOption.qml") : QStringLiteral("VdRawImageOpen.qml");
    if (eps)
        d->m_epsName = strFileName;
    const QString pageData = eps ? QString() : QStringLiteral("file=") + strFileName;
    // Without its option page there is nothing to wait for.
    if (!showDialog(optionPage, pageData, true, 0, 0, width(), height(), true))
        return;
    if (waitModalResult(optionPage) != QLatin1String("confirm"))
        return;
    setPageIndex(EditPageIndex);
    for (int i = 0; i < d->m_viewList.size(); ++i) {
        IDocument *document = d->m_viewList.at(i)->getDocument();
        if (document && document->getFilePath() == strFileName) {
            switchDocument(i);
            closeDialog(BrowsePage);
            return;
        }
    }
    if (eps) {
        // The EPS load with the page's options goes through the document road.
        openDocument(strFileName);
        closeDialog(BrowsePage);
        return;
    }
    const std::function<void(bool)> chained = d->m_loadFinishedCallback;
    d->m_loadFinishedCallback = [this, strFileName, isPuzzle, chained](bool ok) {
        if (ok)
            handle_for_afterLoadImage(ok, strFileName, isPuzzle, false, isPuzzle ? PuzzleOpenType : 0);
        if (chained)
            chained(ok);
    };
    const int result = doLoadImageEx(strFileName, false, QStringLiteral("image"), nullptr, QString());
    if (result > LoadStarted) {
        saveRecentlyUsedItems(strFileName);
        if (isRawImageFile(strFileName))
            buildHistoricalData(strFileName);
    }
    closeDialog(BrowsePage);
    changeViewZoom(FitZoomPreset, false);
}

void CVDMainWindow::openBrowserFile()
{
    const QString path = getOpenDocumentName();
    if (path.isEmpty())
        return;
    setAppSaveDir(path);
    emit CVDAppInstance::GetInstance()->getPadController()->documentPickerResultSignal(QString(), QString(), path);
}

void CVDMainWindow::openPhotoAlbum(const QString &sceneType)
{
    const QString filter = sceneType == QLatin1String("discssTextInput")
                               ? QStringLiteral("JPG Files(*.jpg)")
                               : QStringLiteral("PNG Files(*.png);;JPEG Files(*.jpg *.jpeg);;BMP Files(*.bmp)");
    const QString path = FileDialogs::getOpenFileName(
        this,
        CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_SETUP_SELECT_IMAGE_FILE"),
                                                QStringLiteral("Please choose an image file")),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), filter);
    if (path.isEmpty())
        return;
    emit CVDAppInstance::GetInstance()->getPadController()->documentPickerResultSignal(sceneType, QString(), path);
}
