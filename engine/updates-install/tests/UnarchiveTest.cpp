/*
 * Runs the update unarchivers end to end on archives that the tests mostly build themselves in a
 * temporary folder, and checks the path returned or the error's domain, code and text. The flow is
 * nearly the same throughout: write members into an archive, call unarchive with a destination and
 * an optional progress callback, then inspect the result and what is left on disk. Two table tests
 * cover the steps before unpacking, which pick a file type from a name and a file name from a
 * download's header and URL. The last test unpacks a zipped translation through the localisation
 * manager. It changes process-wide state, which it has to put back.
 */
#include "engine/updates-install/CustomUpdateDownloader.h"
#include "engine/updates-install/UpdateUnarchiver.h"

#include "foundation/base/LocalizationManager.h"
#include "platform/ArchiveExtractor.h"
#include "platform/Bundle.h"
#include "platform/DiskImage.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "tests/common/ArchiveWriter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

using namespace purgo;
using purgo::test::ArchiveFormat;
using purgo::test::ArchiveMember;

namespace {

// googletest builds a new fixture for each test, so no test sees another's files. Within one test
// the destination is shared by all calls, and tests that need it empty clear it themselves.
class UnarchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here makes googletest skip the test body. The sibling folder's name
        // begins with "dest" on purpose: a check that only compared path prefixes would take
        // "dest-other/x" to lie inside "dest".
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("dest")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("dest-other")));
    }
    [[nodiscard]] QString dest() const { return m_dir.path() + QStringLiteral("/dest"); }
    [[nodiscard]] QString file(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    /// Writes an archive whose one member is another archive.
    QByteArray archiveBytes(ArchiveFormat format, const QList<ArchiveMember> &members)
    {
        // Returns the finished archive as bytes, so that a caller can nest it by passing them as a
        // member's content. The scratch file is removed before returning, which lets calls be
        // chained for deeper nesting. The check is an EXPECT because an ASSERT cannot be used in a
        // function that returns a value.
        const QString path = file(QStringLiteral("inner.tmp"));
        EXPECT_TRUE(test::writeArchive(path, format, members));
        const QByteArray bytes = test::readFile(path);
        QFile::remove(path);
        return bytes;
    }

    // Deletes the whole tree when the fixture is destroyed, including archives and anything
    // unpacked into it.
    QTemporaryDir m_dir;
};

} // namespace

