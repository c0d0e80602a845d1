#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>

#include <algorithm>

QT_BEGIN_NAMESPACE
class QFile;
QT_END_NAMESPACE

namespace purgo::platform::internal {

/// Limits that keep the property-list parser (which recurses, expands shared binary objects
/// into copies and reports no errors) safe from hostile input.
struct PlistLimits
{
    int maxDepth = 512;            ///< Containers inside containers.
    quint64 maxNodes = 4'000'000;  ///< Nodes of the parsed tree, shared binary objects counted per use.
    /// Bytes of strings, data and numbers in the parsed tree, shared binary objects counted per
    /// use (the parser copies a shared object at every reference).
    quint64 maxExpandedBytes = quint64(64) * 1024 * 1024;

    /// The limits for an input of `inputSize` bytes: an expanded size of 64 MiB or 32 times the
    /// input, whichever is larger.
    [[nodiscard]] static PlistLimits forInput(qint64 inputSize, int maxDepth)
    {
        PlistLimits limits;
        limits.maxDepth = maxDepth;
        limits.maxExpandedBytes = std::max(limits.maxExpandedBytes, quint64(std::max<qint64>(inputSize, 0)) * 32);
        return limits;
    }
};

/// Checks a binary property list completely before it is parsed: trailer, offset table, every
/// reachable object's header and extent, references in range, dictionary keys that are strings,
/// no reference cycles, and the limits (depth, nodes and expanded bytes). Iterative, so any input
/// is safe to scan.
[[nodiscard]] Result<void> scanBinaryPlist(const QByteArray &data, const PlistLimits &limits);

/// Reads an open file whole, but never more than `limit` + 1 bytes (so that a caller can tell
/// "too large"), without reserving the limit up front; special files are read in chunks.
[[nodiscard]] QByteArray readBounded(QFile &file, qint64 limit);

} // namespace purgo::platform::internal
