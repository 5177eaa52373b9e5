#pragma once

#include <QtGlobal>

#include <memory>

class QLibrary;

// A plug-in loaded for one use and released when this goes out of scope, for a plug-in whose
// libraries should not stay in the process between uses (the PDF rasteriser). Only the file
// PluginLibrary::path finds is loaded, never one a library search path would find.
class ScopedPlugin
{
public:
    // A missing plug-in, or one that does not load, warns once and resolves nothing.
    explicit ScopedPlugin(const char *fileName);
    ~ScopedPlugin();
    ScopedPlugin(const ScopedPlugin &) = delete;
    ScopedPlugin &operator=(const ScopedPlugin &) = delete;

    bool isLoaded() const;
    // Null when the plug-in did not load, or (with a warning) when it lacks the symbol.
    QFunctionPointer resolve(const char *symbol);
    template <typename Entry>
    Entry entry(const char *symbol)
    {
        return reinterpret_cast<Entry>(resolve(symbol));
    }
    // Releases the plug-in before the scope ends; false when it was not loaded or another
    // user still holds it.
    bool unload();

private:
    const char *m_fileName;
    std::unique_ptr<QLibrary> m_library;
};
