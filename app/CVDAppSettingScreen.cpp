// Screen geometry, scale factors and font sizes. The design is for a 1920-pixel-wide
// desktop; one ratio (available width / 1920, at least MinimumUiRatio) scales every size.
#include "CVDAppSetting.h"

#include "Log.h"
#include "PlatformScreen.h"

#include <QDebug>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>

namespace {
constexpr double DesignWidth = 1920.0;
// Below this the design's smallest type (10 pixels) shrinks under 8 pixels and its
// controls under what a pointer hits: a narrower desktop gets the layout's own
// scrolling and narrower regions instead.
constexpr double MinimumUiRatio = 0.8;

// The most of a narrow window's width the right panel, and the room right of the top bar,
// may take; a window of the design's width stays below both.
constexpr double MaxRightPanelShare = 0.32;
constexpr double MaxTopBarReserveShare = 0.36;

// A width of 2560 gives about 1.33 and 1920 gives 1. The lower limit takes over below 1536: 1280
// would give 0.67 and is raised to 0.8.
double uiRatioForWidth(int availableWidth)
{
    return std::max(availableWidth / DesignWidth, MinimumUiRatio);
}

// English text is set two design pixels smaller, but not below 8: 14 becomes 12, 10 becomes 8, and
// 9 becomes 8 as well. Other languages keep the design size.
int desktopDesignSize(int designSize, bool english)
{
    if (!english)
        return designSize;
    return designSize >= 10 ? designSize - 2 : 8;
}

// The mobile layout takes off four pixels and stops at 16: 24 becomes 20 and 20 becomes 16. A
// smaller size such as 12 is raised to 16.
int mobileDesignSize(int designSize, bool english)
{
    if (!english)
        return designSize;
    return designSize >= 20 ? designSize - 4 : 16;
}
} // namespace

bool CVDAppSetting::getAvailableGeometry(int &width, int &height) const
{
    // The defaults are set first so that an empty rectangle, as when no screen is reported, still
    // leaves a usable 1920 by 1080. The result is therefore true in either case.
    width = 1920;
    height = 1080;
    const QRect available = PlatformScreen::availableGeometry();
    if (!available.isEmpty()) {
        width = available.width();
        height = available.height();
    }
    qDebug().nospace() << "getAvailableGeometry nWidth" << width << ",nHeight=" << height;
    return true;
}

float CVDAppSetting::getObjectWidthRatio() const
{
    // Works from the stored screen width, which OnDeskTopResize refreshes; the window's own width
    // plays no part.
    return float(uiRatioForWidth(m_screenWidth));
}

float CVDAppSetting::getObjectHeightRatio() const
{
    // The design scales by the width alone.
    return getObjectWidthRatio();
}

void CVDAppSetting::SetDpi(double x, double y)
{
    m_dpi = QSizeF(x, y);
}

void CVDAppSetting::GetDpi(double &x, double &y) const
{
    x = m_dpi.width();
    y = m_dpi.height();
}

void CVDAppSetting::SetSceneSize(int width, int height)
{
    m_sceneSize = QSize(width, height);
}

void CVDAppSetting::GetSceneSize(int &width, int &height) const
{
    width = m_sceneSize.width();
    height = m_sceneSize.height();
}

int CVDAppSetting::getFontSize(int designSize) const
{
    // The cast cuts off the fraction: design size 14 at ratio 0.8 is 11.2 and gives 11, or, in
    // English, 12 times 0.8 is 9.6 and gives 9. The user's extra size is not added here, only in
    // the table built by updateFontSizes.
    return int(desktopDesignSize(designSize, isEnglish()) * m_fontSizeRatio);
}

int CVDAppSetting::getMobileFontSize(int designSize) const
{
    return int(mobileDesignSize(designSize, isEnglish()) * m_fontSizeRatio);
}

QString CVDAppSetting::getMobileFontFamily() const
{
    return QGuiApplication::font().family();
}

void CVDAppSetting::setFontPlusSize(int size)
{
    m_fontPlusSize = size;
    saveWhenModify();
    emit fontPlusSizeChanged();
}

