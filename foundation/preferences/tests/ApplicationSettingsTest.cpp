/*
 * Exercises the settings accessors and then reads the backing property-list files, so a value is
 * checked both as returned and as stored. Two stores are in play, the standard defaults and the
 * app group suite, and several tests hinge on which one a setting uses. Values go in through a
 * setter or straight into a store, the latter to stand for old keys or objects of the wrong type.
 * The accessors are static and keep state between calls, so the fixture resets that state around
 * each test, and some tests reset it again halfway.
 */
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/preferences/ShellDefaults.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "foundation/promotion-core/tests/DefaultsFixture.h"

#include <thread>

namespace purgo {
namespace {

class ApplicationSettingsTest : public test::DefaultsFixture
{
protected:
    // The base goes first here and last in TearDown, so the shared-state reset runs both times
    // while the base fixture is still set up.
    void SetUp() override
    {
        test::DefaultsFixture::SetUp();
        UserDefaultsSettings::resetSharedStateForTesting();
    }
    void TearDown() override
    {
        UserDefaultsSettings::resetSharedStateForTesting();
        // Undoes the path set by the edition test. Left in place, it would let a later test in the
        // same process read that test's Info.plist.
        platform::Bundle::setMainBundlePath({});
        test::DefaultsFixture::TearDown();
    }

