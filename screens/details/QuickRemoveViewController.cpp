/*
 * Runs a pane with a header above one of two contents, picked by the cached expert-mode flag.
 * loadView() builds the containers, shows the first content without a fade and then subscribes to
 * mode and data changes. A mode change comes in through ModeListener and ends in showContent(),
 * which tracks the settled content in m_content, the one being brought in in m_incoming and the
 * running animation in m_fade. A selection goes to the outline and the header, and the remembered
 * item and configuration let later data notifications skip a header that would read the same.
 */
#include "screens/details/QuickRemoveViewController.h"

#include "screens/details/AppDependenciesVC.h"
#include "screens/details/AppFileInfoPresenter.h"
#include "screens/details/AppGeneralInfoPresenter.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "engine/removal-review/RemoveRequests.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QParallelAnimationGroup>
#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

/// Space between the pane's edges and its header card and content.
constexpr int PaneInset = 12;

/// The header made by name, held for the presenter.
class NamedGeneralInfoView final : public AppGeneralInfoView
{
public:
    NamedGeneralInfoView(ViewControllerPtr controller, AppGeneralInfoView *view) : m_controller(std::move(controller)), m_view(view) {}
    QWidget *view() override { return m_view->view(); }
    void configure(const AppGeneralInfoPresenterConfigPtr &config) override { m_view->configure(config); }
    void setExpertModeSwitchOn(bool on, bool animated) override { m_view->setExpertModeSwitchOn(on, animated); }
    void setSwitchExpertModeBlock(std::function<void()> block) override { m_view->setSwitchExpertModeBlock(std::move(block)); }

private:
    ViewControllerPtr m_controller;
    // The same object that m_controller keeps alive, seen through its view interface; it must not
    // outlive that pointer.
    AppGeneralInfoView *m_view;
};

/// Without a registered header: an empty area of the header's size.
class BlankGeneralInfoView final : public AppGeneralInfoView
{
public:
    QWidget *view() override
    {
        // Made on first request and without a parent. The QPointer turns null if a layout's parent
        // deletes the widget, so a later call makes a new one instead of returning a dangling
        // pointer.
        if (!m_view)
            m_view = new QWidget;
        return m_view;
    }
    void configure(const AppGeneralInfoPresenterConfigPtr &) override {}
    void setExpertModeSwitchOn(bool, bool) override {}
    void setSwitchExpertModeBlock(std::function<void()>) override {}

private:
    QPointer<QWidget> m_view;
};

// Never returns null. A dynamic_cast of a null pointer gives null, so a name that yields no
// controller and a controller of another type both end in the blank header.
std::unique_ptr<AppGeneralInfoView> makeGeneralInfoView()
{
    ViewControllerPtr controller = ViewControllerFactory::instantiateFromNib(QStringLiteral("AppGeneralInfoViewContoller"));
    if (auto *view = dynamic_cast<AppGeneralInfoView *>(controller.get()))
        return std::make_unique<NamedGeneralInfoView>(controller, view);
    return std::make_unique<BlankGeneralInfoView>();
}

// Finds the content's opacity effect or installs one. A widget holds one graphics effect and owns
// it, so an effect of another kind would be replaced and deleted here.
QGraphicsOpacityEffect *opacityOf(QWidget *content)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(content->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(content);
        effect->setOpacity(1.0); // the effect starts at 0.7 otherwise
        content->setGraphicsEffect(effect);
    }
    return effect;
}

// Removing the effect also deletes it, so no pointer from opacityOf() may be kept across a call
// with 1.0. At 0.4 the effect stays and carries the value; at 1.0 it is gone, and alphaOf() reads
// its absence as 1.0.
void setAlpha(QWidget *content, double alpha)
{
    if (alpha >= 1.0) {
        // Fully shown: no effect left to slow the drawing down.
        content->setGraphicsEffect(nullptr);
        return;
    }
    opacityOf(content)->setOpacity(alpha);
}

} // namespace

/// Forwards the remove-mode manager's changes while the controller lives.
class QuickRemoveViewController::ModeListener final : public AppsRemoveModeManagerListener
{
public:
    explicit ModeListener(QuickRemoveViewController *owner) : m_owner(owner) {}
    void appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager) override
    {
        // Null once the controller is destroyed, so a late notification is dropped.
        if (m_owner)
            m_owner->appsRemoveModeManagerModeChanged(manager);
    }
    void appsRemoveModeManagerEnabledStateChanged(AppsRemoveModeManager &) override {}

private:
    QPointer<QuickRemoveViewController> m_owner;
};

QuickRemoveViewController::QuickRemoveViewController(const QString &nibName) : ViewController(nibName)
{
    // Both contents and the header live as long as the controller.
    m_dependeciesVC = new AppDependenciesVC;
    m_general = AppGeneralInfoPresenterImpl::make(makeGeneralInfoView());
    m_fileInfo = std::make_unique<AppFileInfoPresenterImpl>();
}

