/*
 * Writes archives with the test writers, unpacks, lists or reads them through ArchiveExtractor,
 * and compares the result, the error code and what is left on disk. ExtractionFixture gives each
 * case a folder of its own in which a file that lands beside the destination is noticed, and
 * treeBelow shows what the destination holds. Options carry limits together with callbacks and
 * pointers to locals of the test, so those locals must live until the call returns. Several tests
 * change one Options object step by step, and the later calls then build on the earlier settings.
 */
#include "platform/ArchiveExtractor.h"

#include "tests/common/ArchiveWriter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <optional>
#include <random>

using namespace purgo;
using namespace purgo::platform;
using purgo::test::ArchiveFormat;
using purgo::test::ArchiveMember;

namespace {

/// A root with the destination "dest", its sibling "dest-other" and nothing else.
class ExtractionFixture
{
public:
    // "dest-other" begins with the same letters as "dest". A containment check that compares path
    // prefixes without the separator would take "../dest-other/x" for a path inside the
    // destination.
    ExtractionFixture()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("r/dest"));
        QDir(m_dir.path()).mkpath(QStringLiteral("r/dest-other"));
    }
    /// The folder of "dest"; one level above it is ours too, for "../../x".
    [[nodiscard]] QString root() const { return m_dir.path() + QStringLiteral("/r"); }
    [[nodiscard]] QString dest() const { return root() + QStringLiteral("/dest"); }
    // The name starts with "in.", which outside() relies on to leave the archive out: suffix
    // ".zip" gives "r/in.zip".
    [[nodiscard]] QString archive(const char *suffix) const { return root() + QStringLiteral("/in") + QLatin1String(suffix); }

    /// Everything that exists outside the destination, apart from the archive itself.
    [[nodiscard]] QStringList outside() const
    {
        QStringList found;
        // Hidden and System entries are asked for as well, because a dot file, a dangling link or
        // a fifo would otherwise escape the search.
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Only the folder "dest-other" itself is passed over; a file inside it is still
            // reported. The separator after dest() keeps that sibling from counting as part of the
            // destination.
            if (path == root() || path == dest() || path.startsWith(dest() + QLatin1Char('/'))
                || path.endsWith(QLatin1String("/dest-other")) || QFileInfo(path).fileName().startsWith(QLatin1String("in.")))
                continue;
            found << path;
        }
        return found;
    }

private:
    // Removes the whole tree, archive included, when the fixture goes out of scope.
    QTemporaryDir m_dir;
};

// One archive that must be refused. The members are written in list order, which matters where a
// link has to exist before a later member goes through it.
struct HostileRow
{
    const char *label;
    QList<ArchiveMember> members;
};

// `root` goes into the rows that need an absolute path. Callers build the rows with one fixture's
// root and then replace it with that of the fixture they unpack into.
QList<HostileRow> hostileRows(const QByteArray &root)
{
    using M = ArchiveMember;
    // In "link to a link out" each step looks harmless as text: "sub/up/.." shortens to "sub".
    // Followed on disk, "sub/up" leads to the destination and ".." from there leaves it. "file
    // through an inside link" stays within the destination and is refused all the same, as is a
    // file name that comes twice.
    return {
        {"parent name", {M::file("../x", "evil")}},
        {"sibling by name", {M::file("../dest-other/x", "evil")}},
        {"two levels up", {M::file("../../x", "evil")}},
        {"up inside the name", {M::folder("a/"), M::file("a/../../x", "evil")}},
        {"absolute name", {M::file(root + "/abs", "evil")}},
        {"link out then a file through it", {M::symlink("l", "../dest-other"), M::file("l/x", "evil")}},
        {"absolute link", {M::symlink("l", root + "/dest-other")}},
        {"link to a link out", {M::folder("sub/"), M::symlink("sub/up", ".."), M::symlink("esc", "sub/up/..")}},
        {"file through an inside link", {M::folder("d/"), M::symlink("l", "d"), M::file("l/x", "through")}},
        {"hard link out", {M::hardlink("h", "../x")}},
        {"hard link to a system file", {M::hardlink("h", "/etc/passwd")}},
        {"hard link to nothing made", {M::hardlink("h", "never-made")}},
        {"device", {M{"dev", M::Kind::device, {}, {}, 0, 0644}}},
        {"fifo", {M{"fifo", M::Kind::fifo, {}, {}, 0, 0644}}},
        {"same file twice", {M::file("twice", "one"), M::file("twice", "two")}},
    };
}

/// Names below `folder`, relative, sorted.
QStringList treeBelow(const QString &folder)
{
    QStringList names;
    // Links are listed but not followed, so a link to a folder adds one name and not the contents
    // of its target.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorting lets callers compare with a fixed list.
    names.sort();
    return names;
}

} // namespace

