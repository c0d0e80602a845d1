// Entry of the main application.
#include "app/shell/delegate/RunPurgo.h"
#include "packages/common-controls/probe/DesktopProbe.h"

int main(int argc, char *argv[])
{
    purgo::DesktopProbe::startWithApplication();
    return purgo::runPurgo(argc, argv);
}
