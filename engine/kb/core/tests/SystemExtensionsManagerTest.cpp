/*
 * Checks how installed system extensions are linked to the applications that carry a copy of them,
 * with real bundles written into a temporary folder. Links are made by registering applications
 * and read back in two ways: by asking which applications belong to an installed path, or by
 * listing every link. Registering an application that carries an identified extension is also what
 * loads the installed ones, so these have to be on disk first. The check for read-only volumes is
 * handed to the manager as a function, which lets a test choose its answer; the real check is
 * tried separately at the end.
 */
#include "engine/kb/core/SystemExtensionsManager.h"

#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace purgo;

namespace {

using Pairs = QSet<QPair<QString, QString>>;

// Keeps installed extensions and applications in two separate folders below one temporary folder,
// so nothing on the machine itself is searched or changed.
class SystemExtensionsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_installed = m_dir.filePath(QStringLiteral("Library/SystemExtensions"));
        QDir().mkpath(m_installed);
    }

    /// A bundle with an Info.plist naming `bundleId` (none when empty).
    QString bundle(const QString &path, const QString &bundleId) const
    {
        // Creates the missing folders above as well, so callers may pass nested paths such as
        // "a/b/x.systemextension" directly.
        QDir().mkpath(path + QStringLiteral("/Contents"));
        QVariantMap info{{QStringLiteral("CFBundleName"), QDir(path).dirName()}};
        if (!bundleId.isEmpty())
            info.insert(QStringLiteral("CFBundleIdentifier"), bundleId);
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info, platform::PropertyList::Format::Xml));
        return path;
    }

    // Writes an application with its extensions, each given as "folder=identifier".
    // "x.systemextension=x" gives a bundle with the identifier "x", and "x.systemextension=" one
    // without any. With an empty list the folder for extensions is not created at all.
    QString app(const QString &name, const QString &bundleId, const QStringList &extensions) const
    {
        const QString path = bundle(m_dir.filePath(QStringLiteral("Applications/") + name + QStringLiteral(".app")), bundleId);
        for (const QString &extension : extensions) {
            const auto parts = extension.split(QLatin1Char('='));
            bundle(path + QStringLiteral("/Contents/Library/SystemExtensions/") + parts[0], parts.value(1));
        }
        return path;
    }

    // Writes an extension as if the system had installed it and returns its path, which is the
    // form the manager is asked with.
    QString installed(const QString &relative, const QString &bundleId) const
    {
        return bundle(m_installed + QLatin1Char('/') + relative, bundleId);
    }

    // The default answers "writable" for every volume, true means read-only, and an empty value
    // means that the volume could not be judged.
    SystemExtensionsManager manager(std::optional<bool> readOnly = false) const
    {
        // The answer is captured by value because the manager keeps the function after this call
        // has returned.
        return SystemExtensionsManager({m_installed, [readOnly](const QString &) { return readOnly; }});
    }

    // Collects all links as the extension's folder name and the application's identifier, so
    // expectations need no temporary paths. Being a set, it ignores the order and would also hide
    // a link reported twice.
    static Pairs pairs(const SystemExtensionsManager &manager)
    {
        Pairs found;
        manager.enumerate([&found](const QString &path, const QString &app) { found.insert({QDir(path).dirName(), app}); });
        return found;
    }

    QTemporaryDir m_dir;
    QString m_installed;
};

