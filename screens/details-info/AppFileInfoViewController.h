#pragma once

#include "screens/details/AppFileInfoPresenter.h"
#include "engine/details-core/AISummarySystem.h"
#include "toolkit/cocoa/ViewController.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace purgo {

class AppPermissionsVC;
class ColoredView;
class InformationTable;
class MarkupStyleBridge;
class TQTextField;
class TQTextViewContainer;

/// What the file-information view asks of the world around it; empty members take the defaults.
struct AppFileInfoEnvironment
{
    /// Where the on-device model and the system version are read.
    AISummarySystem system;
    /// Shows the summary help popup and calls back when it closes. Default: the process's popup.
    std::function<void(std::function<void()> completion)> presentHelpPopup;
    /// Whether summaries are switched on. Default: the "KEY_isAISummaryEnabled" setting.
    std::function<bool()> isAISummaryEnabled;
};

/// The block under the general-information header: "General" (version and dates in an
/// information table), "App Permissions" (only for a single application with permissions) and
/// the summary section (a ready-made summary, or the on-device summary with its progress and
/// availability texts and a link to the help popup). A summary answer for a replaced
/// configuration is dropped; an empty answer hides the section until it is evaluated again.
///
/// Main thread only. Made by its factory (`AppFileInfoViewControllerFactoryImpl`) or by name
/// ("AppFileInfoViewController").
class AppFileInfoViewControllerImpl final : public ViewController, public AppFileInfoViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppFileInfoViewControllerImpl)

public:
    static constexpr double permissionsFixedWidth = 574;
    /// The link of the not-enabled text that opens the help popup.
    static const QString openInstructionPopupLink;

    explicit AppFileInfoViewControllerImpl(const QString &nibName = QStringLiteral("AppFileInfoViewController"),
                                           AppFileInfoEnvironment environment = {});
    ~AppFileInfoViewControllerImpl() override;

    void loadView() override;
    void viewDidLoad() override;

    // AppFileInfoViewController
    QWidget *view() override { return ViewController::view(); }
    void setConfig(const AppFileInfoPresenterConfig &config) override;

    [[nodiscard]] const AppFileInfoPresenterConfig &config() const { return m_config; }
    /// Evaluates the summary section again (also on the settings notice).
    void updateAIAppInfo();
    /// A click on a link of the summary text; true in every case.
    bool onTQTextViewContainerClickedOnLink(TQTextViewContainer &container, const QVariant &link);

    // Outlets.
    QPointer<QWidget> informationTableContainer;
    QPointer<TQTextField> informationTitleLabel;
    QPointer<ColoredView> separator;
    QPointer<ColoredView> separator2;
    QPointer<QWidget> accessInfoContainer;
    QPointer<TQTextField> appPermissionsTitle;
    QPointer<QWidget> permissionsSectionContainer;
    QPointer<TQTextField> aiAppSummary;
    QPointer<QWidget> aiAppInfoContainer;
    QPointer<TQTextViewContainer> aiAppInfoTextContainer;
    [[nodiscard]] InformationTable *infoTableController() const { return m_infoTableController.get(); }
    [[nodiscard]] AppPermissionsVC *appPermissionsVC() const { return m_appPermissionsVC.get(); }

private:
    class LinkDelegate;
    void updateInformationTable();
    void updatePermissionsSection();
    void updateAISection();
    void showSummaryText(const QString &markup);
    [[nodiscard]] const MarkupStyleBridge &aiSectionTextStyle();

    AppFileInfoEnvironment m_environment;
    std::shared_ptr<InformationTable> m_infoTableController;
    std::shared_ptr<AppPermissionsVC> m_appPermissionsVC;
    std::shared_ptr<LinkDelegate> m_linkDelegate;
    std::shared_ptr<MarkupStyleBridge> m_sectionsTitleStyle;
    std::shared_ptr<MarkupStyleBridge> m_aiSectionTextStyle;
    AppFileInfoPresenterConfig m_config;
    platform::ObserverToken m_settingsObserver;
};

/// The factory the start-up wiring installs: file-information controllers of this view, and the
/// "General" texts of an item (its version or "--", its dates in the formatter's style or empty).
class AppFileInfoViewControllerFactoryImpl final : public AppFileInfoViewControllerFactory
{
public:
    [[nodiscard]] std::unique_ptr<AppFileInfoViewController> makeViewController() override;
    [[nodiscard]] AppFileGeneralInfoPresenterConfig makeGeneralInfoConfig(const AppsContainer &item,
                                                                          const ShortDateTimeFormatter &formatter) const override;
};

/// The default value of a file-information configuration: empty texts, no permissions, a summary
/// source without getter and without description, a single application.
[[nodiscard]] AppFileInfoPresenterConfig defaultFileInfoConfig();

} // namespace purgo
