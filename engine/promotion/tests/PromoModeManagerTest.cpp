/*
 * Runs PromoModeManager against a throwaway home folder, defaults suite and app bundle, and checks
 * what a mode switch, a reset or a configuration leaves behind. The manager's alert and quit hooks
 * are replaced by recorders that append to one list, so a test can compare both the effects and
 * their order. Tests turn the mode on in two ways: writing the defaults key directly changes the
 * state alone, while going through the manager also wipes data, alerts and quits. Folder contents
 * come from one shared helper, whose names are chosen to hit each outcome of a wipe.
 */
#include "engine/promotion/PromoModeManager.h"
#include "engine/promotion/tests/PromotionTestSupport.h"

#include "engine/kb/store/KnowledgeBaseUpdater.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>

namespace purgo {
namespace {

using platform::UserDefaults;

// Both hooks write to the same list, which keeps alerts and the quit in one sequence. A test that
// expects silence checks that the list is empty.
class PromoModeManagerTest : public test::PromotionFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it redirects the home folder, defaults and main
        // bundle; the manager should not exist before that.
        PromotionFixture::SetUp();
        m_manager = std::make_shared<PromoModeManager>();
        // The quit hook just records its call, so the test process keeps running after a switch
        // and can inspect the remaining files and keys. The alert hook joins its two texts with "
        // | ", which leaves a trailing separator when the second one is empty.
        m_manager->setHooks({[this](const QString &message, const QString &informative) {
                                 m_events.append(QStringLiteral("alert: ") + message + QStringLiteral(" | ") + informative);
                             },
                             [this] { m_events.append(QStringLiteral("terminate")); }});
    }

    [[nodiscard]] QString normalFolder() const { return applicationSupportFolder(); }
    // The test folder lies inside the normal one. Wiping the normal side therefore has to spare
    // it, and removing it must leave its parent alone.
    [[nodiscard]] QString testFolder() const { return applicationSupportFolder() + QStringLiteral("/test-promo"); }

    // Populates both sides. It returns void because the fatal gtest assertion at the end requires
    // that.
    void fillFolders()
    {
        const QString normal = normalFolder();
        // Three groups are mixed here: promotion content that a wipe removes (News3.xml,
        // ExtraToolsVX.xml, Kovala_v3, Rate_in-pro_v2), application data that it keeps silently,
        // and Other.txt, which is kept but reported.
        for (const char *name : {"KnowledgeBase.xml", "LastScanReport-2024.txt", "auth.cer", "News3.xml",
                                 "ExtraToolsVX.xml", "Kovala_v3/page.html", "Rate_in-pro_v2/rate.html", "Other.txt",
                                 "Usage/launch.logs", "Removed/x", ".dat"})
            test::writeFile(normal + QLatin1Char('/') + QLatin1String(name), "x");
        // Shares its name with a file on the normal side, so checking both paths shows which side
        // was wiped.
        test::writeFile(testFolder() + QStringLiteral("/News3.xml"), "t");
        test::writeFile(m_dir.filePath(QStringLiteral("outside/keep.txt")), "keep");
        // The link's name looks like removable content while its target lies outside the support
        // folder. The file behind it reveals whether a removal went through the link.
        ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("outside")), normal + QStringLiteral("/Rate_linked")));
    }

    std::shared_ptr<PromoModeManager> m_manager;
    QStringList m_events;
};

TEST_F(PromoModeManagerTest, AnyStoredValueTurnsTheModeOn)
{
    EXPECT_FALSE(m_manager->isTestMode());
    // Presence of the key decides, not its value: an empty string, 0, false and empty containers
    // would all read as "off" in a truth test, yet each must count as on.
    const QVariant values[] = {QStringLiteral("TestMode"), QString(), 0, false, QVariantList{}, QVariantMap{}};
    for (const QVariant &value : values) {
        UserDefaults::standard()->set(PromoModeManager::TestModeKey, value);
        EXPECT_TRUE(m_manager->isTestMode()) << value.typeName();
    }
    UserDefaults::standard()->remove(PromoModeManager::TestModeKey);
    EXPECT_FALSE(m_manager->isTestMode());
}

