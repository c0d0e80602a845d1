/*
 * Splits one group's items into visible, filtered, skipped and selected collections and keeps
 * running totals for the visible ones. Items arrive from the scanner through addItemFromScanner,
 * which passes them to addItem for the skip decision. When a visible item changes, its two
 * callbacks take it out of the totals and put it back with its new values. Changes to the visible
 * items are wrapped in will-change and did-change notices sent under the recursive lock, which
 * lets the methods call each other. A refresh clears the content and replaces the scanner, scans,
 * then updates dependencies.
 */
#include "engine/extensions/model/ExtGroup.h"

#include "engine/extensions/model/ExtItem.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/texts/AppModelLocalizable.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "platform/UserDefaults.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>

#include <algorithm>

namespace purgo::extensions {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

} // namespace

GenericExtGroup::GenericExtGroup(ExtGroupType type, std::optional<QString> contentPath)
    : m_type(type)
    , m_contentPath(std::move(contentPath))
{
}

GenericExtGroup::~GenericExtGroup() = default;

QString GenericExtGroup::loggingName() const
{
    return ExtGroupConstData::nameOfType(m_type).value_or(QString());
}

QString GenericExtGroup::localizedName() const
{
    return AppModelLocalizable::extensionsGroupNameForType(m_type);
}

QString GenericExtGroup::icon() const
{
    const auto name = ExtGroupConstData::iconNameForType(m_type);
    return name ? ExtGroupConstData::imagePath(*name) : QString();
}

QString GenericExtGroup::details() const
{
    return isStartupGroup() ? ExtensionsLocalizable::groupItemsCount(countOfItems(), countOfEnabledItems())
                            : ExtensionsLocalizable::groupItemsCount(countOfItems());
}

QString GenericExtGroup::groupDescription() const
{
    return AppModelLocalizable::extensionsGroupDescriptionForType(m_type, ExtGroupConstData::appShortName());
}

std::vector<GenericExtItemPtr> GenericExtGroup::allItems() const
{
    Lock guard(m_lock);
    return m_visibleItems;
}

std::vector<GenericExtItemPtr> GenericExtGroup::filteredItems() const
{
    Lock guard(m_lock);
    if (m_searchQuery && m_searchQuery->isEmpty())
        return m_visibleItems;
    return m_filteredItems;
}

std::vector<GenericExtItemPtr> GenericExtGroup::itemsWithSkippedItems() const
{
    Lock guard(m_lock);
    std::vector<GenericExtItemPtr> items = m_visibleItems;
    items.insert(items.end(), m_skippedItems.begin(), m_skippedItems.end());
    return items;
}

std::vector<GenericExtItemPtr> GenericExtGroup::skippedItems() const
{
    Lock guard(m_lock);
    return {m_skippedItems.begin(), m_skippedItems.end()};
}

std::vector<GenericExtItemPtr> GenericExtGroup::userSkippedItems() const
{
    Lock guard(m_lock);
    return {m_userSkippedItems.begin(), m_userSkippedItems.end()};
}

bool GenericExtGroup::hasUserSkippedItems() const
{
    Lock guard(m_lock);
    return !m_userSkippedItems.empty();
}

qint64 GenericExtGroup::countOfItems() const
{
    Lock guard(m_lock);
    return static_cast<qint64>(m_visibleItems.size());
}

qint64 GenericExtGroup::filteredItemsCount() const
{
    Lock guard(m_lock);
    if (m_searchQuery && m_searchQuery->isEmpty())
        return static_cast<qint64>(m_visibleItems.size());
    return static_cast<qint64>(m_filteredItems.size());
}

qint64 GenericExtGroup::countOfEnabledItems() const
{
    Lock guard(m_lock);
    return std::count_if(m_visibleItems.begin(), m_visibleItems.end(), [](const auto &item) { return item->isEnabled(); });
}

qint64 GenericExtGroup::countOfSelectedItems() const
{
    Lock guard(m_lock);
    // With an empty query the selected set is the answer; a real filter needs a count, because the
    // set also holds selected items that the filter hides.
    if (m_searchQuery && m_searchQuery->isEmpty())
        return static_cast<qint64>(m_selectedItems.size());
    return std::count_if(m_filteredItems.begin(), m_filteredItems.end(),
                         [](const auto &item) { return item->isSelected(); });
}

