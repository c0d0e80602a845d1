/*
 * Answers three questions about an application path: its signature class, its developer's company
 * name and whether its executable is 32-bit only. Signature requests go from the security entry to
 * the notarisation manager, which picks a queue and a cache lane by priority and classifies the
 * path on a miss. Company names are passed on to a source built by a replaceable factory, which
 * has to be installed before the shared entry is first requested. The 32-bit collector stands
 * apart, with its own cache, queue and set of paths being preloaded. That set lets readers get a
 * provisional answer instead of waiting.
 */
#include "engine/apps/AppSecurityInfoManager.h"

#include "platform/Bundle.h"
#include "platform/CodeSigning.h"
#include "platform/FileSystem.h"
#include "platform/MachO.h"
#include "foundation/utilities/LimitedTimePerformerBridge.h"

#include <QtCore/QFileInfo>

namespace purgo {

namespace {

// The name keys the cacher's lane, so it must differ per priority; a value outside the enum gives
// a null string.
QString laneOf(AppSecurityOperationPriority priority)
{
    switch (priority) {
    case AppSecurityOperationPriority::background:
        return QStringLiteral("background");
    case AppSecurityOperationPriority::urgent:
        return QStringLiteral("urgent");
    }
    return {};
}

// Guards the factory below, which may be set on one thread while another creates the shared entry.
std::mutex g_companyFactoryLock;
std::function<std::shared_ptr<CompanyNameSource>()> g_companyFactory;

} // namespace

// ---------------------------------------------------------------------------------------------
// AppsNotarizationStateManager

AppsNotarizationStateManager::AppsNotarizationStateManager(SignatureCheck check)
    : m_check(check ? std::move(check)
                    : SignatureCheck([](const QStringList &arguments, const QString &path) {
                          return platform::CodeSigning::check(arguments, path);
                      }))
    , bgQueue(3, QStringLiteral("AppsNotarizationStateManager.bg"))
    , urgentQueue(3, QStringLiteral("AppsNotarizationStateManager.urgent"))
    , cacher(std::make_shared<TQCalculationCacher<QString, NotarizationState>>(
          [check = m_check](const QString &path) { return calculate(path, check); }))
{
}

void AppsNotarizationStateManager::getNotarizationState(const QString &path, AppSecurityOperationPriority priority,
                                                        const platform::DispatchQueue &callbackQueue,
                                                        std::function<void(const NotarizationStateWrapperPtr &)> completion)
{
    // Urgent requests have a queue of their own, so a long background backlog cannot hold them up.
    platform::OperationQueue &queue = priority == AppSecurityOperationPriority::urgent ? urgentQueue : bgQueue;
    cacher->value(path, queue, laneOf(priority), callbackQueue, [completion = std::move(completion)](NotarizationState state) {
        if (completion)
            completion(std::make_shared<NotarizationStateWrapper>(state));
    });
}

// The first matching rule wins, so the order is part of the result. The longest route is an
// ordinary bundle that passes the Developer ID test and fails all others: store, Developer ID,
// notarized, Apple, then the final notarization check, five runs ending in insecure.
NotarizationState AppsNotarizationStateManager::calculate(const QString &path, const SignatureCheck &check)
{
    const QString verify = QStringLiteral("--verify");
    // An empty check counts as a failed run, so without a checker only the receipt file can still
    // lead to an answer other than insecure.
    auto passes = [&](QStringList arguments) { return check && check(arguments, path); };
    const platform::BundlePtr bundle = platform::Bundle::atPath(path);

    // An iPhone or iPad application wrapped for the Mac comes only from the App Store.
    if (bundle && platform::FileSystem::exists(bundle->bundlePath() + QStringLiteral("/Wrapper"))) {
        const QString noStrict = QStringLiteral("--no-strict");
        if (passes({verify, noStrict, QStringLiteral("-R=") + WrappedAppRequirement1})
            || passes({verify, noStrict, QStringLiteral("-R=") + WrappedAppRequirement2}))
            return NotarizationState::appStore;
        // A wrapped application ends here and never reaches the Developer ID or Apple rules.
        return NotarizationState::insecure;
    }
    // The presence of the receipt file decides, which spares a run of the signing tool.
    if (bundle && QFileInfo::exists(bundle->appStoreReceiptPath()))
        return NotarizationState::appStore;
    if (passes({verify, QStringLiteral("-R=") + MacAppStoreRequirement}))
        return NotarizationState::appStore;
    // Both must hold: a Developer ID signature without notarization falls through to the rules
    // below.
    if (passes({verify, QStringLiteral("-R=") + DeveloperIdRequirement})
        && passes({verify, QStringLiteral("-R=") + NotarizedRequirement}))
        return NotarizationState::notarizedDeveloperID;
    if (passes({verify, QStringLiteral("-R=") + AppleRequirement}))
        return NotarizationState::appleSystem;
    if (passes({verify, QStringLiteral("--check-notarization"), QStringLiteral("--test-requirement==notarized")}))
        return NotarizationState::notarizedDeveloperID;
    return NotarizationState::insecure;
}

// ---------------------------------------------------------------------------------------------
// AppSecurityInfoManager

std::shared_ptr<AppSecurityInfoManager> AppSecurityInfoManager::shared()
{
    static const std::shared_ptr<AppSecurityInfoManager> instance = [] {
        // The factory is copied under the lock but called after its release, so a factory that
        // itself calls the setter does not deadlock on this non-recursive mutex.
        std::function<std::shared_ptr<CompanyNameSource>()> factory;
        {
            std::lock_guard guard(g_companyFactoryLock);
            factory = g_companyFactory;
        }
        return std::make_shared<AppSecurityInfoManager>(factory ? factory() : nullptr,
                                                        std::make_shared<AppsNotarizationStateManager>());
    }();
    return instance;
}

// The factory is read once, when the shared entry is created; setting another afterwards leaves
// that entry unchanged.
void AppSecurityInfoManager::setCompanyNameManagerFactory(std::function<std::shared_ptr<CompanyNameSource>()> factory)
{
    std::lock_guard guard(g_companyFactoryLock);
    g_companyFactory = std::move(factory);
}

AppSecurityInfoManager::AppSecurityInfoManager(std::shared_ptr<CompanyNameSource> companyNameManager,
                                               std::shared_ptr<AppsNotarizationStateManager> notarizationStateManager)
    : companyNameManager(std::move(companyNameManager))
    , notarizationStateManager(std::move(notarizationStateManager))
{
}

void AppSecurityInfoManager::getCompanyName(const QString &path, AppSecurityOperationPriority priority,
                                            std::function<void(const std::optional<QString> &)> completion)
{
    if (!companyNameManager) {
        // Even the empty answer goes through the main queue, so callers can rely on one delivery
        // thread.
        platform::onMain([completion = std::move(completion)] {
            if (completion)
                completion(std::nullopt);
        });
        return;
    }
    companyNameManager->fetchCompanyName(path, priority, platform::DispatchQueue::main(), std::move(completion));
}

void AppSecurityInfoManager::getNotarizationState(const QString &path, AppSecurityOperationPriority priority,
                                                  std::function<void(const NotarizationStateWrapperPtr &)> completion)
{
    notarizationStateManager->getNotarizationState(path, priority, platform::DispatchQueue::main(), std::move(completion));
}

// ---------------------------------------------------------------------------------------------
// Is32bitOnlyExecutableArchitectureCollector

std::shared_ptr<Is32bitOnlyExecutableArchitectureCollector> Is32bitOnlyExecutableArchitectureCollector::shared()
{
    static const std::shared_ptr<Is32bitOnlyExecutableArchitectureCollector> instance = make();
    return instance;
}

// Ownership by a shared pointer is required: preloads reach the collector through a weak pointer,
// which would otherwise be empty and make them return without work.
std::shared_ptr<Is32bitOnlyExecutableArchitectureCollector> Is32bitOnlyExecutableArchitectureCollector::make(ArchitecturesReader reader)
{
    return std::make_shared<Is32bitOnlyExecutableArchitectureCollector>(Private{}, std::move(reader));
}

// The cacher's function holds a plain `this`, since a shared pointer would form a cycle and keep
// the collector alive forever.
Is32bitOnlyExecutableArchitectureCollector::Is32bitOnlyExecutableArchitectureCollector(Private, ArchitecturesReader reader)
    : m_reader(reader ? std::move(reader)
                      : ArchitecturesReader([](const QString &bundlePath) { return platform::Bundle(bundlePath).executableArchitectures(); }))
    , cacher(std::make_shared<TQCalculationCacher<QString, bool>>([this](const QString &path) { return calculate(path); }))
    , queue(8)
{
}

// One 64-bit Intel or PowerPC type settles the answer, wherever it stands: {i386, x86_64} gives
// false, {i386} gives true. An empty list, or one with only other types, gives false.
bool Is32bitOnlyExecutableArchitectureCollector::isOnly32bit(const QList<qint32> &architectures)
{
    bool has32 = false;
    for (const qint32 type : architectures) {
        if (type == platform::MachO::CpuTypeX86_64 || type == platform::MachO::CpuTypePowerPC64)
            return false;
        if (type == platform::MachO::CpuTypeI386 || type == platform::MachO::CpuTypePowerPC)
            has32 = true;
    }
    return has32;
}

bool Is32bitOnlyExecutableArchitectureCollector::calculate(const QString &path) const
{
    if (!platform::Bundle::atPath(path))
        return false;
    // The time-limited call returns an integer, so the answer travels as 1 or 0; an unreadable
    // executable counts as 0, not 32-bit only.
    const qint32 answer = LimitedTimePerformerBridge::calculateIntWithMaxTime(
        5.0, 0, QStringLiteral("notCached(for path:) bundle.executableArchitectures, ") + path, path, [&]() -> qint32 {
            const std::optional<QList<qint32>> architectures = m_reader(path);
            return architectures && isOnly32bit(*architectures) ? 1 : 0;
        });
    return answer == 1;
}

void Is32bitOnlyExecutableArchitectureCollector::loadFor(const QStringList &paths)
{
    for (const QString &path : paths) {
        // The weak pointer keeps queued work from prolonging the collector's life; operations that
        // start after its end do nothing.
        queue.addOperation([weak = weak_from_this(), path] {
            const auto self = weak.lock();
            if (!self)
                return;
            {
                // A path is marked when its operation starts, not when it is queued. With ten
                // paths and eight running, the last two are unmarked, and a reader asking for them
                // computes the value itself.
                std::lock_guard guard(self->lock);
                self->loaingPaths.insert(path);
            }
            // Calculated outside the cacher's lock, so that preloads run side by side and a
            // reader of another path never waits behind one.
            (void)self->cacher->valueComputingUnlocked(path);
            // The mark goes only after the value has been computed, so a reader that no longer
            // sees it finds the answer in the cache.
            std::lock_guard guard(self->lock);
            self->loaingPaths.remove(path);
        });
    }
}

bool Is32bitOnlyExecutableArchitectureCollector::isLoading(const QString &path) const
{
    std::lock_guard guard(lock);
    return loaingPaths.contains(path);
}

bool Is32bitOnlyExecutableArchitectureCollector::valueFor(const QString &path)
{
    // This false is provisional and not cached; asking again after the preload gives the real
    // answer.
    if (isLoading(path))
        return false;
    return cacher->value(path);
}

bool Is32bitOnlyExecutableArchitectureCollector::waitForPreloads(qint64 timeoutMs)
{
    return queue.waitUntilAllOperationsAreFinished(timeoutMs);
}

} // namespace purgo
