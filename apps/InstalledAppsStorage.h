#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// What the installed-applications collection learns of one application.
struct InstalledAppCollectedInfo
{
    std::optional<QString> bundleIdentifier;
    std::optional<QString> name;
    std::optional<QString> version;
};

/// Remembers, across launches, which applications (by bundle identifier, name and version) the
/// installed-applications collection has seen, so that it can tell new ones from known ones.
///
/// The keys live in memory and in "InstalledApps/storage.plist" of the program's Application
/// Support folder: {"version": "2", "content": [keys]}. A file of another version, or of another
/// shape, is ignored and replaced at the next save with changes. Without a support folder the
/// storage works in memory only.
///
/// Not thread-safe: the collection uses it from one queue.
class InstalledAppsStorage final
{
public:
    static inline const QString currentVersion = QStringLiteral("2");

    /// The program's own storage file, loaded now.
    InstalledAppsStorage();
    /// A storage at `location` (nothing: in memory only), loaded now.
    explicit InstalledAppsStorage(std::optional<QString> location);

    [[nodiscard]] const std::optional<QString> &location() const { return m_location; }
    [[nodiscard]] const QSet<QString> &content() const { return m_content; }
    [[nodiscard]] bool hasChanges() const { return m_hasChanges; }

    /// Adds the keys of the file; a missing, unreadable or foreign file adds nothing.
    void load();
    /// Writes every key when something changed. A failed write is logged and the changes stay
    /// pending, so the next save tries again.
    void save();
    /// Adds the application's key; true when it was new.
    bool insert(const InstalledAppCollectedInfo &info);

    /// The key of an application: the compact JSON text of [identifier, name, version], each "="
    /// followed by the value, or "?" when absent (so absent, empty and "?" stay apart).
    [[nodiscard]] static std::optional<QString> keyFor(const InstalledAppCollectedInfo &info);

private:
    std::optional<QString> m_location;
    QSet<QString> m_content;
    bool m_hasChanges = false;
};

} // namespace purgo