qint64 GenericExtGroup::countOfCanBeSelectedItems() const
{
    const auto items = filteredItems();
    return std::count_if(items.begin(), items.end(), [](const auto &item) { return item->isCanBeSelected(); });
}

std::vector<GenericExtItemPtr> GenericExtGroup::selectedItems() const
{
    Lock guard(m_lock);
    return {m_selectedItems.begin(), m_selectedItems.end()};
}

bool GenericExtGroup::hasItem(const GenericExtItemPtr &item) const
{
    if (!item)
        return false;
    Lock guard(m_lock);
    return m_visibleSet.contains(item.get());
}

GenericExtItemPtr GenericExtGroup::findItemWithDisplayPath(const QString &path,
                                                           const std::optional<QString> &bundleID) const
{
    Lock guard(m_lock);
    // The bundle identifier wins over the path: the whole list is tried for it first, and only
    // when nothing matches does a second pass compare display paths.
    if (bundleID) {
        for (const auto &item : m_visibleItems) {
            const auto itemBundleID = item->bundleID();
            if (itemBundleID && *itemBundleID == *bundleID)
                return item;
        }
    }
    for (const auto &item : m_visibleItems)
        if (item->displayPath() == path)
            return item;
    return nullptr;
}

void GenericExtGroup::enumerateAllItems(const std::function<void(const GenericExtItemPtr &)> &block) const
{
    if (!block)
        return;
    // Iterates over a copy, so the block may add, remove or re-skip items without disturbing the
    // loop.
    for (const auto &item : itemsWithSkippedItems())
        block(item);
}

bool GenericExtGroup::inSkipTree(const GenericExtItem &item) const
{
    const auto path = item.displayPath();
    Lock guard(m_lock);
    return m_skipTree && path && m_skipTree->hasTerminatorPrefixForPath(*path);
}

void GenericExtGroup::addItem(const GenericExtItemPtr &item)
{
    if (!item || item->isRemoved())
        return;
    const auto userList = ExtModelServices::userSkipList();
    Lock guard(m_lock);
    // The user's list is asked before the tree and the knowledge base, so an item that several of
    // them would skip is still recorded as skipped by the user.
    if (userList && userList->containsItem(*item)) {
        m_skippedItems.insert(item);
        m_userSkippedItems.insert(item);
        userList->addExtItem(item);
        return;
    }
    if (inSkipTree(*item) || ExtModelServices::knowledgeBaseSkips(*item)) {
        m_skippedItems.insert(item);
        return;
    }
    // A second delivery of a visible item ends here; without this check its size would enter the
    // totals twice.
    if (hasItem(item))
        return;
    notifyThatGroupWillChange();
    // m_filteredItems is maintained only for a non-empty query; for an empty one filteredItems
    // reads the visible items directly.
    if (m_searchQuery && !m_searchQuery->isEmpty() && m_searchQuery->conform(*item))
        m_filteredItems.push_back(item);
    m_visibleItems.push_back(item);
    m_visibleSet.insert(item.get());
    addToTotals(item);
    notifyThatGroupDidChange();
}

void GenericExtGroup::addItemFromScanner(const GenericExtItemPtr &item, const ExtScanner *scanner)
{
    // One lock spans the check and the add, so clearContent cannot replace the scanner between
    // them and let a stale result into the cleared group.
    Lock guard(m_lock);
    if (!scanner || scanner != m_scanner.get())
        return;
    addItem(item);
}

std::shared_ptr<ExtScanner> GenericExtGroup::scanner() const
{
    Lock guard(m_lock);
    return m_scanner;
}

void GenericExtGroup::removeItem(const GenericExtItemPtr &item)
{
    Lock guard(m_lock);
    if (!hasItem(item))
        return;
    notifyThatGroupWillChange();
    removeFromTotals(item);
    std::erase(m_visibleItems, item);
    m_visibleSet.erase(item.get());
    std::erase(m_filteredItems, item);
    notifyThatGroupDidChange();
    // Deselecting comes last: the item is no longer in m_visibleSet, so change callbacks from here
    // skip the totals and its size is not subtracted twice.
    if (item->isSelected())
        item->applySelectionState(false);
}

