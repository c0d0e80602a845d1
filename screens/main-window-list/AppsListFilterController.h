#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>

#include <cstdint>
#include <memory>

namespace purgo {

/// What the filter controller asks of the list controller, which stores the filter state of
/// each list and rebuilds the list.
class AppsListFilterControllerDelegate
{
public:
    virtual ~AppsListFilterControllerDelegate() = default;
    /// The list controller shows the applications list rather than the remains list.
    [[nodiscard]] virtual bool isApplicationsOnScreen() const = 0;
    [[nodiscard]] virtual std::int32_t currentFilterStateForFilterController() const = 0;
    virtual void onFilterControllerChangedFilterState(std::int32_t state) = 0;
    [[nodiscard]] virtual bool isSomeItemsSelectedForRemove() const = 0;
};

/// One item of the filter pop-up menu.
struct FilterMenuItem
{
    std::int32_t state = 0;
    QString title;
    bool checked = false;
    friend bool operator==(const FilterMenuItem &, const FilterMenuItem &) = default;
};

/// Turns a requested filter state into the title of the filter button (when there is one) and a
/// call to the delegate (held weakly); it stores no state of its own.
///
///     AppsListFilterController filter(listController, nullptr);
///     filter.setFilterState(2); // the delegate hears 2
class AppsListFilterController final : public QObject
{
    Q_OBJECT

public:
    AppsListFilterController(std::weak_ptr<AppsListFilterControllerDelegate> delegate, QAbstractButton *filterButton,
                             QObject *parent = nullptr);
    ~AppsListFilterController() override;

    [[nodiscard]] QAbstractButton *filterButton() const { return m_filterButton; }
    [[nodiscard]] QMenu *filterMenu() const { return m_filterMenu; }

    /// 2 incompatible, 0 all, any other value selected.
    void setFilterState(std::int32_t state);
    void filterAllPressed() { setCurrentCategoryFilterState(0); }
    void filterSelectedPressed() { setCurrentCategoryFilterState(1); }
    void filterIncompatibleAppsPressed() { setCurrentCategoryFilterState(2); }
    void setCurrentCategoryFilterState(std::int32_t state);
    void updateFilterButtonTitle();

    /// "Incompatible Applications" for 2, "All Applications" (or "All Remaining Files" while the
    /// remains list is shown) for 0, "Selected" otherwise.
    [[nodiscard]] QString localizedNameOfFilter(std::int32_t state) const;

    /// The items of the pop-up menu: "all", and "selected" while anything is selected for removal.
    [[nodiscard]] QList<FilterMenuItem> contextMenuItems() const;
    /// Where the menu pops up: 2 points left of and 5 below the button's lower-left corner, in
    /// global coordinates.
    [[nodiscard]] QPoint contextMenuPosition() const;
    /// Fills the pop-up menu and shows it under the button; nothing without a button.
    void showContextMenu();

private:
    std::weak_ptr<AppsListFilterControllerDelegate> m_delegate;
    QPointer<QAbstractButton> m_filterButton;
    QPointer<QMenu> m_filterMenu;
};

} // namespace purgo
