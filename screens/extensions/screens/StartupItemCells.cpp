/*
 * Draws the rows of the startup programs list and handles the mouse and keys in them. `configure`
 * ties a cell to one item; from then on the item's notices pass through the listener to the main
 * queue and end in `updateContent`, which reads the item's state again as a whole. Clicks are
 * checked against the item's current state and then go to the item or the delegate. Pointer
 * movement runs through `updateRemoveButton`, which also clears the new mark, and a change in what
 * a cell shows is followed by `layoutContent`, as the texts share their width with the badge and
 * the remove button.
 */
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/screens/StartupItemCells.h"

#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/texts/StartupItemsLocalizable.h"
#include "toolkit/ui-kit/controls/Switch.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "engine/extensions/model/ExtGroupTypes.h"
#include "screens/extensions/screens/ScreenSupport.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Dispatch.h"

#include <QtGui/QCursor>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

using screens::isMacOS13OrLater;

AttributedString styled(const QString &text, int colour, int style, TextAlignment alignment = TextAlignment::left,
                        LineBreakMode mode = LineBreakMode::byTruncatingTail)
{
    return screens::styledText(text, colour, style, alignment, mode);
}

// Acts only when the state has to change, so the repeated calls from `updateContent` do not
// restart a spinner that is already turning. The second branch also hides one that stands still
// but is not hidden yet.
void showSpinner(PGProgressIndicator *indicator, bool show)
{
    if (show && !indicator->animate()) {
        indicator->show();
        indicator->startAnimation();
    } else if (!show && (indicator->animate() || !indicator->isHidden())) {
        indicator->stopAnimation();
        indicator->hide();
    }
}

} // namespace

// Tries three sources in turn: the path as an icon, the path as an image scaled to fit, and a
// drawn grey placeholder. A row thus has a picture even with an empty or unreadable path.
QPixmap startupIconPixmap(const QString &path, int size)
{
    if (!path.isEmpty()) {
        const QPixmap pixmap = QIcon(path).pixmap(size, size);
        if (!pixmap.isNull())
            return pixmap;
        QImage image(path);
        // Keeps the proportions: a 64 by 32 image asked for at 32 becomes 32 by 16.
        if (!image.isNull())
            return QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QPixmap blank(size, size);
    blank.fill(Qt::transparent);
    QPainter painter(&blank);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x8e, 0x8e, 0x93, 90));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), 6, 6);
    return blank;
}

/// Moves the item's notices to the main queue; the cell may be gone by then.
class StartupItemCell::Listener final : public extensions::StartupItemControllerListener,
                                       public screens::MainQueueRelay<StartupItemCell>
{
public:
    using MainQueueRelay::MainQueueRelay;
    void startupItemControllerStateDidChange(extensions::StartupItemController &) override
    {
        // The controller passed in is ignored. The cell reads its current item, so a late notice
        // from an item it showed before only refreshes what it shows now.
        post([](StartupItemCell &cell) { cell.updateContent(); });
    }
};

