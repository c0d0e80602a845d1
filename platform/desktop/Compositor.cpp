/*
 * Answers from a process-wide override when one is set, otherwise from the X11 selection's owner;
 * a lookup without a result counts as compositing.
 */
#include "platform/desktop/Compositor.h"

#include "platform/desktop/X11Selection.h"

namespace purgo::platform {

namespace {

std::optional<bool> &testAnswer()
{
    static std::optional<bool> answer;
    return answer;
}

} // namespace

bool Compositor::isCompositing()
{
    if (testAnswer())
        return *testAnswer();
    return internal::x11ScreenSelectionHasOwner("_NET_WM_CM_S").value_or(true);
}

void Compositor::setAnswerForTesting(std::optional<bool> answer)
{
    testAnswer() = answer;
}

} // namespace purgo::platform