// Follows one manager through its life: empty, given an application that loads nothing, filled,
// extended by a further application, and reset.
TEST_F(SystemExtensionsManagerTest, LinksInstalledExtensionsToTheApplicationsCarryingThem)
{
    const QString net = installed(QStringLiteral("AB12/com.acme.net.systemextension"), QStringLiteral("com.acme.net"));
    const QString shared = installed(QStringLiteral("CD34/com.acme.shared.systemextension"), QStringLiteral("com.acme.shared"));
    const QString top = installed(QStringLiteral("com.acme.top.systemextension"), QStringLiteral("com.acme.top"));
    installed(QStringLiteral("a/b/com.acme.deep.systemextension"), QStringLiteral("com.acme.deep"));     // depth 2: found
    installed(QStringLiteral("a/b/c/com.acme.deeper.systemextension"), QStringLiteral("com.acme.deeper")); // below: not
    installed(QStringLiteral(".hidden/com.acme.hidden.systemextension"), QStringLiteral("com.acme.hidden"));
    // These two are found by the walk but must not count: the first has no identifier, the second
    // does not end in ".systemextension".
    installed(QStringLiteral("EF56/nameless.systemextension"), QString());
    installed(QStringLiteral("EF56/com.acme.other.bundle"), QStringLiteral("com.acme.other"));

    SystemExtensionsManager index = manager();
    EXPECT_EQ(index.appsPathToBeRemovedFor({net}), QSet<QString>{});
    EXPECT_EQ(pairs(index), Pairs{}) << "nothing before the installed extensions are loaded";

    // The first application carries both extensions and the second only the shared one, so one
    // installed extension has to lead to two applications.
    const QString vpn = app(QStringLiteral("VPN"), QStringLiteral("com.acme.vpn"),
                            {QStringLiteral("com.acme.net.systemextension=com.acme.net"),
                             QStringLiteral("com.acme.shared.systemextension=com.acme.shared")});
    const QString guard = app(QStringLiteral("Guard"), QStringLiteral("com.acme.guard"),
                              {QStringLiteral("com.acme.shared.systemextension=com.acme.shared")});
    const QString plain = app(QStringLiteral("Plain"), QStringLiteral("com.acme.plain"), {});
    index.registerAppsAt({plain});
    EXPECT_EQ(pairs(index), Pairs{}) << "an application without extensions folder loads nothing";
    index.registerAppsAt({vpn, guard});

    EXPECT_EQ(index.appsPathToBeRemovedFor({net}), QSet<QString>{vpn});
    EXPECT_EQ(index.appsPathToBeRemovedFor({shared}), (QSet<QString>{vpn, guard}));
    // The first path is installed but carried by no application, the second is not known at all.
    // Both simply add nothing to the answer.
    EXPECT_EQ(index.appsPathToBeRemovedFor({top, QStringLiteral("/nowhere")}), QSet<QString>{});
    // One link for each pair of application and extension: two for the first application and one
    // for the second, three in all.
    EXPECT_EQ(pairs(index), (Pairs{{"com.acme.net.systemextension", "com.acme.vpn"}, {"com.acme.shared.systemextension", "com.acme.vpn"},
                                   {"com.acme.shared.systemextension", "com.acme.guard"}}));

    // The walk's reach: depth two, hidden entries left out, only identified system extensions.
    QSet<QString> reached;
    // Carries copies of four installed extensions at different places. Only those that the walk
    // reached can be linked, so the links of this application show how far it went.
    const QString probe = app(QStringLiteral("Probe"), QStringLiteral("com.acme.probe"),
                              {QStringLiteral("com.acme.deep.systemextension=com.acme.deep"),
                               QStringLiteral("com.acme.deeper.systemextension=com.acme.deeper"),
                               QStringLiteral("com.acme.hidden.systemextension=com.acme.hidden"),
                               QStringLiteral("com.acme.top.systemextension=com.acme.top")});
    index.registerAppsAt({probe});
    index.enumerate([&reached](const QString &path, const QString &app) {
        // The manager still holds the three links from before, which are left out here.
        if (app == QLatin1String("com.acme.probe"))
            reached.insert(QDir(path).dirName());
    });
    EXPECT_EQ(reached, (QSet<QString>{"com.acme.deep.systemextension", "com.acme.top.systemextension"}));

    // The bundles are still on disk, so the empty answers come from the manager having forgotten
    // them.
    index.reset();
    EXPECT_EQ(index.appsPathToBeRemovedFor({net, shared}), QSet<QString>{});
    EXPECT_EQ(pairs(index), Pairs{});
}

