/*
 * Builds a row of tab-like items in code and keeps its look, selection and layout in step. Each
 * controller registers a form builder under a name, and the builder creates the view and fills the
 * controller's outlets. The toolbar controller makes one item controller per item and gives it its
 * position as a text identifier; a press travels from the item view through its controller to the
 * toolbar controller, which turns the identifier back into an index and tells its own delegate.
 * Layout passes run from the views back into the controllers, which compute geometry from the
 * stored form lengths. Accessibility interfaces read the same views.
 */
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/windows/IconToolBar.h"

#include "toolkit/cocoa/AppKitExtensions.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/View.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace purgo {

namespace {

// The same string is the key the form is registered under and the name handed to the
// ViewController base, so both uses go through this function and cannot drift apart.
const QString &toolBarNibName()
{
    static const QString name = QStringLiteral("SignedIconsToolBarViewController");
    return name;
}

const QString &toolBarItemNibName()
{
    static const QString name = QStringLiteral("SignedIconsToolBarItemViewController");
    return name;
}

// Gives an empty rectangle for a null view or one without a window, where a global position would
// mean nothing. Otherwise the view's own origin is mapped to the screen and its size is kept.
QRect globalFrameOf(const QWidget *view)
{
    if (!view || !windowOf(view))
        return {};
    return QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
}

// The form "SignedIconsToolBarItemViewController": the item view with the icon above the title.
bool buildToolBarItemForm(QObject *owner)
{
    // The builder receives a plain QObject, so the cast decides whether this form fits the owner;
    // any other class gets false and no view is created.
    auto *controller = qobject_cast<SignedIconsToolBarItemViewController *>(owner);
    if (!controller)
        return false;
    auto *view = new SignedIconsToolBarItemView;
    controller->imageView = new ImageView(view);
    controller->titleLabel = new TQTextField(view);
    // The view keeps the callback below, and the callback must not keep or assume a living
    // controller. The QPointer turns null when the controller is destroyed, and a later layout
    // pass then does nothing.
    const QPointer<SignedIconsToolBarItemViewController> guard(controller);
    view->onLayout = [guard] {
        if (guard)
            guard->layoutContent();
    };
    // Starting lengths that hold until updateAppearance overwrites them with the configurator's
    // values. The two-value form leaves the priority at its default of 1000.
    controller->leadingConstraint = {8.0, true};
    controller->trailingConstraint = {8.0, true};
    controller->topConstraint = {8.0, true};
    controller->bottomConstraint = {8.0, true};
    controller->imageWidthConstraint = {24.0, true};
    controller->imageHeightConstraint = {24.0, true};
    controller->imageViewToLabelConstraint = {4.0, true};
    controller->setView(view);
    view->awakeFromNib();
    return true;
}

// The form "SignedIconsToolBarViewController": the bordered toolbar view holding the stack.
bool buildToolBarForm(QObject *owner)
{
    auto *controller = qobject_cast<SignedIconsToolBarViewController *>(owner);
    if (!controller)
        return false;
    auto *view = new SignedIconsToolBarView;
    // The view holds its controller through a QPointer, so a layout pass after the controller is
    // gone skips the stack work.
    view->setController(controller);
    auto *stack = new StackView(StackView::Orientation::horizontal, view);
    // The toolbar places and sizes the stack itself (centred at its natural width, squeezed to the
    // room between the insets when that is narrower), so the stack must take the size it is given:
    // a stack that fixes its own size to its items would never be squeezed, and the fit check,
    // which looks for a squeezed stack, would never switch to proportional filling.
    stack->setDistribution(StackView::Distribution::fill);
    // The stack is handed over twice: the view lists its arranged items as accessibility children,
    // while the controller places it and fills it with items.
    view->setStackView(stack);
    controller->stackView = stack;
    controller->setView(view);
    return true;
}

// ---- accessibility

class ToolBarAccessible final : public QAccessibleWidget
{
public:
    explicit ToolBarAccessible(SignedIconsToolBarView *view) : QAccessibleWidget(view, QAccessible::ToolBar) {}

