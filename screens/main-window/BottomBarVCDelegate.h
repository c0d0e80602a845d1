#pragma once

#include <memory>

namespace purgo {

class BottomBarStateConfigurator;
class BottomBarVC;

/// What the bottom bar asks of the column host.
class BottomBarVCDelegate
{
public:
    virtual ~BottomBarVCDelegate() = default;
    /// The answers of the screen on show; null: the bar shows a disabled "Remove" and nothing else.
    [[nodiscard]] virtual std::shared_ptr<BottomBarStateConfigurator> bottomBarGetStateConfigurator(BottomBarVC &bar) = 0;
    virtual void bottomBarOnActionButtonPressed(BottomBarVC &bar) = 0;
};

} // namespace purgo
