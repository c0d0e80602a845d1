/*
 * Builds the grant-access help: an imitated settings pane with round magnifying callouts laid over
 * it, showing either three numbered steps or one callout with a check mark.
 * GrantFDAccessViewFacade creates the controller, loads its view and then configures it, and this
 * order is needed because configuring works on the loaded views. Each callout holds a step's view
 * in a round lens with a ring and a badge, and the layout controller places the callouts in fixed
 * containers and paints their shadows. The root view shows the pane live or, when a scale is set,
 * as a rendered image stretched to that scale. That image goes stale with every change of the
 * pane, so layoutPane ends by having it made again.
 */
#include "toolkit/common-controls/diskaccess/GrantAccessHelpView.h"

#include "toolkit/common-controls/diskaccess/GuidanceForm.h"

#include "toolkit/common-controls/LinkButton.h"

#include "toolkit/cocoa/FontsManager.h"
#include "toolkit/cocoa/VisualEffectView.h"

#include "platform/animation/Layer.h"
#include "platform/animation/LayerPainter.h"

#include <QtCore/QScopedValueRollback>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsDropShadowEffect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <QtCore/QEvent>

namespace purgo {

namespace {


// The pane's places in the help's natural size (330 × 300), in points.
constexpr QRect PaneDarkFrame(10, 40, 310, 250);
constexpr QRect PaneTabsFrame(72, 12, 186, 16);
constexpr QRect PaneSectionsFrame(20, 52, 110, 189);
constexpr QRect PaneRightFrame(138, 52, 172, 189);
// This frame and the next are relative to the right panel, not to the pane. The description ends
// at y 66, where the list begins, and the list ends at 186 of the panel's 189.
constexpr QRect PaneDescriptionFrame(8, 4, 158, 62);
constexpr QRect PaneListFrame(8, 66, 156, 120);
constexpr QRect PaneLockFrame(22, 256, 14, 18);
constexpr QRect PaneLockTextFrame(42, 260, 160, 12);
// The callouts' containers: the tab bar, the application's row, the lock.
constexpr QRect FirstContainerFrame(186, 0, 92, 92);
constexpr QRect SecondContainerFrame(150, 104, 172, 176);
constexpr QRect ThirdContainerFrame(0, 168, 126, 126);

AttributedString paneText(const QString &text, const QColor &colour, double size, std::optional<double> kern = {})
{
    AttributedString styled{text, {}};
    addAttribute(styled, TextAttribute::foregroundColor, colour);
    addAttribute(styled, TextAttribute::font, systemFont(size, SystemFontWeight::Regular));
    // Kerning is set only when the caller gives a value, so the text otherwise keeps the font's
    // own spacing.
    if (kern)
        addAttribute(styled, TextAttribute::kern, *kern);
    return styled;
}

// A controller of a form built in code, with its view of `size` made by `build`; `layout` runs on
// every resize of the view.
template<typename Controller>
void registerContentForm(const QString &name, const QSize &size, std::function<void(Controller &, View &)> build,
                         void (Controller::*layout)() = nullptr)
{
    // The builder is stored under the name and may run later, so it captures the size and both
    // functions by value. It works on whichever controller it is called with.
    diskaccess_internal::registerForm<Controller>(name, [size, build, layout](Controller &controller) {
        auto *view = new diskaccess_internal::FormView;
        view->resize(size);
        build(controller, *view);
        // The view was resized before this callback is set, so that first resize lays nothing out;
        // the controllers that pass a layout also call it from viewDidLoad. Forms with fixed
        // frames pass none.
        if (layout) {
            // The view can outlast its controller. The guarded pointer turns the callback into a
            // no-op then, where a plain reference would dangle.
            const QPointer<Controller> owner(&controller);
            view->onLayout = [owner, layout] {
                if (owner)
                    (owner.data()->*layout)();
            };
        }
        controller.setView(view);
    });
}

} // namespace

GrantAccessHelpViewConfig::GrantAccessHelpViewConfig(GrantAccessHelpViewType type, QString appName, QImage appIcon,
                                                     bool useScale, double scaleCoef)
    : type(type)
    , useScale(useScale)
    , appName(std::move(appName))
    , appIcon(std::move(appIcon))
    , scaleCoef(scaleCoef)
{
}

// ---- layers

GALayerView::GALayerView(QWidget *parent) : View(parent), m_root(platform::Layer::create(QStringLiteral("root")))
{
    // With the anchor in the corner, the position names the root's origin and not its centre, so
    // the position (0, 0) set on each resize puts the layer exactly over the view.
    m_root->setAnchorPoint(QPointF(0, 0));
    // The layers are decoration only; clicks go through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GALayerView::resizeEvent(QResizeEvent *event)
{
    m_root->setBounds(QRectF(0, 0, width(), height()));
    m_root->setPosition(QPointF(0, 0));
    View::resizeEvent(event);
}

void GALayerView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    // Static layers: any time shows the model values.
    platform::LayerPainter::paint(painter, *m_root, 0.0, platform::LayerPainter::Origin::BottomLeft, height());
}

// ---- callouts

GAMagnifiedContainer::GAMagnifiedContainer(QObject *parent) : ViewController(QStringLiteral("GAMagnifiedContainer"), parent)
{
    // Later children are stacked above earlier ones, so the content lies at the bottom, the ring
    // over it and the badge on top. Inside the badge the number and the check mark share one
    // place, and showBadge decides which is seen.
    registerContentForm<GAMagnifiedContainer>(nibName(), QSize(160, 160), [](GAMagnifiedContainer &c, View &view) {
        c.roundedBgView = new View(&view);
        c.ringView = new GALayerView(&view);
        c.topContentView = new View(&view);
        c.topLabelImageView = new ImageView(c.topContentView);
        c.topImageView = new ImageView(c.topContentView);
    }, &GAMagnifiedContainer::layoutContent);
    // Asking for the view loads the form at once, so the subviews exist when configure runs; it
    // skips whatever subview is missing.
    static_cast<void>(view());
}

void GAMagnifiedContainer::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The check mark is set once here, as it does not depend on the configuration; showBadge only
    // shows or hides it.
    if (topImageView)
        topImageView->setImage(GAStyles::image(QStringLiteral("pref_ga_granted_check")));
    layoutContent();
}

