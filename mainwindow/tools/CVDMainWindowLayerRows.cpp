// Tools family: the layer panel's row actions.
#include "CVDMainWindow.h"

#include "CLayerController.h"
#include "CVDRootObject.h"

void CVDMainWindow::adjustObjectByObjId(const QString &, const QString &, const QString &)
{
    // Applies a layer action (show, locked, name, select, delete ...) once object editing
    // from the layer list is built.
}

void CVDMainWindow::doExpandGroup(int curIndex, bool bExpand)
{
    if (!m_framework)
        return;
    if (CVDRootObject *group = getObjectById(m_layerController->getLayerObjId(curIndex)))
        group->setOtherParams(QStringLiteral("obj_expand"), bExpand);
    m_layerController->setLayerExpand(curIndex, bExpand);
}

void CVDMainWindow::doMoveObj2Group(int, int, int, bool)
{
    // Moves page objects between groups once object editing from the layer list is built.
}

void CVDMainWindow::doCreateGroupObject(int, bool)
{
    // Groups the selected objects once object editing from the layer list is built.
}

void CVDMainWindow::refreshObjectNormalState(const QString &)
{
    // Announces objectNormalState once the selected object's state is tracked.
}
