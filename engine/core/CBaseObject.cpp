/*
 * Implements what the objects on a page share: identity, place in the object tree, geometry,
 * visibility, pen and fill, mask, free parameters, and storage as binary or JSON. The members hold
 * the true state, and applyGeometry, setVisible, setZorder and setOpacity carry it over to the
 * graphics item. Setters that support undo push a command and leave the change to it, or else
 * change the members at once. Changes that alter the page's picture bump CRenderGeneration. The
 * loaders read into local variables, check them, and only then assign, so refused data leaves the
 * object as it was.
 */
#include "CBaseObject.h"

#include "PenStyles.h"
#include "BoundedRead.h"
#include "ImageUtil.h"
#include "CDocRenderer.h"
#include "QImageEx.h"
#include "native/CResourceStore.h"

#include "CEngineCallLog.h"
#include "EngineCodes.h"
#include "CJsonUtil.h"
#include "CLSLayerStyleAllParams.h"
#include "CStyledLayer.h"
#include "CObjAction.h"
#include "CNotifyDispatcher.h"
#include "CRenderGeneration.h"
#include "PageChange.h"
#include "CUndoRedo.h"
#include "CVdPage.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "ILocalize.h"
#include "commands/CAttrCmd.h"
#include "commands/CFillCmd.h"
#include "CPageCompositor.h"
#include "CVdPageScene.h"
#include "CClipMask.h"
#include "CMaskObject.h"
#include "ImageLimits.h"
#include "commands/CFlagCmd.h"
#include "commands/CGeometryCmd.h"
#include "fx/FxBlend.h"

#include <QDataStream>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QUuid>

#include <atomic>
#include <cmath>

namespace {

// Last id given out, shared by all objects in the process. It is incremented before use, so the
// first id is 1.
std::atomic<int> objIdCounter{0};



// Typed variant maps: every value keeps its exact type through the JSON form.
QJsonValue mapToJson(const QVariantMap &map)
{
    return GetJsonUtil()->variantToJson(QVariant(map), CResourceStore::active());
}

// `map` is written only when the value decodes to exactly a variant map. A missing key is no JSON
// object, so it fails too, and with it the loading of the object.
bool mapFromJson(const QJsonValue &value, QVariantMap &map)
{
    if (!value.isObject())
        return false;
    const QVariant restored = GetJsonUtil()->jsonToVariant(value.toObject(), CResourceStore::active());
    if (restored.userType() != QMetaType::QVariantMap)
        return false;
    map = restored.toMap();
    return true;
}

QJsonArray rectToJson(const QRectF &r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; }
// Missing elements read as 0, so [5, 6] gives a rectangle at (5, 6) with no size, and a missing
// array gives a null rectangle.
QRectF rectFromJson(const QJsonValue &v)
{
    const QJsonArray a = v.toArray();
    return QRectF(a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(), a.at(3).toDouble());
}

// Geometry from a file is finite and in range, or the object does not load.
bool geometryInRange(const QPointF &pos, const QSizeF &size, const QRectF &clientRect, double rotate, double z)
{
    return BoundedRead::inRange(pos) && BoundedRead::inRange(size) && BoundedRead::inRange(clientRect)
        && BoundedRead::inRange(rotate) && BoundedRead::inRange(z);
}

// The same stream form that BoundedRead::pathFromBytes reads back.
QByteArray pathToBytes(const QPainterPath &path)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << path;
    return bytes;
}

// Built-in names, used by getLocalDisplayInfo when there is no translation.
QString typeName(int type)
{
    switch (type) {
    case ObjectType::Image: return QStringLiteral("Image");
    case ObjectType::Text: return QStringLiteral("Text");
    case ObjectType::EffectLayer: return QStringLiteral("Adjustment layer");
    case ObjectType::Group: return QStringLiteral("Group");
    case ObjectType::BrushStroke: return QStringLiteral("Brush stroke");
    case ObjectType::BaseScribble: return QStringLiteral("Scribble");
    case ObjectType::StampStroke: return QStringLiteral("Stamp");
    case ObjectType::SmartPen: return QStringLiteral("Smart pen");
    case ObjectType::Line:
    case ObjectType::SimpleLine:
    case ObjectType::ArrowLine: return QStringLiteral("Line");
    case ObjectType::FreePaint: return QStringLiteral("Free paint");
    case ObjectType::ArtText: return QStringLiteral("Art text");
    case ObjectType::MathObject: return QStringLiteral("Shape");
    case ObjectType::AnimatedPortrait: return QStringLiteral("Animated portrait");
    case ObjectType::Sound: return QStringLiteral("Sound");
    case ObjectType::SvgObject: return QStringLiteral("Vector");
    default: return QStringLiteral("Object");
    }
}

} // namespace

CBaseObject::CBaseObject(int type, bool, QGraphicsItem *parent, IVdPage *page)
    : QGraphicsTextItem(parent),
      m_type(type),
      m_createType(type),
      m_objId(++objIdCounter),
      m_guid(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_page(page),
      m_codeList{2001, 2002, 2003, 2050, 2051, 2100}
{
    // The text item's own event and shape code expects its text control to exist.
    setTextInteractionFlags(Qt::NoTextInteraction);
    // The bounds reach ten times the framework's two sizes to either side of the origin: 100 and
    // 50 give (-1000, -500) to (1000, 500). addTrackingPoint refuses points outside them.
    if (IFramework *framework = GetFramework()) {
        int a = 0, b = 0;
        framework->getSizeInts(a, b);
        m_creationBounds = QRectF(QPointF(-10.0 * a, -10.0 * b), QPointF(10.0 * a, 10.0 * b));
    }
}

CBaseObject::~CBaseObject() = default;

// Gives null for a null pointer and for a root object of another class, so callers test the result
// instead of the type.
CBaseObject *CBaseObject::fromRoot(CVDRootObject *obj)
{
    return dynamic_cast<CBaseObject *>(obj);
}

// Climbs from an item to the nearest CBaseObject, starting with the item itself. Plain items have
// no graphics object and are passed over.
CVDRootObject *CBaseObject::rootOfItem(QGraphicsItem *item)
{
    for (QGraphicsItem *it = item; it; it = it->parentItem()) {
        if (auto *object = dynamic_cast<CBaseObject *>(it->toGraphicsObject()))
            return object;
    }
    return nullptr;
}

// Raises the counter to at least `id`, so that ids given out later do not repeat a loaded one.
// With the counter at 5, an id of 40 makes the next new id 41, and an id of 3 changes nothing. A
// failed exchange reloads `current`, and the loop then tests it again.
void CBaseObject::reserveObjId(int id)
{
    int current = objIdCounter.load();
    while (current < id && !objIdCounter.compare_exchange_weak(current, id)) {
    }
}

// Visits an object before its children. Null entries are skipped, and objects of another class are
// not visited themselves but their children still are.
void CBaseObject::forEachInTree(const QList<CVDRootObject *> &objs, const std::function<void(CBaseObject *)> &visit)
{
    for (CVDRootObject *obj : objs) {
        if (CBaseObject *base = fromRoot(obj))
            visit(base);
        if (obj)
            forEachInTree(obj->getChildObjects(0), visit);
    }
}

void CBaseObject::setParentObjectInternal(CVDRootObject *parent) { m_parentObject = parent; }

QRectF CBaseObject::boundingRect() const { return m_clientRect; }

// `rect` is in item coordinates, while the scene's update wants scene coordinates, hence the
// mapping.
void CBaseObject::updatePart(const QRectF &rect)
{
    if (QGraphicsScene *owner = scene())
        owner->update(sceneTransform().mapRect(rect));
    else
        update(rect);
}

// True when the page scene itself paints this object's picture on the painter's device; paint then
// leaves the content out.
bool CBaseObject::shownByPage(const QPainter *painter) const
{
    if (!painter || drawsItselfInView())
        return false;
    // Members read into a group know their page through the group at the top.
    const CBaseObject *top = this;
    // Climbs to the outermost CBaseObject, since only that one is asked for its tree page.
    while (const CBaseObject *up = fromRoot(top->parentObject()))
        top = up;
    if (!top->m_treePage)
        return false;
    const auto *pageScene = qobject_cast<const CVdPageScene *>(scene());
    return pageScene && pageScene->paintsPictureOn(painter->device());
}

void CBaseObject::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // An object hidden by its own flag or by a group around it draws nothing, not even what goes
    // over the picture.
    if (!painter || !groupShowContent())
        return;
    const bool byPage = shownByPage(painter);
    // Saved and restored around both ways of drawing, so that no pen, transform or mode set there
    // reaches the next item.
    painter->save();
    if (byPage)
        drawOverPicture(painter, widget);
    else
        drawContent(painter, option, widget);
    painter->restore();
}

