#pragma once

#include "engine/helper/applications/HelperApplicationsScanner.h"
#include "engine/helper/model/HelperModel.h"
#include "engine/helper/startup/HelperStartupItemsScannerEnvironment.h"
#include "engine/helper/updates/HelperUpdaterScanner.h"

namespace purgo::helper {

/// Makes the helper's real scanner of each feature: the startup items, the updates and the
/// unused applications, each with the environment given here (every default is complete).
class HelperModelScannerFactoryImpl final : public HelperModelScannerFactory
{
public:
    struct Environment
    {
        HelperStartupItemsScannerEnvironment startupPrograms;
        HelperUpdaterScanner::Environment update;
        HelperApplicationsScanner::Environment unusedApps;
    };

    HelperModelScannerFactoryImpl() = default;
    explicit HelperModelScannerFactoryImpl(Environment environment) : m_env(std::move(environment)) {}

    [[nodiscard]] HelperModelScannerPtr makeScanner(HelperFeature feature) const override;

private:
    Environment m_env;
};

} // namespace purgo::helper
