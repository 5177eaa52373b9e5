// Tools family: the layer panel's rows, their names and places, and the row actions.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ObjectEditing.h"

#include <QDataStream>
#include <QDebug>
#include <QGraphicsItem>
#include <QHash>

#include <functional>

using namespace ObjectEditing;

namespace {

// Property id with which the rename action asks an animated portrait for its frames.
constexpr int AnimatedPortraitFrames = 5006;

QString rowText(CLayerController *list, int row, const char *key)
{
    return list->getModel()->get(row, QLatin1String(key)).toString();
}

} // namespace

QString CVDMainWindow::getImageType(CVDRootObject *obj)
{
    return obj ? obj->getOtherParams(QStringLiteral("image_type")).toString() : QString();
}

// Finds the highest number in use by reading it from the page's objects; callers add one. Shapes
// and other layers are counted under separate keys. With layers numbered 1, 2 and 5 the next is 6,
// and once 5 is gone the next is 3. Without a page or numbers the result is 0, so counting starts
// at 1.
int CVDMainWindow::getValidMaxNameIndex(bool forShape)
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return 0;
    const QString key = forShape ? QStringLiteral("nameIndexForShape") : QStringLiteral("nameIndex");
    int largest = 0;
    for (CVDRootObject *obj : page->getAllObjects()) {
        const QVariant value = obj ? obj->getOtherParams(key) : QVariant();
        if (!value.isNull())
            largest = qMax(largest, value.toInt());
    }
    return largest;
}

// Gives one object its row and, where needed, its name, which is stored on the object so that
// later rebuilds find it. Filling a list can therefore change objects.
void CVDMainWindow::addObjectToLayerList(CLayerController *list, CVDRootObject *obj, int level,
                                         const QString &parentId, bool insert)
{
    if (!list || !obj || !obj->isVisible())
        return;
    const int type = obj->GetType();
    const int subType = obj->GetSubType();
    // These two kinds get no row in the panel.
    if ((type == ObjectType::Image && subType == ObjectSubType::SelectionImage) || (type == ObjectType::SvgObject && subType == ObjectType::Region))
        return;
    const QString id = CLayerController::objectId(obj);
    // An object that already has a row is left as it is, so adding it twice does no harm.
    if (list->getIndexByObjId(id) >= 0)
        return;
    // Must come before the row is placed: getLayerInsertIndex finds the objects of existing rows
    // through this map.
    d->m_objectMap.insert(id, obj);

    const QString shapeWord = translated("IDS_USER_NULL_SHAPENAME", "Shape");
    const QString layerWord = translated("IDS_LEFT_OBJECT_LAYER", "Layer");
    QString name = obj->getOtherParams(QStringLiteral("object_name")).toString();
    if (type == ObjectType::Text && !obj->getOtherParams(QStringLiteral("isUserModifyName")).toBool()
        && !obj->getOtherParams(QStringLiteral("TEXT_LAYERNAME_MANUALCHANGED_KEY")).toBool()) {
        // A text without a name of its own (none, or the number it was listed under while
        // still empty) is named by its text; a name from a file or the person stays.
        const int k = obj->getOtherParams(QStringLiteral("nameIndex")).toInt();
        // With nameIndex 3 the name Layer3 counts as a number given here and gives way to the
        // text. The same name without a matching nameIndex is kept.
        const bool numbered = name.isEmpty() || (k > 0 && name == layerWord + QString::number(k));
        const QString text = obj->getAllAttributes().value(QStringLiteral("text")).toString();
        if (numbered && !text.isEmpty()) {
            name = CLayerController::textLayerName(text);
            obj->setOtherParams(QStringLiteral("object_name"), name);
        }
    }
    if (name.isEmpty()) {
        // A stroke or a picture without a name is a numbered layer ("Blank image" is the
        // word of the blank twin only).
        const bool shape = type == ObjectType::SvgObject && subType == ObjectType::Shape;
        // Both the number and the finished name are stored, because getValidMaxNameIndex takes the
        // next number from the objects.
        const int k = getValidMaxNameIndex(shape) + 1;
        name = (shape ? shapeWord : layerWord) + QString::number(k);
        obj->setOtherParams(shape ? QStringLiteral("nameIndexForShape") : QStringLiteral("nameIndex"), k);
        obj->setOtherParams(QStringLiteral("object_name"), name);
    }
    if (!obj->getOtherParams(QStringLiteral("isUserModifyName")).toBool()) {
        const bool layer = name == layerWord;
        // A name that is just the bare word gets a number too: with 7 as the highest layer number,
        // Layer becomes Layer8. A name numbered above no longer equals the bare word, so it is not
        // numbered twice.
        if (layer || name == shapeWord) {
            const int k = getValidMaxNameIndex(!layer) + 1;
            name += QString::number(k);
            obj->setOtherParams(QStringLiteral("object_name"), name);
            obj->setOtherParams(layer ? QStringLiteral("nameIndex") : QStringLiteral("nameIndexForShape"), k);
        }
    }

    IVdPage *page = GetCurrentPage();
    const int row = getLayerInsertIndex(obj, list);
    list->addLayerItem(row, obj, level, parentId, insert, page && page->isClipMaskTop(obj));

    // Merged strokes get their row but skip the selection below.
    if (type == ObjectType::Image && subType == ObjectSubType::MergedStrokes)
        return;
    const bool blankKind = type == ObjectType::Image || type == ObjectType::EffectLayer || type == ObjectType::Group || type == ObjectType::StampStroke;
    // A blank layer becomes the selection as soon as it is added. While the list is being rebuilt
    // this is held back, or refilling the rows would change what the person had selected.
    if (blankKind && getImageType(obj) == QLatin1String("blank_image") && !d->m_layerListRebuilding) {
        if (page)
            page->selectObject(obj);
        if (QGraphicsItem *item = obj->GetGraphicsItemPtr())
            item->setSelected(true);
    }
}

