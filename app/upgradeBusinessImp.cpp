#include "upgradeBusinessImp.h"

#include "PlatformSysInfo.h"

bool upgradeBusinessImp::isWin7Or8()
{
    return PlatformSysInfo::isWin7Or8();
}
