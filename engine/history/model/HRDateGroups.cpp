/*
 * Turns a flat list of sessions into day groups in one pass over a sorted copy, and keeps a list's
 * sort choice in step with a stored preference, read once at construction and written on each
 * change.
 */
#include "engine/history/model/HRDateGroups.h"

#include <QtCore/QDateTime>

#include <algorithm>

namespace purgo {

QList<HRRemovalLogGroupViewModelPtr> HRDateGroupComposer::composeGroups(const QList<HRRemovalLogSessionViewModelPtr> &from)
{
    QList<HRRemovalLogGroupViewModelPtr> groups;
    if (from.isEmpty())
        return groups;
    QList<HRRemovalLogSessionViewModelPtr> sorted = from;
    // Descending order puts sessions of one day side by side, so the loop below only has to
    // compare with the open group. The comparator dereferences both pointers, so no entry may be
    // null.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const HRRemovalLogSessionViewModelPtr &a, const HRRemovalLogSessionViewModelPtr &b) {
                         return a->removalDate() > b->removalDate();
                     });
    // Days of the system's time zone, read at the moment of the call.
    const auto dayOf = [](const QDateTime &date) { return date.toLocalTime().date(); };

    qint64 groupID = 0;
    QDateTime groupDate = sorted.first()->removalDate();
    auto current = std::make_shared<HRRemovalLogGroupViewModelImpl>(groupDate, groupID);
    current->add(sorted.first());
    // The list shares this pointer, so sessions added to the group later still show up in the
    // result.
    groups.append(current);
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const HRRemovalLogSessionViewModelPtr &session = sorted.at(i);
        // Sessions at 3 May 18:00, 3 May 09:00 and 2 May 23:00 give group 0 with two sessions and
        // group 1 with one.
        if (dayOf(session->removalDate()) == dayOf(groupDate)) {
            current->add(session);
            continue;
        }
        groupDate = session->removalDate();
        ++groupID;
        current = std::make_shared<HRRemovalLogGroupViewModelImpl>(groupDate, groupID);
        current->add(session);
        groups.append(current);
    }
    return groups;
}

HRLogsListProxyImpl::HRLogsListProxyImpl(QList<HRRemovalLogSessionViewModelPtr> items)
    : m_preferenceItem(PreferenceItem<qint64>::make(SortTypeKey, 0)), m_items(std::move(items))
{
    m_sortType = m_preferenceItem->value() == 1 ? HRLogsListProxySortType::path : HRLogsListProxySortType::date;
}

void HRLogsListProxyImpl::setSortType(HRLogsListProxySortType sortType)
{
    m_sortType = sortType;
    // The enum's numbers are the stored format: the constructor compares with 1, so renumbering
    // the cases would misread saved choices.
    m_preferenceItem->setValue(static_cast<qint64>(sortType));
}

} // namespace purgo
