/*
 * Exercises an application entry from its files to its place in the lists. Tests add dependency
 * items to an entry, drain the main queue, and then call a refresh, which rereads names and dates
 * and may move the entry between the main list and the leftovers or drop it. A shared manager,
 * built for each test on callbacks that read the fixture's sets and flags, decides what is hidden,
 * where a game lives and how security and summary questions are answered. Draining before a
 * refresh or a check matters wherever adding or removing items leaves work on the main queue.
 */
#include "engine/apps-list/SingleAppItem.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps-list/AppItemInfo.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/permissions-privacy/PermissionsItemFactory.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QFile>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <sys/time.h>

namespace purgo {
namespace {

using test::drainMainQueue;

/// Developer names answered when the test says so.
class FakeCompanyNames final : public CompanyNameSource
{
public:
    // Answers through the caller's queue, never from inside the call, so tests have to wait for
    // the name. The answer is copied when the question is asked; changing `answer` later affects
    // later questions only. `asked` grows at once, which lets a test prove that no question was
    // put.
    void fetchCompanyName(const QString &path, AppSecurityOperationPriority, const platform::DispatchQueue &queue,
                          std::function<void(const std::optional<QString> &)> completion) override
    {
        asked.append(path);
        queue.async([completion, name = answer] { completion(name); });
    }
    QStringList asked;
    std::optional<QString> answer = QStringLiteral("Acme Ltd");
};

// Counts notices, so a test can tell that the rows showing an entry were told to redraw.
class CountingRow final : public AppsListItemViewListener
{
public:
    void applistItemParametersChanged() override { ++notices; }
    int notices = 0;
};

/// The signing tool as the test answers it. Notarisation lookups run on operation queues whose
/// queued work outlives the manager and the test, so the check holds this record, never the
/// fixture.
struct FakeSigning
{
    // Atomic because the checks run on operation queues while the test reads and sets the values
    // from its own thread.
    std::atomic<int> checks{0};
    std::atomic<bool> appleSigned{false};
};

// Gives each test its own manager and installs it as the shared one.
class SingleAppItemTest : public test::ModelFixture
{
protected:
    void SetUp() override
    {
        test::ModelFixture::SetUp();
        AppPermissionsItemFactory::setShared(std::make_shared<PermissionsItemFactory>());
        AppsListManager::Environment env;
        // The sets are read at each call, so a test can hide an identifier in the middle of its
        // run by inserting it.
        env.hideDomainIdentifier = [this](const DomainIdentifierPtr &id) { return m_hidden.contains(id->uniqueIdentifier()); };
        env.hideInRemainsDomainIdentifier = [this](const DomainIdentifierPtr &id) {
            return m_hiddenInRemains.contains(id->uniqueIdentifier());
        };
        m_names = std::make_shared<FakeCompanyNames>();
        env.securityInfo = std::make_shared<AppSecurityInfoManager>(
            m_names, std::make_shared<AppsNotarizationStateManager>([signing = m_signing](const QStringList &arguments, const QString &) {
                ++signing->checks;
                // True needs both a question about "anchor apple" and the flag set. With the flag
                // at its default every check fails, which is why the state becomes insecure in the
                // security test.
                return arguments.join(QLatin1Char(' ')).contains(QStringLiteral("anchor apple")) && signing->appleSigned;
            }));
        env.steamRealAppBundlePath = [this](const QString &bundleId) { return m_games.contains(bundleId) ? std::optional<QString>(m_games.value(bundleId)) : std::nullopt; };
        env.isAISummarySupported = [this] { return m_aiSupported; };
        env.appAIDescription = [this](const QString &, const QString &path, const QString &name,
                                      std::function<void(const std::optional<QString> &)> completion) {
            // The question is recorded before the completion is looked at, so a call without a
            // completion still counts.
            m_aiAsked.append(path + QLatin1Char('|') + name);
            if (completion)
                completion(QStringLiteral("An editor."));
        };
        m_manager = AppsListManager::make(env);
        AppsListManager::setShared(m_manager);
    }
    void TearDown() override
    {
        // The environment's callbacks hold a pointer to this fixture, so the shared manager must
        // be withdrawn before the fixture goes. The next test installs its own.
        AppsListManager::setShared(nullptr);
        AppPermissionsItemFactory::setShared(nullptr);
        test::ModelFixture::TearDown();
    }

