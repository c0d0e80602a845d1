// Disk images: the real images of the shared samples (UDIF in every compression, HFS+ and APFS,
// partition maps, a licence, an encrypted one, one that holds a package), hostile copies of them
// patched here, images of our own, and a stand-in for 7-Zip that writes what a test tells it, to
// show what the stand-in checks after 7-Zip.
#include "platform/DiskImage.h"

#include "platform/ProcessRunner.h"
#include "platform/TempDir.h"
#include "platform/UnpackingSandbox.h"

#include "tests/common/ArchiveWriter.h"
#include "tests/common/DiskImageSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace purgo;
using namespace purgo::platform;
using purgo::test::ArchiveFormat;
using purgo::test::ArchiveMember;
using purgo::test::udifImage;
using purgo::test::udifTrailerOnly;

namespace {

// Hidden and System bring in dot files, fifos and links whose target is missing. Without them a
// check that a folder is empty could pass while such an item is still in it.
constexpr auto AllEntries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body;
// inside a helper it would end only the helper.
#define PURGO_REQUIRE_SEVEN_ZIP()                                                                   \
    do {                                                                                           \
        if (DiskImage::sevenZipProgram().isEmpty())                                                \
            GTEST_SKIP() << "7-Zip (7zz, Debian's package 7zip) is not installed";                 \
    } while (0)

// Only builds the path, without looking whether the file exists. Callers first make sure that
// samplesDir() is not empty, or the path would start at the root of the file system.
QString sample(const char *name)
{
    return test::samplesDir() + QStringLiteral("/disk-images/") + QLatin1String(name);
}

/// The tree below `folder`: each item's relative path with its kind, mode and, for a file, the
/// digest of its bytes, for a link its target.
QStringList treeOf(const QString &folder)
{
    QStringList lines;
    QDirIterator it(folder, AllEntries, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // lstat describes a link itself; stat would report the kind and mode of whatever the link
        // points to, and fail for a dangling one.
        struct stat st{};
        ::lstat(QFile::encodeName(path).constData(), &st);
        // The mode is four octal digits with leading zeros, so 0755 reads " 0755" and a
        // set-user-ID bit shows as " 4755". An item that is no link, file or folder, such as a
        // fifo, keeps just this much of a line.
        QString line = path.mid(folder.size() + 1) + QStringLiteral(" %1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        if (S_ISLNK(st.st_mode)) {
            QByteArray target(4096, '\0');
            // readlink writes no terminating zero and returns the length, which cuts the buffer to
            // the target. The line is then built anew without a mode, as the mode of a link says
            // nothing useful.
            target.truncate(::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size())));
            line = path.mid(folder.size() + 1) + QStringLiteral(" link ") + QString::fromUtf8(target);
        } else if (S_ISREG(st.st_mode)) {
            // Sixteen hexadecimal digits are the first 8 bytes of the digest. An empty file always
            // gives e3b0c44298fc1c14, the value the expected lists below use for empty files.
            line += QStringLiteral(" file ") + QString::fromLatin1(QCryptographicHash::hash(test::readFile(path), QCryptographicHash::Sha256).toHex().left(16));
        } else if (S_ISDIR(st.st_mode)) {
            line += QStringLiteral(" folder");
        }
        lines << line;
    }
    // QDirIterator promises no order; sorted lines let two trees be compared with a plain ==.
    lines.sort();
    return lines;
}

QStringList namesIn(const QString &folder)
{
    // A folder that does not exist gives an empty list as well, so an expectation of no names does
    // not prove that the folder is still there. The sort below replaces the directory's own order,
    // which ignores case, by plain character order.
    QStringList names = QDir(folder).entryList(AllEntries);
    names.sort();
    return names;
}

// ---- Images made here ---------------------------------------------------------------------

/// The volume of a sample, split from its partition map by 7-Zip without opening it: the raw
/// partition whose name ends with `suffix` (".hfs", ".apfs").
QByteArray rawVolume(const char *sampleName, const QString &work, const QString &suffix)
{
    // The folder is named after the sample, so the partitions of two samples in one work folder do
    // not mix. A second split of the same sample lands in the same folder, where -y lets 7-Zip
    // overwrite without asking.
    const QString out = work + QStringLiteral("/split-") + QLatin1String(sampleName);
    QDir().mkpath(out);
    // With the type fixed to dmg, 7-Zip writes the partitions as files and does not go on into the
    // file system inside. -bso0 and -bsp0 silence its output and progress, and "--" ends the
    // switches so that the path cannot be read as one.
    const ProcessResult split = ProcessRunner::run(DiskImage::sevenZipProgram(),
                                                   {QStringLiteral("x"), QStringLiteral("-tdmg"), QStringLiteral("-y"), QStringLiteral("-bso0"),
                                                    QStringLiteral("-bsp0"), QStringLiteral("-o") + out, QStringLiteral("--"), sample(sampleName)});
    EXPECT_TRUE(split.succeeded()) << split.standardError.constData();
    for (const QString &name : QDir(out).entryList(QDir::Files))
        if (name.endsWith(suffix))
            return test::readFile(out + QLatin1Char('/') + name);
    // Reached only when no file has the suffix. The empty result then makes the patching below
    // replace nothing, so the caller's count fails too.
    ADD_FAILURE() << "no partition " << suffix.toStdString() << " in " << sampleName;
    return {};
}

/// Replaces the data `from` that starts a block of `volume` and fills it up to zeros (a small
/// file's, or a link's target) by `to`, of the same length; how many it replaced.
int replaceBlockData(QByteArray &volume, const QByteArray &from, const QByteArray &to)
{
    // Equal lengths keep every later byte of the volume where its own records say it is.
    EXPECT_EQ(from.size(), to.size());
    int replaced = 0;
    for (qsizetype at = volume.indexOf(from); at >= 0; at = volume.indexOf(from, at + 1)) {
        // A hit counts only at a multiple of 4096 with 16 zero bytes after it. That passes over
        // the same text in the middle of a file and longer data that merely begins with it:
        // "Versions/Current/Sparkle" followed by more letters is left alone. Near the end of the
        // volume mid() returns fewer than 16 bytes, which also fails the comparison.
        if (at % 4096 != 0 || volume.mid(at + from.size(), 16) != QByteArray(16, '\0'))
            continue;
        volume.replace(at, to.size(), to);
        ++replaced;
    }
    return replaced;
}

/// The checksum an APFS object carries in its first 8 bytes: Fletcher-64 over the rest.
QByteArray apfsChecksum(const QByteArray &block)
{
    quint64 sum1 = 0;
    quint64 sum2 = 0;
    // Starts at 8 because the checksum does not cover itself. Both sums run over little-endian
    // 32-bit words, and the second adds up the running values of the first, so the order of the
    // words counts as well.
    for (qsizetype at = 8; at + 4 <= block.size(); at += 4) {
        sum1 = (sum1 + qFromLittleEndian<quint32>(block.constData() + at)) % 0xffffffffULL;
        sum2 = (sum2 + sum1) % 0xffffffffULL;
    }
    // The two check words are chosen so that running the sums on over them ends at zero. For a
    // block whose only nonzero word is a 1 at the very end, both sums are 1: check1 is 0xffffffff
    // - 2 = 0xfffffffd, check2 is 0xffffffff - 0xfffffffe = 1, and the value is
    // 0x00000001fffffffd.
    const quint64 check1 = 0xffffffffULL - ((sum1 + sum2) % 0xffffffffULL);
    const quint64 check2 = 0xffffffffULL - ((sum1 + check1) % 0xffffffffULL);
    // Converted before its bytes are copied, so the result is in disk order on a big-endian
    // machine too.
    const quint64 value = qToLittleEndian((check2 << 32) | check1);
    return QByteArray(reinterpret_cast<const char *>(&value), 8);
}

/// Renames the directory entry `from` of a raw APFS volume to `to`: the name in the directory
/// record of the file-system tree's leaf that holds it (its length in the key and the table of
/// contents), with the block's checksum made again; how many records it renamed.
int renameInApfs(QByteArray &volume, const QByteArray &from, const QByteArray &to)
{
    // The record is edited in place, inside the room its old key had. Nothing is moved, so the
    // other offsets in the block stay valid.
    int renamed = 0;
    for (qsizetype base = 0; base + 4096 <= volume.size(); base += 4096) {
        QByteArray block = volume.mid(base, 4096);
        const quint16 objectType = qFromLittleEndian<quint16>(block.constData() + 24);
        const quint16 flags = qFromLittleEndian<quint16>(block.constData() + 32);
        // The checksum comes last as the dearest test. It keeps file contents that only look like
        // a tree node from being rewritten, since they would hardly carry a matching sum.
        if ((objectType != 2 && objectType != 3) || (flags & 2) == 0 || (flags & 4) != 0 || apfsChecksum(block) != block.left(8))
            continue; // not a leaf of variable-size records
        const quint32 keys = qFromLittleEndian<quint32>(block.constData() + 36);
        const quint16 tableOffset = qFromLittleEndian<quint16>(block.constData() + 40);
        const quint16 tableLength = qFromLittleEndian<quint16>(block.constData() + 42);
        const qsizetype toc = 56 + tableOffset;
        // Offsets in the table of contents count from where the table ends. With a table offset of
        // 0 and a length of 512, the table starts at byte 56 and the keys at byte 568.
        const qsizetype keyArea = 56 + tableOffset + tableLength;
        bool changed = false;
        // An entry of the table takes 8 bytes, with the key's offset in its first two and the
        // key's length in the next two. The second condition keeps the reads inside the block
        // whatever the key count says.
        for (quint32 k = 0; k < keys && toc + 8 * (k + 1) <= 4096; ++k) {
            const qsizetype key = keyArea + qFromLittleEndian<quint16>(block.constData() + toc + 8 * k);
            // The top four bits of a key's first eight bytes give the kind of record. The bound of
            // 12 covers those eight bytes and the four with the length and hash that are read
            // next.
            if (key + 12 > 4096 || (qFromLittleEndian<quint64>(block.constData() + key) >> 60) != 9)
                continue; // not a directory record
            const quint32 lengthAndHash = qFromLittleEndian<quint32>(block.constData() + key + 8);
            // The low ten bits are the length of the name with its terminating zero, so
            // "container" is stored as 10. This is why the comparison below appends a zero to the
            // name.
            const qsizetype length = lengthAndHash & 0x3ff;
            if (key + 12 + length > 4096 || block.mid(key + 12, length) != from + '\0')
                continue;
            const QByteArray name = to + '\0';
            // A name may shrink but not grow. ".." needs 3 bytes and "../../pwn" needs 10, and
            // both fit in the 10 bytes of "container".
            EXPECT_LE(name.size(), length);
            // Only the ten length bits change; the hash bits above them are carried over as they
            // were.
            const quint32 newLengthAndHash = qToLittleEndian((lengthAndHash & ~0x3ffu) | quint32(name.size()));
            block.replace(key + 8, 4, QByteArray(reinterpret_cast<const char *>(&newLengthAndHash), 4));
            block.replace(key + 12, name.size(), name);
            // The length in the table must follow the name, or the key would still cover bytes of
            // the old one. For ".." it becomes 12 + 3 = 15, where "container" had 22.
            const quint16 keyLength = qToLittleEndian(quint16(12 + name.size()));
            block.replace(toc + 8 * k + 2, 2, QByteArray(reinterpret_cast<const char *>(&keyLength), 2));
            changed = true;
            ++renamed;
        }
        if (changed) {
            // Made once, after the last rename in the block, because it covers the names and the
            // table alike. With the old sum the block would no longer pass as intact.
            block.replace(0, 8, apfsChecksum(block));
            volume.replace(base, 4096, block);
        }
    }
    return renamed;
}

