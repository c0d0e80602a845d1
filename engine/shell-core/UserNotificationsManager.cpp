/*
 * Keeps one repeating reminder registered with the notification center, polls for its delivery and
 * turns the user's answer into a callback. Both ways of setting the flag lead to
 * registerAdviceToClean, which first removes the pending reminder and adds a new one only while
 * the flag is on. Registration alone does not start the polling; startDelivering does, with a pass
 * at once and then on a timer. Answers arrive through the handler installed in the constructor,
 * and m_bringForward must be set by then to have an effect.
 */
#include "engine/shell-core/UserNotificationsManager.h"

#include "engine/texts/UserNotificationsLocalizable.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>

Q_LOGGING_CATEGORY(lcUserNotificationsManager, "purgo.shell.usernotifications")

namespace purgo {
namespace {

constexpr int kReminderDays = 28;
constexpr int kDeliveryCheckMs = 60 * 60 * 1000;

QString productName()
{
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    const QString name = bundle ? bundle->infoDictionary().value(QStringLiteral("CFBundleName")).toString() : QString();
    return name.isEmpty() ? QStringLiteral("Purgo") : name;
}

QString storePath()
{
    return platform::SystemRoot::resolve(
        QStringLiteral("~/Library/Application Support/com.quillory.Purgo-Tri/PendingUserNotifications.plist"));
}

} // namespace

const std::shared_ptr<UserNotificationsManager> &UserNotificationsManager::shared()
{
    static const auto manager =
        std::make_shared<UserNotificationsManager>(std::make_shared<platform::UserNotificationCenter>(storePath()));
    return manager;
}

UserNotificationsManager::UserNotificationsManager(std::shared_ptr<platform::UserNotificationCenter> center)
    : m_center(std::move(center))
{
    m_center->requestAuthorization();
    m_center->setCategoryActions(remindToCheckIdentifier,
                                 {{checkActionIdentifier, UserNotificationsLocalizable::adviceToCleanCheckButton()}});
    // The handler holds a bare this, while the center is shared and may outlive the manager, so
    // the destructor has to replace it with an empty one.
    m_center->setResponseHandler([this](const QString &request, const QString &action) { didReceiveResponse(request, action); });
}

UserNotificationsManager::~UserNotificationsManager()
{
    m_center->setResponseHandler({});
}

void UserNotificationsManager::didReceiveResponse(const QString &requestIdentifier, const QString &actionIdentifier)
{
    if (requestIdentifier != remindToCheckIdentifier
        || (actionIdentifier != checkActionIdentifier && actionIdentifier != platform::UserNotificationCenter::defaultActionIdentifier))
        return;
    if (m_bringForward)
        m_bringForward();
    else
        qCInfo(lcUserNotificationsManager) << "the reminder was answered; nothing brings the application forward";
}

void UserNotificationsManager::initNotificationsWithShowAdviceToCleanNotification(bool show)
{
    // The old flag is not compared here. The member starts as false, so at start-up
    // setShowAdviceToCleanNotification(false) would return early and leave a reminder from an
    // earlier run pending.
    m_showAdviceToCleanNotification = show;
    registerAdviceToClean();
}

void UserNotificationsManager::setShowAdviceToCleanNotification(bool show)
{
    if (m_showAdviceToCleanNotification == show)
        return;
    m_showAdviceToCleanNotification = show;
    registerAdviceToClean();
}

void UserNotificationsManager::registerAdviceToClean()
{
    removeAllAdviceToCleanNotifications();
    if (!m_showAdviceToCleanNotification)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // The interval is measured between two local times, so it is normally 28 × 86400 = 2419200
    // seconds, but shifts when a daylight saving change falls in between.
    const qint64 seconds = now.secsTo(now.addDays(kReminderDays));
    platform::UserNotificationContent content;
    content.title = UserNotificationsLocalizable::adviceToCleanTitle();
    content.body = UserNotificationsLocalizable::adviceToCleanDescriptionWithAppName(productName());
    content.categoryIdentifier = remindToCheckIdentifier;
    (void)m_center->addRequest(remindToCheckIdentifier, content, seconds, true);
}

void UserNotificationsManager::removeAllAdviceToCleanNotifications()
{
    const platform::UserDefaultsPtr defaults = platform::UserDefaults::standard();
    // While the key is not stored, the whole pending list is cleared, whatever the identifiers;
    // the key is then set, and later calls remove the reminder alone.
    if (!defaults->value(removedAllPreviousKey).isValid()) {
        defaults->set(removedAllPreviousKey, true);
        m_center->removeAllPendingRequests();
        return;
    }
    m_center->removePendingRequests({remindToCheckIdentifier});
}

void UserNotificationsManager::removeAllRegisteredNotifications()
{
    m_center->removeAllPendingRequests();
}

void UserNotificationsManager::startDelivering()
{
    m_center->deliverDueNotifications();
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(kDeliveryCheckMs);
        QObject::connect(m_timer.get(), &QTimer::timeout, [center = m_center] { center->deliverDueNotifications(); });
    }
    // A repeated call reuses the timer, and starting a running QTimer begins its interval anew.
    m_timer->start();
}

} // namespace purgo
