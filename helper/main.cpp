// Entry of the menu-bar helper: one copy per user, running until the user quits it, the session
// ends or its bundle is gone.
#include "helper/app/HelperProgram.h"
#include "packages/cocoa/TranslucentWindowShapes.h"
#include "packages/common-controls/probe/DesktopProbe.h"

int main(int argc, char *argv[])
{
    purgo::DesktopProbe::startWithApplication();
    // Where no compositor runs, translucent windows show only what they paint.
    purgo::TranslucentWindowShapes::startWithApplication();
    return purgo::helper::runHelperProgram(argc, argv);
}
