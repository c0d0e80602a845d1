#pragma once

#include <QtCore/QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace purgo::internal {

/// A folder known by its (device, inode), as walks remember the folders they read.
struct FolderKey
{
    std::uint64_t device;
    std::uint64_t inode;
    friend bool operator==(const FolderKey &a, const FolderKey &b) { return a.device == b.device && a.inode == b.inode; }
};
struct FolderKeyHash
{
    std::size_t operator()(const FolderKey &key) const { return std::hash<std::uint64_t>()(key.inode * 31 + key.device); }
};

/// One folder as a walk read it: its entries in listing order, each with what `lstat` told of
/// it. Packed into one block with its count of holders, since a walk keeps one per folder of a
/// whole tree: a copy shares the block, and the block goes with its last holder (from any thread).
class KeptFolder final
{
public:
    struct Entry
    {
        /// A folder's inode (what a walk descends by; a folder's own allocation never counts),
        /// else the entry's st_blocks: two words an entry, not three.
        std::uint64_t blocksOrInode = 0;
        std::uint32_t nameOffset = 0;
        std::uint32_t mode = 0; // st_mode; 0: the entry was gone when it was described

        /// st_blocks of anything but a folder; 0 for a folder.
        [[nodiscard]] std::uint64_t blocks() const { return S_ISDIR(mode) ? 0 : blocksOrInode; }
        /// The inode of a folder; 0 for anything else.
        [[nodiscard]] std::uint64_t inode() const { return S_ISDIR(mode) ? blocksOrInode : 0; }
    };
    /// Set in `Entry::mode` when the entry lies on another device than its folder.
    static constexpr std::uint32_t OtherDevice = 0x80000000u;

    /// Collects a folder's entries as they are listed.
    class Builder
    {
    public:
        /// `st` is null when the entry could not be described (gone meanwhile).
        void add(const char *name, std::size_t length, const struct stat *st, dev_t folderDevice);
        [[nodiscard]] KeptFolder build() const;
        /// Empties the builder for the next folder; its memory stays for reuse.
        void clear()
        {
            m_entries.clear();
            m_names.resize(0);
        }

    private:
        std::vector<Entry> m_entries;
        QByteArray m_names;
    };

    KeptFolder() = default;
    KeptFolder(const KeptFolder &other) noexcept;
    KeptFolder(KeptFolder &&other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    KeptFolder &operator=(KeptFolder other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~KeptFolder();

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] const Entry &entry(std::size_t index) const;
    /// The NUL-terminated name of an entry.
    [[nodiscard]] const char *name(const Entry &entry) const;

private:
    /// The holders and the count, then the entries, then the names.
    struct Block
    {
        std::atomic<std::uint32_t> holders;
        std::uint32_t count;
    };
    static_assert(sizeof(Block) == sizeof(std::uint64_t));
    [[nodiscard]] const std::uint64_t *words() const { return reinterpret_cast<const std::uint64_t *>(m_block + 1); }

    Block *m_block = nullptr; // null: no entries
};

/// The folders the applications search's walk read, kept so that the work that follows the walk
/// in the same scan (the search for bundles nested in the applications found, the size
/// measurements) need not read them again. A folder is known by its (device, inode). A look
/// (`find`) leaves it kept; a size measurement takes it, so the memory shrinks as the sizes become
/// known, and a second measurement of the same folder reads the disk. Only complete listings are
/// kept. Thread-safe; a listing handed out stays valid while it is held.
class KeptFolders final
{
public:
    [[nodiscard]] static KeptFolders &shared();

    /// Drops what was kept (a new walk begins). With `freeElsewhere` the memory is given back on
    /// a thread of the pool, so that the caller (the main thread, when the sizes are known) does
    /// not wait for tens of thousands of listings to be freed.
    void clear(bool freeElsewhere = false);
    void keep(dev_t device, ino_t inode, KeptFolder folder);
    /// The folder's listing, removed from the set; null when none is kept.
    [[nodiscard]] std::shared_ptr<const KeptFolder> take(dev_t device, ino_t inode);
    /// The folder's listing, left in the set; null when none is kept.
    [[nodiscard]] std::shared_ptr<const KeptFolder> find(dev_t device, ino_t inode);
    /// Whether any folder is kept (no lock).
    [[nodiscard]] bool isEmpty() const { return m_count.load(std::memory_order_relaxed) == 0; }

    /// A walk that keeps what it reads is under way (counted; each begin has its end). Walks
    /// that keep nothing wait for it before they read a folder, and then take the folders it
    /// kept from memory instead of reading them a second time.
    void beginKeepingWalk();
    void endKeepingWalk();
    /// Returns once no keeping walk is under way, or when `stop` answers true (asked every
    /// 50 ms while waiting). Without a keeping walk it returns at once, without a lock.
    void waitWhileKeeping(const std::function<bool()> &stop);
    /// Whether the kept listings may stand for the disk: a keeping walk is under way or ended
    /// less than `kFreshForMs` ago. Older listings are left to the size measurements.
    [[nodiscard]] bool isFresh();
    static constexpr std::int64_t kFreshForMs = 10000;

private:
    using Key = FolderKey;
    using KeyHash = FolderKeyHash;
    using Map = std::unordered_map<Key, KeptFolder, KeyHash>;
    /// The folders are spread over shards of their own lock, so that the walk's threads keeping
    /// folders and the size measurements taking them seldom wait for one another.
    struct alignas(64) Shard
    {
        std::mutex lock;
        Map folders; // guarded by lock
    };
    static constexpr std::size_t kShards = 64;
    [[nodiscard]] Shard &shardOf(const Key &key);
    Shard m_shards[kShards];
    std::atomic<std::size_t> m_count{0}; // the folders of all shards
    std::atomic<int> m_keepingWalks{0}; // changed under m_walksLock
    std::mutex m_walksLock;
    std::condition_variable m_walksEnded;
    std::int64_t m_lastWalkEndMs = -1; // steady clock; guarded by m_walksLock
};

} // namespace purgo::internal
