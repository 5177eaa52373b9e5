// Tools family: the tool-mode machine. QML sets the action, then calls the tool's
// selection method; a tool that can refuse is entered with the record protocol
// (recordCurentMode, setAction, the method, resetRecordMode when it refused).
#include "CVDMainWindow.h"

void CVDMainWindow::setAction(int act)
{
    if (act == m_curAction)
        return;
    // Ending text editing comes with the text objects' helper.
    m_curAction = act;
    emit leftToolBarChanged(act);
}

void CVDMainWindow::recordCurentMode()
{
    m_recordedAction = m_curAction;
}

void CVDMainWindow::resetRecordMode()
{
    if (m_recordedAction != m_curAction)
        setAction(m_recordedAction);
}

// The tools themselves come with their issues; until then each selection changes only
// the action QML set, and the painter brush refuses.
void CVDMainWindow::doSelect()
{
}

void CVDMainWindow::doSelectObject()
{
}

void CVDMainWindow::doRoam()
{
}

bool CVDMainWindow::doSelectBrush(bool)
{
    return false;
}

void CVDMainWindow::doSelectSign()
{
}

void CVDMainWindow::doInsertTextV2()
{
}

void CVDMainWindow::undo()
{
}

void CVDMainWindow::redo()
{
}
