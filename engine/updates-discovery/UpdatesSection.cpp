/*
 * Sums up the selection of a group of update items as one check-box state and remembers by title
 * whether the group is open. Item callbacks and bulk selection both end in a recount of the
 * selected items, which stores the state and posts a notice to the main queue.
 */
#include "engine/updates-discovery/UpdatesSection.h"

#include "platform/Dispatch.h"

#include <QtCore/QHash>

#include <algorithm>

namespace purgo {

namespace {

// The expansion of every section title seen this run; read and written on the main thread.
QHash<QString, bool> &expandedStates()
{
    static QHash<QString, bool> states;
    return states;
}

} // namespace

UpdatesSectionPtr UpdatesSection::make(QString title, std::vector<UpdaterItemPtr> items, bool selectable)
{
    auto section = std::make_shared<UpdatesSection>(Private{}, std::move(title), std::move(items), selectable);
    // Registration needs an owning shared_ptr, so it happens here and not in the constructor.
    const std::shared_ptr<UpdaterItemListener> listener = section;
    for (const UpdaterItemPtr &item : section->m_items)
        item->addWithListener(listener);
    section->updateState();
    return section;
}

UpdatesSection::UpdatesSection(Private, QString title, std::vector<UpdaterItemPtr> items, bool selectable)
    : m_title(std::move(title))
    , m_items(std::move(items))
    , m_isExpanded(expandedState(m_title))
    , m_selectable(selectable)
{
    // Nulls go first because the count below and every later loop dereference items unchecked.
    std::erase(m_items, nullptr);
    m_selectableItemsCount = qint64(std::count_if(m_items.begin(), m_items.end(), [](const UpdaterItemPtr &item) {
        return item->canBeUpdated();
    }));
}

void UpdatesSection::setState(State state)
{
    m_state = state;
    notifyListener();
}

void UpdatesSection::setIsExpanded(bool expanded)
{
    m_isExpanded = expanded;
    expandedStates().insert(m_title, expanded);
    notifyListener();
}

void UpdatesSection::setSelected(bool selected)
{
    if (!m_selectable)
        return;
    // While this is set, item callbacks skip their recount; one recount follows the loop.
    m_isSelectionChanging = true;
    for (const UpdaterItemPtr &item : m_items)
        item->setWithSelected(selected);
    m_isSelectionChanging = false;
    updateState();
}

void UpdatesSection::updateState()
{
    const qint64 selected = qint64(std::count_if(m_items.begin(), m_items.end(), [](const UpdaterItemPtr &item) {
        return item->isSelected();
    }));
    // With 5 items of which 3 can be updated, 0 selected gives off, 2 mixed and 3 on. Testing zero
    // first keeps a section with nothing to update off, although 0 also equals its count.
    if (selected == 0)
        setState(off);
    else if (selected == m_selectableItemsCount)
        setState(on);
    else
        setState(mixed);
}

void UpdatesSection::stopListening()
{
    // Throws std::bad_weak_ptr once no shared_ptr owns the section, so a destructor cannot call
    // this.
    const std::shared_ptr<UpdaterItemListener> self = shared_from_this();
    for (const UpdaterItemPtr &item : m_items)
        item->removeWithListener(self);
}

void UpdatesSection::onSelectionStateChangedWithItem(const UpdaterItemPtr &)
{
    if (!m_isSelectionChanging)
        updateState();
}

bool UpdatesSection::expandedState(const QString &title, bool fallback)
{
    return expandedStates().value(title, fallback);
}

void UpdatesSection::forgetExpandedStates()
{
    expandedStates().clear();
}

void UpdatesSection::notifyListener()
{
    // Asked when the posted work runs: a listener set by then hears it.
    platform::onMain([weak = weak_from_this()] {
        // A section released before this runs drops its notice.
        const UpdatesSectionPtr self = weak.lock();
        if (!self)
            return;
        if (const auto listener = self->m_listener.lock())
            listener->onSectionChanged();
    });
}

} // namespace purgo
