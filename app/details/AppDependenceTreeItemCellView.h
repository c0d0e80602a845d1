#pragma once

#include "app/details/RemainsOutlineCells.h"
#include "utilities/ValueTracker.h"

#include <memory>
#include <optional>

namespace purgo {

/// The remains view's row of one entry inside a folder item: the entry row whose trailing
/// button keeps the same distance from the row's trailing edge as the group rows' "open" button
/// (`AppDependenceCellView::openButtonTrailingToCellTracker`). It listens to that tracker from
/// its creation on; the tracker holds it weakly and tells it its current value at once.
class AppDependenceTreeItemCellView final : public TreeItemCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDependenceTreeItemCellView)

public:
    explicit AppDependenceTreeItemCellView(QWidget *parent = nullptr);

    /// The trailing button's distance from the cell's trailing edge; none until the tracker
    /// told one.
    [[nodiscard]] const std::optional<double> &questionButtonTrailingToSuperView() const { return m_trailing; }
    void onValueTracker(ValueTracker &tracker, double value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Links;
    void applyTrailing();

    std::shared_ptr<Links> m_links;
    std::optional<double> m_trailing;
};

} // namespace purgo
