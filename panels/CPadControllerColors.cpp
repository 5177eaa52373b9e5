// The editing-page controller's colour services: the eyedropper page and its relays, the
// page colour selector request and the cute theme flag.
#include "CPadController.h"
#include "PanelWindow.h"

#include "CPageBgProp.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "IVdPage.h"
#include "PageString.h"

namespace {

const QString EyedropperPage = QStringLiteral("pad/EyedropperToolPage.qml");
const QString CuteThemeName = QStringLiteral("cute");

} // namespace

void CPadController::setCuteTheme(bool cute)
{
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
    if (!pos.isNull()) {
        params.append({QStringLiteral("posX"), QString::number(pos.x(), 'g', 6)});
        params.append({QStringLiteral("posY"), QString::number(pos.y(), 'g', 6)});
    }
    return encodePageString(params);
}

void CPadController::doColorSucker(const QString &opkey, const QPointF &pos)
{
    CVDMainWindow *main = panelWindow();
    if (!main)
        return;
    main->showDialog(EyedropperPage, suckerPageData(opkey, pos), false, 0, 0, main->width(), main->height(), true);
}

void CPadController::syncSuckerColor(const QString &opkey, const QColor &c)
{
    if (CVDMainWindow *main = panelWindow())
        emit main->syncSuckerColor(opkey, c);
}

void CPadController::syncSuckerColorConfirm(const QString &opkey, const QColor &c)
{
    if (CVDMainWindow *main = panelWindow())
        emit main->syncSuckerColorConfirm(opkey, c);
}

void CPadController::showObjBackgroundColorSelectorDialog()
{
    CVDMainWindow *main = panelWindow();
    IVdPage *page = main ? main->GetCurrentPage() : nullptr;
    if (!page)
        return;
    QColor color(Qt::red);
    if (const CPageBgProp *background = page->getBackground())
        color = background->color();
    emit notifyShowObjBackgroundColorSelectorDialog(color.name());
}