TEST(ArchiveExtractorTest, SafeMemberNames)
{
    struct Row
    {
        // A byte array and not a C string, because one of the names contains a zero byte.
        QByteArray name;
        // A single trailing slash, as folders carry it, is fine. Refused are "." and ".."
        // components, empty components, a leading slash, backslashes, control characters, bytes
        // that are not UTF-8 and the empty name.
        bool safe;
    } rows[] = {
        {"a/b/c", true}, {"folder/", true}, {"../x", false}, {"/abs", false}, {"a/../b", false}, {"a//b", false},
        {"./a", false}, {"a\\b", false}, {QByteArray("a\0b", 3), false}, {"a\nb", false}, {"\xff", false}, {"", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(isSafeArchiveMemberName(row.name, 256), row.safe) << row.name.toStdString();
    // The name that passed with a bound of 256 fails with 2, so the second argument really limits
    // it.
    EXPECT_FALSE(isSafeArchiveMemberName("a/b/c", 2));
    // The backslash is doubled so that the result stays unambiguous: a name that really contains
    // the four characters \x0a does not look like one with a newline.
    EXPECT_EQ(ArchiveExtractor::escapedName("a\nb\\c"), QStringLiteral("a\\x0ab\\\\c"));
}

TEST(ArchiveExtractorTest, UnpacksAnApplicationTreeFromEachFormat)
{
    for (const auto &[format, suffix] : {std::pair{ArchiveFormat::zip, ".zip"}, std::pair{ArchiveFormat::tarGz, ".tar.gz"},
                                         std::pair{ArchiveFormat::tarXz, ".tar.xz"}, std::pair{ArchiveFormat::tar, ".tar"}}) {
        SCOPED_TRACE(suffix);
        ExtractionFixture fx;
        QList<ArchiveMember> members = test::appMembers("./", "Demo", "com.example.demo", "2.0");
        // The mode asks for set-user-ID, set-group-ID and write access for everybody. Taking away
        // 06000 and 022 from 06777 leaves the 0755 expected below.
        members << ArchiveMember::file("Demo.app/Contents/Resources/setuid", "x", 06777);
        members << ArchiveMember::hardlink("Demo.app/Contents/Resources/again", "Demo.app/Contents/MacOS/Demo");
        // This resource-fork copy must not appear in the destination, although the archive holds
        // it.
        members << ArchiveMember::file("__MACOSX/Demo.app/._Info.plist", "fork");
        ASSERT_TRUE(test::writeArchive(fx.archive(suffix), format, members));
        QList<double> progress;
        ArchiveExtractor::Options options;
        // Collects every reported value, so that the end can be checked: the last one must be 1.0,
        // not merely close to the end.
        options.progress = [&](double part) { progress << part; };
        const Result<void> r = ArchiveExtractor::extract(fx.archive(suffix), fx.dest(), options);
        ASSERT_TRUE(r) << r.error().message().toStdString();
        const QString app = fx.dest() + QStringLiteral("/Demo.app");
        EXPECT_EQ(test::readFile(app + QStringLiteral("/Contents/MacOS/Demo")), QByteArray("#!/bin/sh\necho 2.0\n"));
        EXPECT_TRUE(QFileInfo(app + QStringLiteral("/Contents/Frameworks/Kit.framework/Kit")).isSymLink());
        // Comparing canonical paths checks where the link finally leads, whatever links lie in
        // between.
        EXPECT_EQ(QFileInfo(app + QStringLiteral("/Contents/Frameworks/Kit.framework/Kit")).canonicalFilePath(),
                  QFileInfo(app + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/A/Kit")).canonicalFilePath());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(app + QStringLiteral("/Contents/Resources/setuid")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u) << "no set-id bits, no group or other write";
        ASSERT_EQ(::stat(QFile::encodeName(app + QStringLiteral("/Contents/MacOS/Demo")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        // `st` still describes Contents/MacOS/Demo from the call above. Its two names are that one
        // and Contents/Resources/again.
        if (format != ArchiveFormat::zip) // a ZIP stores no hard links
            EXPECT_EQ(st.st_nlink, 2u) << "the hard link inside was made";
        EXPECT_FALSE(QFileInfo::exists(fx.dest() + QStringLiteral("/__MACOSX")));
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_DOUBLE_EQ(progress.last(), 1.0);
        EXPECT_TRUE(fx.outside().isEmpty()) << fx.outside().join(QLatin1Char(' ')).toStdString();
    }
}

TEST(ArchiveExtractorTest, RefusesHostileArchivesWithNothingOutside)
{
    for (const auto &[format, suffix] : {std::pair{ArchiveFormat::zip, ".zip"}, std::pair{ArchiveFormat::tarGz, ".tar.gz"}}) {
        // Lends only its root path to the rows; nothing is unpacked into it.
        ExtractionFixture probe;
        for (const HostileRow &row : hostileRows(QFile::encodeName(probe.root()))) {
            // The first member is enough to decide, since each row with a device, a fifo or a hard
            // link has just that one member.
            const ArchiveMember::Kind kind = row.members.first().kind;
            if (format == ArchiveFormat::zip
                && (kind == ArchiveMember::Kind::device || kind == ArchiveMember::Kind::fifo || kind == ArchiveMember::Kind::hardlink))
                continue; // a ZIP cannot hold them
            SCOPED_TRACE(std::string(row.label) + " " + suffix);
            ExtractionFixture fx;
            QList<ArchiveMember> members = row.members;
            for (ArchiveMember &m : members) {
                // Moves absolute names and targets from the probe's root to this fixture's.
                // Otherwise an escape would land in the probe's folder, where fx.outside() does
                // not look.
                m.name.replace(QFile::encodeName(probe.root()), QFile::encodeName(fx.root()));
                m.target.replace(QFile::encodeName(probe.root()), QFile::encodeName(fx.root()));
            }
            ASSERT_TRUE(test::writeArchive(fx.archive(suffix), format, members));
            const Result<void> r = ArchiveExtractor::extract(fx.archive(suffix), fx.dest());
            ASSERT_FALSE(r);
            // A code has a meaning only within its domain, so both are compared.
            EXPECT_EQ(r.error().domain(), ArchiveExtractor::Domain);
            EXPECT_EQ(r.error().code(), int(ArchiveExtractor::UnsafeEntry)) << r.error().message().toStdString();
            EXPECT_TRUE(r.error().message().startsWith(QLatin1String("Unsafe archive entry: ")));
            EXPECT_TRUE(fx.outside().isEmpty()) << fx.outside().join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(QDir(fx.root() + QStringLiteral("/dest-other")).isEmpty());
        }
    }
}

TEST(ArchiveExtractorTest, NamesAreReadAsUtf8InAnyLocale)
{
    // ZIP flags its names as UTF-8; pax keeps them in UTF-8 attributes. In the C locale libarchive
    // gives no name for a flagged ZIP name it cannot turn into ASCII.
    using M = ArchiveMember;
    const QByteArray app = "Caf\xc3\xa9.app/Contents/";
    // The literals are split after a hex escape because the escape takes in every hex digit that
    // follows: without the split, "\x89" and the "d" of "diteur" would be read as one number.
    QList<ArchiveMember> members = {
        M::folder("Caf\xc3\xa9.app/"),
        M::file(app + "MacOS/\xc3\x89" "diteur", "#!/bin/sh\n", 0755),
        M::file(app + "Resources/\xc3\x9c" "berblick.png", "png"),
        M::symlink(app + "Resources/Vorschau.png", "\xc3\x9c" "berblick.png"),
    };
    // "Contents", "MacOS" and "Resources" have no members of their own, so they are here as
    // parents made on the way. The order is that of the code points, which puts "Ü" after "V".
    const QStringList expected = {
        QStringLiteral("Café.app"), QStringLiteral("Café.app/Contents"), QStringLiteral("Café.app/Contents/MacOS"),
        QStringLiteral("Café.app/Contents/MacOS/Éditeur"), QStringLiteral("Café.app/Contents/Resources"),
        QStringLiteral("Café.app/Contents/Resources/Vorschau.png"), QStringLiteral("Café.app/Contents/Resources/Überblick.png"),
    };
    for (const bool cLocale : {true, false}) {
        for (const auto &[format, suffix] : {std::pair{ArchiveFormat::zip, ".zip"}, std::pair{ArchiveFormat::tar, ".tar"},
                                             std::pair{ArchiveFormat::tarGz, ".tar.gz"}}) {
            SCOPED_TRACE(std::string(suffix) + (cLocale ? " in the C locale" : " in the test's locale"));
            ExtractionFixture fx;
            ASSERT_TRUE(test::writeArchive(fx.archive(suffix), format, members));
            // An optional, so that the scope can begin on a condition and end before the block
            // does.
            std::optional<test::CLocaleScope> locale;
            if (cLocale)
                locale.emplace();
            const Result<void> r = ArchiveExtractor::extract(fx.archive(suffix), fx.dest());
            const auto member = ArchiveExtractor::readMember(fx.archive(suffix), app + "Resources/\xc3\x9c" "berblick.png", 1024);
            // Ends the C locale before anything is checked, so that only the two calls under test
            // run in it.
            locale.reset();
            ASSERT_TRUE(r) << r.error().message().toStdString();
            EXPECT_EQ(treeBelow(fx.dest()), expected);
            const QString resources = fx.dest() + QStringLiteral("/Café.app/Contents/Resources/");
            EXPECT_EQ(test::readFile(resources + QStringLiteral("Überblick.png")), QByteArray("png"));
            // The link stores the bare name; symLinkTarget makes it absolute, hence the folder in
            // front.
            EXPECT_EQ(QFileInfo(resources + QStringLiteral("Vorschau.png")).symLinkTarget(), resources + QStringLiteral("Überblick.png"));
            ASSERT_TRUE(member) << member.error().message().toStdString();
            EXPECT_EQ(*member, QByteArray("png"));
        }
    }

    // A name that is no UTF-8, or no name, refuses the archive instead of being passed over.
    struct Row
    {
        // A row with an empty `broken` uses the archive as written; the others have bytes
        // exchanged after writing.
        const char *label;
        ArchiveFormat format;
        const char *suffix;
        QList<ArchiveMember> members;
        QByteArray broken; ///< bytes of the written archive replaced by `with`, same length
        QByteArray with;
    };
    // The byte c3 opens a two-byte sequence and needs a continuation byte in the range 80 to bf.
    // "(" is 28, so the name stops being UTF-8. In every row the good member "ok" comes first, so
    // that an extractor which undoes nothing would leave it behind.
    const Row rows[] = {
        {"a flagged ZIP name that is no UTF-8", ArchiveFormat::zip, ".zip", {M::file("ok", "x"), M::file("Caf\xc3\xa9/x", "y")}, "\xc3\xa9", "\xc3("},
        {"a file named \"./\"", ArchiveFormat::tar, ".tar", {M::file("ok", "x"), M::file("./", "y")}, {}, {}},
        {"a file named \".\"", ArchiveFormat::zip, ".zip", {M::file("ok", "x"), M::file(".", "y")}, {}, {}},
        {"a link named \".\"", ArchiveFormat::tar, ".tar", {M::file("ok", "x"), M::symlink(".", "ok")}, {}, {}},
    };
    for (const bool cLocale : {true, false}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.label) + (cLocale ? " in the C locale" : " in the test's locale"));
            ExtractionFixture fx;
            ASSERT_TRUE(test::writeArchive(fx.archive(row.suffix), row.format, row.members));
            if (!row.broken.isEmpty()) {
                QByteArray bytes = test::readFile(fx.archive(row.suffix));
                // Makes sure that the replacement finds something; otherwise the row would test an
                // intact archive.
                ASSERT_TRUE(bytes.contains(row.broken));
                // Replaces each occurrence, so the local header and the central directory still
                // agree on the name. Equal length keeps the offsets in the ZIP right.
                test::writeFile(fx.archive(row.suffix), bytes.replace(row.broken, row.with));
            }
            std::optional<test::CLocaleScope> locale;
            if (cLocale)
                locale.emplace();
            const Result<void> r = ArchiveExtractor::extract(fx.archive(row.suffix), fx.dest());
            // The member asked for does not exist, yet the answer must be UnsafeEntry and not
            // MemberMissing: a name that cannot be read spoils the archive for a single read too.
            const auto member = ArchiveExtractor::readMember(fx.archive(row.suffix), "missing", 1024);
            locale.reset();
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().code(), int(ArchiveExtractor::UnsafeEntry)) << r.error().message().toStdString();
            EXPECT_TRUE(r.error().message().startsWith(QLatin1String("Unsafe archive entry: "))) << r.error().message().toStdString();
            EXPECT_TRUE(treeBelow(fx.dest()).isEmpty()) << treeBelow(fx.dest()).join(QLatin1Char(' ')).toStdString();
            ASSERT_FALSE(member);
            EXPECT_EQ(member.error().code(), int(ArchiveExtractor::UnsafeEntry)) << member.error().message().toStdString();
        }
    }
}

TEST(ArchiveExtractorTest, RefusesTooManyEntries)
{
    ExtractionFixture fx;
    // One folder repeated 300,000 times makes a single folder on disk. The bound therefore has to
    // count the entries read and not the things made.
    QList<ArchiveMember> members;
    members.reserve(300000);
    for (int i = 0; i < 300000; ++i)
        members << ArchiveMember::folder("d/");
    ASSERT_TRUE(test::writeArchive(fx.archive(".tar.gz"), ArchiveFormat::tarGz, members));
    const Result<void> r = ArchiveExtractor::extract(fx.archive(".tar.gz"), fx.dest());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code(), int(ArchiveExtractor::UnsafeEntry));
}

TEST(ArchiveExtractorTest, AZipListingMoreEntriesThanTheBoundIsRefusedBeforeAnythingIsWritten)
{
    ExtractionFixture fx;
    ASSERT_TRUE(test::writeZipOfEmptyMembers(fx.archive(".zip"), 1000000));
    // Counts how often the extractor offers a member to the filter. The filter accepts everything,
    // so a count of zero means that the refusal came before any member was considered.
    int looked = 0;
    ArchiveExtractor::Options options;
    options.memberFilter = [&looked](const QByteArray &) {
        ++looked;
        return true;
    };
    const Result<void> r = ArchiveExtractor::extract(fx.archive(".zip"), fx.dest(), options);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code(), int(ArchiveExtractor::UnsafeEntry));
    // The message names member 200000 of a million, so the refusal points at the default bound and
    // not at the end of the archive.
    EXPECT_EQ(r.error().message(), QStringLiteral("Unsafe archive entry: ") + QString::fromLatin1(test::emptyMemberName(200000)));
    EXPECT_EQ(looked, 0) << "no member was taken before the refusal";
    EXPECT_TRUE(treeBelow(fx.dest()).isEmpty());
}

TEST(ArchiveExtractorTest, ZipsAroundTheEntryBoundWhateverTheirEndRecordDeclares)
{
    // Generated ZIPs of empty members on both sides of the bound; the end record declares the
    // true count, none, a part of it, or the count a 16-bit field keeps. Within the bound every
    // member comes out; beyond it nothing is taken.
    constexpr qint64 bound = 64;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // The standard fixes the output of mt19937 for a given seed, so a failing seed from the
        // trace gives the same archive again.
        std::mt19937 random(seed);
        // Between 56 and 72 members, so both sides of the bound of 64 occur, and the bound itself
        // can.
        const qint64 members = bound - 8 + qint64(random() % 17);
        // For 70 members the candidates are 70, 0, 35, 70 and 65606; the last leaves 70 when cut
        // to 16 bits.
        const qint64 declaredRows[] = {members, 0, members / 2, (members + 0x10000) & 0xffff, 0x10000 + members};
        const qint64 declared = declaredRows[random() % 5];
        SCOPED_TRACE(testing::Message() << "seed " << seed << ": " << members << " members, " << declared << " declared");
        ExtractionFixture fx;
        ASSERT_TRUE(test::writeZipOfEmptyMembers(fx.archive(".zip"), members, declared));
        int looked = 0;
        ArchiveExtractor::Options options;
        options.limits.maxEntries = bound;
        options.memberFilter = [&looked](const QByteArray &) {
            ++looked;
            return true;
        };
        const Result<void> r = ArchiveExtractor::extract(fx.archive(".zip"), fx.dest(), options);
        // The real number of members decides, whatever was declared. A declared 0 must not hide a
        // surplus, and a declared 65606 must not refuse an archive that fits.
        if (members <= bound) {
            ASSERT_TRUE(r) << r.error().message().toStdString();
            EXPECT_EQ(treeBelow(fx.dest()).size(), members);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().code(), int(ArchiveExtractor::UnsafeEntry));
            EXPECT_EQ(looked, 0);
            EXPECT_TRUE(treeBelow(fx.dest()).isEmpty());
        }
    }
}

