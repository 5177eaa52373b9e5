// What the canvas view and its context menu ask of the window. The canvas cursors: named
// cursors are skin pictures built once per name and rotation; the brush circle is painted
// at the pen's on-screen size. Copy, paste, duplicate, cut and delete of page objects (or,
// with a finished selection region, of its pixels).
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "ObjectEditing.h"
#include "CVDMsgBox.h"

#include "CBaseObject.h"
#include "CLayerController.h"
#include "CObjectHelper.h"
#include "CPadController.h"
#include "CPenSizer.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PlatformPaths.h"
#include "QImageEx.h"
#include "ShellImageUtil.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QGraphicsItem>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>

// Answers small queries with neutral values while the framework, page or layer controller is
// absent, and drives cursors and object editing through them. Named cursors share m_cursorMap,
// while the brush circle has its own cached cursor; both record in m_cursorName what the view
// shows now, so setSelectionCursor can skip repeats. Copy, duplicate and delete first test for a
// selection region over an image and then work on pixels; otherwise they hand object lists to the
// framework or the page. Cut is copy followed by deleteObj, so it follows the same branches.
float CVDMainWindow::getViewScaleValue()
{
    return d->m_framework ? d->m_framework->getViewZoom() : 1.0f;
}

// Zero covers both no current page and a page with nothing selected.
int CVDMainWindow::getSelectedObjectsNumber()
{
    IVdPage *page = GetCurrentPage();
    return page ? page->getSelectedObjects().size() : 0;
}

// The type comes from the one object getSelectedObject() yields, not from a scan of the selection;
// 0 stands for no object.
int CVDMainWindow::getSelectedObjectsType()
{
    CVDRootObject *object = getSelectedObject();
    return object ? object->GetType() : 0;
}

int CVDMainWindow::getLayerCount()
{
    return d->m_layerController ? d->m_layerController->getCount() : 0;
}

// Without a layer controller the result is -1, not 0, so it cannot be taken for a position.
int CVDMainWindow::getLayerIndexByObjId(const QString &objId)
{
    return d->m_layerController ? d->m_layerController->getIndexByObjId(objId) : -1;
}

