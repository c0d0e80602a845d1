/*
 * Turns arrow and Tab presses into focus moves between neighbouring panes, over links that
 * ResponderAssigner sets on both sides.
 */
#include "toolkit/ui-kit/views/FocusMovement.h"

#include "platform/KeyCodes.h"

namespace purgo {

bool MoveResponderSupportViewController::eventHandleViewTranslateEvent(const QKeyEvent &event)
{
    // Empty for a key without a code, which equals none of the codes below, so the press is
    // declined.
    const std::optional<int> code = platform::macKeyCode(event.key(), event.modifiers());
    std::shared_ptr<MoveResponderProtocol> target;
    if (code == platform::MacKeyCode::arrowLeft)
        target = leftNextResponder();
    else if (code == platform::MacKeyCode::arrowRight || code == platform::MacKeyCode::tab)
        target = rightNextResponder();
    else
        return false;
    if (target)
        target->makeFirstResponder();
    return true;
}

// A null side clears the other pane's link, leaving it without a neighbour there.
void ResponderAssigner::linkRespondersWithLeft(const std::shared_ptr<MoveResponderSupportProtocol> &left,
                                               const std::shared_ptr<MoveResponderSupportProtocol> &right)
{
    if (left)
        left->setRightNextResponder(right);
    if (right)
        right->setLeftNextResponder(left);
}

} // namespace purgo
