#pragma once

#include "screens/details/AppGeneralInfoPresenter.h"
#include "screens/details/AppsServiceFilesController.h"
#include "toolkit/cocoa/ViewController.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class QParallelAnimationGroup;

namespace purgo {

class AppFileInfoPresenter;
class AppsRemoveModeManager;
class AppGeneralInfoPresenterImpl;

/// The right pane of an installed application: its general information on top and, below, the
/// service-files outline with check boxes in expert mode or its file information otherwise. It
/// follows the expert-mode switch while it lives and cross-fades (0.4 s) between the two
/// contents; both exist for its whole life, a switch only moves one view and fades it.
///
///     auto pane = ViewControllerFactory::instantiateFromNib(QStringLiteral("QuickRemoveViewController"));
class QuickRemoveViewController final : public ViewController, public QuickRemovePane
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickRemoveViewController)

public:
    static constexpr int FadeDurationMs = 400;

    explicit QuickRemoveViewController(const QString &nibName = QStringLiteral("QuickRemoveViewController"));
    ~QuickRemoveViewController() override;

    // AppDependeciesContainer
    void makeFirstResponder() override;
    void setController(AppDependenciesHost *controller) override;
    void setSelectedAppItem(const AppsContainerPtr &item, int filterState, bool isLeftover) override;
    void setLeftNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder) override;
    void setRightNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder) override;
    [[nodiscard]] QWidget *containerView() override { return view(); }
    [[nodiscard]] AppDependenciesVC *dependeciesVC() const override;

    [[nodiscard]] QWidget *generalInformationContainer() const { return m_generalInformationContainer; }
    [[nodiscard]] QWidget *dependenciesContainerView() const { return m_dependenciesContainerView; }
    /// The content on show; during a cross-fade still the old one.
    [[nodiscard]] QWidget *dependenciesContainerViewContent() const { return m_content; }
    [[nodiscard]] bool isExpertModeTurnOnCache() const { return m_isExpertModeTurnOnCache; }
    [[nodiscard]] const std::shared_ptr<AppGeneralInfoPresenterImpl> &appGeneralInfoPresenter() const { return m_general; }
    [[nodiscard]] AppFileInfoPresenter *appFileInfoPresenter() const { return m_fileInfo.get(); }
    /// A content's opacity as the fade left it (1 when it is not fading).
    [[nodiscard]] static double alphaOf(QWidget *content);

    /// The expert-mode switch changed: fades to the content of the new mode.
    void appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager);

    void loadView() override;

private:
    class ModeListener;

    void showContent(bool animated, std::function<void()> completion = {});
    /// The shown application's data changed (its sizes were counted, say): the header gets a new
    /// configuration when its size or file count now read otherwise.
    void refreshGeneralInformation();

    QPointer<QWidget> m_generalInformationContainer;
    QPointer<QWidget> m_dependenciesContainerView;
    QPointer<AppDependenciesVC> m_dependeciesVC;
    std::shared_ptr<AppGeneralInfoPresenterImpl> m_general;
    std::unique_ptr<AppFileInfoPresenter> m_fileInfo;
    QPointer<QWidget> m_emptyFileInfo; // stands in when no file-information view can be made
    std::weak_ptr<MoveResponderProtocol> m_left;
    std::weak_ptr<MoveResponderProtocol> m_right;
    bool m_isExpertModeTurnOnCache = false;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_incoming;
    QPointer<QParallelAnimationGroup> m_fade;
    std::shared_ptr<ModeListener> m_listener;
    std::weak_ptr<AppsContainer> m_item;          // the application the header shows
    AppGeneralInfoPresenterConfigPtr m_shownConfig; // what the header was given for it
    bool m_headerShowsNothing = false;              // the header was last given no application
    platform::ObserverToken m_dataChanged;
};

/// Makes "QuickRemoveViewController" by name for the service-files pane of the applications screen.
void registerQuickRemoveViewController();

} // namespace purgo
