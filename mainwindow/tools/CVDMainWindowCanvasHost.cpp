// What the canvas view and its context menu ask of the window.
#include "CLayerController.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDRootObject.h"
#include "IFramework.h"
#include "IVdPage.h"

float CVDMainWindow::getViewScaleValue()
{
    return d->m_framework ? d->m_framework->getViewZoom() : 1.0f;
}

void CVDMainWindow::showAlertDialog(const QString &title, const QString &message, const QString &confirmText,
                                    const QString &cancelText)
{
    CVDAppInstance *app = CVDAppInstance::GetInstance();
    if (CPlatformAPI *platform = app ? app->getPlatformAPI() : nullptr)
        platform->showAlertDialog(title, message, confirmText, cancelText);
}

void CVDMainWindow::showErrorWithText(const QString &text, const QString &detailText, int delay)
{
    CVDAppInstance *app = CVDAppInstance::GetInstance();
    if (CPlatformAPI *platform = app ? app->getPlatformAPI() : nullptr)
        platform->showErrorWithText(text, detailText, delay);
}

int CVDMainWindow::getSelectedObjectsNumber()
{
    IVdPage *page = GetCurrentPage();
    return page ? page->getSelectedObjects().size() : 0;
}

int CVDMainWindow::getSelectedObjectsType()
{
    CVDRootObject *object = getSelectedObject();
    return object ? object->GetType() : 0;
}

int CVDMainWindow::getLayerCount()
{
    return d->m_layerController ? d->m_layerController->getCount() : 0;
}

int CVDMainWindow::getLayerIndexByObjId(const QString &objId)
{
    return d->m_layerController ? d->m_layerController->getIndexByObjId(objId) : -1;
}
