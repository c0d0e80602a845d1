/*
 * Holds the rows of one section in order and keeps its expanded flag in two places: in the object
 * for reading, and in a process-wide table keyed by name for sections created later. A real change
 * updates both and then tells the row listeners.
 */
#include "engine/main-window-core/AppsListSection.h"

#include <QtCore/QHash>

#include <algorithm>

namespace purgo {

namespace {

/// The expanded state of every section name the user changed, for the life of the process.
QHash<QString, bool> &expandedStates()
{
    static QHash<QString, bool> states;
    return states;
}

} // namespace

// m_name is declared before m_isExpanded and so is initialised first, which the lookup relies on.
// A name not in the table starts expanded.
AppsListSection::AppsListSection(Private, QString name)
    : m_name(std::move(name)), m_isExpanded(expandedStates().value(m_name, true))
{
}

AppsListSectionPtr AppsListSection::make(const QString &name)
{
    // std::make_shared needs a public constructor; the private tag type still keeps outside code
    // from calling it directly.
    return std::make_shared<AppsListSection>(Private{}, name);
}

void AppsListSection::add(const AppsListItemPtr &item)
{
    m_items.append(item);
}

void AppsListSection::append(const QList<AppsListItemPtr> &items)
{
    m_items.append(items);
}

void AppsListSection::setIsExpanded(bool expanded)
{
    // Setting the current value neither writes to the table nor notifies anyone.
    if (expanded == m_isExpanded)
        return;
    m_isExpanded = expanded;
    // Stored before the listeners run, so a section of this name created by one of them already
    // starts in the new state. Other live sections with the same name keep their own flag.
    expandedStates().insert(m_name, expanded);
    if (m_viewListeners)
        m_viewListeners->notify([](const std::shared_ptr<AppsListItemViewListener> &listener) {
            listener->applistItemParametersChanged();
        });
}

AppsListItemPtr AppsListSection::displayChildAtIndex(std::int64_t index) const
{
    // With three items, 0 to 2 return a row, while -1 and 3 return null.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.at(index);
}

bool AppsListSection::containsItem(const AppsListItemPtr &item) const
{
    return item && std::any_of(m_items.cbegin(), m_items.cend(), [&](const AppsListItemPtr &own) { return own == item; });
}

void AppsListSection::setViewListeners(std::shared_ptr<ViewListeners> listeners)
{
    // After null is set here, adding and removing listeners does nothing and changes of state go
    // unannounced.
    m_viewListeners = std::move(listeners);
}

void AppsListSection::addViewListener(const std::shared_ptr<AppsListItemViewListener> &listener)
{
    if (m_viewListeners)
        m_viewListeners->add(listener);
}

void AppsListSection::removeViewListener(const std::shared_ptr<AppsListItemViewListener> &listener)
{
    if (m_viewListeners)
        m_viewListeners->remove(listener);
}

void AppsListSection::resetExpandedStatesForTesting()
{
    // Existing sections keep their current flag; only those created afterwards start expanded
    // again.
    expandedStates().clear();
}

} // namespace purgo
