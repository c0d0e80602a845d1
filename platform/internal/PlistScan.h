#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>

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
};

/// Checks a binary property list completely before it is parsed: trailer, offset table, every
/// reachable object's header and extent, references in range, dictionary keys that are strings,
/// no reference cycles, and the limits. Iterative, so any input is safe to scan.
[[nodiscard]] Result<void> scanBinaryPlist(const QByteArray &data, const PlistLimits &limits);

/// Checks that XML is well formed, has a "plist" root and respects the limits. Iterative.
[[nodiscard]] Result<void> scanXmlPlist(const QByteArray &data, const PlistLimits &limits);

/// Reads an open file whole, but never more than `limit` + 1 bytes (so that a caller can tell
/// "too large"), without reserving the limit up front; special files are read in chunks.
[[nodiscard]] QByteArray readBounded(QFile &file, qint64 limit);

} // namespace purgo::platform::internal
