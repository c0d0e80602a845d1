// A stand-in companion program for tests: it runs until it is asked to end (or two minutes have
// passed, so that a failed test leaves nothing behind). Copied into fixture bundles' "Contents/MacOS".
#include <csignal>

#include <unistd.h>

int main()
{
    ::alarm(120);
    for (;;)
        ::pause();
}
