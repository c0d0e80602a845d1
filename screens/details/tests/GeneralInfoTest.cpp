// The general-information header's configuration by item kind, and its expert-mode switch.
#include "screens/details/AppGeneralInfoPresenter.h"

#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

// Checks the header's configuration for each kind of item, and the expert-mode switch from click
// to stored mode. A fake header stands in for the real view: it keeps the last configuration, logs
// the switch changes and exposes the click block, so a test can press the switch by calling it.
// The mode lives in a shared manager whose lock runs on a manual clock, so time moves only when
// the test advances it.
class RecordingHeader final : public AppGeneralInfoView
{
public:
    QWidget *view() override { return &widget; }
    void configure(const AppGeneralInfoPresenterConfigPtr &c) override { config = c; }
    // Logged as the state followed by "a" when animated: "0" is off without animation, "1a" is on
    // with it.
    void setExpertModeSwitchOn(bool on, bool animated) override { switches << QStringLiteral("%1%2").arg(on).arg(animated ? "a" : ""); }
    void setSwitchExpertModeBlock(std::function<void()> block) override { click = std::move(block); }
    QWidget widget;
    AppGeneralInfoPresenterConfigPtr config;
    QStringList switches;
    std::function<void()> click;
};

class GeneralInfoTest : public ModelFixture
{
};

TEST_F(GeneralInfoTest, TheConfigurationFollowsTheItemKind)
{
    const FakeEntryPtr single = FakeEntry::make(QStringLiteral("com.example.notes"));
    const FakeEntryPtr group = FakeEntry::make(QStringLiteral("com.example.group"), false, false);
    const FakeEntryPtr withFiles = FakeEntry::make(QStringLiteral("com.example.mail"));
    withFiles->getDependencies()->addDependencyItem(item(file(QStringLiteral("Library/Caches/mail.db")), kCaches, 10), kCaches);
    withFiles->getDependencies()->addDependencyItem(item(folder(QStringLiteral("Library/Caches/com.example.mail")), kCaches, 10), kCaches);
    // The count takes in folders and other items, so it never calls them files.
    const FakeEntryPtr withFolder = FakeEntry::make(QStringLiteral("com.example.maps"));
    withFolder->getDependencies()->addDependencyItem(item(folder(QStringLiteral("Library/Caches/com.example.maps")), kCaches, 10), kCaches);
    // Lets work waiting on the main queue run before the counts are read.
    drainMainQueue();
    const struct
    {
        FakeEntryPtr item;
        const char *description;
        const char *count;
        bool group;
    } cases[] = {
        {single, "Application files and folders", "0 Items", false},
        {withFiles, "Application files and folders", "2 Items", false},
        {withFolder, "Application files and folders", "1 Item", false},
        {group, "Group with 0 applications", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        const auto config = AppGeneralInfoPresenterConfig::fromItem(c.item);
        EXPECT_EQ(config->title, c.item->displayName());
        EXPECT_EQ(config->description, QString::fromUtf8(c.description));
        EXPECT_EQ(config->count, QString::fromUtf8(c.count));
        EXPECT_EQ(config->isGroupApp, c.group);
        // Both callbacks must have been called by the time the check below runs. No events are
        // processed in between, so a late answer, or none at all, would leave the count under 2.
        int answers = 0;
        config->getCompanyName([&](const std::optional<QString> &) { ++answers; });
        config->getNotarizationState([&](const std::shared_ptr<NotarizationStateWrapper> &) { ++answers; });
        EXPECT_EQ(answers, 2);
    }
    const auto none = AppGeneralInfoPresenterConfig::empty();
    EXPECT_TRUE(none->title.isEmpty());
    EXPECT_FALSE(none->permissions);
    // A null item is accepted and gives an empty title instead of failing.
    EXPECT_EQ(AppGeneralInfoPresenterConfig::fromItem(nullptr)->title, QString());
}

TEST_F(GeneralInfoTest, TheSwitchFlipsTheModeOnlyWhenItMayChange)
{
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.general-info-test"));
    const auto clock = std::make_shared<platform::ManualClock>();
    // The manual clock and the suite name are in place before the manager is created, so it never
    // starts on the real clock.
    platform::Clock::setDefaultClock(clock);
    AppsRemoveModeManager::setShared(std::make_shared<AppsRemoveModeManager>());
    auto header = std::make_unique<RecordingHeader>();
    // The presenter takes ownership of the header on the next line; this pointer is good while the
    // presenter lives.
    RecordingHeader *h = header.get();
    const auto presenter = AppGeneralInfoPresenterImpl::make(std::move(header));
    EXPECT_EQ(h->switches, QStringList{QStringLiteral("0")});
    h->click();
    EXPECT_TRUE(AppsRemoveModeManager::shared()->isExpertModeTurnOn());
    EXPECT_EQ(h->switches.last(), QStringLiteral("1a"));
    h->click(); // inside the lock
    EXPECT_TRUE(AppsRemoveModeManager::shared()->isExpertModeTurnOn());
    // Moves past the lock that the first click started. Without this the change back to normal
    // mode further down would still fall inside it.
    clock->advance(AppsRemoveModeManager::ModeLockMs);
    drainMainQueue();
    presenter->configure(AppGeneralInfoPresenterConfig::empty());
    EXPECT_TRUE(h->config);
    // Leaves the mode off, then runs out the lock this change starts before the shared manager and
    // clock are removed.
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(false);
    clock->advance(AppsRemoveModeManager::ModeLockMs);
    drainMainQueue();
    AppsRemoveModeManager::setShared(nullptr);
    platform::Clock::setDefaultClock(nullptr);
}

} // namespace
} // namespace purgo
