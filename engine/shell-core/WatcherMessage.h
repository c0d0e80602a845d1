#pragma once

#include "platform/Error.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/updates-core/UpdaterTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace purgo {

/// The bundle identifiers through which the three programs of the suite find each other.
class WatcherSettings final
{
public:
    [[nodiscard]] static WatcherSettings &GetInstance();

    /// "com.quillory.Purgo-Tri".
    [[nodiscard]] QString getMainAppBundleID() const;
    /// The main identifier followed by "-Monitor".
    [[nodiscard]] QString getMonitorAppBundleID() const;
    /// The main identifier followed by "-UIHelper".
    [[nodiscard]] QString helperAppBundleID() const;

private:
    WatcherSettings() = default;
};

/// Constants the companions share with the main program.
class Consts final
{
public:
    [[nodiscard]] static Consts &GetInstance();
    /// The help article on remaining files, which the monitor's notice opens.
    [[nodiscard]] std::optional<QUrl> getCustomNotificationHelpURL() const;

private:
    Consts() = default;
};

/// Message files are read only from the companions' own private folders, only as regular files
/// of this user opened without following links, and only up to this size.
inline constexpr qint64 MaxMessageFileSize = 1024 * 1024;

/// A request of the menu-bar helper or the Trash monitor to the main program: paths to remove
/// and, from the helper, applications to update. On disk: the header line
/// "---=== Tidewell Watcher Message v2 ===---", a line feed, then compact JSON
/// {"items": [path objects], "updaterItems": [update objects]} (the second only from the helper).
///
///     WatcherMessage message;
///     message.setPathsForRemove(paths);
///     message.send(WatcherSettings::GetInstance().getMonitorAppBundleID());   // in the monitor
///
///     WatcherMessage received;
///     if (received.loadFromPath(path)) showRequest(received);                 // in the main program
class WatcherMessage final
{
public:
    /// "trfortd".
    [[nodiscard]] static QString messageExtension();

    [[nodiscard]] const QList<PathForRemovePtr> &getPathsForRemove() const { return m_arrObjs; }
    void setPathsForRemove(QList<PathForRemovePtr> paths) { m_arrObjs = std::move(paths); }
    [[nodiscard]] const QList<UpdaterItemPtr> &getItemsToUpdate() const { return m_updates; }
    void setItemsToUpdate(QList<UpdaterItemPtr> items) { m_updates = std::move(items); }
    /// Whether the loaded message had an "updaterItems" member at all.
    [[nodiscard]] bool isLoadedDataSentFromHelper() const { return m_isLoadedDataSentFromHelper; }

    /// The file's text. `withUpdaterItems`: the helper always writes the member.
    [[nodiscard]] std::optional<QByteArray> serialize(bool withUpdaterItems) const;

    /// Writes the message into the sender's private folder under a fresh name
    /// ("random_<n>-<seconds since 2001>.trfortd"); the path, or the error.
    [[nodiscard]] platform::Result<QString> saveForTransmit(const QString &senderBundleId) const;

    /// Hands the message to the main program (the one enclosing the sender's bundle, else the
    /// running one, else the registered one). Nothing is sent when there are neither paths nor
    /// update items, or no main program is found. When the file cannot be written the main
    /// program is opened with its own path (launched or brought forward; the request is lost).
    /// False when the message was not sent.
    bool send(const QString &senderBundleId, const QString &senderBundlePath = {}) const;

    /// Reads a message the helper or the monitor left for the main program. Only a regular file
    /// of this user directly inside one of their private folders, opened without following a
    /// link, of at most `MaxMessageFileSize` bytes, is read; paths pass the removal's validation
    /// and update items are re-derived. True, and the file deleted, when it yields anything;
    /// otherwise false and the file stays.
    [[nodiscard]] bool loadFromPath(const QString &path);
    /// The reading rules on the file's bytes (no file is touched).
    [[nodiscard]] bool loadFromBytes(const QByteArray &bytes);


private:
    QList<PathForRemovePtr> m_arrObjs;
    bool m_isLoadedDataSentFromHelper = false;
    QList<UpdaterItemPtr> m_updates;
};

/// A command of the main program to the Trash monitor, or a message read from a file.
/// Commands travel as keyed archives of one dictionary:
/// {"command": "exclude-paths", "paths": [...]} or {"command": "clear-exclude-paths"}.
class FileMessage final
{
public:
    /// 1: a command for the Trash monitor; 0: read from a file.
    explicit FileMessage(qint64 type = 0, QVariant data = {}) : m_type(type), m_data(std::move(data)) {}

    [[nodiscard]] qint64 type() const { return m_type; }
    [[nodiscard]] const QVariant &data() const { return m_data; }

    /// Only the text elements of `paths` are carried.
    [[nodiscard]] static FileMessage CreateMessageForMonitorToExcludeRemovedPaths(const QVariantList &paths);
    [[nodiscard]] static FileMessage CreateMessageForMonitorToCancelExcludeRemovedPaths();

    /// "msgfortdhelp" for a command; empty for any other type.
    [[nodiscard]] QString messageExtension() const;
    /// The monitor's identifier.
    [[nodiscard]] static QString receiverAppBundleId();

    /// Writes the command into the monitor's private folder; the path, or the error.
    [[nodiscard]] platform::Result<QString> saveToFile() const;
    /// Sends a command with data to the running monitor: the first copy of this user's that runs
    /// from the monitor in this program's bundle or from a registered one. Nothing is written
    /// while none of them runs (a process elsewhere that carries the monitor's identifier counts
    /// for nothing).
    bool transmit() const;

    /// In the monitor: reads and deletes a command file of the monitor's private folder (other
    /// files are neither read nor deleted). Nothing when the file is refused or cannot be read;
    /// a root that is not a dictionary gives a message with no command.
    [[nodiscard]] static std::optional<FileMessage> loadFromFile(const QString &path);
    /// The decoding of a command file's bytes: a keyed archive of dictionaries, arrays, texts
    /// and numbers; nothing when it is none.
    [[nodiscard]] static std::optional<FileMessage> fromArchiveBytes(const QByteArray &bytes);

    /// The text elements of "paths" when "command" is "exclude-paths" and "paths" an array.
    [[nodiscard]] static bool ReadExcludePaths(QStringList *paths, const FileMessage &message);
    [[nodiscard]] static bool ReadCancelExcludeRemovedPathsFromMessage(const FileMessage &message);

private:
    qint64 m_type;
    QVariant m_data;
};

/// The removal's commands to the Trash monitor as command files: one exclude-paths command per
/// path about to go to the Trash, a clear command when the run ends. Nothing is written while
/// the monitor does not run.
class TrashMonitorMessenger final : public TrashMonitorCommands
{
public:
    void excludeRemovedPaths(const QStringList &paths) override;
    void cancelExcludeRemovedPaths() override;
};

} // namespace purgo
