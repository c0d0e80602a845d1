/*
 * Builds bills of materials byte by byte in memory and checks which paths, and which result,
 * BillOfMaterials gives for them. A test adds path entries and pages to a Blocks, whose calls hand
 * back the block numbers that later pages refer to, and file() then lays the blocks out with
 * header, block table and named tree. Those bytes go through pathsOf(), which collects the visited
 * paths along with the outcome. Odd but readable trees must succeed with the unusable entries left
 * out, while damaged ones must fail, keeping the paths read before the damage. Files on disk are
 * covered for the size limit and for a missing file.
 */
#include "platform/BillOfMaterials.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QtEndian>
#include <QtCore/QTemporaryDir>

#include <random>
#include <vector>

using namespace purgo::platform;

namespace {

// Big-endian, whatever the machine's own order: each cast keeps the low eight bits of the shifted
// value, so 4096 (0x1000) becomes the bytes 00 00 10 00.
QByteArray be32(quint32 v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    // The length is given because the bytes may hold zeros, at which a plain C string would end.
    return QByteArray(bytes, 4);
}

QByteArray be16(quint16 v)
{
    const char bytes[] = {char(v >> 8), char(v)};
    return QByteArray(bytes, 2);
}

/// Lays out blocks by hand, each shape as a test wants it: block 1 is the first added.
class Blocks
{
public:
    // Returns the block's number, counted from 1: the size after the append. Number 0 stays free
    // to mean "no block", as in a page's forward and backward links.
    quint32 add(const QByteArray &bytes)
    {
        m_blocks.push_back(bytes);
        return quint32(m_blocks.size());
    }
    /// Reserves a block to fill in later (pages that point at one another).
    void set(quint32 index, const QByteArray &bytes) { m_blocks[index - 1] = bytes; }

    /// A path entry: its id and name below `parent`; the (value, key) blocks.
    std::pair<quint32, quint32> path(quint32 id, quint32 parent, const QByteArray &name)
    {
        // Three blocks per entry, numbered in the order added: for the first path of a Blocks the
        // info is block 1, the value block 2 and the key block 3. The value names the info block,
        // so the info has to be added first.
        const quint32 info = add(QByteArray(31, '\0'));
        const quint32 value = add(be32(id) + be32(info));
        // The terminator is appended as a char, which adds one zero byte to the name.
        const quint32 key = add(be32(parent) + name + '\0');
        return {value, key};
    }
    // A page is a 12-byte head (kind 2, count 2, forward 4, backward 4) followed by 8 bytes per
    // entry. On a branch page the first number of an entry is the child page's block instead of a
    // value block. The links default to 0, a page with no neighbours.
    static QByteArray page(bool leaf, const std::vector<std::pair<quint32, quint32>> &entries, quint32 forward = 0, quint32 backward = 0)
    {
        QByteArray bytes = be16(leaf ? 1 : 0) + be16(quint16(entries.size())) + be32(forward) + be32(backward);
        for (const auto &[value, key] : entries)
            bytes += be32(value) + be32(key);
        return bytes;
    }
    /// The file: the header, the blocks, the table and the named blocks (the tree as "Paths").
    QByteArray file(quint32 rootPage)
    {
        // The tree block has to be added before the loop below, or it would get no row in the
        // table. Every call adds another one, so a Blocks is meant to give one file.
        const quint32 tree = add(QByteArray("tree") + be32(1) + be32(rootPage) + be32(4096) + be32(0) + QByteArray(1, '\0'));
        // Room for the header, which can be written only once the offsets are known. Since the
        // body starts at the file's first byte, body.size() is at each step the file offset of
        // what comes next.
        QByteArray body(512, '\0');
        // Row 0 is an empty filler, so that block n is found in row n.
        std::vector<std::pair<quint32, quint32>> table{{0, 0}};
        for (const QByteArray &block : m_blocks) {
            // The offset is taken before the block is appended. The first block, a 31-byte info,
            // gets (512, 31), and the next one starts at 543.
            table.emplace_back(quint32(body.size()), quint32(block.size()));
            body += block;
        }
        const quint32 tableOffset = quint32(body.size());
        // This count includes the filler row, so it is one more than the block count in the
        // header.
        body += be32(quint32(table.size()));
        for (const auto &[offset, length] : table)
            body += be32(offset) + be32(length);
        const quint32 varsOffset = quint32(body.size());
        // One named block: its number, the length of its name in one byte, and the name. The 5 has
        // to follow the name if that changes.
        body += be32(1) + be32(tree) + char(5) + QByteArray("Paths");
        // 32 bytes in all: the magic in 0 to 7, then six numbers. The table's offset lands at byte
        // 16, where the malformed cases below patch it.
        const QByteArray header = QByteArray("BOMStore") + be32(1) + be32(quint32(m_blocks.size())) + be32(tableOffset)
                                  + be32(varsOffset - tableOffset) + be32(varsOffset) + be32(quint32(body.size()) - varsOffset);
        // Replaces as many bytes as it puts in, so nothing behind the header moves and the offsets
        // stay right.
        body.replace(0, header.size(), header);
        return body;
    }

private:
    // Block n is at index n - 1.
    std::vector<QByteArray> m_blocks;
};

// Gives the paths visited even when the read fails, so a test can check both what was reached and
// how the walk ended.
QStringList pathsOf(const QByteArray &bytes, Result<void> *result = nullptr)
{
    QStringList paths;
    const Result<void> read = BillOfMaterials::visitPaths(bytes, [&](const QString &path) {
        paths.append(path);
        // True asks for the next path; false would end the walk.
        return true;
    });
    if (result)
        *result = read;
    return paths;
}

} // namespace

