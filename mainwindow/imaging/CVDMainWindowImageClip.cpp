// Image clip ends: the picture is cropped to the clip frame ("confirm") or left as it
// was ("cancel"), and the object and the tool come back, all as one undo step.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CBaseObject.h"
#include "EngineCodes.h"
#include "IFramework.h"

void CVDMainWindow::doImageClip(const QString &action)
{
    if (!d->m_imageClipMode || !d->m_framework || d->m_framework->getCurrentTool() != ToolCode::Selection)
        return;
    d->m_framework->beginUndoGroup(QStringLiteral("imageClip"));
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
    if (!action.isEmpty() && d->m_objectBeforeAiMagicPen && d->m_objectBeforeAiMagicPen->scene()) {
        CBaseObject *object = d->m_objectBeforeAiMagicPen;
        object->doSelected(true, false);
        object->setShowHandles(object->GetGraphicsItemPtr(), true, true);
        d->m_objectBeforeAiMagicPen = nullptr;
    }
    if (d->m_curAction == MOVE) {
        d->m_framework->setCurrentTool(ToolCode::Hand, true, nullptr);
        setCustomCursor(QStringLiteral("move"), 0);
    } else {
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    }
    emit notifyImageToolBarChanged(QStringLiteral("image"));
    closeInkVaneMask();
    emit notifyAIGCStateChanged(true);
    continueInkVane();
    d->m_imageClipMode = false;
    d->m_framework->endUndoGroup();
}