// Moves an item between visible and skipped when its state no longer fits. Outside the user's
// list, a skip tree verdict equal to the current state means nothing to do; an item the tree no
// longer covers goes through addItem again, which repeats the whole decision and can put it back
// among the skipped, for example because of the knowledge base.
void GenericExtGroup::updateSkippedItem(const GenericExtItemPtr &item)
{
    if (!item)
        return;
    const auto userList = ExtModelServices::userSkipList();
    Lock guard(m_lock);
    const bool inUserList = userList && userList->containsItem(*item);
    const bool wasSkipped = m_skippedItems.contains(item);
    if (!inUserList) {
        if (inSkipTree(*item) == wasSkipped)
            return;
        if (wasSkipped) {
            m_skippedItems.erase(item);
            m_userSkippedItems.erase(item);
            addItem(item);
            return;
        }
    } else if (wasSkipped) {
        return;
    }
    if (inUserList)
        m_userSkippedItems.insert(item);
    m_skippedItems.insert(item);
    removeItem(item);
}

void GenericExtGroup::skipAllItemsInFolders(const QStringList &folders)
{
    setSkipTree(ExtModelServices::buildSkipTree());
    // The prefix comparison only picks candidates; updateSkippedItem decides each one against the
    // tree just built, so the tree must be replaced first.
    for (const auto &item : allItems()) {
        const auto path = item->displayPath();
        if (path && std::any_of(folders.begin(), folders.end(), [&](const QString &f) { return path->startsWith(f); }))
            updateSkippedItem(item);
    }
}

void GenericExtGroup::addAllToUserSkipList()
{
    const auto userList = ExtModelServices::userSkipList();
    if (!userList)
        return;
    for (const auto &item : filteredItems())
        userList->addExtItem(item);
}

void GenericExtGroup::checkRemovedItems()
{
    if (!m_needCheckRemovedItems.exchange(false))
        return;
    Lock guard(m_lock);
    // A copy, because reporting a removed item makes the group erase it from m_visibleItems during
    // the loop.
    const auto items = m_visibleItems;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if ((*it)->isRemoved())
            (*it)->notifyListenersThatItemRemoved();
    }
}

void GenericExtGroup::markAsSeen()
{
    for (const auto &item : allItems())
        item->setIsNewest(false);
}

void GenericExtGroup::setSkipTree(std::shared_ptr<const BundleFilePathPrefixTree> tree)
{
    Lock guard(m_lock);
    m_skipTree = std::move(tree);
}

void GenericExtGroup::selectAll()
{
    changeSelectionForAllItems(true);
}

void GenericExtGroup::deselectAll()
{
    changeSelectionForAllItems(false);
}

void GenericExtGroup::changeSelectionForAllItems(bool selected)
{
    // Acts on the filtered items only: those hidden by a search keep their selection.
    for (const auto &item : filteredItems())
        item->applySelectionState(selected);
}

void GenericExtGroup::setSearchQuery(std::shared_ptr<const ExtensionsFilterCondition> query)
{
    Lock guard(m_lock);
    m_searchQuery = std::move(query);
    m_filteredItems.clear();
    if (!m_searchQuery || m_searchQuery->isEmpty())
        return;
    for (const auto &item : m_visibleItems)
        if (m_searchQuery->conform(*item))
            m_filteredItems.push_back(item);
}

void GenericExtGroup::setHidden(bool hidden)
{
    Lock guard(m_lock);
    if (hidden == m_isHidden.load())
        return;
    notifyThatGroupWillChange();
    m_isHidden = hidden;
    if (hidden)
        for (const auto &item : m_visibleItems)
            item->applySelectionState(false);
    notifyThatGroupDidChange();
}

ExtGroupSortType GenericExtGroup::sortType() const
{
    const auto key = ExtGroupConstData::sortKeyForType(m_type);
    if (!key)
        return ExtGroupConstData::defaultExtSortTypeFor(m_type);
    const QVariant value = platform::UserDefaults::standard()->value(*key);
    bool ok = false;
    const int stored = value.toInt(&ok);
    // toInt also converts text and booleans, so the type is checked too: a stored string "3"
    // converts to 3 but still yields the type's default.
    const bool isNumber = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                          || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong
                          || value.typeId() == QMetaType::Double;
    return ok && isNumber ? stored : ExtGroupConstData::defaultExtSortTypeFor(m_type);
}

