#pragma once

// The master volume of the default sound card (ALSA simple mixer "Master"), read and set
// through the media plug-in.
namespace PlatformAudioVolume {

using VolumeEntry = int (*)();
using SetVolumeEntry = bool (*)(int percent);

// Percent of the control's range, or -1 when no mixer answers.
int volume();
// Sets the percentage (not clamped); true when the mixer took it.
bool setVolume(int percent);

// The scaling between a control's raw value and percent, truncated toward zero.
// False for an empty range (maximum equal to minimum).
inline bool percentFromRaw(long value, long minimum, long maximum, int *percent)
{
    const long long span = (long long)maximum - minimum;
    if (span == 0)
        return false;
    *percent = int(((long long)value - minimum) * 100 / span);
    return true;
}

inline long rawFromPercent(int percent, long minimum, long maximum)
{
    return long(minimum + (long long)percent * ((long long)maximum - minimum) / 100);
}

} // namespace PlatformAudioVolume
