// The permissions manager: location decided by the client list, endpoint security shown as Full
// Disk Access, the general/folder split, group infos, and loads that could not read everything.
#include "engine/permissions-privacy/PermissionsManager.h"
#include "engine/permissions-privacy/PermissionsItemFactory.h"

#include "engine/permissions-privacy/tests/TccFixtures.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Checks how the manager merges three sources, the user's database, the system's database and the
// location client list, into one set of kinds per application, and how such a set becomes the info
// shown to people. The fixture's tests write the files first and then call `load()`, because the
// answers come from what that call read. The later tests need no files: they build infos straight
// from sets of kinds and check the split, the count and the choice for a group.
class PermissionsManagerTest : public test::SystemTreeFixture
{
protected:
    void writeLocationList(const QVariantMap &root)
    {
        QDir().mkpath(QFileInfo(locationList()).absolutePath());
        // An ASSERT in a helper leaves only the helper: a failed write is recorded as a failure,
        // but the calling test runs on.
        ASSERT_TRUE(platform::PropertyList::writeFile(locationList(), root, platform::PropertyList::Format::Binary).ok());
    }
};

// An invalid `QVariant` leaves its key out altogether, which is how a client without a bundle ID
// is made.
QVariantMap locationClient(const QVariant &bundleID, const QVariant &authorized)
{
    QVariantMap client;
    if (bundleID.isValid())
        client.insert(QStringLiteral("BundleId"), bundleID);
    if (authorized.isValid())
        client.insert(QStringLiteral("Authorized"), authorized);
    return client;
}

TEST_F(PermissionsManagerTest, LocationListDecidesLocation)
{
    test::writeTccDatabase(systemDatabase(), {
        test::grantedRow(QStringLiteral("kTCCServiceLiverpool"), QStringLiteral("com.example.dbonly")),
        test::grantedRow(QStringLiteral("kTCCServiceEndpointSecurityClient"), QStringLiteral("com.example.es")),
        test::grantedRow(QStringLiteral("kTCCServiceEndpointSecurityClient"), QStringLiteral("com.example.both")),
        test::grantedRow(QStringLiteral("kTCCServiceSystemPolicyAllFiles"), QStringLiteral("com.example.both")),
    });
    // Only the first entry may count. The others are switched off, carry the text "true" instead
    // of a boolean, lack a bundle ID, or are no map at all; they are passed over without making
    // the load incomplete.
    writeLocationList({
        {QStringLiteral("a"), locationClient(QStringLiteral("com.Example.Tool"), true)},
        {QStringLiteral("b"), locationClient(QStringLiteral("com.example.off"), false)},
        {QStringLiteral("c"), locationClient(QStringLiteral("com.example.text"), QStringLiteral("true"))},
        {QStringLiteral("d"), locationClient(QVariant(), true)},
        {QStringLiteral("e"), QStringLiteral("not a client")},
    });
    // An empty database still reads whole. Without this file the open would fail and
    // `lastLoadComplete()` would be false.
    test::writeTccDatabase(userDatabase(), {});
    PermissionsManager manager;
    manager.load();
    EXPECT_TRUE(manager.lastLoadComplete());
    EXPECT_TRUE(manager.locationManager().isAuthorized(QStringLiteral("com.example.tool")));
    EXPECT_FALSE(manager.locationManager().isAuthorized(QStringLiteral("com.example.off")));
    EXPECT_FALSE(manager.locationManager().isAuthorized(QStringLiteral("com.example.text")));
    EXPECT_EQ(manager.locationManager().authorizedBundleIDs().size(), 1);

    // The system database grants this client location, but the client list does not name it, so
    // the grant is dropped.
    EXPECT_TRUE(manager.permissionsForBundleID(QStringLiteral("com.example.dbonly")).isEmpty());
    EXPECT_EQ(manager.permissionsForBundleID(QStringLiteral("COM.EXAMPLE.TOOL")), AppPermissionTypeSet{AppPermissionType::location});
    EXPECT_EQ(manager.permissionsForBundleID(QStringLiteral("com.example.es")), AppPermissionTypeSet{AppPermissionType::fullDiskAccess});
    // Endpoint security turns into Full Disk Access, which this client also holds in its own
    // right. The set keeps one of them, so nothing is counted twice.
    EXPECT_EQ(manager.permissionsForBundleID(QStringLiteral("com.example.both")), AppPermissionTypeSet{AppPermissionType::fullDiskAccess});
    EXPECT_EQ(manager.permissionsInfoForBundleID(QString()), nullptr);
    ASSERT_NE(manager.permissionsInfoForBundleID(QStringLiteral("com.example.es")), nullptr);
    EXPECT_EQ(manager.permissionsInfoForBundleID(QStringLiteral("com.example.es"))->permissionsAmount(), 1);
}

