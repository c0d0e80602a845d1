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

using namespace purgo;
using namespace purgo::platform;
using purgo::test::ArchiveFormat;
using purgo::test::ArchiveMember;

namespace {

/// A root with the destination "dest", its sibling "dest-other" and nothing else.
class ExtractionFixture
{
public:
    ExtractionFixture()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("r/dest"));
        QDir(m_dir.path()).mkpath(QStringLiteral("r/dest-other"));
    }
    /// The folder of "dest"; one level above it is ours too, for "../../x".
    [[nodiscard]] QString root() const { return m_dir.path() + QStringLiteral("/r"); }
    [[nodiscard]] QString dest() const { return root() + QStringLiteral("/dest"); }
    [[nodiscard]] QString archive(const char *suffix) const { return root() + QStringLiteral("/in") + QLatin1String(suffix); }

    /// Everything that exists outside the destination, apart from the archive itself.
    [[nodiscard]] QStringList outside() const
    {
        QStringList found;
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path == root() || path == dest() || path.startsWith(dest() + QLatin1Char('/'))
                || path.endsWith(QLatin1String("/dest-other")) || QFileInfo(path).fileName().startsWith(QLatin1String("in.")))
                continue;
            found << path;
        }
        return found;
    }

private:
    QTemporaryDir m_dir;
};

struct HostileRow
{
    const char *label;
    QList<ArchiveMember> members;
};

QList<HostileRow> hostileRows(const QByteArray &root)
{
    using M = ArchiveMember;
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

} // namespace

