#include "programs/purgo/wiring/ScanWiring.h"

#include "engine/details-core/AISummaryInstall.h"
#include "engine/details-core/AISummarySystem.h"
#include "programs/purgo/wiring/AutoSelectionWiring.h"
#include "programs/purgo/wiring/ExtensionsWiring.h"
#include "programs/purgo/wiring/GamesWiring.h"
#include "engine/apps-model/SecurityServices.h"
#include "engine/history/log/QOLog.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/kb/domains/SystemDomains.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/leftovers-engine/SubdomainsSearcher.h"
#include "engine/files/FileLayerServices.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/leftovers-separation/SeparationEngineInstall.h"
#include "engine/leftovers-separation/SupportReportSources.h"
#include "platform/SystemLanguageModel.h"
#include "platform/SystemRoot.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/promotion/PromoModeManager.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "engine/removal-dock/DockChanger.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <memory>
#include <optional>

namespace purgo {

namespace {

/// The shared knowledge base's system domains, loaded at the first question rather than at
/// start-up.
class SharedKnowledgeBaseSystemDomains final : public SystemDomainsSource
{
public:
    bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const override
    {
        return KnowledgeBase::sharedInstance()->isSystemDomainIdentifier(identifier);
    }
    bool isSystemDomainIdentifier(const DomainIdentifier &identifier, bool parentIsSystem) const override
    {
        return KnowledgeBase::sharedInstance()->isSystemDomainIdentifier(&identifier, parentIsSystem);
    }
};

/// The save panel of the support report: a modal file dialog over the active window that
/// proposes the name in the home folder. The chosen path, or none when cancelled.
std::optional<QString> chooseReportPathWithSavePanel(const QString &proposedName)
{
    QFileDialog panel(QApplication::activeWindow());
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setDirectory(platform::SystemRoot::home());
    panel.selectFile(proposedName);
    if (panel.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = panel.selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

/// The six settings the report writes down, each read through its settings accessor.
ReportPreferenceValues currentReportPreferenceValues()
{
    ReportPreferenceValues values;
    values.monitorTrash = ShellDefaults::isUserSelectedToMonitorTrash();
    values.unsafeUninstallMode = UserDefaultsSettings::unsafeUninstallMode();
    values.sendAnonymousUsageData = AnalyticsDefaults().sendAnonymousData();
    values.removeFilesPermanently = ShellDefaults::removeFilesPermanently();
    values.showConfirmationAfterRemoval = ShellDefaults::showSuccessfulRemoveWindow();
    values.remindToCleanUpUnusedApps = PreferencesModel::shared()->showAdviceToClean()->value();
    return values;
}

SupportReportSources scanReportSources()
{
    SupportReportSources sources;
    sources.chooseReportPath = &chooseReportPathWithSavePanel;
    sources.removalLogFolder = [] { return QOLog::shared()->logFolderPath(); };
    sources.preferenceValues = &currentReportPreferenceValues;
    sources.extensionGroups = &extensionReportGroups;
    // Left empty until their manager exists: the updates manager's scan report and its
    // update-logs folder.
    return sources;
}

} // namespace

void wireScan(const ScanWiringOptions &options)
{
    // The developer names and the sandbox test read the bundles' signing records; set before the
    // security entry is first used, or every application would show no developer.
    installApplicationSecurityServices();
    // Game launchers take their games' identifiers.
    installGamesLibrary();

    // Which bundles are the system's: asked by the bundle tree, the groups and the file items.
    BundleExcludeList::setSharedSource(std::make_shared<SharedKnowledgeBaseSystemDomains>());
    FileLayerServices::setSystemBundleTest([](const QString &bundleIdentifier, const QString &path) {
        return BundleExcludeList::GetInstance().isSystemBundleWithID(
            bundleIdentifier.isEmpty() ? std::nullopt : std::optional<QString>(bundleIdentifier), path);
    });

    AppsListManager::Environment environment;
    installSeparationEngine(environment);
    installAISummaries(environment);
    environment.isPromotionTestMode = [] { return PromoModeManager::shared()->isTestMode(); };
    environment.buildListOfAppsInDock = [] { return DockChanger::buildListOfAppsInDock(); };
    // Each scan reads the nested applications anew: a removed application's go, an updated
    // one's are read again.
    environment.resetSubdomainsSearcher = [] { SubdomainsSearcher::shared()->reset(); };
    installContentTrackingAndAutoSelection(environment, options.adjustAutoSelection);
    installExtensionsManager(environment);
    if (options.adjustEnvironment)
        options.adjustEnvironment(environment);
    AppsListManager::setSharedEnvironment(std::move(environment));

    // Only an engine that exists holds hand-picked applications; none is made to forget one.
    SkipListManager::shared()->setDropUserSelectedApp([](const QString &path) {
        if (const auto engine = DependenciesTreeSeparator::currentInstance())
            engine->dropUserSelectedApp(path);
    });

    SupportReportSources::setShared(scanReportSources());
}

} // namespace purgo
