/*
 * Fills, lays out and drives the rows that show one extension item, the files it depends on, and
 * the section headings and row backgrounds around them. The item cell keeps no copy of the item's
 * state: clicks change the item or go to a callback, and the checkbox and size are then read back
 * from it. Changes reach the cell through a listener that posts to the main queue, while an
 * uncounted size is also polled by a timer. Selection colours are part of the styled texts, so a
 * change of background style sets those texts again and lays the cell out once more. A reused cell
 * goes through prepareForReuse, which makes size checks still pending void.
 */
#include "engine/extensions/model/ExtItem.h"
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/screens/ExtensionItemCells.h"

#include "screens/details/RemainsOutlineCells.h"
#include "engine/texts/ConstStrings.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/texts/GeneralStringsLocalizable.h"
#include "engine/texts/StartupItemsLocalizable.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/controls/MessagePopover.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/manager/ExtensionsListStructure.h"
#include "screens/extensions/screens/ExtensionItemMenu.h"
#include "screens/extensions/screens/ScreenSupport.h"
#include "screens/extensions/screens/StartupItemCells.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace purgo {

namespace {

// Pause between two looks at a size still being counted. Each look that finds it uncounted arms
// the next one, so with polling alone a size ready after 600 ms appears at the third look, about
// 750 ms in.
constexpr int SizeRecheckMs = 250;

// Tells whether the table around a row is the focused widget of the active window. The nearest
// enclosing table decides, and a view outside any table counts as not emphasized.
bool rowIsEmphasized(const QWidget *view)
{
    // The walk begins at the parent, so the view passed in is not itself tested.
    for (const QWidget *ancestor = view->parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (qobject_cast<const TableView *>(ancestor))
            return ancestor->hasFocus() && ancestor->isActiveWindow();
    return false;
}

} // namespace

/// The item's notices, moved to the main queue; the cell may be gone by then.
class AppDepExtensionsCellView::Listener final : public extensions::GenericExtItemListener,
                                                public screens::MainQueueRelay<AppDepExtensionsCellView>
{
public:
    using MainQueueRelay::MainQueueRelay;
    // The changed item is not passed on. By the time the posted block runs the cell may show
    // another item, so the cell reads whichever item it holds then.
    void onExtItemWasChanged(extensions::GenericExtItem &) override
    {
        // Just the checkbox and the size follow a change notice; name, path, icon and badge are
        // set by setExtensionItem.
        post([](AppDepExtensionsCellView &cell) {
            cell.updateCheckbox();
            cell.updateSizeLabel();
        });
    }
};

// Subviews are created once as children of the cell, so Qt deletes them with it. The badge,
// spinner and both action buttons start hidden and are shown according to the item and the
// pointer.
AppDepExtensionsCellView::AppDepExtensionsCellView(QWidget *parent)
    : TableCellViewWithTracking(parent), m_listener(std::make_shared<Listener>(this))
{
    setObjectName(Identifier);
    m_checkbox = makeRemainsCheckbox(this);
    m_checkbox->setProperty("tag", CheckboxTag);
    // The wanted state is the opposite of the item's, not of what the checkbox displays. With a
    // callback set, the callback decides whether the item changes, and updateCheckbox then shows
    // the result, so a refused click leaves the box as it was.
    connect(m_checkbox, &Button::activated, this, [this] {
        const auto item = extItem();
        if (!item)
            return;
        const bool selected = !item->isSelected();
        if (onCheckboxPressed)
            onCheckboxPressed(*this, selected);
        else
            item->applySelectionState(selected);
        updateCheckbox();
    });
    m_infoButton = new Button(this);
    m_infoButton->setObjectName(QStringLiteral("infoButton"));
    m_infoButton->setAttributedTitle(screens::styledText(QStringLiteral("i"), 273, 75, TextAlignment::center));
    connect(m_infoButton, &Button::activated, this, &AppDepExtensionsCellView::infoButtonPressed);
    m_expand = makeRemainsDisclosureButton(this);
    // The callback is looked up at click time, so it may be assigned or replaced after
    // construction.
    connect(m_expand, &CustomDisclosureButton::action, this, [this] {
        if (onExpandPressed)
            onExpandPressed(*this);
    });
    m_icon = new QLabel(this);
    m_name = new TQTextField(this);
    m_path = new TQTextField(this);
    m_size = new TQTextField(this);
    m_spinner = new PGProgressIndicator(this);
    m_spinner->hide();
    m_badge = new Button(this);
    m_badge->setObjectName(QStringLiteral("newestItemBadge"));
    m_badge->setAttributedTitle(screens::styledText(ExtensionsLocalizable::newItemBadgeTitle(), 187, 74, TextAlignment::center));
    m_badge->hide();
    connect(m_badge, &Button::activated, this, &AppDepExtensionsCellView::newestBadgeClick);
    m_firstButton = new Button(this);
    m_firstButton->setObjectName(QStringLiteral("userActionFirstButton"));
    m_firstButton->hide();
    connect(m_firstButton, &Button::activated, this, &AppDepExtensionsCellView::firstUserActionButtonPressed);
    m_secondButton = new Button(this);
    m_secondButton->setObjectName(QStringLiteral("userActionSecondButton"));
    m_secondButton->hide();
    connect(m_secondButton, &Button::activated, this, &AppDepExtensionsCellView::secondUserActionButtonPressed);
}

AppDepExtensionsCellView::~AppDepExtensionsCellView()
{
    // The listener is shared and can outlive the cell, so it is cut off from the cell first; a
    // notice arriving during or after removal then has no cell to touch.
    m_listener->forget();
    if (const auto item = extItem())
        item->removeListener(m_listener);
}

void AppDepExtensionsCellView::configureWithGroupSort(extensions::ExtGroupSortType sort)
{
    // Sorting by name in either direction shifts the row's content by 9, so the checkbox starts at
    // x 39 instead of 30. The layout must run again because the other positions are derived from
    // this offset.
    m_expandLeading = (sort == extensions::ExtSortNameAscending || sort == extensions::ExtSortNameDescending) ? 9.0 : 0.0;
    layoutContent();
}

void AppDepExtensionsCellView::prepareForReuse()
{
    TableCellViewWithTracking::prepareForReuse();
    m_expandLeading = 0.0;
    // The popover carries the message of the item it was built for, so it is dropped and built
    // afresh for the next item.
    m_popover.reset();
    ++m_sizeIndex; // a pending size re-check of the former item is dropped
}

bool AppDepExtensionsCellView::isPreferencePane() const
{
    return dynamic_cast<const extensions::PreferencePanesExtItem *>(extItem().get()) != nullptr;
}

// Binds the cell to an item and refreshes everything shown. The listener leaves the former item
// before the new one is stored, since extItem() answers with the new one from then on. A null item
// just ends the size display and its polling.
void AppDepExtensionsCellView::setExtensionItem(const extensions::GenericExtItemPtr &item, bool expanded)
{
    if (const auto previous = extItem(); previous && previous != item)
        previous->removeListener(m_listener);
    // Must precede the update calls below: they take no item and read the stored one.
    m_item = item;
    if (!item) {
        updateSizeLabel();
        return;
    }
    item->addListener(m_listener);
    m_name->setAttributedStringValue(screens::styledText(item->displayName(), 275, 75));
    m_name->setToolTip(item->displayName());
    updateState(expanded);
    // The checkbox and the information button share one place in the row, so exactly one of them
    // is shown and enabled. An item that offers information therefore cannot be ticked here.
    const bool info = item->shouldShowInformationButton();
    m_checkbox->setHidden(info);
    m_checkbox->setEnabled(!info);
    m_infoButton->setVisible(info);
    m_infoButton->setEnabled(info);
    updateCheckbox();
    m_icon->setPixmap(startupIconPixmap(item->buildIcon(), 24));
    // An item without a display path gets the broken-item text. The result is kept as a property
    // of the field so that updatePathColour can style it again without converting the path anew.
    const auto display = item->displayPath();
    const QString path = display ? DisplayPathUtility::convertPath(*display) : ExtensionsLocalizable::brokenItem();
    m_path->setToolTip(path);
    m_path->setProperty("displayPath", path);
    updateSizeLabel();
    updatePathColour();
    m_badge->setVisible(item->isNewest());

    const bool pane = isPreferencePane();
    const bool settingsWording = screens::isMacOS13OrLater();
    const QString manageTip = settingsWording ? StartupItemsLocalizable::menuItemManageInSystemPreferencesUPSettings()
                                              : StartupItemsLocalizable::menuItemManageInSystemPreferences();
    const auto revealTitle = screens::styledText(QStringLiteral("↗"), 273, 75, TextAlignment::center);
    const auto wheelTitle = screens::styledText(QStringLiteral("⚙"), 273, 75, TextAlignment::center);
    // The two buttons swap roles: a preference pane has reveal first and manage second, other
    // items have reveal second. The press handlers make the same choice by isPreferencePane(), so
    // glyphs, tool tips and handlers must change together.
    m_firstButton->setAttributedTitle(pane ? revealTitle : wheelTitle);
    m_firstButton->setToolTip(pane ? GeneralStringsLocalizable::revealInFinderButtonToolTip() : QString());
    m_secondButton->setAttributedTitle(pane ? wheelTitle : revealTitle);
    m_secondButton->setToolTip(pane ? manageTip : GeneralStringsLocalizable::revealInFinderButtonToolTip());
    // Starts the row as if the pointer were outside it: a pane keeps its manage button in view,
    // other items show no button until hovered.
    m_firstButton->hide();
    m_secondButton->setVisible(pane);
    layoutContent();
}

void AppDepExtensionsCellView::updateState(bool expanded)
{
    const auto item = extItem();
    m_expand->setHidden(!item || !item->hasDependencies());
    m_expand->setIsExpanded(expanded);
}

void AppDepExtensionsCellView::updateCheckbox()
{
    const auto item = extItem();
    if (!item)
        return;
    m_checkbox->setNewState(item->isSelected() ? ControlStateValue::on : ControlStateValue::off);
}

// Shows the size, or a spinner while it is being counted. Each call takes a new index, which voids
// the timer of earlier calls: if call 5 armed a timer and call 6 follows, timer 5 finds index 6
// and does nothing. So at most one chain of checks is live, however often notices arrive.
void AppDepExtensionsCellView::updateSizeLabel()
{
    const int index = ++m_sizeIndex;
    const auto item = extItem();
    if (!item) {
        m_size->hide();
        m_spinner->stopAnimation();
        m_spinner->hide();
        return;
    }
    if (!item->totalSizeCalculated()) {
        m_size->hide();
        // Repeated checks come through here every time, so an animation already running is left
        // alone rather than restarted.
        if (!m_spinner->animate()) {
            m_spinner->show();
            m_spinner->startAnimation();
        }
        // Held weakly: a cell released meanwhile gets no call; a reused one has a newer index.
        const QPointer<AppDepExtensionsCellView> cell = this;
        const std::weak_ptr<extensions::GenericExtItem> weakItem = item;
        QTimer::singleShot(SizeRecheckMs, this, [cell, weakItem, index] {
            if (cell && cell->m_sizeIndex == index && cell->extItem() && cell->extItem() == weakItem.lock())
                cell->updateSizeLabel();
        });
        return;
    }
    // A negative total is raised to 0 before the unsigned conversion; otherwise -1 would turn into
    // 18446744073709551615 bytes.
    const QString text = item->displaySize()
                             ? StringFileSize::convertToStringFromFileSize(std::uint64_t(std::max<qint64>(item->totalSize(), 0)))
                             : ConstStrings::unknownOrDidNotCountableSize();
    m_size->setAttributedStringValue(screens::styledText(text, m_isSelected ? 273 : 278, 75, TextAlignment::right));
    m_size->show();
    // Both conditions are tested because the spinner may be in view without running, or running
    // while hidden.
    if (m_spinner->animate() || !m_spinner->isHidden()) {
        m_spinner->stopAnimation();
        m_spinner->hide();
    }
    // The size field is as wide as its text, so a new text needs a new position to stay against
    // the right edge.
    layoutContent();
}

void AppDepExtensionsCellView::updatePathColour()
{
    const QString path = m_path->property("displayPath").toString();
    m_path->setAttributedStringValue(
        screens::styledText(path, m_isSelected ? 279 : 278, 74, TextAlignment::left, LineBreakMode::byTruncatingMiddle));
}

void AppDepExtensionsCellView::setBackgroundStyle(BackgroundStyle style)
{
    TableCellViewWithTracking::setBackgroundStyle(style);
    const bool selected = style == BackgroundStyle::emphasized;
    // The same style can be set repeatedly; stopping here avoids restyling the texts and
    // restarting the size check when nothing changed.
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    updateSizeLabel();
    updatePathColour();
    m_checkbox->updateWithEmphasizeState(selected);
    // A field given a new text takes its text's whole width: the path goes back into its column.
    layoutContent();
}

void AppDepExtensionsCellView::wasSelected()
{
    newestBadgeClick();
}

// Clears the mark of a new item on a badge click or, through wasSelected, when the row is chosen.
// isHidden() tells whether the badge itself was hidden, so the test also holds while the window is
// not on screen, and an item whose badge is hidden is not written to.
void AppDepExtensionsCellView::newestBadgeClick()
{
    if (m_badge->isHidden())
        return;
    m_badge->hide();
    if (const auto item = extItem())
        item->setIsNewest(false);
}

void AppDepExtensionsCellView::infoButtonPressed()
{
    const auto item = extItem();
    if (!item)
        return;
    // Built on the first press and kept for later ones until the cell is reused.
    if (!m_popover)
        m_popover = MessagePopoverController::createPopoverWithMessage(item->messageInfo(), std::nullopt);
    if (m_popover && m_popover->popover)
        m_popover->popover->showRelativeToRect(QRectF(m_infoButton->rect()), m_infoButton, Popover::RectEdge::maxY);
}

void AppDepExtensionsCellView::firstUserActionButtonPressed()
{
    // For other items this button stays hidden, as setHoverButtonsVisible does not show it, and a
    // press does nothing.
    if (isPreferencePane())
        revealItem();
}

void AppDepExtensionsCellView::secondUserActionButtonPressed()
{
    if (isPreferencePane())
        manageItem();
    else
        revealItem();
}

// Browser plug-ins supply their own path to reveal; other items go through the path finder.
// Without a path, or with no reveal action installed, the press has no effect.
void AppDepExtensionsCellView::revealItem()
{
    const auto item = extItem();
    if (!item)
        return;
    std::optional<QString> path;
    if (const auto *browser = dynamic_cast<const extensions::BrowserPluginExtItem *>(item.get()))
        path = browser->pathToRevealInFinder();
    else
        path = extensions::ExtensionItemPathFinder::pathForExtensionItem(*item, false);
    if (path && ExtensionItemActions::shared().revealUrl)
        ExtensionItemActions::shared().revealUrl(QUrl::fromLocalFile(*path));
}

void AppDepExtensionsCellView::manageItem()
{
    const auto item = extItem();
    if (!item || !window() || !item->shouldManageInSystemPreferences())
        return;
    item->manageInSystemPreferencesUsingWindowForDialogue(screens::alertHostFor(this), [] {});
}

// Hovering adds the reveal button in both cases. For a pane that is the first button, and the
// second stays visible whether or not the pointer is inside.
void AppDepExtensionsCellView::setHoverButtonsVisible(bool hovered)
{
    if (isPreferencePane()) {
        m_firstButton->setVisible(hovered);
        m_secondButton->show();
    } else {
        m_secondButton->setVisible(hovered);
    }
}

void AppDepExtensionsCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    setHoverButtonsVisible(true);
}

void AppDepExtensionsCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    setHoverButtonsVisible(false);
}

void AppDepExtensionsCellView::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

// Places everything from two anchors, the left offset and the right edge of the size column. With
// width 600 and no name-sort offset, left is 30 and sizeRight 570, so texts run from 102 to 442,
// the buttons stand at 446 and 470, and a size text 50 wide starts at 520.
void AppDepExtensionsCellView::layoutContent()
{
    const int w = width();
    const int cy = height() / 2;
    const int left = 30 + int(m_expandLeading);
    m_checkbox->setGeometry(left, cy - 8, 16, 16);
    m_infoButton->setGeometry(left - 2, cy - 10, 20, 20);
    m_expand->setGeometry(left + 20, cy - 8, 16, 16);
    m_icon->setGeometry(left + 40, cy - 12, 24, 24);
    const int sizeWidth = 72;
    const int sizeRight = w - 30;
    // The size stands at its own width against the column's right edge (a field draws its text
    // from its left edge), no wider than the column.
    const int sizeText = std::min(sizeWidth, m_size->sizeHint().width());
    screens::placeTextLine(m_size, sizeRight - sizeText, cy - 9, sizeText, 18);
    m_spinner->setGeometry(sizeRight - 16, cy - 8, 16, 16);
    m_secondButton->setGeometry(sizeRight - sizeWidth - 28, cy - 10, 20, 20);
    m_firstButton->setGeometry(sizeRight - sizeWidth - 52, cy - 10, 20, 20);
    const int textLeft = left + 72;
    const int textRight = sizeRight - sizeWidth - 56;
    // The 44 reserved is the gap of 6 plus the badge's width of 38. In the 600-wide example a long
    // name gets 340 without the badge and 296 with it, so the badge still ends at 442.
    const int badgeWidth = m_badge->isHidden() ? 0 : 44;
    // In a very narrow cell the room left becomes negative; the outer maximum turns that into a
    // width of 0.
    const int nameWidth = std::max(0, std::min(m_name->sizeHint().width(), textRight - textLeft - badgeWidth));
    screens::placeTextLine(m_name, textLeft, cy - 18, nameWidth, 18);
    m_badge->setGeometry(textLeft + nameWidth + 6, cy - 17, 38, 16);
    screens::placeTextLine(m_path, textLeft, cy + 2, textRight - textLeft, 16);
}

