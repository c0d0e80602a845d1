#pragma once

#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtItem.h"
#include "engine/history/model/HRStartupItems.h"
#include "engine/history/restore/HRCustomActionPerformers.h"
#include "platform/Clock.h"
#include "engine/removal-engine/StartupPreUninstallDisabler.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo::platform {
class SerialQueue;
}

namespace purgo::extensions {

/// What one launchd property list says of its job: only "Label", "ProgramArguments" and the
/// presence of "Program" are read.
struct LaunchdPlistFacts
{
    std::optional<QString> label;
    /// A single string counts as one argument; anything but an array or a string as none.
    QStringList programArguments;
    /// Neither "ProgramArguments" nor "Program".
    bool namesNoProgram = false;

    [[nodiscard]] static LaunchdPlistFacts fromDictionary(const QVariantMap &plist);
};

/// What the history and the switch before a removal see of a startup item (`Interface` is the
/// history's side of the item), answered by the model's item.
template<typename Interface>
class StartupExtItem : public GenericExtItem, public Interface, public PreUninstallStartupItem
{
public:
    using GenericExtItem::GenericExtItem;
    using GenericExtItem::addListener;
    using GenericExtItem::removeListener;

    // Both sides of the item answer the model's values.
    [[nodiscard]] QString name() const override { return GenericExtItem::name(); }
    [[nodiscard]] QString buildIcon() const override { return GenericExtItem::buildIcon(); }
    [[nodiscard]] QString buildIcon(bool large) const override { return GenericExtItem::buildIcon(large); }
    [[nodiscard]] qint64 deepCount() const override { return GenericExtItem::deepCount(); }
    [[nodiscard]] qint64 totalSize() const override { return GenericExtItem::totalSize(); }
    [[nodiscard]] bool totalSizeCalculated() const override { return GenericExtItem::totalSizeCalculated(); }
    void addRepresentationToRemoveDisplayInfo(ReviewDisplayItemSink &sink) override
    {
        GenericExtItem::addRepresentationToRemoveDisplayInfo(sink);
    }
    [[nodiscard]] std::optional<QString> bundleID() const override { return GenericExtItem::bundleID(); }
    [[nodiscard]] std::optional<QString> executablePath() const override { return GenericExtItem::executablePath(); }
    [[nodiscard]] std::optional<QString> pathToDelete() const override { return GenericExtItem::pathToDelete(); }
    [[nodiscard]] std::optional<QString> displayPath() const override { return GenericExtItem::displayPath(); }
    [[nodiscard]] bool isEnabled() const override { return GenericExtItem::isEnabled(); }
    [[nodiscard]] bool canBeDisabled() const override { return GenericExtItem::canBeDisabled(); }
    void setCanBeDisabled(bool value) override { GenericExtItem::setCanBeDisabled(value); }
    [[nodiscard]] bool isRemoved() const override { return GenericExtItem::isRemoved(); }
    void notifyListenersThatItemRemoved() override { GenericExtItem::notifyListenersThatItemRemoved(); }
    /// Startup items are shown as startup rows (3) in the removal lists.
    [[nodiscard]] std::int32_t removeDisplayItemType() const override { return 3; }
    [[nodiscard]] QString shortName() const override { return GenericExtItem::name(); }
    [[nodiscard]] QString shownName() const override { return GenericExtItem::name(); }

    /// Stores the switch, then tells the model's listeners and the history's.
    void setIsEnabled(bool enabled) override
    {
        GenericExtItem::setIsEnabled(enabled);
        for (const auto &listener : historyListeners())
            listener->onExtItemChangedEnableState();
    }

