#pragma once

#include "engine/apps-list/AutoSelectByDmgConfig.h"
#include "engine/apps-list/ExtensionGroupsProtocol.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/apps/protocols/ScreenState.h"
#include "engine/kb/domains/DomainIdentifier.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class AppsList;

/// The tests a stage performer asks of each candidate.
class AutoSelectByDmgDataSource
{
public:
    virtual ~AutoSelectByDmgDataSource() = default;
    [[nodiscard]] virtual bool testName(const QString &name) const = 0;
    [[nodiscard]] virtual bool testBundleId(const QString &bundleId) const = 0;
    [[nodiscard]] virtual bool testDomainIdentifier(const DomainIdentifierPtr &identifier) const = 0;
};

/// The main window as the automatic selection uses it: show a screen and hear, on a later turn
/// of the main queue, whether it is shown; select an application entry and scroll it to the
/// top; show and select an extension. It only selects: nothing is marked for removal.
class AutoSelectByDmgInteractorProtocol
{
public:
    virtual ~AutoSelectByDmgInteractorProtocol() = default;
    virtual void showScreen(ScreenState screen, std::function<void(bool shown)> completion) = 0;
    virtual void selectApp(const AppsContainerPtr &item) = 0;
    virtual void selectExtensionItem(const ExtItemProtocolPtr &item) = 0;
};
using AutoSelectByDmgInteractorPtr = std::shared_ptr<AutoSelectByDmgInteractorProtocol>;

/// What the performers read and whom they ask to select.
struct AutoSelectByDmgSelectionContext
{
    /// The applications list (screen 0) and the leftovers list (screen 1).
    std::function<std::shared_ptr<AppsList>()> applications;
    std::function<std::shared_ptr<AppsList>()> leftovers;
    /// The extension groups; null: none.
    std::function<ExtManagerProtocolPtr()> extensionGroups;
    /// A new interactor for each stage.
    std::function<AutoSelectByDmgInteractorPtr()> makeInteractor;
};

/// One stage's search.
class AutoSelectByDmgSelectionPerformer
{
public:
    virtual ~AutoSelectByDmgSelectionPerformer() = default;
    /// Answers true when an item was found and the main window asked to select it.
    virtual void perform(std::function<void(bool)> completion) = 0;
};

/// The applications list (screen 0: by display name or domain identifier) or the leftovers
/// list (screen 1: by domain identifier only), searched as a stack from the last entry, group
/// members after their group.
class AutoSelectByDmgForApps final : public AutoSelectByDmgSelectionPerformer
{
public:
    AutoSelectByDmgForApps(ScreenState screenState, std::shared_ptr<AppsList> list, std::shared_ptr<AutoSelectByDmgDataSource> dataSource,
                           AutoSelectByDmgInteractorPtr interactor);
    void perform(std::function<void(bool)> completion) override;
    /// The entry the search accepts; null when none.
    [[nodiscard]] AppsContainerPtr findItem() const;

private:
    ScreenState m_screenState;
    std::shared_ptr<AppsList> m_list;
    std::shared_ptr<AutoSelectByDmgDataSource> m_dataSource;
    AutoSelectByDmgInteractorPtr m_interactor;
};

/// The extension groups' filtered items, group by group, by name or bundle identifier.
class AutoSelectByDmgForExtensions final : public AutoSelectByDmgSelectionPerformer
{
public:
    AutoSelectByDmgForExtensions(ExtManagerProtocolPtr groups, std::shared_ptr<AutoSelectByDmgDataSource> dataSource,
                                 AutoSelectByDmgInteractorPtr interactor);
    void perform(std::function<void(bool)> completion) override;

private:
    ExtManagerProtocolPtr m_groups;
    std::shared_ptr<AutoSelectByDmgDataSource> m_dataSource;
    AutoSelectByDmgInteractorPtr m_interactor;
};

/// The three stages in order (applications, extensions, leftovers); the first that finds an
/// item ends the run with true.
///
///     auto workflow = AutoSelectByDmgSelectionWorkflow::make(name, config->selectionInfoForToken(name), context);
///     workflow->start([](bool selected) { ... });
///
/// Main thread only.
class AutoSelectByDmgSelectionWorkflow final : public AutoSelectByDmgDataSource,
                                               public std::enable_shared_from_this<AutoSelectByDmgSelectionWorkflow>
{
    struct Private
    {
    };

public:
    enum class Stage : int { apps = 0, extensions = 1, remains = 2 };

    AutoSelectByDmgSelectionWorkflow(Private, QString appName, std::optional<AutoSelectByDmgConfigData::SelectionInfo> config,
                                     AutoSelectByDmgSelectionContext context);
    [[nodiscard]] static std::shared_ptr<AutoSelectByDmgSelectionWorkflow> make(
        QString appName, std::optional<AutoSelectByDmgConfigData::SelectionInfo> config, AutoSelectByDmgSelectionContext context);

    /// Runs the stages; `completion` is called once.
    void start(std::function<void(bool)> completion);
    void prepareTests(Stage stage);
    [[nodiscard]] std::unique_ptr<AutoSelectByDmgSelectionPerformer> makePerformer(Stage stage);

    [[nodiscard]] bool testName(const QString &name) const override;
    [[nodiscard]] bool testBundleId(const QString &bundleId) const override;
    [[nodiscard]] bool testDomainIdentifier(const DomainIdentifierPtr &identifier) const override;

    [[nodiscard]] const QString &appName() const { return m_appName; }
    [[nodiscard]] const QStringList &namesToTest() const { return m_namesToTest; }
    [[nodiscard]] const QStringList &bundleIdsToTest() const { return m_bundleIdsToTest; }
    [[nodiscard]] const QList<DomainIdentifierPtr> &domainIdsToTest() const { return m_domainIdsToTest; }

private:
    void runStage(Stage stage, std::function<void(bool)> completion);

    QString m_appName;
    std::optional<AutoSelectByDmgConfigData::SelectionInfo> m_config;
    AutoSelectByDmgSelectionContext m_context;
    QStringList m_bundleIdsToTest;
    QStringList m_namesToTest;
    QList<DomainIdentifierPtr> m_domainIdsToTest;
    std::shared_ptr<AutoSelectByDmgSelectionPerformer> m_performer; // The stage running now.
};

} // namespace purgo