    /// An installed application with its bundle in the executables group.
    std::shared_ptr<SingleAppItem> installed(const QString &name, const QString &bundleId)
    {
        // Adds an entry to the main list, gives it a bundle in group 0 and one cache file, and
        // then configures it as the end of a scan would. The cache file matters to the removal
        // tests: something is left when the bundle goes.
        const AppsContainerPtr entry = m_manager->getList()->addAppWithIdentifier(DomainBundleIdentifier::make(bundleId));
        const QString app = bundle(name + QStringLiteral(".app"), bundleId);
        entry->getDependencies()->addDependencyItem(AppDependencyItemGenerator::GetInstance()->createWithDepItem(bundleItem(app, 0)), 0);
        entry->getDependencies()->addDependencyItem(item(file(name + QStringLiteral("-cache")), test::kCaches, 10), test::kCaches);
        // What adding the items posted has to run before configuration, which works from the items
        // present.
        drainMainQueue();
        entry->onConfigurationFinished();
        return std::static_pointer_cast<SingleAppItem>(entry);
    }
    // Returns the first item of group 0, whatever it is. Once the bundle is removed this can be
    // another file of that group, and the group must not be empty.
    AppDependencyItemPtr executableOf(const AppsContainerPtr &entry)
    {
        return entry->getDependencies()->getGroupWithType(0)->getItemWithIndex(0);
    }

