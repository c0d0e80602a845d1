#include "privileged-helper/pkgtool/PackageTool.h"

#include "platform/Bundle.h"

#include "tests/common/ArchiveWriter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

using namespace purgo;

namespace {

class PackageToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = QDir(m_dir.path()).canonicalPath();
        volume = dir + QStringLiteral("/volume");
        QDir().mkpath(volume);
    }

    /// A payload (gzip cpio) of `members`, as bytes.
    QByteArray payload(const QList<test::ArchiveMember> &members)
    {
        const QString path = dir + QStringLiteral("/payload.cpio.gz");
        QFile::remove(path);
        EXPECT_TRUE(test::writeArchive(path, test::ArchiveFormat::cpioGz, members));
        return test::readFile(path);
    }

    /// A product archive with one component "foo.pkg".
    QString package(const QByteArray &packageInfo, const QByteArray &payloadBytes,
                    const QList<test::ArchiveMember> &extra = {})
    {
        const QString path = dir + QStringLiteral("/Foo-%1.pkg").arg(++m_packages);
        QList<test::ArchiveMember> members{
            test::ArchiveMember::file("Distribution", "<installer-gui-script><pkg-ref id=\"com.example.foo\"/></installer-gui-script>"),
            test::ArchiveMember::folder("foo.pkg/"),
            test::ArchiveMember::file("foo.pkg/PackageInfo", packageInfo),
            test::ArchiveMember::file("foo.pkg/Payload", payloadBytes),
        };
        members << extra;
        EXPECT_TRUE(test::writeArchive(path, test::ArchiveFormat::xar, members));
        return path;
    }

    int run(const QStringList &arguments)
    {
        output.clear();
        errorOutput.clear();
        return PackageTool::run(arguments, &output, &errorOutput);
    }

    QStringList volumeFiles() const
    {
        QStringList files;
        QDirIterator it(volume, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(volume.size());
        files.sort();
        return files;
    }

    static QString versionOf(const QString &path)
    {
        const platform::BundlePtr bundle = platform::Bundle::atPath(path);
        return bundle ? bundle->bundleVersion() : QString();
    }

    QTemporaryDir m_dir;
    int m_packages = 0;
    QString dir, volume;
    QByteArray output, errorOutput;
};

} // namespace

TEST_F(PackageToolTest, ExpandWritesOnlyTheTableOfContents)
{
    const QString pkg = package("<pkg-info install-location=\"/Applications\"/>", payload(test::appMembers("", "Foo", "com.example.foo", "2.0")));
    const QString out = dir + QStringLiteral("/expanded");
    ASSERT_EQ(run({QStringLiteral("--expand"), pkg, out}), 0) << errorOutput.constData();
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/Distribution")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/foo.pkg/PackageInfo")));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/foo.pkg/Payload")));
    // An existing folder is not written into.
    EXPECT_EQ(run({QStringLiteral("--expand"), pkg, out}), 1);
    EXPECT_NE(run({QStringLiteral("--bogus")}), 0);
}

