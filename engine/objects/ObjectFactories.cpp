#include "ObjectFactories.h"

#include "CArtTextObject.h"
#include "CEffectLayerObject.h"
#include "CGroupObject.h"
#include "CImageObject.h"
#include "CSelectionObject.h"
#include "CTextObject.h"

CVDRootObject *createObject_EffectLayer(int, int createArg, bool, IVdPage *page)
{
    auto *obj = new CEffectLayerObject(page);
    obj->setCreateInfo(CEffectLayerObject::kType, createArg);
    return obj;
}

CVDRootObject *createObject_group(int, int createArg, bool, IVdPage *page)
{
    auto *obj = new CGroupObject(page);
    obj->setCreateInfo(CGroupObject::kType, createArg);
    return obj;
}

CVDRootObject *createObject_image(int, int createArg, bool flag, IVdPage *page)
{
    if (createArg == CSelectionObject::kSubType)
        return new CSelectionObject(page);
    return new CImageObject(createArg, flag, page);
}

CVDRootObject *createObject_text(int, int createArg, bool, IVdPage *page)
{
    auto *obj = new CTextObject(page);
    obj->setCreateInfo(CTextObject::kType, createArg);
    return obj;
}

CVDRootObject *createObject_arttext(int, int createArg, bool, IVdPage *page)
{
    auto *obj = new CArtTextObject(page);
    obj->setCreateInfo(CArtTextObject::kType, createArg);
    return obj;
}

// Kinds still to come.
CVDRootObject *createObject_smartpen(int, int, bool, IVdPage *) { return nullptr; }
CVDRootObject *createObject_line(int, int, bool) { return nullptr; }
CVDRootObject *createObject_simpleline(int, int, bool) { return nullptr; }
CVDRootObject *createObject_arrowline(int, int, bool) { return nullptr; }
CVDRootObject *createObject_freepaint(int, int, bool) { return nullptr; }
CVDRootObject *createObject_math(int, int, bool) { return nullptr; }
CVDRootObject *createObject_vdsvgobj(int, int, bool) { return nullptr; }
CVDRootObject *createObject_bezierpen(int, int, bool) { return nullptr; }
CVDRootObject *createObject_shape(int, int, int, bool) { return nullptr; }
CVDRootObject *createObject_region(int, int) { return nullptr; }

bool line_SetDefaultSpecialProperty(int, QDataStream &) { return false; }
bool simpleline_SetDefaultSpecialProperty(int, QDataStream &) { return false; }
bool freepaint_SetDefaultSpecialProperty(int, QDataStream &) { return false; }
bool math_SetDefaultSpecialProperty(int, QDataStream &) { return false; }