// Fills list from objects, group by group. A group's members go in right after it with a level one
// higher.
void CVDMainWindow::doInitLayerItems(CLayerController *list, const QList<CVDRootObject *> &objects,
                                     CVDRootObject *parent, int level)
{
    const QString parentId = parent ? CLayerController::objectId(parent) : QString();
    // Iterates over its own copy, so a change to the caller's list while rows are added cannot
    // disturb the loop.
    const QList<CVDRootObject *> copy = objects;
    for (CVDRootObject *obj : copy) {
        // The page's list also holds nested objects. They are skipped here and reached through
        // their group, which puts them under the right parent and level.
        if (!obj || obj->parentObject() != parent)
            continue;
        addObjectToLayerList(list, obj, level, parentId, true);
        // The group's row has to exist before its members are added, since getLayerInsertIndex
        // looks it up to find the end of the group's rows.
        if (obj->GetType() == ObjectType::Group)
            doInitLayerItems(list, obj->getChildObjects(DirectMembers), obj, level + 1);
    }
}

// A new row goes above the first row of its level with a lower z value; without one it
// ends its level: the list's end for page-level objects, the end of the group's rows for
// members. Only rows of the same level are compared, as the engine numbers z values per
// group.
int CVDMainWindow::getLayerInsertIndex(CVDRootObject *obj, CLayerController *list)
{
    if (!obj || !list)
        return 0;
    const QString parentId = obj->parentObject() ? CLayerController::objectId(obj->parentObject()) : QString();
    const int count = list->getCount();
    IVdPage *page = GetCurrentPage();
    const QList<CVDRootObject *> onPage = page ? page->getAllObjects() : QList<CVDRootObject *>();
    for (int i = 0; i < count; ++i) {
        if (rowText(list, i, "parentId") != parentId)
            continue;
        CVDRootObject *other = d->m_objectMap.value(list->getLayerObjId(i), nullptr);
        // The map may hold objects that have left the page, so membership is checked before the z
        // value is read. With z values 18, 14 and 12 in rows 0 to 2, a new object at 16 goes to
        // row 1. An equal value does not count as lower, so the new row goes further down.
        if (other && other != obj && onPage.contains(other) && other->getZorder() < obj->getZorder())
            return i;
    }
    if (parentId.isEmpty())
        return count;
    const QList<int> groupRows = list->getSubTreeRows(list->getIndexByObjId(parentId), false);
    // If the group's last row is 4, the new member goes to row 5. When no rows are found for the
    // group, the list's end is used.
    return groupRows.isEmpty() ? count : groupRows.last() + 1;
}

