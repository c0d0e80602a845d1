/*
 * Checks how Mach-O headers are turned into lists of processor types, from bytes in memory up to
 * whole application bundles. Small builders put thin and universal headers together byte by byte,
 * and a table pairs each with the list or the error that MachO::architectures must give. Later
 * tests go through architecturesOfFile and Bundle with files on disk, so a failure there while the
 * header table passes points at finding or opening the file. The tests share no state.
 */
#include "platform/MachO.h"

#include "platform/Bundle.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <random>
#include <sys/stat.h>

using namespace purgo::platform;

namespace {

QByteArray big32(quint32 v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    // The length is given because header fields are full of zero bytes: big32(7) is 00 00 00 07,
    // and a constructor that looked for a terminator would return an empty array.
    return QByteArray(bytes, 4);
}

QByteArray little32(quint32 v)
{
    const char bytes[] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(bytes, 4);
}

QByteArray big64(quint64 v)
{
    return big32(quint32(v >> 32)) + big32(quint32(v));
}

/// A thin header: magic, processor type and the rest of the fields, padded to `size` bytes.
QByteArray thin(quint32 magic, quint32 cpuType, bool littleEndian, int size)
{
    // Only the byte order of the two fields differs, so 0xfeedface starts with ce fa ed fe on disk
    // when little-endian and with fe ed fa ce when big-endian. These fields take 8 bytes, so
    // `size` must be at least 8; a size of 20 adds 12 zero bytes.
    QByteArray data = littleEndian ? little32(magic) + little32(cpuType) : big32(magic) + big32(cpuType);
    data.append(QByteArray(size - data.size(), '\0'));
    return data;
}

struct Slice
{
    quint32 cpuType;
    quint64 offset;
    quint64 size;
};

// Builds a universal header, which is big-endian whatever the slices hold. The default `count` of
// quint32(-1) stands for the real number of slices; another value lets a test claim more entries
// than the table has.
QByteArray fat(const QList<Slice> &slices, bool wide, quint32 count = quint32(-1))
{
    QByteArray data = big32(wide ? 0xcafebabf : 0xcafebabe) + big32(count == quint32(-1) ? quint32(slices.size()) : count);
    for (const Slice &s : slices) {
        // An entry takes 20 bytes, or 32 when `wide` doubles offset and size to 64 bits and adds a
        // closing field. One narrow slice therefore gives 8 + 20 = 28 bytes of header and table.
        data += big32(s.cpuType) + big32(3);
        if (wide)
            data += big64(s.offset) + big64(s.size) + big32(12) + big32(0);
        else
            data += big32(quint32(s.offset)) + big32(quint32(s.size)) + big32(12);
    }
    return data;
}

} // namespace

