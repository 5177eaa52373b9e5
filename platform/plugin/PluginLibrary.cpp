/*
 * Finds a plug-in's file, loads it and looks up its entry. resolve() builds on load(), and load()
 * on path(); a failure is logged at the step that meets it and reaches the caller as false or
 * null.
 */
#include "PluginLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <QtDebug>

#include <dlfcn.h>

namespace PluginLibrary {

namespace {

// The folder of the module (library or program) that holds this code.
QString moduleFolder()
{
    // dladdr names the module that contains this function's address, so code built into a library
    // gets the library's folder, not the program's.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&moduleFolder), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

} // namespace

QString path(const char *fileName)
{
    QStringList folders;
    // The folders are searched in the order they are added, so a file in the configured one wins
    // over the others.
    const QString configured = qEnvironmentVariable("INKVANE_PLUGIN_DIR");
    if (!configured.isEmpty())
        folders << configured;
    folders << moduleFolder() + QStringLiteral("/plugins");
    // applicationDirPath() needs the application object, which a very early call may not have yet.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
    for (const QString &folder : qAsConst(folders)) {
        const QString candidate = folder + QLatin1Char('/') + QLatin1String(fileName);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

bool load(QLibrary &library, const char *fileName)
{
    const QString file = path(fileName);
    if (file.isEmpty()) {
        qWarning("plug-in: %s is missing", fileName);
        return false;
    }
    library.setFileName(file);
    if (!library.load()) {
        qWarning().noquote() << "plug-in:" << library.errorString();
        return false;
    }
    return true;
}

QFunctionPointer resolve(const char *fileName, const char *symbol)
{
    // Never unloaded: objects the plug-in made live until the process ends.
    QLibrary library;
    if (!load(library, fileName))
        return nullptr;
    const QFunctionPointer entry = library.resolve(symbol);
    if (!entry)
        qWarning("plug-in: %s has no %s", fileName, symbol);
    return entry;
}

} // namespace PluginLibrary