void GAMagnifiedContainer::configure(const GAMagnifiedContainerConfig &config)
{
    // The stored copy also keeps the content's controller alive: showSteps and showGranted create
    // it as a local and keep no other reference.
    m_config = config;
    // These constraint objects serve as storage for the numbers that layoutContent reads, so they
    // must be set before it is called.
    contentViewWidthConstraint.constant = config.contentWidth;
    topViewTopConstraint.constant = config.topViewTopSpace;
    topViewRightConstraint.constant = config.topViewRightSpace;
    contentTopConstraint.constant = config.contentTopSpace;
    contentRightConstraint.constant = config.contentRightSpace;
    if (roundedBgView && config.content) {
        if (QWidget *content = config.content->view())
            addSubviewPinning(roundedBgView, content, diskaccess_internal::pinnedAttributes());
    }
    showBadge();
    layoutContent();
}

void GAMagnifiedContainer::showBadge()
{
    // Both badges are hidden first, so a container configured a second time does not keep showing
    // its former badge.
    if (topLabelImageView)
        topLabelImageView->hide();
    if (topImageView)
        topImageView->hide();
    const bool isImage = m_config.topContentType.kind == GAMagnifiedContainerTopContentType::Kind::image;
    const double size = isImage ? imageBadgeSize : labelBadgeSize;
    // The size is set before the number is checked. A number outside 1 to 3 thus leaves the
    // badge's area in place with nothing in it.
    topViewWidthConstraint.constant = size;
    topViewHeightConstraint.constant = size;
    if (isImage) {
        if (topImageView)
            topImageView->show();
        return;
    }
    const int number = m_config.topContentType.number;
    if (!topLabelImageView || number < 1 || number > 3)
        return;
    // The number becomes part of the image name: 2 loads pref_ga_help2.
    topLabelImageView->setImage(GAStyles::image(QStringLiteral("pref_ga_help%1").arg(number)));
    topLabelImageView->show();
}

void GAMagnifiedContainer::layoutContent()
{
    QWidget *host = view();
    if (!host)
        return;
    const double width = host->width();
    // The spaces count from the right edge. In a host 92 wide, a lens of 74 with a right space of
    // 14 starts at x 92 - 14 - 74 = 4, and it moves along with the right edge when the host grows.
    const double lens = contentViewWidthConstraint.constant;
    if (roundedBgView) {
        roundedBgView->setGeometry(int(width - contentRightConstraint.constant - lens), int(contentTopConstraint.constant),
                                   int(lens), int(lens));
        // The lens is a circle: half its height rounds it, and the content shows only inside.
        const QRect bounds = roundedBgView->rect();
        // The region is in the lens's own coordinates and does not follow its size, so it is made
        // again on every layout. An empty lens gets a null region, which means no mask.
        roundedBgView->setMask(bounds.isEmpty() ? QRegion() : QRegion(bounds, QRegion::Ellipse));
    }
    if (topContentView) {
        const int w = int(topViewWidthConstraint.constant);
        const int h = int(topViewHeightConstraint.constant);
        topContentView->setGeometry(int(width - topViewRightConstraint.constant - w), int(topViewTopConstraint.constant), w, h);
        if (topLabelImageView)
            topLabelImageView->setGeometry(topContentView->rect());
        if (topImageView)
            topImageView->setGeometry(topContentView->rect());
        // Raised on each layout, because the badge overlaps the lens and must stay above it and
        // the ring.
        topContentView->raise();
    }
    // Comes last, since the ring copies the geometry the lens was just given.
    buildRing();
}

