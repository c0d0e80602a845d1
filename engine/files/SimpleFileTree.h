#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace purgo {

class SimpleFileTreeItem;
using SimpleFileTreeItemPtr = std::shared_ptr<const SimpleFileTreeItem>;

/// One file or folder of a simple file tree: its name and its folder, which it shares with the
/// other items of that folder.
///
/// An item of a tree filled by a folder walk (`SimpleFileTree::addEntry`) is made when it is first
/// asked for; its folder is a record of its tree. A copy of an item holds its own folder URL.
class SimpleFileTreeItem final
{
public:
    /// `initDir:isAlias:name:parent:`.
    SimpleFileTreeItem(bool isDir, bool isAlias, QString name, QUrl parent)
        : _isDir(isDir), _isAlias(isAlias), _fileName(std::move(name)), _parentURL(std::move(parent))
    {
    }

    /// A folder of a tree filled by `SimpleFileTree::addEntry`: its name as the file system gave
    /// it and its own folder, so that the folders of a tree cost a name each rather than a URL each.
    struct Folder
    {
        const Folder *parent = nullptr; // null: the name is the whole path
        const char *encodedName = nullptr; // NUL-terminated, kept by the tree
    };
    /// An item in `folder`, which must stay valid as long as the item.
    SimpleFileTreeItem(bool isDir, bool isAlias, QString name, const Folder *folder)
        : _isDir(isDir), _isAlias(isAlias), _fileName(std::move(name)), _folder(folder)
    {
    }

    SimpleFileTreeItem(const SimpleFileTreeItem &other)
        : _isDir(other._isDir), _isAlias(other._isAlias), _fileName(other._fileName), _parentURL(other.parentURL())
    {
    }
    SimpleFileTreeItem &operator=(const SimpleFileTreeItem &other)
    {
        if (this != &other) {
            _parentURL = other.parentURL();
            _isDir = other._isDir;
            _isAlias = other._isAlias;
            _fileName = other._fileName;
            _folder = nullptr;
        }
        return *this;
    }

    [[nodiscard]] bool isDir() const { return _isDir; }
    [[nodiscard]] bool isAlias() const { return _isAlias; }
    [[nodiscard]] const QString &name() const { return _fileName; }
    [[nodiscard]] const QString &fileName() const { return _fileName; }
    /// The URL of the item's folder.
    [[nodiscard]] QUrl parentURL() const;
    /// The folder's URL with the name appended.
    [[nodiscard]] QUrl buildURL() const;

private:
    bool _isDir;
    bool _isAlias;
    QString _fileName;
    QUrl _parentURL;                 // of an item made on its own
    const Folder *_folder = nullptr; // of an item of a walked tree
};

/// A compact list of the files and folders found below a folder, with counts. Items of one
/// folder share one parent URL (or one folder record). Only grows; built by one thread and read
/// by others afterwards (no lock).
class SimpleFileTree final
{
public:
    using Folder = SimpleFileTreeItem::Folder;

    SimpleFileTree() = default;
    // Its items point into its storage, which a copy would share while both grow.
    SimpleFileTree(const SimpleFileTree &) = delete;
    SimpleFileTree &operator=(const SimpleFileTree &) = delete;
    SimpleFileTree(SimpleFileTree &&) = default;
    SimpleFileTree &operator=(SimpleFileTree &&) = default;

    /// Adds an item named by the URL's last component, in the folder of the URL.
    void addItemWithURL(const QUrl &url, bool isDir, bool isAlias);
    /// Appends a non-null item and counts it as a folder or a file.
    void addItem(const SimpleFileTreeItemPtr &item);
    /// A folder record for the items added by `addEntry`: the folder `encodedName` (as the file
    /// system gives it) inside `parent`, or, with a null parent, the folder whose whole path that
    /// is. Valid as long as the tree or any of its items.
    [[nodiscard]] const Folder *addFolder(const Folder *parent, const QByteArray &encodedName);
    /// Appends an entry named `encodedName` (as the file system gives it) of `folder` (from
    /// `addFolder` of this tree) and counts it. An entry costs its name's bytes and two words;
    /// its item is made when first asked for, and each item handed out keeps the tree's storage
    /// alive.
    void addEntry(bool isDir, bool isAlias, const QByteArray &encodedName, const Folder *folder);
    /// Gives back the room kept for further items: a finished tree holds its entries in blocks
    /// of their own size. Adding more afterwards still works; the room then grows again.
    void squeeze();

