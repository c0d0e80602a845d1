/*
 * Hands each feature's scanner its own part of the stored environment, so a scanner never sees the
 * settings of the other two.
 */
#include "programs/helper/app/HelperModelScannerFactoryImpl.h"

#include "engine/helper/startup/HelperStartupItemsScanner.h"

namespace purgo::helper {

HelperModelScannerPtr HelperModelScannerFactoryImpl::makeScanner(HelperFeature feature) const
{
    switch (feature) {
    case HelperFeature::startupPrograms:
        return HelperStartupItemsScanner::make(m_env.startupPrograms);
    case HelperFeature::update:
        return HelperUpdaterScanner::make(m_env.update);
    case HelperFeature::unusedApps:
        return HelperApplicationsScanner::make(m_env.unusedApps);
    }
    // A value that matches no case gives null; without a default label the compiler can warn about
    // an unhandled enumerator.
    return nullptr;
}

} // namespace purgo::helper
