/*
 * Ties a scene's layer tree to the widget around it. The base set-up empties the appearance
 * operations and stores a closure that repeats the set-up; the building helpers then create layers
 * and append new operations. Parent changes reach viewDidMoveToWindow through event() and the
 * ancestor filter, and a different top-level window strips subviews and sublayers and runs the
 * closure. Resizes, palette changes and style changes only run layoutPass, which replays the
 * operations on the existing layers.
 */
#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/BaseEmptyTabAnimationView.h"

#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "platform/animation/Layer.h"

#include <QtCore/QEvent>
#include <QtCore/QVariant>
#include <QtGui/QFontMetricsF>

namespace purgo::animations {

namespace {
// A dynamic property on the view itself, so the mark travels with the view and needs no
// bookkeeping here.
const char *const RetainedElsewhereProperty = "purgoRetainedElsewhere";
}

BaseEmptyTabAnimationViewImp::BaseEmptyTabAnimationViewImp(const QSize &frameSize, QWidget *parent)
    : QWidget(parent)
    , m_frameSize(frameSize)
    , m_host(new LayerHostView(this))
{
    // Comes before the host takes rect(). Qt delays the resize event of a hidden widget until it
    // is shown, so the host's geometry is also set by hand below.
    resize(frameSize);
    m_host->setFlipped(true);
    m_host->setRestAfter(PlaySeconds);
    // The pointer passes through the host to this view, whose Enter event wakes the host again.
    m_host->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_host->setGeometry(rect());
    m_host->lower();
    // Called directly because a virtual event() cannot reach this class while the QWidget
    // constructor is still attaching the parent.
    watchAncestors();
}

BaseEmptyTabAnimationViewImp::~BaseEmptyTabAnimationViewImp() = default;

// Empty operations are dropped because layoutPass calls each entry unchecked, and calling an empty
// std::function throws.
void BaseEmptyTabAnimationViewImp::appendAppearanceUpdateOperation(Operation operation)
{
    if (operation)
        m_onAppearanceUpdateOperations.push_back(std::move(operation));
}

// An override has to run this before it registers operations, since the clearing here would drop
// them. The stored closure calls setupScene virtually, so a repetition runs the whole override and
// not just this part. It holds the view weakly, so a copy that outlives the view does nothing.
void BaseEmptyTabAnimationViewImp::setupScene(double timeOffset)
{
    m_onAppearanceUpdateOperations.clear();
    m_setupRepetition = [weak = QPointer<BaseEmptyTabAnimationViewImp>(this), timeOffset] {
        if (weak)
            weak->setupScene(timeOffset);
    };
    if (m_textContainer)
        m_textContainer->setupScene(timeOffset);
}

CommonTextContainerView *BaseEmptyTabAnimationViewImp::textContainer() const
{
    return m_textContainer;
}

// Deletes the old container at once, which clears the QPointer; with none yet, the delete does
// nothing. A child added to a visible parent stays hidden until shown, hence the explicit show().
void BaseEmptyTabAnimationViewImp::setupTextContainer()
{
    delete m_textContainer.data();
    auto *container = new CommonTextContainerView(this);
    m_textContainer = container;
    container->show();
    layoutPass();
}

void BaseEmptyTabAnimationViewImp::setParentWindow(QWidget *window)
{
    QWidget *const previous = m_parentWindow;
    m_parentWindow = window;
    parentWindowDidChange(previous);
}

// Moves within the same top-level window end at the first check. Leaving a window counts as a
// change too: the new window is then null and the scene is still rebuilt. Before the first set-up
// the closure is empty, so the view is only emptied.
void BaseEmptyTabAnimationViewImp::parentWindowDidChange(QWidget *previous)
{
    if (previous == m_parentWindow)
        return;
    // subviews() answers a list of its own, so reparenting a view does not disturb the loop.
    for (QWidget *view : subviews()) {
        if (!isRemovableOnWindowChange(view))
            continue;
        view->hide();
        view->setParent(nullptr);
        // Deferred deletion, because this can run while an event is still being delivered.
        if (!view->property(RetainedElsewhereProperty).toBool())
            view->deleteLater();
    }
    // Iterates over a separate list, as each removal changes the layer's own one.
    const QList<platform::LayerPtr> sublayers = layer()->sublayers();
    for (const platform::LayerPtr &sublayer : sublayers)
        sublayer->removeFromSuperlayer();
    // Through a copy: the set-up replaces the closure.
    if (const Operation repetition = m_setupRepetition)
        repetition();
}

bool BaseEmptyTabAnimationViewImp::isRemovableOnWindowChange(const QWidget *view) const
{
    return !m_textContainer || view != m_textContainer;
}

void BaseEmptyTabAnimationViewImp::setConfig(const PaletteAnimationConfig &config)
{
    m_config = config;
    if (m_textContainer)
        m_textContainer->setConfig(config);
}

const platform::LayerPtr &BaseEmptyTabAnimationViewImp::layer() const
{
    return m_host->rootLayer();
}

void BaseEmptyTabAnimationViewImp::setLayer(platform::LayerPtr layer)
{
    m_host->setRootLayer(std::move(layer));
}

double BaseEmptyTabAnimationViewImp::currentLayerTime() const
{
    return layer()->currentTime();
}

// Operations read the current appearance, so it is switched to the one of this view's palette
// while they run and then put back, even if none was set. The container is centred at its size
// hint: one of 300 × 40 in a view of 800 × 600 lands at (250, 280).
void BaseEmptyTabAnimationViewImp::layoutPass()
{
    m_host->setGeometry(rect());
    if (m_textContainer) {
        QRect frame(QPoint(0, 0), m_textContainer->sizeHint());
        frame.moveCenter(rect().center());
        m_textContainer->setGeometry(frame);
    }
    const std::optional<Appearance> previous = AppAppearance::current();
    AppAppearance::setCurrent(AppAppearance::of(palette()));
    // Through a copy: an operation may change the list.
    const std::vector<Operation> operations = m_onAppearanceUpdateOperations;
    for (const Operation &operation : operations)
        operation();
    AppAppearance::setCurrent(previous);
}

void BaseEmptyTabAnimationViewImp::viewDidMoveToWindow()
{
    setParentWindow(currentWindow());
}

// Child widgets that are windows, such as dialogs, are left out, and so is the host; a rebuild
// therefore neither detaches nor deletes them.
QList<QWidget *> BaseEmptyTabAnimationViewImp::subviews() const
{
    QList<QWidget *> views;
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget != m_host && !widget->isWindow())
            views.append(widget);
    }
    return views;
}

