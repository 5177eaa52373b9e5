// The AI magic pen's width, its painted regions and the way back to the painter brush.
#include "CPadController.h"

#include "CVDAppInstance.h"
#include "CVDMainWindow.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"

namespace {

// The width lives with the engine, which reads it when it draws a region.
const QString WidthKey = QStringLiteral("ai_magic_pen_width");
constexpr int DefaultWidth = 50;
constexpr int NoFrameworkWidth = 1;

CVDMainWindow *penWindow()
{
    return qobject_cast<CVDMainWindow *>(CVDAppInstance::GetInstance()->getMainWindow());
}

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
    if (CVDMainWindow *w = penWindow())
        w->clearMaskObjectsForAIMagicPen();
}

void CPadController::exitAiMagicPenAndEnterPainterTool()
{
    CVDMainWindow *w = penWindow();
    IFramework *framework = GetFramework();
    if (!w || !framework)
        return;
    w->closeAiMagicPenV2IfNeeded();
    if (w->isPainterBrushActive())
        return;
    framework->setCurrentTool(ToolCode::Brush, false, nullptr);
    emit w->notifyChooseLeftFunc(QStringLiteral("graffiti"));
    w->notifyCurrentToolChanged(QStringLiteral("painter"));
    w->doSelectBrush(false);
    w->setAction(CVDMainWindow::NEWGRAFFITI);
}