    // The children are asked for afresh on each call instead of being cached, so the count follows
    // rebuilt items and is zero until the toolbar has been shown.
    int childCount() const override { return int(toolBar()->accessibilityChildren().size()); }
    QAccessibleInterface *child(int index) const override
    {
        // One snapshot serves both the range check and the lookup, so the index is tested against
        // the very list it is used on.
        const QList<QWidget *> children = toolBar()->accessibilityChildren();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[index]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Gives -1 for a null interface and, through indexOf, for an object that is not among the
        // arranged items.
        return child ? int(toolBar()->accessibilityChildren().indexOf(child->object())) : -1;
    }
    QRect rect() const override { return toolBar()->accessibilityFrame(); }

private:
    SignedIconsToolBarView *toolBar() const { return static_cast<SignedIconsToolBarView *>(widget()); }
};

class ToolBarItemAccessible final : public QAccessibleWidget
{
public:
    explicit ToolBarItemAccessible(SignedIconsToolBarItemView *view) : QAccessibleWidget(view, QAccessible::PageTab)
    {
        addControllingSignal(QStringLiteral("destroyed(QObject*)"));
    }

    // An item is a leaf: its icon and label are not offered as separate children, because the
    // item's own name already carries the title.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        // updateAppearance stores the item's title as the accessible name; other kinds of text
        // come from the base class.
        return t == QAccessible::Name ? item()->accessibleName() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        // Reads the flag that updateAppearance copies from the item's state, so a selection change
        // shows up here after the item has been redrawn.
        s.selected = item()->isAccessibilitySelected();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        // Names other than the press action are ignored.
        if (actionName == pressAction())
            item()->accessibilityPerformPress();
    }
    QRect rect() const override { return item()->accessibilityFrame(); }

private:
    SignedIconsToolBarItemView *item() const { return static_cast<SignedIconsToolBarItemView *>(widget()); }
};

// Qt passes the class name from the meta-object, namespace included. The strings must therefore
// match the qualified class names exactly: after a rename the code would still compile, but these
// interfaces would no longer be created. The name match is also what makes the static casts valid.
// Null tells Qt that this factory does not handle the class.
QAccessibleInterface *iconToolBarAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("purgo::SignedIconsToolBarView"))
        return new ToolBarAccessible(static_cast<SignedIconsToolBarView *>(object));
    if (className == QLatin1String("purgo::SignedIconsToolBarItemView"))
        return new ToolBarItemAccessible(static_cast<SignedIconsToolBarItemView *>(object));
    return nullptr;
}

} // namespace

void installIconToolBarAccessibility()
{
    // The initialiser of a function-local static runs once, even with concurrent first calls, so
    // both view constructors can call this freely without installing the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(iconToolBarAccessibleFactory);
        return true;
    }();
    (void)installed;
}

// ---- SignedIconsToolBarItemView

SignedIconsToolBarItemView::SignedIconsToolBarItemView(QWidget *parent) : TQEventAnnouncerView(FromForm{}, parent)
{
    installIconToolBarAccessibility();
}

bool SignedIconsToolBarItemView::accessibilityPerformPress()
{
    // Takes the same route as other selection requests, so a disabled item ignores it in
    // shouldSelect. The result is true even then, and also when there is no delegate.
    if (TQEventAnnouncerViewDelegate *d = delegate())
        d->shouldSelect(this);
    return true;
}

QRect SignedIconsToolBarItemView::accessibilityFrame() const
{
    return globalFrameOf(this);
}

void SignedIconsToolBarItemView::setNaturalSize(const QSize &size)
{
    // layoutContent calls this on each layout pass, and updateGeometry can ask for a new pass.
    // Returning on an equal size lets that cycle settle.
    if (size == m_naturalSize)
        return;
    m_naturalSize = size;
    updateGeometry();
}

void SignedIconsToolBarItemView::layoutView()
{
    // The base class lays out first; the controller's placement of icon and title then has the
    // last word.
    TQEventAnnouncerView::layoutView();
    if (onLayout)
        onLayout();
}

// ---- SignedIconsToolBarView

SignedIconsToolBarView::SignedIconsToolBarView(QWidget *parent) : BorderedView(parent)
{
    installIconToolBarAccessibility();
}

QList<QWidget *> SignedIconsToolBarView::accessibilityChildren() const
{
    // m_appeared is set at the first show and is not cleared on hiding, so a toolbar hidden later
    // still lists its items.
    if (!m_appeared || !m_stackView)
        return {};
    return m_stackView->arrangedSubviews();
}

