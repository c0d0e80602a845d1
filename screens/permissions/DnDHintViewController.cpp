#include "toolkit/cocoa/LayoutConstraint.h"
#include "screens/permissions/DnDHintViewController.h"

#include "engine/texts/ScanResultsBottomHintLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/TextField.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace purgo {

namespace {

constexpr double kCornerRadius = 12.0;
constexpr int kSidePadding = 16;

/// The form's root: a coloured panel that keeps the stack centred, moved down by the centring
/// constant.
class DnDHintRootView final : public ColoredView
{
public:
    explicit DnDHintRootView(std::function<void()> place) : m_place(std::move(place)) {}
    void layoutView() override
    {
        ColoredView::layoutView();
        m_place();
    }

private:
    std::function<void()> m_place;
};

} // namespace

DnDAreaViewBg::DnDAreaViewBg(QWidget *parent)
    : View(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF DnDAreaViewBg::borderRect() const
{
    return QRectF(0.5, 0.5, width() - 1.0, height() - 1.0);
}

void DnDAreaViewBg::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color(FigmaColor::drag_and_drop_stroke_state).resolved(), 1.0);
    pen.setDashPattern({8, 4});
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(borderRect(), kCornerRadius, kCornerRadius);
    painter.restore();
}

DnDHintViewController::DnDHintViewController(const QString &nibName, QObject *parent)
    : ViewController(nibName, parent)
{
}

void DnDHintViewController::loadView()
{
    auto *root = new DnDHintRootView([this] { placeContent(); });
    root->resize(360, 160);
    auto *stack = new StackView(StackView::Orientation::vertical, root);
    auto *image = new ImageView;
    auto *container = new QWidget;
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *label = new TQTextField(container);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addWidget(label);
    stack->addArrangedSubview(image);
    stack->addArrangedSubview(container);
    m_stackView = stack;
    m_imageView = image;
    m_labelContainer = container;
    m_hintLabel = label;
    setView(root);
}

void DnDHintViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_labelContainer->setAttribute(Qt::WA_PaintUnclipped);
    m_stackView->setAttribute(Qt::WA_PaintUnclipped);
    updateAppearance();
    auto *border = new DnDAreaViewBg;
    addToContainer(border, view());
    if (auto *panel = qobject_cast<ColoredView *>(view())) {
        panel->setBackgroundColor(color(FigmaColor::drag_and_drop_bg_state));
        panel->setCornerRadius(kCornerRadius);
    }
    MarkupStyleBridge bridge;
    bridge.objcApplyWithFigmaStyle(FigmaTextStyle::body_302, FigmaColor::text_8, MarkupStyleBridge::DefaultTag());
    // The form centres the label's text.
    bridge.setDefaultParagraphStyleWithAlignment(TextAlignment::center, MarkupStyleBridge::DefaultTag());
    bridge.objcApplyWithFigmaStyle(FigmaTextStyle::body_302, FigmaColor::text_3, QStringLiteral("b"));
    m_hintLabel->setAttributedStringValue(bridge.convertString(ScanResultsBottomHintLocalizable::dndToUninstallLabel()));
    placeContent();
}

void DnDHintViewController::setYOffset(double offset)
{
    m_yOffset = offset;
    m_centerYConstant = offset + centerOffset;
    placeContent();
}

void DnDHintViewController::setIsExpanded(bool expanded)
{
    m_isExpanded = expanded;
    updateAppearance();
}

void DnDHintViewController::updateAppearance()
{
    Q_ASSERT(m_imageView && m_stackView);
    m_imageName = m_isExpanded ? QStringLiteral("icon_drop_large") : QStringLiteral("icon_drop_small");
    m_imageView->setImage(namedImage(m_imageName));
    m_stackView->setSpacing(m_isExpanded ? expandedSpacing : collapsedSpacing);
    placeContent();
}

void DnDHintViewController::placeContent()
{
    if (!m_stackView || !isViewLoaded())
        return;
    QWidget *root = m_stackView->parentWidget();
    // The content spans the panel's width inside its side paddings and is centred vertically,
    // moved by the constant; the label lays its centred text out over that same width.
    const int width = std::max(0, root->width() - 2 * kSidePadding);
    m_hintLabel->setPreferredMaxLayoutWidth(width);
    // The label takes that whole width, so the icon above it is centred on the same line.
    m_hintLabel->setMinimumWidth(width);
    // The content's height from its parts as they are now: the stack's own layout measures a
    // member only once it is shown, and the label's line count follows the width just given.
    const int contentHeight = m_imageView->sizeHint().height() + int(std::lround(m_stackView->spacing()))
                              + m_hintLabel->sizeHint().height();
    const double y = (root->height() - contentHeight) / 2.0 + m_centerYConstant;
    m_stackView->setGeometry(QRectF(kSidePadding, y, width, contentHeight).toRect());
}

} // namespace purgo
