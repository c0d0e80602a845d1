#pragma once

// Writes a package's bill of materials (a "BOMStore" file) for the demo trees and the tests: the
// paths a package installed, as the reader in platform/BillOfMaterials.h reads them back.

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

namespace purgo::demo {

/// The bill listing `paths` (relative to the receipt's install prefix, "Applications/Notes.app",
/// without the leading "./") with every folder above them and the root ".". A path with others
/// below it is a folder, the rest files. The entries stand in the order a real bill keeps them
/// (by parent, then by name), `entriesPerPage` to a leaf page; with more than one leaf, branch
/// pages above them.
[[nodiscard]] QByteArray billOfMaterials(const QStringList &paths, int entriesPerPage = 256);

} // namespace purgo::demo