/// A stand-in for 7-Zip in a private folder: told a type to open ("-t" as 7-Zip takes it), it
/// opens only its volume type, failing as 7-Zip fails otherwise; "l" prints the listing it is given and ends
/// with its status; "x" runs the shell commands it is given in the output folder. It keeps a record of each run: the command and its "-t".
class FakeSevenZip
{
public:
    // Writes the script and makes it the program DiskImage runs. The script reads the files that
    // set() writes, so set() has to be called before an image is attached.
    FakeSevenZip()
    {
        m_program = m_dir.path() + QStringLiteral("/7zz");
        // The loop over the arguments keeps what follows -t and -o. The next loop finds the first
        // free run number: an unmatched pattern stays as it is and names no file, which ends it.
        // An empty type, "apfs" or "apfs.dmg" is opened when "opens" holds "apfs", and any other
        // type fails with status 2. For "x" the commands are sourced after changing to the output
        // folder, so their paths are relative to it and their exit ends the whole script. A
        // command other than "l" or "x" ends with 7.
        test::writeFile(m_program, QStringLiteral("#!/bin/sh\n"
                                                  "dir='%1'\n"
                                                  "command=\"$1\"; t=; o=.; for a do case \"$a\" in -t*) t=\"${a#-t}\" ;; -o*) o=\"${a#-o}\" ;; esac; done\n"
                                                  "n=0; while :; do set -- \"$dir/runs/$n \"*; [ -e \"$1\" ] || break; n=$((n+1)); done\n"
                                                  ": > \"$dir/runs/$n $command $t\"\n"
                                                  "read -r opens < \"$dir/opens\"\n"
                                                  "case \"$t\" in \"\"|\"$opens\"|\"$opens\".*) ;;\n"
                                                  "*) echo \"ERROR: in.dmg : in.dmg\" >&2; echo \"Open ERROR: Cannot open the file as [${t%%.*}] archive\" >&2; exit 2 ;;\n"
                                                  "esac\n"
                                                  "case \"$command\" in\n"
                                                  "l) cat \"$dir/listing\"; read -r status < \"$dir/list-status\"; exit \"$status\" ;;\n"
                                                  "x) cd \"$o\" || exit 9\n"
                                                  "   . \"$dir/write\" ;;\n"
                                                  "esac\n"
                                                  "exit 7\n")
                                       .arg(m_dir.path())
                                       .toUtf8());
        ::chmod(QFile::encodeName(m_program).constData(), 0755);
        DiskImage::setSevenZipProgramForTesting(m_program);
    }
    ~FakeSevenZip() { DiskImage::setSevenZipProgramForTesting({}); }
    // A copy would clear the program on its destruction while the first object is still in use.
    FakeSevenZip(const FakeSevenZip &) = delete;
    FakeSevenZip &operator=(const FakeSevenZip &) = delete;

