/*
 * Keeps the one framework pointer in an atomic slot. Readers get null until installFramework fills
 * it and again once ReleaseFramework has emptied it.
 */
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

IFramework *GetRunningFramework()
{
    IFramework *framework = GetFramework();
    return framework && framework->isRunning() ? framework : nullptr;
}

IDocument *GetCurrentDocument()
{
    IFramework *framework = GetFramework();
    return framework ? framework->getCurrentDocument() : nullptr;
}

void ReleaseFramework()
{
    // The slot is emptied before the delete, so GetFramework returns null while the destructor
    // runs; a second call deletes null, which does nothing.
    IFramework *framework = theFramework.exchange(nullptr);
    delete framework;
}
