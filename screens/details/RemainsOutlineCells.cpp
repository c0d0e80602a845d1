/*
 * Provides the cells, row backgrounds and small pictures of an outline of groups, their items,
 * folder entries and document types. A reused cell takes a new model object, leaves the old one
 * and hears of selection changes through a Links object that points back weakly. Each
 * layoutContent() places its views by hand, so it must run after a change of text, visibility or
 * size. Two shared trackers align the columns: item cells report their size widths, the widest
 * moves their hover button left, and that button's distance from the edge places the question
 * buttons of header and document-type cells.
 */
#include "toolkit/cocoa/AppearanceObserver.h"
#include "screens/details/RemainsOutlineCells.h"

#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/DepFileItem.h"
#include "engine/texts/AppDependenciesLocalizable.h"
#include "engine/texts/AppModelLocalizable.h"
#include "engine/texts/GeneralStringsLocalizable.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/controls/MessagePopover.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/apps-list/AppItemInfo.h"
#include "engine/default-apps/DocumentTypesIconsLoader.h"
#include "toolkit/cocoa/StyledText.h"
#include "platform/Dispatch.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/NotificationCenter.h"
#include "platform/animation/Animation.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QResizeEvent>

namespace purgo {

namespace {

// Declared early because the public makers below call them. The unnamed namespace reopened further
// down is the same one, so these are the functions defined there.
QImage triangleImage(bool expanded, bool active);
QImage revealArrowImage();
Button *makeHoverButton(QWidget *parent, const QImage &image);
void setIcon(QLabel *label, const QImage &image, int side);

// Gives a plain colour fixed at the moment of the call. Whatever stores it, such as a label's
// palette, has to ask again after a change of appearance.
QColor resolved(FigmaColor colour)
{
    return appropriateAppearance_cgColor(color(colour));
}

AttributedString styled(const QString &text, FigmaColor colour, FigmaTextStyle style, TextAlignment alignment, LineBreakMode mode)
{
    return MarkupStyleBridge::attributedString(colour, alignment, mode, std::nullopt, std::nullopt, style)->convertString(text);
}

/// The image of that name, else a small picture of our own drawn in the palette's colours.
QImage imageOr(const QString &name, const std::function<void(QPainter &)> &draw, int side = 16)
{
    QImage image = namedImage(name);
    if (!image.isNull())
        return image;
    // Twice as many pixels with a device ratio of 2: side 16 makes 32 by 32 pixels, and the
    // callback still draws in units from 0 to 16. Nothing scales the drawing, so a callback for
    // another side must use that side's coordinates.
    image = QImage(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is emptied before drawing.
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2.0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

QImage checkboxImage(int state)
{
    const QString name = state == ControlStateValue::on ? QStringLiteral("checkbox1")
                         : state == ControlStateValue::mixed ? QStringLiteral("checkbox2")
                                                             : QStringLiteral("checkbox0");
    return imageOr(name, [state](QPainter &p) {
        // The half units keep the outline sharp: a pen 1 wide centred on 1.5 covers exactly 1 to
        // 2.
        const QRectF box(1.5, 1.5, 13, 13);
        if (state == ControlStateValue::off) {
            p.setPen(QPen(resolved(FigmaColor::stroke_1).darker(130), 1));
            p.setBrush(resolved(FigmaColor::bg_10));
            p.drawRoundedRect(box, 3.5, 3.5);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0a, 0x84, 0xff));
        p.drawRoundedRect(box, 3.5, 3.5);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The tick is for the on state; the remaining state gets a horizontal bar.
        if (state == ControlStateValue::on)
            p.drawPolyline(QPolygonF({QPointF(4.5, 8.2), QPointF(7, 10.7), QPointF(11.5, 5.3)}));
        else
            p.drawLine(QPointF(5, 8), QPointF(11, 8));
    });
}

} // namespace

QImage remainsCheckboxImage(int state)
{
    return checkboxImage(state);
}

// Returns a 16 by 16 box that starts unticked; the cell's updateCheckbox() later gives it the
// model's state.
CheckboxWithAccentBackground *makeRemainsCheckbox(QWidget *parent)
{
    auto *box = new CheckboxWithAccentBackground(parent);
    box->awakeFromNib();
    QHash<int, QImage> images;
    // Collects pictures only for states the box has none for. When all three are present,
    // setImages() is not called and the box keeps its own.
    for (int state : {ControlStateValue::off, ControlStateValue::on, ControlStateValue::mixed})
        if (!box->images().contains(state))
            images.insert(state, checkboxImage(state));
    if (!images.isEmpty())
        box->setImages(images, checkboxImage(ControlStateValue::off));
    box->setNewState(ControlStateValue::off);
    box->resize(16, 16);
    return box;
}

// The button comes back hidden and 16 by 16. The caller has to place it, connect it and show it
// while the mouse is over its cell.
Button *makeRevealHoverButton(QWidget *parent)
{
    return makeHoverButton(parent, revealArrowImage());
}

void setCellIcon(QLabel *label, const QImage &image, int side)
{
    setIcon(label, image, side);
}

QImage namedImageOrDrawn(const QString &name, const std::function<void(QPainter &)> &draw, int side)
{
    return imageOr(name, draw, side);
}

CustomDisclosureButton *makeRemainsDisclosureButton(QWidget *parent)
{
    auto *button = new CustomDisclosureButton(parent);
    // A button that already has a collapsed picture keeps its set. Otherwise the four are given in
    // the order collapsed, collapsed active, expanded, expanded active.
    if (button->currentImage(false).isNull())
        button->setImages(triangleImage(false, false), triangleImage(false, true), triangleImage(true, false), triangleImage(true, true));
    return button;
}

namespace {

QImage triangleImage(bool expanded, bool active)
{
    return imageOr(QString(), [expanded, active](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(resolved(active ? FigmaColor::text_3 : FigmaColor::text_6));
        // Points down when expanded and to the right when collapsed.
        if (expanded)
            p.drawPolygon(QPolygonF({QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)}));
        else
            p.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(11, 8), QPointF(6, 12)}));
    });
}

