// The feed replacer's header and the removal services' both name a `Workspace`, so the row that
// reads the replacer asks here, in a file of its own.
#include "engine/updates-core/SUFeedURLReplacer.h"

namespace purgo::test {

bool knownApplicationResolverIsSet()
{
    return SUFeedURLReplacer::hasKnownApplicationResolver();
}

} // namespace purgo::test
