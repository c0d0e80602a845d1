// The interactor of the automatic selection against a recorded main window: the screen is
// shown first and reported on a later turn; without a window nothing is shown or selected.
#include "engine/main-window-core/AutoSelectByDmgInterfaceInteractor.h"

#include "engine/apps-list/AppsList.h"
#include "engine/kb/domains/DomainIdentifier.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// Writes each call as one line of text into a single log, so the tests can check the order of
// calls as well as their absence.
class RecordedMainWindow final : public AutoSelectByDmgMainWindowSide
{
public:
    bool hasMainWindowCtrl() const override { return present; }
    void showScreen(ScreenState screen, bool makeCenterColumnActive) override
    {
        // The screen and the flag are both written as numbers: the remains screen with an inactive
        // centre column gives "show 1 0".
        log.append(QStringLiteral("show %1 %2").arg(screen).arg(makeCenterColumnActive));
    }
    void selectAndShowAtTopApp(const AppsContainerPtr &item) override
    {
        log.append(QStringLiteral("select ") + item->domainIdentifier()->uniqueIdentifier());
    }
    void inAppDepExtensionsVCShowAndSelectItem(const ExtItemProtocolPtr &) override { log.append(QStringLiteral("select extension")); }

    bool present = true;
    QStringList log;
};

TEST(AutoSelectByDmgInterfaceInteractorTest, ShowsTheScreenThenReportsOnTheNextTurn)
{
    const auto window = std::make_shared<RecordedMainWindow>();
    auto interactor = std::make_shared<AutoSelectByDmgInterfaceInteractor>(window);
    const AppsListPtr list = AppsList::make(AppsList::applications);
    const AppsContainerPtr item = list->addAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.photo")));

    std::optional<bool> shown;
    // The answer handler captures the locals by reference, which holds because the event loop is
    // run below while they are still in scope. Selecting from inside the handler proves that the
    // screen is shown before the item is selected.
    interactor->showScreen(ScreenStateRemains, [&](bool answer) {
        shown = answer;
        if (answer)
            interactor->selectApp(item);
    });
    EXPECT_FALSE(shown.has_value()) << "the answer waits for the window to switch";
    EXPECT_EQ(window->log, QStringList{QStringLiteral("show 1 0")});
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, true);
    EXPECT_EQ(window->log, (QStringList{QStringLiteral("show 1 0"), QStringLiteral("select bi:com.acme.photo")}));
}

TEST(AutoSelectByDmgInterfaceInteractorTest, WithoutAMainWindowTheAnswerIsFalseAtOnce)
{
    const auto window = std::make_shared<RecordedMainWindow>();
    window->present = false;
    AutoSelectByDmgInterfaceInteractor interactor(window);
    std::optional<bool> shown;
    // No event loop turn follows, so the expectation below passes only if the handler was called
    // before showScreen returned.
    interactor.showScreen(ScreenStateApplications, [&](bool answer) { shown = answer; });
    EXPECT_EQ(shown, false);
    EXPECT_TRUE(window->log.isEmpty());

    // The shared side logs until the main window sets its own.
    AutoSelectByDmgInterfaceInteractor::setSharedMainWindowSide(nullptr);
    // After a null side is set the accessor still returns an object, one that reports no main
    // window, so it can be called without a null check.
    EXPECT_FALSE(AutoSelectByDmgInterfaceInteractor::sharedMainWindowSide()->hasMainWindowCtrl());
    AutoSelectByDmgInterfaceInteractor::setSharedMainWindowSide(window);
    window->present = true;
    std::optional<bool> sharedShown;
    // The temporary interactor is gone at the end of this statement, yet its answer arrives during
    // processEvents: a pending answer must not depend on the interactor staying alive.
    AutoSelectByDmgInterfaceInteractor().showScreen(ScreenStateExtensions, [&](bool answer) { sharedShown = answer; });
    QCoreApplication::processEvents();
    EXPECT_EQ(sharedShown, true);
    EXPECT_EQ(window->log, QStringList{QStringLiteral("show 2 0")});
    // Takes the recorded window out of the shared slot, so later tests do not reach it.
    AutoSelectByDmgInterfaceInteractor::setSharedMainWindowSide(nullptr);
}

} // namespace
} // namespace purgo::test