// ---- dependency rows

ExtItemDependencyCellView::ExtItemDependencyCellView(QWidget *parent) : TableCellViewWithTracking(parent)
{
    setObjectName(Identifier);
    m_icon = new QLabel(this);
    m_text = new TQTextField(this);
    m_reveal = makeRevealHoverButton(this);
    connect(m_reveal, &Button::activated, this, [this] {
        if (onRevealPressed)
            onRevealPressed(*this);
    });
}

// Also serves as the restyling step: setBackgroundStyle calls it with the stored item when the
// selection changes, because the text colour depends on m_isSelected.
void ExtItemDependencyCellView::configure(const extensions::ExtensionDependencyItemPtr &item)
{
    m_item = item;
    if (!item)
        return;
    const QString path = DisplayPathUtility::convertPath(item->path());
    m_text->setAttributedStringValue(
        screens::styledText(path, m_isSelected ? 275 : 277, 74, TextAlignment::left, LineBreakMode::byTruncatingMiddle));
    m_text->setToolTip(path);
    // isDir() asks the file system on each call and follows links. It is false for a path that no
    // longer exists, so a missing file still hands over its own path.
    m_icon->setPixmap(startupIconPixmap(QFileInfo(item->path()).isDir() ? QString() : item->path(), 16));
    layoutContent();
}

