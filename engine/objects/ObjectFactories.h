#pragma once

#include <QDataStream>

class CVDRootObject;
class IVdPage;

// The object factories the application's callback calls. Each answers a new object or
// null; kinds not built yet answer null. Each sets its creation id, so a paste or a
// reload makes the same class.
CVDRootObject *createObject_image(int type, int createArg, bool flag, IVdPage *page);
CVDRootObject *createObject_text(int type, int createArg, bool flag, IVdPage *page);
CVDRootObject *createObject_arttext(int type, int createArg, bool flag, IVdPage *page);
CVDRootObject *createObject_EffectLayer(int type, int createArg, bool flag, IVdPage *page);
CVDRootObject *createObject_group(int type, int createArg, bool flag, IVdPage *page);
CVDRootObject *createObject_smartpen(int type, int createArg, bool flag, IVdPage *page);
CVDRootObject *createObject_line(int type, int createArg, bool flag);
CVDRootObject *createObject_simpleline(int type, int createArg, bool flag);
CVDRootObject *createObject_arrowline(int type, int createArg, bool flag);
CVDRootObject *createObject_freepaint(int type, int createArg, bool flag);
CVDRootObject *createObject_math(int type, int createArg, bool flag);
CVDRootObject *createObject_vdsvgobj(int type, int createArg, bool flag);
CVDRootObject *createObject_bezierpen(int type, int createArg, bool flag);
CVDRootObject *createObject_shape(int type, int createArg, int shapeType, bool flag);
CVDRootObject *createObject_region(int type, int createArg);

bool line_SetDefaultSpecialProperty(int code, QDataStream &stream);
bool simpleline_SetDefaultSpecialProperty(int code, QDataStream &stream);
bool freepaint_SetDefaultSpecialProperty(int code, QDataStream &stream);
bool math_SetDefaultSpecialProperty(int code, QDataStream &stream);

// The shape tool's current shape type, -1 while it has none.
int currentShapeToolType();
// The drawn kinds by the type (or creation id) a tool or a stored object names; null for others.
CVDRootObject *createVectorKind(int type, int createArg, bool flag, IVdPage *page);
// Whether the kind of that type reads the default code (the framework keeps the value).
bool vectorKindReadsDefault(int type, int code, QDataStream &stream);
