#pragma once

#include "engine/apps-list/ExtensionGroupsProtocol.h"
#include "engine/extensions/model/ExtGroups.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/history/model/HRStartupItems.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "engine/removal-protocols/ExtensionItems.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace purgo::extensions {

class ExtGroupView;

/// The process-wide owner of the extensions and startup-programs state: the seven groups in their
/// fixed order, the folders they scan, the refresh and dependency search the application scan
/// asks for, the removal list, and the Safari app extensions found inside applications.
///
/// It answers the applications model (`ExtManagerProtocol`), the removal engine
/// (`purgo::ExtManager`) and the history (`ExtManagerInterface`) over the same groups.
/// `findSafariExtensionsForAppPath` runs on the leftover search's thread; the examined paths are
/// guarded by the manager's lock, and the group is changed on the main queue only.
class ExtManager final : public ::purgo::ExtManager,
                         public ExtManagerProtocol,
                         public ExtManagerInterface,
                         public std::enable_shared_from_this<ExtManager>
{
    struct Private
    {
    };

public:
    /// Adds a Safari app extension found inside an application to the web-browser extensions group
    /// (extension path, application path). Set by the browsers' wiring; none drops them.
    using SafariAppExtensionAdder =
        std::function<void(const std::shared_ptr<GenericExtGroup> &group, const QString &extensionPath, const QString &appPath)>;

    /// The single instance, made on the first call.
    [[nodiscard]] static std::shared_ptr<ExtManager> sharedManager();
    /// A manager of its own (tests): folders below the current system root's home.
    [[nodiscard]] static std::shared_ptr<ExtManager> make();
    explicit ExtManager(Private);

    /// The model item behind an item the applications model was given (`ExtGroupProtocol`'s
    /// items of a manager); null for null or any other item.
    [[nodiscard]] static GenericExtItemPtr modelItemOf(const ExtItemProtocolPtr &item);

    // Folders.
    [[nodiscard]] const QString &loginItemsHomeDir() const { return m_loginItemsHomeDir; }
    [[nodiscard]] const QString &launchAgentsHomeDir() const { return m_launchAgentsHomeDir; }
    [[nodiscard]] const QString &internetPluginsHomeDir() const { return m_internetPluginsHomeDir; }
    [[nodiscard]] const QString &widgetsHomeDir() const { return m_widgetsHomeDir; }
    [[nodiscard]] const QString &screenSaversHomeDir() const { return m_screenSaversHomeDir; }
    [[nodiscard]] const QString &preferancesPanesHomeDir() const { return m_preferancesPanesHomeDir; }
    [[nodiscard]] const QString &installationsHomeDir() const { return m_installationsHomeDir; }

    /// The group of a type, or none for a type without one.
    [[nodiscard]] GenericExtGroupPtr createGroupWithType(ExtGroupType type) const;
    [[nodiscard]] const ExtGroupsPtr &groups() const { return m_extGroups; }
    [[nodiscard]] std::shared_ptr<ExtUserSkipListAccess> userSkipList() const { return m_userSkipList; }
    [[nodiscard]] QSet<QString> processedSafariExtensionPaths() const;
    void setProcessedSafariExtensionPaths(QSet<QString> paths);

    /// The items of every visible group.
    [[nodiscard]] qint64 countOfExtensions() const;
    /// Every group empties and enters its scanning state; the examined Safari paths are forgotten.
    void prepareForFutureRefresh();
    void refreshGroupsWithCompletion(std::function<void()> completion);
    void searchDependenciesWithCompletion(std::function<void()> completion);
    /// The selected items of every listed group (all its selected items, also those a search
    /// hides inside it; nothing of a group the search hides).
    [[nodiscard]] QList<::purgo::GenericExtItemPtr> buildRemoveList() const override;
    [[nodiscard]] qint64 countOfSelectedItems() const;

    /// Looks into the application's "Contents/PlugIns" for Safari app extensions.
    void findSafariExtensionsForAppPath(const QString &appPath);
    void checkSafariExtensionsAtPath(const QString &extensionPath, const QString &appPath);
    /// Main queue: hands the extension to the web-browser extensions group.
    void addSafariExtensionsAtPath(const QString &extensionPath, const QString &appPath);
    static void setSafariAppExtensionAdder(SafariAppExtensionAdder adder);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasSafariAppExtensionAdder();

    // ExtManagerProtocol (the applications model).
    [[nodiscard]] QList<ExtGroupProtocolPtr> extGroups() const override;
    [[nodiscard]] QList<ExtGroupProtocolPtr> allGroupsIncludeHidden() const override;
    /// The applications model's view of a group of this manager; null for another group.
    [[nodiscard]] ExtGroupProtocolPtr protocolGroup(const GenericExtGroup *group) const;

    // ExtManagerInterface (the history).
    [[nodiscard]] ExtGroupInterfacePtr findGroupWithType(int type, bool includeHidden) const override;

private:
    void initPathesForExtensions();

    QString m_loginItemsHomeDir;
    QString m_launchAgentsHomeDir;
    QString m_internetPluginsHomeDir;
    QString m_widgetsHomeDir;
    QString m_screenSaversHomeDir;
    QString m_preferancesPanesHomeDir;
    QString m_installationsHomeDir;
    std::shared_ptr<ExtUserSkipListAccess> m_userSkipList;
    ExtGroupsPtr m_extGroups;
    std::unordered_map<const GenericExtGroup *, std::shared_ptr<ExtGroupView>> m_views;
    mutable std::mutex m_lock;
    QSet<QString> m_processedSafariExtensionPaths; // Guarded by m_lock.
};
using ExtManagerPtr = std::shared_ptr<ExtManager>;