    std::shared_ptr<AppsListManager> m_manager;
    std::shared_ptr<FakeCompanyNames> m_names;
    // Both sets hold unique identifiers, not bare bundle identifiers. The first hides an entry in
    // either list, the second only as a leftover.
    QSet<QString> m_hidden;
    QSet<QString> m_hiddenInRemains;
    // Keyed by the launcher's bundle identifier; the value is the path of the real game bundle.
    QHash<QString, QString> m_games;
    const std::shared_ptr<FakeSigning> m_signing = std::make_shared<FakeSigning>();
    bool m_aiSupported = false;
    QStringList m_aiAsked;
};

TEST_F(SingleAppItemTest, RefreshTakesNamesFromTheBundle)
{
    const auto app = installed(QStringLiteral("Editor"), QStringLiteral("com.acme.editor"));
    EXPECT_FALSE(app->isLeftover());
    // The test sets no version on the entry; it is read from the bundle that the helper made.
    EXPECT_EQ(app->displayInfo()->version(), QStringLiteral("1.2"));
    EXPECT_EQ(app->displayName(), QStringLiteral("Editor"));
    EXPECT_EQ(app->displayInfo()->mainBundleDependencyItem(), executableOf(app));
    ASSERT_TRUE(app->getSupportedFileTypesGroup()) << "never null after a refresh";
    EXPECT_TRUE(app->getExtensions().isEmpty());
    // An entry knows the list that holds it.
    EXPECT_EQ(app->getList(), m_manager->getList());
}

TEST_F(SingleAppItemTest, BinaryNameChoices)
{
    struct Row
    {
        const char *bundleId;
        std::optional<QString> binaryName;
    };
    // A binary name comes only from an identifier of exactly two parts, and is the second:
    // "vendor.tool" gives "tool". Three parts give none, nor does an empty second part or an
    // identifier without a dot.
    const Row rows[] = {{"com.example.tool", std::nullopt},
                        {"vendor.tool", QStringLiteral("tool")},
                        {"vendor.", std::nullopt},
                        {"vendor", std::nullopt}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bundleId);
        // The entry is in no list and has no files, so the identifier is the sole source of a name
        // here.
        const auto entry = SingleAppItem::make(DomainBundleIdentifier::make(QString::fromUtf8(row.bundleId)));
        entry->updateInfoBecausePathsChanged();
        EXPECT_EQ(entry->displayInfo()->binaryName(), row.binaryName);
        EXPECT_FALSE(entry->displayInfo()->displayName()) << "a binary name is never the display name";
    }
    // This entry was never refreshed, so asking for its extensions has to work before a group of
    // file types exists.
    EXPECT_TRUE(SingleAppItem::make(DomainBundleIdentifier::make(QStringLiteral("a.b")))->getExtensions().isEmpty());
}

TEST_F(SingleAppItemTest, PanesCountOnlyWithoutExecutables)
{
    const AppsContainerPtr entry = m_manager->getList()->addAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.pane")));
    const QString pane = bundle(QStringLiteral("Acme.prefPane"), QStringLiteral("com.acme.pane"));
    // The pane goes into group 1 and group 0 stays empty. That is enough for a name, "Acme" from
    // "Acme.prefPane", and for not being a leftover.
    entry->getDependencies()->addDependencyItem(AppDependencyItemGenerator::GetInstance()->createWithDepItem(bundleItem(pane, 1)), 1);
    drainMainQueue();
    entry->updateInfoBecausePathsChanged();
    EXPECT_EQ(entry->displayInfo()->displayName(), QStringLiteral("Acme"));
    EXPECT_FALSE(entry->isLeftover());
    // With an executable too, only the executable counts.
    const QString app = bundle(QStringLiteral("Other.app"), QStringLiteral("com.acme.pane"));
    entry->getDependencies()->addDependencyItem(AppDependencyItemGenerator::GetInstance()->createWithDepItem(bundleItem(app, 0)), 0);
    drainMainQueue();
    // The pane is still among the files, but the name now comes from group 0: "Acme" gives way to
    // "Other".
    entry->updateInfoBecausePathsChanged();
    EXPECT_EQ(entry->displayInfo()->displayName(), QStringLiteral("Other"));
}

TEST_F(SingleAppItemTest, ListMovesWhenTheBundleGoesOrComesBack)
{
    // Deleted while no scan runs, with a file another application owns too: removed, and the
    // shared file forgets it.
    const auto shared = installed(QStringLiteral("Shared"), QStringLiteral("com.acme.shared"));
    const auto other = installed(QStringLiteral("Other"), QStringLiteral("com.acme.other"));
    // One item object is added to both applications, and that is what makes it shared; two items
    // for the same path would be a different case.
    const AppDependencyItemPtr common = item(file(QStringLiteral("common.db")), test::kSupport, 5);
    shared->getDependencies()->addDependencyItem(common, test::kSupport);
    other->getDependencies()->addDependencyItem(common, test::kSupport);
    drainMainQueue();
    ASSERT_TRUE(shared->getDependencies()->hasSharedItems());
    shared->getDependencies()->removeItem(executableOf(shared), AppDependencyGroup::GetBinariesGroupName());
    drainMainQueue();
    // No scan is active, so the entry is dropped even though its cache file remains.
    shared->updateInfoBecausePathsChanged();
    EXPECT_FALSE(m_manager->getList()->isContainsAppItem(shared));
    EXPECT_FALSE(m_manager->getLeftovers()->isContainsAppItem(shared)) << "not turned into a leftover";
    // The shared file lets go of the removed entry through work on the main queue, so its state is
    // read only after a drain.
    drainMainQueue();
    EXPECT_FALSE(common->isShared());

    // Deleted during a scan, not shared: it becomes a leftover entry...
    const auto gone = installed(QStringLiteral("Gone"), QStringLiteral("com.acme.gone"));
    // The scan flag decides the outcome: the same removal that dropped the first entry now turns
    // an entry into a leftover. It stays on for the next cases, up to the skip-listed one.
    m_manager->setIsScanningActive(true);
    gone->getDependencies()->removeItem(executableOf(gone), AppDependencyGroup::GetBinariesGroupName());
    gone->updateInfoBecausePathsChanged();
    EXPECT_TRUE(m_manager->getLeftovers()->isContainsAppItem(gone));
    EXPECT_TRUE(gone->isLeftover());
    // ...and so does one whose privileged helper tool, a plain file among its executables, stays.
    const auto tooled = installed(QStringLiteral("Tooled"), QStringLiteral("com.acme.tooled"));
    const AppDependencyItemPtr tool = item(file(QStringLiteral("com.acme.tooled.HelperTool")), 0, 5);
    tooled->getDependencies()->addDependencyItem(tool, 0);
    drainMainQueue();
    tooled->getDependencies()->removeItem(executableOf(tooled), AppDependencyGroup::GetBinariesGroupName());
    // Confirms the setup: group 0 is not empty after the removal, its first item is now the tool.
    // Counting the items of that group would wrongly keep the entry installed, as a plain file is
    // no application bundle.
    ASSERT_EQ(executableOf(tooled), tool);
    tooled->updateInfoBecausePathsChanged();
    EXPECT_TRUE(tooled->isLeftover());
    EXPECT_TRUE(m_manager->getLeftovers()->isContainsAppItem(tooled));
    // ...unless the knowledge base hides its identifier in remains: then it just leaves.
    const auto hidden = installed(QStringLiteral("Hidden"), QStringLiteral("com.acme.hidden"));
    // Inserted after the entry was configured, since the set is consulted when the entry would
    // become a leftover.
    m_hiddenInRemains.insert(hidden->domainIdentifier()->uniqueIdentifier());
    hidden->getDependencies()->removeItem(executableOf(hidden), AppDependencyGroup::GetBinariesGroupName());
    hidden->updateInfoBecausePathsChanged();
    EXPECT_FALSE(m_manager->getLeftovers()->isContainsAppItem(hidden));
    // A skip-listed element: removed from the model.
    const auto skipped = installed(QStringLiteral("Skipped"), QStringLiteral("com.acme.skipped"));
    // The mark outweighs the active scan: the entry ends in neither list, although its cache file
    // remains.
    skipped->markThatHasElementInSkipList();
    skipped->getDependencies()->removeItem(executableOf(skipped), AppDependencyGroup::GetBinariesGroupName());
    skipped->updateInfoBecausePathsChanged();
    EXPECT_FALSE(m_manager->getList()->isContainsAppItem(skipped));
    EXPECT_FALSE(m_manager->getLeftovers()->isContainsAppItem(skipped));
    m_manager->setIsScanningActive(false);

    // The bundle comes back to the leftover entry: it moves back to the main list.
    const QString again = bundle(QStringLiteral("Gone2.app"), QStringLiteral("com.acme.gone"));
    // The bundle has another file name but the same identifier. The test reuses the entry that
    // moved to the leftovers, so the return is seen on the same object.
    gone->getDependencies()->addDependencyItem(AppDependencyItemGenerator::GetInstance()->createWithDepItem(bundleItem(again, 0)), 0);
    drainMainQueue();
    // A leftover is refreshed through this method, not through updateInfoBecausePathsChanged().
    // The scan flag is off by now, so the way back does not depend on it.
    gone->updateLeftoverInfoBecauseItemsChanged();
    EXPECT_TRUE(m_manager->getList()->isContainsAppItem(gone));
    EXPECT_FALSE(gone->isLeftover());
}

TEST_F(SingleAppItemTest, ChildApplicationsLeaveInsteadOfBecomingLeftovers)
{
    const auto parent = installed(QStringLiteral("Suite"), QStringLiteral("com.acme.suite"));
    // The child's identifier contains the parent's, and through it the child finds the parent
    // entry as its higher-level representation.
    const auto childId = DomainChildIdentifier::make(parent->domainIdentifier(), DomainGroupIdentifier::make(QStringLiteral("acme")));
    const AppsContainerPtr child = m_manager->getList()->addAppWithIdentifier(childId);
    const QString helper = bundle(QStringLiteral("Helper.app"), QString());
    child->getDependencies()->addDependencyItem(AppDependencyItemGenerator::GetInstance()->createWithDepItem(bundleItem(helper, 0)), 0);
    drainMainQueue();
    child->updateInfoBecausePathsChanged();
    EXPECT_EQ(child->higherLevelRepresentation(), parent);
    EXPECT_FALSE(parent->higherLevelRepresentation());
    // The scan is on because an ordinary application would become a leftover in this state. The
    // child's absence from both lists is thus due to its being a child.
    m_manager->setIsScanningActive(true);
    child->getDependencies()->removeItem(executableOf(child), AppDependencyGroup::GetBinariesGroupName());
    child->updateInfoBecausePathsChanged();
    EXPECT_FALSE(m_manager->getList()->isContainsAppItem(child));
    EXPECT_FALSE(m_manager->getLeftovers()->isContainsAppItem(child));
    m_manager->setIsScanningActive(false);
}

TEST_F(SingleAppItemTest, HiddenIdentifiersAndRemainsTrimming)
{
    // A leftover entry of an identifier hidden in remains leaves once configured.
    const DomainIdentifierPtr id = DomainBundleIdentifier::make(QStringLiteral("com.acme.remains"));
    // Hidden before the entry is added, to show that adding alone does not apply the rule;
    // onConfigurationFinished() does.
    m_hiddenInRemains.insert(id->uniqueIdentifier());
    const AppsContainerPtr leftover = m_manager->getLeftovers()->addAppWithIdentifier(id);
    EXPECT_TRUE(m_manager->getLeftovers()->isContainsAppItem(leftover)) << "nothing happens before configuration";
    leftover->onConfigurationFinished();
    EXPECT_FALSE(m_manager->getLeftovers()->isContainsAppItem(leftover));
    // The same identifier on an installed application stays.
    const auto installedApp = installed(QStringLiteral("Remains"), QStringLiteral("com.acme.remains"));
    // The identifier is still in the set of those hidden in remains. It has no effect here because
    // the entry has its bundle.
    EXPECT_TRUE(m_manager->getList()->isContainsAppItem(installedApp));
    // A hidden identifier leaves whether leftover or not.
    m_hidden.insert(installedApp->domainIdentifier()->uniqueIdentifier());
    // Hiding is not noticed by itself: the entry leaves when this call asks the manager about its
    // identifier.
    installedApp->removeFromModelIfHidden();
    EXPECT_FALSE(m_manager->getList()->isContainsAppItem(installedApp));

    // A leftover trims the files hidden in remains when configured.
    const AppsContainerPtr trimmed = m_manager->getLeftovers()->addAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.trim")));
    // A knowledge record that marks a file as hidden in remains. It is applied to the file item
    // before the dependency item is made from it.
    struct HiddenInRemains final : DepFileItemRecord
    {
        std::int32_t dependecyType() const override { return test::kLogs; }
        bool hideInRemains() const override { return true; }
    };
    const DepFileItemPtr hiddenFile = depItem(file(QStringLiteral("hidden.log")), test::kLogs);
    const HiddenInRemains record;
    hiddenFile->applyKnowledgeRecord(&record);
    const AppDependencyItemPtr hiddenItem = AppDependencyItemGenerator::GetInstance()->createWithDepItem(hiddenFile);
    const AppDependencyItemPtr kept = item(file(QStringLiteral("kept.log")), test::kLogs, 1);
    trimmed->getDependencies()->addDependencyItem(hiddenItem, test::kLogs);
    trimmed->getDependencies()->addDependencyItem(kept, test::kLogs);
    drainMainQueue();
    EXPECT_TRUE(trimmed->getDependencies()->isContainsItem(hiddenItem)) << "never trimmed before configuration";
    trimmed->onConfigurationFinished();
    EXPECT_FALSE(trimmed->getDependencies()->isContainsItem(hiddenItem));
    // Trimming takes out single files and leaves the entry with the rest.
    EXPECT_TRUE(trimmed->getDependencies()->isContainsItem(kept));
}

TEST_F(SingleAppItemTest, LeftoverDatesSpanItsFiles)
{
    const AppsContainerPtr leftover = m_manager->getLeftovers()->addAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.dated")));
    // Creates a file, sets both its times to the given day of May 2024 and adds it to the
    // leftover. The times are set before the item is made, so the refresh finds them on disk.
    const auto dated = [&](const QString &name, int day) {
        const QString p = file(name);
        // Ten o'clock UTC falls on the same calendar day in zones from UTC-10 to UTC+13, so
        // comparing dates alone holds there even for times given in local time.
        const QDateTime when(QDate(2024, 5, day), QTime(10, 0), Qt::UTC);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
        EXPECT_TRUE(f.setFileTime(when, QFileDevice::FileAccessTime));
        f.close();
        leftover->getDependencies()->addDependencyItem(item(p, test::kLogs, 1), test::kLogs);
    };
    dated(QStringLiteral("first.log"), 1);
    // The newest file is added second, not last. Taking the date of the last file would give 2
    // May; the expected 3 May needs a real maximum.
    dated(QStringLiteral("third.log"), 3);
    dated(QStringLiteral("second.log"), 2);
    drainMainQueue();
    leftover->updateLeftoverInfoBecauseItemsChanged();
    const auto info = leftover->displayInfo();
    ASSERT_TRUE(info->lastModifDate());
    EXPECT_EQ(info->lastModifDate()->date(), QDate(2024, 5, 3));
    ASSERT_TRUE(info->lastAccessDate());
    EXPECT_EQ(info->lastAccessDate()->date(), QDate(2024, 5, 3));
    ASSERT_TRUE(info->creationDate());
    // The test sets no creation time, so it can only check that the date is not later than now.
    EXPECT_LE(*info->creationDate(), QDateTime::currentDateTimeUtc());
}

TEST_F(SingleAppItemTest, LeftoverRefreshEndsWithTheLeftoverName)
{
    // A leftover known only by its team identifier: the vendor comes from its support folder,
    // re-cased as its log file spells it; a displayed name is never replaced.
    const QString team = QStringLiteral("TK42RS88ZZ");
    const AppsContainerPtr leftover = m_manager->getLeftovers()->addAppWithIdentifier(DomainBundleIdentifier::make(team));
    const auto info = leftover->displayInfo();
    // A log file on its own names nobody: its spelling serves to re-case a vendor already found,
    // not to find one.
    leftover->getDependencies()->addDependencyItem(item(file(QStringLiteral("QuillWorks.log")), test::kLogs, 1), test::kLogs);
    drainMainQueue();
    EXPECT_FALSE(info->alternativeDisplayName()) << "no source of a name yet";
    leftover->getDependencies()->addDependencyItem(item(folder(team + QStringLiteral(".quillworks.sync")), test::kSupport, 1),
                                                   test::kSupport);
    drainMainQueue();
    leftover->updateLeftoverInfoBecauseItemsChanged();
    ASSERT_TRUE(info->creationDate()) << "the dates are filled first";
    // The folder "TK42RS88ZZ.quillworks.sync" gives the part after the team identifier,
    // "quillworks". The log file "QuillWorks.log" has the same letters in another case, and its
    // spelling wins.
    EXPECT_EQ(info->alternativeDisplayName(), QStringLiteral("QuillWorks"));
    EXPECT_EQ(leftover->displayName(), QStringLiteral("QuillWorks"));
    // Found once, kept: a later file spelling it otherwise changes nothing.
    leftover->getDependencies()->addDependencyItem(item(file(QStringLiteral("QUILLworks.cache")), test::kCaches, 1), test::kCaches);
    drainMainQueue();
    leftover->updateLeftoverInfoBecauseItemsChanged();
    // "QUILLworks.cache" would match the vendor as well, but the name is already set and is not
    // worked out again.
    EXPECT_EQ(info->alternativeDisplayName(), QStringLiteral("QuillWorks"));

    // An ordinary identifier shows its short name, re-cased by the same rule.
    const AppsContainerPtr plain =
        m_manager->getLeftovers()->addAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("quillworks.notes")));
    plain->getDependencies()->addDependencyItem(item(file(QStringLiteral("quillworks.NoteS.plist")), test::kPreferences, 1),
                                                test::kPreferences);
    drainMainQueue();
    plain->updateLeftoverInfoBecauseItemsChanged();
    EXPECT_FALSE(plain->displayInfo()->alternativeDisplayName());
    // The identifier "quillworks.notes" is found in the file name "quillworks.NoteS.plist" when
    // case is ignored, so the name takes the file's spelling. No alternative name is stored, as
    // the identifier itself can be shown.
    EXPECT_EQ(plain->displayInfo()->leftoverDisplayName(*plain, QStringLiteral("quillworks.notes")), QStringLiteral("quillworks.NoteS"));
}

