#pragma once

#include "engine/removal-review/OperationsDisplayInfo.h"

#include <QtCore/QList>

#include <memory>

namespace purgo {

/// Waits until every row of a review can be removed (its sizes are known). It examines the rows
/// on the main queue, first at once and then every second, drops the rows found ready (after
/// asking them to cache their size), tells the listener after each pass that is not complete and
/// once when it is. No time-out: a row that never gets ready keeps it polling until the model
/// lets it go; pending passes hold it weakly.
///
///     m_checker = RemoveDisplayInfoRemovePossibilityChecker::make(self, items, listener);
class RemoveDisplayInfoRemovePossibilityChecker final : public std::enable_shared_from_this<RemoveDisplayInfoRemovePossibilityChecker>
{
    struct Private
    {
    };

public:
    /// Schedules the first pass after 0 s.
    [[nodiscard]] static std::shared_ptr<RemoveDisplayInfoRemovePossibilityChecker>
    make(const OperationsDisplayInfoPtr &info, QList<ReviewDisplayItemPtr> items,
         const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener> &listener);
    RemoveDisplayInfoRemovePossibilityChecker(Private, const OperationsDisplayInfoPtr &info, QList<ReviewDisplayItemPtr> items,
                                              const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener> &listener);

    [[nodiscard]] bool isPossibleToRun() const { return m_isPossibleToRun; }
    void setIsPossibleToRun(bool possible) { m_isPossibleToRun = possible; }
    /// The rows still to be examined.
    [[nodiscard]] const QList<ReviewDisplayItemPtr> &items() const { return m_items; }

    static constexpr qint64 PassIntervalMs = 1000;

private:
    void schedulePass(qint64 delayMs);
    void pass();

    std::weak_ptr<OperationsDisplayInfo> m_info;
    std::weak_ptr<RemoverDisplayRemovePossibilityCheckListener> m_listener;
    QList<ReviewDisplayItemPtr> m_items;
    bool m_isPossibleToRun = false;
};

} // namespace purgo
