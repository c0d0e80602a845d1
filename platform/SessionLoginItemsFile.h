#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace purgo::platform {

/// One item of the session login-items list.
struct SessionLoginItemEntry
{
    /// "Name"; nothing when the entry has none.
    std::optional<QString> name;
    /// "Path" read back as a physical path; nothing when the entry names no path (an entry that
    /// holds only an alias record cannot be resolved here).
    std::optional<QString> path;
};

/// The user's session login-items list, as the shared-file-list service keeps it:
/// "~/Library/Preferences/com.apple.loginitems.plist", "SessionItems" → "CustomListItems", one
/// dictionary per item with its "Name" and its logical "Path". The one reader and writer of that
/// file for the whole program (the startup-items lists, the scan and the AppleScript stand-in).
///
/// Writes hold an exclusive lock on ".com.apple.loginitems.plist.lock" beside the file while
/// they read, change and replace it (atomically), so two writers never lose each other's
/// change. Entries keep every key they carry, also keys this class does not know. A file that
/// exists but cannot be read as a property list is never overwritten: changes then fail.
///
///     const SessionLoginItemsFile list;
///     if (auto items = list.read()) for (const auto &item : *items) ...
///     auto added = list.append(appPath, QStringLiteral("Mail Sorter"));
///
/// Thread-safe and safe between processes.
class SessionLoginItemsFile final
{
public:
    /// The list of the user whose home folder `SystemRoot` names.
    SessionLoginItemsFile();
    /// The list kept in the file at `path` (tests, samples).
    explicit SessionLoginItemsFile(QString path);

    [[nodiscard]] static QString defaultPath();
    [[nodiscard]] const QString &path() const { return m_path; }

    /// The items in list order. A missing file is an empty list; a file that cannot be read,
    /// or holds no property-list dictionary, is an error.
    [[nodiscard]] Result<QList<SessionLoginItemEntry>> read() const;

    /// The name the list gives an item added by path: its file name, without ".app".
    [[nodiscard]] static QString displayNameForPath(const QString &path);

    /// Adds an item at the end: `name` and the logical form of `physicalPath`.
    [[nodiscard]] Result<void> append(const QString &physicalPath, const QString &name) const;

    /// Removes the first item that `matches` accepts. True when one was removed, false when none
    /// matched (the file is then left as it is).
    [[nodiscard]] Result<bool> removeFirst(const std::function<bool(const SessionLoginItemEntry &)> &matches) const;

    /// An item taken out of the list, with what puts it back where it was: its place, its own
    /// entry (every key it had) and the file as it was before and after.
    struct RemovedItem
    {
        qsizetype index = -1;
        QVariantMap fields;
        QByteArray fileBefore;
        QByteArray fileAfter;
        /// The list's file it was taken out of.
        QString list;
        /// The item's path as the list names it (logical).
        [[nodiscard]] QString logicalPath() const;
    };
    /// As removeFirst, handing back the removed item; nothing when none matched.
    [[nodiscard]] Result<std::optional<RemovedItem>> takeFirst(const std::function<bool(const SessionLoginItemEntry &)> &matches) const;
    /// Puts a taken item back at its place with its own entry: the file becomes byte for byte what
    /// it was before when nothing else changed it since, else the entry goes back at its old
    /// index (or at the end of a shorter list). Nothing changes when the list holds its path
    /// again already.
    [[nodiscard]] Result<void> putBack(const RemovedItem &item) const;

private:
    QString m_path;
};

} // namespace purgo::platform