QRect SignedIconsToolBarView::accessibilityFrame() const
{
    return globalFrameOf(this);
}

void SignedIconsToolBarView::layoutView()
{
    BorderedView::layoutView();
    if (m_controller) {
        // The order matters: layoutStack sets the stack's width, and the fit check that follows
        // compares that width with the view's.
        m_controller->layoutStack();
        m_controller->adjustDistributionToFit();
    }
}

void SignedIconsToolBarView::showEvent(QShowEvent *event)
{
    BorderedView::showEvent(event);
    m_appeared = true;
    // Asks for a layout pass now that the view is shown, so the stack is placed for the size it
    // appears with.
    setNeedsLayout();
}

// ---- SignedIconsToolBarItemViewController

SignedIconsToolBarItemViewController::SignedIconsToolBarItemViewController() : ViewController(toolBarItemNibName())
{
    // The base class has received just the name, so the builder has to be registered before the
    // view is first asked for. The check keeps further instances from registering it again.
    if (!NibRegistry::hasNib(toolBarItemNibName()))
        NibRegistry::registerNib(toolBarItemNibName(), buildToolBarItemForm);
}

SignedIconsToolBarItemView *SignedIconsToolBarItemViewController::itemView()
{
    return qobject_cast<SignedIconsToolBarItemView *>(view());
}

// Pushes item, state and configurator values into the view. It is cheap to repeat, and callers use
// it after each change of a flag, since changing m_state alone draws nothing.
void SignedIconsToolBarItemViewController::updateAppearance()
{
    if (!isViewLoaded() || !m_item || !m_configurator)
        return;
    SignedIconsToolBarItemView *view = itemView();
    if (!view)
        return;
    const SignedIconsToolBarItemStateConfigurator &c = *m_configurator;
    view->setAccessibilitySelected(m_state.isSelected);
    view->setAccessibleName(m_item->title);
    view->setCornerRadius(c.cornerRadius());
    view->setBackgroundColor(c.backgroundColorForState(m_state));
    view->setBorderColor(c.borderColorForState(m_state));
    view->setBorderWidth(c.borderWidth());
    // The view gets its delegate here and not in the form, so hover, press and selection events
    // reach this controller from the first complete draw onwards.
    view->setDelegate(this);
    if (imageView)
        imageView->setImage(tintedWith(m_item->templateIcon, c.iconColorForState(m_state)));
    if (titleLabel) {
        const AttributedStringGeneratorPtr style = c.titleStyleWithColor(c.titleColorForState(m_state));
        // A configurator may return no style; the title is then shown as a plain string without
        // attributes.
        titleLabel->setAttributedStringValue(style ? style->attributedString(m_item->title)
                                                   : AttributedString{m_item->title, {}});
    }
    // The lengths are stored before layoutContent runs at the end, because it reads them both for
    // the size the item asks for and for placing the icon and title.
    const EdgeInsets insets = c.itemInsets();
    leadingConstraint.constant = insets.left;
    trailingConstraint.constant = insets.right;
    topConstraint.constant = insets.top;
    bottomConstraint.constant = insets.bottom;
    const QSizeF icon = c.iconFrameSize();
    imageWidthConstraint.constant = icon.width();
    imageHeightConstraint.constant = icon.height();
    imageViewToLabelConstraint.constant = c.iconTitleOffset();
    layoutContent();
}