QImage revealArrowImage()
{
    return imageOr(QStringLiteral("show_in_finder_arrow"), [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(resolved(FigmaColor::bg_4).darker(115));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setPen(QPen(resolved(FigmaColor::text_6), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(5.5, 10.5), QPointF(10.5, 5.5));
        p.drawPolyline(QPolygonF({QPointF(6.5, 5.5), QPointF(10.5, 5.5), QPointF(10.5, 9.5)}));
    });
}

QImage questionImage(bool pressed)
{
    return imageOr(pressed ? QStringLiteral("question_button_click") : QStringLiteral("question_button"), [pressed](QPainter &p) {
        p.setPen(QPen(resolved(FigmaColor::text_6), 1.2));
        p.setBrush(pressed ? resolved(FigmaColor::bg_4) : Qt::transparent);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    });
}

// Fills only the lower left quarter of the 16 by 16 picture, so it can be laid over an icon in the
// very same rectangle. White and black are fixed here and do not follow the palette.
QImage aliasBadgeImage()
{
    return imageOr(QStringLiteral("alias_sign"), [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0, 8, 8, 8), 1.5, 1.5);
        p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(2, 14), QPointF(6, 10));
        p.drawPolyline(QPolygonF({QPointF(3.5, 10), QPointF(6, 10), QPointF(6, 12.5)}));
    });
}

// Hidden from the start, since these buttons appear only while the mouse is over the cell.
Button *makeHoverButton(QWidget *parent, const QImage &image)
{
    auto *button = new Button(parent);
    button->setImage(image);
    button->resize(16, 16);
    button->setHidden(true);
    return button;
}

