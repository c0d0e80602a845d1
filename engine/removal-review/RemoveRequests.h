#pragma once

#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/files/SimpleSizeCalculationTask.h"
#include "engine/removal-protocols/DisplayItemSources.h"
#include "foundation/utilities/WeakListeners.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

class AppDependencyItem;
class ReviewDisplayItem;

enum class AppRemoveRequestType : std::int32_t { uninstall = 0, reset = 1 };

/// A request to uninstall or reset one application, collected by the drag-and-drop session and
/// the list's reset action. A value.
class AppRemoveRequest final
{
public:
    AppRemoveRequest(QUrl url, AppRemoveRequestType type) : m_type(type), m_url(std::move(url)) {}
    AppRemoveRequest(DomainIdentifierPtr identifier, AppRemoveRequestType type)
        : m_domainIdentifier(std::move(identifier)), m_type(type)
    {
    }
    /// None when the unique identifier cannot be restored.
    [[nodiscard]] static std::optional<AppRemoveRequest> make(const QString &uniqueIdentifier, const std::optional<QUrl> &url,
                                                              AppRemoveRequestType type);

    [[nodiscard]] const DomainIdentifierPtr &domainIdentifier() const { return m_domainIdentifier; }
    [[nodiscard]] AppRemoveRequestType type() const { return m_type; }
    [[nodiscard]] const std::optional<QUrl> &url() const { return m_url; }
    void setUrl(const std::optional<QUrl> &url) { m_url = url; }

    /// The bundle's folder name without extension; else a name from the identifier; else "".
    [[nodiscard]] QString displayName() const;

    /// By unique identifier when both have one, else by URL when both have one; never by type.
    friend bool operator==(const AppRemoveRequest &a, const AppRemoveRequest &b);

    /// The applications with a bundle identifier (LaunchServices); start-up wiring may replace it.
    using BundlePathLookup = std::function<std::optional<QString>(const QString &bundleIdentifier)>;
    static void setBundlePathLookup(BundlePathLookup lookup);

private:
    DomainIdentifierPtr m_domainIdentifier;
    AppRemoveRequestType m_type;
    std::optional<QUrl> m_url;
};

/// The answer to the reset action's question.
enum class AppUninstallType : std::int32_t { keepCommonFiles = 0, fullUninstall = 1, cancel = 2 };

class PathForRemove;
using PathForRemovePtr = std::shared_ptr<PathForRemove>;

/// One file or folder offered for removal by the menu-bar helper or the Trash monitor. Its
/// dictionary form is one entry of the watcher message:
///
///     { "type": "8", "size": "4096", "path": "/Users/ann/Library/Caches/x", "bundleId": "com.x" }
///
/// Entries come from other processes and end in a removal with administrator rights, so
/// `initFromDictionary` refuses paths that are not absolute and clean, lie outside the root and
/// the home folder, are (or hold) a protected folder (see ProtectedFolders), or lie in the system's
/// own folders ("/System", "/usr" but for "/usr/local", "/bin", "/sbin").
class PathForRemove final
{
public:
    /// Null when the path or the bundle identifier is null. The type is not checked here.
    [[nodiscard]] static PathForRemovePtr make(const QString &path, std::int32_t type, const QString &bundleId);
    /// Null for anything malformed or unsafe.
    [[nodiscard]] static PathForRemovePtr initFromDictionary(const QVariant &object);
    [[nodiscard]] QVariantMap toDictionary() const;

    [[nodiscard]] quint64 getSize() const { return m_nSize; }
    void setSize(quint64 size);
    [[nodiscard]] bool isSizeCalculated() const { return m_bIsSizeCalculated; }
    /// The files that go with the path, counted as the main window's review counts the files of
    /// an application (`SimpleSizeCalculationTask::itemDeepCount`: none for an empty folder); 1
    /// until it is known.
    [[nodiscard]] qint64 getDeepCount() const { return m_deepCount ? *m_deepCount : 1; }
    /// A negative count is taken as none.
    void setDeepCount(qint64 count) { m_deepCount = std::max<qint64>(count, 0); }
    [[nodiscard]] bool isDeepCountCalculated() const { return m_deepCount.has_value(); }
    /// True when nothing is at the path (a broken link counts as something) or it lies in the Trash.
    [[nodiscard]] bool checkIsRemovedByUser() const;
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] std::int32_t type() const { return m_type; }
    [[nodiscard]] const QString &bundleId() const { return m_bundleId; }

    PathForRemove(QString path, std::int32_t type, QString bundleId);

private:
    quint64 m_nSize = 0;
    std::optional<qint64> m_deepCount; // none while not known
    bool m_bIsSizeCalculated = false;
    std::int32_t m_type;
    QString m_bundleId;
    QString m_path;
};

class FastRemoveItem;
using FastRemoveItemPtr = std::shared_ptr<FastRemoveItem>;