TEST_F(SingleAppItemTest, SecurityLookupsAndDeliveries)
{
    const auto app = installed(QStringLiteral("Signed"), QStringLiteral("com.acme.signed"));
    auto row = std::make_shared<CountingRow>();
    app->addViewListener(row);
    int posts = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::SecurityStateChangedNotificationName(), QVariant(), [&](const platform::Notification &n) {
            // Other entries post the same notification, so the count takes those for this
            // application alone.
            if (n.userInfo.value(AppNotification::AppItemKey()).value<std::shared_ptr<SingleAppItem>>() == app)
                ++posts;
        });
    // The refresh of `installed` answered already; ask again from nothing known.
    app->displayInfo()->setDeveloperName(std::nullopt);
    app->displayInfo()->setNotarizationState(std::make_shared<NotarizationStateWrapper>());
    app->refreshSecurityInfo();
    // The name and the notarisation state are looked up separately and may arrive in either order,
    // so each gets its own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->displayInfo()->developerName().has_value(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->displayInfo()->notarizationState()->state != NotarizationState::unknown; }, 5000));
    EXPECT_EQ(app->displayInfo()->developerName(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(app->displayInfo()->notarizationState()->state, NotarizationState::insecure);
    ASSERT_FALSE(m_names->asked.isEmpty());
    EXPECT_EQ(m_names->asked.first(), executableOf(app)->getPath());
    // The two lookups lead to one notification for the application, while its row is told at least
    // twice.
    EXPECT_EQ(posts, 1);
    EXPECT_GE(row->notices, 2);

    // Known answers come at once and start nothing.
    const int checks = m_signing->checks;
    std::optional<QString> name;
    app->getCompanyNameWithCompletion([&](const std::optional<QString> &n) { name = n; });
    // Nothing is waited for between the call and this line, so the completion must have run inside
    // the call.
    EXPECT_EQ(name, QStringLiteral("Acme Ltd"));
    NotarizationStateWrapperPtr state;
    app->getNotarizationStateWithCompletion([&](const NotarizationStateWrapperPtr &s) { state = s; });
    ASSERT_TRUE(state);
    EXPECT_EQ(state->state, NotarizationState::insecure);
    EXPECT_EQ(m_signing->checks.load(), checks);
    const qsizetype askedBefore = m_names->asked.size();
    app->refreshSecurityInfo();
    EXPECT_EQ(m_names->asked.size(), askedBefore) << "a known name is not asked again";

    // An unsigned application (empty name stored) answers the empty name at once.
    const auto unsigned_ = installed(QStringLiteral("Unsigned"), QStringLiteral("com.acme.unsigned"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return unsigned_->displayInfo()->developerName().has_value(); }, 5000));
    // Replaces the fetched name by an empty one, which is how an unsigned application is stored.
    // The empty answer has to come back as a value, not as a missing one.
    unsigned_->displayInfo()->setDeveloperName(QString());
    const int asked = m_names->asked.size();
    std::optional<QString> empty;
    unsigned_->getCompanyNameWithCompletion([&](const std::optional<QString> &n) { empty = n; });
    EXPECT_EQ(empty, QString());
    EXPECT_EQ(m_names->asked.size(), asked);

    // No security-check path: nothing is looked up.
    const auto bare = SingleAppItem::make(DomainBundleIdentifier::make(QStringLiteral("com.acme.bare")));
    // Starts with a value, so that reading nullopt afterwards proves the completion was called
    // with it.
    std::optional<QString> none = QStringLiteral("x");
    bare->getCompanyNameWithCompletion([&](const std::optional<QString> &n) { none = n; });
    EXPECT_EQ(none, std::nullopt);
    NotarizationStateWrapperPtr unknown;
    bare->getNotarizationStateWithCompletion([&](const NotarizationStateWrapperPtr &s) { unknown = s; });
    // Even without a path the completion gets a wrapper object, in the state unknown, so callers
    // need no null check.
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->state, NotarizationState::unknown);
}

