#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <atomic>
#include <memory>
#include <optional>

namespace purgo::platform {

template<typename T>
class Result;
class UserDefaults;
using UserDefaultsPtr = std::shared_ptr<UserDefaults>;

/// A preferences suite: one binary property-list file where macOS keeps it
/// (`~/Library/Preferences/<suite>.plist`; an application group's suite in
/// `~/Library/Group Containers/<group>/Library/Preferences/<group>.plist`), plus registration
/// defaults that live only in memory.
///
/// There is one shared object per file, kept for the life of the process: `standard()`,
/// `suite()` and `appGroup()` hand out the same instance for the same path, so a write (and a
/// registration) is seen at once by every user of the suite in this process, and
/// `changed(key)` tells them. Values are kept in the form they read back from the file
/// (qint64, QVariantList, QVariantMap, …).
///
/// Writes go through to the file at once: under an advisory lock (flock on a hidden
/// ".<file>.lock" beside it) the file is re-read when another process changed it since our last
/// read (by inode, size and modification time), the change is applied and the file is replaced
/// atomically (temporary file + rename, mode 0600), always in binary format. So two processes
/// that write different keys of one suite never lose each other's keys. Reads check the file's
/// identity (one stat) and re-read it when another process replaced it.
///
/// A file that cannot be parsed reads as empty (registration defaults apply) and is left
/// untouched until the next `set` or `remove` replaces it.
///
/// Thread-safe; `changed` is emitted on the thread that made the change, or that read or
/// synchronised and found another process's change.
///
/// Example:
///     auto defaults = UserDefaults::standard();
///     defaults->registerDefaults({{"showSuccessfullRemoveWindow", true}});
///     if (defaults->boolean("showSuccessfullRemoveWindow")) ...
///     defaults->set("KEY_appsSortType_1", 3);
class UserDefaults final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserDefaults)

public:
    ~UserDefaults() override;

    /// The suite named by the main bundle identifier (see `standardSuiteName`).
    [[nodiscard]] static UserDefaultsPtr standard();
    /// The shared object of the suite `<name>.plist` in the user's Preferences folder.
    [[nodiscard]] static UserDefaultsPtr suite(const QString &name);
    /// The shared object of an application group's suite in its group container.
    [[nodiscard]] static UserDefaultsPtr appGroup(const QString &groupId);
    /// The shared object for an explicit plist file (tools and tests).
    [[nodiscard]] static UserDefaultsPtr atPath(const QString &plistPath);

    /// The suite of `standard()`: the name set by `setStandardSuiteName`, else the main bundle's
    /// identifier, else "com.quillory.Purgo-Tri".
    [[nodiscard]] static QString standardSuiteName();
    /// Overrides the standard suite for this process (tests, other programs); empty resets.
    static void setStandardSuiteName(const QString &name);

    /// Where the files live (resolved through SystemRoot at each call).
    [[nodiscard]] static QString pathForSuite(const QString &name);
    [[nodiscard]] static QString pathForAppGroup(const QString &groupId);

    [[nodiscard]] QString filePath() const { return m_path; }

    /// Replaces the whole file at `plistPath` with `values` (binary, mode 0600), atomically and
    /// under the same lock as the writes of this class, creating missing folders; what
    /// `defaults import` does. Objects of this class in other processes see the new file at
    /// their next read; an object of this process is told by its next read too (by identity).
    [[nodiscard]] static Result<void> replaceFile(const QString &plistPath, const QVariantMap &values);

    /// Values used when the file has none; not written to the file. Later calls add or replace.
    void registerDefaults(const QVariantMap &defaults);

    /// The stored value, else the registered default, else an invalid QVariant.
    [[nodiscard]] QVariant value(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const { return value(key).isValid(); }

    /// Typed getters. `string` converts numbers to text; `boolean` accepts numbers and the texts
    /// "YES"/"true"/"1" (any case); `integer`/`real` accept numbers, booleans and numeric texts.
    /// The fallback is returned when the key is absent or has another type.
    [[nodiscard]] QString string(const QString &key, const QString &fallback = {}) const;
    [[nodiscard]] bool boolean(const QString &key, bool fallback = false) const;
    [[nodiscard]] qint64 integer(const QString &key, qint64 fallback = 0) const;
    [[nodiscard]] double real(const QString &key, double fallback = 0.0) const;
    [[nodiscard]] QVariantList array(const QString &key) const;
    [[nodiscard]] std::optional<QVariantMap> dictionary(const QString &key) const;
    [[nodiscard]] QByteArray data(const QString &key) const;
    [[nodiscard]] QDateTime date(const QString &key) const;
    /// The array when every element is a string, else empty.
    [[nodiscard]] QStringList stringArray(const QString &key) const;

    /// Stores a property-list value (see PropertyList for the types) and writes the file.
    /// An invalid QVariant removes the key. A value that cannot be written is refused (logged).
    /// The value the file holds already (the same type and value, or a key removed that is
    /// not there) leaves the file as it is.
    void set(const QString &key, const QVariant &value);
    void remove(const QString &key);

    /// Reads the file again when another process changed it, and writes changes not yet
    /// written (after an earlier write failure). False when the file could not be written
    /// (logged); most callers ignore the answer, as the platform's own callers do.
    bool synchronize();

    /// Keeps every suite file of this process as it is from now on: `set`, `remove` and
    /// `synchronize` change the values in memory only and keep them pending, so that a removal
    /// that has prepared these files by their identity finds them unchanged when the program
    /// quits. Files are still read (another process's changes are seen). `resumeWrites` ends the
    /// hold and writes what was kept.
    static void holdWrites();
    static void resumeWrites();
    [[nodiscard]] static bool writesHeld();

    /// The stored values (without registration defaults).
    [[nodiscard]] QVariantMap persistentValues() const;

signals:
    /// A key's value changed: set or removed here, or changed on disk by another process.
    void changed(const QString &key);

private:
    explicit UserDefaults(QString path);

    struct FileStamp;
    QVariant lookup(const QString &key) const; // refreshes, then emits for keys changed on disk
    /// Reads the file when it differs from the last read; keeps pending writes on top.
    void refreshLocked(QStringList *changedKeys) const;
    /// Writes pending changes under the file lock. False on failure (the changes stay pending).
    bool commitLocked(QStringList *changedKeys);
    void emitChanged(const QStringList &keys) const;

    const QString m_path;
    mutable QMutex m_mutex;
    mutable QVariantMap m_values; // the file's values with pending changes applied
    QVariantMap m_pending;    // changes not yet written; an invalid value removes the key
    QVariantMap m_registered;
    mutable std::unique_ptr<FileStamp> m_stamp; // of the file as last read or written
};

} // namespace purgo::platform
