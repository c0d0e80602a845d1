#pragma once

#include "engine/extensions/model/ExtGroupTypes.h"
#include "screens/extensions/screens/ExtensionsScreenInterfaces.h"
#include "screens/main-window-controls/SortByButton.h"
#include "screens/extensions/screens/ExtensionsSorting.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include <optional>

class QAction;

namespace purgo {

class AppDepExtensionsSortController;

/// The sort menu behind a sort button: newest, then the name, size, selected, state and kind
/// orders, each entry shown, enabled and checked by `sortMenuEntryState` whenever the menu opens.
/// The delegate (not owned) outlives the controller.
class AppDepExtensionsSortController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDepExtensionsSortController)

public:
    AppDepExtensionsSortController(SortByButton *button, AppDepExtensionsSortControllerDelegate *delegate);
    ~AppDepExtensionsSortController() override;

    [[nodiscard]] extensions::ExtGroupSortType sortType() const { return m_sortType; }
    /// Only stores the value.
    void setSortType(extensions::ExtGroupSortType sort) { m_sortType = sort; }
    /// Stores the value and tells the delegate.
    void setGroupSortType(extensions::ExtGroupSortType sort);
    /// The button's label of the current sort (short: "Size", long: "Sort by Size").
    [[nodiscard]] QString getSortTitle(bool shortFormat) const;
    [[nodiscard]] bool isValidSort(extensions::ExtGroupSortType sort) const;
    /// Shows, enables and checks the entries for the current state.
    void validateMenu();

    [[nodiscard]] QMenu *menu() const { return m_menu; }
    [[nodiscard]] QAction *action(SortMenuEntry entry) const { return m_actions.value(int(entry)); }

private:
    QPointer<QMenu> m_menu;
    QPointer<SortByButton> m_button;
    AppDepExtensionsSortControllerDelegate *m_delegate = nullptr;
    extensions::ExtGroupSortType m_sortType = 0;
    QHash<int, QAction *> m_actions;
};

} // namespace purgo
