// Presentation family: the play range, the set-up and video-export pages, and the shows
// run in the presentation window.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CVDAppInstance.h"
#include "CVDPackageDownloadController.h"
#include "CVDPresentationWindow.h"
#include "CVDTranslator.h"
#include "DialogPages.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"

#include <QTimer>

namespace {

// videoExport closes both pages by the names that opened them, so opening and closing must keep
// using the same constants.
const QString PresentationSetupPage = QStringLiteral("VdPresentationSetup.qml");
const QString ExportVideoPage = QStringLiteral("VdExportVideo.qml");

} // namespace

// Fits the play range, counted from 1 with both ends included, to the current document before the
// page opens. Without a document the range stays as it was and the page still opens.
void CVDMainWindow::setupPresentation()
{
    IFramework *framework = GetFramework();
    if (IDocument *document = framework ? framework->getCurrentDocument() : nullptr) {
        const int count = document->getPageCount();
        if (d->m_playRangeMax != count) {
            d->m_playRangeMax = count;
            emit playRangeMaxChanged();
        }
        // A negative or too large end becomes the last page, and a start past the last page goes
        // back to 1: with 5 pages, 3 to 8 turns into 3 to 5, and 7 to 8 into 1 to 5.
        int to = d->m_playRangeTo < 0 || d->m_playRangeTo > count ? count : d->m_playRangeTo;
        int from = d->m_playRangeFrom > count ? 1 : d->m_playRangeFrom;
        if (to != d->m_playRangeTo) {
            d->m_playRangeTo = to;
            emit playRangeToChanged();
        }
        if (from != d->m_playRangeFrom) {
            d->m_playRangeFrom = from;
            emit playRangeFromChanged();
        }
    }
    showDialog(PresentationSetupPage, QString(), true, 0, 0, width(), height(), true);
}

void CVDMainWindow::startPresentation()
{
    // The zero timer lets the caller return to the event loop first; with this as its context, the
    // call is dropped if the window is destroyed before it fires.
    QTimer::singleShot(0, this, [this] { startPresentationWith(false, QVariantMap()); });
}

void CVDMainWindow::setupVideoExport()
{
    CVDAppInstance *app = CVDAppInstance::GetInstance();
    CVDPackageDownloadController *packages = app ? app->getPackageDownloadController() : nullptr;
    if (!packages || !packages->videoEnable()) {
        showAlertDialog(translated("IDS_SETUP_MSG_TITLE", "Message"),
                        translated("IDS_CUTOUT_MSG_FUNCTION_DISABLE", "This function is not available."),
                        translated("IDS_BTN_CONFIRM", "Confirm"), QString());
        return;
    }
    showDialog(ExportVideoPage, QString(), true, 0, 0, width(), height(), true);
}

void CVDMainWindow::videoExport(const QVariantMap &parameters)
{
    closeDialog(ExportVideoPage);
    closeDialog(PresentationSetupPage);
    // The parameters are captured by value because the caller's map may be gone when the timer
    // fires.
    QTimer::singleShot(0, this, [this, parameters] { startPresentationWith(true, parameters); });
}

void CVDMainWindow::startPresentationWith(bool record, QVariantMap parameters)
{
    if (!d->m_presentation)
        d->m_presentation = new CVDPresentationWindow(this);
    // An end before the start is raised to it: 4 to 2 becomes 4 to 4, handed on as 3 and 3 because
    // the window gets indexes counted from 0.
    if (d->m_playRangeTo < d->m_playRangeFrom) {
        d->m_playRangeTo = d->m_playRangeFrom;
        emit playRangeToChanged();
    }
    d->m_presentation->startPresentation(d->m_playRangeFrom - 1, d->m_playRangeTo - 1, record, parameters);
}

void CVDMainWindow::cancelPresentationVideoExport()
{
    // The window is created on demand by startPresentationWith, so until then there is nothing to
    // cancel.
    if (d->m_presentation)
        d->m_presentation->cancelVideoExport();
}

void CVDMainWindow::showVideoExportProgress() { showProgressDialog(DialogPages::ProgressKindVideo); }

void CVDMainWindow::finishVideoExportProgress() { emit notifyImageProcessFinished(); }