// The base content is the fill alone, painted over the client rectangle with the object's blend
// mode. The mode is then set back for whatever is drawn next with the same painter.
void CBaseObject::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QBrush brush = m_fill.createBrushByProp(m_clientRect);
    if (brush.style() == Qt::NoBrush)
        return;
    painter->setCompositionMode(blendMode());
    painter->fillRect(m_clientRect, brush);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QPainter::CompositionMode CBaseObject::blendMode() const
{
    // Kernel modes draw plainly here; the page renderer mixes them.
    return Fx::compositionModeByName(m_otherParams.value(QStringLiteral("org_blendmode")).toString());
}

QGraphicsItem *CBaseObject::GetGraphicsItemPtr() { return this; }

int CBaseObject::GetType() const { return m_type; }
int CBaseObject::GetSubType() const { return m_subType; }
void CBaseObject::setSubType(int subType) { m_subType = subType; }
int CBaseObject::getCreateType() const { return m_createType; }
int CBaseObject::getCreateArg() const { return m_createArg; }

// The flag tells a stated origin from the constructor's default, where the create type simply
// repeats the object's own type. Both loaders set it too.
void CBaseObject::setCreateInfo(int createType, int createArg)
{
    m_createType = createType;
    m_createArg = createArg;
    m_createInfoSet = true;
}

bool CBaseObject::hasCreateInfo() const { return m_createInfoSet; }

// Gives the object and its whole subtree new GUIDs and ids, so none of the old identities remains
// below it.
void CBaseObject::renewIdentity()
{
    m_guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_objId = ++objIdCounter;
    for (CVDRootObject *child : getChildObjects(0))
        if (CBaseObject *obj = fromRoot(child))
            obj->renewIdentity();
}

int CBaseObject::getObjId() const { return m_objId; }
void CBaseObject::setObjId(int id) { m_objId = id; }
QString CBaseObject::getObjectGUID() const { return m_guid; }
bool CBaseObject::isGroup() const { return false; }
CVDRootObject *CBaseObject::parentObject() const { return m_parentObject; }
// The base has no children, so the `recurse` options and renewIdentity stop at the object itself
// unless a subclass returns some.
QList<CVDRootObject *> CBaseObject::getChildObjects(int) const { return {}; }
IVdPage *CBaseObject::GetPage() const { return m_page; }
void CBaseObject::setBelongPage(IVdPage *page) { m_page = page; }
IDocument *CBaseObject::getDocument() const { return m_page ? m_page->getDocument() : nullptr; }

// Prefers the stack of the object's page and falls back to the shared instance when there is no
// page or the page has no stack.
CUndoRedo *CBaseObject::undoStack() const
{
    if (auto *page = dynamic_cast<CVdPage *>(m_page))
        if (CUndoRedo *stack = page->undoStack())
            return stack;
    return CUndoRedo::GetInstance();
}

void CBaseObject::notifyState(ObjectState::Code code) { CNotifyDispatcher::objectStateChanged(this, code); }

bool CBaseObject::isVisible() const { return m_visible; }

void CBaseObject::setVisible(bool visible, bool withUndo)
{
    // An undoable call that changes nothing pushes no step and goes on to the direct path below,
    // which only repeats the current state.
    if (withUndo && visible != m_visible) {
        undoStack()->push(new CFlagCmd({this}, CFlagCmd::Visible, {m_visible}, visible));
        return;
    }
    m_visible = visible;
    QGraphicsItem::setVisible(visible);
    CRenderGeneration::bump(PageChange::of(this));
}

bool CBaseObject::isShowContent() const { return m_showContent; }

void CBaseObject::setShowContent(bool show, bool withUndo, bool recurse, bool notify)
{
    // `recurse` adds the objects from getChildObjects(0) to the object itself; the flag and its
    // undo record then cover the same list.
    QList<CBaseObject *> targets{this};
    if (recurse)
        for (CVDRootObject *child : getChildObjects(0))
            if (CBaseObject *obj = fromRoot(child))
                targets.append(obj);
    if (withUndo) {
        // Runs parallel to `targets`, one old value for each object, so that undo can restore
        // objects that differed before the change.
        QList<bool> before;
        for (CBaseObject *obj : qAsConst(targets))
            before.append(obj->m_showContent);
        undoStack()->push(new CFlagCmd(targets, CFlagCmd::ShowContent, before, show));
    } else {
        for (CBaseObject *obj : qAsConst(targets)) {
            obj->m_showContent = show;
            obj->update();
        }
        CRenderGeneration::bump(PageChange::of(this));
    }
    if (notify)
        notifyState(ObjectState::Style);
}

// Content shows when the object's own flag and those of the groups around it are all set. Being
// previewed overrides this for the object itself and cuts off whatever lies above it. If a hidden
// group holds a previewed object, that object shows, and its child shows when the child's own flag
// is set.
bool CBaseObject::groupShowContent() const
{
    if (m_previewing)
        return true;
    for (CVDRootObject *p = m_parentObject; p; p = p->parentObject()) {
        const CBaseObject *parent = fromRoot(p);
        // Flags above a previewed parent no longer count, but those passed on the way up to it
        // already have.
        if (parent && parent->m_previewing)
            break;
        if (!p->isShowContent())
            return false;
    }
    return m_showContent;
}

// Marks the object as previewed for as long as this guard lives. The earlier value is kept, so
// guards may nest: an inner one puts back true and the outer one false. A null or foreign object
// is ignored.
CBaseObject::ShownForPreview::ShownForPreview(CVDRootObject *obj)
    : m_obj(fromRoot(obj))
{
    if (m_obj) {
        m_was = m_obj->m_previewing;
        m_obj->m_previewing = true;
    }
}

CBaseObject::ShownForPreview::~ShownForPreview()
{
    if (m_obj)
        m_obj->m_previewing = m_was;
}

bool CBaseObject::isLocked() const { return m_locked; }

// Works like setShowContent but asks for no repaint and sends no notice; the drawing code here
// does not look at the lock.
void CBaseObject::setLocked(bool locked, bool withUndo, bool recurse)
{
    QList<CBaseObject *> targets{this};
    if (recurse)
        for (CVDRootObject *child : getChildObjects(0))
            if (CBaseObject *obj = fromRoot(child))
                targets.append(obj);
    if (withUndo) {
        QList<bool> before;
        for (CBaseObject *obj : qAsConst(targets))
            before.append(obj->m_locked);
        undoStack()->push(new CFlagCmd(targets, CFlagCmd::Locked, before, locked));
        return;
    }
    for (CBaseObject *obj : qAsConst(targets))
        obj->m_locked = locked;
}

void CBaseObject::setEditable(bool editable) { m_editable = editable; }
bool CBaseObject::isCreateFinished() const { return m_createFinished; }
void CBaseObject::onCreateFinished(bool) { m_createFinished = true; }
bool CBaseObject::canDo(int op) const { return op != CObjAction::OP_TEXT_EDIT && op != CObjAction::OP_POINT_EDIT; }
bool CBaseObject::isSupportProperty(int code) const { return m_codeList.contains(code); }
// Returned by reference, so codes added to the set by the caller count in isSupportProperty at
// once.
QSet<int> &CBaseObject::codeList() { return m_codeList; }
bool CBaseObject::isPreview() const { return false; }
bool CBaseObject::isActionResize() const { return m_resizing; }
int CBaseObject::currentAction() const { return 0; }
bool CBaseObject::isEmpty() const { return false; }

