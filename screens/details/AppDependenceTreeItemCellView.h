#pragma once

#include "screens/details/RemainsOutlineCells.h"
#include "foundation/utilities/ValueTracker.h"

#include <memory>
#include <optional>

namespace purgo {

/// An entry row whose "open" button keeps the distance from the row's trailing edge that a
/// shared tracker gives, so that the buttons of many rows line up; its texts end left of the
/// button. It listens to the tracker from its creation on; the tracker holds it weakly and tells
/// it its current value at once.
class TrackedTrailingTreeItemCellView : public TreeItemCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrackedTrailingTreeItemCellView)

public:
    TrackedTrailingTreeItemCellView(const std::shared_ptr<ValueTracker> &tracker, QWidget *parent);

    /// The button's distance from the cell's trailing edge; none until the tracker told one.
    [[nodiscard]] const std::optional<double> &trailingToSuperView() const { return m_trailing; }
    void onValueTracker(ValueTracker &tracker, double value);

protected:
    /// The tracked distance from the trailing edge, once told; else the base's place.
    [[nodiscard]] int openButtonRight() const override;

private:
    class Links;

    std::shared_ptr<Links> m_links;
    std::optional<double> m_trailing;
};

/// The remains view's row of one entry inside a folder item: its trailing button keeps the same
/// distance from the row's trailing edge as the group rows' "open" button
/// (`AppDependenceCellView::openButtonTrailingToCellTracker`).
class AppDependenceTreeItemCellView final : public TrackedTrailingTreeItemCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDependenceTreeItemCellView)

public:
    explicit AppDependenceTreeItemCellView(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<double> &questionButtonTrailingToSuperView() const { return trailingToSuperView(); }
};

} // namespace purgo
