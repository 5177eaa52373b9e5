#pragma once

#include <QString>

class IVdControllerApi;
class IVdColorSpaceFactory;

// The painter engine and the colour-space factory handed to image loads.
IVdControllerApi *create_vdcontroller_ex(const QString &painterPath, const QString &appPath);
IVdColorSpaceFactory *create_colorspace_factory();
