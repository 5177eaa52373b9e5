// The editing page's AI generation: the bottom tool bar's dialogs, the task scheduler's
// requests and replies, the selected style.
#include "CPadController.h"

#include "CLocalModelController.h"

#include "CAIGCController.h"
#include "CAITaskScheduler.h"
#include "CNetworkUtility.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDMsgBoxQueue.h"
#include "CVDTranslator.h"
#include "DialogPages.h"
#include "IPanelHost.h"
#include "NetworkUrlConfig.h"

namespace {

const QString PreviewDialog = QStringLiteral("./pad/aigc/VdAIGCPreviewDialog.qml");
const QString PreviewListDialog = QStringLiteral("./pad/aigc/VdAIGCPreviewListDialog.qml");
// The bottom tool bar's place in design pixels of a 1920-wide desktop.
constexpr float BarLeft = 355.0f;
constexpr float BarBottomOffset = 90.0f;
constexpr float AiBarWidth = 1002.0f;
constexpr float AiBarHeight = 64.0f;
constexpr int TokenExpiredCode = 12;
constexpr int NetworkErrorCode = -1;

} // namespace

void CPadController::initAI()
{
    if (CAIGCController *aigc = CVDAppInstance::GetInstance()->getAIGCController()) {
        connect(aigc, &CAIGCController::replyAIGCImgGenerateImgByTurbo, this,
                &CPadController::onReplyAIGCImgGenerateImgByTurbo);
        connect(aigc, &CAIGCController::replyAIGCImgGenerateImgByTurboFlux, this,
                &CPadController::onReplyAIGCImgGenerateImgByTurboFlux);
        connect(aigc, &CAIGCController::replyAIGCImgGenerateImgByExtras, this,
                &CPadController::onReplyAIGCImgGenerateImgByExtras);
        connect(aigc, &CAIGCController::replyAIGCImgGenerateImgByPC, this,
                &CPadController::onReplyAIGCImgGenerateImgByPC);
    }
    m_aiTaskScheduler = std::make_unique<CAITaskScheduler>();
    connect(m_aiTaskScheduler.get(), &CAITaskScheduler::notifyPaintPoster, this, &CPadController::onNotifyPaintPoster);
    connect(m_aiTaskScheduler.get(), &CAITaskScheduler::notifyProcessTask, this,
            &CPadController::onProcessTaskFromAITaskScheduler);
    connect(m_aiTaskScheduler.get(), &CAITaskScheduler::notifyProcessTaskLocal, this,
            &CPadController::onProcessTaskFromAITaskSchedulerLocal);
    m_aiClient = std::make_unique<CNetworkUtility>(NetworkUrlConfig());
    connect(m_aiClient.get(), &CNetworkUtility::replyGetRemoteImage, this, &CPadController::onReplyGetRemoteImage);
}

void CPadController::releaseAI()
{
    if (CAIGCController *aigc = CVDAppInstance::GetInstance()->getAIGCController())
        disconnect(aigc, nullptr, this, nullptr);
    if (m_aiTaskScheduler) {
        disconnect(m_aiTaskScheduler.get(), nullptr, this, nullptr);
        m_aiTaskScheduler.reset();
    }
    if (m_aiClient) {
        disconnect(m_aiClient.get(), nullptr, this, nullptr);
        m_aiClient.reset();
    }
}

void CPadController::showAiDialog()
{
    IPanelHost *main = m_host;
    if (m_aiDialogShown || !main)
        return;
    if (m_aiInkVaneAvailable)
        m_aiTaskScheduler->startScheduler();
    m_aiDialogShown = true;
    m_aiDialogOpened = true;
    const float ratio = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    const int height = main->getMainWindowSize().height();
    main->showDialog(DialogPages::AigcBottomToolBar, QString(), false, int(BarLeft * ratio), int(float(height) - BarBottomOffset * ratio),
                     int(AiBarWidth * ratio), int(AiBarHeight * ratio), true);
}

void CPadController::hideAiDialog()
{
    if (m_aiDialogShown && m_host)
        m_aiDialogShown = false;
}

