#pragma once

#include <QByteArray>

class QImageEx;

// Lets picture loads turn non-RGB sources into RGB with a profile.
class IVdColorSpaceFactory
{
public:
    virtual ~IVdColorSpaceFactory() = default;
    virtual QByteArray defaultProfile(int colorSpace) = 0;
    virtual bool convertToRgb(QImageEx &image) = 0;
};