    /// Lists `listing`, ending with `listStatus`, when asked to open the volume type `opens`
    /// ("apfs", "hfs"); unpacks by running `write` (which ends with the status it gives, 0 when
    /// it says none).
    void set(const QByteArray &listing, const QByteArray &write, int listStatus = 0, const QByteArray &opens = "apfs")
    {
        test::writeFile(m_dir.path() + QStringLiteral("/listing"), listing);
        test::writeFile(m_dir.path() + QStringLiteral("/list-status"), QByteArray::number(listStatus));
        test::writeFile(m_dir.path() + QStringLiteral("/opens"), opens);
        // The added exit is reached only when the commands did not exit themselves. Without it the
        // script would run on to its final exit 7.
        test::writeFile(m_dir.path() + QStringLiteral("/write"), write + "\nexit 0\n");
        // Starting with an empty folder restarts the numbering at 0, so runs() tells only of the
        // current setup.
        QDir(m_dir.path() + QStringLiteral("/runs")).removeRecursively();
        QDir().mkpath(m_dir.path() + QStringLiteral("/runs"));
    }
    /// The runs since the last `set` ("l hfs.dmg", "x apfs.dmg"), in order. (Each is an empty
    /// file's name: the stand-in may write no file longer than what it unpacks.)
    [[nodiscard]] QList<QByteArray> runs() const
    {
        QList<QByteArray> runs;
        QStringList names = QDir(m_dir.path() + QStringLiteral("/runs")).entryList(QDir::Files);
        // Sorted by the number in front, since as text "10 x apfs.dmg" would come before "2 l
        // apfs.dmg".
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.section(QLatin1Char(' '), 0, 0).toInt() < b.section(QLatin1Char(' '), 0, 0).toInt(); });
        for (const QString &name : std::as_const(names))
            runs << name.section(QLatin1Char(' '), 1).toUtf8();
        return runs;
    }

    struct Entry
    {
        QByteArray path;
        char kind; ///< 'd' folder, '-' file, 'l' link, 'p' fifo
        // The default of 0 does no harm for folders, whose size the listing leaves empty whatever
        // is set here.
        std::optional<qint64> size = 0; ///< none: an empty "Size = "
        qint64 packed = -1;             ///< its "Packed Size = "; negative: none listed
    };
    /// 7-Zip's technical listing of `entries`, the innermost archive of `type` in a UDIF image.
    static QByteArray listing(const QList<Entry> &entries, const QByteArray &type = "APFS")
    {
        QByteArray out = "\n7-Zip (z) 26.02 (x64)\n\nScanning the drive for archives:\n1 file, 1024 bytes (1 KiB)\n\nListing archive: in.dmg\n\n--\n"
                         "Path = in.dmg\nType = Dmg\nPhysical Size = 1024\n";
        // The second block names the volume found inside the image. For the type "Dmg" it is left
        // out, so the image itself is then the innermost archive.
        if (type != "Dmg")
            out += "----\nPath = 0.vol\nSize = 4096\n--\nPath = 0.vol\nType = " + type + "\n";
        out += "\n----------\n";
        for (const Entry &entry : entries) {
            // The kind appears twice: Folder is "+" only for 'd', and the first letter of Mode is
            // the kind itself. A fifo is therefore listed with "Folder = -" and "Mode =
            // prwxr-xr-x", and only its mode tells it from a file.
            out += "Path = " + entry.path + "\nFolder = " + (entry.kind == 'd' ? "+" : "-") + "\nSize = "
                   + (entry.kind == 'd' || !entry.size ? QByteArray() : QByteArray::number(*entry.size))
                   + (entry.packed >= 0 ? "\nPacked Size = " + QByteArray::number(entry.packed) : QByteArray()) + "\nMode = " + entry.kind
                   + "rwxr-xr-x\nAlternate Stream = -\n\n";
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_program;
};

/// Whether a run of the stand-in unpacked.
bool unpacked(const QList<QByteArray> &runs)
{
    // Listing runs start with "l ", so a single "x " is enough to show that 7-Zip was asked to
    // write.
    return std::any_of(runs.cbegin(), runs.cend(), [](const QByteArray &run) { return run.startsWith("x "); });
}

/// A test's private work folder, with mount folders made 0700.
class DiskImageTest : public ::testing::Test
{
protected:
    void SetUp() override { TempDir::reset(); }
    void TearDown() override
    {
        // These settings are held outside the fixture. They are cleared here and not at the end of
        // a test, because a failed ASSERT leaves the test body early.
        DiskImage::setSevenZipProgramForTesting({});
        UnpackingSandbox::setFoldersForTesting({}, {});
        TempDir::reset();
    }

    [[nodiscard]] QString work() const { return m_dir.path(); }
    /// A new empty folder only we can reach.
    QString newFolder(const QString &name)
    {
        const QString folder = work() + QLatin1Char('/') + name;
        // Made by mkdir with 0700, as attachInto refuses a folder that others can reach. The call
        // also fails for a name already used, which catches two rows sharing one folder.
        EXPECT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0) << name.toStdString();
        return folder;
    }
    QString writeImage(const QString &name, const QByteArray &bytes)
    {
        const QString path = work() + QLatin1Char('/') + name;
        test::writeFile(path, bytes);
        return path;
    }
    /// The mount points left in the volumes folder.
    static QStringList mountPoints()
    {
        const Result<QString> volumes = DiskImage::volumesFolder();
        // Without a volumes folder the list holds a text instead of being empty, so a comparison
        // with an empty list fails rather than passing for the wrong reason.
        return volumes ? namesIn(*volumes) : QStringList{QStringLiteral("no volumes folder")};
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DiskImageTest, TheImagesOwnBytesDecideHowItIsReadNeverItsName)
{
    using Format = DiskImage::Format;
    // Makes 40000 zero bytes with a signature at the given offset, so that the signature is the
    // only thing the format can be told by.
    const auto at = [](qsizetype offset, const QByteArray &bytes, qsizetype size = 40000) {
        QByteArray image(size, '\0');
        image.replace(offset, bytes.size(), bytes);
        return image;
    };
    ASSERT_TRUE(test::writeArchive(work() + QStringLiteral("/iso.zip"), ArchiveFormat::iso9660, test::appMembers("", "A", "a", "1")));
    // Opening a fifo for reading normally waits for a writer, and none ever comes here. A formatOf
    // that did so would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(work() + QStringLiteral("/fifo.dmg")).constData(), 0600), 0);
    ASSERT_TRUE(test::writeArchive(work() + QStringLiteral("/zip.dmg"), ArchiveFormat::zip, test::appMembers("", "A", "a", "1")));
    struct Row
    {
        const char *name;
        QString path;
        Format format;
    };
    // The extensions are misleading on purpose in several rows. In late.dmg the word "koly" is the
    // last 4 of 8196 bytes, while a UDIF trailer is 512 bytes long and would have to begin with it
    // at byte 7684. The version row changes a byte just behind the "koly" of the trailer. The
    // encrypted marks differ in place: "encrcdsa" opens an image, "cdsaencr" closes one.
    const std::vector<Row> rows = {
        {"a UDIF trailer, named .iso", writeImage(QStringLiteral("udif.iso"), udifTrailerOnly()), Format::udif},
        {"a trailer of another version", writeImage(QStringLiteral("v3.dmg"), udifTrailerOnly().replace(4099 + 4, 1, "\x03")), Format::unknown},
        {"\"koly\" not at the trailer's start", writeImage(QStringLiteral("late.dmg"), QByteArray(8192, 'u') + "koly"), Format::unknown},
        {"an encrypted image", writeImage(QStringLiteral("enc.dmg"), "encrcdsa" + QByteArray(4096, 'e')), Format::encrypted},
        {"an encrypted image of the first version", writeImage(QStringLiteral("enc1.dmg"), QByteArray(4096, 'e') + "cdsaencr"), Format::encrypted},
        {"a raw HFS+ volume", writeImage(QStringLiteral("hfs.dmg"), at(1024, QByteArray("H+\0\x04", 4))), Format::hfs},
        {"a raw HFSX volume", writeImage(QStringLiteral("hfsx.img"), at(1024, QByteArray("HX\0\x05", 4))), Format::hfs},
        {"a raw APFS container", writeImage(QStringLiteral("apfs.dmg"), at(32, "NXSB")), Format::apfs},
        {"a GPT disk", writeImage(QStringLiteral("gpt.dmg"), at(512, "EFI PART")), Format::partitioned},
        {"an Apple partition map", writeImage(QStringLiteral("apm.dmg"), at(0, "ER").replace(512, 2, "PM")), Format::partitioned},
        {"ISO 9660, named .zip", work() + QStringLiteral("/iso.zip"), Format::iso9660},
        {"a zip named .dmg", work() + QStringLiteral("/zip.dmg"), Format::unknown},
        {"a short file", writeImage(QStringLiteral("short.dmg"), "koly"), Format::unknown},
        {"an empty file", writeImage(QStringLiteral("empty.dmg"), {}), Format::unknown},
        {"a folder", work(), Format::unknown},
        {"a fifo (never waited on)", work() + QStringLiteral("/fifo.dmg"), Format::unknown},
        {"nothing", work() + QStringLiteral("/missing.dmg"), Format::unknown},
    };
    for (const Row &row : rows)
        EXPECT_EQ(int(DiskImage::formatOf(row.path)), int(row.format)) << row.name;

    // An added check and no requirement: without the samples the rows above still count, and the
    // test is not skipped.
    if (!test::samplesDir().isEmpty()) {
        for (const QString &name : QDir(test::samplesDir() + QStringLiteral("/disk-images")).entryList({QStringLiteral("*.dmg")})) {
            const Format expected = name.contains(QLatin1String(".enc.")) ? Format::encrypted : Format::udif;
            EXPECT_EQ(int(DiskImage::formatOf(test::samplesDir() + QStringLiteral("/disk-images/") + name)), int(expected))
                << name.toStdString();
        }
    }
}

TEST_F(DiskImageTest, EverySampleImageAttachesWithItsBundleOrPackageWhole)
{
    PURGO_REQUIRE_SAMPLES();
    PURGO_REQUIRE_SEVEN_ZIP();
    // Returns an empty path after a failure. Callers that build paths from it check for that
    // first, because an empty prefix would turn "/SparkleTestCodeSignApp.app" into a path at the
    // root of the host.
    const auto attached = [&](const char *name) {
        const Result<QString> mounted = DiskImage::attach(sample(name));
        EXPECT_TRUE(mounted) << name << ": " << (mounted ? std::string() : mounted.error().message().toStdString());
        return mounted ? *mounted : QString();
    };

    // HFS+ in an Apple partition map, bzip2 chunks, a licence agreement: the volume's own records
    // and the link to /Applications left out, the bundle with its modes and links.
    const QString hfs = attached("sparkle-SparkleTestCodeSignApp.dmg");
    ASSERT_FALSE(hfs.isEmpty());
    EXPECT_EQ(namesIn(hfs), QStringList{QStringLiteral("SparkleTestCodeSignApp.app")});
    const QString app = hfs + QStringLiteral("/SparkleTestCodeSignApp.app/Contents");
    // Kept for the APFS image further down, whose bundle has to match this one line by line, in
    // modes, digests and link targets.
    const QStringList bundle = treeOf(hfs + QStringLiteral("/SparkleTestCodeSignApp.app"));
    for (const char *line : {"Contents/Frameworks/Sparkle.framework/Versions/Current link A",
                             "Contents/Frameworks/Sparkle.framework/Sparkle link Versions/Current/Sparkle",
                             "Contents/Frameworks/Sparkle.framework/Resources link Versions/Current/Resources",
                             "Contents/Frameworks/Sparkle.framework/Versions/A/Resources/fr_CA.lproj link fr.lproj"})
        EXPECT_TRUE(bundle.contains(QLatin1String(line))) << line;
    EXPECT_EQ(QFileInfo(app + QStringLiteral("/MacOS/Sparkle Test App")).size(), 45844);
    EXPECT_EQ(QFile::permissions(app + QStringLiteral("/MacOS/Sparkle Test App")) & QFile::ExeOwner, QFile::ExeOwner);
    EXPECT_TRUE(test::readFile(app + QStringLiteral("/Info.plist")).contains("<string>org.sparkle-project.SparkleTestApp</string>"));
    // isFile() follows links, so this holds only when Sparkle leads through Versions/Current and A
    // to a real file within the unpacked tree.
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("/Frameworks/Sparkle.framework/Sparkle")).isFile()) << "its links lead inside";

    // The same application on APFS with LZMA chunks and files beside it: the same bundle, and no
    // extended attribute written as a file of its own.
    const QString apfs = attached("sparkle-SparkleTestCodeSign_apfs_lzma_aux_files.dmg");
    ASSERT_FALSE(apfs.isEmpty());
    EXPECT_EQ(namesIn(apfs), (QStringList{QStringLiteral("AdditionalData"), QStringLiteral("README.txt"), QStringLiteral("Screenshot.png"),
                                          QStringLiteral("SparkleTestCodeSignApp.app")}));
    // The two images differ in file system and compression, so equal trees show that neither
    // leaves a mark on the bundle.
    EXPECT_EQ(treeOf(apfs + QStringLiteral("/SparkleTestCodeSignApp.app")), bundle);
    EXPECT_EQ(namesIn(apfs + QStringLiteral("/AdditionalData")), QStringList{QStringLiteral("README.txt")});

    // An image that holds a package.
    const QString pkg = attached("sparkle-SparkleTestCodeSign_pkg.dmg");
    ASSERT_FALSE(pkg.isEmpty());
    EXPECT_EQ(namesIn(pkg), QStringList{QStringLiteral("SparkleTestCodeSignApp.pkg")});
    EXPECT_TRUE(test::readFile(pkg + QStringLiteral("/SparkleTestCodeSignApp.pkg")).startsWith("xar!"));

    // Small images: HFS+ with an empty executable and a journal, GPT, APFS.
    const QString transmission = attached("homebrew-transmission-2.61.dmg");
    // The digest of Info.plist is taken from the unpacked file itself, so this list checks only
    // that file's name, kind and mode. Its contents are checked by the next statement.
    EXPECT_EQ(treeOf(transmission),
              (QStringList{QStringLiteral("Transmission.app 0755 folder"), QStringLiteral("Transmission.app/Contents 0755 folder"),
                           QStringLiteral("Transmission.app/Contents/Info.plist 0644 file ") + QString::fromLatin1(QCryptographicHash::hash(test::readFile(transmission + QStringLiteral("/Transmission.app/Contents/Info.plist")), QCryptographicHash::Sha256).toHex().left(16)),
                           QStringLiteral("Transmission.app/Contents/MacOS 0755 folder"),
                           QStringLiteral("Transmission.app/Contents/MacOS/Transmission 0755 file e3b0c44298fc1c14"),
                           QStringLiteral("Transmission.app/Contents/PkgInfo 0644 file e3b0c44298fc1c14"),
                           QStringLiteral("Transmission.app/Contents/Resources 0755 folder"),
                           QStringLiteral("Transmission.app/Contents/Resources/Transmission.icns 0644 file e3b0c44298fc1c14")}));
    EXPECT_TRUE(test::readFile(transmission + QStringLiteral("/Transmission.app/Contents/Info.plist")).contains("<string>org.m0k.transmission</string>"));
    for (const char *name : {"homebrew-container.dmg", "homebrew-container-apfs.dmg"}) {
        const QString container = attached(name);
        EXPECT_EQ(namesIn(container), QStringList{QStringLiteral("container")}) << name;
        EXPECT_EQ(QFileInfo(container + QStringLiteral("/container")).size(), 17) << name;
    }
    const QString gpt = attached("node-udif-gpt.dmg");
    ASSERT_FALSE(gpt.isEmpty());
    // A volume that holds nothing but its own records still attaches here, as an empty folder. The
    // ISO rows further down expect a refusal for the like.
    EXPECT_EQ(namesIn(gpt), QStringList()) << "an empty volume: only its own records";

    // mountPoints() returns a list of its own, so detaching does not disturb the loop. It holds
    // bare names, and the volumes folder has to be put in front again.
    for (const QString &mounted : mountPoints())
        DiskImage::detach(DiskImage::volumesFolder().value() + QLatin1Char('/') + mounted);
    EXPECT_EQ(mountPoints(), QStringList());
}