TEST_F(PermissionsManagerTest, IncompleteLoadsAreReported)
{
    // Nothing has been written yet, so both databases and the location list are missing on the
    // first load.
    PermissionsManager manager;
    manager.load();
    EXPECT_FALSE(manager.lastLoadComplete());
    EXPECT_TRUE(manager.locationManager().lastLoadFailed());
    test::writeTccDatabase(userDatabase(), {});
    test::writeTccDatabase(systemDatabase(), {});
    // A list without clients is a successful read, unlike a missing one. The second load on the
    // same manager also has to clear the earlier failures.
    writeLocationList({});
    manager.load();
    EXPECT_TRUE(manager.lastLoadComplete());
}

TEST(AppPermissionsInfoTest, SplitIntoGeneralAndFolderAccess)
{
    using K = AppPermissionType;
    struct Row { AppPermissionTypeSet kinds; AppPermissionTypeSet general; AppPermissionTypeSet folders; qint64 amount; };
    // Full Disk Access covers the single folders: in the first row `desktop` disappears and three
    // kinds give an amount of 2. `sysAdminFiles` has no such effect on others here.
    // `endpointSecurity` stays general in the last row, because turning it into Full Disk Access
    // is the manager's step, not this function's.
    const Row rows[] = {
        {{K::camera, K::fullDiskAccess, K::desktop}, {K::camera}, {K::fullDiskAccess}, 2},
        {{K::desktop, K::documents, K::automation}, {K::automation}, {K::desktop, K::documents}, 3},
        {{}, {}, {}, 0},
        {{K::appManagement, K::endpointSecurity, K::sysAdminFiles}, {K::appManagement, K::endpointSecurity}, {K::sysAdminFiles}, 3},
    };
    for (const Row &row : rows) {
        const auto info = AppPermissionsInfo::fromPermissionTypes(row.kinds);
        EXPECT_EQ(info->generalAccesses(), row.general);
        EXPECT_EQ(info->foldersAccesses(), row.folders);
        EXPECT_EQ(info->permissionsAmount(), row.amount);
    }
}

TEST(AppPermissionsInfoTest, GroupTakesTheLargestChildInfo)
{
    using K = AppPermissionType;
    const auto none = AppPermissionsInfo::fromPermissionTypes({});
    const auto two = AppPermissionsInfo::fromPermissionTypes({K::camera, K::microphone});
    const auto twoAgain = AppPermissionsInfo::fromPermissionTypes({K::photos, K::contacts});
    const auto three = AppPermissionsInfo::fromPermissionTypes({K::camera, K::microphone, K::desktop});
    // Null infos and infos without any permission are passed over, so a group holding nothing else
    // has no info.
    EXPECT_EQ(largestPermissionsInfo({none, nullptr}), nullptr);
    // On a tie the first of the largest wins: `two` and `twoAgain` both hold two kinds. The
    // comparison is by pointer, so the very same object must come back.
    EXPECT_EQ(largestPermissionsInfo({none, two, twoAgain}), two);
    EXPECT_EQ(largestPermissionsInfo({two, three, twoAgain}), three);

    // The shared factory has to be set before the application item is made. It is taken away again
    // before the checks, which also keeps it from reaching other tests in the process.
    AppPermissionsItemFactory::setShared(std::make_shared<PermissionsItemFactory>());
    const auto app = BaseAppItem::make(DomainBundleIdentifier::make(QStringLiteral("com.example.app")));
    AppPermissionsItemFactory::setShared(nullptr);
    ASSERT_NE(app->permissionsItem(), nullptr);
    EXPECT_EQ(app->permissionsItem()->permissions(), nullptr);

    // A new item starts with null permissions, which differs from an info that holds none, until
    // `setPermissions` hands it one.
    const auto item = PermissionsManager::makeEmptyPermissionsItem();
    EXPECT_EQ(item->permissions(), nullptr);
    item->setPermissions(two);
    EXPECT_EQ(item->permissions(), two);
}

} // namespace
} // namespace purgo
