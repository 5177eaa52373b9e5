#include "CVDMainWindow.h"

#include "CObjectListModel.h"

void CVDMainWindow::loadShortcutKeyTable()
{
    if (m_shortcutsModel)
        m_shortcutRecords.loadShortcutKeyFile(m_shortcutsModel);
}
