#pragma once

#include "IFramework.h"

#include <QSizeF>

class CFramework : public IFramework
{
public:
    CFramework();
    ~CFramework() override;

    void setVersion(const QString &version) override;
    void setScreenSize(int width, int height) override;
    void setIntSetting(int value) override;
    void setCallback(IVdCallback *callback) override;
    void setPathCallback(FrameworkPathCallback callback) override;
    void setSettingCallback(FrameworkSettingCallback callback) override;
    void setScale(float sx, float sy) override;
    void setHeightScale(float scale) override;
    void setRealSetting(double value) override;
    void setDefaultFont(const QString &family, int size) override;
    void finishConfig(bool flag, int value) override;
    void setScreenDpi(double x, double y) override;

    bool isRunning() const override { return m_running; }
    void close() override;

private:
    QString m_version;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_handleSize = 16;
    IVdCallback *m_callback = nullptr;
    FrameworkPathCallback m_pathCallback = nullptr;
    FrameworkSettingCallback m_settingCallback = nullptr;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_heightScale = 1.0f;
    double m_snapDistance = 10.0;
    QString m_fontFamily;
    int m_fontSize = 20;
    QSizeF m_screenDpi;
    bool m_running = false;
};
