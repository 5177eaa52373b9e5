#pragma once

#include "IVdColorSpaceFactory.h"

// The factory handed to picture loads: CMYK pictures arrive as RGB already (QImageEx
// converts while decoding), so it answers for profiles and leaves RGB pixels alone.
class CColorSpaceFactory : public IVdColorSpaceFactory
{
public:
    // 1 is CMYK: the default CMYK profile; anything else the sRGB profile.
    QByteArray defaultProfile(int colorSpace) override;
    // True when the picture holds RGB pixels, which every load gives.
    bool convertToRgb(QImageEx &image) override;
};
