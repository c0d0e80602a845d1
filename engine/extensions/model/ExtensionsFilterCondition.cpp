/*
 * Decides which items a group shows, by search text and, for startup programs, by enabled state.
 * Each setter stores its value and then runs the owner's closure through changed(), so the closure
 * already sees the new value when it calls conform().
 */
#include "engine/extensions/model/ExtensionsFilterCondition.h"

#include "engine/extensions/model/ExtItem.h"

namespace purgo::extensions {

void ExtensionsFilterCondition::setSearchQuery(std::optional<QString> query)
{
    m_searchQuery = std::move(query);
    changed();
}

void ExtensionsFilterCondition::changed() const
{
    if (m_stateChanged)
        m_stateChanged(*this);
}

bool ExtensionDefaultFilterCondition::isEmpty() const
{
    return !m_searchQuery || m_searchQuery->isEmpty();
}

bool ExtensionDefaultFilterCondition::conform(const GenericExtItem &item) const
{
    return item.conformToSearchQuery(m_searchQuery.value_or(QString()));
}

void StartupPrrogramFilterCondition::setStateFilter(StartupProgramStateFilter filter)
{
    m_stateFilter = filter;
    changed();
}

bool StartupPrrogramFilterCondition::isEmpty() const
{
    return (!m_searchQuery || m_searchQuery->isEmpty()) && m_stateFilter == StartupProgramStateFilter::all;
}

bool StartupPrrogramFilterCondition::conform(const GenericExtItem &item) const
{
    // Example: with the filter disabled and the text "zoom", an enabled item Zoom is refused by
    // its state and its name is not looked at.
    if (m_stateFilter == StartupProgramStateFilter::active && !item.isEnabled())
        return false;
    if (m_stateFilter == StartupProgramStateFilter::disabled && item.isEnabled())
        return false;
    if (!m_searchQuery || m_searchQuery->isEmpty())
        return true;
    return item.conformToSearchQuery(*m_searchQuery);
}

bool StartupPrrogramFilterCondition::operator==(const StartupPrrogramFilterCondition &other) const
{
    // The optionals are compared, so no text and an empty text differ here although isEmpty()
    // treats them alike.
    return m_searchQuery == other.m_searchQuery && m_stateFilter == other.m_stateFilter;
}

} // namespace purgo::extensions
