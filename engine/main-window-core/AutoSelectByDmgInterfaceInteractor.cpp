#include "engine/main-window-core/AutoSelectByDmgInterfaceInteractor.h"

#include "platform/Dispatch.h"

#include <QtCore/QLoggingCategory>

#include <mutex>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcSelectInteractor, "purgo.mainwindow.autoselect")

/// Before the main window exists: nothing to show or select, each request logged.
class LoggingMainWindowSide final : public AutoSelectByDmgMainWindowSide
{
public:
    // This answer makes showScreen of the interactor finish with false before it reaches the
    // logging method below.
    bool hasMainWindowCtrl() const override { return false; }
    void showScreen(ScreenState screen, bool) override { qCInfo(lcSelectInteractor) << "no main window to show screen" << screen; }
    void selectAndShowAtTopApp(const AppsContainerPtr &) override { qCInfo(lcSelectInteractor) << "no main window to select in"; }
    void inAppDepExtensionsVCShowAndSelectItem(const ExtItemProtocolPtr &) override
    {
        qCInfo(lcSelectInteractor) << "no main window to select an extension in";
    }
};

std::mutex g_sideLock;
std::shared_ptr<AutoSelectByDmgMainWindowSide> g_side; // Guarded by g_sideLock.

} // namespace

AutoSelectByDmgInterfaceInteractor::AutoSelectByDmgInterfaceInteractor(std::shared_ptr<AutoSelectByDmgMainWindowSide> side)
    : m_side(std::move(side))
{
}

std::shared_ptr<AutoSelectByDmgMainWindowSide> AutoSelectByDmgInterfaceInteractor::sharedMainWindowSide()
{
    // The lock covers both the check and the creation, so simultaneous first calls share one
    // object. The returned shared_ptr keeps that side alive even if it is replaced afterwards.
    std::lock_guard guard(g_sideLock);
    if (!g_side)
        g_side = std::make_shared<LoggingMainWindowSide>();
    return g_side;
}

void AutoSelectByDmgInterfaceInteractor::setSharedMainWindowSide(std::shared_ptr<AutoSelectByDmgMainWindowSide> side)
{
    std::lock_guard guard(g_sideLock);
    // Null is allowed: the next sharedMainWindowSide call then creates a new logging side.
    g_side = std::move(side);
}

std::shared_ptr<AutoSelectByDmgMainWindowSide> AutoSelectByDmgInterfaceInteractor::side() const
{
    return m_side ? m_side : sharedMainWindowSide();
}

void AutoSelectByDmgInterfaceInteractor::showScreen(ScreenState screen, std::function<void(bool)> completion)
{
    // Looked up once, so the check and the request go to the same side even if the shared one
    // changes in between.
    const auto window = side();
    if (!window->hasMainWindowCtrl()) {
        // Runs before showScreen returns, unlike the success case, so the caller must be ready for
        // both timings. The completion must not be empty, as it is called unchecked.
        completion(false);
        return;
    }
    window->showScreen(screen, false);
    // The window switches first; the item is selected on the next turn.
    platform::onMain([completion = std::move(completion)] { completion(true); });
}

void AutoSelectByDmgInterfaceInteractor::selectApp(const AppsContainerPtr &item)
{
    // A null entry is dropped here and never reaches the window side.
    if (item)
        side()->selectAndShowAtTopApp(item);
}

void AutoSelectByDmgInterfaceInteractor::selectExtensionItem(const ExtItemProtocolPtr &item)
{
    if (item)
        side()->inAppDepExtensionsVCShowAndSelectItem(item);
}

} // namespace purgo
