#pragma once

#include "platform/desktop/UserNotificationCenter.h"
#include "preferences/ApplicationSettings.h"

#include <memory>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace purgo {

/// The reminder "Time to check up the installed apps", repeating every 28 days while the
/// advice-to-clean preference is on, through the desktop's user notifications.
///
///     UserNotificationsManager::shared()->initNotificationsWithShowAdviceToCleanNotification(
///         PreferencesModel::shared()->showAdviceToClean()->value());
///
/// Main thread only.
class UserNotificationsManager final : public PreferencesModel::NotificationsTarget
{
public:
    static inline const QString remindToCheckIdentifier = QStringLiteral("RemindToCheck");
    static inline const QString checkActionIdentifier = QStringLiteral("Check");
    static inline const QString removedAllPreviousKey =
        QStringLiteral("UserNotificationsManager.removeAllPreviousNotificationsAfterUpdateTo_10.14");

    [[nodiscard]] static const std::shared_ptr<UserNotificationsManager> &shared();
    /// A manager over another center (tests).
    explicit UserNotificationsManager(std::shared_ptr<platform::UserNotificationCenter> center);
    ~UserNotificationsManager() override;

    [[nodiscard]] bool showAdviceToCleanNotification() const { return m_showAdviceToCleanNotification; }
    /// Stores the flag and registers the reminder (at start-up).
    void initNotificationsWithShowAdviceToCleanNotification(bool show);
    /// Stores the flag and registers again only when it changed (the preference changed).
    void setShowAdviceToCleanNotification(bool show) override;

    void registerAdviceToClean();
    void removeAllAdviceToCleanNotifications();
    void removeAllRegisteredNotifications();

    /// Shows due notifications now and then every hour.
    void startDelivering();

    [[nodiscard]] const std::shared_ptr<platform::UserNotificationCenter> &center() const { return m_center; }

private:
    std::shared_ptr<platform::UserNotificationCenter> m_center;
    bool m_showAdviceToCleanNotification = false;
    std::unique_ptr<QTimer> m_timer;
};

} // namespace purgo