/// A quick-removal item: one offered path, or one dependency item of an application. The file
/// row it builds asks it for what to show.
class FastRemoveItem final : public SimpleSizeCalculationTaskListener,
                             public RemoveDisplayFileItemDelegate,
                             public std::enable_shared_from_this<FastRemoveItem>
{
    struct Private
    {
    };

public:
    /// Starts a size task on the shared calculator, which also counts what the path holds, when
    /// the path's size or count is not set yet. The count of anything but a folder (one) is set
    /// at once.
    [[nodiscard]] static FastRemoveItemPtr makeWithPathForRemove(const PathForRemovePtr &path);
    [[nodiscard]] static FastRemoveItemPtr makeWithDependencyItem(const std::shared_ptr<AppDependencyItem> &item,
                                                                  const QString &groupName);
    explicit FastRemoveItem(Private) {}

    [[nodiscard]] const std::shared_ptr<AppDependencyItem> &depItem() const { return m_depItem; }
    [[nodiscard]] const PathForRemovePtr &pathForRemove() const { return m_pathForRemove; }
    [[nodiscard]] std::optional<QString> removeItemPath() const;
    /// A file row for a path, a dependency row for a dependency item; null without either.
    [[nodiscard]] std::shared_ptr<ReviewDisplayItem> buildReviewDisplayItem();
    [[nodiscard]] const QString &getGroupName() const { return m_sGroupName; }
    [[nodiscard]] std::int32_t getGroupType() const;
    [[nodiscard]] const DomainIdentifierPtr &getDomainIdentifier() const { return m_domainIdentifier; }
    [[nodiscard]] QString pathValueForRemove() const { return m_pathForRemove ? m_pathForRemove->path() : QString(); }

    void onSimpleSizeCalculationTaskComplete(const SimpleSizeCalculationTaskPtr &task) override;

    std::int32_t removeDisplayItemType() const override { return 1; }
    QString removeDisplayIcon() const override { return {}; }
    QString removeDisplayName() const override;
    QString removeDisplayPath() const override { return pathValueForRemove(); }
    qint64 removeDisplayFileSize() const override;
    /// The path's count; 1 without a path.
    qint64 removeDisplayDeepCount() const override;
    /// The size and the count are both known: a row is not removed before its count is, so the
    /// result counts what went.
    bool isRemoveDisplayFileSizeCalculated() const override;
    bool removeDisplayCheckIsActuallyRemoved() const override;
    void onRemoveDisplayFileItemRemoved() override {}
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override { return std::nullopt; }

private:
    QString m_sGroupName;
    std::shared_ptr<AppDependencyItem> m_depItem;
    PathForRemovePtr m_pathForRemove;
    DomainIdentifierPtr m_domainIdentifier;
};

/// The setting "Remove:RemoveMode": how items that need more rights reach the Trash.
enum class RemoveMode : std::int32_t { askFinder = 0, administratorScript = 1 };

class AppsRemoveModeManager;

class AppsRemoveModeManagerListener
{
public:
    virtual ~AppsRemoveModeManagerListener() = default;
    virtual void appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager) = 0;
    virtual void appsRemoveModeManagerEnabledStateChanged(AppsRemoveModeManager &manager) = 0;
};

/// The expert-mode switch of the applications list, stored as "expertModeKey" in the standard
/// defaults. An accepted change locks further changes for 0.7 s (on the main queue's clock);
/// leaving Expert Mode unticks the files of uncertain ownership, which only it shows.
/// One shared instance; the main thread only.
class AppsRemoveModeManager final : public std::enable_shared_from_this<AppsRemoveModeManager>
{
public:
    AppsRemoveModeManager() = default;
    [[nodiscard]] static std::shared_ptr<AppsRemoveModeManager> shared();
    /// Replaces the shared manager (tests); null makes a fresh one on next use.
    static void setShared(std::shared_ptr<AppsRemoveModeManager> manager);

    [[nodiscard]] bool isExpertModeTurnOn() const;
    void setIsExpertModeTurnOn(bool on);
    [[nodiscard]] bool isPosibleToChangeMode() const { return m_isPosibleToChangeMode; }
    void setIsPosibleToChangeMode(bool possible);
    [[nodiscard]] bool isCheckboxVisibleInAppList() const { return isExpertModeTurnOn(); }
    void addListener(const std::shared_ptr<AppsRemoveModeManagerListener> &listener) { m_listeners.add(listener); }
    void removeListener(const std::shared_ptr<AppsRemoveModeManagerListener> &listener) { m_listeners.remove(listener); }

    static constexpr qint64 ModeLockMs = 700;

private:
    /// Unticks every file of uncertain ownership of the shared list manager's entries.
    static void deselectFilesOfUncertainOwnership();

    bool m_isPosibleToChangeMode = true;
    Listeners<AppsRemoveModeManagerListener> m_listeners;
};

} // namespace purgo
