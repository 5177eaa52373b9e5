/*
 * Keeps the layer panel's tree as one flat list of rows, where parentId and obj_level tell the
 * nesting. Rows are built from document objects in addLayerItem, and later changes are written key
 * by key into the model; a changed lock or show flag is also reported to the host window. The
 * methods that act on a whole group go through getSubTreeRows, which needs the members to stand
 * right behind their group row. A group's row has to be added before those of its members, since
 * they take their inherited flags from it.
 */
#include "CLayerController.h"

#include "CObjectListModel.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IPanelHost.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QSet>

// The methods below spell these keys out by hand, so a renamed role has to be changed there as
// well.
const QString CLayerController::RoleNames = QStringLiteral(
    "objId,name,image_url,obj_show,obj_selected,locked,parentId,obj_type,obj_level,obj_expand,obj_visible,"
    "obj_order,parentlocked,parentshow,obj_style,obj_clipmask_src,obj_clipmask,obj_clipmask_top,"
    "obj_adjustLayerType,obj_is_background,obj_is_main");

namespace {

// One counter for every controller, so two previews never share a URL.
unsigned int g_previewCounter = 0;

// One of these parameters being true is enough for hasLayerStyle to report a style.
const char *const LayerStyleKeys[] = {"inner_enable",       "outer_enable",      "border_enable",
                                      "dropshadow_enable",  "innershadow_enable", "satin_enable",
                                      "bevel_enable",       "coloroverlay_enable", "gradientoverlay_enable",
                                      "patternoverlay_enable"};

// Direct members of a group.
constexpr int GroupMembersQuery = 2;
// Members at every depth.
constexpr int AllMembers = 0;

// Qt Quick caches pictures by URL, so the fresh number at the end is what makes a view load the
// preview again after the object has changed.
QString previewUrl(const QString &objId)
{
    return QStringLiteral("image://CodeImg/objectList?objId=") + objId + QStringLiteral("&prviewId=")
        + QString::number(g_previewCounter++);
}

bool isGroupObject(const CVDRootObject *obj)
{
    return obj && obj->GetType() == ObjectType::Group;
}

QString groupName(int counter)
{
    return CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_LAYERLIST_GROUPNAME"), QStringLiteral("group"))
        + QLatin1Char(' ') + QString::number(counter);
}

} // namespace

