#pragma once

#include "engine/apps/NotarizationState.h"
#include "foundation/base/CalculationCacher.h"
#include "platform/Dispatch.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// The developer-name lookup of the company-name manager, as the security entry hands requests
/// to it.
class CompanyNameSource
{
public:
    virtual ~CompanyNameSource() = default;
    /// Calls `completion` on `callbackQueue` with the developer's company name, or nothing.
    virtual void fetchCompanyName(const QString &path, AppSecurityOperationPriority priority,
                                  const platform::DispatchQueue &callbackQueue,
                                  std::function<void(const std::optional<QString> &name)> completion) = 0;
};

/// Classifies an application bundle by its signature: an Apple system application, an App Store
/// application, a notarised application of an identified developer, or insecure. Each path is
/// calculated once per priority lane and the answer kept for the program's life.
///
/// The classification runs the signing tool (`platform::CodeSigning::check`), each run limited to
/// 30 seconds, at most five runs per path.
///
///     manager->getNotarizationState(path, AppSecurityOperationPriority::urgent, DispatchQueue::main(),
///                                   [](const NotarizationStateWrapperPtr &w) { show(w->state); });
class AppsNotarizationStateManager final
{
public:
    /// One run of the signing tool: its arguments (the path comes last) → passed.
    using SignatureCheck = std::function<bool(const QStringList &arguments, const QString &path)>;

    /// `check` null: `platform::CodeSigning::check`.
    explicit AppsNotarizationStateManager(SignatureCheck check = {});
    AppsNotarizationStateManager(const AppsNotarizationStateManager &) = delete;
    AppsNotarizationStateManager &operator=(const AppsNotarizationStateManager &) = delete;

    /// Calls `completion` on `callbackQueue` with a new wrapper holding the path's state.
    void getNotarizationState(const QString &path, AppSecurityOperationPriority priority,
                              const platform::DispatchQueue &callbackQueue,
                              std::function<void(const NotarizationStateWrapperPtr &state)> completion);

    /// The classification itself, without cache (it never answers `unknown`).
    [[nodiscard]] static NotarizationState calculate(const QString &path, const SignatureCheck &check);

    // The requirement texts of the classification.
    static inline const QString MacAppStoreRequirement =
        QStringLiteral("anchor apple generic and certificate leaf[field.1.2.840.113635.100.6.1.9] exists");
    static inline const QString DeveloperIdRequirement =
        QStringLiteral("anchor apple generic and certificate 1[field.1.2.840.113635.100.6.2.6] exists and certificate "
                       "leaf[field.1.2.840.113635.100.6.1.13] exists");
    static inline const QString NotarizedRequirement = QStringLiteral("notarized");
    static inline const QString AppleRequirement = QStringLiteral("anchor apple");
    static inline const QString WrappedAppRequirement1 =
        QStringLiteral("anchor apple generic and certificate leaf[field.1.2.840.113635.100.6.1.3] exists");
    static inline const QString WrappedAppRequirement2 =
        QStringLiteral("anchor apple generic and certificate leaf[field.1.2.840.113635.100.6.1.25.1] exists");

private:
    const SignatureCheck m_check;
    platform::OperationQueue bgQueue;
    platform::OperationQueue urgentQueue;
    const std::shared_ptr<TQCalculationCacher<QString, NotarizationState>> cacher;
};

/// The application items' entry for security facts: the developer's company name and the
/// notarisation state of an application, always answered on the main queue.
class AppSecurityInfoManager final
{
public:
    /// The process-wide entry, created on first use with a new notarisation manager and a
    /// company-name manager from the installed factory (none: names are answered as nothing).
    [[nodiscard]] static std::shared_ptr<AppSecurityInfoManager> shared();
    /// Makes the company-name manager of the shared entry; install before its first use.
    static void setCompanyNameManagerFactory(std::function<std::shared_ptr<CompanyNameSource>()> factory);

    AppSecurityInfoManager(std::shared_ptr<CompanyNameSource> companyNameManager,
                           std::shared_ptr<AppsNotarizationStateManager> notarizationStateManager);

    void getCompanyName(const QString &path, AppSecurityOperationPriority priority,
                        std::function<void(const std::optional<QString> &name)> completion);
    void getNotarizationState(const QString &path, AppSecurityOperationPriority priority,
                              std::function<void(const NotarizationStateWrapperPtr &state)> completion);

private:
    const std::shared_ptr<CompanyNameSource> companyNameManager;
    const std::shared_ptr<AppsNotarizationStateManager> notarizationStateManager;
};

/// Whether an application's executable runs only on 32-bit processors, per application path,
/// computed once and kept. The separation preloads every application a scan finds; readers never
/// wait for a preload that is still running.
class Is32bitOnlyExecutableArchitectureCollector final
    : public std::enable_shared_from_this<Is32bitOnlyExecutableArchitectureCollector>
{
    struct Private
    {
    };

public:
    /// Processor types of a bundle's executable; nothing when unreadable.
    using ArchitecturesReader = std::function<std::optional<QList<qint32>>(const QString &bundlePath)>;

    [[nodiscard]] static std::shared_ptr<Is32bitOnlyExecutableArchitectureCollector> shared();
    /// A collector of its own (tests); `reader` null reads the bundle's executable header.
    [[nodiscard]] static std::shared_ptr<Is32bitOnlyExecutableArchitectureCollector> make(ArchitecturesReader reader = {});
    Is32bitOnlyExecutableArchitectureCollector(Private, ArchitecturesReader reader);

    /// Starts computing the answer for each path, at most 8 at a time.
    void loadFor(const QStringList &paths);
    /// The answer; false at once while the path's preload runs; computed here when not cached.
    [[nodiscard]] bool valueFor(const QString &path);
    [[nodiscard]] bool isLoading(const QString &path) const;
    /// Waits until no preload runs (tests); false on time-out.
    bool waitForPreloads(qint64 timeoutMs);

    /// A list of processor types holds a 32-bit Intel or PowerPC type and no 64-bit type of
    /// those families; other types do not count.
    [[nodiscard]] static bool isOnly32bit(const QList<qint32> &architectures);

private:
    [[nodiscard]] bool calculate(const QString &path) const;

    const ArchitecturesReader m_reader;
    const std::shared_ptr<TQCalculationCacher<QString, bool>> cacher;
    platform::OperationQueue queue;
    mutable std::mutex lock;
    QSet<QString> loaingPaths;
};

} // namespace purgo
