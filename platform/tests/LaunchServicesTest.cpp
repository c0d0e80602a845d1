/*
 * Checks how LaunchServices finds application bundles by identifier, in a temporary tree with
 * hand-made Info.plist files. Answers come from the standard application folders, from the login
 * items inside the applications found there and from a registry file, with registered bundles
 * first. The results are indexed between lookups, so a test that changes the disk either waits for
 * the index to look again or calls invalidate. Paths are compared together with their order, as
 * the first one is the preferred bundle.
 */
#include "platform/LaunchServices.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

using namespace purgo::platform;

namespace {

// Builds the tree and sets it as the root, with the home folder inside it as on a real system.
class LaunchServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + "/root";
        m_home = m_root + "/Users/ann";
        QDir().mkpath(m_home);
        SystemRoot::set(m_root, m_home);
        // The index outlives a single test, so it is dropped here and again in TearDown, or a
        // lookup could answer from the bundles of another test.
        LaunchServices::invalidate();
    }
    void TearDown() override
    {
        SystemRoot::reset();
        LaunchServices::invalidate();
    }

    // A bundle here is just a folder with an Info.plist that holds the identifier; that is all the
    // lookup needs. The path is returned so that a test can compare it with the results.
    QString makeApp(const QString &path, const QString &identifier)
    {
        purgo::test::writeFile(path + "/Contents/Info.plist",
                               PropertyList::write(QVariantMap{{"CFBundleIdentifier", identifier}}, PropertyList::Format::Xml).value());
        return path;
    }
    // Keeps the order of the URLs, which the tests compare as well.
    QStringList lookup(const QString &identifier)
    {
        QStringList paths;
        for (const QUrl &url : LaunchServices::applicationURLsForBundleIdentifier(identifier))
            paths.append(url.toLocalFile());
        return paths;
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

} // namespace

// Sets up one bundle for each place that counts or does not count, then asks for each identifier.
TEST_F(LaunchServicesTest, FindsStandardFoldersTwoLevelsDeepAndRegisteredApplicationsFirst)
{
    const QString a = makeApp(m_root + "/Applications/A.app", "com.example.a");
    const QString utility = makeApp(m_root + "/Applications/Utilities/B.app", "com.example.b");
    makeApp(m_root + "/Applications/Deep/More/C.app", "com.example.c");
    const QString user = makeApp(m_home + "/Applications/D.app", "com.example.d");
    const QString system = makeApp(m_root + "/System/Applications/S.app", "com.example.s");
    // Shares its identifier with A.app and lies outside the standard folders, so only the
    // registration can make it appear.
    const QString elsewhere = makeApp(m_root + "/Users/Shared/Tools/A Copy.app", "com.example.a");
    const QString unregistered = makeApp(m_root + "/opt/E.app", "com.example.e");
    // With an empty identifier this bundle must not become the answer to the empty lookup further
    // down.
    makeApp(m_root + "/Applications/NoId.app", "");
    QFile::link(a, m_root + "/Applications/Link.app");
    ASSERT_TRUE(LaunchServices::registerApplication(elsewhere).ok());
    // Registering the same path twice has to succeed and leave one entry.
    ASSERT_TRUE(LaunchServices::registerApplication(elsewhere).ok());

    EXPECT_EQ(lookup("com.example.a"), (QStringList{elsewhere, a})) << "registered first, each once, no link";
    // Identifiers are matched without regard to case.
    EXPECT_EQ(lookup("COM.Example.A"), (QStringList{elsewhere, a}));
    EXPECT_EQ(lookup("com.example.b"), QStringList{utility});
    // B.app, one folder below Applications, is found, while C.app lies two folders below and is
    // out of reach.
    EXPECT_EQ(lookup("com.example.c"), QStringList()) << "three levels down";
    EXPECT_EQ(lookup("com.example.d"), QStringList{user});
    EXPECT_EQ(lookup("com.example.s"), QStringList{system});
    // The bundle exists on disk, but it is neither registered nor in a standard folder.
    EXPECT_EQ(lookup("com.example.e"), QStringList()) << unregistered.toStdString();
    EXPECT_EQ(lookup(QString()), QStringList());

    const QVariantMap file = PropertyList::readDictionaryFile(LaunchServices::registryPath()).value();
    // The path is stored without the temporary root in front, so the entry reads as it would on a
    // system whose root is "/".
    EXPECT_EQ(file.value("Applications").toList(), QVariantList{"/Users/Shared/Tools/A Copy.app"}) << "stored logical";
    EXPECT_EQ(LaunchServices::registryPath(), m_root + LaunchServices::RegistryLogicalPath);
}

