#pragma once

#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/model/ExtGroup.h"
#include "engine/files/DepFileItem.h"
#include "engine/removal-engine/PipelineServices.h"

#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo::extensions {

/// The checks that keep text from a browser's files from choosing a path outside its profile.
namespace BrowserPaths {
/// 32 letters "a" to "p": the form of a Chromium extension identifier.
[[nodiscard]] bool isChromiumExtensionId(const QString &text);
/// One path component: not empty, not "." or "..", without "/", "\" or NUL.
[[nodiscard]] bool isSingleComponent(const QString &text);
/// `relative` joined to `folder` when it is relative and stays inside it (whole components,
/// after cleaning, and after following links when it exists); none otherwise.
[[nodiscard]] std::optional<QString> childInside(const QString &folder, const QString &relative);
} // namespace BrowserPaths

/// Reads a JSON object from a browser's file: a regular file of at most `maxBytes`; none for
/// anything else.
[[nodiscard]] std::optional<QJsonObject> readBrowserJsonObject(const QString &path, qint64 maxBytes);

/// Google Chrome's profiles under the user's home.
class ChromeExtensionsUtils final
{
public:
    ChromeExtensionsUtils() = delete;
    /// "~/Library/Application Support/Google/Chrome".
    [[nodiscard]] static QString chromeAppSupportFolderPath();
    [[nodiscard]] static QString folderForProfile(const QString &name);
    /// The keys of "Local State"'s "profile"."info_cache" that are one path component.
    [[nodiscard]] static QStringList getProfiles();
    /// Signed in ("account_info"[0]."account_id") with "sync"."extensions" true or absent.
    /// None means "Default".
    [[nodiscard]] static bool isExtensionSyncTurnOnForProfile(const std::optional<QString> &name);
    /// The same answers for parsed files (exposed for the fuzz target).
    [[nodiscard]] static QStringList profilesOfLocalState(const QJsonObject &localState);
    [[nodiscard]] static bool isExtensionSyncTurnOnInPreferences(const QJsonObject &preferences);
};

/// Scans one Chromium-style profile folder: app shims in an applications folder, then the
/// extensions of its "Extensions" folder. Synchronous, on the calling thread.
class V8Scanner final
{
public:
    using Action = std::function<void(const V8ScanResultExtras &)>;

    V8Scanner(const QString &cachesPath, const std::optional<QString> &applicationsPath, const QString &extensionsPath);
    V8Scanner(const QString &cachesPath, const QString &extensionsPath) : V8Scanner(cachesPath, std::nullopt, extensionsPath) {}

    void scanWithActionOnFoundItem(const Action &action);

    [[nodiscard]] qint64 syncState() const { return m_syncState; }
    void setSyncState(qint64 state) { m_syncState = state; }
    [[nodiscard]] const std::optional<QString> &chromeProfileName() const { return m_chromeProfileName; }
    void setChromeProfileName(std::optional<QString> name) { m_chromeProfileName = std::move(name); }
    [[nodiscard]] const QString &cachesPath() const { return m_cachesPath; }

    /// The extension's name from its manifest: the name, or its message from the default locale's
    /// catalogue; "Broken Extension" when either is missing.
    [[nodiscard]] static QString getNameForItems(const QJsonObject &manifest, const QString &versionFolder);
    /// The icon file of the manifest's "icons": the first size above 100, else the largest.
    [[nodiscard]] static QString getIconFromItems(const QJsonObject &manifest, const QString &versionFolder);

private:
    void enumerateAppDirectory(const Action &action);
    void enumerateExtensionDirectory(const Action &action);
    void findCachesOfAppAtPath(const QString &bundlePath, const QString &identifier, const Action &action);
    void findCachesOfTheExtension(const QString &identifier, const Action &action);
    [[nodiscard]] std::optional<QString> getExtensionsURLWithExtensionID(const QString &identifier) const;
    void addDependensiesOfExtensionWithID(const QString &identifier, std::vector<DepFileItemPtr> &into) const;