TEST(ArchiveExtractorTest, StopsABombAtTheLimitAsActuallyRead)
{
    ExtractionFixture fx;
    ArchiveMember bomb = ArchiveMember::file("zeros", {});
    // The writer produces 1 GiB of zeros, which must come out below 4 MiB when compressed. Only
    // the unpacked bytes can show that the member is too large.
    bomb.zeroBytes = 1024ll * 1024 * 1024;
    ASSERT_TRUE(test::writeArchive(fx.archive(".tar.gz"), ArchiveFormat::tarGz, {bomb}));
    EXPECT_LT(QFileInfo(fx.archive(".tar.gz")).size(), 4 * 1024 * 1024);
    ArchiveExtractor::Options options;
    options.limits.maxEntryBytes = 64ll * 1024 * 1024;
    const Result<void> r = ArchiveExtractor::extract(fx.archive(".tar.gz"), fx.dest(), options);
    ASSERT_FALSE(r);
    // The bounds on one entry and on the total answer with UnsafeEntry, the expansion and
    // free-space bounds with TooLarge. The code thus tells which kind of bound stopped the
    // archive.
    EXPECT_EQ(r.error().code(), int(ArchiveExtractor::UnsafeEntry));
    // Holds whether the partial file was removed, since a missing file has size 0, or was left cut
    // off at the bound.
    EXPECT_LE(QFileInfo(fx.dest() + QStringLiteral("/zeros")).size(), options.limits.maxEntryBytes);

    // The same total limit holds over many small members.
    ExtractionFixture many;
    QList<ArchiveMember> members;
    // Eight members of 1 MiB each stay far below the 64 MiB still set for one entry, but together
    // they pass the total of 4 MiB set below.
    for (int i = 0; i < 8; ++i) {
        ArchiveMember m = ArchiveMember::file("z" + QByteArray::number(i), {});
        m.zeroBytes = 1024 * 1024;
        members << m;
    }
    ASSERT_TRUE(test::writeArchive(many.archive(".zip"), ArchiveFormat::zip, members));
    options.limits.maxTotalBytes = 4 * 1024 * 1024;
    const Result<void> total = ArchiveExtractor::extract(many.archive(".zip"), many.dest(), options);
    ASSERT_FALSE(total);
    EXPECT_EQ(total.error().code(), int(ArchiveExtractor::UnsafeEntry));
}