// Descending z order within each level, every group followed by its members. A plain
// exchange sort over all rows would split groups, since z values count per level.
void CVDMainWindow::sortLayerRowsByZorder(CLayerController *list)
{
    if (!list)
        return;
    QVariantList &rows = list->getList();
    // Rows are gathered under their parent's id, with page-level rows under the empty id.
    QMap<QString, QVariantList> children;
    QStringList ids;
    for (const QVariant &entry : qAsConst(rows)) {
        const QVariantMap row = entry.toMap();
        ids.append(row.value(QStringLiteral("objId")).toString());
    }
    for (const QVariant &entry : qAsConst(rows)) {
        const QVariantMap row = entry.toMap();
        QString parent = row.value(QStringLiteral("parentId")).toString();
        // A row whose parent is not in the list is treated as page-level, so it is not lost when
        // the list is put together again.
        if (!ids.contains(parent))
            parent.clear();
        children[parent].append(entry);
    }
    // Only objects still on the page are asked for their z value.
    QHash<QString, double> zValues;
    if (IVdPage *page = GetCurrentPage()) {
        for (CVDRootObject *obj : page->getAllObjects())
            zValues.insert(CLayerController::objectId(obj), obj->getZorder());
    }
    const auto zOf = [&zValues](const QVariant &entry) {
        // A row whose object is no longer on the page sorts as z value 0.
        return zValues.value(entry.toMap().value(QStringLiteral("objId")).toString(), 0.0);
    };
    for (QVariantList &level : children) {
        // The stable sort leaves rows with equal z values in their present order.
        std::stable_sort(level.begin(), level.end(),
                         [&zOf](const QVariant &a, const QVariant &b) { return zOf(a) > zOf(b); });
    }
    QVariantList sorted;
    std::function<void(const QString &)> flatten = [&](const QString &parent) {
        for (const QVariant &entry : children.value(parent)) {
            sorted.append(entry);
            const QString id = entry.toMap().value(QStringLiteral("objId")).toString();
            // The empty id stands for the page level, so descending into a row without an id would
            // start over from the top and not end.
            if (!id.isEmpty() && children.contains(id))
                flatten(id);
        }
    };
    flatten(QString());
    // A differing size means that some rows were not reached from the page level, and the list is
    // then left alone. An unchanged order also skips the refill and its updates.
    if (sorted.size() != rows.size() || sorted == rows)
        return;
    list->fillLayerList(sorted);
    list->updateAllLayers();
}