    platform::UserDefaultsPtr standard() const { return platform::UserDefaults::standard(); }
    platform::UserDefaultsPtr group() const { return UserDefaultsSettings::appGroupDefaults(); }
    // Reads the group suite from disk rather than through the accessors, which shows that a write
    // really reached the file. A file that can't be read gives an empty map, so contains() is
    // false and value() is an invalid QVariant.
    QVariantMap groupFile() const
    {
        const auto map = platform::PropertyList::readDictionaryFile(
            platform::UserDefaults::pathForAppGroup(UserDefaultsSettings::appGroupIdentifier()));
        return map ? *map : QVariantMap();
    }
};

TEST_F(ApplicationSettingsTest, UnsafeUninstallModeMovesFromTheOldKeyOnce)
{
    // With neither key present the answer is false, and the read itself leaves nothing in the
    // group file.
    EXPECT_FALSE(UserDefaultsSettings::unsafeUninstallMode());
    EXPECT_FALSE(groupFile().contains(QStringLiteral("DisplaySystemApplications")));

    // The old key lives in the standard store and the new one in the group suite. The read that
    // finds the old key does the move: it returns true, deletes the old key and stores true under
    // the new one. No reset is needed before it, as the earlier empty read did not fix the answer.
    standard()->set(QStringLiteral("KEY_unsafeUninstallMode"), true);
    EXPECT_TRUE(UserDefaultsSettings::unsafeUninstallMode());
    EXPECT_FALSE(standardFile().contains(QStringLiteral("KEY_unsafeUninstallMode")));
    EXPECT_EQ(groupFile().value(QStringLiteral("DisplaySystemApplications")), QVariant(true));

    // False is stored explicitly instead of the key being removed; an absent key would give an
    // invalid QVariant, which does not equal QVariant(false).
    UserDefaultsSettings::setUnsafeUninstallMode(false);
    EXPECT_FALSE(UserDefaultsSettings::unsafeUninstallMode());
    EXPECT_EQ(groupFile().value(QStringLiteral("DisplaySystemApplications")), QVariant(false));
}

TEST_F(ApplicationSettingsTest, AHeldUnsafeUninstallModeKeepsItsValueOnItsThreadOnly)
{
    UserDefaultsSettings::setUnsafeUninstallMode(true);
    {
        // From here to the end of the block this thread keeps seeing true, the value in force when
        // the hold began, whatever happens to the file.
        const UserDefaultsSettings::UnsafeUninstallModeHeld held;
        // A change on disk, as another process of the suite makes it, and one made here.
        ASSERT_TRUE(platform::PropertyList::writeFile(platform::UserDefaults::pathForAppGroup(UserDefaultsSettings::appGroupIdentifier()),
                                                      QVariantMap{{QStringLiteral("DisplaySystemApplications"), false}},
                                                      platform::PropertyList::Format::Binary)
                        .ok());
        EXPECT_TRUE(UserDefaultsSettings::unsafeUninstallMode());
        // Starts as true so that false can only come from the other thread's read. The join comes
        // before the check, so the variable is never used by two threads at once.
        bool elsewhere = true;
        std::thread([&elsewhere] { elsewhere = UserDefaultsSettings::unsafeUninstallMode(); }).join();
        EXPECT_FALSE(elsewhere) << "another thread reads the defaults";
        {
            const UserDefaultsSettings::UnsafeUninstallModeHeld inner;
            EXPECT_TRUE(UserDefaultsSettings::unsafeUninstallMode()) << "a nested hold keeps the outer one's value";
        }
        EXPECT_TRUE(UserDefaultsSettings::unsafeUninstallMode()) << "the end of a nested hold leaves the outer one";
    }
    // With the outer hold gone the accessor reads the store again and finds the false written to
    // the file meanwhile.
    EXPECT_FALSE(UserDefaultsSettings::unsafeUninstallMode());
    UserDefaultsSettings::setUnsafeUninstallMode(true);
    EXPECT_TRUE(UserDefaultsSettings::unsafeUninstallMode());
}

TEST_F(ApplicationSettingsTest, UnusedIntervalFallsBackToTheOldKeyWithoutMovingIt)
{
    EXPECT_EQ(UserDefaultsSettings::unusedMinDateInterval(), 8035200u);
    standard()->set(QStringLiteral("KEY_largeOldMinDateInterval"), 604800);
    // Text in the new key does not count as an interval, so the read goes on to the old key and
    // returns 604800 instead of the default 8035200.
    group()->set(QStringLiteral("UnusedIntervalDate"), QStringLiteral("soon"));
    EXPECT_EQ(UserDefaultsSettings::unusedMinDateInterval(), 604800u);
    // Unlike the uninstall mode, this old key stays where it is after being read.
    EXPECT_TRUE(standardFile().contains(QStringLiteral("KEY_largeOldMinDateInterval")));

    // Once the group suite holds a number it wins, although the old key still holds 604800.
    UserDefaultsSettings::setUnusedMinDateInterval(86400);
    EXPECT_EQ(UserDefaultsSettings::unusedMinDateInterval(), 86400u);
    EXPECT_EQ(groupFile().value(QStringLiteral("UnusedIntervalDate")).toLongLong(), 86400);
}

TEST_F(ApplicationSettingsTest, RemoveModeIsZeroOnlyForAStoredZero)
{
    // An invalid QVariant plays the absent key. The text "0" is not converted to a number, so it
    // gives 1 like any other object that is not a stored zero.
    struct Row { const char *name; QVariant stored; int mode; };
    const Row rows[] = {
        {"absent", QVariant(), 1}, {"zero", QVariant(0), 0}, {"seven", QVariant(7), 1},
        {"text", QVariant(QStringLiteral("0")), 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        UserDefaultsSettings::resetSharedStateForTesting(); // the setting object caches
        standard()->set(QStringLiteral("Remove:RemoveMode"), row.stored);
        EXPECT_EQ(UserDefaultsSettings::fileRemoveMode(), row.mode);
    }
}

TEST_F(ApplicationSettingsTest, BouncingArrowBits)
{
    EXPECT_TRUE(UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(8));
    // The stored mask holds the arrows that are switched off, so passing false sets bits and
    // passing true clears them. An empty mask means that the animation applies.
    UserDefaultsSettings::setArrowType(8, false);
    EXPECT_EQ(standardFile().value(QStringLiteral("View:BouncingArrowSettings")).toULongLong(), 8u);
    EXPECT_FALSE(UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(8));
    // 24 is 16 | 8 and only bit 8 is switched off, which is not enough to stop the animation for
    // the combined value.
    EXPECT_TRUE(UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(24));
    // Several arrows can go in one call: the mask becomes 8 | 1 | 64 = 73, and clearing 8 on the
    // next line leaves 65.
    UserDefaultsSettings::setArrowType(1 | 64, false);
    UserDefaultsSettings::setArrowType(8, true);
    EXPECT_EQ(UserDefaultsSettings::bouncingArrowSettings()->value(), 65u);
    UserDefaultsSettings::resetBouncingAnimationForTesting();
    EXPECT_EQ(standardFile().value(QStringLiteral("View:BouncingArrowSettings")).toULongLong(), 0u);
}

TEST_F(ApplicationSettingsTest, AISummarySwitchIsJsonData)
{
    EXPECT_TRUE(UserDefaultsSettings::isAISummaryEnabled());
    // A stored 0 would mean false if numbers were converted; the answer stays at the default,
    // true.
    standard()->set(QStringLiteral("KEY_isAISummaryEnabled"), 0);
    EXPECT_TRUE(UserDefaultsSettings::isAISummaryEnabled()) << "a number is not JSON data";
    UserDefaultsSettings::setIsAISummaryEnabled(false);
    // The switch is stored as the bytes of a JSON text, not as a property-list boolean.
    EXPECT_EQ(standardFile().value(QStringLiteral("KEY_isAISummaryEnabled")), QVariant(QByteArray("false")));
    EXPECT_FALSE(UserDefaultsSettings::isAISummaryEnabled());
    // Valid JSON that is not a boolean also falls back to true. The direct write is seen at once,
    // so this switch is not cached.
    standard()->set(QStringLiteral("KEY_isAISummaryEnabled"), QByteArray("{\"x\":1}"));
    EXPECT_TRUE(UserDefaultsSettings::isAISummaryEnabled());
}

TEST_F(ApplicationSettingsTest, EditionFlagComesFromDefaultsThenBundleAndSetsTheHelperDefault)
{
    const QString bundle = m_dir.filePath(QStringLiteral("Applications/Purgo.app"));
    ASSERT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("TQP_KEY_Suite"), true}},
                                                  platform::PropertyList::Format::Xml));
    platform::Bundle::setMainBundlePath(bundle);
    // The defaults have no such key yet, so the flag comes from the bundle's Info.plist. With the
    // flag on, the helper setting defaults to false.
    EXPECT_TRUE(SuiteManager::isZeltra());
    EXPECT_FALSE(UserDefaultsSettings::needLaunchHelperOnStart()->value());

    // Starts the decision afresh. The bundle still says true, so the false that follows shows that
    // the stored key takes precedence.
    UserDefaultsSettings::resetSharedStateForTesting();
    standard()->set(QStringLiteral("TQP_KEY_Suite"), false);
    EXPECT_FALSE(SuiteManager::isZeltra());
    // Overrides the flag in memory only, which is why the file still holds the false written
    // above.
    SuiteManager::setIsZeltra(true);
    EXPECT_TRUE(SuiteManager::isZeltra());
    EXPECT_FALSE(standardFile().value(QStringLiteral("TQP_KEY_Suite")).toBool()) << "never stored";
}