void SignedIconsToolBarItemViewController::layoutContent()
{
    SignedIconsToolBarItemView *view = isViewLoaded() ? itemView() : nullptr;
    if (!view)
        return;
    // A missing label or image counts as zero size, so the rest is still laid out.
    const QSize title = titleLabel ? titleLabel->sizeHint() : QSize();
    const double iconWidth = imageView ? imageWidthConstraint.constant : 0.0;
    const double iconHeight = imageView ? imageHeightConstraint.constant : 0.0;
    // The wider of icon and title sets the width, while the heights add up. With insets of 8, a 24
    // by 24 icon, an offset of 4 and a 50 by 16 title, the natural size is 8 + 50 + 8 = 66 by 8 +
    // 24 + 4 + 16 + 8 = 60. Fractions are rounded up so the content is not cut.
    const double contentWidth = std::max<double>(iconWidth, title.width());
    view->setNaturalSize(QSize(int(std::ceil(leadingConstraint.constant + contentWidth + trailingConstraint.constant)),
                               int(std::ceil(topConstraint.constant + iconHeight + imageViewToLabelConstraint.constant
                                             + title.height() + bottomConstraint.constant))));
    // The icon above the title, both centred in the room between the insets.
    const double room = view->width() - leadingConstraint.constant - trailingConstraint.constant;
    // In a view 112 wide with insets of 8 the room is 96, so a 24 wide icon starts at 8 + 36 = 44.
    // The icon is not shrunk: in a room narrower than itself it reaches over both insets equally.
    if (imageView) {
        imageView->setGeometry(int(leadingConstraint.constant + (room - iconWidth) / 2), int(topConstraint.constant),
                               int(iconWidth), int(iconHeight));
    }
    if (titleLabel) {
        // Unlike the icon, the title gives way to a narrow room. The inner maximum keeps the width
        // at zero when the insets alone exceed the view's width.
        const double width = std::min<double>(title.width(), std::max(0.0, room));
        titleLabel->setGeometry(int(leadingConstraint.constant + (room - width) / 2),
                                int(topConstraint.constant + iconHeight + imageViewToLabelConstraint.constant),
                                int(width), title.height());
    }
}

// Copies the view's flag into the state the configurator draws from, and redraws when the two
// differ. A null view or an unchanged flag costs no redraw. The hover and key window handlers
// follow the same pattern.
void SignedIconsToolBarItemViewController::isPressedChanged(TQEventAnnouncerView *view)
{
    if (!view || m_state.isPressed == view->isPressed())
        return;
    m_state.isPressed = view->isPressed();
    updateAppearance();
}

void SignedIconsToolBarItemViewController::isHoveredChanged(TQEventAnnouncerView *view)
{
    if (!view || m_state.isHovered == view->isHovered())
        return;
    m_state.isHovered = view->isHovered();
    updateAppearance();
}

void SignedIconsToolBarItemViewController::isInKeyWindowChanged(TQEventAnnouncerView *view)
{
    if (!view || m_state.isInKeyWindow == view->isInKeyWindow())
        return;
    m_state.isInKeyWindow = view->isInKeyWindow();
    updateAppearance();
}

void SignedIconsToolBarItemViewController::shouldSelect(TQEventAnnouncerView *)
{
    // A disabled item reports neither a selection nor a press.
    if (m_state.isDisabled)
        return;
    // The selection is requested before the press is reported, so the toolbar's selectedIndex is
    // already updated when its owner hears of the press.
    if (SignedIconsToolBarItemViewControllerDelegate *d = m_delegate.get())
        d->itemViewControllerDidRequestSelection(*this);
    // Read again: the selection may have released the toolbar.
    if (SignedIconsToolBarItemViewControllerDelegate *d = m_delegate.get())
        d->itemViewControllerWasPressed(*this);
}

// ---- SignedIconsToolBarViewController

SignedIconsToolBarViewController::SignedIconsToolBarViewController() : ViewController(toolBarNibName())
{
    if (!NibRegistry::hasNib(toolBarNibName()))
        NibRegistry::registerNib(toolBarNibName(), buildToolBarForm);
}

SignedIconsToolBarViewController::~SignedIconsToolBarViewController() = default;

// Values set before the view existed were just stored in fields; this hands them to the new views.
// The items come last, when the stack already has its spacing.
void SignedIconsToolBarViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    applyBorderedLook();
    applyInsets();
    if (stackView)
        stackView->setSpacing(m_spacing);
    leadingConstraint.active = m_distribution == SignedIconsToolBarDistribution::fill;
    reloadItems();
}

void SignedIconsToolBarViewController::applyBorderedLook()
{
    if (auto *bordered = qobject_cast<BorderedView *>(isViewLoaded() ? view() : nullptr)) {
        bordered->setFillColor(m_fillColor);
        bordered->setBorderColor(m_borderColor);
        bordered->setBorderWidth(m_borderWidth);
        bordered->setCornerRadius(m_cornerRadius);
    }
}