TEST_F(SingleAppItemTest, AGameLauncherIsCheckedAtTheGame)
{
    const auto launcher = installed(QStringLiteral("Launcher"), QStringLiteral("com.steam.game123"));
    // The game table is still empty, so the launcher's own bundle is the one to check.
    EXPECT_EQ(launcher->securityCheckPath(), executableOf(launcher)->getPath());
    m_games.insert(QStringLiteral("com.steam.game123"), path(QStringLiteral("steamapps/common/Game/Game.app")));
    // The same entry answers differently once the table knows its identifier: the path is worked
    // out at each call and not kept from the first.
    EXPECT_EQ(launcher->securityCheckPath(), path(QStringLiteral("steamapps/common/Game/Game.app")));
}

TEST_F(SingleAppItemTest, SummariesOnlyWhereTheSystemHasThem)
{
    const auto app = installed(QStringLiteral("Summary"), QStringLiteral("com.acme.summary"));
    // The starting value shows that the completion does run, with nullopt, on a system without
    // summaries.
    std::optional<QString> text = QStringLiteral("x");
    app->getAppAIDescriptionWithCompletion([&](const std::optional<QString> &t) { text = t; });
    EXPECT_EQ(text, std::nullopt);
    EXPECT_TRUE(m_aiAsked.isEmpty()) << "never asked before 16.0";
    m_aiSupported = true;
    app->getAppAIDescriptionWithCompletion([&](const std::optional<QString> &t) { text = t; });
    EXPECT_EQ(text, QStringLiteral("An editor."));
    app->getAppAIDescriptionWithCompletion({});
    // The two are the calls made after support was switched on; the first call left no record.
    EXPECT_EQ(m_aiAsked.size(), 2) << "asked even without a completion";
}

} // namespace
} // namespace purgo
