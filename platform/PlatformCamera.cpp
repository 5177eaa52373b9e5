/*
 * Asks the plug-in for its camera count; without the entry there are none.
 */
#include "PlatformCamera.h"

#include "MediaPlugin.h"

namespace PlatformCamera {

bool available()
{
    const auto count = MediaPlugin::entry<CountEntry>(MediaPlugin::CameraCountEntry);
    return count && count() > 0;
}

} // namespace PlatformCamera
