/*
 * Runs a slide show of overlay pages with a strip of dots on top. The dots control holds the
 * selected index; clicks and key presses change it there, and the control then tells its delegate,
 * the container view. The container passes the event to its own delegate, the controller, which
 * reads the index back and swaps the page. The page count is copied into the control when the
 * container is made, and layoutDots has to follow because the count is a plain field. Each page
 * swap also puts the dots control back on top.
 */
#include "foundation/base/SmallUtilities.h"
#include "screens/onboarding/MultitabOverlay.h"

#include "engine/texts/MultitabOverlayVCLocalizable.h"
#include "engine/texts/UIAccessibilityID.h"
#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/TextAttributes.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace purgo {

// ---------------------------------------------------------------------------------------------
// DotsSwitcherControl

namespace {

constexpr double closeButtonMargin = 10.0;
constexpr double cornerDiscDiameter = 130.0;
constexpr double clickSlack = 4.0;

} // namespace

// The strip is centred and sits on the bottom edge, with y measured upwards. Three pages at width
// 600 with the default sizes give a strip of 36 + 20 + 16 = 72 starting at 264, and dots at 274,
// 294 and 314. Without pages the layout stays empty, which also avoids a negative gap count.
DotsSwitcherControl::Layout DotsSwitcherControl::layoutFor(double width, int count, const EdgeInsets &insets,
                                                           const QSizeF &pointSize, double distanceBetweenPoints)
{
    Layout layout;
    if (count <= 0)
        return layout;
    const double strip = pointSize.width() * count + insets.left + insets.right + distanceBetweenPoints * (count - 1);
    const double x = std::floor((width - strip) / 2);
    layout.progressRect = QRectF(x, 0, strip, insets.top + insets.bottom + pointSize.height());
    const double step = pointSize.width() + distanceBetweenPoints;
    for (int i = 0; i < count; ++i)
        layout.dots.append(QRectF(x + insets.left + step * i, insets.bottom, pointSize.width(), pointSize.height()));
    return layout;
}

int DotsSwitcherControl::dotIndexAt(double x, double stripX, double leftInset, int count)
{
    // The step of 20 equals the default dot width of 12 plus the gap of 8. With the strip at 264
    // and an inset of 10, x = 289 gives floor(19 / 20) = 0 and x = 291 gives floor(21 / 20) = 1.
    const int index = int(std::floor((x - stripX - leftInset + clickSlack) / 20.0));
    // A press on the strip's left inset can give -1 before clamping. The inner max keeps the upper
    // bound from falling below the lower one when there are no pages.
    return std::clamp(index, 0, std::max(count - 1, 0));
}

DotsSwitcherControl::DotsSwitcherControl(QWidget *parent) : View(parent)
{
    blueImage = namedImage(QStringLiteral("overlay_btn_dot_blue"));
    grayImage = namedImage(QStringLiteral("overlay_btn_dot_gray"));
    setupSubviews();
}