// Replaces the item controllers and views with new ones built from m_items. A new controller
// starts with all state flags false, and the selection alone is restored here, so a flag set
// through setItemDisabled has to be set again after a rebuild.
void SignedIconsToolBarViewController::reloadItems()
{
    if (!isViewLoaded() || !stackView)
        return;
    // The old item views leave the stack before new ones are added, so the two sets are never
    // arranged side by side.
    for (QWidget *arranged : stackView->arrangedSubviews()) {
        arranged->hide();
        arranged->setParent(nullptr);
    }
    QList<Entry> entries;
    for (int i = 0; i < m_items.size(); ++i) {
        // Asking for the view runs the form builder, which creates the outlets. That must come
        // before updateAppearance, which draws nothing without a loaded view, an item and a
        // configurator.
        auto controller = std::make_shared<SignedIconsToolBarItemViewController>();
        (void)controller->view();
        controller->setItem(m_items[i]);
        // Rebuilt items keep the toolbar's look, so items written again still draw.
        controller->setConfigurator(m_itemConfigurator);
        controller->updateAppearance();
        controller->setDelegate(this);
        // An absent selection, or an index beyond the new items, matches none of them and leaves
        // all unselected.
        const bool selected = m_selectedIndex && *m_selectedIndex == i;
        if (controller->state().isSelected != selected) {
            controller->mutableState().isSelected = selected;
            controller->updateAppearance();
        }
        // The position becomes the item's identifier, for example "2" for the third item.
        // indexFromIdentifier reads it back when the item is pressed, so the two formats must
        // agree.
        controller->setIdentifier(QString::number(i));
        QWidget *itemView = controller->view();
        // The minimum is given twice, as a constraint and as the widget's own minimum width, which
        // takes whole pixels: 100.5 becomes 101. setMinItemWidth has to keep both in step, which
        // is why the constraint is stored in the entry.
        auto minWidth = LayoutConstraint::make(itemView, LayoutAttribute::width, LayoutRelation::greaterThanOrEqual,
                                               nullptr, LayoutAttribute::notAnAttribute, 1.0, m_minItemWidth);
        LayoutConstraint::activate({minWidth});
        itemView->setMinimumWidth(int(std::ceil(m_minItemWidth)));
        stackView->addArrangedSubview(itemView);
        entries.append({controller, minWidth});
    }
    // Until this point m_controllers still holds the previous entries; the assignment drops the
    // toolbar's references to them in one step.
    m_controllers = entries;
    if (auto *v = qobject_cast<View *>(view()))
        v->setNeedsLayout();
}

// The selected index is kept and the delegate is not told: with index 1 selected, the second of
// the new items is drawn selected.
void SignedIconsToolBarViewController::setItems(QList<SignedIconsToolBarItem> items)
{
    m_items = std::move(items);
    reloadItems();
}

// Before the view is loaded there are no entries, so the configurator is just stored and reaches
// the items when reloadItems builds them.
void SignedIconsToolBarViewController::setItemConfigurator(SignedIconsToolBarItemStateConfiguratorPtr configurator)
{
    m_itemConfigurator = std::move(configurator);
    for (const Entry &entry : m_controllers) {
        entry.controller->setConfigurator(m_itemConfigurator);
        entry.controller->updateAppearance();
    }
}

void SignedIconsToolBarViewController::applyInsets()
{
    if (!isViewLoaded())
        return;
    // Both horizontal lengths get the same value. Which of them layoutStack uses depends on
    // whether leadingConstraint is active.
    leadingConstraint.constant = m_itemsInsets.left;
    greaterThanLeadingConstraint.constant = m_itemsInsets.left;
    topConstraint.constant = m_itemsInsets.top;
    bottomConstraint.constant = m_itemsInsets.bottom;
    if (auto *v = qobject_cast<View *>(view()))
        v->setNeedsLayout();
}

void SignedIconsToolBarViewController::setItemsInsets(const EdgeInsets &insets)
{
    m_itemsInsets = insets;
    applyInsets();
}

// Chooses how the stack is placed in the toolbar. The stack's own distribution is a separate
// setting, which adjustDistributionToFit changes.
void SignedIconsToolBarViewController::setDistribution(SignedIconsToolBarDistribution distribution)
{
    m_distribution = distribution;
    leadingConstraint.active = distribution == SignedIconsToolBarDistribution::fill;
    if (isViewLoaded()) {
        if (auto *v = qobject_cast<View *>(view()))
            v->setNeedsLayout();
    }
}