CLayerController::CLayerController(IPanelHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_model(new CObjectListModel)
{
    m_model->initRoles(RoleNames);
}

CLayerController::~CLayerController()
{
    // The model was created without a parent, so nothing else in the controller's object tree
    // would delete it.
    delete m_model;
}

// The id is the object's address as a decimal number. It names the object only while that object
// lives, must not be stored beyond that, and is computed without reading the object, so even a
// null pointer yields an id.
QString CLayerController::objectId(const CVDRootObject *obj)
{
    return QString::number(reinterpret_cast<quintptr>(obj));
}

QString CLayerController::textLayerName(const QString &words)
{
    QString name = words;
    for (QChar &c : name)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return name;
}

// Also turns away the -1 that getIndexByObjId returns for an unknown id.
bool CLayerController::isRow(int index) const
{
    return index >= 0 && index < m_model->length();
}

bool CLayerController::hasMainRow() const
{
    return m_model->findItem(QStringLiteral("obj_is_main"), 1) >= 0;
}

// A key that the row does not hold reads as false, which is why rows may be built without
// obj_is_main.
bool CLayerController::rowBool(int index, const QString &key) const
{
    return m_model->get(index, key).toBool();
}

void CLayerController::refreshNormalState(const QString &objId)
{
    if (IPanelHost *window = m_host)
        window->refreshObjectNormalState(objId);
}

void CLayerController::addGroup()
{
    // With the counter at 3 the id is "003" and the name ends in 3. This id is no object address,
    // so objectId of a document object is not the way to find such a row.
    const QString objId = QString::asprintf("%03d", m_groupCounter);
    const QVariantMap row{{QStringLiteral("objId"), objId},
                          {QStringLiteral("name"), groupName(m_groupCounter)},
                          {QStringLiteral("image_url"), previewUrl(objId)},
                          {QStringLiteral("obj_show"), true},
                          {QStringLiteral("obj_selected"), false},
                          {QStringLiteral("locked"), false},
                          {QStringLiteral("parentId"), QString()},
                          {QStringLiteral("obj_type"), 1},
                          {QStringLiteral("obj_level"), 0},
                          {QStringLiteral("obj_expand"), true},
                          {QStringLiteral("obj_visible"), true},
                          {QStringLiteral("obj_style"), false}};
    ++m_groupCounter;
    m_model->insert(0, row);
}

void CLayerController::setLayerExpand(int index, bool bExpand)
{
    if (!isRow(index))
        return;
    // Only rows that are to follow the group are collected: the members of a nested group that is
    // itself collapsed are left out. If A holds the collapsed group B and B holds c, opening A
    // shows B but keeps c hidden. The flag of the row at index plays no part in the collection,
    // only those of nested groups do.
    const QList<int> rows = getSubTreeRows(index, true);
    m_model->setProperty(index, QStringLiteral("obj_expand"), bExpand);
    for (int row : rows) {
        if (row != index)
            m_model->setProperty(row, QStringLiteral("obj_visible"), bExpand);
    }
}

// All three indexes refer to the list as it stands before the move. The moved row gets its new
// parent and level first, its members are shifted by the same number of levels, and then the rows
// are brought into their new order.
void CLayerController::move2Group(int idxGroup, int idxBefore, int idxLayer)
{
    const int count = m_model->length();
    if (idxLayer < 0 || idxLayer >= count || idxGroup < -1 || idxGroup >= count)
        return;
    // Inside a group a place must be named; for the top level a negative idxBefore is accepted and
    // becomes row 0 below.
    if (idxGroup >= 0 && idxBefore < 0)
        return;
    idxBefore = qBound(0, idxBefore, count);

    // A group moves with its whole subtree, hidden members included, as they would otherwise be
    // left behind under a foreign row.
    const QList<int> block = m_model->get(idxLayer, QStringLiteral("obj_type")).toInt() == 1
        ? getSubTreeRows(idxLayer, false)
        : QList<int>{idxLayer};
    // A group cannot go into itself or one of its own members, and a place inside the
    // moved rows names no place at all.
    if (block.contains(idxGroup) || block.contains(idxBefore))
        return;
    // Read before the level of the first row is overwritten, because the members' new levels are
    // computed from the old one.
    const int firstLevel = m_model->get(block.first(), QStringLiteral("obj_level")).toInt();
    const QString groupId = idxGroup >= 0 ? m_model->get(idxGroup, QStringLiteral("objId")).toString() : QString();
    const int baseLevel = idxGroup >= 0 ? m_model->get(idxGroup, QStringLiteral("obj_level")).toInt() + 1 : 0;

    if (idxGroup < 0 || m_model->get(block.first(), QStringLiteral("parentId")).toString() != groupId) {
        m_model->setProperty(block.first(), QStringLiteral("parentId"), groupId);
        m_model->setProperty(block.first(), QStringLiteral("obj_level"), baseLevel);
    }
    // The members keep their parentId, since their own group moves along, and keep their depth
    // below the first row. A group at level 2 with a member at level 3, moved into a group at
    // level 0, gets baseLevel 1, and the member gets 1 + 3 - 2 = 2.
    for (int i = 1; i < block.size(); ++i) {
        const int level = m_model->get(block.at(i), QStringLiteral("obj_level")).toInt();
        m_model->setProperty(block.at(i), QStringLiteral("obj_level"), baseLevel + level - firstLevel);
    }

    // The order wanted: the other rows, with the block before the row at idxBefore, after
    // the group row when that is the place, or at the end.
    QList<int> order;
    for (int i = 0; i < count; ++i) {
        if (!block.contains(i))
            order.append(i);
    }
    int at = order.size();
    // An idxBefore equal to idxGroup means the first place inside the group. At the top level the
    // two cannot be equal, because idxGroup is -1 and idxBefore was clamped to 0 or more. The rows
    // named here are in order, as the block was checked to contain neither.
    if (idxBefore < count)
        at = idxBefore == idxGroup ? order.indexOf(idxGroup) + 1 : order.indexOf(idxBefore);
    for (int i = 0; i < block.size(); ++i)
        order.insert(at + i, block.at(i));

    // Single-row moves keep attached views in step.
    QList<int> current;
    for (int i = 0; i < count; ++i)
        current.append(i);
    // The rows above target are already right, so from is never smaller than target and each move
    // goes upwards. With five rows, block {3} and idxBefore 1, the order is 0, 3, 1, 2, 4: the
    // single move from 3 to 1 settles it. The list current repeats every move, so that indexOf
    // gives the row's present place in the model.
    for (int target = 0; target < count; ++target) {
        const int from = current.indexOf(order.at(target));
        if (from == target)
            continue;
        m_model->move(from, target, 1);
        current.move(from, target);
    }
}

void CLayerController::setLayerSelected(int index, bool bSelected)
{
    m_model->setProperty(index, QStringLiteral("obj_selected"), bSelected);
    // A deselected row gives up the main mark as well. If it was the main row, the next row to be
    // selected finds none and takes the mark.
    if (!bSelected)
        m_model->setProperty(index, QStringLiteral("obj_is_main"), false);
    // As a row built selected: the first selected row is the main one, the layer that the
    // panel and the brush act on.
    else if (isRow(index) && !hasMainRow())
        m_model->setProperty(index, QStringLiteral("obj_is_main"), true);
}

void CLayerController::setLayerMain(int index, bool isMain)
{
    if (!isRow(index))
        return;
    // The mark is taken from the other rows before it is set, so two main rows do not exist even
    // for a moment. With isMain false only the given row changes.
    if (isMain && hasMainRow()) {
        for (int i = 0; i < m_model->length(); ++i) {
            if (i != index)
                m_model->setProperty(i, QStringLiteral("obj_is_main"), false);
        }
    }
    m_model->setProperty(index, QStringLiteral("obj_is_main"), isMain);
}

// Adds the row of one object, at index when insert is true and otherwise at the end, where index
// is ignored. A null object adds nothing.
void CLayerController::addLayerItem(int index, CVDRootObject *obj, int level, const QString &parentId, bool insert,
                                    bool clipMaskTop)
{
    if (!obj)
        return;
    const QString objId = objectId(obj);
    const QVariantMap params = obj->getOtherParams();
    QGraphicsItem *item = obj->GetGraphicsItemPtr();
    // An object without a graphics item counts as not selected.
    const bool selected = item && item->isSelected();
    IPanelHost *window = m_host;

    // The three flags from getParentState are read from the rows of the enclosing groups, not from
    // the objects. If the row of such a group is not in the list yet, its flags read as false, and
    // the new row comes out hidden, with parentshow false.
    QVariantMap row{
        {QStringLiteral("objId"), objId},
        {QStringLiteral("name"), params.value(QStringLiteral("object_name")).toString()},
        {QStringLiteral("image_url"), previewUrl(objId)},
        {QStringLiteral("obj_show"), obj->isShowContent()},
        {QStringLiteral("obj_selected"), selected},
        {QStringLiteral("locked"), obj->isLocked()},
        {QStringLiteral("parentId"), parentId},
        {QStringLiteral("obj_type"), isGroupObject(obj) ? 1 : 0},
        {QStringLiteral("obj_level"), level},
        {QStringLiteral("obj_expand"), params.value(QStringLiteral("obj_expand"), true).toBool()},
        {QStringLiteral("obj_visible"), getParentState(obj, QStringLiteral("obj_expand"), QStringLiteral("false"))},
        {QStringLiteral("obj_order"), obj->getZorder()},
        {QStringLiteral("parentlocked"), getParentState(obj, QStringLiteral("locked"), QStringLiteral("true"))},
        {QStringLiteral("parentshow"), getParentState(obj, QStringLiteral("obj_show"), QStringLiteral("false"))},
        {QStringLiteral("obj_style"), hasLayerStyle(obj)},
        {QStringLiteral("obj_clipmask_src"), params.value(QStringLiteral("clipmasksource_enable")).toBool()},
        {QStringLiteral("obj_clipmask"), params.value(QStringLiteral("clipmask_enable")).toBool()},
        {QStringLiteral("obj_clipmask_top"), clipMaskTop},
        {QStringLiteral("obj_adjustLayerType"), window ? window->getEffectLayerType(obj) : 0},
        {QStringLiteral("obj_is_background"), params.value(QStringLiteral("isBackground"))},
    };
    // Asked before the row enters the list, so it cannot find itself. When several selected
    // objects are added in turn, the first becomes the main row and the others get false.
    if (selected)
        row.insert(QStringLiteral("obj_is_main"), !hasMainRow());
    if (insert)
        m_model->insert(index, row);
    else
        m_model->append(row);
}

void CLayerController::clearLayer()
{
    qDebug() << "CLayerController::clearLayer";
    m_model->clear();
}

void CLayerController::fillLayerList(const QVariantList &rows)
{
    m_model->setList(rows);
}

// Uses up a number of the counter that addGroup shares, so each call gives another name: after a
// call that took 1, the next addGroup makes id "002" and a name ending in 2.
QString CLayerController::genGroupName()
{
    return groupName(m_groupCounter++);
}

int CLayerController::getCount() const
{
    return m_model->length();
}

// Searches from the top and returns the first match, or -1. The cost grows with the number of
// rows, so avoid calling it for every row of a long list.
int CLayerController::getIndexByObjId(const QString &objId) const
{
    const QVariantList &rows = m_model->getList();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).toMap().value(QStringLiteral("objId")).toString() == objId)
            return i;
    }
    return -1;
}