void GAMagnifiedContainer::buildRing()
{
    if (!roundedBgView || !ringView)
        return;
    ringView->setGeometry(roundedBgView->geometry());
    // The ring goes directly beneath the badge and so above the lens. stackUnder does nothing when
    // given null, which is why the case without a badge raises the ring instead.
    ringView->stackUnder(topContentView ? static_cast<QWidget *>(topContentView) : nullptr);
    if (!topContentView)
        ringView->raise();
    const QRectF bounds(QPointF(0, 0), QSizeF(roundedBgView->size()));
    auto shape = platform::Layer::create(QStringLiteral("ringShape"));
    shape->setFrame(bounds);
    shape->setStrokeColor(QColor(255, 255, 255));
    shape->setLineWidth(ringWidth);
    // The fill is fully transparent and the stroke opaque. Used as the gradient's mask, the shape
    // therefore lets the colours show only along the circle's line and keeps the content inside
    // visible.
    shape->setFillColor(QColor(255, 255, 255, 0));
    QPainterPath ellipse;
    ellipse.addEllipse(bounds);
    shape->setPath(ellipse);
    auto gradient = platform::Layer::createGradient(QStringLiteral("ring"));
    gradient->setFrame(bounds);
    gradient->setColors({GAStyles::ringStart(), GAStyles::ringEnd()});
    // The points are fractions of the layer's bounds: from the middle of the left edge to the
    // middle of the right one, so the colour changes from left to right.
    gradient->setStartPoint(QPointF(0.0, 0.5));
    gradient->setEndPoint(QPointF(1.0, 0.5));
    gradient->setMask(shape);
    gradient->setZPosition(1.0);
    // This runs on every layout, so the former ring has to go first; otherwise a new ring would be
    // added over the old ones at each resize.
    if (m_ring)
        m_ring->removeFromSuperlayer();
    m_ring = gradient;
    ringView->rootLayer()->addSublayer(m_ring);
    ringView->setNeedsDisplay();
}

GAFirstStep::GAFirstStep(QObject *parent) : ViewController(QStringLiteral("GAFirstStep"), parent)
{
    // The layer view is only a backdrop for the image and the title. buildLowerHalf is passed as
    // the layout, so the backdrop follows each resize, while the image and the title keep their
    // frames.
    registerContentForm<GAFirstStep>(nibName(), QSize(74, 74), [](GAFirstStep &c, View &view) {
        c.layerView = new GALayerView(&view);
        c.bgImageView = new ImageView(&view);
        c.titleLabel = new TQTextField(&view);
        c.layerView->setGeometry(view.rect());
        c.bgImageView->setGeometry(view.rect());
        c.titleLabel->setGeometry(6, 18, 62, 14);
    }, &GAFirstStep::buildLowerHalf);
}

void GAFirstStep::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (bgImageView)
        bgImageView->setImage(GAStyles::image(QStringLiteral("pref_ga_1help_bg")));
    if (titleLabel)
    {
        titleLabel->setAttributedStringValue(paneText(GrantAccessHelpViewLocalizable::tabPrivacy(), GAStyles::step1Title(), 8.0, -0.3));
        // Centred on the magnified tab.
        const QSize text = titleLabel->sizeHint();
        // The 74 is the form's width and 25 the height of the tab's middle. A title 30 wide and 12
        // high lands at x 22, y 19. The size hint is valid only after the text is set, so the
        // frame from the form is replaced here.
        titleLabel->setGeometry((74 - text.width()) / 2, 25 - text.height() / 2, text.width(), text.height());
    }
    buildLowerHalf();
}

void GAFirstStep::buildLowerHalf()
{
    QWidget *host = view();
    // Nothing can be drawn before the form has made its view and layer view; viewDidLoad calls
    // this again once both exist.
    if (!host || !layerView)
        return;
    layerView->setGeometry(host->rect());
    const QRectF bounds(QPointF(0, 0), QSizeF(host->size()));
    auto half = platform::Layer::create(QStringLiteral("lowerHalf"));
    QPainterPath path;
    path.addRect(QRectF(0, 0, bounds.width(), bounds.height() / 2)); // y up: the lower half
    half->setPath(path);
    half->setFillColor(QColor::fromRgbF(0.921875f, 0.90234375f, 0.90234375f, 1.0f));
    half->setFrame(bounds);
    // The path depends on the view's size, so the layer is replaced as a whole on each resize and
    // the old one must be taken out first.
    if (m_bgViewLayer)
        m_bgViewLayer->removeFromSuperlayer();
    m_bgViewLayer = half;
    layerView->rootLayer()->insertSublayer(m_bgViewLayer, 0);
    // Keeps the coloured half behind the background image and the title, which are siblings of
    // this view.
    layerView->lower();
    layerView->setNeedsDisplay();
}

