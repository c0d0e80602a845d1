/*
 * Keeps a square overlay in the bottom right corner of a host view, and runs an empty-tab scene
 * that centres the empty state's view beneath its title texts. The overlay's manager needs both a
 * reference view and a host before it makes a container; event filters on the two then keep its
 * size and position current. The scene embeds the empty state after the text set-up and again
 * after a window change, and centres it anew on a resize, each time once the base class has done
 * its part.
 */
#include "screens/updates/screen/UpdaterViewBase.h"

#include "engine/texts/UpdaterLocalizable.h"
#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/animations/RemainsView.h"
#include "toolkit/cocoa/LayerHostView.h"

#include <QtCore/QEvent>

namespace purgo {

// ---- the vertical arrow's container

UpdaterViewVerticalSelectedArrowContainerManager::~UpdaterViewVerticalSelectedArrowContainerManager() = default;

void UpdaterViewVerticalSelectedArrowContainerManager::setView(QWidget *view)
{
    // The filter leaves the old view before the pointer changes, since afterwards that view could
    // no longer be reached and would go on sending its events here.
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = view;
    if (m_view)
        m_view->installEventFilter(this);
    generate();
}

animations::FlippedView *UpdaterViewVerticalSelectedArrowContainerManager::container()
{
    if (m_container && !m_container->parentWidget())
        generate();
    // Checked again because generate gives nothing while the reference view or the registered
    // superview is missing.
    return m_container && m_container->parentWidget() ? m_container.data() : nullptr;
}

animations::FlippedView *UpdaterViewVerticalSelectedArrowContainerManager::existingContainer() const
{
    return m_container;
}

void UpdaterViewVerticalSelectedArrowContainerManager::registerSuperView(QWidget *superview)
{
    if (superview == m_registeredSuperView)
        return;
    if (m_registeredSuperView)
        m_registeredSuperView->removeEventFilter(this);
    m_registeredSuperView = superview;
    if (m_registeredSuperView)
        m_registeredSuperView->installEventFilter(this);
    generate();
}

animations::FlippedView *UpdaterViewVerticalSelectedArrowContainerManager::generate()
{
    if (m_container) {
        if (m_container->parentWidget())
            return m_container;
        // A widget without a parent has no owner that would delete it, so it is deleted here
        // before a new one is made.
        delete m_container.data();
        m_container = nullptr;
    }
    if (!m_registeredSuperView || !m_view)
        return nullptr;
    // Mouse-transparent: clicks reach the controls under it.
    auto *container = new animations::FlippedView(m_registeredSuperView);
    container->setObjectName(QStringLiteral("updaterVerticalArrowContainer"));
    container->raise();
    // A child added to a parent that is already visible stays hidden until it is shown.
    container->show();
    // Stored before place runs, because place works on the member and returns early while it is
    // null.
    m_container = container;
    place();
    return container;
}

void UpdaterViewVerticalSelectedArrowContainerManager::place()
{
    if (!m_container || !m_view || !m_container->parentWidget())
        return;
    QWidget *superview = m_container->parentWidget();
    const int side = m_view->width();
    // In a superview of 800 by 600 with a reference view 100 wide, the square lands at x 700, y
    // 600 - 39 - 100 = 461, with sides of 100.
    m_container->setGeometry(superview->width() - side, superview->height() - 39 - side, side, side);
    m_container->raise();
}

bool UpdaterViewVerticalSelectedArrowContainerManager::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends the resize event after the geometry has changed, so place already reads the new
    // sizes. The event is then passed on, so the watched view still handles it.
    if (event->type() == QEvent::Resize && (watched == m_view || watched == m_registeredSuperView))
        place();
    return QObject::eventFilter(watched, event);
}

// ---- the scene

animations::PaletteAnimationConfig UpdaterViewBase::defaultConfig()
{
    return animations::PaletteAnimationConfig{
        QColor::fromRgbF(0.795254f, 0.795254f, 0.795254f, 0.0f), QColor::fromRgbF(0.486924f, 0.563203f, 0.639228f, 1.0f),
        QColor::fromRgbF(0.486275f, 0.564706f, 0.639216f, 1.0f), QColor::fromRgbF(0.152941f, 0.313725f, 0.415686f, 1.0f),
        QColor::fromRgbF(0.486275f, 0.564706f, 0.639216f, 1.0f), QColor::fromRgbF(0.364706f, 0.423529f, 0.478431f, 1.0f)};
}

