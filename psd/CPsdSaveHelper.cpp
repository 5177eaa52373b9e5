#include "CPsdSaveHelper.h"

CPsdSaveHelper::CPsdSaveHelper(CVDMainWindow *window)
    : m_window(window)
{
}

bool CPsdSaveHelper::savePsd(const QString &)
{
    // The layered writer is not built yet: nothing is written, so nothing is reported done.
    return false;
}
