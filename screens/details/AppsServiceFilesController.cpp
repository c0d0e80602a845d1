/*
 * Shows the selected application under one of two headers, with one of two content children,
 * chosen by the leftover flag. The selection and the list controller are stored here, so they
 * outlive a child and are handed to its replacement. A selection whose flag differs from the last
 * one rebuilds both areas; with the same flag the existing child just receives the new item.
 * Before the view is loaded, a selection is only remembered, and the first non-null item triggers
 * loading, which ends in rebuild.
 */
#include "screens/details/AppsServiceFilesController.h"
#include "screens/pane-header/HeaderWithContactUsAndNews.h"

#include "screens/details/AppDependenciesVC.h"
#include "engine/texts/AppModelLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/cocoa/AppearanceObserver.h"
#include "screens/main-window-panels/ExpertModeSwitchPanel.h"

#include <QtCore/QLoggingCategory>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcServiceFiles, "purgo.details.service-files")

void clearChildren(QWidget *area)
{
    // The area must already have a layout, as those from makeArea do.
    QLayout *layout = area->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Detaching takes the widget out of the area without deleting it, so whoever owns it can
        // place it again or delete it.
        if (QWidget *widget = item->widget())
            widget->setParent(nullptr);
        // takeAt hands over the layout item, which is separate from the widget it wraps and has to
        // be freed here.
        delete item;
    }
}

QWidget *makeArea(QWidget *parent)
{
    auto *area = new QWidget(parent);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto applyGround = [area] {
        QPalette palette = area->palette();
        palette.setColor(QPalette::Window, appropriateAppearance_cgColor(color(FigmaColor::bg_10)));
        area->setPalette(palette);
    };
    applyGround();
    // Without this, Qt would not fill the child widget with the Window colour set above.
    area->setAutoFillBackground(true);
    // The area sets its own ground, so its parent (which follows the application's palette)
    // tells it of a switch of appearance.
    if (parent) {
        auto *appearance = new AppearanceObserver(parent, area);
        appearance->addApearanceUpdateHandlerFor(QStringLiteral("ground"), applyGround);
    }
    return area;
}

} // namespace

AppsServiceFilesController::AppsServiceFilesController(const QString &nibName)
    : ViewController(nibName), m_expertPanel(ExpertModeSwitchPanelPresenterImpl::make()),
      m_leftoversHeader(ViewControllerFactory::instantiateFromNib(QStringLiteral("DefaultHeaderControllerWithContactUsAndNews")))
{
    // The header is made by name, so its type is checked at run time; one of another type is left
    // without these texts.
    if (auto *header = dynamic_cast<HeaderWithContactUsAndNews *>(m_leftoversHeader.get()))
        header->configureHeader(AppModelLocalizable::remainsOverviewTabTitle(), AppModelLocalizable::remainsOverviewTabDescription());
}

AppsServiceFilesController::~AppsServiceFilesController()
{
    // The header views belong to their presenters, not to the areas.
    if (m_topContainer)
        clearChildren(m_topContainer);
}

void AppsServiceFilesController::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("AppsServiceFilesController"));
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_topContainer = makeArea(root);
    m_topContainer->setFixedHeight(HeaderHeight);
    m_contentContainer = makeArea(root);
    layout->addWidget(m_topContainer);
    layout->addWidget(m_contentContainer, 1);
    setView(root);
    // The areas exist by now, so this creates the first child and gives it whatever selection was
    // stored before loading.
    rebuild();
}

void AppsServiceFilesController::setSelectedAppItem(const AppsContainerPtr &item, int filterState, bool isLeftOver)
{
    m_selectedAppItem = item;
    m_filterState = filterState;
    // Compared before the flag is overwritten. The new values are all stored before rebuild or
    // view() runs, since rebuild reads them from the members. For example, going from an installed
    // application to a leftover rebuilds; going on to a second leftover does not.
    const bool changed = isLeftOver != m_isLeftOver;
    m_isLeftOver = isLeftOver;
    // A choice of nothing builds nothing yet: the pane is not shown for it, and the child made
    // when the view loads is given what was chosen last.
    if (changed && isViewLoaded())
        rebuild();
    else if (!isViewLoaded() && item)
        (void)view();
    // For a child that was kept, this is the only delivery of the new selection; a child just made
    // by rebuild has already received it once.
    if (AppDependeciesContainer *child = currentContainer())
        child->setSelectedAppItem(item, filterState, isLeftOver);
}

