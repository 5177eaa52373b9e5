#pragma once

#include <functional>

// SIGTERM, SIGINT, SIGHUP and SIGQUIT (a desktop session's end, `kill`, Ctrl+C, the closed
// terminal, Ctrl+Backslash) end the event loop through a self-pipe, so that the whole
// shutdown sequence runs; signals that follow the first change nothing. beforeQuit runs
// first, on the GUI thread, while the event loop still turns.
namespace PlatformSignals {

void installQuitHandler(const std::function<void()> &beforeQuit = {});

} // namespace PlatformSignals
