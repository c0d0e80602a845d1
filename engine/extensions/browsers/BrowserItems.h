#pragma once

#include "engine/extensions/model/BrowserPluginsExtGroup.h"
#include "engine/extensions/model/ExtItem.h"
#include "engine/files/DepFileItem.h"
#include "engine/removal-protocols/ExtensionItems.h"
#include "engine/removal-protocols/RemovedItemDataCollected.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo {
class UnifiedMultiItemRemover;
}

namespace purgo::extensions {

/// The supported browsers.
enum BrowserPluginExtItemType : unsigned {
    BrowserPluginExtItemTypeSafari = 0,
    BrowserPluginExtItemTypeChrome = 1,
    BrowserPluginExtItemTypeFirefox = 2,
    BrowserPluginExtItemTypeOpera = 3,
};

/// One supported browser: its names, bundle identifiers and icons. Only `installed` changes.
class BrowserInfo final
{
public:
    /// Resolves the icons now: the application of the first identifier, else the image named
    /// `fallbackIconName`; the removed icon is "removed_browser_icon", else the default icon.
    BrowserInfo(BrowserPluginExtItemType type, QString name, QString groupName, const QString &fallbackIconName,
                QStringList bundleIds);

    [[nodiscard]] BrowserPluginExtItemType type() const { return m_type; }
    /// As shown, and as compared with the running applications' names.
    [[nodiscard]] const QString &name() const { return m_name; }
    /// The localised title of the browser's section of the extensions list.
    [[nodiscard]] const QString &groupName() const { return m_groupName; }
    [[nodiscard]] const QStringList &bundleIds() const { return m_bundleIds; }
    [[nodiscard]] bool installed() const { return m_installed.load(); }
    void setInstalled(bool installed) { m_installed = installed; }
    /// Paths of icon images (or of the application whose icon stands for it); empty for none.
    [[nodiscard]] const QString &defaultIcon() const { return m_defaultIcon; }
    [[nodiscard]] const QString &removedIcon() const { return m_removedIcon; }
    /// The default icon while the browser is installed, else the removed one.
    [[nodiscard]] QString icon() const { return installed() ? m_defaultIcon : m_removedIcon; }

    /// True when one of the identifiers names an application on this system.
    [[nodiscard]] bool findsApplication() const;

private:
    const BrowserPluginExtItemType m_type;
    const QString m_name;
    const QString m_groupName;
    const QStringList m_bundleIds;
    std::atomic<bool> m_installed{true};
    QString m_defaultIcon;
    QString m_removedIcon;
};
using BrowserInfoPtr = std::shared_ptr<BrowserInfo>;

/// The table of the four supported browsers, in the order Google Chrome, Safari, Opera, Firefox.
/// Process-wide; thread-safe (entries are fixed but for their installed flag).
class BrowsersInfo final
{
public:
    BrowsersInfo();

    /// Made on first use.
    [[nodiscard]] static std::shared_ptr<BrowsersInfo> shared();
    static void setShared(std::shared_ptr<BrowsersInfo> info);

    /// None for a value outside the table.
    [[nodiscard]] BrowserInfoPtr infoForType(unsigned type) const;
    [[nodiscard]] const std::vector<BrowserInfoPtr> &infos() const { return m_infos; }
    /// Refreshes every entry's installed flag.
    void checkIsBrowsersInstalled();

private:
    std::vector<BrowserInfoPtr> m_infos;
};

/// The model's item, named apart from the removal engine's item of the same name (both are
/// bases of a browser item).
using ExtModelItem = GenericExtItem;

/// One browser extension of the web-browser extensions group. Its files are its dependency
/// items (the content path it was made with is not kept); removing it removes them together and
/// then forgets the extension in the browser's own files.
///
/// Make items with `makeItem`: the item derives from two owners of `shared_from_this` (the model
/// item and the removal item), of which only the model item's can be set, and the item hands
/// itself to the removal engine through it.
class BrowserPluginExtItem : public ExtModelItem, public BrowserPluginExtItemInterface
{
public:
    BrowserPluginExtItem(const std::shared_ptr<GenericExtGroup> &group, QString icon, QString name);
    ~BrowserPluginExtItem() override;

    template<typename Item, typename... Args>
    [[nodiscard]] static std::shared_ptr<Item> makeItem(Args &&...args)
    {
        // Owned through the model item's base, so that its `shared_from_this` is the one set.
        std::shared_ptr<ExtModelItem> owner(static_cast<ExtModelItem *>(new Item(std::forward<Args>(args)...)));
        // No file of its own to measure: that part of the total is complete at once, so the total
        // is complete once the extension's files are measured.
        owner->calculateSize();
        return std::static_pointer_cast<Item>(owner);
    }

    /// The four types, in the order 0, 1, 2, 3.
    [[nodiscard]] static QList<unsigned> allBrowserTypes();