bool CLayerController::getLayerExpand(int index) const { return rowBool(index, QStringLiteral("obj_expand")); }
bool CLayerController::getLayerLocked(int index) const { return rowBool(index, QStringLiteral("locked")); }
bool CLayerController::getLayerParentLocked(int index) const { return rowBool(index, QStringLiteral("parentlocked")); }
bool CLayerController::getLayerParentShow(int index) const { return rowBool(index, QStringLiteral("parentshow")); }
bool CLayerController::getLayerSelected(int index) const { return rowBool(index, QStringLiteral("obj_selected")); }

QString CLayerController::getLayerObjId(int index) const
{
    return m_model->get(index, QStringLiteral("objId")).toString();
}

// The topmost row with the main mark decides. setLayerMain can mark a row that is not selected,
// and then the answer is empty.
QString CLayerController::getLayerMain() const
{
    const QVariantList &rows = m_model->getList();
    for (const QVariant &entry : rows) {
        const QVariantMap row = entry.toMap();
        if (row.value(QStringLiteral("obj_is_main")).toBool())
            return row.value(QStringLiteral("obj_selected")).toBool() ? row.value(QStringLiteral("objId")).toString()
                                                                       : QString();
    }
    return QString();
}

// Hands out a reference, so a caller that writes to it bypasses the setters of this class.
QVariantList &CLayerController::getList()
{
    return m_model->getList();
}

