#pragma once

#include <QString>

class IVdControllerApi;
class IVdColorSpaceFactory;

// The painter engine and the colour-space factory handed to image loads. Both answer
// null until the painter engine is built; callers then skip painter work.
IVdControllerApi *create_vdcontroller_ex(const QString &painterPath, const QString &appPath);
IVdColorSpaceFactory *create_colorspace_factory();
