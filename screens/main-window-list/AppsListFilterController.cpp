/*
 * Routes a filter choice, made in code or in the pop-up menu, to one method that retitles the
 * button and then tells the delegate. The current state is read back from the delegate whenever a
 * title or check mark needs it, so nothing here can drift from the list. Both the button and the
 * delegate may be gone at any call, and each is tested before use.
 */
#include "screens/main-window-list/AppsListFilterController.h"

#include "engine/texts/AppsListLocalizable.h"

#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>

namespace purgo {

AppsListFilterController::AppsListFilterController(std::weak_ptr<AppsListFilterControllerDelegate> delegate,
                                                   QAbstractButton *filterButton, QObject *parent)
    : QObject(parent), m_delegate(std::move(delegate)), m_filterButton(filterButton), m_filterMenu(new QMenu)
{
}

AppsListFilterController::~AppsListFilterController()
{
    // The menu was created without a parent, so no other object deletes it; the QPointer reads
    // null if it is already gone, and deleting null does nothing.
    delete m_filterMenu;
}

void AppsListFilterController::setFilterState(std::int32_t state)
{
    // Folds unknown values into "selected": 7 or -1 reaches the delegate as 1.
    if (state == 2)
        filterIncompatibleAppsPressed();
    else if (state != 0)
        filterSelectedPressed();
    else
        filterAllPressed();
}

void AppsListFilterController::setCurrentCategoryFilterState(std::int32_t state)
{
    if (m_filterButton)
        m_filterButton->setText(localizedNameOfFilter(state));
    if (const auto delegate = m_delegate.lock())
        delegate->onFilterControllerChangedFilterState(state);
}

void AppsListFilterController::updateFilterButtonTitle()
{
    // Only the title changes here; the delegate is not notified.
    const auto delegate = m_delegate.lock();
    if (m_filterButton && delegate)
        m_filterButton->setText(localizedNameOfFilter(delegate->currentFilterStateForFilterController()));
}

QString AppsListFilterController::localizedNameOfFilter(std::int32_t state) const
{
    if (state == 2)
        return AppsListLocalizable::filterIncompatibleApps();
    if (state != 0)
        return AppsListLocalizable::filterSelected();
    const auto delegate = m_delegate.lock();
    // An expired delegate counts as the applications screen.
    return !delegate || delegate->isApplicationsOnScreen() ? AppsListLocalizable::filterAllApplications()
                                                           : AppsListLocalizable::filterAllRemains();
}

QList<FilterMenuItem> AppsListFilterController::contextMenuItems() const
{
    const auto delegate = m_delegate.lock();
    const std::int32_t state = delegate ? delegate->currentFilterStateForFilterController() : 0;
    QList<FilterMenuItem> items{{0, localizedNameOfFilter(0), state == 0}};
    if (delegate && delegate->isSomeItemsSelectedForRemove())
        items.append({1, localizedNameOfFilter(1), state == 1});
    return items;
}

QPoint AppsListFilterController::contextMenuPosition() const
{
    if (!m_filterButton)
        return {};
    // For a button 20 high, the local point is (-2, 25).
    return m_filterButton->mapToGlobal(QPoint(-2, m_filterButton->height() + 5));
}

void AppsListFilterController::showContextMenu()
{
    if (!m_filterButton)
        return;
    // Drops the previous actions along with their connections, so items don't pile up between
    // openings.
    m_filterMenu->clear();
    for (const FilterMenuItem &item : contextMenuItems()) {
        QAction *action = m_filterMenu->addAction(item.title);
        action->setCheckable(true);
        action->setChecked(item.checked);
        const std::int32_t state = item.state;
        connect(action, &QAction::triggered, this, [this, state] { setCurrentCategoryFilterState(state); });
    }
    // popup() returns at once, so a choice arrives later through the connected lambdas, which hold
    // their state by value.
    m_filterMenu->popup(contextMenuPosition());
}

} // namespace purgo
