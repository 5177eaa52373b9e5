// Share posters: started for the scheduler's finished task, relayed to QML when painted.
#include "CPadController.h"

#include "CPlatformAPI.h"
#include "CVDAppInstance.h"

namespace {
// The platform's loading indicator without a time limit.
constexpr int IndicatorUntilHidden = -1;

void hideIndicator()
{
    if (CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI())
        platform->hideLoadingView();
}
} // namespace

// Has to run before a poster is started, or neither result would reach this class and the
// indicator would stay up. It should run once, as a second call would deliver each result twice.
void CPadController::connectPoster()
{
    connect(&m_posterController, &CPePosterController::sigPosterFailed, this, &CPadController::onPosterFailed);
    connect(&m_posterController, &CPePosterController::sigPosterFinished, this, &CPadController::onPosterFinished);
}

void CPadController::onNotifyPaintPoster(const QVariantMap &params)
{
    // Shown before painting starts, so a result that arrives at once still finds an indicator to
    // hide. It has no time limit, which is why both result handlers hide it first.
    if (CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI())
        platform->showLoadingOnly(IndicatorUntilHidden);
    m_posterController.doPaintPoster(params);
}

void CPadController::onPosterFinished(const QVariantMap &parameter)
{
    hideIndicator();
    emit notifySuccessUserSharePoster(parameter.value(QStringLiteral("resultPosterPath")).toString());
}

void CPadController::onPosterFailed()
{
    hideIndicator();
    emit notifyFailedUserShare();
}
