#include "PainterEngine.h"

IVdControllerApi *create_vdcontroller_ex(const QString &, const QString &)
{
    return nullptr;
}

IVdColorSpaceFactory *create_colorspace_factory()
{
    return nullptr;
}
