/*
 * Serves preference suites stored as property-list files, one shared object per file, looked up in
 * a process-wide registry by path or by suite name. A getter goes through lookup(), which re-reads
 * the file when its stamp has changed, then falls back to registered defaults. A change made by
 * set() is kept as pending, merged over the file's current content under a file lock, and written
 * by replacing the file. The registry mutex guards the lookup tables, while the object's own mutex
 * guards its values, pending changes and stamp. Signals are collected under the object's mutex and
 * emitted after it is released.
 */
#include "platform/UserDefaults.h"

#include "platform/Bundle.h"
#include "platform/Error.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/ExclusiveFileLock.h"
#include "platform/PlistScan.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

Q_LOGGING_CATEGORY(lcUserDefaults, "purgo.platform.defaults")

namespace purgo::platform {

namespace {

const QString defaultStandardSuite = QStringLiteral("com.quillory.Purgo-Tri");

// The mutex covers all three members below. It is not recursive, so code that holds it must not
// call back into atPath() or standardSuiteName().
struct Registry
{
    QMutex mutex;
    // Keyed by the cleaned absolute path, so "/a/./b.plist" and "/a/b.plist" lead to the same
    // object.
    QHash<QString, UserDefaultsPtr> byPath; // kept for the process's life, as the platform does
    // Empty means no override; standardSuiteName() then asks the main bundle.
    QString standardSuite;
    /// The object of a suite or group by its name, with the root and home its path was resolved
    /// against: a scan asks for the same few suites thousands of times, and resolving a path
    /// costs more than reading the value.
    struct Named
    {
        QString root;
        QString home;
        UserDefaultsPtr defaults;
    };
    // Keys carry a "suite:" or "group:" prefix. An entry whose root or home no longer matches is
    // overwritten by remembered().
    QHash<QString, Named> byName;
};


Registry &registry()
{
    // Built on first use, with thread-safe initialisation guaranteed by the language, so it does
    // not depend on the order in which other statics are set up.
    static Registry instance;
    return instance;
}

/// The object `atPath(path())` gives, remembered under `key` while the system root and home
/// stay those it was resolved against.
UserDefaultsPtr remembered(const QString &key, const std::function<QString()> &path)
{
    const QString root = SystemRoot::root();
    const QString home = SystemRoot::home();
    Registry &reg = registry();
    {
        QMutexLocker lock(&reg.mutex);
        const auto it = reg.byName.constFind(key);
        if (it != reg.byName.cend() && it->root == root && it->home == home)
            return it->defaults;
    }
    // Runs without the registry lock because atPath() takes that same lock. Two threads may both
    // get here for one key; with the same resolved path they receive the same object from byPath,
    // so the later insert does no harm.
    UserDefaultsPtr defaults = UserDefaults::atPath(path());
    QMutexLocker lock(&reg.mutex);
    reg.byName.insert(key, Registry::Named{root, home, defaults});
    return defaults;
}

/// Set while the process keeps its suite files as they are (see `UserDefaults::holdWrites`).
std::atomic<bool> g_writesHeld{false};

/// A suite or group name becomes one file name: it may not reach another folder.
QString fileNameSafe(const QString &name)
{
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QChar(u'\0'), QLatin1Char('_'));
    // With the separators gone, these are the names that still have a special meaning. An app
    // group's name is also used as a folder, where ".." would climb out of Group Containers; it
    // becomes "_.." instead.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QStringLiteral("_") + safe;
    if (safe != name)
        qCWarning(lcUserDefaults) << "suite name" << name << "is not a plain file name; using" << safe;
    return safe;
}

/// The guarded file's lock; a failure to lock is logged and the write goes ahead without it
/// (the rename keeps the file whole either way).
class FileLock
{
public:
    explicit FileLock(const QString &plistPath) : m_lock(plistPath)
    {
        if (m_lock.error())
            qCWarning(lcUserDefaults) << m_lock.error()->toString();
    }

private:
    internal::ExclusiveFileLock m_lock;
};

/// Writes `bytes` in place of `path` in one rename. A file that is there keeps its mode and,
/// where this process may give it, its owner; a new one is the user's alone.
Result<void> saveReplacing(const QString &path, const QByteArray &bytes)
{
    // Taken before the save, because the rename puts a new file at this path and the old mode and
    // owner could no longer be read from it.
    struct stat existing {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error::platform(Error::IoError, QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
    const int fd = int(file.handle());
    if (exists) {
        if (fd >= 0) {
            // Only root may give a file to another user, so other processes skip this. The owner
            // is set before the mode because changing the owner can clear the set-id bits.
            if (::geteuid() == 0 && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
                (void)::fchown(fd, existing.st_uid, existing.st_gid);
            (void)::fchmod(fd, existing.st_mode & 07777);
        }
    } else {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // A short write or a failed commit leaves the previous file in place, since QSaveFile writes
    // to a temporary file until commit() renames it.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Error::platform(Error::IoError, QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
    return {};
}

/// The value as it reads back from a file (qint64, QVariantList, QVariantMap, …), or an invalid
/// QVariant when it cannot be stored.
QVariant normalised(const QVariant &value)
{
    // The round trip through the binary format gives a new value the same types as one read from
    // disk, so set() can compare the two directly. An int 3, for example, comes back as a qint64
    // 3.
    auto bytes = PropertyList::write(value, PropertyList::Format::Binary);
    if (!bytes)
        return {};
    auto back = PropertyList::read(*bytes);
    return back ? *back : QVariant();
}

/// Whether two stored values would be written alike: the same type, equal, and for arrays and
/// dictionaries the same encoding (QVariant compares numbers of different types as equal).
bool sameStoredValue(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    // The type check separates an integer 1 from a real 1.0, which QVariant's own comparison
    // treats as equal.
    if (a.metaType() != b.metaType() || a != b)
        return false;
    const int type = a.typeId();
    if (type != QMetaType::QVariantList && type != QMetaType::QVariantMap && type != QMetaType::QStringList)
        return true;
    // The same difference can hide inside a container: [1] and [1.0] have the same outer type and
    // compare equal, but encode differently. If either side fails to encode, they count as
    // different and the value is written.
    const auto first = PropertyList::write(a, PropertyList::Format::Binary);
    const auto second = PropertyList::write(b, PropertyList::Format::Binary);
    return first && second && *first == *second;
}

/// What a stored value is, for the typed getters that convert among these kinds.
enum class StoredKind { Text, Integer, Real, Boolean, Other };

// Int and UInt are listed beside the 64-bit types because registered defaults are kept as the
// caller gave them, without passing through normalised().
StoredKind kindOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return StoredKind::Text;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        return StoredKind::Integer;
    case QMetaType::Double:
        return StoredKind::Real;
    case QMetaType::Bool:
        return StoredKind::Boolean;
    default:
        return StoredKind::Other;
    }
}

/// A real truncated toward zero, or nothing when no 64-bit integer holds it (NaN, the infinities
/// and everything outside [-2^63, 2^63)).
std::optional<qint64> integerFromReal(double real)
{
    constexpr double Limit = 9223372036854775808.0; // 2^63, exact as a double
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    // The upper bound is exclusive because the largest qint64 is 2^63 - 1. Within the range, -2.9
    // becomes -2.
    if (!(real >= -Limit && real < Limit))
        return std::nullopt;
    return qint64(real);
}

// Appends keys that were altered or removed, then keys that were added. Existing entries in the
// list are kept, and a null list means the caller does not want the differences.
void diffKeys(const QVariantMap &before, const QVariantMap &after, QStringList *changed)
{
    if (!changed)
        return;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        auto other = after.constFind(it.key());
        if (other == after.cend() || *other != it.value())
            changed->append(it.key());
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            changed->append(it.key());
    }
}

} // namespace

// Identifies one state of the file. The default value stands for "no file", so two absent files
// compare equal and refreshLocked() can skip work for a suite that was never written.
struct UserDefaults::FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;

