#pragma once

#include <functional>

// SIGTERM and SIGINT (a desktop session's end, `kill`, Ctrl+C) end the event loop through
// a self-pipe, so that the whole shutdown sequence runs. beforeQuit runs first, on the GUI
// thread, while the event loop still turns.
namespace PlatformSignals {

void installQuitHandler(const std::function<void()> &beforeQuit = {});

} // namespace PlatformSignals
