// Small services QML pages ask of the window: the adjust pens' parameter cache, feedback
// posts, the new-features guide, the watermark preview, the language switch and the AI
// service's messages.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"
#include "CFrontendController.h"
#include "CMaterialController.h"
#include "CVDAppInstance.h"

#include "CHttpApi.h"
#include "CLocalCacheManage.h"
#include "CVDAppSetting.h"
#include "CVDMsgBox.h"
#include "CVDTranslator.h"
#include "PageString.h"
#include "WatermarkImageProvider.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>

namespace {

// Answers requests from QML pages, mostly by passing them to a singleton, a controller or the HTTP
// client and sending results back as signals. Both kinds of post go through postClient, which
// creates the client on first use, and their replies return through notifyHttpPostEnd. The guide
// and the watermark preview are opened with showDialog at the window's size, while the language
// switch closes its page first and then refreshes what depends on the translator.
const QString NewFeaturesGuidePage = QStringLiteral("VdNewFeaturesGuideDialog.qml");
const QString WatermarkPreviewPage = QStringLiteral("VdPageMoreWaterMarkPreview.qml");
constexpr int WatermarkPreviewX = -357;

} // namespace

QVariantMap CVDMainWindow::getCacheParam(const QString &cacheKey)
{
    return CLocalCacheManage::GetInstance()->getCache(cacheKey);
}

void CVDMainWindow::updateCacheParam(const QString &cacheKey, const QString &cacheSubKey, const QVariant &cacheValue)
{
    if (d->m_loupeMode != 0)
        d->m_loupeMode = 0;
    CLocalCacheManage *cache = CLocalCacheManage::GetInstance();
    cache->updateCache(cacheKey, cacheSubKey, cacheValue);
    // "[" and "]" step the width of the pen whose parameters changed last.
    d->m_keyText = cacheKey;
    // Read back after the update, so the whole parameter set of this key is handed on, not just
    // the changed entry.
    const QVariantMap params = cache->getCache(cacheKey);
    setParamForImageSelect(params);
    if (params.contains(QStringLiteral("pen_width")))
        d->m_cacheParam = params.value(QStringLiteral("pen_width"));
    // Checked last, so it wins when both are present: pen_width 12 with erase_pen_size 30 keeps
    // 30. With neither, the value of the previous pen stays.
    if (params.contains(QStringLiteral("erase_pen_size")))
        d->m_cacheParam = params.value(QStringLiteral("erase_pen_size"));
}

void CVDMainWindow::notifyAddPicForFeedbackSuggestion(const QString &filePath)
{
    emit notifyOpenFileForAddPic(filePath, QStringLiteral("feedbackSuggestion"));
}

CHttpApi *CVDMainWindow::postClient()
{
    // The client is kept for later posts, and this connection is made only along with it, so it
    // needs no duplicate check.
    if (!d->m_httpApi) {
        d->m_httpApi = new CHttpApi;
        connect(d->m_httpApi, &CHttpApi::notifyEndReportSysInfo, this, &CVDMainWindow::onEndReportSysInfo);
    }
    // Once for every post: each reply is announced once.
    connect(d->m_httpApi, &CHttpApi::notifyHttpPostEnd, this, &CVDMainWindow::notifyHttpPostEnd, Qt::UniqueConnection);
    return d->m_httpApi;
}

bool CVDMainWindow::userFeedback(const QString &feedbackJsonStr)
{
    return postClient()->userFeedback(feedbackJsonStr);
}

bool CVDMainWindow::reportTencentAds(const QVariantMap &params)
{
    return postClient()->reportTencentAds(params);
}

// A plain method that passes the reply on as httpPostEnd. It has to stay a member function:
// Qt::UniqueConnection cannot recognise a repeated lambda, and replies would then be announced
// once per earlier post.
void CVDMainWindow::notifyHttpPostEnd(const QString &apiType, const QString &strReply)
{
    emit httpPostEnd(apiType, strReply);
}

