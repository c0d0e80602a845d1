/*
 * Keeps a process-wide stack with one disable flag for each open transaction.
 */
#include "platform/animation/Transaction.h"

#include <vector>

namespace purgo::platform {

namespace {
std::vector<bool> &frames()
{
    static std::vector<bool> stack;
    return stack;
}
} // namespace

void Transaction::begin()
{
    auto &stack = frames();
    // A nested transaction starts with the outer one's flag; changing it later leaves the outer
    // flag alone.
    stack.push_back(!stack.empty() && stack.back());
}

void Transaction::commit()
{
    auto &stack = frames();
    // A commit without a matching begin does nothing.
    if (!stack.empty())
        stack.pop_back();
}

bool Transaction::disableActions()
{
    const auto &stack = frames();
    return !stack.empty() && stack.back();
}

void Transaction::setDisableActions(bool disable)
{
    auto &stack = frames();
    if (!stack.empty())
        stack.back() = disable;
}

int Transaction::depth()
{
    return int(frames().size());
}

} // namespace purgo::platform
