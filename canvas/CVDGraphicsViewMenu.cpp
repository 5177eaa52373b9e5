// The canvas context menu: z-order, delete, lock, conversion, image and guide commands
// for the one selected object.
#include "CCustomMenu.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "GuideManager.h"
#include "ICanvasHost.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
// Builds and runs the context menu for the one selected canvas object. The menu is filled with
// entries that call back into the host, the view or the guide manager, and then a series of checks
// on the object's type, layer row, siblings and lock state greys out what does not apply. Those
// checks mostly switch entries off, so their order matters where one can switch an entry on. A
// guide submenu is added last, both menus are measured, and the sizes decide where the menu opens.
constexpr int EveryGuide = -1;
constexpr int DirectMembers = 3;
constexpr int DeleteOperation = 30;

// The menu's colours are fixed by its own look, shared with no QML page.
const char *const MenuStyleTemplate =
    "QMenu{background:#292929;padding:1px;border-radius:8px;}"
    "QMenu::item{width:%1px;height:%2px;font-size:%3pt;color:#D3D3D3;border-radius:8px;"
    "background-color:#00292929;padding:0px %4px;margin:0px 2px;}"
    "%5"
    "QMenu::item:selected{color:#FFFFFF;background-color:#027AFF;}"
    "QMenu::item:pressed{background-color:#027AFF;}"
    "QMenu::item:!enabled{color:#505050;background-color:transparent;}"
    "QMenu::separator{height:1px;margin:0px 4px;background-color:#3E3E3E;}";
// Fills the %5 slot, ahead of the selected, pressed and !enabled rules. Where rules are equally
// specific the later one wins in a Qt style sheet, so a disabled entry keeps its grey under the
// pointer.
const char *const MainHoverRule = "QMenu::item:hover{color:#FFFFFF;background-color:#027AFF;}";
const char *const GuideHoverRule = "QMenu::item:hover{background-color:#409CE1;}";
constexpr int MainItemWidth = 225;
constexpr int GuideItemWidth = 200;
constexpr int ItemHeight = 38;
constexpr int ItemPadding = 22;
constexpr int MenuFontSize = 12;
constexpr double DesignDpi = 96.0;

// The arguments fill %1 to %5 in order, so they must follow the template's numbering. Sizes scale
// with the width ratio and are cut to whole pixels: at ratio 0.5 an item 225 wide becomes 112. The
// font is in points, so it is scaled by 96 / dpi to offset the screen's density: at 192 dpi the
// point size is halved. Without a primary screen the factor is 1.
QString menuStyle(int itemWidth, const char *hoverRule)
{
    CVDAppSetting *settings = CVDAppSetting::GetInstance();
    const double r = settings->getObjectWidthRatio();
    QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : DesignDpi;
    return QString::fromLatin1(MenuStyleTemplate)
        .arg(int(r * itemWidth))
        .arg(int(r * ItemHeight))
        .arg(int(DesignDpi / dpi * settings->getFontSize(MenuFontSize)))
        .arg(int(r * ItemPadding))
        .arg(QString::fromLatin1(hoverRule));
}

// Where the menu's top-left goes for a click at `pointer`, all in the view's coordinates: at
// the pointer, on its left where the menu and its guide submenu would run past the view's
// right edge, above it where the menu would run past the bottom, and never above the top.
QPoint menuPlace(const QPoint &pointer, const QSize &menu, int submenuWidth, const QSize &view)
{
    QPoint place = pointer;
    // In a 1000 x 800 view, a 225 x 400 menu with a 200 wide submenu clicked at (900, 700) goes to
    // x = 900 - 425 = 475 and y = 700 - 400 = 300.
    if (pointer.x() + menu.width() > view.width())
        place.setX(pointer.x() - (menu.width() + submenuWidth));
    if (pointer.y() + menu.height() > view.height())
        place.setY(qMax(0, pointer.y() - menu.height()));
    return place;
}

// The id is the object's address written in decimal, so it identifies the object just as long as
// that object lives. Make it from a fresh pointer right before use and do not store it.
QString objectId(CVDRootObject *object)
{
    return QString::number(reinterpret_cast<quintptr>(object));
}
} // namespace

