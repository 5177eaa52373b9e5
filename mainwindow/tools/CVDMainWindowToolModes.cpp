// Tools family: the tool-mode machine. QML sets the action, then calls the tool's
// selection method; a tool that can refuse is entered with the record protocol
// (recordCurentMode, setAction, the method, resetRecordMode when it refused).
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CAITaskScheduler.h"
#include "CBaseObject.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CObjectData.h"
#include "CObjectHelper.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ShellImageUtil.h"
#include "ToolTable.h"

namespace {

constexpr int kAiMagicPenCursorSize = 50;

} // namespace

void CVDMainWindow::setAction(int act)
{
    // A tool chosen on the left bar, even the one in use, ends a canvas cutting not cut.
    if (IVdPage *page = GetCurrentPage(); page && page->isCanvasCutting())
        leaveCanvasCutting();
    // Any other tool leaves the loupe: its clicks would zoom instead of paint.
    if (act != LOUPE)
        d->m_loupeMode = 0;
    if (act == d->m_curAction)
        return;
    CObjectHelper *helper = CObjectHelper::instance();
    if (CVDRootObject *text = helper->singleSelectedObject())
        helper->stopTextEditing(text);
    d->m_curAction = act;
    emit leftToolBarChanged(act);
}

QVariantMap CVDMainWindow::toolRow(int action) const
{
    return ToolTable::toVariant(ToolTable::byAction(action));
}

void CVDMainWindow::recordCurentMode()
{
    d->m_recordedAction = d->m_curAction;
}

void CVDMainWindow::resetRecordMode()
{
    if (d->m_recordedAction != d->m_curAction)
        setAction(d->m_recordedAction);
}

void CVDMainWindow::doSelectObject()
{
    CVDRootObject *object = d->m_graphicsView ? getSelectedObject() : nullptr;
    if (object && object->GetType() == ObjectType::Image && !d->m_graphicsView->getPainterObject()) {
        if (IVdPage *page = GetCurrentPage())
            page->setPainterObject(nullptr, true);
    }
    if (d->m_curAction != SELECT || d->m_loupeMode != 0)
        return;
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    setCustomCursor(QLatin1String(ToolTable::byAction(SELECT)->cursor), 0);
}

void CVDMainWindow::doSelect()
{
    doSelectObject();
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    QList<CVDRootObject *> selected = page->getSelectedObjects();
    if (!selected.isEmpty()) {
        NotifySelectionChanged(selected);
        emit notifySelectTool();
        return;
    }
    if (page->isCutterShown())
        return;
    emit objectSelectionChanged(QStringLiteral("adjustcanvas"));
    emit notifySelectTool();
}

void CVDMainWindow::doSelectAdjustCanvas()
{
    emit objectSelectionChanged(QStringLiteral("adjustcanvas"));
}

void CVDMainWindow::doSelectAdjustImage()
{
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("adjustimage"));
}

void CVDMainWindow::doSelectAnimation()
{
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("animation"));
}

void CVDMainWindow::doSelectEdu()
{
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("eduobj"));
}

void CVDMainWindow::doSelectFrame()
{
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("frame"));
}

void CVDMainWindow::doSelectMagic()
{
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("magic"));
}

void CVDMainWindow::doSelectSticker()
{
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("sticker"));
}

void CVDMainWindow::doSelectPicture()
{
    doSelectObject();
    notifyFolderChanged(d->m_curDirectory, false, QString());
    emit objectSelectionChanged(QStringLiteral("picture"));
}

void CVDMainWindow::doSelectClickNull()
{
    if (d->m_curAction != SELECT)
        setAction(SELECT);
    if (IVdPage *page = GetCurrentPage())
        page->clearSelection();
    emit objectSelectionChanged(QStringLiteral("clicknull"));
}

void CVDMainWindow::notifyCurrentToolChangedImpl(const QString &toolName, bool switchPainterOff)
{
    static const QStringList keepPainter{QStringLiteral("filterPen"), QStringLiteral("Graffiti"),
                                         QStringLiteral("image"), QStringLiteral("grab")};
    if (switchPainterOff && !keepPainter.contains(toolName))
        deactivatePainter(true, true);
    // A tool chosen by a command ends a canvas cutting not cut, as one from the bar does.
    if (IVdPage *page = GetCurrentPage(); page && page->isCanvasCutting())
        leaveCanvasCutting();
    emit currentToolChanged(toolName);
    if (CVDRootObject *object = getSelectedObject())
        object->updataHandlePosition();
}

