#pragma once

#include <memory>

namespace purgo {

class NoAppsFoundInfo;

/// Hands the no-results page the description it shows.
class NoAppsFoundForSearchQueryVCDataSource
{
public:
    virtual ~NoAppsFoundForSearchQueryVCDataSource() = default;
    [[nodiscard]] virtual std::shared_ptr<NoAppsFoundInfo> getNoAppsFoundInfo() = 0;
};

/// The no-results page as the right pane drives it.
class NoAppsFoundForSearchQueryPage
{
public:
    virtual ~NoAppsFoundForSearchQueryPage() = default;
    virtual void setDataSource(const std::weak_ptr<NoAppsFoundForSearchQueryVCDataSource> &dataSource) = 0;
    /// Refreshes the page from its data source.
    virtual void updateContent() = 0;
};

} // namespace purgo
