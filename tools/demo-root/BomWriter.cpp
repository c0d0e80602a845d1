/*
 * Turns a list of paths into the bytes of one BOMStore file, with integers stored big-endian. The
 * paths and their parent folders are collected and numbered, and each becomes an info, a value and
 * a key block. Sorted entries are then grouped into leaf pages, with branch pages stacked on top
 * until one root page remains. Records refer to each other by 1-based block index, so byte offsets
 * are worked out only at the end, when the blocks are laid out and the table of offsets is
 * written.
 */
#include "tools/demo-root/BomWriter.h"

#include <QtCore/QMap>

#include <algorithm>
#include <tuple>
#include <vector>

namespace purgo::demo {
namespace {

void put32(QByteArray &bytes, quint32 v)
{
    bytes.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void put16(QByteArray &bytes, quint16 v)
{
    bytes.append(char(v >> 8)).append(char(v));
}

constexpr quint32 kPageSize = 4096;

} // namespace

QByteArray billOfMaterials(const QStringList &paths, int entriesPerPage)
{
    // A page has a 12-byte head and 8 bytes per entry, so at most (4096 - 12) / 8 = 510 entries
    // fit. The lower bound of 1 keeps the leaf loop advancing.
    entriesPerPage = std::clamp(entriesPerPage, 1, int((kPageSize - 12) / 8));
    // Every path with the folders above it, by path; ids in that order ("." is 1).
    QMap<QString, bool> all{{QStringLiteral("."), true}};
    for (const QString &path : paths) {
        QString at = QStringLiteral(".");
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            at += QLatin1Char('/') + parts[i];
            const bool folder = i + 1 < parts.size();
            // Once a folder, always a folder, whatever the order of the input: "a/b" followed by
            // "a" leaves "./a" a folder.
            all[at] = all.value(at, false) || folder;
        }
    }
    QMap<QString, quint32> ids;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        ids.insert(it.key(), quint32(ids.size() + 1));

    std::vector<QByteArray> blocks; // block i + 1
    const auto add = [&](QByteArray bytes) {
        blocks.push_back(std::move(bytes));
        return quint32(blocks.size());
    };
    // (parent, name, value block, key block) of each entry.
    std::vector<std::tuple<quint32, QString, quint32, quint32>> entries;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QString &path = it.key();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // Only "." has no slash, so only the root gets parent 0. "./Applications" gets parent 1.
        const quint32 parent = slash < 0 ? 0 : ids.value(path.left(slash));
        const QString name = slash < 0 ? path : path.mid(slash + 1);
        // The path's facts: kind (1 file, 2 folder), architecture, mode, owner, group, time,
        // size, then a checksum and no link name.
        QByteArray info;
        info.append(char(it.value() ? 2 : 1)).append(char(1));
        put16(info, 0x000f);
        put16(info, it.value() ? 0x41ed : 0x81a4);
        put32(info, 0);
        put32(info, 80);
        put32(info, 1700000000);
        put32(info, 0);
        info.append(char(1));
        put32(info, 0);
        put32(info, 0);
        QByteArray value;
        put32(value, ids.value(path));
        put32(value, add(info));
        QByteArray key;
        put32(key, parent);
        key.append(name.toUtf8()).append('\0');
        // The two add calls may run in either order. That is harmless, because the tuple keeps
        // each index in its own place.
        entries.emplace_back(parent, name, add(value), add(key));
    }
    // The map yields ./a, ./a/b, ./c, while the tree needs siblings together: a and c under parent
    // 1, then b under parent 2.
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });

    // The leaves, chained; then branch pages over them until one page holds the level.
    const auto page = [](bool leaf, const std::vector<std::pair<quint32, quint32>> &items, quint32 forward, quint32 backward) {
        QByteArray bytes;
        put16(bytes, leaf ? 1 : 0);
        put16(bytes, quint16(items.size()));
        put32(bytes, forward);
        put32(bytes, backward);
        for (const auto &[value, key] : items) {
            put32(bytes, value);
            put32(bytes, key);
        }
        bytes.resize(kPageSize, '\0');
        return bytes;
    };
    std::vector<std::vector<std::pair<quint32, quint32>>> leaves;
    for (std::size_t i = 0; i < entries.size(); i += std::size_t(entriesPerPage)) {
        std::vector<std::pair<quint32, quint32>> items;
        for (std::size_t j = i; j < std::min(entries.size(), i + std::size_t(entriesPerPage)); ++j)
            items.emplace_back(std::get<2>(entries[j]), std::get<3>(entries[j]));
        leaves.push_back(std::move(items));
    }
    // Pages are blocks too: their indexes are known before they are written.
    std::vector<std::pair<quint32, quint32>> level; // (page block, key of its last entry)
    // Leaves link to neighbours not yet written, so nothing else may be added between this line
    // and the end of the loop, or the computed indexes would be wrong.
    const quint32 firstLeaf = quint32(blocks.size() + 1);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const quint32 self = firstLeaf + quint32(i);
        const quint32 forward = i + 1 < leaves.size() ? self + 1 : 0;
        const quint32 backward = i > 0 ? self - 1 : 0;
        add(page(true, leaves[i], forward, backward));
        level.emplace_back(self, leaves[i].back().second);
    }
    // A branch page leads to two pages at least, so that each level is smaller than the one below.
    const std::size_t fanOut = std::size_t(std::max(entriesPerPage, 2));
    while (level.size() > 1) {
        std::vector<std::pair<quint32, quint32>> above;
        for (std::size_t i = 0; i < level.size(); i += fanOut) {
            const std::vector<std::pair<quint32, quint32>> items(level.begin() + std::ptrdiff_t(i),
                                                                 level.begin() + std::ptrdiff_t(std::min(level.size(), i + fanOut)));
            above.emplace_back(add(page(false, items, 0, 0)), items.back().second);
        }
        level = std::move(above);
    }
    QByteArray tree("tree");
    put32(tree, 1);
    put32(tree, level.front().first);
    put32(tree, kPageSize);
    put32(tree, quint32(entries.size()));
    tree.append('\0');
    const quint32 treeBlock = add(tree);

    QByteArray bytes(512, '\0');
    // The empty first row makes a block's index equal its row in the table.
    std::vector<std::pair<quint32, quint32>> table{{0, 0}};
    for (const QByteArray &block : blocks) {
        table.emplace_back(quint32(bytes.size()), quint32(block.size()));
        bytes += block;
    }
    const quint32 tableOffset = quint32(bytes.size());
    put32(bytes, quint32(table.size()));
    for (const auto &[offset, length] : table) {
        put32(bytes, offset);
        put32(bytes, length);
    }
    const quint32 varsOffset = quint32(bytes.size());
    put32(bytes, 1);
    put32(bytes, treeBlock);
    bytes.append(char(5)).append("Paths");
    QByteArray header("BOMStore");
    put32(header, 1);
    put32(header, quint32(blocks.size()));
    put32(header, tableOffset);
    put32(header, varsOffset - tableOffset);
    put32(header, varsOffset);
    put32(header, quint32(bytes.size()) - varsOffset);
    // The header is 8 + 6 * 4 = 32 bytes and overwrites as many of the 512 reserved ones, so the
    // offsets already recorded stay right.
    bytes.replace(0, header.size(), header);
    return bytes;
}

} // namespace purgo::demo
