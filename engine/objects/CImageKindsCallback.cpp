/*
 * Builds each object kind by its type number and fills it from JSON or a data stream. Three kinds
 * take the page at creation and return at once; the drawn kinds come from createVectorKind and are
 * tied to the page afterwards.
 */
#include "CImageKindsCallback.h"

#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "ObjectFactories.h"

CVDRootObject *CImageKindsCallback::createObject(int type, int createArg, bool flag, IVdPage *page)
{
    if (type == ObjectType::EffectLayer)
        return createObject_EffectLayer(type, createArg, flag, page);
    if (type == ObjectType::Text)
        return createObject_text(type, createArg, flag, page);
    if (type == ObjectType::ArtText)
        return createObject_arttext(type, createArg, flag, page);
    if (type == ObjectType::Image)
        return createObject_image(type, createArg, flag, page);
    CVDRootObject *obj = createVectorKind(type, createArg, flag, page);
    if (obj && page)
        obj->setBelongPage(page);
    return obj;
}

bool CImageKindsCallback::createItemFromJson(int type, int createArg, QJsonObject &json, QGraphicsItem *&item,
                                             IVdPage *page)
{
    // A failed read deletes the new object and leaves item as it was.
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
    // Here a failed load deletes nothing: obj still points at the new object, and is null only
    // when none was created.
    obj = createObject(type, createArg, true, page);
    return obj && obj->load(stream);
}

bool CImageKindsCallback::setDefaultSpecialProperty(int type, int code, QDataStream &stream)
{
    return vectorKindReadsDefault(type, code, stream);
}