TEST(ArchiveExtractorTest, BoundsWhatAnArchiveUnpacksToByItsOwnSize)
{
    // With the default limits a small archive of zeros is refused at its expansion bound, and
    // what it made goes again; what the destination held before stays.
    struct Row
    {
        const char *suffix;
        ArchiveFormat format;
    } rows[] = {{".zip", ArchiveFormat::zip}, {".tar.xz", ArchiveFormat::tarXz}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.suffix);
        ExtractionFixture fx;
        // This file and the empty folder "Shared" exist before the unpacking. The clean-up after a
        // refusal has to tell them from what the archive brought.
        test::writeFile(fx.dest() + QStringLiteral("/kept"), "there before");
        QDir(fx.dest()).mkpath(QStringLiteral("Shared"));
        // The folders "Contents" and "Resources" have no members of their own, so the clean-up
        // must also find parents that were made on the way.
        ArchiveMember zeros = ArchiveMember::file("Shared/App.app/Contents/Resources/zeros", {});
        zeros.zeroBytes = 160ll * 1024 * 1024;
        ASSERT_TRUE(test::writeArchive(fx.archive(row.suffix), row.format,
                                       {ArchiveMember::file("Shared/readme", "text"), ArchiveMember::folder("Shared/App.app/"), zeros}));
        const qint64 archiveBytes = QFileInfo(fx.archive(row.suffix)).size();
        // Keeps the case meaningful: 160 MiB must be far more than an archive of this size may
        // expand to by default.
        ASSERT_LT(archiveBytes, 2 * 1024 * 1024);
        // Starts at -1, so that the 0 expected after the refusal proves that the extractor set it.
        qint64 written = -1;
        ArchiveExtractor::Options options;
        options.written = &written;
        const Result<void> r = ArchiveExtractor::extract(fx.archive(row.suffix), fx.dest(), options);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), int(ArchiveExtractor::TooLarge)) << r.error().message().toStdString();
        EXPECT_TRUE(r.error().message().contains(QStringLiteral("more than"))) << r.error().message().toStdString();
        // "Shared" stays because it was there before, while "readme" and "App.app" inside it are
        // gone again.
        EXPECT_EQ(treeBelow(fx.dest()), (QStringList{QStringLiteral("Shared"), QStringLiteral("kept")}));
        EXPECT_EQ(written, 0);
        std::printf("%s of %lld bytes holding 160 MiB: refused after at most %lld bytes\n", row.suffix, archiveBytes,
                    qMax(options.limits.minExpansionBytes, qint64(options.limits.maxExpansion * double(archiveBytes))));

        // Taken against a larger source (the archive it came out of), the same archive fits.
        options.sourceBytes = 8ll * 1024 * 1024;
        // The bound is 100 times the source's size, so 8 MiB allow 800 MiB and the 160 MiB fit.
        const Result<void> fits = ArchiveExtractor::extract(fx.archive(row.suffix), fx.dest(), options);
        ASSERT_TRUE(fits) << fits.error().message().toStdString();
        // The 4 bytes beyond the zeros are the word "text" in Shared/readme.
        EXPECT_EQ(written, 160ll * 1024 * 1024 + 4);
        // What an earlier unpacking of that source wrote counts too.
        QDir(fx.dest() + QStringLiteral("/Shared")).removeRecursively();
        // 700 MiB from before and 160 MiB now make 860 MiB, more than the 800 MiB that the source
        // allows. Either amount alone would fit.
        options.alreadyWritten = 700ll * 1024 * 1024;
        const Result<void> together = ArchiveExtractor::extract(fx.archive(row.suffix), fx.dest(), options);
        ASSERT_FALSE(together);
        EXPECT_EQ(together.error().code(), int(ArchiveExtractor::TooLarge));
        // This time "Shared" was deleted beforehand, so the archive made it and it has to go as
        // well.
        EXPECT_EQ(treeBelow(fx.dest()), (QStringList{QStringLiteral("kept")}));
    }
}

namespace {

/// The bytes a sparse member stands for: zeros with its pieces in place.
QByteArray wholeSparseFile(const test::SparseMember &member)
{
    QByteArray bytes(qsizetype(member.realSize), '\0');
    // Each piece replaces as many zeros as it has bytes, so the array keeps its length of
    // realSize.
    for (const auto &[offset, data] : member.pieces)
        bytes.replace(qsizetype(offset), data.size(), data);
    return bytes;
}

// The same member can be stored in three ways; the tests that use this table expect the same
// result from each.
const std::pair<const char *, test::SparseFormat> SparseFormats[] = {
    {"GNU", test::SparseFormat::gnu}, {"pax 0.1", test::SparseFormat::pax01}, {"pax 1.0", test::SparseFormat::pax10}};

} // namespace

