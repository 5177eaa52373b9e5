/*
 * Makes the loop through the media plug-in's entry function; the caller owns it.
 */
#include "SoundLoop.h"

#include "MediaPlugin.h"

std::unique_ptr<SoundLoop> SoundLoop::create(const QString &file)
{
    const auto make = MediaPlugin::entry<Entry>(MediaPlugin::SoundLoopEntry);
    return std::unique_ptr<SoundLoop>(make ? make(file) : nullptr);
}
