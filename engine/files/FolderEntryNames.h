#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QStringList>

#include <functional>

namespace purgo {

/// The names of the entries of the folder at `path` that `QDir::entryList` gives with the filters
/// `QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot` (and `QDir::Hidden` with `withHidden`):
/// folders, files and links whose target exists, without those whose name begins with a dot
/// unless `withHidden`. In listing order, not sorted. Taken from the scan's walk when it kept the
/// folder's listing a moment ago (`KeptFolders`), else read in one bulk listing with the types it
/// gives; only a link is looked at (once), where `QDir` describes every entry. A final link of
/// `path` is not followed; empty when the folder cannot be read.
[[nodiscard]] QStringList folderEntryNames(const QString &path, bool withHidden);
/// The same, only the names that `wanted` accepts, asked with the name's bytes as the disk holds
/// them before any is decoded or a link's target looked at: a test of a few bytes spares a
/// caller that wants few of a folder's entries the work for all the others.
[[nodiscard]] QStringList folderEntryNames(const QString &path, bool withHidden, const std::function<bool(QByteArrayView)> &wanted);

} // namespace purgo
