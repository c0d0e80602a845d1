#pragma once

#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "screens/onboarding/PurgoBaseOverlay.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class QObject;

namespace purgo {


/// The base of the tour's pages about one row of the left menu: a box over the row (held weakly
/// in `tabHeaderView`), an arrow from it to a title and a description below the title. Without a
/// row the box stays where the form put it.
class MenuRowTabOverlayVC : public PurgoBaseOverlayVC
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuRowTabOverlayVC)

public:
    [[nodiscard]] QWidget *tabHeaderView() const { return m_tabHeaderView; }
    /// The menu row to keep visible; held weakly.
    void setTabHeaderView(QWidget *view) { m_tabHeaderView = view; }

protected:
    MenuRowTabOverlayVC() = default;

    /// The form: a new overlay view with the box first at `boxFrame` (bottom-up).
    void buildMenuRowForm(const QRectF &boxFrame);
    /// The base behaviour, the box over the row and the two texts (the description with
    /// `lineSpacing` when given).
    void layOutRow(const QString &title, const QString &description, std::optional<double> lineSpacing = std::nullopt);

    QPointer<QWidget> m_tabHeaderView;
    QPointer<HightlightRectangleOverlayView> m_areaView;
    QPointer<TQTextField> m_title;
    QPointer<TQTextField> m_description;
};

/// The tour's page about the Applications row of the left menu.
class ApplicationsTabOverlayVC final : public MenuRowTabOverlayVC
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApplicationsTabOverlayVC)

public:
    ApplicationsTabOverlayVC();

    [[nodiscard]] HightlightRectangleOverlayView *applicationsTabAreaView() const { return m_areaView; }
    [[nodiscard]] TQTextField *titleTextFiled() const { return m_title; }
    [[nodiscard]] TQTextField *descriptionTextField() const { return m_description; }

    void resetOverlayKeyFrames() override;
};

/// The tour's page about the Remaining Files row of the left menu, with a second description.
class RemainsTabOverlayVC final : public MenuRowTabOverlayVC
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemainsTabOverlayVC)

public:
    RemainsTabOverlayVC();

    [[nodiscard]] TQTextField *titleTextField() const { return m_title; }
    [[nodiscard]] TQTextField *description1TextField() const { return m_description; }
    [[nodiscard]] TQTextField *description2Label() const { return m_description2Label; }
    [[nodiscard]] HightlightRectangleOverlayView *remainsTabAreaView() const { return m_areaView; }

    void resetOverlayKeyFrames() override;

private:
    QPointer<TQTextField> m_description2Label;
};

/// The tour's page about the sort button and the search field above the applications list.
class ShowApplicationsListControlsTabOverlayVC final : public PurgoBaseOverlayVC
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShowApplicationsListControlsTabOverlayVC)

public:
    ShowApplicationsListControlsTabOverlayVC();

    [[nodiscard]] QWidget *sortButton() const { return m_sortButton; }
    void setSortButton(QWidget *view) { m_sortButton = view; }
    [[nodiscard]] QWidget *searchFieldView() const { return m_searchFieldView; }
    void setSearchFieldView(QWidget *view) { m_searchFieldView = view; }
    [[nodiscard]] TQTextField *sortApplicationsTextField() const { return m_sortApplicationsTextField; }
    [[nodiscard]] TQTextField *searchApplicationsTextField() const { return m_searchApplicationsTextField; }
    [[nodiscard]] HightlightRectangleOverlayView *highlightAreaSearch() const { return m_highlightAreaSearch; }
    [[nodiscard]] HightlightRectangleOverlayView *highlightAreaSort() const { return m_highlightAreaSort; }

    void resetOverlayKeyFrames() override;

private:
    static void registerForm();

    // Strong in the platform's model: the views stay while the page holds them.
    QPointer<QWidget> m_sortButton;
    QPointer<QWidget> m_searchFieldView;
    QPointer<TQTextField> m_sortApplicationsTextField;
    QPointer<TQTextField> m_searchApplicationsTextField;
    QPointer<HightlightRectangleOverlayView> m_highlightAreaSearch;
    QPointer<HightlightRectangleOverlayView> m_highlightAreaSort;
};

/// The tour's page about the applications list itself.
class SelectApplicationTabOverlayVC final : public PurgoBaseOverlayVC
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectApplicationTabOverlayVC)

public:
    /// The highlight keeps at least this far from the overlay's edges.
    static constexpr double minOffsetFromBorders = 5.0;

    SelectApplicationTabOverlayVC();

    [[nodiscard]] QWidget *appsListTable() const { return m_appsListTable; }
    /// The applications table; its scroll area is what the page keeps visible.
    void setAppsListTable(QWidget *table) { m_appsListTable = table; }
    [[nodiscard]] HightlightRectangleOverlayView *tableHighlightAreaView() const { return m_tableHighlightAreaView; }
    [[nodiscard]] TQTextField *selectApplicationTextField() const { return m_selectApplicationTextField; }

    void resetOverlayKeyFrames() override;

