#include "updates/core/FeedResolvers.h"

namespace purgo {

SUFeedURLResolver::SUFeedURLResolver(QUrl url, VersionComparator versionComparator, bool compareBuildNumber,
                                     QList<SparkleUpdateItemCondition> updateConditions)
    : m_url(std::move(url))
    , m_versionComparator(std::move(versionComparator))
    , m_compareBuildNumber(compareBuildNumber)
    , m_updateConditions(std::move(updateConditions))
{
}

} // namespace purgo
