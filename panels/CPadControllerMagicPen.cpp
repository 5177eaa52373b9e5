// The AI magic pen's width, its painted regions and the way back to the painter brush.
#include "CPadController.h"

#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IPanelHost.h"

namespace {

// The width lives with the engine, which reads it when it draws a region.
const QString WidthKey = QStringLiteral("ai_magic_pen_width");
constexpr int DefaultWidth = 50;
constexpr int NoFrameworkWidth = 1;

} // namespace

int CPadController::getAIMagicPenWidth()
{
    IFramework *framework = GetFramework();
    if (!framework)
        return NoFrameworkWidth;
    const QString text = framework->getValue(WidthKey).toString();
    if (text.isEmpty()) {
        framework->setValue(WidthKey, QString::number(DefaultWidth));
        return DefaultWidth;
    }
    return text.toInt();
}

void CPadController::setAIMagicPenWidth(int penWidth)
{
    if (IFramework *framework = GetFramework())
        framework->setValue(WidthKey, QString::number(penWidth));
}

void CPadController::clearMaskObjectsForAIMagicPen()
{
    if (IPanelHost *w = m_host)
        w->clearMaskObjectsForAIMagicPen();
}

void CPadController::exitAiMagicPenAndEnterPainterTool()
{
    IPanelHost *w = m_host;
    IFramework *framework = GetFramework();
    if (!w || !framework)
        return;
    w->closeAiMagicPenV2IfNeeded();
    if (w->isPainterBrushActive())
        return;
    framework->setCurrentTool(ToolCode::Brush, false, nullptr);
    w->notifyChooseLeftFunc(QStringLiteral("graffiti"));
    w->notifyCurrentToolChanged(QStringLiteral("painter"));
    w->doSelectBrush(false);
    w->setAction(IPanelHost::NewGraffitiAction);
}
