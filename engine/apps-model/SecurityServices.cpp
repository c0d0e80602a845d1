/*
 * Hands two code-signature readers to the classes that ask for them: one lists certificates for
 * the company name, the other answers whether a bundle is sandboxed. Both are stored as callables,
 * so installing them reads no signature.
 */
#include "engine/apps-model/SecurityServices.h"

#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps-model/CompanyNameManager.h"
#include "engine/files/FileLayerServices.h"
#include "platform/CodeSigning.h"

#include <memory>
#include <utility>

namespace purgo {

namespace {

// An unsigned bundle and a signature without certificates both give an empty list.
QStringList signingCertificatesOf(const QString &bundlePath)
{
    const auto signature = platform::CodeSigning::signature(bundlePath);
    return signature ? signature->certificates : QStringList();
}

/// The company-name manager as the security entry asks it. The manager's empty name (no
/// certificates) is its final answer and is passed on as it is.
class CompanyNameManagerSource final : public CompanyNameSource
{
public:
    void fetchCompanyName(const QString &path, AppSecurityOperationPriority priority,
                          const platform::DispatchQueue &callbackQueue,
                          std::function<void(const std::optional<QString> &name)> completion) override
    {
        m_manager.fetchCompanyName(path, priority, callbackQueue, [completion = std::move(completion)](const QString &name) {
            // Calling an empty std::function would throw, hence the test. The name arrives as a
            // plain QString, so this source never passes on nullopt.
            if (completion)
                completion(name);
        });
    }

private:
    CompanyNameManager m_manager{&signingCertificatesOf};
};

} // namespace

void installApplicationSecurityServices()
{
    AppSecurityInfoManager::setCompanyNameManagerFactory([] { return std::make_shared<CompanyNameManagerSource>(); });
    FileLayerServices::setSandboxTest([](const QString &bundlePath) {
        // Without a signature the bundle counts as not sandboxed.
        const auto signature = platform::CodeSigning::signature(bundlePath);
        return signature && signature->isSandboxed();
    });
}

} // namespace purgo
