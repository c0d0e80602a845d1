// End to end: the helper's model with its real scanners (fake update readers) in a program of its
// own, on a demo root, as a copy of the built helper inside a copy of the main application. The
// first run fills the three infos; a launch agent added before a second scan raises the startup
// badge by one; a second run keeps the stored sets and is no first start.
#include "engine/apps/SessionLoginItems.h"
#include "programs/helper/app/tests/HelperTreeSupport.h"
#include "platform/FileSystem.h"
#include "platform/ProcessRunner.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::helper {
namespace {

using test::copyTree;

// 93 × 86,400 seconds = 8,035,200. The comparison below is inclusive, so an application last used
// exactly that long ago counts as unused.
constexpr qint64 kUnusedAge = 8035200; // 93 days

// Collects one string field of every object as a set, so order and duplicates do not matter to the
// comparisons. An object without the field adds an empty string.
QSet<QString> stringsOf(const QJsonArray &items, const char *field)
{
    QSet<QString> out;
    for (const QJsonValue &item : items)
        out.insert(item.toObject().value(QLatin1String(field)).toString());
    return out;
}

// Holds one temporary directory for the whole test. Both probe runs share its home folder, which
// is how what the first run stores reaches the second.
class HelperEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        m_tree = demo::writeDemoTree(m_dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 12, 300, 7}, &error);
        ASSERT_FALSE(m_tree.root.isEmpty()) << error.toStdString();
        // The test process uses the same root and home as the probe, so the expectations it
        // gathers itself refer to the same files.
        platform::SystemRoot::set(m_tree.root, m_tree.home);

        // The built helper inside a copy of the main application: its rule file, its Info.plist.
        const QString contents = QStringLiteral(PURGO_CONTENTS_DIR);
        // The copy lies beside the demo root, not inside it, so it is no part of the tree being
        // scanned.
        const QString copy = m_dir.filePath(QStringLiteral("bundles/Purgo.app/Contents"));
        // Each part keeps its relative place, so the helper still sits inside a main application:
        // "/Info.plist" goes to bundles/Purgo.app/Contents/Info.plist.
        for (const char *part : {"/Info.plist", "/Resources", "/Library/LoginItems/PurgoHelper.app"})
            ASSERT_TRUE(copyTree(contents + QLatin1String(part), copy + QLatin1String(part))) << part;
        m_helperBundle = copy + QStringLiteral("/Library/LoginItems/PurgoHelper.app");
    }
    // The root is set for the whole process, so it is put back for tests that follow.
    void TearDown() override { platform::SystemRoot::reset(); }

    /// Runs the probe; one JSON object per scan it reported.
    QList<QJsonObject> run(const QStringList &extra)
    {
        platform::ProcessOptions options;
        options.environment.insert(QStringLiteral("PURGO_ROOT"), m_tree.root);
        options.environment.insert(QStringLiteral("HOME"), m_tree.home);
        // Longer than the probe's own 120 seconds, so a stuck scan ends with the probe's message.
        options.timeout = std::chrono::seconds(180);
        // m_offered has to be chosen before this call, as it decides which application gets the
        // fake update.
        const platform::ProcessResult probe = platform::ProcessRunner::run(
            QStringLiteral(PURGO_HELPER_PROBE), QStringList{QStringLiteral("--bundle"), m_helperBundle, QStringLiteral("--update-id"), m_offered} + extra,
            options);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void. Callers check the number of results themselves.
        EXPECT_TRUE(probe.succeeded()) << probe.standardError.toStdString();
        QList<QJsonObject> results;
        for (const QByteArray &line : probe.standardOutput.split('\n')) {
            // Other output lines are skipped; mid(7) drops "RESULT " and leaves the JSON.
            if (line.startsWith("RESULT "))
                results.append(QJsonDocument::fromJson(line.mid(7)).object());
        }
        return results;
    }

    QTemporaryDir m_dir;
    demo::DemoTree m_tree;
    QString m_helperBundle;
    QString m_offered;
};