// The listener must be held by a shared pointer, because `post` keeps only a weak one to it;
// otherwise that would be empty and every notice would be lost. `layoutContent` comes last since
// it places all the children made here.
StartupItemCell::StartupItemCell(QWidget *parent)
    : TableCellViewWithTracking(parent), m_listener(std::make_shared<Listener>(this))
{
    setObjectName(Identifier);
    // Without tracking, Qt reports moves only while a mouse button is held, and `mouseMoveEvent`
    // would miss plain hovering.
    setMouseTracking(true);
    m_icon = new QLabel(this);
    m_name = new TQTextField(this);
    m_description = new TQTextField(this);
    m_badge = new Button(this);
    m_badge->setObjectName(QStringLiteral("badgeBtn"));
    m_badge->setAttributedTitle(styled(ExtensionsLocalizable::newItemBadgeTitle(), 187, 74, TextAlignment::center));
    m_badge->hide();
    m_switcher = new TQSwitch(this);
    m_switcher->resize(46, 24); // the knob is laid out for the size at loading
    m_switcher->awakeFromNib();
    m_switcher->setColors(color(static_cast<FigmaColor>(255)), color(static_cast<FigmaColor>(257)),
                          color(static_cast<FigmaColor>(254)), color(static_cast<FigmaColor>(256)));
    m_switcher->setControlEnabled(true);
    connect(m_switcher, &TQSwitch::action, this, &StartupItemCell::switcherStateChanged);
    m_switcherProgress = new PGProgressIndicator(this);
    m_switcherProgress->hide();
    m_openPreferencesButton = new Button(this);
    m_openPreferencesButton->setObjectName(QStringLiteral("openPreferencesButton"));
    m_openPreferencesButton->setAttributedTitle(styled(QStringLiteral("⚙"), 273, 75, TextAlignment::center));
    m_openPreferencesButton->setToolTip(isMacOS13OrLater()
                                            ? ExtensionsLocalizable::extensionCellShowButtonTooltipForItemInSystemPreferencesUPSettings()
                                            : ExtensionsLocalizable::extensionCellShowButtonTooltipForItemInSystemPreferences());
    connect(m_openPreferencesButton, &Button::activated, this, &StartupItemCell::openPreferencesButtonSelector);
    m_preferencesProgress = new PGProgressIndicator(this);
    m_preferencesProgress->hide();
    m_removeButton = new Button(this);
    m_removeButton->setObjectName(QStringLiteral("removeButton"));
    m_removeButton->setAttributedTitle(styled(StartupItemsLocalizable::removeButtonTitle(), 49, 78, TextAlignment::center,
                                              LineBreakMode::byWordWrapping));
    m_removeButton->hide();
    connect(m_removeButton, &Button::activated, this, &StartupItemCell::removeButtonSelector);
    layoutContent();
}

StartupItemCell::~StartupItemCell()
{
    // Both steps are needed: `forget` disarms notices already waiting in the main queue, and
    // removing the listener ends new ones.
    m_listener->forget();
    if (m_item)
        m_item->removeListener(m_listener.get());
}

void StartupItemCell::configure(const extensions::StartupItemControllerPtr &item)
{
    // A reused cell leaves its old item first, or that item's notices would go on refreshing a
    // cell that shows another.
    if (m_item)
        m_item->removeListener(m_listener.get());
    m_item = item;
    if (m_item)
        m_item->addListener(m_listener);
    updateContent();
}

void StartupItemCell::prepareForReuse()
{
    TableCellViewWithTracking::prepareForReuse();
    // The reused cell may stand somewhere else and get no exit event, so the hover must not carry
    // over to the next item.
    m_hovered = false;
    if (!m_removeButton->isHidden()) {
        m_removeButton->hide();
        layoutContent();
    }
}

void StartupItemCell::updateContent()
{
    if (!m_item)
        return;
    ++m_updates;
    m_icon->setPixmap(startupIconPixmap(m_item->icon(), 32));
    // Names come from launchd labels and bundles: shown as written, never as markup.
    m_name->setAttributedStringValue(styled(m_item->name(), 275, 75));
    m_name->setToolTip(m_item->name());
    // The description is the program's own kind text.
    m_description->setAttributedStringValue(screens::styledMarkup(m_item->itemDescription(), 278, 74, TextAlignment::left,
                                                                  LineBreakMode::byTruncatingTail));
    m_description->setToolTip(m_item->itemDescription());

    const bool canBeDisabled = m_item->canBeDisabled();
    const bool loading = m_item->isLoading();
    m_switcher->setHidden(!canBeDisabled || m_item->isBroken());
    if (canBeDisabled) {
        m_openPreferencesButton->hide();
        // While the item loads, the switch keeps the position it has; it takes the item's value
        // again once loading is over.
        if (!loading)
            m_switcher->setIsOn(m_item->enabled());
    } else {
        // The button and its spinner take turns: one hides while the other shows.
        m_openPreferencesButton->setHidden(loading);
    }
    m_switcher->setControlEnabled(!loading);
    // Each spinner lies over the control it stands in for. The two conditions exclude each other,
    // so at most one of them turns.
    showSpinner(m_switcherProgress, loading && canBeDisabled);
    showSpinner(m_preferencesProgress, loading && !canBeDisabled);
    // `setHidden` above does not look at loading, so the switch is taken away here, after it, to
    // make room for the spinner.
    if (loading && canBeDisabled)
        m_switcher->hide();

    updateRemoveButton();
    m_isNew = m_item->isNew();
    m_badge->setHidden(!m_isNew);
    layoutContent();
}