// Rebuilds the panel's rows from the page. announceSelection sends the selection notice before the
// rebuild, and markSelection highlights the selected objects' rows after it.
void CVDMainWindow::updateObjectList(bool announceSelection, bool markSelection)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = GetCurrentPage();
    if (!document || !page)
        return;
    QList<CVDRootObject *> selected = page->getSelectedObjects();
    if (announceSelection && !selected.isEmpty())
        NotifySelectionChanged(selected);

    // The rows are built in a temporary list, so the panel does not see the steps in between.
    CLayerController scratch;
    // Keeps addObjectToLayerList from selecting blank layers while the rows are created.
    d->m_layerListRebuilding = true;
    doInitLayerItems(&scratch, page->getAllObjects(), nullptr, 0);
    d->m_layerListRebuilding = false;
    d->m_layerController->clearLayer();
    // All rows in one insertion: a view hears of the new list once, not once per row.
    d->m_layerController->getModel()->append(scratch.getList());
    sortLayerRowsByZorder(d->m_layerController);

    if (markSelection) {
        // The selection is read again, since the notice and the rebuild have run since it was
        // first taken.
        selected = page->getSelectedObjects();
        for (CVDRootObject *obj : qAsConst(selected)) {
            const int row = d->m_layerController->getIndexByObjId(CLayerController::objectId(obj));
            if (row >= 0)
                d->m_layerController->setLayerSelected(row, true);
        }
        // With several objects selected, or none, the main object stays what it was.
        if (selected.size() == 1) {
            d->m_mainObjId = CLayerController::objectId(selected.first());
            // The one highlighted row is the layer the panel and the brush act on.
            d->m_layerController->setLayerMain(d->m_layerController->getIndexByObjId(d->m_mainObjId), true);
            qDebug() << "updateObjectList main object:" << d->m_mainObjId;
        }
    }
    // These go out even when the selection was neither announced nor marked, because the rows they
    // refer to are new.
    emit notifyObjectSelectionChanged();
    emit selectObjCanDeleteChanged();
    emit selectObjCountChanged();
}

// Fills the second list: the whole page for a negative curIndex, otherwise the object of that row
// with its members. Both open states and selection are read from the main panel's rows, so those
// must be up to date first.
void CVDMainWindow::updateLayerSelectedModel(int curIndex)
{
    IVdPage *page = d->m_framework && d->m_framework->getCurrentDocument() ? GetCurrentPage() : nullptr;
    if (!page)
        return;
    QList<CVDRootObject *> source;
    CVDRootObject *parent = nullptr;
    int level = 0;
    if (curIndex < 0) {
        source = page->getObjects();
    } else {
        CVDRootObject *obj = getObjectById(d->m_layerController->getLayerObjId(curIndex));
        if (!obj)
            return;
        source = {obj};
        // The real parent and level are passed on, because doInitLayerItems skips objects whose
        // parent differs from the one it is given.
        parent = obj->parentObject();
        level = d->m_layerController->getModel()->get(curIndex, QStringLiteral("obj_level")).toInt();
    }
    d->m_layerSelectedController->clearLayer();
    d->m_layerListRebuilding = true;
    doInitLayerItems(d->m_layerSelectedController, source, parent, level);
    sortLayerRowsByZorder(d->m_layerSelectedController);
    d->m_layerListRebuilding = false;

    CObjectListModel *preview = d->m_layerSelectedController->getModel();
    for (int i = 0; i < preview->length(); ++i) {
        const QString id = d->m_layerSelectedController->getLayerObjId(i);
        const int row = d->m_layerController->getIndexByObjId(id);
        preview->setProperty(i, QStringLiteral("obj_expand"), row >= 0 && d->m_layerController->getLayerExpand(row));
        // A list made for one row shows everything in it. For the whole page a row is visible if
        // it is selected in the panel and its direct parent is open, so a selected member of a
        // folded group stays hidden.
        bool visible = true;
        if (curIndex < 0) {
            const QString parentId = preview->get(i, QStringLiteral("parentId")).toString();
            const int parentRow = d->m_layerController->getIndexByObjId(parentId);
            const bool parentOpen = parentId.isEmpty() || (parentRow >= 0 && d->m_layerController->getLayerExpand(parentRow));
            visible = parentOpen && row >= 0 && d->m_layerController->getLayerSelected(row);
        }
        preview->setProperty(i, QStringLiteral("obj_visible"), visible);
    }
}

// Stores the state on the object as well as on the row, since the rows are thrown away at each
// rebuild.
void CVDMainWindow::doExpandGroup(int curIndex, bool bExpand)
{
    if (!d->m_framework)
        return;
    if (CVDRootObject *group = getObjectById(d->m_layerController->getLayerObjId(curIndex)))
        group->setOtherParams(QStringLiteral("obj_expand"), bExpand);
    d->m_layerController->setLayerExpand(curIndex, bExpand);
}

