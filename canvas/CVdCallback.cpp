/*
 * Makes canvas objects from a type code, either bare, from a binary stream or from JSON. The three
 * ways share createPageObject, which picks the constructor or factory, assigns the page and marks
 * some graphics items; the callers then load the data and send the notification that suits their
 * case. The stream path sends none itself and reports through both its return value and its output
 * pointer. A separate table turns tool codes into object types.
 */
#include "CVdCallback.h"

#include "CBaseObject.h"
#include "CBaseScribbleObj.h"
#include "CNotifyDispatcher.h"
#include "CScribbleStampObj.h"
#include "CShapeToolController.h"
#include "CVdScribbleObj.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IShapeToolController.h"
#include "ObjectFactories.h"

#include <QDebug>
#include <QGraphicsItem>

namespace {

// The shape tool's current shape type, -1 while it has none. The tool's own answer is the
// type of its table row, which stays inside the table after an odd shape was read.
int currentShapeType()
{
    // Without a framework or controller the answer is -1. A controller of another class is asked
    // through its parameters instead, where a missing shape_type also gives -1.
    IFramework *framework = GetFramework();
    IShapeToolController *controller = framework ? framework->getShapeToolController() : nullptr;
    if (!controller)
        return -1;
    if (auto *tool = dynamic_cast<CShapeToolController *>(controller))
        return tool->getCurrShapeType();
    return controller->getShapeToolParams().value(QStringLiteral("shape_type"), -1).toInt();
}

} // namespace

// Returns null, after a debug message, for an unlisted type or when a factory yields nothing, so
// each caller has to check. No notification is sent from here.
CVDRootObject *createPageObject(int type, int createArg, bool flag, IVdPage *page)
{
    CVDRootObject *obj = nullptr;
    bool known = true;
    switch (type) {
    case ObjectType::Image: obj = createObject_image(0, createArg, flag, page); break;
    case ObjectType::Text: obj = createObject_text(0, createArg, flag, page); break;
    case ObjectType::EffectLayer: obj = createObject_EffectLayer(0, createArg, flag, page); break;
    case ObjectType::Group: obj = createObject_group(0, createArg, flag, page); break;
    case CVdScribbleObj::kType: obj = new CVdScribbleObj(createArg, flag, nullptr, nullptr); break;
    case CBaseScribbleObj::kType: obj = new CBaseScribbleObj(-1, false, nullptr, page); break;
    case CScribbleStampObj::kType: obj = new CScribbleStampObj(-1, false, nullptr, page); break;
    case ObjectType::SmartPen: obj = createObject_smartpen(0, createArg, flag, page); break;
    case ObjectType::Line: obj = createObject_line(0, createArg, flag); break;
    case ObjectType::SimpleLine: obj = createObject_simpleline(0, createArg, flag); break;
    case ObjectType::ArrowLine: obj = createObject_arrowline(0, createArg, flag); break;
    case ObjectType::FreePaint: obj = createObject_freepaint(0, createArg, flag); break;
    case ObjectType::ArtText: obj = createObject_arttext(0, createArg, flag, page); break;
    case ObjectType::MathObject: obj = createObject_math(0, createArg, flag); break;
    case ObjectType::SvgObject: obj = createObject_vdsvgobj(0, createArg, flag); break;
    case ObjectType::BezierPen: obj = createObject_bezierpen(0, createArg, flag); break;
    // The shape type is taken from the tool's state at this moment, not from the caller, so the
    // same arguments can give different shapes.
    case ObjectType::Shape: obj = createObject_shape(0, createArg, currentShapeType(), flag); break;
    case ObjectType::Region: obj = createObject_region(0, createArg); break;
    default: known = false; break;
    }
    if (!known || !obj) {
        qDebug() << "unknow object";
        return nullptr;
    }
    // Two of these constructors are given fixed values instead of createArg, so the type and
    // argument are recorded on the object afterwards.
    if (type == CVdScribbleObj::kType || type == CBaseScribbleObj::kType || type == CScribbleStampObj::kType)
        obj->setCreateInfo(type, createArg);
    // Several of the factories above take no page, and CVdScribbleObj is given a null one, so this
    // is where those objects get theirs.
    if (page)
        obj->setBelongPage(page);
    switch (type) {
    case ObjectType::BrushStroke:
    case ObjectType::SmartPen:
    case ObjectType::Line:
    case ObjectType::SimpleLine:
    case ObjectType::ArrowLine:
    case ObjectType::FreePaint:
    case ObjectType::MathObject:
        if (QGraphicsItem *item = obj->GetGraphicsItemPtr())
            item->setData(CBaseObject::kAppDataKey, false);
        break;
    default:
        break;
    }
    return obj;
}

