#include "engine/files/SpotlightEasySearch.h"

#include <mutex>
#include <set>

namespace purgo {

namespace {

struct RunningSearches
{
    std::mutex lock;
    std::set<SpotlightEasySearchPtr> searches;
};

RunningSearches &running()
{
    static RunningSearches set;
    return set;
}

} // namespace

SpotlightEasySearch::SpotlightEasySearch(Private) : m_pMetadataQuery(MetadataQuery::make()) {}

SpotlightEasySearch::~SpotlightEasySearch()
{
    m_timeLimit.cancel();
}

SpotlightEasySearchPtr SpotlightEasySearch::make()
{
    auto search = std::make_shared<SpotlightEasySearch>(Private{});
    // Observes its own query from creation on; the query names itself, so a notification of
    // another query never reaches this search.
    search->m_pMetadataQuery->addFinishedGatheringObserver(
        [weak = std::weak_ptr<SpotlightEasySearch>(search)](MetadataQuery &query) {
            const auto self = weak.lock();
            if (self && &query == self->m_pMetadataQuery.get())
                self->endSearchingNotify();
        });
    return search;
}

void SpotlightEasySearch::setResultBlock(ResultBlock block)
{
    m_pResultBlock = std::move(block);
}

void SpotlightEasySearch::startQuery(const QString &predicate, const QStringList &folders)
{
    const bool parsed = m_pMetadataQuery->setPredicateFormat(predicate);
    if (!folders.isEmpty())
        m_pMetadataQuery->setSearchScopes(folders);
    SavePointer(shared_from_this());
    if (!parsed || !m_pMetadataQuery->startQuery()) {
        endSearchingNotify();
        return;
    }
    // The scheduled stop holds the search until the time limit has passed.
    m_timeLimit = platform::DispatchQueue::main().asyncAfter(qint64(_maxWaitTime * 1000),
                                                             [self = shared_from_this()] { self->stopQuery(); });
}

void SpotlightEasySearch::stopQuery()
{
    endSearchingNotify();
}

void SpotlightEasySearch::endSearchingNotify()
{
    if (!m_pMetadataQuery->isStopped())
        m_pMetadataQuery->stopQuery();
    // Keep this object alive while the block runs even when the set held the last reference.
    const SpotlightEasySearchPtr self = shared_from_this();
    if (m_pResultBlock) {
        ResultBlock block = std::move(m_pResultBlock);
        m_pResultBlock = nullptr;
        block(*this, *m_pMetadataQuery);
    }
    RemovePointer(this);
}

void SpotlightEasySearch::SavePointer(const SpotlightEasySearchPtr &search)
{
    if (!search)
        return;
    std::lock_guard guard(running().lock);
    running().searches.insert(search);
}

void SpotlightEasySearch::RemovePointer(const SpotlightEasySearch *search)
{
    SpotlightEasySearchPtr removed; // released outside the lock
    std::lock_guard guard(running().lock);
    for (auto it = running().searches.begin(); it != running().searches.end(); ++it) {
        if (it->get() == search) {
            removed = *it;
            running().searches.erase(it);
            break;
        }
    }
}

int SpotlightEasySearch::runningSearchCount()
{
    std::lock_guard guard(running().lock);
    return int(running().searches.size());
}

} // namespace purgo
