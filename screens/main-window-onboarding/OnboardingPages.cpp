/*
 * Builds two tour pages in code and fits them over the live window. Each constructor first
 * registers a builder under the page's form name and then loads that form, so the order of the two
 * calls matters. The builder makes the view, its boxes and captions, and stores them in the page.
 * Later resetOverlayKeyFrames() lays the page out again over the real controls. A painted sample
 * list stands in for real service files, so the search-result page needs no scan.
 */
#include "screens/main-window-onboarding/OnboardingPages.h"

#include "engine/texts/OverlayLocalizable.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/cocoa/Nib.h"
#include "screens/onboarding/HintArrows.h"
#include "screens/onboarding/OverlayForms.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace purgo {

using A = LayoutAttribute;
namespace forms = overlay_forms;

namespace {

// The design size of the forms. The fixed boxes are measured against it: the right panel's box
// ends at 525 + 627 = 1152, the full width.
constexpr double formWidth = 1152;
constexpr double formHeight = 712;

/// The sample service-file list the search-result page lays over the right panel: a card with a
/// few rows, some of them ticked.
class SampleServiceFilesView final : public View
{
public:
    // The sample is only a picture, so mouse events pass through to whatever lies beneath it.
    explicit SampleServiceFilesView(QWidget *parent) : View(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override
    {
        View::drawRect(painter, dirtyRect);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a point inward puts the one-point outline on pixel centres at scale 1, which keeps
        // it sharp and inside the view.
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(card, 12, 12);
        painter.fillPath(shape, Qt::white);
        painter.setPen(QColor(0xDC, 0xE3, 0xEC));
        painter.drawPath(shape);
        // Rows below the title (the title is a label of the form, 48 points high).
        const double rowHeight = 40;
        // Both tables are read with the same index and must keep as many entries as the loop has
        // rounds.
        const bool ticked[] = {true, false, true, true, false};
        const double widths[] = {0.46, 0.38, 0.52, 0.30, 0.42};
        for (int i = 0; i < 5; ++i) {
            const double top = 56 + i * (rowHeight + 6);
            // Stops before a row would come closer than 12 points to the bottom edge. At the
            // form's height of 300 the tops are 56, 102, 148, 194 and 240, and the last row ends
            // at 280, within the limit of 288. At 280 high the fifth row would be dropped.
            if (top + rowHeight > height() - 12)
                break;
            const QRectF row(16, top, width() - 32, rowHeight);
            QPainterPath rowShape;
            rowShape.addRoundedRect(row, 8, 8);
            painter.fillPath(rowShape, QColor(0xF3, 0xF6, 0xFA));
            const QRectF box(row.x() + 14, row.center().y() - 8, 16, 16);
            QPainterPath check;
            check.addRoundedRect(box, 4, 4);
            if (ticked[i]) {
                painter.fillPath(check, QColor(0x2F, 0x7C, 0xF6));
                painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPolyline(QPolygonF({box.topLeft() + QPointF(4, 8.5), box.topLeft() + QPointF(7, 11.5),
                                                box.topLeft() + QPointF(12.5, 5)}));
            } else {
                painter.setPen(QPen(QColor(0xB7, 0xC1, 0xCF), 1.5));
                painter.drawPath(check);
            }
            QPainterPath name;
            // Name bars are fractions of the row less 120 points, which leaves room for the box on
            // the left and the size bar on the right. In a row 499 wide the first bar is 379 *
            // 0.46, about 174.
            name.addRoundedRect(QRectF(box.right() + 14, row.center().y() - 5, (row.width() - 120) * widths[i], 10), 5, 5);
            painter.fillPath(name, QColor(0x3E, 0x4A, 0x5C));
            QPainterPath size;
            size.addRoundedRect(QRectF(row.right() - 70, row.center().y() - 4, 54, 8), 4, 4);
            painter.fillPath(size, QColor(0xB7, 0xC1, 0xCF));
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// ExtensionsTabOverlayVC

ExtensionsTabOverlayVC::ExtensionsTabOverlayVC()
{
    forms::registerPageForm<ExtensionsTabOverlayVC>(QStringLiteral("ExtensionsTabOverlayVC"), [](ExtensionsTabOverlayVC &page) {
        page.buildMenuRowForm(QRectF(18, formHeight - 270, 96, 60));
        page.overlayView()->awakeFromNib();
        return true;
    });
    loadNib();
}

// The texts are fetched on each reset and passed along with the layout, unlike the search-result
// page, which sets its captions once when its form wakes.
void ExtensionsTabOverlayVC::resetOverlayKeyFrames()
{
    layOutRow(OverlayLocalizable::extensionsTabTitle(), OverlayLocalizable::extensionsTabDescription(), 10);
}

// ---------------------------------------------------------------------------------------------
// AppSearchResultTabOverlayVC

AppSearchResultTabOverlayVC::AppSearchResultTabOverlayVC()
{
    registerForm();
    loadNib();
}

// The page's own form comes with the remove caption. The variant without it is reached by calling
// buildForm() with false.
void AppSearchResultTabOverlayVC::registerForm()
{
    forms::registerPageForm<AppSearchResultTabOverlayVC>(QStringLiteral("AppSearchResultTabOverlayVC"),
                                                         [](AppSearchResultTabOverlayVC &page) { return buildForm(page, true); });
}

// The view is the parent of what is created here, while the page keeps QPointers that turn null
// once a widget is destroyed. The members must be set before page.awakeFromNib(), which writes
// text into them.
bool AppSearchResultTabOverlayVC::buildForm(AppSearchResultTabOverlayVC &page, bool withRemoveCaption)
{
    auto *view = new PurgoBaseOverlayView;
    view->resize(int(formWidth), int(formHeight));
    // The two boxes: the hole over the Remove button and the anchor over the right panel.
    auto *remove = forms::addBox<HightlightRectangleOverlayView>(view, QRectF(992, 12, 140, 40));
    auto *panel = forms::addBox<FrameSettableOverlayView>(view, QRectF(525, 64, 627, 596));

    // The sample list over the panel, its title inside and the selection caption above it.
    auto *list = new SampleServiceFilesView(view);
    // The list is tied to the panel's box and not to fixed positions, so it moves and stretches
    // with the box. At the design width it is 627 - 96 = 531 wide.
    forms::pin(list, A::leading, panel, A::leading, 48);
    forms::pin(list, A::trailing, panel, A::trailing, -48);
    forms::pin(list, A::top, panel, A::top, 120);
    forms::fix(list, A::height, 300);
    auto *title = forms::addLabel(view, FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeueMedium, 16),
                                  QColor(0x3E, 0x4A, 0x5C));
    forms::pin(title, A::leading, list, A::leading, 18);
    forms::pin(title, A::top, list, A::top, 18);
    auto *select = forms::addLabel(view, forms::titleFont());
    forms::pin(select, A::centerX, list, A::centerX);
    forms::pin(select, A::bottom, list, A::top, -22);

    page.setOverlayView(view);
    page.m_removeButtonHightlightArea = remove;
    page.m_rightPanelArea = panel;
    page.m_serviceFilesListTitle = title;
    page.m_selectUnneededField = select;

    // Without the caption both its label and its arrow stay null in the page, so users of either
    // must check first.
    if (withRemoveCaption) {
        // The remove caption above and left of the button, with an arrow down to the button.
        auto *caption = forms::addLabel(view, forms::descriptionFont());
        forms::pin(caption, A::trailing, remove, A::leading, -64);
        forms::pin(caption, A::bottom, remove, A::top, -34);
        auto *arrow = new ArrowContainerView(view);
        arrow->stratchableImageName = QStringLiteral("overlay_stretch_arrow");
        // Both ends lie 8 points inside the arrow's 72 by 60 box: 72 - 64 = 8 and 60 - 52 = 8. A
        // new box size needs new end points.
        arrow->startPositionX = 8;
        arrow->startPositionY = 52;
        arrow->endPositionX = 64;
        arrow->endPositionY = 8;
        forms::fix(arrow, A::width, 72);
        forms::fix(arrow, A::height, 60);
        forms::pin(arrow, A::leading, caption, A::trailing, -4);
        forms::pin(arrow, A::top, caption, A::centerY, -2);
        page.m_removeTitleLabel = caption;
        page.m_removeArrow = arrow;
    }
    view->awakeFromNib();
    page.awakeFromNib();
    return true;
}

void AppSearchResultTabOverlayVC::awakeFromNib()
{
    if (m_removeTitleLabel)
        forms::setText(m_removeTitleLabel, OverlayLocalizable::appSearchResultRemoveFiles());
    forms::setText(m_selectUnneededField, OverlayLocalizable::appSearchResultSelectUnneeded());
    forms::setText(m_serviceFilesListTitle, OverlayLocalizable::appSearchResultServiceFilesListTitle());
    // The layout is redone after the texts are set, because the pinned captions depend on the size
    // of their text.
    forms::relayout(overlayView());
}

void AppSearchResultTabOverlayVC::resetOverlayKeyFrames()
{
    PurgoBaseOverlayVC::resetOverlayKeyFrames();
    // Both boxes take their live frames before the relayout, since the list, captions and arrow
    // are pinned to them directly or in turn. In the other order those would stay at the old place
    // until the next reset.
    m_removeButtonHightlightArea->setOverlayFrameFromView(m_removeButton);
    m_rightPanelArea->setOverlayFrameFromView(m_rightPanelView);
    forms::relayout(overlayView());
}

} // namespace purgo
