#pragma once

#include "programs/helper/app/AppDelegate.h"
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

/// Listens as the helper, one copy per user, as launchd runs one copy of a login item; it is
/// handed no documents. Null when another copy already listens or the private folder is
/// unusable: the caller exits with 0.
[[nodiscard]] std::unique_ptr<platform::DocumentOpenServer> listenAsHelper();

/// Runs the delegate's set-up; the running helper keeps `server`.
[[nodiscard]] std::unique_ptr<RunningHelper> startHelper(std::unique_ptr<platform::DocumentOpenServer> server,
                                                         HelperDelegateEnvironment environment = {});

/// The program: the application object, the single-copy check, the wiring, the set-up and the
/// event loop. There are no command-line options. A second copy exits before it starts any work.
/// At the end the program does not wait for work still running on the queues (a scan, the rule
/// file's loading) and does not tear the libraries down under it: it saves nothing on the way
/// out, and ends the process at once.
int runHelperProgram(int argc, char *argv[]);

} // namespace purgo::helper
