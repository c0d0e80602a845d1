/*
 * Keeps the one updater the process shares and implements two kinds: one that only logs requests
 * for a check, and one that records them and passes given events to its delegate.
 * `Updater::shared` fills an empty slot with the first kind, and `setShared` puts another in its
 * place. Each updater guards its state with its own mutex, apart from the one that guards the
 * slot.
 */
#include "platform/Updater.h"

#include <QtCore/QLoggingCategory>

namespace purgo::platform {

namespace {

Q_LOGGING_CATEGORY(lcUpdater, "purgo.platform.updater")

/// No update framework on this system: nothing is checked, downloaded or installed.
class NullUpdater final : public Updater
{
public:
    void setDelegate(std::weak_ptr<UpdaterDelegate> delegate) override
    {
        std::lock_guard guard(m_lock);
        m_delegate = std::move(delegate);
    }
    // Only remembered, so that the getter gives it back; no check follows from it.
    void setAutomaticallyChecksForUpdates(bool checks) override
    {
        std::lock_guard guard(m_lock);
        m_automatic = checks;
    }
    bool automaticallyChecksForUpdates() const override
    {
        std::lock_guard guard(m_lock);
        return m_automatic;
    }
    void resetUpdateCycle() override {}
    std::optional<QDateTime> lastUpdateCheckDate() const override { return std::nullopt; }
    // In seconds: 24 * 3600, a day.
    double updateCheckInterval() const override { return 86400.0; }
    void checkForUpdatesInBackground() override
    {
        qCInfo(lcUpdater) << "No software-update framework on this system; background check skipped";
    }
    void checkForUpdates(QObject *) override
    {
        qCInfo(lcUpdater) << "No software-update framework on this system; update check skipped";
    }
    bool canCheckForUpdates() const override { return false; }
    QString updateAlertWindowIdentifier() const override { return QStringLiteral("SUUpdateAlert"); }

private:
    // Mutable, because the const getters lock it too.
    mutable std::mutex m_lock;
    std::weak_ptr<UpdaterDelegate> m_delegate;
    bool m_automatic = false;
};

// Made at the first call, so code that runs during static initialisation in another source file
// can use it already.
std::mutex &sharedLock()
{
    static std::mutex lock;
    return lock;
}

// Hands out a reference to the slot itself, so callers hold `sharedLock` for as long as they use
// it.
std::shared_ptr<Updater> &sharedSlot()
{
    static std::shared_ptr<Updater> updater;
    return updater;
}

} // namespace

std::shared_ptr<Updater> Updater::shared()
{
    std::lock_guard guard(sharedLock());
    // Also true after `setShared` was given a null pointer: the next call then makes a new
    // `NullUpdater`.
    if (!sharedSlot())
        sharedSlot() = std::make_shared<NullUpdater>();
    // The copy is made under the lock and keeps its updater alive, even if `setShared` replaces it
    // a moment later.
    return sharedSlot();
}

void Updater::setShared(std::shared_ptr<Updater> updater)
{
    std::lock_guard guard(sharedLock());
    sharedSlot() = std::move(updater);
}

void FakeUpdater::setDelegate(std::weak_ptr<UpdaterDelegate> delegate)
{
    std::lock_guard guard(m_lock);
    m_delegate = std::move(delegate);
}

void FakeUpdater::setAutomaticallyChecksForUpdates(bool checks)
{
    std::lock_guard guard(m_lock);
    m_automatic = checks;
}

bool FakeUpdater::automaticallyChecksForUpdates() const
{
    std::lock_guard guard(m_lock);
    return m_automatic;
}

void FakeUpdater::resetUpdateCycle()
{
    std::lock_guard guard(m_lock);
    ++m_resets;
}

std::optional<QDateTime> FakeUpdater::lastUpdateCheckDate() const
{
    std::lock_guard guard(m_lock);
    return m_lastCheck;
}

double FakeUpdater::updateCheckInterval() const
{
    std::lock_guard guard(m_lock);
    return m_interval;
}

void FakeUpdater::checkForUpdatesInBackground()
{
    std::lock_guard guard(m_lock);
    ++m_backgroundChecks;
}

// Senders are kept in order as bare pointers, null ones included; the list does not keep them
// alive.
void FakeUpdater::checkForUpdates(QObject *sender)
{
    std::lock_guard guard(m_lock);
    m_userChecks.append(sender);
}

QString FakeUpdater::updateAlertWindowIdentifier() const
{
    return AlertWindowIdentifier;
}

void FakeUpdater::setLastUpdateCheckDate(std::optional<QDateTime> date)
{
    std::lock_guard guard(m_lock);
    m_lastCheck = std::move(date);
}

void FakeUpdater::setUpdateCheckInterval(double seconds)
{
    std::lock_guard guard(m_lock);
    m_interval = seconds;
}

// Answers false when there is no delegate or it is gone.
bool FakeUpdater::emitEvent(UpdaterEvent event, const UpdaterEventDetails &details)
{
    // Holds the delegate for the length of the call. The lock is released before it, since the
    // mutex is not recursive and a delegate that calls back into this updater would otherwise
    // block.
    std::shared_ptr<UpdaterDelegate> delegate;
    {
        std::lock_guard guard(m_lock);
        delegate = m_delegate.lock();
    }
    return delegate ? delegate->updaterDidReceive(*this, event, details) : false;
}

// Gives one answer for each event, in order, and a false does not stop it. The delegate is looked
// up anew each time: if it goes away after the first of three events, the last two answers are
// false.
QList<bool> FakeUpdater::runScript(const QList<UpdaterEvent> &events)
{
    QList<bool> answers;
    for (const UpdaterEvent event : events)
        answers.append(emitEvent(event));
    return answers;
}

int FakeUpdater::backgroundChecks() const
{
    std::lock_guard guard(m_lock);
    return m_backgroundChecks;
}

QList<QObject *> FakeUpdater::userChecks() const
{
    std::lock_guard guard(m_lock);
    return m_userChecks;
}

int FakeUpdater::updateCycleResets() const
{
    std::lock_guard guard(m_lock);
    return m_resets;
}

// A delegate that was set but has since been destroyed counts as none.
bool FakeUpdater::hasDelegate() const
{
    std::lock_guard guard(m_lock);
    return !m_delegate.expired();
}

} // namespace purgo::platform
