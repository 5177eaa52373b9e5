/*
 * Joins two asynchronous answers into one paint order for a worker on its own thread.
 * doPaintPoster sends both requests; each reply adds its value to m_params and marks itself ready,
 * and the second one to arrive emits the paint signal with a snapshot of the settings. The asked
 * flags decide whether a reply counts, the ready flags whether painting may start. Results return
 * from the worker as queued signals.
 */
#include "CPePosterController.h"

#include "CAIGCController.h"
#include "CNetworkUtility.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "NetworkUrlConfig.h"

#include <QDebug>

namespace {
const QString ShareFunction = QStringLiteral("inkvane");
const char *const TitleIds[] = {"IDS_AIGC_CREATIVE_MASTER", "IDS_AIGC_DOODLER", "IDS_AIGC_AESTHETIC_STAR",
                                "IDS_AIGC_ART_PLAYER", "IDS_AIGC_CREATIVE_CHAMPION"};
} // namespace

CPePosterController::CPePosterController(QObject *parent)
    : QObject(parent), m_network(std::make_unique<CNetworkUtility>(NetworkUrlConfig()))
{
    // The look crosses threads in a queued signal, which needs its type registered.
    qRegisterMetaType<PosterLook>();
    m_thread.start();
    // Created without a parent, since Qt refuses to move an object that has one to another thread.
    auto *worker = new CPePosterWorker;
    worker->moveToThread(&m_thread);
    m_avatarConnection = connect(m_network.get(), &CNetworkUtility::replyGetRemoteImage, this,
                                 &CPePosterController::onReplyGetRemoteImage);
    if (CAIGCController *aigc = CVDAppInstance::GetInstance()->getAIGCController())
        m_shareConnection = connect(aigc, &CAIGCController::replyGetUserShareUrl, this,
                                    &CPePosterController::onReplyGetUserShareUrl);
    // The worker is deleted by its own thread as that thread finishes.
    connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    // The worker lives on the poster thread, so this call is queued and doWork never blocks the
    // caller.
    connect(this, &CPePosterController::sigPaintPoster, worker, &CPePosterWorker::doWork);
    connect(worker, &CPePosterWorker::sigPosterFinished, this, &CPePosterController::onPosterFinished);
    connect(worker, &CPePosterWorker::sigPosterFailed, this, &CPePosterController::sigPosterFailed);
}

// A poster being painted is finished first; the worker goes with the thread.
CPePosterController::~CPePosterController()
{
    // Both reply sources are cut before the thread stops, so no late answer can order another
    // poster.
    disconnect(m_avatarConnection);
    disconnect(m_shareConnection);
    m_thread.requestInterruption();
    m_thread.quit();
    // Destroying a QThread that still runs aborts the program, so its end is awaited.
    m_thread.wait();
}

void CPePosterController::doPaintPoster(const QVariantMap &params)
{
    // Each poster starts afresh: nothing of an earlier, failed one is painted with it.
    m_params = params;
    m_shareReady = false;
    m_avatarReady = false;
    CAIGCController *aigc = CVDAppInstance::GetInstance()->getAIGCController();
    if (!aigc) {
        emit sigPosterFailed();
        return;
    }
    // Both flags are set before either request goes out; an answer given during the call would
    // otherwise be ignored.
    m_shareAsked = true;
    m_avatarAsked = true;
    m_avatarUrl = CVDAppSetting::GetInstance()->getUserAvatar();
    // If this fails at once, fail() clears m_avatarAsked and the download below is not started.
    aigc->doGetUserShareUrl({{QStringLiteral("function"), ShareFunction}});
    // The download may answer at once (a cached file or a refused address).
    if (m_avatarAsked)
        m_network->doGetRemoteImage(m_avatarUrl);
}

void CPePosterController::onReplyGetUserShareUrl(int retCode, const QVariantMap &resultMap)
{
    // This reply carries no mark of who asked, so the flag alone tells an awaited answer from one
    // to another caller.
    if (!m_shareAsked)
        return;
    m_shareAsked = false;
    if (retCode != 0) {
        fail();
        return;
    }
    // The worker reads this key as the path of the QR picture.
    m_params.insert(QStringLiteral("url"), resultMap.value(QStringLiteral("url")).toString());
    m_shareReady = true;
    paintWhenReady();
}

void CPePosterController::onReplyGetRemoteImage(bool bSuccess, const QString &strUrl, const QString &strFilePath)
{
    // The address is compared as well, so a late answer for another avatar is dropped.
    if (!m_avatarAsked || strUrl != m_avatarUrl)
        return;
    m_avatarAsked = false;
    if (!bSuccess) {
        fail();
        return;
    }
    m_params.insert(QStringLiteral("userAvatarPath"), strFilePath);
    m_avatarReady = true;
    paintWhenReady();
}

void CPePosterController::paintWhenReady()
{
    if (!m_shareReady || !m_avatarReady)
        return;
    // Cleared before the signal, so one pair of answers paints one poster.
    m_shareReady = false;
    m_avatarReady = false;
    emit sigPaintPoster(m_params, currentLook());
}

// One failure ends the poster: the other request's answer is no longer waited for.
void CPePosterController::fail()
{
    m_shareAsked = false;
    m_avatarAsked = false;
    m_shareReady = false;
    m_avatarReady = false;
    emit sigPosterFailed();
}

void CPePosterController::onPosterFinished(const QVariantMap &parameter)
{
    qDebug() << "CPePosterController::onPosterFinished " << parameter;
    emit sigPosterFinished(parameter);
}

PosterLook CPePosterController::currentLook()
{
    // Settings and translations are read here, on the controller's side, and the worker gets only
    // the finished values.
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    PosterLook look;
    look.commonSkinFolder = setting->getCommonSkinLocalPath();
    look.fallbackAvatarPath = setting->getSkinPath(false) + QStringLiteral("/menu_icon/image_logout.svg");
    look.fontFamily = setting->getFontFamily();
    look.textColour = QColor(setting->getThemeColor().value(QStringLiteral("mainBg")).toString());
    look.userName = setting->getUserName();
    for (const char *id : TitleIds)
        look.titles << translated(QLatin1String(id));
    return look;
}