TEST_F(PromoModeManagerTest, RedirectMovesOnlyTheDownloadHostsPromotionArea)
{
    // "=" means the URL comes back unchanged. With the mode on, "/beta" goes in directly after the
    // download host when "/pro-support" follows it. A different host, or "/other" before
    // "/pro-support", prevents that. The last row shows that a second occurrence inside the query
    // is rewritten too, even without a scheme.
    const struct
    {
        const char *input;
        const char *normal;
        const char *test;
    } cases[] = {
        {"https://download.quillory.com/pro-support/v3/purgo/news3Pro.xml", "=",
         "https://download.quillory.com/beta/pro-support/v3/purgo/news3Pro.xml"},
        {"https://download.quillory.com/other/pro-support/x", "=", "="},
        {"https://cdn.example.org/pro-support/v3/x", "=", "="},
        {"https://download.quillory.com/pro-support/a?next=download.quillory.com/pro-support/b", "=",
         "https://download.quillory.com/beta/pro-support/a?next=download.quillory.com/beta/pro-support/b"},
    };
    // The off pass has to run first, since the key set for the on pass stays set for the rest of
    // the test.
    for (const bool on : {false, true}) {
        if (on)
            UserDefaults::standard()->set(PromoModeManager::TestModeKey, QStringLiteral("TestMode"));
        for (const auto &row : cases) {
            SCOPED_TRACE(row.input);
            const char *expected = on ? row.test : row.normal;
            const QString want = QLatin1String(expected) == QLatin1String("=") ? QLatin1String(row.input) : QLatin1String(expected);
            EXPECT_EQ(m_manager->urlAccordingToTestMode(QUrl(QLatin1String(row.input))).toString(), want);
        }
    }
}

TEST_F(PromoModeManagerTest, RedirectUsesTheConfiguredDownloadHost)
{
    // The match follows the configured server address, port included, so "/beta" lands after
    // ":8443" and not after the default host.
    UserDefaults::standard()->set(KnowledgeBaseUpdateSettings::ServerAddressKey, QStringLiteral("https://127.0.0.1:8443"));
    UserDefaults::standard()->set(PromoModeManager::TestModeKey, QStringLiteral("TestMode"));
    EXPECT_EQ(m_manager->urlAccordingToTestMode(QUrl(QStringLiteral("https://127.0.0.1:8443/pro-support/x.xml"))),
              QUrl(QStringLiteral("https://127.0.0.1:8443/beta/pro-support/x.xml")));
}

TEST_F(PromoModeManagerTest, CacheFoldersOfBothModes)
{
    EXPECT_EQ(PromoModeManager::promoCacheFolderPathWithTestMode(false), normalFolder());
    EXPECT_EQ(PromoModeManager::promoCacheFolderPathWithTestMode(true), testFolder());
    // An invalid QVariant makes the helper drop the key, so the bundle has no identifier and no
    // folder can be derived.
    writeMainBundleInfo({{QStringLiteral("CFBundleIdentifier"), QVariant()}});
    EXPECT_FALSE(PromoModeManager::promoCacheFolderPathWithTestMode(false).has_value());
    // Appended to "Application Support", ".." would resolve to "Library" itself, so such an
    // identifier must yield no path.
    writeMainBundleInfo({{QStringLiteral("CFBundleIdentifier"), QStringLiteral("..")}});
    EXPECT_FALSE(PromoModeManager::promoCacheFolderPathWithTestMode(true).has_value());
}

