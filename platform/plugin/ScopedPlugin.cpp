/*
 * Holds one loaded library for as long as the object lives. The constructor keeps the QLibrary
 * only when loading succeeded, so a null m_library stands both for a failed load and for an
 * earlier unload().
 */
#include "ScopedPlugin.h"

#include "PluginLibrary.h"

#include <QLibrary>
#include <QtDebug>

// The name is kept as a bare pointer for the warning in resolve(), so it must outlive this object,
// as a literal does.
ScopedPlugin::ScopedPlugin(const char *fileName) : m_fileName(fileName), m_library(std::make_unique<QLibrary>())
{
    if (!PluginLibrary::load(*m_library, fileName))
        m_library.reset();
}

ScopedPlugin::~ScopedPlugin()
{
    unload();
}

bool ScopedPlugin::isLoaded() const
{
    return m_library != nullptr;
}

QFunctionPointer ScopedPlugin::resolve(const char *symbol)
{
    if (!m_library)
        return nullptr;
    const QFunctionPointer entry = m_library->resolve(symbol);
    if (!entry)
        qWarning("plug-in: %s has no %s", m_fileName, symbol);
    return entry;
}

bool ScopedPlugin::unload()
{
    if (!m_library)
        return false;
    const bool released = m_library->unload();
    m_library.reset();
    return released;
}
