#pragma once

#include "engine/apps/protocols/ScreenState.h"

#include <functional>

class QObject;

namespace purgo {

/// The screen of the main window that hosts a review panel (the applications screen).
class SelectedFilesVCHostScreen
{
public:
    virtual ~SelectedFilesVCHostScreen() = default;
    /// The screen now shown; it names the context of a removal started from the panel.
    [[nodiscard]] virtual ScreenState screenState() const = 0;
    /// The screen's bottom bar (told of recommendations after a removal), or null.
    [[nodiscard]] virtual QObject *bottomBarVC() const = 0;
    /// Drops the panel and its presenter.
    virtual void hideAndRemoveSelectedViewForced(bool forced) = 0;
};

/// Shows and hides a review panel: the slide-in presenter of the main window, or the separate
/// removal window of outside requests.
class SelectedFilesVCPresenterController
{
public:
    virtual ~SelectedFilesVCPresenterController() = default;
    /// False while the presenter animates; the panel then refuses to close.
    [[nodiscard]] virtual bool isReadyToWork() const = 0;
    /// The main window's screen hosting the panel, or null (the separate removal window).
    [[nodiscard]] virtual SelectedFilesVCHostScreen *controller() const = 0;
    /// Takes the panel away; `completion` runs once it is gone. `mainButtonAction` tells that the
    /// close comes from the main button of the success state.
    virtual void processCloseActionWithCompletion(std::function<void()> completion, bool mainButtonAction) = 0;
};

} // namespace purgo
