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

/// Makes Qt's image readers ready on a worker, once per process: an icon file in a format Qt
/// reads without a plugin of its own is tried with every image plugin, and the first such try
/// would otherwise load them all on the thread that asks, the main thread of a list.
void prepareReadersAhead();

[[nodiscard]] QImage genericDocumentIcon();
[[nodiscard]] QImage genericFolderIcon();
[[nodiscard]] QImage genericApplicationIcon();

} // namespace WorkspaceIcons

} // namespace purgo
