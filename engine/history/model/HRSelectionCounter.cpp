/*
 * Keeps running counts of selected files per session and per group, and caches how many files of a
 * session could be selected, so a state can be read without walking the items again. Selection
 * changes arrive from the session view models through itemSelectionChanged, and the listener is
 * told once the counts are up to date. The sessions hold the counter weakly, so whoever calls
 * create has to keep the result alive.
 */
#include "engine/history/model/HRSelectionCounter.h"

namespace purgo {

namespace {

/// Adds one to a present count or takes one from it; an absent count becomes 1 or 0.
void countSelectionChange(QHash<qint64, qint64> &counts, qint64 key, bool selected)
{
    const auto it = counts.find(key);
    // A deselection with no earlier count starts at 0 rather than -1, so the next selection gives
    // 1.
    if (it == counts.end())
        counts.insert(key, selected ? 1 : 0);
    else
        *it += selected ? 1 : -1;
}

} // namespace

std::shared_ptr<HRSessionViewModelSelectionCounterImpl>
HRSessionViewModelSelectionCounterImpl::create(const QList<HRRemovalLogSessionViewModelPtr> &sessions)
{
    auto counter = std::make_shared<HRSessionViewModelSelectionCounterImpl>(Private{});
    for (const HRRemovalLogSessionViewModelPtr &session : sessions) {
        if (session)
            session->setSelectionCounter(std::weak_ptr<HRSessionViewModelSelectionCounterListener>(counter));
    }
    return counter;
}

void HRSessionViewModelSelectionCounterImpl::tellListener()
{
    if (const auto current = listener())
        current->selectionCountChanged(*this);
}

void HRSessionViewModelSelectionCounterImpl::itemSelectionChanged(qint64 groupID, qint64 sessionID, bool selected)
{
    // Both counts move before the listener runs, since it may call hasSelectionInChosenGroup from
    // inside the notice.
    countSelectionChange(m_sessionIDToSelectedCountDict, sessionID, selected);
    countSelectionChange(m_groupIDToSelectionCount, groupID, selected);
    tellListener();
}

qint64 HRSessionViewModelSelectionCounterImpl::selectedCount(const HRRemovalLogSessionViewModel &, qint64 sessionID)
{
    const auto it = m_sessionIDToSelectedCountDict.constFind(sessionID);
    if (it != m_sessionIDToSelectedCountDict.constEnd())
        return *it;
    m_sessionIDToSelectedCountDict.insert(sessionID, 0);
    return 0;
}

qint64 HRSessionViewModelSelectionCounterImpl::selectableCount(const HRRemovalLogSessionViewModel &of, qint64 sessionID)
{
    // The first request fixes the count; a later change of an item's status does not alter it, so
    // restores have to be reported through itemsWereRestored.
    if (const auto it = m_couldSelectCounterDict.constFind(sessionID); it != m_couldSelectCounterDict.constEnd())
        return *it;
    qint64 count = 0;
    for (const HRLogViewModelPtr &log : of.logs()) {
        if (log && log->isRestorable())
            ++count;
    }
    m_couldSelectCounterDict.insert(sessionID, count);
    return count;
}

void HRSessionViewModelSelectionCounterImpl::chooseGroup(qint64 groupID)
{
    m_chosenGroupID = groupID;
    if (!m_groupIDToSelectionCount.contains(groupID))
        m_groupIDToSelectionCount.insert(groupID, 0);
    tellListener();
}

bool HRSessionViewModelSelectionCounterImpl::hasSelectionInChosenGroup() const
{
    if (!m_chosenGroupID)
        return false;
    const auto it = m_groupIDToSelectionCount.constFind(*m_chosenGroupID);
    return it != m_groupIDToSelectionCount.constEnd() && *it > 0;
}

void HRSessionViewModelSelectionCounterImpl::itemsWereRestored(const QList<HRRemovalLogViewModelPtr> &items)
{
    for (const HRRemovalLogViewModelPtr &item : items) {
        if (!item)
            continue;
        // Deselecting reports back through the session view model and lowers the selected counts,
        // which leaves just the selectable count to adjust here.
        item->deselect();
        const std::optional<qint64> sessionID = item->sessionID();
        // A file whose restore ended with an error is still restorable and stays counted: with 5
        // selectable, 3 restored and 1 failed, 2 remain.
        if (!sessionID || item->isRestorable())
            continue;
        // Without a cached count there is nothing to lower; selectableCount will count the items
        // by their new statuses.
        if (const auto it = m_couldSelectCounterDict.find(*sessionID); it != m_couldSelectCounterDict.end())
            *it -= 1;
    }
}

void HRSessionViewModelSelectionCounterImpl::forgetGroups(const QList<HRRemovalLogGroupViewModelPtr> &groups)
{
    for (const HRRemovalLogGroupViewModelPtr &group : groups) {
        if (!group)
            continue;
        m_groupIDToSelectionCount.remove(group->groupID());
        for (const HRRemovalLogSessionViewModelPtr &session : group->sessions()) {
            // The ID comes from the live session, so groups have to be forgotten before their
            // sessions are released, or these entries stay behind.
            const std::optional<qint64> id = session ? session->uniqueID() : std::nullopt;
            if (!id)
                continue;
            m_sessionIDToSelectedCountDict.remove(*id);
            m_couldSelectCounterDict.remove(*id);
        }
    }
    tellListener();
}

} // namespace purgo