void ExtItemDependencyCellView::setBackgroundStyle(BackgroundStyle style)
{
    TableCellViewWithTracking::setBackgroundStyle(style);
    const bool selected = style == BackgroundStyle::emphasized;
    if (selected != m_isSelected) {
        m_isSelected = selected;
        configure(m_item);
    }
}

void ExtItemDependencyCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    m_reveal->show();
}

void ExtItemDependencyCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    m_reveal->hide();
}

void ExtItemDependencyCellView::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

void ExtItemDependencyCellView::layoutContent()
{
    // The fixed offsets line up with the item rows: at width 600 the reveal button stands at 470,
    // like the second button there, and the text runs from 134 to 460, leaving a gap of 10 before
    // it.
    const int cy = height() / 2;
    m_icon->setGeometry(112, cy - 8, 16, 16);
    m_reveal->setGeometry(width() - 30 - 72 - 28, cy - 8, 16, 16);
    screens::placeTextLine(m_text, 134, cy - 8, width() - 134 - 140, 16);
}

// ---- section rows

void ExtensionsSectionRowView::drawRect(QPainter &painter, const QRectF &)
{
    CommonComponentsDrawer::drawSectionInRect(painter, QRectF(rect()), color(static_cast<FigmaColor>(13)),
                                              color(static_cast<FigmaColor>(23)), EdgeInsets{4.0, 0.0, 4.0, 0.0});
}