TEST(ArchiveExtractorTest, SparseMembersGetTheirWholeLength)
{
    // Holes after the last piece, and members that are holes alone, are part of the file.
    const QList<test::SparseMember> members = {
        {"holes", 1 << 20, {}},
        {"tail", 1 << 20, {{0, "head"}}},
        {"middle", 1 << 20, {{4096, "middle"}, {65536, "more"}}},
    };
    for (const auto &[label, format] : SparseFormats) {
        SCOPED_TRACE(label);
        ExtractionFixture fx;
        test::writeFile(fx.archive(".tar"), test::sparseTar(format, members));
        qint64 written = -1;
        ArchiveExtractor::Options options;
        options.written = &written;
        const Result<void> r = ArchiveExtractor::extract(fx.archive(".tar"), fx.dest(), options);
        ASSERT_TRUE(r) << r.error().message().toStdString();
        for (const test::SparseMember &member : members) {
            SCOPED_TRACE(member.name.constData());
            // Compared inside EXPECT_TRUE, so a mismatch does not print a megabyte of zeros.
            EXPECT_TRUE(test::readFile(fx.dest() + QLatin1Char('/') + QString::fromLatin1(member.name)) == wholeSparseFile(member));
            EXPECT_EQ(QFileInfo(fx.dest() + QLatin1Char('/') + QString::fromLatin1(member.name)).size(), member.realSize);
        }
        // Three members of 1 MiB each count in full, although their pieces hold only 14 bytes:
        // "head", "middle" and "more".
        EXPECT_EQ(written, 3 << 20) << "holes count as the file's length";
    }
}

TEST(ArchiveExtractorTest, ASparseLengthBeyondTheBoundsRefusesTheArchive)
{
    struct Row
    {
        const char *label;
        QList<test::SparseMember> members;
        ArchiveLimits limits;
        ArchiveExtractor::Code code;
    };
    ArchiveLimits smallEntries;
    // Half the length of the 1 MiB members below. The stored data is a few bytes at most, so only
    // the declared length can break this bound.
    smallEntries.maxEntryBytes = 512 * 1024;
    ArchiveLimits smallTotal;
    // 1.5 MiB: the first member of 1 MiB fits, and the second would bring the total to 2 MiB.
    smallTotal.maxTotalBytes = 3 * 512 * 1024;
    const Row rows[] = {
        {"holes alone beyond the entry bound", {{"holes", 1 << 20, {}}}, smallEntries, ArchiveExtractor::UnsafeEntry},
        {"holes after data beyond the entry bound", {{"tail", 1 << 20, {{0, "head"}}}}, smallEntries, ArchiveExtractor::UnsafeEntry},
        {"holes beyond the total bound", {{"one", 1 << 20, {}}, {"two", 1 << 20, {}}}, smallTotal, ArchiveExtractor::UnsafeEntry},
        // 100 times a small archive's size, at least 64 MiB.
        {"holes beyond the expansion bound", {{"holes", 200ll << 20, {}}}, ArchiveLimits{}, ArchiveExtractor::TooLarge},
    };
    for (const auto &[label, format] : SparseFormats) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(label) + ": " + row.label);
            ExtractionFixture fx;
            test::writeFile(fx.archive(".tar"), test::sparseTar(format, row.members));
            ArchiveExtractor::Options options;
            options.limits = row.limits;
            const Result<void> r = ArchiveExtractor::extract(fx.archive(".tar"), fx.dest(), options);
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().code(), int(row.code)) << r.error().message().toStdString();
            // In the row with two members the first was within the bounds, but it must not stay
            // either.
            EXPECT_TRUE(treeBelow(fx.dest()).isEmpty()) << treeBelow(fx.dest()).join(QLatin1Char(' ')).toStdString();
        }
        // Taken against a larger source, the same holes fit and are counted.
        ExtractionFixture fx;
        // 200 MiB of holes are refused against the tiny archive in the table above. With a source
        // of 8 MiB the bound rises to 800 MiB and they fit.
        test::writeFile(fx.archive(".tar"), test::sparseTar(format, {{"holes", 200ll << 20, {}}}));
        qint64 written = -1;
        ArchiveExtractor::Options options;
        options.sourceBytes = 8ll << 20;
        options.written = &written;
        const Result<void> fits = ArchiveExtractor::extract(fx.archive(".tar"), fx.dest(), options);
        ASSERT_TRUE(fits) << fits.error().message().toStdString();
        EXPECT_EQ(QFileInfo(fx.dest() + QStringLiteral("/holes")).size(), 200ll << 20);
        EXPECT_EQ(written, 200ll << 20);
    }
}

TEST(ArchiveExtractorTest, EverySparseMemberIsWholeOrRefused)
{
    // Generated members around the entry bound: within it a member unpacks to exactly the
    // bytes it stands for, beyond it the archive is refused and leaves nothing.
    constexpr qint64 bound = 32 * 1024;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        const auto [label, format] = SparseFormats[random() % 3];
        // The length lies between 0 and 65536, so about half of the members are larger than the
        // bound of 32768.
        test::SparseMember member{"f", qint64(random() % (2 * bound + 1)), {}};
        qint64 at = 0;
        // Adds up to two pieces in ascending order without overlap. With a length of 100, an
        // offset of 40 and a piece of 10 bytes, the next piece starts at 50 or later. Stopping
        // once `at` reaches the length also avoids a remainder by zero below, and leaves a member
        // of length 0 without pieces.
        for (unsigned pieces = random() % 3; pieces > 0 && at < member.realSize; --pieces) {
            const qint64 offset = at + qint64(random() % quint64(member.realSize - at));
            // At least 1 byte, at most 3000, and never beyond the end of the member.
            const qint64 length = 1 + qint64(random() % quint64(qMin<qint64>(member.realSize - offset, 3000)));
            member.pieces.append({offset, QByteArray(qsizetype(length), char('a' + random() % 26))});
            at = offset + length;
        }
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << label << ", " << member.realSize << " bytes, "
                                        << member.pieces.size() << " pieces");
        ExtractionFixture fx;
        test::writeFile(fx.archive(".tar"), test::sparseTar(format, {member}));
        qint64 written = -1;
        ArchiveExtractor::Options options;
        options.limits.maxEntryBytes = bound;
        options.written = &written;
        const Result<void> r = ArchiveExtractor::extract(fx.archive(".tar"), fx.dest(), options);
        if (member.realSize <= bound) {
            ASSERT_TRUE(r) << r.error().message().toStdString();
            EXPECT_TRUE(test::readFile(fx.dest() + QStringLiteral("/f")) == wholeSparseFile(member));
            // The count must be the full length, holes included, even where no piece was stored.
            EXPECT_EQ(written, member.realSize);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().code(), int(ArchiveExtractor::UnsafeEntry));
            EXPECT_TRUE(treeBelow(fx.dest()).isEmpty());
        }
    }
}