void setIcon(QLabel *label, const QImage &image, int side)
{
    // A null picture clears the label, so a reused cell does not go on showing the icon of its
    // former item.
    if (image.isNull()) {
        label->clear();
        return;
    }
    // Scaled to twice the side for sharp screens and drawn at half that. For side 16, a picture of
    // 128 by 64 becomes 32 by 16 pixels and takes up 16 by 8 on screen, as the proportions are
    // kept.
    QPixmap pixmap = QPixmap::fromImage(image.scaled(side * 2, side * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(2.0);
    label->setPixmap(pixmap);
}

/// The path line's colour in the application's appearance (again after each switch).
void colourPathLine(QLabel *label)
{
    // The colour's number is read back from the label, so the appearance callback needs nothing
    // but the label itself.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, resolved(FigmaColor(label->property("pathColour").toInt())));
    label->setPalette(palette);
}

/// The line cut in its middle to the label's width; `lead`, shown before it, is cut only when
/// nothing of the line fits beside it.
void elideInto(QLabel *label, const QString &lead, const QString &text)
{
    const int width = std::max(0, label->width());
    const QFontMetrics metrics = label->fontMetrics();
    if (lead.isEmpty()) {
        label->setText(metrics.elidedText(text, Qt::ElideMiddle, width));
        return;
    }
    const QString kept = lead + QStringLiteral(" · ");
    // In a label 200 wide with a lead and dot of 60, the text is cut to fit 140. If the rest is no
    // wider than the short sample below, the text is dropped and the lead alone is shown.
    const int rest = width - metrics.horizontalAdvance(kept);
    label->setText(rest > metrics.horizontalAdvance(QStringLiteral("…/…")) ? kept + metrics.elidedText(text, Qt::ElideMiddle, rest)
                                                                           : metrics.elidedText(lead, Qt::ElideRight, width));
}

/// The plain path line: a middle-truncated text in the palette's colour, after `lead` when given.
void setPathLine(QLabel *label, const QString &text, FigmaColor colour, const QString &lead = QString())
{
    // The label itself holds only the shortened text. The full text and the lead are kept as
    // properties, from which reElide() and setBackgroundStyle() start again.
    label->setProperty("fullText", text);
    label->setProperty("leadText", lead);
    label->setToolTip(lead.isEmpty() ? text : lead + QStringLiteral(" · ") + text);
    // The font is set before the text is cut, because the cut is measured with the label's font.
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    // Asked before the property is written below: it is missing only on the first call for a
    // label. That call registers the appearance callback once, and later calls just recolour, so
    // callbacks do not pile up on reused cells.
    const bool followed = label->property("pathColour").isValid();
    label->setProperty("pathColour", int(colour));
    if (followed)
        colourPathLine(label);
    else
        followAppAppearance(label, [label] { colourPathLine(label); });
    elideInto(label, lead, text);
}

// Begins from the full text each time, so a label that grows wider gets back what an earlier cut
// removed.
void reElide(QLabel *label)
{
    elideInto(label, label->property("leadText").toString(), label->property("fullText").toString());
}

// Centres the field on centreY and gives it its own width up to maxWidth. A hint of 80 by 15 with
// centreY 20 and maxWidth 50 ends up 50 wide with its top at 13; a negative maxWidth gives width
// 0.
void placeLabel(TQTextField *field, int x, int centreY, int maxWidth)
{
    const QSize hint = field->sizeHint();
    field->setGeometry(x, centreY - hint.height() / 2, std::max(0, std::min(hint.width(), maxWidth)), hint.height());
}

} // namespace

// --- outline -------------------------------------------------------------------------------------

CustomOutlineView::CustomOutlineView(QWidget *parent) : EventHandleOutlineView(parent)
{
    // No indentation from the outline: the cells place their own contents, and folder entries
    // start further right in their layoutContent().
    setIndentationPerLevel(0);
    setKeyCodes({KeyCode::enter, KeyCode::secondEnter, KeyCode::space, KeyCode::tab, KeyCode::arrowLeft, KeyCode::arrowRight});
}

// The model is told before the outline changes, because a cell displayed during the expansion
// reads its arrow's state from the model. Without a writeExpansion callback only the outline
// changes.
void CustomOutlineView::setItemExpanded(const OutlineItem &item, bool expanded, bool children)
{
    if (writeExpansion)
        writeExpansion(item, expanded, children);
    if (expanded)
        expandItem(item, children);
    else
        collapseItem(item, children);
}

// The button does not know its row, so the rows are searched for the first cell in column 0 that
// is the button or contains it. Rows without a cell are skipped, and a button outside the outline
// changes nothing.
void CustomOutlineView::expandButtonPressed(QWidget *button, bool withSubtree)
{
    for (int row = 0; row < numberOfRows(); ++row) {
        QWidget *cell = viewAtColumn(0, row, false);
        if (!cell || !(cell == button || cell->isAncestorOf(button)))
            continue;
        const OutlineItem item = itemAtRow(row);
        setItemExpanded(item, !isItemExpanded(item), withSubtree);
        return;
    }
}

// --- item cell -----------------------------------------------------------------------------------

class AppDependenceCellView::Links final : public AppDependencyItemViewModelListener, public ValueTrackerListener
{
public:
    // Stands in for the cell wherever a shared pointer to a listener is needed, as the cell is a
    // widget owned by its parent. The pointer back turns null with the cell, so late calls end
    // here.
    explicit Links(AppDependenceCellView *cell) : cell(cell) {}
    void onDependecyItemSelectionDidChange(const AppDependencyItemPtr &item) override
    {
        // A cell may have moved on to another item, so a report about a former one is ignored.
        if (cell && item && cell->depItem() == item)
            cell->updateCheckbox();
    }
    void onValueTracker(ValueTracker &tracker, double width) override
    {
        if (!cell || &tracker != AppDependenceCellView::sizeLabelMaxWidthTracker().get())
            return;
        // The hover buttons stand left of the widest size; the column only moves left.
        const double wanted = 8 + width + 12;
        // A widest size of 50 asks for 8 + 50 + 12 = 70; a later 40 would ask for 60 and is
        // ignored. The strict comparison also ends the loop that starts when layoutContent()
        // reports a width and the tracker calls back here.
        if (wanted > cell->m_openButtonTrailing) {
            cell->m_openButtonTrailing = wanted;
            cell->layoutContent();
        }
    }
    QPointer<AppDependenceCellView> cell;
};

// One tracker for all item cells, made on first use and kept until the program ends. It carries
// the widest size label, so that the hover buttons of all rows share one column.
const std::shared_ptr<ValueTracker> &AppDependenceCellView::sizeLabelMaxWidthTracker()
{
    static const std::shared_ptr<ValueTracker> tracker = ValueTracker::createMaxValueTracker();
    return tracker;
}

// Carries the distance from a cell's right edge to the right edge of its hover button. Item cells
// write it; header and document-type cells listen.
const std::shared_ptr<ValueTracker> &AppDependenceCellView::openButtonTrailingToCellTracker()
{
    static const std::shared_ptr<ValueTracker> tracker = ValueTracker::createNewValueTracker();
    return tracker;
}

AppDependenceCellView::AppDependenceCellView(QWidget *parent)
    : TableCellViewWithTracking(parent), m_links(std::make_shared<Links>(this))
{
    setObjectName(Identifier);
    setMouseTracking(true);
    m_iconView = new QLabel(this);
    m_nameLabel = new TQTextField(this);
    m_sizeLabel = new TQTextField(this);
    m_versionLabel = new TQTextField(this);
    m_pathLabel = new QLabel(this);
    m_expandButton = makeRemainsDisclosureButton(this);
    m_openButton = makeHoverButton(this, revealArrowImage());
    m_openButton->setToolTip(GeneralStringsLocalizable::revealInFinderButtonToolTip());
    m_progressIndicator = new PGProgressIndicator(this);
    m_progressIndicator->resize(14, 14);
    m_progressIndicator->setHidden(true);
    m_checkbox = makeRemainsCheckbox(this);
    connect(m_checkbox, &Button::activated, this, &AppDependenceCellView::checkboxPressed);
    connect(m_expandButton, &CustomDisclosureButton::action, this, [this] {
        if (m_delegate)
            m_delegate->appdependenceCellViewDidChangeExpandButton(*this);
    });
    connect(m_openButton, &Button::activated, this, [this] {
        if (m_delegate)
            m_delegate->openFolderButtonPressed(*this);
    });
    // Registered after the child views are made, because a width report runs layoutContent(),
    // which uses them all.
    sizeLabelMaxWidthTracker()->registerListener(m_links);
    resize(360, 52);
}

AppDependenceCellView::~AppDependenceCellView()
{
    // Taken back only while the item still names this cell's listener: another cell may show the
    // same item by now and must go on getting its reports.
    if (const AppDependencyItemPtr old = m_depItem.lock(); old && old->viewModelListener() == m_links)
        old->setViewModelListener(nullptr);
}

// Points a possibly reused cell at an item. Every part a former item may have changed is set
// again, and the layout comes near the end because it depends on texts and hidden states. A null
// item only ends the link to the old one.
void AppDependenceCellView::display(const AppDependencyItemPtr &item, AppDependenceCellViewDelegate *delegate)
{
    m_delegate = delegate;
    if (const AppDependencyItemPtr old = m_depItem.lock(); old && old != item && old->viewModelListener() == m_links)
        old->setViewModelListener(nullptr);
    m_depItem = item;
    if (!item)
        return;
    item->setViewModelListener(m_links);

    const QString name = item->getName();
    updateComponent(0, name);
    m_nameLabel->setToolTip(name);
    setIcon(m_iconView, item->getIcon(), 32);
    m_checkbox->setEnabled(item->isCanChangeSelection());

    const FileItemDataPtr data = item->getFileItemData();
    const auto tree = data ? data->subItems() : nullptr;
    // The arrow is offered only for items whose file data lists entries.
    const bool hasEntries = tree && tree->countOfItems() > 0;
    m_expandButton->setHidden(!hasEntries);
    m_expandButton->setControlEnabled(hasEntries);
    m_expandButton->setIsExpanded(item->isOutlineViewItemExpanded());

    m_openButton->setToolTip(AppDependenciesLocalizable::itemCellOpenToolTip());
    // Set back to the arrow for every item, since the cell may still show the question mark of a
    // login item.
    m_openButton->setImage(revealArrowImage());
    m_depType = item->getType();
    // These two kinds show neither path nor size. Their spinner is stopped as well, because a
    // reused cell may still be running it.
    if (m_depType == AppDependencyItem::DocIconKind || m_depType == AppDependencyItem::LoginItemKind) {
        m_pathLabel->setHidden(true);
        m_progressIndicator->stopAnimation();
        m_progressIndicator->setHidden(true);
        m_sizeLabel->setHidden(true);
        if (m_depType == AppDependencyItem::LoginItemKind) {
            m_openButton->setImage(questionImage(false));
            m_openButton->setAlternateImage(questionImage(true));
            m_openButton->setToolTip(QString());
        }
    } else {
        m_pathLabel->setHidden(false);
        // Before the folder, why the file may be another product's too: a long folder is cut,
        // not the reason.
        const DepFileItemPtr file = item->getDepFileItem();
        // The name label already shows the file, so only its folder goes here:
        // /Library/Caches/a.db gives /Library/Caches.
        setPathLine(m_pathLabel, DisplayPathUtility::convertPath(QFileInfo(item->getPath()).path()), FigmaColor::text_6,
                    file ? file->ownershipNote : QString());
        const bool calculating = item->isSizeCalculating();
        m_progressIndicator->setHidden(!calculating);
        if (calculating)
            m_progressIndicator->startAnimation();
        else
            m_progressIndicator->stopAnimation();
        // Spinner and size share one place, so exactly one of them is visible. While the size is
        // being counted, the old text stays hidden and is not updated.
        m_sizeLabel->setHidden(calculating);
        if (!calculating)
            updateComponent(2, StringFileSize::convertToStringFromFileSize(item->getSize()));
    }
    const std::optional<QString> version = item->getVersionIfHas();
    // Version 2.1 reads "v.2.1 ", with a space at its end; an item without a version gets an empty
    // text, which also clears that of a former item.
    updateComponent(1, version ? QStringLiteral("v.%1 ").arg(*version) : QString());
    m_openButton->setHidden(true);
    // Comes after the labels were shown or hidden, since the layout asks whether path and size are
    // visible.
    layoutContent();
    updateCheckbox();
}

// Component 0 is the name, 1 the version and anything else the size. Version and size are
// remembered, so that setBackgroundStyle() can build them again in the colour for a selected or
// unselected row.
void AppDependenceCellView::updateComponent(int component, const std::optional<QString> &text)
{
    const QString value = text.value_or(QString());
    switch (component) {
    case 0:
        m_nameLabel->setAttributedStringValue(
            styled(value, FigmaColor::text_5, FigmaTextStyle::footnote_2, TextAlignment::left, LineBreakMode::byTruncatingTail));
        break;
    case 1:
        m_version = value;
        m_versionLabel->setAttributedStringValue(styled(value, m_isCellSelected ? FigmaColor::text_5 : FigmaColor::text_8,
                                                        FigmaTextStyle::footnote_1, TextAlignment::left, LineBreakMode::byWordWrapping));
        m_versionLabel->setToolTip(value);
        break;
    default:
        m_size = value;
        m_sizeLabel->setAttributedStringValue(styled(value, m_isCellSelected ? FigmaColor::text_3 : FigmaColor::text_6,
                                                     FigmaTextStyle::footnote_2, TextAlignment::right, LineBreakMode::byTruncatingTail));
        m_sizeLabel->setToolTip(value);
        break;
    }
}

// The layout must run again because the icon and all texts move: they start 28 further left
// without the box, the difference between 39 and 11.
void AppDependenceCellView::setSelectable(bool selectable)
{
    m_selectable = selectable;
    m_checkbox->setHidden(!selectable);
    layoutContent();
}

// The box follows the model and never the other way round. An item that no longer exists counts as
// not selected.
void AppDependenceCellView::updateCheckbox()
{
    const AppDependencyItemPtr item = m_depItem.lock();
    m_checkbox->setNewState(item && item->isSelectedForRemove() ? ControlStateValue::on : ControlStateValue::off);
}

void AppDependenceCellView::checkboxPressed()
{
    if (!m_delegate || !m_delegate->appdependenceCellViewPerformSelectToRemoveAction(*this))
        updateCheckbox();
    else
        updateCheckbox(); // the press toggled the box; the model's answer (now or later) sets it
}

void AppDependenceCellView::setBackgroundStyle(BackgroundStyle style)
{
    TableCellViewWithTracking::setBackgroundStyle(style);
    // The text colours depend on whether the row is selected, the checkbox below on the style
    // passed in. Texts are rebuilt only when the selection has really changed.
    const bool selected = getRowViewSelectedState(this);
    if (selected != m_isCellSelected) {
        m_isCellSelected = selected;
        updateComponent(1, m_version);
        updateComponent(2, m_size);
        setPathLine(m_pathLabel, m_pathLabel->property("fullText").toString(), FigmaColor::text_6, m_pathLabel->property("leadText").toString());
    }
    m_checkbox->updateWithEmphasizeState(style == BackgroundStyle::emphasized);
}

// Document-icon items never show the button. For the others the mouse position is asked anew, so a
// stale enter event does not bring it up.
void AppDependenceCellView::updateHoverButton()
{
    m_openButton->setHidden(m_depType == AppDependencyItem::DocIconKind || !isMouseOverViewOldObjc(this));
}

void AppDependenceCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    updateHoverButton();
}

void AppDependenceCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    m_openButton->setHidden(true);
}

// display() hides the button even when the mouse already rests on the cell and no new enter event
// follows. Mouse tracking reports moves without a pressed button, so the next one brings it back.
void AppDependenceCellView::mouseMoveEvent(QMouseEvent *event)
{
    TableCellViewWithTracking::mouseMoveEvent(event);
    updateHoverButton();
}

void AppDependenceCellView::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

void AppDependenceCellView::layoutContent()
{
    const int w = width();
    const int h = height();
    const int mid = h / 2;
    const int side = int(CommonComponentsDrawer::tableViewBorderOffset);
    m_checkbox->move(side + 10, mid - 8);
    // With a box the icon starts at side + 35, without one at side + 7; the text follows 40
    // further right, 8 after the 32 wide icon.
    const int iconX = side + (m_selectable ? 39 : 11) - 4;
    m_iconView->setGeometry(iconX, mid - 16, 32, 32);
    m_expandButton->setGeometry(w - side - 28, mid - 10, 20, 20);
    const int sizeRight = w - side - 30;
    const QSize sizeHint = m_sizeLabel->sizeHint();
    m_sizeLabel->setGeometry(sizeRight - sizeHint.width(), mid - sizeHint.height() / 2, sizeHint.width(), sizeHint.height());
    m_progressIndicator->move(sizeRight - 14, mid - 7);
    // With a widest size of 50, m_openButtonTrailing is 70 and the button ends at w - side - 88.
    // That size label begins at w - side - 80, which leaves a gap of 8.
    const int openRight = w - side - 18 - int(m_openButtonTrailing);
    m_openButton->move(openRight - 16, mid - 8);
    const bool withPath = !m_pathLabel->isHidden();
    const int textX = iconX + 40;
    const int textRight = openRight - 22;
    // With a path below, the name moves 9 up from the middle; alone, it is centred.
    const int nameY = withPath ? mid - 9 : mid;
    const QSize versionHint = m_versionLabel->sizeHint();
    // The version's width is set aside first, so a long name is cut and the version stays whole.
    const int nameWidth = std::max(0, textRight - textX - versionHint.width());
    placeLabel(m_nameLabel, textX, nameY, nameWidth);
    m_versionLabel->setGeometry(m_nameLabel->geometry().right() + 5, nameY - versionHint.height() / 2, versionHint.width(),
                                versionHint.height());
    // The new width changes what fits, so the path is cut again right after it is placed.
    m_pathLabel->setGeometry(textX, mid + 2, std::max(0, textRight - textX), 16);
    reElide(m_pathLabel);
    // A hidden size label is left out, as its text may belong to a former item or an unfinished
    // count, and the column never moves back.
    if (!m_sizeLabel->isHidden())
        sizeLabelMaxWidthTracker()->updateValue(sizeHint.width());
    // Equals side + 18 + m_openButtonTrailing. Cells of the same width that subtract it from their
    // own get the same right edge for their question buttons.
    openButtonTrailingToCellTracker()->updateValue(w - (openRight));
}

// --- header cell ---------------------------------------------------------------------------------

