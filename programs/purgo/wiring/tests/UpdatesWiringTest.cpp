// The updates' start-up wiring on a small tree of its own: the applications list's full-rescan
// hook starts the wired manager's scan (fake readers), the found update reaches the removal
// review and the support report, and the skip-list reset and activation reach the manager.
#include "programs/purgo/wiring/UpdatesWiring.h"
#include "screens/updates/screen/UpdaterListStructure.h"

#include "engine/apps-list/AppsListManager.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/leftovers-separation/SupportReportSources.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/ApplicationActivation.h"
#include "engine/removal-review/ReviewServices.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/SUFeedURLReplacer.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Never calls the callback given to start, so the network monitor gets no path from this source
// and the test does not depend on the machine's network.
class SilentNetwork final : public NetworkPathSource
{
public:
    void start(std::function<void(const NetworkPath &)>) override {}
    void stop() override {}
};

/// Offers version 2.0 for every bundle whose identifier ends in ".old".
class OfferingReader final : public UpdateReader
{
public:
    explicit OfferingReader(platform::BundlePtr bundle) : m_bundle(std::move(bundle)) {}
    // An empty pointer inside a successful result means there is no update, which is different
    // from a failed read. With the two applications below, com.example.current takes that way and
    // com.example.old yields an item going from 1.0 to 2.0.
    platform::Result<UpdaterItemPtr> read() override
    {
        if (!m_bundle->bundleIdentifier().endsWith(QLatin1String(".old")))
            return UpdaterItemPtr();
        return UpdaterItemPtr(ApplicationUpdate::make({.path = m_bundle->bundlePath(),
                                                       .bundleID = m_bundle->bundleIdentifier(),
                                                       .type = UpdaterItemType::custom,
                                                       .currentVersion = QStringLiteral("1.0"),
                                                       .updateVersion = QStringLiteral("2.0")}));
    }

private:
    platform::BundlePtr m_bundle;
};

// Writes the smallest bundle the test needs: a Contents folder with an Info.plist that holds the
// identifier and version 1.0. It returns void because the fatal ASSERT macros can only be used in
// such functions.
void writeApp(const QString &path, const QString &identifier)
{
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents")));
    ASSERT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier},
                                                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
}

