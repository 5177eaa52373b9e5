#include "CPadController.h"

void CPadController::initPageDefaultObj(bool)
{
}

bool CPadController::isCurrentFocusEditingPageVisible() const
{
    return true;
}

void CPadController::setCurrentFocusEditingPageVisible(bool, bool)
{
}