TEST_F(PromoModeManagerTest, SwitchingOnWipesTheNormalSideThenAlertsAndQuits)
{
    fillFolders();
    // Adds the KOVALA_DIALOG_DATA prefix. Without this call the manager knows just PROMO_MANAGER,
    // and the dialog key set below would survive the switch.
    m_manager->config();
    const auto defaults = UserDefaults::standard();
    defaults->set(QStringLiteral("PROMO_MANAGER:showed_notification_id"), 3);
    defaults->set(QStringLiteral("KOVALA_DIALOG_DATA:is_can_auto_show_dialog"), true);
    // The next three keys are near misses: the prefix in the middle, the prefix in lower case, and
    // a similar name that carries neither prefix. They have to survive.
    defaults->set(QStringLiteral("x:PROMO_MANAGER"), 1);
    defaults->set(QStringLiteral("promo_manager:lower"), 1);
    defaults->set(QStringLiteral("KovalaAutoshowManager.hasFinishedScan"), true);

    // The call toggles, and the mode is off at this point, so it switches on and wipes the normal
    // side.
    m_manager->onTestModeStateChange();

    EXPECT_TRUE(m_manager->isTestMode());
    EXPECT_EQ(defaults->value(PromoModeManager::TestModeKey), QVariant(QStringLiteral("TestMode")));
    EXPECT_FALSE(defaults->contains(QStringLiteral("PROMO_MANAGER:showed_notification_id")));
    EXPECT_FALSE(defaults->contains(QStringLiteral("KOVALA_DIALOG_DATA:is_can_auto_show_dialog")));
    EXPECT_TRUE(defaults->contains(QStringLiteral("x:PROMO_MANAGER")));
    EXPECT_TRUE(defaults->contains(QStringLiteral("promo_manager:lower")));
    EXPECT_TRUE(defaults->contains(QStringLiteral("KovalaAutoshowManager.hasFinishedScan")));

    const QDir normal(normalFolder());
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to prove
    // that Rate_linked itself is gone.
    for (const char *gone : {"News3.xml", "ExtraToolsVX.xml", "Kovala_v3", "Rate_in-pro_v2", "Rate_linked"})
        EXPECT_FALSE(QFileInfo(normal.filePath(QLatin1String(gone))).exists() || QFileInfo(normal.filePath(QLatin1String(gone))).isSymLink()) << gone;
    for (const char *kept : {"KnowledgeBase.xml", "LastScanReport-2024.txt", "auth.cer", "Usage/launch.logs", "Removed/x",
                             ".dat", "Other.txt", "test-promo/News3.xml"})
        EXPECT_TRUE(QFileInfo::exists(normal.filePath(QLatin1String(kept)))) << kept;
    // The link was removed, not followed.
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("outside/keep.txt"))));

    // "test-promo" and "Other.txt" match neither list: each is named in a developer alert and stays.
    const QStringList expected{
        QStringLiteral("alert: We have to handle this url: ") + normal.filePath(QStringLiteral("Other.txt")) + QStringLiteral(" | "),
        QStringLiteral("alert: We have to handle this url: ") + normal.filePath(QStringLiteral("test-promo")) + QStringLiteral(" | "),
        QStringLiteral("alert: Test mode turned on | Application will be closed to apply changes"),
        QStringLiteral("terminate"),
    };
    // Comparing the whole list fixes the order: reports of unknown items during the wipe, then the
    // mode alert, then the quit. It also shows that the silently kept files caused no alert.
    EXPECT_EQ(m_events, expected);
}

TEST_F(PromoModeManagerTest, SwitchingOffRemovesTheWholeTestFolder)
{
    fillFolders();
    UserDefaults::standard()->set(PromoModeManager::TestModeKey, QStringLiteral("TestMode"));
    // config() is not called here, so the removal of this key relies on the manager's initial
    // prefix.
    UserDefaults::standard()->set(QStringLiteral("PROMO_MANAGER:x"), 1);
    m_manager->setTestMode(false);
    EXPECT_FALSE(m_manager->isTestMode());
    EXPECT_FALSE(QFileInfo::exists(testFolder()));
    EXPECT_TRUE(QFileInfo::exists(normalFolder() + QStringLiteral("/News3.xml")));
    EXPECT_FALSE(UserDefaults::standard()->contains(QStringLiteral("PROMO_MANAGER:x")));
    // No item is reported on this side, because the folder goes as a whole instead of being sorted
    // by name.
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("alert: Test mode turned off | Application will be closed to apply changes"),
                                     QStringLiteral("terminate")}));

    m_events.clear();
    // Asking for the current mode again is a no-op, with neither an alert nor a second quit.
    m_manager->setTestMode(false);
    EXPECT_TRUE(m_events.isEmpty());
}

TEST_F(PromoModeManagerTest, ResetOnlyActsInTestMode)
{
    fillFolders();
    // With the mode off, the reset leaves even an existing test folder in place.
    m_manager->resetTestModeData();
    EXPECT_TRUE(m_events.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(testFolder() + QStringLiteral("/News3.xml")));

    UserDefaults::standard()->set(PromoModeManager::TestModeKey, QStringLiteral("TestMode"));
    m_manager->resetTestModeData();
    // A reset quits without an alert, and the mode stays on for the next launch.
    EXPECT_EQ(m_events, QStringList{QStringLiteral("terminate")});
    EXPECT_FALSE(QFileInfo::exists(testFolder()));
    EXPECT_TRUE(m_manager->isTestMode());
    EXPECT_TRUE(QFileInfo::exists(normalFolder() + QStringLiteral("/News3.xml")));
}

TEST_F(PromoModeManagerTest, AMissingNormalFolderRemovesNothingElse)
{
    // fillFolders() is not called, so the application's own folder does not exist. The
    // neighbouring application's file would show a wipe that fell back to the parent folder.
    test::writeFile(m_home + QStringLiteral("/Library/Application Support/Other.app/News.xml"), "x");
    m_manager->wipe(false);
    EXPECT_TRUE(QFileInfo::exists(m_home + QStringLiteral("/Library/Application Support/Other.app/News.xml")));
    EXPECT_TRUE(m_events.isEmpty());
}

