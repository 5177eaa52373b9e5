// Documents family: guide lines of the current document, from the rulers, the canvas
// menu and the new-guide dialog.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CVDAppSetting.h"
#include "CVDCreateGuideDlg.h"
#include "CVDTranslator.h"
#include "GuideManager.h"
#include "GuidePosition.h"
#include "IDocument.h"
#include "IFramework.h"

#include <QDebug>

namespace {

// Both sides are scaled by the same width ratio in doMenuCreateGuide, so the dialog keeps its 4:3
// shape on every screen.
constexpr int DialogWidth = 400;
constexpr int DialogHeight = 300;
// A result of 0 counts as confirmed and any other as cancelled; QDialog::Accepted is 1, so the
// result must not be tested as a bool.
constexpr int DialogConfirmed = 0;

QVariantMap guideRecord(int direction, int position, int unit)
{
    return {{QStringLiteral("direction"), direction},
            {QStringLiteral("position"), position},
            {QStringLiteral("unit"), unit}};
}

} // namespace

// Looked up again on each call, so a command acts on the document that is current at that moment.
// With no document open the result is null and the callers do nothing.
GuideManager *CVDMainWindow::currentGuideManager()
{
    IDocument *document = getCurrentDocument();
    return document ? document->getGuideManager() : nullptr;
}

// Passes the position on as given, without the unit conversion of doMenuCreateGuide. Without a
// guide manager it returns AllGuides, which is no id of a single guide: the menu commands use it
// to address all guides at once.
int CVDMainWindow::doDrawGuideLine(int direction, int position, int unit)
{
    GuideManager *guides = currentGuideManager();
    return guides ? guides->addGuide(guideRecord(direction, position, unit), true) : AllGuides;
}

void CVDMainWindow::doDrawGuideLineMove(int id, QMouseEvent *event)
{
    if (GuideManager *guides = currentGuideManager())
        guides->moveGuide(id, event);
}

// Removes the guide with this id; it does not merely finish a move.
void CVDMainWindow::doDrawGuideLineEnd(int id)
{
    if (GuideManager *guides = currentGuideManager())
        guides->removeGuide(id, true);
}

void CVDMainWindow::doMenuCreateGuide()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    CVDCreateGuideDlg dialog(this, CVDCreateGuideDlg::ConfirmCancel);
    // On a 1920 x 1080 screen with ratio 1.5 this gives 600 x 450, placed at (660, 315).
    const int width = int(DialogWidth * setting->getObjectWidthRatio());
    const int height = int(DialogHeight * setting->getObjectWidthRatio());
    dialog.setGeometry((setting->getScreenWidth() - width) / 2, (setting->getScreenHeight() - height) / 2, width,
                       height);
    dialog.setTitleText(CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_OBJLIST_NEWGUIDE"),
                                                                QStringLiteral("New guide")));
    // The earlier state is put back after the dialog, rather than plain true, so shortcuts that
    // were already off stay off.
    const bool shortcuts = getShortcutEnabled();
    setShortcutEnabled(false);
    const int result = d->m_guideDialogRunner ? d->m_guideDialogRunner(&dialog) : dialog.exec();
    setShortcutEnabled(shortcuts);
    if (result != DialogConfirmed) {
        qDebug() << "new guide cancelled";
        return;
    }
    // Fetched only after the dialog has closed, because the current document may change while its
    // event loop runs. A manager that is not null also proves that getCurrentDocument gives a
    // document below.
    GuideManager *guides = currentGuideManager();
    if (!guides)
        return;
    IDocument *document = getCurrentDocument();
    const int direction = dialog.getDirection();
    const int unit = dialog.getUnitIndex();
    // docRatio holds the resolution that placeImportedPicture stores for an import; a missing key
    // reads as 0.
    const int dpi = d->m_docDefaultMap.value(QStringLiteral("docRatio")).toInt();
    const int position = GuidePosition::toPixels(dialog.getPosition(), unit, direction, dpi,
                                                 document->getDocumentSize());
    guides->addGuide(guideRecord(direction, position, unit), true);
}

void CVDMainWindow::doMenuRemoveGuides()
{
    if (GuideManager *guides = currentGuideManager())
        guides->removeGuide(AllGuides, true);
}

void CVDMainWindow::doMenuLockGuides()
{
    if (GuideManager *guides = currentGuideManager())
        guides->setGuideLocked(AllGuides, true);
}

void CVDMainWindow::doMenuUnlockGuides()
{
    if (GuideManager *guides = currentGuideManager())
        guides->setGuideLocked(AllGuides, false);
}

void CVDMainWindow::doMenuHideGuides()
{
    if (GuideManager *guides = currentGuideManager())
        guides->setGuideHidden(AllGuides, true);
}

void CVDMainWindow::doMenuShowGuides()
{
    if (GuideManager *guides = currentGuideManager())
        guides->setGuideHidden(AllGuides, false);
}
