#pragma once

// The cameras the system offers (through the media plug-in).
namespace PlatformCamera {

using CountEntry = int (*)();

// False also when the plug-in is missing (with a warning).
bool available();

} // namespace PlatformCamera