    // The history's listeners, held weakly.
    void addListener(const std::weak_ptr<GenericExtItemListenerInterface> &listener) override
    {
        std::lock_guard guard(m_historyMutex);
        m_historyListeners.push_back(listener);
    }
    void removeListener(const GenericExtItemListenerInterface *listener) override
    {
        std::lock_guard guard(m_historyMutex);
        std::erase_if(m_historyListeners, [&](const auto &entry) {
            const auto live = entry.lock();
            return !live || live.get() == listener;
        });
    }

private:
    [[nodiscard]] std::vector<std::shared_ptr<GenericExtItemListenerInterface>> historyListeners() const
    {
        std::lock_guard guard(m_historyMutex);
        std::vector<std::shared_ptr<GenericExtItemListenerInterface>> live;
        for (const auto &entry : m_historyListeners)
            if (auto listener = entry.lock())
                live.push_back(std::move(listener));
        return live;
    }

    mutable std::mutex m_historyMutex;
    std::vector<std::weak_ptr<GenericExtItemListenerInterface>> m_historyListeners;
};

/// A launch agent or daemon found as a property list.
class LaunchAgentExtItem final : public StartupExtItem<GenericExtItemInterface>
{
public:
    using StartupExtItem::StartupExtItem;
    [[nodiscard]] std::optional<QString> label() const;

    [[nodiscard]] Kind extItemKind() const override { return Kind::launchAgent; }
    [[nodiscard]] bool isSandboxedLoginItem() const override { return false; }
    /// Name, identifier and type 2 (launch agent), no version.
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override
    {
        return makeRemoveRecord(std::nullopt, RemovedItemDataCollected::LaunchAgent);
    }

protected:
    /// Reads the property list: label, the enclosing application of a program argument (later
    /// arguments win) and its name; broken when unreadable or naming no program.
    void createItemWithPath(const QString &path) override;
    /// The enclosing application's icon.
    [[nodiscard]] std::optional<QString> iconSourcePath() const override { return mainAppPath(); }
    [[nodiscard]] QString iconWithoutSourcePath(bool large) const override;

private:
    std::optional<QString> m_label;
};

/// A login item inside an application's "Contents/Library/LoginItems" folder, or one of the
/// user's session login items.
class LoginItemExtItem final : public StartupExtItem<HRDetachedLoginItem>
{
public:
    using StartupExtItem::StartupExtItem;
    using extensions::GenericExtItem::setExecutablePath;

    /// A login item inside the application at `mainBundlePath`: named after the application
    /// when `useMainAppDisplayName`, else after the login item's bundle.
    void initSandboxed(bool enabled, const QString &mainBundlePath, const QString &loginItemPath,
                       bool useMainAppDisplayName);
    /// A session login item of the given display name (shown without its extension).
    void initNonSandboxed(bool enabled, const QString &displayName);

    [[nodiscard]] Kind extItemKind() const override { return Kind::loginItem; }
    [[nodiscard]] bool isSandboxedLoginItem() const override { return m_isSandboxed.load(); }
    /// A sandboxed login item's own bundle: the switch turns that program on or off.
    [[nodiscard]] std::optional<QString> switchedPath() const override
    {
        if (m_isSandboxed)
            if (auto own = extensions::GenericExtItem::executablePath())
                return own;
        return displayPath();
    }
    void setSandboxedLoginItem(bool sandboxed) override { m_isSandboxed = sandboxed; }
    [[nodiscard]] std::shared_ptr<const SessionLoginItemRecord> loginItemRecord() const override;
    void setLoginItemRecord(std::shared_ptr<const SessionLoginItemRecord> record) override;
    [[nodiscard]] std::optional<QString> nonSandboxedLoginItemName() const override;
    /// The session login item's own icon as the system gives it.
    [[nodiscard]] QImage nonSandboxedLoginItemIcon() const;
    void setIconImage(const QImage &icon) override;
    /// The file whose icon the session login item shows; empty without an icon of its own.
    [[nodiscard]] QString nonSandboxedLoginItemIconImage() const override;
    void setExecutablePath(const QString &path) override { extensions::GenericExtItem::setExecutablePath(path); }

