#pragma once

#include "platform/desktop/UserNotificationCenter.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <functional>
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

    /// Brings the application to the front with its main window; the wiring sets it. Unset, an
    /// answer to the reminder is only logged.
    void setBringApplicationForward(std::function<void()> bringForward) { m_bringForward = std::move(bringForward); }
    [[nodiscard]] bool hasBringApplicationForward() const { return bool(m_bringForward); }
    /// The user answered a notification: a click on the reminder or on its "Check" button brings
    /// the application forward; any other answer is acknowledged and nothing else happens.
    void didReceiveResponse(const QString &requestIdentifier, const QString &actionIdentifier);

    [[nodiscard]] const std::shared_ptr<platform::UserNotificationCenter> &center() const { return m_center; }

private:
    std::shared_ptr<platform::UserNotificationCenter> m_center;
    bool m_showAdviceToCleanNotification = false;
    std::unique_ptr<QTimer> m_timer;
    std::function<void()> m_bringForward;
};

} // namespace purgo