void DotsSwitcherControl::setupSubviews()
{
    const QImage closeImage = namedImage(QStringLiteral("overlay_btn_closehint"));
    const QImage clickImage = namedImage(QStringLiteral("overlay_btn_closehint_click"));
    const QImage hoverImage = namedImage(QStringLiteral("overlay_btn_closehint_hover"));
    // If one of the three pictures is missing, neither the button nor the hint is made. The code
    // that uses them later therefore checks the pointers and the width constraint first.
    if (closeImage.isNull() || clickImage.isNull() || hoverImage.isNull())
        return;

    auto *close = new ButtonWithTrackingArea(this);
    close->setObjectName(UIAccessibilityID::buttonCloseOverlay());
    close->setImagePosition(ImagePosition::imageOnly);
    close->setImage(closeImage);
    close->setMainImage(closeImage);
    close->setHoveredImage(hoverImage);
    close->setAlternateImage(clickImage);
    close->setTrackingEnabled(true);
    close->resize(closeImage.deviceIndependentSize().toSize());
    connect(close, &Button::activated, this, &DotsSwitcherControl::closeButtonSelector);
    m_closeButton = close;
    placeCloseButton();

    AttributedString hint{MultitabOverlayVCLocalizable::switchSlidesHint(), {}};
    addAttribute(hint, TextAttribute::foregroundColor, QColor(Qt::white));
    addAttribute(hint, TextAttribute::font, FontsFactory::fontWithName(FontsFactory::FontName::helvetica, 15));
    ParagraphStyle paragraph;
    paragraph.alignment = TextAlignment::left;
    paragraph.lineBreakMode = LineBreakMode::byTruncatingTail;
    addAttribute(hint, TextAttribute::paragraphStyle, QVariant::fromValue(paragraph));
    auto *label = new TQTextField(this);
    // Presses on the hint go through to the control, so they count as a click for the next page.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAttributedStringValue(hint);
    setTranslatesAutoresizingMaskIntoConstraints(label, false);
    using A = LayoutAttribute;
    const auto leading = LayoutConstraint::make(label, A::leading, LayoutRelation::equal, this, A::leading, 1.0,
                                                labelDefaultOffset);
    const auto bottom = LayoutConstraint::make(label, A::bottom, LayoutRelation::equal, this, A::bottom, 1.0,
                                               -labelDefaultOffset);
    const Layout strip = layoutFor(width(), subItemsCount, pointsEdgeInset, pointSize, distanceBetweenPoints);
    const double stripWidth = strip.progressRect.width();
    // The page count is still 0 during construction, so the constant starts as -20; layoutDots
    // replaces it once the count is set.
    m_labelWidthConstraint = LayoutConstraint::make(label, A::width, LayoutRelation::lessThanOrEqual, this, A::width, 0.5,
                                                    -(stripWidth / 2 + 20));
    LayoutConstraint::activate({leading, bottom, m_labelWidthConstraint});
    m_hintLabel = label;
}

void DotsSwitcherControl::placeCloseButton()
{
    if (m_closeButton)
        m_closeButton->move(int(width() - closeButtonMargin - m_closeButton->width()), int(closeButtonMargin));
}

// Has to be called by hand after a change to the page count, dot size, gap or insets; a resize
// calls it by itself.
void DotsSwitcherControl::layoutDots()
{
    const Layout layout = layoutFor(width(), subItemsCount, pointsEdgeInset, pointSize, distanceBetweenPoints);
    if (subItemsCount > 0) {
        m_progressRect = layout.progressRect;
        m_dotsPathsRectsArray = layout.dots;
    } else {
        m_progressRect.reset();
        m_dotsPathsRectsArray.reset();
    }
    // With width 600 and a strip of 72 the label may be 300 - 56 = 244 wide; from its offset of 10
    // it ends at 254, and the strip starts at 264.
    if (m_labelWidthConstraint) {
        // The hint ends at least about 10 points left of the strip.
        m_labelWidthConstraint->setConstant(-(layout.progressRect.width() / 2 + 20));
        if (m_hintLabel)
            m_hintLabel->resize(m_hintLabel->sizeHint());
        LayoutConstraint::layoutViews(this);
    }
    placeCloseButton();
    update();
}

void DotsSwitcherControl::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    layoutDots();
}

// Does not wrap: with three pages the index goes 0, 1, 2 and then stays at 2 while the delegate
// hears of the end. With no pages 0 < -1 fails, so the end is reported at once.
void DotsSwitcherControl::selectNext()
{
    if (selectedIndex < subItemsCount - 1) {
        ++selectedIndex;
        update();
        // The delegate is told last, when the index is already new, because its handler may show
        // another page and take this control out of its parent and back.
        if (DotsSwitcherControlDelegate *d = delegate())
            d->dotsSwitcherDidChangeSelection(*this);
    } else if (DotsSwitcherControlDelegate *d = delegate()) {
        d->dotsSwitcherDidPassLast(*this);
    }
}

void DotsSwitcherControl::selectPrevious()
{
    if (selectedIndex < 1)
        return;
    --selectedIndex;
    update();
    if (DotsSwitcherControlDelegate *d = delegate())
        d->dotsSwitcherDidChangeSelection(*this);
}

