/*
 * Looks up the plug-in's entry at each call; without it reading gives -1 and setting gives false.
 */
#include "PlatformAudioVolume.h"

#include "MediaPlugin.h"

namespace PlatformAudioVolume {

int volume()
{
    const auto read = MediaPlugin::entry<VolumeEntry>(MediaPlugin::VolumeEntry);
    return read ? read() : -1;
}

bool setVolume(int percent)
{
    const auto write = MediaPlugin::entry<SetVolumeEntry>(MediaPlugin::SetVolumeEntry);
    return write && write(percent);
}

} // namespace PlatformAudioVolume
