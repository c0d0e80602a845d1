#pragma once

#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/common-controls/TextField.h"
#include "engine/removal-review/OperationsDisplayInfo.h"

#include <QtCore/QPointer>

#include <optional>

namespace purgo {

/// The purpose line of the review panel: what the panel is about to do (parts in "b" bold) and
/// the selected size, with a spinner in its place while the size is being calculated.
class SelectedFilesDialogPurposeViewController final
{
public:
    SelectedFilesDialogPurposeViewController() = default;
    ~SelectedFilesDialogPurposeViewController();
    SelectedFilesDialogPurposeViewController(const SelectedFilesDialogPurposeViewController &) = delete;
    SelectedFilesDialogPurposeViewController &operator=(const SelectedFilesDialogPurposeViewController &) = delete;

    [[nodiscard]] ColoredView *view();
    [[nodiscard]] bool isViewLoaded() const { return m_view != nullptr; }
    [[nodiscard]] const std::optional<CustomPurposeViewData> &displayInfo() const { return m_displayInfo; }
    /// Stores the data and refreshes the line (once the view is loaded).
    void setDisplayInfo(std::optional<CustomPurposeViewData> info);

    [[nodiscard]] TQTextField *purposeTitle() const { return m_purposeTitle; }
    [[nodiscard]] TQTextField *selectedSizeLabel() const { return m_selectedSizeLabel; }
    [[nodiscard]] QWidget *progressContainer() const { return m_progressContainer; }
    [[nodiscard]] PGProgressIndicator *selectedSizeProgressCalculation() const { return m_spinner; }
    /// How often the spinner was started (a refresh with the size still pending starts it once).
    [[nodiscard]] int spinnerStarts() const { return m_spinnerStarts; }

private:
    void awakeFromNib();
    void refresh();

    std::optional<CustomPurposeViewData> m_displayInfo;
    QPointer<ColoredView> m_view;
    QPointer<TQTextField> m_purposeTitle;
    QPointer<TQTextField> m_selectedSizeLabel;
    QPointer<QWidget> m_progressContainer;
    QPointer<PGProgressIndicator> m_spinner;
    int m_spinnerStarts = 0;
};

} // namespace purgo
