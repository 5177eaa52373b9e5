#include "CVdCallback.h"

#include "CBaseObject.h"
#include "CBaseScribbleObj.h"
#include "CScribbleStampObj.h"
#include "CVdScribbleObj.h"
#include "Framework.h"
#include "IFramework.h"
#include "IFrameworkNotify.h"
#include "IShapeToolController.h"
#include "ObjectFactories.h"

#include <QDebug>
#include <QGraphicsItem>

namespace {

// The shape tool's current shape type, -1 while it has none.
int currentShapeType()
{
    IFramework *framework = GetFramework();
    IShapeToolController *controller = framework ? framework->getShapeToolController() : nullptr;
    if (!controller)
        return -1;
    return controller->getShapeToolParams().value(QStringLiteral("shape_type"), -1).toInt();
}

IFrameworkNotify *frameworkNotify()
{
    IFramework *framework = GetFramework();
    return framework ? framework->getNotify() : nullptr;
}

} // namespace

CVDRootObject *createPageObject(int type, int createArg, bool flag, IVdPage *page)
{
    CVDRootObject *obj = nullptr;
    bool known = true;
    switch (type) {
    case 3: obj = createObject_image(0, createArg, flag, page); break;
    case 7: obj = createObject_text(0, createArg, flag, page); break;
    case 8: obj = createObject_EffectLayer(0, createArg, flag, page); break;
    case 1010: obj = createObject_group(0, createArg, flag, page); break;
    case CVdScribbleObj::kType: obj = new CVdScribbleObj(createArg, flag, nullptr, nullptr); break;
    case CBaseScribbleObj::kType: obj = new CBaseScribbleObj(-1, false, nullptr, page); break;
    case CScribbleStampObj::kType: obj = new CScribbleStampObj(-1, false, nullptr, page); break;
    case 1040: obj = createObject_smartpen(0, createArg, flag, page); break;
    case 1100: obj = createObject_line(0, createArg, flag); break;
    case 1150: obj = createObject_simpleline(0, createArg, flag); break;
    case 1151: obj = createObject_arrowline(0, createArg, flag); break;
    case 2230: obj = createObject_freepaint(0, createArg, flag); break;
    case 10211: obj = createObject_arttext(0, createArg, flag, page); break;
    case 10310: obj = createObject_math(0, createArg, flag); break;
    case 11500: obj = createObject_vdsvgobj(0, createArg, flag); break;
    case 13001: obj = createObject_bezierpen(0, createArg, flag); break;
    case 13002: obj = createObject_shape(0, createArg, currentShapeType(), flag); break;
    case 13003: obj = createObject_region(0, createArg); break;
    default: known = false; break;
    }
    if (!known || !obj) {
        qDebug() << "unknow object";
        return nullptr;
    }
    if (type == CVdScribbleObj::kType || type == CBaseScribbleObj::kType || type == CScribbleStampObj::kType)
        obj->setCreateInfo(type, createArg);
    if (page)
        obj->setBelongPage(page);
    switch (type) {
    case 1020: case 1040: case 1100: case 1150: case 1151: case 2230: case 10310:
        if (QGraphicsItem *item = obj->GetGraphicsItemPtr())
            item->setData(CBaseObject::kAppDataKey, false);
        break;
    default:
        break;
    }
    return obj;
}

CVDRootObject *CVdCallback::createObject(int type, int createArg, bool flag, IVdPage *page)
{
    CVDRootObject *obj = createPageObject(type, createArg, flag, page);
    if (obj)
        if (IFrameworkNotify *notify = frameworkNotify())
            notify->onPathDrawFinished(obj);
    return obj;
}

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

int CVdCallback::getObjectTypeByTool(int tool)
{
    switch (tool) {
    case 100: case 101: case 102: case 105: return 1020;
    case 103: case 107: case 108: case 300: return 1030;
    case 104: return 2230;
    case 106: return 1040;
    case 201: return 1100;
    case 202: return 1150;
    case 203: return 1151;
    case 301: return 10310;
    case 306: return 13001;
    case 307: return 13002;
    case 312: return 13003;
    default: return 13004;
    }
}

bool CVdCallback::createItemFromJson(int type, int createArg, QJsonObject &json, QGraphicsItem *&item,
                                     IVdPage *page)
{
    CVDRootObject *obj = createPageObject(type, createArg, true, page);
    if (!obj)
        return false;
    if (!obj->isCreateFinished())
        obj->onCreateFinished(false);
    if (page)
        obj->setBelongPage(page);
    if (!obj->loadJson(json)) {
        // Never handed out, so nobody else can hold it.
        delete obj;
        return false;
    }
    item = obj->GetGraphicsItemPtr();
    if (IFrameworkNotify *notify = frameworkNotify())
        notify->OnObjectCreated(obj);
    return true;
}

bool CVdCallback::createObjectFromStream(int type, int createArg, QDataStream &stream, CVDRootObject *&object,
                                         IVdPage *page)
{
    object = nullptr;
    CVDRootObject *obj = createPageObject(type, createArg, true, page);
    if (!obj)
        return true;
    const int id = obj->getObjId();
    if (page)
        obj->setBelongPage(page);
    const bool answer = obj->load(stream);
    obj->setObjId(id);
    object = obj;
    return answer;
}
