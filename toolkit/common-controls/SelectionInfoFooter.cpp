#include "toolkit/common-controls/FooterCounter.h"
#include "toolkit/common-controls/SelectionInfoFooter.h"

#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/LinkButton.h"
#include "toolkit/common-controls/FilesSizeViewControllerLocalizable.h"

#include "toolkit/common-controls/TextField.h"
#include "platform/animation/Layer.h"
#include "platform/animation/LayerPainter.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace purgo {

namespace footer_internal {

// The footer's root: keeps its stack at its natural size in the top left corner.
class FooterRootView final : public View
{
public:
    QPointer<StackView> stack;

    QSize sizeHint() const override { return stack ? stack->sizeHint() : QSize(0, 0); }
    void layoutView() override
    {
        if (stack)
            stack->setGeometry(QRect(QPoint(0, 0), stack->sizeHint().expandedTo(QSize(0, height()))));
    }
};

const QList<LayoutAttribute> &pinningAttributes()
{
    static const QList<LayoutAttribute> attributes{LayoutAttribute::left, LayoutAttribute::top,
                                                   LayoutAttribute::width, LayoutAttribute::height};
    return attributes;
}

double minimumWidthOf(const QWidget *view)
{
    double minimum = 0.0;
    for (const LayoutConstraintPtr &c : LayoutConstraint::constraints(view)) {
        if (c->firstItem() == view && c->firstAttribute() == LayoutAttribute::width
            && c->relation() == LayoutRelation::greaterThanOrEqual && !c->secondItem())
            minimum = std::max(minimum, c->constant());
    }
    return minimum;
}

// The width a counter's labels take (their rightmost edge), at least its minimum width.
double contentWidthOf(const QWidget *view)
{
    double width = minimumWidthOf(view);
    for (const QObject *child : view->children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (widget && !widget->isHidden())
            width = std::max(width, double(widget->geometry().right() + 1));
    }
    return width;
}

} // namespace footer_internal

// ---- MultiStrokeLayer

MultiStrokeLayer::MultiStrokeLayer() : m_layer(platform::Layer::create(QStringLiteral("MultiStrokeLayer")))
{
    m_layer->setAnchorPoint(QPointF(0, 0));
}

QRectF MultiStrokeLayer::bounds() const
{
    return m_layer->bounds();
}

void MultiStrokeLayer::setBounds(const QRectF &bounds)
{
    m_layer->setFrame(bounds);
}

void MultiStrokeLayer::setFillColor(const DynamicColor &colour)
{
    m_fillColor = colour;
    rebuild();
}

void MultiStrokeLayer::setLineWidth(double width)
{
    m_lineWidth = width;
    rebuild();
}

void MultiStrokeLayer::setStrokeColors(const std::optional<QList<DynamicColor>> &colours)
{
    m_strokeColors = colours;
    rebuild();
}

void MultiStrokeLayer::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    m_layer->setCornerRadius(radius);
    rebuild();
}

QPainterPath MultiStrokeLayer::roundedPath() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), m_layer->bounds().size()), m_cornerRadius, m_cornerRadius);
    return path;
}

void MultiStrokeLayer::rebuild()
{
    for (const platform::LayerPtr &stroke : std::as_const(m_strokeLayers))
        stroke->removeFromSuperlayer();
    m_strokeLayers.clear();
    if (!m_strokeColors)
        return;
    const QRectF frame(QPointF(0, 0), m_layer->bounds().size());
    for (qsizetype i = 0; i < m_strokeColors->size(); ++i) {
        auto stroke = platform::Layer::create(QStringLiteral("stroke%1").arg(i));
        stroke->setLineWidth(m_lineWidth);
        stroke->setFillColor(i == 0 ? appropriateAppearance_cgColor(m_fillColor) : QColor(Qt::transparent));
        stroke->setStrokeColor(appropriateAppearance_cgColor(m_strokeColors->at(i)));
        stroke->setFrame(frame);
        stroke->setPath(roundedPath());
        m_layer->addSublayer(stroke);
        m_strokeLayers.append(stroke);
    }
}

