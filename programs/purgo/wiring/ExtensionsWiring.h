#pragma once

#include "engine/shell-core/LaunchdJobUnloader.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-separation/SupportReportSources.h"

#include <QtCore/QList>

namespace purgo {

/// The login-item registration's unloader: the startup switching's unload by identifier.
class EnableItemManagerUnloader final : public LaunchdJobUnloader
{
public:
    void disableSandboxedLoginItemWithBundleID(const QString &bundleId, Completion completion) override;
};

/// Installs the shared extensions manager: the scan's extension steps in `environment` (prepare,
/// refresh, dependency search), the separation engine's look into applications for Safari app
/// extensions, the applications model's, the removal engine's and the history's view of the
/// groups, the removal list and its after-removal check, the model's count of extensions, and the
/// warning to quit the browsers whose extensions a removal takes; and the switching of startup
/// programs with its hooks (the shared `EnableItemManager`, the removal's login-item switch, the
/// login-item registration's unloader, the suite's companion switches, the startup items the
/// switch before a removal turns off).
/// `wireScan()` calls it before the environment is shared.
void installExtensionsManager(AppsListManager::Environment &environment);

/// The browsers' part of the extensions: the web-browser extensions group's combined scan of
/// Safari, Chrome, Firefox and Opera, the Safari extensions found inside applications, and the
/// clean-up of Chromium-based browsers' preference files after a removal.
/// `installExtensionsManager` calls it.
void installBrowserExtensions();

/// The groups of the shared extensions manager as the support report writes them (hidden ones
/// included, in the manager's order).
[[nodiscard]] QList<ReportExtensionGroup> extensionReportGroups();

} // namespace purgo
