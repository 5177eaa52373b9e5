#include "PainterEngine.h"

#include "CColorSpaceFactory.h"
#include "CPainterEngine.h"

IVdControllerApi *create_vdcontroller_ex(const QString &painterPath, const QString &appPath)
{
    // Owned by the caller, which ends it with release().
    return new CPainterEngine(painterPath, appPath);
}

IVdColorSpaceFactory *create_colorspace_factory()
{
    // Owned by the caller.
    return new CColorSpaceFactory;
}