// The first copy has no identifier, and the registration stops there instead of skipping it. The
// valid copy after it is never reached, so its installed counterpart gets no link.
TEST_F(SystemExtensionsManagerTest, AnExtensionWithoutIdentifierEndsItsApplicationsRegistration)
{
    const QString net = installed(QStringLiteral("com.acme.net.systemextension"), QStringLiteral("com.acme.net"));
    // Listed by name: "a-nameless" comes before "com.acme.net".
    const QString vpn = app(QStringLiteral("VPN"), QStringLiteral("com.acme.vpn"),
                            {QStringLiteral("a-nameless.systemextension="), QStringLiteral("com.acme.net.systemextension=com.acme.net")});
    SystemExtensionsManager index = manager();
    index.registerAppsAt({vpn});
    EXPECT_EQ(index.appsPathToBeRemovedFor({net}), QSet<QString>{});
    EXPECT_EQ(pairs(index), Pairs{}) << "the installed extensions are not loaded either";
}

// Neither a read-only volume nor one that cannot be judged may produce links. Each round then
// changes the answer to "writable" and registers the same application again.
TEST_F(SystemExtensionsManagerTest, ApplicationsOnReadOnlyOrUnknownVolumesRegisterNothing)
{
    const QString net = installed(QStringLiteral("com.acme.net.systemextension"), QStringLiteral("com.acme.net"));
    const QString vpn = app(QStringLiteral("VPN"), QStringLiteral("com.acme.vpn"), {QStringLiteral("com.acme.net.systemextension=com.acme.net")});
    for (const std::optional<bool> first : {std::optional<bool>(true), std::optional<bool>()}) {
        // The answer is shared between the test and the function held by the manager, so it can be
        // changed after the manager has been built.
        auto answer = std::make_shared<std::optional<bool>>(first);
        SystemExtensionsManager index({m_installed, [answer](const QString &) { return *answer; }});
        index.registerAppsAt({vpn});
        EXPECT_EQ(index.appsPathToBeRemovedFor({net}), QSet<QString>{});
        // The installed extensions were loaded all the same: once the volume answers "writable",
        // the copy is found although it has left the disk since.
        const QString moved = net + QStringLiteral(".moved");
        // The new name no longer ends in ".systemextension" and the old path is gone, so a fresh
        // walk could not find the extension. A link made after this must come from what was loaded
        // before.
        ASSERT_TRUE(QDir().rename(net, moved));
        *answer = false;
        index.registerAppsAt({vpn});
        EXPECT_EQ(index.appsPathToBeRemovedFor({net}), QSet<QString>{vpn});
        // Puts the extension back for the second round, whose new manager has to load it from disk
        // again.
        ASSERT_TRUE(QDir().rename(moved, net));
    }
    // Here the real check runs. It has three answers, and a path that does not exist gives the
    // empty one, not "writable".
    EXPECT_EQ(SystemExtensionsManager::isVolumeReadOnly(m_dir.path()), std::optional<bool>(false));
    EXPECT_EQ(SystemExtensionsManager::isVolumeReadOnly(m_dir.filePath(QStringLiteral("missing/folder"))), std::nullopt);
}

// Tries the real check on a file system that is mounted read-only. Mounting may be impossible
// where the tests run, and then the test is skipped with the reason instead of failing.
TEST_F(SystemExtensionsManagerTest, AReadOnlyMountIsDetected)
{
    const QString mountPoint = m_dir.filePath(QStringLiteral("ro"));
    QDir().mkpath(mountPoint);
    QString why;
    if (!purgo::test::mountTmpfs(mountPoint, QStringLiteral("ro"), &why))
        GTEST_SKIP() << "no read-only file system can be mounted here: " << why.toStdString();
    EXPECT_EQ(SystemExtensionsManager::isVolumeReadOnly(mountPoint), std::optional<bool>(true));
    // The mount has to go before the fixture removes its temporary folder. The check above is an
    // EXPECT, so this line is reached even when it fails.
    purgo::test::unmount(mountPoint);
}

} // namespace