TEST_F(ApplicationSettingsTest, ResetToDefaultsInTheSuiteEdition)
{
    // The edition comes first because the helper setting used on the next line takes its default
    // from it. The values set after it all differ from their defaults, so a setting that the reset
    // leaves alone can be told from one that it restores.
    SuiteManager::setIsZeltra(true);
    UserDefaultsSettings::needLaunchHelperOnStart()->setValue(true);
    UserDefaultsSettings::setUnsafeUninstallMode(true);
    UserDefaultsSettings::setUnusedMinDateInterval(1);
    UserDefaultsSettings::setIsAISummaryEnabled(false);
    UserDefaultsSettings::setArrowType(8, false);

    QStringList calls;
    // The hooks append to one list, which makes their order visible as well as the fact that they
    // ran. The helper hook's argument is logged too, with false rendered as 0.
    ShellResetHooks::set({
        .resetShellSettings = [&] { calls << QStringLiteral("shell"); },
        .resetScanLocations = [&] { calls << QStringLiteral("locations"); },
        .setHelperEnabled = [&](bool enabled) { calls << QStringLiteral("helper %1").arg(enabled); },
    });
    UserDefaultsSettings::resetToDefaults();

    EXPECT_EQ(calls, QStringList({QStringLiteral("shell"), QStringLiteral("locations"), QStringLiteral("helper 0")}));
    // The reset writes defaults into the stores rather than removing the keys: an absent key would
    // fail these comparisons, as it gives neither QVariant(false) nor 8035200.
    EXPECT_EQ(standardFile().value(QStringLiteral("KEY_NeedLaunchHelperOnStart")), QVariant(false));
    EXPECT_EQ(groupFile().value(QStringLiteral("UnusedIntervalDate")).toLongLong(), 8035200);
    EXPECT_EQ(groupFile().value(QStringLiteral("DisplaySystemApplications")), QVariant(false));
    EXPECT_TRUE(UserDefaultsSettings::isAISummaryEnabled());
    EXPECT_FALSE(UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(8)) << "arrows are kept";
}