void CVDGraphicsView::showContextMenu(const QPoint &)
{
    if (!m_host || m_host->isCutting() || m_host->getSelectedObjectsNumber() != 1)
        return;
    const int selectedType = m_host->getSelectedObjectsType();
    // A local copy lets the entries capture the host by value instead of going through the view.
    // They hold a bare pointer, so the host has to outlive the menu.
    ICanvasHost *host = m_host;

    auto *menu = new CCustomMenu(this);
    menu->setObjectName(QStringLiteral("canvasContextMenu"));
    // The menu frees itself once closed, taking the submenu and the connections made with it as
    // context along. Nothing after exec() may use it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(menuStyle(MainItemWidth, MainHoverRule));
    QAction *top = menu->addAction(translated("IDS_BTN_TOPPING"), menu, [host] { host->doMenuFormatLayertop(); });
    QAction *up = menu->addAction(translated("IDS_BTN_FORWARD"), menu, [host] { host->doMenuFormatLayerup(); });
    QAction *down = menu->addAction(translated("IDS_BTN_BACKWORD"), menu, [host] { host->doMenuFormatLayerdown(); });
    QAction *bottom = menu->addAction(translated("IDS_BTN_BOTTOM"), menu, [host] { host->doMenuFormatLayerbottom(); });
    QAction *remove = menu->addAction(translated("IDS_OBJLIST_DELETE"), menu, [host] { host->deleteLayer(); });
    // The object is looked up when the entry is chosen: the menu's run may outlive it.
    QAction *lock = menu->addAction(translated("IDS_OBJLIST_LOCK"), menu, [host] {
        if (CVDRootObject *object = host->getSelectedObject())
            host->adjustObjectByObjId(objectId(object), QStringLiteral("locked"), QStringLiteral("true"));
    });
    menu->addSeparator();
    QAction *rasterise = menu->addAction(translated("IDS_TEXT_RASTERIZE_LAYERS"));
    connect(rasterise, &QAction::triggered, menu, [host](bool checked) { host->doMenuproConvertToImage(checked); });
    rasterise->setEnabled(selectedType == ObjectType::Text);
    menu->addSeparator();
    QAction *replace = menu->addAction(translated("IDS_IMAGE_replaceImg"), this, &CVDGraphicsView::replaceImage);
    replace->setEnabled(selectedType == ObjectType::Image);
    QAction *saveAs = menu->addAction(translated("IDS_OBJLIST_SAVEASIMAGEFILE"), this, &CVDGraphicsView::saveAsImage);
    saveAs->setEnabled(host->canMergeSelectObjects());
    menu->addSeparator();

    const int rowCount = host->getLayerCount();
    IVdPage *page = host->GetCurrentPage();
    CVDRootObject *object = host->getSelectedObject();
    int row = -1;
    // The row stays -1 unless the page too reports exactly one selected object; -1 then matches
    // neither the first nor the last row below.
    if (page && object && page->getSelectedObjects().size() == 1)
        row = host->getLayerIndexByObjId(objectId(object));
    const auto enable = [](std::initializer_list<QAction *> actions, bool on) {
        for (QAction *action : actions)
            action->setEnabled(on);
    };
    // A group counts together with its children. At row 2 with 3 children among 6 rows, 2 + 3 = 5
    // is the last row, so nothing lies beneath the group and it cannot go lower.
    if (object && object->GetType() == ObjectType::Group) {
        QList<CVDRootObject *> children;
        host->getChildObjects(object, children);
        if (row + children.size() == rowCount - 1)
            enable({down, bottom}, false);
    }
    // Inside a parent, the limits are those of the sibling list. It runs from bottom to top, the
    // reverse of the layer rows: the first sibling cannot go down, the last cannot go up.
    if (CVDRootObject *parent = object ? object->parentObject() : nullptr) {
        const QList<CVDRootObject *> siblings = parent->getChildObjects(DirectMembers);
        if (!siblings.isEmpty() && siblings.first() == object)
            enable({down, bottom}, false);
        if (!siblings.isEmpty() && siblings.last() == object)
            enable({top, up}, false);
    }
    // Row 0 is the topmost layer and rowCount - 1 the lowest. A sole layer takes the first branch,
    // which leaves down and bottom enabled, hence the separate check for a count of 1.
    if (row == 0)
        enable({top, up}, false);
    else if (row == rowCount - 1)
        enable({down, bottom}, false);
    if (rowCount == 1)
        enable({top, up, down, bottom}, false);
    // This can switch the entry on, so it has to come before the lock check, which switches it off
    // again for a locked object.
    remove->setEnabled(host->getSelectLayerGroupLockState() != 1 && object && object->canDo(DeleteOperation));
    if (object && object->isLocked())
        enable({remove, lock, replace}, false);
    // These two types keep their place and lock state whatever the checks above decided; deleting
    // is left as it was.
    if (object && (object->GetType() == ObjectType::EducationObject || object->GetType() == ObjectType::Unlockable))
        enable({top, up, down, bottom, lock}, false);

    auto *guideMenu = new CCustomMenu(menu);
    guideMenu->setObjectName(QStringLiteral("canvasGuideMenu"));
    guideMenu->setStyleSheet(menuStyle(GuideItemWidth, GuideHoverRule));
    guideMenu->setTitle(translated("IDS_OBJLIST_GUIDE"));
    IFramework *framework = GetFramework();
    IDocument *document = framework && framework->isRunning() ? framework->getCurrentDocument() : nullptr;
    GuideManager *guides = document ? document->getGuideManager() : nullptr;
    // Both states are read once, while the menu is built. The label and the action use the same
    // value, so an entry labelled for unlocking unlocks even if the guides change while the menu
    // is open.
    const bool hasGuides = guides && guides->hasGuides();
    const bool locked = hasGuides && guides->isAllLocked();
    const bool hidden = hasGuides && guides->isAllHidden();
    // The guide manager is looked up again when an entry is chosen.
    const auto currentGuides = [] {
        IFramework *fw = GetFramework();
        IDocument *doc = fw && fw->isRunning() ? fw->getCurrentDocument() : nullptr;
        return doc ? doc->getGuideManager() : nullptr;
    };
    guideMenu->addAction(translated("IDS_OBJLIST_NEWGUIDE"), guideMenu, [host] { host->doMenuCreateGuide(); });
    QAction *clear = guideMenu->addAction(translated("IDS_OBJLIST_CLEARGUIDE"), guideMenu, [currentGuides] {
        if (GuideManager *g = currentGuides())
            g->removeGuide(EveryGuide, true);
    });
    QAction *lockGuides = guideMenu->addAction(
        translated(locked ? "IDS_OBJLIST_UNLOCKINGGUIDES" : "IDS_OBJLIST_LOCKINGGUIDES"), guideMenu,
        [currentGuides, locked] {
            if (GuideManager *g = currentGuides())
                g->setGuideLocked(EveryGuide, !locked);
        });
    QAction *hideGuides = guideMenu->addAction(
        translated(hidden ? "IDS_OBJLIST_SHOWGUIDE" : "IDS_OBJLIST_HIDDENGUIDE"), guideMenu, [currentGuides, hidden] {
            if (GuideManager *g = currentGuides())
                g->setGuideHidden(EveryGuide, !hidden);
        });
    // With no guides there is nothing to clear, lock or hide, but creating one stays possible.
    if (!hasGuides)
        enable({clear, lockGuides, hideGuides}, false);
    menu->addMenu(guideMenu);

    // Polishing applies the style sheet, which sets the item sizes, so it has to precede
    // measuring. Both menus need their final size before the position is worked out.
    menu->ensurePolished();
    menu->adjustSize();
    guideMenu->ensurePolished();
    guideMenu->adjustSize();
    // The position comes from the cursor, not from the ignored argument. It is turned into view
    // coordinates for the fit and back into global ones for exec(), which blocks until the menu
    // closes.
    menu->exec(mapToGlobal(menuPlace(mapFromGlobal(QCursor::pos()), menu->size(), guideMenu->width(), size())));
    // Set after the menu has closed, whether an entry was chosen or the menu was dismissed.
    m_skipNextPress = true;
}
