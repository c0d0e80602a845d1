#pragma once

#include "toolkit/cocoa/TableView.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace purgo {

class TQContextMenuPresenter;

/// The side of its row on which a sub-menu opens; only `left` changes the placement.
enum class TQContextSubMenuDirection : int { none = 0, left = 1, right = 2 };

/// A row's keyboard shortcut: the virtual key code and the modifier bits (only caps lock, Shift,
/// Control, Option and Command, mask 0x1F0000, can ever match); `keyChar` is what a cell shows.
struct TQContextMenuShortcutConfig
{
    static constexpr quint64 deviceIndependentFlagsMask = 0x1F0000;

    quint64 modifierFlags = 0;
    quint16 keyCode = 0;
    QString keyChar;

    friend bool operator==(const TQContextMenuShortcutConfig &, const TQContextMenuShortcutConfig &) = default;
};

/// The display state of one row that its cell reads. The menu only ever sets `isSelected` (on the
/// row chosen last) and reads `subMenuDirection` and `preferredWidth`; the host's cells define
/// the rest.
class TQCellConfigurationItem
{
public:
    virtual ~TQCellConfigurationItem() = default;

    /// What the host's cells show; the menu never reads it.
    QVariant content;
    [[nodiscard]] virtual TQContextSubMenuDirection subMenuDirection() const = 0;
    /// Further values of the host's cells; the menu never reads them.
    QVariant detail;
    QVariant extra;
    [[nodiscard]] virtual bool isSelected() const = 0;
    virtual void setIsSelected(bool selected) = 0;
    /// The width the row needs.
    [[nodiscard]] virtual double preferredWidth() const = 0;
};
using TQCellConfigurationItemPtr = std::shared_ptr<TQCellConfigurationItem>;

/// The interface file of a cell view, built in code: `instantiate` makes one cell view.
class TQCellNib final
{
public:
    explicit TQCellNib(std::function<QWidget *()> make) : m_make(std::move(make)) {}
    [[nodiscard]] QWidget *instantiate() const { return m_make ? m_make() : nullptr; }

private:
    std::function<QWidget *()> m_make;
};
using TQCellNibPtr = std::shared_ptr<const TQCellNib>;

/// One row of a context menu: a cell made from an interface file, a row view, a height, an action
/// and an alternative action for Shift, a shortcut and an optional sub-menu. A host subclasses it
/// for its rows; the read-only parts are what the subclass answers, the rest is state the host
/// and the menu set.
class TQContextMenuDisplayItem
{
public:
    virtual ~TQContextMenuDisplayItem() = default;

    /// The identifier the cell file is registered and the cell made under.
    [[nodiscard]] virtual QString cellIdentifier() const = 0;
    /// The cell file; none registers nothing.
    [[nodiscard]] virtual TQCellNibPtr cellNib() const = 0;
    /// The key that keeps one file from being registered twice.
    [[nodiscard]] virtual QString cellNibName() const = 0;
    TQCellConfigurationItemPtr cellConfiguration;
    [[nodiscard]] virtual QString rowViewIdentifier() const = 0;
    /// A new row view for the row (the table takes it).
    [[nodiscard]] virtual TableRowView *makeRowView() const = 0;
    [[nodiscard]] virtual double rowHeight() const = 0;
    bool isEnabled = true;
    std::function<void()> action;
    /// Runs instead of `action` when the row is chosen while Shift is held.
    std::function<void()> alternativeAction;
    /// A value of the host's; the menu never reads it.
    QVariant hostValue;
    /// Hidden rows are left out of the window and of shortcut matching.
    bool isHidden = false;
    /// With `subMenu`, the row opens that menu while the pointer rests on it.
    bool hasSubMenu = false;
    std::optional<TQContextMenuShortcutConfig> shortcut;
    std::shared_ptr<TQContextMenuPresenter> subMenu;
};
using TQContextMenuDisplayItemPtr = std::shared_ptr<TQContextMenuDisplayItem>;

/// A cell view the menu configures for its row; told whether Shift is held, so that it can show
/// the alternative wording.
class TQConfigurableTableCell
{
public:
    virtual ~TQConfigurableTableCell() = default;
    virtual void configureCell(const TQContextMenuDisplayItem &item, bool isInAlternativeState) = 0;
};

/// The rows of a menu. Every row number in the window and in shortcut handling counts the
/// visible items only.
struct TQContextMenuModel
{
    QList<TQContextMenuDisplayItemPtr> items;

    /// The items whose `isHidden` is false, in list order.
    [[nodiscard]] QList<TQContextMenuDisplayItemPtr> visibleItems() const;
    /// Clears `isSelected` of every item, hidden ones included.
    void deselectAllItems() const;
};

} // namespace purgo