TEST_F(HelperEndToEndTest, TheThreeInfosFillAndTheStoredSetsOutliveTheRun)
{
    // What the demo holds: its launch agents, the login items inside its applications, the
    // session login items, the applications old enough to be unused, and one to offer an update.
    QSet<QString> agents, loginItems, oldApplications;
    QString offeredPath;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Expected keys are full paths: the plist file for a launch agent, the helper bundle for a
    // login item.
    for (const demo::DemoApp &app : m_tree.apps) {
        if (!app.installed || app.appPath.isEmpty())
            continue;
        if (app.hasLaunchAgent)
            agents.insert(m_tree.home + QStringLiteral("/Library/LaunchAgents/") + app.bundleIdentifier + QStringLiteral(".agent.plist"));
        if (app.hasHelper)
            loginItems.insert(app.appPath + QStringLiteral("/Contents/Library/LoginItems/") + app.name + QStringLiteral(" Helper.app"));
        // Access times are read before the probe runs, so the last check of the test can show that
        // scanning did not change them.
        if (platform::FileSystem::accessDate(app.appPath).secsTo(now) >= kUnusedAge)
            oldApplications.insert(app.appPath);
        // Takes the first installed application that is not signed as "appStore"; later ones leave
        // the choice alone.
        if (offeredPath.isEmpty() && app.signing != QStringLiteral("appStore")) {
            offeredPath = app.appPath;
            m_offered = app.bundleIdentifier;
        }
    }
    // Session login items join the same set as the embedded ones, so an item found both ways is
    // expected once. Records without a local file URL are left out.
    SessionLoginItems::sharedInstance().enumerateItems([&](const SessionLoginItemRecord &record) {
        if (record.url.isLocalFile())
            loginItems.insert(record.url.toLocalFile());
    });
    // A set contains every empty set, so without these guards the contains() checks below would
    // pass with nothing to look for.
    ASSERT_FALSE(agents.isEmpty());
    ASSERT_FALSE(loginItems.isEmpty());
    ASSERT_FALSE(oldApplications.isEmpty()) << "the demo's last uses spread over a year";
    ASSERT_FALSE(m_offered.isEmpty());

    const QList<QJsonObject> first = run({QStringLiteral("--add-agent"), QStringLiteral("com.example.added")});
    // One result for the full scan and one for the scan after the agent was added. Fatal, because
    // both are indexed below.
    ASSERT_EQ(first.size(), 2);
    const QJsonObject scanned = first[0];
    EXPECT_TRUE(scanned.value("firstStart").toBool());

    const QJsonObject startup = scanned.value("startup").toObject();
    const QJsonArray startupItems = startup.value("items").toArray();
    const QSet<QString> keys = stringsOf(startupItems, "key");
    // Containment, not equality: startup items beyond those gathered here are allowed.
    EXPECT_TRUE(keys.contains(agents)) << "every launch agent of the demo";
    EXPECT_TRUE(keys.contains(loginItems)) << "every login item of the demo";
    // Counts the enabled items independently, to hold the info's own total against the list it
    // reports.
    int enabled = 0;
    for (const QJsonValue &item : startupItems)
        enabled += item.toObject().value("enabled").toBool() ? 1 : 0;
    EXPECT_EQ(startup.value("countofActive").toInt(), enabled);
    EXPECT_GT(enabled, 0);
    EXPECT_EQ(startup.value("badge").toInt(), 0) << "nothing is new at the very first start";

    const QJsonObject unused = scanned.value("unused").toObject();
    // Equality here, so an application wrongly listed as unused fails as much as a missing one.
    EXPECT_EQ(stringsOf(unused.value("items").toArray(), "path"), oldApplications);
    // A lower bound only, with integer division: 13 demo applications would require at least 6.
    EXPECT_GE(unused.value("installed").toInt(), int(m_tree.apps.size()) / 2);

    const QJsonArray updates = scanned.value("updates").toObject().value("items").toArray();
    // Every updater type has a fake reader that would offer this application, yet it must appear
    // just once.
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].toObject().value("path").toString(), offeredPath);
    EXPECT_EQ(updates[0].toObject().value("version").toString(), QStringLiteral("99.0"));
    EXPECT_TRUE(updates[0].toObject().value("new").toBool()) << "the first check marks every update new";

    const QString added = m_tree.home + QStringLiteral("/Library/LaunchAgents/com.example.added.plist");
    const QJsonObject rescanned = first[1].value("startup").toObject();
    // The added agent is the only difference from the first scan, hence one more item and a badge
    // of 1.
    EXPECT_EQ(rescanned.value("items").toArray().size(), startupItems.size() + 1);
    EXPECT_EQ(rescanned.value("badge").toInt(), 1);
    EXPECT_EQ(rescanned.value("items").toArray().first().toObject().value("key").toString(), added) << "new items come first";

    // A new process on the same home, without --add-agent. The plist written by the first run is
    // still there, so the agent is found again and a single result is printed.
    const QList<QJsonObject> second = run({});
    ASSERT_EQ(second.size(), 1);
    EXPECT_FALSE(second[0].value("firstStart").toBool());
    const QJsonObject again = second[0].value("startup").toObject();
    EXPECT_EQ(again.value("badge").toInt(), 1) << "the window never opened: the badge stays";
    EXPECT_EQ(again.value("labels").toInt(), 1);
    // The stored sets must neither lose nor duplicate items: the keys equal those of the first
    // run's second scan.
    EXPECT_EQ(stringsOf(again.value("items").toArray(), "key"), stringsOf(rescanned.value("items").toArray(), "key"));
    EXPECT_TRUE(again.value("items").toArray().first().toObject().value("new").toBool());
    // The offered update was never looked at either, so it still counts.
    EXPECT_EQ(second[0].value("updates").toObject().value("badge").toInt(), 1);
    EXPECT_EQ(stringsOf(second[0].value("unused").toObject().value("items").toArray(), "path"), oldApplications)
        << "scanning left the last uses alone";
}

} // namespace
} // namespace purgo::helper