void GenericExtGroup::setSortType(ExtGroupSortType sortType)
{
    const auto key = ExtGroupConstData::sortKeyForType(m_type);
    if (!key || !isValidSort(sortType))
        return;
    performChangeAndNotify([&] { platform::UserDefaults::standard()->set(*key, qint64(sortType)); });
}

bool GenericExtGroup::isValidSort(ExtGroupSortType sortType) const
{
    if (sortType < 0 || sortType > ExtSortNewest)
        return false;
    if (sortType == ExtSortState)
        return isStartupGroup();
    // Sorting by newest is valid only while at least one visible item is new, which is why
    // clearContent, which zeroes the count, also replaces a stored newest order.
    if (sortType == ExtSortNewest)
        return m_countOfNewestItems.load() >= 1;
    return true;
}

void GenericExtGroup::resetSortType()
{
    const auto key = ExtGroupConstData::sortKeyForType(m_type);
    if (!key || !platform::UserDefaults::standard()->contains(*key))
        return;
    performChangeAndNotify([&] { platform::UserDefaults::standard()->remove(*key); });
}

std::optional<std::vector<GenericExtItemPtr>> GenericExtGroup::sortedItems() const
{
    return sortedItemsUsingSort(sortType());
}

std::optional<std::vector<GenericExtItemPtr>> GenericExtGroup::sortedItemsUsingSort(ExtGroupSortType sortType) const
{
    // The switch below has no case for the newest order, so it is replaced by the type's default
    // first.
    if (sortType == ExtSortNewest)
        sortType = ExtGroupConstData::defaultExtSortTypeFor(m_type);
    if (sortType < 0 || sortType > ExtSortKind || (sortType == ExtSortKind && !sortsByKind()))
        return std::nullopt;

    // A snapshot of the values the comparators use. Each is read one time per item, so a change on
    // another thread during the sort cannot make the comparisons inconsistent.
    struct Entry
    {
        GenericExtItemPtr item;
        QCollatorSortKey name;
        quint64 size;
        bool enabled, canBeDisabled, selected, system;
    };
    // Names as people sort them: digits by value, case ignored.
    // The C locale's collation compares plain code points, so it falls back to English.
    thread_local const QCollator collator = [] {
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
        QCollator made(locale);
        // With numeric mode "Item 2" sorts before "Item 10"; plain text order would put "Item 10"
        // first.
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    std::vector<Entry> entries;
    const auto items = filteredItems();
    entries.reserve(items.size());
    for (const auto &item : items)
        // By the name the row shows first ("Browser - Extension" where browsers share the list).
        entries.push_back({item, collator.sortKey(item->displayName()), static_cast<quint64>(item->totalSize()),
                           item->isEnabled(), item->canBeDisabled(), item->isSelected(), item->isSystem()});

    // Each order compares its primary key (negated when descending or true-first); the name
    // tie-break is always ascending.
    // Each name's collation key is made once; comparing keys is cheap.
    auto byName = [](const Entry &a, const Entry &b) { return a.name.compare(b.name) < 0; };
    // Turns a three-way comparison into a less-than test: a non-zero result decides, and zero
    // falls through to the name. For a of size 5 and b of size 9 in descending order, primary
    // gives cmp(9, 5) = 1, which is not below 0, so the 5 goes after the 9.
    auto withName = [&](auto primary) {
        return [primary, byName](const Entry &a, const Entry &b) {
            const int c = primary(a, b);
            return c != 0 ? c < 0 : byName(a, b);
        };
    };
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (sortType) {
    case ExtSortSizeDescending:
        std::stable_sort(entries.begin(), entries.end(), withName([&](const Entry &a, const Entry &b) { return cmp(b.size, a.size); }));
        break;
    case ExtSortSizeAscending:
        std::stable_sort(entries.begin(), entries.end(), withName([&](const Entry &a, const Entry &b) { return cmp(a.size, b.size); }));
        break;
    case ExtSortState:
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
            if (a.enabled != b.enabled)
                return a.enabled;
            const int names = a.name.compare(b.name);
            if (names != 0)
                return names < 0;
            return a.canBeDisabled && !b.canBeDisabled;
        });
        break;
    case ExtSortNameAscending:
        std::stable_sort(entries.begin(), entries.end(), byName);
        break;
    case ExtSortNameDescending:
        // Compares for above 0 instead of reversing a sorted list, so items with equal names keep
        // their list order under the stable sort.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name.compare(b.name) > 0; });
        break;
    case ExtSortSelectedFirst:
        // The negation puts selected items first: for a selected a and an unselected b, cmp(false,
        // true) is -1.
        std::stable_sort(entries.begin(), entries.end(), withName([&](const Entry &a, const Entry &b) { return cmp(!a.selected, !b.selected); }));
        break;
    case ExtSortKind:
        std::stable_sort(entries.begin(), entries.end(), withName([&](const Entry &a, const Entry &b) { return cmp(a.system, b.system); }));
        break;
    default:
        return std::nullopt;
    }
    std::vector<GenericExtItemPtr> sorted;
    sorted.reserve(entries.size());
    for (auto &entry : entries)
        sorted.push_back(std::move(entry.item));
    return sorted;
}