// A marked view is left without a parent after a rebuild, so its other owner must delete it.
void BaseEmptyTabAnimationViewImp::setRetainedElsewhere(QWidget *view, bool retained)
{
    if (view)
        view->setProperty(RetainedElsewhereProperty, retained);
}

// The first rendering happens outside a layout pass and so sets the appearance itself; later ones
// rely on layoutPass having set it. The operation shares ownership of the layer, keeping it alive
// until the next set-up clears the list.
void BaseEmptyTabAnimationViewImp::setImageWithAppearance(const platform::LayerPtr &layer, const SceneImage &image,
                                                          double contentsScale)
{
    AppAppearance::withAppAppearance([&] { renderImage(*layer, image, contentsScale); });
    appendAppearanceUpdateOperation([layer, image, contentsScale] { renderImage(*layer, image, contentsScale); });
}

// Keeps a member pointer instead of a colour, so a config written later is picked up. The layer is
// held strongly, the view only weakly.
void BaseEmptyTabAnimationViewImp::bindLayerColor(const platform::LayerPtr &layer, const QString &property,
                                                  DynamicColor PaletteAnimationConfig::*colour)
{
    layer->setValue(property, appropriateAppearance_cgColor(m_config.*colour));
    appendAppearanceUpdateOperation([weak = QPointer<BaseEmptyTabAnimationViewImp>(this), layer, property, colour] {
        if (weak)
            layer->setValue(property, (weak->config().*colour).resolved());
    });
}

platform::LayerPtr BaseEmptyTabAnimationViewImp::beginSceneBuild(double timeOffset, ApplierGroups &groups)
{
    // Qualified on purpose: a virtual call would enter the scene's override, which calls this
    // method, and recurse without end.
    BaseEmptyTabAnimationViewImp::setupScene(timeOffset);
    groups.clear();
    setLayer();
    return layer();
}