TEST(ArchiveExtractorTest, StopsBeforeTheFreeSpaceReserve)
{
    ExtractionFixture fx;
    ArchiveMember zeros = ArchiveMember::file("zeros", {});
    zeros.zeroBytes = 256ll * 1024 * 1024;
    ASSERT_TRUE(test::writeArchive(fx.archive(".tar.gz"), ArchiveFormat::tarGz, {ArchiveMember::file("small", "x"), zeros}));
    ArchiveExtractor::Options options;
    // Takes the expansion bound out of play. 256 MiB from a small archive would break it as well,
    // with the same error code, and the free-space check would not be what is tested.
    options.limits.maxExpansion = 0;
    // A file system with 64 MiB to spare above the reserve, less what the destination holds: other
    // tests that write and free space beside this one cannot move the figure.
    const QString dest = fx.dest();
    // The extractor asks this function instead of the file system. `options` is captured by
    // reference, so the reserve is read at the time of the call and the object must outlive it.
    options.freeBytes = [dest, &options](int) {
        qint64 used = 0;
        // Adds up what has been unpacked so far, so the reported space shrinks as the extractor
        // writes. After 64 MiB exactly the reserve is left, well before the 256 MiB are done.
        for (QDirIterator it(dest, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
            it.next();
            used += it.fileInfo().size();
        }
        return options.limits.freeSpaceReserve + 64ll * 1024 * 1024 - used;
    };
    const Result<void> r = ArchiveExtractor::extract(fx.archive(".tar.gz"), fx.dest(), options);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code(), int(ArchiveExtractor::TooLarge));
    // The expansion bound also gives TooLarge but speaks of "more than"; the word "free" tells the
    // two apart.
    EXPECT_TRUE(r.error().message().contains(QStringLiteral("free"))) << r.error().message().toStdString();
    // The member "small" was complete before the space ran short and is removed all the same.
    EXPECT_TRUE(treeBelow(fx.dest()).isEmpty()) << treeBelow(fx.dest()).join(QLatin1Char(' ')).toStdString();
}

TEST(ArchiveExtractorTest, CountsTheBytesAZipHeaderUnderstates)
{
    ExtractionFixture fx;
    ArchiveMember big = ArchiveMember::file("big", {});
    big.zeroBytes = 8 * 1024 * 1024;
    const QString path = fx.archive(".zip");
    ASSERT_TRUE(test::writeArchive(path, ArchiveFormat::zip, {big}));
    // Every header says the member holds 1 byte.
    QByteArray bytes = test::readFile(path);
    auto patch = [&](const QByteArray &signature, int sizeOffset) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            if (quint32(quint8(bytes[at + sizeOffset])) + (quint32(quint8(bytes[at + sizeOffset + 1])) << 8) != 0
                || bytes.mid(at + sizeOffset, 4) != QByteArray(4, '\xff'))
                bytes.replace(at + sizeOffset, 4, QByteArray("\x01\x00\x00\x00", 4));
        }
    };
    // The unpacked size stands 22 bytes into a local header and 24 bytes into a central directory
    // record, in both as four bytes with the lowest first.
    patch(QByteArray("PK\x03\x04", 4), 22);
    patch(QByteArray("PK\x01\x02", 4), 24);
    test::writeFile(path, bytes);
    ArchiveExtractor::Options options;
    // A limit between the declared byte and the real 8 MiB: trusting the header would let the
    // member through.
    options.limits.maxEntryBytes = 1024 * 1024;
    const Result<void> r = ArchiveExtractor::extract(path, fx.dest(), options);
    // The reader may cut the member at its declared size or report damage. Both are accepted, as
    // long as no more than the limit reaches the disk and the refusal is not a failed write.
    if (r)
        EXPECT_LE(QFileInfo(fx.dest() + QStringLiteral("/big")).size(), 1024 * 1024);
    else
        EXPECT_NE(r.error().code(), int(ArchiveExtractor::WriteFailed));
    EXPECT_TRUE(fx.outside().isEmpty());
}

// A ZIP's central directory and its local headers must say the same of each member: this
// reader goes by the local headers, most tools by the directory, and one archive is never two
// trees. Whichever of the two is changed, the archive is refused before anything is made.
TEST(ArchiveExtractorTest, AZipWhoseDirectoryAndLocalHeadersDisagreeIsRefused)
{
    ExtractionFixture fx;
    const QString path = fx.archive(".zip");
    ASSERT_TRUE(test::writeArchive(path, ArchiveFormat::zip, {ArchiveMember::file("one", "hello"), ArchiveMember::file("two", "world")}));
    const QByteArray plain = test::readFile(path);
    /// The header of `signature` whose name is "two", its name `nameAt` bytes in.
    const auto headerOfTwo = [&plain](const QByteArray &signature, int nameAt) {
        // Continues four bytes after each hit, just past the signature, until a header carries the
        // right name or none is left.
        for (qsizetype at = plain.indexOf(signature); at >= 0; at = plain.indexOf(signature, at + 4))
            if (plain.mid(at + nameAt, 3) == "two")
                return at;
        return qsizetype(-1);
    };
    // The fixed part of a local header is 30 bytes long and that of a central directory record 46;
    // the name follows directly.
    const qsizetype local = headerOfTwo(QByteArray("PK\x03\x04", 4), 30);
    const qsizetype central = headerOfTwo(QByteArray("PK\x01\x02", 4), 46);
    ASSERT_GE(local, 0);
    ASSERT_GE(central, 0);
    struct Row
    {
        const char *name;
        qsizetype at;
        QByteArray bytes;
    };
    // The bytes 39 30 are 0x3039 with the lowest first, so the length becomes 12345 instead of 5.
    // Each replacement is as long as what it covers, which leaves all other offsets in the file
    // valid.
    const Row rows[] = {
        {"another name in the local header", local + 30, "six"},
        {"another name in the central directory", central + 46, "six"},
        {"another length in the local header", local + 22, QByteArray("\x39\x30\x00\x00", 4)},
        {"another length in the central directory", central + 24, QByteArray("\x39\x30\x00\x00", 4)},
        {"another stored length in the local header", local + 18, QByteArray("\x39\x30\x00\x00", 4)},
        {"a local header elsewhere than the directory says", central + 42, QByteArray("\x01\x00\x00\x00", 4)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Starts again from the intact archive, so each row contains exactly one contradiction.
        QByteArray bytes = plain;
        bytes.replace(row.at, row.bytes.size(), row.bytes);
        test::writeFile(path, bytes);
        const Result<void> r = ArchiveExtractor::extract(path, fx.dest());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), int(ArchiveExtractor::UnsafeEntry)) << r.error().message().toStdString();
        EXPECT_TRUE(treeBelow(fx.dest()).isEmpty());
        // "one" is the member that was not touched, and reading it is refused too: a contradiction
        // anywhere counts against the whole archive. Reading reports Unreadable here, where
        // unpacking reports UnsafeEntry.
        const auto member = ArchiveExtractor::readMember(path, "one", 1 << 20);
        ASSERT_FALSE(member);
        EXPECT_EQ(member.error().code(), int(ArchiveExtractor::Unreadable));
    }
    // The unchanged bytes unpack into the same destination, so the refusals were due to the
    // changes and left nothing in the way.
    test::writeFile(path, plain);
    ASSERT_TRUE(ArchiveExtractor::extract(path, fx.dest()));
    EXPECT_EQ(test::readFile(fx.dest() + QStringLiteral("/two")), QByteArray("world"));
    EXPECT_EQ(ArchiveExtractor::readMember(path, "one", 1 << 20).valueOr({}), QByteArray("hello"));
    EXPECT_TRUE(fx.outside().isEmpty());
}

