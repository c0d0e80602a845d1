// Entry of the menu-bar helper: one copy per user, running until the user quits it, the session
// ends or its bundle is gone.
#include "programs/helper/app/HelperProgram.h"
#include "toolkit/cocoa/TranslucentWindowShapes.h"
#include "toolkit/common-controls/probe/DesktopProbe.h"
#include "toolkit/ui-kit/controls/FocusRing.h"
#include "platform/HeapGrowth.h"
#include "platform/HttpClient.h"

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
    return purgo::helper::runHelperProgram(argc, argv);
}
