#pragma once

namespace purgo::platform {

/// Ends the program's event loop, as its own Quit does, when the session or another program asks
/// it to end (SIGTERM, SIGINT, SIGHUP): the program then winds down and exits with status 0.
///
/// Call once, on the main thread, once the application object exists. The handlers only write to
/// a pipe that the event loop reads; no signal is blocked, so the programs the process starts
/// get the ordinary handling back when they run. True when the handlers are in place.
[[nodiscard]] bool quitOnEndingSignals();

} // namespace purgo::platform
