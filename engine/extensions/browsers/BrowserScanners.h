#pragma once

#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/model/ExtGroup.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo::extensions {

class ChromePluginScanner;
class OperaPluginScanner;

/// One Firefox add-on the user installed into a profile.
struct FirefoxAddonRecord
{
    QString profileFolder;
    QString archivePath; ///< its file below the profile's "extensions" folder (a folder when unpacked)
    QString identifier;
    QString name;
    std::optional<QString> version;
    /// The icon file inside the profile; empty for none.
    QString icon;
};

/// The add-ons the user installed into every Firefox profile ("profiles.ini" in
/// "~/Library/Application Support/Firefox"): those Firefox's own database ("extensions.json")
/// lists in the profile's location, with the add-on site's metadata cache ("addons.json") only
/// filling in a name or an icon; a profile without a readable database is read from the cache
/// alone. Built-in, system-wide and system add-ons are Firefox's own and never offered. Its work
/// runs on the calling thread.
class FirefoxPluginScanner final : public ExtScanner
{
public:
    /// Largest "profiles.ini" and "addons.json" read.
    static constexpr qint64 MaxProfilesSize = qint64(1) * 1024 * 1024;
    static constexpr qint64 MaxAddonsSize = qint64(64) * 1024 * 1024;

    FirefoxPluginScanner(std::weak_ptr<GenericExtGroup> group, const ExtScanner *parent);
    void startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion) override;
    [[nodiscard]] const QString &appsPath() const { return m_appsPath; }

    /// The add-ons of every profile below `folder`, profile by profile.
    [[nodiscard]] static std::vector<FirefoxAddonRecord> parseExtensionsInFolder(const QString &folder);
    /// The profile folders that "Path=" lines of a "profiles.ini" name inside `folder`.
    [[nodiscard]] static QStringList profileFoldersOfIni(const QByteArray &ini, const QString &folder);
    /// The named add-ons of one profile's parsed "addons.json" (a profile without a database).
    [[nodiscard]] static std::vector<FirefoxAddonRecord> addonsOfProfile(const QByteArray &addonsJson, const QString &profileFolder);
    /// The add-ons of one profile's database "extensions.json" in the user's location
    /// (`FirefoxPluginsCleaner::userLocation`), enabled or not, each once: named by its default locale, else by
    /// the cache `addonsJson` (may be empty), else by its identifier; its icon a file inside the
    /// profile, from the database or else the cache. Nothing when it is no such database.
    [[nodiscard]] static std::optional<std::vector<FirefoxAddonRecord>> addonsOfDatabase(const QByteArray &extensionsJson,
                                                                                         const QByteArray &addonsJson,
                                                                                         const QString &profileFolder);

private:
    std::weak_ptr<GenericExtGroup> m_group;
    const ExtScanner *m_parent;
    QString m_appsPath;
};

/// Legacy Safari extensions: ".safariextz" archives anywhere below "~/Library/Safari/Extensions"
/// that Safari's "Extensions.plist" lists. Its work runs on the calling thread.
class SafariPluginScanner final : public ExtScanner, public std::enable_shared_from_this<SafariPluginScanner>
{
public:
    using ItemHandler = std::function<void(const GenericExtItemPtr &)>;

    /// `parent` may be null: the items then name this scanner.
    SafariPluginScanner(std::weak_ptr<GenericExtGroup> group, const ExtScanner *parent);
    void startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion) override;
    /// The same scan, each item handed to `handler` on the main queue; the completion follows
    /// them there.
    void scanWithItemHandler(ItemHandler handler, Completion completion);

    /// The bundle identifier "Extensions.plist" gives for an archive's file name.
    [[nodiscard]] std::optional<QString> getBundleIdForSafariExtensionWithName(const QString &name);
    /// The archive file names of a parsed "Extensions.plist" to their entries.
    [[nodiscard]] static QHash<QString, QVariantMap> extensionsOfPlist(const QVariantMap &plist);

private:
    std::weak_ptr<GenericExtGroup> m_group;
    const ExtScanner *m_parent;
    QString m_appsPath;
    QString m_cachesPath;
    std::mutex m_lock;
    std::optional<QHash<QString, QVariantMap>> m_extensionForName; // Guarded by m_lock.
};

/// Scans the legacy Safari extensions alone, once full disk access was granted, and adds them to
/// the group. Lives for one rescan.
class SafariExtensionsScanFinisher final : public std::enable_shared_from_this<SafariExtensionsScanFinisher>
{
public:
    explicit SafariExtensionsScanFinisher(std::shared_ptr<GenericExtGroup> group) : m_group(std::move(group)) {}
    /// `completion` receives the items found, on the main queue.
    void scanWithCompletion(std::function<void(const std::vector<GenericExtItemPtr> &)> completion);
    void addItem(const GenericExtItemPtr &item);

private:
    std::shared_ptr<GenericExtGroup> m_group;
    std::shared_ptr<SafariPluginScanner> m_scanner;
    std::vector<GenericExtItemPtr> m_items;
};

/// The web-browser extensions group's scanner: Safari, Chrome, Firefox and Opera side by side.
/// The caller's completion runs on the main queue once all four ended, after all their items.
class GlobalBrowserPluginScanner final : public ExtScanner, public std::enable_shared_from_this<GlobalBrowserPluginScanner>
{
public:
    explicit GlobalBrowserPluginScanner(const std::shared_ptr<GenericExtGroup> &group);
    void startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion) override;

private:
    std::weak_ptr<GenericExtGroup> m_group;
    std::shared_ptr<SafariPluginScanner> m_safari;
    std::shared_ptr<ChromePluginScanner> m_chrome;
    std::shared_ptr<FirefoxPluginScanner> m_firefox;
    std::shared_ptr<OperaPluginScanner> m_opera;
};

} // namespace purgo::extensions
