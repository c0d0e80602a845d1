// Entry of the menu-bar helper: one copy per user, running until the user quits it, the session
// ends or its bundle is gone.
#include "helper/app/HelperProgram.h"

int main(int argc, char *argv[])
{
    return purgo::helper::runHelperProgram(argc, argv);
}
