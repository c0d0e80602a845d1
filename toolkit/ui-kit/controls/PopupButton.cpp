/*
 * Draws a rounded box with a title and an arrow and opens a menu from it. The menu holds the
 * entries, and the selection is kept as an index into its actions. A chosen entry passes through
 * `onMenuItemPressed` to `setIndexOfSelectedItem`, which renews the title and the check marks, and
 * then `action` is emitted. Setting the index from code takes the same path without the signal.
 * `awakeFromNib` has to run before the arrow and title show and the menu opens.
 */
#include "toolkit/ui-kit/controls/PopupButton.h"

#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/HoveredView.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/cocoa/ViewExtensions.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace purgo {

namespace internal {

/// The popup's title: one line drawn without font smoothing, centred vertically 1 point high.
class PopupTitleLabel final : public View
{
public:
    explicit PopupTitleLabel(QWidget *parent) : View(parent) {}

    [[nodiscard]] const AttributedString &text() const { return m_cell.attributedStringValue(); }
    void setText(const AttributedString &text)
    {
        m_cell.setAttributedStringValue(text);
        setNeedsDisplay();
    }

    void drawRect(QPainter &painter, const QRectF &) override
    {
        StyledTextLayout measure(text(), font());
        measure.layout(0);
        const double lineHeight = measure.size().height();
        const QRectF frame(0, (height() - lineHeight) / 2.0 - 1.0, width(), lineHeight);
        m_cell.drawInteriorWithFrame(&painter, frame, this);
    }

private:
    NSUnsmoothableTextFieldCell m_cell;
};

} // namespace internal

namespace {

const QString ArrowImage = QStringLiteral("preferences_popup_button");
const QString HoveredArrowImage = QStringLiteral("preferences_popup_button_hover");

} // namespace

// The label, image and menu are children of the button and go with it. The first two stay hidden
// until `awakeFromNib` gives them their content and places.
TQPopupButton::TQPopupButton(QWidget *parent)
    : View(parent),
      m_backgroundColor(QColor(128, 128, 128)),
      m_imageView(new ImageView(this)),
      m_titleLabel(new internal::PopupTitleLabel(this)),
      m_privateMenu(new QMenu(this))
{
    m_imageView->hide();
    m_titleLabel->hide();
}

TQPopupButton::~TQPopupButton() = default;

// The dynamic colour is stored as it is and resolved at each drawing, so a redraw is enough to
// pick up another appearance.
void TQPopupButton::setBackgroundColor(const DynamicColor &colour)
{
    m_backgroundColor = colour;
    setNeedsDisplay();
}

void TQPopupButton::setRadius(double radius)
{
    m_radius = radius;
    setNeedsDisplay();
}

void TQPopupButton::setBorderWidth(double width)
{
    m_borderWidth = width;
    setNeedsDisplay();
}

void TQPopupButton::setBorderColor(const DynamicColor &colour)
{
    m_borderColor = colour;
    setNeedsDisplay();
}

AttributedString TQPopupButton::title() const
{
    // The label holds the only copy of the styled title. The cast holds because the constructor
    // always puts a `PopupTitleLabel` here.
    return static_cast<internal::PopupTitleLabel *>(m_titleLabel)->text();
}

void TQPopupButton::awakeFromNib()
{
    View::awakeFromNib();
    // Until this is set, presses and context menu requests go to the base class.
    m_menuSet = true;

    m_imageView->setImage(namedImage(m_isHovered ? HoveredArrowImage : ArrowImage));
    m_imageView->show();
    m_titleLabel->show();

    m_hoveredView = new NSHoveredView(this);
    m_hoveredView->setIsTrackingEnable(true);
    // The callback holds a guarded pointer, so a hover report that arrives after the button is
    // gone does nothing.
    QPointer<TQPopupButton> self(this);
    m_hoveredView->setOnHoveredValueChanged([self](bool hovered) {
        if (!self)
            return;
        const bool changed = self->m_isHovered != hovered;
        self->m_isHovered = hovered;
        if (changed)
            self->m_imageView->setImage(namedImage(hovered ? HoveredArrowImage : ArrowImage));
    });
    addToContainer(m_hoveredView, this);

    // Taken once, from the width the button has now.
    m_privateMenu->setMinimumWidth(width());
    layoutView();
}

void TQPopupButton::layoutView()
{
    View::layoutView();
    // The arrow: 17 × 22, 3 points in from the trailing edge, centred; the title from 12 points
    // in up to the arrow.
    const QRect arrow(width() - 3 - 17, (height() - 22) / 2, 17, 22);
    m_imageView->setGeometry(arrow);
    // At a width of 200 the arrow starts at 180 and the title is 168 wide. Below a width of 32 the
    // difference would be negative, so it stops at 0.
    m_titleLabel->setGeometry(12, 0, std::max(0, arrow.left() - 12), height());
}

