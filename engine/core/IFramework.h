#pragma once

#include <QString>
#include <QVariant>

class IVdCallback;

using FrameworkPathCallback = QString (*)(int kind);
using FrameworkSettingCallback = QVariant (*)(const QString &key);

// The document framework: configuration, documents, tools and value stores.
class IFramework
{
public:
    virtual ~IFramework() = default;

    // Configuration, called once at start-up in this order.
    virtual void setVersion(const QString &version) = 0;
    virtual void setScreenSize(int width, int height) = 0;
    virtual void setIntSetting(int value) = 0;
    virtual void setCallback(IVdCallback *callback) = 0;
    virtual void setPathCallback(FrameworkPathCallback callback) = 0;
    virtual void setSettingCallback(FrameworkSettingCallback callback) = 0;
    virtual void setScale(float sx, float sy) = 0;
    virtual void setHeightScale(float scale) = 0;
    virtual void setRealSetting(double value) = 0;
    virtual void setDefaultFont(const QString &family, int size) = 0;
    virtual void finishConfig(bool flag, int value) = 0;
    virtual void setScreenDpi(double x, double y) = 0;

    virtual bool isRunning() const = 0;
    virtual void close() = 0;
};