void DotsSwitcherControl::mouseDown(const QPointF &point)
{
    // With no page there is nothing to select: a click only asks for the end.
    if (subItemsCount <= 0) {
        selectNext();
        return;
    }
    if (!m_progressRect)
        return;
    // The whole strip counts, insets and gaps included, so a near miss picks a dot and does not
    // move on. A press on the dot already selected does nothing.
    if (m_progressRect->contains(point)) {
        const int index = dotIndexAt(point.x(), m_progressRect->x(), pointsEdgeInset.left, subItemsCount);
        if (index != selectedIndex) {
            selectedIndex = index;
            update();
            if (DotsSwitcherControlDelegate *d = delegate())
                d->dotsSwitcherDidChangeSelection(*this);
        }
        return;
    }
    selectNext();
}

void DotsSwitcherControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept(); // secondary clicks do nothing
        return;
    }
    event->accept();
    const QPointF p = event->position();
    mouseDown(QPointF(p.x(), height() - p.y()));
}

void DotsSwitcherControl::closeButtonSelector()
{
    if (DotsSwitcherControlDelegate *d = delegate())
        d->dotsSwitcherDidPressClose(*this);
}

void DotsSwitcherControl::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stored y is the lower edge but the painter wants the upper one, so the height is taken
    // off too: a strip 32 high in a control 400 high is drawn from 368.
    const auto flip = [this](const QRectF &r) { return QRectF(r.x(), height() - r.y() - r.height(), r.width(), r.height()); };
    if (m_progressRect && m_dotsPathsRectsArray) {
        QPainterPath strip;
        strip.addRoundedRect(flip(*m_progressRect), 3, 3);
        painter.fillPath(strip, Qt::white);
        for (int i = 0; i < m_dotsPathsRectsArray->size(); ++i)
            painter.drawImage(flip(m_dotsPathsRectsArray->at(i)), i == selectedIndex ? blueImage : grayImage);
    }
    // The close button lies on a white disc centred on the top-right corner.
    const double radius = cornerDiscDiameter / 2;
    QPainterPath disc;
    // Painter coordinates have y = 0 at the top. Three quarters of the disc fall outside the
    // control and are clipped, leaving a quarter of radius 65.
    disc.addEllipse(QPointF(width(), 0), radius, radius);
    painter.fillPath(disc, Qt::white);
}

// ---------------------------------------------------------------------------------------------
// MultitabOverlayView

MultitabOverlayView::MultitabOverlayView(QWidget *parent)
    : OverlayView(parent), m_dotsSwitcher(new DotsSwitcherControl(this))
{
}

// Null when there is no delegate or it is of another kind, so the forwarding methods check it
// before they call.
MultitabOverlayViewDelegate *MultitabOverlayView::multitabDelegate() const
{
    return dynamic_cast<MultitabOverlayViewDelegate *>(delegate());
}

void MultitabOverlayView::drawOverlay(QPainter &painter)
{
    // The dimming and the holes come from the page inside.
    static_cast<void>(painter);
}

void MultitabOverlayView::keyPressedWithCharacter(char16_t character)
{
    switch (character) {
    case 27:
        // Escape goes straight to the overlay's delegate, while page moves go through the dots
        // control and so take the same path as clicks.
        if (OverlayViewDelegate *d = delegate())
            d->overlayViewMustBeClosed(*this);
        break;
    case 13:
    case 32:
    case rightArrowCharacter:
        m_dotsSwitcher->selectNext();
        break;
    case leftArrowCharacter:
        m_dotsSwitcher->selectPrevious();
        break;
    default:
        OverlayView::keyPressedWithCharacter(character);
        break;
    }
}

void MultitabOverlayView::dotsSwitcherDidPressClose(DotsSwitcherControl &)
{
    if (MultitabOverlayViewDelegate *d = multitabDelegate())
        d->multitabOverlayViewDidRequestClose(*this);
}

