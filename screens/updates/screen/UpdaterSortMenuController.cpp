/*
 * Offers the orders of a list as checkable menu actions, keeps the choice in a stored preference
 * and shows it as a button's title. A chosen action writes its raw value to the preference; the
 * callback for a stored change then redraws the title, sets the check marks and passes the order
 * on to the listener. All of them read the order back through sortType, so the preference is the
 * one place that holds it. make finishes the set-up, because the controller is registered by its
 * shared pointer, which does not exist while the constructor runs.
 */
#include "screens/updates/screen/UpdaterSortMenuController.h"

#include "engine/texts/AppsListLocalizable.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/texts/UpdaterLocalizable.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"

#include <QtGui/QAction>

namespace purgo {

const QList<UpdaterSortType> &allUpdaterSortTypes()
{
    // The sequence here is the sequence of the menu entries; an order missing from this list gets
    // no entry.
    static const QList<UpdaterSortType> all{UpdaterSortType::nameAZ,           UpdaterSortType::nameZA,
                                            UpdaterSortType::sizeLargeToSmall, UpdaterSortType::sizeSmallToLarge,
                                            UpdaterSortType::updateDate,       UpdaterSortType::applicationsSource};
    return all;
}

std::optional<UpdaterSortType> updaterSortTypeFromRawValue(qint64 raw)
{
    // The upper bound is the last enumerator, so 5 passes while 6 and -1 give none. This relies on
    // raw values without gaps and on applicationsSource staying the largest.
    if (raw < 0 || raw > rawValue(UpdaterSortType::applicationsSource))
        return std::nullopt;
    return UpdaterSortType(raw);
}

QString updaterSortMenuTitle(UpdaterSortType type)
{
    switch (type) {
    case UpdaterSortType::nameAZ: return ExtensionsLocalizable::sortMenuByName_AZ();
    case UpdaterSortType::nameZA: return ExtensionsLocalizable::sortMenuByName_ZA();
    case UpdaterSortType::sizeLargeToSmall: return ExtensionsLocalizable::sortMenuBySize_LargeToSmall();
    case UpdaterSortType::sizeSmallToLarge: return ExtensionsLocalizable::sortMenuBySize_SmallToLarge();
    case UpdaterSortType::updateDate: return UpdaterLocalizable::updateDateSortOption();
    case UpdaterSortType::applicationsSource: return UpdaterLocalizable::sourceSortOption();
    }
    // Reached only by a value cast from outside the enumerators; it gives a null string.
    return {};
}

QString updaterSortButtonTitle(UpdaterSortType type)
{
    switch (type) {
    case UpdaterSortType::nameAZ:
    case UpdaterSortType::nameZA: return AppsListLocalizable::sortLabelByName();
    case UpdaterSortType::sizeLargeToSmall:
    case UpdaterSortType::sizeSmallToLarge: return AppsListLocalizable::sortLabelBySize();
    case UpdaterSortType::updateDate: return AppsListLocalizable::sortLabelByDate();
    case UpdaterSortType::applicationsSource: return UpdaterLocalizable::sourceSortOption();
    }
    return {};
}

std::shared_ptr<UpdaterSortMenuController> UpdaterSortMenuController::make(const std::shared_ptr<UpdaterSortButton> &sortBtn)
{
    auto controller = std::make_shared<UpdaterSortMenuController>(Private{}, sortBtn);
    controller->m_sortTypeItem->listeners().addListener(controller);
    controller->refreshTitle();
    return controller;
}

UpdaterSortMenuController::UpdaterSortMenuController(Private, const std::shared_ptr<UpdaterSortButton> &sortBtn)
    : m_sortTypeItem(PreferenceItem<qint64>::make(SortTypeKey, DefaultSortType))
    , m_sortBtn(sortBtn)
{
    for (const UpdaterSortType type : allUpdaterSortTypes()) {
        auto *item = new QAction(updaterSortMenuTitle(type), this);
        item->setData(rawValue(type));
        item->setCheckable(true);
        // This object is the connection's context, so the lambda cannot run once the controller is
        // gone.
        connect(item, &QAction::triggered, this, [this, item] { menuItemAction(item); });
        m_items.append(item);
    }
    if (sortBtn)
        sortBtn->setMenuActions(m_items);
}

UpdaterSortMenuController::~UpdaterSortMenuController() = default;

UpdaterSortType UpdaterSortMenuController::sortType() const
{
    return updaterSortTypeFromRawValue(m_sortTypeItem->value()).value_or(UpdaterSortType::applicationsSource);
}

void UpdaterSortMenuController::menuItemAction(QAction *item)
{
    if (!item)
        return;
    // Choosing the current entry again, say 2 while 2 is stored, changes nothing in the
    // preference, yet the action has already unchecked itself; the comparison 2 == 2 in
    // validateMenuItem checks it again.
    m_sortTypeItem->setValue(item->data().toLongLong());
    // A checkable entry flips itself when chosen; the stored order decides what it shows.
    validateMenuItem(item);
}

bool UpdaterSortMenuController::validateMenuItem(QAction *item) const
{
    if (!item)
        return true;
    // Compares with the resolved order, not the raw preference: a stored 9 resolves to 5, so the
    // source entry gets the mark.
    item->setChecked(item->data().toLongLong() == rawValue(sortType()));
    item->setEnabled(true);
    return true;
}

void UpdaterSortMenuController::validateMenu() const
{
    for (QAction *item : m_items)
        validateMenuItem(item);
}

void UpdaterSortMenuController::refreshTitle()
{
    if (const auto button = m_sortBtn.lock())
        button->setAttributedTitle(styledButtonTitle(updaterSortButtonTitle(sortType())));
}

void UpdaterSortMenuController::preferenceItemDidChange(PreferenceItemBase &)
{
    // Title and marks come first, so a listener that looks at the button or the menu already finds
    // the new order there.
    refreshTitle();
    validateMenu();
    if (const auto listener = m_listener.lock())
        listener->onSortTypeChanged(sortType());
}

void UpdaterSortMenuController::preferenceItemDidRefuseChange(PreferenceItemBase &)
{
    refreshTitle();
}

AttributedString UpdaterSortMenuController::styledButtonTitle(const QString &title)
{
    return MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left, LineBreakMode::byTruncatingTail, std::nullopt,
                                               std::nullopt, FigmaTextStyle::footnote_3)
        ->convertString(MarkupStyleBridge::prepareString(title));
}

} // namespace purgo