// Answers only for "typename"; other keys give an empty string. The built-in name is used without
// a localizer and also when the translation comes back empty.
QString CBaseObject::getLocalDisplayInfo(const QString &what, ILocalize *localize) const
{
    if (what != QLatin1String("typename"))
        return QString();
    const QString id = QStringLiteral("IDS_OBJTYPE_%1").arg(GetType());
    const QString def = typeName(GetType());
    if (!localize)
        return def;
    const QString text = localize->getLocalizedString(id, def);
    return text.isEmpty() ? def : text;
}

// The page forgets the object before the item leaves its scene. Deletion waits for the event loop,
// so code of this object that is still running on the stack can finish.
void CBaseObject::destroy()
{
    if (auto *page = dynamic_cast<CVdPage *>(m_page))
        page->forgetObject(this);
    if (scene())
        scene()->removeItem(this);
    deleteLater();
}

QVariant CBaseObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Qt sends this change before the move, while scene() is still the old scene, so that scene's
    // compositor hears of the departure. ItemSceneHasChanged comes after the move, when scene() is
    // the new one. A move between two page scenes runs both branches, in that order.
    if (change == ItemSceneChange) {
        if (auto *page = qobject_cast<CVdPageScene *>(scene()))
            page->compositor()->leaving(this);
    } else if (change == ItemSceneHasChanged) {
        if (auto *page = qobject_cast<CVdPageScene *>(scene()))
            page->compositor()->restyled(this);
    }
    return QGraphicsTextItem::itemChange(change, value);
}

QVariantMap CBaseObject::getOtherParams() const { return m_otherParams; }
QVariant CBaseObject::getOtherParams(const QString &key) const { return m_otherParams.value(key); }

// Merges the given keys into the parameters and leaves the others alone. The layer style, the view
// and the clipping around the object are then brought in line, and a style notice goes out last.
void CBaseObject::setOtherParams(const QVariantMap &params, bool)
{
    // Taken before the map changes, to be compared afterwards: clipping depends on the object's
    // state, and only a real change needs the objects around it refreshed.
    const bool wasClipped = CClipMask::isClipped(this);
    // An invalid value takes its key away: undo puts back a parameter's absence.
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.value().isValid())
            m_otherParams.insert(it.key(), it.value());
        else
            m_otherParams.remove(it.key());
    }
    CRenderGeneration::bump(PageChange::of(this));
    // Gets only the keys of this call, which are already merged into m_otherParams at this point.
    syncLayerStyle(params);
    CStyledLayer::refreshView(this);
    if (m_page && CClipMask::isClipped(this) != wasClipped)
        CClipMask::refreshAround(this);
    notifyState(ObjectState::Style);
}

// Goes through the map form, so a single key gets the same style sync, refresh and notice, and an
// invalid value removes it.
void CBaseObject::setOtherParams(const QString &key, const QVariant &value)
{
    setOtherParams(QVariantMap{{key, value}}, false);
}

// Keeps the two stored forms of the layer style equal: one JSON text and a set of flat keys. If
// the call brings a text, the text is the base and flat keys sent with it are edits to it. If it
// brings flat keys alone, they are applied to the text stored so far. Parameters that belong to
// neither form return at once.
void CBaseObject::syncLayerStyle(const QVariantMap &changed)
{
    // The whole style text is canonical; the one-key-per-setting form follows it.
    static const QString styleKey = QStringLiteral("layerStyleData");
    const bool hasText = changed.contains(styleKey);
    if (!hasText && !CLSLayerStyleAllParams::containsFlatKey(changed))
        return;
    CLSLayerStyleAllParams style;
    // The flat form names every effect, those the style lacks as switched off: only a
    // setting that differs from the style's own flat form changes it, so that a map sent
    // back whole (a blend mode chosen) adds no effect the layer lacks. A key taken away
    // (undo) sets nothing.
    const auto newer = [&changed](const CLSLayerStyleAllParams &was) {
        const QVariantMap flat = was.toFlatParams();
        QVariantMap differing;
        // Keeps a flat key only if it is valid and its value differs from the style's own. If the
        // style has an effect off and the map says off as well, the key is dropped; if the map
        // says on, it stays.
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            if (CLSLayerStyleAllParams::isFlatKey(it.key()) && it.value().isValid() && flat.value(it.key()) != it.value())
                differing.insert(it.key(), it.value());
        return differing;
    };
    if (hasText) {
        // Text that cannot be parsed stays stored as it was sent, and the flat keys are not
        // derived from it.
        if (!style.jsonToParams(changed.value(styleKey).toString()))
            return;
        // Settings sent with the text are newer than it: the dialog sends its edits over
        // the map it started from.
        const QVariantMap edits = newer(style);
        if (!edits.isEmpty()) {
            style.applyFlatParams(edits);
            m_otherParams.insert(styleKey, style.paramsToJson());
        }
        // Fills in the flat keys the caller did not send. Those it did send are already in
        // m_otherParams and have been applied to the style above.
        const QVariantMap flat = style.toFlatParams();
        for (auto it = flat.cbegin(); it != flat.cend(); ++it)
            if (!changed.contains(it.key()))
                m_otherParams.insert(it.key(), it.value());
        return;
    }
    // With no stored text the edits are applied to a default style.
    if (m_otherParams.contains(styleKey))
        style.jsonToParams(m_otherParams.value(styleKey).toString());
    const QVariantMap edits = newer(style);
    // Nothing differs, so the stored text stays as it is, and no text is created for an object
    // without one.
    if (edits.isEmpty())
        return;
    style.applyFlatParams(edits);
    m_otherParams.insert(styleKey, style.paramsToJson());
}

// Neither SaveBaseData nor SaveJsonBaseData writes these values, so they do not outlive the
// object.
void CBaseObject::setTempValue(const QString &key, const QVariant &value) { m_tempValues.insert(key, value); }
QVariant CBaseObject::getTempValue(const QString &key) const { return m_tempValues.value(key); }

// The base has no attributes. It still clears the map, so a caller does not take earlier contents
// for the answer.
bool CBaseObject::getAllAttributes(QVariantMap &attributes)
{
    attributes.clear();
    return false;
}

QVariantMap CBaseObject::getAllAttributes() { return {}; }

// On a key present in both maps the value of `from` wins.
bool CBaseObject::mergeAttributes(QVariantMap &into, const QVariantMap &from)
{
    for (auto it = from.begin(); it != from.end(); ++it)
        into.insert(it.key(), it.value());
    return true;
}
bool CBaseObject::setAllAttributes(const QVariantMap &, bool) { return false; }
bool CBaseObject::GetSettingJson(QString &) { return false; }
bool CBaseObject::SetSettingJson(const QString &, bool, bool) { return false; }
CObjectData &CBaseObject::getObjectData() { return m_objectData; }
int CBaseObject::getScaleType() const { return m_scaleType; }
// Values outside the range move to its nearer end: 0 becomes 1 and 9 becomes 4.
void CBaseObject::setScaleType(int type) { m_scaleType = qBound(1, type, 4); }
int CBaseObject::getScaleValue() const { return m_scaleValue; }
void CBaseObject::setScaleValue(int value) { m_scaleValue = qBound(1, value, 10); }
QByteArray &CBaseObject::getDataPtr() { return m_dataBuffer; }
QVariant CBaseObject::execCommand(const QString &, const QVariantList &) { return QVariant(); }

// Geometry

