/*
 * Checks how stored shell settings read back, what a reset puts back and in which order, and
 * whether older preference files are still read in full. The first two tests start from the plain
 * defaults fixture and set their values themselves. The later fixture copies two property lists
 * from the test data to where the suites keep their files, then walks the setting lists and
 * compares each setting with the file. Hooks, cached values and user defaults are shared by the
 * process, so the tests that use hooks empty them again and the old-file fixture drops cached
 * values before and after each test.
 */
#include "engine/shell-core/ShellSettings.h"

#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "foundation/utilities/AppNotification.h"

#include "foundation/promotion-core/tests/DefaultsFixture.h"

namespace purgo {
namespace {

using ShellSettingsTest = test::DefaultsFixture;

TEST_F(ShellSettingsTest, SortKindsOutsideTheValidSetReadAsTwoAndAreNotStored)
{
    const auto standard = platform::UserDefaults::standard();
    struct Row
    {
        const char *name;
        QVariant stored;
        int expected;
    };
    // The rows meet the set from both sides. 0 and 11 read as stored, 7 is a gap inside that
    // range, and 12 and -1 lie just beyond its ends. The text "3" shows that a string is not
    // turned into a number: it reads as 2, not 3.
    const std::vector<Row> rows = {
        {"absent", {}, 2},       {"valid 0", qint64(0), 0}, {"valid 11", qint64(11), 11}, {"7", qint64(7), 2},
        {"12", qint64(12), 2},   {"-1", qint64(-1), 2},     {"text", QStringLiteral("3"), 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The values go straight into the defaults, past the setters, because the setters drop
        // numbers outside the set and a bad value could not get there through them.
        standard->set(QStringLiteral("KEY_appsSortType_1"), row.stored);
        standard->set(QStringLiteral("KEY_appsSortType_remains"), row.stored);
        EXPECT_EQ(ShellSettings::appsSortType(), row.expected);
        EXPECT_EQ(ShellSettings::remainsSortType(), row.expected);
    }

    // The last row left the text "3" under both keys. 5 replaces it for the applications, then 7
    // and 12 are dropped and must leave the 5 in place. For the remains -3 is dropped too, so that
    // setting still reads 2.
    ShellSettings::setAppsSortType(5);
    ShellSettings::setAppsSortType(7);
    ShellSettings::setAppsSortType(12);
    ShellSettings::setRemainsSortType(-3);
    EXPECT_EQ(standardFile().value(QStringLiteral("KEY_appsSortType_1")).toLongLong(), 5);
    EXPECT_EQ(ShellSettings::appsSortType(), 5);
    EXPECT_EQ(ShellSettings::remainsSortType(), 2);
}

} // namespace
} // namespace purgo

namespace purgo {
namespace {

TEST_F(ShellSettingsTest, ResetRunsEveryStepInOrder)
{
    // Hook calls and notification names go into one list, so a single comparison checks their
    // order relative to each other.
    QStringList events;
    const auto record = [&events](const char *name) { return [&events, name] { events << QString::fromLatin1(name); }; };
    // The hooks are filled by position, so the labels have to follow the order of the members.
    // That is not the order of the calls: the extension skip list is given last here and runs
    // first.
    ShellResetHooks::set({record("news"), record("frame"), record("positions"), record("extension sorts"), record("extension skip list")});
    // Anything else posted during the reset is left out, as one more name in the list would break
    // the exact comparison below.
    auto token = platform::NotificationCenter::defaultCenter().addObserver({}, {}, [&](const platform::Notification &n) {
        if (n.name == AppNotification::RemoveFilesPermanentlyDidChangeNotificationName()
            || n.name == AppNotification::SettingsDidChangeNotificationName())
            events << n.name;
    });
    ShellDefaults::resetCachedValuesForTesting();
    // Each of these settings is first moved off its default. Without that, the checks after the
    // reset would pass even if the reset did nothing.
    ShellDefaults::setDontShowConfirmationFinderAlert(true);
    ShellDefaults::setShowRevealInFinderAliasAlert(false);
    ShellDefaults::setDontShowAlertForChangeDefaultApplication(true);
    ShellSettings::setShowOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert(false);
    AnalyticsDefaults().setSendAnonymousData(false);
    // The setters above may have posted notifications of their own; from here on the list holds
    // what the reset causes.
    events.clear();

    ShellSettings::resetSettingsToDefault();
    // The skip list is reset before both notifications and the other four hooks run after them.
    // Whoever answers a notification therefore finds the skip list already reset, but not yet the
    // news, frame, positions and sorts.
    EXPECT_EQ(events, (QStringList{QStringLiteral("extension skip list"), QStringLiteral("RemoveFilesPermanentlyDidChangeNotification"),
                                   QStringLiteral("SettingsDidChangeNotification"), QStringLiteral("news"), QStringLiteral("frame"),
                                   QStringLiteral("positions"), QStringLiteral("extension sorts")}));
    EXPECT_TRUE(AnalyticsDefaults().sendAnonymousData());
    EXPECT_FALSE(ShellDefaults::dontShowConfirmationFinderAlert());
    EXPECT_TRUE(ShellDefaults::showRevealInFinderAliasAlert());
    EXPECT_FALSE(ShellDefaults::dontShowAlertForChangeDefaultApplication());
    EXPECT_TRUE(ShellSettings::showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert());
    EXPECT_FALSE(ShellDefaults::removeFilesPermanently());
    EXPECT_TRUE(ShellDefaults::showSuccessfulRemoveWindow());
    // The hooks hold a reference to the local list of events, so they must be gone before it goes
    // out of scope.
    ShellResetHooks::set({});
    ShellDefaults::resetCachedValuesForTesting();
}

} // namespace
} // namespace purgo

#include "foundation/preferences/AlertPreferences.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

namespace purgo {
namespace {

/// A preferences file of each suite as a user's disk holds them from before the settings were
/// declared as setting objects, with a value other than the default under every key.
const QString kOldPreferences = QStringLiteral(PURGO_SOURCE_DIR "/engine/shell-core/tests/testdata/old-preferences");

// An unreadable file gives an empty map, so it shows up in the tests as missing keys.
QVariantMap plistAt(const QString &path)
{
    const auto map = platform::PropertyList::readDictionaryFile(path);
    return map ? *map : QVariantMap();
}

// Two numbers are the same if either their text or their value as a double agrees, so an integer 5
// from the file matches a 5.0 from the setting. Everything else needs plain equality of the
// variants.
bool sameObject(const QVariant &a, const QVariant &b)
{
    if (platform::PropertyList::isNumber(a) && platform::PropertyList::isNumber(b))
        return a.toString() == b.toString() || a.toDouble() == b.toDouble();
    return a == b;
}

QString shown(const QVariant &object)
{
    return object.typeId() == QMetaType::QByteArray ? QString::fromUtf8(object.toByteArray()) : object.toString();
}

class OldPreferencesTest : public test::DefaultsFixture
{
protected:
    void SetUp() override
    {
        test::DefaultsFixture::SetUp();
        UserDefaultsSettings::resetSharedStateForTesting();
        for (const auto &[file, path] : {std::pair{QStringLiteral("standard.plist"), platform::UserDefaults::pathForSuite(QStringLiteral("com.quillory.Purgo-Tri"))},
                                         std::pair{QStringLiteral("group.plist"), groupPath()}}) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            // QFile::copy does not overwrite, so this also fails when a suite's file is already
            // there, for instance because something stored a value before the copy.
            ASSERT_TRUE(QFile::copy(kOldPreferences + u'/' + file, path)) << path.toStdString();
        }
        // A value cached before the copy would hide what the file holds, so the caches are dropped
        // once the files are in place.
        for (const PreferenceItemList *list : holders())
            list->forgetCachedValues();
    }
    void TearDown() override
    {
        for (const PreferenceItemList *list : holders())
            list->forgetCachedValues();
        UserDefaultsSettings::resetSharedStateForTesting();
        test::DefaultsFixture::TearDown();
    }

