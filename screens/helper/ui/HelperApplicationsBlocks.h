#pragma once

#include "engine/shell-core/SimpleRemainsInfo.h"
#include "engine/helper/applications/HelperApplicationsScanner.h"
#include "screens/helper/blocks/HelperBlockPresenter.h"
#include "screens/helper/blocks/HelperCells.h"
#include "screens/helper/blocks/ListConfigurator.h"
#include "toolkit/cocoa/ViewController.h"
#include "platform/Dispatch.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {
class KnowledgeBaseSimpleSearchInfo;
class TQTextField;
} // namespace purgo

namespace purgo::helper {

/// The icon of a block row's item at `path`: an image file as it is, a bundle's or folder's
/// icon, else (nothing there, as for a bundle gone since the scan) the generic application icon.
[[nodiscard]] QImage helperItemIcon(const QString &path);

/// The header of the helper window: the suite's name and a summary of the installed
/// applications.
class HelperApplicationsFeatureViewController final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelperApplicationsFeatureViewController)

public:
    explicit HelperApplicationsFeatureViewController(QObject *parent = nullptr);

    void loadView() override;
    /// Styles the title.
    void viewDidLoad() override;
    void setSummaryText(const QString &text);

    [[nodiscard]] TQTextField *applicationNameLabel() const;
    [[nodiscard]] TQTextField *infoLabel() const;

private:
    QPointer<TQTextField> m_applicationNameLabel;
    QPointer<TQTextField> m_infoLabel;
};

/// The header's presenter: follows the unused-applications feature's info and shows "Installed:
/// … at …", or "Scanning..." while a visible scan runs (a silent scan leaves the summary).
class HelperApplicationsFeatureBlockPresenter final : public HelperAppModelCategoryInfoListener,
                                                      public std::enable_shared_from_this<HelperApplicationsFeatureBlockPresenter>
{
    struct Private
    {
    };

public:
    [[nodiscard]] static std::shared_ptr<HelperApplicationsFeatureBlockPresenter> make();
    explicit HelperApplicationsFeatureBlockPresenter(Private);
    ~HelperApplicationsFeatureBlockPresenter() override;

    [[nodiscard]] HelperApplicationsFeatureViewController *vc() const { return m_vc.get(); }
    [[nodiscard]] const HelperApplicationsInfoPtr &infoItem() const { return m_infoItem; }
    void configure(const HelperAppModelPtr &appModel);
    void categoryInfoDidChange(HelperAppModelCategoryInfo &info) override;

    /// The summary for an info (none: "-").
    [[nodiscard]] static QString summaryText(const HelperApplicationsInfo *info);

private:
    void setInfoItem(HelperApplicationsInfoPtr info);
    void showSummary();

    std::unique_ptr<HelperApplicationsFeatureViewController> m_vc;
    std::weak_ptr<HelperAppModel> m_appModel;
    HelperApplicationsInfoPtr m_infoItem;
};

/// What an uninstall request asks of the rest of the helper; every default is complete.
struct UnusedAppsUninstallServices
{
    using Search = std::function<std::shared_ptr<KnowledgeBaseSimpleSearchInfo>(const platform::BundlePtr &bundle)>;
    /// Loads the rule data afresh and searches the bundle (default: the rule file's quick search).
    Search knowledgeBaseSearch;
    /// Where the search runs (default: the user-initiated global queue).
    std::optional<platform::DispatchQueue> searchQueue;
    /// How the leftovers are measured (default: the shared size calculation).
    SimpleRemainsInfo::SizeStarter sizeStarter;
    /// Hands the paths to the main application (default: the shared notifications manager).
    std::function<void(const QList<PathForRemovePtr> &paths)> handOver;
};

/// The unused-applications list: one row per application with an "Uninstall" button, which
/// hands the application and its leftovers to the main application. One request is prepared at
/// a time.
class UnusedAppsListConfigurator final : public BaseBlockListConfigurator<HelperAppItem>,
                                         public CellViewWithActionButtonListener,
                                         public std::enable_shared_from_this<UnusedAppsListConfigurator>
{
public:
    explicit UnusedAppsListConfigurator(UnusedAppsUninstallServices services = {});

    [[nodiscard]] QWidget *viewForRow(QTableView *tableView, int row) override;
    bool cellDidRequestAction(CellViewWithActionButton &cell) override;

    [[nodiscard]] const std::optional<QString> &removingItemPath() const { return m_removingItemPath; }
    /// The row's content for an application.
    [[nodiscard]] static CellViewWithActionButton::Content contentFor(const HelperAppItem &item);

private:
    void handOver(const platform::BundlePtr &bundle, const std::shared_ptr<KnowledgeBaseSimpleSearchInfo> &knowledgeBase);
    void finish();

    UnusedAppsUninstallServices m_services;
    std::optional<QString> m_removingItemPath;
};

/// The unused-applications block: the size of the unused applications or "No Apps", and the
/// list. Its launch control opens the main application at its applications screen grouped by
/// use when the list has items, else without a section.
class HelperUnusedAppsBlockPresenter final : public HelperDefaultBlockPresenterImpl
{
public:
    [[nodiscard]] static std::shared_ptr<HelperUnusedAppsBlockPresenter> make(UnusedAppsUninstallServices services = {});
    explicit HelperUnusedAppsBlockPresenter(std::shared_ptr<UnusedAppsListConfigurator> configurator);

    void infoDidChange() override;
    /// What the launch control does.
    void launchAction();

protected:
    void installLaunchAction() override;

private:
    std::shared_ptr<UnusedAppsListConfigurator> m_configurator;
};

} // namespace purgo::helper
