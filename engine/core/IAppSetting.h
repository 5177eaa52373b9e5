/*
 * Lets code ask for editor options through pure virtual calls, so an implementer must supply every
 * one of them. Results are returned by value except the theme colours. Setters exist for the two
 * colours and the integer and real options; the rest can only be read here.
 */
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QVariantMap>
#include <QtPlugin>

// Editor options the engine and components read without the whole settings class.
class IAppSetting
{
public:
    // This and getUndoLimit are the only const calls, so a holder of a const pointer can use no
    // others.
    virtual QString getAppDataPath(bool bHeader) const = 0;
    virtual QVariantMap getVectorShapeAttributes() = 0;
    virtual int getShapeType() = 0;
    virtual QVariantMap getShapeTypeAttributes(int type) = 0;
    virtual QString getShapeTypeName(int index) = 0;
    virtual bool isShowToolBar() = 0;
    virtual bool isShowDeformBox() = 0;
    virtual bool isShowMsgWithCursor() = 0;
    virtual QString getSkinPath(bool bHeader) = 0;
    virtual QString getVersion() = 0;
    virtual QColor getForegroundColor() = 0;
    virtual void setForegroundColor(const QColor &color) = 0;
    virtual QColor getBackgroundColor() = 0;
    virtual void setBackgroundColor(const QColor &color) = 0;
    virtual int getUndoLimit() const = 0;
    virtual bool isOptionEnabled() = 0;
    virtual int getIntOption() = 0;
    virtual void setIntOption(int value) = 0;
    virtual double getRealOption() = 0;
    virtual void setRealOption(double value) = 0;
    virtual QPoint getZeroPoint() = 0;
    virtual QString getRulerUnit() = 0;
    virtual QVariantMap getAlignAttributes() = 0;
    virtual QVariantMap getDisplayAttributes() = 0;
    virtual bool isAlignCheck() = 0;
    virtual bool isDisplayCheck() = 0;
    virtual int getAutosaveMinutes() = 0;
    // Returns a reference, so the implementer must keep the map alive after the call; a local map
    // would dangle.
    virtual const QVariantMap &getThemeColor() = 0;

protected:
    // Nothing deletes the settings object through this interface.
    ~IAppSetting() = default;
};

#define IAppSetting_iid "IAppSetting"
// Lets qobject_cast find this interface on a QObject that lists it in Q_INTERFACES.
Q_DECLARE_INTERFACE(IAppSetting, IAppSetting_iid)