TEST_F(PackageToolTest, PayloadsGoToTheirInstallLocationReplacingTheOldApplication)
{
    struct Row
    {
        const char *name;
        QByteArray packageInfo;
        QByteArray prefix;
        QString installed;
    };
    const std::vector<Row> rows = {
        {"location /Applications", "<pkg-info format-version=\"2\" install-location=\"/Applications\" identifier=\"com.example.foo.pkg\">",
         "./", QStringLiteral("/Applications/Foo.app")},
        {"location / with the folders in the payload", "<pkg-info identifier=\"x\">", "./Applications/Utilities/",
         QStringLiteral("/Applications/Utilities/Foo.app")},
        {"an input method", "<pkg-info install-location=\"/Library/Input Methods\">", "", QStringLiteral("/Library/Input Methods/Foo.app")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(volume).removeRecursively();
        QDir().mkpath(volume + QStringLiteral("/Applications"));
        test::writeFile(volume + row.installed + QStringLiteral("/Contents/Old"), "old file");
        const QString pkg = package(row.packageInfo, payload(test::appMembers(row.prefix, "Foo", "com.example.foo", "2.0")));
        ASSERT_EQ(run({QStringLiteral("-pkg"), pkg, QStringLiteral("-target"), volume}), 0) << errorOutput.constData();
        EXPECT_EQ(versionOf(volume + row.installed), QStringLiteral("2.0"));
        EXPECT_FALSE(QFileInfo::exists(volume + row.installed + QStringLiteral("/Contents/Old"))); // replaced, not merged
        EXPECT_EQ(QFile::symLinkTarget(volume + row.installed + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/Current")),
                  volume + row.installed + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/A"));
        EXPECT_TRUE(output.contains("The install was successful."));
        for (const QString &file : volumeFiles())
            EXPECT_FALSE(QFileInfo(file).fileName().endsWith(QLatin1String(".replaced"))) << file.toStdString();
    }
}

TEST_F(PackageToolTest, ScriptsAndEntriesOutsideTheApplicationFoldersRefuseThePackage)
{
    const QByteArray apps = "<pkg-info install-location=\"/Applications\">";
    const QByteArray app = payload(test::appMembers("./", "Foo", "com.example.foo", "2.0"));
    struct Row
    {
        const char *name;
        QString package;
        QByteArray expectedError;
    };
    std::vector<Row> rows;
    rows.push_back({"a scripts member", package(apps, app, {test::ArchiveMember::file("foo.pkg/Scripts", "x")}),
                    "package scripts are not run"});
    rows.push_back({"scripts named in PackageInfo", package("<pkg-info install-location=\"/Applications\"><scripts><postinstall file=\"./post\"/></scripts>", app),
                    "package scripts are not run"});
    rows.push_back({"a daemon", package("<pkg-info install-location=\"/\">",
                                        payload(test::appMembers("./Applications/", "Foo", "com.example.foo", "2.0")
                                                << test::ArchiveMember::file("./Library/LaunchDaemons/evil.plist", "x"))),
                    "/Library/LaunchDaemons/evil.plist"});
    rows.push_back({"an escape through ..", package(apps, payload(test::appMembers("./", "Foo", "com.example.foo", "2.0")
                                                                  << test::ArchiveMember::file("../etc/evil", "x"))),
                    "/etc/evil"});
    rows.push_back({"a location outside", package("<pkg-info install-location=\"/usr/local/bin\">", app), "/usr/local/bin"});
    rows.push_back({"a relative location", package("<pkg-info install-location=\"Applications\">", app), "not an absolute path"});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(volume).removeRecursively();
        QDir().mkpath(volume);
        EXPECT_EQ(run({QStringLiteral("-pkg"), row.package, QStringLiteral("-target"), volume}), 1);
        EXPECT_TRUE(errorOutput.contains(row.expectedError)) << errorOutput.constData();
        EXPECT_TRUE(volumeFiles().isEmpty()) << volumeFiles().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(PackageToolTest, PackageInfoAttributes)
{
    EXPECT_EQ(PackageTool::installLocation(QStringLiteral("<pkg-info identifier=\"a\">")), QStringLiteral("/"));
    EXPECT_EQ(PackageTool::installLocation(QStringLiteral("<pkg-info install-location=\"/Applications/\">")), QStringLiteral("/Applications"));
    EXPECT_EQ(PackageTool::installLocation(QStringLiteral("<pkg-info install-location=\"tmp\">")), std::nullopt);
    EXPECT_TRUE(PackageTool::namesScripts(QStringLiteral("<scripts><preinstall file=\"a\"/></scripts>")));
    EXPECT_FALSE(PackageTool::namesScripts(QStringLiteral("<scripts/>")));
}

TEST_F(PackageToolTest, PayloadOfZerosIsRefusedAtItsBoundWithNothingInstalled)
{
    // 256 MiB of zeros in a payload of about 250 KB: unpacking stops at the expansion bound
    // (64 MiB for so small a payload), the package is refused, and nothing reaches the volume.
    QList<test::ArchiveMember> members = test::appMembers("./", "Foo", "com.example.foo", "2.0");
    test::ArchiveMember zeros = test::ArchiveMember::file("./Foo.app/Contents/Resources/zeros", {});
    zeros.zeroBytes = 256ll * 1024 * 1024;
    members << zeros;
    const QByteArray bomb = payload(members);
    ASSERT_LT(bomb.size(), 1024 * 1024);
    QDir().mkpath(volume + QStringLiteral("/Applications"));
    const QString pkg = package("<pkg-info install-location=\"/Applications\"/>", bomb);
    EXPECT_EQ(run({QStringLiteral("-pkg"), pkg, QStringLiteral("-target"), volume}), 1) << output.constData();
    EXPECT_TRUE(errorOutput.contains("unpacks to more than")) << errorOutput.constData();
    EXPECT_EQ(volumeFiles(), QStringList{QStringLiteral("/Applications")});
}
