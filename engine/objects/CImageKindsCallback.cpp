#include "CImageKindsCallback.h"

#include "CVDRootObject.h"
#include "ObjectFactories.h"

CVDRootObject *CImageKindsCallback::createObject(int type, int createArg, bool flag, IVdPage *page)
{
    if (type == 8)
        return createObject_EffectLayer(type, createArg, flag, page);
    if (type == 7)
        return createObject_text(type, createArg, flag, page);
    if (type == 10211)
        return createObject_arttext(type, createArg, flag, page);
    return type == 3 ? createObject_image(type, createArg, flag, page) : nullptr;
}

bool CImageKindsCallback::createItemFromJson(int type, int createArg, QJsonObject &json, QGraphicsItem *&item,
                                             IVdPage *page)
{
    CVDRootObject *obj = createObject(type, createArg, true, page);
    if (!obj || !obj->loadJson(json)) {
        delete obj;
        return false;
    }
    item = obj->GetGraphicsItemPtr();
    return true;
}

bool CImageKindsCallback::createObjectFromStream(int type, int createArg, QDataStream &stream, CVDRootObject *&obj,
                                                 IVdPage *page)
{
    obj = createObject(type, createArg, true, page);
    return obj && obj->load(stream);
}