    [[nodiscard]] std::optional<QString> pathToDelete() const override { return std::nullopt; }
    /// The application of a login item inside one, the file of a session login item, else the
    /// localised "Broken Login Item".
    [[nodiscard]] std::optional<QString> displayPath() const override;
    [[nodiscard]] StartupItemsExtGroupItemKind getGroupKind() const override;
    /// An application login item whose file is gone. A session login item never counts as
    /// removed; when the session list lost its record while it shows as on, it is switched off
    /// on the main queue.
    [[nodiscard]] bool isRemoved() const override;
    [[nodiscard]] qint64 totalSize() const override { return m_isSandboxed ? extensions::GenericExtItem::totalSize() : 0; }
    [[nodiscard]] bool totalSizeCalculated() const override
    {
        return m_isSandboxed ? extensions::GenericExtItem::totalSizeCalculated() : true;
    }
    /// The session login item's row; none for a login item inside an application.
    [[nodiscard]] std::shared_ptr<ReviewDisplayItem> buildReviewDisplayItem() override;
    /// 1 (the system's Login Items settings) for a session login item.
    [[nodiscard]] int manageInSystemPreferencesMode() const override { return m_isSandboxed ? 0 : 1; }
    /// After the file parts: a session login item is identified by its record's URL and name.
    [[nodiscard]] std::optional<QString> skipItemUniqueIdentifierPartOfSpecificItem() const override;

protected:
    void createItemWithPath(const QString &path) override;
    /// The application of a login item inside one, else the item's file.
    [[nodiscard]] std::optional<QString> iconSourcePath() const override
    {
        return m_isSandboxed ? mainAppPath() : executablePath();
    }
    [[nodiscard]] QString iconWithoutSourcePath(bool large) const override;

private:
    std::atomic<bool> m_isSandboxed{false};
    mutable std::mutex m_loginMutex;
    std::optional<QString> m_nonSandboxedName;
    std::shared_ptr<const SessionLoginItemRecord> m_record;
    QImage m_icon;
};

class ExtScannerStartupItems;

/// The startup-programs group: login items and launchd jobs.
class StartupItemsExtGroup final : public GenericExtGroup
{
public:
    /// `loginItemsPath`: the folder searched for applications; `launchItemsPath`: the user's
    /// LaunchAgents folder.
    StartupItemsExtGroup(QString loginItemsPath, QString launchItemsPath);

    [[nodiscard]] const QString &loginItemsPath() const { return m_loginItemsPath; }
    /// The item's kind (`getGroupKind`).
    [[nodiscard]] static StartupItemsExtGroupItemKind kindOf(const GenericExtItem &item) { return item.getGroupKind(); }
    /// The localised name of a kind.
    [[nodiscard]] static QString kindDescription(StartupItemsExtGroupItemKind kind);
    [[nodiscard]] const QString &launchItemsPath() const { return m_launchItemsPath; }

protected:
    [[nodiscard]] std::shared_ptr<ExtScanner> buildScanner() override;
    /// Startup programs have no dependency items.
    void updateDependenciesOfAllItems() override {}

private:
    const QString m_loginItemsPath;
    const QString m_launchItemsPath;
};

/// Login items inside applications (and, through the wiring, the user's session login items).
class ExtScannerLoginItems final
{
public:
    ExtScannerLoginItems(std::weak_ptr<GenericExtGroup> group, QString contentPath, const ExtScanner *parent);

    /// Delivers the items; runs on the calling thread.
    void scan(const std::shared_ptr<GenericExtGroup> &delegate);
    void refreshStateForFindedItems();
    void loadEnabledSandboxedLoginItems();
    [[nodiscard]] QStringList enabledSandboxedLoginItems() const;
    /// A job counts as a running login item unless it runs ("PID"), has no "EnableTransactions",
    /// has "ProgramArguments" and no "OnDemand".
    [[nodiscard]] static bool jobIsSandboxed(const QVariantMap &job);
    /// Whether a login item inside an application is on: for a companion of the running
    /// application, whether the login-item service has it registered; for any other, whether
    /// its identifier is among the labels of the user's loaded jobs.
    [[nodiscard]] static bool isSandboxedItemOn(const LoginItemExtItem &item, const QStringList &loadedLabels);
    /// The application bundles with "Contents/Info.plist" in a LoginItems folder, in listing
    /// order, without ".DS_Store" and the OneDrive launcher disabler.
    [[nodiscard]] static QStringList findCorrectLoginItemsPathsAtDirectory(const QString &folder);