void MultiStrokeLayer::layoutSublayers()
{
    const QRectF frame(QPointF(0, 0), m_layer->bounds().size());
    for (const platform::LayerPtr &stroke : std::as_const(m_strokeLayers)) {
        stroke->setFrame(frame);
        stroke->setPath(roundedPath());
    }
}

// ---- TQSelectionInfoBox

void TQSelectionInfoBox::setStrokeLayer(std::shared_ptr<MultiStrokeLayer> layer)
{
    m_strokeLayer = std::move(layer);
    setNeedsDisplay();
}

void TQSelectionInfoBox::setContainer(QWidget *container, LayoutConstraintPtr leading, LayoutConstraintPtr trailing,
                                      LayoutConstraintPtr minWidth)
{
    m_container = container;
    m_leading = std::move(leading);
    m_trailing = std::move(trailing);
    m_minWidth = std::move(minWidth);
}

QSize TQSelectionInfoBox::sizeHint() const
{
    if (!m_container)
        return View::sizeHint();
    double content = m_minWidth ? m_minWidth->constant() : 0.0;
    double height = 0.0;
    for (const QObject *child : m_container->children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (!widget || widget->isHidden())
            continue;
        content = std::max(content, footer_internal::contentWidthOf(widget));
        height = std::max(height, double(widget->childrenRect().bottom() + 1));
    }
    const double leading = m_leading ? m_leading->constant() : 0.0;
    const double trailing = m_trailing ? m_trailing->constant() : 0.0;
    return QSize(int(std::ceil(leading + content + trailing)), std::max(28, int(std::ceil(height + 8))));
}

void TQSelectionInfoBox::layoutView()
{
    if (m_container) {
        const double leading = m_leading ? m_leading->constant() : 0.0;
        const double trailing = m_trailing ? m_trailing->constant() : 0.0;
        m_container->setGeometry(int(leading), 0, std::max(0, int(width() - leading - trailing)), height());
    }
    if (m_strokeLayer) {
        m_strokeLayer->setBounds(QRectF(rect()));
        m_strokeLayer->layoutSublayers();
    }
    View::layoutView();
}

void TQSelectionInfoBox::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    if (m_strokeLayer) {
        painter.setRenderHint(QPainter::Antialiasing);
        platform::LayerPainter::paint(painter, *m_strokeLayer->layer(), 0.0);
    }
}

// ---- TQSelectionInfoViewController

TQSelectionInfoViewController::TQSelectionInfoViewController(QObject *parent)
    : ViewController(QStringLiteral("TQSelectionInfoViewController"), parent)
{
}

TQSelectionInfoViewController::~TQSelectionInfoViewController()
{
    if (m_appearanceObserver)
        m_appearanceObserver->onDeinitParentController();
}

void TQSelectionInfoViewController::loadView()
{
    auto *root = new footer_internal::FooterRootView;
    root->resize(300, 40);
    stackView = new StackView(StackView::Orientation::horizontal, root);
    root->stack = stackView;
    leftBackground = new TQSelectionInfoBox;
    rightBackground = new TQSelectionInfoBox;
    leftContainerView = new View(leftBackground);
    rightContainerView = new View(rightBackground);
    const auto makeMinWidth = [](QWidget *view) {
        return LayoutConstraint::make(view, LayoutAttribute::width, LayoutRelation::greaterThanOrEqual, nullptr,
                                      LayoutAttribute::notAnAttribute, 1.0, 0.0);
    };
    leftContainerMinWidth = makeMinWidth(leftContainerView);
    rightContainerMinWidth = makeMinWidth(rightContainerView);
    LayoutConstraint::activate({leftContainerMinWidth, rightContainerMinWidth});
    // The leading and trailing distances of the containers in their boxes; the boxes read them.
    const auto makeEdge = [](QWidget *view, LayoutAttribute attribute, QWidget *box) {
        return LayoutConstraint::make(view, attribute, LayoutRelation::equal, box, attribute, 1.0, 0.0);
    };
    leftCounterLeadingConstraint = makeEdge(leftContainerView, LayoutAttribute::leading, leftBackground);
    rightCounterLeadingConstraint = makeEdge(rightContainerView, LayoutAttribute::leading, rightBackground);
    leftCounterTrailingConstraint = makeEdge(leftBackground, LayoutAttribute::trailing, leftContainerView);
    rightCounterTrailingConstraint = makeEdge(rightBackground, LayoutAttribute::trailing, rightContainerView);
    leftBackground->setContainer(leftContainerView, leftCounterLeadingConstraint, leftCounterTrailingConstraint,
                                 leftContainerMinWidth);
    rightBackground->setContainer(rightContainerView, rightCounterLeadingConstraint, rightCounterTrailingConstraint,
                                  rightContainerMinWidth);
    stackView->addArrangedSubview(leftBackground);
    stackView->addArrangedSubview(rightBackground);

    separator = new ColoredView(root);
    separator->resize(1, 20);
    setTranslatesAutoresizingMaskIntoConstraints(separator, false);
    separatorLeadingConstraint = LayoutConstraint::make(separator, LayoutAttribute::left, LayoutRelation::equal, root,
                                                        LayoutAttribute::left, 1.0, 0.0);
    separatorTopDistanceConstraint = LayoutConstraint::make(separator, LayoutAttribute::top, LayoutRelation::equal,
                                                            root, LayoutAttribute::top, 1.0, 0.0);
    LayoutConstraint::activate({separatorLeadingConstraint, separatorTopDistanceConstraint});
    setView(root);
}

void TQSelectionInfoViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QPointer<TQSelectionInfoViewController> weakSelf(this);
    m_appearanceObserver = new AppearanceObserver(view(), this);
    m_appearanceObserver->addApearanceUpdateHandlerFor(QStringLiteral("callOnAppearanceUpdateBlocks"), [weakSelf] {
        if (!weakSelf)
            return;
        for (const auto &block : std::as_const(weakSelf->m_callOnAppearanceUpdateBlocks))
            block();
    });
    if (separator)
        separator->hide();
    if (!m_configurator)
        return;
    const TQSelectionInfoUIConfigurator &config = *m_configurator;
    if (config.separatorConfigurator && separator) {
        separator->show();
        separator->raise();
        separator->setBackgroundColor(config.separatorConfigurator->color);
        separatorLeadingConstraint->setConstant(config.separatorConfigurator->leadingDistance);
        separatorTopDistanceConstraint->setConstant(config.separatorConfigurator->topDistance);
    }
    const TQSelectionInfoUILayoutConfigurator &layout = config.layoutConfigurator;
    if (stackView)
        stackView->setSpacing(layout.distanceBetweenViews);
    leftContainerMinWidth->setConstant(layout.leftContainerMinWidth);
    rightContainerMinWidth->setConstant(layout.rightContainerMinWidth);
    leftCounterTrailingConstraint->setConstant(layout.leftCounterTrailingDistance);
    rightCounterTrailingConstraint->setConstant(layout.rightCounterTrailingDistance);
    leftCounterLeadingConstraint->setConstant(layout.leftCounterLeading);
    rightCounterLeadingConstraint->setConstant(layout.rightCounterLeading);

    m_callOnAppearanceUpdateBlocks.clear();
    for (TQSelectionInfoBox *box : {leftBackground.data(), rightBackground.data()}) {
        if (!box)
            continue;
        auto stroke = std::make_shared<MultiStrokeLayer>();
        QPointer<TQSelectionInfoBox> weakBox(box);
        std::weak_ptr<MultiStrokeLayer> weakStroke = stroke;
        m_callOnAppearanceUpdateBlocks.append([weakBox, weakStroke] {
            const auto layer = weakStroke.lock();
            if (!weakBox || !layer)
                return;
            layer->setBounds(QRectF(weakBox->rect()));
            layer->layoutSublayers();
            weakBox->setNeedsDisplay();
        });
        stroke->setBounds(QRectF(box->rect()));
        stroke->setLineWidth(config.borderWidth);
        stroke->setFillColor(config.fillColor);
        stroke->setCornerRadius(config.cornerRadius);
        stroke->setStrokeColors(config.strokeColors);
        box->setStrokeLayer(stroke);
    }
    for (const auto &block : std::as_const(m_callOnAppearanceUpdateBlocks))
        block();
}

void TQSelectionInfoViewController::place(QWidget *view, QWidget *container)
{
    addSubviewPinning(container, view, footer_internal::pinningAttributes());
    view->show();
    ++m_counterPlacements;
}