class AppDependenceHeaderCellView::Links final : public AppDependencyGroupViewModelListener, public ValueTrackerListener
{
public:
    explicit Links(AppDependenceHeaderCellView *cell) : cell(cell) {}
    void onGroupSelectionDidChange(const AppDependencyGroupPtr &group) override
    {
        if (cell && group && cell->depGroup() == group)
            cell->updateCheckbox();
    }
    // Needs no check of the sender, because this object is registered with one tracker only.
    void onValueTracker(ValueTracker &, double value) override
    {
        if (!cell)
            return;
        cell->m_questionTrailing = value;
        cell->layoutContent();
    }
    QPointer<AppDependenceHeaderCellView> cell;
    platform::ObserverToken visibility;
};

AppDependenceHeaderCellView::AppDependenceHeaderCellView(QWidget *parent)
    : TableCellViewWithTracking(parent), m_links(std::make_shared<Links>(this))
{
    setObjectName(Identifier);
    m_nameLabel = new TQTextField(this);
    m_infoLabel = new TQTextField(this);
    m_expandButton = makeRemainsDisclosureButton(this);
    m_checkbox = makeRemainsCheckbox(this);
    m_questionButton = makeHoverButton(this, questionImage(false));
    m_questionButton->setAlternateImage(questionImage(true));
    connect(m_questionButton, &Button::activated, this, &AppDependenceHeaderCellView::questionButtonPressed);
    connect(m_checkbox, &Button::activated, this, &AppDependenceHeaderCellView::checkboxPressed);
    connect(m_expandButton, &CustomDisclosureButton::action, this, [this] {
        if (m_delegate)
            m_delegate->headerCellViewDidChangeExpandButton(*this);
    });
    AppDependenceCellView::openButtonTrailingToCellTracker()->registerListener(m_links);
    // The block holds Links weakly: Links owns the observer's token, and a strong pointer in the
    // block could keep both alive for good. A visibility notification makes each living header
    // check its tooltip again.
    m_links->visibility = platform::NotificationCenter::defaultCenter().addObserver(
        VisibilityNotification, {}, [links = std::weak_ptr<Links>(m_links)](const platform::Notification &) {
            if (const auto l = links.lock(); l && l->cell)
                l->cell->updateToolTip();
        });
    resize(360, 40);
}

AppDependenceHeaderCellView::~AppDependenceHeaderCellView()
{
    // Closed while the cell is still whole, since the popover is attached to its question button.
    dropPopover();
    if (const AppDependencyGroupPtr old = m_group.lock(); old && old->viewModelListener() == m_links)
        old->setViewModelListener(nullptr);
}

void AppDependenceHeaderCellView::questionButtonPressed()
{
    // Made on the first press and then kept for later ones. display() drops it when the group
    // changes, so the text matches the group on show.
    if (!m_popover) {
        // The group's own description; the supported-document-types header has no group.
        const AppDependencyGroupPtr group = m_group.lock();
        m_popover = MessagePopoverController::createPopoverWithInfo(group ? group->messageInfo() : SupportedFileTypesGroup::messageInfo());
        if (m_popover && m_popover->popover) {
            // mouseExited() leaves the button visible while the popover is open, so closing the
            // popover has to hide it.
            connect(m_popover->popover, &Popover::didClose, this, [this] { m_questionButton->setHidden(true); });
        }
    }
    if (m_popover && m_popover->popover)
        m_popover->popover->showRelativeToRect(QRectF(m_questionButton->rect()), m_questionButton, Popover::RectEdge::maxY);
}

void AppDependenceHeaderCellView::dropPopover()
{
    if (!m_popover)
        return;
    if (m_popover->popover) {
        // Disconnected before closing, so that this close does not run the didClose handler.
        disconnect(m_popover->popover, nullptr, this, nullptr);
        m_popover->close();
    }
    m_popover.reset();
}

void AppDependenceHeaderCellView::display(const AppDependencyGroupPtr &group, AppDependenceHeaderCellViewDelegate *delegate)
{
    m_delegate = delegate;
    // Compared before m_group is replaced below. Displaying the same group again leaves an open
    // popover alone.
    if (group != m_group.lock())
        dropPopover();
    if (const AppDependencyGroupPtr old = m_group.lock(); old && old != group && old->viewModelListener() == m_links)
        old->setViewModelListener(nullptr);
    m_group = group;
    // A header without a group has no selection to show. Hiding the box also moves the name left,
    // from side + 36 to side + 12.
    if (!group) {
        m_checkbox->setHidden(true);
        m_questionButton->setHidden(true);
        layoutContent();
        return;
    }
    group->setViewModelListener(m_links);
    updateToolTip();
    m_expandButton->setIsExpanded(group->isOutlineViewItemExpanded());
    m_questionButton->setHidden(true);
    // Groups of type 0 get no count of files and folders; the info text is then empty.
    const QString info = group->getType() != 0
                             ? AppDependenciesLocalizable::groupItemsSummaryForFilesCount(group->getCountOfFiles(), group->getCountOfFolders())
                             : QString();
    setName(group->localizedName(), info);
    updateCheckbox();
}

// Also serves headers without a group, whose texts do not come from display(). Missing texts
// become empty ones, so nothing of a former header remains.
void AppDependenceHeaderCellView::setName(const std::optional<QString> &name, const std::optional<QString> &info)
{
    const QString n = name.value_or(QString());
    const QString i = info.value_or(QString());
    m_nameLabel->setAttributedStringValue(
        styled(n, FigmaColor::text_3, FigmaTextStyle::footnote_3, TextAlignment::left, LineBreakMode::byTruncatingTail));
    m_nameLabel->setToolTip(n);
    m_infoLabel->setAttributedStringValue(
        styled(i, FigmaColor::text_3, FigmaTextStyle::footnote_3, TextAlignment::left, LineBreakMode::byTruncatingTail));
    m_infoLabel->setToolTip(i);
    layoutContent();
}

void AppDependenceHeaderCellView::setSelectable(bool selectable)
{
    m_selectable = selectable;
    m_checkbox->setHidden(!selectable);
    layoutContent();
}

void AppDependenceHeaderCellView::updateCheckbox()
{
    const AppDependencyGroupPtr group = m_group.lock();
    if (!group)
        return;
    // The group's state is passed on as it is, not reduced to on and off as in the item cell.
    // Without a group the box is left unchanged.
    m_checkbox->setNewState(group->getRemoveState());
    m_checkbox->setEnabled(group->isCanChangeSelection());
}

void AppDependenceHeaderCellView::checkboxPressed()
{
    const bool handled = m_delegate && m_delegate->headerCellViewPerformCheckBoxAction(*this);
    Q_UNUSED(handled)
    // Until the model answers, the box shows the model.
    updateCheckbox();
}

