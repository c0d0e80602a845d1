// The helper window drawn in its states with the three blocks over the features' real infos:
// every block scanning, every block filled, a block expanded, and the empty results; and the
// contrast of its texts in light and in dark.
#include "screens/helper/blocks/HelperDefaultBlockVC.h"

#include "screens/helper/ui/HelperWindow.h"
#include "screens/helper/ui/HelperApplicationsBlocks.h"
#include "screens/helper/ui/HelperFeaturesManager.h"
#include "screens/helper/ui/HelperStartupBlock.h"
#include "screens/helper/ui/HelperUpdaterBlock.h"
#include "screens/helper/ui/tests/HelperUiTestSupport.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "tests/common/ProgramTexts.h"

#include <gtest/gtest.h>

namespace purgo::helper::test {
namespace {

// Draws one window from the shared model. SetUp builds a presenter, then a features manager over
// m_model and that presenter, and makes the manager the window's delegate. The tests never touch
// the blocks' contents: they start scans and fill results in the model, open the window through
// showWindow, and reach a block only to expand it. Each state is then grabbed as a named picture,
// and the second test also measures contrast on it.
class HelperWindowPicturesTest : public UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // lines below would run on a fixture that is half set up.
        if (HasFatalFailure())
            return;
        m_presenter = std::make_shared<HelperPresenterImpl>();
        HelperFeaturesManager::Environment env;
        // Appearance observing is off for the manager, as the contrast test switches the
        // appearance itself through AppAppearanceManager.
        env.observeAppearance = false;
        m_manager = HelperFeaturesManager::make(m_model, allHelperFeatures(), m_presenter, {}, env);
        // The link runs both ways: the manager is made with the presenter, and the presenter's
        // window then gets the manager as delegate. That is why this can only come after make.
        m_presenter->helperWC()->setDelegate(m_manager);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the manager was built on the presenter, so the fixture lets go of
        // it first, and both go before the base fixture takes its own state down.
        m_manager.reset();
        m_presenter.reset();
        UiFixture::TearDown();
    }

    // Reaches a block's view through the manager's map of block presenters. The feature must have
    // a block there and its presenter must be a HelperDefaultBlockPresenterImpl, since the result
    // of the cast is used without a check.
    HelperDefaultBlockVC *block(HelperFeature feature) const
    {
        return std::dynamic_pointer_cast<HelperDefaultBlockPresenterImpl>(m_manager->featuresBlocks().at(feature))->vc();
    }
    // Opens the window with no status item and lets pending work settle before returning, so
    // callers can grab it at once. The contrast test calls it once per appearance, on the same
    // window.
    HelperMainWindow *showWindow() const
    {
        HelperWC *wc = m_presenter->helperWC();
        wc->showWindowUnder(nullptr, {});
        settle();
        return wc->window();
    }

    std::shared_ptr<HelperPresenterImpl> m_presenter;
    HelperFeaturesManagerPtr m_manager;
};