// Decides whether the remove button may show. `m_hovered` alone is not enough, since it stays set
// when the list scrolls the row away under a resting pointer; the real cursor position is
// therefore read each time.
bool StartupItemCell::isPointerOverRow() const
{
    // A set override replaces the whole check, including the hover flag and the visibility.
    if (m_pointerOverride)
        return *m_pointerOverride;
    if (!m_hovered || !isVisible())
        return false;
    const QPoint global = QCursor::pos();
    if (!rect().contains(mapFromGlobal(global)))
        return false;
    // The row may be partly scrolled out of view, where its own rectangle still contains the
    // pointer. The viewport of the nearest scroll area has the last word; without a scroll area
    // the rectangle is enough.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(ancestor))
            return scroll->viewport()->rect().contains(scroll->viewport()->mapFromGlobal(global));
    }
    return true;
}

void StartupItemCell::updateRemoveButton()
{
    const bool over = isPointerOverRow();
    const bool show = m_item && over && m_item->canBeRemoved() && !m_item->isLoading();
    // Equal values mean that a change is due: wanted and hidden, or unwanted and not hidden.
    // `isHidden` is the button's own setting, while `isVisible` would also be false when only the
    // window is not shown.
    if (show == m_removeButton->isHidden()) {
        // The name and the description give the button its room while it shows.
        m_removeButton->setVisible(show);
        layoutContent();
    }
    // Pointing at a row counts as having seen it, whether or not its item can be removed.
    if (over)
        clearNewMark();
    // A row scrolled away under a resting pointer hears no exit: the list's scrolling re-checks.
    if (!m_followsScrolling && m_hovered) {
        for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(ancestor)) {
                // Connected at a hover, when the cell already sits in its list, and only once: a
                // second connection would run this method twice for each scroll step.
                connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &StartupItemCell::updateRemoveButton);
                m_followsScrolling = true;
                break;
            }
    }
}

void StartupItemCell::clearNewMark()
{
    // Hovering calls this again and again; once `m_isNew` is false it ends here, so the delegate
    // hears of each clearing once.
    if (!m_isNew || !m_item)
        return;
    // The local copy keeps the item alive and the same for both delegate calls, even if the first
    // one leads to the cell being configured anew.
    const auto item = m_item;
    if (m_delegate)
        m_delegate->startupItemCellWillClearNewMark(*this, item);
    item->setIsNew(false);
    if (m_delegate)
        m_delegate->startupItemCellDidClearNewMark(*this, item);
    m_isNew = false;
    m_badge->hide();
    layoutContent();
}

void StartupItemCell::removeButtonSelector()
{
    // The cell removes nothing itself; it passes the request on, and without a delegate the click
    // has no effect.
    if (m_item && m_item->canBeRemoved() && m_delegate)
        m_delegate->startupItemCellWantsToRemove(*this, m_item);
}

void StartupItemCell::switcherStateChanged()
{
    if (!m_item || m_item->isLoading() || !m_item->canBeDisabled())
        return;
    // The switch has already moved when its action arrives, so this is the wanted state and the
    // item still holds the old one.
    const bool wanted = m_switcher->isOn();
    // Nothing to do if the switch ends up where the item already is.
    if (wanted == m_item->enabled())
        return;
    const auto item = m_item;
    if (m_delegate)
        m_delegate->startupItemCellWillSwitch(*this, item);
    // The outcome is not read here: the switch follows the item's own value at the next
    // `updateContent` that finds it not loading.
    item->setEnabledStateWithWindow(screens::alertHostFor(this), wanted);
}