TEST(ArchiveExtractorTest, StopAndUnreadableInput)
{
    ExtractionFixture fx;
    test::writeFile(fx.archive(".zip"), "not an archive at all");
    const Result<void> bad = ArchiveExtractor::extract(fx.archive(".zip"), fx.dest());
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code(), int(ArchiveExtractor::Unreadable));

    ASSERT_TRUE(test::writeArchive(fx.archive(".tar"), ArchiveFormat::tar, test::appMembers("", "A", "a", "1")));
    // Set before the call, so the outcome does not depend on how far an unpacking gets before
    // another thread stops it.
    std::atomic_bool stop{true};
    ArchiveExtractor::Options options;
    options.stop = &stop;
    const Result<void> stopped = ArchiveExtractor::extract(fx.archive(".tar"), fx.dest(), options);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code(), int(ArchiveExtractor::Stopped));
}

// A member whose data does not match its recorded checksum is damaged: the archive is refused
// and nothing of it stays, whether it is unpacked whole or one member is read.
TEST(ArchiveExtractorTest, AMemberWhoseChecksumDoesNotMatchRefusesTheArchive)
{
    ExtractionFixture fx;
    const QByteArray payload = QByteArray("#!/bin/sh\necho the tool\n").repeated(40);
    ASSERT_TRUE(test::writeArchive(fx.archive(".zip"), ArchiveFormat::zip,
                                   {ArchiveMember::folder("A.app/"), ArchiveMember::file("A.app/tool", payload, 0755)}));
    QFile file(fx.archive(".zip"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray zip = file.readAll();
    file.close();
    // The member's checksum as the central directory records it; every copy of it (the local
    // header's, the data descriptor's) is changed alike, so only the data disagrees with it.
    qsizetype record = zip.indexOf(QByteArray("PK\x01\x02", 4));
    for (; record >= 0; record = zip.indexOf(QByteArray("PK\x01\x02", 4), record + 4)) {
        // The length of the name is two bytes with the lower first: for "A.app/tool" they are 10
        // and 0, and 10 | 0 << 8 gives 10.
        const QByteArray name = zip.mid(record + 46, quint8(zip[record + 28]) | quint8(zip[record + 29]) << 8);
        if (name == "A.app/tool")
            break;
    }
    ASSERT_GE(record, 0);
    // The checksum stands 16 bytes into the central directory record and takes four bytes.
    const QByteArray crc = zip.mid(record + 16, 4);
    QByteArray wrong = crc;
    // An exclusive or with a value other than zero changes the byte whatever it was, so the new
    // checksum cannot equal the old one.
    wrong[0] = char(wrong[0] ^ 0x5a);
    // With a single copy, the change would make the headers contradict each other, and the archive
    // could be refused for that instead of its data.
    ASSERT_GE(zip.count(crc), 2) << "the checksum stands in the local header or its descriptor too";
    zip.replace(crc, wrong);
    test::writeFile(fx.archive(".zip"), zip);

    const Result<void> unpacked = ArchiveExtractor::extract(fx.archive(".zip"), fx.dest());
    ASSERT_FALSE(unpacked);
    EXPECT_EQ(unpacked.error().code(), int(ArchiveExtractor::Unreadable));
    // The folder "A.app" came before the damaged member and must be gone as well.
    EXPECT_TRUE(treeBelow(fx.dest()).isEmpty()) << treeBelow(fx.dest()).join(QLatin1Char(' ')).toStdString();
    const auto member = ArchiveExtractor::readMember(fx.archive(".zip"), "A.app/tool", 1 << 20);
    ASSERT_FALSE(member);
    EXPECT_EQ(member.error().code(), int(ArchiveExtractor::Unreadable));
    EXPECT_TRUE(fx.outside().isEmpty()) << fx.outside().join(QLatin1Char(' ')).toStdString();
}

TEST(ArchiveExtractorTest, ReadsOneMemberIntoMemoryWithinItsBound)
{
    ExtractionFixture fx;
    ASSERT_TRUE(test::writeArchive(fx.archive(".zip"), ArchiveFormat::zip,
                                   {ArchiveMember::folder("chrome/"), ArchiveMember::file("chrome/default.locale", "fr"),
                                    ArchiveMember::symlink("link.locale", "default.locale"), ArchiveMember::file("default.locale", "de\n"),
                                    ArchiveMember::file("big", QByteArray(5000, 'x'))}));
    // "chrome/default.locale" ends in the same name, comes first and holds "fr". Reading "de"
    // shows that the full member name is compared.
    const auto found = ArchiveExtractor::readMember(fx.archive(".zip"), "default.locale", 1024);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, QByteArray("de\n"));
    // The bound is inclusive: 5000 bytes pass with 5000, and the table below refuses them with
    // 4999.
    EXPECT_EQ(ArchiveExtractor::readMember(fx.archive(".zip"), "big", 5000).valueOr({}).size(), 5000);

    struct Row
    {
        QByteArray member;
        qint64 bound;
        ArchiveExtractor::Code code;
    };
    const Row rows[] = {
        {"missing", 1024, ArchiveExtractor::MemberMissing},
        {"link.locale", 1024, ArchiveExtractor::MemberMissing}, // only regular files
        {"chrome/", 1024, ArchiveExtractor::MemberMissing},
        {"big", 4999, ArchiveExtractor::MemberTooLarge},
    };
    for (const Row &row : rows) {
        const auto result = ArchiveExtractor::readMember(fx.archive(".zip"), row.member, row.bound);
        ASSERT_FALSE(result) << row.member.constData();
        EXPECT_EQ(result.error().code(), int(row.code)) << row.member.constData();
    }
    test::writeFile(fx.archive(".bad"), "not an archive at all");
    // A file that is no archive, a path where nothing exists and a folder all give the same code,
    // so a caller needs no check of its own beforehand.
    for (const QString &path : {fx.archive(".bad"), fx.archive(".none"), fx.dest()}) {
        const auto result = ArchiveExtractor::readMember(path, "default.locale", 1024);
        ASSERT_FALSE(result) << path.toStdString();
        EXPECT_EQ(result.error().code(), int(ArchiveExtractor::Unreadable)) << path.toStdString();
    }
    EXPECT_TRUE(fx.outside().isEmpty()) << fx.outside().join(QLatin1Char(' ')).toStdString();
}


// The xar reader answers a compressed member whose stream ends before its declared length with
// empty blocks at the same offset for ever: the member is damaged, never taken for progress, in
// a whole unpacking as in one member read.
TEST(ArchiveExtractorTest, AMemberWhoseBlocksStopAdvancingIsDamaged)
{
    ExtractionFixture fx;
    // qCompress puts the unpacked length in four bytes before the zlib stream; mid(4) leaves the
    // stream alone.
    const QByteArray stream = qCompress(QByteArray("hello, world\n")).mid(4);
    const QString path = fx.archive(".xar");
    // Declares 64 bytes more than the stream has. The 13 is the true unpacked length of "hello,
    // world\n", so only the stored length is wrong.
    test::writeFile(path, test::handMadeXar(stream, stream.size() + 64, 13, "application/x-gzip"));

    const Result<void> unpacked = ArchiveExtractor::extract(path, fx.dest());
    ASSERT_FALSE(unpacked);
    EXPECT_EQ(unpacked.error().code(), int(ArchiveExtractor::Unreadable)) << unpacked.error().message().toStdString();
    EXPECT_TRUE(treeBelow(fx.dest()).isEmpty()) << treeBelow(fx.dest()).join(QLatin1Char(' ')).toStdString();
    const auto member = ArchiveExtractor::readMember(path, "f", 1 << 20);
    ASSERT_FALSE(member);
    EXPECT_EQ(member.error().code(), int(ArchiveExtractor::Unreadable));

    // The same member whose stream fills its declared length is read.
    test::writeFile(path, test::handMadeXar(stream, stream.size(), 13, "application/x-gzip"));
    // Only the declared length differs from the first archive, so that length was the reason for
    // the refusal.
    ASSERT_TRUE(ArchiveExtractor::extract(path, fx.dest()));
    EXPECT_EQ(test::readFile(fx.dest() + QStringLiteral("/f")), QByteArray("hello, world\n"));
    EXPECT_EQ(ArchiveExtractor::readMember(path, "f", 1 << 20).valueOr({}), QByteArray("hello, world\n"));
    EXPECT_TRUE(fx.outside().isEmpty()) << fx.outside().join(QLatin1Char(' ')).toStdString();
}

// A listing refuses what an unpacking refuses, writes nothing, and hands over each member with
// its kind, the mode the archive records and its link's target.
TEST(ArchiveExtractorTest, AListingRefusesWhatAnUnpackingRefusesAndSaysWhatEachMemberIs)
{
    using Kind = ArchiveListedMember::Kind;
    // Setting `listing` turns the unpacking into a listing. Members are appended to the caller's
    // list, which is not cleared first, so two calls can fill one list.
    const auto listOf = [](const QString &archive, const QString &dest, QList<ArchiveListedMember> *members, qint64 *written = nullptr) {
        ArchiveExtractor::Options options;
        options.listing = [members](const ArchiveListedMember &member) { members->append(member); };
        options.written = written;
        return ArchiveExtractor::extract(archive, dest, options);
    };
    {
        ExtractionFixture probe;
        // All rows are used without exceptions here, as a tar can hold devices, fifos and hard
        // links.
        for (const HostileRow &row : hostileRows(QFile::encodeName(probe.root()))) {
            SCOPED_TRACE(row.label);
            ExtractionFixture fx;
            QList<ArchiveMember> members = row.members;
            for (ArchiveMember &m : members) {
                m.name.replace(QFile::encodeName(probe.root()), QFile::encodeName(fx.root()));
                m.target.replace(QFile::encodeName(probe.root()), QFile::encodeName(fx.root()));
            }
            ASSERT_TRUE(test::writeArchive(fx.archive(".tar.gz"), ArchiveFormat::tarGz, members));
            QList<ArchiveListedMember> listed;
            const Result<void> r = listOf(fx.archive(".tar.gz"), fx.dest(), &listed);
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().code(), int(ArchiveExtractor::UnsafeEntry)) << r.error().message().toStdString();
            EXPECT_TRUE(treeBelow(fx.dest()).isEmpty());
            EXPECT_TRUE(fx.outside().isEmpty()) << fx.outside().join(QLatin1Char(' ')).toStdString();
        }
    }

    ExtractionFixture fx;
    // The archive says that this file has two names but contains only one of them. The listing has
    // to pass on the recorded number.
    ArchiveMember shared = ArchiveMember::file("./A.app/Contents/shared", "x");
    shared.inode = 77;
    shared.names = 2;
    ASSERT_TRUE(test::writeArchive(fx.archive(".tar.gz"), ArchiveFormat::tarGz,
                                   {ArchiveMember::folder("./A.app/"), ArchiveMember::folder("./A.app/Contents/"),
                                    ArchiveMember::file("./A.app/Contents/tool", "#!/bin/sh\n", 04755),
                                    ArchiveMember::hardlink("./A.app/Contents/again", "./A.app/Contents/tool"),
                                    ArchiveMember::symlink("./A.app/Contents/Current", "tool")}));
    ASSERT_TRUE(test::writeArchive(fx.archive(".cpio.gz"), ArchiveFormat::cpioGz, {shared}));
    QList<ArchiveListedMember> listed;
    qint64 written = -1;
    ASSERT_TRUE(listOf(fx.archive(".tar.gz"), fx.dest(), &listed, &written));
    // Appends to the list of the tar, so the cpio member comes last in `seen`. `written` is not
    // passed and keeps the value of the first call.
    ASSERT_TRUE(listOf(fx.archive(".cpio.gz"), fx.dest(), &listed));
    EXPECT_TRUE(treeBelow(fx.dest()).isEmpty());
    // The 10 bytes are "#!/bin/sh\n". A listing counts what an unpacking would write, and the hard
    // link adds nothing to it.
    EXPECT_EQ(written, 10);
    QStringList seen;
    for (const ArchiveListedMember &m : listed)
        seen << QStringLiteral("%1 %2 %3 %4 %5").arg(QString::fromUtf8(m.name)).arg(int(m.kind)).arg(m.mode, 0, 8).arg(QString::fromUtf8(m.target)).arg(m.names);
    // Each line holds name, kind, octal mode, target and number of names; an empty target leaves
    // two spaces in a row. The leading "./" is gone from names and hard link targets, and the mode
    // stays 4755 here, whereas an unpacking removes the set-ID bits.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A.app %1 755  1").arg(int(Kind::folder)),
                                 QStringLiteral("A.app/Contents %1 755  1").arg(int(Kind::folder)),
                                 QStringLiteral("A.app/Contents/tool %1 4755  1").arg(int(Kind::file)),
                                 QStringLiteral("A.app/Contents/again %1 644 A.app/Contents/tool 1").arg(int(Kind::hardLink)),
                                 QStringLiteral("A.app/Contents/Current %1 755 tool 1").arg(int(Kind::link)),
                                 QStringLiteral("A.app/Contents/shared %1 644  2").arg(int(Kind::file))}));

    // A listing reads what it lists within the bound an unpacking keeps: 160 MiB of zeros in
    // an archive of less than 2 MiB is refused at its expansion bound, quickly.
    ArchiveMember zeros = ArchiveMember::file("A.app/zeros", {});
    zeros.zeroBytes = 160ll * 1024 * 1024;
    ASSERT_TRUE(test::writeArchive(fx.archive(".tar.xz"), ArchiveFormat::tarXz, {ArchiveMember::folder("A.app/"), zeros}));
    ASSERT_LT(QFileInfo(fx.archive(".tar.xz")).size(), 2 * 1024 * 1024);
    // Empties the list before the last archive is listed into it.
    listed.clear();
    const Result<void> bomb = listOf(fx.archive(".tar.xz"), fx.dest(), &listed);
    ASSERT_FALSE(bomb);
    // Nothing is written by a listing, yet the data still has to be counted as it is read;
    // otherwise the bomb would pass here and be refused only when unpacked.
    EXPECT_EQ(bomb.error().code(), int(ArchiveExtractor::TooLarge)) << bomb.error().message().toStdString();
    EXPECT_TRUE(fx.outside().isEmpty()) << fx.outside().join(QLatin1Char(' ')).toStdString();
}