// Each host stands at a different place the walk reaches: directly in Applications, in a subfolder
// of it and among the system's applications.
TEST_F(LaunchServicesTest, FindsTheLoginItemsInsideApplications)
{
    const QString host = makeApp(m_root + "/Applications/Host.app", "com.example.host");
    const QString item = makeApp(host + "/Contents/Library/LoginItems/Host Helper.app", "com.example.host.helper");
    const QString suite = makeApp(m_root + "/Applications/Suite/Tool.app", "com.example.tool");
    const QString suiteItem = makeApp(suite + "/Contents/Library/LoginItems/Agent.app", "com.example.tool.agent");
    const QString system = makeApp(m_root + "/System/Applications/S.app", "com.example.s");
    const QString systemItem = makeApp(system + "/Contents/Library/LoginItems/SAgent.app", "com.example.s.agent");
    // An application of the folders comes before a login item with its identifier.
    const QString standalone = makeApp(m_root + "/Applications/Twin.app", "com.example.twin");
    // Has the same identifier as Twin.app in Applications; both are answers, but the login item
    // has to come second.
    const QString twinItem = makeApp(host + "/Contents/Library/LoginItems/Twin.app", "com.example.twin");
    // Not a login item: other folders of a bundle, and deeper levels.
    makeApp(host + "/Contents/Resources/Inner.app", "com.example.inner");
    // A login item inside a login item: the search goes into applications but not further into the
    // items it finds there.
    makeApp(item + "/Contents/Library/LoginItems/Nested.app", "com.example.nested");

    EXPECT_EQ(lookup("com.example.host.helper"), QStringList{item});
    EXPECT_EQ(lookup("com.example.tool.agent"), QStringList{suiteItem});
    EXPECT_EQ(lookup("com.example.s.agent"), QStringList{systemItem});
    EXPECT_EQ(lookup("com.example.twin"), (QStringList{standalone, twinItem}));
    EXPECT_EQ(lookup("com.example.inner"), QStringList());
    EXPECT_EQ(lookup("com.example.nested"), QStringList());
}

// Covers what can go out of date: new bundles, registered bundles that were deleted, and the root
// itself.
TEST_F(LaunchServicesTest, FollowsChangesOnDisk)
{
    const QString a = makeApp(m_root + "/Applications/A.app", "com.example.a");
    EXPECT_EQ(lookup("com.example.a"), QStringList{a});
    // This miss fills the index before New.app exists, so the later hit can only come from another
    // look at the disk.
    EXPECT_EQ(lookup("com.example.new"), QStringList());

    // A new application appears; the index looks at the disk again after a second.
    QThread::msleep(20);
    const QString added = makeApp(m_root + "/Applications/Utilities/New.app", "com.example.new");
    // Waits a little longer than the second for which the index may answer without looking again;
    // no invalidate is called, as the change has to be noticed without it.
    QThread::msleep(1100);
    EXPECT_EQ(lookup("com.example.new"), QStringList{added});

    // A registered application that is gone is no answer.
    const QString registered = makeApp(m_root + "/Volumes/Disk/R.app", "com.example.r");
    ASSERT_TRUE(LaunchServices::registerApplication(registered).ok());
    EXPECT_EQ(lookup("com.example.r"), QStringList{registered});
    ASSERT_TRUE(QDir(registered).removeRecursively());
    // Makes the next lookup start anew without the wait used above. The registry still lists the
    // path, so the check that the bundle exists has to drop it.
    LaunchServices::invalidate();
    EXPECT_EQ(lookup("com.example.r"), QStringList());

    // Another tree is another registry.
    QTemporaryDir other;
    SystemRoot::set(other.path(), other.path() + "/Users/bob");
    // A.app is still on disk in the first tree and invalidate was not called; changing the root
    // alone has to end the old answers.
    EXPECT_EQ(lookup("com.example.a"), QStringList());
}

