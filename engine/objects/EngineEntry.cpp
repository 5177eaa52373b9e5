#include "CFramework.h"
#include "Framework.h"

IFramework *CreateFramework(int)
{
    if (IFramework *existing = GetFramework())
        return existing;
    auto *framework = new CFramework;
    installFramework(framework);
    return framework;
}