    static FileStamp of(const struct stat &st)
    {
        // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005. The
        // finer part tells apart two writes made within the same second.
        return {true, st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    static FileStamp ofPath(const QString &path)
    {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return {};
        return of(st);
    }
    friend bool operator==(const FileStamp &a, const FileStamp &b)
    {
        return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size
               && a.mtimeNs == b.mtimeNs;
    }
};

UserDefaults::UserDefaults(QString path) : m_path(std::move(path)) {}

// Defined here rather than in the header because destroying the unique_ptr needs the complete
// FileStamp type.
UserDefaults::~UserDefaults() = default;

UserDefaultsPtr UserDefaults::standard()
{
    return suite(standardSuiteName());
}

UserDefaultsPtr UserDefaults::suite(const QString &name)
{
    // The prefix keeps a suite and an app group of the same name apart in the table. Capturing the
    // name by reference is fine, as the function is called before remembered() returns.
    return remembered(QStringLiteral("suite:") + name, [&name] { return pathForSuite(name); });
}

UserDefaultsPtr UserDefaults::appGroup(const QString &groupId)
{
    return remembered(QStringLiteral("group:") + groupId, [&groupId] { return pathForAppGroup(groupId); });
}

UserDefaultsPtr UserDefaults::atPath(const QString &plistPath)
{
    const QString path = QDir::cleanPath(QFileInfo(plistPath).absoluteFilePath());
    Registry &reg = registry();
    QMutexLocker lock(&reg.mutex);
    // The reference points into the hash, so it is valid only while the lock keeps other threads
    // from inserting.
    UserDefaultsPtr &slot = reg.byPath[path];
    if (!slot)
        slot.reset(new UserDefaults(path));
    return slot;
}

QString UserDefaults::standardSuiteName()
{
    {
        Registry &reg = registry();
        QMutexLocker lock(&reg.mutex);
        if (!reg.standardSuite.isEmpty())
            return reg.standardSuite;
    }
    // Reached after the registry lock is released, so the bundle lookup does not run under it.
    const QString identifier = Bundle::mainBundle()->bundleIdentifier();
    return identifier.isEmpty() ? defaultStandardSuite : identifier;
}

void UserDefaults::setStandardSuiteName(const QString &name)
{
    Registry &reg = registry();
    QMutexLocker lock(&reg.mutex);
    // Affects later calls to standard(); objects already handed out keep their path.
    reg.standardSuite = name;
}

QString UserDefaults::pathForSuite(const QString &name)
{
    return SystemRoot::resolve(QStringLiteral("~/Library/Preferences/") + fileNameSafe(name) + QStringLiteral(".plist"));
}

QString UserDefaults::pathForAppGroup(const QString &groupId)
{
    const QString group = fileNameSafe(groupId);
    return SystemRoot::resolve(QStringLiteral("~/Library/Group Containers/") + group
                               + QStringLiteral("/Library/Preferences/") + group + QStringLiteral(".plist"));
}

// The caller must hold m_mutex. On return m_values matches the file with pending changes applied,
// and changedKeys has gained the keys whose value differs from the previous read.
void UserDefaults::refreshLocked(QStringList *changedKeys) const
{
    // Values are read many times a second: one stat tells whether the file is as last read.
    if (m_stamp && FileStamp::ofPath(m_path) == *m_stamp)
        return;
    QFile file(m_path);
    FileStamp stamp;
    QVariantMap values;
    if (file.open(QIODevice::ReadOnly)) {
        // The stamp comes from the open descriptor, not the path, so it describes the very file
        // whose bytes are read even if another process renames a new one into place meanwhile.
        struct stat st;
        if (::fstat(file.handle(), &st) == 0)
            stamp = FileStamp::of(st);
        if (m_stamp && *m_stamp == stamp)
            return;
        // An oversized or unparsable file still has its stamp recorded below, so it is not read
        // again, nor the warning repeated, until the file changes.
        if (stamp.size > PropertyList::MaxInputSize) {
            qCWarning(lcUserDefaults) << m_path << "is too large; reading it as empty";
        } else {
            auto dict = PropertyList::readDictionary(internal::readBounded(file, PropertyList::MaxInputSize));
            if (dict)
                values = std::move(dict).value();
            else
                qCWarning(lcUserDefaults) << m_path << "cannot be read; using defaults until the next write:"
                                          << dict.error().toString();
        }
    } else {
        // No file before and none that opens now: memory is already right. If a file was there
        // earlier, execution goes on with empty values, so its lost keys are reported as changed.
        if (m_stamp && !m_stamp->exists)
            return;
        if (QFileInfo::exists(m_path))
            qCWarning(lcUserDefaults) << "cannot open" << m_path << file.errorString();
    }
    // Unwritten changes win over the file. With a=1, b=2, c=3 on disk and pending a=5 and b
    // invalid, the result is a=5, c=3.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it->isValid())
            values.insert(it.key(), it.value());
        else
            values.remove(it.key());
    }
    // The first read has nothing to compare with; without this check, each key in the file would
    // be announced as changed.
    const bool firstRead = !m_stamp;
    m_stamp = std::make_unique<FileStamp>(stamp);
    if (!firstRead)
        diffKeys(m_values, values, changedKeys);
    m_values = std::move(values);
}

// The caller must hold m_mutex. True means that nothing failed, which includes having nothing to
// write and writes being held.
bool UserDefaults::commitLocked(QStringList *changedKeys)
{
    if (m_pending.isEmpty() || g_writesHeld.load())
        return true;
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        qCWarning(lcUserDefaults) << "cannot create the folder of" << m_path;
        return false;
    }
    const QFileInfo info(m_path);
    // The lock sits on a separate file, such as ".a.plist.lock" for "a.plist", because each save
    // replaces the plist itself and a lock on the old inode would not stop a process that opens
    // the new one.
    FileLock lock(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock"));
    refreshLocked(changedKeys); // another process's keys, with our pending changes on top

    auto bytes = PropertyList::write(m_values, PropertyList::Format::Binary);
    if (!bytes) {
        qCWarning(lcUserDefaults) << "cannot serialise" << m_path << bytes.error().toString();
        return false;
    }
    if (const Result<void> saved = saveReplacing(m_path, *bytes); !saved) {
        qCWarning(lcUserDefaults) << saved.error().toString();
        return false;
    }
    // Cleared only after a successful save. The failure returns above leave the changes pending,
    // so a later set() or synchronize() tries them again.
    m_pending.clear();
    // Records our own new file while the file lock is still in scope, so the next read does not
    // parse it again.
    m_stamp = std::make_unique<FileStamp>(FileStamp::ofPath(m_path));
    return true;
}

// Works on the file alone and touches no object. An object of this process that still has pending
// changes lays them over the new content at its next read.
Result<void> UserDefaults::replaceFile(const QString &plistPath, const QVariantMap &values)
{
    const QFileInfo info(plistPath);
    if (!QDir().mkpath(info.absolutePath()))
        return Error::platform(Error::IoError, QStringLiteral("cannot create the folder of ") + plistPath);
    auto bytes = PropertyList::write(values, PropertyList::Format::Binary);
    if (!bytes)
        return bytes.error();
    FileLock lock(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock"));
    return saveReplacing(plistPath, *bytes);
}

// Must be called without m_mutex: a directly connected slot may read or set a value on this same
// object, and the mutex is not recursive. The cast is needed because const getters can discover
// changes too.
void UserDefaults::emitChanged(const QStringList &keys) const
{
    for (const QString &key : keys)
        emit const_cast<UserDefaults *>(this)->changed(key);
}

QVariant UserDefaults::lookup(const QString &key) const
{
    QStringList changedKeys;
    QVariant result;
    {
        QMutexLocker lock(&m_mutex);
        refreshLocked(&changedKeys);
        // A stored value hides the registered default even when its type does not suit the getter;
        // the getter then returns its own fallback, not the registered value.
        auto it = m_values.constFind(key);
        if (it != m_values.cend())
            result = *it;
        else
            result = m_registered.value(key);
    }
    emitChanged(changedKeys);
    return result;
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    // Stored as given and without emitting changed(), even if the value seen by readers becomes
    // different.
    QMutexLocker lock(&m_mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::value(const QString &key) const
{
    return lookup(key);
}

QString UserDefaults::string(const QString &key, const QString &fallback) const
{
    const QVariant v = lookup(key);
    switch (kindOf(v)) {
    case StoredKind::Text:
    case StoredKind::Integer:
    case StoredKind::Real:
        return v.toString();
    case StoredKind::Boolean:
        // QVariant would give "true" or "false" here; a stored boolean reads as "1" or "0"
        // instead.
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case StoredKind::Other:
        break;
    }
    return fallback;
}

bool UserDefaults::boolean(const QString &key, bool fallback) const
{
    const QVariant v = lookup(key);
    switch (kindOf(v)) {
    case StoredKind::Boolean:
    case StoredKind::Integer:
        return v.toLongLong() != 0 || v.toULongLong() != 0;
    case StoredKind::Real:
        return v.toDouble() != 0.0;
    // Text that is neither a yes word nor a number gives false, not the fallback: "Yes" and "0.5"
    // are true, "0" and "maybe" are false, even with a fallback of true.
    case StoredKind::Text: {
        const QString text = v.toString().trimmed();
        if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok && number != 0.0;
    }
    case StoredKind::Other:
        break;
    }
    return fallback;
}

qint64 UserDefaults::integer(const QString &key, qint64 fallback) const
{
    const QVariant v = lookup(key);
    switch (kindOf(v)) {
    case StoredKind::Boolean:
    case StoredKind::Integer:
        return v.toLongLong();
    case StoredKind::Real:
        return integerFromReal(v.toDouble()).value_or(fallback);
    case StoredKind::Text: {
        bool ok = false;
        const QString text = v.toString().trimmed();
        // Whole numbers are parsed directly first, because a double cannot hold each integer above
        // 2^53. Only then is the text read as a real, so "3.9" gives 3 and "1e3" gives 1000, while
        // "1e30" is out of range and gives the fallback.
        const qint64 number = text.toLongLong(&ok);
        if (ok)
            return number;
        const double real = text.toDouble(&ok);
        return ok ? integerFromReal(real).value_or(fallback) : fallback;
    }
    case StoredKind::Other:
        break;
    }
    return fallback;
}

double UserDefaults::real(const QString &key, double fallback) const
{
    const QVariant v = lookup(key);
    switch (kindOf(v)) {
    case StoredKind::Boolean:
    case StoredKind::Integer:
    case StoredKind::Real:
        return v.toDouble();
    case StoredKind::Text: {
        bool ok = false;
        const double number = v.toString().trimmed().toDouble(&ok);
        return ok ? number : fallback;
    }
    case StoredKind::Other:
        break;
    }
    return fallback;
}

QVariantList UserDefaults::array(const QString &key) const
{
    const QVariant v = lookup(key);
    // An absent key, another type and a stored empty array all give an empty list. QStringList can
    // come from a registered default.
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList)
        return v.toList();
    return {};
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString &key) const
{
    const QVariant v = lookup(key);
    // Unlike array(), the optional lets a caller tell a stored empty dictionary from a missing
    // one.
    if (v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash)
        return v.toMap();
    return std::nullopt;
}

QByteArray UserDefaults::data(const QString &key) const
{
    const QVariant v = lookup(key);
    // No conversion is made: stored text gives an empty array rather than its bytes.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

QDateTime UserDefaults::date(const QString &key) const
{
    const QVariant v = lookup(key);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

QStringList UserDefaults::stringArray(const QString &key) const
{
    QStringList out;
    for (const QVariant &item : array(key)) {
        // One element of another kind discards the whole result, so ["a", 1] gives an empty list,
        // not ["a"].
        if (item.typeId() != QMetaType::QString)
            return {};
        out.append(item.toString());
    }
    return out;
}

void UserDefaults::set(const QString &key, const QVariant &value)
{
    QVariant stored;
    // An invalid value skips the conversion and leaves stored invalid, which means removal from
    // here on.
    if (value.isValid()) {
        stored = normalised(value);
        if (!stored.isValid()) {
            qCWarning(lcUserDefaults) << "refusing to store a value of type" << value.typeName() << "under" << key;
            return;
        }
    }
    QStringList changedKeys;
    {
        QMutexLocker lock(&m_mutex);
        // Brings in other processes' changes first, so the comparison below is made against what
        // the file holds now.
        refreshLocked(&changedKeys);
        const auto found = m_values.constFind(key);
        const QVariant before = found != m_values.cend() ? *found : QVariant();
        // What the file holds already, with nothing of this key waiting to be written, is not
        // written again: each write replaces the file and waits for the disk.
        if (m_pending.contains(key) || !sameStoredValue(before, stored)) {
            if (stored.isValid())
                m_values.insert(key, stored);
            else
                m_values.remove(key);
            // For a removal the invalid value is kept as a marker; without it, the re-read in
            // commitLocked() would bring the key back from the file.
            m_pending.insert(key, stored);
            // A change of type alone, such as 1 to 1.0, is written but not announced, since
            // QVariant calls the two equal. The second test avoids a double signal when the
            // refresh above has already listed the key.
            if (before != stored && !changedKeys.contains(key))
                changedKeys.append(key);
        }
        // Called even if this key did not change, which retries changes left over from an earlier
        // failed write.
        commitLocked(&changedKeys);
    }
    emitChanged(changedKeys);
}

void UserDefaults::remove(const QString &key)
{
    set(key, QVariant());
}

bool UserDefaults::synchronize()
{
    QStringList changedKeys;
    bool ok = true;
    {
        QMutexLocker lock(&m_mutex);
        // Needed besides the refresh inside commitLocked(), which returns early when nothing is
        // pending or writes are held and would then miss changes on disk.
        refreshLocked(&changedKeys);
        ok = commitLocked(&changedKeys);
    }
    emitChanged(changedKeys);
    return ok;
}

void UserDefaults::holdWrites()
{
    g_writesHeld.store(true);
}

void UserDefaults::resumeWrites()
{
    // The exchange lets just one of several simultaneous callers do the flush, and makes a call
    // without a hold do nothing.
    if (!g_writesHeld.exchange(false))
        return;
    QList<UserDefaultsPtr> suites;
    {
        Registry &reg = registry();
        QMutexLocker lock(&reg.mutex);
        // The objects are copied out so that the registry lock is free during the loop:
        // synchronize() does file work and emits signals, whose slots may ask for a suite.
        suites = reg.byPath.values();
    }
    for (const UserDefaultsPtr &suite : std::as_const(suites))
        (void)suite->synchronize();
}

bool UserDefaults::writesHeld()
{
    return g_writesHeld.load();
}

QVariantMap UserDefaults::persistentValues() const
{
    QStringList changedKeys;
    QVariantMap values;
    {
        QMutexLocker lock(&m_mutex);
        refreshLocked(&changedKeys);
        // Includes pending changes, so during a hold this can differ from what is on disk.
        values = m_values;
    }
    emitChanged(changedKeys);
    return values;
}

} // namespace purgo::platform