// The ids come in row order, top-most first, not in the order of selection.
QStringList CLayerController::getSelectedList() const
{
    QStringList ids;
    for (const QVariant &entry : m_model->getList()) {
        const QVariantMap row = entry.toMap();
        if (row.value(QStringLiteral("obj_selected")).toBool())
            ids.append(row.value(QStringLiteral("objId")).toString());
    }
    return ids;
}

// Returns the row itself followed by its members in ascending order, or nothing for a bad index.
// Take A in row 0, the collapsed group B in row 1, B's layer in row 2 and another layer of A in
// row 3: onlyShown gives 0, 1, 3, and without it the result is 0, 1, 2, 3.
QList<int> CLayerController::getSubTreeRows(int row, bool onlyShown) const
{
    if (!isRow(row))
        return {};
    QList<int> result{row};
    const QString id = getLayerObjId(row);
    // Top-level rows have an empty parentId, so an empty id would wrongly claim them as members.
    if (id.isEmpty())
        return result;
    int i = row + 1;
    while (i < m_model->length() && m_model->get(i, QStringLiteral("parentId")).toString() == id) {
        if (m_model->get(i, QStringLiteral("obj_type")).toInt() != 1) {
            result.append(i++);
            continue;
        }
        // The full subtree is needed even when only shown rows are wanted, because its last row
        // tells where the next direct member begins. It holds at least row i, so last() is valid
        // and the loop advances.
        const QList<int> whole = getSubTreeRows(i, false);
        if (!onlyShown)
            result += whole;
        else if (getLayerExpand(i))
            result += getSubTreeRows(i, true);
        else
            result.append(i);
        i = whole.last() + 1;
    }
    return result;
}

