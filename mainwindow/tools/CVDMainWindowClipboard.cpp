// Tools family: copy, paste, duplicate, cut and delete of page objects (or, with a finished
// selection region, of its pixels).
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CBaseObject.h"
#include "CLayerController.h"
#include "CObjectHelper.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ObjectEditing.h"
#include "QImageEx.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QGraphicsItem>
#include <QPointer>
#include <QTimer>

#include <cmath>

using namespace ObjectEditing;

namespace {

// Copies, pastes, duplicates and deletes whole page objects through the framework and the page, or
// the pixels of a finished selection region instead. copy and copyAndPaste first offer the request
// to copySelectionPixels and go on to whole objects only when it returns false; deleteObj makes
// its own region test. cut is copy followed by deleteObj, and doDeleteObj puts a question before
// deleteObj when the object is a group. deleteLayer works on the current object's page and adjusts
// the tool state afterwards. While duplicating, an "isLocked" mark in the objects' params
// remembers which ones must be locked again.
constexpr int PasteFollowUpMs = 101;
constexpr double DuplicateOffset = 0.6;
// This is 8192 x 8192 pixels. The test is strictly greater, so a picture of exactly this size goes
// to the clipboard unscaled.
constexpr qint64 LargeClipPixels = 67108864;
constexpr int ClipSide = 2000;
constexpr int SelectionImageFlags = 16;
constexpr int NoDragData = 8226;
constexpr int PastedFromMode = 1;
constexpr int MessageYes = 0;

// Uses the page's address as decimal text, so the value identifies a page only within this process
// and while that page exists.
QString pageIdText(IVdPage *page)
{
    return QString::number(reinterpret_cast<quintptr>(page));
}

} // namespace