void TQSelectionInfoViewController::applyMode(SelectionInfoMode mode, QWidget *sizeView, QWidget *countView)
{
    m_singleViewMode = mode != SelectionInfoMode::sizeAndCount;
    if (rightBackground)
        rightBackground->setHidden(m_singleViewMode);
    if (m_configurator && m_configurator->separatorConfigurator && separator)
        separator->setHidden(m_singleViewMode);
    const auto emptyContainer = [](QWidget *container) {
        if (!container)
            return;
        for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            removeFromSuperview(child);
    };
    switch (mode) {
    case SelectionInfoMode::sizeAndCount:
        removeFromSuperview(sizeView);
        removeFromSuperview(countView);
        emptyContainer(leftContainerView);
        emptyContainer(rightContainerView);
        if (leftContainerView)
            place(sizeView, leftContainerView);
        if (rightContainerView)
            place(countView, rightContainerView);
        break;
    case SelectionInfoMode::sizeOnly:
        removeFromSuperview(sizeView);
        emptyContainer(leftContainerView);
        if (leftContainerView)
            place(sizeView, leftContainerView);
        break;
    case SelectionInfoMode::countOnly:
        removeFromSuperview(countView);
        emptyContainer(leftContainerView);
        if (leftContainerView)
            place(countView, leftContainerView);
        break;
    }
    for (TQSelectionInfoBox *box : {leftBackground.data(), rightBackground.data()}) {
        if (box)
            box->updateGeometry();
    }
}

// ---- TQSelectionInfoPresenterImpl

std::shared_ptr<TQSelectionInfoPresenterImpl>
TQSelectionInfoPresenterImpl::make(const TQSelectionInfoUIConfigurator &configurator)
{
    std::shared_ptr<TQSelectionInfoPresenterImpl> presenter(new TQSelectionInfoPresenterImpl(configurator));
    presenter->initialise();
    return presenter;
}

TQSelectionInfoPresenterImpl::TQSelectionInfoPresenterImpl(const TQSelectionInfoUIConfigurator &configurator)
    : m_vc(std::make_unique<TQSelectionInfoViewController>()),
      m_sizePresenter(std::make_unique<TQFilesSizePresenterImpl>()),
      m_countPresenter(std::make_unique<TQFilesSizePresenterImpl>()), m_configurator(configurator)
{
}

TQSelectionInfoPresenterImpl::~TQSelectionInfoPresenterImpl()
{
    if (m_selectionInfo) {
        // This object is already gone for weak references: drop its entry with the dead ones.
        m_selectionInfo->listeners().remove(this);
        m_selectionInfo->listeners().compact();
    }
    // The counters' views live in the footer's containers; they go with their presenters.
    for (TQFilesSizePresenterImpl *counter : {m_sizePresenter.get(), m_countPresenter.get()}) {
        if (QWidget *view = counter->vc().view())
            view->setParent(nullptr);
    }
}

void TQSelectionInfoPresenterImpl::initialise()
{
    m_vc->setConfigurator(m_configurator);
    (void)m_vc->view();
    const AttributedString state = m_configurator.stateStyle
                                       ? m_configurator.stateStyle->attributedString(
                                             FilesSizeViewControllerLocalizable::selectedLabel())
                                       : AttributedString{FilesSizeViewControllerLocalizable::selectedLabel(), {}};
    const TQSelectionInfoUILayoutConfigurator &layout = m_configurator.layoutConfigurator;
    m_sizePresenter->vc().minWidthConstraint->setConstant(layout.leftCounterMinWidth);
    m_countPresenter->vc().minWidthConstraint->setConstant(layout.rightCounterMinWidth);
    for (TQFilesSizePresenterImpl *counter : {m_sizePresenter.get(), m_countPresenter.get()}) {
        TQFilesSizeViewController &vc = counter->vc();
        vc.valueCenterYPositionConstraint->setConstant(layout.valueCenterPosition);
        vc.metrixCenterYPositionConstraint->setConstant(layout.metrixCenterPosition);
        vc.stateCenterYPositionConstraint->setConstant(layout.stateCenterPosition);
    }
    m_sizePresenter->vc().metrixLeadingConstraint->setConstant(layout.leftContainerInfoDistance);
    m_sizePresenter->vc().stateLeadingConstraint->setConstant(layout.leftContainerInfoDistance);
    m_countPresenter->vc().metrixLeadingConstraint->setConstant(layout.rightContainerInfoDistance);
    m_countPresenter->vc().stateLeadingConstraint->setConstant(layout.rightContainerInfoDistance);
    m_sizePresenter->setStateAttributedString(state);
    m_countPresenter->setStateAttributedString(state);
    update();
}

