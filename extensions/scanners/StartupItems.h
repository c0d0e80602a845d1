#pragma once

#include "extensions/model/ExtGroup.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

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

/// A launch agent or daemon found as a property list.
class LaunchAgentExtItem final : public GenericExtItem
{
public:
    using GenericExtItem::GenericExtItem;
    [[nodiscard]] std::optional<QString> label() const;

protected:
    /// Reads the property list: label, the enclosing application of a program argument (later
    /// arguments win) and its name; broken when unreadable or naming no program.
    void createItemWithPath(const QString &path) override;

private:
    std::optional<QString> m_label;
};

/// A login item inside an application's "Contents/Library/LoginItems" folder, or one of the
/// user's session login items.
class LoginItemExtItem final : public GenericExtItem
{
public:
    using GenericExtItem::GenericExtItem;

    /// A login item inside the application at `mainBundlePath`: named after the application
    /// when `useMainAppDisplayName`, else after the login item's bundle.
    void initSandboxed(bool enabled, const QString &mainBundlePath, const QString &loginItemPath,
                       bool useMainAppDisplayName);
    /// A session login item of the given display name (shown without its extension).
    void initNonSandboxed(bool enabled, const QString &displayName);

    [[nodiscard]] bool isSandboxedLoginItem() const { return m_isSandboxed.load(); }
    void setSandboxed(bool sandboxed) { m_isSandboxed = sandboxed; }
    [[nodiscard]] std::optional<QString> nonSandboxedLoginItemName() const { return m_nonSandboxedName; }
    [[nodiscard]] std::optional<QString> pathToDelete() const override { return std::nullopt; }
    [[nodiscard]] std::optional<QString> displayPath() const override;
    [[nodiscard]] StartupItemsExtGroupItemKind getGroupKind() const override;
    [[nodiscard]] bool isRemoved() const override;
    [[nodiscard]] qint64 totalSize() const override { return m_isSandboxed ? GenericExtItem::totalSize() : 0; }
    [[nodiscard]] bool totalSizeCalculated() const override
    {
        return m_isSandboxed ? GenericExtItem::totalSizeCalculated() : true;
    }

protected:
    void createItemWithPath(const QString &path) override;

private:
    std::atomic<bool> m_isSandboxed{false};
    std::optional<QString> m_nonSandboxedName;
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
    /// The application bundles with "Contents/Info.plist" in a LoginItems folder, in listing
    /// order, without ".DS_Store" and the OneDrive launcher disabler.
    [[nodiscard]] static QStringList findCorrectLoginItemsPathsAtDirectory(const QString &folder);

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
