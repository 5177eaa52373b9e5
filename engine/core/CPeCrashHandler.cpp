#include "CPeCrashHandler.h"

void CPeCrashHandler::init(CPeCrashSettingInfo info)
{
    Q_UNUSED(info)
}
