/*
 * Checks how launch statistics, consent and client id are read, stored and migrated, with a fresh
 * home folder and suite for each test. Values go in through the setters or straight through
 * defaults() under literal keys, and come out through the getters or through standardFile(), which
 * reads the suite's file anew. The literal keys pin the stored names, so renaming one in the class
 * under test breaks a test here.
 */
#include "foundation/promotion-core/AnalyticsDefaults.h"

#include "foundation/promotion-core/tests/DefaultsFixture.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

namespace purgo {
namespace {

using AnalyticsDefaultsTest = test::DefaultsFixture;

TEST_F(AnalyticsDefaultsTest, FreshInstallationDefaultsAndFirstReads)
{
    AnalyticsDefaults analytics;
    EXPECT_EQ(analytics.numberOfLaunches(), 0);
    EXPECT_TRUE(analytics.sendAnonymousData());
    EXPECT_FALSE(analytics.currentLaunchTimeStamp().has_value());

    const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // This first read also stores the time, so `before` has to be taken ahead of it. The bound
    // below leaves one second of slack.
    const double first = analytics.firstLaunchTimeStamp();
    EXPECT_GE(first, before - 1);
    EXPECT_EQ(analytics.firstLaunchTimeStamp(), first) << "stored at the first read, then kept";

    const QString id = analytics.analyticsClientID();
    // The pattern is anchored and upper-case only, so an id in braces or in lower case fails.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(analytics.analyticsClientID(), id);

    const QVariantMap file = standardFile();
    EXPECT_EQ(file.value(QStringLiteral("a:user_id")).toString(), id);
    EXPECT_DOUBLE_EQ(file.value(QStringLiteral("a_firstLaunchTimeStamp")).toDouble(), first);
}

TEST_F(AnalyticsDefaultsTest, ClientIdOfAnotherTypeIsReplaced)
{
    AnalyticsDefaults analytics;
    // An integer stands where a string belongs. The getter must not hand it on as "12" but store a
    // new id of 32 hex digits and 4 hyphens, 36 characters.
    analytics.defaults()->set(QStringLiteral("a:user_id"), 12);
    const QString id = analytics.analyticsClientID();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(standardFile().value(QStringLiteral("a:user_id")).toString(), id);
}

// The consent has two keys across the application's history: the current one decides, the
// older one is read only when the current one is absent, and only the current one is written.
TEST_F(AnalyticsDefaultsTest, ConsentReadsTheOlderKeyAsFallbackAndWritesOnlyTheCurrentOne)
{
    AnalyticsDefaults analytics;
    const auto &d = analytics.defaults();
    // The default is true on a fresh installation, so a false result can only come from the older
    // key.
    d->set(AnalyticsDefaults::legacySendAnonymousDataKey(), false);
    EXPECT_FALSE(analytics.sendAnonymousData());

    analytics.setSendAnonymousData(true);
    EXPECT_TRUE(analytics.sendAnonymousData());
    const QVariantMap file = standardFile();
    EXPECT_EQ(file.value(QStringLiteral("a_sendAnonymousData")), QVariant(true));
    EXPECT_EQ(file.value(QStringLiteral("KEY_sendAnonymousData")), QVariant(false)) << "never written";

    analytics.setSendAnonymousData(false);
    d->set(AnalyticsDefaults::legacySendAnonymousDataKey(), true);
    EXPECT_FALSE(analytics.sendAnonymousData()) << "the current key wins";
}

TEST_F(AnalyticsDefaultsTest, MigrationMovesOldKeysOnce)
{
    AnalyticsDefaults analytics;
    const auto &d = analytics.defaults();
    d->set(QStringLiteral("ga:user_id"), QStringLiteral("OLD"));
    d->set(QStringLiteral("ga_numberOfLaunches"), 12);
    // Both names now hold a count, so the migration has to choose: 12 from the old key replaces 3.
    d->set(QStringLiteral("a_numberOfLaunches"), 3);
    d->set(QStringLiteral("ga_firstLaunchTimeStamp"), 1000.5);
    d->set(QStringLiteral("ga_currentLaunchTimeStampKey"), 2000.25);
    d->set(QStringLiteral("ga_sendAnonymousData"), false);

    analytics.migrate();

    EXPECT_EQ(analytics.numberOfLaunches(), 12) << "a present old value wins";
    EXPECT_DOUBLE_EQ(analytics.firstLaunchTimeStamp(), 1000.5);
    EXPECT_EQ(analytics.currentLaunchTimeStamp(), 2000.25);
    EXPECT_FALSE(analytics.previousLaunchTimeStamp().has_value());
    EXPECT_FALSE(analytics.sendAnonymousData());
    const QVariantMap file = standardFile();
    for (const char *old : {"ga:user_id", "ga_numberOfLaunches", "ga_firstLaunchTimeStamp",
                            "ga_currentLaunchTimeStampKey", "ga_sendAnonymousData"})
        EXPECT_FALSE(file.contains(QString::fromLatin1(old))) << old;
    // The old id is dropped, not carried over to the new key. This has to be checked before any
    // call of analyticsClientID(), which would store an id there.
    EXPECT_FALSE(file.contains(QStringLiteral("a:user_id")));

    // A second run finds nothing to move and changes nothing.
    analytics.setNumberOfLaunches(13);
    analytics.migrate();
    EXPECT_EQ(analytics.numberOfLaunches(), 13);
}

TEST_F(AnalyticsDefaultsTest, MigrationDropsTheOldClientIdEvenAlone)
{
    AnalyticsDefaults analytics;
    analytics.defaults()->set(QStringLiteral("ga:user_id"), QStringLiteral("OLD"));
    // The static form is called without the object, yet it acts on the same standard suite.
    AnalyticsDefaults::migrateToNewAnalyticsUD();
    EXPECT_FALSE(standardFile().contains(QStringLiteral("ga:user_id")));
    EXPECT_NE(analytics.analyticsClientID(), QStringLiteral("OLD"));
}

} // namespace
} // namespace purgo