// Resets everything found by the last scan; the hidden flag, the listeners and the search query
// stay. It ends by building a new scanner, and from then on addItemFromScanner rejects results of
// the previous one.
void GenericExtGroup::clearContent()
{
    Lock guard(m_lock);
    notifyThatGroupWillChange();
    m_skipTree = ExtModelServices::buildSkipTree();
    m_visibleItems.clear();
    m_visibleSet.clear();
    m_filteredItems.clear();
    m_skippedItems.clear();
    m_userSkippedItems.clear();
    m_selectedItems.clear();
    m_selectedSize = 0;
    m_totalSize = 0;
    m_countOfNewestItems = 0;
    m_countOfItemsThatNeedCalculateSize = 0;
    if (sortType() == ExtSortNewest) {
        const auto key = ExtGroupConstData::sortKeyForType(m_type);
        if (key)
            platform::UserDefaults::standard()->set(*key, qint64(ExtGroupConstData::defaultExtSortTypeFor(m_type)));
    }
    m_scanner = buildScanner();
    notifyThatGroupDidChange();
}

void GenericExtGroup::prepareForFutureRefresh()
{
    // The lock is held over both steps, so no other thread that takes it finds the group cleared
    // but not yet marked as scanning.
    Lock guard(m_lock);
    clearContent();
    setIsScanning(true);
}

void GenericExtGroup::refreshWithCompletion(std::function<void()> completion)
{
    prepareForFutureRefresh();
    const auto scanner = ExtModelServices::isUserFolderAccessible() ? this->scanner() : nullptr;
    // Without a scanner, or without access to the user's folder, the scanning mark is taken back,
    // the dependencies are not updated and the completion runs at once.
    if (!scanner) {
        setIsScanning(false);
        if (completion)
            completion();
        return;
    }
    // The callback holds the group weakly, so a scan that outlives the group ends without touching
    // it, and the completion is then not called.
    std::weak_ptr<GenericExtGroup> weak = weak_from_this();
    scanner->startScanWithDelegate(shared_from_this(), [weak, completion = std::move(completion)] {
        const auto group = weak.lock();
        if (!group)
            return;
        group->setIsScanning(false);
        group->updateDependenciesWithCompletion(completion);
    });
}

void GenericExtGroup::updateDependenciesOfAllItems()
{
    enumerateAllItems([](const GenericExtItemPtr &item) { item->updateDepItems(); });
}

void GenericExtGroup::updateDependenciesWithCompletion(const std::function<void()> &completion)
{
    // The completion runs inside the change: the group's lock is held and the did-change notice
    // has not been sent yet, so it must not wait for another thread that needs this group.
    performChangeAndNotify([&] {
        updateDependenciesOfAllItems();
        if (completion)
            completion();
    });
}

void GenericExtGroup::setIsScanning(bool scanning)
{
    performChangeAndNotify([&] { m_isScanning = scanning; });
}

// Runs the block under the lock, between the two notices. A block that changes the group itself
// causes nested pairs, so listeners can see a second will-change before the first did-change.
void GenericExtGroup::performChangeAndNotify(const std::function<void()> &block)
{
    Lock guard(m_lock);
    notifyThatGroupWillChange();
    if (block)
        block();
    notifyThatGroupDidChange();
}

