#pragma once

#include <functional>

// SIGTERM, SIGINT, SIGHUP and SIGQUIT (a desktop session's end, `kill`, Ctrl+C, the closed
// terminal, Ctrl+Backslash) end the event loop through a self-pipe, so that the whole
// shutdown sequence runs; signals that follow the first change nothing. beforeQuit runs
// first, on the GUI thread, while the event loop still turns.
namespace PlatformSignals {

// From the first line of a start: a signal that comes before the application can act on
// it waits in the pipe instead of ending the process by its default action.
void holdQuitSignals();

// Acts on the held signals and every later one; holds them first if nothing did.
void installQuitHandler(const std::function<void()> &beforeQuit = {});

// A quit signal was acted on: an event loop started after it would not see it end.
bool quitRequested();

} // namespace PlatformSignals
