/*
 * Keeps decoded pictures in one process-wide cache whose key combines path, decoder kind and the
 * file's identity, size and modification time. A lookup first takes the file's facts, so a changed
 * file yields a new key and misses; the old entry is left for the cache to evict.
 */
#include "foundation/utilities/ImageFiles.h"

#include "platform/FileSystem.h"

#include <QtCore/QCache>
#include <QtCore/QHashFunctions>

#include <algorithm>
#include <mutex>

namespace purgo {

namespace {

class Cache final
{
public:
    struct Key
    {
        QString path;
        QString kind;
        quint64 device;
        quint64 inode;
        qint64 size;
        qint64 modified;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.path, key.kind, key.inode, key.size, key.modified);
        }
    };

    static Cache &shared()
    {
        static Cache cache;
        return cache;
    }

    std::mutex mutex;
    QCache<Key, QImage> images{16 * 1024}; // kilobytes
};

} // namespace

QImage ImageFiles::read(const QString &path)
{
    static const QString plain = QStringLiteral("image");
    return read(path, plain, [](const QString &file) { return QImage(file); });
}

QImage ImageFiles::read(const QString &path, const QString &kind, const Decoder &decode)
{
    if (path.isEmpty())
        return {};
    const auto facts = platform::FileSystem::facts(path);
    if (!facts.ok() || !facts.value().isRegularFile())
        return decode(path);
    const Cache::Key key{path, kind, facts.value().identity.device, facts.value().identity.inode, facts.value().logicalSize,
                         facts.value().modificationDate.toMSecsSinceEpoch()};
    Cache &cache = Cache::shared();
    {
        const std::lock_guard lock(cache.mutex);
        // Copied while the lock is held, since an insert on another thread may delete the cached
        // object.
        if (const QImage *found = cache.images.object(key))
            return *found;
    }
    // Decoded outside the lock: readers of other files do not wait behind this one.
    const QImage image = decode(path);
    const std::lock_guard lock(cache.mutex);
    // The cache owns the new object. Cost is in kilobytes, rounded up past zero: 40,000 bytes cost
    // 40, and a null image costs 1. A picture above the cache's total of 16,384 is dropped at
    // once, yet the caller still gets its copy.
    cache.images.insert(key, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes() / 1024 + 1, 1 << 20)));
    return image;
}

} // namespace purgo
