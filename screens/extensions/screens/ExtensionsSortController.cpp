/*
 * Builds the sort button's menu once and holds the chosen sort for it. Picking an entry runs
 * `setGroupSortType`, which stores the sort before it tells the delegate, so the delegate can read
 * the new value back from the controller. A change of sort touches no entry: `validateMenu` brings
 * them up to date when the menu is about to open.
 */
#include "screens/extensions/screens/ExtensionsSortController.h"

#include "screens/main-window-controls/SortByButton.h"
#include "engine/texts/ConstStrings.h"
#include "engine/texts/ExtensionsLocalizable.h"

namespace purgo {

AppDepExtensionsSortController::AppDepExtensionsSortController(SortByButton *button, AppDepExtensionsSortControllerDelegate *delegate)
    : m_button(button), m_delegate(delegate)
{
    m_menu = new QMenu(ConstStrings::undisplayableSortMenuTitle());
    for (const SortMenuEntry entry : {SortMenuEntry::newest, SortMenuEntry::newestSeparator, SortMenuEntry::nameAZ,
                                      SortMenuEntry::nameZA, SortMenuEntry::sizeLargeToSmall, SortMenuEntry::sizeSmallToLarge,
                                      SortMenuEntry::separator, SortMenuEntry::selected, SortMenuEntry::state, SortMenuEntry::kind}) {
        const auto sort = sortOfMenuEntry(entry);
        QAction *action = sort ? m_menu->addAction(nameOfSort(*sort)) : m_menu->addSeparator();
        // Separators have no sort, so they get no check mark and no connection, but they are filed
        // in `m_actions` too, so that `validateMenu` can hide them.
        if (sort) {
            action->setCheckable(true);
            connect(action, &QAction::triggered, this, [this, value = *sort] { setGroupSortType(value); });
        }
        m_actions.insert(int(entry), action);
    }
    connect(m_menu, &QMenu::aboutToShow, this, &AppDepExtensionsSortController::validateMenu);
    if (m_button)
        m_button->setMenu(m_menu);
}

AppDepExtensionsSortController::~AppDepExtensionsSortController()
{
    // The button may be gone or carry another menu by now; only this controller's own menu is
    // taken off it before the delete.
    if (m_button && m_button->menu() == m_menu)
        m_button->setMenu(nullptr);
    delete m_menu;
}

void AppDepExtensionsSortController::setGroupSortType(extensions::ExtGroupSortType sort)
{
    m_sortType = sort;
    if (m_delegate)
        m_delegate->appDepExtensionsSortControllerSortDidCHange(*this);
}

QString AppDepExtensionsSortController::getSortTitle(bool shortFormat) const
{
    return ExtensionsLocalizable::sortLabelTitleForSortType(m_sortType, shortFormat);
}

bool AppDepExtensionsSortController::isValidSort(extensions::ExtGroupSortType sort) const
{
    // Without a delegate no sort is valid, which hides the entries that set a sort.
    return m_delegate && m_delegate->appDepExtensionsSortControllerIsSortValid(const_cast<AppDepExtensionsSortController &>(*this), sort);
}

void AppDepExtensionsSortController::validateMenu()
{
    const auto valid = [this](extensions::ExtGroupSortType sort) { return isValidSort(sort); };
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const SortMenuEntryState state = sortMenuEntryState(SortMenuEntry(it.key()), m_sortType, valid);
        it.value()->setVisible(state.visible);
        it.value()->setEnabled(state.enabled);
        // A click toggles a checkable action, so picking the checked entry again clears its mark
        // until this sets it at the next opening.
        if (it.value()->isCheckable())
            it.value()->setChecked(state.checked);
    }
}

} // namespace purgo
