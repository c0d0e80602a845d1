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
    const std::vector<Row> rows = {
        {"absent", {}, 2},       {"valid 0", qint64(0), 0}, {"valid 11", qint64(11), 11}, {"7", qint64(7), 2},
        {"12", qint64(12), 2},   {"-1", qint64(-1), 2},     {"text", QStringLiteral("3"), 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        standard->set(QStringLiteral("KEY_appsSortType_1"), row.stored);
        standard->set(QStringLiteral("KEY_appsSortType_remains"), row.stored);
        EXPECT_EQ(ShellSettings::appsSortType(), row.expected);
        EXPECT_EQ(ShellSettings::remainsSortType(), row.expected);
    }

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
    QStringList events;
    const auto record = [&events](const char *name) { return [&events, name] { events << QString::fromLatin1(name); }; };
    ShellResetHooks::set({record("news"), record("frame"), record("positions"), record("extension sorts"), record("extension skip list")});
    auto token = platform::NotificationCenter::defaultCenter().addObserver({}, {}, [&](const platform::Notification &n) {
        if (n.name == AppNotification::RemoveFilesPermanentlyDidChangeNotificationName()
            || n.name == AppNotification::SettingsDidChangeNotificationName())
            events << n.name;
    });
    ShellDefaults::resetCachedValuesForTesting();
    ShellDefaults::setDontShowConfirmationFinderAlert(true);
    ShellDefaults::setShowRevealInFinderAliasAlert(false);
    ShellDefaults::setDontShowAlertForChangeDefaultApplication(true);
    ShellSettings::setShowOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert(false);
    AnalyticsDefaults().setSendAnonymousData(false);
    events.clear();

    ShellSettings::resetSettingsToDefault();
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
    ShellResetHooks::set({});
    ShellDefaults::resetCachedValuesForTesting();
}

} // namespace
} // namespace purgo