    [[nodiscard]] std::int64_t countOfItems() const
    {
        return std::int64_t(_storage ? _storage->entries.size() : _items.size());
    }
    [[nodiscard]] std::int64_t countOfFolders() const { return _countOfFolders; }
    [[nodiscard]] std::int64_t countOfFiles() const { return _countOfFiles; }
    /// The folders among the entries that are packages or backups: single entries a user takes
    /// for files (their contents are not listed).
    [[nodiscard]] std::int64_t countOfPackages() const { return _countOfPackages; }
    /// Notes that the folder entry just added is a package or a backup.
    void notePackage() { ++_countOfPackages; }
    /// The files as a user counts them: files, and packages, never folders.
    [[nodiscard]] std::int64_t countOfFilesAndPackages() const { return _countOfFiles + _countOfPackages; }
    /// Null for an index that is negative or not below the count. The same item for an index
    /// each time; safe from several threads once the tree is built.
    [[nodiscard]] SimpleFileTreeItemPtr itemAtIndex(std::int64_t index) const;

private:
    /// Blocks that never move what they hold, each twice the size of the one before (8 to 2,048
    /// entries), so that a small tree stays small.
    template<typename T>
    class Blocks
    {
    public:
        Blocks() = default;
        Blocks(const Blocks &) = delete;
        Blocks &operator=(const Blocks &) = delete;
        ~Blocks()
        {
            for (std::size_t i = 0; i < m_size; ++i)
                std::destroy_at(&at(i));
        }

        [[nodiscard]] std::size_t size() const { return m_size; }
        [[nodiscard]] T &at(std::size_t index) const
        {
            std::size_t block = 0;
            std::size_t offset = index;
            if (index < kGrowing) {
                // Block k holds 8 << k entries and begins at 8 * (2^k - 1).
                block = std::size_t(std::bit_width(index / 8 + 1)) - 1;
                offset = index - 8 * ((std::size_t(1) << block) - 1);
            } else {
                block = kGrowingBlocks + (index - kGrowing) / kLargest;
                offset = (index - kGrowing) % kLargest;
            }
            return *std::launder(reinterpret_cast<T *>(m_blocks[block][offset].bytes));
        }
        template<typename... Args>
        T &emplace(Args &&...args)
        {
            const std::size_t blocks = m_size < kGrowing ? std::size_t(std::bit_width(m_size / 8 + 1))
                                                         : kGrowingBlocks + (m_size - kGrowing) / kLargest + 1;
            if (m_shrunk) {
                // The last block was cut to what it held: back to its full size before it grows.
                const std::size_t last = m_blocks.size() - 1;
                auto full = std::unique_ptr<Cell[]>(new Cell[capacityOf(last)]);
                std::memcpy(static_cast<void *>(full.get()), m_blocks[last].get(), m_lastUsed * sizeof(Cell));
                m_blocks[last] = std::move(full);
                m_shrunk = false;
            }
            if (blocks > m_blocks.size())
                m_blocks.push_back(std::unique_ptr<Cell[]>(new Cell[capacityOf(m_blocks.size())]));
            void *where = &at(m_size);
            T *made = ::new (where) T(std::forward<Args>(args)...);
            ++m_size;
            return *made;
        }

        /// Cuts the last block to the entries it holds and gives back the room of the list of
        /// blocks. Moves the last block's entries: only for what nothing points at (an item
        /// points at its folder, so folders never move; their names may).
        void shrinkToFit()
        {
            static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>, "moved bytewise");
            m_blocks.shrink_to_fit();
            if (m_blocks.empty() || m_shrunk)
                return;
            const std::size_t last = m_blocks.size() - 1;
            const std::size_t used = m_size - firstOf(last);
            if (used == capacityOf(last))
                return;
            auto cut = std::unique_ptr<Cell[]>(new Cell[used]);
            std::memcpy(static_cast<void *>(cut.get()), m_blocks[last].get(), used * sizeof(Cell));
            m_blocks[last] = std::move(cut);
            m_lastUsed = used;
            m_shrunk = true;
        }