void CPadController::closeAiDialog()
{
    IPanelHost *main = m_host;
    if (!m_aiDialogOpened || !main)
        return;
    m_aiTaskScheduler->stopScheduler();
    m_aiDialogShown = false;
    m_aiDialogOpened = false;
    if (main->getAction() == IPanelHost::EraseBrushAction || main->getAction() == IPanelHost::NewGraffitiAction)
        main->leftToolBarChanged(IPanelHost::EraseBrushAction);
    for (const QString &dialog : {DialogPages::AigcBottomToolBar, PreviewDialog, PreviewListDialog})
        main->closeDialog(dialog, QVariantMap());
}

void CPadController::setAIInkVaneAvailable(bool available)
{
    m_aiInkVaneAvailable = available;
    if (available)
        emit notifyAIInkVaneAvailable();
}

void CPadController::setAIGCSelectedStyle(const QString &name, const QString &ename, const QString &image,
                                          const QString &type, bool emitByUser)
{
    m_aiTaskScheduler->setting()->setAIGCSelectedStyle(name, ename, image, type);
    if (!emitByUser)
        return;
    if (m_aiClient)
        m_aiClient->doGetRemoteImage(image);
    emit aigcSelectedStyleChanged();
}

void CPadController::closeAIGCStyleList(bool ifClose)
{
    if (ifClose)
        emit aigcStyleClosed();
}

void CPadController::setAIGCModeChanged(bool ifChanged)
{
    if (ifChanged)
        emit aigcModeChanged();
}

void CPadController::onProcessTaskFromAITaskScheduler(int requestType, const QVariantMap &requestData)
{
    CAIGCController *aigc = CVDAppInstance::GetInstance()->getAIGCController();
    if (!aigc)
        return;
    switch (requestType) {
    case CAITaskScheduler::ManualRequest:
        aigc->doAIGCImgGenerateImgByPC(requestData);
        break;
    case CAITaskScheduler::PreviewRequest:
        aigc->doAIGCImgGenerateImgByTurbo(requestData);
        break;
    case CAITaskScheduler::FineRequest:
        aigc->doAIGCImgGenerateImgByTurboFlux(requestData);
        break;
    default:
        break;
    }
}

void CPadController::onProcessTaskFromAITaskSchedulerLocal(int, const QVariantMap &requestData)
{
    // Its answer comes back through the cloud road (onReplyAIGCImgGenerateImgByTurbo).
    if (CLocalModelController *local = CVDAppInstance::GetInstance()->getLocalModelController())
        local->doAIGC(requestData);
}

void CPadController::relayGenerationReply(int nCode, const QVariantMap &resultMap)
{
    m_aiTaskScheduler->finishTask(nCode, resultMap);
    if (nCode == 0 || nCode == TokenExpiredCode)
        return;
    CVDTranslator *translator = CVDTranslator::GetInstance();
    const QString text = nCode == NetworkErrorCode
                             ? translator->getString(QStringLiteral("IDS_AIGC_NETWORK_ERRO"), QStringLiteral("network error"))
                             : resultMap.value(QStringLiteral("message")).toString();
    CVDMsgBoxQueue::instance()->ask(
        {translator->getString(QStringLiteral("LANG_MSGBOX_INFO"), QStringLiteral("Message")), text});
}

void CPadController::onReplyAIGCImgGenerateImgByPC(int nCode, const QVariantMap &resultMap)
{
    relayGenerationReply(nCode, resultMap);
}

void CPadController::onReplyAIGCImgGenerateImgByTurbo(int nCode, const QVariantMap &resultMap)
{
    relayGenerationReply(nCode, resultMap);
}

void CPadController::onReplyAIGCImgGenerateImgByTurboFlux(int nCode, const QVariantMap &resultMap)
{
    relayGenerationReply(nCode, resultMap);
}

void CPadController::onReplyAIGCImgGenerateImgByExtras(int nCode, const QVariantMap &resultMap)
{
    relayGenerationReply(nCode, resultMap);
}

void CPadController::onReplyGetRemoteImage(bool bSuccess, const QString &strUrl, const QString &strFilePath)
{
    emit notifyReplyGetRemoteImage(bSuccess, strUrl, strFilePath);
}