void CBaseObject::applyGeometry()
{
    // Must come before m_clientRect changes, because boundingRect returns that member and Qt's
    // scene index needs notice before the bounds change.
    prepareGeometryChange();
    CRenderGeneration::bump(PageChange::of(this));
    // Kinds whose points decide the client rectangle's corner keep it; the size follows.
    m_clientRect = QRectF(m_clientRect.topLeft(), m_size);
    QGraphicsItem::setPos(m_pos);
    // Mirror, flip and rotation all turn about the centre of the size. Qt applies the last call to
    // a point first: move the centre to the origin, scale, rotate, move back. For a mirrored
    // object 100 wide, x = 0 goes to -50, then 50, then 100.
    const QPointF c(m_size.width() / 2.0, m_size.height() / 2.0);
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(m_rotate);
    t.scale(m_mirror ? -1.0 : 1.0, m_flip ? -1.0 : 1.0);
    t.translate(-c.x(), -c.y());
    setTransform(t);
}

// Both states start as copies of the current one, so the step differs only in size and position.
// The old values are passed in because the object may already have its new geometry, as after a
// resize by dragging.
void CBaseObject::pushGeometry(const QSizeF &oldSize, const QPointF &oldPos, const QSizeF &newSize,
                               const QPointF &newPos)
{
    CGeometryCmd::State before = CGeometryCmd::stateOf(this);
    before.size = oldSize;
    before.pos = oldPos;
    CGeometryCmd::State after = CGeometryCmd::stateOf(this);
    after.size = newSize;
    after.pos = newPos;
    undoStack()->push(new CGeometryCmd(this, before, after));
}

QPointF CBaseObject::getPos() const { return m_pos; }

void CBaseObject::setPos(QPointF pos, bool withUndo)
{
    if (withUndo) {
        pushGeometry(m_size, m_pos, m_size, pos);
        return;
    }
    m_pos = pos;
    applyGeometry();
}

// A size of 100 x 40 centred on (200, 100) puts the position at (150, 80). The change is direct,
// without an undo step.
void CBaseObject::setCenterPos(QPointF centre, QSizeF size)
{
    m_size = size;
    m_pos = centre - QPointF(size.width() / 2.0, size.height() / 2.0);
    applyGeometry();
}

QSizeF CBaseObject::getSize() const { return m_size; }

// The position stays, so the object grows or shrinks from its unrotated top left corner.
void CBaseObject::setSize(QSizeF size, bool withUndo, bool)
{
    if (withUndo) {
        pushGeometry(m_size, m_pos, size, m_pos);
        return;
    }
    m_size = size;
    applyGeometry();
}

QSize CBaseObject::getImageSize() const { return m_size.toSize(); }
double CBaseObject::getRotate() const { return m_rotate; }

// Turns by degrees from the current angle; the angle stays within (-360, 360).
void CBaseObject::rotateObj(double degrees, bool withUndo)
{
    // fmod keeps the sign of the sum: 350 + 20 gives 10, and -350 - 20 gives -10.
    const double angle = std::fmod(m_rotate + degrees, 360.0);
    if (withUndo) {
        CGeometryCmd::State after = CGeometryCmd::stateOf(this);
        after.rotate = angle;
        undoStack()->push(new CGeometryCmd(this, CGeometryCmd::stateOf(this), after, QStringLiteral("IDS_IMAGE_ROTATE")));
        return;
    }
    setRotateByCenter(angle);
}

void CBaseObject::setRotate(int degrees, QPointF centre, bool withUndo)
{
    // A centre of (0, 0) counts as none given and leaves the position alone.
    if (!centre.isNull())
        m_pos = centre - QPointF(m_size.width() / 2.0, m_size.height() / 2.0);
    // rotateObj adds to the current angle, so it gets the difference: from 30 to 90 degrees it is
    // passed 60.
    rotateObj(degrees - m_rotate, withUndo);
}

// Takes the angle as it is, without undo and without bringing it into one turn; rotateObj does
// that before calling.
void CBaseObject::setRotateByCenter(double degrees)
{
    m_rotate = degrees;
    applyGeometry();
}

// The upright box, in scene coordinates, around the object after rotation and mirroring. It is
// built from the size at the item's origin, not from the client rectangle.
QRectF CBaseObject::getRotateObjPos() const
{
    return sceneTransform().mapRect(QRectF(QPointF(0, 0), m_size));
}

QRectF CBaseObject::getClientRect() const { return m_clientRect; }

// Changes only the local rectangle. A later applyGeometry keeps its corner but sets its size back
// to m_size, which is why the loaders call this second.
void CBaseObject::setClientRect(QRectF rect)
{
    prepareGeometryChange();
    m_clientRect = rect;
}

// Takes the size from the rectangle as well, so the next applyGeometry leaves that rectangle
// unchanged and bases the transform on the new size.
void CBaseObject::setClientRectAndSize(const QRectF &rect)
{
    setClientRect(rect);
    m_size = rect.size();
}

QPainterPath CBaseObject::getClientPath() const
{
    QPainterPath path;
    path.addRect(m_clientRect);
    return path;
}

QPainterPath CBaseObject::shapeClient() const { return sceneTransform().map(getClientPath()); }

// Without a framework the zoom counts as 1.
double CBaseObject::getCurZoomRate() const
{
    IFramework *framework = GetFramework();
    return framework ? framework->getViewZoom() : 1.0;
}

bool CBaseObject::isMirror() const { return m_mirror; }

void CBaseObject::setMirror(bool mirror, bool withUndo)
{
    if (withUndo) {
        CGeometryCmd::State after = CGeometryCmd::stateOf(this);
        after.mirror = mirror;
        undoStack()->push(new CGeometryCmd(this, CGeometryCmd::stateOf(this), after, QStringLiteral("IDS_IMAGE_MIRROR")));
        return;
    }
    m_mirror = mirror;
    applyGeometry();
}

bool CBaseObject::isFlip() const { return m_flip; }

void CBaseObject::setFlip(bool flip, bool withUndo)
{
    if (withUndo) {
        CGeometryCmd::State after = CGeometryCmd::stateOf(this);
        after.flip = flip;
        undoStack()->push(new CGeometryCmd(this, CGeometryCmd::stateOf(this), after, QStringLiteral("IDS_IMAGE_FLIP")));
        return;
    }
    m_flip = flip;
    applyGeometry();
}

double CBaseObject::getZorder() const { return m_z; }

// Applied at once; the two unnamed arguments have no effect here.
void CBaseObject::setZorder(double z, int, bool)
{
    m_z = z;
    setZValue(z);
    CRenderGeneration::bump(PageChange::of(this));
}

// Remembers the geometry at the start of a drag. Size and position may then be set directly many
// times, and resizeObjDone turns the whole drag into one undo step.
void CBaseObject::resizeObjBegin(void *)
{
    m_resizing = true;
    m_resizeStartSize = m_size;
    m_resizeStartPos = m_pos;
}

void CBaseObject::resizeObjDone(void *)
{
    // An end without a beginning is ignored, since there would be no start geometry to go back to.
    if (!m_resizing)
        return;
    // Cleared before the step is pushed, so isActionResize already answers false while the command
    // is at work.
    m_resizing = false;
    if (m_resizeStartSize != m_size || m_resizeStartPos != m_pos) {
        const QSizeF newSize = m_size;
        const QPointF newPos = m_pos;
        pushGeometry(m_resizeStartSize, m_resizeStartPos, newSize, newPos);
    }
}

void CBaseObject::updateAfterObjRectChanged(QGraphicsItem *, bool) { update(); }
// An empty rectangle asks for a repaint of the whole item.
void CBaseObject::updateEx(QRectF rect) { rect.isEmpty() ? update() : update(rect); }
void CBaseObject::recalHandlePosData() {}
void CBaseObject::updataHandlePosition() {}
bool CBaseObject::motionCanBePath() const { return false; }
QPainterPath CBaseObject::motionPath() const { return m_motionPath; }
void CBaseObject::setMotionPath(const QPainterPath &path) { m_motionPath = path; }
QStringList CBaseObject::motionFollowers() const { return m_motionFollowers; }
void CBaseObject::setMotionFollowers(const QStringList &keys) { m_motionFollowers = keys; }