void CVDMainWindow::copySelectionRegion(bool asNewObject)
{
    IVdPage *page = GetCurrentPage();
    CVDRootObject *selection = page ? page->getSelectionObject() : nullptr;
    if (!selection || !d->m_framework)
        return;
    // Passed by pointer to receive the region's bounds, which later place and size the new object.
    QRect rect;
    const QImage image = selection->getImageByName(QStringLiteral("selection_boundingRect"), &rect,
                                                   SelectionImageFlags);
    if (image.isNull())
        return;
    QImage clip = image;
    // Widening to qint64 before multiplying keeps the product from overflowing int. A 10000 x 8000
    // picture has 80,000,000 pixels, over the limit, so the clipboard gets 2000 x 1600. Only the
    // clip shrinks; the new object below is still made from the full image.
    if (qint64(image.width()) * image.height() > LargeClipPixels)
        clip = image.scaled(ClipSide, ClipSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    d->m_framework->setClipboardImage(clip, QString());
    if (!asNewObject)
        return;
    CVDRootObject *obj = d->m_framework->createObjectFromImage(ObjectType::Image, image, -1, true, nullptr);
    if (!obj)
        return;
    if (QGraphicsItem *item = obj->GetGraphicsItemPtr())
        item->setData(NoDragData, false);
    // Position and size both come from the region's bounds, so the new object covers the region
    // whatever the pixel size of its image.
    page->addObject(obj, rect.topLeft(), true, true);
    obj->setSize(rect.size(), false, true);
    obj->setVisible(true, false);
}

// With a finished selection region, copy takes its pixels: from the image under it, or
// the region's own picture without an object. False when whole objects are to be copied.
bool CVDMainWindow::copySelectionPixels()
{
    // m_framework is used unchecked here: callers must have tested it first, as copy and
    // copyAndPaste do.
    if (d->m_framework->getCurrentTool() != ToolCode::Selection || !hasSelectionRegion())
        return false;
    CVDRootObject *obj = getSelectedObject();
    if (!obj) {
        copySelectionRegion(false);
        return true;
    }
    // A selected object that is not an image sends the caller on to copying whole objects, even
    // though a region exists.
    if (obj->GetType() != ObjectType::Image)
        return false;
    setSelectObjParam(obj, {{QStringLiteral("type"), QStringLiteral("select")},
                            {QStringLiteral("action"), QStringLiteral("copy")}});
    return true;
}

// Stamps each selected object with its page and then gives the whole list to the framework. With a
// finished region the pixels may be taken instead, and then no object is touched.
void CVDMainWindow::copy()
{
    IVdPage *page = d->m_framework ? GetCurrentPage() : nullptr;
    if (!page)
        return;
    if (copySelectionPixels())
        return;
    const QList<CVDRootObject *> list = page->getSelectedObjects();
    // The paste offset starts over even when nothing is selected, but not when the pixel copy
    // above has handled the request.
    d->m_pasteOffset = 0;
    if (list.isEmpty())
        return;
    // The page id goes into the params before the framework copies, so it is already there when
    // the objects are read.
    for (CVDRootObject *obj : list) {
        QVariantMap params = obj->getOtherParams();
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
    if (CVDRootObject *selected = getSelectedObject())
        selected->doSelected(false, false);
    const QSizeF size = page->getPageSize();
    // The paste point is the page centre, cut down to whole units: a page 801 wide gives 400.
    const QPoint centre(int(size.width() * 0.5), int(size.height() * 0.5));
    QList<CVDRootObject *> pasted;
    d->m_framework->pasteObjects(page, centre, pasted);
}

// Duplicates the layers chosen in the layer controller, not the page's own selection that copy
// uses, and ends with the copy of the first one selected. The work runs in strict order: unlock,
// duplicate, lock again, then find and select the copy.
void CVDMainWindow::copyAndPaste()
{
    IVdPage *page = d->m_framework ? GetCurrentPage() : nullptr;
    if (!page)
        return;
    if (copySelectionPixels())
        return;
    QList<CVDRootObject *> objects;
    // Ids that no longer lead to an object are skipped, so the list can be shorter than the layer
    // selection.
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
        // A locked object is unlocked for the duplication and marked, so that the loop after
        // copyAndPaste knows to lock it again. Objects that were not locked get no mark and stay
        // as they are.
        if (obj->isLocked()) {
            obj->setOtherParams(QStringLiteral("isLocked"), true);
            obj->setLocked(false, false, false);
            obj->doSelected(true, false);
        }
    }
    CVDRootObject *first = objects.first();
    const QSizeF size = first->getSize();
    // Adding 0.5 before floor rounds to the nearest whole number. A width of 101.9 is first cut to
    // 101, then 0.6 * 101 = 60.6 becomes 61. The first object's size and position alone decide
    // where the whole set goes.
    const QPoint offset(int(std::floor(DuplicateOffset * int(size.width()) + 0.5)),
                        int(std::floor(DuplicateOffset * int(size.height()) + 0.5)));
    d->m_framework->copyAndPaste(objects, page, first->getPos().toPoint() + offset);

    // Walks the whole page rather than the source list, so any object that carries the mark is
    // locked. The mark is then cleared; left in place, it would lock an object again on a later
    // duplication even if it had been unlocked in between.
    for (CVDRootObject *obj : page->getAllObjects()) {
        if (obj->getOtherParams(QStringLiteral("isLocked")).toBool()) {
            obj->setLocked(true, false, false);
            obj->setOtherParams(QStringLiteral("isLocked"), false);
        }
    }
    // Only the copy of the first source object is looked up. If none is found, the selection stays
    // as it is.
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
    // Passing this as the context means the step does not run once the window is gone.
    QTimer::singleShot(PasteFollowUpMs, this, [this, guard, pageGuid] {
        CBaseObject *obj = guard.data();
        IVdPage *current = GetCurrentPage();
        // The step gives up if the object was destroyed, another page became current, or the
        // object still lives but is no longer on the page.
        if (!obj || !current || current->getPageGuid() != pageGuid || !current->getAllObjects().contains(obj))
            return;
        current->clearSelection();
        obj->doSelected(true, false);
        d->m_layerController->setLayerSelectByObjId(CLayerController::objectId(obj));
    });
}

void CVDMainWindow::cut()
{
    copy();
    deleteObj();
}

// Deletes the selected pixels when a finished region lies over a selected image, otherwise all
// objects selected on the page. A group whose layer is locked stops the whole call before either
// happens.
void CVDMainWindow::deleteObj()
{
    CVDRootObject *obj = getSelectedObject();
    if (obj && obj->GetType() == ObjectType::Group
        && d->m_layerController->getLayerLocked(d->m_layerController->getIndexByObjId(CLayerController::objectId(obj))))
        return;
    if (d->m_framework && d->m_framework->getCurrentTool() == ToolCode::Selection && hasSelectionRegion() && obj
        && obj->GetType() == ObjectType::Image) {
        // Only the region's pixels are the target here, so the call returns before the image
        // object itself could be deleted.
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
    // Runs even when the selection was empty and nothing was deleted.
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
        const int answer = showMessage(
            tr->getString(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
            tr->getString(QStringLiteral("IDS_MESSAGE_DELETEGROUP"),
                          QStringLiteral("Delete the group layer and everything in it?")),
            QStringLiteral("YESNO"), QStringLiteral("QUESTION"), false);
        // Any answer other than yes leaves the group alone; objects that are not groups are
        // deleted without a question.
        if (answer != MessageYes)
            return;
    }
    deleteObj();
}

void CVDMainWindow::deleteLayer()
{
    if (!d->m_framework)
        return;
    // Read before the deletion, so the later comparison can tell whether deleting changed the
    // tool.
    const int tool = d->m_framework->getCurrentTool();
    IVdPage *page = d->m_currentObject ? d->m_currentObject->GetPage() : nullptr;
    if (!page)
        return;
    const QList<CVDRootObject *> sel = page->getSelectedObjects();
    if (!sel.isEmpty()) {
        // Counts what the deletion will remove, with a group counted along with its direct
        // members. One selected group of three members gives 4, which equals the count of a page
        // holding only that group.
        int count = 0;
        for (CVDRootObject *obj : sel) {
            if (!obj)
                continue;
            ++count;
            if (obj->isGroup())
                count += obj->getChildObjects(DirectMembers).size();
        }
        if (count == page->getAllObjects().size()) {
            // The page would be left empty, so the pad sets up its default object. Both steps
            // share one undo group and are undone together.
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
    // The selection is read again because the deletion may have left a different object selected.
    const QList<CVDRootObject *> after = page->getSelectedObjects();
    const bool one = after.size() == 1;
    // Applies when the brush was active, the deletion switched it off, and a single image is now
    // selected.
    if (tool == ToolCode::Brush && d->m_framework->getCurrentTool() != tool && one
        && after.first()->GetType() == ObjectType::Image)
        activeVdPainter(false);
    // Fetched again because activeVdPainter may just have changed the tool.
    const int now = d->m_framework->getCurrentTool();
    if ((now == ToolCode::Shape || now == ToolCode::Select) && one && after.first()->GetSubType() == ObjectType::Shape) {
        deactivatePainter(true, true);
        emit currentToolChanged(QStringLiteral("select_tool"));
        if (CVDRootObject *selected = getSelectedObject())
            selected->updataHandlePosition();
        CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
        if (pad && !pad->isCurrentFocusEditingPageVisible())
            pad->setCurrentFocusEditingPageVisible(false, false);
        // When the action is already SELECT, text editing is not stopped and the tool bar signal
        // is not repeated.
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