// speedK is read once, here: an interval of 2.4 with speedK 0.5 repeats every 1.2 seconds, and a
// later setSpeedK counts only from the next build. The applier joins the group even when `set` is
// empty.
platform::LayerPtr BaseEmptyTabAnimationViewImp::addPictureLayer(
    const QString &name, const SceneImage &image, const QSizeF &size, const QPointF &position, const QPointF &anchor,
    double contentsScale, std::optional<double> interval, std::vector<ApplierGroups::ApplierPtr> &group,
    const std::function<void(InstantAnimationApplier &)> &set)
{
    auto picture = makeSceneLayer(name, size, position, anchor);
    setImageWithAppearance(picture, image, contentsScale);
    picture->setContentsGravity(platform::ContentsGravity::ResizeAspect);
    picture->setOpacity(0);
    std::shared_ptr<InstantAnimationApplier> applier;
    if (interval)
        applier = std::make_shared<InstantAnimationApplierWithRepetition>(picture, speedK() * *interval);
    else
        applier = std::make_shared<InstantAnimationApplier>(picture);
    group.push_back(applier);
    if (set)
        set(*applier);
    layer()->addSublayer(picture);
    return picture;
}

// Call it after the base set-up of a build, because both colour bindings append operations that
// the set-up clears.
platform::LayerPtr BaseEmptyTabAnimationViewImp::makeTextLayer(const QString &name, const QRectF &bounds,
                                                               const QPointF &position, const QPointF &anchor,
                                                               const TextLayerLook &look)
{
    auto label = platform::Layer::create(name);
    label->setBounds(bounds);
    label->setPosition(position);
    label->setAnchorPoint(anchor);
    label->setContentsGravity(platform::ContentsGravity::Center);
    label->setOpacity(0);
    if (look.border)
        label->setBorderWidth(1);
    bindLayerColor(label, QStringLiteral("borderColor"), &PaletteAnimationConfig::borderColor);
    label->setString(look.text);
    label->setFontSize(look.fontSize);
    bindLayerColor(label, QStringLiteral("foregroundColor"), look.colour);
    label->setFont(look.font);
    label->setWrapped(true);
    label->setAlignment(look.alignment);
    return label;
}

// With the default attributes the label is 16 + 4 = 20 high and centred at y = 556, so it spans
// 546 to 566. `makeApplier` receives the label with its text and colours already set, but not yet
// in the view's layer.
platform::LayerPtr BaseEmptyTabAnimationViewImp::addHintLabel(
    const QString &name, const QString &text, const QFont &font, double centreX,
    const std::function<void(const platform::LayerPtr &)> &makeApplier)
{
    const ProposeToSelectAttributes &attributes = m_proposeToSelectAttributes;
    TextLayerLook look{text, font, 14, &PaletteAnimationConfig::foregroundColor3, true};
    auto label = makeTextLayer(name,
                               QRectF(0, 0, QFontMetricsF(font).horizontalAdvance(text),
                                      attributes.defaultHeight + attributes.heightAdditional),
                               QPointF(centreX, attributes.startAnimationYPosition), QPointF(0.5, 0.5), look);
    if (makeApplier)
        makeApplier(label);
    layer()->addSublayer(label);
    return label;
}

// window() answers the view itself when it has no enclosing window; that counts as a window only
// while the view is visible.
QWidget *BaseEmptyTabAnimationViewImp::currentWindow() const
{
    QWidget *top = window();
    if (top != this)
        return top;
    return isVisible() ? top : nullptr;
}

// Qt sends ParentChange only to the widget that was moved, so a move higher up is noticed by
// filtering every ancestor. Old filters go first, or former ancestors would keep reporting;
// destroyed ones have become null and are skipped.
void BaseEmptyTabAnimationViewImp::watchAncestors()
{
    for (const QPointer<QWidget> &ancestor : std::as_const(m_watchedAncestors)) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
    m_watchedAncestors.clear();
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watchedAncestors.append(ancestor);
    }
}

// Each case does its work and then falls through to QWidget, so normal handling is kept.
bool BaseEmptyTabAnimationViewImp::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        viewDidMoveToWindow();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        // A view without a parent is in a window only while it is shown as one.
        if (isWindow())
            viewDidMoveToWindow();
        break;
    case QEvent::Enter:
        m_host->wake();
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
        layoutPass();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool BaseEmptyTabAnimationViewImp::eventFilter(QObject *watched, QEvent *event)
{
    // The list is checked because this object may also filter events of widgets that are not its
    // ancestors.
    if (event->type() == QEvent::ParentChange && m_watchedAncestors.contains(qobject_cast<QWidget *>(watched))) {
        watchAncestors();
        viewDidMoveToWindow();
    }
    return QWidget::eventFilter(watched, event);
}

// Qt also delivers a pending resize before a widget is first shown, so a layout pass runs then
// too.
void BaseEmptyTabAnimationViewImp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPass();
}

} // namespace purgo::animations
