#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo {

class FileItem; // the file layer's node of a loaded folder tree

/// A thread-safe cache of loaded folder trees, keyed by the folder path (exactly as given) and
/// the depth it was loaded to. Up to eight search rules of one separation ask at once; each
/// tree loads once per run. Different keys load side by side; a second caller of a key that is
/// loading waits for that load and gets its tree. The lock is not held while the factory runs, so
/// a factory may ask the cache for another key (never for its own, which would wait for itself).
/// A factory answer of null is not kept: a caller that waited for it loads again.
///
///     auto tree = cache.cachedFileItemWithPath(path, 2, [&](const QString &p, qint64 depth) {
///         return FileItem::createTreeForPath(p, int(depth), skipList);
///     });
template<typename Item>
class CachedFileTreeOf final
{
public:
    using ItemPtr = std::shared_ptr<Item>;
    using Factory = std::function<ItemPtr(const QString &path, qint64 deep)>;

    struct CacheKey
    {
        QString path;
        qint64 deep = 0;
        friend bool operator==(const CacheKey &a, const CacheKey &b) { return a.path == b.path && a.deep == b.deep; }
        friend size_t qHash(const CacheKey &key, size_t seed = 0) { return qHashMulti(seed, key.path, key.deep); }
    };

    CachedFileTreeOf() = default;
    CachedFileTreeOf(const CachedFileTreeOf &) = delete;
    CachedFileTreeOf &operator=(const CachedFileTreeOf &) = delete;

    /// Null for a null path (the factory is not called).
    [[nodiscard]] ItemPtr cachedFileItemWithPath(const std::optional<QString> &path, qint64 deep, const Factory &factory)
    {
        if (!path)
            return nullptr;
        const CacheKey key{*path, deep};
        std::unique_lock lock(m_lock);
        for (;;) {
            const auto it = m_cache.constFind(key);
            if (it == m_cache.constEnd())
                break;
            const std::shared_ptr<Entry> entry = *it;
            m_loaded.wait(lock, [&entry] { return entry->done; });
            if (entry->item)
                return entry->item;
            // The load failed (and its entry is gone): try it here.
        }
        const auto entry = std::make_shared<Entry>();
        m_cache.insert(key, entry);
        lock.unlock();
        ItemPtr item;
        try {
            item = factory ? factory(*path, deep) : nullptr;
        } catch (...) {
            finishLoad(key, entry, nullptr);
            throw;
        }
        finishLoad(key, entry, item);
        return item;
    }

    void reset()
    {
        std::lock_guard guard(m_lock);
        // Loads under way finish for their callers but are not kept.
        m_cache = QHash<CacheKey, std::shared_ptr<Entry>>();
    }

private:
    /// A key's tree, or its load under way (not done yet).
    struct Entry
    {
        bool done = false;
        ItemPtr item;
    };

    void finishLoad(const CacheKey &key, const std::shared_ptr<Entry> &entry, const ItemPtr &item)
    {
        {
            std::lock_guard guard(m_lock);
            entry->item = item;
            entry->done = true;
            const auto it = m_cache.constFind(key);
            if (!item && it != m_cache.constEnd() && *it == entry)
                m_cache.remove(key);
        }
        m_loaded.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_loaded;
    QHash<CacheKey, std::shared_ptr<Entry>> m_cache; // guarded by m_lock
};

using CachedFileTree = CachedFileTreeOf<FileItem>;

/// A set of paths as a tree of components: whether a path lies inside an added path, and
/// whether a folder contains one. Paths are standardised first ("~" expanded, "." and empty
/// components dropped, ".." resolved in absolute paths, no trailing "/").
///
/// Adding a path drops what was added below it; nothing is added below an added path.
/// No locking: one thread uses it.
class SimpleFilesTree final
{
public:
    /// `homeDirectory` expands "~"; empty: the user's home folder.
    explicit SimpleFilesTree(QString homeDirectory = {});
    ~SimpleFilesTree();
    SimpleFilesTree(const SimpleFilesTree &) = delete;
    SimpleFilesTree &operator=(const SimpleFilesTree &) = delete;

    void addWithPath(const QString &path);
    /// The path equals an added path or lies below one.
    [[nodiscard]] bool isPathInsideAnyAdded(const QString &path) const;
    /// An added path equals the path or lies below it.
    [[nodiscard]] bool doesPathContainAnyAdded(const QString &path) const;

    /// Foundation-style standardisation and components ("/" first for absolute paths).
    [[nodiscard]] QStringList components(const QString &path) const;

private:
    struct Node
    {
        std::map<QString, std::unique_ptr<Node>, std::less<>> children; // found by views too
        bool isTerminal = false;
    };
    /// A path's components as `components` gives them, viewed in the path itself when it is an
    /// absolute path with nothing to standardise (the paths of scanned files), otherwise in
    /// `storage`.
    [[nodiscard]] std::vector<QStringView> componentViews(const QString &path, QStringList *storage) const;
    static bool hasTerminal(const Node &node);

    QString m_home;
    std::unique_ptr<Node> m_root;
};

} // namespace purgo