// Fills the table under the keys "font8" to "font63", replacing earlier values. The user's extra
// size is added after scaling and so is not scaled itself: size 16 at ratio 0.8 with 2 extra gives
// 12 + 2 = 14. No signal is sent from here; the caller announces the change.
void CVDAppSetting::updateFontSizes()
{
    for (int n = 8; n <= 63; ++n) {
        const int size = int(desktopDesignSize(n, isEnglish()) * m_fontSizeRatio) + m_fontPlusSize;
        m_fontSizes.insert(QStringLiteral("font") + QString::number(n), size);
    }
}

void CVDAppSetting::checkFont()
{
    // The setting is a list split at colons, in order of preference. The first family that is
    // installed wins, whatever its letter case, and each entry passed over before it is logged
    // with its position.
    const QStringList entries = m_fontFamilySetting.split(QLatin1Char(':'));
    for (int i = 0; i < entries.size(); ++i) {
        const QString &family = entries.at(i);
        if (!family.isEmpty() && QFontDatabase().families().contains(family, Qt::CaseInsensitive)) {
            m_fontFamily = family;
            return;
        }
        writeLog(QStringLiteral("font[%1] name=%2 Failure!").arg(i).arg(family));
    }
    // Used when no entry matches; this name is set without looking whether it is installed.
    m_fontFamily = QStringLiteral("Source Han Sans CN");
}

void CVDAppSetting::setWorkArea(const QVariantMap &area)
{
    if (area != m_workArea)
        m_workArea = area;
}

double CVDAppSetting::getLeftPanelSize()
{
    // A missing "left" entry reads as 0. The index operator adds such an entry to the map, which
    // is why this getter cannot be const.
    return m_workArea[QStringLiteral("left")].toDouble();
}

double CVDAppSetting::rightPanelWidthIn(int windowWidth) const
{
    // The stored width is in design pixels and is scaled by the screen, then capped by the window.
    // With 480 stored and ratio 1, a 1920-pixel window gives 480, while a 1000-pixel one allows
    // only 320. A negative window width counts as 0.
    const double scaled = m_workArea.value(QStringLiteral("rightPanelWidth")).toInt() * getObjectWidthRatio();
    return std::min(scaled, std::max(0, windowWidth) * MaxRightPanelShare);
}

float CVDAppSetting::topBarReserveIn(int windowWidth, float designReserve) const
{
    // The same scheme with the larger share: a reserve of 600 at ratio 1 stays 600 in a 1920-pixel
    // window and drops to 360 in a 1000-pixel one.
    return std::min(getObjectWidthRatio() * designReserve, float(std::max(0, windowWidth) * MaxTopBarReserveShare));
}

void CVDAppSetting::setRightPanelSize(double width)
{
    // The value has to be in design pixels, since rightPanelWidthIn multiplies it by the screen
    // ratio; an already scaled width would be scaled twice.
    m_workArea.insert(QStringLiteral("rightPanelWidth"), width);
    emit workAreaChanged();
}

void CVDAppSetting::setRightPanelSize(const QString &panelSize, const QString &tabId)
{
    // Any size other than "max" gives the narrow 52. With "max", the "programObject" tab takes
    // m_panelWidth and other tabs take 480, all in design pixels.
    int width = 52;
    if (panelSize == QLatin1String("max"))
        width = tabId == QLatin1String("programObject") ? m_panelWidth : 480;
    m_workArea.insert(QStringLiteral("rightPanelWidth"), width);
    emit workAreaChanged();
}

void CVDAppSetting::OnDeskTopResize(const QRect &geometry)
{
    qDebug() << "OnDeskTopResize " << geometry;
    // The old size must be copied first, because the next call overwrites both members through its
    // reference parameters. The passed geometry is only logged; the size is asked from the
    // platform again.
    const QSize oldSize(m_screenWidth, m_screenHeight);
    getAvailableGeometry(m_screenWidth, m_screenHeight);
    // The steps build on each other: the ratio needs the new width, and the font table needs the
    // new ratio. The signals come last so that slots read finished values.
    m_fontSizeRatio = getObjectWidthRatio();
    updateFontSizes();
    emit desktopSizeChanged(QSize(m_screenWidth, m_screenHeight), oldSize);
    emit heightRatioChanged();
    emit widthRatioChanged();
    emit fontSizesChanged();
}

// Only logged: sizes follow the screen width, so a change of dots per inch alone alters nothing.
void CVDAppSetting::OnLogicalDotsPerInchChanged(double dpi)
{
    qDebug() << "OnLogicalDotsPerInchChanged " << dpi;
}