void SignedIconsToolBarViewController::setMinItemWidth(double width)
{
    m_minItemWidth = width;
    for (const Entry &entry : m_controllers) {
        entry.minWidth->setConstant(width);
        // An item controller is not made to load its view just for this; an unloaded one is
        // skipped.
        if (QWidget *v = entry.controller->isViewLoaded() ? entry.controller->view() : nullptr)
            v->setMinimumWidth(int(std::ceil(width)));
    }
}

void SignedIconsToolBarViewController::setSpacing(double spacing)
{
    m_spacing = spacing;
    if (stackView)
        stackView->setSpacing(spacing);
}

void SignedIconsToolBarViewController::setFillColor(const DynamicColor &colour)
{
    // The field is written before view() is called, so if that call loads the view, viewDidLoad
    // already applies the new colour. The three setters below keep the same order.
    m_fillColor = colour;
    if (auto *bordered = qobject_cast<BorderedView *>(view()))
        bordered->setFillColor(colour);
}

void SignedIconsToolBarViewController::setBorderColor(const DynamicColor &colour)
{
    m_borderColor = colour;
    if (auto *bordered = qobject_cast<BorderedView *>(view()))
        bordered->setBorderColor(colour);
}

void SignedIconsToolBarViewController::setBorderWidth(double width)
{
    m_borderWidth = width;
    if (auto *bordered = qobject_cast<BorderedView *>(view()))
        bordered->setBorderWidth(width);
}

void SignedIconsToolBarViewController::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    if (auto *bordered = qobject_cast<BorderedView *>(view()))
        bordered->setCornerRadius(radius);
}

// Stores the index, tells the delegate, then redraws. As the index is stored first, a delegate
// that reads selectedIndex or writes new items in its callback already works with the new
// selection. The index is not checked against the items: one outside them is stored and reported,
// and no item is drawn selected. An empty value clears the selection.
void SignedIconsToolBarViewController::setSelectedIndex(std::optional<int> index)
{
    const std::optional<int> old = m_selectedIndex;
    m_selectedIndex = index;
    if (old == index)
        return;
    if (SignedIconsToolBarDelegate *d = m_delegate.get())
        d->toolBarDidChangeSelection(*this, index);
    // Copied: the delegate may have written the items meanwhile.
    const QList<Entry> entries = m_controllers;
    for (int i = 0; i < entries.size(); ++i) {
        const bool selected = index && *index == i;
        SignedIconsToolBarItemViewController &controller = *entries[i].controller;
        // Items whose flag already fits are not redrawn: going from 0 to 2 redraws those two and
        // leaves item 1 alone.
        if (controller.state().isSelected == selected)
            continue;
        controller.mutableState().isSelected = selected;
        controller.updateAppearance();
    }
}

QWidget *SignedIconsToolBarViewController::itemView(int index) const
{
    if (index < 0 || index >= m_controllers.size())
        return nullptr;
    return m_controllers[index].controller->view();
}

void SignedIconsToolBarViewController::setItemDisabled(bool disabled, int index)
{
    if (index < 0 || index >= m_controllers.size())
        return;
    SignedIconsToolBarItemViewController &controller = *m_controllers[index].controller;
    if (controller.state().isDisabled == disabled)
        return;
    // The flag stops selection through the item itself, in shouldSelect. Calling setSelectedIndex
    // from code can still select a disabled item.
    controller.mutableState().isDisabled = disabled;
    controller.updateAppearance();
}