    /// The user's session login items, each delivered switched on.
    void loadEnabledNonSandboxedLoginItems(const std::shared_ptr<GenericExtGroup> &delegate);

private:
    void loadContentDirectory(const std::shared_ptr<GenericExtGroup> &delegate);

    std::weak_ptr<GenericExtGroup> m_group;
    const QString m_contentPath;
    const ExtScanner *m_parent;
    mutable std::mutex m_mutex;
    QStringList m_enabledSandboxedLoginItems;
    std::atomic<bool> m_isProcessing{false};
};

/// Launch agents and daemons of the user's and the system's Library folders and of applications.
class ExtScannerLaunchAgents final
{
public:
    ExtScannerLaunchAgents(std::weak_ptr<GenericExtGroup> group, QString contentPath, const ExtScanner *parent);

    void scan(const std::shared_ptr<GenericExtGroup> &delegate);
    void refreshStateForFindedItems();
    void loadLaunchdJobs();
    [[nodiscard]] QStringList launchdJobs() const;
    /// The folders "Contents/Library/<folderName>" of the applications in "/Applications": a
    /// walk below packages bounded by `walkLimitMs`, else the top level only; none before
    /// macOS 13.
    [[nodiscard]] static QStringList collectApplicationsLaunchItemsDirectories(const QString &folderName);
    /// The time limit of one walk.
    static constexpr qint64 WalkLimitMs = 3000;
    /// The clock of the walks' time limit; null: the system clock (tests set their own).
    static void setWalkClock(platform::ClockPtr clock);

private:
    void addItemsFromDirectories(const std::shared_ptr<GenericExtGroup> &delegate, const QStringList &folders,
                                 bool isSystem, bool isDaemon);

    std::weak_ptr<GenericExtGroup> m_group;
    const QString m_contentPath;
    const ExtScanner *m_parent;
    mutable std::mutex m_mutex;
    QStringList m_launchdJobs;
};

/// The startup-programs scanner: login items, then launch agents, on the global queue; refreshes
/// the states of what it found, one refresh after another, each time the application becomes
/// active.
class ExtScannerStartupItems final : public ExtScanner, public std::enable_shared_from_this<ExtScannerStartupItems>
{
public:
    /// The application notice that starts a state refresh.
    static inline const QString didBecomeActiveNotification = QStringLiteral("NSApplicationDidBecomeActiveNotification");

    [[nodiscard]] static std::shared_ptr<ExtScannerStartupItems>
    make(const std::shared_ptr<GenericExtGroup> &group, const QString &loginItemsPath, const QString &launchItemsPath);
    ExtScannerStartupItems(const std::shared_ptr<GenericExtGroup> &group, const QString &loginItemsPath,
                           const QString &launchItemsPath);
    ~ExtScannerStartupItems() override;

    void startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion) override;
    void refreshStateForFindedItems() override {}
    /// Queues one state refresh on the serial queue "ExtScannerStartupItems.refreshState".
    void onAppDidBecomeActive();

    [[nodiscard]] ExtScannerLoginItems &loginItemsScanner() { return m_loginItems; }
    [[nodiscard]] ExtScannerLaunchAgents &launchAgentsScanner() { return m_launchAgents; }
    /// Runs `fn` on the refresh queue after the refreshes queued before it (tests).
    void syncOnRefreshQueue(const std::function<void()> &fn);

private:
    ExtScannerLoginItems m_loginItems;
    ExtScannerLaunchAgents m_launchAgents;
    std::unique_ptr<platform::SerialQueue> m_refreshQueue;
    platform::ObserverToken m_activationObserver;
};

} // namespace purgo::extensions