void StartupItemCell::openPreferencesButtonSelector()
{
    if (!m_item || m_item->isLoading() || !m_item->shouldManageInSystemPreferences())
        return;
    // With no mouse button down and the pointer elsewhere, the activation did not come from a
    // click, for instance from the keyboard, and the pane opens without the menu. The pointer is
    // checked as well because no button is held any more once a click is released.
    if (!QApplication::mouseButtons() && !m_openPreferencesButton->underMouse()) {
        openPreferencePane();
        return;
    }
    // A one-entry menu at the button's lower-left corner.
    auto *menu = new QMenu(this);
    // `popup` returns at once, so the menu has to outlive this method; this attribute deletes it
    // on closing, or each click would leave one more child on the cell.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(isMacOS13OrLater() ? StartupItemsLocalizable::menuItemManageInSystemPreferencesUPSettings()
                                       : StartupItemsLocalizable::menuItemManageInSystemPreferences(),
                    this, &StartupItemCell::openPreferencePane);
    menu->popup(m_openPreferencesButton->mapToGlobal(QPoint(0, m_openPreferencesButton->height())));
}

void StartupItemCell::openPreferencePane()
{
    if (m_item)
        m_item->manageInSystemPreferencesWithDialogueWindow(screens::alertHostFor(this));
}

void StartupItemCell::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    // Set before the update, because `isPointerOverRow` answers no without it.
    m_hovered = true;
    updateRemoveButton();
}

void StartupItemCell::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    m_hovered = false;
    if (!m_removeButton->isHidden()) {
        m_removeButton->hide();
        layoutContent();
    }
}

void StartupItemCell::mouseMoveEvent(QMouseEvent *event)
{
    TableCellViewWithTracking::mouseMoveEvent(event);
    // A move also counts as entering: after `prepareForReuse` has dropped the flag under a resting
    // pointer, no new enter event needs to come.
    m_hovered = true;
    updateRemoveButton();
}

void StartupItemCell::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

// Places everything from the left edge, the right edge and the middle line `cy`. At a width of
// 600, `right` is 532 and the switch starts at 526; its spinner sits at 541, centred over it. This
// must run again whenever the size, the name, the new mark or the remove button changes.
void StartupItemCell::layoutContent()
{
    const int w = width();
    const int h = height();
    const int cy = h / 2;
    m_icon->setGeometry(32, cy - 16, 32, 32);
    const int right = w - 68;
    m_switcher->setGeometry(right - 6, cy - 12, 46, 24); // centred on the popover's anchor box
    m_switcherProgress->setGeometry(right + 9, cy - 8, 16, 16);
    m_openPreferencesButton->setGeometry(right + 5, cy - 12, 24, 24);
    m_preferencesProgress->setGeometry(right + 9, cy - 8, 16, 16);
    // At least 72 points, and as wide as its title needs on one line (a narrower button would
    // wrap the one word inside it).
    const int removeWidth = std::max(72, int(std::ceil(m_removeButton->intrinsicContentSize().width())) + 12);
    // With the least width of 72 and `right` at 532, the button starts at 452.
    m_removeButton->setGeometry(right - 8 - removeWidth, cy - 12, removeWidth, 24);
    const int textLeft = 76;
    // Continuing that example, the texts end at 444 while the remove button shows and at 524 while
    // it does not.
    const int textRight = (m_removeButton->isVisible() ? m_removeButton->x() : right) - 8;
    // The name gets no more than its natural width, so that the badge follows right behind it. A
    // new item keeps 48 free for that: a gap of 6, the badge of 40 and 2 to spare. If the room is
    // short, the name is cut and not the badge.
    const int nameWidth = std::max(0, std::min(m_name->sizeHint().width(), textRight - textLeft - (m_isNew ? 48 : 0)));
    screens::placeTextLine(m_name, textLeft, cy - 18, nameWidth, 18);
    m_badge->setGeometry(textLeft + nameWidth + 6, cy - 17, 40, 16);
    screens::placeTextLine(m_description, textLeft, cy + 2, textRight - textLeft, 16);
}

