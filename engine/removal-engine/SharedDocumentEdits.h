#pragma once

#include "platform/SessionLoginItemsFile.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace purgo {

/// What a removal takes out of documents other programs keep (a browser's add-on database and
/// preferences, Safari's extension list, the session login-items list, launchd's loaded jobs),
/// kept so that restoring the removed files puts it back.
///
/// A cleaner that forgets a removed item in such a document hands over the document as it was and
/// as it wrote it (`record`); what went is kept as entries: a member of an object, or an element of
/// an array, each with the keys that lead to its object or array. The records name the files whose
/// removal made the edit (`Owners`, set around the cleaner's call); restoring any of those files
/// puts the entries back (`putBack`): a member that is missing again goes back, an element that is
/// missing goes back at its old place. Whatever else changed in the document meanwhile stays.
///
///     { SharedDocumentEdits::Owners owners(removedFiles); cleaner.forget(id); }   // records
///     const auto result = SharedDocumentEdits::putBack(restoredPaths);              // on restore
///
/// Records are files of their own in the folder the program names (`setFolder`); one that was
/// put back goes. Thread-safe.
class SharedDocumentEdits final
{
public:
    SharedDocumentEdits() = delete;

    enum class Format { json, propertyList };

    /// While it lives, what this thread records names `paths` as the files whose restore brings
    /// the entries back. Without one, nothing is recorded.
    class Owners final
    {
    public:
        explicit Owners(QStringList paths);
        ~Owners();
        Owners(const Owners &) = delete;
        Owners &operator=(const Owners &) = delete;

    private:
        const QStringList *m_previous;
        const QStringList m_paths;
    };

    /// The paths of this thread's innermost `Owners`; nothing outside one. A task handed to
    /// another thread takes them along.
    [[nodiscard]] static std::optional<QStringList> currentOwners();

    /// The folder of the records, made when missing (nothing: no record is kept).
    static void setFolder(std::function<std::optional<QString>()> folder);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasFolder();

    /// Keeps what `after` (the document as the cleaner wrote it, a dictionary) lacks of `before`.
    static void record(const QString &document, Format format, const QVariantMap &before, const QVariantMap &after);
    /// Keeps a session login item taken out of its list, for the restore of its own file (at
    /// `path`): kept only when that file is, or lies inside, one of the owners, since only their
    /// restore can bring it back. Putting it back puts the entry at its place with every key it
    /// had, the list byte for byte as it was when nothing else changed it since.
    static void recordSessionLoginItem(const platform::SessionLoginItemsFile::RemovedItem &item, const QString &path);
    /// Keeps a launch agent the removal switched off (unloaded and recorded as disabled), for the
    /// restore of its job file (`jobFile`), kept as `recordSessionLoginItem` keeps an item.
    /// Putting it back loads the restored job file again through the launchd tool and records it
    /// as enabled; a daemon of the system's folders, which only an administrator may load, is
    /// handed back to the restore for that (`Result::jobsForAdministrator`).
    static void recordSwitchedOffJob(const QString &jobFile);
    /// Keeps a login item inside an application the removal switched off, for the restore of its
    /// application: no restore switches it on again (its application's running copy does), so
    /// the restore says it stays off, once.
    static void recordSwitchedOffLoginItem(const QString &loginItem);

    /// A switched-off job whose file is back, to be loaded again with administrator rights.
    struct JobToLoad
    {
        QString record;
        QString jobFile;
        /// The restored paths it is back for.
        QStringList owners;
    };
    struct Result
    {
        /// The documents that got entries back.
        QStringList documents;
        /// The documents whose entries could not be put back (unreadable, not written).
        QStringList failed;
        /// The restored paths (of `restoredPaths`) whose entries are not back.
        QSet<QString> ownersNotPutBack;
        /// The restored paths whose background service (a job, a login item) is still off.
        QSet<QString> ownersStillOff;
        /// The system's daemons that are back and wait for an administrator (`settleJob`).
        QList<JobToLoad> jobsForAdministrator;
    };
    /// Puts back the entries of every record that names one of `restoredPaths` (or a file inside
    /// one of them).
    [[nodiscard]] static Result putBack(const QStringList &restoredPaths);
    /// The job file of one of `Result::jobsForAdministrator` when it may be handed to root: a
    /// regular file directly in the system's "/Library/LaunchDaemons", with no link on its way.
    [[nodiscard]] static bool isSystemJobFile(const QString &jobFile);
    /// Settles a job of `jobsForAdministrator` after the attempt to load it: its record goes
    /// either way; one that is not `loaded` counts its owners as still off in `result`.
    static void settleJob(const JobToLoad &job, bool loaded, Result &result);
    /// Drops, without putting anything back, the records that name one of `paths` (or a file
    /// inside one of them): what was taken out for them went back another way.
    static void forget(const QStringList &paths);

    /// An entry taken out: the object keys from the document's top to its container, then the
    /// member's key, or (with `index` ≥ 0) the element's old index in its array.
    struct Taken
    {
        QStringList container;
        QString key;
        qsizetype index = -1;
        QVariant value;
    };
    /// What `after` lacks of `before`, object members by key and array elements by value, in
    /// the order that puts them back (`putBackInto`).
    [[nodiscard]] static QList<Taken> takenOut(const QVariantMap &before, const QVariantMap &after);
    /// Puts `taken` back into `document` where it is missing; whether anything went back.
    static bool putBackInto(QVariantMap &document, const QList<Taken> &taken);

private:
    /// Writes a record file into the folder.
    static void keep(const QVariantMap &record);
    /// Counts a record put back (`done`: it goes) or not, for the restored `owners`.
    static void settle(const QString &record, const QString &document, const QStringList &owners, bool done, Result &result);
};

} // namespace purgo
