#pragma once

#include "foundation/base/Atomic.h"
#include "foundation/base/WeakDelegates.h"
#include "foundation/guard/LimitedTimePerformer.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

class LimitedTimePerformerManager;

/// Told at every checker run which guarded operations are over their maximum time.
class LimitedTimePerformerManagerListener
{
public:
    virtual ~LimitedTimePerformerManagerListener() = default;
    /// Called on the checker's queue, with no lock of the manager held; `identifiers` may be empty.
    virtual void frozenIdentifiersDidUpdate(LimitedTimePerformerManager &manager,
                                            const QStringList &identifiers) = 0;
};

/// The process-wide guard of scan operations that may hang, and the safe-scan mode.
///
/// In a normal scan an operation runs at once on the caller's thread without a limit, while a
/// checker (every 5 s on the serial queue "LimitedTimePerformerManager.checker") tells the
/// listeners which operations are over their maximum time. In a safe scan every operation runs
/// through a `LimitedTimePerformer`; an overrun gives no value and its identifier is recorded as
/// failed in "SkippedIdentifiers.plist". A failed identifier is skipped at once in any scan,
/// also after a restart. The mode of a scan is fixed by `onScanStarted`.
///
///     auto &manager = *LimitedTimePerformerManager::shared();
///     manager.onScanStarted();
///     const qint64 n = manager.calculateIntWithMaxTime(30.0, -1, "read " + path, [&] { return count(path); });
///
/// Thread-safe. Listeners are called outside the manager's locks.
class LimitedTimePerformerManager final : public std::enable_shared_from_this<LimitedTimePerformerManager>
{
    struct Private {};

public:
    static constexpr double CheckerInterval = 5.0;
    static inline const QString IsSafeKey = QStringLiteral("LimitedTimePerformerManagerIsSafeKey");
    static inline const QString SafeOnceKey = QStringLiteral("LimitedTimePerformerManagerSafeOnceKey");
    static inline const QString FailedIdentifiersFileName = QStringLiteral("SkippedIdentifiers.plist");
    static inline const QString CheckerQueueName = QStringLiteral("LimitedTimePerformerManager.checker");

    /// What a manager is made of; `standard()` gives the process's own.
    struct Configuration
    {
        platform::UserDefaultsPtr defaults;   ///< the standard suite
        QString failedIdentifiersPath;        ///< "SkippedIdentifiers.plist" in Application Support
        QStringList exemptFolders;            ///< Downloads, Documents, Desktop
        platform::ClockPtr clock;             ///< drives the checker; null: the default clock
        std::shared_ptr<LimitedTimePerformer> performer; ///< null: a new one
        bool startChecker = true;             ///< false: runs only through checkFrozenIdentifiers()

        [[nodiscard]] static Configuration standard();
    };

    /// Creates a manager: loads the failed identifiers and, with `startChecker`, makes the first
    /// checker run at once on this thread, which schedules the later ones.
    [[nodiscard]] static std::shared_ptr<LimitedTimePerformerManager> make(Configuration configuration);
    LimitedTimePerformerManager(Private, Configuration configuration);

    /// The single instance of the process, created on first use.
    [[nodiscard]] static std::shared_ptr<LimitedTimePerformerManager> shared();

    // Settings and mode.
    [[nodiscard]] bool isSafe() const;
    void setIsSafe(bool safe);
    void makeOnlyNextScanSafe();
    void disableMakeOnlyNextScanSafe();
    void onScanStarted();
    [[nodiscard]] bool isCurrentlyScanSafe() const { return m_privateIsSafe.value(); }
    [[nodiscard]] std::optional<QString> safeStateDescription() const;
    [[nodiscard]] QUrl failedIdentifiersURL() const { return QUrl::fromLocalFile(m_failedIdentifiersPath); }

    // Guarded runs.
    /// True when `block` ran to its end; false when skipped as failed or cut off in a safe scan.
    bool performWithMaxTime(double maxTime, const QString &identifier, const std::function<void()> &block);
    /// The block's value, or `defaultValue` when skipped or cut off.
    [[nodiscard]] qint64 calculateIntWithMaxTime(double maxTime, qint64 defaultValue, const QString &identifier,
                                                 const std::function<qint64()> &block);
    template<typename T>
    [[nodiscard]] std::optional<T> calculateWithMaxTime(double maxTime, const QString &identifier,
                                                        const std::function<T()> &block);

    // Failed identifiers.
    [[nodiscard]] bool isFailedIdentifier(const QString &identifier) const;
    [[nodiscard]] bool isExemptIdentifier(const QString &identifier) const;
    void addFailedIdentifier(const QString &identifier);
    void removeFailedIdentifier(const QString &identifier);
    void saveFailedIdentifiers();
    void loadFailedIdentifiers();
    [[nodiscard]] QSet<QString> failedIdentifiers() const;

    /// One checker run: tells the listeners and returns the frozen identifiers.
    QStringList checkFrozenIdentifiers();

    WeakDelegates<LimitedTimePerformerManagerListener> &listeners() { return m_listeners; }
    [[nodiscard]] const std::shared_ptr<LimitedTimePerformer> &performer() const { return m_performer; }

private:
    bool beginGuardedRun(double maxTime, const QString &identifier);
    void endGuardedRun(const QString &identifier);
    void recordOverrun(const QString &identifier);
    QStringList computeFrozenIdentifiers();
    void tellListeners(const QStringList &frozen);
    void scheduleNextCheck();
    void setKey(const QString &key, bool value);
    [[nodiscard]] bool readKey(const QString &key) const;

    WeakDelegates<LimitedTimePerformerManagerListener> m_listeners;
    const std::shared_ptr<LimitedTimePerformer> m_performer;
    std::atomic_bool m_lastScanStarterWithSafeOnce{false};
    Atomic<bool> m_privateIsSafe{false};
    const platform::UserDefaultsPtr m_defaults;
    const platform::ClockPtr m_clock;
    platform::SerialQueue m_queue;
    const QString m_failedIdentifiersPath;
    const QStringList m_exemptFolders;

    mutable std::mutex m_lock; // Guards the running operations below.
    QHash<QString, qint64> m_startDates; // monotonic milliseconds of the clock
    QSet<QString> m_identifiers;
    QSet<QString> m_cachedIdentifiers;
    QHash<QString, double> m_maxTimeDict;

    mutable std::mutex m_failedIdentifiersLock; // Guards m_failedIdentifiers.
    QSet<QString> m_failedIdentifiers;
    std::mutex m_saveLock; // One save at a time, each with the newest set.
};

template<typename T>
std::optional<T> LimitedTimePerformerManager::calculateWithMaxTime(double maxTime, const QString &identifier,
                                                                   const std::function<T()> &block)
{
    if (!beginGuardedRun(maxTime, identifier))
        return std::nullopt;
    struct EndRun
    {
        LimitedTimePerformerManager *manager;
        const QString &identifier;
        ~EndRun() { manager->endGuardedRun(identifier); }
    } endRun{this, identifier};

    if (isCurrentlyScanSafe()) {
        bool started = false;
        std::optional<T> value = m_performer->calculateWithMaxTime<T>(maxTime, identifier, block, &started);
        // A calculation the performer refused (too many stuck ones) never ran: it has no value,
        // but it did not fail, so it is not recorded as failed.
        if (!value && started)
            recordOverrun(identifier);
        return value;
    }
    return std::optional<T>(block());
}

} // namespace purgo
