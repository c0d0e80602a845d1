/*
 * Declares an expert-mode switch in three layers: a view controller that holds the widgets, an
 * interface that offers just the view, and a presenter that ties the switch to the removal-mode
 * manager. The presenter owns its view controller and holds the manager and the contact-us
 * presenter by shared pointer. Changes in the manager arrive through the two listener callbacks; a
 * change of the switch leaves the view controller through the one block stored there.
 */
#pragma once

#include "toolkit/ui-kit/controls/Switch.h"
#include "toolkit/ui-kit/views/AnimatedViewContainer.h"
#include "toolkit/common-controls/TextField.h"
#include "engine/removal-review/RemoveRequests.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace purgo {

class ContactUsAndNewsPanelPresenterImpl;

/// The "Expert Mode" switch with its title and the place of the contact-us and news panel.
class ExpertModeSwitchPanelViewController final
{
public:
    /// `withContactUsContainer` false: a panel without the two buttons.
    explicit ExpertModeSwitchPanelViewController(bool withContactUsContainer = true);
    ~ExpertModeSwitchPanelViewController();
    ExpertModeSwitchPanelViewController(const ExpertModeSwitchPanelViewController &) = delete;
    ExpertModeSwitchPanelViewController &operator=(const ExpertModeSwitchPanelViewController &) = delete;

    [[nodiscard]] QWidget *view();
    // False also when there is no switch, so a caller can't tell a missing switch from one that is
    // off.
    [[nodiscard]] bool isSwitchOn() const { return m_switch && m_switch->isOn(); }
    void setSwitchOn(bool on);
    [[nodiscard]] bool isSwitchEnabled() const { return m_switch && m_switch->enableUserInteraction(); }
    void setSwitchEnabled(bool enabled);
    // One block is kept: a second call replaces the first, and an empty function clears it.
    void setSwitchDidChangeStateBlock(std::function<void()> block) { m_switchDidChangeStateBlock = std::move(block); }
    void switchStateDidChangeAction();
    // Null in a panel made with `withContactUsContainer` false, so test it before use.
    [[nodiscard]] const std::shared_ptr<AtomPresenterContainerImpl> &contactUsAndNewsPanelContainer() const { return m_container; }
    [[nodiscard]] TQSwitch *expertModeSwitch() const { return m_switch; }
    [[nodiscard]] TQTextField *titleField() const { return m_title; }

private:
    void viewDidLoad();

    bool m_withContainer;
    QPointer<QWidget> m_view;
    // Guarded pointers: they don't keep the widgets alive and turn null when Qt destroys them, for
    // instance along with a parent. The getters can therefore return null.
    QPointer<TQSwitch> m_switch;
    QPointer<TQTextField> m_title;
    QPointer<QWidget> m_contactUsAndNewsContainerView;
    std::shared_ptr<AtomPresenterContainerImpl> m_container;
    std::function<void()> m_switchDidChangeStateBlock;
};

/// What the service-files pane shows of the panel.
class ExpertModeSwitchPanelPresenter
{
public:
    virtual ~ExpertModeSwitchPanelPresenter() = default;
    [[nodiscard]] virtual QWidget *view() = 0;
};

/// Keeps the switch and the removal-mode manager in step both ways; the switch takes no clicks
/// while the manager accepts no change.
///
///     auto presenter = ExpertModeSwitchPanelPresenterImpl::make();
///     layout->addWidget(presenter->view());
class ExpertModeSwitchPanelPresenterImpl final : public ExpertModeSwitchPanelPresenter,
                                                 public AppsRemoveModeManagerListener,
                                                 public std::enable_shared_from_this<ExpertModeSwitchPanelPresenterImpl>
{
public:
    // The constructor is private, so outside callers come through here and get an object already
    // owned by a shared_ptr.
    [[nodiscard]] static std::shared_ptr<ExpertModeSwitchPanelPresenterImpl> make(bool withContactUsContainer = true);
    ~ExpertModeSwitchPanelPresenterImpl() override;

    [[nodiscard]] QWidget *view() override { return m_vc->view(); }
    // The reference is valid as long as the presenter lives, since the presenter is the
    // controller's sole owner.
    [[nodiscard]] ExpertModeSwitchPanelViewController &vc() const { return *m_vc; }
    [[nodiscard]] const std::shared_ptr<ContactUsAndNewsPanelPresenterImpl> &contactUsAndNewsPanelPresenter() const { return m_contactUs; }

    void appsRemoveModeManagerEnabledStateChanged(AppsRemoveModeManager &manager) override;
    void appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager) override;

private:
    ExpertModeSwitchPanelPresenterImpl(bool withContactUsContainer);
    // Separate from the constructor because shared_from_this() and weak_from_this() are of no use
    // until a shared_ptr owns the object, which is not yet so during construction.
    void configure();
    void updateSwitchEnabled();
    void switchDidChange();

    std::unique_ptr<ExpertModeSwitchPanelViewController> m_vc;
    std::shared_ptr<ContactUsAndNewsPanelPresenterImpl> m_contactUs;
    std::shared_ptr<AppsRemoveModeManager> m_manager;
};

} // namespace purgo