    [[nodiscard]] virtual BrowserPluginExtItemType type() const = 0;
    [[nodiscard]] const QString &originalName() const { return m_originalName; }
    [[nodiscard]] const QString &displayedIcon() const { return m_displayedIcon; }
    /// The name of the browser table's entry of `type` (empty outside the table).
    [[nodiscard]] QString associatedBrowserName() const override;

    // Presentation.
    /// "<browser> - <name>" while the group's items of all browsers stand in one list.
    [[nodiscard]] QString displayName() const override;
    [[nodiscard]] std::optional<QString> displayPath() const override;
    [[nodiscard]] virtual std::optional<QString> pathToRevealInFinder() const;
    [[nodiscard]] QString buildIcon(bool large) const override;
    [[nodiscard]] bool isRemoved() const override;
    [[nodiscard]] bool hasDependencies() const override { return countOfDepItems() > 1; }
    [[nodiscard]] bool isCanBeSelected() const override { return true; }
    [[nodiscard]] QString messageInfo() const override;
    [[nodiscard]] std::optional<QString> skipItemUniqueIdentifierPartOfSpecificItem() const override;
    [[nodiscard]] virtual bool canBeAddedToSkipList() const { return countOfDepItems() > 0; }
    [[nodiscard]] QString skipItemIcon() const { return buildIcon(false); }
    [[nodiscard]] QString skipItemDisplayName() const { return m_originalName; }

    // Both sides of the item answer the model's values.
    [[nodiscard]] QString name() const override { return ExtModelItem::name(); }
    [[nodiscard]] QString buildIcon() const override { return buildIcon(false); }
    [[nodiscard]] qint64 totalSize() const override { return ExtModelItem::totalSize(); }
    [[nodiscard]] bool totalSizeCalculated() const override { return ExtModelItem::totalSizeCalculated(); }
    [[nodiscard]] qint64 deepCount() const override { return countOfDepItems(); }
    /// The files of the extension, as the removal review lists them.
    [[nodiscard]] QList<ExtItemFile> depItemsCopy() const override;
    /// One row for the whole extension, not one per file.
    void addRepresentationToRemoveDisplayInfo(ReviewDisplayItemSink &sink) override;
    [[nodiscard]] std::shared_ptr<ReviewDisplayItem> buildReviewDisplayItem() override;

    // Removal.
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener) override;
    void onUnifiedRemoverPrepareForRemove(RemoveAccumulator &accumulator) override;
    /// Only a completed removal forgets the extension in the browser and is reported.
    void onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &error) override;
    [[nodiscard]] QSet<QString> unifiedRemoveItemPaths() const override { return {}; }
    /// The extension's files (its folders), under the extension's own log identity.
    [[nodiscard]] std::optional<std::pair<QString, QStringList>> loggedMemberFiles() const override;
    /// Forgets the extension in the browser's own files; nothing in this class.
    virtual void removeConnectionWithBrowser();

    /// This item as the removal engine takes it.
    [[nodiscard]] BrowserPluginExtItemInterfacePtr asRemoveItem() const;

protected:
    [[nodiscard]] RemovedItemDataCollected makeBrowserRemoveRecord(std::optional<QString> version,
                                                                   std::optional<QString> identifier,
                                                                   std::int32_t type) const;

private:
    const QString m_originalName;
    const QString m_displayedIcon;
    mutable std::mutex m_removalLock;
    std::shared_ptr<UnifiedMultiItemRemover> m_multiListener; // Guarded by m_removalLock.
    std::optional<RemovedItemDataCollected> m_cachedInfo;     // Guarded by m_removalLock.
};
using BrowserPluginExtItemPtr = std::shared_ptr<BrowserPluginExtItem>;

/// What a Chromium-based browser's scan reports for one extension.
struct V8ScanResultExtras
{
    QString name = QStringLiteral("Broken Extension");
    /// Path of the icon image; empty for none.
    QString icon;
    std::vector<DepFileItemPtr> dependencies;
    QString extensionId;
    /// The version folder, or the application bundle of an app shim.
    QString executablePath;
    std::optional<QString> version;
    /// 0 not set, 1 extension sync on, 2 extension sync off.
    qint64 syncState = 0;
    std::optional<QString> chromeProfileName;
};

class ChromePluginExtItem final : public BrowserPluginExtItem
{
public:
    ChromePluginExtItem(const std::shared_ptr<GenericExtGroup> &group, const V8ScanResultExtras &extras);
    [[nodiscard]] BrowserPluginExtItemType type() const override { return BrowserPluginExtItemTypeChrome; }
    [[nodiscard]] const QString &chromeExtensionId() const { return m_chromeExtensionId; }
    [[nodiscard]] const std::optional<QString> &version() const { return m_version; }
    [[nodiscard]] const QString &profileName() const { return m_profileName; }
    [[nodiscard]] qint64 syncState() const { return m_syncState; }
    /// Not while the profile synchronises its extensions (Chrome would bring it back).
    [[nodiscard]] bool isCanBeSelected() const override { return m_syncState != 1; }
    [[nodiscard]] QString messageInfo() const override;
    [[nodiscard]] std::optional<QString> kbextBrowserExtensionID() const override { return m_chromeExtensionId; }
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;
    void removeConnectionWithBrowser() override;

private:
    const QString m_chromeExtensionId;
    const std::optional<QString> m_version;
    const QString m_profileName;
    const qint64 m_syncState;
};