void AppsServiceFilesController::setApplicationVC(AppDependenciesHost *controller)
{
    // Kept as a plain pointer that is not owned here; rebuild passes it to later children.
    m_applicationVC = controller;
    if (AppDependeciesContainer *child = currentContainer())
        child->setController(controller);
}

AppDependenciesVC *AppsServiceFilesController::appDepencenciesVC() const
{
    AppDependeciesContainer *child = currentContainer();
    if (!child)
        return nullptr;
    // The leftover child is itself the remains view, while the quick-remove pane embeds one and
    // has to be asked for it. The result is null before the view loads or when no pane could be
    // made.
    if (m_isLeftOver)
        return dynamic_cast<AppDependenciesVC *>(child);
    if (auto *pane = dynamic_cast<QuickRemovePane *>(child))
        return pane->dependeciesVC();
    return nullptr;
}

void AppsServiceFilesController::setLeftNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder)
{
    // Held weakly, so this controller does not keep its neighbour alive; lock() gives null once
    // the neighbour is gone.
    m_left = responder;
    if (AppDependeciesContainer *child = currentContainer()) {
        child->setLeftNextResponder(m_left.lock());
        child->setRightNextResponder(m_right.lock());
    }
}

void AppsServiceFilesController::setRightNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder)
{
    m_right = responder;
    if (AppDependeciesContainer *child = currentContainer()) {
        child->setLeftNextResponder(m_left.lock());
        child->setRightNextResponder(m_right.lock());
    }
}

void AppsServiceFilesController::makeFirstResponder()
{
    if (AppDependeciesContainer *child = currentContainer())
        child->makeFirstResponder();
}

void AppsServiceFilesController::rebuild()
{
    if (m_topContainer) {
        clearChildren(m_topContainer);
        // Both headers live as long as this controller and only their views are swapped, unlike
        // the content child, which is made anew each time.
        QWidget *header = m_isLeftOver ? m_leftoversHeader->view() : m_expertPanel->view();
        m_topContainer->layout()->addWidget(header);
        // Qt hides a widget when its parent changes, so a header that was detached earlier has to
        // be shown again.
        header->show();
    }
    if (!m_contentContainer)
        return;
    clearChildren(m_contentContainer);
    // Deleting the widget clears the QPointer, so currentContainer() already answers null before
    // the raw container pointer is reset.
    delete m_currentWidget;
    m_currentContainer = nullptr;
    m_currentController.reset();

    if (m_isLeftOver) {
        // The remains view is both widget and container, so no separate controller is kept for it;
        // adding it to the layout below gives it a parent.
        auto *remains = new AppDependenciesVC;
        m_currentContainer = remains;
        m_currentWidget = remains;
    } else {
        m_currentController = ViewControllerFactory::instantiateFromNib(QStringLiteral("QuickRemoveViewController"));
        if (auto *pane = dynamic_cast<QuickRemovePane *>(m_currentController.get())) {
            m_currentContainer = pane;
            m_currentWidget = pane->containerView();
        } else {
            // The widget of the other controller is still displayed, but m_currentContainer stays
            // null, so selections, responders and focus requests are not passed to it.
            qCWarning(lcServiceFiles) << "no quick-remove pane is registered; the installed application shows no service files";
            m_currentWidget = m_currentController->view();
        }
    }
    if (AppDependeciesContainer *child = currentContainer()) {
        // A new child knows nothing of earlier calls, so it is brought up to date from the stored
        // members.
        child->setSelectedAppItem(m_selectedAppItem, m_filterState, m_isLeftOver);
        child->setController(m_applicationVC);
    }
    if (m_currentWidget)
        m_contentContainer->layout()->addWidget(m_currentWidget);
}

} // namespace purgo
