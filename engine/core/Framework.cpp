#include "Framework.h"

#include "IFramework.h"

#include <atomic>

namespace {
std::atomic<IFramework *> theFramework{nullptr};
}

void installFramework(IFramework *framework)
{
    theFramework.store(framework);
}

IFramework *GetFramework()
{
    return theFramework.load();
}

void ReleaseFramework()
{
    IFramework *framework = theFramework.exchange(nullptr);
    delete framework;
}
