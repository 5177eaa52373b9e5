/*
 * Gets the shared bus from PluginLibrary on each call, storing nothing here.
 */
#include "DesktopBus.h"

#include "PluginLibrary.h"

DesktopBus *DesktopBus::instance()
{
    return PluginLibrary::kept<DesktopBus>();
}