// m_listener is set only in loadView(), so a controller whose view was never loaded has nothing to
// unregister. The QPointers are already null for contents deleted along with the container.
QuickRemoveViewController::~QuickRemoveViewController()
{
    if (m_listener)
        AppsRemoveModeManager::shared()->removeListener(m_listener);
    // Views not inside the pane's view are not deleted with it.
    if (m_dependeciesVC && !m_dependeciesVC->parentWidget())
        delete m_dependeciesVC.data();
    if (m_emptyFileInfo && !m_emptyFileInfo->parentWidget())
        delete m_emptyFileInfo.data();
}

void QuickRemoveViewController::loadView()
{
    auto *root = new ColoredView;
    root->setBackgroundColor(color(FigmaColor::bg_10));
    auto *layout = new QVBoxLayout(root);
    // The header's card and the content stand clear of the pane's edges, in line with the
    // expert-mode switch above them.
    layout->setContentsMargins(PaneInset, 0, PaneInset, PaneInset);
    layout->setSpacing(0);
    // The header's height follows its layout (shorter in expert mode).
    m_generalInformationContainer = new QWidget(root);
    auto *headerLayout = new QVBoxLayout(m_generalInformationContainer);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_dependenciesContainerView = new QWidget(root);
    layout->addWidget(m_generalInformationContainer);
    layout->addWidget(m_dependenciesContainerView, 1);
    setView(root);

    m_dependeciesVC->setIsBarsVisible(false);
    if (QWidget *header = m_general->view())
        headerLayout->addWidget(header);
    const auto manager = AppsRemoveModeManager::shared();
    // Read before showContent(), which picks the content from this cache.
    m_isExpertModeTurnOnCache = manager->isExpertModeTurnOn();
    showContent(false);
    m_listener = std::make_shared<ModeListener>(this);
    manager->addListener(m_listener);
    const QPointer<QuickRemoveViewController> self(this);
    // Delivered on the main queue because the block changes widgets. It captures a QPointer, so a
    // notification that arrives after the controller is gone does nothing.
    m_dataChanged = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::ContainerDataChangedNotificationName(), QVariant(),
        [self](const platform::Notification &) {
            if (self)
                self->refreshGeneralInformation();
        },
        platform::DispatchQueue::main());
}

// Only size and count are compared: with an equal size, 120 files against 120 keeps the header,
// while 121 replaces it. An application that no longer exists, or a header not yet configured,
// ends the call early.
void QuickRemoveViewController::refreshGeneralInformation()
{
    const AppsContainerPtr item = m_item.lock();
    if (!item || !m_shownConfig)
        return;
    AppGeneralInfoPresenterConfigPtr config = AppGeneralInfoPresenterConfig::fromItem(item);
    if (config->size == m_shownConfig->size && config->count == m_shownConfig->count)
        return;
    // Stored before the move below, after which config may be empty.
    m_shownConfig = config;
    m_general->configure(std::move(config));
}

