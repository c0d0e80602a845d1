// The unpacker root runs over a user's bytes (see Unpacker.h).
#include "programs/privileged-helper/unpacker/Unpacker.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdio>
#include <sys/prctl.h>

#if defined(__SANITIZE_ADDRESS__)
#define PURGO_UNPACKER_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PURGO_UNPACKER_LEAK_CHECKED 1
#endif
#endif

#ifdef PURGO_UNPACKER_LEAK_CHECKED
// The leak checker finds a process's threads through its own /proc entries at exit, which a
// process that is not dumpable cannot read: in a sanitizer's build the unpacker, which makes
// itself not dumpable, is not leak-checked (its memory errors still are).
extern "C" int __lsan_is_turned_off()
{
    return 1;
}
#endif

int main(int argc, char *argv[])
{
    // Nothing else of this user may look into this process (its folder, its descriptors, its
    // memory through "/proc"), nor may a core file of it be written.
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        return 3;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    QByteArray reply;
    QByteArray errorOutput;
    const int status = purgo::Unpacker::run(arguments, &reply, &errorOutput);
    std::fwrite(reply.constData(), 1, size_t(reply.size()), stdout);
    std::fwrite(errorOutput.constData(), 1, size_t(errorOutput.size()), stderr);
    return status;
}
