#pragma once

#include "programs/monitor/app/AppDelegate.h"
#include "screens/monitor/RichNotificationWC.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/desktop/DocumentOpenServer.h"

#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace purgo::monitor {

/// The running monitor: its delegate, its leftovers window and the server that receives the
/// files handed to it.
struct RunningMonitor
{
    std::unique_ptr<RichNotificationWC> window;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<platform::DocumentOpenServer> server;
    /// The main program's announcement of a new appearance choice, applied here too.
    platform::ObserverToken appearanceObserver;
};

/// The monitor's start-up wiring: the application test of the file layer, the appearance of the
/// group suite, and the knowledge base's system applications for the trashed-application test
/// (loaded on a worker; none is the system's before). Called once.
void wireMonitor();

/// Listens as the monitor and runs the launch sequence; the files named in `arguments` (the
/// program's arguments after its name) go the way of files handed over later. Null when
/// another copy of the monitor already listens (or the private folder is unusable): the caller
/// exits, as only one copy runs, and `wire` is not called. Otherwise `wire` (the program's
/// start-up wiring, `wireMonitor`, which starts work on the queues) runs once this copy
/// listens, before the launch sequence. Accepted bundles go to the leftovers window.
[[nodiscard]] std::unique_ptr<RunningMonitor> startMonitor(const QStringList &arguments, AppDelegate::Environment environment = {},
                                                           RichNotificationEnvironment windowEnvironment = {},
                                                           const std::function<void()> &wire = {});

} // namespace purgo::monitor
