/*
 * Runs PackageTool inside the test process against a temporary folder that stands for the target
 * volume, and checks the exit status, the messages and what is left on disk. The fixture points
 * ConfinedUnpacker at the built unpacker, payload() makes a component's payload bytes, package()
 * wraps them in a product archive, and run() calls the tool and keeps its messages for the
 * assertions. The tables build their packages first or row by row, but share one volume folder, so
 * each row empties and prepares it again before it runs. A refused installation must leave the
 * volume's listing as it was before the run.
 */
#include "programs/privileged-helper/pkgtool/PackageTool.h"

#include "programs/privileged-helper/service/ConfinedUnpacker.h"

#include "platform/Bundle.h"
#include "platform/UnpackingUser.h"

#include "tests/common/ArchiveWriter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

using namespace purgo;

namespace {

// Packages and payload files are written to `dir`, beside `volume` and not in it, so volumeFiles()
// lists only what a test put on the volume itself and what the tool installed.
class PackageToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The unpacker is a separate program, named here by the tools folder the build passes in
        // as a string macro. The setting is not part of the fixture object, which is why
        // TearDown() clears it for the tests that follow.
        ConfinedUnpacker::setProgramForTesting(QStringLiteral(PURGO_HELPER_TOOLS_DIR "/purgo-unpacker"));
        // The canonical path has no link in it. The tool does not follow links on the volume, and
        // link targets are compared with paths built from `volume`, so a temporary folder reached
        // through a link would blur both.
        dir = QDir(m_dir.path()).canonicalPath();
        volume = dir + QStringLiteral("/volume");
        QDir().mkpath(volume);
    }
    void TearDown() override { ConfinedUnpacker::setProgramForTesting({}); }

    /// A payload (gzip cpio) of `members`, as bytes.
    QByteArray payload(const QList<test::ArchiveMember> &members)
    {
        const QString path = dir + QStringLiteral("/payload.cpio.gz");
        // Each call reuses the one path. Removing the old file first means that a failed write
        // cannot hand back the previous payload's bytes.
        QFile::remove(path);
        EXPECT_TRUE(test::writeArchive(path, test::ArchiveFormat::cpioGz, members));
        return test::readFile(path);
    }

    /// A product archive with one component "foo.pkg".
    QString package(const QByteArray &packageInfo, const QByteArray &payloadBytes,
                    const QList<test::ArchiveMember> &extra = {})
    {
        // The counter gives every package its own file (Foo-1.pkg, then Foo-2.pkg), because a
        // table may hold several packages at once and install them only later.
        const QString path = dir + QStringLiteral("/Foo-%1.pkg").arg(++m_packages);
        QList<test::ArchiveMember> members{
            test::ArchiveMember::file("Distribution", "<installer-gui-script><pkg-ref id=\"com.example.foo\"/></installer-gui-script>"),
            test::ArchiveMember::folder("foo.pkg/"),
            test::ArchiveMember::file("foo.pkg/PackageInfo", packageInfo),
            test::ArchiveMember::file("foo.pkg/Payload", payloadBytes),
        };
        // Extra members follow those of foo.pkg. Tests use them to add a Scripts member to that
        // component or a whole second component to the archive.
        members << extra;
        EXPECT_TRUE(test::writeArchive(path, test::ArchiveFormat::xar, members));
        return path;
    }

    int run(const QStringList &arguments)
    {
        // Several runs share these buffers within a test. Clearing them keeps a message of an
        // earlier row from satisfying a check on the current one.
        output.clear();
        errorOutput.clear();
        return PackageTool::run(arguments, &output, &errorOutput);
    }

    // Every entry below the volume as a sorted path that starts with a slash, such as
    // "/Applications/Foo.app". Two listings taken before and after a run can be compared directly.
    QStringList volumeFiles() const
    {
        QStringList files;
        // Hidden and System bring in dot files and links whose target is missing, so that
        // leftovers of either kind show up. Links are listed but not entered, as the iterator is
        // not told to follow them.
        QDirIterator it(volume, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(volume.size());
        // The iterator promises no order; without sorting, equal trees could give unequal lists.
        files.sort();
        return files;
    }

    // Gives an empty string when no bundle can be read at `path`, so a missing application fails
    // the version comparison instead of crashing the test.
    static QString versionOf(const QString &path)
    {
        const platform::BundlePtr bundle = platform::Bundle::atPath(path);
        return bundle ? bundle->bundleVersion() : QString();
    }

    // Removes the whole folder, volume and packages included, when the fixture is destroyed.
    QTemporaryDir m_dir;
    int m_packages = 0;
    QString dir, volume;
    QByteArray output, errorOutput;
};

} // namespace