TEST(UpdatesWiringTest, TheRescanHookFindsTheUpdateForTheReviewAndTheSupportReport)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString home = root + QStringLiteral("/Users/ann");
    QDir().mkpath(home + QStringLiteral("/Library/Preferences"));
    // The root and the home are set before wireUpdates, so that what the wiring looks up is under
    // the temporary folder and not on the real system.
    platform::SystemRoot::set(root, home);
    // A suite name of its own keeps the settings read and written here apart from those of the
    // real program.
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.updates-wiring"));
    const QString oldApp = root + QStringLiteral("/Applications/Editor.app");
    // One application has an update and the other has none, so the counts of 1 checked below show
    // that the scan both finds and leaves out.
    writeApp(oldApp, QStringLiteral("com.example.old"));
    writeApp(root + QStringLiteral("/Applications/Viewer.app"), QStringLiteral("com.example.current"));

    UpdatesWiringOptions options;
    // Swaps the parts of the manager's environment that would reach outside the test: readers,
    // network, log folder, knowledge base and Homebrew.
    options.adjustEnvironment = [](UpdatesManager::Environment &environment) {
        UpdateReaderMakers makers;
        // This set of makers belongs to the environment alone. The set returned by
        // UpdateReaderMakers::installed() is a separate one, which is why the wiring's real
        // readers can still be checked further down.
        makers.set(7, [](const platform::BundlePtr &bundle) -> platform::Result<std::unique_ptr<UpdateReader>> {
            return std::unique_ptr<UpdateReader>(std::make_unique<OfferingReader>(bundle));
        });
        // The makers are captured by value, since the local variable is gone by the time a scan
        // asks for them. No application gets a cask name.
        environment.reader = std::make_shared<AppUpdateReaderBuilder>(AppUpdateReaderBuilder::Environment{
            .makers = [makers] { return makers; }, .caskNameFor = [](const QString &) { return std::optional<QString>(); }});
        environment.networkMonitor = NetworkMonitor::make(std::make_shared<SilentNetwork>());
        environment.logger = UpdatesLogger::make(std::optional<QString>(QDir::tempPath() + QStringLiteral("/purgo-updates-wiring")));
        // Fixed answers, so that the scan does not depend on the state of a knowledge base or of
        // Homebrew on the machine.
        environment.isKnowledgeBaseUpdating = [] { return false; };
        environment.isHomebrewReady = [] { return true; };
        environment.knowledgeBaseFile = [] { return std::optional<QString>(); };
    };
    wireUpdates(options);
    const auto manager = UpdatesManager::shared();
    ASSERT_TRUE(manager);

    // A reader for every source a scan gives (all but TestFlight builds), and the known applications' feeds.
    for (const UpdaterItemType type : allUpdaterItemTypes()) {
        // TestFlight is left out because it is the one type expected to have no reader. EXPECT
        // lets the loop go on, so one run names each type without a reader.
        if (type != UpdaterItemType::testFlight)
            EXPECT_NE(UpdateReaderMakers::installed().find(int(type)), nullptr) << int(type);
    }
    EXPECT_EQ(platform::UserDefaults::standard()->string(QStringLiteral("UpdaterHost.HomebrewCasks")), QStringLiteral("https://formulae.brew.sh"));
    const QString player = root + QStringLiteral("/Elsewhere/Player.app");
    // This identifier does not end in ".old", so the fake reader would offer nothing for it and
    // the single update expected below stays single.
    writeApp(player, QStringLiteral("org.videolan.vlc"));
    // The knowledge base supplier gives null, so a replaced feed has to come from the
    // known-application resolver that the wiring set.
    const auto feed = SUFeedURLReplacer(AppVersion{QStringLiteral("1.0"), QString()}, [] { return std::shared_ptr<const UpdaterKBInfo>(); })
                          .feedResult(platform::Bundle(player));
    EXPECT_EQ(feed.kind, SUFeedURLReplacer::Result::Kind::replaced);
    // Fatal, because the next line calls through the resolver.
    ASSERT_TRUE(feed.resolver);
    EXPECT_EQ(feed.resolver->url().host(), QStringLiteral("update.videolan.org"));
    EXPECT_EQ(platform::UserDefaults::standard()->string(QStringLiteral("UpdaterHost.GitHub")), QStringLiteral("https://github.com"));

    // What the applications list's full rescan calls.
    AppsListManager::sharedManager()->environment().updateUpdates();
    // The hook returns before the result can be relied on, so the test polls the scan state for up
    // to 20 seconds. Reaching foundResults does not prove that the remaining work has ended, hence
    // the wait for idle after it.
    ASSERT_TRUE(test::waitUntil([&] { return manager->scanState()->state() == UpdatesScanState::State::foundResults; }, 20000));
    manager->waitUntilIdle();

    // The updates screen's list is the manager's and shows what the scan found.
    const auto shown = std::dynamic_pointer_cast<UpdaterListStructure>(manager->displayList());
    ASSERT_TRUE(shown);
    // The list is polled as well, because the manager being idle does not prove that the screen's
    // list has taken the items over.
    ASSERT_TRUE(test::waitUntil([&] { return shown->items().size() == 1; }, 5000));
    EXPECT_EQ(shown->items().front()->path(), oldApp);

    // Asks the review's static source, so a match proves that the wiring joined it to this
    // manager.
    const auto reviewItems = ReviewServices::updateItems();
    ASSERT_EQ(reviewItems.size(), 1);
    EXPECT_EQ(reviewItems.front()->path(), oldApp);
    const QString report = SupportReportSources::shared().updatesScanReport();
    // The reader gave only the versions 2.0 and 1.0, so the brackets after them hold a question
    // mark and nothing.
    EXPECT_TRUE(report.contains(oldApp + QStringLiteral(" : New version: 2.0 (?), Installed version: 1.0 ()"))) << report.toStdString();
    // The folder is the one given to the logger in adjustEnvironment, which shows that the report
    // asks the wired manager and not a default place.
    EXPECT_EQ(SupportReportSources::shared().updateLogsFolder(), QDir::tempPath() + QStringLiteral("/purgo-updates-wiring"));

    // The removal of an application reaches the manager through the review's hook.
    ASSERT_TRUE(QDir(oldApp).removeRecursively());
    ReviewServices::validateUpdateItemsOnExists();
    manager->waitUntilIdle();
    EXPECT_TRUE(manager->items().empty());

    // Resetting the general skip list resets the updates skip list.
    manager->updaterSkipList()->add(oldApp);
    SkipListManager::shared()->reset();
    EXPECT_TRUE(manager->updaterSkipList()->skippedItems().empty());

    // Everything from here on undoes process-wide state, so that a later test in the same program
    // does not meet this manager, its hooks, its settings suite or its temporary root.
    UpdatesManager::setShared(nullptr);
    SUFeedURLReplacer::setKnownApplicationResolver({});
    ReviewServices::setUpdateItemsSource({});
    ReviewServices::setValidateUpdateItemsOnExists({});
    AppsListManager::setShared(nullptr);
    AppsListManager::setSharedEnvironment({});
    SupportReportSources::setShared({});
    platform::UserDefaults::setStandardSuiteName(QString());
    platform::SystemRoot::reset();
}

} // namespace
} // namespace purgo
