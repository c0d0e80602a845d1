#pragma once

#include "toolkit/cocoa/StyledText.h"
#include "foundation/preferences/PreferenceItem.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

class QAction;

namespace purgo {

/// The six orders of the updates list, by their stored raw values.
enum class UpdaterSortType : qint64 {
    nameAZ = 0,
    nameZA = 1,
    sizeLargeToSmall = 2,
    sizeSmallToLarge = 3,
    updateDate = 4,
    applicationsSource = 5,
};

/// Every order, in menu order.
[[nodiscard]] const QList<UpdaterSortType> &allUpdaterSortTypes();
/// None for a value outside 0…5.
[[nodiscard]] std::optional<UpdaterSortType> updaterSortTypeFromRawValue(qint64 raw);
[[nodiscard]] constexpr qint64 rawValue(UpdaterSortType type) { return qint64(type); }
/// The menu entry's title ("Name: A to Z", …, "Type of update source").
[[nodiscard]] QString updaterSortMenuTitle(UpdaterSortType type);
/// The sort button's title: "Name", "Size", "Date" or "Type of update source".
[[nodiscard]] QString updaterSortButtonTitle(UpdaterSortType type);

/// Told once per stored change of the order.
class UpdaterSortMenuControllerListener
{
public:
    virtual ~UpdaterSortMenuControllerListener() = default;
    virtual void onSortTypeChanged(UpdaterSortType sortType) = 0;
};

/// The sort button as the menu controller drives it: it carries the menu's entries and shows a
/// title. The screen adapts its `SortByButton`; tests give a recording one.
class UpdaterSortButton
{
public:
    virtual ~UpdaterSortButton() = default;
    /// The entries to pop up, in order (owned by the controller).
    virtual void setMenuActions(const QList<QAction *> &actions) = 0;
    virtual void setAttributedTitle(const AttributedString &title) = 0;
};

/// The sort menu of the updates list: six entries (tags 0…5), the choice stored in the user
/// default "UpdaterListSortTypeKey" (absent: 5), the current choice as the button's title, and
/// the listener told when a new choice was stored. A stored value outside 0…5 reads as the
/// source order and stays stored until the user chooses.
///
///     auto sort = UpdaterSortMenuController::make(button);
///     sort->setListener(screen);
///     list->setSortType(sort->sortType());
///
/// Main thread only. No widgets: the entries are actions the button puts into its menu.
class UpdaterSortMenuController final : public QObject,
                                        public PreferenceItemListener,
                                        public std::enable_shared_from_this<UpdaterSortMenuController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterSortMenuController)

    struct Private
    {
    };

public:
    static inline const QString SortTypeKey = QStringLiteral("UpdaterListSortTypeKey");
    static constexpr qint64 DefaultSortType = 5;

    /// Builds the entries, hands them to `sortBtn` (held weakly), listens to the stored value
    /// and shows the title.
    [[nodiscard]] static std::shared_ptr<UpdaterSortMenuController> make(const std::shared_ptr<UpdaterSortButton> &sortBtn);
    UpdaterSortMenuController(Private, const std::shared_ptr<UpdaterSortButton> &sortBtn);
    ~UpdaterSortMenuController() override;

    [[nodiscard]] std::shared_ptr<UpdaterSortMenuControllerListener> listener() const { return m_listener.lock(); }
    /// Held weakly.
    void setListener(const std::weak_ptr<UpdaterSortMenuControllerListener> &listener) { m_listener = listener; }

    /// The stored order; the source order for a value outside 0…5.
    [[nodiscard]] UpdaterSortType sortType() const;
    [[nodiscard]] const QList<QAction *> &menuItems() const { return m_items; }
    [[nodiscard]] const PreferenceItem<qint64>::Ptr &sortTypeItem() const { return m_sortTypeItem; }

    /// An entry was chosen: stores its tag (the setting stores and tells only a change).
    void menuItemAction(QAction *item);
    /// Checks the entry of the current order, unchecks the others; every entry stays enabled.
    bool validateMenuItem(QAction *item) const;
    bool updateItemState(QAction *item) const { return validateMenuItem(item); }
    /// Checks the entries before the menu shows.
    void validateMenu() const;
    /// The current order's button title, styled, on the button (while it exists).
    void refreshTitle();

    // PreferenceItemListener
    void preferenceItemDidChange(PreferenceItemBase &item) override;
    void preferenceItemDidRefuseChange(PreferenceItemBase &item) override;

    /// The button title's style: palette 273, footnote 3, left, truncated at the tail.
    [[nodiscard]] static AttributedString styledButtonTitle(const QString &title);

private:
    std::weak_ptr<UpdaterSortMenuControllerListener> m_listener;
    PreferenceItem<qint64>::Ptr m_sortTypeItem;
    std::weak_ptr<UpdaterSortButton> m_sortBtn;
    QList<QAction *> m_items; // children of this object
};

} // namespace purgo
