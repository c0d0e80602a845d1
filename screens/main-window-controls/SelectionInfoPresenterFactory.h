#pragma once

#include "toolkit/common-controls/SelectionInfoFooter.h"

#include <memory>

namespace purgo {

/// Makes the selection summaries (count and size of what is selected) of the main window's bottom
/// bar and of the selected-files view, with the main application's look.
///
///     auto presenter = SelectionInfoPresenterFactory::generateSelectionInfoPresenter();
///     showWithSelectionDisplayInfo(*presenter, selectionInfo);
class SelectionInfoPresenterFactory final
{
public:
    /// The footer's look: large centred values, small left-aligned units and states, no frame.
    [[nodiscard]] static TQSelectionInfoUIConfigurator configurator();
    /// "<number> <unit>" in steps of 1000; a negative count reads as 0.
    [[nodiscard]] static QString sizeText(qint64 bytes);
    /// A new presenter with that look and that size text; the caller owns it.
    [[nodiscard]] static std::shared_ptr<TQSelectionInfoPresenterImpl> generateSelectionInfoPresenter();
};

/// Hands the presenter the selection summary it is to show and follow.
void showWithSelectionDisplayInfo(TQSelectionInfoPresenterImpl &presenter, const SelectionInfoPtr &selectionInfo);

} // namespace purgo