// Worked out from the present focus on each call and not stored, so a row shows a focus change
// when it is next painted.
bool AppDepExtensionsRowView::isEmphasized() const
{
    return rowIsEmphasized(this);
}

// A dependency row passes its emphasis as the last argument, while an item row passes true whether
// or not the table has focus and differs just in colour. The whole row is drawn, whatever part was
// asked for.
void AppDepExtensionsRowView::drawSelectionInRect(QPainter &painter, const QRectF &)
{
    const bool emphasized = isEmphasized();
    const double border = CommonComponentsDrawer::tableViewBorderOffset;
    CommonComponentsDrawer::drawCellBackgroundInRect(
        painter, QRectF(rect()), QColor(Qt::transparent), CellBackgroundType::single, EdgeInsets{0.0, border, 0.0, border},
        color(static_cast<FigmaColor>(m_dependencyRow ? 22 : 235)), color(static_cast<FigmaColor>(emphasized ? 22 : 184)),
        m_dependencyRow ? emphasized : true);
}

void AppDepExtensionsRowView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    TableRowView::drawRect(painter, dirtyRect);
    // The line is left out at the end of a section and on both sides of a selected row: the
    // selected row omits its own, and the row above omits its line because nextRowSelected is set.
    if (shouldDisplaySeparator && !isLastInSection && !isSelected() && !nextRowSelected) {
        const double border = CommonComponentsDrawer::tableViewBorderOffset;
        // One unit high on the row's last line and inset equally on both sides; a row narrower
        // than the two insets gets a width of 0, not a negative one.
        painter.fillRect(QRectF(border, height() - 1, std::max(0.0, width() - 2 * border), 1),
                         color(static_cast<FigmaColor>(244)).resolved());
    }
}

} // namespace purgo
