#pragma once

#include <QString>
#include <QtGlobal>

class QLibrary;

// The application's plug-ins: libraries whose dependencies start-up should not load (G'MIC,
// ffmpeg's codecs, the web engine, sound and camera devices, RAW decoding, SVG drawing,
// printing, the secret store's client, the session bus), loaded on first use from the
// "plugins" folder beside the library or program this code runs in, or from
// $INKVANE_PLUGIN_DIR when it is set. Their interfaces live beside this file; the PDF
// rasteriser is loaded for each use instead (ScopedPlugin).
namespace PluginLibrary {

// The plug-in's file, or empty when no folder holds it.
QString path(const char *fileName);
// Loads the plug-in's file into library; false (with one warning) when the plug-in is
// missing or does not load.
bool load(QLibrary &library, const char *fileName);
// The symbol of the plug-in, loaded once and kept for the process; null (with a warning)
// when the plug-in or the symbol is missing.
QFunctionPointer resolve(const char *fileName, const char *symbol);

// The same, typed as the plug-in's entry function.
template <typename Entry>
Entry entry(const char *fileName, const char *symbol)
{
    return reinterpret_cast<Entry>(resolve(fileName, symbol));
}

// The one object a plug-in hands out, made by its entry on first use and kept for the
// process; null when the plug-in is missing. Interface names the plug-in's PluginFile,
// EntryName and Entry (a function taking nothing).
template <typename Interface>
Interface *kept()
{
    static Interface *const object = []() -> Interface * {
        const auto make = entry<typename Interface::Entry>(Interface::PluginFile, Interface::EntryName);
        return make ? make() : nullptr;
    }();
    return object;
}

} // namespace PluginLibrary
