/*
 * Looks up and sets the default application of a content type in the "LSHandlers" array of the
 * handler store. Look-ups answer from a table in memory, filled again when the stamp of the file
 * differs from the one the table was read under. Setting a handler bypasses the table: it reads
 * the file afresh, edits the array, clears the cached stamp and writes the whole store back. Both
 * hold the same mutex from start to end, so a look-up cannot refill the table halfway through a
 * change.
 */
#include "platform/LaunchServices.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QFileInfo>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace purgo::platform {

namespace {

const QString kHandlersKey = QStringLiteral("LSHandlers");
const QString kContentTypeKey = QStringLiteral("LSHandlerContentType");
const QString kRoleAllKey = QStringLiteral("LSHandlerRoleAll");

// Not recursive: the look-up and the setter both take it, so neither may call the other while
// holding it.
std::mutex &handlerStoreLock()
{
    static std::mutex lock;
    return lock;
}

// What identifies one version of the store file: path, device, inode, size and change time.
struct HandlerStoreStamp
{
    QString path;
    // When false, the fields below stay zero, so two stamps of a missing store at the same path
    // are equal and the empty table stays in use.
    bool exists = false;
    dev_t device = 0;
    // Changes when the store is replaced by a new file, even one of the same size.
    ino_t inode = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    // Also catches a rewrite after which the modification time was set back.
    qint64 ctimeNs = 0;

    friend bool operator==(const HandlerStoreStamp &, const HandlerStoreStamp &) = default;
};

HandlerStoreStamp handlerStoreStampOf(const QString &path)
{
    HandlerStoreStamp stamp;
    stamp.path = path;
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        // Seconds and nanoseconds in one number: 5 s and 7 ns give 5000000007. The conversion to
        // qint64 comes first so that the product is computed in 64 bits.
        stamp.mtimeNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        stamp.ctimeNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    }
    return stamp;
}

// The handlers of the last store read, by lower-case content type (first entry with a handler
// wins), kept while the file stays the same. Guarded by handlerStoreLock().
struct HandlerStoreCache
{
    // Empty before the first look-up and after a change by the setter. An empty optional differs
    // from every stamp, which forces a read.
    std::optional<HandlerStoreStamp> stamp;
    QHash<QString, QString> handlers;
};

HandlerStoreCache &handlerStoreCache()
{
    static HandlerStoreCache cache;
    return cache;
}

bool isHandlerForType(const QVariant &entry, const QString &contentType)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant type = entry.toMap().value(kContentTypeKey);
    return type.typeId() == QMetaType::QString && type.toString().compare(contentType, Qt::CaseInsensitive) == 0;
}

// The first role with a non-empty string wins, in the order written. An entry with an empty
// "LSHandlerRoleAll" and a viewer "com.example.view" gives the viewer.
QString handlerOfEntry(const QVariantMap &entry)
{
    for (const char *role : {"LSHandlerRoleAll", "LSHandlerRoleViewer", "LSHandlerRoleEditor"}) {
        const QVariant value = entry.value(QString::fromLatin1(role));
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            return value.toString();
    }
    return QString();
}

} // namespace

QString LaunchServices::handlerStorePath()
{
    return SystemRoot::home() + HandlerStoreSubpath;
}

QString LaunchServices::copyDefaultRoleHandlerForContentType(const QString &contentType)
{
    if (contentType.isEmpty())
        return QString();
    std::lock_guard guard(handlerStoreLock());
    HandlerStoreCache &cache = handlerStoreCache();
    // Taken before the read: if the file changes in between, the table is kept under the older
    // stamp, and the next look-up reads again.
    const HandlerStoreStamp stamp = handlerStoreStampOf(handlerStorePath());
    if (cache.stamp != stamp) {
        // Read the store once per version of the file: a scan asks for every document type.
        cache.handlers.clear();
        // Set before the outcome of the read is known, so a store that is missing or cannot be
        // read leaves an empty table and is not tried again until its stamp changes.
        cache.stamp = stamp;
        const Result<QVariantMap> store = stamp.exists ? PropertyList::readDictionaryFile(stamp.path)
                                                       : Result<QVariantMap>(Error::platform(Error::NotFound, QString()));
        const QVariant handlers = store.ok() ? store->value(kHandlersKey) : QVariant();
        if (handlers.typeId() == QMetaType::QVariantList) {
            for (const QVariant &entry : handlers.toList()) {
                if (entry.typeId() != QMetaType::QVariantMap)
                    continue;
                const QVariant type = entry.toMap().value(kContentTypeKey);
                if (type.typeId() != QMetaType::QString)
                    continue;
                const QString handler = handlerOfEntry(entry.toMap());
                const QString key = type.toString().toLower();
                // An entry without a handler does not block a later one: for entries with none,
                // "a.b" and "c.d" of the same type, the table holds "a.b".
                if (!handler.isEmpty() && !cache.handlers.contains(key))
                    cache.handlers.insert(key, handler);
            }
        }
    }
    return cache.handlers.value(contentType.toLower());
}

Result<void> LaunchServices::setDefaultRoleHandlerForContentType(const QString &contentType, const QString &bundleID)
{
    if (contentType.isEmpty() || bundleID.isEmpty())
        return Error::platform(Error::InvalidData, QStringLiteral("A content type and a bundle identifier are needed"));
    std::lock_guard guard(handlerStoreLock());
    const QString path = handlerStorePath();
    QVariantMap store;
    // Read from the disk, not from the table, because the table lacks the other keys and entries
    // that must be written back.
    if (QFileInfo::exists(path)) {
        Result<QVariantMap> read = PropertyList::readDictionaryFile(path);
        if (!read.ok())
            return Error(read.error().domain(), read.error().code(),
                         QStringLiteral("The handler store cannot be read"), read.error());
        store = std::move(read.value());
    }
    QVariantList handlers;
    const QVariant existing = store.value(kHandlersKey);
    // An absent key is an invalid QVariant and leads to an empty list. A value of another type is
    // refused, not replaced.
    if (existing.isValid() && existing.typeId() != QMetaType::QVariantList)
        return Error::platform(Error::InvalidData, QStringLiteral("The handler store has no handler list"));
    handlers = existing.toList();
    bool replaced = false;
    // Goes on after a match, so that several entries for the same type end up with the same
    // handler. Entries that do not match, whatever their shape, stay as they are.
    for (QVariant &entry : handlers) {
        if (!isHandlerForType(entry, contentType))
            continue;
        // toMap() returns a copy, so the edited map has to be assigned back to the entry. Other
        // keys of the entry are kept.
        QVariantMap map = entry.toMap();
        map.insert(kRoleAllKey, bundleID);
        map.remove(QStringLiteral("LSHandlerRoleViewer"));
        map.remove(QStringLiteral("LSHandlerRoleEditor"));
        entry = map;
        replaced = true;
    }
    // The new entry keeps the caller's letter case; comparisons ignore it.
    if (!replaced)
        handlers.append(QVariantMap{{kContentTypeKey, contentType}, {kRoleAllKey, bundleID}});
    store.insert(kHandlersKey, handlers);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Error::platform(Error::IoError, QStringLiteral("The handler store's folder cannot be made"));
    // Cleared before the write, so the next look-up reads the file whether or not the write
    // succeeds. The old table can stay, as a look-up empties it before reading.
    handlerStoreCache().stamp.reset();
    return PropertyList::writeFile(path, store, PropertyList::Format::Binary);
}

} // namespace purgo::platform
