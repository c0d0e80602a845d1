#include "app/details/AppDependenceTreeItemCellView.h"

#include "packages/cocoa/Button.h"

#include <QtCore/QPointer>

#include <cmath>

namespace purgo {

class AppDependenceTreeItemCellView::Links final : public ValueTrackerListener
{
public:
    explicit Links(AppDependenceTreeItemCellView *cell) : cell(cell) {}
    void onValueTracker(ValueTracker &tracker, double value) override
    {
        if (cell)
            cell->onValueTracker(tracker, value);
    }
    QPointer<AppDependenceTreeItemCellView> cell;
};

AppDependenceTreeItemCellView::AppDependenceTreeItemCellView(QWidget *parent)
    : TreeItemCellView(parent), m_links(std::make_shared<Links>(this))
{
    AppDependenceCellView::openButtonTrailingToCellTracker()->registerListener(m_links);
}

void AppDependenceTreeItemCellView::onValueTracker(ValueTracker &, double value)
{
    m_trailing = value;
    applyTrailing();
}

void AppDependenceTreeItemCellView::resizeEvent(QResizeEvent *event)
{
    TreeItemCellView::resizeEvent(event);
    applyTrailing();
}

void AppDependenceTreeItemCellView::applyTrailing()
{
    Button *button = openButton();
    if (!m_trailing || !button)
        return;
    button->move(int(std::lround(width() - *m_trailing - button->width())), button->y());
}

} // namespace purgo
