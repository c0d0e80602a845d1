/*
 * Tests the access probe against a temporary system root and the pane routine against a manual
 * clock. The probe test changes the home folder step by step and asks again after each change. The
 * routine tests replace every function of the environment with a recorder, so no settings pane
 * opens and no script starts. They then compare what was recorded, with its times, to the expected
 * timeline.
 */
#include "engine/permissions-access/FullDiskAccessManager.h"

#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

const QString PaneAddress = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");

// Gives the temporary root a system version to report. A failed ASSERT leaves only this helper;
// the calling test records the failure and goes on.
void writeSystemVersion(const QString &root, const QString &productVersion)
{
    const QString folder = root + QStringLiteral("/System/Library/CoreServices");
    QDir().mkpath(folder);
    ASSERT_TRUE(bool(platform::PropertyList::writeFile(folder + QStringLiteral("/SystemVersion.plist"),
                                                       QVariantMap{{QStringLiteral("ProductVersion"), productVersion}},
                                                       platform::PropertyList::Format::Xml)));
}

} // namespace

// The answer follows the probe folder of the demo home, asked anew on every call.
TEST(FullDiskAccessStateTest, AnswersTheProbeOfTheHomeOnEveryCall)
{
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("Users/ann"));
    // The probe answers true before macOS 10.14 without looking at any folder, so a later version
    // is needed for the Mail folder to decide.
    writeSystemVersion(root.path(), QStringLiteral("14.2"));
    platform::SystemRoot::set(root.path(), home);
    const QString mail = home + QStringLiteral("/Library/Mail");

    EXPECT_FALSE(FullDiskAccessManager::fullAccessGranted()) << "no probe folder";
    QDir().mkpath(mail);
    EXPECT_FALSE(FullDiskAccessManager::fullAccessGranted()) << "an empty Mail folder is no access";
    QFile file(mail + QStringLiteral("/V10"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(FullDiskAccessManager::fullAccessGranted()) << "access granted while running is seen at once";
    // The root is shared by the whole process, and the temporary directory is deleted when the
    // test ends, so later tests must not inherit it.
    platform::SystemRoot::reset();
}

TEST(FullDiskAccessStateTest, PaneAddressIsMadeOnEveryCall)
{
    const auto url = FullDiskAccessManager::fullDiskAccessUrl();
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->toString(), PaneAddress);
    EXPECT_EQ(FullDiskAccessManager::fullDiskAccessUrl(), url);
}

// The routine's four owners on a manual clock: when the pane opens, when it opens again on 15,
// and whether the activate command starts, once, right after the first opening.
TEST(PrivacyPaneRoutineTest, VariantsOnAManualClock)
{
    // Each variant runs on a system before 15 and on one from 15 on. The "15.0" rows sit on the
    // boundary itself, where the second opening must already happen.
    const struct
    {
        const char *name;
        PrivacyPaneVariant variant;
        const char *version;
        QStringList timeline;
    } rows[] = {
        {"alert/popup on 14", PrivacyPaneVariant::deferredWithScript(), "14.2", {"200 open", "200 script"}},
        {"alert/popup on 15", PrivacyPaneVariant::deferredWithScript(), "15.1",
         {"200 open", "200 script", "700 open"}},
        {"grant window on 14", PrivacyPaneVariant::immediateWithScript(), "14.2", {"0 open", "0 script"}},
        {"grant window on 15", PrivacyPaneVariant::immediateWithScript(), "15.0", {"0 open", "0 script", "500 open"}},
        {"tab on 12", PrivacyPaneVariant::deferredWithoutScript(), "12.7", {"200 open"}},
        {"tab on 15", PrivacyPaneVariant::deferredWithoutScript(), "15.0", {"200 open", "700 open"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto clock = std::make_shared<platform::ManualClock>();
        QStringList timeline;
        // Holds the clock and the list by reference, which works because every timer fires inside
        // this round of the loop.
        const auto stamp = [&](const QString &what) {
            timeline << QStringLiteral("%1 %2").arg(clock->monotonicNow()).arg(what);
        };
        PrivacyPaneEnvironment environment;
        environment.openURL = [&](const QUrl &url) {
            EXPECT_EQ(url.toString(), PaneAddress);
            stamp(QStringLiteral("open"));
            return false; // nothing opens here; the timeline still runs
        };
        // The delay is relative to the clock's present time, so 500 asked for during the opening
        // at 200 falls due at 700.
        environment.scheduleOnMain = [&](qint64 delayMs, std::function<void()> fn) {
            clock->scheduleTimer(delayMs, std::move(fn));
        };
        environment.runScript = [&](const QString &command) {
            EXPECT_EQ(command, privacyPaneActivateCommand());
            stamp(QStringLiteral("script"));
        };
        // A fixed version keeps the result independent of the machine that runs the test.
        environment.systemVersion = test::systemVersion(QString::fromLatin1(row.version));

        openPrivacyPane(row.variant, FullDiskAccessManager::fullDiskAccessUrl(), environment);
        clock->advance(199);
        // Goes from 199 to 2199, past the last expected entry at 700. The second opening is
        // scheduled while this advance is running and must still fire within it, and each stamp
        // must show the timer's own due time, not the end of the advance.
        clock->advance(2000);
        EXPECT_EQ(timeline, row.timeline);
        // A timer left over would mean an opening later than the timeline shows.
        EXPECT_EQ(clock->pendingTimerCount(), 0);
    }
}

TEST(PrivacyPaneRoutineTest, NothingHappensWithoutAnAddress)
{
    int calls = 0;
    PrivacyPaneEnvironment environment;
    environment.openURL = [&](const QUrl &) { return ++calls, true; };
    // Counts the request and drops the function, so even a delayed opening that never runs would
    // fail the test.
    environment.scheduleOnMain = [&](qint64, std::function<void()>) { ++calls; };
    environment.runScript = [&](const QString &) { ++calls; };
    environment.systemVersion = test::systemVersion(QStringLiteral("15.0"));
    openPrivacyPane(PrivacyPaneVariant::immediateWithScript(), std::nullopt, environment);
    // A missing address and an invalid one are separate halves of the guard. This variant has a
    // delay, so the guard must also come before any scheduling.
    openPrivacyPane(PrivacyPaneVariant::deferredWithScript(), QUrl(), environment);
    EXPECT_EQ(calls, 0);
}

TEST(PrivacyPaneRoutineTest, ActivateCommandNamesTheSettingsApplication)
{
    EXPECT_EQ(privacyPaneActivateCommand(),
              QStringLiteral("osascript -e 'tell application \"System Preferences\" to activate'"));
}
