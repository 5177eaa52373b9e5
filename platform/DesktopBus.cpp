#include "DesktopBus.h"

#include "PluginLibrary.h"

DesktopBus *DesktopBus::instance()
{
    static DesktopBus *const loaded = []() -> DesktopBus * {
        const auto entry = PluginLibrary::entry<Entry>(PluginFile, EntryName);
        return entry ? entry() : nullptr;
    }();
    return loaded;
}