// Pen, fill, opacity

QPen CBaseObject::getMyPen() const { return m_pen; }

void CBaseObject::setMyPen(const QPen &pen, bool)
{
    m_pen = pen;
    update();
}

// Changes one property on a copy and hands the whole pen to setMyPen, which stores it and
// repaints.
void CBaseObject::setMyPenColor(const QColor &color, bool withUndo)
{
    QPen pen = m_pen;
    pen.setColor(color);
    setMyPen(pen, withUndo);
}

void CBaseObject::setMyPenWidth(int width, bool withUndo)
{
    QPen pen = m_pen;
    pen.setWidth(width);
    setMyPen(pen, withUndo);
}

CPageBgProp &CBaseObject::getFillProp() { return m_fill; }

// Sets the fill in one of four ways, chosen by `action`. "preview" shows a fill and remembers the
// one before it, "cancel" puts that back, "confirm" makes an undo step, and any other word sets
// the fill directly without undo.
void CBaseObject::setFillPropEx(CPageBgProp *prop, const QString &action)
{
    if (action == QLatin1String("cancel")) {
        // A cancel without a running preview does nothing. It is handled before the check of
        // `prop`, because it needs no new fill.
        if (m_fillBeforePreview) {
            m_fill.CopyData(m_fillBeforePreview.get());
            m_fillBeforePreview.reset();
            update();
        }
        return;
    }
    if (!prop)
        return;
    if (action == QLatin1String("preview")) {
        // Only the first preview saves the fill, so after several previews cancel still returns to
        // the one from before them all.
        if (!m_fillBeforePreview)
            m_fillBeforePreview = std::make_unique<CPageBgProp>(m_fill);
        m_fill.CopyData(prop);
        update();
        return;
    }
    if (action == QLatin1String("confirm")) {
        // The step goes from the fill before any preview to the confirmed one.
        const CPageBgProp before = m_fillBeforePreview ? *m_fillBeforePreview : m_fill;
        // Ends the preview, so that the next one remembers the confirmed fill and not this old
        // one.
        m_fillBeforePreview.reset();
        CPageBgProp after(m_page);
        after.CopyData(prop);
        undoStack()->push(new CFillCmd(this, before, after));
        return;
    }
    m_fill.CopyData(prop);
    update();
}

QBrush CBaseObject::getBackgroundBrush() const { return m_backgroundBrush; }
void CBaseObject::setBackgroundBrush(const QBrush &brush) { m_backgroundBrush = brush; }

void CBaseObject::getBorderMargin(int &horizontal, int &vertical) const
{
    horizontal = m_borderH;
    vertical = m_borderV;
}

void CBaseObject::setBorderMargin(int horizontal, int vertical)
{
    m_borderH = horizontal;
    m_borderV = vertical;
}

void CBaseObject::setOpacity(int percent)
{
    // Percent here, a fraction for Qt: 45 becomes 0.45. Values outside 0 to 100 are clamped before
    // both are set.
    m_opacity = qBound(0, percent, 100);
    QGraphicsItem::setOpacity(m_opacity / 100.0);
    CRenderGeneration::bump(PageChange::of(this));
}

// The opacity is applied on each call, but the style notice goes out only on commit, so a slider
// can be dragged without a notice at every step.
void CBaseObject::setOpacityEx(int percent, bool commit)
{
    setOpacity(percent);
    if (commit)
        notifyState(ObjectState::Style);
}

int CBaseObject::getOpacityEx() const { return m_opacity; }

// Selection and handles

void CBaseObject::doSelected(bool select, bool notify)
{
    // An object on a page leaves its selection to the page; without one it keeps the flag itself.
    if (auto *page = dynamic_cast<CVdPage *>(m_page))
        page->setObjectSelected(this, select, notify);
    else
        m_selected = select;
}

void CBaseObject::setShowHandles(QGraphicsItem *, bool show, bool)
{
    // Repeated calls with the same state end here and spare the repaint of the whole scene.
    if (m_handlesShown == show)
        return;
    m_handlesShown = show;
    if (scene())
        scene()->update();
}

void CBaseObject::setHandlesDisable(int handle, bool disable)
{
    if (disable)
        m_disabledHandles.insert(handle);
    else
        m_disabledHandles.remove(handle);
}

// The base knows a single handle, number 1, which covers the whole client rectangle. The answer is
// 0 outside it or when that handle is disabled.
int CBaseObject::HitTestHandle(QPointF itemPt)
{
    return m_clientRect.contains(itemPt) && !m_disabledHandles.contains(1) ? 1 : 0;
}

QString CBaseObject::getCurrentCursor(QPointF, Qt::KeyboardModifiers) { return QString(); }
bool CBaseObject::hasSelectionRegion() const { return false; }
bool CBaseObject::getObjectSelectionBouding(QImage &, QRect &) { return false; }

// Pictures are drawn by the renderer; the base has none yet.
bool CBaseObject::getPreviewImage(QImageEx &out, int w, int h, bool keepAspect, int flags)
{
    out = QImageEx(getPreviewImage(QSize(w, h), keepAspect, flags));
    return !out.isNull();
}
QImage CBaseObject::getPreviewImage(QSize size, bool keepAspect, int flags)
{
    return CDocRenderer::objectPreview(this, size, keepAspect, flags);
}
QImage CBaseObject::getImageBySpecialProperty(int, int, bool, int, const QByteArray &) { return QImage(); }
bool CBaseObject::loadFromImage(const QImage *) { return false; }
bool CBaseObject::loadFromFile(const QString &) { return false; }
bool CBaseObject::getImageCache(QImage &, QRectF, double, bool, bool, double) { return false; }
// Looks at the pointer instead of calling styledLayer(), which would create a layer just to clear
// it.
void CBaseObject::clearLayerEffectCache(int)
{
    if (m_styledLayer)
        m_styledLayer->clear();
}

// Created at the first request and owned by the object; later calls return the same one.
CStyledLayer &CBaseObject::styledLayer()
{
    if (!m_styledLayer)
        m_styledLayer = std::make_unique<CStyledLayer>();
    return *m_styledLayer;
}
void CBaseObject::beginPaint() {}
void CBaseObject::endPaint() { update(); }

// Returns a pointer to a member that each call fills anew from the mask fields, or null when there
// is no mask. The object owns the item and the mask object in it, so neither may be deleted by the
// caller or used after the object is gone.
CMaskItem *CBaseObject::getMaskItem(int)
{
    if (m_maskImage.isNull())
        return nullptr;
    if (!m_maskObject)
        m_maskObject = std::make_unique<CMaskObject>();
    // The mask object tells its place in page pixels; a linked mask lies in ours.
    m_maskObject->setMask(m_maskImage, m_maskLinked ? sceneTransform().mapRect(m_maskRect) : m_maskRect,
                          m_maskRotate);
    m_maskItem.object = m_maskObject.get();
    m_maskItem.enabled = m_maskEnabled;
    m_maskItem.inverted = m_maskInverted;
    m_maskItem.param1 = m_maskParam1;
    m_maskItem.param2 = m_maskParam2;
    return &m_maskItem;
}