/// Remembers the groups the two screens show and, after a removal or when the application becomes
/// active again, has the groups drop the items whose files are gone. The checks run one at a time
/// on its own serial queue.
class ExtManagerUpdatableCover final : public ::purgo::ExtManagerUpdatableCover,
                                       public std::enable_shared_from_this<ExtManagerUpdatableCover>
{
    struct Private
    {
    };

public:
    static inline const QString becomeActiveNotification = QStringLiteral("NSApplicationDidBecomeActiveNotification");

    /// The single instance over the shared manager, made on first use.
    [[nodiscard]] static std::shared_ptr<ExtManagerUpdatableCover> shared();
    /// A cover of its own over `manager` (tests), observing the activation notice.
    [[nodiscard]] static std::shared_ptr<ExtManagerUpdatableCover> make(std::function<ExtManagerPtr()> manager);
    ExtManagerUpdatableCover(Private, std::function<ExtManagerPtr()> manager);

    /// A group other than the current one runs its removal check.
    void setStartupProgramsTabGroup(GenericExtGroupPtr group);
    void setExtensionsTabGroup(GenericExtGroupPtr group);
    [[nodiscard]] bool startupProgramsWasChanged() const;
    void setStartupProgramsWasChanged(bool changed);

    /// A removal finished (the paths themselves are not examined).
    void onRemovedPaths(const QSet<QString> &paths) override;
    void applicationWillBecomeActive();

    /// Waits until the queued updates ran (tests).
    void waitForUpdates() const;

private:
    void startUpdate();
    /// Sets one of the two group fields; a group other than the current one runs its check.
    void replaceTabGroup(GenericExtGroupPtr &field, GenericExtGroupPtr group);

    std::function<ExtManagerPtr()> m_manager;
    platform::SerialQueue m_updateQueue{QStringLiteral("com.extManagerUpdatableCover.queue")};
    platform::ObserverToken m_activationObserver;
    mutable std::mutex m_lock;
    GenericExtGroupPtr m_startupProgramsTabGroup; // Guarded by m_lock.
    GenericExtGroupPtr m_extensionsTabGroup;      // Guarded by m_lock.
    bool m_startupProgramsWasChanged = false;     // Guarded by m_lock.
};

} // namespace purgo::extensions