// The characters are checked by hand because toLongLong would also accept surrounding white space.
// So "7" and "+7" give 7, while " 7", "7a", a lone "-" and an empty string give none.
std::optional<int> SignedIconsToolBarViewController::indexFromIdentifier(const QString &identifier)
{
    if (identifier.isEmpty())
        return std::nullopt;
    qsizetype start = 0;
    if (identifier[0] == QLatin1Char('+') || identifier[0] == QLatin1Char('-'))
        start = 1;
    if (start == identifier.size())
        return std::nullopt;
    for (qsizetype i = start; i < identifier.size(); ++i) {
        if (identifier[i] < QLatin1Char('0') || identifier[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = identifier.toLongLong(&ok, 10);
    // ok is false for numbers beyond 64 bits; the range test then catches those that do not fit an
    // int, such as 2147483648.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

void SignedIconsToolBarViewController::itemViewControllerDidRequestSelection(SignedIconsToolBarItemViewController &controller)
{
    if (const std::optional<int> index = indexFromIdentifier(controller.identifier()))
        setSelectedIndex(*index);
}

// Reported for each press that carries a readable identifier, even when the item was already
// selected and setSelectedIndex therefore told the delegate nothing.
void SignedIconsToolBarViewController::itemViewControllerWasPressed(SignedIconsToolBarItemViewController &controller)
{
    const std::optional<int> index = indexFromIdentifier(controller.identifier());
    if (!index)
        return;
    if (SignedIconsToolBarDelegate *d = m_delegate.get())
        d->toolBarDidPressItem(*this, index);
}

void SignedIconsToolBarViewController::layoutStack()
{
    if (!isViewLoaded() || !stackView)
        return;
    QWidget *container = view();
    const double top = topConstraint.constant;
    // A toolbar lower than its two vertical insets gives a height of zero instead of a negative
    // one.
    const double height = std::max(0.0, container->height() - top - bottomConstraint.constant);
    double x = 0.0;
    double width = 0.0;
    // With fill, the stack spans the view between equal margins: 500 wide with a margin of 10
    // gives x = 10 and a width of 480.
    if (leadingConstraint.active) {
        x = leadingConstraint.constant;
        width = container->width() - 2 * leadingConstraint.constant;
    } else {
        // Centred, the stack keeps its natural width up to the room. In a view 500 wide with a
        // margin of 10 the room is 480: a natural width of 356 is placed at x = 72, while one of
        // 600 is squeezed to 480 at x = 10. After the switch to proportional filling it takes the
        // whole room, whatever its natural width.
        const double room = container->width() - 2 * greaterThanLeadingConstraint.constant;
        const double natural = stackView->sizeHint().width();
        width = stackView->distribution() == StackView::Distribution::fillProportionally ? room
                                                                                         : std::min(natural, room);
        x = (container->width() - width) / 2;
    }
    stackView->setGeometry(int(std::round(x)), int(std::round(top)), int(std::max(0.0, std::round(width))),
                           int(std::round(height)));
}

// Relies on layoutStack having just placed the stack, since it judges the fit from the stack's
// actual width.
void SignedIconsToolBarViewController::adjustDistributionToFit()
{
    if (!stackView)
        return;
    const double w = stackView->width();
    QWidget *superview = stackView->parentWidget();
    if (!superview)
        return;
    const double W = superview->width();
    if (m_distribution == SignedIconsToolBarDistribution::fill)
        return;
    // Equality means the stack has reached its minimum margins: in a view 300 wide with margins of
    // 10 that is a width of 280. A centred stack of 200 gives 220, not 300, still has spare room,
    // and needs no check.
    if (W != w + 2 * greaterThanLeadingConstraint.constant)
        return;
    double needed = 0.0;
    for (const Entry &entry : m_controllers) {
        const SignedIconsToolBarItemViewController &item = *entry.controller;
        // The title is measured from its text and font and not from the label's width, because
        // layoutContent may already have narrowed the label.
        const double title = item.titleLabel ? Button::attributedStringSize(item.titleLabel->attributedStringValue(),
                                                                            item.titleLabel->font())
                                                   .width()
                                             : 0.0;
        // These are the item's own insets, not the toolbar's. A title of 80 with insets of 8 needs
        // 80 + 8 + 8 + 12 = 108.
        needed += title + item.leadingConstraint.constant + item.trailingConstraint.constant + 12;
    }
    // There is one gap fewer than there are items, and the check avoids a count of -1 for an empty
    // toolbar. Three items of 108 with a spacing of 10 need 324 + 20 = 344, so a stack squeezed to
    // 280 is switched.
    if (!m_controllers.isEmpty())
        needed += stackView->spacing() * double(m_controllers.size() - 1);
    // Switched once and never back: the items share the room by their natural widths.
    if (w < needed && stackView->distribution() != StackView::Distribution::fillProportionally) {
        stackView->setDistribution(StackView::Distribution::fillProportionally);
        // The width rule in layoutStack depends on the stack's distribution, so the stack is
        // placed again at once and does not wait for another pass.
        layoutStack();
    }
}

} // namespace purgo