TEST(MachOTest, HeadersGiveTheirProcessorTypes)
{
    using Types = QList<qint32>;
    struct Row
    {
        const char *name;
        QByteArray head;
        qint64 fileSize; // -1: the head's size
        // No value means that the header must be refused with InvalidData.
        std::optional<Types> expected;
    };
    // The refused slices each break one bound. 4096 + 100 = 4196 lies past a file of 4100 bytes,
    // and offset 4 lies inside the 28 bytes of header and table. 0xffffffffffffff00 + 0x200 wraps
    // to 0x100, which would pass a check that just compared the sum with the file size. A count of
    // 3 needs 8 + 60 = 68 bytes where 28 are given.
    const Row rows[] = {
        {"thin 32-bit little-endian i386", thin(0xfeedface, 7, true, 28), -1, Types{MachO::CpuTypeI386}},
        {"thin 64-bit little-endian x86-64", thin(0xfeedfacf, 0x01000007, true, 32), -1, Types{MachO::CpuTypeX86_64}},
        {"thin 32-bit big-endian PowerPC", thin(0xfeedface, 18, false, 28), -1, Types{MachO::CpuTypePowerPC}},
        {"thin 64-bit arm64", thin(0xfeedfacf, 0x0100000c, true, 32), -1, Types{MachO::CpuTypeArm64}},
        {"universal x86-64 and i386", fat({{0x01000007, 4096, 100}, {7, 8192, 100}}, false), 8292,
         Types{MachO::CpuTypeX86_64, MachO::CpuTypeI386}},
        {"universal with 64-bit offsets", fat({{0x0100000c, 16384, 10}}, true), 16394, Types{MachO::CpuTypeArm64}},
        {"empty", {}, -1, std::nullopt},
        {"three bytes", "\xfe\xed\xfa", -1, std::nullopt},
        {"unknown magic", thin(0x7f454c46, 7, false, 64), -1, std::nullopt},
        {"thin header cut short", thin(0xfeedfacf, 7, true, 20), -1, std::nullopt},
        {"universal without slices", fat({}, false), -1, std::nullopt},
        {"universal with too many slices", fat({}, false, MachO::MaxSlices + 1), 1 << 20, std::nullopt},
        {"slice table longer than the data", fat({{7, 100, 10}}, false, 3), 1 << 20, std::nullopt},
        {"slice past the end of the file", fat({{7, 4096, 100}}, false), 4100, std::nullopt},
        {"slice inside the slice table", fat({{7, 4, 10}}, false), 4096, std::nullopt},
        {"slice whose end wraps around", fat({{7, 0xffffffffffffff00ull, 0x200}}, true), 4096, std::nullopt},
        {"file smaller than the data read", thin(0xfeedface, 7, true, 28), 10, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto types = MachO::architectures(row.head, row.fileSize < 0 ? row.head.size() : row.fileSize);
        // Stops the row on a mismatch, because both branches below read a value or an error that
        // would not be there.
        ASSERT_EQ(types.ok(), row.expected.has_value());
        if (row.expected) {
            EXPECT_EQ(*types, *row.expected);
        } else {
            EXPECT_EQ(types.error().code(), Error::InvalidData);
        }
    }
}

TEST(MachOTest, RealExecutablesInPlace)
{
    PURGO_REQUIRE_SAMPLES();
    const QString folder = purgo::test::samplesDir() + "/macho";
    struct Row
    {
        const char *file;
        // Without a value the file must give an error, but its code is left open here.
        std::optional<QList<qint32>> expected;
    };
    const Row rows[] = {
        {"homebrew-fat-x86_64-i386.dylib", QList<qint32>{MachO::CpuTypeX86_64, MachO::CpuTypeI386}},
        {"homebrew-i386.bundle", QList<qint32>{MachO::CpuTypeI386}},
        {"homebrew-x86_64.dylib", QList<qint32>{MachO::CpuTypeX86_64}},
        {"object-testfiles-base-aarch64-codesign", QList<qint32>{MachO::CpuTypeArm64}},
        {"llvm-macho-invalid-fat-header", std::nullopt},
        // The slice table names ARM; the header is what counts.
        {"llvm-macho-invalid-fat_cputype", QList<qint32>{MachO::CpuTypeArm}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        const auto types = MachO::architecturesOfFile(folder + '/' + QString::fromLatin1(row.file));
        ASSERT_EQ(types.ok(), row.expected.has_value());
        if (row.expected) {
            EXPECT_EQ(*types, *row.expected);
        }
    }
}

TEST(MachOTest, DamagedCopiesNeverCrashOrReadOutside)
{
    // Every prefix and many byte-flipped copies of a universal and a thin header: each gives a
    // list or an error, and a list only holds slices that fit in the data given.
    const QList<QByteArray> seeds = {fat({{0x01000007, 4096, 100}, {7, 8192, 100}}, false) + QByteArray(8300, 'x'),
                                     fat({{0x0100000c, 64, 10}, {7, 80, 10}}, true) + QByteArray(100, 'y'),
                                     thin(0xfeedfacf, 0x01000007, true, 64)};
    // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
    std::mt19937 random(7);
    for (const QByteArray &seed : seeds) {
        // The prefix length is also passed as the file size, so the data is complete for its size
        // and the cut alone is tested.
        for (qsizetype n = 0; n <= std::min<qsizetype>(seed.size(), 200); ++n)
            (void)MachO::architectures(seed.left(n), n);
        for (int round = 0; round < 2000; ++round) {
            QByteArray copy = seed;
            // Overwrites one to four bytes among the first 96, which covers the longest table
            // here, 8 + 2 * 32 = 72 bytes, instead of wasting rounds on the filler behind it.
            for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                copy[int(random() % quint32(std::min<qsizetype>(copy.size(), 96)))] = char(random());
            // Passes the leading part together with the size of the whole copy, as a reader does
            // that has not loaded the entire file: slices may end beyond the data but not beyond
            // that size.
            const auto types = MachO::architectures(copy.left(int(MachO::HeaderReadSize)), copy.size());
            if (types) {
                EXPECT_LE(types->size(), MachO::MaxSlices);
            }
        }
    }
}

TEST(MachOTest, FilesAndBundles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString app = dir.path() + "/Old Tool.app";
    purgo::test::writeFile(app + "/Contents/Info.plist",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>CFBundleExecutable</key><string>tool</string></dict></plist>\n");
    // The bundle finds this file through the CFBundleExecutable key, so the name here and the one
    // in Info.plist must stay equal.
    purgo::test::writeFile(app + "/Contents/MacOS/tool", thin(0xfeedface, 7, true, 28) + QByteArray(5000, '\0'));
    EXPECT_EQ(Bundle(app).executableArchitectures(), std::optional<QList<qint32>>(QList<qint32>{MachO::CpuTypeI386}));
    // No receipt was written, so the path is given without the file having to exist.
    EXPECT_EQ(Bundle(app).appStoreReceiptPath(), app + "/Contents/_MASReceipt/receipt");

    const QString script = dir.path() + "/Script.app";
    purgo::test::writeFile(script + "/Contents/Info.plist",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>CFBundleExecutable</key><string>run</string></dict></plist>\n");
    purgo::test::writeFile(script + "/Contents/MacOS/run", "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(Bundle(script).executableArchitectures(), std::nullopt) << "a script is no Mach-O file";
    EXPECT_EQ(Bundle(dir.path() + "/Missing.app").executableArchitectures(), std::nullopt);

    // A pipe in the place of the executable is refused at once instead of blocking the reader.
    const QString pipe = dir.path() + "/pipe";
    // Opening a pipe for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(MachO::architecturesOfFile(pipe).ok());
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(MachO::architecturesOfFile(dir.path() + "/none").error().code(), Error::NotFound);
    EXPECT_FALSE(MachO::architecturesOfFile(dir.path()).ok()) << "a folder";
}