// Logs its name when run. The log and mutex are borrowed and must outlive any check still running;
// the semaphore is a copy that has to share its count with the test's own.
class RecordingService final : public OnLaunchTestModeService
{
public:
    RecordingService(QString name, QStringList *log, QMutex *mutex, platform::DispatchSemaphore done)
        : m_name(std::move(name)), m_log(log), m_mutex(mutex), m_done(std::move(done))
    {
    }
    void performOnLaunchCheck() override
    {
        {
            QMutexLocker lock(m_mutex);
            m_log->append(m_name);
        }
        // Signalled after the append and outside the lock, so a woken waiter finds the name
        // already logged and the mutex free.
        m_done.signal();
    }

private:
    QString m_name;
    QStringList *m_log;
    QMutex *m_mutex;
    platform::DispatchSemaphore m_done;
};

TEST_F(PromoModeManagerTest, ConfigureRunsTheChecksOnlyInTestMode)
{
    QStringList log;
    QMutex mutex;
    platform::DispatchSemaphore done;
    const QList<OnLaunchTestModeServicePtr> services{std::make_shared<RecordingService>(QStringLiteral("first"), &log, &mutex, done),
                                                     std::make_shared<RecordingService>(QStringLiteral("second"), &log, &mutex, done)};
    EXPECT_EQ(m_manager->keysPrefixes(), QStringList{QStringLiteral("PROMO_MANAGER")});
    EXPECT_FALSE(m_manager->isConfigured());

    // The given prefixes replace the initial one instead of extending it. With the mode off, the
    // services are neither kept nor run.
    m_manager->configure({QStringLiteral("A"), QStringLiteral("B")}, services);
    EXPECT_TRUE(m_manager->isConfigured());
    EXPECT_EQ(m_manager->keysPrefixes(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(m_manager->testServices().isEmpty());
    // A passing run waits out this whole limit, since the proof is that no signal arrives.
    EXPECT_FALSE(done.wait(200));

    UserDefaults::standard()->set(PromoModeManager::TestModeKey, QStringLiteral("TestMode"));
    m_manager->configure({QStringLiteral("C")}, services);
    // One wait per service. The log is complete only after both signals, and its order must match
    // the list passed in.
    ASSERT_TRUE(done.wait(5000));
    ASSERT_TRUE(done.wait(5000));
    QMutexLocker lock(&mutex);
    EXPECT_EQ(log, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(m_manager->testServices().size(), 2);
}

TEST_F(PromoModeManagerTest, ApplicationConfigurationHasBothPrefixesAndBothChecks)
{
    m_manager->config();
    EXPECT_EQ(m_manager->keysPrefixes(), (QStringList{QStringLiteral("PROMO_MANAGER"), QStringLiteral("KOVALA_DIALOG_DATA")}));
    EXPECT_TRUE(m_manager->testServices().isEmpty());

    UserDefaults::standard()->set(PromoModeManager::TestModeKey, QStringLiteral("TestMode"));
    m_manager->config();
    const auto services = m_manager->testServices();
    ASSERT_EQ(services.size(), 2);
    EXPECT_NE(std::dynamic_pointer_cast<CheckUpdatesChannelService>(services.at(0)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CheckApplicationsSourceService>(services.at(1)), nullptr);
    // `services` still owns the earlier objects, so a new one cannot reuse their address and the
    // pointer comparison is reliable.
    m_manager->config();
    EXPECT_NE(m_manager->testServices().at(0), services.at(0)); // new objects at every call
}

TEST_F(PromoModeManagerTest, HiddenItemsAndTheMark)
{
    const auto items = m_manager->shortcutItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).title, QStringLiteral("Test Mode"));
    EXPECT_EQ(items.at(0).keyEquivalent, QStringLiteral("T"));
    EXPECT_EQ(items.at(1).title, QStringLiteral("Reset Promo Data"));
    EXPECT_EQ(items.at(1).keyEquivalent, QStringLiteral("R"));
    // The items stay out of sight but must still react to Command-Shift-Control with their letter.
    for (const auto &item : items)
        EXPECT_TRUE(item.hidden && item.allowsKeyEquivalentWhenHidden && item.command && item.shift && item.control);

    EXPECT_FALSE(m_manager->testModeMark().has_value());
    // Runs the real switch, which is why the mark appears afterwards and the last event is the
    // quit.
    items.at(0).action();
    EXPECT_TRUE(m_manager->isTestMode());
    const auto mark = m_manager->testModeMark();
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->colorHex, QStringLiteral("D3D3D3"));
    EXPECT_EQ(mark->width, 4.0);
    EXPECT_EQ(mark->top, 22.0);
    EXPECT_EQ(mark->trailing, 22.0);
    EXPECT_EQ(m_events.last(), QStringLiteral("terminate"));
}

} // namespace
} // namespace purgo
