// The settings page's "Check for updates": the same check as at start, on a worker thread.
#include "CPlatformAPI.h"

#include "CVDTranslator.h"
#include "upgradeBusinessImp.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

void CPlatformAPI::checkForUpdates()
{
    // The flag is set before the worker starts and cleared in the finished handler, so a second
    // click in between starts nothing.
    if (m_updateChecking)
        return;
    CVDTranslator *translator = CVDTranslator::GetInstance();
    setUpdateChecking(true);
    setUpdateStatus(translator->getString(QStringLiteral("IDS_UPDATE_CHECKING"), QStringLiteral("Checking for updates…")));
    // The worker captures only the upgrade singleton. If this object goes first, its child watcher
    // goes with it and the handler is not run.
    auto *watcher = new QFutureWatcher<upgradeBusinessImp::CheckResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, translator] {
        watcher->deleteLater();
        switch (watcher->result()) {
        case upgradeBusinessImp::CheckUpToDate:
            setUpdateStatus(translator->getString(QStringLiteral("IDS_UPDATE_CURRENT"), QStringLiteral("This is the latest version.")));
            break;
        case upgradeBusinessImp::CheckDownloading:
            setUpdateStatus(translator->getString(QStringLiteral("IDS_UPDATE_DOWNLOADING"),
                                                  QStringLiteral("Version %1 found, downloading."))
                                .arg(upgradeBusinessImp::GetInstance()->newVersion()));
            break;
        case upgradeBusinessImp::CheckNotReached:
        // A check that is already running elsewhere, such as the one at start, is reported with
        // the same text as an unreachable service.
        case upgradeBusinessImp::CheckBusy:
            setUpdateStatus(translator->getString(QStringLiteral("IDS_UPDATE_UNREACHED"),
                                                  QStringLiteral("The update service could not be reached.")));
            break;
        }
        // Cleared after the status is set, so a page reacting to the end of the check already
        // reads the final text.
        setUpdateChecking(false);
    });
    upgradeBusinessImp *upgrade = upgradeBusinessImp::GetInstance();
    // The future is set after the connection, or a check that ends at once could finish unheard.
    watcher->setFuture(QtConcurrent::run([upgrade] { return upgrade->checkUpgradeInfo(); }));
}

void CPlatformAPI::setUpdateStatus(const QString &status)
{
    if (status == m_updateStatus)
        return;
    m_updateStatus = status;
    emit updateStatusChanged();
}

void CPlatformAPI::setUpdateChecking(bool checking)
{
    if (checking == m_updateChecking)
        return;
    m_updateChecking = checking;
    emit updateCheckingChanged();
}