private:
    static void registerForm();

    QPointer<QWidget> m_appsListTable;
    QPointer<HightlightRectangleOverlayView> m_tableHighlightAreaView;
    QPointer<TQTextField> m_selectApplicationTextField;
};

/// The tour's page about the summary to the right of the applications list. With a results view
/// from `showResultsViewGettingBlock` it cuts that view out ("real" mode); otherwise it lays its
/// box from the list's right edge to the page's right edge and shows its own picture of scan
/// results there, not cut out ("fake" mode).
class PreviewSummaryScanResultsTabOverlayVC final : public PurgoBaseOverlayVC
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewSummaryScanResultsTabOverlayVC)

public:
    /// Posted by the details pane whenever its results view changes.
    [[nodiscard]] static QString showResultsViewStateChangedNotification()
    {
        return QStringLiteral("OverlayNotificationsShowResultsViewStateChanged");
    }
    /// How much lower than the page the fake box is.
    static constexpr double fakeBoxHeightReduction = 76.0;

    PreviewSummaryScanResultsTabOverlayVC();

    [[nodiscard]] TQTextField *previewSummaryTextField() const { return m_previewSummaryTextField; }
    [[nodiscard]] TQTextField *scanResultsTextField() const { return m_scanResultsTextField; }
    [[nodiscard]] HightlightRectangleOverlayView *baseRectangleView() const { return m_baseRectangleView; }
    [[nodiscard]] QWidget *internalScanResultsBg() const { return m_internalScanResultsBg; }
    [[nodiscard]] ImageView *scanBGView() const { return m_scanBGView; }
    /// The main window's controller; held, never read by the page.
    [[nodiscard]] const std::shared_ptr<void> &controller() const { return m_controller; }
    void setController(std::shared_ptr<void> controller) { m_controller = std::move(controller); }
    /// The real results view to keep visible, or none.
    std::function<QWidget *()> showResultsViewGettingBlock;
    [[nodiscard]] const LayoutConstraintPtr &arrowtrailingConstraintToTheView() const { return m_arrowtrailingConstraintToTheView; }
    [[nodiscard]] const LayoutConstraintPtr &arrowConstraintToTheView() const { return m_arrowConstraintToTheView; }
    [[nodiscard]] const LayoutConstraintPtr &arrowTrailingConstraintToTheFakeView() const { return m_arrowTrailingConstraintToTheFakeView; }
    [[nodiscard]] const LayoutConstraintPtr &arrowToFakeViewVerticalConstraint() const { return m_arrowToFakeViewVerticalConstraint; }

    /// Run by the form: watches the details pane, sets the texts, lays the page out.
    void awakeFromNib();
    void resetOverlayKeyFrames() override;
    void scanResultsViewDidAppear() { resetOverlayKeyFrames(); }

private:
    static void registerForm();
    void setArrowRealMode(bool real);

    QPointer<TQTextField> m_previewSummaryTextField;
    QPointer<TQTextField> m_scanResultsTextField;
    QPointer<HightlightRectangleOverlayView> m_baseRectangleView;
    QPointer<QWidget> m_internalScanResultsBg;
    std::shared_ptr<void> m_controller;
    QPointer<ImageView> m_scanBGView;
    LayoutConstraintPtr m_arrowtrailingConstraintToTheView;
    LayoutConstraintPtr m_arrowConstraintToTheView;
    LayoutConstraintPtr m_arrowTrailingConstraintToTheFakeView;
    LayoutConstraintPtr m_arrowToFakeViewVerticalConstraint;
    platform::ObserverToken m_resultsObserver;
};

/// The view of the drag-and-drop page; it has no behaviour of its own.
class DragAndDropToUninstallOverlayView final : public PurgoBaseOverlayView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DragAndDropToUninstallOverlayView)

public:
    explicit DragAndDropToUninstallOverlayView(QWidget *parent = nullptr) : PurgoBaseOverlayView(parent) {}
};

/// The tour's last page: drop an application onto the window to uninstall it.
class DragAndDropToUninstallOverlayVC final : public PurgoBaseOverlayVC
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DragAndDropToUninstallOverlayVC)

public:
    DragAndDropToUninstallOverlayVC();

    [[nodiscard]] DragAndDropToUninstallOverlayView *overlayView() const
    {
        return qobject_cast<DragAndDropToUninstallOverlayView *>(PurgoBaseOverlayVC::overlayView());
    }
    [[nodiscard]] DashedBorderedView *dashedBorderedView() const { return m_dashedBorderedView; }
    [[nodiscard]] TQTextField *descriptionLabel() const { return m_descriptionLabel; }

    /// Run by the form: the dashed box's look and the caption.
    void awakeFromNib();

private:
    static void registerForm();

    QPointer<DashedBorderedView> m_dashedBorderedView;
    QPointer<TQTextField> m_descriptionLabel;
};

} // namespace purgo