namespace {

// Serves two purposes: the smallest side of the preview rectangle, and the size a brush cursor
// falls back to when its circle would not fit the view.
constexpr int kMinPenCursorSize = 18;
constexpr int kSliderCursorSide = 32;
// The preview keeps this far from the right panel's edge, beside its own side.
constexpr int kPreviewMargin = 18;

// The cursor folder of the common skin as a local path, ending in "/".
QString cursorFolder()
{
    QString folder = PlatformPaths::toLocalPath(CVDAppSetting::GetInstance()->getCommonSkinPath());
    // The slash is added only to a non-empty path. With an empty one the result is the relative
    // "cursor/" instead of "/cursor/", which would point at the file system root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("cursor/");
}

// Built once on first call and returned by reference, so lookups copy nothing. Several names may
// share a picture, as move_selection and move_selected_image do. "move" has no entry because
// buildCursor gives it a system cursor, and setSelectionCursor bypasses this table by forming the
// file name itself.
const QHash<QString, QString> &cursorFiles()
{
    static const QHash<QString, QString> files{
        {QStringLiteral("select"), QStringLiteral("image_choice.svg")},
        {QStringLiteral("rotate"), QStringLiteral("image_cursor_rotate.svg")},
        {QStringLiteral("SizeBDiagCursor"), QStringLiteral("cut_oblique.svg")},
        {QStringLiteral("SizeFDiagCursor"), QStringLiteral("cut_oblique_back.svg")},
        {QStringLiteral("SizeVerCursor"), QStringLiteral("cut_vertical.svg")},
        {QStringLiteral("SizeHorCursor"), QStringLiteral("cut_horizontal.svg")},
        {QStringLiteral("magic"), QStringLiteral("image_magicstick.svg")},
        {QStringLiteral("moveshape"), QStringLiteral("image_shape_move.svg")},
        {QStringLiteral("addanchor"), QStringLiteral("add_cursor.svg")},
        {QStringLiteral("paintbucket"), QStringLiteral("precinct_bucket.svg")},
        {QStringLiteral("other"), QStringLiteral("image_choice.svg")},
        {QStringLiteral("zoomin"), QStringLiteral("image_zoomin.svg")},
        {QStringLiteral("zoomout"), QStringLiteral("image_zoomout.svg")},
        {QStringLiteral("bezier_pen_create"), QStringLiteral("bezier_pen_create.svg")},
        {QStringLiteral("bezier_pen_normal"), QStringLiteral("bezier_pen_normal.svg")},
        {QStringLiteral("bezier_pen_drag_1"), QStringLiteral("bezier_pen_drag_1.svg")},
        {QStringLiteral("bezier_pen_drag_2"), QStringLiteral("bezier_pen_drag_2.svg")},
        {QStringLiteral("bezier_pen_drag_line"), QStringLiteral("bezier_pen_drag_line.svg")},
        {QStringLiteral("bezier_pen_add"), QStringLiteral("bezier_pen_add.svg")},
        {QStringLiteral("bezier_pen_delete"), QStringLiteral("bezier_pen_delete.svg")},
        {QStringLiteral("bezier_pen_arrow"), QStringLiteral("bezier_pen_arrow.svg")},
        {QStringLiteral("bezier_pen_close"), QStringLiteral("bezier_pen_close.svg")},
        {QStringLiteral("clone_selection"), QStringLiteral("image_clone_selection.svg")},
        {QStringLiteral("move_selection"), QStringLiteral("cursor_selection_move.svg")},
        {QStringLiteral("move_selected_image"), QStringLiteral("cursor_selection_move.svg")},
        {QStringLiteral("text-horizontal"), QStringLiteral("input_horizontal.svg")},
        {QStringLiteral("text-vertical"), QStringLiteral("input_vertical.svg")},
        {QStringLiteral("text-horizontal-in"), QStringLiteral("type_in_horizontal.svg")},
        {QStringLiteral("text-vertical-in"), QStringLiteral("type_in_vertical.svg")},
    };
    return files;
}

// Whole turns leave a remainder of zero, negative ones included, so they count as unrotated and
// use the plain cache key.
bool isRotated(int angle)
{
    return (angle % FullTurn) != 0;
}

// A picture that did not load gives a cursor without a picture, not a broken one.
QCursor pictureCursor(const QPixmap &pixmap, int hotX, int hotY)
{
    return pixmap.isNull() ? QCursor(Qt::BlankCursor) : QCursor(pixmap, hotX, hotY);
}

constexpr int PasteFollowUpMs = 101;
constexpr double DuplicateOffset = 0.6;
// Equal to 8192 x 8192. Clipboard images with more pixels than this are shrunk to fit a square of
// ClipSide; exactly this many still pass at full size.
constexpr qint64 LargeClipPixels = 67108864;
constexpr int ClipSide = 2000;
constexpr int SelectionImageFlags = 16;
constexpr int NoDragData = 8226;
constexpr int PastedFromMode = 1;

// The page's address written as a decimal number. It identifies a page only while that page object
// lives, so it must not be stored beyond the session; a null page gives "0".
QString pageIdText(IVdPage *page)
{
    return QString::number(reinterpret_cast<quintptr>(page));
}

} // namespace

// Fills the cache with unrotated cursors ahead of use. Names left out of the list still work,
// since setCustomCursor and getCursor build a missing entry on demand.
void CVDMainWindow::initCursors()
{
    static const char *const preloaded[] = {
        "select", "rotate", "SizeBDiagCursor", "SizeFDiagCursor", "SizeVerCursor", "SizeHorCursor",
        "magic", "paintbucket", "moveshape", "move", "other", "zoomin", "zoomout",
        "bezier_pen_create", "bezier_pen_normal", "bezier_pen_drag_1", "bezier_pen_drag_2",
        "bezier_pen_drag_line", "clone_selection", "text-horizontal", "text-vertical",
        "text-horizontal-in", "text-vertical-in"};
    for (const char *name : preloaded)
        buildCursor(QLatin1String(name), 0);
}

