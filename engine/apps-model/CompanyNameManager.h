#pragma once

#include "engine/apps/NotarizationState.h"
#include "foundation/base/CalculationCacher.h"
#include "platform/Dispatch.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The developer (company) names of applications, read from their code signatures. Each path is
/// calculated once and kept for the process's life; the calculation runs on one of two queues
/// by priority (at most three at once on each) and never twice at once for one path and
/// priority (a background and an urgent lookup of one path may run side by side).
///
/// The name is never none once calculated: the empty text means that none could be found, the
/// final answer for code without signing certificates.
///
///     manager->fetchCompanyName(path, AppSecurityOperationPriority::urgent, DispatchQueue::main(),
///                               [](const QString &name) { show(name); });
class CompanyNameManager final
{
public:
    /// The common names of a bundle's signing certificates, the leaf first; empty for a bundle
    /// without certificates (unsigned). This system's certificates carry their description in
    /// their common name ("Developer ID Application: Example Ltd (AB12CD34EF)").
    using CertificateReader = std::function<QStringList(const QString &bundlePath)>;
    using Completion = std::function<void(const QString &name)>;

    /// The certificate's name and whether the signature has certificates.
    struct CertificateName
    {
        std::optional<QString> name;
        bool hasCertificates = false;
    };

    /// `reader` null: every bundle reads as unsigned.
    explicit CompanyNameManager(CertificateReader reader);
    CompanyNameManager(const CompanyNameManager &) = delete;
    CompanyNameManager &operator=(const CompanyNameManager &) = delete;

    /// Calls `completion` on `callbackQueue` with the name of the application at `path`.
    void fetchCompanyName(const QString &path, AppSecurityOperationPriority priority,
                          const platform::DispatchQueue &callbackQueue, Completion completion);

    /// The calculation itself, without cache: the Developer ID name of the leaf certificate's
    /// description; else its common name without the Developer ID prefix; else, for an unsigned
    /// web-browser shim under "/Chrome Apps" or a bundle signed by another authority, the
    /// vendor word of the bundle identifier ("com.vendorname.App" gives "Vendorname"); else "".
    [[nodiscard]] static QString calculateCompanyName(const QString &path, const CertificateReader &reader);
    /// The developer name of the leaf certificate's common name ("Developer ID Application: "
    /// dropped); none for another authority's certificate.
    [[nodiscard]] static CertificateName readDeveloperIdCommonName(const QString &path, const CertificateReader &reader);

private:
    [[nodiscard]] static CertificateName nameOfCertificates(const QStringList &certificates);

    const CertificateReader m_reader;
    platform::OperationQueue bgQueue;
    platform::OperationQueue urgentQueue;
    const std::shared_ptr<TQCalculationCacher<QString, QString>> cacher;
};

} // namespace purgo
