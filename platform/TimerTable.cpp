/*
 * Keeps callbacks in a map sorted by deadline and then id, with a second map from id to deadline
 * so that cancel can rebuild the sorted key; every change updates both.
 */
#include "platform/TimerTable.h"

namespace purgo::platform::internal {

quint64 TimerTable::add(qint64 deadline, std::function<void()> fn)
{
    const quint64 id = m_nextId++;
    m_timers.emplace(std::make_pair(deadline, id), std::move(fn));
    m_deadlines.emplace(id, deadline);
    return id;
}

bool TimerTable::cancel(quint64 id)
{
    const auto it = m_deadlines.find(id);
    if (it == m_deadlines.end())
        return false;
    m_timers.erase(std::make_pair(it->second, id));
    m_deadlines.erase(it);
    return true;
}

int TimerTable::countDueBy(qint64 deadline) const
{
    int due = 0;
    // The sorted order allows stopping at the first later deadline: with timers at 5, 5 and 9,
    // asking for 5 counts 2.
    for (auto it = m_timers.begin(); it != m_timers.end() && it->first.first <= deadline; ++it)
        ++due;
    return due;
}

std::function<void()> TimerTable::takeFirst()
{
    // Among equal deadlines the smaller id, added earlier, comes first.
    const auto first = m_timers.begin();
    std::function<void()> fn = std::move(first->second);
    m_deadlines.erase(first->first.second);
    m_timers.erase(first);
    return fn;
}

std::vector<std::function<void()>> TimerTable::takeAll()
{
    std::vector<std::function<void()>> all;
    all.reserve(m_timers.size());
    for (auto &entry : m_timers)
        all.push_back(std::move(entry.second));
    m_timers.clear();
    m_deadlines.clear();
    return all;
}

} // namespace purgo::platform::internal
