#include "CFramework.h"

CFramework::CFramework() = default;
CFramework::~CFramework() = default;

void CFramework::setVersion(const QString &version) { m_version = version; }

void CFramework::setScreenSize(int width, int height)
{
    m_screenWidth = width;
    m_screenHeight = height;
}

void CFramework::setIntSetting(int value) { m_handleSize = value; }
void CFramework::setCallback(IVdCallback *callback) { m_callback = callback; }
void CFramework::setPathCallback(FrameworkPathCallback callback) { m_pathCallback = callback; }
void CFramework::setSettingCallback(FrameworkSettingCallback callback) { m_settingCallback = callback; }

void CFramework::setScale(float sx, float sy)
{
    m_scaleX = sx;
    m_scaleY = sy;
}

void CFramework::setHeightScale(float scale) { m_heightScale = scale; }
void CFramework::setRealSetting(double value) { m_snapDistance = value; }

void CFramework::setDefaultFont(const QString &family, int size)
{
    m_fontFamily = family;
    m_fontSize = size;
}

void CFramework::finishConfig(bool, int) { m_running = true; }
void CFramework::setScreenDpi(double x, double y) { m_screenDpi = QSizeF(x, y); }
void CFramework::close() { m_running = false; }
