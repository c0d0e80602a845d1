#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstdint>
#include <memory>
#include <vector>

namespace purgo {

class SimpleFileTreeItem;
using SimpleFileTreeItemPtr = std::shared_ptr<const SimpleFileTreeItem>;

/// One file or folder of a simple file tree: its name and the URL of its folder, which it shares
/// with the other items of that folder.
class SimpleFileTreeItem final
{
public:
    /// `initDir:isAlias:name:parent:`.
    SimpleFileTreeItem(bool isDir, bool isAlias, QString name, QUrl parent)
        : _isDir(isDir), _isAlias(isAlias), _fileName(std::move(name)), _parentURL(std::move(parent))
    {
    }

    [[nodiscard]] bool isDir() const { return _isDir; }
    [[nodiscard]] bool isAlias() const { return _isAlias; }
    [[nodiscard]] const QString &name() const { return _fileName; }
    [[nodiscard]] const QString &fileName() const { return _fileName; }
    [[nodiscard]] const QUrl &parentURL() const { return _parentURL; }
    /// The folder's URL with the name appended.
    [[nodiscard]] QUrl buildURL() const;

private:
    bool _isDir;
    bool _isAlias;
    QString _fileName;
    QUrl _parentURL;
};

/// A compact list of the files and folders found below a folder, with counts. Items of one
/// folder share one parent URL. Only grows; built by one thread and read by others afterwards
/// (no lock).
class SimpleFileTree final
{
public:
    SimpleFileTree() = default;

    /// Adds an item named by the URL's last component, in the folder of the URL.
    void addItemWithURL(const QUrl &url, bool isDir, bool isAlias);
    /// Appends a non-null item and counts it as a folder or a file.
    void addItem(const SimpleFileTreeItemPtr &item);
    /// Gives back the room kept for further items (a finished tree only grows no more).
    void squeeze() { _items.shrink_to_fit(); }

    [[nodiscard]] std::int64_t countOfItems() const { return std::int64_t(_items.size()); }
    [[nodiscard]] std::int64_t countOfFolders() const { return _countOfFolders; }
    [[nodiscard]] std::int64_t countOfFiles() const { return _countOfFiles; }
    /// Null for an index that is negative or not below the count.
    [[nodiscard]] SimpleFileTreeItemPtr itemAtIndex(std::int64_t index) const;

private:
    std::vector<SimpleFileTreeItemPtr> _items;
    std::int64_t _countOfFolders = 0;
    std::int64_t _countOfFiles = 0;
    QHash<QString, QUrl> cachedURLs; // parent folder path → parent folder URL
};

} // namespace purgo