GASecondStep::GASecondStep(QObject *parent) : ViewController(QStringLiteral("GASecondStep"), parent)
{
    registerContentForm<GASecondStep>(nibName(), QSize(120, 120), [](GASecondStep &c, View &view) {
        c.bgImageView = new ImageView(&view);
        c.titleLabel = new TQTextField(&view);
        c.bgImageView->setGeometry(view.rect());
        // The label reaches from x 44 to 264 in a view 120 wide. Qt clips children at their
        // parent's edge, so at most its first 76 points are seen and the text looks cut off by the
        // lens.
        c.titleLabel->setGeometry(44, 62, 220, 18);
    });
}

void GASecondStep::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (bgImageView)
        bgImageView->setImage(GAStyles::image(QStringLiteral("pref_ga_2help_bg")));
    // The same sentence stands by the pane's lock at 6 points; here, at 13, it appears magnified.
    if (titleLabel)
        titleLabel->setAttributedStringValue(paneText(GrantAccessHelpViewLocalizable::lockDescription(), GAStyles::step2Title(), 13.0));
}

GAThirdStep::GAThirdStep(QObject *parent) : ViewController(QStringLiteral("GAThirdStep"), parent)
{
    registerContentForm<GAThirdStep>(nibName(), QSize(150, 150), [](GAThirdStep &c, View &view) {
        c.bgImageView = new ImageView(&view);
        c.iconImageView = new ImageView(&view);
        c.titleLabel = new TQTextField(&view);
        c.bgImageView->setGeometry(view.rect());
        c.iconImageView->setGeometry(14, 58, 32, 32);
        // The name has 92 points and ends at 144 of the view's 150; applyConfig shortens longer
        // names to fit.
        c.titleLabel->setGeometry(52, 66, 92, 17);
    });
}

void GAThirdStep::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (bgImageView)
        bgImageView->setImage(GAStyles::image(QStringLiteral("pref_ga_3help_bg")));
    // Only what is the same for every application is set here. Title and icon wait for
    // applyConfig, because config is filled in after the view is loaded.
    if (auto *host = qobject_cast<View *>(view())) {
        host->setAutoFillBackground(true);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, GAStyles::step3Background());
        host->setPalette(palette);
    }
}

void GAThirdStep::applyConfig()
{
    // The view must be loaded before this is called. Earlier, both pointers are null and the
    // configuration is passed over without notice.
    if (titleLabel) {
        AttributedString title = paneText(config.title, GAStyles::step3Title(), 12.0, 0.15);
        ParagraphStyle paragraph;
        // An application's name can have any length, so one that does not fit ends in an ellipsis.
        paragraph.lineBreakMode = LineBreakMode::byTruncatingTail;
        addAttribute(title, TextAttribute::paragraphStyle, QVariant::fromValue(paragraph));
        titleLabel->setAttributedStringValue(title);
    }
    if (iconImageView) {
        // A null icon clears the image. Otherwise the icon is fitted into 32 × 32 with its
        // proportions kept: one of 64 × 32 becomes 32 × 16.
        iconImageView->setImage(config.iconImage.isNull()
                                    ? QImage()
                                    : config.iconImage.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // The widget takes ownership of the effect and deletes the one it had, so repeated calls
        // neither leak nor add up shadows.
        auto *shadow = new QGraphicsDropShadowEffect;
        // A tenth of 255 is 25.5, which rounds to an alpha of 26.
        shadow->setColor(QColor(0, 0, 0, int(std::lround(0.1 * 255))));
        shadow->setBlurRadius(1.0);
        shadow->setOffset(0.0, 1.0); // (0, −1) with y up
        iconImageView->setGraphicsEffect(shadow);
    }
}

// ---- the callouts' layout

namespace {

/// The layout controller's view: paints the callouts' shadows behind the containers and lays
/// them out again on every resize.
class GAHelpLayoutView final : public View
{
public:
    explicit GAHelpLayoutView(GAHelpLayoutViewController &controller) : m_controller(&controller) {}
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override
    {
        // Child widgets paint after their parent, so shadows drawn here end up beneath the
        // callouts in the containers.
        View::drawRect(painter, dirtyRect);
        if (m_controller)
            m_controller->drawShadows(painter);
    }
    void layoutView() override
    {
        if (m_controller)
            m_controller->layoutShadows();
    }

private:
    QPointer<GAHelpLayoutViewController> m_controller;
};

} // namespace

GAHelpLayoutViewController::GAHelpLayoutViewController(QObject *parent)
    : ViewController(QStringLiteral("GAHelpLayoutViewController"), parent)
{
    diskaccess_internal::registerForm<GAHelpLayoutViewController>(nibName(), [](GAHelpLayoutViewController &c) {
        auto *view = new GAHelpLayoutView(c);
        view->resize(GrantAccessHelpRootView::naturalSize);
        // This view covers the whole pane, so without the attribute it would take the mouse events
        // meant for the widgets below.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        c.firstContainerView = new View(view);
        c.secondContainerView = new View(view);
        c.thirdContainerView = new View(view);
        c.firstContainerView->setGeometry(FirstContainerFrame);
        c.secondContainerView->setGeometry(SecondContainerFrame);
        c.thirdContainerView->setGeometry(ThirdContainerFrame);
        c.setView(view);
    });
}

void GAHelpLayoutViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
}

