/*
 * Turns a type number and a creation argument into a new engine object. The kinds that need a page
 * take it in their constructor; the rest are made without one. createVectorKind gathers the
 * factories of the drawn kinds behind one switch, and vectorKindReadsDefault does the same for the
 * question whether a kind uses a given default code. Making a shape also asks the framework's
 * shape tool which shape is current.
 */
#include "ObjectFactories.h"

#include "CArtTextObject.h"
#include "CEffectLayerObject.h"
#include "CGroupObject.h"
#include "CBezierPathObject.h"
#include "CFreePaintObject.h"
#include "CImageObject.h"
#include "CSelectionObject.h"
#include "CLineObject.h"
#include "CMathObject.h"
#include "CRegionObject.h"
#include "CSmartPenObject.h"
#include "CSvgObject.h"
#include "CSvgShapeObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IShapeToolController.h"
#include "CTextObject.h"

// The constructor gets just the page, so the type and creation argument are set in a second step.
// The group, text and art text factories follow the same pattern, and leaving out the call would
// lose createArg.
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
    // The creation argument chooses the class here: the selection's sub type gives a selection
    // object, which needs neither the argument nor the flag, and other values go on to the image
    // object.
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

// The drawn kinds.
CVDRootObject *createObject_vdsvgobj(int, int createArg, bool) { return new CSvgObject(createArg); }

CVDRootObject *createObject_smartpen(int, int createArg, bool, IVdPage *page)
{
    return new CSmartPenObject(createArg, page);
}

// The three line factories build the same class; the first constructor argument is what tells the
// line, simple line and arrow line apart.
CVDRootObject *createObject_line(int, int createArg, bool)
{
    return new CLineObject(CLineObject::kLineType, createArg);
}

CVDRootObject *createObject_simpleline(int, int createArg, bool)
{
    return new CLineObject(CLineObject::kSimpleLineType, createArg);
}

CVDRootObject *createObject_arrowline(int, int createArg, bool)
{
    return new CLineObject(CLineObject::kArrowLineType, createArg);
}

CVDRootObject *createObject_bezierpen(int, int createArg, bool) { return new CBezierPathObject(createArg); }
CVDRootObject *createObject_freepaint(int, int createArg, bool) { return new CFreePaintObject(createArg); }
CVDRootObject *createObject_math(int, int createArg, bool) { return new CMathObject(createArg); }

// shapeType is fixed when the object is made, so a later change of tool does not reach it through
// this call.
CVDRootObject *createObject_shape(int, int createArg, int shapeType, bool)
{
    return new CSvgShapeObject(createArg, shapeType);
}

CVDRootObject *createObject_region(int, int createArg) { return new CRegionObject(createArg); }

// The defaults live in the framework's store; these answer whether a kind reads the code.
bool line_SetDefaultSpecialProperty(int code, QDataStream &) { return CLineObject::readsDefault(code); }
// The stream parameter is unnamed in these four functions because the answer depends on the code
// alone; the stream's position stays where it was.
bool simpleline_SetDefaultSpecialProperty(int code, QDataStream &) { return CLineObject::readsDefault(code); }
bool freepaint_SetDefaultSpecialProperty(int code, QDataStream &) { return code == CFreePaintObject::kStyleCode; }
bool math_SetDefaultSpecialProperty(int code, QDataStream &) { return CMathObject::readsDefault(code); }

int currentShapeToolType()
{
    // A missing framework, a missing controller and a missing "shape_type" entry lead to the same
    // -1.
    IFramework *framework = GetFramework();
    IShapeToolController *controller = framework ? framework->getShapeToolController() : nullptr;
    return controller ? controller->getShapeToolParams().value(QStringLiteral("shape_type"), -1).toInt() : -1;
}

CVDRootObject *createVectorKind(int type, int createArg, bool flag, IVdPage *page)
{
    // The labels mix object types with sub types of shapes and regions, so their numbers must stay
    // distinct; two equal ones would not compile. A new drawn kind needs a case here as well as
    // its factory.
    switch (type) {
    case CSmartPenObject::kType: return createObject_smartpen(type, createArg, flag, page);
    case CLineObject::kLineType: return createObject_line(type, createArg, flag);
    case CLineObject::kSimpleLineType: return createObject_simpleline(type, createArg, flag);
    case CLineObject::kArrowLineType: return createObject_arrowline(type, createArg, flag);
    case CFreePaintObject::kType: return createObject_freepaint(type, createArg, flag);
    case CMathObject::kType: return createObject_math(type, createArg, flag);
    case ObjectType::SvgObject: return createObject_vdsvgobj(type, createArg, flag);
    case ObjectType::BezierPen: return createObject_bezierpen(type, createArg, flag);
    // The shape type is read from the tool at this moment and may be -1, which is passed on to the
    // object unchanged.
    case CSvgShapeObject::kSubType: return createObject_shape(type, createArg, currentShapeToolType(), flag);
    case CRegionObject::kSubType: return createObject_region(type, createArg);
    default: return nullptr;
    }
}

bool vectorKindReadsDefault(int type, int code, QDataStream &stream)
{
    switch (type) {
    case CLineObject::kLineType: return line_SetDefaultSpecialProperty(code, stream);
    case CLineObject::kSimpleLineType: return simpleline_SetDefaultSpecialProperty(code, stream);
    case CFreePaintObject::kType: return freepaint_SetDefaultSpecialProperty(code, stream);
    case CMathObject::kType:
    // Bezier paths share the test of the math kind, so a code added to CMathObject::readsDefault
    // counts for both.
    case ObjectType::BezierPen: return math_SetDefaultSpecialProperty(code, stream);
    default: return false;
    }
}
