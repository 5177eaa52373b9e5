#pragma once

#include "PluginLibrary.h"

// Sound and camera devices (Qt Multimedia, the sound server, the mixer) live in a plug-in
// loaded on first use: their twenty-odd libraries would otherwise load at every start.
// Both sides are built from this tree with one compiler, so the plug-in hands out the
// application's own interfaces and resolves their base classes from the loaded program.
namespace MediaPlugin {

constexpr char FileName[] = "libmedia.so";
constexpr char PlayerEntry[] = "inkvaneCreateMediaPlayer";
constexpr char AudioInputEntry[] = "inkvaneCreateAudioInput";
constexpr char CameraCountEntry[] = "inkvaneCameraCount";
constexpr char SoundLoopEntry[] = "inkvaneCreateSoundLoop";
constexpr char LoopbackEntry[] = "inkvaneOpenLoopbackCapture";
constexpr char VolumeEntry[] = "inkvaneMasterVolume";
constexpr char SetVolumeEntry[] = "inkvaneSetMasterVolume";

// The plug-in's entry, or null (with a warning) when the plug-in or the entry is missing.
template <typename Entry>
Entry entry(const char *name)
{
    return PluginLibrary::entry<Entry>(FileName, name);
}

} // namespace MediaPlugin
