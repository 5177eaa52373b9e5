#pragma once

// The master volume of the default sound card (ALSA simple mixer "Master").
namespace PlatformAudioVolume {

// Percent of the control's range, or -1 when no mixer answers.
int volume();
// Sets the percentage (not clamped); true when the mixer took it.
bool setVolume(int percent);

// The scaling between a control's raw value and percent, truncated toward zero.
// False for an empty range (maximum equal to minimum).
bool percentFromRaw(long value, long minimum, long maximum, int *percent);
long rawFromPercent(int percent, long minimum, long maximum);

} // namespace PlatformAudioVolume
