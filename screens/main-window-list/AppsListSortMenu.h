#pragma once

#include "screens/main-window-controls/SortByButton.h"
#include "screens/main-window-list/AppsListCellInterfaces.h"
#include "engine/apps-list/AppsList.h"
#include "foundation/base/SmallUtilities.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include <cstdint>
#include <memory>

namespace purgo {

/// The list the sort menu is built for. Not `AppsList::Type`: convert with the two functions
/// below, never compare the numbers.
enum class SortMenuListType : std::int32_t { applications = 0, remains = 1 };
[[nodiscard]] SortMenuListType sortMenuListTypeFor(AppsList::Type type);
[[nodiscard]] AppsList::Type appsListTypeFor(SortMenuListType type);

/// The filter states of a list.
enum AppsListFilterState : std::int32_t { filterAll = 0, filterSelected = 1, filterIncompatible = 2 };

/// One item of the sort menu: what it does, its title and the states the menu shows.
struct SortMenuItem
{
    enum class Role { sort, newestSeparator, separator, unused, selected, filterAll, filterIncompatible, filterSelected };

    Role role = Role::separator;
    /// The sort type of a `sort` item; -1 otherwise.
    SORT_TYPE sortType = -1;
    QString title;
    bool checked = false;
    bool hidden = false;
    bool enabled = true;

    [[nodiscard]] bool isSeparator() const { return role == Role::separator || role == Role::newestSeparator; }
    friend bool operator==(const SortMenuItem &, const SortMenuItem &) = default;
};

/// The delegate's answers the menu's states are computed from, read once when the menu opens.
struct SortMenuAnswers
{
    SORT_TYPE currentSortType = 2;
    bool sortByUnused = false;
    bool sortBySelected = false;
    std::int32_t filterState = filterAll;
    bool canSortByNewest = false;
    bool canFilterByIncompatibleApps = false;

    [[nodiscard]] static SortMenuAnswers ask(const AppsListSortMenuControllerDelegate &delegate);
};

/// The menu title of a sort type; empty for 6 and unknown types.
[[nodiscard]] QString localizedMenuItemNameOfSort(SORT_TYPE sort);
/// The button label of a sort type ("Size" / "Sort by Size"); empty for 6 and unknown types.
[[nodiscard]] QString sortButtonTitleForSort(SORT_TYPE sort, bool shortForm);
/// "Incompatible" for 2, "Selected" for 1, empty otherwise.
[[nodiscard]] QString fiterTypeSuffixForFilterState(std::int32_t state);
/// The button's tagged title: the short label, and with a filter " | <redHighlight>suffix</redHighlight>"
/// followed by a no-break space.
[[nodiscard]] QString sortButtonTaggedTitle(SORT_TYPE sort, std::int32_t filterState);
/// The tagged title styled: footnote 3, right-aligned, truncated at the tail; the filter in red.
[[nodiscard]] AttributedString sortButtonAttributedTitle(SORT_TYPE sort, std::int32_t filterState);

/// The items of a new menu, in order, all visible, unchecked and enabled: "Newest" and its
/// separator, the sorts by name, size and date, "Not Verified First" and "Most First", the
/// "Unused" and "Selected" groupings and the three filters, with separators between.
[[nodiscard]] QList<SortMenuItem> buildSortMenuForType(SortMenuListType type);
/// The item with its check mark, visibility and enabled state as the menu shows them.
[[nodiscard]] SortMenuItem validateMenuItem(SortMenuItem item, const SortMenuAnswers &answers, SortMenuListType type,
                                            bool expertMode);

/// Keeps the sort button's menu and title: builds the menu for the list on screen, recomputes its
/// items' states every time it opens and hands every choice to the delegate (held weakly). The
/// expert-mode flag is read from the shared remove-mode manager when the menu opens.
///
///     AppsListSortController sort(listController, sortButton);
///     sort.updateForListType(SortMenuListType::applications);
///     sort.updateSortButtonTitle(); // after every change of sort type or filter
class AppsListSortController final : public QObject
{
    Q_OBJECT

public:
    AppsListSortController(std::weak_ptr<AppsListSortMenuControllerDelegate> delegate, SortByButton *sortButton,
                           QObject *parent = nullptr);
    ~AppsListSortController() override;

    [[nodiscard]] SortMenuListType type() const { return m_type; }
    [[nodiscard]] SortByButton *sortButton() const { return m_sortButton; }
    [[nodiscard]] QMenu *menu() const { return m_menu; }
    /// The "Newest" item of the current menu and the separator below it.
    [[nodiscard]] QAction *newestSortMenuItem() const { return m_newestItem; }
    [[nodiscard]] QAction *newestSortMenuItemSeparator() const { return m_newestSeparator; }

    /// Builds a new menu for the list and gives it to the button.
    void updateForListType(SortMenuListType type);
    void updateSortButtonTitle();
    /// Recomputes the states of the current menu's items (done when it opens).
    void validateMenu();
    /// The item model behind an action of the current menu; none for other actions.
    [[nodiscard]] std::optional<SortMenuItem> itemOf(const QAction *action) const;

    /// Passes the sort type to the delegate.
    void tryToSetSortType(SORT_TYPE sort);
    /// What choosing `item` does.
    void perform(const SortMenuItem &item);

private:
    std::weak_ptr<AppsListSortMenuControllerDelegate> m_delegate;
    QPointer<SortByButton> m_sortButton;
    SortMenuListType m_type = SortMenuListType::applications;
    QPointer<QMenu> m_menu;
    QList<std::pair<QPointer<QAction>, SortMenuItem>> m_items;
    QPointer<QAction> m_newestItem;
    QPointer<QAction> m_newestSeparator;
};

} // namespace purgo