TEST_F(ApplicationSettingsTest, HelperSettingsUseTheGroupSuiteOrTheStandardOne)
{
    HelperSettings &helper = HelperSettings::shared();
    EXPECT_TRUE(helper.allowShowNewUpdatesBadge());
    EXPECT_TRUE(helper.allowShowNewStartupItemsBadge());
    EXPECT_FALSE(helper.workInTestMode());
    EXPECT_FALSE(HelperSettings::helperIsNeedResetWindowSize());
    helper.setAllowShowNewUpdatesBadge(false);
    HelperSettings::setHelperIsNeedResetWindowSize(true);
    EXPECT_EQ(groupFile().value(QStringLiteral("allowShowNewUpdatesBadge")), QVariant(false));
    EXPECT_EQ(groupFile().value(QStringLiteral("helperIsNeedResetWindowSizeKey")), QVariant(true));

    // From here the provider returns null and the helper settings use the standard store. The same
    // helper object follows the change, so the false saved in the group suite no longer shows and
    // the default true is back.
    UserDefaultsSettings::setAppGroupDefaultsProvider([] { return platform::UserDefaultsPtr(); });
    EXPECT_TRUE(helper.allowShowNewUpdatesBadge()) << "the standard suite has nothing yet";
    helper.setWorkInTestMode(true);
    EXPECT_EQ(standardFile().value(QStringLiteral("workInTestMode")), QVariant(true));
}

// Keeps the values in the order they arrive, so a test can check how often the model told its
// target as well as what it said.
class RecordingTarget final : public PreferencesModel::NotificationsTarget
{
public:
    void setShowAdviceToCleanNotification(bool show) override { values.append(show); }
    QList<bool> values;
};

TEST_F(ApplicationSettingsTest, PreferencesModelPassesEveryChangeOn)
{
    auto model = PreferencesModel::create();
    const auto target = std::make_shared<RecordingTarget>();
    model->setNotificationsTarget(target);

    model->reset(); // absent key: still told, with the default
    model->showAdviceToCleanObjc().setValue(false);
    EXPECT_EQ(standardFile().value(QStringLiteral("KEY_showAdviceToClean")), QVariant(false));
    // Removes the key rather than storing the default. The target has now heard true from the
    // first reset, false from the write and true from this one.
    model->reset();
    EXPECT_FALSE(standardFile().contains(QStringLiteral("KEY_showAdviceToClean")));
    EXPECT_EQ(target->values, QList<bool>({true, false, true}));
    EXPECT_TRUE(model->showAdviceToCleanObjc().value());

    // A destroyed model leaves its setting's listener list.
    const auto item = model->showAdviceToClean();
    // A weak pointer does not keep the model alive, so its expiry after the reset proves that
    // neither the target nor the setting's listener list owns the model.
    std::weak_ptr<PreferencesModel> weak = model;
    model.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(item->listeners().entryCount(), 0);
}

} // namespace
} // namespace purgo