// Needs the framework to exist already; called earlier, it registers nothing and does not try
// again. Only paths are handed over, no picture is loaded here.
void CVDMainWindow::initCustomResIcons()
{
    if (!d->m_framework)
        return;
    const QString folder = cursorFolder();
    d->m_framework->setResourceIcon(QStringLiteral("res_clone_icon"), folder + QStringLiteral("image_clone_location.svg"));
    d->m_framework->setResourceIcon(QStringLiteral("res_rotate_icon"), folder + QStringLiteral("rotate-2x.svg"));
}

// Replaces the entry for the name in m_cursorMap, so calling it again is how a cached cursor is
// refreshed. Nothing is shown on the view until a setter picks the entry up.
void CVDMainWindow::buildCursor(const QString &name, int angle)
{
    // An unknown name falls back to the arrow-like default file of "select", but its hot spot is
    // then the centre, because only the names listed below use the top left corner.
    const QString file = cursorFiles().value(name, QStringLiteral("image_choice.svg"));
    // A missing or broken file gives an empty picture, cached like any other.
    QPixmap pixmap(cursorFolder() + file);
    QString key = name;
    if (isRotated(angle)) {
        // Rotation enlarges the picture to its new bounding box: a 32 px square turned by 45
        // degrees needs about 45 px a side. The centre hot spot is therefore computed from the
        // pixmap after this step.
        pixmap = pixmap.transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
        // The suffix does not hold the angle, so all rotated forms of one name share a single
        // entry and the latest one built replaces the former.
        key += QStringLiteral("_r");
    }
    static const QStringList topLeftHotSpot{QStringLiteral("select"), QStringLiteral("magic"),
                                            QStringLiteral("paintbucket"), QStringLiteral("other")};
    QCursor cursor;
    // The open hand comes from the system, so the picture loaded above is dropped for this name.
    if (name == QLatin1String("move"))
        cursor = QCursor(Qt::OpenHandCursor);
    else if (topLeftHotSpot.contains(name))
        cursor = pictureCursor(pixmap, 0, 0);
    else
        cursor = pictureCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
    d->m_cursorMap.insert(key, cursor);
}

// The rotated and plain forms of a name are cached under separate keys, and the key, suffix
// included, is what m_cursorName remembers. Without a view the cursor is still built and recorded,
// but not shown.
void CVDMainWindow::setCustomCursor(const QString &strCursorName, int nRotate)
{
    QString key = strCursorName;
    if (isRotated(nRotate))
        key += QStringLiteral("_r");
    if (!d->m_cursorMap.contains(key) || nRotate != d->m_cursorAngle)
        buildCursor(strCursorName, nRotate);
    if (d->m_graphicsView)
        d->m_graphicsView->setCursor(d->m_cursorMap.value(key));
    d->m_cursorName = key;
    d->m_cursorAngle = nRotate;
}

// Takes a cache key, and builds a missing one unrotated. A cursor already cached is returned as it
// stands.
QCursor CVDMainWindow::getCursor(const QString &name)
{
    if (!d->m_cursorMap.contains(name))
        buildCursor(name, 0);
    return d->m_cursorMap.value(name);
}

// Loads "<name>.svg" directly from the cursor folder instead of looking the name up in
// cursorFiles(). The cache is shared with buildCursor, so a name that was already built there
// keeps that picture and hot spot.
void CVDMainWindow::setSelectionCursor(const QString &strCursorName)
{
    // The name check saves work on repeated calls, and relies on the other setters updating
    // m_cursorName whenever they change the view's cursor.
    if (!d->m_graphicsView || strCursorName.isEmpty() || strCursorName == d->m_cursorName)
        return;
    if (!d->m_cursorMap.contains(strCursorName)) {
        const QPixmap pixmap(cursorFolder() + strCursorName + QStringLiteral(".svg"));
        // The hot spot depends on the name: the centre by default, an eighth in from the top left
        // for "magic", the middle of the left edge for "precinct_color_range". A 32 px picture
        // gives (16, 16), (4, 4) and (0, 16).
        QPoint hotSpot(pixmap.width() / 2, pixmap.height() / 2);
        if (strCursorName.contains(QLatin1String("magic")))
            hotSpot = QPoint(pixmap.width() / 8, pixmap.height() / 8);
        else if (strCursorName.contains(QLatin1String("precinct_color_range")))
            hotSpot = QPoint(0, pixmap.height() / 2);
        d->m_cursorMap.insert(strCursorName, pictureCursor(pixmap, hotSpot.x(), hotSpot.y()));
    }
    d->m_graphicsView->setCursor(d->m_cursorMap.value(strCursorName));
    d->m_cursorName = strCursorName;
}

