// The editing page controller's page in focus: clearing it, its default layer, its
// background, its rotation angle, its tips, and the picture handed to the projection.
#include "CPadController.h"
#include "PanelNames.h"

#include "CPageBgProp.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "DialogPages.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IPanelHost.h"
#include "IVdPage.h"
#include "PlatformPaths.h"

#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace {

// Works on the page the host reports as current and on the engine's current document. Clearing,
// the default layer and background visibility change the page itself, with undo where the caller
// or the method asks for it, while the rotation angle is stored as a document value. Tips and the
// shared picture leave through a host dialog and a signal. The host, framework, page and document
// are looked up anew on each call and may be missing, in which case setters do nothing and getters
// give a neutral answer.
const QString RotationAngleKey = QStringLiteral("pageRotationAngle");
const QString DefaultSharePicture = QStringLiteral("image_ai_painting_default.png");
constexpr int TipsDesignWidth = 200;
constexpr int TipsDesignHeight = 40;
constexpr double TipsTopShare = 0.16;
constexpr int ScreenSizeDigits = 6;

IVdPage *focusPage(IPanelHost *host)
{
    return host ? host->GetCurrentPage() : nullptr;
}

} // namespace

// Deletes what is not locked and leaves the painter brush as the active tool. Without a framework
// or page it returns before the completion signal is sent.
void CPadController::clearCurrentFocusEditingPage()
{
    IPanelHost *w = m_host;
    IFramework *framework = GetFramework();
    IVdPage *page = w ? w->GetCurrentPage() : nullptr;
    if (!framework || !page)
        return;
    w->closePaintBucketToolbarV2IfNeeded();
    w->closeAiMagicPenV2IfNeeded();

    // The deletion and the new default layer share one group, so a single undo reverts both.
    // Nothing between here and endUndoGroup may return early, or the group would stay open.
    framework->beginUndoGroup(QStringLiteral("IDS_CLEAR_PAGE"));
    QList<CVDRootObject *> unlocked;
    bool anyLocked = false;
    for (CVDRootObject *object : page->getObjects()) {
        if (object->isLocked())
            anyLocked = true;
        else
            unlocked << object;
    }
    if (!unlocked.isEmpty())
        page->deleteObjects(unlocked, true);
    // Locked objects stay on the page, so a fresh layer is added only when none was found. A page
    // that had no objects at all gets one too.
    if (!anyLocked)
        initPageDefaultObj(true);
    framework->endUndoGroup();

    // Skipped when the brush is already active, so the tool is not chosen a second time.
    if (!w->isPainterBrushActive()) {
        framework->setCurrentTool(ToolCode::Brush, true);
        w->notifyChooseLeftFunc(QStringLiteral("graffiti"));
        w->notifyCurrentToolChanged(QStringLiteral("painter"));
        w->doSelectBrush(false);
        w->setAction(IPanelHost::NewGraffitiAction);
    }
    emit notifyClearCanvasComplete();
}

void CPadController::initPageDefaultObj(bool bAddToUndo)
{
    IVdPage *page = focusPage(m_host);
    if (!page)
        return;
    const QString name = CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_LEFT_OBJECT_LAYER"),
                                                                 QStringLiteral("Layer"));
    // White with alpha 0, so the new layer is fully transparent and what lies below shows through.
    page->createBlankImage(name, QColor(255, 255, 255, 0), bAddToUndo, true, true);
}

// Counts a page as empty when nothing but magic pen regions is on it, or when the one other object
// is itself empty, as an untouched default layer would be. Two layers make the page non-empty even
// if neither holds anything. No page also counts as empty.
bool CPadController::isEmptyCurrentFocusEditingPage()
{
    IVdPage *page = focusPage(m_host);
    if (!page)
        return true;
    QList<CVDRootObject *> objects;
    for (CVDRootObject *object : page->getObjects()) {
        // The magic pen's masks are working state, not the user's picture.
        if (object->GetSubType() != ObjectType::Region)
            objects << object;
    }
    if (objects.isEmpty())
        return true;
    return objects.size() == 1 && objects.first()->isEmpty();
}