// Only the last extension decides, so "Foo.tar.gz" is judged by "gz". Matching is case-sensitive,
// which is why "Foo.ZIP" has no type, and a name that is nothing but ".zip" has none either.
TEST(UpdateFileTypeTest, ByTheLastExtensionExactly)
{
    struct Row
    {
        const char *name;
        std::optional<UpdateFileType> type;
    } rows[] = {
        {"Foo.zip", UpdateFileType::archive}, {"Foo.tar.gz", UpdateFileType::archive}, {"Foo.tgz", UpdateFileType::archive},
        {"Foo.tar.xz", UpdateFileType::archive}, {"Foo.tar", UpdateFileType::archive}, {"Foo.dmg", UpdateFileType::diskImage},
        {"Foo.pkg", UpdateFileType::package}, {"Foo.tbz", std::nullopt}, {"Foo.ZIP", std::nullopt}, {"Foo", std::nullopt},
        {".zip", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(updateFileTypeFromExtension(lastPathExtension(QLatin1String(row.name))), row.type) << row.name;
}

TEST(DownloadNameTest, SuggestedNamesBecomeOneSafeComponent)
{
    // The fallback when the header offers no usable name: the last path component, percent-decoded
    // and without the query, giving "Demo 2.0.zip".
    const QUrl url(QStringLiteral("https://example.org/files/Demo%202.0.zip?x=1"));
    struct Row
    {
        // Backslashes are escaped twice in the "a" row: the header holds two of them, which
        // unquote to one, so the suggested name is a\.. and the expected fallback shows that a
        // backslash separates components just as a slash does. The starred form carries
        // percent-encoded UTF-8, where E2 82 AC is the euro sign.
        QByteArray header;
        QString expected;
    } rows[] = {
        {"attachment; filename=\"Demo-2.0.zip\"", QStringLiteral("Demo-2.0.zip")},
        {"attachment; filename=\"../x\"", QStringLiteral("x")},
        {"attachment; filename=\"a/b\"", QStringLiteral("b")},
        {"attachment; filename=\"..\"", QStringLiteral("Demo 2.0.zip")},
        {"attachment; filename=\"\"", QStringLiteral("Demo 2.0.zip")},
        {"attachment; filename=\"a\\\\..\"", QStringLiteral("Demo 2.0.zip")},
        {"attachment; filename*=UTF-8''%E2%82%AC.dmg", QStringLiteral("€.dmg")},
        {"", QStringLiteral("Demo 2.0.zip")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CustomUpdateDownloader::safeFileName(row.header, url), row.expected) << row.header.constData();

    // The limit counts UTF-8 bytes and shortens the stem, not the extension: 300 + 4 bytes become
    // 251 letters plus ".zip", 255 in all.
    const QString longName = CustomUpdateDownloader::safeFileName("attachment; filename=\"" + QByteArray(300, 'n') + ".zip\"", url);
    EXPECT_EQ(longName.toUtf8().size(), 255);
    EXPECT_TRUE(longName.endsWith(QLatin1String(".zip")));
    // With neither a header nor a usable last path component, the name is the fixed word
    // "download". A URL ending in ".." counts as having no name.
    EXPECT_EQ(CustomUpdateDownloader::safeFileName({}, QUrl(QStringLiteral("https://example.org/"))), QStringLiteral("download"));
    EXPECT_EQ(CustomUpdateDownloader::safeFileName({}, QUrl(QStringLiteral("https://example.org/a/.."))), QStringLiteral("download"));
}

TEST_F(UnarchiveTest, ZipYieldsTheApplicationBeforeThePackage)
{
    QList<ArchiveMember> members = test::appMembers("", "Demo", "com.example.demo", "2.0");
    // The package sorts before Demo.app by name, so getting the application back shows that the
    // choice goes by kind and not by alphabetical order.
    members << ArchiveMember::file("Aaa.pkg", "xar!");
    ASSERT_TRUE(test::writeArchive(file(QStringLiteral("u.zip")), ArchiveFormat::zip, members));
    QList<double> progress;
    ZipUpdateUnarchiver unarchiver;
    const auto r = unarchiver.unarchive(file(QStringLiteral("u.zip")), dest(), [&](double p) { progress << p; });
    ASSERT_TRUE(r) << r.error().message().toStdString();
    EXPECT_EQ(*r, dest() + QStringLiteral("/Demo.app"));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);

    // Demo.app has to go first, since an application still lying in the destination could be
    // picked over the package unpacked next.
    QDir(dest()).removeRecursively();
    QDir().mkpath(dest());
    ASSERT_TRUE(test::writeArchive(file(QStringLiteral("p.tar.gz")), ArchiveFormat::tarGz, {ArchiveMember::file("sub/Only.pkg", "xar!")}));
    // An empty progress callback is allowed. The package sits one folder down, so the search has
    // to look below the top level.
    const auto pkg = unarchiver.unarchive(file(QStringLiteral("p.tar.gz")), dest(), {});
    ASSERT_TRUE(pkg);
    EXPECT_EQ(*pkg, dest() + QStringLiteral("/sub/Only.pkg"));
}

TEST_F(UnarchiveTest, ZipErrors)
{
    ZipUpdateUnarchiver unarchiver;
    // Nested archives: one level is unpacked, a third level is not.
    const QByteArray level2 = archiveBytes(ArchiveFormat::zip, test::appMembers("", "Deep", "com.example.deep", "1"));
    ASSERT_TRUE(test::writeArchive(file(QStringLiteral("one.zip")), ArchiveFormat::zip, {ArchiveMember::file("inner.zip", level2)}));
    const auto one = unarchiver.unarchive(file(QStringLiteral("one.zip")), dest(), {});
    ASSERT_TRUE(one) << one.error().message().toStdString();
    EXPECT_TRUE(one->endsWith(QLatin1String("/Deep.app")));
    // A nested archive is unpacked into a folder of its own inside the destination, not over the
    // outer archive's files.
    EXPECT_TRUE(one->startsWith(dest() + QStringLiteral("/nested-")));

    const QByteArray level1 = archiveBytes(ArchiveFormat::zip, {ArchiveMember::file("l2.zip", level2)});
    ASSERT_TRUE(test::writeArchive(file(QStringLiteral("three.zip")), ArchiveFormat::zip, {ArchiveMember::file("l1.zip", level1)}));
    // Removes the Deep.app that one.zip left behind, which would otherwise be there to find when
    // three.zip is expected to yield nothing.
    QDir(dest()).removeRecursively();
    QDir().mkpath(dest());

    struct Row
    {
        const char *label;
        QString file;
        int code;
        // Compared as a prefix, because some messages end in a path or other detail that varies.
        QString messageStart;
    };
    // The second member climbs out of the destination into its sibling. Its name ends in a
    // newline, which the error has to show as the visible text \x0a and not as a raw line break.
    ASSERT_TRUE(test::writeArchive(file(QStringLiteral("slip.zip")), ArchiveFormat::zip,
                                   {ArchiveMember::file("ok.txt", "x"), ArchiveMember::file("../dest-other/x\n", "evil")}));
    ASSERT_TRUE(test::writeArchive(file(QStringLiteral("none.zip")), ArchiveFormat::zip, {ArchiveMember::file("readme.txt", "x")}));
    // Starts with a ZIP local header signature, so it looks like a ZIP at first, but no valid
    // header follows.
    test::writeFile(file(QStringLiteral("broken.zip")), "PK\x03\x04 broken");
    // A download cut inside a member's data: what the unpacker says reaches the user, not only
    // that it failed.
    const auto extractorReason = [this](const QString &archive) {
        QDir(file(QStringLiteral("scratch"))).removeRecursively();
        QDir().mkpath(file(QStringLiteral("scratch")));
        const platform::Result<void> r = platform::ArchiveExtractor::extract(archive, file(QStringLiteral("scratch")));
        EXPECT_FALSE(r);
        return r ? QString() : r.error().message();
    };
    // Repeatable filler that compresses poorly: the product wraps at 32 bits and is written in
    // base 36. It makes up the bulk of the archive, so cutting the file at half its size lands
    // inside this member's data.
    QByteArray noise;
    for (int i = 0; noise.size() < 200000; ++i)
        noise += QByteArray::number(i * 2654435761u, 36);
    QList<ArchiveMember> cutMembers = test::appMembers("", "Cut", "com.example.cut", "2");
    cutMembers << ArchiveMember::file("Cut.app/Contents/Resources/noise", noise);
    ASSERT_TRUE(test::writeArchive(file(QStringLiteral("whole.zip")), ArchiveFormat::zip, cutMembers));
    const QByteArray whole = test::readFile(file(QStringLiteral("whole.zip")));
    test::writeFile(file(QStringLiteral("cut.zip")), whole.left(whole.size() / 2));
    test::writeFile(file(QStringLiteral("x.rar")), "rar");
    // A member whose compressed stream ends before its declared length: the reader answers with
    // blocks that never move on.
    const QByteArray stream = qCompress(QByteArray("hello, world\n")).mid(4);
    test::writeFile(file(QStringLiteral("stuck.zip")), test::handMadeXar(stream, stream.size() + 64, 13, "application/x-gzip"));
    // A ZIP whose local header names a member otherwise than its central directory.
    QByteArray twoTrees = archiveBytes(ArchiveFormat::zip, test::appMembers("", "Two", "com.example.two", "2"));
    // A ZIP local header has 30 fixed bytes before the name, so at + 30 is the name's first
    // letter. Central directory entries have another signature and are not matched. Overwriting
    // one letter turns "Two.app" into "Ewo.app" in the first matching local header only. The
    // length stays the same, so every offset in the file still holds.
    for (qsizetype at = twoTrees.indexOf(QByteArray("PK\x03\x04", 4)); at >= 0; at = twoTrees.indexOf(QByteArray("PK\x03\x04", 4), at + 4))
        if (twoTrees.mid(at + 30, 7) == "Two.app") {
            twoTrees[at + 30] = 'E';
            break;
        }
    test::writeFile(file(QStringLiteral("two-trees.zip")), twoTrees);
    // The extractor runs for the code 2 rows while this table is being built, before the
    // unarchiver sees any of the archives.
    const Row rows[] = {
        {"three levels", file(QStringLiteral("three.zip")), 3, QStringLiteral("Did not find .app file in the directory: ")},
        {"zip slip", file(QStringLiteral("slip.zip")), 4, QStringLiteral("Unsafe archive entry: ../dest-other/x\\x0a")},
        {"nothing to install", file(QStringLiteral("none.zip")), 3, QStringLiteral("Did not find .app file in the directory: ")},
        {"broken", file(QStringLiteral("broken.zip")), 2, extractorReason(file(QStringLiteral("broken.zip")))},
        {"cut in a member", file(QStringLiteral("cut.zip")), 2, extractorReason(file(QStringLiteral("cut.zip")))},
        {"unsupported", file(QStringLiteral("x.rar")), 0, QStringLiteral("Unsupported archive format: ")},
        {"a member whose blocks stop moving on", file(QStringLiteral("stuck.zip")), 2, extractorReason(file(QStringLiteral("stuck.zip")))},
        {"a central directory and local headers that disagree", file(QStringLiteral("two-trees.zip")), 4,
         QStringLiteral("Unsafe archive entry: Two.app")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // The destination is not cleared between rows, so an application left by a refused archive
        // would still be there for the rows that follow.
        const auto r = unarchiver.unarchive(row.file, dest(), {});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().domain(), ZipUpdateUnarchiver::Domain);
        EXPECT_EQ(r.error().code(), row.code);
        EXPECT_TRUE(r.error().message().startsWith(row.messageStart)) << r.error().message().toStdString();
        // Checked after every row, though only the "zip slip" archive aims at this folder.
        EXPECT_TRUE(QDir(m_dir.path() + QStringLiteral("/dest-other")).isEmpty());
    }
}

TEST_F(UnarchiveTest, ZipOfZerosIsRefusedAtItsBoundNestedOrNot)
{
    // Zeros pack to a thousandth of their size. The bound is 100 times the downloaded file, at
    // least 64 MiB, and a nested archive shares it with the archive it came in: 48 MiB beside a
    // nested 48 MiB would each fit alone. A refusal leaves the destination as it was.
    ZipUpdateUnarchiver unarchiver;
    // Builds an otherwise ordinary application with one member of the given number of zero bytes,
    // so that size is the one reason to refuse it.
    auto bombApp = [](qint64 zeroBytes) {
        ArchiveMember zeros = ArchiveMember::file("Bomb.app/Contents/Resources/zeros", {});
        zeros.zeroBytes = zeroBytes;
        QList<ArchiveMember> members = test::appMembers("", "Bomb", "com.example.bomb", "2");
        members << zeros;
        return members;
    };
    // 160 MiB of zeros packs to roughly 0.16 MiB, and 100 times that is about 16 MiB, so the 64
    // MiB minimum is the bound that applies.
    ASSERT_TRUE(test::writeArchive(file(QStringLiteral("flat.zip")), ArchiveFormat::zip, bombApp(160ll << 20)));
    ASSERT_TRUE(test::writeArchive(file(QStringLiteral("flat.tar.xz")), ArchiveFormat::tarXz, bombApp(160ll << 20)));
    ArchiveMember filler = ArchiveMember::file("filler", {});
    filler.zeroBytes = 48ll << 20;
    // The filler and the nested application add up to 96 MiB against a shared 64 MiB. The small
    // files, one of them hidden, are there to show that members within the bound are removed again
    // too.
    ASSERT_TRUE(test::writeArchive(file(QStringLiteral("outer.zip")), ArchiveFormat::zip,
                                   {ArchiveMember::file("readme.txt", "x"), ArchiveMember::file(".hidden", "y"), filler,
                                    ArchiveMember::file("inner.zip", archiveBytes(ArchiveFormat::zip, bombApp(48ll << 20)))}));
    test::writeFile(dest() + QStringLiteral("/kept"), "there before");
    for (const char *name : {"flat.zip", "flat.tar.xz", "outer.zip"}) {
        SCOPED_TRACE(name);
        const auto r = unarchiver.unarchive(file(QString::fromLatin1(name)), dest(), {});
        ASSERT_FALSE(r) << r->toStdString();
        EXPECT_EQ(r.error().domain(), ZipUpdateUnarchiver::Domain);
        EXPECT_EQ(r.error().code(), 5) << r.error().message().toStdString();
        EXPECT_TRUE(r.error().message().startsWith(QStringLiteral("The archive unpacks to more than"))) << r.error().message().toStdString();
        // The exact list, hidden entries included, must hold after each archive. The folder is not
        // reset in between, so one leftover would fail the later rounds as well.
        EXPECT_EQ(QDir(dest()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("kept")});
    }
}

TEST_F(UnarchiveTest, DiskImageItemsAndFilters)
{
    const auto names = [&](const QStringList &items) {
        QStringList out;
        for (const QString &item : items)
            out << QFileInfo(item).fileName();
        return out;
    };
    // Creates every item as a folder, packages too, under a root named by a hash of the list. The
    // "arm" and "intel" rows list the same items and so share a root, which does no harm because
    // mkpath accepts folders that exist.
    const auto tree = [&](const QStringList &items) {
        const QString root = file(QStringLiteral("image-") + QString::number(qHash(items.join(QLatin1Char(',')))));
        for (const QString &item : items)
            QDir().mkpath(root + QLatin1Char('/') + item);
        return root;
    };
    struct Row
    {
        const char *label;
        QStringList items;
        bool appleSilicon;
        // Order counts, as whole lists are compared. Unlike the file type test, the extension
        // matches in upper case too. Hidden items are left out, and bundles are not searched for
        // inner applications.
        QStringList expected;
    } rows[] = {
        {"one app", {QStringLiteral("App.app")}, true, {QStringLiteral("App.app")}},
        {"upper case", {QStringLiteral("APP.APP")}, false, {QStringLiteral("APP.APP")}},
        {"arm", {QStringLiteral("App-arm64.app"), QStringLiteral("App-x86_64.app")}, true, {QStringLiteral("App-arm64.app")}},
        {"intel", {QStringLiteral("App-arm64.app"), QStringLiteral("App-x86_64.app")}, false, {QStringLiteral("App-x86_64.app")}},
        {"helper", {QStringLiteral("App.app"), QStringLiteral("Rudivavevor.app")}, true, {QStringLiteral("App.app")}},
        {"app and pkg", {QStringLiteral("App.app"), QStringLiteral("App.pkg")}, true, {QStringLiteral("App.app"), QStringLiteral("App.pkg")}},
        {"hidden and inside bundles", {QStringLiteral(".Hidden.app"), QStringLiteral("App.app/Contents/Inner.app")}, true, {QStringLiteral("App.app")}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(names(DMGUpdateUnarchiver::installableItems(tree(row.items), row.appleSilicon)), row.expected) << row.label;
}

TEST_F(UnarchiveTest, DiskImageCopiesTheApplicationAndDetaches)
{
    QList<ArchiveMember> members = test::appMembers("", "Demo", "com.example.demo", "2.0");
    // A link to the Applications folder, as disk images often carry. It must not be counted as a
    // second item to install.
    members << ArchiveMember::symlink("Applications", "/Applications");
    ASSERT_TRUE(test::writeArchive(file(QStringLiteral("Demo.dmg")), ArchiveFormat::iso9660, members));
    DMGUpdateUnarchiver unarchiver;
    QList<double> progress;
    const auto r = unarchiver.unarchive(file(QStringLiteral("Demo.dmg")), dest(), [&](double p) { progress << p; });
    ASSERT_TRUE(r) << r.error().message().toStdString();
    EXPECT_EQ(*r, dest() + QStringLiteral("/Demo.app"));
    EXPECT_TRUE(QFileInfo(*r + QStringLiteral("/Contents/Info.plist")).isFile());
    // The framework's link has to arrive as a link. A copy that followed it would leave a regular
    // file here.
    EXPECT_TRUE(QFileInfo(*r + QStringLiteral("/Contents/Frameworks/Kit.framework/Kit")).isSymLink());
    ASSERT_GE(progress.size(), 2);
    EXPECT_DOUBLE_EQ(progress.first(), 0.2);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    // Mounted images appear under this folder, so finding it empty is the proof that the image was
    // detached.
    const auto volumes = platform::DiskImage::volumesFolder();
    ASSERT_TRUE(volumes);
    EXPECT_TRUE(QDir(*volumes).isEmpty()) << "detached";

    // Filler followed by "koly", the signature of a disk image's trailer, with no valid trailer
    // after it. The failure is reported as code 4.
    test::writeFile(file(QStringLiteral("bad.dmg")), QByteArray(8192, 'u') + "koly");
    const auto bad = unarchiver.unarchive(file(QStringLiteral("bad.dmg")), dest(), {});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().domain(), DMGUpdateUnarchiver::Domain);
    EXPECT_EQ(bad.error().code(), 4);
    EXPECT_TRUE(bad.error().message().startsWith(QLatin1String("hdiutil failed with code ")));

    // An application and a package side by side are both installable, so there is no single item
    // to choose and the image is refused with code 6. The image must be detached on this path as
    // well.
    ASSERT_TRUE(test::writeArchive(file(QStringLiteral("two.dmg")), ArchiveFormat::iso9660,
                                   {ArchiveMember::folder("A.app/"), ArchiveMember::file("A.pkg", "x")}));
    const auto two = unarchiver.unarchive(file(QStringLiteral("two.dmg")), dest(), {});
    ASSERT_FALSE(two);
    EXPECT_EQ(two.error().code(), 6);
    EXPECT_EQ(two.error().message(), QStringLiteral("Failed to get .app from dmg"));
    EXPECT_TRUE(QDir(*volumes).isEmpty());
}

TEST_F(UnarchiveTest, RealDiskImagesGiveTheirApplicationOrPackageAndAnEncryptedOneSaysSo)
{
    PURGO_REQUIRE_SAMPLES();
    // These images need the external 7-Zip program, so without it the test is skipped, not failed.
    if (platform::DiskImage::sevenZipProgram().isEmpty())
        GTEST_SKIP() << "7-Zip (7zz, Debian's package 7zip) is not installed";
    const QString images = test::samplesDir() + QStringLiteral("/disk-images/");
    const auto volumes = platform::DiskImage::volumesFolder();
    ASSERT_TRUE(volumes);
    DMGUpdateUnarchiver unarchiver;
    struct Row
    {
        const char *image;
        const char *item; ///< what comes out; null: the error below
        // Read only when item is null, so rows that name an item leave it at 0.
        int code = 0;
    };
    const Row rows[] = {
        {"sparkle-SparkleTestCodeSignApp.dmg", "SparkleTestCodeSignApp.app"},
        {"sparkle-SparkleTestCodeSign_apfs_lzma_aux_files.dmg", "SparkleTestCodeSignApp.app"},
        {"homebrew-transmission-2.61.dmg", "Transmission.app"},
        {"sparkle-SparkleTestCodeSign_pkg.dmg", "SparkleTestCodeSignApp.pkg"},
        {"sparkle-SparkleTestCodeSignApp.enc.dmg", nullptr, DMGUpdateUnarchiver::EncryptedImage},
        // FAT partitions: no volume read here, in 7-Zip's own words.
        {"node-udif-compression-lzfse.dmg", nullptr, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.image);
        // Each image starts with an empty destination, which is what allows the exact listing
        // below to show that nothing but the item was copied.
        QDir(dest()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dest()));
        const auto r = unarchiver.unarchive(images + QLatin1String(row.image), dest(), {});
        // Stands before the branch so that it covers images that fail as well as those that
        // succeed.
        EXPECT_TRUE(QDir(*volumes).isEmpty()) << "detached";
        if (!row.item) {
            ASSERT_FALSE(r) << r->toStdString();
            EXPECT_EQ(r.error().domain(), DMGUpdateUnarchiver::Domain);
            EXPECT_EQ(r.error().code(), row.code) << r.error().message().toStdString();
            if (row.code == 4)
                EXPECT_TRUE(r.error().message().contains(QLatin1String("ERROR: node-udif-compression-lzfse.dmg"))) << r.error().message().toStdString();
            continue;
        }
        ASSERT_TRUE(r) << r.error().message().toStdString();
        EXPECT_EQ(*r, dest() + QLatin1Char('/') + QLatin1String(row.item));
        EXPECT_EQ(QDir(dest()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QLatin1String(row.item)});
    }
    // The encrypted image says so in the updates' own words, never as a damaged image.
    const auto encrypted = unarchiver.unarchive(images + QStringLiteral("sparkle-SparkleTestCodeSignApp.enc.dmg"), dest(), {});
    ASSERT_FALSE(encrypted);
    EXPECT_EQ(encrypted.error().message(), QStringLiteral("This disk image is encrypted."));
    // The unarchiver's error keeps the disk image layer's error beneath it, so a caller can still
    // reach the original code behind the friendlier text.
    ASSERT_TRUE(encrypted.error().underlying());
    EXPECT_EQ(encrypted.error().underlying()->code(), int(platform::DiskImage::Encrypted));

    // The copied application keeps its modes and the links inside its framework.
    const auto app = unarchiver.unarchive(images + QStringLiteral("sparkle-SparkleTestCodeSignApp.dmg"), dest(), {});
    ASSERT_TRUE(app);
    const QString framework = *app + QStringLiteral("/Contents/Frameworks/Sparkle.framework");
    // symLinkTarget returns an absolute path even for a relative link, hence the full path on the
    // right. It also shows that the link points into the copy and not back to the mounted image.
    EXPECT_EQ(QFileInfo(framework + QStringLiteral("/Versions/Current")).symLinkTarget(), framework + QStringLiteral("/Versions/A"));
    EXPECT_TRUE(QFileInfo(framework + QStringLiteral("/Sparkle")).isSymLink());
    EXPECT_TRUE(QFileInfo(*app + QStringLiteral("/Contents/MacOS/Sparkle Test App")).isExecutable());
    EXPECT_EQ(platform::Bundle::atPath(*app)->bundleIdentifier(), QStringLiteral("org.sparkle-project.SparkleTestApp"));
}

TEST_F(UnarchiveTest, PackagePassesThroughAndStopDropsAResult)
{
    PkgUpdateUnarchiver pkg;
    QList<double> progress;
    // A.pkg is never created. The package unarchiver hands back the path it was given, copies
    // nothing into the destination and reports progress once, as 1.0.
    const auto r = pkg.unarchive(file(QStringLiteral("A.pkg")), dest(), [&](double p) { progress << p; });
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, file(QStringLiteral("A.pkg")));
    EXPECT_EQ(progress, QList<double>{1.0});

    UpdateUnarchiverAsyncPerformer performer(UpdateFileType::package);
    int calls = 0;
    // Stopping comes before the work starts, so the result is already unwanted when it arrives.
    // The counter is read straight after the call, without running an event loop.
    performer.stop();
    performer.unarchive(file(QStringLiteral("A.pkg")), dest(), {}, [&](const auto &, const auto &) { ++calls; });
    EXPECT_EQ(calls, 0) << "a result after stop is dropped";
    EXPECT_FALSE(performer.isProcessing());

    UpdateUnarchiverAsyncPerformer failing(UpdateFileType::archive);
    failing.stop();
    std::optional<platform::Error> error;
    // Adds to the same counter, which is still 0 after the dropped result, so a count of 1 can
    // only come from this error.
    failing.unarchive(file(QStringLiteral("missing.zip")), dest(), {}, [&](const auto &, const auto &e) {
        ++calls;
        error = e;
    });
    EXPECT_EQ(calls, 1) << "an error is always reported";
    EXPECT_TRUE(error.has_value());
}

TEST_F(UnarchiveTest, UnzipperServesTheLocalisationSetUp)
{
    // A main bundle whose resources hold a zipped French translation of the table "Main".
    const QString root = QDir(m_dir.path()).canonicalPath();
    const QString home = root + QStringLiteral("/Users/ann");
    QDir().mkpath(home);
    platform::SystemRoot::set(root, home);
    const QString app = root + QStringLiteral("/Applications/Loc.app");
    const QString resources = app + QStringLiteral("/Contents/Resources");
    ASSERT_TRUE(platform::PropertyList::writeFile(app + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.loc")},
                                                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                                              {QStringLiteral("CFBundleVersion"), QStringLiteral("10")}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    ASSERT_TRUE(platform::PropertyList::writeFile(resources + QStringLiteral("/LocsTablesList.plist"),
                                                  QVariantList{QStringLiteral("Main")}, platform::PropertyList::Format::Xml)
                    .ok());
    test::writeFile(resources + QStringLiteral("/en.lproj/Main.strings"), "\"title\" = \"Uninstall\";");
    ASSERT_TRUE(test::writeArchive(resources + QStringLiteral("/fr.lproj.zip"), ArchiveFormat::zip,
                                   {ArchiveMember::file("fr.lproj/Main.strings", "\"title\" = \"D\xc3\xa9sinstaller\";\n")}));
    // The bundle and languages are process-wide and must be set before the setup call below. The
    // reset drops what the shared manager may hold from earlier tests. The language "fr-FR" has to
    // lead to the folder "fr.lproj", which exists only inside the ZIP.
    platform::Bundle::setMainBundlePath(app);
    TQLocalizationManager::shared().resetForTesting();
    TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("fr-FR")});

    UnzipperImpl unzipper;
    TQLocalizationManager::shared().setupLocalizationFrom(platform::Bundle::mainBundle(), unzipper, false);
    // The default passed here equals the English title, so the French word can come only from the
    // unzipped table.
    const QString title = TQLocalizationManager::shared().localizedInMainBundle(QStringLiteral("Main"), QStringLiteral("title"),
                                                                                QStringLiteral("Uninstall"));

    // The title has been read by now, so the shared state is put back before the expectations run
    // and later tests start from the defaults.
    TQLocalizationManager::setPreferredLanguages(std::nullopt);
    platform::Bundle::setMainBundlePath({});
    TQLocalizationManager::shared().resetForTesting();
    platform::SystemRoot::reset();
    EXPECT_EQ(title, QStringLiteral("D\u00e9sinstaller"));
    // An archive that does not exist gives false as the return value.
    EXPECT_FALSE(unzipper.unzipFileAtPath(file(QStringLiteral("missing.zip")), file(QStringLiteral("out"))));
}