QWidget *TQSelectionInfoPresenterImpl::view() const
{
    return m_vc->view();
}

void TQSelectionInfoPresenterImpl::setSelectionInfo(const SelectionInfoPtr &selectionInfo)
{
    if (m_selectionInfo)
        m_selectionInfo->listeners().remove(this);
    m_selectionInfo = selectionInfo;
    if (m_selectionInfo)
        m_selectionInfo->listeners().add(shared_from_this());
}

void TQSelectionInfoPresenterImpl::show(const SelectionInfoPtr &selectionInfo)
{
    setSelectionInfo(selectionInfo);
    update();
}

void TQSelectionInfoPresenterImpl::setHideEmptyComponent(bool hide)
{
    m_hideEmptyComponent = hide;
    update();
}

SelectionInfoMode TQSelectionInfoPresenterImpl::effectiveMode(bool hideEmptyComponent, SelectionInfoMode mode,
                                                              qint64 count, qint64 size)
{
    if (hideEmptyComponent && mode == SelectionInfoMode::sizeAndCount) {
        if (count == 0 && size > 0)
            return SelectionInfoMode::sizeOnly;
        if (size == 0 && count > 0)
            return SelectionInfoMode::countOnly;
    }
    return mode;
}

TQSelectionInfoPresenterImpl::SizeTexts TQSelectionInfoPresenterImpl::sizeTexts(const TQSizeConverter &converter,
                                                                                qint64 size, bool dashForZero)
{
    if (!converter)
        return {};
    const QString text = converter(size);
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() == 2) {
        if (size == 0 && dashForZero)
            return {QString(QChar(0x2013)), parts.at(1)};
        return {parts.at(0), parts.at(1)};
    }
    return {text, QString()};
}

void TQSelectionInfoPresenterImpl::update()
{
    QWidget *footer = m_vc->view();
    if (!m_selectionInfo) {
        footer->hide();
        return;
    }
    const SelectionInfo &info = *m_selectionInfo;
    footer->setHidden(info.selectedCount() == 0 && info.selectedSize() == 0);
    const SelectionInfoMode mode =
        effectiveMode(m_hideEmptyComponent, info.mode(), info.selectedCount(), info.selectedSize());
    if (!m_currentMode || *m_currentMode != mode) {
        m_currentMode = mode;
        m_vc->applyMode(mode, m_sizePresenter->vc().view(), m_countPresenter->vc().view());
    }
    const auto styled = [](const AttributedStringGeneratorPtr &style, const QString &text) {
        return style ? style->attributedString(text) : AttributedString{text, {}};
    };
    const SizeTexts size = sizeTexts(m_sizeConverter, info.selectedSize(), info.showsDashForZeroSize());
    m_sizePresenter->setValueAttributedString(styled(m_configurator.valueStyle, size.value));
    m_sizePresenter->setMetrixAttributedString(styled(m_configurator.metrixStyle, size.unit));

    m_countPresenter->setMetrixAttributedString(styled(m_configurator.metrixStyle, info.countLabel()));
    if (const std::optional<QString> state = info.stateLabel())
        m_countPresenter->setStateAttributedString(styled(m_configurator.stateStyle, *state));
    const qint64 count = info.selectedCount();
    const AttributedStringGeneratorPtr &countStyle =
        count < 10 || !m_configurator.alternativeValueStyle ? m_configurator.valueStyle
                                                            : m_configurator.alternativeValueStyle;
    m_countPresenter->setValueAttributedString(styled(countStyle, m_compactFormatter.string(count)));
    for (TQSelectionInfoBox *box : {m_vc->leftBackground.data(), m_vc->rightBackground.data()}) {
        if (box)
            box->updateGeometry();
    }
    footer->updateGeometry();
}

} // namespace purgo
