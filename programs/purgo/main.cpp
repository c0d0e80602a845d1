// Entry of the main application.
#include "programs/purgo/delegate/RunPurgo.h"
#include "toolkit/cocoa/TranslucentWindowShapes.h"
#include "toolkit/common-controls/probe/DesktopProbe.h"
#include "toolkit/ui-kit/controls/FocusRing.h"
#include "platform/HeapGrowth.h"
#include "platform/HttpClient.h"

#include <QtCore/QtGlobal>

int main(int argc, char *argv[])
{
    // The allocator takes memory in large steps, before any thread starts.
    purgo::platform::reserveHeapGrowth();
    // The HTTP library's global state, once, before any thread may ask for a transfer.
    purgo::platform::HttpClient::initialize();
    // No generated code in this process: the privileged update helper serves only a process
    // whose every executable page comes from a file of root's, and the JITs of regular
    // expressions and of the script engine map anonymous executable memory. Set before the
    // first expression or script runs.
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
    qputenv("QV4_FORCE_INTERPRETER", "1");
    purgo::DesktopProbe::startWithApplication();
    // The control with the keyboard shows a ring.
    purgo::FocusRing::startWithApplication();
    // Where no compositor runs, translucent windows show only what they paint.
    purgo::TranslucentWindowShapes::startWithApplication();
    return purgo::runPurgo(argc, argv);
}