// ---- header

StartupItemsHeaderCell::StartupItemsHeaderCell(QWidget *parent) : TableCellView(parent)
{
    setObjectName(Identifier);
    m_label = new TQTextField(this);
}

void StartupItemsHeaderCell::setTitle(const QString &title)
{
    m_title = title;
    m_label->setAttributedStringValue(styled(title, 273, 78));
    m_label->setToolTip(title);
    // Placed here as well as on resizing, because the height of the line depends on the text. The
    // 48 taken off the width is 30 on the left and 18 on the right.
    screens::placeTextLine(m_label, 30, (height() - 16) / 2, width() - 48, 16);
}

void StartupItemsHeaderCell::mousePressEvent(QMouseEvent *event)
{
    // An accepted event does not travel on to the parent widget, so a click on a title row does
    // not reach the table as a click on a row.
    event->accept();
}

void StartupItemsHeaderCell::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void StartupItemsHeaderCell::resizeEvent(QResizeEvent *event)
{
    TableCellView::resizeEvent(event);
    screens::placeTextLine(m_label, 30, (height() - 16) / 2, width() - 48, 16);
}

// ---- table

void UserSelectionHandlingEventHandleTableView::mousePressEvent(QMouseEvent *event)
{
    // The flag is up only while the base class handles the press, so a selection made during that
    // call can be told from one made by the program.
    m_isUserSelecting = true;
    setFocus(Qt::MouseFocusReason);
    // The row is noted before the base class sees the press, so that it is already known to
    // whatever that call sets off.
    if (event->button() == Qt::RightButton)
        m_clickedRow = rowAtPoint(event->position());
    EventHandleTableView::mousePressEvent(event);
    m_isUserSelecting = false;
}

void UserSelectionHandlingEventHandleTableView::keyPressEvent(QKeyEvent *event)
{
    // Unlike with the mouse, the flag stays up after this method returns and is lowered in
    // `keyReleaseEvent`.
    m_isUserSelecting = true;
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && delegate()) {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        // Steps over rows the delegate refuses: from row 3, Down goes to row 5 if row 4 may not be
        // selected. If no row in that direction may be, the selection stays as it is.
        for (int row = selectedRow() + step; row >= 0 && row < numberOfRows(); row += step) {
            if (delegate()->shouldSelectRow(*this, row)) {
                selectRow(row);
                scrollRowToVisibleIfNeed(*this, row);
                break;
            }
        }
        // Accepted even when no row was found, so the key does not go on to a parent widget.
        event->accept();
        return;
    }
    EventHandleTableView::keyPressEvent(event);
}

void UserSelectionHandlingEventHandleTableView::keyReleaseEvent(QKeyEvent *event)
{
    EventHandleTableView::keyReleaseEvent(event);
    // Lowered only after the base class has handled the release, which thus still counts as the
    // user's doing.
    m_isUserSelecting = false;
}

// ---- activation button

StartupItemActivationButton::StartupItemActivationButton(QWidget *parent) : CustomButton(parent)
{
    // Called directly, since `setCustomState` returns early for the state the button starts with
    // and would leave it without pictures.
    applyLook();
}

void StartupItemActivationButton::setCustomState(CustomState state)
{
    if (state == m_customState)
        return;
    m_customState = state;
    applyLook();
}

void StartupItemActivationButton::applyLook()
{
    ++m_restyles;
    const bool enable = m_customState == CustomState::enable;
    // Every state other than `enable` gets the disable pictures.
    const QString normal = enable ? QStringLiteral("startup_items_btn_enable_agent") : QStringLiteral("startup_items_btn_disable_agent");
    setImage(QImage(extensions::ExtGroupConstData::imagePath(normal)));
    // The pressed picture is found by name: `startup_items_btn_enable_agent` goes with
    // `startup_items_btn_enable_agent_click`, so a renamed picture needs its partner renamed too.
    setAlternateImage(QImage(extensions::ExtGroupConstData::imagePath(normal + QStringLiteral("_click"))));
}

} // namespace purgo
