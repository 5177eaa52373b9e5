// The editing-page controller's colour services: the eyedropper page and its relays, the
// page colour selector request and the cute theme flag.
#include "CPadController.h"

#include "CPageBgProp.h"
#include "CVDAppSetting.h"
#include "IPanelHost.h"
#include "IVdPage.h"
#include "PageString.h"

namespace {

// Passes colour work from the controller's callers to the panel host. An eyedropper request is
// packed into a page string and opens a dialog as large as the main window. Two sync relays then
// hand a colour to the host under the same opkey, while the theme flag and the page background
// colour go out as signals. Without a host the eyedropper calls do nothing.
const QString EyedropperPage = QStringLiteral("pad/EyedropperToolPage.qml");
const QString CuteThemeName = QStringLiteral("cute");

} // namespace

void CPadController::setCuteTheme(bool cute)
{
    // An unchanged value stops here, so cuteThemeChanged fires only on a real switch.
    if (m_cuteTheme == cute)
        return;
    m_cuteTheme = cute;
    emit cuteThemeChanged();
}

void CPadController::handleThemeColorChanged()
{
    setCuteTheme(CVDAppSetting::GetInstance()->getThemePath() == CuteThemeName);
}

QString CPadController::suckerPageData(const QString &opkey, const QPointF &pos)
{
    PageParams params{{QStringLiteral("actionKey"), opkey}};
    // A point at exactly (0, 0) counts as no position, and the page string then carries the
    // actionKey alone.
    if (!pos.isNull()) {
        // Six significant digits are kept, so 1234.567 is sent as "1234.57".
        params.append({QStringLiteral("posX"), QString::number(pos.x(), 'g', 6)});
        params.append({QStringLiteral("posY"), QString::number(pos.y(), 'g', 6)});
    }
    return encodePageString(params);
}

void CPadController::doColorSucker(const QString &opkey, const QPointF &pos)
{
    IPanelHost *main = m_host;
    if (!main)
        return;
    const QSize size = main->getMainWindowSize();
    main->showDialog(EyedropperPage, suckerPageData(opkey, pos), false, 0, 0, size.width(), size.height(), true);
}

void CPadController::syncSuckerColor(const QString &opkey, const QColor &c)
{
    if (IPanelHost *main = m_host)
        main->syncSuckerColor(opkey, c);
}

void CPadController::syncSuckerColorConfirm(const QString &opkey, const QColor &c)
{
    if (IPanelHost *main = m_host)
        main->syncSuckerColorConfirm(opkey, c);
}

void CPadController::showObjBackgroundColorSelectorDialog()
{
    IPanelHost *main = m_host;
    IVdPage *page = main ? main->GetCurrentPage() : nullptr;
    if (!page)
        return;
    // Red is used when the page has no background. The name sent below is in #rrggbb form and
    // carries no alpha.
    QColor color(Qt::red);
    if (const CPageBgProp *background = page->getBackground())
        color = background->color();
    emit notifyShowObjBackgroundColorSelectorDialog(color.name());
}