class OperaPluginExtItem final : public BrowserPluginExtItem
{
public:
    OperaPluginExtItem(const std::shared_ptr<GenericExtGroup> &group, const V8ScanResultExtras &extras);
    [[nodiscard]] BrowserPluginExtItemType type() const override { return BrowserPluginExtItemTypeOpera; }
    [[nodiscard]] const QString &operaExtensionId() const { return m_operaExtensionId; }
    [[nodiscard]] const std::optional<QString> &version() const { return m_version; }
    [[nodiscard]] std::optional<QString> kbextBrowserExtensionID() const override { return m_operaExtensionId; }
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;
    void removeConnectionWithBrowser() override;

private:
    const QString m_operaExtensionId;
    const std::optional<QString> m_version;
};

class FirefoxPluginExtItem final : public BrowserPluginExtItem
{
public:
    /// `profilePath`: the profile the add-on was found in, whose "addons.json" forgets it.
    FirefoxPluginExtItem(const std::shared_ptr<GenericExtGroup> &group, QString icon, QString extensionId,
                         std::optional<QString> version, QString name, QString profilePath = {});
    [[nodiscard]] BrowserPluginExtItemType type() const override { return BrowserPluginExtItemTypeFirefox; }
    [[nodiscard]] const QString &extensionId() const { return m_extensionId; }
    [[nodiscard]] const std::optional<QString> &version() const { return m_version; }
    [[nodiscard]] const QString &profilePath() const { return m_profilePath; }
    [[nodiscard]] std::optional<QString> kbextBrowserExtensionID() const override { return m_extensionId; }
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;
    void removeConnectionWithBrowser() override;

private:
    const QString m_extensionId;
    const std::optional<QString> m_version;
    const QString m_profilePath;
};

/// A legacy Safari extension (".safariextz").
class SafariPluginExtItem final : public BrowserPluginExtItem
{
public:
    SafariPluginExtItem(const std::shared_ptr<GenericExtGroup> &group, QString icon, QString bundleId, QString name);
    [[nodiscard]] BrowserPluginExtItemType type() const override { return BrowserPluginExtItemTypeSafari; }
    [[nodiscard]] const QString &safariBundleId() const { return m_safariBundleId; }
    [[nodiscard]] bool shouldDisplayZeroSize() const override { return false; }
    [[nodiscard]] std::optional<QString> kbextBrowserExtensionID() const override { return m_safariBundleId; }
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;
    /// Drops the extension's entry from Safari's "Extensions.plist".
    void removeConnectionWithBrowser() override;

    /// The edit itself, on the file at `plistPath`: the first entry of "Installed Extensions"
    /// whose "Bundle Identifier" is `bundleId` goes; the file is written again atomically even
    /// when none matched. False when the file could not be read or written.
    static bool removeExtensionFromExtensionsPlist(const QString &plistPath, const QString &bundleId);

private:
    const QString m_safariBundleId;
};

/// A Safari extension inside an application bundle: shown, never removed on its own.
class SafariAppPluginExtItem final : public BrowserPluginExtItem
{
public:
    SafariAppPluginExtItem(const std::shared_ptr<GenericExtGroup> &group, QString extensionPath, QString appPath,
                           QString icon, QString name);
    [[nodiscard]] BrowserPluginExtItemType type() const override { return BrowserPluginExtItemTypeSafari; }
    [[nodiscard]] QString appPath() const;
    [[nodiscard]] QString extensionPath() const;
    [[nodiscard]] bool isRemoved() const override;
    [[nodiscard]] std::optional<QString> displayPath() const override { return appPath(); }
    [[nodiscard]] std::optional<QString> pathToRevealInFinder() const override { return appPath(); }
    [[nodiscard]] bool isCanBeSelected() const override { return false; }
    [[nodiscard]] bool canBeAddedToSkipList() const override { return true; }
    [[nodiscard]] bool shouldDisplayZeroSize() const override { return false; }
    [[nodiscard]] std::optional<QString> skipItemUniqueIdentifierPartOfSpecificItem() const override { return extensionPath(); }
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override
    {
        return std::nullopt;
    }

private:
    mutable std::mutex m_pathsLock;
    QString m_appPath;       // Guarded by m_pathsLock.
    QString m_extensionPath; // Guarded by m_pathsLock.
};

/// Adds a Safari extension found inside an application to the browser group: an item named by
/// the extension's "CFBundleDisplayName" (nothing without one), with the application's icon.
/// Main queue.
void addSafariAppExtensionAtPath(const std::shared_ptr<GenericExtGroup> &group, const QString &extensionPath,
                                 const QString &appPath);

} // namespace purgo::extensions