    static QString groupPath() { return platform::UserDefaults::pathForAppGroup(UserDefaultsSettings::appGroupIdentifier()); }

    // The tests below see just the lists named here. The settings of a new holder stay unchecked
    // until its list is added, and their keys in the old files would be reported as unread.
    static std::vector<const PreferenceItemList *> holders()
    {
        return {&UserDefaultsSettings::settings().list, &HelperSettings::settings().list, &ShellDefaults::settings().list,
                &AlertPreferences::settings().list, &ShellSettings::settings().list};
    }

    /// What the old file holds under the setting's key, in the setting's suite.
    static QVariant oldValue(const PreferenceItemBase &item)
    {
        // A setting's suite is told by its file path: the group's path leads to group.plist, any
        // other to standard.plist.
        const bool group = item.suite()->filePath() == groupPath();
        return plistAt(kOldPreferences + (group ? QStringLiteral("/group.plist") : QStringLiteral("/standard.plist"))).value(item.key());
    }
};

// Every key of the old files is some setting's, and every setting reads the value stored there.
TEST_F(OldPreferencesTest, EverySettingReadsItsStoredValue)
{
    // Gathers the keys that were checked, so the end of the test can also look the other way and
    // find keys in the files that no setting reads.
    QSet<QString> read;
    for (const PreferenceItemList *list : holders()) {
        for (const auto &item : list->items()) {
            SCOPED_TRACE(item->key().toStdString());
            read.insert(item->key());
            const QVariant stored = oldValue(*item);
            ASSERT_TRUE(stored.isValid()) << "the old files lack the key";
            EXPECT_TRUE(sameObject(item->valueObject(), stored)) << shown(item->valueObject()).toStdString();
            // If the file held the default, the check above would pass for a setting that never
            // looks at the file.
            EXPECT_FALSE(sameObject(item->defaultObject(), stored)) << "the file should hold another value than the default";
        }
    }
    // Keys the holders answer through other classes.
    EXPECT_EQ(ShellSettings::appsSortType(), 5);
    EXPECT_EQ(ShellSettings::remainsSortType(), 11);
    EXPECT_FALSE(PreferencesModel::create()->showAdviceToClean()->value());
    read << QStringLiteral("KEY_appsSortType_1") << QStringLiteral("KEY_appsSortType_remains") << QStringLiteral("KEY_showAdviceToClean");

    QStringList unread;
    for (const QString &file : {QStringLiteral("/standard.plist"), QStringLiteral("/group.plist")}) {
        for (const QString &key : plistAt(kOldPreferences + file).keys()) {
            if (!read.contains(key))
                unread << key;
        }
    }
    EXPECT_TRUE(unread.isEmpty()) << "no setting reads " << unread.join(u' ').toStdString();
}

// The reset of all settings walks every holder's list: what resets with all reads its default,
// everything else keeps the old file's value.
TEST_F(OldPreferencesTest, TheResetOfAllSettingsPutsBackWhatResetsWithAllAndKeepsTheRest)
{
    // The shell's own reset is hooked in, so the one call below can reach the shell's settings as
    // well.
    ShellResetHooks::set({.resetShellSettings = [] { ShellSettings::resetSettingsToDefault(); }});
    UserDefaultsSettings::resetToDefaults();
    ShellResetHooks::set({});
    for (const PreferenceItemList *list : holders())
        list->forgetCachedValues(); // as the next launch reads them
    for (const PreferenceItemList *list : holders()) {
        for (const auto &item : list->items()) {
            SCOPED_TRACE(item->key().toStdString());
            // The old value is taken from the test data and not from the copy, which the reset may
            // have rewritten. The test above requires each old value to differ from its default,
            // so the two outcomes cannot be confused.
            const QVariant expected = item->resetsWithAll() ? item->defaultObject() : oldValue(*item);
            EXPECT_TRUE(sameObject(item->valueObject(), expected)) << shown(item->valueObject()).toStdString();
        }
    }
}

} // namespace
} // namespace purgo