TEST_F(DiskImageTest, AnEncryptedImageIsReportedAsEncryptedNeverAsDamaged)
{
    // This image has the mark of an encrypted one and nothing behind it that could be read. The
    // test asks for neither the samples nor 7-Zip, so the refusal has to come before the program
    // is looked for; otherwise a machine without it would report ToolMissing.
    std::vector<QString> images{writeImage(QStringLiteral("own.dmg"), "encrcdsa" + QByteArray(8192, '\x5a'))};
    if (!test::samplesDir().isEmpty())
        images.push_back(sample("sparkle-SparkleTestCodeSignApp.enc.dmg"));
    for (const QString &image : images) {
        const Result<QString> mounted = DiskImage::attach(image);
        ASSERT_FALSE(mounted) << image.toStdString();
        EXPECT_EQ(mounted.error().domain(), DiskImage::Domain);
        EXPECT_EQ(mounted.error().code(), int(DiskImage::Encrypted));
        EXPECT_EQ(mounted.error().message(), QStringLiteral("This disk image is encrypted"));
    }
    EXPECT_EQ(mountPoints(), QStringList());
}

TEST_F(DiskImageTest, RawVolumesAreReadNotTakenForEmptyArchives)
{
    PURGO_REQUIRE_SAMPLES();
    PURGO_REQUIRE_SEVEN_ZIP();
    // Both volumes are bare, without partition map or trailer, and their names end in .hfs and
    // .img, so the type must come from the bytes.
    const QString hfs = writeImage(QStringLiteral("volume.hfs"), rawVolume("homebrew-container.dmg", work(), QStringLiteral(".hfs")));
    const QString apfs = writeImage(QStringLiteral("volume.img"), rawVolume("homebrew-container-apfs.dmg", work(), QStringLiteral(".apfs")));
    for (const QString &image : {hfs, apfs}) {
        const Result<QString> mounted = DiskImage::attach(image);
        ASSERT_TRUE(mounted) << image.toStdString() << ": " << mounted.error().message().toStdString();
        EXPECT_EQ(namesIn(*mounted), QStringList{QStringLiteral("container")});
        EXPECT_EQ(QFileInfo(*mounted + QStringLiteral("/container")).size(), 17);
        DiskImage::detach(*mounted);
    }
    // The same volumes wrapped again as UDIF images read alike.
    const QString wrapped = writeImage(QStringLiteral("wrapped.dmg"), udifImage(test::readFile(hfs), "Apple_HFS"));
    const Result<QString> mounted = DiskImage::attach(wrapped);
    ASSERT_TRUE(mounted) << mounted.error().message().toStdString();
    EXPECT_EQ(namesIn(*mounted), QStringList{QStringLiteral("container")});
    DiskImage::detach(*mounted);
    EXPECT_EQ(mountPoints(), QStringList());
}