void CVDMainWindow::showCloudSpaceDialog(bool bShow, int openLabel)
{
    if (CFrontendController *controller = CVDAppInstance::GetInstance()->getFrontendController())
        controller->showCloudSpaceDialog(bShow, openLabel);
}

void CVDMainWindow::showPopNewUserBenefitsGuidelines()
{
    // Without the view, its root item or the portrait there is nothing to point at, and the guide
    // is not shown.
    QQuickItem *root = d->m_quickWidget ? d->m_quickWidget->rootObject() : nullptr;
    QQuickItem *portrait = root ? root->findChild<QQuickItem *>(QStringLiteral("idUserPortrait")) : nullptr;
    if (!portrait)
        return;
    // Goes through global coordinates into the window's own: with the window at (100, 50), a
    // portrait at global (900, 62) gives (800, 12). The guide is opened at 0, 0 over the whole
    // window, so the same numbers hold inside it.
    const QPoint pos = mapFromGlobal(portrait->mapToGlobal(QPointF(0, 0)).toPoint());
    const QString pageData = encodePageString({{QStringLiteral("posX"), QString::number(pos.x())},
                                               {QStringLiteral("posY"), QString::number(pos.y())},
                                               {QStringLiteral("posW"), QString::number(portrait->width(), 'g', 6)},
                                               {QStringLiteral("posH"), QString::number(portrait->height(), 'g', 6)}});
    showDialog(NewFeaturesGuidePage, pageData, true, 0, 0, width(), height(), true);
}

void CVDMainWindow::showWaterMarkPreview()
{
    if (d->m_batchSelectCount <= 0) {
        showInformationBox(
            CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_NOT_SELECT_PIC"), QStringLiteral("Not select picture yet!")));
        return;
    }
    // The offset scales with the width ratio and is cut towards zero: at 1.25, -446.25 becomes
    // -446.
    const int x = int(WatermarkPreviewX * CVDAppSetting::GetInstance()->getObjectWidthRatio());
    showDialog(WatermarkPreviewPage, QString(), false, x, 0, width(), height(), true);
    // Emitted after the page is opened, because a signal reaches only handlers already connected.
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    // The preview gets its picture before the refresh signal below; the other way round, a page
    // reloading at once would still find the previous one.
    if (d->m_watermarkImageProvider && d->m_watermarkPreviewImageProvider)
        d->m_watermarkPreviewImageProvider->setImage(d->m_watermarkImageProvider->image());
    emit callQmlRefeshImg();
}

void CVDMainWindow::updateLanguage(const QString &qmlName)
{
    closeDialog(qmlName, QVariantMap());
    CVDAppSetting *settings = CVDAppSetting::GetInstance();
    const int language = settings->getLanguageIndex();
    // The translator must switch before the steps below, or the bindings and the pen model would
    // be rebuilt with the old language's texts.
    CVDTranslator::GetInstance()->SetLanguage(language);
    // Setting it again makes every binding that reads a translation evaluate again.
    if (d->m_quickWidget)
        d->m_quickWidget->rootContext()->setContextProperty(QStringLiteral("appTranslator"), CVDTranslator::GetInstance());
    buildAdjustPenModel();
    emit settings->fontSizesChanged();
    emit notifyLanguageChanged();
    // Language index 0 counts as English. The flag is set before its signal, so a listener that
    // reads it back gets the new value.
    d->m_isEnglishSystem = language == 0;
    emit isEnglishSystemChanged();
}

// Connected in postClient when the client is created. Without a material controller the lists are
// not requested.
void CVDMainWindow::onEndReportSysInfo()
{
    // The cloud token is known now.
    if (CMaterialController *materials = CVDAppInstance::GetInstance()->getMaterialController())
        materials->requestMaterialClassLists();
}

void CVDMainWindow::onNotifyMessage(const QString &strMessage)
{
    // A message that arrives while a box is open is dropped, not queued.
    if (CVDMsgBox::isMessageBoxOpen())
        return;
    showMsgBox(CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
               strMessage, MessageButtonsOk, MessageIconError, false);
}