// Keeps the description only on headers the delegate reports as visible to the user and clears it
// on the others.
void AppDependenceHeaderCellView::updateToolTip()
{
    const AppDependencyGroupPtr group = m_group.lock();
    if (!m_delegate || !group || !m_delegate->headerCellViewIsVisibleToUser(*this)) {
        setToolTip(QString());
        return;
    }
    const QString description = AppModelLocalizable::localizedDependenciesGroupDescriptionForType(group->getType());
    // A first tooltip is set after a delay. By then the cell may be gone or out of sight, so both
    // are checked again; an existing tooltip that differs is replaced at once.
    if (toolTip().isEmpty()) {
        platform::DispatchQueue::main().asyncAfter(1000, [self = QPointer<AppDependenceHeaderCellView>(this), description] {
            if (!self)
                return;
            if (!self->m_delegate || !self->m_delegate->headerCellViewIsVisibleToUser(*self))
                self->setToolTip(QString());
            else
                self->setToolTip(description);
        });
    } else if (toolTip() != description) {
        setToolTip(description);
    }
}

void AppDependenceHeaderCellView::setBackgroundStyle(BackgroundStyle style)
{
    TableCellViewWithTracking::setBackgroundStyle(style);
    // Follows the row's selection and not the style, unlike the checkbox of an item cell.
    m_checkbox->updateWithEmphasizeState(getRowViewSelectedState(this));
}

void AppDependenceHeaderCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    m_questionButton->setHidden(false);
}

void AppDependenceHeaderCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    // The button stays beside its popover while the popover is shown.
    if (!(m_popover && m_popover->popover && m_popover->popover->isShown()))
        m_questionButton->setHidden(true);
}

void AppDependenceHeaderCellView::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

void AppDependenceHeaderCellView::layoutContent()
{
    const int w = width();
    const int mid = height() / 2;
    const int side = int(CommonComponentsDrawer::tableViewBorderOffset);
    m_checkbox->move(side + 10, mid - 8);
    // The box is checked too, since display() hides it for a header without a group even when the
    // cell is selectable.
    const int nameX = (m_selectable && !m_checkbox->isHidden()) ? side + 36 : side + 12;
    m_expandButton->setGeometry(w - side - 28, mid - 10, 20, 20);
    const int questionRight = w - int(m_questionTrailing);
    m_questionButton->move(questionRight - 16, mid - 8);
    // The group's name comes first: it keeps its own width while it leaves the count a third of
    // the room, and the count, truncated, takes what is left. Without the question button the
    // texts reach as far as the expand button.
    const int textRight = m_questionButton->isHidden() ? w - side - 28 - 8 : questionRight - 24;
    const int room = std::max(0, textRight - nameX);
    const int infoWidth = m_infoLabel->sizeHint().width();
    // In a room of 300 with an info text of 120, the name may take max(172, 200) = 200. A name of
    // 150 leaves 142, enough for the whole info; a name of 250 is cut to 200 and leaves 92.
    const int nameMax = std::max(room - infoWidth - 8, room * 2 / 3);
    placeLabel(m_nameLabel, nameX, mid, nameMax);
    const int infoX = m_nameLabel->geometry().right() + 1 + 8;
    placeLabel(m_infoLabel, infoX, mid, std::max(0, nameX + room - infoX));
}

// --- folder-entry cell ---------------------------------------------------------------------------

TreeItemCellView::TreeItemCellView(QWidget *parent) : TableCellViewWithTracking(parent)
{
    setObjectName(Identifier);
    setMouseTracking(true);
    m_iconView = new QLabel(this);
    m_aliasIconView = new QLabel(this);
    // The badge picture is set once; configure() only shows or hides it.
    setIcon(m_aliasIconView, aliasBadgeImage(), 16);
    m_aliasIconView->setHidden(true);
    m_titleLabel = new TQTextField(this);
    m_versionLabel = new QLabel(this);
    m_pathLabel = new QLabel(this);
    m_openButton = makeHoverButton(this, revealArrowImage());
    m_openButton->setToolTip(GeneralStringsLocalizable::revealInFinderButtonToolTip());
    connect(m_openButton, &Button::activated, this, &TreeItemCellView::revealInFinderButtonPressed);
    resize(360, 24);
}

void TreeItemCellView::configureWithDisplayItem(const TreeItemCellViewDisplayItemPtr &item)
{
    configure(item, false);
}

// Same contents as configureWithDisplayItem(), but the title uses another text style and wraps by
// words instead of being cut at its end.
void TreeItemCellView::removeLisConfigureWithDisplayItem(const TreeItemCellViewDisplayItemPtr &item)
{
    configure(item, true);
}

void TreeItemCellView::configure(const TreeItemCellViewDisplayItemPtr &item, bool reviewStyle)
{
    // With no item the cell keeps what it showed before.
    if (!item)
        return;
    m_titleLabel->setAttributedStringValue(styled(item->title(), FigmaColor::text_5,
                                                  reviewStyle ? FigmaTextStyle::footnote_2 : FigmaTextStyle::footnote_1, TextAlignment::left,
                                                  reviewStyle ? LineBreakMode::byWordWrapping : LineBreakMode::byTruncatingTail));
    setIcon(m_iconView, item->image(), 16);
    m_aliasIconView->setHidden(!item->showAliasSign());
    // Whether the file exists is asked once, here, and not on each mouse move. A file that appears
    // later gets its button when the cell is configured again.
    m_canReveal = item->isPathStringRepresentsPath() && item->fileExistsAtSpecifiedPath();
    if (item->isPathStringRepresentsPath()) {
        setPathLine(m_pathLabel, DisplayPathUtility::convertPath(item->pathString()), FigmaColor::text_7);
        // The path is kept unconverted for opening; the converted one is only for display. Text
        // that is not a path leaves m_path empty, so the button has nothing to reveal.
        m_path = item->pathString();
    } else {
        setPathLine(m_pathLabel, item->pathString(), FigmaColor::text_7);
        m_path.reset();
    }
    if (const std::optional<QString> version = item->version()) {
        m_versionLabel->setHidden(false);
        m_versionLabel->setText(QStringLiteral("v.%1").arg(*version));
        QFont font = m_versionLabel->font();
        font.setPixelSize(11);
        font.setWeight(QFont::Medium);
        m_versionLabel->setFont(font);
        QPalette palette = m_versionLabel->palette();
        palette.setColor(QPalette::WindowText, QColor(154, 156, 161));
        m_versionLabel->setPalette(palette);
    } else {
        m_versionLabel->setHidden(true);
        m_versionLabel->clear();
    }
    m_openButton->setHidden(true);
    layoutContent();
}