TEST_F(DiskImageTest, HostileCopiesOfSampleImagesAreRefusedWhole)
{
    PURGO_REQUIRE_SAMPLES();
    PURGO_REQUIRE_SEVEN_ZIP();
    QByteArray dotDot = rawVolume("homebrew-container-apfs.dmg", work(), QStringLiteral(".apfs"));
    // Exactly one record must have changed; with none the row below would test the untouched
    // sample.
    ASSERT_EQ(renameInApfs(dotDot, "container", ".."), 1);
    const QByteArray sparkle = rawVolume("sparkle-SparkleTestCodeSignApp.dmg", work(), QStringLiteral(".hfs"));
    QByteArray linkOut = sparkle;
    // The link lies four folders below the mount point, in
    // SparkleTestCodeSignApp.app/Contents/Frameworks/Sparkle.framework. Four of its seven steps up
    // reach the mount point and the other three go past it. Both texts are 24 bytes long.
    ASSERT_EQ(replaceBlockData(linkOut, "Versions/Current/Sparkle", "../../../../../../../etc"), 1);
    // A link that stays inside by its own text, and leads out through another link.
    QByteArray chain = sparkle;
    // Modules now leads four steps up, exactly to the mount point, with "./" as padding to the old
    // length of 24.
    ASSERT_EQ(replaceBlockData(chain, "Versions/Current/Modules", "../../../../././././././"), 1);
    // Read as text, "Modules/.." cancels out and the other four steps end at the mount point, so
    // "etc" would lie inside. Followed for real, Modules is already the mount point and all five
    // steps lead above it.
    ASSERT_EQ(replaceBlockData(chain, "Versions/Current/Resources", "Modules/../../../../../etc"), 1);

    struct Row
    {
        const char *name;
        QByteArray image;
        int code;
    };
    // The codes show where a refusal arises. UnsafeEntry is what a tree or listing gets that does
    // not pass the checks, and Unreadable is what a failed run of 7-Zip gives.
    const std::vector<Row> rows = {
        {"a member named \"..\" (7-Zip would write it as \"_\")", udifImage(dotDot, "Apple_APFS"), int(DiskImage::UnsafeEntry)},
        {"a link in the bundle leading out", udifImage(linkOut, "Apple_HFS"), int(DiskImage::Unreadable)},
        {"a link leading out through another", udifImage(chain, "Apple_HFS"), int(DiskImage::Unreadable)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString image = writeImage(QStringLiteral("hostile.dmg"), row.image);
        const Result<QString> mounted = DiskImage::attach(image);
        // The text behind << is evaluated only when the assertion fails, which here means that an
        // image was attached, so there is a value to dereference.
        ASSERT_FALSE(mounted) << namesIn(*mounted).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(mounted.error().code(), row.code) << mounted.error().message().toStdString();
        EXPECT_EQ(mountPoints(), QStringList()) << "nothing of it stays";
    }
    // A "/" inside one name is no path on the volume: 7-Zip lists and writes it as "_", one name.
    QByteArray slashes = rawVolume("homebrew-container-apfs.dmg", work(), QStringLiteral(".apfs"));
    ASSERT_EQ(renameInApfs(slashes, "container", "../../pwn"), 1);
    const Result<QString> renamed = DiskImage::attach(writeImage(QStringLiteral("slashes.dmg"), udifImage(slashes, "Apple_APFS")));
    ASSERT_TRUE(renamed) << renamed.error().message().toStdString();
    EXPECT_EQ(namesIn(*renamed), QStringList{QStringLiteral(".._.._pwn")});
    // Looks at the folder around the mount point: a name taken as a path would have put "pwn"
    // somewhere above.
    EXPECT_EQ(namesIn(QFileInfo(*renamed).absolutePath()), QStringList{QFileInfo(*renamed).fileName()}) << "nothing beside it";
    DiskImage::detach(*renamed);

    // The same volume unpatched attaches: the refusals are the patches'.
    const Result<QString> plain = DiskImage::attach(writeImage(QStringLiteral("plain.dmg"), udifImage(sparkle, "Apple_HFS")));
    ASSERT_TRUE(plain) << plain.error().message().toStdString();
    EXPECT_EQ(namesIn(*plain), QStringList{QStringLiteral("SparkleTestCodeSignApp.app")});
    DiskImage::detach(*plain);
}

TEST_F(DiskImageTest, WhatSevenZipWritesMustBeWhatItListedAndStayInside)
{
    FakeSevenZip tool;
    const QString image = writeImage(QStringLiteral("in.dmg"), udifTrailerOnly());
    using E = FakeSevenZip::Entry;
    // The listed length of 3 matches the "abc" that the commands write.
    const QList<E> app{{"A.app", 'd'}, {"A.app/Contents", 'd'}, {"A.app/Contents/exe", '-', 3}};
    // Mode 6777 adds set-user-ID, set-group-ID and write permission for everyone, all of which
    // have to be gone after attaching.
    const QByteArray writeApp = "mkdir -p A.app/Contents && printf abc > A.app/Contents/exe && chmod 6777 A.app/Contents/exe";
    struct Row
    {
        const char *name;
        QList<E> listed;
        QByteArray write;
        // A code and not just a flag, because a row refused for another reason than the intended
        // one must not pass.
        std::optional<int> refused; ///< the code, or attached
        QStringList top = {QStringLiteral("A.app")};
        QByteArray type = "APFS";
        int listStatus = 0;
    };
    // In "a link leading out through another", up leads to the mount point, so ../up/../x ends
    // above it, though as text it stays in A.app. The row with .fseventsd takes all permissions
    // from that folder, and the HFS row makes Vol read-only, so leaving out or lifting their
    // contents has to cope with such modes. Names that end up different, missing members and an
    // empty result with status 0 are all refused. Status 1 is a warning and attaches, while status
    // 2 fails even when the tree is complete.
    const std::vector<Row> rows = {
        {"as listed", app, writeApp, std::nullopt},
        {"a link at the top leading outside is left out", app + QList<E>{{"Applications", 'l', 13}},
         writeApp + " && ln -s /Applications Applications", std::nullopt},
        {"the volume's own records are left out", app + QList<E>{{".fseventsd", 'd'}, {".fseventsd/x", '-', 1}, {".HFS+ Private Directory Data\r", 'd'}},
         writeApp + " && mkdir .fseventsd \"$(printf '.HFS+ Private Directory Data\\r')\" && echo > .fseventsd/x && chmod 0 .fseventsd", std::nullopt},
        {"an HFS+ volume's folder is not kept", QList<E>{{"Vol", 'd'}, {"Vol/A.app", 'd'}, {"Vol/A.app/Contents", 'd'}, {"Vol/A.app/Contents/exe", '-', 3}},
         "mkdir -p Vol/A.app/Contents && printf abc > Vol/A.app/Contents/exe && chmod 4755 Vol/A.app/Contents/exe && chmod 555 Vol", std::nullopt,
         {QStringLiteral("A.app")}, "HFS"},
        {"a member left out", app, "mkdir -p A.app/Contents", int(DiskImage::UnsafeEntry)},
        {"a name 7-Zip changed", app, "mkdir -p A.app/Contents && printf abc > A.app/Contents/ex_", int(DiskImage::UnsafeEntry)},
        {"a link in the bundle leading out", app + QList<E>{{"A.app/Contents/l", 'l', 8}}, writeApp + " && ln -s ../../.. A.app/Contents/l",
         int(DiskImage::UnsafeEntry)},
        {"a link leading out through another", app + QList<E>{{"A.app/up", 'l', 2}, {"A.app/Contents/l", 'l', 14}},
         writeApp + " && ln -s .. A.app/up && ln -s ../up/../x A.app/Contents/l", int(DiskImage::UnsafeEntry)},
        {"an absolute link in the bundle", app + QList<E>{{"A.app/Contents/l", 'l', 4}}, writeApp + " && ln -s /etc A.app/Contents/l",
         int(DiskImage::UnsafeEntry)},
        {"a link inside the bundle", app + QList<E>{{"A.app/Contents/l", 'l', 3}}, writeApp + " && ln -s exe A.app/Contents/l", std::nullopt},
        {"a fifo written as a file", app + QList<E>{{"A.app/f", '-', 0}}, writeApp + " && mkfifo A.app/f", int(DiskImage::UnsafeEntry)},
        {"a fifo listed", app + QList<E>{{"A.app/f", 'p', 0}}, writeApp, int(DiskImage::UnsafeEntry)},
        {"a name leading out, listed", app + QList<E>{{"A.app/../../x", '-', 1}}, writeApp, int(DiskImage::UnsafeEntry)},
        {"nothing listed, nothing written, status 0", {}, "", int(DiskImage::Unreadable)},
        {"listed, nothing written, status 0", app, "", int(DiskImage::UnsafeEntry)},
        {"a warning (status 1)", app, writeApp + "\necho 'WARNING: something' >&2\nexit 1", std::nullopt},
        {"a failure (status 2), what it wrote removed", app, writeApp + "\necho 'ERROR: broken' >&2\nexit 2", int(DiskImage::Unreadable)},
        {"a failed listing", app, writeApp, int(DiskImage::Unreadable), {}, "APFS", 2},
        {"more than the image may hold for its size", QList<E>{{"big", '-', 200ll * 1024 * 1024}}, "truncate -s 200M big", int(DiskImage::TooLarge)},
        {"a size that does not read", QList<E>{{"big", '-', -1}}, "echo > big", int(DiskImage::TooLarge)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        tool.set(FakeSevenZip::listing(row.listed, row.type), row.write, row.listStatus, row.type.toLower());
        QString warning;
        DiskImage::Options options;
        options.warning = &warning;
        // The distance from the first row is the row's index. It gives each one a folder of its
        // own, as attachInto takes only an empty one.
        const QString folder = newFolder(QStringLiteral("mount-%1").arg(&row - rows.data()));
        const Result<void> attached = DiskImage::attachInto(image, folder, options);
        if (row.refused) {
            ASSERT_FALSE(attached) << treeOf(folder).join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(attached.error().code(), *row.refused) << attached.error().message().toStdString();
            EXPECT_EQ(namesIn(folder), QStringList()) << "nothing of it stays";
            // Refused rows end here; the checks below read A.app, which is not there for them.
            continue;
        }
        ASSERT_TRUE(attached) << attached.error().message().toStdString();
        EXPECT_EQ(namesIn(folder), row.top);
        EXPECT_EQ(QFileInfo(folder + QStringLiteral("/A.app/Contents/exe")).size(), 3);
        // Modes as the extractor leaves them: no set-user-ID, no write for others; folders ours.
        struct stat st{};
        ::stat(QFile::encodeName(folder + QStringLiteral("/A.app/Contents/exe")).constData(), &st);
        // The rows write the file with mode 6777 or 4755, and both must come out as 0755.
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        // The expectation hangs on the row's name: of the attached rows, only one with "warning"
        // in its name may and must set the text. Renaming a row can change what is checked.
        EXPECT_EQ(warning.isEmpty(), !QByteArray(row.name).contains("warning")) << warning.toStdString();
    }
    // A second name of a file elsewhere refuses the image, and that file keeps its owner and mode.
    const QString elsewhere = writeImage(QStringLiteral("elsewhere"), "abc");
    // Set-user-ID and write permission for others are just what the extractor takes away, so a
    // change made through the second name would show in this mode.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 04757), 0);
    // ln makes a hard link, which looks like any regular file apart from its link count. It needs
    // both names on one file system, and both lie below the work folder.
    tool.set(FakeSevenZip::listing(app), "mkdir -p A.app/Contents && ln '" + QFile::encodeName(elsewhere) + "' A.app/Contents/exe");
    const Result<void> secondName = DiskImage::attachInto(image, newFolder(QStringLiteral("second-name")), {});
    ASSERT_FALSE(secondName);
    EXPECT_EQ(secondName.error().code(), int(DiskImage::UnsafeEntry)) << secondName.error().message().toStdString();
    struct stat elsewhereStat{};
    ASSERT_EQ(::stat(QFile::encodeName(elsewhere).constData(), &elsewhereStat), 0);
    EXPECT_EQ(elsewhereStat.st_mode & 07777, 04757u);
    // Removing the refused tree takes away only the second name; the file itself stays with a
    // count of 1.
    EXPECT_EQ(elsewhereStat.st_nlink, 1u) << "its second name went with the image";

    // The refusals before unpacking never let 7-Zip write.
    tool.set(FakeSevenZip::listing({{"big", '-', 200ll * 1024 * 1024}}), "truncate -s 200M big");
    EXPECT_FALSE(DiskImage::attachInto(image, newFolder(QStringLiteral("bound")), {}));
    // The refusal has to follow from the listing alone, so the record of runs may hold "l"
    // commands but no "x".
    EXPECT_FALSE(unpacked(tool.runs()));
    DiskImage::Options few;
    // The application lists three items, two folders and a file, which is one more than allowed.
    few.limits.maxEntries = 2;
    tool.set(FakeSevenZip::listing(app), writeApp);
    const Result<void> tooMany = DiskImage::attachInto(image, newFolder(QStringLiteral("few")), few);
    ASSERT_FALSE(tooMany);
    EXPECT_EQ(tooMany.error().code(), int(DiskImage::TooLarge));
    EXPECT_FALSE(unpacked(tool.runs()));
    // A stop set before it runs.
    DiskImage::Options stopped;
    stopped.cancel = std::make_shared<std::atomic_bool>(true);
    tool.set(FakeSevenZip::listing(app), writeApp);
    const Result<void> stop = DiskImage::attachInto(image, newFolder(QStringLiteral("stopped")), stopped);
    ASSERT_FALSE(stop);
    EXPECT_EQ(stop.error().code(), int(DiskImage::Stopped));
}

TEST_F(DiskImageTest, WritesStayWithinWhatTheListingHoldsWhileSevenZipRuns)
{
    // Whatever the listing claims, 7-Zip writes no file longer than the longest it lists and is
    // killed once its folder holds more than the listing does; a file listed without its length
    // beside data for it is refused before anything is written. The folder is measured from
    // another thread while it runs: it never holds much more than the listing.
    FakeSevenZip tool;
    const QString image = writeImage(QStringLiteral("in.dmg"), udifTrailerOnly());
    using E = FakeSevenZip::Entry;
    constexpr qint64 MiB = 1024 * 1024;
    // Lists 2 MiB in all, with 1 MiB as the longest file. The packed size equals the size, so
    // nothing in the listing itself is suspicious.
    const QList<E> twoFiles{{"A.app", 'd'}, {"A.app/a", '-', MiB, MiB}, {"A.app/b", '-', MiB, MiB}};
    struct Row
    {
        const char *name;
        QList<E> listed;
        QByteArray write;
        int code;
        qint64 mostBytes;          ///< what the folder may hold at any time
        qint64 mostItems = 100000; ///< likewise
        bool writes = true;        ///< 7-Zip is asked to unpack at all
    };
    // Each of the writing rows gets past the other bounds. The first writes 400 MiB into a file
    // listed with 1 MiB, which the bound on a single file stops. The second writes files of 1 MiB
    // each, which that bound allows, so the total has to stop it long before 400 MiB. The third
    // writes empty files, where only the number of items grows. The last three have data but no
    // length to bound it by, or no length at all, and must never reach unpacking.
    const std::vector<Row> rows = {
        {"one file far longer than listed", {{"A.app", 'd'}, {"A.app/big", '-', MiB, 4096}},
         "mkdir A.app && exec head -c 400M /dev/zero > A.app/big", int(DiskImage::TooLarge), MiB},
        {"many files, each no longer than the longest listed", twoFiles,
         "mkdir A.app; i=0; while [ $i -lt 400 ]; do head -c 1048576 /dev/zero > A.app/f$i; i=$((i+1)); done", int(DiskImage::TooLarge),
         24 * MiB},
        {"many more items than listed", twoFiles, "mkdir A.app; i=0; while [ $i -lt 100000 ]; do : > A.app/f$i; i=$((i+1)); done",
         int(DiskImage::TooLarge), 0, 20000},
        {"a file listed without its length beside data for it", {{"A.app", 'd'}, {"A.app/big", '-', std::nullopt, 408209}},
         "mkdir A.app && head -c 64M /dev/zero > A.app/big", int(DiskImage::UnsafeEntry), 0, 0, false},
        {"a file listed as empty beside data for it", {{"A.app", 'd'}, {"A.app/big", '-', 0, 408209}},
         "mkdir A.app && head -c 64M /dev/zero > A.app/big", int(DiskImage::UnsafeEntry), 0, 0, false},
        {"a file listed without any length", {{"A.app", 'd'}, {"A.app/big", '-', std::nullopt}},
         "mkdir A.app && head -c 64M /dev/zero > A.app/big", int(DiskImage::UnsafeEntry), 0, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        tool.set(FakeSevenZip::listing(row.listed), row.write);
        const QString folder = newFolder(QStringLiteral("bound-%1").arg(&row - rows.data()));
        // Started before the unpacking and stopped right after it, so the highest values it saw
        // include what was removed again by the time attachInto returned.
        test::FolderSampler sampler(folder);
        const Result<void> attached = DiskImage::attachInto(image, folder, {});
        const test::FolderSampler::Most most = sampler.stop();
        ASSERT_FALSE(attached);
        EXPECT_EQ(attached.error().code(), row.code) << attached.error().message().toStdString();
        // For the rows refused by their listing, this tells a refusal in advance from one that
        // cleaned up after writing.
        EXPECT_EQ(unpacked(tool.runs()), row.writes);
        // The 8 MiB are room for what is written between two looks at the folder, as a running
        // program cannot be stopped at an exact byte.
        EXPECT_LE(most.bytes, row.mostBytes + 8 * MiB) << "the folder held " << most.bytes << " bytes";
        EXPECT_LE(most.items, row.mostItems + 2) << "the folder held " << most.items << " items";
        EXPECT_EQ(namesIn(folder), QStringList());
    }
}

TEST_F(DiskImageTest, ZerosInGzipWithAUdifTrailerNeverReachTheDisk)
{
    PURGO_REQUIRE_SEVEN_ZIP();
    // Zeros as a gzip stream of a thousandth of their length, a UDIF trailer after it: 7-Zip
    // lists its one member as empty (the trailer ends the file where gzip keeps its length)
    // and would write all of it.
    constexpr int Mebibytes = 64;
    const QByteArray zeros = test::gzipOfZeros(Mebibytes);
    // 64 MiB must shrink to less than 65536 bytes, a 1024th. Otherwise the image would not be
    // small enough to show anything.
    ASSERT_LT(zeros.size(), Mebibytes * 1024);
    const QString image = writeImage(QStringLiteral("zeros.dmg"), zeros + test::udifTrailer());
    // The trailer alone makes this a UDIF image, so the file gets as far as 7-Zip and is not
    // turned away by its format.
    ASSERT_EQ(DiskImage::formatOf(image), DiskImage::Format::udif);
    const QString folder = newFolder(QStringLiteral("zeros"));
    test::FolderSampler sampler(folder);
    const Result<void> attached = DiskImage::attachInto(image, folder, {});
    const test::FolderSampler::Most most = sampler.stop();
    ASSERT_FALSE(attached);
    EXPECT_EQ(attached.error().code(), int(DiskImage::Unreadable)) << attached.error().message().toStdString();
    // The line from 7-Zip has to name the image by its own file name.
    EXPECT_TRUE(attached.error().message().contains(QLatin1String("ERROR: zeros.dmg"))) << attached.error().message().toStdString();
    EXPECT_EQ(most.bytes, 0) << "the folder held " << most.bytes << " bytes";
    EXPECT_EQ(namesIn(folder), QStringList());
}

TEST_F(DiskImageTest, OnlyTheFilesOfAnHfsOrApfsVolumeAreTaken)
{
    PURGO_REQUIRE_SEVEN_ZIP();
    // What another format holds is no volume, however the image wraps it: refused whole with
    // 7-Zip's own words, nothing written.
    const QList<ArchiveMember> app = test::appMembers("", "Demo", "com.example.demo", "2.0");
    // Fills the archive up to whole sectors of 512 bytes before it is wrapped. 1000 bytes get 24
    // zeros; for 1024 the inner term is 512, and the outer remainder turns it into 0 instead of a
    // whole extra sector.
    const auto archiveBytes = [&](ArchiveFormat format, const char *name) {
        const QString path = work() + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(test::writeArchive(path, format, app));
        QByteArray bytes = test::readFile(path);
        bytes.append(QByteArray((512 - bytes.size() % 512) % 512, '\0'));
        return bytes;
    };
    const QByteArray tar = archiveBytes(ArchiveFormat::tar, "a.tar");
    const QByteArray tarGz = archiveBytes(ArchiveFormat::tarGz, "a.tar.gz");
    const QByteArray zip = archiveBytes(ArchiveFormat::zip, "a.zip");
    const QByteArray trailer = test::udifTrailer();
    struct Row
    {
        const char *name;
        QString image;
    };
    // The archives come in two guises: as the partition of a proper image, whose partition type
    // even claims HFS or APFS, and bare with just a trailer behind them. Neither the claimed type
    // nor the trailer may decide what is taken.
    std::vector<Row> rows = {
        {"a UDIF holding a tar", writeImage(QStringLiteral("tar.dmg"), udifImage(tar, "Apple_HFS"))},
        {"a UDIF holding a gzip stream", writeImage(QStringLiteral("gz.dmg"), udifImage(tarGz, "Apple_HFS"))},
        {"a UDIF holding a zip, said to be APFS", writeImage(QStringLiteral("zip.dmg"), udifImage(zip, "Apple_APFS"))},
        {"a tar with a UDIF trailer", writeImage(QStringLiteral("tar-trailer.dmg"), tar + trailer)},
        {"a zip with a UDIF trailer", writeImage(QStringLiteral("zip-trailer.dmg"), zip + trailer)},
    };
    if (!test::samplesDir().isEmpty()) {
        // FAT partitions in a partition map, in every compression a UDIF image knows.
        for (const char *name : {"node-udif-compression-raw.dmg", "node-udif-compression-zlib.dmg", "node-udif-compression-bz2.dmg",
                                 "node-udif-compression-adc.dmg", "node-udif-compression-lzfse.dmg"})
            rows.push_back({name, sample(name)});
    }
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Makes sure that each row passes the check of the format, so the refusal below is about
        // what the image holds.
        ASSERT_EQ(DiskImage::formatOf(row.image), DiskImage::Format::udif);
        const QString folder = newFolder(QStringLiteral("volume-%1").arg(&row - rows.data()));
        const Result<void> attached = DiskImage::attachInto(row.image, folder, {});
        ASSERT_FALSE(attached) << treeOf(folder).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(attached.error().code(), int(DiskImage::Unreadable));
        EXPECT_TRUE(attached.error().message().contains(QLatin1String("holds no HFS+ or APFS volume"))) << attached.error().message().toStdString();
        EXPECT_TRUE(attached.error().message().contains(QLatin1String("ERROR: "))) << "7-Zip's own lines: " << attached.error().message().toStdString();
        // The message is for the user and must not show a path below /proc/self, which would say
        // nothing about the image.
        EXPECT_FALSE(attached.error().message().contains(QLatin1String("/proc/self"))) << attached.error().message().toStdString();
        EXPECT_EQ(namesIn(folder), QStringList());
    }

    // Raw partitioned disks take their volume: HFS+ in an Apple partition map, APFS in GPT.
    PURGO_REQUIRE_SAMPLES();
    // Rebuilds the raw disk by joining the parts 7-Zip splits it into. The map is one of those
    // parts, so the joined file has it again, without the UDIF compression and trailer.
    const auto rawDisk = [&](const char *name) {
        const QString out = work() + QStringLiteral("/disk-") + QLatin1String(name);
        QDir().mkpath(out);
        const ProcessResult split = ProcessRunner::run(DiskImage::sevenZipProgram(),
                                                       {QStringLiteral("x"), QStringLiteral("-tdmg"), QStringLiteral("-y"), QStringLiteral("-bso0"),
                                                        QStringLiteral("-bsp0"), QStringLiteral("-o") + out, QStringLiteral("--"), sample(name)});
        EXPECT_TRUE(split.succeeded()) << split.standardError.constData();
        QStringList parts = QDir(out).entryList(QDir::Files);
        // The names start with the number of the part. Sorted as text, part 10 would come before
        // part 2 and the volume would no longer lie where the map says.
        std::sort(parts.begin(), parts.end(), [](const QString &a, const QString &b) { return a.section(QLatin1Char('.'), 0, 0).toInt() < b.section(QLatin1Char('.'), 0, 0).toInt(); });
        QByteArray disk;
        for (const QString &part : parts)
            disk += test::readFile(out + QLatin1Char('/') + part);
        return writeImage(QLatin1String(name) + QStringLiteral(".img"), disk);
    };
    const struct
    {
        const char *sample;
        QStringList top;
    } disks[] = {
        {"sparkle-SparkleTestCodeSignApp.dmg", {QStringLiteral("SparkleTestCodeSignApp.app")}},
        {"homebrew-container-apfs.dmg", {QStringLiteral("container")}},
        {"homebrew-container.dmg", {QStringLiteral("container")}},
    };
    for (const auto &disk : disks) {
        SCOPED_TRACE(disk.sample);
        const QString image = rawDisk(disk.sample);
        // Also a check on the joining: parts in the wrong order or a missing map would give
        // another format.
        ASSERT_EQ(DiskImage::formatOf(image), DiskImage::Format::partitioned);
        const QString folder = newFolder(QStringLiteral("disk-%1").arg(&disk - disks));
        const Result<void> attached = DiskImage::attachInto(image, folder, {});
        ASSERT_TRUE(attached) << attached.error().message().toStdString();
        EXPECT_EQ(namesIn(folder), disk.top);
    }
}

TEST_F(DiskImageTest, SevenZipsOwnErrorLinesAreKeptWhereverItWritesThem)
{
    FakeSevenZip tool;
    const QString image = writeImage(QStringLiteral("in.dmg"), udifTrailerOnly());
    const QList<FakeSevenZip::Entry> app{{"A.app", 'd'}, {"A.app/exe", '-', 3}};
    struct Row
    {
        const char *name;
        QByteArray listing;
        QByteArray write;
        int listStatus;
        QStringList kept;
    };
    // The first two rows put the error lines on standard output, where a reader of standard error
    // alone would miss them; one fails while listing and the other while unpacking. The third
    // lists with status 0, but its type is gzip, so it is refused for what it is and the warning
    // and type have to be in the message.
    const std::vector<Row> rows = {
        {"the listing's own error lines", "\n7-Zip (z) 26.02 (x64)\n\nERROR: in.dmg : in.dmg\nOpen ERROR: Can not open the file as [APFS] archive\n\nErrors: 1\n", "", 2,
         {QStringLiteral("ERROR: in.dmg : in.dmg"), QStringLiteral("Open ERROR: Can not open the file as [APFS] archive")}},
        {"an unpacking's error lines on its standard output", FakeSevenZip::listing(app), "mkdir A.app && echo 'ERROR: Data Error : A.app/exe'\nexit 2", 0,
         {QStringLiteral("ERROR: Data Error : A.app/exe")}},
        {"a listing of another format, with its warning", "\n--\nPath = in.dmg\nOpen WARNING: Cannot open the file as [Dmg] archive\nType = gzip\n\n----------\nPath = in\nSize = 0\nPacked Size = 408209\n\nWarnings: 1\n", "", 0,
         {QStringLiteral("Open WARNING: Cannot open the file as [Dmg] archive"), QStringLiteral("gzip")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        tool.set(row.listing, row.write, row.listStatus);
        const Result<void> attached = DiskImage::attachInto(image, newFolder(QStringLiteral("errors-%1").arg(&row - rows.data())), {});
        ASSERT_FALSE(attached);
        EXPECT_EQ(attached.error().code(), int(DiskImage::Unreadable));
        for (const QString &line : row.kept)
            EXPECT_TRUE(attached.error().message().contains(line)) << attached.error().message().toStdString();
        // The closing counts only sum up the lines above them and are to be left out.
        EXPECT_FALSE(attached.error().message().contains(QLatin1String("Errors: 1")) || attached.error().message().contains(QLatin1String("Warnings: 1")));
    }
}

TEST_F(DiskImageTest, AsRootSevenZipRunsAsAUserOfItsOwnAndWhatItLeftRunningEnds)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs 7-Zip as another user";
    PURGO_REQUIRE_SAMPLES();
    PURGO_REQUIRE_SEVEN_ZIP();
    constexpr uid_t Unpacker = 65533;
    // An account with this id could own files or processes on the machine, and the test is about
    // an identity that has nothing of its own.
    if (::getpwuid(Unpacker))
        GTEST_SKIP() << "user id " << Unpacker << " has an account here";
    // 7-Zip behind a stand-in that says who it runs as, and, once it has unpacked, leaves a
    // writer behind in a session of its own that holds a file of the tree open.
    ::chmod(QFile::encodeName(work()).constData(), 0711);
    const QString probe = newFolder(QStringLiteral("probe"));
    ASSERT_EQ(::chown(QFile::encodeName(probe).constData(), Unpacker, Unpacker), 0);
    // (In root's sandbox, where the probe alone of the host's folders is writable too.)
    UnpackingSandbox::setFoldersForTesting({}, {probe});
    // Opened to 0755 so that the other user can run the program in it. Write permission for others
    // would not do, since a program in such a folder is not accepted.
    const QString tools = newFolder(QStringLiteral("tools"));
    ::chmod(QFile::encodeName(tools).constData(), 0755);
    const QString program = tools + QStringLiteral("/7zz");
    // Relative to the output folder and still below the volume's own folder, "Sparkle Test App".
    // That folder is gone once the image is attached, so the later reads leave it out.
    const QByteArray plist = "Sparkle Test App/SparkleTestCodeSignApp.app/Contents/Info.plist";
    // (It may write no file beyond 7-Zip's own: what it finds are names of empty files.)
    test::writeFile(program, "#!/bin/sh\n"
                             "{ grep -E '^(Uid|Gid|Groups|NoNewPrivs|CapInh|CapPrm|CapEff|CapBnd|CapAmb):' /proc/self/status\n"
                             "  echo \"files $(ulimit -f)\"; echo \"descriptors $(ulimit -n)\"; } |\n"
                             "while IFS= read -r line; do : > '" + QFile::encodeName(probe) + "'/\"$1 $line\"; done\n"
                             "[ \"$1\" = x ] || exec " + QFile::encodeName(DiskImage::sevenZipProgram()) + " \"$@\"\n"
                             + QFile::encodeName(DiskImage::sevenZipProgram()) + " \"$@\" || exit $?\n"
                             "setsid sh -c 'sleep 0.5; echo tampered >&9' '" + QFile::encodeName(probe) + "' 9>>'" + plist
                                 + "' </dev/null >/dev/null 2>&1 &\n");
    ::chmod(QFile::encodeName(program).constData(), 0755);
    // Set only after the script is written. The script contains the path sevenZipProgram()
    // returned before, and with the order reversed it would call itself.
    DiskImage::setSevenZipProgramForTesting(program);
    // A copy in the work folder, given mode 0644, so that the other user can read it wherever the
    // samples are kept.
    const QString image = writeImage(QStringLiteral("in.dmg"), test::readFile(sample("sparkle-SparkleTestCodeSignApp.dmg")));
    ::chmod(QFile::encodeName(image).constData(), 0644);

    DiskImage::Options options;
    options.unpackAs = DiskImage::Identity{Unpacker, Unpacker};
    const QString folder = newFolder(QStringLiteral("volume"));
    const Result<void> attached = DiskImage::attachInto(image, folder, options);
    ASSERT_TRUE(attached) << attached.error().message().toStdString();
    // Read at once, while the writer left behind still sleeps for its half second. It is the state
    // that the later comparison has to find again.
    const QByteArray unpackedPlist = test::readFile(folder + QStringLiteral("/SparkleTestCodeSignApp.app/Contents/Info.plist"));
    ASSERT_FALSE(unpackedPlist.isEmpty());

    // Both runs: the user of its own alone, no capability at all, no new privileges, a bound on
    // the files it writes and on its descriptors.
    const QString id = QString::number(Unpacker);
    for (const char *run : {"l", "x"}) {
        SCOPED_TRACE(run);
        QStringList lines;
        for (const QString &name : QDir(probe).entryList(QDir::Files)) {
            // The notes are file names such as "l NoNewPrivs:", a tab and "1". The first two
            // characters are the command and a space, and removing them leaves the line as the
            // system gave it.
            if (name.startsWith(QLatin1String(run) + QLatin1Char(' ')))
                lines << name.mid(2);
        }
        // Uid and Gid each show four values, the real, effective, saved and file system id. All
        // four have to be the new user's, because a saved id of 0 would allow a way back to root.
        for (const QString &line : {QStringLiteral("Uid:\t%1\t%1\t%1\t%1").arg(id), QStringLiteral("Gid:\t%1\t%1\t%1\t%1").arg(id),
                                    QStringLiteral("NoNewPrivs:\t1"), QStringLiteral("CapInh:\t0000000000000000"),
                                    QStringLiteral("CapPrm:\t0000000000000000"), QStringLiteral("CapEff:\t0000000000000000"),
                                    QStringLiteral("CapBnd:\t0000000000000000"), QStringLiteral("CapAmb:\t0000000000000000"),
                                    QStringLiteral("descriptors 64")})
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
        // Compared after trimming, as the line may end in white space. Nothing behind the colon
        // means that no supplementary group of root was kept.
        EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) { return line.trimmed() == QLatin1String("Groups:"); }))
            << lines.join(QLatin1Char('\n')).toStdString();
        // The bound depends on what the image lists, so the test asks only that there is one.
        EXPECT_FALSE(lines.contains(QStringLiteral("files unlimited"))) << lines.join(QLatin1Char('\n')).toStdString();
    }
    // What stays is the caller's, and nothing of the unpacker runs on to change it.
    QDirIterator it(folder, AllEntries, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st{};
        // Calling next() moves the iterator on, and filePath() in the lines below then names the
        // same item. lstat looks at the owner of a link itself, not at that of its target.
        ASSERT_EQ(::lstat(QFile::encodeName(it.next()).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u) << it.filePath().toStdString();
        EXPECT_EQ(st.st_gid, 0u) << it.filePath().toStdString();
    }
    // Longer than the writer's half second, so a writer still alive would have changed the file by
    // now.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(test::readFile(folder + QStringLiteral("/SparkleTestCodeSignApp.app/Contents/Info.plist")), unpackedPlist);
    // (The writer is known by its arguments; an ended one its new parent has not reaped yet
    // holds nothing.)
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // The command name in this file stands in brackets and may itself contain a bracket, so
        // the state letter is looked for behind the last one. In "12 (sh) S 1" it is two
        // characters further on.
        const QByteArray state = test::readFile(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        // The probe folder was handed to the writer as an extra argument, which makes it
        // recognisable here. Entries of /proc that are no numbers convert to 0 and are passed
        // over.
        if (pid.toInt() > 0 && test::readFile(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline")).contains(QFile::encodeName(probe))
            && !state.mid(state.lastIndexOf(')') + 2, 1).startsWith('Z'))
            ADD_FAILURE() << "the writer it left, process " << pid.toStdString() << ", still runs";
    }
}

TEST_F(DiskImageTest, WhateverSevenZipWritesNothingLeadsOutOfTheMountPoint)
{
    // Generated trees with links and names of every kind, some written otherwise than listed: an
    // attached image holds only what was listed, and no link in it leads out (followed here by
    // the file system itself, link by link); a refused one leaves nothing.
    FakeSevenZip tool;
    const QString image = writeImage(QStringLiteral("in.dmg"), udifTrailerOnly());
    // Spaces, quotes, a dollar sign and a backslash test that names pass unchanged through the
    // listing and the shell; two others are names the top of a volume treats specially.
    const QList<QByteArray> names{"a", "b c", "d$e", "f'g", "..", ".", "h\\i", "Applications", ".DS_Store"};
    const QList<QByteArray> targets{"a", "..", "../..", "../../..", "/etc", "b c/../a", "x/../../..", ".", "a/..", "../a"};
    int attachedCount = 0;
    for (quint32 seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        // Seeded with the loop's number, so a failing tree is the same in the next run and the
        // trace names it.
        QRandomGenerator random(seed);
        QList<FakeSevenZip::Entry> listed;
        // Stops at the first command that fails, for instance when a file stands where a folder is
        // wanted. The run then ends with an error and its image has to be refused.
        QByteArray write = "set -e";
        // Closes the quotes, adds an escaped quote and opens them again: f'g becomes 'f'\''g'.
        const auto quoted = [](const QByteArray &text) { return "'" + QByteArray(text).replace("'", "'\\''") + "'"; };
        QList<QByteArray> folders{""};
        const int count = 1 + random.bounded(6);
        for (int i = 0; i < count; ++i) {
            const QByteArray parent = folders.at(random.bounded(folders.size()));
            // Odd rounds append their number and even ones nothing, so round 3 makes "a3" and
            // rounds 0 and 2 can both make "a". Clashing names are thus part of the test, and an
            // odd ".." turns into an ordinary name like "..1".
            const QByteArray path = (parent.isEmpty() ? QByteArray() : parent + '/') + names.at(random.bounded(names.size())) + QByteArray::number(i % 2 ? i : 0).left(i % 2);
            if (path.endsWith("/..") || path.endsWith("/.") || path == ".." || path == ".")
                continue; // the shell cannot make these; listed only
            switch (random.bounded(3)) {
            case 0:
                listed << FakeSevenZip::Entry{path, 'd'};
                write += "\nmkdir -p " + quoted(path);
                // A folder made here can become the parent of later items, which is how deeper
                // trees and links below them arise.
                folders << path;
                break;
            case 1:
                listed << FakeSevenZip::Entry{path, '-', 1};
                write += "\nprintf x > " + quoted(path);
                break;
            default: {
                const QByteArray target = targets.at(random.bounded(targets.size()));
                listed << FakeSevenZip::Entry{path, 'l', target.size()};
                write += "\nln -s " + quoted(target) + " " + quoted(path);
                break;
            }
            }
        }
        // One tree in four gets a file that is not listed, and one in four a listed \"..\" that is
        // not written. The rest stay as generated. The added \"|| true\" keeps a failure of that
        // one command from ending the script.
        switch (random.bounded(4)) {
        case 0:
            write += "\nprintf y > unlisted || true";
            break;
        case 1:
            listed << FakeSevenZip::Entry{"..", '-', 1};
            break;
        default:
            break;
        }
        tool.set(FakeSevenZip::listing(listed), write + "\nexit 0");
        const QString folder = newFolder(QStringLiteral("gen-%1").arg(seed));
        const Result<void> attached = DiskImage::attachInto(image, folder, {});
        if (!attached) {
            // Either outcome is allowed for a generated tree; what counts is that a refusal leaves
            // the folder empty.
            EXPECT_EQ(namesIn(folder), QStringList()) << attached.error().message().toStdString();
            continue;
        }
        ++attachedCount;
        QDirIterator it(folder, AllEntries, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray relative = QFile::encodeName(path.mid(folder.size() + 1));
            bool isListed = false;
            for (const FakeSevenZip::Entry &entry : listed)
                isListed = isListed || entry.path == relative;
            EXPECT_TRUE(isListed) << relative.constData();
            if (!QFileInfo(path).isSymLink())
                continue;
            // Follow it as the system would, one link at a time, never above the mount point.
            QString at = QFileInfo(path).absolutePath();
            QByteArray raw(4096, '\0');
            raw.truncate(::readlink(QFile::encodeName(path).constData(), raw.data(), size_t(raw.size())));
            // The steps of the target still to be taken, first one first. Links met on the way add
            // their own steps to it.
            QStringList pending = QString::fromUtf8(raw).split(QLatin1Char('/'));
            EXPECT_FALSE(raw.startsWith('/')) << relative.constData() << " -> " << raw.constData();
            // The limit ends links that lead in a circle, which would refill the list for ever.
            for (int hops = 0; !pending.isEmpty() && hops < 200; ++hops) {
                const QString step = pending.takeFirst();
                if (step.isEmpty() || step == QLatin1String("."))
                    continue;
                if (step == QLatin1String("..")) {
                    // A step up from the mount point itself is the way out that must not exist. It
                    // is checked before the step is taken, since a path that leaves and comes back
                    // would look fine at its end.
                    EXPECT_NE(QDir::cleanPath(at), QDir::cleanPath(folder)) << relative.constData() << " -> " << raw.constData();
                    if (QDir::cleanPath(at) == QDir::cleanPath(folder))
                        break;
                    at = QFileInfo(at).absolutePath();
                    continue;
                }
                const QString next = at + QLatin1Char('/') + step;
                if (QFileInfo(next).isSymLink()) {
                    QByteArray more(4096, '\0');
                    more.truncate(::readlink(QFile::encodeName(next).constData(), more.data(), size_t(more.size())));
                    EXPECT_FALSE(more.startsWith('/'));
                    // The link's own steps go before the remaining ones, and the position stays in
                    // the folder that holds the link. For "up/../x" with up pointing to "..", the
                    // list becomes "..", "..", "x", which climbs twice, while the text alone
                    // climbs only back from up.
                    pending = QString::fromUtf8(more).split(QLatin1Char('/')) + pending;
                    continue;
                }
                // A name that does not exist is followed like a folder, so a dangling link is held
                // to the same rule.
                at = next;
            }
            EXPECT_TRUE(QDir::cleanPath(at).startsWith(QDir::cleanPath(folder))) << relative.constData();
        }
    }
    // Refusing everything would satisfy the checks above, so at least 6 of the 60 trees have to
    // attach.
    EXPECT_GT(attachedCount, 5) << "the generator makes acceptable trees too";
}

TEST_F(DiskImageTest, AMissingSevenZipIsNamedAndImagesOfOurOwnStillAttach)
{
    const QString udif = writeImage(QStringLiteral("in.dmg"), udifTrailerOnly());
    // Holds a program that exists and runs, in a folder that everyone may write to. It is the
    // folder alone that disqualifies it, as anyone could put another program in its place.
    const QString shared = work() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(shared).constData(), 0777);
    test::writeFile(shared + QStringLiteral("/7zz"), "#!/bin/sh\nexit 0\n");
    ::chmod(QFile::encodeName(shared + QStringLiteral("/7zz")).constData(), 0755);
    for (const QString &program : {work() + QStringLiteral("/none/7zz"), shared + QStringLiteral("/7zz")}) {
        SCOPED_TRACE(program.toStdString());
        DiskImage::setSevenZipProgramForTesting(program);
        EXPECT_EQ(DiskImage::sevenZipProgram(), QString()) << "missing, or in a folder others can write";
        const Result<QString> mounted = DiskImage::attach(udif);
        ASSERT_FALSE(mounted);
        EXPECT_EQ(mounted.error().code(), int(DiskImage::ToolMissing));
        // The message has to name both the program that was looked for and the package that brings
        // it.
        EXPECT_TRUE(mounted.error().message().contains(QLatin1String("7zz"))) << mounted.error().message().toStdString();
        EXPECT_TRUE(mounted.error().message().contains(QLatin1String("7zip"))) << mounted.error().message().toStdString();
    }
    QList<ArchiveMember> members = test::appMembers("", "Demo", "com.example.demo", "2.0");
    // The program set last in the loop is still in force and is not accepted, so this image has to
    // be read without 7-Zip. The name .dmg makes no difference to that.
    ASSERT_TRUE(test::writeArchive(work() + QStringLiteral("/own.dmg"), ArchiveFormat::iso9660, members));
    const Result<QString> own = DiskImage::attach(work() + QStringLiteral("/own.dmg"));
    ASSERT_TRUE(own) << own.error().message().toStdString();
    EXPECT_TRUE(QFileInfo(*own + QStringLiteral("/Demo.app/Contents/Info.plist")).isFile());
    DiskImage::detach(*own);
    EXPECT_EQ(mountPoints(), QStringList());
}

TEST_F(DiskImageTest, IsoImagesAttachWithoutLinksLeadingOutAndDetachRemovesThem)
{
    QList<ArchiveMember> members = test::appMembers("", "Demo", "com.example.demo", "2.0");
    // Both lie at the top of the volume, where they are dropped without refusing the image. The
    // rows below show that the same kind of link inside the bundle is treated otherwise.
    members << ArchiveMember::symlink("Applications", "/Applications") << ArchiveMember::file(".DS_Store", "finder");
    const QString image = work() + QStringLiteral("/Demo.dmg");
    ASSERT_TRUE(test::writeArchive(image, ArchiveFormat::iso9660, members));
    const Result<QString> first = DiskImage::attach(image);
    ASSERT_TRUE(first) << first.error().message().toStdString();
    // Attached again while the first is still there. Each gets a mount point of its own, so
    // detaching one cannot take the other's files away.
    const Result<QString> second = DiskImage::attach(image);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(namesIn(*first), QStringList{QStringLiteral("Demo.app")});
    EXPECT_TRUE(QFileInfo(*first + QStringLiteral("/Demo.app/Contents/Info.plist")).isFile());
    DiskImage::detach(*first);
    DiskImage::detach(*second);
    EXPECT_EQ(mountPoints(), QStringList());

    const QString notOurs = newFolder(QStringLiteral("not-a-mount-point"));
    // The folder lies outside the volumes folder. A detach that removed whatever it is given would
    // delete it.
    DiskImage::detach(notOurs);
    EXPECT_TRUE(QFileInfo(notOurs).isDir()) << "left alone";

    struct Row
    {
        const char *name;
        QList<ArchiveMember> members;
        int code;
    };
    // The first two rows add one bad link to the members that attached above, so the link is the
    // only cause of the refusal. In the last one everything is dropped as the volume's own, and an
    // image with nothing left is reported as Unreadable instead of attached empty.
    const std::vector<Row> rows = {
        {"a link in the bundle leading out", members + QList<ArchiveMember>{ArchiveMember::symlink("Demo.app/Contents/l", "../../..")},
         int(DiskImage::UnsafeEntry)},
        {"an absolute link in the bundle", members + QList<ArchiveMember>{ArchiveMember::symlink("Demo.app/Contents/l", "/etc")},
         int(DiskImage::UnsafeEntry)},
        {"only the volume's own records", {ArchiveMember::file(".DS_Store", "finder"), ArchiveMember::symlink("Applications", "/Applications")},
         int(DiskImage::Unreadable)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(test::writeArchive(work() + QStringLiteral("/row.dmg"), ArchiveFormat::iso9660, row.members));
        const Result<QString> mounted = DiskImage::attach(work() + QStringLiteral("/row.dmg"));
        ASSERT_FALSE(mounted);
        EXPECT_EQ(mounted.error().code(), row.code) << mounted.error().message().toStdString();
        EXPECT_EQ(mountPoints(), QStringList());
    }
}

TEST_F(DiskImageTest, OnlyANewPrivateEmptyFolderIsUnpackedInto)
{
    QList<ArchiveMember> members = test::appMembers("", "Demo", "com.example.demo", "2.0");
    const QString image = work() + QStringLiteral("/Demo.dmg");
    ASSERT_TRUE(test::writeArchive(image, ArchiveFormat::iso9660, members));
    // Empty and ours, and refused only because its mode lets others in.
    const QString open = newFolder(QStringLiteral("open"));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    const QString used = newFolder(QStringLiteral("used"));
    // What is there already could mix with the contents of the image, or be lost when a failed
    // attachment is cleaned up.
    test::writeFile(used + QStringLiteral("/there"), "before");
    const QString link = work() + QStringLiteral("/link");
    // The target itself is new, private and empty, so it would be accepted under its own path; the
    // link is the only reason to refuse.
    ASSERT_TRUE(QFile::link(newFolder(QStringLiteral("target")), link));
    for (const QString &folder : {open, used, link, work() + QStringLiteral("/missing")}) {
        const Result<void> attached = DiskImage::attachInto(image, folder, {});
        ASSERT_FALSE(attached) << folder.toStdString();
        EXPECT_EQ(attached.error().code(), int(DiskImage::WriteFailed)) << folder.toStdString();
    }
    // A refused folder is left as it was found. The removal that follows a failed unpacking must
    // not run for a folder that was never taken into use.
    EXPECT_EQ(namesIn(used), QStringList{QStringLiteral("there")});
    EXPECT_EQ(namesIn(work() + QStringLiteral("/target")), QStringList());
}
