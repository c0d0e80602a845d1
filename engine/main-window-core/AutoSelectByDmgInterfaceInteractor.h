#pragma once

#include "engine/apps-list/AutoSelectByDmgSelection.h"

#include <memory>

namespace purgo {

/// The main window as the automatic selection reaches it: whether the window controller and
/// its applications view controller exist, and the three things it is asked to do. The main
/// window implements it once it exists; until then the shared side only logs.
class AutoSelectByDmgMainWindowSide
{
public:
    virtual ~AutoSelectByDmgMainWindowSide() = default;
    /// `getMainWindowCtrl` and its `getApplicationsVC` are present.
    [[nodiscard]] virtual bool hasMainWindowCtrl() const = 0;
    virtual void showScreen(ScreenState screen, bool makeCenterColumnActive) = 0;
    /// Selects the entry in the applications list and scrolls it to the top (only selects).
    virtual void selectAndShowAtTopApp(const AppsContainerPtr &item) = 0;
    virtual void inAppDepExtensionsVCShowAndSelectItem(const ExtItemProtocolPtr &item) = 0;
};

/// The interactor of the selection stages: shows a screen and reports on the next turn of the
/// main queue that it is shown (at once false without a main window), then selects.
///
///     auto interactor = std::make_shared<AutoSelectByDmgInterfaceInteractor>();
///     interactor->showScreen(ScreenStateApplications, [=](bool shown) { if (shown) interactor->selectApp(item); });
///
/// Main thread only.
class AutoSelectByDmgInterfaceInteractor final : public AutoSelectByDmgInteractorProtocol
{
public:
    /// An interactor on `side`; null: the shared side at the time of each call.
    explicit AutoSelectByDmgInterfaceInteractor(std::shared_ptr<AutoSelectByDmgMainWindowSide> side = nullptr);

    /// The main window's side; a logging one without a window until the main window sets its own.
    [[nodiscard]] static std::shared_ptr<AutoSelectByDmgMainWindowSide> sharedMainWindowSide();
    /// The main window, when it exists (null: back to the logging side).
    static void setSharedMainWindowSide(std::shared_ptr<AutoSelectByDmgMainWindowSide> side);

    void showScreen(ScreenState screen, std::function<void(bool shown)> completion) override;
    void selectApp(const AppsContainerPtr &item) override;
    void selectExtensionItem(const ExtItemProtocolPtr &item) override;

private:
    [[nodiscard]] std::shared_ptr<AutoSelectByDmgMainWindowSide> side() const;

    std::shared_ptr<AutoSelectByDmgMainWindowSide> m_side;
};

} // namespace purgo