bool CPadController::isCurrentFocusEditingPageVisible() const
{
    IVdPage *page = GetFramework() ? focusPage(m_host) : nullptr;
    CPageBgProp *background = page ? page->getBackground() : nullptr;
    return background && background->visible() != 0;
}

void CPadController::setCurrentFocusEditingPageVisible(bool visible, bool addUndo)
{
    IFramework *framework = GetFramework();
    IVdPage *page = framework ? focusPage(m_host) : nullptr;
    if (!page)
        return;
    // Declared outside the branch because current may point into it until the method ends.
    std::unique_ptr<CPageBgProp> fallback;
    CPageBgProp *current = page->getBackground();
    if (!current) {
        fallback = std::make_unique<CPageBgProp>(page);
        fallback->setForPageBackground(true);
        current = fallback.get();
    }
    CPageBgProp next(page);
    // The change is made on a copy, so current still holds the old visibility when it is set on
    // the page, before the new state is applied with the caller's undo choice.
    next.CopyData(current);
    next.setVisible(visible ? 1 : 0);
    next.setFillEnable(visible);
    next.setForPage(true);
    next.setForPageBackground(true);
    page->setBackground(current, false);
    framework->applyPageBackground(page, &next, addUndo);
}

QString CPadController::getCurrentFocusEditingPageBgColor() const
{
    IVdPage *page = GetFramework() ? focusPage(m_host) : nullptr;
    CPageBgProp *background = page ? page->getBackground() : nullptr;
    if (!background)
        return QStringLiteral("transparent");
    // HexArgb puts the alpha first, so red with alpha 128 becomes "#80ff0000".
    return background->color().name(QColor::HexArgb);
}

bool CPadController::isPresentingCanvasEditingPage() const
{
    IPanelHost *w = m_host;
    // Index 0 does not count as presenting the canvas, and neither does a missing host.
    return w && w->getPageIndex() > 0;
}

void CPadController::setPageRotationAngle(float angle)
{
    IFramework *framework = GetFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    // One correction each way, as stored documents expect.
    if (angle > FullTurn)
        angle -= FullTurn;
    // Both tests are strict, so 0 and exactly FullTurn are stored as given.
    if (angle < 0)
        angle += FullTurn;
    document->setValue(RotationAngleKey, angle);
}

float CPadController::getPageRotationAngle() const
{
    IFramework *framework = GetFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    return document ? document->getValue(RotationAngleKey).toFloat() : 0.0f;
}

void CPadController::showPageTips(const QString &pageData)
{
    IPanelHost *w = m_host;
    if (!w)
        return;
    const float ratio = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    // Sizes are scaled first, since centring needs the final width. With a ratio of 1.5 and a 1200
    // by 800 window the tip is 300 by 60, placed at x 450 and y 128.
    const int width = int(TipsDesignWidth * ratio);
    const int height = int(TipsDesignHeight * ratio);
    const QSize windowSize = w->getMainWindowSize();
    const int x = int((windowSize.width() - width) * 0.5);
    const int y = int(windowSize.height() * TipsTopShare);
    w->showDialog(DialogPages::PageTips, pageData, false, x, y, width, height, true);
}

QString CPadController::getScreenResolution() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    // QScreen gives its size in device-independent pixels, so the ratio is needed to get physical
    // ones. A 1280 by 720 screen at ratio 1.5 yields "1920x1080".
    const qreal ratio = screen->devicePixelRatio();
    return QStringLiteral("%1x%2")
        .arg(QString::number(screen->size().width() * ratio, 'g', ScreenSizeDigits),
             QString::number(screen->size().height() * ratio, 'g', ScreenSizeDigits));
}

// Remembers the path as well as announcing it, so that showSharePaintingDialog can announce it
// again for a dialog opened later.
void CPadController::shareAIPainting(const QString &shareImagePath)
{
    if (!shareImagePath.isEmpty()) {
        m_shareImagePath = shareImagePath;
    } else {
        QString folder = PlatformPaths::toLocalPath(CVDAppSetting::GetInstance()->getCommonSkinPath());
        // The slash is added only to a non-empty folder, otherwise the default picture would be
        // looked for in the file system root.
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        m_shareImagePath = folder + DefaultSharePicture;
    }
    emit notifyShareAIPainting(m_shareImagePath);
}