TEST(ArchiveExtractorTest, SafeMemberNames)
{
    struct Row
    {
        QByteArray name;
        bool safe;
    } rows[] = {
        {"a/b/c", true}, {"folder/", true}, {"../x", false}, {"/abs", false}, {"a/../b", false}, {"a//b", false},
        {"./a", false}, {"a\\b", false}, {QByteArray("a\0b", 3), false}, {"a\nb", false}, {"\xff", false}, {"", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(isSafeArchiveMemberName(row.name, 256), row.safe) << row.name.toStdString();
    EXPECT_FALSE(isSafeArchiveMemberName("a/b/c", 2));
    EXPECT_EQ(ArchiveExtractor::escapedName("a\nb\\c"), QStringLiteral("a\\x0ab\\\\c"));
}

TEST(ArchiveExtractorTest, UnpacksAnApplicationTreeFromEachFormat)
{
    for (const auto &[format, suffix] : {std::pair{ArchiveFormat::zip, ".zip"}, std::pair{ArchiveFormat::tarGz, ".tar.gz"},
                                         std::pair{ArchiveFormat::tarXz, ".tar.xz"}, std::pair{ArchiveFormat::tar, ".tar"}}) {
        SCOPED_TRACE(suffix);
        ExtractionFixture fx;
        QList<ArchiveMember> members = test::appMembers("./", "Demo", "com.example.demo", "2.0");
        members << ArchiveMember::file("Demo.app/Contents/Resources/setuid", "x", 06777);
        members << ArchiveMember::hardlink("Demo.app/Contents/Resources/again", "Demo.app/Contents/MacOS/Demo");
        members << ArchiveMember::file("__MACOSX/Demo.app/._Info.plist", "fork");
        ASSERT_TRUE(test::writeArchive(fx.archive(suffix), format, members));
        QList<double> progress;
        ArchiveExtractor::Options options;
        options.progress = [&](double part) { progress << part; };
        const Result<void> r = ArchiveExtractor::extract(fx.archive(suffix), fx.dest(), options);
        ASSERT_TRUE(r) << r.error().message().toStdString();
        const QString app = fx.dest() + QStringLiteral("/Demo.app");
        EXPECT_EQ(test::readFile(app + QStringLiteral("/Contents/MacOS/Demo")), QByteArray("#!/bin/sh\necho 2.0\n"));
        EXPECT_TRUE(QFileInfo(app + QStringLiteral("/Contents/Frameworks/Kit.framework/Kit")).isSymLink());
        EXPECT_EQ(QFileInfo(app + QStringLiteral("/Contents/Frameworks/Kit.framework/Kit")).canonicalFilePath(),
                  QFileInfo(app + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/A/Kit")).canonicalFilePath());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(app + QStringLiteral("/Contents/Resources/setuid")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u) << "no set-id bits, no group or other write";
        ASSERT_EQ(::stat(QFile::encodeName(app + QStringLiteral("/Contents/MacOS/Demo")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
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
        ExtractionFixture probe;
        for (const HostileRow &row : hostileRows(QFile::encodeName(probe.root()))) {
            const ArchiveMember::Kind kind = row.members.first().kind;
            if (format == ArchiveFormat::zip
                && (kind == ArchiveMember::Kind::device || kind == ArchiveMember::Kind::fifo || kind == ArchiveMember::Kind::hardlink))
                continue; // a ZIP cannot hold them
            SCOPED_TRACE(std::string(row.label) + " " + suffix);
            ExtractionFixture fx;
            QList<ArchiveMember> members = row.members;
            for (ArchiveMember &m : members) {
                m.name.replace(QFile::encodeName(probe.root()), QFile::encodeName(fx.root()));
                m.target.replace(QFile::encodeName(probe.root()), QFile::encodeName(fx.root()));
            }
            ASSERT_TRUE(test::writeArchive(fx.archive(suffix), format, members));
            const Result<void> r = ArchiveExtractor::extract(fx.archive(suffix), fx.dest());
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().domain(), ArchiveExtractor::Domain);
            EXPECT_EQ(r.error().code(), int(ArchiveExtractor::UnsafeEntry)) << r.error().message().toStdString();
            EXPECT_TRUE(r.error().message().startsWith(QLatin1String("Unsafe archive entry: ")));
            EXPECT_TRUE(fx.outside().isEmpty()) << fx.outside().join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(QDir(fx.root() + QStringLiteral("/dest-other")).isEmpty());
        }
    }
}

TEST(ArchiveExtractorTest, RefusesTooManyEntries)
{
    ExtractionFixture fx;
    QList<ArchiveMember> members;
    members.reserve(300000);
    for (int i = 0; i < 300000; ++i)
        members << ArchiveMember::folder("d/");
    ASSERT_TRUE(test::writeArchive(fx.archive(".tar.gz"), ArchiveFormat::tarGz, members));
    const Result<void> r = ArchiveExtractor::extract(fx.archive(".tar.gz"), fx.dest());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code(), int(ArchiveExtractor::UnsafeEntry));
}

TEST(ArchiveExtractorTest, StopsABombAtTheLimitAsActuallyRead)
{
    ExtractionFixture fx;
    ArchiveMember bomb = ArchiveMember::file("zeros", {});
    bomb.zeroBytes = 1024ll * 1024 * 1024;
    ASSERT_TRUE(test::writeArchive(fx.archive(".tar.gz"), ArchiveFormat::tarGz, {bomb}));
    EXPECT_LT(QFileInfo(fx.archive(".tar.gz")).size(), 4 * 1024 * 1024);
    ArchiveExtractor::Options options;
    options.limits.maxEntryBytes = 64ll * 1024 * 1024;
    const Result<void> r = ArchiveExtractor::extract(fx.archive(".tar.gz"), fx.dest(), options);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code(), int(ArchiveExtractor::UnsafeEntry));
    EXPECT_LE(QFileInfo(fx.dest() + QStringLiteral("/zeros")).size(), options.limits.maxEntryBytes);

    // The same total limit holds over many small members.
    ExtractionFixture many;
    QList<ArchiveMember> members;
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

/// Names below `folder`, relative, sorted.
QStringList treeBelow(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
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
        test::writeFile(fx.dest() + QStringLiteral("/kept"), "there before");
        QDir(fx.dest()).mkpath(QStringLiteral("Shared"));
        ArchiveMember zeros = ArchiveMember::file("Shared/App.app/Contents/Resources/zeros", {});
        zeros.zeroBytes = 160ll * 1024 * 1024;
        ASSERT_TRUE(test::writeArchive(fx.archive(row.suffix), row.format,
                                       {ArchiveMember::file("Shared/readme", "text"), ArchiveMember::folder("Shared/App.app/"), zeros}));
        const qint64 archiveBytes = QFileInfo(fx.archive(row.suffix)).size();
        ASSERT_LT(archiveBytes, 2 * 1024 * 1024);
        qint64 written = -1;
        ArchiveExtractor::Options options;
        options.written = &written;
        const Result<void> r = ArchiveExtractor::extract(fx.archive(row.suffix), fx.dest(), options);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), int(ArchiveExtractor::TooLarge)) << r.error().message().toStdString();
        EXPECT_TRUE(r.error().message().contains(QStringLiteral("more than"))) << r.error().message().toStdString();
        EXPECT_EQ(treeBelow(fx.dest()), (QStringList{QStringLiteral("Shared"), QStringLiteral("kept")}));
        EXPECT_EQ(written, 0);
        std::printf("%s of %lld bytes holding 160 MiB: refused after at most %lld bytes\n", row.suffix, archiveBytes,
                    qMax(options.limits.minExpansionBytes, qint64(options.limits.maxExpansion * double(archiveBytes))));

        // Taken against a larger source (the archive it came out of), the same archive fits.
        options.sourceBytes = 8ll * 1024 * 1024;
        const Result<void> fits = ArchiveExtractor::extract(fx.archive(row.suffix), fx.dest(), options);
        ASSERT_TRUE(fits) << fits.error().message().toStdString();
        EXPECT_EQ(written, 160ll * 1024 * 1024 + 4);
        // What an earlier unpacking of that source wrote counts too.
        QDir(fx.dest() + QStringLiteral("/Shared")).removeRecursively();
        options.alreadyWritten = 700ll * 1024 * 1024;
        const Result<void> together = ArchiveExtractor::extract(fx.archive(row.suffix), fx.dest(), options);
        ASSERT_FALSE(together);
        EXPECT_EQ(together.error().code(), int(ArchiveExtractor::TooLarge));
        EXPECT_EQ(treeBelow(fx.dest()), (QStringList{QStringLiteral("kept")}));
    }
}

TEST(ArchiveExtractorTest, StopsBeforeTheFreeSpaceReserve)
{
    ExtractionFixture fx;
    ArchiveMember zeros = ArchiveMember::file("zeros", {});
    zeros.zeroBytes = 256ll * 1024 * 1024;
    ASSERT_TRUE(test::writeArchive(fx.archive(".tar.gz"), ArchiveFormat::tarGz, {ArchiveMember::file("small", "x"), zeros}));
    ArchiveExtractor::Options options;
    options.limits.maxExpansion = 0;
    // A file system with 64 MiB to spare above the reserve, less what the destination holds: other
    // tests that write and free space beside this one cannot move the figure.
    const QString dest = fx.dest();
    options.freeBytes = [dest, &options](int) {
        qint64 used = 0;
        for (QDirIterator it(dest, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
            it.next();
            used += it.fileInfo().size();
        }
        return options.limits.freeSpaceReserve + 64ll * 1024 * 1024 - used;
    };
    const Result<void> r = ArchiveExtractor::extract(fx.archive(".tar.gz"), fx.dest(), options);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code(), int(ArchiveExtractor::TooLarge));
    EXPECT_TRUE(r.error().message().contains(QStringLiteral("free"))) << r.error().message().toStdString();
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
    patch(QByteArray("PK\x03\x04", 4), 22);
    patch(QByteArray("PK\x01\x02", 4), 24);
    test::writeFile(path, bytes);
    ArchiveExtractor::Options options;
    options.limits.maxEntryBytes = 1024 * 1024;
    const Result<void> r = ArchiveExtractor::extract(path, fx.dest(), options);
    if (r)
        EXPECT_LE(QFileInfo(fx.dest() + QStringLiteral("/big")).size(), 1024 * 1024);
    else
        EXPECT_NE(r.error().code(), int(ArchiveExtractor::WriteFailed));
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
    std::atomic_bool stop{true};
    ArchiveExtractor::Options options;
    options.stop = &stop;
    const Result<void> stopped = ArchiveExtractor::extract(fx.archive(".tar"), fx.dest(), options);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code(), int(ArchiveExtractor::Stopped));
}

TEST(ArchiveExtractorTest, ReadsOneMemberIntoMemoryWithinItsBound)
{
    ExtractionFixture fx;
    ASSERT_TRUE(test::writeArchive(fx.archive(".zip"), ArchiveFormat::zip,
                                   {ArchiveMember::folder("chrome/"), ArchiveMember::file("chrome/default.locale", "fr"),
                                    ArchiveMember::symlink("link.locale", "default.locale"), ArchiveMember::file("default.locale", "de\n"),
                                    ArchiveMember::file("big", QByteArray(5000, 'x'))}));
    const auto found = ArchiveExtractor::readMember(fx.archive(".zip"), "default.locale", 1024);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, QByteArray("de\n"));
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
    for (const QString &path : {fx.archive(".bad"), fx.archive(".none"), fx.dest()}) {
        const auto result = ArchiveExtractor::readMember(path, "default.locale", 1024);
        ASSERT_FALSE(result) << path.toStdString();
        EXPECT_EQ(result.error().code(), int(ArchiveExtractor::Unreadable)) << path.toStdString();
    }
    EXPECT_TRUE(fx.outside().isEmpty()) << fx.outside().join(QLatin1Char(' ')).toStdString();
}

