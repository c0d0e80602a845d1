/*
 * Shows a switch with a title and keeps it in step with the shared AppsRemoveModeManager. The view
 * controller only builds the widgets and reports a flip through a block; the presenter owns it,
 * writes flips to the manager and, as the manager's listener, brings changes made elsewhere back
 * to the switch. The presenter has to be created through make(), which builds the view before it
 * sets any state.
 */
#include "screens/main-window-panels/ExpertModeSwitchPanel.h"

#include "engine/texts/AppsListLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"

#include <QtWidgets/QHBoxLayout>

namespace purgo {

ExpertModeSwitchPanelViewController::ExpertModeSwitchPanelViewController(bool withContactUsContainer)
    : m_withContainer(withContactUsContainer)
{
}

ExpertModeSwitchPanelViewController::~ExpertModeSwitchPanelViewController()
{
    // The switch, the title and the container widget are children of the view and go with it, as
    // does the connection that captures this.
    delete m_view;
}

QWidget *ExpertModeSwitchPanelViewController::view()
{
    if (!m_view)
        viewDidLoad();
    return m_view;
}

void ExpertModeSwitchPanelViewController::viewDidLoad()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("ExpertModeSwitchPanel"));
    auto *layout = new QHBoxLayout(m_view);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(8);
    m_switch = new TQSwitch(m_view);
    // The switch is made in code and not loaded from a form, so the call a form would bring is
    // made by hand.
    m_switch->awakeFromNib();
    m_switch->setColors(color(FigmaColor::switcher_bg2), color(FigmaColor::switcher_circle2), color(FigmaColor::switcher_bg1),
                        color(FigmaColor::switcher_circle1));
    m_switch->setFixedSize(50, 20);
    QObject::connect(m_switch, &TQSwitch::action, m_view, [this] { switchStateDidChangeAction(); });
    m_title = new TQTextField(m_view);
    const QString title = AppsListLocalizable::expertModeTitle();
    m_title->setAttributedStringValue(MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left,
                                                                          LineBreakMode::byTruncatingMiddle, std::nullopt,
                                                                          std::nullopt, FigmaTextStyle::footnote_4)
                                          ->convertString(title));
    // The switch carries the label; the title is hidden from accessibility.
    m_switch->setAccessibleName(title);
    m_title->setAccessibleName(QString());
    layout->addWidget(m_switch, 0, Qt::AlignVCenter);
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // Without the container m_container stays empty, and the presenter tests for that. The width
    // of 62 fits two buttons of 28 with a gap of 6.
    if (m_withContainer) {
        m_contactUsAndNewsContainerView = new QWidget(m_view);
        m_contactUsAndNewsContainerView->setFixedSize(62, 28);
        layout->addWidget(m_contactUsAndNewsContainerView, 0, Qt::AlignVCenter);
        m_container = AtomPresenterContainerImpl::make(m_contactUsAndNewsContainerView);
    }
}

void ExpertModeSwitchPanelViewController::setSwitchOn(bool on)
{
    // Before the view is built the value is dropped, not kept for later.
    if (m_switch)
        m_switch->setIsOn(on);
}

void ExpertModeSwitchPanelViewController::setSwitchEnabled(bool enabled)
{
    if (m_switch && m_switch->enableUserInteraction() != enabled)
        m_switch->setEnableUserInteraction(enabled);
}

void ExpertModeSwitchPanelViewController::switchStateDidChangeAction()
{
    if (m_switchDidChangeStateBlock)
        m_switchDidChangeStateBlock();
}

// The order matters. The view comes first, because the setters do nothing without a switch;
// configure() needs the shared pointer to exist already; and the listener is added last, so that
// no notice reaches a presenter that is half set up.
std::shared_ptr<ExpertModeSwitchPanelPresenterImpl> ExpertModeSwitchPanelPresenterImpl::make(bool withContactUsContainer)
{
    std::shared_ptr<ExpertModeSwitchPanelPresenterImpl> presenter(new ExpertModeSwitchPanelPresenterImpl(withContactUsContainer));
    (void)presenter->m_vc->view();
    presenter->configure();
    if (const auto &container = presenter->m_vc->contactUsAndNewsPanelContainer(); container && presenter->m_contactUs)
        container->setPresenter(presenter->m_contactUs);
    presenter->m_manager->addListener(presenter);
    return presenter;
}

ExpertModeSwitchPanelPresenterImpl::ExpertModeSwitchPanelPresenterImpl(bool withContactUsContainer)
    : m_vc(std::make_unique<ExpertModeSwitchPanelViewController>(withContactUsContainer)),
      m_contactUs(ContactUsAndNewsPanelPresenterImpl::make()),
      m_manager(AppsRemoveModeManager::shared())
{
}

// A destructor can no longer get a shared pointer to its own object, so an aliasing one is built:
// it has an empty owner and points at this, which gives the manager the address to remove without
// owning or deleting anything.
ExpertModeSwitchPanelPresenterImpl::~ExpertModeSwitchPanelPresenterImpl()
{
    // The manager holds listeners weakly; an expired entry is dropped by it.
    if (m_manager)
        m_manager->removeListener(std::shared_ptr<AppsRemoveModeManagerListener>(std::shared_ptr<void>(), this));
}

void ExpertModeSwitchPanelPresenterImpl::configure()
{
    // The presenter owns the view controller that stores this block, so a strong pointer here
    // would form a cycle and neither would be freed.
    m_vc->setSwitchDidChangeStateBlock([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->switchDidChange();
    });
    m_vc->setSwitchOn(m_manager->isExpertModeTurnOn());
    updateSwitchEnabled();
}

void ExpertModeSwitchPanelPresenterImpl::updateSwitchEnabled()
{
    m_vc->setSwitchEnabled(m_manager->isPosibleToChangeMode());
}

void ExpertModeSwitchPanelPresenterImpl::switchDidChange()
{
    // The switch has already moved when this runs, so its state is the mode the user wants. It is
    // passed on only while the manager allows a change.
    if (m_manager->isPosibleToChangeMode())
        m_manager->setIsExpertModeTurnOn(m_vc->isSwitchOn());
}

void ExpertModeSwitchPanelPresenterImpl::appsRemoveModeManagerEnabledStateChanged(AppsRemoveModeManager &)
{
    updateSwitchEnabled();
}

void ExpertModeSwitchPanelPresenterImpl::appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager)
{
    // After a flip by the user the switch already matches the manager and is left alone. When the
    // mode was turned on elsewhere, the manager says true and the switch false, and the switch
    // follows.
    if (manager.isExpertModeTurnOn() != m_vc->isSwitchOn())
        m_vc->setSwitchOn(manager.isExpertModeTurnOn());
}

} // namespace purgo