namespace {

// Masks come from documents, PSD files and QML: within the picture limits, 8-bit grey.
QImage acceptedMask(const QImage &mask)
{
    // A null image means the mask was refused. addMaskImage then returns false, while the loaders
    // store it and the object loads without a mask.
    if (mask.isNull() || !ImageLimits::allowed(mask.size(), 1))
        return QImage();
    return mask.format() == QImage::Format_Grayscale8 ? mask : mask.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

void CBaseObject::maskChanged()
{
    CRenderGeneration::bump(PageChange::of(this));
    update();
}

// A refused image returns before anything is assigned, so the mask already there stays in place.
bool CBaseObject::addMaskImage(const QImage &grey8, bool enabled, bool inverted, QRectF rect, double rotate,
                               bool linked, bool)
{
    const QImage mask = acceptedMask(grey8);
    if (mask.isNull())
        return false;
    m_maskImage = mask;
    m_maskEnabled = enabled;
    m_maskInverted = inverted;
    m_maskRect = rect;
    m_maskRotate = rotate;
    m_maskLinked = linked;
    // A new mask starts without the density and feather of the one it replaces.
    m_maskParam1 = 0;
    m_maskParam2 = 0;
    maskChanged();
    return true;
}

CBaseObject::MaskState CBaseObject::maskState() const
{
    // The braces fill MaskState by position, so this order must stay that of its fields.
    return {m_maskImage, m_maskRect, m_maskRotate, m_maskEnabled, m_maskInverted, m_maskLinked, m_maskParam1, m_maskParam2};
}

void CBaseObject::setMaskParameters(int param1, int param2)
{
    // Equal values return without a bump, so an unchanged setting does not make the page draw
    // again.
    if (m_maskParam1 == param1 && m_maskParam2 == param2)
        return;
    m_maskParam1 = param1;
    m_maskParam2 = param2;
    maskChanged();
}

// Puts back a whole snapshot as maskState gives it. A null image in it takes the mask away.
void CBaseObject::setMaskState(const MaskState &state)
{
    m_maskImage = state.image;
    m_maskRect = state.rect;
    m_maskRotate = state.rotate;
    m_maskEnabled = state.enabled;
    m_maskInverted = state.inverted;
    m_maskLinked = state.linked;
    m_maskParam1 = state.param1;
    m_maskParam2 = state.param2;
    maskChanged();
}

// Persistence

bool CBaseObject::save(QDataStream &stream)
{
    SaveBaseData(stream);
    // The stream keeps its first error, so one look at the end covers all the writes.
    return stream.status() == QDataStream::Ok;
}

bool CBaseObject::load(QDataStream &stream) { return LoadBaseData(stream); }

bool CBaseObject::saveJson(QJsonObject &json)
{
    SaveJsonBaseData(json, this);
    return true;
}

bool CBaseObject::loadJson(QJsonObject &json) { return LoadJsonBaseData(json, this); }

// The order of the writes is the format, and LoadBaseData reads in the same order. A field added,
// removed or moved must change in both places, along with kBaseVersion, because the loader accepts
// only the version it was built with.
void CBaseObject::SaveBaseData(QDataStream &stream)
{
    stream << kBaseMagic << kBaseVersion << qint32(GetType()) << qint32(m_subType) << qint32(m_createType)
           << qint32(m_createArg) << qint32(m_objId) << m_guid << m_pos << m_size << m_clientRect << m_rotate
           << m_mirror << m_flip << m_z << m_visible << m_showContent << m_locked << qint32(m_opacity) << m_pen
           << m_fill.toBytes() << m_otherParams << m_paramMap;
    // The flag tells the loader whether the eight mask fields follow; without a mask none of them
    // is written.
    const bool hasMask = !m_maskImage.isNull();
    stream << hasMask;
    if (hasMask)
        stream << encodePng(m_maskImage) << m_maskRect << m_maskRotate << m_maskEnabled << m_maskInverted
               << m_maskLinked << m_maskParam1 << m_maskParam2;
    stream << qint32(m_scaleType) << qint32(m_scaleValue) << m_motionPath << m_motionFollowers << m_privateState
           << m_loaded;
}

// Reads a record by SaveBaseData in three stages: all fields into locals, then the checks, then
// the assignments. A false return comes before the first member changes.
bool CBaseObject::LoadBaseData(QDataStream &stream)
{
    quint32 magic = 0;
    quint16 version = 0;
    stream >> magic >> version;
    if (stream.status() != QDataStream::Ok || magic != kBaseMagic || version != kBaseVersion) {
        // Marked as corrupt, so that reads by the caller after this record fail as well.
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    qint32 type = 0, subType = 0, createType = 0, createArg = 0, objId = 0, opacity = 0;
    QString guid;
    QPointF pos;
    QSizeF size;
    QRectF clientRect;
    double rotate = 0.0, z = 0.0;
    bool mirror = false, flip = false, visible = true, showContent = true, locked = false, hasMask = false;
    QPen pen;
    QByteArray fillBytes;
    QVariantMap otherParams, paramMap;
    stream >> type >> subType >> createType >> createArg >> objId >> guid >> pos >> size >> clientRect >> rotate
        >> mirror >> flip >> z >> visible >> showContent >> locked >> opacity;
    // The bounded readers refuse a stream that has already failed, so an error in any of the plain
    // reads above ends the load here.
    if (!BoundedRead::readPen(stream, pen))
        return false;
    stream >> fillBytes;
    if (!BoundedRead::readVariantMap(stream, otherParams) || !BoundedRead::readVariantMap(stream, paramMap))
        return false;
    stream >> hasMask;
    QByteArray maskPng;
    // Without a mask these defaults stay, and the zero rectangle and angle pass the range checks
    // below.
    QRectF maskRect;
    double maskRotate = 0.0;
    bool maskEnabled = false, maskInverted = false, maskLinked = false;
    qint32 maskParam1 = 0, maskParam2 = 0;
    if (hasMask)
        stream >> maskPng >> maskRect >> maskRotate >> maskEnabled >> maskInverted >> maskLinked >> maskParam1
            >> maskParam2;
    qint32 scaleType = 1, scaleValue = 1, privateState = 5;
    QPainterPath motion;
    QStringList followers;
    bool loaded = false;
    stream >> scaleType >> scaleValue;
    if (!BoundedRead::readPainterPath(stream, motion) || !BoundedRead::readStringList(stream, followers))
        return false;
    stream >> privateState >> loaded;
    CPageBgProp fill;
    // The last check before anything is assigned. A record of another object type is refused, and
    // the fill is parsed here so that its failure too leaves the object alone.
    if (stream.status() != QDataStream::Ok || type != GetType() || !fill.fromBytes(fillBytes)
        || !geometryInRange(pos, size, clientRect, rotate, z) || !BoundedRead::inRange(maskRect)
        || !BoundedRead::inRange(maskRotate))
        return false;

    m_subType = subType;
    m_createType = createType;
    m_createArg = createArg;
    m_createInfoSet = true;
    m_objId = objId;
    // Raises the shared counter, so that objects made later do not get the id just loaded.
    reserveObjId(objId);
    m_guid = guid;
    m_pos = pos;
    m_size = size;
    m_rotate = rotate;
    m_mirror = mirror;
    m_flip = flip;
    // Size, position, angle, mirror and flip must be set before this call. The client rectangle
    // comes after it, because applyGeometry would replace its stored size with m_size.
    applyGeometry();
    setClientRect(clientRect);
    setZorder(z, 0, false);
    // Loading is no user action, so the setters here are called without undo.
    setVisible(visible, false);
    m_showContent = showContent;
    m_locked = locked;
    setOpacity(opacity);
    m_pen = pen;
    m_fill.CopyData(&fill);
    // Assigned directly and not through setOtherParams, so the saved map replaces the old one
    // whole, with no style sync or notice. The refresh that the setter would do follows by itself.
    m_otherParams = otherParams;
    CStyledLayer::refreshView(this);
    m_paramMap = paramMap;
    // Without a mask in the record the bytes are empty and the result is a null image, which also
    // clears a mask the object had before. Mask bytes that do not decode do not fail the load.
    m_maskImage = acceptedMask(decodeImageBounded(maskPng));
    m_maskRect = maskRect;
    m_maskRotate = maskRotate;
    m_maskEnabled = maskEnabled;
    m_maskInverted = maskInverted;
    m_maskLinked = maskLinked;
    m_maskParam1 = maskParam1;
    m_maskParam2 = maskParam2;
    m_scaleType = scaleType;
    m_scaleValue = scaleValue;
    m_motionPath = motion;
    m_motionFollowers = followers;
    m_privateState = privateState;
    m_loaded = loaded;
    update();
    return true;
}

// Writes the same state as SaveBaseData under named keys, so here the order does not matter.
// LoadJsonBaseData looks the values up by these exact names.
void CBaseObject::SaveJsonBaseData(QJsonObject &json, QGraphicsItem *)
{
    json.insert(QStringLiteral("type"), GetType());
    json.insert(QStringLiteral("subtype"), m_subType);
    json.insert(QStringLiteral("createType"), m_createType);
    json.insert(QStringLiteral("createArg"), m_createArg);
    json.insert(QStringLiteral("objId"), m_objId);
    json.insert(QStringLiteral("guid"), m_guid);
    json.insert(QStringLiteral("pos"), QJsonArray{m_pos.x(), m_pos.y()});
    json.insert(QStringLiteral("size"), QJsonArray{m_size.width(), m_size.height()});
    json.insert(QStringLiteral("clientRect"), rectToJson(m_clientRect));
    json.insert(QStringLiteral("rotate"), m_rotate);
    json.insert(QStringLiteral("mirror"), m_mirror);
    json.insert(QStringLiteral("flip"), m_flip);
    json.insert(QStringLiteral("z"), m_z);
    json.insert(QStringLiteral("visible"), m_visible);
    json.insert(QStringLiteral("showContent"), m_showContent);
    json.insert(QStringLiteral("locked"), m_locked);
    json.insert(QStringLiteral("opacity"), m_opacity);
    // The colour is written with its alpha, as #AARRGGBB, so a translucent pen stays translucent.
    json.insert(QStringLiteral("pen"), QJsonObject{{QStringLiteral("color"), m_pen.color().name(QColor::HexArgb)},
                                                   {QStringLiteral("width"), m_pen.widthF()},
                                                   {QStringLiteral("style"), int(m_pen.style())}});
    json.insert(QStringLiteral("fill"), m_fill.toJson(getDocument()));
    json.insert(QStringLiteral("otherParams"), mapToJson(m_otherParams));
    json.insert(QStringLiteral("paramMap"), mapToJson(m_paramMap));
    // No mask is written as an explicit null; the loader takes a mask only from a JSON object.
    if (m_maskImage.isNull()) {
        json.insert(QStringLiteral("mask"), QJsonValue::Null);
    } else {
        json.insert(QStringLiteral("mask"),
                    QJsonObject{{QStringLiteral("png"), QString::fromLatin1(encodePng(m_maskImage).toBase64())},
                                {QStringLiteral("rect"), rectToJson(m_maskRect)},
                                {QStringLiteral("rotate"), m_maskRotate},
                                {QStringLiteral("enabled"), m_maskEnabled},
                                {QStringLiteral("inverted"), m_maskInverted},
                                {QStringLiteral("linked"), m_maskLinked},
                                {QStringLiteral("param1"), m_maskParam1},
                                {QStringLiteral("param2"), m_maskParam2}});
    }
    json.insert(QStringLiteral("scaleType"), m_scaleType);
    json.insert(QStringLiteral("scaleValue"), m_scaleValue);
    // The path goes in as base64 of its stream form, because JSON has no type for raw bytes.
    json.insert(QStringLiteral("motion"),
                QJsonObject{{QStringLiteral("path"), QString::fromLatin1(pathToBytes(m_motionPath).toBase64())},
                            {QStringLiteral("followers"), QJsonArray::fromStringList(m_motionFollowers)}});
    json.insert(QStringLiteral("privateState"), m_privateState);
    json.insert(QStringLiteral("loaded"), m_loaded);
}

// Checks everything that can fail before it assigns the first member, as LoadBaseData does. Of the
// remaining keys, many have a default and may be absent.
bool CBaseObject::LoadJsonBaseData(const QJsonObject &json, QGraphicsItem *)
{
    // The presence test matters because a missing value would read as 0, which would pass for an
    // object whose type is 0.
    if (!json.contains(QStringLiteral("type")) || json.value(QStringLiteral("type")).toInt() != GetType())
        return false;
    QVariantMap otherParams, paramMap;
    CPageBgProp fill;
    if (!mapFromJson(json.value(QStringLiteral("otherParams")), otherParams)
        || !mapFromJson(json.value(QStringLiteral("paramMap")), paramMap)
        || !fill.fromJson(json.value(QStringLiteral("fill")).toObject(), getDocument()))
        return false;
    const QJsonArray pos = json.value(QStringLiteral("pos")).toArray();
    const QJsonArray size = json.value(QStringLiteral("size")).toArray();
    const QPointF position(pos.at(0).toDouble(), pos.at(1).toDouble());
    const QSizeF extent(size.at(0).toDouble(), size.at(1).toDouble());
    const QRectF clientRect = rectFromJson(json.value(QStringLiteral("clientRect")));
    const double rotate = json.value(QStringLiteral("rotate")).toDouble();
    const double z = json.value(QStringLiteral("z")).toDouble();
    const QJsonValue mask = json.value(QStringLiteral("mask"));
    // A null or missing mask gives an empty object here, whose rectangle and angle read as zeros
    // and pass the range checks.
    const QJsonObject maskJson = mask.toObject();
    const QJsonObject motion = json.value(QStringLiteral("motion")).toObject();
    const QByteArray pathBytes = QByteArray::fromBase64(motion.value(QStringLiteral("path")).toString().toLatin1());
    QPainterPath path;
    // An empty path string means no motion path; any other must parse as exactly one path, or the
    // object is refused.
    if (!geometryInRange(position, extent, clientRect, rotate, z)
        || !BoundedRead::inRange(rectFromJson(maskJson.value(QStringLiteral("rect"))))
        || !BoundedRead::inRange(maskJson.value(QStringLiteral("rotate")).toDouble())
        || (!pathBytes.isEmpty() && !BoundedRead::pathFromBytes(pathBytes, path)))
        return false;

    m_subType = json.value(QStringLiteral("subtype")).toInt();
    m_createType = json.value(QStringLiteral("createType")).toInt(GetType());
    m_createArg = json.value(QStringLiteral("createArg")).toInt();
    m_createInfoSet = true;
    // Without a stored id or GUID the object keeps the one it already has.
    m_objId = json.value(QStringLiteral("objId")).toInt(m_objId);
    reserveObjId(m_objId);
    m_guid = json.value(QStringLiteral("guid")).toString(m_guid);
    m_pos = position;
    m_size = extent;
    m_rotate = rotate;
    m_mirror = json.value(QStringLiteral("mirror")).toBool();
    m_flip = json.value(QStringLiteral("flip")).toBool();
    // The same order as in LoadBaseData: members first, then applyGeometry, and the client
    // rectangle last so that its stored size survives.
    applyGeometry();
    setClientRect(clientRect);
    setZorder(z, 0, false);
    setVisible(json.value(QStringLiteral("visible")).toBool(true), false);
    m_showContent = json.value(QStringLiteral("showContent")).toBool(true);
    m_locked = json.value(QStringLiteral("locked")).toBool();
    setOpacity(json.value(QStringLiteral("opacity")).toInt(100));
    const QJsonObject pen = json.value(QStringLiteral("pen")).toObject();
    m_pen = QPen(QColor(pen.value(QStringLiteral("color")).toString()));
    m_pen.setWidthF(pen.value(QStringLiteral("width")).toDouble(1.0));
    m_pen.setStyle(penStyleOf(pen.value(QStringLiteral("style")).toInt(int(Qt::SolidLine))));
    m_fill.CopyData(&fill);
    m_otherParams = otherParams;
    CStyledLayer::refreshView(this);
    m_paramMap = paramMap;
    if (mask.isObject()) {
        const QJsonObject &m = maskJson;
        m_maskImage = acceptedMask(
            decodeImageBounded(QByteArray::fromBase64(m.value(QStringLiteral("png")).toString().toLatin1())));
        m_maskRect = rectFromJson(m.value(QStringLiteral("rect")));
        m_maskRotate = m.value(QStringLiteral("rotate")).toDouble();
        m_maskEnabled = m.value(QStringLiteral("enabled")).toBool();
        m_maskInverted = m.value(QStringLiteral("inverted")).toBool();
        m_maskLinked = m.value(QStringLiteral("linked")).toBool();
        m_maskParam1 = m.value(QStringLiteral("param1")).toInt();
        m_maskParam2 = m.value(QStringLiteral("param2")).toInt();
    } else {
        // A null image alone means "no mask" to getMaskItem and both savers, so the other mask
        // fields can keep their values.
        m_maskImage = QImage();
    }
    m_scaleType = json.value(QStringLiteral("scaleType")).toInt(1);
    m_scaleValue = json.value(QStringLiteral("scaleValue")).toInt(1);
    m_motionPath = path;
    // The followers are appended one by one below, so those from before the load must go first.
    m_motionFollowers.clear();
    for (const QJsonValue &v : motion.value(QStringLiteral("followers")).toArray())
        m_motionFollowers.append(v.toString());
    m_privateState = json.value(QStringLiteral("privateState")).toInt(5);
    m_loaded = json.value(QStringLiteral("loaded")).toBool();
    update();
    return true;
}

// Returns whether the point was taken. Only a repeat of the last point is dropped, so a stroke may
// cross or return to earlier points. Empty creation bounds set no limit.
bool CBaseObject::addTrackingPoint(int x, int y)
{
    const QPoint pt(x, y);
    if (!m_trackingPoints.isEmpty() && m_trackingPoints.last() == pt)
        return false;
    if (!m_creationBounds.isEmpty() && !m_creationBounds.contains(QPointF(pt)))
        return false;
    m_trackingPoints.append(pt);
    return true;
}

void CBaseObject::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isBeingDrawn()) {
        QGraphicsTextItem::mousePressEvent(event);
        return;
    }
    // Accepting the press makes this item the mouse grabber, so that the moves and the release of
    // the drag come here.
    event->accept();
    addTrackingPoint(qRound(event->scenePos().x()), qRound(event->scenePos().y()));
}

void CBaseObject::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isBeingDrawn()) {
        QGraphicsTextItem::mouseMoveEvent(event);
        return;
    }
    addTrackingPoint(qRound(event->scenePos().x()), qRound(event->scenePos().y()));
}

