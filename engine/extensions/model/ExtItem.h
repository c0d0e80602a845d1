#pragma once

#include "engine/extensions/model/ExtGroupTypes.h"
#include "engine/extensions/model/ExtItemListener.h"
#include "engine/extensions/model/ExtensionDependencyItemParent.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/ExtensionSkipItems.h"
#include "engine/files/SimpleSizeCalculationTask.h"
#include "engine/removal-protocols/DisplayItemSources.h"
#include "engine/removal-protocols/ExtensionItems.h"

#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo {
class AlertSheetHost;
}

namespace purgo::extensions {

class GenericExtGroup;
class GenericExtItem;

/// One thing an extension group shows: its names and paths, its own and total size, its switch,
/// selection and newest mark, and whether its file still exists.
///
/// Flags and sizes may be read from any thread; the texts are set while the item is created (by
/// one thread) and read afterwards. Listener calls happen outside any lock of the item.
class GenericExtItem : public purgo::GenericExtItem,
                       public KBExtensionsSkipListItemParameters,
                       public SimpleSizeCalculationTaskListener,
                       public RemoveDisplayFileItemDelegate,
                       public ExtensionDependencyItemParent,
                       public std::enable_shared_from_this<GenericExtItem>
{
public:
    /// An item of `group` (held weakly), which becomes its first listener.
    explicit GenericExtItem(const std::shared_ptr<GenericExtGroup> &group);
    ~GenericExtItem() override;

    /// The item of a file or bundle: named after the last path component, then after the
    /// bundle's "CFBundleName" (`nameInfoKey`) when the path is a bundle; then its size is
    /// measured (`calculateSize`). Call on an item owned by a shared pointer.
    void initWithContentPath(bool enabled, const QString &path);

    // Names and paths.
    [[nodiscard]] QString name() const override;
    [[nodiscard]] bool hasName() const;
    void setName(std::optional<QString> name);
    [[nodiscard]] std::optional<QString> bundleID() const;
    void setBundleID(std::optional<QString> bundleID);
    [[nodiscard]] virtual std::optional<QString> executablePath() const;
    void setExecutablePath(std::optional<QString> path);
    [[nodiscard]] std::optional<QString> mainAppPath() const;
    void setMainAppPath(std::optional<QString> path);
    [[nodiscard]] std::shared_ptr<GenericExtGroup> extGroup() const;
    /// `name`, or "No name yet".
    [[nodiscard]] virtual QString displayName() const;
    [[nodiscard]] virtual QString shortName() const { return name(); }
    [[nodiscard]] virtual std::optional<QString> displayPath() const { return executablePath(); }
    /// The file a removal deletes; an item without it cannot be selected, measured or removed.
    [[nodiscard]] virtual std::optional<QString> pathToDelete() const { return executablePath(); }
    /// "CFBundleShortVersionString", else "CFBundleVersion" of the bundle, when a text.
    [[nodiscard]] std::optional<QString> getVersion() const;
    /// The lower-cased name contains the lower-cased text.
    [[nodiscard]] virtual bool conformToSearchQuery(const QString &query) const;

    // State flags.
    [[nodiscard]] virtual bool isEnabled() const { return m_isEnabled.load(); }
    /// Stores the value, then tells listeners `onExtItemChangedEnableState`.
    virtual void setIsEnabled(bool enabled);
    [[nodiscard]] virtual bool canBeDisabled() const { return m_canBeDisabled.load(); }
    virtual void setCanBeDisabled(bool value) { m_canBeDisabled = value; }
    [[nodiscard]] bool isBroken() const { return m_isBroken.load(); }
    void setIsBroken(bool value) { m_isBroken = value; }
    [[nodiscard]] bool isSystem() const { return m_isSystem.load(); }
    void setIsSystem(bool value) { m_isSystem = value; }
    [[nodiscard]] bool isDaemon() const { return m_isDaemon.load(); }
    void setIsDaemon(bool value) { m_isDaemon = value; }
    [[nodiscard]] bool isNewest() const { return m_isNewest.load(); }
    /// Announced as a change (will, store, was).
    void setIsNewest(bool value);
    [[nodiscard]] virtual StartupItemsExtGroupItemKind getGroupKind() const;

    // Selection.
    [[nodiscard]] virtual bool isCanBeSelected() const { return pathToDelete().has_value(); }
    [[nodiscard]] bool isSelected() const { return isCanBeSelected() && m_isSelected.load(); }
    /// Only for a selectable item and a new value: will, store, was, and the application's
    /// selection notice.
    void applySelectionState(bool selected);

    // Sizes.
    /// Queues the measurement of `pathToDelete` (`ExtModelServices::calculateSize`); without it
    /// the size is 0 at once.
    void calculateSize();
    void onSimpleSizeCalculationTaskComplete(const SimpleSizeCalculationTaskPtr &task) override;
    void setItemSize(qint64 bytes);
    [[nodiscard]] qint64 fileSize() const { return m_fileSize.load(); }
    [[nodiscard]] bool fileSizeCalculated() const { return m_fileSizeCalculated.load(); }
    [[nodiscard]] qint64 totalSize() const override { return m_totalSize.load(); }
    [[nodiscard]] bool totalSizeCalculated() const override { return m_totalSizeCalculated.load(); }
    /// `shouldDisplayZeroSize` or a total other than 0.
    [[nodiscard]] bool displaySize() const { return shouldDisplayZeroSize() || totalSize() != 0; }
    [[nodiscard]] virtual bool shouldDisplayZeroSize() const { return true; }

    // Dependency items: the files of the leftover search that belong to the item.
    /// Rebuilds them from the separation engine (`ExtModelServices::dependencyFiles`); keeps the
    /// current ones while the engine cannot be used.
    virtual void updateDepItems();
    /// Adds an existing file that `canAddDependencyItem` accepts; its measurement starts.
    bool addDepItem(const DepFileItemPtr &file);
    /// False for the item's own file.
    [[nodiscard]] virtual bool canAddDependencyItem(const DepFileItem &file) const;
    void clearDepItems();
    [[nodiscard]] qint64 countOfDepItems() const;
    /// Null outside the array.
    [[nodiscard]] ExtensionDependencyItemPtr depItemAtIndex(qint64 index) const;
    [[nodiscard]] std::vector<ExtensionDependencyItemPtr> depItemsCopy() const;
    [[nodiscard]] virtual bool hasDependencies() const { return countOfDepItems() > 0; }
    /// Only a dependency item whose file is gone is dropped; the total follows.
    void removeDepItem(const ExtensionDependencyItem &item);
    void onExtensionDependencyItemCalculatedSize(ExtensionDependencyItem &item) override;
    void onExtensionDependencyItemRemoved(ExtensionDependencyItem &item) override;

    // Removal.
    /// True without `pathToDelete` or when nothing (not even a link) is at it.
    [[nodiscard]] virtual bool isRemoved() const;
    /// Only while removed and still in a group: tells listeners, then drops them and the group.
    virtual void notifyListenersThatItemRemoved();
    /// Drops the dependency items whose files are gone (last to first).
    void checkRemovedItems();
    /// The item's own row of the removal lists; none without `pathToDelete`.
    [[nodiscard]] virtual std::shared_ptr<ReviewDisplayItem> buildReviewDisplayItem();
    /// The item's row, grouped with the rows of its dependency items when it has any.
    void addRepresentationToRemoveDisplayInfo(ReviewDisplayItemSink &sink) override;
    /// The dependency items plus the removable entries of the item's own row.
    [[nodiscard]] qint64 deepCount() const override;
    /// `buildIcon(false)`.
    [[nodiscard]] QString buildIcon() const override { return buildIcon(false); }
    /// The path of the item's icon: the file it stands for (its workspace icon), a pane's own
    /// image, a session login item's icon, or the default startup-item image.
    [[nodiscard]] virtual QString buildIcon(bool large) const;

    // The item's own row of the removal lists.
    [[nodiscard]] std::int32_t removeDisplayItemType() const override { return 2; }
    /// "ext:" and the item's skip identity, its bundle identifier or its name: the history log
    /// files the item and its files under it.
    [[nodiscard]] QString removeLogGroupIdentifier() const override;
    [[nodiscard]] QString extensionLogGroupIdentifier() const override { return removeLogGroupIdentifier(); }
    [[nodiscard]] QString removeDisplayIcon() const override { return buildIcon(); }
    [[nodiscard]] QString removeDisplayName() const override { return displayName(); }
    [[nodiscard]] QString removeDisplayPath() const override { return pathToDelete().value_or(QString()); }
    [[nodiscard]] qint64 removeDisplayFileSize() const override { return fileSize(); }
    [[nodiscard]] bool isRemoveDisplayFileSizeCalculated() const override { return fileSizeCalculated(); }
    [[nodiscard]] bool removeDisplayCheckIsActuallyRemoved() const override { return isRemoved(); }
    void onRemoveDisplayFileItemRemoved() override { notifyListenersThatItemRemoved(); }
    /// The record of the removed item for the anonymous removal report; none in this class.
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override
    {
        return std::nullopt;
    }

    // Explanations and the system's settings.
    /// The item cannot be selected: the views show an information button instead of a check box.
    [[nodiscard]] bool shouldShowInformationButton() const { return !isCanBeSelected(); }
    /// The explanation that button shows.
    [[nodiscard]] virtual QString messageInfo() const;
    /// 0 managed here, 1 a session login item (the system's Login Items settings), 2 a pane.
    [[nodiscard]] virtual int manageInSystemPreferencesMode() const { return 0; }
    [[nodiscard]] bool shouldManageInSystemPreferences() const { return manageInSystemPreferencesMode() != 0; }
    /// Opens the system's settings where the item is managed: a pane's own pane (alerts over
    /// `window`), the Login Items settings for a session login item; the completion runs once
    /// (at once for an item managed here). Main thread.
    void manageInSystemPreferencesUsingWindowForDialogue(const std::shared_ptr<AlertSheetHost> &window,
                                                         std::function<void()> completion);

    // Skip identity.
    /// "<group identifier>:<item part>"; nothing without an item part.
    [[nodiscard]] std::optional<QString> skipItemUniqueIdentifier() const;
    [[nodiscard]] virtual std::optional<QString> skipItemUniqueIdentifierPartOfSpecificItem() const;

    // Knowledge-base skip parameters.
    [[nodiscard]] ExtGroupType groupType() const override;
    [[nodiscard]] std::optional<QString> kbextName() const override { return m_name; }
    [[nodiscard]] std::optional<QString> kbextBundleID() const override { return bundleID(); }
    [[nodiscard]] std::optional<QString> kbextPath() const override { return pathToDelete(); }
    [[nodiscard]] std::optional<QString> kbextMainAppPath() const override { return mainAppPath(); }
    [[nodiscard]] std::optional<QString> kbextBrowserExtensionID() const override { return std::nullopt; }

    void addListener(const std::shared_ptr<GenericExtItemListener> &listener);
    void removeListener(const std::shared_ptr<GenericExtItemListener> &listener);

protected:
    /// Reads the bundle at the path; overridable for the name key or other sources.
    virtual void createItemWithPath(const QString &path);
    /// The file whose workspace icon stands for the item: `executablePath` here.
    [[nodiscard]] virtual std::optional<QString> iconSourcePath() const { return executablePath(); }
    /// The icon without a source path (a session login item's own, a launch agent's default).
    [[nodiscard]] virtual QString iconWithoutSourcePath(bool large) const;
    /// The record of the four folder-based items: name, version, identifier and `type`.
    [[nodiscard]] RemovedItemDataCollected makeRemoveRecord(std::optional<QString> version, std::int32_t type) const;
    [[nodiscard]] virtual QString nameInfoKey() const { return QStringLiteral("CFBundleName"); }
    void notifyWillChange();
    void notifyWasChanged();
    void checkTotalSize();

private:
    [[nodiscard]] std::vector<std::shared_ptr<GenericExtItemListener>> liveListeners() const;

    ExtGroupType m_groupType;
    mutable std::mutex m_mutex; // texts, dependency items, listeners, group
    std::weak_ptr<GenericExtGroup> m_group;
    std::optional<QString> m_name;
    std::optional<QString> m_bundleID;
    std::optional<QString> m_executablePath;
    std::optional<QString> m_mainAppPath;
    std::vector<ExtensionDependencyItemPtr> m_depItems;
    std::vector<std::weak_ptr<GenericExtItemListener>> m_listeners;
    std::atomic<bool> m_isEnabled{false};
    std::atomic<bool> m_isSelected{false};
    std::atomic<bool> m_canBeDisabled{false};
    std::atomic<bool> m_isBroken{false};
    std::atomic<bool> m_isSystem{false};
    std::atomic<bool> m_isDaemon{false};
    std::atomic<bool> m_isNewest{false};
    std::atomic<qint64> m_fileSize{0};
    std::atomic<bool> m_fileSizeCalculated{false};
    std::atomic<qint64> m_totalSize{0};
    std::atomic<bool> m_totalSizeCalculated{false};
};
using GenericExtItemPtr = std::shared_ptr<GenericExtItem>;

/// Base of the items of the folder-based groups; switched-off items lie in the " Disabled" twin
/// folder.
class GenericExtItemWithDisableByMove : public GenericExtItem
{
public:
    using GenericExtItem::GenericExtItem;
};

class InternetPluginExtItem final : public GenericExtItemWithDisableByMove
{
public:
    using GenericExtItemWithDisableByMove::GenericExtItemWithDisableByMove;
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override
    {
        return makeRemoveRecord(getVersion(), RemovedItemDataCollected::InternetPlugin);
    }

protected:
    [[nodiscard]] QString nameInfoKey() const override { return QStringLiteral("WebPluginName"); }
};

class WidgetExtItem final : public GenericExtItemWithDisableByMove
{
public:
    using GenericExtItemWithDisableByMove::GenericExtItemWithDisableByMove;
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override
    {
        return makeRemoveRecord(getVersion(), RemovedItemDataCollected::Widget);
    }
};

class ScreenSaverExtItem final : public GenericExtItemWithDisableByMove
{
public:
    using GenericExtItemWithDisableByMove::GenericExtItemWithDisableByMove;
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override
    {
        return makeRemoveRecord(getVersion(), RemovedItemDataCollected::ScreenSaver);
    }
};

/// A preference pane; managed in the system's settings (mode 2).
class PreferencePanesExtItem final : public GenericExtItemWithDisableByMove
{
public:
    using GenericExtItemWithDisableByMove::GenericExtItemWithDisableByMove;
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override
    {
        return makeRemoveRecord(getVersion(), RemovedItemDataCollected::PreferencePane);
    }
    /// The pane's own icon file, or none.
    [[nodiscard]] std::optional<QString> iconPath() const;
    /// The pane's icon file, else the workspace icon of the pane.
    [[nodiscard]] QString buildIcon(bool large) const override;
    using GenericExtItemWithDisableByMove::buildIcon;
    [[nodiscard]] int manageInSystemPreferencesMode() const override { return 2; }
};

/// A ".dmg", ".pkg" or ".ipa" file; created switched off.
class InstallationExtItem final : public GenericExtItem
{
public:
    /// Names the item and reads its suffix; `make` also starts its measurement.
    InstallationExtItem(const std::shared_ptr<GenericExtGroup> &group, const QString &path);
    [[nodiscard]] static std::shared_ptr<InstallationExtItem> make(const std::shared_ptr<GenericExtGroup> &group,
                                                                   const QString &path);
    [[nodiscard]] bool isIOSInstallation() const { return m_isIOSInstallation; }

private:
    bool m_isIOSInstallation = false;
};

} // namespace purgo::extensions