void GenericExtGroup::addListener(const std::shared_ptr<GenericExtGroupListener> &listener)
{
    if (!listener)
        return;
    Lock guard(m_lock);
    for (const auto &entry : m_listeners)
        if (entry.lock() == listener)
            return;
    m_listeners.push_back(listener);
}

void GenericExtGroup::removeListener(const std::shared_ptr<GenericExtGroupListener> &listener)
{
    Lock guard(m_lock);
    // Expired entries lock to null, so passing a null listener clears them out.
    std::erase_if(m_listeners, [&](const auto &entry) { return entry.lock() == listener; });
}

// Pins the listeners with shared pointers and returns a copy, so that a listener can unregister,
// or be released elsewhere, while the notices are being sent.
std::vector<std::shared_ptr<GenericExtGroupListener>> GenericExtGroup::liveListeners() const
{
    Lock guard(m_lock);
    std::vector<std::shared_ptr<GenericExtGroupListener>> live;
    for (const auto &entry : m_listeners)
        if (auto listener = entry.lock())
            live.push_back(std::move(listener));
    return live;
}

void GenericExtGroup::notifyThatGroupWillChange()
{
    for (const auto &listener : liveListeners())
        listener->onGroupWillChange(*this);
}

void GenericExtGroup::notifyThatGroupDidChange()
{
    for (const auto &listener : liveListeners())
        listener->onGroupDidChange(*this);
    ExtModelServices::requestGroupDidChangeNotice();
}

GenericExtItemPtr GenericExtGroup::owned(GenericExtItem &item) const
{
    return item.shared_from_this();
}

bool GenericExtGroup::isVisible(const GenericExtItem *item) const
{
    Lock guard(m_lock);
    return m_visibleSet.contains(item);
}

// An item is added and later subtracted by whatever its state is at that moment, so
// removeFromTotals has to run before the state changes and addToTotals after. With a total of 100,
// an item growing from 10 to 25 gives 90, then 115. One with no size yet is tallied in the counter
// instead, and its size enters the total when it is known.
void GenericExtGroup::addToTotals(const GenericExtItemPtr &item)
{
    if (item->totalSizeCalculated())
        m_totalSize += item->totalSize();
    else
        ++m_countOfItemsThatNeedCalculateSize;
    if (item->isSelected()) {
        m_selectedItems.insert(item);
        if (item->totalSizeCalculated())
            m_selectedSize += item->totalSize();
    }
    if (item->isNewest())
        ++m_countOfNewestItems;
}

void GenericExtGroup::removeFromTotals(const GenericExtItemPtr &item)
{
    if (item->totalSizeCalculated())
        m_totalSize -= item->totalSize();
    else
        --m_countOfItemsThatNeedCalculateSize;
    if (item->isSelected()) {
        m_selectedItems.erase(item);
        if (item->totalSizeCalculated())
            m_selectedSize -= item->totalSize();
    }
    if (item->isNewest())
        --m_countOfNewestItems;
}

void GenericExtGroup::onExtItemWillChanged(GenericExtItem &item)
{
    // The lock stays taken from the will-change to the was-changed half of the item's change,
    // so that no other thread sees the item out of the totals.
    m_lock.lock();
    // Even for an item that is not visible the lock stays taken, because onExtItemWasChanged
    // releases it in either case. Each will-change therefore needs exactly one was-changed on the
    // same thread.
    if (!isVisible(&item))
        return;
    notifyThatGroupWillChange();
    removeFromTotals(owned(item));
}

void GenericExtGroup::onExtItemWasChanged(GenericExtItem &item)
{
    // Adopts the lock taken in onExtItemWillChanged and releases it on return, after the
    // did-change notices have gone out.
    std::lock_guard adopt(m_lock, std::adopt_lock);
    if (!isVisible(&item))
        return;
    addToTotals(owned(item));
    notifyThatGroupDidChange();
}

void GenericExtGroup::onExtItemWasRemoved(GenericExtItem &item)
{
    removeItem(owned(item));
}

void GenericExtGroup::onExtItemChangedEnableState(GenericExtItem &)
{
    // The enabled state is not part of the running totals, as countOfEnabledItems counts afresh,
    // so listeners are told and nothing else is updated.
    for (const auto &listener : liveListeners())
        listener->onGroupMemberEnableStateChanged(*this);
}

} // namespace purgo::extensions
