#pragma once

#include "PluginLibrary.h"

#include <QString>

#include <functional>

// The desktop's session bus (the file manager, the secret service) is reached through a
// plug-in loaded on first use, so that start-up does not load the bus library and its chain
// of libraries. Both sides are built from this tree with one compiler, so the plug-in hands
// out a C++ object.
class DesktopBus
{
public:
    static constexpr char PluginFile[] = "libdesktopbus.so";
    static constexpr char EntryName[] = "inkvaneDesktopBus";
    using Entry = DesktopBus *(*)();

    // The plug-in's one bus client, kept for the process; null (after one warning) when the
    // plug-in is missing, which callers treat as a desktop without a session bus.
    static DesktopBus *instance() { return PluginLibrary::kept<DesktopBus>(); }

    virtual ~DesktopBus() = default;

    // Whether the session bus has the service, or can start it on demand.
    virtual bool serviceAvailable(const QString &name) = 0;
    // Asks the file manager to show the file (a file: URL) selected; false when there is no
    // file manager on the bus or it did not answer within the time.
    virtual bool showItems(const QString &fileUrl, int timeoutMs) = 0;
    // The same without waiting: done is called later on this thread with the answer.
    virtual void showItemsLater(const QString &fileUrl, std::function<void(bool)> done) = 0;
};