// Brings in the content for the cached mode. Callers update m_isExpertModeTurnOnCache first; the
// switch is complete only when finish has run, and until then m_content still names the old
// content.
void QuickRemoveViewController::showContent(bool animated, std::function<void()> completion)
{
    m_dependeciesVC->setIsSelectionEnable(m_isExpertModeTurnOnCache);
    QWidget *content = m_dependeciesVC;
    if (!m_isExpertModeTurnOnCache) {
        content = m_fileInfo->view();
        if (!content) {
            if (!m_emptyFileInfo)
                m_emptyFileInfo = new QWidget;
            content = m_emptyFileInfo;
        }
    }
    // A switch during a fade: that fade stops where it stands, and a content that was fading in
    // and is not wanted now goes at once.
    if (m_fade) {
        // An animation stopped before its end does not emit finished, so neither finish nor the
        // completion of the interrupted fade runs.
        m_fade->stop();
        m_fade->deleteLater();
    }
    // With A settled and B fading in, a switch back to A removes B here. If B is wanted again
    // while A is fading back in, m_incoming equals m_content, so A stays and becomes the content
    // to fade out.
    if (m_incoming && m_incoming != content && m_incoming != m_content) {
        m_incoming->hide();
        m_incoming->setParent(nullptr);
        setAlpha(m_incoming, 1.0);
    }
    QWidget *previous = m_content;
    // Back to the content on show before its fade-out ended: it fades in from where it stands.
    const double startAlpha = content == previous ? alphaOf(content) : 0.0;
    // Set before show(), so a new content does not flash at full opacity. A content caught at 0.6
    // while fading out goes on from 0.6.
    setAlpha(content, startAlpha);
    if (content->parentWidget() != m_dependenciesContainerView)
        addToContainer(content, m_dependenciesContainerView);
    // Changing a widget's parent hides it, so it has to be shown again; raise() then puts it above
    // the content it overlaps during the fade.
    content->show();
    content->raise();
    m_incoming = content;

    // Shared by the immediate and the animated path. The comparison with previous keeps a content
    // that is shown again from being taken out of the pane.
    const auto finish = [this, content, previous] {
        m_content = content;
        m_incoming = nullptr;
        if (previous && previous != content) {
            previous->hide();
            previous->setParent(nullptr);
            setAlpha(previous, 1.0);
        }
    };
    if (!animated) {
        setAlpha(content, 1.0);
        finish();
        if (completion)
            completion();
        return;
    }
    // The two animations are children of the group, so deleting the group frees them too.
    auto *group = new QParallelAnimationGroup(this);
    m_fade = group;
    auto *fadeIn = new QPropertyAnimation(opacityOf(content), "opacity", group);
    fadeIn->setDuration(FadeDurationMs);
    fadeIn->setStartValue(startAlpha);
    fadeIn->setEndValue(1.0);
    group->addAnimation(fadeIn);
    if (previous && previous != content) {
        auto *fadeOut = new QPropertyAnimation(opacityOf(previous), "opacity", group);
        fadeOut->setDuration(FadeDurationMs);
        // Starts from the present opacity, so a content caught at 0.3 goes from 0.3 to 0 without
        // jumping back to 1.
        fadeOut->setStartValue(alphaOf(previous));
        fadeOut->setEndValue(0.0);
        group->addAnimation(fadeOut);
    }
    const QPointer<QuickRemoveViewController> self(this);
    connect(group, &QAbstractAnimation::finished, this, [self, group, content, finish, completion] {
        group->deleteLater();
        // A newer switch may have put its own group here already, and that one must stay.
        if (self && self->m_fade == group)
            self->m_fade = nullptr;
        // Only the newest fade decides what the pane shows.
        if (self && self->m_incoming == content) {
            setAlpha(content, 1.0);
            finish();
        }
        if (completion)
            completion();
    });
    group->start();
}

double QuickRemoveViewController::alphaOf(QWidget *content)
{
    const auto *effect = content ? qobject_cast<QGraphicsOpacityEffect *>(content->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

void QuickRemoveViewController::appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager)
{
    const bool on = manager.isExpertModeTurnOn();
    if (on == m_isExpertModeTurnOnCache)
        return;
    // A repeated report of the same mode has returned above, so it starts no fade. The cache must
    // change before showContent() reads it.
    m_isExpertModeTurnOnCache = on;
    showContent(true);
}

// Outside expert mode there is no outline to take the keyboard, so the focus goes to the right
// neighbour if it still exists.
void QuickRemoveViewController::makeFirstResponder()
{
    if (m_isExpertModeTurnOnCache) {
        m_dependeciesVC->makeFirstResponder();
        return;
    }
    if (const auto right = m_right.lock())
        right->makeFirstResponder();
}

AppDependenciesVC *QuickRemoveViewController::dependeciesVC() const
{
    return m_dependeciesVC;
}

void QuickRemoveViewController::setController(AppDependenciesHost *controller)
{
    m_dependeciesVC->setController(controller);
}

// The last argument is ignored; the outline is given false in its place.
void QuickRemoveViewController::setSelectedAppItem(const AppsContainerPtr &item, int filterState, bool)
{
    (void)view();
    m_dependeciesVC->setSelectedAppItem(item, filterState, false);
    m_item = item;
    // The list reports "nothing selected" at each refresh while a scan fills it: an empty header
    // stays as it is.
    if (!item && m_headerShowsNothing)
        return;
    // Given null, null and then an item, the first call shows the empty header, the second returns
    // above and the third fills it.
    m_headerShowsNothing = !item;
    m_shownConfig = item ? AppGeneralInfoPresenterConfig::fromItem(item) : AppGeneralInfoPresenterConfig::empty();
    m_general->configure(m_shownConfig);
    if (item)
        m_fileInfo->showItem(item);
}

void QuickRemoveViewController::setLeftNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder)
{
    m_left = responder;
    m_dependeciesVC->setLeftNextResponder(responder);
}

void QuickRemoveViewController::setRightNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder)
{
    m_right = responder;
    m_dependeciesVC->setRightNextResponder(responder);
}

// Has to run before the pane is asked for by name. An empty nib name falls back to the class's
// own.
void registerQuickRemoveViewController()
{
    ViewControllerFactory::registerClass(QStringLiteral("QuickRemoveViewController"), [](const QString &nibName) -> ViewControllerPtr {
        return std::make_shared<QuickRemoveViewController>(nibName.isEmpty() ? QStringLiteral("QuickRemoveViewController") : nibName);
    });
}

} // namespace purgo
