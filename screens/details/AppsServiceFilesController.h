#pragma once

#include "toolkit/ui-kit/views/FocusMovement.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QPointer>

#include <memory>

namespace purgo {

class AppDependenciesHost;
class AppDependenciesVC;
class ExpertModeSwitchPanelPresenter;

/// What the pane's content children answer: the list controller and the selection.
class AppDependeciesContainer
{
public:
    virtual ~AppDependeciesContainer() = default;
    virtual void makeFirstResponder() = 0;
    virtual void setController(AppDependenciesHost *controller) = 0;
    virtual void setSelectedAppItem(const AppsContainerPtr &item, int filterState, bool isLeftover) = 0;
    virtual void setLeftNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder) = 0;
    virtual void setRightNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder) = 0;
    [[nodiscard]] virtual QWidget *containerView() = 0;
};

/// The quick-remove pane of an installed application, made by name ("QuickRemoveViewController")
/// by its own screen; it embeds a remains view of its own.
class QuickRemovePane : public AppDependeciesContainer
{
public:
    [[nodiscard]] virtual AppDependenciesVC *dependeciesVC() const = 0;
};

/// The service files of the selected application: a header area and a content area whose
/// children depend on whether the selection is a leftover. Leftovers: the remains-overview header
/// and the remains view. Installed applications: the expert-mode panel and the quick-remove pane.
///
///     auto pane = std::make_shared<AppsServiceFilesController>();
///     pane->setSelectedAppItem(item, 0, item->isLeftover());
class AppsServiceFilesController final : public ViewController, public MoveResponderProtocol
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppsServiceFilesController)

public:
    explicit AppsServiceFilesController(const QString &nibName = QStringLiteral("AppsServiceFilesController"));
    ~AppsServiceFilesController() override;

    void setSelectedAppItem(const AppsContainerPtr &item, int filterState, bool isLeftOver);
    [[nodiscard]] AppsContainerPtr selectedAppItem() const { return m_selectedAppItem; }
    void setApplicationVC(AppDependenciesHost *controller);
    [[nodiscard]] AppDependenciesHost *applicationVC() const { return m_applicationVC; }
    [[nodiscard]] AppDependenciesVC *appDepencenciesVC() const;
    [[nodiscard]] AppDependeciesContainer *currentContainer() const { return m_currentWidget ? m_currentContainer : nullptr; }
    [[nodiscard]] bool isLeftOver() const { return m_isLeftOver; }

    void setLeftNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder);
    void setRightNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder);
    void makeFirstResponder() override;

    [[nodiscard]] QWidget *topContainer() const { return m_topContainer; }
    [[nodiscard]] QWidget *contentContainer() const { return m_contentContainer; }
    [[nodiscard]] const std::shared_ptr<ExpertModeSwitchPanelPresenter> &expertModeSwitchPanelPresenter() const { return m_expertPanel; }
    [[nodiscard]] const ViewControllerPtr &defaultHeaderControllerWithContactUsAndNews() const { return m_leftoversHeader; }

    static constexpr int HeaderHeight = 52;

    void loadView() override;

private:
    void rebuild();

    QPointer<QWidget> m_topContainer;
    QPointer<QWidget> m_contentContainer;
    std::shared_ptr<ExpertModeSwitchPanelPresenter> m_expertPanel;
    ViewControllerPtr m_leftoversHeader;
    AppDependenciesHost *m_applicationVC = nullptr;
    AppsContainerPtr m_selectedAppItem;
    int m_filterState = 0;
    bool m_isLeftOver = false;
    std::weak_ptr<MoveResponderProtocol> m_left;
    std::weak_ptr<MoveResponderProtocol> m_right;
    AppDependeciesContainer *m_currentContainer = nullptr; // valid while m_currentWidget lives
    QPointer<QWidget> m_currentWidget;
    ViewControllerPtr m_currentController; // keeps a child made by name alive
};

} // namespace purgo