void TreeItemCellView::revealInFinderButtonPressed()
{
    if (!m_path || m_path->isEmpty())
        return;
    // fromLocalFile() treats the string as a path, so characters such as # or % in a file name are
    // not read as parts of a URL.
    const QUrl url = QUrl::fromLocalFile(*m_path);
    if (url.isValid())
        Workspace::revealInFinderUrl(url);
}

void TreeItemCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    // Needs both a file that can be revealed and the mouse really over the cell; mouseMoveEvent()
    // applies the same test after configure() has hidden the button.
    m_openButton->setHidden(!(m_canReveal && isMouseOverViewOldObjc(this)));
}

void TreeItemCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    m_openButton->setHidden(true);
}

void TreeItemCellView::mouseMoveEvent(QMouseEvent *event)
{
    TableCellViewWithTracking::mouseMoveEvent(event);
    m_openButton->setHidden(!(m_canReveal && isMouseOverViewOldObjc(this)));
}

void TreeItemCellView::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

int TreeItemCellView::openButtonRight() const
{
    return width() - int(CommonComponentsDrawer::tableViewBorderOffset) - 30;
}

void TreeItemCellView::layoutContent()
{
    const int mid = height() / 2;
    const int side = int(CommonComponentsDrawer::tableViewBorderOffset);
    // Entries stand under their item's text: that begins at side + 75 in a selectable item cell,
    // and the entry's icon at side + 79.
    const int iconX = side + 79;
    m_iconView->setGeometry(iconX, mid - 8, 16, 16);
    // Exactly over the icon; the badge picture is transparent outside its lower left quarter.
    m_aliasIconView->setGeometry(iconX, mid - 8, 16, 16);
    const int openRight = openButtonRight();
    m_openButton->move(openRight - m_openButton->width(), mid - 8);
    const int textX = iconX + 22;
    // The name keeps its own width while it leaves the path line a third of the room (the path
    // shortens in its middle).
    const int titleWidth = std::min(m_titleLabel->sizeHint().width(), std::max(0, (openRight - 22 - textX) * 2 / 3));
    // With 240 free, a name that wants 200 is cut to 160, while one that wants 90 keeps its 90 and
    // leaves the rest to version and path.
    placeLabel(m_titleLabel, textX, mid, titleWidth);
    int x = m_titleLabel->geometry().right() + 6;
    // A hidden version takes no room, so the path moves up to the title.
    if (!m_versionLabel->isHidden()) {
        const int vw = m_versionLabel->sizeHint().width();
        m_versionLabel->setGeometry(x, mid - 8, vw, 16);
        x += vw + 6;
    }
    m_pathLabel->setGeometry(x, mid - 8, std::max(0, openRight - 22 - x), 16);
    reElide(m_pathLabel);
}

// --- document-type cell -------------------------------------------------------------------------

class AppDependenceExtCellView::Links final : public ValueTrackerListener
{
public:
    explicit Links(AppDependenceExtCellView *cell) : cell(cell) {}
    void onValueTracker(ValueTracker &, double value) override
    {
        if (!cell)
            return;
        cell->m_questionTrailing = value;
        cell->layoutContent();
    }
    QPointer<AppDependenceExtCellView> cell;
};

AppDependenceExtCellView::AppDependenceExtCellView(QWidget *parent)
    : TableCellViewWithTracking(parent), m_links(std::make_shared<Links>(this))
{
    setObjectName(Identifier);
    setMouseTracking(true);
    m_iconView = new QLabel(this);
    m_titleField = new TQTextField(this);
    m_questionButton = makeHoverButton(this, questionImage(false));
    m_questionButton->setAlternateImage(questionImage(true));
    m_questionButton->setToolTip(AppDependenciesLocalizable::searchDocumentsByTypeButtonToolTip());
    connect(m_questionButton, &Button::activated, this, &AppDependenceExtCellView::questionButtonPressed);
    // The same tracker as for the group headers, so these question buttons share the column of the
    // item cells' reveal buttons.
    AppDependenceCellView::openButtonTrailingToCellTracker()->registerListener(m_links);
    resize(360, 27);
}

void AppDependenceExtCellView::configWithSupporttedFileType(const std::shared_ptr<AppItemSupportedFileType> &type)
{
    if (!type)
        return;
    m_type = type;
    m_extensions = type->getExtensions();
    // The first extension serves as the key for loading an icon and for recognising a late answer.
    m_ext = m_extensions.isEmpty() ? QString() : m_extensions.first();
    m_questionButton->setHidden(true);
    // Extensions and description are escaped because the title is markup, where a bare angle
    // bracket would be read as a tag.
    QStringList escaped;
    for (const QString &extension : std::as_const(m_extensions))
        escaped << MarkupStyleBridge::prepareString(extension);
    // An Image type with png and jpg reads: Image (.png, .jpg). Both values go into one arg()
    // call, so a percent sign with a digit inside the description is not taken for a placeholder.
    updateDisplaingTitleWith(QStringLiteral("%1 <h>(.%2)</h>")
                                 .arg(MarkupStyleBridge::prepareString(type->getDescription()), escaped.join(QStringLiteral(", ."))));
    const QImage own = type->getIcon(true);
    // An icon supplied by the type itself wins, and nothing is loaded.
    if (!own.isNull()) {
        setIconImage(own);
        return;
    }
    // Shown at once while the loader works, and it also replaces the icon of the cell's former
    // type. It stays if the loader has none to offer.
    setIconImage(DocumentTypesIconsLoader::defaultFileIcon());
    if (m_ext.isEmpty())
        return;
    QPointer<AppDependenceExtCellView> self(this);
    // The answer may come after the cell is gone or reused. It is passed to the main thread, where
    // widgets may be changed, and checked there.
    DocumentTypesIconsLoader::shared()->loadIconForExt(m_ext, [self](const QImage &icon, const QString &ext) {
        platform::onMain([self, icon, ext] {
            // A reused cell keeps the icon of its newer type.
            if (self && self->m_ext == ext && !icon.isNull())
                self->setIconImage(icon);
        });
    });
}

void AppDependenceExtCellView::updateDisplaingTitleWith(const std::optional<QString> &title)
{
    const auto bridge = MarkupStyleBridge::attributedString(FigmaColor::text_5, TextAlignment::left, LineBreakMode::byTruncatingTail,
                                                            std::nullopt, std::nullopt, FigmaTextStyle::footnote_1);
    // The style for the bracketed extensions has to be added before convertString() turns the
    // markup into text.
    bridge->objcApplyWithFigmaStyle(FigmaTextStyle::footnote_3, FigmaColor::text_5, QStringLiteral("h"));
    m_titleField->setAttributedStringValue(bridge->convertString(title.value_or(QString())));
    // Read back from the field, so the tooltip shows the converted text and not the markup.
    m_titleField->setToolTip(m_titleField->stringValue());
    layoutContent();
}

