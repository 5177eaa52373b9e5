#pragma once

#include "CVDAppInstance.h"
#include "CVDMainWindow.h"

// The window the panels act on: null while none is open (a panel's own tests).
inline CVDMainWindow *panelWindow()
{
    return qobject_cast<CVDMainWindow *>(CVDAppInstance::GetInstance()->getMainWindow());
}