// Ends a creation drag: the object gets the box around the drag and all points tracked, at least 1
// x 1 in size, and is then marked as finished.
void CBaseObject::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isBeingDrawn()) {
        QGraphicsTextItem::mouseReleaseEvent(event);
        return;
    }
    const QPointF at = event->scenePos();
    addTrackingPoint(qRound(at.x()), qRound(at.y()));
    // Normalized, so that a drag up or to the left also gives a positive width and height.
    const QRectF drag = QRectF(event->buttonDownScenePos(Qt::LeftButton), at).normalized();
    // A click makes nothing: the object stays unfinished and whoever started the drag drops it.
    if (drag.width() < 1.0 && drag.height() < 1.0 && m_trackingPoints.size() < 2)
        return;
    // Point by point: a united() with an empty rectangle would skip it.
    double left = drag.left(), top = drag.top(), right = drag.right(), bottom = drag.bottom();
    // Grows the box where the stroke left it. A drag from (10, 10) to (50, 50) that passed through
    // (5, 60) gives (5, 10) to (50, 60), so the size is 45 x 50.
    for (const QPoint &p : qAsConst(m_trackingPoints)) {
        left = qMin(left, double(p.x()));
        top = qMin(top, double(p.y()));
        right = qMax(right, double(p.x()));
        bottom = qMax(bottom, double(p.y()));
    }
    const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    setPos(bounds.topLeft(), false);
    // A straight stroke has no height or width of its own: 80 x 0 becomes 80 x 1.
    setSize(bounds.size().expandedTo(QSizeF(1, 1)), false, true);
    onCreateFinished(true);
}

