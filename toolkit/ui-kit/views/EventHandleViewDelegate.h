#pragma once

class QKeyEvent;

namespace purgo {

/// Receives key presses from the event-handling views; answers whether it used the key.
class EventHandleViewDelegate
{
public:
    virtual ~EventHandleViewDelegate() = default;
    [[nodiscard]] virtual bool eventHandleViewTranslateEvent(const QKeyEvent &event) = 0;
};

} // namespace purgo
