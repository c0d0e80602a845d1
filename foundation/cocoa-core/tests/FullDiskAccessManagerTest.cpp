// The full-disk-access probe on homes of our own, and the settings address.
#include "foundation/cocoa-core/FullDiskAccessManager.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

namespace purgo {
namespace {

// Probes three homes: one with an entry in each candidate folder, one whose folders exist but are
// empty, and one that was never created.
TEST(FullDiskAccessManagerTest, ProbeListsTheProtectedFolderOfTheHome)
{
    QTemporaryDir dir;
    const QString populated = dir.filePath(QStringLiteral("populated"));
    // The folder probed depends on the system version, so Mail and Safari both get an entry and
    // the checks for 14.2 and 12.6 each find something.
    test::writeFile(populated + QStringLiteral("/Library/Mail/V10/x"), "x");
    test::writeFile(populated + QStringLiteral("/Library/Safari/History.db"), "x");
    const QString empty = dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty + QStringLiteral("/Library/Mail")));
    ASSERT_TRUE(QDir().mkpath(empty + QStringLiteral("/Library/Safari")));
    const QString missing = dir.filePath(QStringLiteral("missing"));

    EXPECT_TRUE(TQFullDiskAccessManager::fullAccessGranted(populated, QStringLiteral("14.2")));
    EXPECT_TRUE(TQFullDiskAccessManager::fullAccessGranted(populated, QStringLiteral("12.6")));
    EXPECT_FALSE(TQFullDiskAccessManager::fullAccessGranted(empty, QStringLiteral("14.2"))) << "an empty listing is no";
    EXPECT_FALSE(TQFullDiskAccessManager::fullAccessGranted(missing, QStringLiteral("14.2")));
}

TEST(FullDiskAccessManagerTest, RefusedListingIsNo)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString probe = home + QStringLiteral("/Library/Mail");
    // With an entry in the folder, a false result must come from the refusal and not from an empty
    // listing.
    test::writeFile(probe + QStringLiteral("/x"), "x");
    // QTemporaryDir makes its folder accessible to the owner only. Another user has to get through
    // it to reach the probe folder, or the refusal would come from the wrong level.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(::chmod(probe.toLocal8Bit().constData(), 0700), 0);
    if (test::isRoot()) {
        // Root lists anything: the refusal is checked as a user who does not own the folder.
        const int status = test::runUnprivileged([&] {
            // The block is true when the probe says no, and the check below expects that success
            // as status 0.
            return !TQFullDiskAccessManager::fullAccessGranted(home, QStringLiteral("14.2"));
        });
        if (status < 0)
            GTEST_SKIP() << "no unprivileged user to run the refused listing";
        EXPECT_EQ(status, 0);
    } else {
        // This user owns the folder, so mode 0700 would still allow listing; only taking away all
        // rights causes the refusal.
        ASSERT_EQ(::chmod(probe.toLocal8Bit().constData(), 0), 0);
        EXPECT_FALSE(TQFullDiskAccessManager::fullAccessGranted(home, QStringLiteral("14.2")));
        // Gives the rights back so that QTemporaryDir can list and delete the folder at the end.
        ASSERT_EQ(::chmod(probe.toLocal8Bit().constData(), 0700), 0);
    }
}

TEST(FullDiskAccessManagerTest, SettingsAddressIsTheFullDiskAccessPane)
{
    const std::optional<QUrl> url = TQFullDiskAccessManager::fullDiskAccessUrl();
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->toString(), QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
    EXPECT_EQ(TQFullDiskAccessManager::fullDiskAccessUrl(), url);
}

} // namespace
} // namespace purgo
