#pragma once

#include "helper/app/AppDelegate.h"
#include "platform/desktop/DocumentOpenServer.h"

#include <memory>

namespace purgo::helper {

/// The helper's start-up wiring, its share of what the main program's scan wiring sets: the
/// application test of the file layer, the system applications of the knowledge base (loaded
/// on a worker), the update readers, the switching of startup programs (the shared switch
/// manager, the application login-item switch, the session login-item remover), the palette
/// applier of the appearance, the activation notice and the network watch, and the launchd and
/// script stand-ins of the enclosing main application. Called after the application object
/// exists; a second call sets the same again.
void wireHelper();

/// The running helper: its delegate and the server that keeps it single.
struct RunningHelper
{
    std::shared_ptr<AppDelegate> delegate;
    std::unique_ptr<platform::DocumentOpenServer> server;
};

/// Listens as the helper (one copy per user) and runs the delegate's set-up. Null when another
/// copy already listens or the private folder is unusable: the caller exits with 0.
[[nodiscard]] std::unique_ptr<RunningHelper> startHelper(HelperDelegateEnvironment environment = {});

/// The program: the application object, the wiring, the set-up and the event loop. There are no
/// command-line options.
int runHelperProgram(int argc, char *argv[]);

} // namespace purgo::helper
