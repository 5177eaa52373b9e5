#include "CVDAppInstance.h"

#include "CVDTranslator.h"

namespace {
CVDAppInstance *theInstance = nullptr;
}

CVDAppInstance *CVDAppInstance::GetInstance()
{
    if (!theInstance)
        theInstance = new CVDAppInstance;
    return theInstance;
}

void CVDAppInstance::ReleaseInstance()
{
    delete theInstance;
    theInstance = nullptr;
}

CVDAppInstance::CVDAppInstance() = default;

CVDAppInstance::~CVDAppInstance()
{
    // Released after the controllers that may still translate.
    CVDTranslator::ReleaseInstance();
}

void CVDAppInstance::init()
{
}