    QString m_cachesPath;
    std::optional<QString> m_applicationsPath;
    QString m_extensionsPath;
    QSet<QString> m_appsIds;
    qint64 m_syncState = 0;
    std::optional<QString> m_chromeProfileName;
};

/// The extensions of every Chrome profile, scanned on a serial queue of their own.
class ChromePluginScanner final : public ExtScanner, public std::enable_shared_from_this<ChromePluginScanner>
{
public:
    /// Reads the profiles and their sync states now. `parent` is reported as every item's
    /// scanner (may be this scanner's own owner; not kept alive by it).
    ChromePluginScanner(std::weak_ptr<GenericExtGroup> group, const ExtScanner *parent);
    void startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion) override;
    [[nodiscard]] const std::vector<std::shared_ptr<V8Scanner>> &v8Scanners() const { return m_v8Scanners; }

private:
    std::weak_ptr<GenericExtGroup> m_group;
    const ExtScanner *m_parent;
    std::vector<std::shared_ptr<V8Scanner>> m_v8Scanners;
};

/// The extensions of Opera's default profile.
class OperaPluginScanner final : public ExtScanner, public std::enable_shared_from_this<OperaPluginScanner>
{
public:
    OperaPluginScanner(std::weak_ptr<GenericExtGroup> group, const ExtScanner *parent);
    void startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion) override;

private:
    std::weak_ptr<GenericExtGroup> m_group;
    const ExtScanner *m_parent;
    std::shared_ptr<V8Scanner> m_v8Scanner;
};

/// A profile's "Preferences" in memory, with the file's identity when it was read.
struct V8PreferencesFile
{
    QString path;
    QJsonObject root;
    QByteArray stamp;
};

/// Forgets extensions in the "Preferences" and "Secure Preferences" of Chromium-based browsers.
/// Every file read stays cached, so that several extensions of one profile removed in one
/// operation are all taken out of one tree; a file that changed on disk since it was read is
/// read again first. Each edit writes the whole file atomically; a file that does not parse as
/// a JSON object is never written, and a failed write drops the cached tree.
/// Thread-safe: one lock serialises the edits.
class ChromiumPreferencesCleaner final : public V8Cleaner
{
public:
    /// Largest preferences file read.
    static constexpr qint64 MaxPreferencesSize = qint64(64) * 1024 * 1024;

    void cleanPreferencesForExtensionWithId(const QString &extensionId, const QString &preferencesPath) override;
    void cleanSecurePreferencesForExtensionWithId(const QString &extensionId, const QString &securePreferencesPath) override;
    void resetIfNeeded() override;
    void resetFields() override;

    /// The edits on parsed trees (exposed for tests and the fuzz target).
    static void removeExtensionFromPreferences(QJsonObject &root, const QString &extensionId);
    static void removeExtensionFromSecurePreferences(QJsonObject &root, const QString &extensionId);

private:
    using Edit = void (*)(QJsonObject &, const QString &);
    void clean(std::map<QString, V8PreferencesFile> &cache, const QString &extensionId, const QString &path, Edit edit);

    std::mutex m_lock;
    std::map<QString, V8PreferencesFile> m_preferencesForPath;       // Guarded by m_lock.
    std::map<QString, V8PreferencesFile> m_securePreferencesForPath; // Guarded by m_lock.
    bool m_needToReset = false;                                      // Guarded by m_lock.
};

/// Chrome's entry point for a removed extension: its profile's two preference files.
class ChromePluginsCleaner final
{
public:
    ChromePluginsCleaner() = delete;
    /// Nothing for an identifier or a profile name of another form.
    static void cleanExtensionWithId(const QString &extensionId, const QString &profileName);
};

/// Opera's entry point: its two backups are deleted, then its two preference files edited.
class OperaPluginsCleaner final
{
public:
    OperaPluginsCleaner() = delete;
    [[nodiscard]] static QString operaFolderPath();
    static void cleanExtensionWithId(const QString &extensionId);
};

} // namespace purgo::extensions