QVector<QPoint> &CBaseObject::trackingPoints() { return m_trackingPoints; }
void CBaseObject::clearTrackingPoints() { m_trackingPoints.clear(); }
QRectF CBaseObject::creationBounds() const { return m_creationBounds; }
void CBaseObject::setCreationBounds(QRectF bounds) { m_creationBounds = bounds; }
void CBaseObject::regenRegionShape(QGraphicsItem *) {}
QPainterPath CBaseObject::shape_base() const { return getClientPath(); }

// Logs only when the document has "record_playback" set, and then only the code and the number of
// bytes, not the data itself.
void CBaseObject::RecordAction(int code, const QByteArray &data)
{
    IDocument *document = getDocument();
    if (!document || !document->getValue(QStringLiteral("record_playback")).toBool())
        return;
    CEngineCallLog::record("CBaseObject", "RecordAction", code, data.size());
}

bool CBaseObject::SavePropertyForPlayback(QDataStream &stream) { return save(stream); }
bool CBaseObject::LoadPropertyForPlayback(QDataStream &stream) { return LoadBaseData(stream); }
bool CBaseObject::DoPlaybackActionEx(int, QDataStream &) { return false; }

// Codes

bool CBaseObject::SetSpecialProperty(int code, QDataStream &stream, bool)
{
    switch (code) {
    case SpecialProperty::ParamBlock: {
        // Remembered so that a failed read can be undone: the device goes back and the status is
        // reset, and the caller can try to read the same bytes in another way.
        const auto before = stream.device() ? stream.device()->pos() : 0;
        QVariantMap block;
        stream >> block;
        if (stream.status() != QDataStream::Ok) {
            if (stream.device())
                stream.device()->seek(before);
            stream.resetStatus();
            return false;
        }
        // Goes through the setter, so a block with style keys also updates the layer style and
        // sends its notice.
        setOtherParams(block, false);
        return true;
    }
    case SpecialProperty::KeepAspect: {
        // Stored as a 32-bit number, of which any value but 0 means yes.
        qint32 keep = 0;
        stream >> keep;
        if (stream.status() != QDataStream::Ok)
            return false;
        m_keepAspect = keep != 0;
        return true;
    }
    default:
        return false;
    }
}

// Wraps the bytes in a stream for the overload above; a block that is too short shows up there as
// a failed read.
bool CBaseObject::SetSpecialProperty(int code, const QByteArray &block, bool flag)
{
    QDataStream stream(block);
    return SetSpecialProperty(code, stream, flag);
}

bool CBaseObject::GetSpecialProperty(int, QDataStream &) { return false; }

bool CBaseObject::SetAttribute(int code, QDataStream &stream, bool withUndo)
{
    switch (code) {
    case 2005: {
        QSizeF oldSize, newSize;
        QPointF oldPos, newPos;
        // The order is old size, old position, new size, new position. All four must read before a
        // step is pushed.
        stream >> oldSize >> oldPos >> newSize >> newPos;
        if (stream.status() != QDataStream::Ok)
            return false;
        // Callers pass the old geometry so the change can be undone: it is always one step.
        Q_UNUSED(withUndo)
        // The geometry step reports the move.
        pushGeometry(oldSize, oldPos, newSize, newPos);
        return true;
    }
    case 5:
    case 7: {
        // Both codes consume one map from the stream. Code 5 keeps nothing of it, while code 7
        // keeps the two keys below.
        QVariantMap record;
        stream >> record;
        if (stream.status() != QDataStream::Ok)
            return false;
        if (code == 7) {
            QVariantMap origin;
            // Only keys present in the record are copied. An absent one would otherwise arrive as
            // an invalid value, which setOtherParams takes as an order to remove the key.
            for (const char *key : {"fromType", "objName"})
                if (record.contains(QLatin1String(key)))
                    origin.insert(QLatin1String(key), record.value(QLatin1String(key)));
            setOtherParams(origin, false);
        }
        return true;
    }
    default:
        return false;
    }
}

bool CBaseObject::GetAttribute(int, QDataStream &) { return false; }
