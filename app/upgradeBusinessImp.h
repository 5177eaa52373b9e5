#pragma once

// The update check's business side; so far its system test.
class upgradeBusinessImp
{
public:
    // Old systems of other platforms lack some functions; never true here.
    static bool isWin7Or8();
};