// Carries out one row action, chosen by its name, on the object and on its row together. An
// unknown id or a missing page does nothing. The value is read by show and name; the other actions
// ignore it.
void CVDMainWindow::adjustObjectByObjId(const QString &objId, const QString &action, const QString &value)
{
    IVdPage *page = GetCurrentPage();
    CVDRootObject *obj = page ? getObjectById(objId) : nullptr;
    if (!obj)
        return;
    CLayerController *list = d->m_layerController;
    const int row = list->getIndexByObjId(objId);
    // An object can exist without a row. Select, moreselect, multiselect and locked need a row and
    // stop without one, while show, delete and name go on.
    const bool validRow = row >= 0 && row < list->getCount();
    const bool isGroup = obj->GetType() == ObjectType::Group;

    if (action == QLatin1String("show")) {
        const bool show = value == QLatin1String("true");
        const bool parentShow = validRow && list->getLayerParentShow(row);
        // Compared before the state is set, so that repeating the present state does not mark the
        // document as changed.
        if (obj->isShowContent() != show)
            markDocumentChanged();
        obj->setShowContent(show, false, true, true);
        if (isGroup) {
            // Members of nested groups are included, so their rows also learn that a group above
            // them is hidden.
            for (CVDRootObject *member : getChildObjects(obj)) {
                const int memberRow = list->getIndexByObjId(CLayerController::objectId(member));
                list->setLayerParentShow(memberRow, parentShow && show);
            }
        }
        list->setLayerShow(objId, show);
        list->updateAllLayers();
        if (obj->isShowContent())
            obj->setShowHandles(obj->GetGraphicsItemPtr(), true, true);
        if (QGraphicsItem *item = obj->GetGraphicsItemPtr())
            item->update();
        // The page's thumbnail shows the layer gone or back.
        if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
            emit notifyUpdatePageScene(document->getCurrentPageIndex());
    } else if (action == QLatin1String("delete")) {
        // The page removes the object; no row is touched here.
        page->deleteObject(obj, true);
    } else if (action == QLatin1String("name")) {
        if (obj->getOtherParams(QStringLiteral("object_name")).toString() != value)
            markDocumentChanged();
        obj->setOtherParams(QStringLiteral("object_name"), value);
        // Marks the name as the person's own, so addObjectToLayerList no longer replaces it with
        // text or a number.
        obj->setOtherParams(QStringLiteral("isUserModifyName"), true);
        if (obj->GetType() == ObjectType::AnimatedPortrait) {
            QByteArray data;
            QDataStream stream(&data, QIODevice::ReadWrite);
            stream << false;
            obj->GetSpecialProperty(AnimatedPortraitFrames, stream);
            // Reading starts at the beginning of the buffer that GetSpecialProperty has used. A
            // frame count is expected first, then a name and an image for each frame.
            stream.device()->reset();
            quint32 frames = 0;
            stream >> frames;
            // The stream status is checked along with the count, so a wrong count cannot keep the
            // loop running past the data.
            for (quint32 n = 0; n < frames && stream.status() == QDataStream::Ok; ++n) {
                QString frameName;
                QImage frameImage;
                // The image is not used, but it has to be read to reach the next frame's name.
                stream >> frameName >> frameImage;
                if (stream.status() != QDataStream::Ok || int(n) >= d->m_animatedPortraitList.size())
                    break;
                QVariantMap frameRow = d->m_animatedPortraitList.at(int(n)).toMap();
                frameRow.insert(QStringLiteral("name"), frameName);
                // toMap returned a copy, so the changed row has to be written back.
                d->m_animatedPortraitList[int(n)] = frameRow;
            }
            emit animatedPortraitListChanged();
        }
        list->setLayerName(objId, value);
    } else if (action == QLatin1String("select")) {
        if (!validRow)
            return;
        // For text objects this runs before any row is changed, so its effects on the selection
        // are overwritten by the steps below.
        if (obj->GetType() == ObjectType::Text || obj->GetType() == ObjectType::ArtText) {
            closeAiMagicPenV2IfNeeded();
            doSelectObject();
        }
        // Remembered as the fixed end from which a later multiselect stretches its range.
        d->m_mainObjId = objId;
        // Rows and canvas are changed side by side from here, so the flag is off until both agree.
        // A return before it is set again would leave it off.
        d->m_layerSelectionSync = false;
        for (int i = 0; i < list->getCount(); ++i) {
            if (i == row)
                continue;
            CVDRootObject *other = getObjectById(list->getLayerObjId(i));
            QGraphicsItem *item = other ? other->GetGraphicsItemPtr() : nullptr;
            // Either side may hold a selection the other lacks, so an object is deselected if its
            // row or its graphics item says selected.
            if (other && (list->getLayerSelected(i) || (item && item->isSelected()))) {
                other->doSelected(false, false);
                list->setLayerSelected(i, false);
            }
        }
        list->setLayerSelected(row, true);
        list->setLayerMain(row, true);
        obj->doSelected(true, false);
        // Content that is hidden, by itself or through its group, shows no handles although its
        // row is selected.
        if (!obj->isShowContent() || !obj->groupShowContent())
            obj->setShowHandles(obj->GetGraphicsItemPtr(), false, true);
        // With the select tool a picture's or an adjustment's row is chosen as a click on the
        // canvas chooses it: Properties shows its own editor, not the page's panel.
        const int tool = d->m_framework ? d->m_framework->getCurrentTool() : ToolCode::Select;
        if ((tool == ToolCode::Select && obj->GetType() == ObjectType::Image) || obj->GetType() == ObjectType::EffectLayer)
            announceSelectedObject({obj}, obj, tool, hasSelectionRegion());
        d->m_layerSelectionSync = true;
        // The row's choice reaches no selection notice: the adjustment editor follows it here.
        clickAdjustLayer(false);
        // The property panel shows the chosen object's geometry.
        notifyPositionChanged(obj);
        IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
        if (document && document->getValue(QStringLiteral("isPDF")).toBool()) {
            const QList<CVDRootObject *> all = page->getObjects();
            QList<CVDRootObject *> pending;
            const auto showObject = [list](CVDRootObject *o, bool show) {
                list->setLayerShow(CLayerController::objectId(o), show);
                o->setShowContent(show, false, false, true);
                if (QGraphicsItem *item = o->GetGraphicsItemPtr())
                    item->update();
            };
            // Walks from the top object down and hides what it passes. Objects above an original
            // PDF object wait in pending and are shown again if the chosen object comes next. In
            // P1, a, P2, b, c, with P1 and P2 as originals, choosing P2 shows P2, b and c and
            // hides P1 and a.
            for (int i = all.size() - 1; i >= 0; --i) {
                CVDRootObject *o = all.at(i);
                if (o == obj) {
                    for (CVDRootObject *p : qAsConst(pending))
                        showObject(p, true);
                    showObject(o, true);
                } else if (o->getOtherParams(QStringLiteral("isPDFOriginalFile")).toBool()) {
                    // The waiting objects belong to this original, which was not chosen, so they
                    // stay hidden.
                    pending.clear();
                    showObject(o, false);
                } else {
                    pending.append(o);
                    showObject(o, false);
                }
            }
        }
    } else if (action == QLatin1String("moreselect")) {
        // The main row cannot be switched off this way, so the panel keeps a layer to act on.
        if (!validRow || list->getLayerMain() == objId)
            return;
        d->m_mainObjId = objId;
        // Adds the row to the selection or takes it out, and leaves the other rows as they are.
        const bool selected = !list->getLayerSelected(row);
        d->m_layerSelectionSync = false;
        list->setLayerSelected(row, selected);
        obj->doSelected(selected, false);
        d->m_layerSelectionSync = true;
        CVDGraphicsView *view = getCurrentCanvasView();
        // If the object just deselected is the one being painted on, painting ends with it, except
        // during NEWGRAFFITI.
        if (!selected && view && view->getPainterObject() == obj && d->m_curAction != NEWGRAFFITI)
            deactivatePainter(true, false);
    } else if (action == QLatin1String("multiselect")) {
        if (!validRow)
            return;
        // The range runs from the main object's row to the chosen row in either direction: anchor
        // 5 and row 2 select rows 2 to 5. The main object is not changed, so the next range starts
        // from the same anchor. If it has no row, the range starts at row 0.
        int anchor = list->getIndexByObjId(d->m_mainObjId);
        if (anchor < 0 || anchor >= list->getCount())
            anchor = 0;
        const int first = qMin(anchor, row);
        const int last = qMax(anchor, row);
        d->m_layerSelectionSync = false;
        for (int i = 0; i < list->getCount(); ++i) {
            CVDRootObject *other = getObjectById(list->getLayerObjId(i));
            if (i >= first && i <= last) {
                list->setLayerSelected(i, true);
                if (other)
                    other->doSelected(true, false);
                continue;
            }
            QGraphicsItem *item = other ? other->GetGraphicsItemPtr() : nullptr;
            // Rows outside the range are cleared on both sides, in the panel and on the canvas.
            if (list->getLayerSelected(i) || (item && item->isSelected())) {
                list->setLayerSelected(i, false);
                if (other)
                    other->doSelected(false, false);
            }
        }
        d->m_layerSelectionSync = true;
    } else if (action == QLatin1String("locked")) {
        if (!validRow)
            return;
        // The new state is the opposite of the row's present one.
        const bool locked = !list->getLayerLocked(row);
        const bool parentLocked = list->getLayerParentLocked(row);
        list->setLayerLocked(row, locked);
        if (isGroup) {
            // A member counts as locked from above if this group is locked or something above the
            // group is.
            for (CVDRootObject *member : getChildObjects(obj))
                list->setLayerParentLocked(list->getIndexByObjId(CLayerController::objectId(member)),
                                           parentLocked || locked);
        }
        // Both selection states are read before setLocked, which may change them.
        const bool wasSelected = list->getLayerSelected(row);
        QGraphicsItem *item = obj->GetGraphicsItemPtr();
        const bool itemSelected = item && item->isSelected();
        d->m_layerSelectionSync = false;
        obj->setLocked(locked, false, true);
        d->m_layerSelectionSync = true;
        markDocumentChanged();
        if (locked && (wasSelected || itemSelected)) {
            obj->setEditable(false);
            // A locked object keeps its highlighted row, so the person can still unlock it from
            // the panel, but it can no longer be edited.
            list->setLayerSelected(row, true);
        } else if (!locked && list->getLayerSelected(row)) {
            // An unlocked object whose row is still highlighted joins the page's selection again.
            // The objects already selected stay in it, and the check keeps this one from being
            // listed twice.
            d->m_layerSelectionSync = false;
            QList<CVDRootObject *> selection = page->getSelectedObjects();
            if (!selection.contains(obj))
                selection.append(obj);
            page->setSelection(selection);
            obj->setShowHandles(item, true, true);
            d->m_layerSelectionSync = true;
        }
    }
    // Whatever the tool, the panel's buttons follow the rows the person chose: the rows
    // told the panel before the canvas had the new selection, whose own notice may be held
    // back while a tool paints.
    static const QStringList choosing{QStringLiteral("select"), QStringLiteral("moreselect"),
                                      QStringLiteral("multiselect")};
    if (choosing.contains(action)) {
        list->updateAllLayers();
        emit selectObjCanDeleteChanged();
    }
}

// Sets the modified flag for changes made directly on objects or rows. Without a framework or a
// document it does nothing.
void CVDMainWindow::markDocumentChanged()
{
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
        document->setModified(true);
}

void CVDMainWindow::refreshObjectNormalState(const QString &)
{
    // The normal state is always on; the lock and show changes need nothing more.
}
