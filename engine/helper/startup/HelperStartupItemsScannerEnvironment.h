#pragma once

#include "platform/UserDefaults.h"

#include <QtCore/QString>

#include <memory>

namespace purgo::helper {

class HelperGenericExtGroup;

/// What the startup-programs scanner asks of the rest of the helper (its `Environment`); every
/// default is complete.
struct HelperStartupItemsScannerEnvironment
{
    /// Default: `HelperStartupItemsScanner::makeGroup`.
    std::shared_ptr<HelperGenericExtGroup> group;
    /// Where the tracker keeps its sets (null: the standard suite).
    platform::UserDefaultsPtr trackerSuite;
    /// Default: the monitor's identifier of the suite's settings.
    QString monitorBundleIdentifier;
    /// Default: the main bundle's identifier.
    QString helperBundleIdentifier;
    /// The launchd label of the suite's privileged helper, the daemon that installs updates.
    /// Default: `UpdaterXPCProtocol::serviceName`.
    QString privilegedHelperLabel;
};

} // namespace purgo::helper
