// The appearance choice: where it is stored and how older settings move, what reads as what, and
// that a change is applied and announced once to the other programs over the session bus.
#include "foundation/preferences/AppAppearanceManager.h"

#include "platform/DistributedNotificationCenter.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/promotion-core/tests/DefaultsFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace purgo {
namespace {

// Changes no real appearance; it keeps the applied types in call order, so a test can check both
// which type arrived and how often.
class RecordingApplier final : public AppearanceApplier
{
public:
    QList<AppAppearanceType> applied;
    void applyAppearance(AppAppearanceType type) override { applied.append(type); }
};

// The manager is one shared object for the whole process, so applier, announcer and suite are
// replaced before a test and detached after it; otherwise one test's choice would leak into the
// next.
class AppAppearanceManagerTest : public test::DefaultsFixture
{
protected:
    void SetUp() override
    {
        test::DefaultsFixture::SetUp();
        UserDefaultsSettings::resetSharedStateForTesting();
        m_applier = std::make_shared<RecordingApplier>();
        manager().setApplier(m_applier);
        // Only the test of the announcement reaches the session bus.
        manager().setAnnouncer([](const QString &) {});
        manager().setUserDefaults(nullptr);
        // Cleared last, so that whatever the set-up itself caused to be applied does not count in
        // a test's expectations.
        m_applier->applied.clear();
    }
    void TearDown() override
    {
        // An announcer may hold references to a test's local variables, so it is dropped before
        // the suite changes below.
        manager().setAnnouncer({});
        manager().setApplier(nullptr);
        manager().setUserDefaults(nullptr);
        UserDefaultsSettings::resetSharedStateForTesting();
        test::DefaultsFixture::TearDown();
    }
    static AppAppearanceManager &manager() { return AppAppearanceManager::shared(); }
    // Looked up again at each call, so the tests see the group suite that is current at that
    // moment.
    static platform::UserDefaultsPtr group() { return UserDefaultsSettings::appGroupDefaults(); }