void MultitabOverlayView::dotsSwitcherDidChangeSelection(DotsSwitcherControl &)
{
    if (MultitabOverlayViewDelegate *d = multitabDelegate())
        d->multitabOverlayViewDidChangeSelection(*this);
}

void MultitabOverlayView::dotsSwitcherDidPassLast(DotsSwitcherControl &)
{
    if (MultitabOverlayViewDelegate *d = multitabDelegate())
        d->multitabOverlayViewDidFinish(*this);
}

// ---------------------------------------------------------------------------------------------
// MultitabOverlayVC

MultitabOverlayVC::MultitabOverlayVC(std::vector<std::unique_ptr<OverlayVC>> subControllers)
    : m_subControllers(std::move(subControllers))
{
    // Keys reach the container, not the page on screen.
    for (const auto &page : m_subControllers)
        page->view()->setShouldKeyEventsBeHandled(false);
}

MultitabOverlayVC::~MultitabOverlayVC()
{
    // The pages' views may sit in the container; they go with their controllers first.
    for (auto &page : m_subControllers)
        page.reset();
}

// The pointers stay owned by this controller and must not be used after it is gone.
QList<OverlayVC *> MultitabOverlayVC::subControllers() const
{
    QList<OverlayVC *> pages;
    for (const auto &page : m_subControllers)
        pages.append(page.get());
    return pages;
}

OverlayView *MultitabOverlayVC::viewFactoryMethod()
{
    auto *container = new MultitabOverlayView;
    container->dotsSwitcher()->subItemsCount = int(m_subControllers.size());
    container->dotsSwitcher()->layoutDots();
    container->dotsSwitcher()->update();
    return container;
}

MultitabOverlayView *MultitabOverlayVC::multitabView()
{
    return qobject_cast<MultitabOverlayView *>(view());
}

int MultitabOverlayVC::selectedIndex()
{
    MultitabOverlayView *container = multitabView();
    return container ? container->dotsSwitcher()->selectedIndex : 0;
}

void MultitabOverlayVC::showOverlayOnView(QWidget *view)
{
    OverlayVC::showOverlayOnView(view);
    showSelectedPage();
}

void MultitabOverlayVC::resetToFirstPage()
{
    MultitabOverlayView *container = multitabView();
    if (!container)
        return;
    DotsSwitcherControl *dots = container->dotsSwitcher();
    // Writing the index directly tells nobody, so the old value is compared first and the
    // container is told by hand, but only on a real change. If page 0 was selected already,
    // nothing is shown again.
    const bool changed = dots->selectedIndex != 0;
    dots->selectedIndex = 0;
    dots->update();
    if (changed)
        container->dotsSwitcherDidChangeSelection(*dots);
}

// An override that neither calls this nor showSelectedPage leaves the old page on screen.
void MultitabOverlayVC::selectedPageDidChange()
{
    showSelectedPage();
}

void MultitabOverlayVC::lastPageDidFinish()
{
    closeOverlay();
}

void MultitabOverlayVC::closeOverlay()
{
    removeOverlayViewFromSuperview();
}

void MultitabOverlayVC::showSelectedPage()
{
    MultitabOverlayView *container = multitabView();
    if (!container)
        return;
    // The previously shown index is not kept, so all pages are taken off before the selected one
    // is added.
    for (const auto &page : m_subControllers)
        page->removeOverlayViewFromSuperview();
    DotsSwitcherControl *dots = container->dotsSwitcher();
    const int index = dots->selectedIndex;
    if (index >= 0 && index < int(m_subControllers.size()))
        m_subControllers[size_t(index)]->showOverlayOnView(container, false);
    // Putting the control in again makes it the container's last child, above the page just added.
    // Between the two calls it has no parent to own it, so no early return belongs there. Changing
    // the parent also hides a widget in Qt, hence the show at the end.
    dots->setParent(nullptr);
    dots->setParent(container);
    dots->setGeometry(container->rect());
    setAutoresizingMask(dots, AutoresizingMask::widthSizable | AutoresizingMask::heightSizable);
    dots->setDelegate(container);
    dots->raise();
    dots->show();
}

} // namespace purgo
