#pragma once

#include "engine/files/MetadataQuery.h"
#include "platform/Dispatch.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace purgo {

class SpotlightEasySearch;
using SpotlightEasySearchPtr = std::shared_ptr<SpotlightEasySearch>;

/// Runs one metadata query with a time limit and hands the query to the result block exactly
/// once: when the query has finished gathering, or when the time limit stops it (with what it
/// found by then), or at once when the query cannot start. A started search keeps itself alive
/// until it has reported, so callers need not hold it.
///
/// Start searches on the main thread; the time limit and the gathering notification arrive
/// there, and so does the result block (except for a query that cannot start, whose block runs
/// inside `startQuery`).
///
///     auto search = SpotlightEasySearch::make();
///     search->setResultBlock([](SpotlightEasySearch &, MetadataQuery &query) { use(query.results()); });
///     search->startQuery(QStringLiteral("kMDItemFSName ENDSWITH '.app'"), {applications});
class SpotlightEasySearch final : public std::enable_shared_from_this<SpotlightEasySearch>
{
    struct Private
    {
    };

public:
    using ResultBlock = std::function<void(SpotlightEasySearch &search, MetadataQuery &query)>;

    explicit SpotlightEasySearch(Private);
    ~SpotlightEasySearch();
    [[nodiscard]] static SpotlightEasySearchPtr make();

    void setResultBlock(ResultBlock block);
    void startQuery(const QString &predicate) { startQuery(predicate, {}); }
    /// `folders` are paths or file URLs; empty keeps the query's default scope.
    void startQuery(const QString &predicate, const QStringList &folders);
    /// Ends the search now (reporting what it has, when it has not reported yet).
    void stopQuery();

    [[nodiscard]] double maxWaitTime() const { return _maxWaitTime; }
    void setMaxWaitTime(double seconds) { _maxWaitTime = seconds; }
    [[nodiscard]] const MetadataQueryPtr &query() const { return m_pMetadataQuery; }
    /// Paths the search leaves out (set before starting).
    void setSkipList(std::shared_ptr<const SystemSkipList> skipList) { m_pMetadataQuery->setSkipList(std::move(skipList)); }
    /// The folders the walk reads are kept for the size measurements (see MetadataQuery).
    void setKeepsFolderListings(bool keeps) { m_pMetadataQuery->setKeepsFolderListings(keeps); }

    /// The process-wide set of running searches.
    static void SavePointer(const SpotlightEasySearchPtr &search);
    static void RemovePointer(const SpotlightEasySearch *search);
    [[nodiscard]] static int runningSearchCount();

private:
    void endSearchingNotify();

    MetadataQueryPtr m_pMetadataQuery;
    ResultBlock m_pResultBlock;
    double _maxWaitTime = 30.0;
    platform::DelayedTask m_timeLimit;
};

} // namespace purgo