void GAHelpLayoutViewController::setViews(QWidget *first, QWidget *second, QWidget *third, GrantAccessHelpViewType type)
{
    // Without all three containers nothing is stored either, so a call made before the form is
    // loaded has no effect. The containers come from the form, which callers load by asking for
    // view().
    if (!firstContainerView || !secondContainerView || !thirdContainerView)
        return;
    // The type must be stored before layoutShadows is called below, because the size of each
    // shadow depends on it.
    m_viewType = type;
    m_firstView = first;
    m_secondView = second;
    m_thirdView = third;
    const auto place = [](QWidget *view, QWidget *container) {
        // A callout that is not wanted is passed as null, and its container then receives nothing.
        if (view)
            addSubviewPinning(container, view, diskaccess_internal::pinnedAttributes());
    };
    place(first, firstContainerView);
    place(second, secondContainerView);
    place(third, thirdContainerView);
    layoutShadows();
}

// Turns a container's frame into a shadow without touching any view. Kind 0 with a frame of 92 ×
// 92 gives a size of 46 × 46 and a radius of 46 / 12, about 3.8. A divisor of 2 rounds the short
// side fully: kind 2 with 172 × 176 keeps its size and gets a radius of 86.
GAShadowLayer GAHelpLayoutViewController::shadowLayer(const QRectF &frame, int kind, GrantAccessHelpViewType type)
{
    struct Kind
    {
        double scale;
        double divisor;
        QSizeF offset;
    };
    static const Kind kinds[] = {{0.5, 12.0, {10.0, -10.0}}, {1.0 / 1.6, 2.0, {50.0, 50.0}}, {1.0, 2.0, {0.0, -5.0}}};
    // A kind outside 0 to 2 uses the nearest entry instead of reading past the table.
    const Kind &k = kinds[std::clamp(kind, 0, 2)];
    GAShadowLayer layer;
    double width = frame.width() * k.scale;
    double height = frame.height() * k.scale;
    if (type == GrantAccessHelpViewType::granted) {
        // The shadow of the granted callout is smaller: 172 × 176 becomes about 149.6 × 153, and
        // since the radius is computed afterwards it shrinks along to about 74.8.
        width /= 1.15;
        height /= 1.15;
    }
    layer.size = QSizeF(width, height);
    layer.cornerRadius = std::min(width, height) / k.divisor;
    // The path starts at (0, 0), whatever the container's place. The place is kept in frame, and
    // drawShadows adds it when painting.
    layer.shadowPath.addRoundedRect(QRectF(QPointF(0, 0), layer.size), layer.cornerRadius, layer.cornerRadius);
    layer.frame = frame;
    layer.shadowColor = GAStyles::calloutShadow();
    layer.shadowOffset = k.offset;
    return layer;
}

void GAHelpLayoutViewController::layoutShadows()
{
    if (!firstContainerView || !secondContainerView || !thirdContainerView)
        return;
    // The kinds do not follow the order of the places: the second container uses kind 2 and the
    // third kind 1.
    const struct
    {
        QWidget *view;
        QWidget *container;
        int kind;
    } places[] = {{m_firstView, firstContainerView, 0}, {m_secondView, secondContainerView, 2},
                  {m_thirdView, thirdContainerView, 1}};
    for (int i = 0; i < 3; ++i) {
        if (places[i].view)
            m_shadows[i] = shadowLayer(QRectF(places[i].container->geometry()), places[i].kind, m_viewType);
    }
    // The shadows are painted by the view's drawRect, so new values become visible only with a
    // repaint.
    if (auto *host = qobject_cast<View *>(view()))
        host->setNeedsDisplay();
}

void GAHelpLayoutViewController::drawShadows(QPainter &painter) const
{
    for (const std::optional<GAShadowLayer> &shadow : m_shadows) {
        if (!shadow)
            continue;
        // The silhouette, moved by the offset (y up: a negative height lowers it), blurred.
        const double margin = 3 * shadow->shadowRadius + 2;
        const QRectF shape = shadow->shadowPath.boundingRect();
        const QRectF area = shape.adjusted(-margin, -margin, margin, margin);
        QImage silhouette(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        silhouette.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is read below; an image should
            // not be used while a painter is still active on it.
            QPainter p(&silhouette);
            p.setRenderHint(QPainter::Antialiasing);
            // The area starts at minus the margin, so this shift brings its corner to the image's
            // pixel (0, 0).
            p.translate(-area.topLeft());
            QColor colour = shadow->shadowColor;
            // The colour brings an alpha of its own, so the opacity is multiplied in and does not
            // replace it.
            colour.setAlphaF(colour.alphaF() * float(shadow->shadowOpacity));
            p.fillPath(shadow->shadowPath, colour);
        }
        // The widget's y grows downward, hence the changed sign: an offset of (0, -5) paints the
        // shadow 5 points lower. Adding the area's corner, which is negative, takes back the
        // margin, so the shape and not the image's edge is aligned with the frame.
        const QPointF origin = shadow->frame.topLeft()
                               + QPointF(shadow->shadowOffset.width(), -shadow->shadowOffset.height()) + area.topLeft();
        painter.drawImage(origin, blurredImage(silhouette, int(std::lround(shadow->shadowRadius))));
    }
}

