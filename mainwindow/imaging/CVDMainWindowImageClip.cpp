// Image clip ends: the picture is cropped to the clip frame ("confirm") or left as it
// was ("cancel"), and the object and the tool come back, all as one undo step.
#include "CVDMainWindow.h"

#include "CBaseObject.h"
#include "EngineCodes.h"
#include "IFramework.h"

void CVDMainWindow::doImageClip(const QString &action)
{
    if (!m_imageClipMode || !m_framework || m_framework->getCurrentTool() != ToolCode::Selection)
        return;
    m_framework->beginUndoGroup(QStringLiteral("imageClip"));
    QVariantMap params{{QStringLiteral("type"), QStringLiteral("select")}};
    const bool confirm = action == QLatin1String("confirm");
    if (confirm) {
        params.insert(QStringLiteral("action"), QStringLiteral("crop"));
        setParamForImageSelect(params);
    }
    if (confirm || action == QLatin1String("cancel")) {
        params.insert(QStringLiteral("action"), QStringLiteral("cancel"));
        setParamForImageSelect(params);
    }
    // A picture deleted meanwhile (gone, or off the scene in an undo step) stays unselected.
    if (!action.isEmpty() && m_objectBeforeAiMagicPen && m_objectBeforeAiMagicPen->scene()) {
        CBaseObject *object = m_objectBeforeAiMagicPen;
        object->doSelected(true, false);
        object->setShowHandles(object->GetGraphicsItemPtr(), true, true);
        m_objectBeforeAiMagicPen = nullptr;
    }
    if (m_curAction == MOVE) {
        m_framework->setCurrentTool(ToolCode::Hand, true, nullptr);
        setCustomCursor(QStringLiteral("move"), 0);
    } else {
        m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    }
    emit notifyImageToolBarChanged(QStringLiteral("image"));
    closeInkVaneMask();
    emit notifyAIGCStateChanged(true);
    continueInkVane();
    m_imageClipMode = false;
    m_framework->endUndoGroup();
}
