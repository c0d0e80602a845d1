#include "foundation/guard/LimitedTimePerformerManager.h"

#include "foundation/guard/internal/GuardLog.h"
#include "foundation/guard/internal/GuardPaths.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cmath>

namespace purgo {

namespace {

const QString PhotosLibrarySuffix = QStringLiteral(".photoslibrary");

} // namespace

LimitedTimePerformerManager::Configuration LimitedTimePerformerManager::Configuration::standard()
{
    const internal::GuardPaths paths = internal::GuardPaths::current();
    Configuration configuration;
    configuration.defaults = platform::UserDefaults::standard();
    configuration.failedIdentifiersPath = QDir(paths.applicationSupportFolder).filePath(FailedIdentifiersFileName);
    configuration.exemptFolders = {paths.downloads, paths.documents, paths.desktop};
    return configuration;
}

std::shared_ptr<LimitedTimePerformerManager> LimitedTimePerformerManager::make(Configuration configuration)
{
    const bool startChecker = configuration.startChecker;
    auto manager = std::make_shared<LimitedTimePerformerManager>(Private{}, std::move(configuration));
    manager->loadFailedIdentifiers();
    if (startChecker) {
        const QStringList frozen = manager->computeFrozenIdentifiers();
        manager->scheduleNextCheck();
        manager->tellListeners(frozen);
    }
    return manager;
}

LimitedTimePerformerManager::LimitedTimePerformerManager(Private, Configuration configuration)
    : m_performer(configuration.performer ? std::move(configuration.performer)
                                          : std::make_shared<LimitedTimePerformer>())
    , m_defaults(configuration.defaults ? std::move(configuration.defaults) : platform::UserDefaults::standard())
    , m_clock(configuration.clock ? std::move(configuration.clock) : platform::Clock::defaultClock())
    , m_queue(CheckerQueueName, m_clock)
    , m_failedIdentifiersPath(std::move(configuration.failedIdentifiersPath))
    , m_exemptFolders(std::move(configuration.exemptFolders))
{
}

std::shared_ptr<LimitedTimePerformerManager> LimitedTimePerformerManager::shared()
{
    static const std::shared_ptr<LimitedTimePerformerManager> instance = make(Configuration::standard());
    return instance;
}

// ---------------------------------------------------------------------------------------------
// Settings and mode

bool LimitedTimePerformerManager::readKey(const QString &key) const
{
    return m_defaults->contains(key) && m_defaults->boolean(key);
}

void LimitedTimePerformerManager::setKey(const QString &key, bool value)
{
    m_defaults->set(key, value);
    m_defaults->synchronize();
}

bool LimitedTimePerformerManager::isSafe() const
{
    return readKey(IsSafeKey);
}

void LimitedTimePerformerManager::setIsSafe(bool safe)
{
    setKey(IsSafeKey, safe);
}

void LimitedTimePerformerManager::makeOnlyNextScanSafe()
{
    setKey(SafeOnceKey, true);
}

void LimitedTimePerformerManager::disableMakeOnlyNextScanSafe()
{
    setKey(SafeOnceKey, false);
}

void LimitedTimePerformerManager::onScanStarted()
{
    const bool once = readKey(SafeOnceKey);
    m_lastScanStarterWithSafeOnce = once;
    m_privateIsSafe.setValue(isSafe() || once);
    setKey(SafeOnceKey, false);
}

std::optional<QString> LimitedTimePerformerManager::safeStateDescription() const
{
    const bool persistent = isSafe();
    const bool current = isCurrentlyScanSafe();
    if (persistent)
        return current ? QStringLiteral("safe mode") : QStringLiteral("safe mode not restarted");
    if (!current)
        return std::nullopt;
    return m_lastScanStarterWithSafeOnce ? QStringLiteral("safe mode init") : QStringLiteral("safe scan");
}

// ---------------------------------------------------------------------------------------------
// Guarded runs

bool LimitedTimePerformerManager::performWithMaxTime(double maxTime, const QString &identifier,
                                                     const std::function<void()> &block)
{
    // The block is copied: in a safe scan it may outlive this call on the performer's worker.
    return calculateWithMaxTime<bool>(maxTime, identifier, std::function<bool()>([block] {
                                          block();
                                          return true;
                                      }))
        .value_or(false);
}

qint64 LimitedTimePerformerManager::calculateIntWithMaxTime(double maxTime, qint64 defaultValue,
                                                            const QString &identifier,
                                                            const std::function<qint64()> &block)
{
    return calculateWithMaxTime<qint64>(maxTime, identifier, block).value_or(defaultValue);
}

bool LimitedTimePerformerManager::beginGuardedRun(double maxTime, const QString &identifier)
{
    if (isFailedIdentifier(identifier))
        return false;
    std::lock_guard guard(m_lock);
    m_identifiers.insert(identifier);
    m_maxTimeDict.insert(identifier, maxTime);
    return true;
}

void LimitedTimePerformerManager::endGuardedRun(const QString &identifier)
{
    std::lock_guard guard(m_lock);
    m_identifiers.remove(identifier);
    m_cachedIdentifiers.remove(identifier);
    m_maxTimeDict.remove(identifier);
}

void LimitedTimePerformerManager::recordOverrun(const QString &identifier)
{
    addFailedIdentifier(identifier);
}

// ---------------------------------------------------------------------------------------------
// Failed identifiers

bool LimitedTimePerformerManager::isFailedIdentifier(const QString &identifier) const
{
    std::lock_guard guard(m_failedIdentifiersLock);
    return m_failedIdentifiers.contains(identifier);
}

bool LimitedTimePerformerManager::isExemptIdentifier(const QString &identifier) const
{
    for (const QString &folder : m_exemptFolders) {
        if (!folder.isEmpty() && identifier.contains(folder))
            return true;
    }
    return identifier.endsWith(PhotosLibrarySuffix);
}

void LimitedTimePerformerManager::addFailedIdentifier(const QString &identifier)
{
    if (isExemptIdentifier(identifier))
        return;
    bool added = false;
    {
        std::lock_guard guard(m_failedIdentifiersLock);
        if (!m_failedIdentifiers.contains(identifier)) {
            m_failedIdentifiers.insert(identifier);
            added = true;
        }
    }
    if (added)
        saveFailedIdentifiers();
}

void LimitedTimePerformerManager::removeFailedIdentifier(const QString &identifier)
{
    if (isExemptIdentifier(identifier))
        return;
    bool removed = false;
    {
        std::lock_guard guard(m_failedIdentifiersLock);
        removed = m_failedIdentifiers.remove(identifier);
    }
    if (removed)
        saveFailedIdentifiers();
}

QSet<QString> LimitedTimePerformerManager::failedIdentifiers() const
{
    // A copy of its own, made inside the lock. A shared copy would be read outside it, and once
    // that copy is gone a writer finds the storage unshared and changes it in place, with nothing
    // ordering the reader's last reads before that write.
    std::lock_guard guard(m_failedIdentifiersLock);
    QSet<QString> copy = m_failedIdentifiers;
    copy.detach();
    return copy;
}

void LimitedTimePerformerManager::saveFailedIdentifiers()
{
    // Saves are serialised and each takes its copy inside, so the file always ends with the
    // newest set even when two threads change it at once.
    std::lock_guard saving(m_saveLock);
    QDir().mkpath(QFileInfo(m_failedIdentifiersPath).absolutePath());
    QStringList copy = failedIdentifiers().values();
    copy.sort();
    const auto written = platform::PropertyList::writeFile(m_failedIdentifiersPath, QVariant(copy),
                                                           platform::PropertyList::Format::Xml);
    if (!written.ok()) {
        qCInfo(internal::lcGuard).noquote() << "Could not save the skipped identifiers:"
                                            << written.error().toString();
    }
}

void LimitedTimePerformerManager::loadFailedIdentifiers()
{
    QSet<QString> loaded;
    const auto plist = platform::PropertyList::readFile(m_failedIdentifiersPath);
    if (plist.ok() && plist.value().typeId() == QMetaType::QVariantList) {
        for (const QVariant &element : plist.value().toList()) {
            if (element.typeId() == QMetaType::QString)
                loaded.insert(element.toString());
        }
    }
    std::lock_guard guard(m_failedIdentifiersLock);
    m_failedIdentifiers = std::move(loaded);
}

// ---------------------------------------------------------------------------------------------
// The checker

QStringList LimitedTimePerformerManager::checkFrozenIdentifiers()
{
    const QStringList frozen = computeFrozenIdentifiers();
    tellListeners(frozen);
    return frozen;
}

QStringList LimitedTimePerformerManager::computeFrozenIdentifiers()
{
    QStringList frozen;
    {
        std::lock_guard guard(m_lock);
        const qint64 now = m_clock->monotonicNow();

        QHash<QString, qint64> startDates;
        const QSet<QString> seen = m_identifiers + m_cachedIdentifiers;
        for (const QString &identifier : seen)
            startDates.insert(identifier, m_startDates.value(identifier, now));
        m_startDates = std::move(startDates);

        for (const QString &identifier : m_identifiers) {
            if (!m_cachedIdentifiers.contains(identifier) || isExemptIdentifier(identifier))
                continue;
            const auto start = m_startDates.constFind(identifier);
            const auto maxTime = m_maxTimeDict.constFind(identifier);
            if (start == m_startDates.cend() || maxTime == m_maxTimeDict.cend())
                continue;
            const double elapsedSeconds = double(now - *start) / 1000.0;
            if (elapsedSeconds > *maxTime)
                frozen.append(identifier);
        }
        m_cachedIdentifiers = m_identifiers;
    }
    return frozen;
}

void LimitedTimePerformerManager::tellListeners(const QStringList &frozen)
{
    // Listeners are told outside the lock, so one that starts a guarded run cannot deadlock.
    m_listeners.invoke([&](LimitedTimePerformerManagerListener &listener) {
        listener.frozenIdentifiersDidUpdate(*this, frozen);
    });
}

void LimitedTimePerformerManager::scheduleNextCheck()
{
    const std::weak_ptr<LimitedTimePerformerManager> weak = weak_from_this();
    m_queue.asyncAfter(qint64(CheckerInterval * 1000), [weak] {
        if (const auto self = weak.lock()) {
            const QStringList frozen = self->computeFrozenIdentifiers();
            self->scheduleNextCheck();
            self->tellListeners(frozen);
        }
    });
}

} // namespace purgo