// ---- the root view

GrantAccessHelpRootView::GrantAccessHelpRootView(QWidget *parent) : View(parent), m_content(new View(this))
{
    resize(naturalSize);
    // The content keeps the natural size whatever the scale, so every frame in the pane can be a
    // fixed number.
    m_content->setGeometry(QRect(QPoint(0, 0), naturalSize));
}

QSize GrantAccessHelpRootView::sizeHint() const
{
    return naturalSize;
}

void GrantAccessHelpRootView::setScale(std::optional<double> scale)
{
    // Stored before invalidateCache is called, which reads it to decide whether an image is needed
    // at all.
    m_scale = scale;
    // Scaled, the pane is painted from its render; the live pane stays laid out but unseen.
    m_content->setVisible(!scale);
    invalidateCache();
    setNeedsDisplay();
}

void GrantAccessHelpRootView::invalidateCache()
{
    // Made again at once (never while painting: a widget cannot render inside a paint).
    // Rendering lays the pane out, which asks for a new render: the one running serves.
    if (m_rendering)
        return;
    // Dropped before the scale is checked, so a view that goes back to live display does not hold
    // on to its last image.
    m_cache = QImage();
    if (!m_scale)
        return;
    // Sets the flag for the time of the rendering and puts it back on every way out of the
    // function.
    const QScopedValueRollback rendering(m_rendering, true);
    const double ratio = devicePixelRatioF();
    // The image is made in device pixels: at a ratio of 2 it has 660 × 600 pixels. Setting the
    // ratio on it afterwards makes it count as 330 × 300 points, which keeps the render sharp and
    // in the pane's coordinates.
    m_cache = QImage((QSizeF(naturalSize) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_cache.setDevicePixelRatio(ratio);
    m_cache.fill(Qt::transparent);
    // Only the children are drawn, without the content's own window background, so the corners
    // around the rounded pane stay transparent. A hidden widget can be rendered too, which is
    // needed because setScale hides the content.
    m_content->render(&m_cache, QPoint(), QRegion(), QWidget::DrawChildren);
    setNeedsDisplay();
}

void GrantAccessHelpRootView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    if (!m_scale)
        return;
    const QImage &image = m_cache;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is stretched from the top left corner: a scale of 1.5 fills 495 × 450. The view's
    // own size plays no part, so it has to be large enough for the scaled pane.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(naturalSize) * *m_scale), image);
    painter.restore();
}

void GrantAccessHelpRootView::resizeEvent(QResizeEvent *event)
{
    // Without a scale this only clears an image that is already empty, so the call costs next to
    // nothing for the live pane.
    invalidateCache();
    View::resizeEvent(event);
}

void GrantAccessHelpRootView::changeEvent(QEvent *event)
{
    // The image holds the pane as it looked when rendered, so a new palette or style would not
    // show in it until it is made again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        invalidateCache();
    View::changeEvent(event);
}

// ---- the help

GrantAccessHelpViewController::GrantAccessHelpViewController(QObject *parent)
    : ViewController(QStringLiteral("GrantAccessHelpViewController"), parent)
{
    // The order in which the children are made is their stacking order: the light background lies
    // at the bottom, then the dark area, then the parts that stand on them.
    diskaccess_internal::registerForm<GrantAccessHelpViewController>(nibName(), [](GrantAccessHelpViewController &c) {
        auto *root = new GrantAccessHelpRootView;
        View *pane = root->content();
        c.bgLightView = new ColoredView(pane);
        c.bgLightView->setGeometry(pane->rect());
        c.bgDarkView = new ColoredView(pane);
        c.bgDarkView->setGeometry(PaneDarkFrame);
        c.tabsBGView = new GASelectedTabView(pane);
        c.tabsBGView->setGeometry(PaneTabsFrame);
        c.tabsStackView = new StackView(StackView::Orientation::horizontal, c.tabsBGView);
        // The bar is 186 × 16, so the tabs get a strip of 174 × 12 that starts at (6, 3) within
        // it.
        c.tabsStackView->setGeometry(c.tabsBGView->rect().adjusted(6, 3, -6, -1));
        for (int i = 0; i < 4; ++i) {
            auto *tab = new TQTextField;
            c.tabsStackView->addArrangedSubview(tab);
        }
        c.leftContainerView = new View(pane);
        c.leftContainerView->setGeometry(PaneSectionsFrame);
        c.rightContainerView = new ColoredView(pane);
        c.rightContainerView->setGeometry(PaneRightFrame);
        c.sectionDescriptionLabel = new TQTextField(c.rightContainerView);
        c.sectionDescriptionLabel->setGeometry(PaneDescriptionFrame);
        c.sectionDescriptionLabel->setPreferredMaxLayoutWidth(PaneDescriptionFrame.width());
        c.rightPanelListBgImageView = new ImageView(c.rightContainerView);
        c.rightPanelListBgImageView->setGeometry(PaneListFrame);
        c.lockImageView = new ImageView(pane);
        c.lockImageView->setGeometry(PaneLockFrame);
        c.lockDescriptionLabel = new TQTextField(pane);
        c.lockDescriptionLabel->setGeometry(PaneLockTextFrame);
        // Called by hand because this form is built in code. Without it the bar would stay without
        // its background colour and rounded corners.
        c.tabsBGView->awakeFromNib();
        c.setView(root);
    });
    // These controllers live as long as the help and are configured again each time, whereas the
    // steps inside the callouts are made anew by showSteps and showGranted.
    m_helpLayout = std::make_shared<GAHelpLayoutViewController>();
    m_sectionsTable = std::make_shared<GASectionsTable>();
    m_firstHelp = std::make_shared<GAMagnifiedContainer>();
    m_secondHelp = std::make_shared<GAMagnifiedContainer>();
    m_thirdHelp = std::make_shared<GAMagnifiedContainer>();
}

GrantAccessHelpRootView *GrantAccessHelpViewController::rootView() const
{
    // Asking for view() would load the form, so a view that is not loaded yet is answered with
    // null. Callers must expect that and skip their work. The const_cast is there because view()
    // is not const.
    return isViewLoaded() ? qobject_cast<GrantAccessHelpRootView *>(const_cast<GrantAccessHelpViewController *>(this)->view())
                          : nullptr;
}

void GrantAccessHelpViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (rightPanelListBgImageView)
        rightPanelListBgImageView->setImage(GAStyles::image(QStringLiteral("pref_ga_appslist_bg")));
    if (lockImageView)
        lockImageView->setImage(GAStyles::image(QStringLiteral("pref_ga_lock_icon")));
    if (bgLightView) {
        bgLightView->setCornerRadius(10.0);
        bgLightView->setBackgroundColor(DynamicColor(GAStyles::lightBackground()));
    }
    if (bgDarkView)
        bgDarkView->setBackgroundColor(DynamicColor(GAStyles::darkBackground()));
    if (leftContainerView)
        addSubviewPinning(leftContainerView, m_sectionsTable->view(), diskaccess_internal::pinnedAttributes());
    if (rightContainerView) {
        rightContainerView->setCornerRadius(4.0);
        rightContainerView->setBackgroundColor(DynamicColor(GAStyles::rightPanel()));
        rightContainerView->setBorderWidth(1.0);
        rightContainerView->setBorderColor(DynamicColor(GAStyles::rightPanelBorder()));
    }
    if (sectionDescriptionLabel)
        sectionDescriptionLabel->setAttributedStringValue(
            paneText(GrantAccessHelpViewLocalizable::secrionDescription(), GAStyles::textGrey(), 7.0));
    if (tabsStackView) {
        const QList<QWidget *> tabs = tabsStackView->arrangedSubviews();
        for (int i = 0; i < tabs.size(); ++i) {
            // The tab's position is the index of its title, so the order of the fields made in the
            // form decides which tab is last and highlighted.
            if (auto *field = qobject_cast<TQTextField *>(tabs.at(i)))
                field->setAttributedStringValue(GAStyles::tabTitle(i));
        }
    }
    if (lockDescriptionLabel)
        lockDescriptionLabel->setAttributedStringValue(
            paneText(GrantAccessHelpViewLocalizable::lockDescription(), GAStyles::textGrey(), 6.0));
    if (GrantAccessHelpRootView *root = rootView()) {
        // Every layout of the pane marks the last tab and places the callouts' shadows.
        auto *pane = new diskaccess_internal::FormView(root->content());
        // The callback belongs to a widget that may outlast this controller, so it holds a guarded
        // pointer and does nothing once the controller is gone.
        const QPointer<GrantAccessHelpViewController> self(this);
        pane->onLayout = [self] {
            if (self)
                self->layoutPane();
        };
        pane->setGeometry(root->content()->rect());
        // This extra view only reports layouts. It lies behind everything else and lets the mouse
        // through, so it changes neither the look nor the input.
        pane->lower();
        pane->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The first pass is made directly, so that the last tab is marked without waiting for a layout
    // of the pane.
    layoutPane();
}

void GrantAccessHelpViewController::layoutPane()
{
    if (tabsStackView && tabsBGView) {
        const QList<QWidget *> tabs = tabsStackView->arrangedSubviews();
        if (!tabs.isEmpty()) {
            tabsBGView->setLastTab(tabs.last());
            tabsBGView->setNeedsDisplay();
        }
    }
    // The flag is set only after showSteps has found the badge inside the content. mapTo needs the
    // content as an ancestor, so mapping before the callout is embedded would be invalid.
    if (m_firstStepTopToTop && m_firstHelp->topContentView) {
        // The first callout's badge: its top on the top of the whole help.
        QWidget *badge = m_firstHelp->topContentView;
        if (GrantAccessHelpRootView *root = rootView()) {
            const QPoint top = badge->parentWidget()->mapTo(root->content(), QPoint(0, 0));
            // A badge's y counts from its parent. When the parent starts at y 5 in the content,
            // the badge goes to -5, which is the content's 0. This overrides the top space that
            // layoutContent gave it, so it is repeated on each pass.
            badge->move(badge->x(), -top.y());
        }
    }
    m_helpLayout->layoutShadows();
    // Comes last so that the image shows the tabs, badge and shadows as just placed. A call that
    // arrives while the image is being rendered returns at once, which keeps the two from calling
    // each other endlessly.
    if (GrantAccessHelpRootView *root = rootView())
        root->invalidateCache();
}

void GrantAccessHelpViewController::configure(const GrantAccessHelpViewConfig &config)
{
    m_config = config;
    switch (config.type) {
    case GrantAccessHelpViewType::granted:
        showGranted();
        break;
    case GrantAccessHelpViewType::displaySteps:
        showSteps();
        break;
    // The bare pane without callouts needs nothing more than viewDidLoad has set up.
    case GrantAccessHelpViewType::empty:
        break;
    }
    // The scale is applied after the callouts are in place, because setting it renders the pane at
    // once.
    if (GrantAccessHelpRootView *root = rootView())
        root->setScale(config.useScale ? std::optional<double>(config.scaleCoef) : std::nullopt);
}

void GrantAccessHelpViewController::embedLayout()
{
    // The layout goes into the content and not the root, so the callouts and their shadows are
    // part of the rendered image and scale with the pane.
    if (GrantAccessHelpRootView *root = rootView())
        addSubviewPinning(root->content(), m_helpLayout->view(), diskaccess_internal::pinnedAttributes());
}

void GrantAccessHelpViewController::showSteps()
{
    auto first = std::make_shared<GAFirstStep>();
    auto third = std::make_shared<GAThirdStep>();
    auto second = std::make_shared<GASecondStep>();
    // Loads the view first, since applyConfig fills labels that exist only after that.
    static_cast<void>(third->view());
    third->config = {m_config.appName, m_config.appIcon};
    third->applyConfig();
    // Each configuration holds its step's controller, so the step lives on after these local
    // pointers are gone.
    m_firstHelp->configure({first, GAMagnifiedContainerTopContentType::label(1), 74.0, 0, 0, 2.0, 14.0});
    m_secondHelp->configure({second, GAMagnifiedContainerTopContentType::label(2), 120.0, 5.0, 3.0, 0, 0});
    m_thirdHelp->configure({third, GAMagnifiedContainerTopContentType::label(3), 150.0, 7.0, 0, 0, 0});
    embedLayout();
    // The order is that of the places, not of the numbers: the third callout goes to the
    // application's row and the second to the lock.
    m_helpLayout->setViews(m_firstHelp->view(), m_thirdHelp->view(), m_secondHelp->view(),
                           GrantAccessHelpViewType::displaySteps);
    if (m_firstHelp->topContentView && !m_firstStepTopToTop) {
        GrantAccessHelpRootView *root = rootView();
        // Without a root, or with the badge still outside the content, the flag stays false and
        // the badge keeps the place layoutContent gave it.
        if (root && root->content()->isAncestorOf(m_firstHelp->topContentView))
            m_firstStepTopToTop = true;
    }
    // Needed after the flag is set, because only now does layoutPane move the first badge to the
    // top.
    layoutPane();
}

void GrantAccessHelpViewController::showGranted()
{
    auto third = std::make_shared<GAThirdStep>();
    static_cast<void>(third->view());
    // Takes the icon by name through GAStyles::image and not from the configuration's appIcon;
    // only the name comes from there.
    third->config = {m_config.appName, GAStyles::image(QStringLiteral("NSApplicationIcon"))};
    third->applyConfig();
    m_thirdHelp->configure({third, GAMagnifiedContainerTopContentType::image(), 150.0, 7.0, 0, 24.0, 19.0});
    embedLayout();
    // The one callout takes the application's row, and the other two containers get no view. The
    // type passed here makes its shadow smaller.
    m_helpLayout->setViews(nullptr, m_thirdHelp->view(), nullptr, GrantAccessHelpViewType::granted);
    layoutPane();
}

std::shared_ptr<GrantAccessHelpViewController> GrantFDAccessViewFacade::makeHelpView(const GrantAccessHelpViewConfig &config)
{
    auto controller = std::make_shared<GrantAccessHelpViewController>();
    // The view must be loaded before configure. Otherwise rootView returns null, and both
    // embedding the callouts and setting the scale would be skipped without notice.
    static_cast<void>(controller->view());
    controller->configure(config);
    return controller;
}

} // namespace purgo