void CVDMainWindow::notifyCurrentToolChanged(const QString &toolName)
{
    notifyCurrentToolChangedImpl(toolName, true);
    // The pad controller's hidden page background is re-applied once that controller exists.
}

bool CVDMainWindow::doSelectDeformTool(const QString &deformtype, bool bAutoTrigger)
{
    d->m_subToolName = deformtype;
    if (!checkSelectObject(true) || !checkSelectedImageObject(true)) {
        resetRecordMode();
        return false;
    }
    emit objectSelectionChanged(QStringLiteral("transform"));
    notifyCurrentToolChanged(QStringLiteral("transform"));
    CVDRootObject *object = getSelectedObject();
    const bool isImage = object && object->GetType() == ObjectType::Image;
    if (!bAutoTrigger) {
        emit notifyDeformToolClicked(deformtype);
        if (isImage) {
            if (d->m_framework)
                d->m_framework->setStringValue(QStringLiteral("transform_tool"), deformtype);
            checkAndSetDeformHandles(object, deformtype);
            CObjectData &data = object->getObjectData();
            data.stretch = true;
            data.transformTool = deformtype;
            if (data.transformMode.isEmpty())
                data.transformMode = QStringLiteral("FREE");
        }
    }
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    if (deformtype == QLatin1String("liquefy")) {
        doActivateImageEditing(true);
        emit notifyTransformClicked(deformtype);
        return true;
    }
    if (isImage && d->m_graphicsView && !d->m_graphicsView->getPainterObject()) {
        if (IVdPage *page = GetCurrentPage())
            page->setPainterObject(nullptr, true);
    }
    return true;
}

void CVDMainWindow::doSelectAiMagicPen()
{
    if (!d->m_graphicsView)
        return;
    if (d->m_framework) {
        d->m_framework->setCurrentTool(ToolCode::AiMagicPen, false, nullptr);
        d->m_framework->setStringValue(QStringLiteral("ai_magic_pen_state"), QStringLiteral("active"));
    }
    d->m_aiMagicPenObject = dynamic_cast<CBaseObject *>(getSelectedObject());
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    CAITaskScheduler *scheduler = pad ? pad->aiTaskScheduler() : nullptr;
    if (scheduler && scheduler->isAutoModeObservingCanvas()) {
        scheduler->pauseScheduler(true);
        aiSchedulerPausedByTool = true;
    }
    const QPixmap circle = createCircleCursorPixmap(kAiMagicPenCursorSize);
    d->m_graphicsView->setCursor(QCursor(circle, circle.width() / 2, circle.height() / 2));
}

void CVDMainWindow::doRoam()
{
    if (d->m_graphicsView)
        setCustomCursor(QStringLiteral("move"), 0);
    if (d->m_framework && d->m_framework->getCurrentTool() != ToolCode::Hand)
        d->m_framework->setCurrentTool(ToolCode::Hand, true, nullptr);
}

void CVDMainWindow::doSyncTransformToolType(const QString &toolType, const QString &toolname, const QString &iconUrl)
{
    emit notifyDeformToolChanged(toolType, toolname, iconUrl, true);
}

void CVDMainWindow::upLeftToolAdjustPenBotton(const QString &pentype, const QString &penname, const QString &penicon)
{
    if (pentype.isEmpty() || penname.isEmpty())
        return;
    // The keyboard's pen-size steps act on the pen chosen last.
    d->m_keyText = pentype;
    emit notifyLeftToolAdjustPenClicked(pentype, penname, penicon);
}

void CVDMainWindow::upLeftToolSelectBotton(const QString &shapetype, const QString &shapekey,
                                           const QString &shapename, const QString &shapeicon)
{
    if (shapetype.isEmpty() || shapekey.isEmpty())
        return;
    d->m_loupeMode = 0;
    emit notifyLeftToolSelectClicked(shapetype, shapekey, shapename, shapeicon);
}

