/*
 * Declares the interface that gives shape objects the shape tool's settings and takes mode and
 * fill changes back. Q_DECLARE_INTERFACE lets qobject_cast find it on a QObject that lists it in
 * Q_INTERFACES.
 */
#pragma once

#include <QObject>
#include <QVariantMap>

class CVDRootObject;

// The shape tool's settings, read by shape objects created without attributes.
class IShapeToolController
{
public:
    virtual ~IShapeToolController() = default;
    virtual QVariantMap getShapeToolParams() = 0;
    virtual bool isStandardShapeEnabled() = 0;
    virtual void setShapeObjectToolMode(int mode, CVDRootObject *object) = 0;
    virtual void setShapeEnableFillColor(bool enable) = 0;
    virtual void syncFromSelectedShape() = 0;
};

#define IShapeToolController_iid "IShapeToolController"
Q_DECLARE_INTERFACE(IShapeToolController, IShapeToolController_iid)
