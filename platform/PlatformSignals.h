#pragma once

// SIGTERM and SIGINT end the event loop (self-pipe), so that a desktop session's
// end or Ctrl+C runs the whole shutdown sequence.
namespace PlatformSignals {

void installQuitHandler();

} // namespace PlatformSignals
