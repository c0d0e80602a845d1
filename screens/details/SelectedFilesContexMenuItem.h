#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace purgo {

class AppDependencyItem;
class SimpleFileTreeItem;

/// What a row object tells the file menus and the path cells about its file: the file's URL
/// (none for a row that stands for no file) and whether something still exists there.
///
/// The related items answer with their path (the Dock icon with none); the entries of a folder
/// item with their URL. A broken symbolic link counts as existing: it is there to be shown.
class SelectedFilesContexMenuItemDelegate
{
public:
    virtual ~SelectedFilesContexMenuItemDelegate() = default;
    [[nodiscard]] virtual std::optional<QUrl> fileURLForSelectedFilesContexMenu() const = 0;
    [[nodiscard]] virtual bool fileExistsAtSpecifiedPath() const = 0;
};

namespace SelectedFilesContexMenuItem {

[[nodiscard]] std::optional<QUrl> fileURL(const AppDependencyItem &item);
[[nodiscard]] bool fileExists(const AppDependencyItem &item);
[[nodiscard]] std::optional<QUrl> fileURL(const SimpleFileTreeItem &item);
[[nodiscard]] bool fileExists(const SimpleFileTreeItem &item);
/// Something (a file, a folder or a link, broken or not) is at `path`; false for an empty path.
[[nodiscard]] bool somethingExistsAt(const QString &path);

} // namespace SelectedFilesContexMenuItem

} // namespace purgo