void AppDependenceExtCellView::setIconImage(const QImage &image)
{
    setIcon(m_iconView, image, 16);
}

void AppDependenceExtCellView::setBackgroundStyle(BackgroundStyle)
{
    // The text keeps its colours in a selected row.
    TableCellViewWithTracking::setBackgroundStyle(BackgroundStyle::normal);
}

void AppDependenceExtCellView::updateQuestionButton()
{
    // A type with no extensions, or with the wildcard among them, names nothing definite to search
    // for, so it gets no button.
    const bool searchable = !m_extensions.isEmpty() && !m_extensions.contains(QStringLiteral("*"));
    m_questionButton->setHidden(!(searchable && isMouseOverViewOldObjc(this)));
}

void AppDependenceExtCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    updateQuestionButton();
}

void AppDependenceExtCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    m_questionButton->setHidden(true);
}

void AppDependenceExtCellView::mouseMoveEvent(QMouseEvent *event)
{
    TableCellViewWithTracking::mouseMoveEvent(event);
    updateQuestionButton();
}

void AppDependenceExtCellView::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

void AppDependenceExtCellView::layoutContent()
{
    const int mid = height() / 2;
    const int side = int(CommonComponentsDrawer::tableViewBorderOffset);
    m_iconView->setGeometry(side + 14, mid - 8, 16, 16);
    const int questionRight = width() - int(m_questionTrailing);
    m_questionButton->move(questionRight - 16, mid - 8);
    // In a cell 360 wide with a trailing distance of 100, the button spans 244 to 260 and the
    // title may reach 236, which leaves 8 between them.
    placeLabel(m_titleField, side + 38, mid, std::max(0, questionRight - 24 - side - 38));
}

void AppDependenceExtRowView::drawSectionWithFillColor(QPainter &painter, const std::optional<DynamicColor> &fill)
{
    if (!fill)
        return;
    CommonComponentsDrawer::drawSectionInRect(painter, QRectF(QPointF(0, 0), QSizeF(size())), color(FigmaColor::bg_10), *fill,
                                              color(FigmaColor::stroke_1), EdgeInsets{4, 0, 4, 0});
}

void AppDependenceExtRowView::drawRect(QPainter &painter, const QRectF &)
{
    // Draws either the selection or the plain section. A header row differs: it draws its section
    // first and the selection on top.
    if (isSelected())
        drawSelectionInRect(painter, QRectF(rect()));
    else
        drawSectionWithFillColor(painter, color(FigmaColor::bg_5));
}

void AppDependenceExtRowView::drawSelectionInRect(QPainter &painter, const QRectF &)
{
    CommonComponentsDrawer::drawSectionInRect(painter, QRectF(rect()), color(FigmaColor::bg_10), color(FigmaColor::other_10),
                                              color(FigmaColor::stroke_1), EdgeInsets{4, 0, 4, 0});
}

// --- row views -----------------------------------------------------------------------------------

namespace {

void drawSeparator(QPainter &painter, const QRectF &bounds)
{
    const double side = CommonComponentsDrawer::tableViewBorderOffset;
    painter.fillRect(QRectF(side, bounds.bottom() - 1, bounds.width() - 2 * side, 1), resolved(FigmaColor::stroke_2));
}

void drawSelectedCard(QPainter &painter, const QRectF &bounds, bool emphasized, FigmaColor border)
{
    const double side = CommonComponentsDrawer::tableViewBorderOffset;
    CommonComponentsDrawer::drawCellBackgroundInRect(painter, bounds, DynamicColor(Qt::transparent), CellBackgroundType::single,
                                                     EdgeInsets{0, side, 0, side}, color(border),
                                                     color(emphasized ? FigmaColor::bg_4 : FigmaColor::other_5), true);
}

} // namespace

void AppDependenceHeaderRowView::drawRect(QPainter &painter, const QRectF &)
{
    CommonComponentsDrawer::drawSectionInRect(painter, QRectF(rect()), color(FigmaColor::bg_10), color(FigmaColor::bg_5),
                                              color(FigmaColor::stroke_1), EdgeInsets{4, 0, 4, 0});
    if (isSelected())
        drawSelectionInRect(painter, QRectF(rect()));
}

void AppDependenceHeaderRowView::drawSelectionInRect(QPainter &painter, const QRectF &)
{
    CommonComponentsDrawer::drawSectionInRect(painter, QRectF(rect()), color(FigmaColor::bg_10), color(FigmaColor::other_10),
                                              color(FigmaColor::stroke_1), EdgeInsets{4, 0, 4, 0});
}

bool AppDependenceRowView::drawsSeparator() const
{
    // An expanded item, or a row that stands for no dependency item, counts as open and gets no
    // line below it.
    const bool open = itemIsNoDependencyItem || (item && item->isOutlineViewItemExpanded());
    // The line is also left out next to a selection, above or below, where the selected card has
    // its own border.
    return !rowBeforeGroupRow && !isSelected() && !rowBeforeSelectedRow && !open;
}

void AppDependenceRowView::drawRect(QPainter &painter, const QRectF &)
{
    // Uses the whole row and not the area to be redrawn, because the card and the line take their
    // position from the row's full size.
    if (isSelected())
        drawSelectionInRect(painter, QRectF(rect()));
    if (drawsSeparator())
        drawSeparator(painter, QRectF(rect()));
}

void AppDependenceRowView::drawSelectionInRect(QPainter &painter, const QRectF &)
{
    drawSelectedCard(painter, QRectF(rect()), true, FigmaColor::stroke_1);
}

bool TreeItemRowView::drawsSeparator() const
{
    // Here rowBeforeGroupRow is required for a line, while in AppDependenceRowView it rules one
    // out. Entries within a folder therefore follow each other without lines.
    return rowBeforeGroupRow && !rowBeforeSectionRow && !isSelected() && !rowBeforeSelectedRow;
}

void TreeItemRowView::drawRect(QPainter &painter, const QRectF &)
{
    if (isSelected())
        drawSelectionInRect(painter, QRectF(rect()));
    if (drawsSeparator())
        drawSeparator(painter, QRectF(rect()));
}

void TreeItemRowView::drawSelectionInRect(QPainter &painter, const QRectF &)
{
    // Border and fill are both bg_4 here, so the card shows no outline, unlike that of an item row
    // with its stroke_1 border.
    drawSelectedCard(painter, QRectF(rect()), true, FigmaColor::bg_4);
}

} // namespace purgo
