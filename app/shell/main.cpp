// Entry of the main application.
#include "app/shell/delegate/RunPurgo.h"

int main(int argc, char *argv[])
{
    return purgo::runPurgo(argc, argv);
}