// For an object made without saved data: path drawing is reported as finished at once, and just
// when an object was really made.
CVDRootObject *CVdCallback::createObject(int type, int createArg, bool flag, IVdPage *page)
{
    CVDRootObject *obj = createPageObject(type, createArg, flag, page);
    if (obj)
        CNotifyDispatcher::pathDrawFinished(obj);
    return obj;
}

// The item is set whenever an object was made, even if loading it answered false, so the return
// value alone does not tell whether there is an item.
bool CVdCallback::createItemFromStream(int type, int createArg, QDataStream &stream, QGraphicsItem *&item,
                                       IVdPage *page)
{
    item = nullptr;
    CVDRootObject *obj = nullptr;
    const bool answer = createObjectFromStream(type, createArg, stream, obj, page);
    if (obj)
        item = obj->GetGraphicsItemPtr();
    return answer;
}

bool CVdCallback::setDefaultSpecialProperty(int type, int code, QDataStream &stream)
{
    return vectorKindReadsDefault(type, code, stream);
}

// Several tools can share one type, as the four pens do with BrushStroke, so a type cannot be
// mapped back to its tool. An unlisted tool gives NoTool.
int CVdCallback::getObjectTypeByTool(int tool)
{
    switch (tool) {
    case ToolCode::Pen: case ToolCode::StrokePenA: case ToolCode::StrokePenB: case ToolCode::StrokePenC: return ObjectType::BrushStroke;
    case ToolCode::ArtPen: case ToolCode::TransientPen: case ToolCode::PolylinePen: case ToolCode::Text: return ObjectType::BaseScribble;
    case ToolCode::ChinaBrush: return ObjectType::FreePaint;
    case ToolCode::SmartPen: return ObjectType::SmartPen;
    case ToolCode::FreeLine: return ObjectType::Line;
    case ToolCode::Line: return ObjectType::SimpleLine;
    case ToolCode::ArrowLine: return ObjectType::ArrowLine;
    case ToolCode::Sign: return ObjectType::MathObject;
    case ToolCode::BezierPen: return ObjectType::BezierPen;
    case ToolCode::Shape: return ObjectType::Shape;
    case ToolCode::AiMagicPen: return ObjectType::Region;
    default: return ObjectType::NoTool;
    }
}

bool CVdCallback::createItemFromJson(int type, int createArg, QJsonObject &json, QGraphicsItem *&item,
                                     IVdPage *page)
{
    CVDRootObject *obj = createPageObject(type, createArg, true, page);
    if (!obj)
        return false;
    // Creation is completed before the JSON is read, so the loaded values are applied to a
    // finished object and not the other way round.
    if (!obj->isCreateFinished())
        obj->onCreateFinished(false);
    if (page)
        obj->setBelongPage(page);
    if (!obj->loadJson(json)) {
        // Never handed out, so nobody else can hold it.
        delete obj;
        return false;
    }
    // Reached after a successful load, so listeners are told about an object that already holds
    // its data. On failure the caller's item pointer is left untouched, unlike in the stream
    // variant, which clears it first.
    item = obj->GetGraphicsItemPtr();
    CNotifyDispatcher::objectCreated(obj);
    return true;
}

bool CVdCallback::createObjectFromStream(int type, int createArg, QDataStream &stream, CVDRootObject *&object,
                                         IVdPage *page)
{
    object = nullptr;
    CVDRootObject *obj = createPageObject(type, createArg, true, page);
    // For a type that cannot be made the answer is true with a null object, and nothing has been
    // read from the stream.
    if (!obj)
        return true;
    // The id given at creation is saved here and put back after load(), so whatever loading does
    // to it, the object keeps its own.
    const int id = obj->getObjId();
    if (page)
        obj->setBelongPage(page);
    const bool answer = obj->load(stream);
    obj->setObjId(id);
    // The object is handed out even when load() answered false; it is not deleted here, so the
    // caller has to deal with it.
    object = obj;
    return answer;
}
