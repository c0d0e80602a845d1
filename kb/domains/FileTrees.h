#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

class FileItem; // the file layer's node of a loaded folder tree

/// A thread-safe cache of loaded folder trees, keyed by the folder path (exactly as given) and
/// the depth it was loaded to. Up to eight search rules of one separation ask at once; each
/// tree loads once per run. The lock also covers the factory call, so a second caller of the
/// same key waits and finds the first caller's tree; a factory must not call back into the
/// cache. A factory answer of null is not kept.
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
        std::lock_guard guard(m_lock);
        const CacheKey key{*path, deep};
        if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
            return *it;
        ItemPtr item = factory ? factory(*path, deep) : nullptr;
        if (item)
            m_cache.insert(key, item);
        else
            m_cache.remove(key);
        return item;
    }

    void reset()
    {
        std::lock_guard guard(m_lock);
        m_cache = QHash<CacheKey, ItemPtr>();
    }

private:
    std::mutex m_lock;
    QHash<CacheKey, ItemPtr> m_cache;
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
        std::map<QString, std::unique_ptr<Node>> children;
        bool isTerminal = false;
    };
    static bool hasTerminal(const Node &node);

    QString m_home;
    std::unique_ptr<Node> m_root;
};

} // namespace purgo
