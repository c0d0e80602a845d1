#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace purgo {

class RunningAppsCacher;

/// How an application updates itself, as the installed-applications report names it.
enum class UpdateMode { appStore, sparkle, electron, squirrel, other };

/// The report's text of a mode: "appstore", "sparkle", "electronClassic", "squirrel", "other".
[[nodiscard]] QString updateModeRawValue(UpdateMode mode);
/// The mode of a report text; any other text gives none.
[[nodiscard]] std::optional<UpdateMode> updateModeFromRawValue(const QString &rawValue);

/// What the installed-applications collection learns of one application: its identity, how it
/// updates itself and from where, whether it is sandboxed and whether the knowledge base knows
/// it. Fixed at creation; `createInfoForSeparatedBundle` of "engine/apps-report" makes the collection's
/// records, the storage only reads identifier, name and version.
///
/// `sourceKey` names the found bundle object the record was made from, so a collector keeps one
/// record per object.
class InstalledAppCollectedInfo final
{
public:
    InstalledAppCollectedInfo() = default;
    InstalledAppCollectedInfo(std::optional<QString> bundleId, std::optional<QString> name, std::optional<QString> version,
                              UpdateMode updateMode = UpdateMode::other, bool isSandboxed = false,
                              bool isInKnowledgeBase = false, std::optional<QString> updateURL = std::nullopt,
                              QString sourceKey = {});

    [[nodiscard]] const std::optional<QString> &bundleId() const { return m_bundleId; }
    [[nodiscard]] const std::optional<QString> &name() const { return m_name; }
    [[nodiscard]] const std::optional<QString> &version() const { return m_version; }
    [[nodiscard]] UpdateMode updateMode() const { return m_updateMode; }
    [[nodiscard]] bool isSandboxed() const { return m_isSandboxed; }
    [[nodiscard]] bool isInKnowledgeBase() const { return m_isInKnowledgeBase; }
    /// The update feed's address (Sparkle and Electron), "none" when such an application has no
    /// usable one; nothing for the other modes.
    [[nodiscard]] const std::optional<QString> &updateURL() const { return m_updateURL; }
    [[nodiscard]] const QString &sourceKey() const { return m_sourceKey; }

    /// The report's object of the record, every value a text, absent values left out:
    /// "bundleId" and "active" ("1" when an application with the identifier runs now, asked of
    /// `running`) with an identifier, "name", "version", "sandboxed" and "kb" ("1" or "0"),
    /// "updmode" (the mode's text) and "updurl".
    [[nodiscard]] QJsonObject toJSON(RunningAppsCacher &running) const;
    /// The same, asking the process-wide running-applications cache.
    [[nodiscard]] QJsonObject toJSON() const;

private:
    std::optional<QString> m_bundleId;
    std::optional<QString> m_name;
    std::optional<QString> m_version;
    UpdateMode m_updateMode = UpdateMode::other;
    bool m_isSandboxed = false;
    bool m_isInKnowledgeBase = false;
    std::optional<QString> m_updateURL;
    QString m_sourceKey;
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