// A row counts as part of its own subtree.
bool CLayerController::checkRowInSubTree(int row, int other) const
{
    return getSubTreeRows(row, false).contains(other);
}

// Returns the flag in force for obj, not whether a match was found: value as soon as one enclosing
// group has it, otherwise the opposite. With obj_expand and "false", one collapsed group at any
// height gives false, and an object without groups gives true.
bool CLayerController::getParentState(CVDRootObject *obj, const QString &key, const QString &value) const
{
    const bool target = value == QLatin1String("true");
    if (!obj)
        return !target;
    for (CVDRootObject *group = obj->parentObject(); group; group = group->parentObject()) {
        const int row = getIndexByObjId(objectId(group));
        const bool state = row >= 0 && rowBool(row, key);
        if (state == target)
            return target;
    }
    return !target;
}

bool CLayerController::hasLayerStyle(CVDRootObject *obj)
{
    if (!obj)
        return false;
    const QVariantMap params = obj->getOtherParams();
    for (const char *key : LayerStyleKeys) {
        if (params.value(QLatin1String(key)).toBool())
            return true;
    }
    return false;
}

// Asks the object's own parameter, not the row, so it also answers for a group that has no row.
bool CLayerController::isGroupExpanded(CVDRootObject *obj)
{
    return isGroupObject(obj) && obj->getOtherParams(QStringLiteral("obj_expand")).toBool();
}

// Looks at the members only; the group's own lock is not considered, so isAnyLocked checks both.
bool CLayerController::isGroupLocked(CVDRootObject *group)
{
    if (!isGroupObject(group))
        return false;
    const QList<CVDRootObject *> members = group->getChildObjects(AllMembers);
    for (CVDRootObject *member : members) {
        if (member && (member->isLocked() || isGroupLocked(member)))
            return true;
    }
    return false;
}

bool CLayerController::isAnyLocked(const QList<CVDRootObject *> &objects)
{
    for (CVDRootObject *obj : objects) {
        if (obj && (obj->isLocked() || isGroupLocked(obj)))
            return true;
    }
    return false;
}

// Adds the visible members of the group, each object once, to whatever the list already holds. The
// group itself comes after its first visible member: G with the members a and b gives a, G, b, so
// do not expect it in front. A group without visible members adds nothing for itself here.
void CLayerController::getChildObjects(CVDRootObject *group, QList<CVDRootObject *> &list, bool onlyExpanded)
{
    if (!isGroupObject(group))
        return;
    // A collapsed group stands for its members, which are not visited.
    if (onlyExpanded && !isGroupExpanded(group)) {
        if (!list.contains(group))
            list.append(group);
        return;
    }
    const QList<CVDRootObject *> members = group->getChildObjects(GroupMembersQuery);
    for (CVDRootObject *member : members) {
        if (!member || !member->isVisible())
            continue;
        if (!list.contains(member))
            list.append(member);
        getChildObjects(member, list, onlyExpanded);
        if (!list.contains(group))
            list.append(group);
    }
}