void TQPopupButton::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    setProperty("accessibilityRole", QStringLiteral("AXPopUpButton"));
}

void TQPopupButton::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    // A stroke lies half on each side of its path, so the box moves in by half the border: with a
    // border of 2 the path runs at 1 and the line covers 0 to 2, within the view.
    const double inset = m_borderWidth / 2.0;
    const QRectF box(inset, inset, width() - m_borderWidth, height() - m_borderWidth);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, m_backgroundColor.resolved());
    // The test is needed because Qt draws a pen of width 0 as a hairline, not as nothing.
    if (m_borderWidth > 0) {
        QPen pen(m_borderColor.resolved());
        pen.setWidthF(m_borderWidth);
        painter.strokePath(path, pen);
    }
    painter.restore();
}

// Separators count as positions: after "A", a separator and "B", the index of "B" is 2. Adding an
// entry changes neither title nor check marks; `updateTitle` does that.
QAction *TQPopupButton::addItem(const ItemType &item)
{
    if (std::holds_alternative<Separator>(item))
        return m_privateMenu->addSeparator();
    const Item &entry = std::get<Item>(item);
    QAction *action = m_privateMenu->addAction(entry.title);
    action->setCheckable(true);
    if (entry.identifier)
        action->setObjectName(*entry.identifier);
    // The action is captured and not its index, which would go stale when the menu's entries
    // change.
    connect(action, &QAction::triggered, this, [this, action] { onMenuItemPressed(action); });
    return action;
}

void TQPopupButton::removeAllItems()
{
    // Deletes the actions the menu owns, so pointers from `addItem` must not be used afterwards.
    // The selected index and the title stay until they are next set.
    m_privateMenu->clear();
}

QAction *TQPopupButton::item(int index) const
{
    const QMenu *shown = menu();
    if (!shown || index < 0 || index >= shown->actions().size())
        return nullptr;
    return shown->actions().at(index);
}

void TQPopupButton::setIndexOfSelectedItem(int index)
{
    // Stored without a range check: for an index with no entry, such as -1, `item` gives null, the
    // title becomes empty and no entry is checked.
    m_indexOfSelectedItem = index;
    updateTitle();
}

void TQPopupButton::updateTitle()
{
    const QAction *selected = item(m_indexOfSelectedItem);
    const QString title = selected ? selected->text() : QString();
    AttributedString text{title, {}};
    for (auto it = m_titleAttributes.cbegin(); it != m_titleAttributes.cend(); ++it)
        addAttribute(text, it.key(), it.value());
    static_cast<internal::PopupTitleLabel *>(m_titleLabel)->setText(text);
    setAccessibleDescription(title);
    updateItemStates();
}

void TQPopupButton::updateItemStates()
{
    const QMenu *shown = menu();
    if (!shown)
        return;
    const QList<QAction *> actions = shown->actions();
    // Qt toggles a checkable action when it is clicked, so choosing the selected entry again would
    // uncheck it; this loop checks it again. `setChecked` does not emit `triggered`, so nothing
    // comes back to `onMenuItemPressed`. Separators are not checkable and are passed over.
    for (int i = 0; i < actions.size(); ++i)
        if (actions.at(i)->isCheckable())
            actions.at(i)->setChecked(i == m_indexOfSelectedItem);
}

void TQPopupButton::onMenuItemPressed(QAction *item)
{
    const int index = int(m_privateMenu->actions().indexOf(item));
    // Valid only while `action` is being emitted, and -1 again after it. The selection is set
    // before the signal, so receivers already see the new index and title. Choosing the same entry
    // again emits too.
    m_clickedItemIndex = index;
    setIndexOfSelectedItem(index);
    emit action();
    m_clickedItemIndex = -1;
}

QPoint TQPopupButton::menuLocation() const
{
    return mapToGlobal(QPoint(0, height()));
}

void TQPopupButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_menuSet) {
        View::mousePressEvent(event);
        return;
    }
    event->accept();
    // `popup` returns at once, unlike `exec`; the choice arrives later through the action's
    // `triggered` signal.
    m_privateMenu->popup(menuLocation());
}

void TQPopupButton::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_menuSet) {
        View::contextMenuEvent(event);
        return;
    }
    event->accept();
    // Opens at the pointer, while a left press opens the same menu at the button's lower left
    // corner.
    m_privateMenu->popup(event->globalPos());
}

} // namespace purgo
