#pragma once
// Pairs of an installed and an offered version with their place in the one release order, for
// the tests that hold every caller to it: discovery offers exactly the later ones, and root takes
// exactly the ones that are not earlier.

#include <optional>

namespace purgo::test {

struct ReleaseOrderPair
{
    const char *installed;
    const char *offered;
    /// 1: the offered version is the later one, 0: the same, -1: earlier; nothing: the two cannot
    /// be ordered.
    std::optional<int> order;
};

inline constexpr ReleaseOrderPair releaseOrderPairs[] = {
    {"2.0", "2.0b1", -1},         // digits alone read 2.0.1
    {"1.0.0-rc.1", "1.0.0", 1},   // digits alone read 1.0.0.1 against 1.0.0
    {"1.5", "1.0b7", -1},         // digits alone read 1.7
    {"1.4", "1.4-rc9", -1},       // digits alone read 1.49
    {"1.4-rc9", "1.4", 1},
    {"1.9", "1.10", 1},
    {"2.0", "2.0.0", 0},
    {"128.5.0esr", "128.6.0esr", 1},
    {"1.4", "1.4 (45)", std::nullopt},
};

} // namespace purgo::test
