/*
 * Picks a default ICC profile by colour-space number, and reports any non-null image as RGB
 * without touching its pixels.
 */
#include "CColorSpaceFactory.h"

#include "CPnLcmsManager.h"
#include "QImageEx.h"

namespace {
constexpr int kCmykSpace = 1;
}

QByteArray CColorSpaceFactory::defaultProfile(int colorSpace)
{
    return colorSpace == kCmykSpace ? CPnLcmsManager::defaultCmykIcc() : CPnLcmsManager::srgbIcc();
}

bool CColorSpaceFactory::convertToRgb(QImageEx &image)
{
    return !image.isNull();
}