    std::shared_ptr<RecordingApplier> m_applier;
};

TEST_F(AppAppearanceManagerTest, RawValuesAndKeys)
{
    // 3 and -1 are the neighbours just outside the valid range 0 to 2.
    EXPECT_EQ(appAppearanceTypeFromRawValue(0), AppAppearanceType::automatic);
    EXPECT_EQ(appAppearanceTypeFromRawValue(1), AppAppearanceType::light);
    EXPECT_EQ(appAppearanceTypeFromRawValue(2), AppAppearanceType::dark);
    EXPECT_EQ(appAppearanceTypeFromRawValue(3), std::nullopt);
    EXPECT_EQ(appAppearanceTypeFromRawValue(-1), std::nullopt);
    // The key texts are spelled out because they name values already stored on users' machines:
    // with a changed text, an earlier choice would no longer be found.
    EXPECT_EQ(AppAppearanceDefaults::appAppearanceTypeValueKey(), QStringLiteral("AppAppearanceTypeValueAppGroupKey"));
    EXPECT_EQ(AppAppearanceDefaults::appAppearanceTypeValueOldKey(), QStringLiteral("AppAppearanceTypeValueKey"));
}

TEST_F(AppAppearanceManagerTest, StoredChoiceMovesFromTheOldKeyAndReadsSafely)
{
    struct Row
    {
        const char *name;
        QVariant group;      // under the new key of the group suite (invalid: none)
        QVariant standard;   // under the old key of the given suite (invalid: none)
        AppAppearanceType type;
        // Separate from `type` because an unknown number is read as automatic but not rewritten: a
        // stored 5 stays 5.
        qint64 storedAfter;  // the group suite's value after the first read
    };
    const Row rows[] = {
        {"upgrade: old dark moves to the group suite", {}, 2, AppAppearanceType::dark, 2},
        {"nothing anywhere: automatic, 0 written", {}, {}, AppAppearanceType::automatic, 0},
        {"the group suite wins over the old key", 1, 2, AppAppearanceType::light, 1},
        {"a stored 5 reads as automatic", 5, {}, AppAppearanceType::automatic, 5},
        {"an old 7 moves as it is and reads as automatic", {}, 7, AppAppearanceType::automatic, 7},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both keys are emptied for every row. The first row leaves 2 in the group suite, which
        // would otherwise win in the second row, where nothing may be stored.
        group()->remove(AppAppearanceDefaults::appAppearanceTypeValueKey());
        platform::UserDefaults::standard()->remove(AppAppearanceDefaults::appAppearanceTypeValueOldKey());
        if (row.group.isValid())
            group()->set(AppAppearanceDefaults::appAppearanceTypeValueKey(), row.group);
        if (row.standard.isValid())
            platform::UserDefaults::standard()->set(AppAppearanceDefaults::appAppearanceTypeValueOldKey(), row.standard);
        m_applier->applied.clear();
        // This call does the whole job: it looks under the new key, then under the old one, stores
        // the result in the group suite and applies it. In the first row the old 2 is found,
        // copied to the group suite and applied as dark.
        manager().prepareBeforeAppWindowAppearsWithUserDefaults(platform::UserDefaults::standard());
        // Comparing whole lists also fails when the type is applied twice.
        EXPECT_EQ(m_applier->applied, QList<AppAppearanceType>{row.type}) << "the stored choice is applied at once";
        EXPECT_EQ(manager().appearanceType(), row.type);
        // The fallback -99 occurs in no row, so a value that was never written cannot pass for the
        // 0 expected in the second row.
        EXPECT_EQ(group()->integer(AppAppearanceDefaults::appAppearanceTypeValueKey(), -99), row.storedAfter);
        if (row.standard.isValid()) {
            EXPECT_EQ(platform::UserDefaults::standard()->value(AppAppearanceDefaults::appAppearanceTypeValueOldKey()), row.standard)
                << "the old key stays";
        }
    }
}

TEST_F(AppAppearanceManagerTest, WithoutSuiteChoicesApplyButAreNotStored)
{
    EXPECT_EQ(manager().appearanceType(), AppAppearanceType::automatic);
    manager().setAppearanceType(AppAppearanceType::dark);
    // Choosing dark still triggers one application, but the manager applies what it reads back,
    // and without a suite that is automatic.
    EXPECT_EQ(m_applier->applied, QList<AppAppearanceType>{AppAppearanceType::automatic})
        << "what is applied is the current choice, automatic without a suite";
    EXPECT_FALSE(group()->contains(AppAppearanceDefaults::appAppearanceTypeValueKey()));
}

TEST_F(AppAppearanceManagerTest, GroupSuiteThatCannotBeOpenedFallsBackToTheStandardSuite)
{
    // A null suite from the provider stands for a group suite that cannot be opened.
    UserDefaultsSettings::setAppGroupDefaultsProvider([] { return platform::UserDefaultsPtr(); });
    manager().setUserDefaults(platform::UserDefaults::standard());
    manager().setAppearanceType(AppAppearanceType::light);
    // The fallback changes only the suite, not the key: the choice light, 1, lands under the new
    // key, not the old one.
    EXPECT_EQ(platform::UserDefaults::standard()->integer(AppAppearanceDefaults::appAppearanceTypeValueKey()), 1);
}

TEST_F(AppAppearanceManagerTest, ChoosingStoresAppliesAndAnnouncesOnce)
{
    platform::DistributedNotificationCenter &center = platform::DistributedNotificationCenter::defaultCenter();
    if (!center.isAvailable())
        GTEST_SKIP() << "no D-Bus session bus; run the tests under dbus-run-session";
    // Another program of the suite, on a connection of its own.
    platform::DistributedNotificationCenter other(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_TRUE(other.isAvailable()) << other.lastError().toStdString();
    int notices = 0;
    // Both start out non-empty, so the emptiness checks further down can pass only if the observer
    // really ran and received no object and no user info.
    QString object = QStringLiteral("unset");
    QVariantMap info{{QStringLiteral("unset"), true}};
    const auto token = other.addObserver(AppAppearanceManager::appearanceChangedNotificationName,
                                         [&](const QString &, const QString &o, const QVariantMap &i, const platform::NotificationSender &) {
                                             ++notices;
                                             object = o;
                                             info = i;
                                         });
    ASSERT_TRUE(token.ok());

    // The suite has to be given first, since without one the choice below would not be stored. The
    // clearing then removes the application of the stored choice, leaving only what the choice of
    // light causes.
    manager().prepareBeforeAppWindowAppearsWithUserDefaults(platform::UserDefaults::standard());
    m_applier->applied.clear();
    // Every announcement goes out once, through the bus.
    int announced = 0;
    manager().setAnnouncer([&](const QString &name) {
        ++announced;
        (void)center.post(name);
    });
    manager().setAppearanceType(AppAppearanceType::light);
    // Checked before any events are processed: the announcer is called within `setAppearanceType`
    // itself.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(group()->integer(AppAppearanceDefaults::appAppearanceTypeValueKey()), 1);
    EXPECT_FALSE(platform::UserDefaults::standard()->contains(AppAppearanceDefaults::appAppearanceTypeValueKey()))
        << "the given suite itself is not written";
    EXPECT_EQ(m_applier->applied, QList<AppAppearanceType>{AppAppearanceType::light});

    // Events are processed here so that the notice can reach the observer. The wait ends with the
    // first notice, or after 10 seconds without one.
    QDeadlineTimer deadline(10000);
    while (notices == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Another 300 ms lets later notices in; `object` and `info` then describe the last one
    // received.
    const QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Other programs on the same session bus may announce too: at least ours arrived, as it was sent.
    EXPECT_GE(notices, 1);
    EXPECT_TRUE(object.isEmpty());
    EXPECT_TRUE(info.isEmpty());

    // A reset goes the same way as a choice: it announces, applies and stores. It writes 0 instead
    // of removing the key, which the fallback of -1 below would reveal.
    manager().resetToDefault();
    EXPECT_EQ(announced, 2);
    // The lambda refers to `announced` and `center`, so it is taken out before they go out of
    // scope.
    manager().setAnnouncer({});
    EXPECT_EQ(group()->integer(AppAppearanceDefaults::appAppearanceTypeValueKey(), -1), 0);
    EXPECT_EQ(m_applier->applied.last(), AppAppearanceType::automatic);
}

} // namespace
} // namespace purgo