// Expands one valid package twice into the same folder: the first run must create it, the second
// must fail because it is there already.
TEST_F(PackageToolTest, ExpandWritesOnlyTheTableOfContents)
{
    const QString pkg = package("<pkg-info install-location=\"/Applications\"/>", payload(test::appMembers("", "Foo", "com.example.foo", "2.0")));
    const QString out = dir + QStringLiteral("/expanded");
    ASSERT_EQ(run({QStringLiteral("--expand"), pkg, out}), 0) << errorOutput.constData();
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/Distribution")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/foo.pkg/PackageInfo")));
    // The payload is part of the archive but not of the table of contents, so its absence shows
    // that --expand picks members and does not unpack everything.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/foo.pkg/Payload")));
    // An existing folder is not written into.
    EXPECT_EQ(run({QStringLiteral("--expand"), pkg, out}), 1);
    EXPECT_NE(run({QStringLiteral("--bogus")}), 0);
}

// The place of the application is the install location joined with the entry's path in the
// payload, and what stood there before goes away as a whole.
TEST_F(PackageToolTest, PayloadsGoToTheirInstallLocationReplacingTheOldApplication)
{
    struct Row
    {
        const char *name;
        QByteArray packageInfo;
        // Put in front of "Foo.app" in the payload. In the second row PackageInfo has no
        // install-location, so it counts as "/", and "./Applications/Utilities/" leads to
        // /Applications/Utilities/Foo.app.
        QByteArray prefix;
        QString installed;
    };
    const std::vector<Row> rows = {
        {"location /Applications", "<pkg-info format-version=\"2\" install-location=\"/Applications\" identifier=\"com.example.foo.pkg\"/>",
         "./", QStringLiteral("/Applications/Foo.app")},
        {"location / with the folders in the payload", "<pkg-info identifier=\"x\"/>", "./Applications/Utilities/",
         QStringLiteral("/Applications/Utilities/Foo.app")},
        {"an input method", "<pkg-info install-location=\"/Library/Input Methods\"/>", "", QStringLiteral("/Library/Input Methods/Foo.app")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(volume).removeRecursively();
        QDir().mkpath(volume + QStringLiteral("/Applications"));
        // This older bundle has no Info.plist, so it has no identifier that could conflict with
        // com.example.foo. Its one file is absent from the payload and would survive if the new
        // tree were merged into the old.
        test::writeFile(volume + row.installed + QStringLiteral("/Contents/Old"), "old file");
        const QString pkg = package(row.packageInfo, payload(test::appMembers(row.prefix, "Foo", "com.example.foo", "2.0")));
        ASSERT_EQ(run({QStringLiteral("-pkg"), pkg, QStringLiteral("-target"), volume}), 0) << errorOutput.constData();
        EXPECT_EQ(versionOf(volume + row.installed), QStringLiteral("2.0"));
        EXPECT_FALSE(QFileInfo::exists(volume + row.installed + QStringLiteral("/Contents/Old"))); // replaced, not merged
        // symLinkTarget() gives an absolute path even for a relative link. The check shows that
        // the framework's inner link arrived as a link and still points within the installed
        // bundle.
        EXPECT_EQ(QFile::symLinkTarget(volume + row.installed + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/Current")),
                  volume + row.installed + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/A"));
        EXPECT_TRUE(output.contains("The install was successful."));
        // Nothing with a name ending in ".replaced" may stay on the volume once an installation
        // has succeeded.
        for (const QString &file : volumeFiles())
            EXPECT_FALSE(QFileInfo(file).fileName().endsWith(QLatin1String(".replaced"))) << file.toStdString();
    }
}

// Each row has one thing wrong beside an otherwise valid application. The application must not
// arrive either, since a package is refused as a whole.
TEST_F(PackageToolTest, ScriptsAndEntriesOutsideTheApplicationFoldersRefuseThePackage)
{
    const QByteArray apps = "<pkg-info install-location=\"/Applications\"/>";
    const QByteArray app = payload(test::appMembers("./", "Foo", "com.example.foo", "2.0"));
    struct Row
    {
        const char *name;
        QString package;
        QByteArray expectedError;
    };
    std::vector<Row> rows;
    // The first two rows cover both signs of scripts separately: here the archive has a Scripts
    // member that PackageInfo does not mention, in the next one PackageInfo names a script with no
    // such member.
    rows.push_back({"a scripts member", package(apps, app, {test::ArchiveMember::file("foo.pkg/Scripts", "x")}),
                    "package scripts are not run"});
    rows.push_back({"scripts named in PackageInfo", package("<pkg-info install-location=\"/Applications\"><scripts><postinstall file=\"./post\"/></scripts></pkg-info>", app),
                    "package scripts are not run"});
    // With the location "/", the payload's own folders decide. Foo.app under ./Applications/ would
    // be accepted, but ./Library/LaunchDaemons is outside both application folders, and the
    // message has to name that entry.
    rows.push_back({"a daemon", package("<pkg-info install-location=\"/\"/>",
                                        payload(test::appMembers("./Applications/", "Foo", "com.example.foo", "2.0")
                                                << test::ArchiveMember::file("./Library/LaunchDaemons/evil.plist", "x"))),
                    "/Library/LaunchDaemons/evil.plist"});
    // The entry is resolved against the location before it is judged: "../etc/evil" below
    // /Applications becomes /etc/evil, the path expected in the message.
    rows.push_back({"an escape through ..", package(apps, payload(test::appMembers("./", "Foo", "com.example.foo", "2.0")
                                                                  << test::ArchiveMember::file("../etc/evil", "x"))),
                    "/etc/evil"});
    // The payload is the good one again; only the location puts it outside the application
    // folders.
    rows.push_back({"a location outside", package("<pkg-info install-location=\"/usr/local/bin\"/>", app), "/usr/local/bin"});
    rows.push_back({"a relative location", package("<pkg-info install-location=\"Applications\"/>", app), "not an absolute path"});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(volume).removeRecursively();
        // Not even /Applications exists here. An empty listing afterwards therefore also shows
        // that no leading folder was made before the refusal.
        QDir().mkpath(volume);
        EXPECT_EQ(run({QStringLiteral("-pkg"), row.package, QStringLiteral("-target"), volume}), 1);
        EXPECT_TRUE(errorOutput.contains(row.expectedError)) << errorOutput.constData();
        EXPECT_TRUE(volumeFiles().isEmpty()) << volumeFiles().join(QLatin1Char(' ')).toStdString();
    }
}

// Covers the two text readers without an archive: a missing location means "/", a trailing slash
// is dropped, and a relative location gives nothing. A scripts element counts only when it names a
// script, so the empty one does not.
TEST_F(PackageToolTest, PackageInfoAttributes)
{
    EXPECT_EQ(PackageTool::installLocation(QStringLiteral("<pkg-info identifier=\"a\"/>")), QStringLiteral("/"));
    EXPECT_EQ(PackageTool::installLocation(QStringLiteral("<pkg-info install-location=\"/Applications/\"/>")), QStringLiteral("/Applications"));
    EXPECT_EQ(PackageTool::installLocation(QStringLiteral("<pkg-info install-location=\"tmp\"/>")), std::nullopt);
    EXPECT_TRUE(PackageTool::namesScripts(QStringLiteral("<scripts><preinstall file=\"a\"/></scripts>")));
    EXPECT_FALSE(PackageTool::namesScripts(QStringLiteral("<scripts/>")));
}

TEST_F(PackageToolTest, NoWriteGoesThroughALinkOnTheVolumeWhoeverLeftIt)
{
    // Component "a" (installed first) leaves a link from an application folder to another
    // folder; component "foo" installs below that link.
    const QByteArray linkPayload = payload({test::ArchiveMember::folder("./Applications/"),
                                            test::ArchiveMember::symlink("./Applications/x", "../etc")});
    const QByteArray evilPayload = payload({test::ArchiveMember::file("./evil", "* * * * * root sh /tmp/p\n")});
    const QByteArray below = "<pkg-info install-location=\"/Applications/x/cron.d\"/>";
    // Builds the members of a further component in the layout package() uses for foo.pkg: its
    // folder, PackageInfo and Payload.
    const auto component = [](const QByteArray &name, const QByteArray &info, const QByteArray &bytes) {
        return QList<test::ArchiveMember>{test::ArchiveMember::folder(name + "/"), test::ArchiveMember::file(name + "/PackageInfo", info),
                                          test::ArchiveMember::file(name + "/Payload", bytes)};
    };
    struct Row
    {
        const char *name;
        bool linkAlreadyThere; ///< left by an earlier package (or anyone) before this one runs
        QString package;
    };
    // In the first three rows /Applications/x points to "../etc", so a write to
    // /Applications/x/cron.d would land in /etc/cron.d. In the last, "../../../Library" is counted
    // from /Applications/Foo.app/Contents: three steps up reach "/", so the link ends at /Library,
    // outside the application folder that holds it.
    const std::vector<Row> rows = {
        {"the link and the write in one package", false,
         package(below, evilPayload, component("a.pkg", "<pkg-info install-location=\"/\"/>", linkPayload))},
        {"a link an earlier package left", true, package(below, evilPayload)},
        {"a link an earlier package left, reached by a payload folder", true,
         package("<pkg-info install-location=\"/\"/>", payload({test::ArchiveMember::folder("./Applications/"),
                                                               test::ArchiveMember::folder("./Applications/x/"),
                                                               test::ArchiveMember::file("./Applications/x/evil", "x")}))},
        {"a link inside a bundle to a system folder", false,
         package("<pkg-info install-location=\"/\"/>",
                 payload(test::appMembers("./Applications/", "Foo", "com.example.foo", "2.0")
                         << test::ArchiveMember::symlink("./Applications/Foo.app/Contents/lib", "../../../Library")))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(volume).removeRecursively();
        // The link's target really exists on the volume. A write that followed the link would
        // succeed and be seen, rather than fail for want of a folder.
        QDir().mkpath(volume + QStringLiteral("/etc/cron.d"));
        QDir().mkpath(volume + QStringLiteral("/Applications"));
        if (row.linkAlreadyThere)
            QFile::link(QStringLiteral("../etc"), volume + QStringLiteral("/Applications/x"));
        // Taken after the link is planted, so a planted link has to survive the refusal too, and
        // in the first row the link of component "a" must not appear.
        const QStringList before = volumeFiles();
        EXPECT_EQ(run({QStringLiteral("-pkg"), row.package, QStringLiteral("-target"), volume}), 1);
        EXPECT_TRUE(QDir(volume + QStringLiteral("/etc/cron.d")).isEmpty()) << "written through the link";
        EXPECT_EQ(volumeFiles(), before);
        EXPECT_FALSE(output.contains("The install was successful."));
    }

    // A link that stays in its application folder is kept as it is, and a later package that
    // installs below it is refused.
    QDir(volume).removeRecursively();
    QDir().mkpath(volume + QStringLiteral("/Applications"));
    // Both links stay below /Applications. Current.app leads to Foo.app beside it and is the way
    // in that the later package tries.
    const QString pkg = package("<pkg-info install-location=\"/Applications\"/>",
                                payload(test::appMembers("./", "Foo", "com.example.foo", "2.0")
                                        << test::ArchiveMember::symlink("./Foo.app/Contents/Shared", "../../Shared")
                                        << test::ArchiveMember::symlink("./Current.app", "Foo.app")));
    ASSERT_EQ(run({QStringLiteral("-pkg"), pkg, QStringLiteral("-target"), volume}), 0) << errorOutput.constData();
    // The link text "../../Shared" counts from /Applications/Foo.app/Contents, so two steps up
    // give /Applications and the target is /Applications/Shared. Nothing exists there, which does
    // not keep the link from being installed.
    EXPECT_EQ(QFileInfo(volume + QStringLiteral("/Applications/Foo.app/Contents/Shared")).symLinkTarget(),
              volume + QStringLiteral("/Applications/Shared"));
    const QStringList before = volumeFiles();
    // Followed, this location would be Foo.app/Contents/MacOS, and the payload's one file would
    // overwrite the executable of the installed application.
    const QString later = package("<pkg-info install-location=\"/Applications/Current.app/Contents/MacOS\"/>",
                                  payload({test::ArchiveMember::file("./Foo", "replaced through the link")}));
    EXPECT_EQ(run({QStringLiteral("-pkg"), later, QStringLiteral("-target"), volume}), 1);
    // The message names the link where the walk down the volume stopped, not the folder it leads
    // to.
    EXPECT_TRUE(errorOutput.contains("/Applications/Current.app")) << errorOutput.constData();
    EXPECT_EQ(volumeFiles(), before);
    EXPECT_EQ(versionOf(volume + QStringLiteral("/Applications/Foo.app")), QStringLiteral("2.0"));
}

// Two separate rules are at work: the -allow list limits the paths a payload may touch, and the
// identifier check protects a bundle already in place even when its path is allowed or no list is
// given.
TEST_F(PackageToolTest, APackageWritesOnlyThePathsItIsAllowedAndNeverReplacesAnotherApplication)
{
    const QString victim = volume + QStringLiteral("/Applications/Victim.app");
    const QByteArray mine = "<pkg-info install-location=\"/Applications\"><bundle path=\"./Mine.app\" id=\"com.mine.app\"/></pkg-info>";
    const QStringList allowMine{QStringLiteral("-allow"), QStringLiteral("/Applications/Mine.app")};
    struct Row
    {
        const char *name;
        QString package;
        QStringList allow;
        QByteArray expectedError;
    };
    // The first two rows break the list with an entry beside Mine.app. The third and fifth meet
    // the identifier check, com.mine.app against com.victim.app. The fourth replaces no bundle but
    // aims at the inside of one, where its Info.plist would take over the identity.
    const std::vector<Row> rows = {
        {"a payload that also holds another application", package(mine, payload(test::appMembers("./", "Mine", "com.mine.app", "2.0")
                                                                                  << test::appMembers("./", "Victim", "com.mine.app", "6.6"))),
         allowMine, "/Applications/Victim.app"},
        {"a loose file beside the allowed bundle", package(mine, payload(test::appMembers("./", "Mine", "com.mine.app", "2.0")
                                                                           << test::ArchiveMember::file("./readme", "x"))),
         allowMine, "/Applications/readme"},
        {"another application's place, even when allowed", package(mine, payload(test::appMembers("./", "Victim", "com.mine.app", "6.6"))),
         {QStringLiteral("-allow"), QStringLiteral("/Applications/Victim.app")}, "would replace another application (com.victim.app)"},
        {"a location inside another application", package("<pkg-info install-location=\"/Applications/Victim.app/Contents\"/>",
                                                          payload({test::ArchiveMember::file("./Info.plist", "taken over")})),
         {QStringLiteral("-allow"), QStringLiteral("/Applications/Victim.app")}, "would write inside the application at /Applications/Victim.app"},
        {"another application's place with no list at all", package(mine, payload(test::appMembers("./", "Victim", "com.mine.app", "6.6"))),
         {}, "would replace another application (com.victim.app)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(volume).removeRecursively();
        QDir().mkpath(volume + QStringLiteral("/Applications"));
        // The victim needs a readable identifier for the comparison and a version other than the
        // packages' 2.0 and 6.6, so that any replacement shows.
        test::writeFile(victim + QStringLiteral("/Contents/Info.plist"),
                        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.victim.app</string>"
                        "<key>CFBundleVersion</key><string>1.0</string></dict></plist>");
        EXPECT_EQ(run(QStringList{QStringLiteral("-pkg"), row.package, QStringLiteral("-target"), volume} + row.allow), 1);
        EXPECT_TRUE(errorOutput.contains(row.expectedError)) << errorOutput.constData();
        EXPECT_EQ(versionOf(victim), QStringLiteral("1.0"));
        // The full listing, in the sorted order of volumeFiles(), also rules out a partly
        // installed Mine.app or the loose readme.
        EXPECT_EQ(volumeFiles(), (QStringList{QStringLiteral("/Applications"), QStringLiteral("/Applications/Victim.app"),
                                              QStringLiteral("/Applications/Victim.app/Contents"),
                                              QStringLiteral("/Applications/Victim.app/Contents/Info.plist")}));
    }

    // The allowed bundle alone goes in; a path to allow must lie in an application folder.
    const QString pkg = package(mine, payload(test::appMembers("./", "Mine", "com.mine.app", "2.0")));
    // Victim.app is still on the volume from the last row, so this also shows that another
    // application next to the allowed one does not stop an installation.
    ASSERT_EQ(run(QStringList{QStringLiteral("-pkg"), pkg, QStringLiteral("-target"), volume} + allowMine), 0) << errorOutput.constData();
    EXPECT_EQ(versionOf(volume + QStringLiteral("/Applications/Mine.app")), QStringLiteral("2.0"));
    // Status 2 marks arguments the tool does not accept, here a path outside the application
    // folders and then an -allow with no path after it. A refused package gives 1.
    EXPECT_EQ(run({QStringLiteral("-pkg"), pkg, QStringLiteral("-target"), volume, QStringLiteral("-allow"), QStringLiteral("/etc")}), 2);
    EXPECT_EQ(run({QStringLiteral("-pkg"), pkg, QStringLiteral("-target"), volume, QStringLiteral("-allow")}), 2);
}

TEST_F(PackageToolTest, PayloadOfZerosIsRefusedAtItsBoundWithNothingInstalled)
{
    // Zeros in payloads of about 250 KB: unpacking stops at the package's expansion bound (64 MiB
    // for so small a package), which every payload counts against, together with those before it;
    // the unpacker refuses it itself, before its folder passes the bound root holds it to, and
    // nothing reaches the volume.
    struct Row
    {
        const char *name;
        qint64 zeros;        ///< in foo.pkg's payload
        qint64 secondZeros;  ///< in bar.pkg's, when there is one
    };
    // 256 MiB passes the 64 MiB bound alone. 40 MiB does not, but two of them make 80 MiB, so the
    // second row fails only if the count carries over from one payload to the next.
    const Row rows[] = {
        {"one payload of 256 MiB", 256ll * 1024 * 1024, 0},
        {"two payloads of 40 MiB, each within the bound alone", 40ll * 1024 * 1024, 40ll * 1024 * 1024},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto zerosPayload = [this](const QByteArray &app, qint64 bytes) {
            QList<test::ArchiveMember> members = test::appMembers("./", app, "com.example." + app.toLower(), "2.0");
            test::ArchiveMember zeros = test::ArchiveMember::file("./" + app + ".app/Contents/Resources/zeros", {});
            // The archive writer is given a count of zeros instead of the bytes themselves, so the
            // test need not build a 256 MiB array for the member.
            zeros.zeroBytes = bytes;
            members << zeros;
            return payload(members);
        };
        const QByteArray bomb = zerosPayload("Foo", row.zeros);
        // Checks the premise: the payload must stay small for the package to fall under the lowest
        // bound. A larger one could be refused for another reason or not at all.
        ASSERT_LT(bomb.size(), 1024 * 1024);
        QList<test::ArchiveMember> second;
        if (row.secondZeros > 0)
            second = {test::ArchiveMember::folder("bar.pkg/"),
                      test::ArchiveMember::file("bar.pkg/PackageInfo", "<pkg-info install-location=\"/Applications\"/>"),
                      test::ArchiveMember::file("bar.pkg/Payload", zerosPayload("Bar", row.secondZeros))};
        QDir(volume).removeRecursively();
        QDir().mkpath(volume + QStringLiteral("/Applications"));
        const QString pkg = package("<pkg-info install-location=\"/Applications\"/>", bomb, second);
        EXPECT_EQ(run({QStringLiteral("-pkg"), pkg, QStringLiteral("-target"), volume}), 1) << output.constData();
        // Refused by the unpacker against the package's size, not stopped by the watch on its folder.
        EXPECT_TRUE(errorOutput.contains("unpacks to more than")) << errorOutput.constData();
        // The message quotes the size of the package file as a whole, not that of the payload that
        // went over the bound.
        EXPECT_TRUE(errorOutput.contains(" times the " + QByteArray::number(QFileInfo(pkg).size()) + " bytes it came as"))
            << errorOutput.constData();
        // Only the folder made above is left, so in the second row Foo.app, within the bound by
        // itself, was not installed ahead of the refusal.
        EXPECT_EQ(volumeFiles(), QStringList{QStringLiteral("/Applications")});
    }
}

TEST_F(PackageToolTest, AsRootEveryReadingOfThePackageRunsAsAUserOfItsOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs the unpacker as another user";
    // The unpacker behind a stand-in that notes who it runs as, where that user may reach it.
    char pattern[] = "/tmp/purgo-pkgtool-probe-XXXXXX";
    // mkdtemp() makes a folder only its owner may enter, as is the fixture's own. The mode is
    // opened to 0755 below so that the unpacker's user can reach the program inside.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const QString tools = QString::fromLatin1(pattern);
    ::chmod(pattern, 0755);
    const QString probe = tools + QStringLiteral("/probe");
    // The script notes its rights and then runs the real unpacker with the same arguments, so the
    // tool gets its normal results while being watched.
    test::writeRightsProbe(tools + QStringLiteral("/bin/purgo-unpacker"), probe,
                           "exec '" PURGO_HELPER_TOOLS_DIR "/purgo-unpacker' \"$@\"\n");
    ConfinedUnpacker::setProgramForTesting(tools + QStringLiteral("/bin/purgo-unpacker"));

    // An installation over an application already there (whose records are compared), and an
    // expansion of the table of contents.
    test::writeFile(volume + QStringLiteral("/Applications/Foo.app/Contents/Info.plist"),
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.example.foo</string></dict></plist>");
    const QString pkg = package("<pkg-info install-location=\"/Applications\"/>", payload(test::appMembers("./", "Foo", "com.example.foo", "2.0")));
    ASSERT_EQ(run({QStringLiteral("-pkg"), pkg, QStringLiteral("-target"), volume}), 0) << errorOutput.constData();
    EXPECT_EQ(versionOf(volume + QStringLiteral("/Applications/Foo.app")), QStringLiteral("2.0"));
    // Keyed by the mode the unpacker was started in. The installation must use exactly two: one to
    // unpack the package and one to read the property lists.
    QHash<QString, QStringList> runs = test::takeProbedRights(probe);
    QStringList modes = runs.keys();
    modes.sort();
    EXPECT_EQ(modes, (QStringList{QStringLiteral("package-unpack"), QStringLiteral("plists")}));
    ASSERT_EQ(run({QStringLiteral("--expand"), pkg, dir + QStringLiteral("/expanded")}), 0) << errorOutput.constData();
    // Merges the expansion's runs with those of the installation, so the check below covers both
    // together.
    runs.insert(test::takeProbedRights(probe));
    EXPECT_TRUE(runs.contains(QStringLiteral("table-of-contents")));
    test::expectConfinedRunsOfFreshUsers(runs, 64);
    // This folder is outside the fixture's temporary one, so it is not removed along with it.
    QDir(tools).removeRecursively();
}
