/*
 * Builds the sort menu of the apps list, works out how its items look when it opens, and composes
 * the styled title of the sort button. The free functions are a plain model:
 * buildSortMenuForType() lays out the items, and validateMenuItem() sets their states from a
 * SortMenuAnswers snapshot. The controller ties that model to Qt actions: updateForListType()
 * creates the menu, aboutToShow leads to validateMenu(), and a chosen action goes through
 * perform() to the delegate. The button's title is separate: perform() does not refresh it, so
 * updateSortButtonTitle() has to be called after a change.
 */
#include "screens/main-window-list/AppsListSortMenu.h"

#include "screens/main-window-controls/SortByButton.h"
#include "engine/texts/AppsListLocalizable.h"
#include "engine/texts/ConstStrings.h"
#include "engine/texts/MainMenuLocalizable.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "engine/removal-review/RemoveRequests.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

namespace purgo {

namespace {

// Tag around the filter suffix. sortButtonTaggedTitle() writes it and sortButtonAttributedTitle()
// registers a style under it, so both have to use this one constant for the suffix to get its own
// colour.
const QString redHighlight = QStringLiteral("redHighlight");

using Role = SortMenuItem::Role;

SortMenuItem sortItem(SORT_TYPE sort)
{
    SortMenuItem item;
    item.role = Role::sort;
    item.sortType = sort;
    item.title = localizedMenuItemNameOfSort(sort);
    return item;
}

SortMenuItem item(Role role, const QString &title = {})
{
    SortMenuItem item;
    item.role = role;
    item.title = title;
    return item;
}

// Covers types 8 to 11, the two verification and the two permissions orders. The menu holds 9 and
// 10 of them. Items of other roles keep sortType -1 and fall outside the range.
bool isVerificationOrPermissions(const SortMenuItem &item)
{
    return item.role == Role::sort && item.sortType >= 8 && item.sortType <= 11;
}

} // namespace

SortMenuListType sortMenuListTypeFor(AppsList::Type type)
{
    return type == AppsList::leftovers ? SortMenuListType::remains : SortMenuListType::applications;
}

AppsList::Type appsListTypeFor(SortMenuListType type)
{
    return type == SortMenuListType::remains ? AppsList::leftovers : AppsList::applications;
}

// Reads the answers together, so that all items of one opening are judged against the same state.
// The caller keeps the delegate alive meanwhile, as validateMenu() does with its locked pointer.
SortMenuAnswers SortMenuAnswers::ask(const AppsListSortMenuControllerDelegate &delegate)
{
    SortMenuAnswers answers;
    answers.currentSortType = delegate.currentSortTypeForSortMenu();
    answers.sortByUnused = delegate.appsListSortControllerGetSortByUnusedState();
    answers.sortBySelected = delegate.appsListSortControllerGetSortBySelectedState();
    answers.filterState = delegate.currentFilterState();
    answers.canSortByNewest = delegate.canSortByNewest();
    answers.canFilterByIncompatibleApps = delegate.appsLisSortControllerCanFilderByIncompatibleApps();
    return answers;
}

QString localizedMenuItemNameOfSort(SORT_TYPE sort)
{
    switch (sort) {
    case DisplaySort::sizeLargeToSmall:
        return AppsListLocalizable::sortMenuBySize_LargeToSmall();
    case DisplaySort::sizeSmallToLarge:
        return AppsListLocalizable::sortMenuBySize_SmallToLarge();
    case DisplaySort::nameAZ:
        return AppsListLocalizable::sortMenuByName_AZ();
    case DisplaySort::nameZA:
        return AppsListLocalizable::sortMenuByName_ZA();
    case DisplaySort::dateNewToOld:
        return AppsListLocalizable::sortMenuByDate_NewToOld();
    case DisplaySort::dateOldToNew:
        return AppsListLocalizable::sortMenuByDate_OldToNew();
    case DisplaySort::newestFirst:
        return AppsListLocalizable::sortMenuByNewest();
    case DisplaySort::verifiedFirst:
        return AppsListLocalizable::sortMenuByVerificationVerifiedFirst();
    case DisplaySort::notVerifiedFirst:
        return AppsListLocalizable::sortMenuByVerificationNotVerifiedFirst();
    case DisplaySort::permissionsMostFirst:
        return AppsListLocalizable::sortMenuByPermissionsMostFirst();
    case DisplaySort::permissionsLeastFirst:
        return AppsListLocalizable::sortMenuByPermissionsLeastFirst();
    default:
        return {};
    }
}

// Both directions of an order share one label: sizeLargeToSmall and sizeSmallToLarge both give
// "Size" in the short form. The button therefore names the criterion and not the direction.
QString sortButtonTitleForSort(SORT_TYPE sort, bool shortForm)
{
    switch (sort) {
    case DisplaySort::sizeLargeToSmall:
    case DisplaySort::sizeSmallToLarge:
        return shortForm ? AppsListLocalizable::sortLabelBySize() : AppsListLocalizable::sortLabelBySizeLong();
    case DisplaySort::nameAZ:
    case DisplaySort::nameZA:
        return shortForm ? AppsListLocalizable::sortLabelByName() : AppsListLocalizable::sortLabelByNameLong();
    case DisplaySort::dateNewToOld:
    case DisplaySort::dateOldToNew:
        return shortForm ? AppsListLocalizable::sortLabelByDate() : AppsListLocalizable::sortLabelByDateLong();
    case DisplaySort::newestFirst:
        return shortForm ? AppsListLocalizable::sortLabelByNewest() : AppsListLocalizable::sortLabelByNewestLong();
    case DisplaySort::verifiedFirst:
    case DisplaySort::notVerifiedFirst:
        return shortForm ? AppsListLocalizable::sortLabelByNotarization()
                         : AppsListLocalizable::sortLabelByNotarizationLong();
    case DisplaySort::permissionsMostFirst:
    case DisplaySort::permissionsLeastFirst:
        return shortForm ? AppsListLocalizable::sortLabelByPermissions()
                         : AppsListLocalizable::sortLabelByPermissionsLong();
    default:
        return {};
    }
}

QString fiterTypeSuffixForFilterState(std::int32_t state)
{
    switch (state) {
    case filterIncompatible:
        return AppsListLocalizable::filterIncompatibleAppsShort();
    case filterSelected:
        return AppsListLocalizable::filterSelectedShort();
    default:
        return {};
    }
}

QString sortButtonTaggedTitle(SORT_TYPE sort, std::int32_t filterState)
{
    const QString label = sortButtonTitleForSort(sort, true);
    const QString suffix = fiterTypeSuffixForFilterState(filterState);
    if (suffix.isEmpty())
        return label;
    // The three-argument arg() replaces all markers in one pass, so a percent sign inside a label
    // or suffix is not taken for a marker. With the label "Size" and the suffix "Selected" the
    // visible text reads "Size | Selected", followed by the no-break space.
    return QStringLiteral("%1 | <%2>%3</%2>").arg(label, redHighlight, suffix) + QChar(0x00A0);
}

AttributedString sortButtonAttributedTitle(SORT_TYPE sort, std::int32_t filterState)
{
    MarkupStyleBridge bridge;
    bridge.objcApplyWithFigmaStyle(FigmaTextStyle::footnote_3, FigmaColor::text_3, TextAlignment::right,
                                   LineBreakMode::byTruncatingTail, MarkupStyleBridge::DefaultTag());
    bridge.objcApplyWithFigmaStyle(FigmaTextStyle::footnote_3, FigmaColor::other_9, TextAlignment::right,
                                   LineBreakMode::byTruncatingTail, redHighlight);
    return bridge.convertString(sortButtonTaggedTitle(sort, filterState));
}

QList<SortMenuItem> buildSortMenuForType(SortMenuListType type)
{
    // The list type changes two filter titles and nothing else. Both menus hold the same items,
    // and validateMenuItem() later hides those that do not suit the list.
    const bool remains = type == SortMenuListType::remains;
    QList<SortMenuItem> items{sortItem(7), item(Role::newestSeparator)};
    // Names, sizes and dates in both directions, then one verification and one permissions order.
    // Types 8 and 11 have titles but no item here, so while one of them is current no item is
    // built for it to check.
    for (const SORT_TYPE sort : {2, 3, 0, 1, 4, 5, 9, 10})
        items.append(sortItem(sort));
    items.append(item(Role::separator));
    items.append(item(Role::unused, AppsListLocalizable::sectionUnused()));
    items.append(item(Role::selected, AppsListLocalizable::sortMenuBySelected()));
    items.append(item(Role::separator));
    items.append(item(Role::filterAll, remains ? MainMenuLocalizable::allRemains() : MainMenuLocalizable::allApplications()));
    items.append(item(Role::filterIncompatible, MainMenuLocalizable::incompatibleApplications()));
    items.append(item(Role::filterSelected,
                      remains ? MainMenuLocalizable::selectedRemains() : MainMenuLocalizable::selectedApplications()));
    return items;
}

SortMenuItem validateMenuItem(SortMenuItem item, const SortMenuAnswers &answers, SortMenuListType type, bool expertMode)
{
    const bool applications = type == SortMenuListType::applications;
    // validateMenu() passes in the item as the previous opening left it, so the states start from
    // their defaults here. Otherwise an item once hidden or disabled would stay so.
    item.hidden = false;
    item.checked = false;
    item.enabled = true;
    switch (item.role) {
    case Role::selected:
        item.checked = answers.sortBySelected;
        // For applications, grouping by selection needs expert mode; for leftovers the item stays
        // enabled in either mode. A disabled item still shows its check mark.
        if (applications)
            item.enabled = expertMode;
        break;
    case Role::unused:
        item.checked = answers.sortByUnused;
        break;
    case Role::newestSeparator:
        item.hidden = !answers.canSortByNewest;
        break;
    case Role::filterAll:
        item.checked = answers.filterState == filterAll;
        break;
    case Role::filterIncompatible:
        item.hidden = !answers.canFilterByIncompatibleApps;
        item.checked = answers.filterState == filterIncompatible;
        break;
    case Role::filterSelected:
        item.checked = answers.filterState == filterSelected;
        if (applications)
            item.enabled = expertMode;
        break;
    case Role::separator:
        break;
    case Role::sort:
        // The sort of the current type is the one whose title is the current type's title: an
        // unnamed type (6) checks nothing.
        item.checked = !item.title.isEmpty() && item.title == localizedMenuItemNameOfSort(answers.currentSortType);
        if (item.sortType == DisplaySort::newestFirst)
            item.hidden = !answers.canSortByNewest;
        if (isVerificationOrPermissions(item) && !applications) {
            item.hidden = true;
            item.enabled = false;
        }
        break;
    }
    return item;
}

// ---------------------------------------------------------------------------------------------
// The controller

AppsListSortController::AppsListSortController(std::weak_ptr<AppsListSortMenuControllerDelegate> delegate,
                                               SortByButton *sortButton, QObject *parent)
    : QObject(parent), m_delegate(std::move(delegate)), m_sortButton(sortButton)
{
    // The title is set before any menu exists. The delegate is asked straight away, so it has to
    // be able to name its sort type and filter by now.
    updateSortButtonTitle();
}

AppsListSortController::~AppsListSortController()
{
    // The menu is created without a parent, so it is deleted here. m_menu is a QPointer: if the
    // menu has already gone, this deletes null, which does nothing.
    delete m_menu;
}

void AppsListSortController::updateForListType(SortMenuListType type)
{
    m_type = type;
    // The button lets go of the old menu before that menu is deleted. A different menu on the
    // button is left alone at this step and replaced at the end.
    if (m_sortButton && m_sortButton->menu() == m_menu)
        m_sortButton->setMenu(nullptr);
    delete m_menu;
    m_items.clear();

    auto *menu = new QMenu(ConstStrings::undisplayableSortMenuTitle());
    m_menu = menu;
    for (const SortMenuItem &item : buildSortMenuForType(type)) {
        QAction *action = item.isSeparator() ? menu->addSeparator() : menu->addAction(item.title);
        if (!item.isSeparator()) {
            // Qt flips the mark of a checkable action when it is chosen. That mark is provisional:
            // validateMenu() sets it from the delegate's answers at the next opening.
            action->setCheckable(true);
            // The lambda keeps its own copy of the item as built. Validation later changes the
            // copy in m_items, but perform() reads the role and the sort type, which stay the
            // same.
            connect(action, &QAction::triggered, this, [this, item] { perform(item); });
        }
        if (item.role == SortMenuItem::Role::sort && item.sortType == DisplaySort::newestFirst)
            m_newestItem = action;
        if (item.role == SortMenuItem::Role::newestSeparator)
            m_newestSeparator = action;
        m_items.append({action, item});
    }
    connect(menu, &QMenu::aboutToShow, this, &AppsListSortController::validateMenu);
    if (m_sortButton)
        m_sortButton->setMenu(menu);
}

void AppsListSortController::validateMenu()
{
    const auto delegate = m_delegate.lock();
    // With the delegate gone the default answers apply: sort type 2, no grouping, filterAll, and
    // the Newest and incompatible items hidden.
    const SortMenuAnswers answers = delegate ? SortMenuAnswers::ask(*delegate) : SortMenuAnswers{};
    const bool expertMode = AppsRemoveModeManager::shared()->isExpertModeTurnOn();
    // Bound by reference, so the validated item is written back and itemOf() returns the states of
    // the latest validation.
    for (auto &[action, item] : m_items) {
        item = purgo::validateMenuItem(item, answers, m_type, expertMode);
        if (!action)
            continue;
        action->setVisible(!item.hidden);
        action->setEnabled(item.enabled);
        if (action->isCheckable())
            action->setChecked(item.checked);
    }
}

std::optional<SortMenuItem> AppsListSortController::itemOf(const QAction *action) const
{
    for (const auto &[own, item] : m_items)
        if (own == action)
            return item;
    return std::nullopt;
}

// The title comes from the delegate's current answers, not from the item last chosen, so this has
// to run after the delegate has taken over a change. Without a button or delegate the old title
// stays.
void AppsListSortController::updateSortButtonTitle()
{
    const auto delegate = m_delegate.lock();
    if (!m_sortButton || !delegate)
        return;
    m_sortButton->setAttributedTitle(
        sortButtonAttributedTitle(delegate->currentSortTypeForSortMenu(), delegate->currentFilterState()));
}

void AppsListSortController::tryToSetSortType(SORT_TYPE sort)
{
    if (const auto delegate = m_delegate.lock())
        delegate->onSortMenuControllerChangedSortType(sort);
}

// Sort and filter items pass a value to the delegate, while the two groupings pass none and leave
// it to the delegate to flip its own state. Separators do nothing.
void AppsListSortController::perform(const SortMenuItem &item)
{
    const auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    switch (item.role) {
    case Role::sort:
        tryToSetSortType(item.sortType);
        break;
    case Role::unused:
        delegate->onSortMenuControllerChangedSortByUnusedState();
        break;
    case Role::selected:
        delegate->onSortMenuControllerChangedSortBySelectedState();
        break;
    case Role::filterAll:
        delegate->onSortMenuControllerChangedFilterState(filterAll);
        break;
    case Role::filterIncompatible:
        delegate->onSortMenuControllerChangedFilterState(filterIncompatible);
        break;
    case Role::filterSelected:
        delegate->onSortMenuControllerChangedFilterState(filterSelected);
        break;
    case Role::separator:
    case Role::newestSeparator:
        break;
    }
}

} // namespace purgo
