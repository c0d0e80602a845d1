// Fuzz target: what a peer's "/proc/<pid>" files say (memory map, status, environment, stat),
// which the peer shapes itself (file names, environment, its command name). Nothing may crash;
// every mapping kept is exactly one of anonymous, the kernel's own, gone, or a file named by an
// absolute path; a start time read is a decimal number, the one after the command name's last
// ")" whatever that name holds.
#include "programs/privileged-helper/service/PeerCheck.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto mappings = purgo::PeerCheck::executableMappings(text)) {
        for (const purgo::PeerCheck::CodeMapping &mapping : *mappings) {
            const int kinds = int(mapping.anonymous) + int(mapping.kernel) + int(mapping.deleted);
            if (kinds > 1 || (kinds == 0 && !mapping.path.startsWith(QLatin1Char('/'))))
                std::abort();
        }
    }
    if (const auto tracer = purgo::PeerCheck::tracerPid(text); tracer && *tracer < 0)
        std::abort();
    (void)purgo::PeerCheck::loaderVariableIn(text);
    if (const auto start = purgo::PeerCheck::startTimeInStat(text)) {
        if (start->isEmpty())
            std::abort();
        for (const char c : *start)
            if (c < '0' || c > '9')
                std::abort();
        // A command name may add any ")" and spaces of its own: the fields after it stay put.
        const qsizetype open = text.indexOf('(');
        const QByteArray renamed = text.left(open + 1) + ") x ) (" + text.mid(open + 1);
        if (purgo::PeerCheck::startTimeInStat(renamed) != start)
            std::abort();
    }
    return 0;
}