// Moves one row only and leaves parentId and obj_level alone; move2Group is the one that takes
// members along and adjusts both.
void CLayerController::moveLayer(int from, int to)
{
    m_model->move(from, to, 1);
}

void CLayerController::removeLayer(const QList<CVDRootObject *> &objects)
{
    // One pass over the rows for any number of objects, removed in one announcement.
    QSet<QString> ids;
    // The pointers serve only to form ids. Members of a removed group keep their rows unless they
    // are in objects too.
    for (CVDRootObject *obj : objects)
        if (obj)
            ids.insert(objectId(obj));
    QList<int> rows;
    const QVariantList &list = m_model->getList();
    for (int i = 0; i < list.size(); ++i)
        if (ids.contains(list.at(i).toMap().value(QStringLiteral("objId")).toString()))
            rows.append(i);
    m_model->remove(rows);
}

void CLayerController::removeLayerItem(const QString &objId)
{
    qDebug() << "CLayerController::removeLayerItem";
    const int row = getIndexByObjId(objId);
    if (row >= 0)
        m_model->remove(row, 1);
}

void CLayerController::setLayerLocked(int index, bool locked)
{
    if (!isRow(index))
        return;
    // The row is written before the window is told, so a window that asks back reads the new
    // state. Member rows are not touched: their parentlocked has to be set through
    // setLayerParentLocked.
    m_model->setProperty(index, QStringLiteral("locked"), locked);
    refreshNormalState(getLayerObjId(index));
}

void CLayerController::setLayerShow(const QString &objId, bool show)
{
    const int row = getIndexByObjId(objId);
    if (row < 0)
        return;
    m_model->setProperty(row, QStringLiteral("obj_show"), show);
    refreshNormalState(objId);
}

void CLayerController::setLayerName(const QString &objId, const QString &name)
{
    m_model->setProperty(getIndexByObjId(objId), QStringLiteral("name"), name);
}

void CLayerController::setLayerParentLocked(int index, bool value)
{
    m_model->setProperty(index, QStringLiteral("parentlocked"), value);
}

void CLayerController::setLayerParentShow(int index, bool value)
{
    m_model->setProperty(index, QStringLiteral("parentshow"), value);
}

void CLayerController::setLayerVisible(int index, bool value)
{
    m_model->setProperty(index, QStringLiteral("obj_visible"), value);
}

void CLayerController::setLayerStyle(int index, CVDRootObject *obj)
{
    m_model->setProperty(index, QStringLiteral("obj_style"), hasLayerStyle(obj));
}

// Makes one row the only selected and the main one. An unknown id gives -1, which matches no row,
// so everything is deselected.
void CLayerController::setLayerSelectByObjId(const QString &objId)
{
    const int chosen = getIndexByObjId(objId);
    for (const QString &key : {QStringLiteral("obj_selected"), QStringLiteral("obj_is_main")}) {
        for (int i = 0; i < m_model->length(); ++i)
            m_model->setProperty(i, key, i == chosen);
    }
}

void CLayerController::updateAllLayers()
{
    m_model->updateRows();
}

void CLayerController::updateLayerImages(const QString &objId)
{
    const int row = getIndexByObjId(objId);
    if (row >= 0) {
        m_model->setProperty(row, QStringLiteral("image_url"), previewUrl(objId));
        return;
    }
    // Every row gets a number of its own, so all previews are requested anew.
    for (int i = 0; i < m_model->length(); ++i)
        m_model->setProperty(i, QStringLiteral("image_url"), previewUrl(getLayerObjId(i)));
}