// Each of these trees must also read without an error: an entry that gives no path is skipped and
// does not make the bill malformed.
TEST(BillOfMaterialsTest, ReadsTheTreesShapes)
{
    struct Case
    {
        const char *name;
        std::function<QByteArray(Blocks &)> build;
        QStringList paths;
    };
    const std::vector<Case> cases = {
        {"an empty tree of paths",
         [](Blocks &b) { return b.file(b.add(Blocks::page(true, {}))); },
         {}},
        {"a branch page above no leaf",
         [](Blocks &b) { return b.file(b.add(Blocks::page(false, {}))); },
         {}},
        {"nested folders, a child listed before its parent",
         [](Blocks &b) {
             // Parents are found by id, not by position: Info.plist (4) goes through 3 and 2 to
             // the root 1, though both folders come after it on the page. The paths come out in
             // the page's order.
             const auto root = b.path(1, 0, ".");
             const auto info = b.path(4, 3, "Info.plist");
             const auto apps = b.path(2, 1, "Applications");
             const auto bundle = b.path(3, 2, "Notes.app");
             return b.file(b.add(Blocks::page(true, {root, info, apps, bundle})));
         },
         {".", "./Applications/Notes.app/Info.plist", "./Applications", "./Applications/Notes.app"}},
        {"leaves chained below a branch page, in the chain's order",
         [](Blocks &b) {
             const auto root = b.path(1, 0, ".");
             const auto library = b.path(2, 1, "Library");
             const auto daemons = b.path(3, 2, "LaunchDaemons");
             const auto job = b.path(4, 3, "com.acme.notes.helper.plist");
             // The two leaves name each other's block, so both numbers are reserved empty first
             // and filled in once known.
             const quint32 first = b.add(QByteArray());
             const quint32 second = b.add(QByteArray());
             b.set(first, Blocks::page(true, {root, library}, second));
             b.set(second, Blocks::page(true, {daemons, job}, 0, first));
             // Each branch entry pairs a leaf with the key block of the last entry on that leaf.
             return b.file(b.add(Blocks::page(false, {{first, library.second}, {second, job.second}})));
         },
         {".", "./Library", "./Library/LaunchDaemons", "./Library/LaunchDaemons/com.acme.notes.helper.plist"}},
        {"entries whose parents never reach the root, or whose names leave their folder, are left out",
         [](Blocks &b) {
             // Parent 9 does not exist, A and B are each other's parent, "etc" falls with the ".."
             // above it, and "a/b" holds a separator. Id 8 comes twice and the first name wins,
             // which leaves the root and "./Applications".
             const auto root = b.path(1, 0, ".");
             const auto orphan = b.path(2, 9, "Orphan");
             const auto loopA = b.path(3, 4, "A");
             const auto loopB = b.path(4, 3, "B");
             const auto up = b.path(5, 1, "..");
             const auto below = b.path(6, 5, "etc");
             const auto slash = b.path(7, 1, "a/b");
             const auto kept = b.path(8, 1, "Applications");
             const auto twice = b.path(8, 1, "Again");
             return b.file(b.add(Blocks::page(true, {root, orphan, loopA, loopB, up, below, slash, kept, twice})));
         },
         {".", "./Applications"}},
        {"a second root of another name is no root",
         [](Blocks &b) {
             // The entry has the root's place (parent 0) but is not named ".", so its child has no
             // root to reach and no path comes out at all.
             const auto root = b.path(1, 0, "/");
             const auto child = b.path(2, 1, "Library");
             return b.file(b.add(Blocks::page(true, {root, child})));
         },
         {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Blocks blocks;
        const QByteArray bytes = test.build(blocks);
        Result<void> result;
        EXPECT_EQ(pathsOf(bytes, &result), test.paths);
        EXPECT_TRUE(result.ok());
    }
}

TEST(BillOfMaterialsTest, MalformedBillsAreErrorsAndAStoppedWalkEnds)
{
    // A small bill that reads well; the cases damage a fresh one each, so a failure comes from
    // that one change.
    const auto valid = [] {
        Blocks b;
        const auto root = b.path(1, 0, ".");
        const auto library = b.path(2, 1, "Library");
        return b.file(b.add(Blocks::page(true, {root, library})));
    };
    struct Case
    {
        const char *name;
        std::function<QByteArray()> build;
    };
    // Patches keep the length of what they replace ("Pathz" for "Paths"), so the offsets elsewhere
    // still hold and only the intended damage is met.
    const std::vector<Case> cases = {
        {"no header", [] { return QByteArray("BOMStor"); }},
        {"another magic", [&] { return QByteArray(valid()).replace(0, 8, "BOMStorf"); }},
        {"the block table past the end", [&] { return QByteArray(valid()).replace(16, 4, be32(0xfffffff0)); }},
        {"a block count the file cannot hold", [&] {
             QByteArray bytes = valid();
             // The table starts with its row count, so the count is overwritten at the offset read
             // from header byte 16. At eight bytes a row, 0x7fffffff rows would take about 16 GiB.
             const quint32 table = quint32(qFromBigEndian<quint32>(bytes.constData() + 16));
             return bytes.replace(qsizetype(table), 4, be32(0x7fffffff));
         }},
        {"no named tree of paths", [&] { return QByteArray(valid()).replace("Paths", "Pathz"); }},
        {"a page whose entries reach past it", [] {
             Blocks b;
             QByteArray page = Blocks::page(true, {b.path(1, 0, ".")});
             // Bytes 2 and 3 hold the entry count. 400 entries need 12 + 3200 bytes, while this
             // page has 20.
             page.replace(2, 2, be16(400));
             return b.file(b.add(page));
         }},
        {"leaves chained in a loop", [] {
             Blocks b;
             const auto root = b.path(1, 0, ".");
             const quint32 first = b.add(QByteArray());
             const quint32 second = b.add(QByteArray());
             b.set(first, Blocks::page(true, {root}, second));
             // The forward link leads back to the first leaf, so a walk that merely followed links
             // would never end.
             b.set(second, Blocks::page(true, {}, first));
             return b.file(first);
         }},
        {"branch pages leading to one another", [] {
             Blocks b;
             const quint32 first = b.add(QByteArray());
             const quint32 second = b.add(QByteArray());
             // The same trap going down: each branch page names the other as its child, and no
             // leaf is ever reached.
             b.set(first, Blocks::page(false, {{second, 0}}));
             b.set(second, Blocks::page(false, {{first, 0}}));
             return b.file(first);
         }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Result<void> result;
        pathsOf(test.build(), &result);
        EXPECT_FALSE(result.ok());
    }

    QStringList seen;
    // A visitor that returns false ends the walk after the first path, and that counts as success,
    // not as an error.
    EXPECT_TRUE(BillOfMaterials::visitPaths(valid(), [&](const QString &path) {
                    seen.append(path);
                    return false;
                }).ok());
    EXPECT_EQ(seen, QStringList{QStringLiteral(".")});

    QTemporaryDir dir;
    // A file that cannot be opened is an error, to be told apart from a bill without paths.
    EXPECT_FALSE(BillOfMaterials::visitPathsOfFile(dir.filePath(QStringLiteral("none.bom")), [](const QString &) { return true; }).ok());
}

// A walk stopped by the page cap or by a malformed page later in the chain says which, and the
// paths read before it are visited all the same.
TEST(BillOfMaterialsTest, AStoppedWalkKeepsThePathsReadBeforeAndSaysWhatStoppedIt)
{
    struct Case
    {
        const char *name;
        std::function<QByteArray(Blocks &)> build;
        int code;
        // A piece of the error message. It also picks the expected paths further down, so changing
        // the "loop" text changes both.
        const char *says;
    };
    // Chains emptyPages + 2 leaves: two that carry the three paths, then the empty ones, the last
    // of which is `last`. With 3 that makes five pages: two with paths, two empty and `last`.
    const auto chain = [](Blocks &b, int emptyPages, const QByteArray &last) {
        const auto root = b.path(1, 0, ".");
        const auto library = b.path(2, 1, "Library");
        const auto receipt = b.path(3, 2, "Receipts");
        std::vector<quint32> pages;
        for (int i = 0; i < emptyPages + 2; ++i)
            pages.push_back(b.add(QByteArray()));
        // The blocks were all reserved above because each page needs the number of the one after
        // it.
        b.set(pages[0], Blocks::page(true, {root, library}, pages[1]));
        b.set(pages[1], Blocks::page(true, {receipt}, pages.size() > 2 ? pages[2] : 0));
        for (std::size_t i = 2; i < pages.size(); ++i)
            b.set(pages[i], i + 1 < pages.size() ? Blocks::page(true, {}, pages[i + 1]) : last);
        return b.file(pages[0]);
    };
    // The first case makes two pages more than the cap allows. In the second, `last` has 4 bytes,
    // too few for a page's 12-byte head.
    const std::vector<Case> cases = {
        {"more pages than the cap", [&](Blocks &b) { return chain(b, BillOfMaterials::MaxPages, Blocks::page(true, {})); }, Error::TooLarge, "pages"},
        {"a broken page after the first", [&](Blocks &b) { return chain(b, 3, QByteArray(4, '\0')); }, Error::InvalidData, "broken page"},
        {"leaves chained back to the first", [&](Blocks &b) {
             const auto root = b.path(1, 0, ".");
             const auto library = b.path(2, 1, "Library");
             const quint32 first = b.add(QByteArray());
             const quint32 second = b.add(QByteArray());
             b.set(first, Blocks::page(true, {root}, second));
             b.set(second, Blocks::page(true, {library}, first));
             return b.file(first);
         }, Error::InvalidData, "loop"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Blocks blocks;
        Result<void> result;
        const QStringList paths = pathsOf(test.build(blocks), &result);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code(), test.code);
        EXPECT_TRUE(result.error().message().contains(QLatin1String(test.says))) << result.error().message().toStdString();
        // The loop case has no "Receipts" entry; the two chains both read it from their second
        // page.
        const QStringList expected = QString::fromLatin1(test.says) == QLatin1String("loop")
                                         ? QStringList{QStringLiteral("."), QStringLiteral("./Library")}
                                         : QStringList{QStringLiteral("."), QStringLiteral("./Library"), QStringLiteral("./Library/Receipts")};
        EXPECT_EQ(paths, expected);
    }
}

TEST(BillOfMaterialsTest, AnyBytesEndInAResultWithinTheCaps)
{
    // Every byte of a valid bill changed in turn, and random bytes: a result, never a crash
    // (the fuzz target tries far more).
    Blocks b;
    const auto root = b.path(1, 0, ".");
    const auto library = b.path(2, 1, "Library");
    const auto notes = b.path(3, 2, "Notes");
    const QByteArray valid = b.file(b.add(Blocks::page(true, {root, library, notes})));
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (qsizetype at = 0; at < valid.size(); ++at) {
        QByteArray changed = valid;
        changed[at] = char(random());
        const QStringList paths = pathsOf(changed);
        // The bill has three entries, and no single changed byte may make the reader give more
        // paths than that.
        EXPECT_LE(paths.size(), 3);
    }
}

// A bill on disk is read whole, whatever its size up to the limit, and one past the limit is
// refused without being read.
TEST(BillOfMaterialsTest, AFileIsReadWholeUpToTheLimit)
{
    Blocks b;
    const auto root = b.path(1, 0, ".");
    const auto library = b.path(2, 1, "Library");
    const QByteArray bill = b.file(b.add(Blocks::page(true, {root, library})));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString &name, const QByteArray &bytes, qint64 size) {
        QFile file(dir.filePath(name));
        // Growing the file after the write fills it with zeros up to `size`. The file closes when
        // the lambda returns, so everything is written out before the bill is read.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.resize(size));
        return file.fileName();
    };
    const auto visit = [](const QString &path, Result<void> *result) {
        QStringList paths;
        *result = BillOfMaterials::visitPathsOfFile(path, [&](const QString &p) {
            paths.append(p);
            return true;
        });
        return paths;
    };
    const QStringList expected{QStringLiteral("."), QStringLiteral("./Library")};
    struct Case
    {
        const char *name;
        qint64 size;
        bool ok;
    };
    // Zeros after the bill's blocks are no part of it; a sparse file costs no disk.
    const Case cases[] = {
        {"the bill alone", bill.size(), true},
        {"the bill with zeros after it, over a mebibyte", (qint64(1) << 20) + 3, true},
        {"exactly at the limit", BillOfMaterials::MaxFileSize, true},
        {"one byte past the limit", BillOfMaterials::MaxFileSize + 1, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Result<void> result;
        // Every round writes the same name; opening for writing only empties the file first, so
        // nothing of a larger round before is left.
        const QStringList paths = visit(write(QStringLiteral("bill.bom"), bill, test.size), &result);
        EXPECT_EQ(result.ok(), test.ok);
        if (test.ok)
            EXPECT_EQ(paths, expected);
        else
            EXPECT_EQ(result.error().code(), int(Error::TooLarge));
    }
}
