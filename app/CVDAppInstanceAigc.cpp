// The instance's AI generation controller: made once, without a parent, kept to the end.
#include "CVDAppInstance.h"

#include "CAIGCController.h"

void CVDAppInstance::createAigcController()
{
    if (!m_aigcController)
        m_aigcController = new CAIGCController;
}

void CVDAppInstance::releaseAigcController()
{
    delete m_aigcController;
    m_aigcController = nullptr;
}