UpdaterViewBase::UpdaterViewBase(QWidget *parent) : UpdaterViewBase(UpdaterEmptyViewController::make(), parent) {}

UpdaterViewBase::UpdaterViewBase(std::shared_ptr<UpdaterEmptyViewController> emptyView, QWidget *parent)
    : BaseEmptyTabAnimationViewImp(QSize(588, 592), parent), m_updaterEmptyView(std::move(emptyView))
{
    setObjectName(QStringLiteral("UpdaterViewBase"));
    // The palette is set before the text container is set up, because that step hands config() on
    // to the container.
    BaseEmptyTabAnimationViewImp::setConfig(defaultConfig());
    setupTextContainer();
}

UpdaterViewBase::~UpdaterViewBase() = default;

void UpdaterViewBase::setupTextContainer()
{
    BaseEmptyTabAnimationViewImp::setupTextContainer();
    // Without a text container only the texts are skipped; the empty state is still embedded.
    if (animations::CommonTextContainerView *container = textContainer()) {
        container->setTitleText(UpdaterLocalizable::tabEmptySpaceTitle());
        container->setSubtitleText(UpdaterLocalizable::tabEmptySpaceDescription());
        container->setConfig(config());
    }
    embedEmptyView();
}

void UpdaterViewBase::embedEmptyView()
{
    if (!m_updaterEmptyView)
        return;
    QWidget *state = m_updaterEmptyView->view();
    if (!state)
        return;
    // setParent hides a widget, hence the show that follows; the check avoids a needless
    // reparenting when the view is already a child.
    if (state->parentWidget() != this)
        state->setParent(this);
    state->show();
    placeEmptyView();
}

void UpdaterViewBase::placeEmptyView()
{
    if (!m_updaterEmptyView || !m_updaterEmptyView->isViewLoaded())
        return;
    QWidget *state = m_updaterEmptyView->view();
    // The view takes its preferred size whatever the scene's size is. In a scene of 588 by 592 a
    // hint of 300 by 200 gives a top left corner of (144, 196); a hint larger than the scene runs
    // over on both sides.
    QRect frame(QPoint(0, 0), state->sizeHint());
    frame.moveCenter(rect().center());
    state->setGeometry(frame);
    // The title and subtitle stay readable over the illustration.
    if (QWidget *text = textContainer())
        text->raise();
}

void UpdaterViewBase::setupScene(double timeOffset)
{
    BaseEmptyTabAnimationViewImp::setupScene(timeOffset);
    setLayer();
    // The time is read once, so the appliers of all groups start from the same moment and stay in
    // step.
    const double beginTime = currentLayerTime();
    for (const auto *group : {&m_titlesInstantAnimationAppliers, &m_middleAppliersWithRepetition, &m_bottomAppliersWithRepetition}) {
        for (const auto &applier : *group)
            applier->applyAnimations(timeOffset, beginTime);
    }
}

bool UpdaterViewBase::isRemovableOnWindowChange(const QWidget *view) const
{
    // The empty state's view is a child of the scene and must survive the clean-up on a window
    // change; other views are left to the base class's rule.
    if (m_updaterEmptyView && m_updaterEmptyView->isViewLoaded() && view == m_updaterEmptyView->view())
        return false;
    return BaseEmptyTabAnimationViewImp::isRemovableOnWindowChange(view);
}

void UpdaterViewBase::viewDidMoveToWindow()
{
    BaseEmptyTabAnimationViewImp::viewDidMoveToWindow();
    // Attaches the empty state again if it has another parent by now, and in any case shows and
    // centres it.
    embedEmptyView();
}

void UpdaterViewBase::setCheckboxImages(const QHash<int, QImage> &statesImages, const QImage &emphasizedOffImage)
{
    // Without an empty state the pictures are dropped, as the scene keeps no copy.
    if (m_updaterEmptyView)
        m_updaterEmptyView->setCheckboxImages(statesImages, emphasizedOffImage);
}

void UpdaterViewBase::resizeEvent(QResizeEvent *event)
{
    BaseEmptyTabAnimationViewImp::resizeEvent(event);
    placeEmptyView();
}

} // namespace purgo
