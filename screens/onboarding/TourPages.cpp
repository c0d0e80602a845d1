/*
 * Builds the onboarding pages in code and fits their boxes to the live controls. Each concrete
 * page's constructor registers a builder under its class name and then calls `loadNib`, which runs
 * the builder with the page as owner. The builder ties arrows and labels to a box or drop area by
 * constraints, gives the view to the page and stores the widgets that later steps use. Where a
 * page follows live controls, `resetOverlayKeyFrames` runs the base first, moves the boxes, sets
 * the texts and lays the view out again, so arrows and labels follow.
 */
#include "screens/onboarding/TourPages.h"

#include "screens/main-window-controls/FrameSettableOverlayView.h"
#include "engine/texts/ConstStrings.h"
#include "engine/texts/DragAndDropLocalizable.h"
#include "engine/texts/OverlayLocalizable.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/common-controls/TextField.h"
#include "screens/onboarding/HintArrows.h"
#include "screens/onboarding/OverlayForms.h"

#include <QtWidgets/QAbstractScrollArea>

namespace purgo {

using A = LayoutAttribute;
namespace forms = overlay_forms;

namespace {

/// Where the forms first place their boxes (bottom-up, in a window of the main window's first
/// size); the pages move them onto the live controls.
constexpr double formHeight = 712;

/// The overlay view a page's form makes: the owner's root view, its shortcut hint built.
template<typename OverlayViewType>
OverlayViewType *makeOverlayView()
{
    // The view starts without a parent; the page takes it through `setOverlayView` and the
    // `view()` call in `loadNib`. The hint is not built here: the builders call `awakeFromNib` on
    // the view after adding their own widgets.
    auto *view = new OverlayViewType;
    view->resize(1152, int(formHeight));
    return view;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// MenuRowTabOverlayVC

void MenuRowTabOverlayVC::buildMenuRowForm(const QRectF &boxFrame)
{
    auto *view = makeOverlayView<PurgoBaseOverlayView>();
    const forms::MenuRowPageForm form = forms::buildMenuRowPageForm(view, boxFrame);
    // The registered builders go on to use `overlayView()` and the stored labels right after this
    // method, so these must be set before it returns.
    setOverlayView(view);
    m_areaView = form.box;
    m_title = form.title;
    m_description = form.description;
}

void MenuRowTabOverlayVC::layOutRow(const QString &title, const QString &description, std::optional<double> lineSpacing)
{
    // The base must come first, because it forgets the recorded rectangles and records the list
    // anew.
    PurgoBaseOverlayVC::resetOverlayKeyFrames();
    m_areaView->setOverlayFrameFromView(m_tabHeaderView);
    forms::setText(m_title, title);
    forms::setText(m_description, description);
    // Spacing is applied to the text already in the label, so it has to follow `setText`, which
    // would replace it with plain text.
    if (lineSpacing)
        forms::setLineSpacing(m_description, *lineSpacing);
    // The new texts changed the labels' sizes and the box may have moved, so the constraints are
    // solved again last.
    forms::relayout(overlayView());
}

// ---------------------------------------------------------------------------------------------
// ApplicationsTabOverlayVC

ApplicationsTabOverlayVC::ApplicationsTabOverlayVC()
{
    // The form is registered once for the class, while the builder runs for every page object. The
    // lambda therefore captures nothing, as its conversion to a function pointer also demands, and
    // reaches the object only through `page`.
    forms::registerPageForm<ApplicationsTabOverlayVC>(QStringLiteral("ApplicationsTabOverlayVC"), [](ApplicationsTabOverlayVC &page) {
        // Bottom-up, the box starts at y = 712 - 97 = 615 and ends at 692, which leaves 20 points
        // above it.
        page.buildMenuRowForm(QRectF(18, formHeight - 97, 96, 77));
        // The top row's texts share their height with the shortcut hint right of the list:
        // the description wraps before it reaches the hint.
        page.m_description->setPreferredMaxLayoutWidth(320);
        page.overlayView()->awakeFromNib();
        return true;
    });
    loadNib();
}

void ApplicationsTabOverlayVC::resetOverlayKeyFrames()
{
    layOutRow(OverlayLocalizable::applicationsTabTitle(), OverlayLocalizable::applicationsTabDescription());
}

// ---------------------------------------------------------------------------------------------
// RemainsTabOverlayVC

RemainsTabOverlayVC::RemainsTabOverlayVC()
{
    forms::registerPageForm<RemainsTabOverlayVC>(QStringLiteral("RemainsTabOverlayVC"), [](RemainsTabOverlayVC &page) {
        // Here the box spans y = 347 to 424 bottom-up, so its top edge lies 288 below the view's
        // top.
        page.buildMenuRowForm(QRectF(18, formHeight - 365, 96, 77));
        auto *second = forms::addLabel(page.overlayView(), forms::descriptionFont(), QColor(255, 255, 255, 210));
        forms::pin(second, A::leading, page.m_description, A::leading);
        // Hanging from the first description's bottom edge, the second one moves down when the
        // first wraps onto more lines.
        forms::pin(second, A::top, page.m_description, A::bottom, 18);
        page.m_description2Label = second;
        page.overlayView()->awakeFromNib();
        return true;
    });
    loadNib();
}

void RemainsTabOverlayVC::resetOverlayKeyFrames()
{
    layOutRow(OverlayLocalizable::remainsTabTitle(), OverlayLocalizable::remainsTabDescription1());
    forms::setText(m_description2Label, OverlayLocalizable::remainsTabDescription2());
    forms::setLineSpacing(m_description2Label, 10);
    // `layOutRow` has already laid out the view, but before the second description got its text
    // and spacing; its new size needs another pass.
    forms::relayout(overlayView());
}

// ---------------------------------------------------------------------------------------------
// ShowApplicationsListControlsTabOverlayVC

ShowApplicationsListControlsTabOverlayVC::ShowApplicationsListControlsTabOverlayVC()
{
    // Registration has to precede `loadNib`, which silently builds nothing for an unknown form and
    // would leave the page without its view and widgets.
    registerForm();
    loadNib();
}

void ShowApplicationsListControlsTabOverlayVC::registerForm()
{
    forms::registerPageForm<ShowApplicationsListControlsTabOverlayVC>(
        QStringLiteral("ShowApplicationsListControlsTabOverlayVC"), [](ShowApplicationsListControlsTabOverlayVC &page) {
            auto *view = makeOverlayView<PurgoBaseOverlayView>();
            // The sort box with an arrow up to it from its hint below.
            auto *sort = forms::addBox<HightlightRectangleOverlayView>(view, QRectF(140, formHeight - 92, 40, 26));
            auto *sortArrow = new ArrowUpView(view);
            const QSize upSize = sortArrow->sizeHint();
            forms::fix(sortArrow, A::width, upSize.width());
            forms::fix(sortArrow, A::height, upSize.height() * 0.75);
            // Constraint constants grow downwards, unlike the box frames. The sort box's bottom
            // edge lies 92 below the view's top, so the arrow starts at 100. The label hangs from
            // the arrow in turn, and moving the box carries both along.
            forms::pin(sortArrow, A::top, sort, A::bottom, 8);
            forms::pin(sortArrow, A::centerX, sort, A::centerX);
            auto *sortLabel = forms::addLabel(view, forms::descriptionFont());
            forms::pin(sortLabel, A::top, sortArrow, A::bottom, 6);
            // The hint lines up with the box's left edge, not with the arrow, which is centred
            // under the box.
            forms::pin(sortLabel, A::leading, sort, A::leading);
            // The search box with an arrow up and left to it from its hint below on the right (the
            // shortcut hint takes the line beside the box).
            auto *search = forms::addBox<HightlightRectangleOverlayView>(view, QRectF(240, formHeight - 92, 30, 26));
            auto *searchArrow = new ArrowUpAndLeftView(view);
            forms::fix(searchArrow, A::width, 64);
            forms::fix(searchArrow, A::height, 64);
            // With the box's right edge at 270 and bottom at 92, the arrow covers x 268 to 332 and
            // y 94 to 158 from the top. The label then starts at x 338 and y 146, level with the
            // arrow's lower end.
            forms::pin(searchArrow, A::leading, search, A::trailing, -2);
            forms::pin(searchArrow, A::top, search, A::bottom, 2);
            auto *searchLabel = forms::addLabel(view, forms::descriptionFont());
            forms::pin(searchLabel, A::leading, searchArrow, A::trailing, 6);
            forms::pin(searchLabel, A::top, searchArrow, A::bottom, -12);
            page.setOverlayView(view);
            page.m_highlightAreaSort = sort;
            page.m_highlightAreaSearch = search;
            page.m_sortApplicationsTextField = sortLabel;
            page.m_searchApplicationsTextField = searchLabel;
            view->awakeFromNib();
            return true;
        });
}

void ShowApplicationsListControlsTabOverlayVC::resetOverlayKeyFrames()
{
    PurgoBaseOverlayVC::resetOverlayKeyFrames();
    // Only the boxes are placed directly; the arrows and hints reach their new places in the
    // `relayout` at the end.
    m_highlightAreaSort->setOverlayFrameFromView(m_sortButton);
    m_highlightAreaSearch->setOverlayFrameFromView(m_searchFieldView);
    forms::setText(m_sortApplicationsTextField, OverlayLocalizable::applicationsListControllsSortApplications());
    forms::setText(m_searchApplicationsTextField, OverlayLocalizable::applicationsListControllsSearchApplications());
    forms::relayout(overlayView());
}

// ---------------------------------------------------------------------------------------------
// SelectApplicationTabOverlayVC

SelectApplicationTabOverlayVC::SelectApplicationTabOverlayVC()
{
    registerForm();
    loadNib();
}

void SelectApplicationTabOverlayVC::registerForm()
{
    forms::registerPageForm<SelectApplicationTabOverlayVC>(QStringLiteral("SelectApplicationTabOverlayVC"), [](SelectApplicationTabOverlayVC &page) {
        auto *view = makeOverlayView<PurgoBaseOverlayView>();
        auto *box = forms::addBox<HightlightRectangleOverlayView>(view, QRectF(138, 64, 370, 540));
        auto *arrow = new ArrowLeftView(view);
        const QSize arrowSize = arrow->sizeHint();
        forms::fix(arrow, A::width, arrowSize.width());
        forms::fix(arrow, A::height, arrowSize.height());
        forms::pin(arrow, A::leading, box, A::trailing, 10);
        // The negative constant raises the arrow above the box's middle: with the form's first
        // frame the middle is 378 below the top, and the arrow's centre 338.
        forms::pin(arrow, A::centerY, box, A::centerY, -40);
        auto *label = forms::addLabel(view, forms::titleFont());
        forms::pin(label, A::leading, arrow, A::trailing, 10);
        forms::pin(label, A::centerY, arrow, A::centerY);
        page.setOverlayView(view);
        page.m_tableHighlightAreaView = box;
        page.m_selectApplicationTextField = label;
        view->awakeFromNib();
        return true;
    });
}

void SelectApplicationTabOverlayVC::resetOverlayKeyFrames()
{
    PurgoBaseOverlayVC::resetOverlayKeyFrames();
    QAbstractScrollArea *scroll = nullptr;
    // The search starts at the table's parent and stops at the nearest enclosing scroll area. The
    // box is to frame the visible part of the list, while the table inside may be taller.
    for (QWidget *w = m_appsListTable ? m_appsListTable->parentWidget() : nullptr; w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QAbstractScrollArea *>(w);
    // With no table or no scroll area around it, the box and text stay as they were; the base has
    // already recorded the list by then.
    if (!scroll)
        return;
    PurgoBaseOverlayView *view = overlayView();
    // The bounds are converted to the overlay's own bottom-up coordinates, the form that
    // `setOverlayFrame` takes.
    const QRectF bounds = bottomUpBoundsOf(scroll, view);
    m_tableHighlightAreaView->setOverlayFrame(
        OverlayView::safeRectWithRect(bounds, QSizeF(view->size()), minOffsetFromBorders));
    forms::setText(m_selectApplicationTextField, OverlayLocalizable::selectApplicationTitle());
    forms::setLineSpacing(m_selectApplicationTextField, 9);
    forms::relayout(view);
}

// ---------------------------------------------------------------------------------------------
// PreviewSummaryScanResultsTabOverlayVC

PreviewSummaryScanResultsTabOverlayVC::PreviewSummaryScanResultsTabOverlayVC()
{
    registerForm();
    loadNib();
}

void PreviewSummaryScanResultsTabOverlayVC::registerForm()
{
    forms::registerPageForm<PreviewSummaryScanResultsTabOverlayVC>(
        QStringLiteral("PreviewSummaryScanResultsTabOverlayVC"), [](PreviewSummaryScanResultsTabOverlayVC &page) {
            auto *view = makeOverlayView<PurgoBaseOverlayView>();
            auto *box = forms::addBox<HightlightRectangleOverlayView>(view, QRectF(521, 64, 631, 636));
            // The form's own picture of scan results, in the upper part of the box.
            auto *fake = new View(view);
            // The picture's size is fixed and only its position follows the box. At the form's
            // first frame the box's top is 12 below the view's top, so the picture spans 88 to
            // 388.
            forms::fix(fake, A::width, 480);
            forms::fix(fake, A::height, 300);
            forms::pin(fake, A::centerX, box, A::centerX);
            forms::pin(fake, A::top, box, A::top, 76); // below the shortcut hint
            auto *picture = new ImageView(fake);
            picture->setImage(namedImage(QStringLiteral("overlay_scan_results_bg")));
            forms::pin(picture, A::leading, fake, A::leading);
            forms::pin(picture, A::trailing, fake, A::trailing);
            forms::pin(picture, A::top, fake, A::top);
            forms::pin(picture, A::bottom, fake, A::bottom);
            // The arrow up to the picture (or to a real results view) from the caption below.
            auto *arrow = new ArrowUpView(view);
            const QSize arrowSize = arrow->sizeHint();
            forms::fix(arrow, A::width, arrowSize.width());
            forms::fix(arrow, A::height, arrowSize.height());
            setTranslatesAutoresizingMaskIntoConstraints(arrow, false);
            // `make` leaves these four constraints inactive, whereas `pin` activates its own. They
            // form two pairs, one tying the arrow to the box for real results and one tying it to
            // the picture; `setArrowRealMode` switches between them. At the first frame the
            // arrow's top is 648 - 30 = 618 in the first case and 388 in the second.
            page.m_arrowtrailingConstraintToTheView =
                LayoutConstraint::make(arrow, A::centerX, LayoutRelation::equal, box, A::centerX, 1.0, 10);
            page.m_arrowConstraintToTheView =
                LayoutConstraint::make(arrow, A::top, LayoutRelation::equal, box, A::bottom, 1.0, -30);
            page.m_arrowTrailingConstraintToTheFakeView =
                LayoutConstraint::make(arrow, A::centerX, LayoutRelation::equal, fake, A::centerX, 1.0, -4);
            page.m_arrowToFakeViewVerticalConstraint =
                LayoutConstraint::make(arrow, A::top, LayoutRelation::equal, fake, A::bottom, 1.0, 0);
            auto *summary = forms::addLabel(view, forms::titleFont());
            // The captions hang from the arrow, not from the box or picture, so they follow it in
            // both modes without constraints of their own to switch.
            forms::pin(summary, A::top, arrow, A::bottom, 8);
            forms::pin(summary, A::centerX, arrow, A::centerX);
            auto *results = forms::addLabel(view, forms::descriptionFont());
            forms::pin(results, A::top, summary, A::bottom, 6);
            forms::pin(results, A::centerX, summary, A::centerX);
            page.setOverlayView(view);
            page.m_baseRectangleView = box;
            page.m_internalScanResultsBg = fake;
            page.m_scanBGView = picture;
            page.m_previewSummaryTextField = summary;
            page.m_scanResultsTextField = results;
            view->awakeFromNib();
            // This must come last, because it calls `resetOverlayKeyFrames`, which uses the view
            // and the widgets stored above.
            page.awakeFromNib();
            return true;
        });
}

void PreviewSummaryScanResultsTabOverlayVC::awakeFromNib()
{
    // The block holds the page weakly: a notification that arrives after the page is gone finds a
    // null pointer and does nothing. Delivery on the main queue keeps the widget work on the GUI
    // thread.
    const QPointer<PreviewSummaryScanResultsTabOverlayVC> guard(this);
    m_resultsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        showResultsViewStateChangedNotification(), {},
        [guard](const platform::Notification &) {
            if (guard)
                guard->scanResultsViewDidAppear();
        },
        platform::DispatchQueue::main());
    forms::setText(m_previewSummaryTextField, OverlayLocalizable::previewSummary());
    forms::setLineSpacing(m_previewSummaryTextField, 9, TextAlignment::center);
    forms::setText(m_scanResultsTextField, QString());
    // Until this first call neither pair of arrow constraints is active. It runs while the page is
    // still being constructed, so `appsListView()` is still null.
    resetOverlayKeyFrames();
}

void PreviewSummaryScanResultsTabOverlayVC::resetOverlayKeyFrames()
{
    PurgoBaseOverlayVC::resetOverlayKeyFrames();
    // The results view is asked for afresh on each call and not stored, so a view that has
    // appeared or gone since the last call is taken into account.
    QWidget *results = showResultsViewGettingBlock ? showResultsViewGettingBlock() : nullptr;
    PurgoBaseOverlayView *view = overlayView();
    if (results) {
        m_baseRectangleView->setOverlayFrameFromView(results);
        setArrowRealMode(true);
    } else if (QWidget *list = appsListView()) {
        // Without real results the box fills the space right of the list. If the list covers x 138
        // to 508 in a view 1152 wide, the box starts at 508 and is 644 wide.
        const QRectF r = bottomUpBoundsOf(list, view);
        const double right = r.x() + r.width();
        m_baseRectangleView->setOverlayFrame(QRectF(right, r.y(), view->width() - right, view->height() - fakeBoxHeightReduction));
        setArrowRealMode(false);
    } else {
        // With neither results nor a list there is nothing to measure, so the box keeps its frame
        // and only the mode is set.
        setArrowRealMode(false);
    }
}

void PreviewSummaryScanResultsTabOverlayVC::setArrowRealMode(bool real)
{
    // The box is cut out of the dimming only when it frames real results; with the picture
    // showing, the area stays dimmed.
    m_baseRectangleView->highlight = real;
    m_internalScanResultsBg->setHidden(real);
    const auto activate = [](const LayoutConstraintPtr &c, bool on) {
        if (c)
            c->setActive(on);
    };
    // One horizontal and one vertical constraint end up active, both from the same pair. Leaving
    // both pairs on would pull the arrow towards two places at once.
    activate(m_arrowtrailingConstraintToTheView, real);
    activate(m_arrowTrailingConstraintToTheFakeView, !real);
    activate(m_arrowConstraintToTheView, real);
    activate(m_arrowToFakeViewVerticalConstraint, !real);
    const auto constant = [](const LayoutConstraintPtr &c, double value) {
        if (c)
            c->setConstant(value);
    };
    // These repeat the constants given in `registerForm`. Change them in both places, since the
    // values here replace the others on every switch.
    constant(m_arrowtrailingConstraintToTheView, 10);
    constant(m_arrowTrailingConstraintToTheFakeView, -4);
    constant(m_arrowConstraintToTheView, -30);
    constant(m_arrowToFakeViewVerticalConstraint, 0);
    forms::relayout(overlayView());
    // `highlight` is a plain field, so changing it repaints nothing by itself; the holes are cut
    // again only when the view is painted.
    overlayView()->update();
}

// ---------------------------------------------------------------------------------------------
// DragAndDropToUninstallOverlayVC

DragAndDropToUninstallOverlayVC::DragAndDropToUninstallOverlayVC()
{
    registerForm();
    loadNib();
}

void DragAndDropToUninstallOverlayVC::registerForm()
{
    forms::registerPageForm<DragAndDropToUninstallOverlayVC>(
        QStringLiteral("DragAndDropToUninstallOverlayVC"), [](DragAndDropToUninstallOverlayVC &page) {
            auto *view = makeOverlayView<DragAndDropToUninstallOverlayView>();
            // The dashed drop area in the middle, as large as its caption and a margin.
            auto *dashed = new DashedBorderedView(view);
            auto *label = forms::addLabel(view, forms::descriptionFont());
            // The area takes its size from the caption: a label of 200 by 40 gives 296 by 160,
            // that is 48 points free at each side and 60 above and below. A longer text widens or
            // heightens the area with it.
            forms::pin(dashed, A::width, label, A::width, 96);
            forms::pin(dashed, A::height, label, A::height, 120);
            forms::pin(dashed, A::centerX, view, A::centerX);
            forms::pin(dashed, A::centerY, view, A::centerY);
            forms::pin(label, A::centerX, dashed, A::centerX);
            forms::pin(label, A::centerY, dashed, A::centerY);
            page.setOverlayView(view);
            page.m_dashedBorderedView = dashed;
            page.m_descriptionLabel = label;
            view->awakeFromNib();
            page.awakeFromNib();
            return true;
        });
}

void DragAndDropToUninstallOverlayVC::awakeFromNib()
{
    // The colour is assigned after `initValues` so that it stands whatever that call sets, and
    // `update` follows because assigning the field does not repaint.
    m_dashedBorderedView->initValues();
    m_dashedBorderedView->borderColor = QColor(QStringLiteral("#f4f5fA"));
    m_dashedBorderedView->update();
    forms::setText(m_descriptionLabel, DragAndDropLocalizable::overlayTextWithAppName(ConstStrings::appShortName(), true));
    forms::setLineSpacing(m_descriptionLabel, 6, TextAlignment::center);
    // The drop area's size depends on the caption's, so the layout runs once the text and its
    // spacing are final.
    forms::relayout(overlayView());
}

} // namespace purgo
