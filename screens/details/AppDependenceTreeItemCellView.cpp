/*
 * A listener forwards each tracker value to its cell, which stores it and lays itself out again,
 * and openButtonRight() turns the stored distance into an x position.
 */
#include "screens/details/AppDependenceTreeItemCellView.h"

#include <QtCore/QPointer>

#include <cmath>

namespace purgo {

class TrackedTrailingTreeItemCellView::Links final : public ValueTrackerListener
{
public:
    explicit Links(TrackedTrailingTreeItemCellView *cell) : cell(cell) {}
    void onValueTracker(ValueTracker &tracker, double value) override
    {
        // The QPointer turns null when the cell is destroyed, so a value told after that is
        // dropped.
        if (cell)
            cell->onValueTracker(tracker, value);
    }
    QPointer<TrackedTrailingTreeItemCellView> cell;
};

TrackedTrailingTreeItemCellView::TrackedTrailingTreeItemCellView(const std::shared_ptr<ValueTracker> &tracker, QWidget *parent)
    : TreeItemCellView(parent), m_links(std::make_shared<Links>(this))
{
    tracker->registerListener(m_links);
}

void TrackedTrailingTreeItemCellView::onValueTracker(ValueTracker &, double value)
{
    m_trailing = value;
    layoutContent();
}

int TrackedTrailingTreeItemCellView::openButtonRight() const
{
    // A cell 300 wide with a tracked distance of 12.4 gives lround(287.6), so 288.
    return m_trailing ? int(std::lround(width() - *m_trailing)) : TreeItemCellView::openButtonRight();
}

AppDependenceTreeItemCellView::AppDependenceTreeItemCellView(QWidget *parent)
    : TrackedTrailingTreeItemCellView(AppDependenceCellView::openButtonTrailingToCellTracker(), parent)
{
}

} // namespace purgo