    private:
        static constexpr std::size_t kGrowingBlocks = 8;
        static constexpr std::size_t kGrowing = 8 * ((std::size_t(1) << kGrowingBlocks) - 1); // entries of those
        static constexpr std::size_t kLargest = 2048;
        struct Cell
        {
            alignas(T) std::byte bytes[sizeof(T)];
        };
        static std::size_t capacityOf(std::size_t block) { return block < kGrowingBlocks ? std::size_t(8) << block : kLargest; }
        static std::size_t firstOf(std::size_t block)
        {
            return block < kGrowingBlocks ? 8 * ((std::size_t(1) << block) - 1) : kGrowing + (block - kGrowingBlocks) * kLargest;
        }
        std::vector<std::unique_ptr<Cell[]>> m_blocks;
        std::size_t m_size = 0;
        bool m_shrunk = false;      // the last block holds only `m_lastUsed` cells
        std::size_t m_lastUsed = 0;
    };
    /// One item of the storage, two words: a walked entry (its name and its folder; its item is
    /// made when first asked for and kept in `Storage::made`), or an item added one by one.
    struct Entry
    {
        const void *data = nullptr;       // the NUL-terminated name in `Storage::names`, or with
                                          // `kGiven` the item added (owned by the storage)
        std::uintptr_t folderAndKind = 0; // the `Folder *`, `kDir`, `kAlias` and `kGiven` in its low bits
    };
    static constexpr std::uintptr_t kDir = 1;
    static constexpr std::uintptr_t kAlias = 2;
    static constexpr std::uintptr_t kGiven = 4;
    static constexpr std::uintptr_t kKinds = kDir | kAlias | kGiven;
    /// The entries, folders and names added by `addEntry`, `addFolder` (and `addItem` once there
    /// are some), pointed at by the items and folders made of them.
    struct Storage
    {
        Storage() = default;
        Storage(const Storage &) = delete;
        Storage &operator=(const Storage &) = delete;
        ~Storage();
        /// A copy of `name` with its NUL, in blocks that move only when the tree is squeezed.
        const char *keepName(const QByteArray &name);
        /// Cuts the last block of names to the names it holds, and points the entries and folders
        /// that named it at the cut block; the next name starts a block of its own.
        void squeezeNames();

        /// The place of the item made of walked entry `index`, made with its run of places on
        /// first need; places of the same entry are one place for all threads.
        std::atomic<const SimpleFileTreeItem *> &madeItemAt(std::size_t index) const;
        /// Appends an item added one by one (the storage owns the copy).
        void addGiven(const SimpleFileTreeItem &item);

        Blocks<Folder> folders;
        Blocks<Entry> entries;
        /// The items made of walked entries, in runs of `kMadeRun` places, made when an entry of
        /// the run is first asked for: a tree that is only counted and measured makes none.
        static constexpr std::size_t kMadeRun = 1024;
        mutable std::mutex madeLock; // guards the list of runs, not the places
        mutable std::vector<std::unique_ptr<std::atomic<const SimpleFileTreeItem *>[]>> made;
        std::vector<std::unique_ptr<char[]>> names;
        char *nameNext = nullptr; // the free end of the last block of names
        std::size_t nameRoom = 0; // its free bytes
        std::size_t nameBlock = 256;
    };
    void count(bool isDir);
    /// Makes the tree's storage; items added one by one before are copied into it, so that a
    /// tree holds one kind.
    Storage &storage();

    std::vector<SimpleFileTreeItemPtr> _items; // items added one by one, while the tree has no storage
    std::shared_ptr<Storage> _storage;         // made on the first `addFolder` or `addEntry`
    std::int64_t _countOfFolders = 0;
    std::int64_t _countOfFiles = 0;
    std::int64_t _countOfPackages = 0;
    QHash<QString, QUrl> cachedURLs; // parent folder path → parent folder URL
};

} // namespace purgo
