#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

namespace purgo::platform {

/// Reads the paths a package installed from its bill of materials: the ".bom" beside a receipt
/// in /private/var/db/receipts, a "BOMStore" file.
///
/// The file is big-endian: a header ("BOMStore", version 1, the places of the block table and of
/// the named blocks), a table of blocks (offset and length; block 0 is null), and named blocks.
/// The block named "Paths" is a tree ("tree", version, root page, page size, path count) whose
/// pages list entries: a leaf page's entry is a value block (the path's id, its info block) and a
/// key block (the parent's id, then the name, NUL-terminated); the leaves are chained by their
/// forward link, a branch page's entries lead down to pages. The root entry is "." with parent 0,
/// and each path is its parents' names joined: "./Applications/Notes.app".
///
/// Input from outside: every offset, length and count is checked against the data; pages are
/// visited once each (a cycle ends the walk), the paths, the pages and a path's depth are capped;
/// anything malformed is an InvalidData error, never a crash. Thread-safe (no state).
///
///     BillOfMaterials::visitPathsOfFile(bom, [](const QString &path) {
///         return !path.endsWith(u".app"); // false: stop here
///     });
class BillOfMaterials final
{
public:
    BillOfMaterials() = delete;

    /// A bill listing more is read no further than this many paths.
    static constexpr int MaxPaths = 200000;
    /// Pages visited at most (leaves and branches together).
    static constexpr int MaxPages = 50000;
    /// Components of one path at most, its root "." included.
    static constexpr int MaxDepth = 128;
    /// Characters of all the paths together at most (what a walk builds stays bounded).
    static constexpr qint64 MaxPathCharacters = qint64(16) << 20;
    /// A larger file is not read.
    static constexpr qint64 MaxFileSize = qint64(64) << 20;

    /// Returns false to stop the walk.
    using Visitor = std::function<bool(const QString &path)>;

    /// Calls `visitor` with each path of the bill in the tree's order, relative as the bill
    /// writes it ("." and "./Library/…"), until it returns false or the paths end. A path whose
    /// parents do not lead to the root (a broken chain, a loop, a name with "/" or "..") is left
    /// out. An error when the bill is malformed or too large (`TooLarge` past the caps of pages or
    /// characters, `InvalidData` for leaves chained in a loop or a broken page); the paths of the
    /// entries read before it are still visited, and stand.
    static Result<void> visitPaths(const QByteArray &bytes, const Visitor &visitor);
    /// The same for a file on disk (read whole, at most `MaxFileSize` bytes).
    static Result<void> visitPathsOfFile(const QString &path, const Visitor &visitor);
};

} // namespace purgo::platform
