#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

namespace purgo {

/// The icons the file manager shows for items, as this system draws them: an application
/// bundle's own icon file when Qt can read it, else generic icons of our own for applications,
/// folders and documents. Images are 64 × 64 pixels (the bundle's own image keeps its size).
///
/// Thread-safe; the generic images are drawn once per process.
///
///     const QImage icon = WorkspaceIcons::iconForFile(u"/Applications/Editor.app"_s);
namespace WorkspaceIcons {

/// The icon of the item at `path`: a bundle's icon file ("CFBundleIconFile") when readable,
/// else the generic icon of an application (a folder named "*.app"), of a folder, or of a
/// document (also for a path where nothing is).
[[nodiscard]] QImage iconForFile(const QString &path);
/// The generic icon of a file type (any type gives the document icon).
[[nodiscard]] QImage iconForFileType(const QString &fileType);

[[nodiscard]] QImage genericDocumentIcon();
[[nodiscard]] QImage genericFolderIcon();
[[nodiscard]] QImage genericApplicationIcon();

} // namespace WorkspaceIcons

} // namespace purgo
