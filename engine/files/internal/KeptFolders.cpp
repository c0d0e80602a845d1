/*
 * Packs folder listings into single reference-counted heap blocks and stores them in sharded maps
 * keyed by device and inode. A Builder collects entries and build makes the block, which keep
 * stores; find then shares it, while take moves it out. Each shard has its own lock, and the total
 * count changes only inside those locks. Separately, beginKeepingWalk and endKeepingWalk count the
 * walks under way, which governs waitWhileKeeping and isFresh.
 */
#include "engine/files/internal/KeptFolders.h"

#include "platform/Dispatch.h"
#include "platform/HeapGrowth.h"

#include <chrono>
#include <cstring>
#include <new>
#include <utility>

namespace purgo::internal {

void KeptFolder::Builder::add(const char *name, std::size_t length, const struct stat *st, dev_t folderDevice)
{
    Entry entry;
    // Taken before the name is appended, so it is where this name will start.
    entry.nameOffset = std::uint32_t(m_names.size());
    if (st) {
        entry.blocksOrInode = S_ISDIR(st->st_mode) ? std::uint64_t(st->st_ino) : std::uint64_t(st->st_blocks);
        // The top bit is cleared first, so that it reflects nothing but the device comparison
        // below.
        entry.mode = std::uint32_t(st->st_mode) & ~OtherDevice;
        if (st->st_dev != folderDevice)
            entry.mode |= OtherDevice;
    }
    m_names.append(name, qsizetype(length));
    m_names.append('\0');
    m_entries.push_back(entry);
}

KeptFolder KeptFolder::Builder::build() const
{
    KeptFolder folder;
    // An empty folder needs no block. Once kept, it still differs from a missing one: find and
    // take return a listing of size 0, not null.
    if (m_entries.empty())
        return folder;
    // With 16-byte entries, 3 entries and 10 bytes of names need 6 entry words and (10 + 7) / 8 =
    // 2 name words; with the header word that makes 72 bytes.
    const std::size_t entryWords = m_entries.size() * sizeof(Entry) / sizeof(std::uint64_t);
    const std::size_t nameWords = (std::size_t(m_names.size()) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);
    // Every name ends with its NUL inside the names' words.
    void *memory = ::operator new((1 + entryWords + nameWords) * sizeof(std::uint64_t));
    folder.m_block = new (memory) Block{{1}, std::uint32_t(m_entries.size())};
    auto *words = reinterpret_cast<std::uint64_t *>(folder.m_block + 1);
    std::memcpy(words, m_entries.data(), m_entries.size() * sizeof(Entry));
    if (!m_names.isEmpty())
        std::memcpy(words + entryWords, m_names.constData(), std::size_t(m_names.size()));
    return folder;
}

KeptFolder::KeptFolder(const KeptFolder &other) noexcept
    : m_block(other.m_block)
{
    // Relaxed is enough here, because the holder being copied from already keeps the block alive.
    if (m_block)
        m_block->holders.fetch_add(1, std::memory_order_relaxed);
}

KeptFolder::~KeptFolder()
{
    // Acquire-release makes the other holders' use of the block happen before the last one frees
    // it.
    if (m_block && m_block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        m_block->~Block();
        ::operator delete(m_block);
    }
}

std::size_t KeptFolder::size() const
{
    return m_block ? m_block->count : 0;
}

const KeptFolder::Entry &KeptFolder::entry(std::size_t index) const
{
    // Unchecked: the index must be below size(), so an empty folder, which has no block, must
    // never get here.
    return reinterpret_cast<const Entry *>(words())[index];
}

const char *KeptFolder::name(const Entry &entry) const
{
    const auto *names = reinterpret_cast<const char *>(words() + m_block->count * sizeof(Entry) / sizeof(std::uint64_t));
    return names + entry.nameOffset;
}

KeptFolders &KeptFolders::shared()
{
    static KeptFolders folders;
    return folders;
}

// Inodes 100 and 101 on device 1 land in shards 49 and 48.
KeptFolders::Shard &KeptFolders::shardOf(const Key &key)
{
    // Inodes of one folder's entries are mostly neighbours: their low bits pick the shard.
    return m_shards[(key.inode ^ (key.device * 0x9e3779b97f4a7c15ULL)) % kShards];
}

void KeptFolders::clear(bool freeElsewhere)
{
    auto dropped = std::make_shared<std::vector<Map>>(kShards); // freed outside the locks
    for (std::size_t i = 0; i < kShards; ++i) {
        Shard &shard = m_shards[i];
        std::lock_guard guard(shard.lock);
        (*dropped)[i].swap(shard.folders);
        m_count.fetch_sub((*dropped)[i].size(), std::memory_order_relaxed);
    }
    // The job empties the vector explicitly because its captured pointer would otherwise still
    // hold the maps when memory is returned. Without the flag, they are freed on the caller's
    // thread at return.
    if (freeElsewhere) {
        platform::DispatchQueue::global(platform::QualityOfService::Background).async([dropped] {
            dropped->clear();
            // The listings of a whole tree were spread over the walk's arenas: what they held goes
            // back to the system, not only to the allocator.
            platform::returnFreedMemory();
        });
    }
}

void KeptFolders::keep(dev_t device, ino_t inode, KeptFolder folder)
{
    const Key key{std::uint64_t(device), std::uint64_t(inode)};
    Shard &shard = shardOf(key);
    KeptFolder replaced; // freed outside the lock
    std::lock_guard guard(shard.lock);
    // When the key exists, try_emplace leaves its argument unmoved, so the folder can still be
    // moved into the old entry below.
    const auto [it, added] = shard.folders.try_emplace(key, std::move(folder));
    if (added)
        m_count.fetch_add(1, std::memory_order_relaxed);
    else
        replaced = std::exchange(it->second, std::move(folder));
}

std::shared_ptr<const KeptFolder> KeptFolders::take(dev_t device, ino_t inode)
{
    const Key key{std::uint64_t(device), std::uint64_t(inode)};
    Shard &shard = shardOf(key);
    KeptFolder folder;
    {
        std::lock_guard guard(shard.lock);
        const auto it = shard.folders.find(key);
        if (it == shard.folders.end())
            return nullptr;
        // Moving the block out leaves the map entry empty, so erasing it frees no listing under
        // the lock.
        folder = std::move(it->second);
        shard.folders.erase(it);
        m_count.fetch_sub(1, std::memory_order_relaxed);
    }
    return std::make_shared<const KeptFolder>(std::move(folder));
}

std::shared_ptr<const KeptFolder> KeptFolders::find(dev_t device, ino_t inode)
{
    const Key key{std::uint64_t(device), std::uint64_t(inode)};
    Shard &shard = shardOf(key);
    KeptFolder folder;
    {
        std::lock_guard guard(shard.lock);
        const auto it = shard.folders.find(key);
        if (it == shard.folders.end())
            return nullptr;
        folder = it->second; // shares the block: it stays valid whatever happens to the set
    }
    return std::make_shared<const KeptFolder>(std::move(folder));
}

void KeptFolders::beginKeepingWalk()
{
    std::lock_guard guard(m_walksLock);
    m_keepingWalks.fetch_add(1, std::memory_order_relaxed);
}

namespace {

std::int64_t steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

void KeptFolders::endKeepingWalk()
{
    {
        std::lock_guard guard(m_walksLock);
        // The count and the end time change under one lock, so isFresh cannot see zero walks
        // together with an outdated end time.
        m_keepingWalks.fetch_sub(1, std::memory_order_relaxed);
        m_lastWalkEndMs = steadyNowMs();
    }
    m_walksEnded.notify_all();
}

void KeptFolders::waitWhileKeeping(const std::function<bool()> &stop)
{
    if (m_keepingWalks.load(std::memory_order_acquire) == 0)
        return;
    std::unique_lock lock(m_walksLock);
    // The timed wait lets a changed stop answer be noticed without a notification. Since stop runs
    // with m_walksLock held, it must not call back into functions that lock it.
    while (m_keepingWalks.load(std::memory_order_relaxed) > 0 && !stop())
        m_walksEnded.wait_for(lock, std::chrono::milliseconds(50));
}

bool KeptFolders::isFresh()
{
    std::lock_guard guard(m_walksLock);
    if (m_keepingWalks.load(std::memory_order_relaxed) > 0)
        return true;
    // A walk that ended at 5000 ms is fresh at 14999 and no longer at 15000; the initial -1 means
    // none has ended yet.
    return m_lastWalkEndMs >= 0 && steadyNowMs() - m_lastWalkEndMs < kFreshForMs;
}

} // namespace purgo::internal