// A registry that cannot be read counts as empty for lookups but is never written over, as that
// would lose whatever it held.
TEST_F(LaunchServicesTest, ADamagedRegistryIsLeftAlone)
{
    purgo::test::writeFile(LaunchServices::registryPath(), "damaged");
    const QString a = makeApp(m_root + "/Applications/A.app", "com.example.a");
    EXPECT_EQ(lookup("com.example.a"), QStringList{a}) << "the folders still count";
    // The application itself is valid, so only the unreadable registry can cause the failure.
    EXPECT_FALSE(LaunchServices::registerApplication(a).ok());
    EXPECT_EQ(purgo::test::readFile(LaunchServices::registryPath()), "damaged");
}

TEST_F(LaunchServicesTest, AManyApplicationsIndexKeepsTheOrderOfASmallOne)
{
    // Enough bundles for the Info.plists to be read on several threads: each identifier's
    // bundles still come registered first, then in the walk's order, each once.
    QStringList twins;
    for (int i = 0; i < 600; ++i) {
        // The number is padded to three digits, so that the order of the names is also the order
        // of i.
        const QString name = QString("App%1.app").arg(i, 3, 10, QLatin1Char('0'));
        // Spreads the bundles in turn: i = 0 goes to the home's folder, 1 to Applications, 2 to
        // its subfolder, 3 to the home's again.
        const QString folder = i % 3 == 0 ? m_home + "/Applications" : i % 3 == 1 ? m_root + "/Applications" : m_root + "/Applications/Sub";
        // Six bundles share the twin identifier: 7, 107, 207, 307, 407 and 507, two in each of the
        // three folders. All others have an identifier of their own.
        const QString path = makeApp(folder + "/" + name, i % 100 == 7 ? QString("com.example.twin") : QString("com.example.app%1").arg(i));
        if (i % 100 == 7)
            twins.append(path);
    }
    const QString registered = makeApp(m_root + "/opt/Twin.app", "com.example.twin");
    const QString gone = makeApp(m_root + "/opt/Gone.app", "com.example.twin");
    ASSERT_TRUE(LaunchServices::registerApplication(registered).ok());
    ASSERT_TRUE(LaunchServices::registerApplication(gone).ok());
    // The deleted bundle stays in the registry and must fall out of the answer without disturbing
    // the one registered before it.
    ASSERT_TRUE(QDir(gone).removeRecursively());

    // The walk's order: /Applications (its subfolder's bundles after its own), then the home's.
    std::stable_sort(twins.begin(), twins.end(), [&](const QString &a, const QString &b) {
        // The twins were collected by number. The stable sort groups them by folder and keeps the
        // numbers rising within each: 007, 307, then 107, 407 from the subfolder, then 207, 507
        // from the home.
        const auto rank = [&](const QString &path) { return path.startsWith(m_home) ? 2 : path.contains("/Sub/") ? 1 : 0; };
        return rank(a) < rank(b);
    });
    EXPECT_EQ(lookup("com.example.twin"), QStringList{registered} + twins);
    // Samples from both ends and the middle that reach all three folders; none of these numbers is
    // a twin.
    for (const int i : {0, 1, 2, 299, 598, 599})
        EXPECT_EQ(lookup(QString("com.example.app%1").arg(i)).size(), 1) << i;
}