// Acts on the window's own cursor, not the canvas view's, and leaves m_cursorName alone.
void CVDMainWindow::setSliderComboBoxCustomCursor(bool hovered)
{
    if (!hovered) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const QPixmap pixmap(cursorFolder() + QStringLiteral("cursor_slidding.svg"));
    // Without the picture the present cursor stays, rather than turning blank.
    if (pixmap.isNull())
        return;
    // No hot spot is passed, so Qt uses the centre, (16, 16) in the scaled picture.
    setCursor(QCursor(pixmap.scaled(kSliderCursorSide, kSliderCursorSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// With reuse set, the width argument is ignored and the last stored width is scaled again, which
// suits a change of zoom. The action check comes before the width is stored, so a width passed
// during any other action is not remembered.
void CVDMainWindow::createPenCursor(int width, bool reuse)
{
    if (!d->m_graphicsView)
        return;
    if (d->m_curAction != GRAFFITI && d->m_curAction != ADJUSTPEN && d->m_curAction != ERASEBRUSH && d->m_curAction != NEWGRAFFITI)
        return;
    if (reuse)
        width = d->m_penCursorWidth;
    else
        d->m_penCursorWidth = width;
    const float zoom = d->m_framework ? d->m_framework->getViewZoom() : 1.0f;
    // Width is in page units and the cast truncates: width 15 at zoom 1.5 gives 22 px.
    int size = int(float(width) * zoom);
    // A circle larger than the view's shorter side is replaced by the small one: in a 1200 x 800
    // view, width 500 at zoom 2 gives 1000, which exceeds 800 and becomes 18.
    if (size > std::min(d->m_graphicsView->width(), d->m_graphicsView->height()))
        size = kMinPenCursorSize;
    // The circle is repainted only when its on-screen size changes; different widths and zooms
    // with the same product reuse it.
    if (size != d->m_penCursorSize) {
        const QPixmap circle = createCrossCircleCursorPixmap(size);
        d->m_penCursor = QCursor(circle, circle.width() / 2, circle.height() / 2);
        d->m_penCursorSize = size;
    }
    // Recording a name here lets a later setSelectionCursor see that its cursor is no longer the
    // one shown.
    d->m_cursorName = QStringLiteral("pen");
    d->m_graphicsView->setCursor(d->m_penCursor);
}

// Places a square to the left of the right panel, centred vertically. In a 1600 x 900 window with
// a 300 px panel, pen 50 at zoom 2 has side 100, so x is 1600 - 300 - 100 - 18 = 1182 and y is 450
// - 50 = 400.
QRect CVDMainWindow::penSizePreviewRect(int penSize) const
{
    const float zoom = d->m_framework ? d->m_framework->getViewZoom() : 1.0f;
    const int size = int(float(penSize) * zoom);
    const int side = std::max(size, kMinPenCursorSize);
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const int x = int(width() - setting->rightPanelWidthIn(width()) - side - kPreviewMargin);
    const int y = height() / 2 - side / 2;
    return QRect(x, y, side, side);
}

void CVDMainWindow::doPreviewPenSize(int iPenSize)
{
    CPenSizer *sizer = CPenSizer::getInstance(this);
    if (!sizer)
        return;
    const QRect rect = penSizePreviewRect(iPenSize);
    // The sizer receives the zoomed size without the lower bound of 18; that bound affects only
    // the position computed above.
    sizer->setPenSize(int(float(iPenSize) * (d->m_framework ? d->m_framework->getViewZoom() : 1.0f)));
    sizer->move(rect.topLeft());
    sizer->show();
    sizer->raise();
}

void CVDMainWindow::doHidePenSize()
{
    CPenSizer *sizer = CPenSizer::getInstance(nullptr);
    if (sizer && !sizer->isHidden())
        sizer->hide();
}

using namespace ObjectEditing;

// Puts the region's pixels on the clipboard and, with asNewObject, also adds them to the page as
// an image object. Ends quietly if there is no page, region object, framework or picture.
void CVDMainWindow::copySelectionRegion(bool asNewObject)
{
    IVdPage *page = GetCurrentPage();
    CVDRootObject *selection = page ? page->getSelectionObject() : nullptr;
    if (!selection || !d->m_framework)
        return;
    QRect rect;
    const QImage image = selection->getImageByName(QStringLiteral("selection_boundingRect"), &rect,
                                                   SelectionImageFlags);
    if (image.isNull())
        return;
    QImage clip = image;
    // Widening to 64 bits keeps the product from overflowing int. An image of 10000 x 8000 has
    // 80000000 pixels, over the limit, and goes to the clipboard as 2000 x 1600.
    if (qint64(image.width()) * image.height() > LargeClipPixels)
        clip = image.scaled(ClipSide, ClipSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    d->m_framework->setClipboardImage(clip, QString());
    if (!asNewObject)
        return;
    // Uses the full image, not the reduced clipboard copy, so the limit costs the new object no
    // detail.
    CVDRootObject *obj = d->m_framework->createObjectFromImage(ObjectType::Image, image, -1, true, nullptr);
    if (!obj)
        return;
    if (QGraphicsItem *item = obj->GetGraphicsItemPtr())
        item->setData(NoDragData, false);
    page->addObject(obj, rect.topLeft(), true, true);
    // The size is set from the region's rectangle, as the picture may have a different pixel size.
    obj->setSize(rect.size(), false, true);
    obj->setVisible(true, false);
}

// With a finished selection region, copy takes its pixels: from the image under it, or
// the region's own picture without an object. False when whole objects are to be copied.
bool CVDMainWindow::copySelectionPixels()
{
    // The framework must be non-null here; copy() and copyAndPaste() ensure it by leaving first
    // when it is missing.
    if (d->m_framework->getCurrentTool() != ToolCode::Selection || !hasSelectionRegion())
        return false;
    CVDRootObject *obj = getSelectedObject();
    if (!obj) {
        // True is returned even if the region yields no picture: the request counts as handled and
        // the caller must not go on to copy objects.
        copySelectionRegion(false);
        return true;
    }
    if (obj->GetType() != ObjectType::Image)
        return false;
    setSelectObjParam(obj, {{QStringLiteral("type"), QStringLiteral("select")},
                            {QStringLiteral("action"), QStringLiteral("copy")}});
    return true;
}

void CVDMainWindow::copy()
{
    IVdPage *page = d->m_framework ? GetCurrentPage() : nullptr;
    if (!page)
        return;
    if (copySelectionPixels())
        return;
    const QList<CVDRootObject *> list = page->getSelectedObjects();
    // Reset before the empty check, so copying with nothing selected also restarts the offset; a
    // pixel copy returns earlier and leaves it unchanged.
    d->m_pasteOffset = 0;
    if (list.isEmpty())
        return;
    for (CVDRootObject *obj : list) {
        QVariantMap params = obj->getOtherParams();
        // Marks each source object with its own page before the framework copies the list. The
        // mark is written into the object's parameters and stays there afterwards.
        params.insert(QStringLiteral("pageId"), pageIdText(obj->GetPage()));
        obj->setOtherParams(params, false);
    }
    d->m_framework->copy(list);
}

void CVDMainWindow::paste()
{
    IVdPage *page = d->m_framework ? GetCurrentPage() : nullptr;
    if (!page)
        return;
    // The old selection is dropped before the new objects arrive.
    if (CVDRootObject *selected = getSelectedObject())
        selected->doSelected(false, false);
    const QSizeF size = page->getPageSize();
    // Objects are pasted around the middle of the page, not of the visible part: a 1920 x 1080
    // page gives (960, 540).
    const QPoint centre(int(size.width() * 0.5), int(size.height() * 0.5));
    QList<CVDRootObject *> pasted;
    d->m_framework->pasteObjects(page, centre, pasted);
}

// Duplicates the layers selected in the layer controller, lifting locks for the duration, then
// leaves the copy of the first object as the sole selection. A finished selection region turns the
// call into a pixel copy with nothing pasted.
void CVDMainWindow::copyAndPaste()
{
    IVdPage *page = d->m_framework ? GetCurrentPage() : nullptr;
    if (!page)
        return;
    if (copySelectionPixels())
        return;
    QList<CVDRootObject *> objects;
    // Ids that no longer resolve to an object are left out.
    for (const QString &id : d->m_layerController->getSelectedList()) {
        if (CVDRootObject *obj = getObjectById(id))
            objects.append(obj);
    }
    qDebug() << "copy and paste join to:" << objects.size();
    if (objects.isEmpty())
        return;
    for (CVDRootObject *obj : qAsConst(objects)) {
        QVariantMap params = obj->getOtherParams();
        params.insert(QStringLiteral("pageId"), pageIdText(page));
        obj->setOtherParams(params, false);
        // The lock is noted in the object's parameters, then lifted, and the object is selected
        // for the duplication. The note must be written first, since it is the only record of
        // which locks to restore.
        if (obj->isLocked()) {
            obj->setOtherParams(QStringLiteral("isLocked"), true);
            obj->setLocked(false, false, false);
            obj->doSelected(true, false);
        }
    }
    CVDRootObject *first = objects.first();
    const QSizeF size = first->getSize();
    // Rounds 0.6 of the first object's whole-number size to the nearest integer. A size of 101 x
    // 50 gives (61, 30), so from position (100, 200) the target is (161, 230); the other objects
    // do not influence it.
    const QPoint offset(int(std::floor(DuplicateOffset * int(size.width()) + 0.5)),
                        int(std::floor(DuplicateOffset * int(size.height()) + 0.5)));
    d->m_framework->copyAndPaste(objects, page, first->getPos().toPoint() + offset);

    // Scans the whole page rather than the source list, so any object carrying the note, a
    // duplicate included, is locked. The note is then cleared; otherwise a later duplication would
    // lock an object unlocked in the meantime.
    for (CVDRootObject *obj : page->getAllObjects()) {
        if (obj->getOtherParams(QStringLiteral("isLocked")).toBool()) {
            obj->setLocked(true, false, false);
            obj->setOtherParams(QStringLiteral("isLocked"), false);
        }
    }
    const QList<CVDRootObject *> pasted = page->objectsPastedFrom(first, PastedFromMode);
    CVDRootObject *copyObject = pasted.isEmpty() ? nullptr : pasted.first();
    if (!copyObject)
        return;
    page->clearSelection();
    copyObject->doSelected(true, false);
    d->m_layerController->setLayerSelectByObjId(CLayerController::objectId(copyObject));
    // The engine may still move the selection meanwhile; the pasted object and its page
    // are looked up again when the step runs.
    const QPointer<CBaseObject> guard = CBaseObject::fromRoot(copyObject);
    const QString pageGuid = page->getPageGuid();
    // Passing the window as context cancels the step if the window is destroyed first.
    QTimer::singleShot(PasteFollowUpMs, this, [this, guard, pageGuid] {
        CBaseObject *obj = guard.data();
        IVdPage *current = GetCurrentPage();
        // The page is compared by guid, and membership is checked as well, because an object can
        // outlive its removal from the page.
        if (!obj || !current || current->getPageGuid() != pageGuid || !current->getAllObjects().contains(obj))
            return;
        current->clearSelection();
        obj->doSelected(true, false);
        d->m_layerController->setLayerSelectByObjId(CLayerController::objectId(obj));
    });
}

// Copying has to come first, as deleteObj removes what copy reads. A locked group is copied but
// stays on the page, since deleteObj refuses it.
void CVDMainWindow::cut()
{
    copy();
    deleteObj();
}

// Deletes without asking; doDeleteObj is the variant that confirms groups.
void CVDMainWindow::deleteObj()
{
    CVDRootObject *obj = getSelectedObject();
    if (obj && obj->GetType() == ObjectType::Group
        && d->m_layerController->getLayerLocked(d->m_layerController->getIndexByObjId(CLayerController::objectId(obj))))
        return;
    // With a region over a selected image only the pixels go, and the image object stays.
    if (d->m_framework && d->m_framework->getCurrentTool() == ToolCode::Selection && hasSelectionRegion() && obj
        && obj->GetType() == ObjectType::Image) {
        setSelectObjParam(obj, {{QStringLiteral("type"), QStringLiteral("select")},
                                {QStringLiteral("action"), QStringLiteral("delete")}});
        return;
    }
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    const QList<CVDRootObject *> list = page->getSelectedObjects();
    if (!list.isEmpty()) {
        page->deleteObjects(list, true);
        updateObjectList(false, false);
    }
    page->updateRect(QRectF());
}

void CVDMainWindow::doDeleteObj()
{
    IVdPage *page = GetCurrentPage();
    CVDRootObject *obj = page ? getSelectedObject() : nullptr;
    if (!obj)
        return;
    if (obj->GetType() == ObjectType::Group) {
        CVDTranslator *tr = CVDTranslator::GetInstance();
        // The handler keeps no object pointer: deleteObj reads the selection afresh when the
        // answer arrives, and any answer but Yes changes nothing.
        CVDMsgBoxQueue::instance()->ask(
            {tr->getString(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
             tr->getString(QStringLiteral("IDS_MESSAGE_DELETEGROUP"),
                           QStringLiteral("Delete the group layer and everything in it?")),
             CVDMsgBox::ButtonsYesNo, CVDMsgBox::IconQuestion},
            this, [this](int answer) {
                if (answer == CVDMsgBox::ResultYes)
                    deleteObj();
            });
        return;
    }
    deleteObj();
}

// Deletes the selection on the current object's page, then brings tool and toolbar in line with
// whatever is selected afterwards.
void CVDMainWindow::deleteLayer()
{
    if (!d->m_framework)
        return;
    // Remembered before deleting, because the tool may change during deletion and is compared
    // again below.
    const int tool = d->m_framework->getCurrentTool();
    IVdPage *page = d->m_currentObject ? d->m_currentObject->GetPage() : nullptr;
    if (!page)
        return;
    const QList<CVDRootObject *> sel = page->getSelectedObjects();
    if (!sel.isEmpty()) {
        int count = 0;
        for (CVDRootObject *obj : sel) {
            if (!obj)
                continue;
            ++count;
            // A group counts itself plus its direct members: one selected group of three and one
            // image make 1 + 3 + 1 = 5. Equality with the page's total means that nothing would
            // remain.
            if (obj->isGroup())
                count += obj->getChildObjects(DirectMembers).size();
        }
        if (count == page->getAllObjects().size()) {
            // The deletion and the default content that follows share one undo group, so a single
            // undo reverts both.
            d->m_framework->beginUndoGroup(QString());
            page->deleteObjects(sel);
            if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController())
                pad->initPageDefaultObj(true);
            d->m_framework->endUndoGroup();
        } else {
            page->deleteObjects(sel);
        }
    }
    updateObjectList(false, false);
    // Read again because the objects in sel have been deleted.
    const QList<CVDRootObject *> after = page->getSelectedObjects();
    const bool one = after.size() == 1;
    // Applies only if the brush was active before and deletion switched it off, with a single
    // image now selected.
    if (tool == ToolCode::Brush && d->m_framework->getCurrentTool() != tool && one
        && after.first()->GetType() == ObjectType::Image)
        activeVdPainter(false);
    // Queried again, since activeVdPainter may have just changed the tool.
    const int now = d->m_framework->getCurrentTool();
    if ((now == ToolCode::Shape || now == ToolCode::Select) && one && after.first()->GetSubType() == ObjectType::Shape) {
        deactivatePainter(true, true);
        emit currentToolChanged(QStringLiteral("select_tool"));
        if (CVDRootObject *selected = getSelectedObject())
            selected->updataHandlePosition();
        CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
        if (pad && !pad->isCurrentFocusEditingPageVisible())
            pad->setCurrentFocusEditingPageVisible(false, false);
        // The action is updated before the signal, so receivers already see SELECT. If it was
        // SELECT, no signal is sent, but doSelect() still runs.
        if (d->m_curAction != SELECT) {
            CObjectHelper::instance()->stopTextEditing(nullptr);
            d->m_curAction = SELECT;
            emit leftToolBarChanged(SELECT);
        }
        doSelect();
    }
}

void CVDMainWindow::copyToClipboard(const QString &cpContent)
{
    if (QClipboard *clipboard = QApplication::clipboard())
        clipboard->setText(cpContent, QClipboard::Clipboard);
}
