#pragma once

#include "platform/Error.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace purgo {

/// The one place that names, posts and reads the program's in-process notifications. Every
/// post goes to the default notification centre with no object; observers subscribe with the
/// name operation, never with a literal of their own.
///
///     m_token = platform::NotificationCenter::defaultCenter().addObserver(
///         AppNotification::ScanFinishedNotificationName(), {}, [this](const auto &) { reload(); });
///     AppNotification::CreateScanFinishedNotification();
///
/// Posting is synchronous on the calling thread, except the coalesced selection notice, which
/// runs on the main queue.
class AppNotification final
{
public:
    AppNotification() = delete;

    [[nodiscard]] static QString DiskAccessChangedNotificationName();

    /// User info "path" (text) and "uninstall" (truth value).
    [[nodiscard]] static QString CantDeleteApplicationNotificationName();
    static void createCantDeleteApplicationNotificationWithPath(const QString &path, bool uninstall);
    /// The "path" value when it is text, else nothing.
    [[nodiscard]] static std::optional<QString> GetPathFromCantDeleteApplicationNotification(
        const platform::Notification &notification);
    /// The "uninstall" value when it is a number, else true.
    [[nodiscard]] static bool getUninstallFromCantDeleteApplicationNotification(const platform::Notification &notification);

    [[nodiscard]] static QString PrepareForRescanNotificationName();
    static void CreatePrepareForRescanNotification();

    [[nodiscard]] static QString StartRescanNotificationName();
    static void CreateStartRescanNotification();

    /// "DuplicateItemSelectionChangedNotification".
    [[nodiscard]] static QString ItemSelectionChangedNotificationName();
    /// Coalesced: the first call of a burst fixes a moment 0.1 s later; then, once, on the main
    /// queue, the removal selection is marked changed (see `setMarkSelectionChanged`) and the
    /// notice is posted. Calls before that moment do not move it.
    static void CreateItemSelectionChangedNotification();
    /// The step run before each coalesced post (the removal selection's `markAsChanged`).
    /// Default: nothing. Installed by the start-up wiring.
    static void setMarkSelectionChanged(std::function<void()> mark);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasMarkSelectionChanged();

    /// "DuplicatesContainerDataChangedNotification".
    [[nodiscard]] static QString ContainerDataChangedNotificationName();
    static void CreateContainerDataChangedNotification();

    [[nodiscard]] static QString FindInActiveViewNotificationName();
    static void CreateFindInActiveViewNotification();

    [[nodiscard]] static QString SkipListChangedNotificationName();
    static void CreateSkipListChangedNotification();

    [[nodiscard]] static QString AIAppSummarySettingsChangedNotificationName();
    static void CreateAIAppSummarySettingsChangedNotification();

    [[nodiscard]] static QString MakeWindowControlButtonsForemostNotificationName();
    static void CreateMakeWindowControlButtonsForemostNotification();

    /// User info "Code": the key code as a number.
    [[nodiscard]] static QString KeyPressedNotificationName();
    static void CreateKeyPressedNotificationWithCode(quint16 code);
    /// 0 for a notification of another name or without user info, else "Code" as 16-bit number.
    [[nodiscard]] static quint16 GetKeyCodeFromNotification(const platform::Notification &notification);

    [[nodiscard]] static QString UnusedFilterChangedNotificationName();
    static void CreateUnusedFilterChangedNotification();

    /// User info "AppItem": the application item (a shared pointer in a QVariant).
    [[nodiscard]] static QString SecurityStateChangedNotificationName();
    static void CreateSecurityStateChangedNotificationWithItem(const QVariant &item);
    /// The user-info key of the item.
    [[nodiscard]] static QString AppItemKey();

    [[nodiscard]] static QString ScanFinishedNotificationName();
    static void CreateScanFinishedNotification();

    [[nodiscard]] static QString NewsWasMarkedAsReadNotificationName();
    static void CreateNewsWasMarkedAsReadNotification();

    [[nodiscard]] static QString ShowApplicationsAndRescanNotificationName();
    static void CreateShowApplicationsAndRescanNotification();

    [[nodiscard]] static QString NewestRemainsCountChangedNotificationName();

    [[nodiscard]] static QString SettingsDidChangeNotificationName();
    static void CreateSettingsDidChangeNotification();

    /// User info "error": the error. Without an error nothing is posted.
    [[nodiscard]] static QString ShowGrantAccessToControlAppErrorNotificationName();
    static void CreateShowGrantAccessToControlAppErrorNotificationWithError(const std::optional<platform::Error> &error);
    /// The "error" value when it is an error, else nothing.
    [[nodiscard]] static std::optional<platform::Error> GetErrorFromGrantAccessToControlAppErrorNotification(
        const platform::Notification &notification);

    [[nodiscard]] static QString isKovalaCanBeShown_AutomaticallyNotificationName();
    static void CreateIsKovalaCanBeShown_AutomaticallyNotification();

    [[nodiscard]] static QString RemoveFilesPermanentlyDidChangeNotificationName();
    static void CreateRemoveFilesPermanentlyDidChangeNotification();

    [[nodiscard]] static QString SearchBarBecameActiveNotificationName();
    static void CreateSearchBarBecameActiveNotification();
    [[nodiscard]] static QString SearchBarBecameNotActiveNotificationName();
    static void CreateSearchBarBecameNotActiveNotification();

    /// "RemoveAppsInTrash", user info "AppItemsInTrash": the application items found in the Trash.
    [[nodiscard]] static QString RemoveAppsInTrashNotificationName();
    [[nodiscard]] static QString AppItemsInTrashKey();
    static void CreateRemoveAppsInTrashNotificationWithItems(const QVariant &items);

    /// "HideRecommendationWithType", user info {"type": n} or none.
    [[nodiscard]] static QString HideRecommendationWithTypeNotificationName();
    static void CreateHideRecommendationWithTypeNotification(std::optional<int> type);
    /// The "type" value when it is a number, else nothing.
    [[nodiscard]] static std::optional<int> GetTypeFromHideRecommendationNotification(const platform::Notification &notification);
};

} // namespace purgo