TEST_F(HelperWindowPicturesTest, ScanningFilledAndExpanded)
{
    // The scans start before the window is shown, so its first picture already has the three
    // features scanning. ASSERT ends the test if a start is refused, rather than saving a picture
    // under the wrong name.
    ASSERT_TRUE(m_model->startup()->beginScan(false));
    ASSERT_TRUE(m_model->updates()->beginScan(false));
    ASSERT_TRUE(m_model->applications()->beginScan(false));
    settle();
    HelperMainWindow *window = showWindow();
    grab(window, QStringLiteral("window-scanning"));

    // Both values of the agents' flag are present, so the expanded block is drawn with a mixed
    // list.
    fillStartup(m_model->startup(), agents({{QStringLiteral("com.example.sync"), true},
                                            {QStringLiteral("com.example.backup"), false},
                                            {QStringLiteral("com.example.notes"), true}}));
    fillUpdates(m_model->updates(), updatesOf({QStringLiteral("Editor"), QStringLiteral("Player")}));
    // 12'300'000'000 is above 4'294'967'295, the largest unsigned 32-bit number, so it would not
    // survive being narrowed to 32 bits on its way to the text.
    fillApplications(m_model->applications(), unusedApps({QStringLiteral("Atlas"), QStringLiteral("Budget"), QStringLiteral("Chess")}), 42,
                     12'300'000'000);
    grab(window, QStringLiteral("window-filled"));

    // The blocks are expanded one after another and the test collapses none, so the order of these
    // steps decides what each later picture holds.
    block(HelperFeature::startupPrograms)->setExpanded(true, false);
    settle();
    grab(window, QStringLiteral("window-startup-expanded"));
    block(HelperFeature::update)->setExpanded(true, false);
    settle();
    grab(window, QStringLiteral("window-updates-expanded"));
    block(HelperFeature::unusedApps)->setExpanded(true, false);
    settle();
    grab(window, QStringLiteral("window-unused-expanded"));
}

// Every text of the filled window, its three blocks expanded, reads at 4.5:1 against its ground
// in light and in dark (WCAG AA), with the appearance applied through the palette as the helper
// applies the one chosen in the main program.
TEST_F(HelperWindowPicturesTest, EveryTextReadsInLightAndInDark)
{
    // The choice is stored where the main program stores it, and the helper reads it there.
    AppAppearanceManager &appearance = AppAppearanceManager::shared();
    // The manager is one shared object for the process: the store, applier and announcer set here
    // would stay for later tests, so the end of this test takes them out again.
    appearance.setUserDefaults(UserDefaultsSettings::appGroupDefaults());
    appearance.setApplier(std::make_shared<PaletteAppearanceApplier>());
    appearance.setAnnouncer([](const QString &) {});

    ASSERT_TRUE(m_model->startup()->beginScan(false));
    ASSERT_TRUE(m_model->updates()->beginScan(false));
    ASSERT_TRUE(m_model->applications()->beginScan(false));
    fillStartup(m_model->startup(), agents({{QStringLiteral("com.example.sync"), true}, {QStringLiteral("com.example.backup"), false}}));
    fillUpdates(m_model->updates(), updatesOf({QStringLiteral("Editor"), QStringLiteral("Player")}));
    fillApplications(m_model->applications(), unusedApps({QStringLiteral("Atlas"), QStringLiteral("Budget")}), 42, 12'300'000'000);
    // Findings are gathered instead of asserted in the loop, so one run reports both appearances
    // and the restoring lines after the loop are still reached.
    QStringList poor;
    for (const auto &[type, name] : {std::pair{AppAppearanceType::light, QStringLiteral("light")},
                                     std::pair{AppAppearanceType::dark, QStringLiteral("dark")}}) {
        // The appearance changes before the window is shown and grabbed, so the picture and the
        // texts measured on it belong to the same palette.
        appearance.setAppearanceType(type);
        HelperMainWindow *window = showWindow();
        for (const HelperFeature feature : {HelperFeature::startupPrograms, HelperFeature::update, HelperFeature::unusedApps})
            block(feature)->setExpanded(true, false);
        settle();
        const QImage picture = grab(window, QStringLiteral("window-expanded-") + name);
        // Takes the live window together with its picture, and returns the texts below 4.5:1; an
        // empty list means this appearance passes.
        const auto low = purgo::test::lowContrastTexts(window, picture, 4.5, purgo::test::programTextOf, purgo::test::isExemptFromContrast);
        if (!low.isEmpty())
            poor.append(name + QStringLiteral(":\n") + purgo::test::describe(low));
    }
    // The type goes back to automatic while the applier and the store are still in place, so the
    // reset takes the same way as the choice did. Only then are they removed, and the verdict
    // comes last.
    appearance.setAppearanceType(AppAppearanceType::automatic);
    appearance.setApplier(nullptr);
    appearance.setAnnouncer({});
    appearance.setUserDefaults(nullptr);
    EXPECT_TRUE(poor.isEmpty()) << poor.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace purgo::helper::test
