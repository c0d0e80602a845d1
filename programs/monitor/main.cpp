// Entry of the Trash monitor: one copy per user, running until it is ended or its bundle changes.
#include "programs/monitor/app/MonitorStartup.h"
#include "toolkit/cocoa/TranslucentWindowShapes.h"
#include "toolkit/common-controls/probe/DesktopProbe.h"
#include "toolkit/ui-kit/controls/FocusRing.h"
#include "platform/HeapGrowth.h"
#include "platform/HttpClient.h"
#include "platform/Dispatch.h"
#include "platform/EndingSignals.h"

#include <QtWidgets/QApplication>

#include <cstdio>

#include <unistd.h>

int main(int argc, char *argv[])
{
    // The allocator takes memory in large steps, before any thread starts.
    purgo::platform::reserveHeapGrowth();
    // The HTTP library's global state, once, before any thread may ask for a transfer.
    purgo::platform::HttpClient::initialize();
    purgo::DesktopProbe::startWithApplication();
    // The control with the keyboard shows a ring.
    purgo::FocusRing::startWithApplication();
    // Where no compositor runs, translucent windows show only what they paint.
    purgo::TranslucentWindowShapes::startWithApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PurgoMonitor"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Switched off, or the session ends: it quits as cleanly as it ends by itself.
    static_cast<void>(purgo::platform::quitOnEndingSignals());
    int status = 0;
    {
        const auto monitor = purgo::monitor::startMonitor(QApplication::arguments().mid(1), {}, {}, &purgo::monitor::wireMonitor);
        // Another copy runs (or none can): this one ends before it starts any work.
        if (monitor)
            status = QApplication::exec();
    }
    // No work of the queues outlives main: what still runs ends and its threads are joined.
    if (!purgo::platform::stopQueues(10 * 1000)) {
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(status);
    }
    return status;
}
