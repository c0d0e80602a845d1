/*
 * Builds and fills two kinds of table row: one for a found update and one for the header of a
 * section. A form registered per cell type creates the child views and ends with awakeFromNib,
 * which does the first layout; a configure call then hands in the model object, moves the
 * listening to it and fills the labels. The cells keep no selection or expansion of their own:
 * after a click or a notice they read it back from the item or section. Children are placed by
 * hand from shared column positions, and the update row is laid out again after filling because
 * its widths depend on the texts.
 */
#include "toolkit/cocoa/LayoutConstraint.h"

#include "engine/updates-discovery/UpdatesSection.h"
#include "screens/updates/screen/UpdaterCells.h"

#include "screens/details/RemainsOutlineCells.h"
#include "engine/texts/UpdaterLocalizable.h"
#include "toolkit/ui-kit/controls/ButtonExtras.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/AppKitExtensions.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/HoverableViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/common-controls/TextField.h"
#include "engine/updates-discovery/UpdatesManager.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace purgo {

namespace {

/// A template image painted in a colour of the palette, resolved at every painting, so that it
/// follows a switch of appearance while it shows.
class TintedImageView final : public ImageView
{
public:
    TintedImageView(FigmaColor colour, QWidget *parent) : ImageView(parent), m_colour(colour) {}
    TintedImageView(const TintedImageView &) = delete;
    TintedImageView &operator=(const TintedImageView &) = delete;

    void drawRect(QPainter &painter, const QRectF &) override
    {
        // tintArrow passes on a null image when the arrow picture is not found; nothing is painted
        // then, though the arrow keeps its place in the line.
        if (image().isNull())
            return;
        painter.drawImage(imageRect(QRectF(rect())), tintedWith(image(), color(m_colour)));
    }

private:
    const FigmaColor m_colour;
};


// Columns in points from the left edge: the box covers 30 to 46, the icon 56 to 96 and the text
// starts at 106, which leaves 10 points between them. kTrailing is the margin kept free at the
// right edge.
constexpr double kCheckboxX = 30.0;
constexpr double kCheckboxSide = 16.0;
constexpr double kIconX = 56.0;
constexpr double kIconSide = 40.0;
constexpr double kTextX = 106.0;
constexpr double kTrailing = 32.0;
constexpr double kBadgeHeight = 20.0;
constexpr double kBadgePadding = 8.0;
constexpr double kArrowWidth = 14.0;

// A label that draws its styled text and takes no clicks (the row does).
/// Places a one-line label in its slot; a font taller than the slot grows the label around the
/// slot's middle instead of cutting its descenders ("Budget" read "Budaet").
void placeInSlot(TQTextField *label, const QRectF &slot)
{
    // A slot from y 12 with height 18 has its middle at 21; a font that needs 22 points gets a
    // label from 10 to 32, still centred on 21.
    const double height = std::max(slot.height(), double(label->sizeHint().height()));
    label->setGeometry(QRectF(slot.x(), slot.center().y() - height / 2.0, slot.width(), height).toRect());
}

TQTextField *makeLabel(QWidget *parent)
{
    auto *label = new TQTextField(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The width a label needs for its text, at most `limit`.
double fittingWidth(const TQTextField *label, double limit)
{
    // Rounding up and adding 2 points leaves slack, so that the text is not cut by a fraction of a
    // point: 61.3 gives 64, or 50 when the limit is 50.
    const QSizeF natural = Button::attributedStringSize(label->attributedStringValue(), label->font());
    return std::min(limit, std::ceil(natural.width()) + 2.0);
}

/// Registers (once) the form `name` of a cell type: for a table's loader it makes a new cell,
/// otherwise it fills the cell it is loaded for; `fill` adds the outlets.
template<typename Cell>
void registerCellForm(const QString &name, void (*fill)(Cell &))
{
    // makeFromForm comes through here for every new cell, so a second registration under the same
    // name has to be a no-op.
    if (NibRegistry::hasNib(name))
        return;
    // The name and the fill function are captured by value because the registered function runs
    // long after this call has returned.
    NibRegistry::registerNib(name, [name, fill](QObject *owner) {
        auto *loader = qobject_cast<NibCellOwner *>(owner);
        Cell *cell = loader ? new Cell : qobject_cast<Cell *>(owner);
        // An owner that is neither a cell owner nor a cell of this type leaves the pointer null;
        // the form then reports failure before it touches an outlet.
        if (!cell)
            return false;
        cell->setObjectName(name);
        // The cell is filled before the loader receives it, so the loader gets one whose outlets
        // exist and whose awakeFromNib has run.
        fill(*cell);
        if (loader)
            loader->setTopLevelView(cell);
        return true;
    });
}

/// A new cell made from its form.
template<typename Cell>
Cell *makeFromForm(const QString &name, QWidget *parent)
{
    // Registering has to come before loadNib, which looks the form up by name. The new cell itself
    // is passed as owner, so the form fills it instead of making another.
    Cell::registerNib();
    auto *cell = new Cell(parent);
    NibRegistry::loadNib(name, cell);
    return cell;
}

} // namespace

// The icon string is first read as an image file. If that fails but the string is not empty, the
// system's icon for that very path is taken, for example when it names an application bundle; the
// item's own path serves when the icon string is empty.
QImage updaterIconImage(const UpdaterItem &item)
{
    const QString icon = item.icon();
    QImage image(icon);
    if (image.isNull())
        image = WorkspaceIcons::iconForFile(icon.isEmpty() ? item.path() : icon);
    return image;
}

AttributedString updaterStyledText(const QString &text, FigmaColor colour, FigmaTextStyle style, TextAlignment alignment,
                                   LineBreakMode mode)
{
    // prepareString has to run before convertString parses the markup; otherwise a name such as "A
    // <b> C" would lose its brackets and change the style of what follows.
    return MarkupStyleBridge::attributedString(colour, alignment, mode, std::nullopt, std::nullopt, style)
        ->convertString(MarkupStyleBridge::prepareString(text));
}

// ---- UpdaterAppItemCell

/// Hands the item's selection changes to the cell while it lives and still shows that item.
class UpdaterAppItemCell::ItemListener final : public UpdaterItemListener
{
public:
    explicit ItemListener(UpdaterAppItemCell *cell) : m_cell(cell) {}
    void onSelectionStateChangedWithItem(const UpdaterItemPtr &item) override
    {
        if (m_cell && m_cell->item() == item)
            m_cell->refreshCheckbox();
    }

private:
    // The listener is a shared object and a copy held elsewhere can outlive the cell; the QPointer
    // turns null when the cell is destroyed, and late notices then do nothing.
    QPointer<UpdaterAppItemCell> m_cell;
};

void UpdaterAppItemCell::registerNib()
{
    registerCellForm<UpdaterAppItemCell>(NibName, &UpdaterAppItemCell::fillForm);
}

UpdaterAppItemCell *UpdaterAppItemCell::make(QWidget *parent)
{
    return makeFromForm<UpdaterAppItemCell>(NibName, parent);
}

// Creates the outlets as children of the cell, so Qt deletes them with it. The function is static
// and takes the cell because the form registry calls it through a plain function pointer.
void UpdaterAppItemCell::fillForm(UpdaterAppItemCell &cell)
{
    cell.resize(420, int(RowHeight));
    cell.m_checkBoxBtn = new CheckboxWithAccentBackground(&cell);
    cell.m_checkBoxBtn->setObjectName(QStringLiteral("checkBoxBtn"));
    cell.m_iconImgView = new SelfDrawImgView(&cell);
    cell.m_iconImgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    cell.m_nameLabel = makeLabel(&cell);
    cell.m_versionLabel = makeLabel(&cell);
    cell.m_availableVersionLabel = makeLabel(&cell);
    cell.m_arrowImageView = new TintedImageView(FigmaColor::text_6, &cell);
    cell.m_arrowImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    cell.m_badgeView = new ColoredView(&cell);
    // A child of the badge, not of the cell: it hides together with the badge, and layoutView
    // gives its slot in the badge's own coordinates.
    cell.m_badgeLabel = makeLabel(cell.m_badgeView);
    connect(cell.m_checkBoxBtn, &Button::activated, &cell, &UpdaterAppItemCell::onCheckBoxButton);
    cell.m_checkBoxBtn->awakeFromNib();
    // Has to stay last, since it hides the badge and lays out the views created above.
    cell.awakeFromNib();
}

// The outlets stay null until the form fills them, which is why the methods below check each one
// before use.
UpdaterAppItemCell::UpdaterAppItemCell(QWidget *parent)
    : TableCellView(parent), m_itemListener(std::make_shared<ItemListener>(this))
{
}

UpdaterAppItemCell::~UpdaterAppItemCell()
{
    // Takes the listener off the item, which may live on in the list after its row is gone.
    if (m_item)
        m_item->removeWithListener(m_itemListener);
}

void UpdaterAppItemCell::tintArrow()
{
    if (!m_arrowImageView)
        return;
    // A shape (the image itself is drawn black) that its view paints in the colour of the
    // versions beside it, for the appearance of each painting.
    QImage arrow = namedImage(QStringLiteral("versions_arrow"));
    if (!arrow.isNull())
        setTemplateImage(arrow, true);
    m_arrowImageView->setImage(arrow);
}

void UpdaterAppItemCell::awakeFromNib()
{
    TableCellView::awakeFromNib();
    if (m_badgeView) {
        m_badgeView->setCornerRadius(8.0);
        m_badgeView->setBackgroundColor(color(FigmaColor::label_ios_bg_state));
        // Hidden until configureBadge finds a text for the item's type, so an unfilled row shows
        // no empty pill.
        m_badgeView->setHidden(true);
    }
    setAccessibleName(QString());
    layoutView();
}

// Works from the right edge inwards: the badge takes its width first and the name and versions
// share what is left. The label texts have to be set beforehand, because the widths are measured
// from them.
void UpdaterAppItemCell::layoutView()
{
    const double width = this->width();
    const double middle = height() / 2.0;
    if (m_checkBoxBtn)
        m_checkBoxBtn->setGeometry(QRectF(kCheckboxX, middle - kCheckboxSide / 2, kCheckboxSide, kCheckboxSide).toRect());
    if (m_iconImgView)
        m_iconImgView->setGeometry(QRectF(kIconX, middle - kIconSide / 2, kIconSide, kIconSide).toRect());

    double right = width - kTrailing;
    // isHidden is the badge's own flag and not whether it is on screen, so the layout is also
    // right before the cell shows.
    if (m_badgeView && !m_badgeView->isHidden() && m_badgeLabel) {
        const double labelWidth = fittingWidth(m_badgeLabel, 120.0);
        const double badgeWidth = labelWidth + 2 * kBadgePadding;
        m_badgeView->setGeometry(QRectF(right - badgeWidth, middle - kBadgeHeight / 2, badgeWidth, kBadgeHeight).toRect());
        m_badgeLabel->setPreferredMaxLayoutWidth(labelWidth);
        placeInSlot(m_badgeLabel, QRectF(kBadgePadding, 2, labelWidth, kBadgeHeight - 4));
        // In a cell 420 wide, right starts at 388. A badge label of 40 makes a badge of 56, from
        // 332 to 388, and right moves to 322, which leaves 216 points of text from 106.
        right -= badgeWidth + 10.0;
    }
    const double textWidth = std::max(0.0, right - kTextX);
    if (m_nameLabel) {
        m_nameLabel->setPreferredMaxLayoutWidth(textWidth);
        placeInSlot(m_nameLabel, QRectF(kTextX, middle - 20, textWidth, 18));
    }
    // The installed version, the arrow and the offered version on one line.
    double x = kTextX;
    if (m_versionLabel) {
        // The installed version gets at most half the text width, so a long one cannot push the
        // offered version out. With 216 points it ends at 214 at the latest, the arrow stands from
        // 218 to 232, and the offered version has 86 points from 236.
        const double versionWidth = fittingWidth(m_versionLabel, textWidth / 2.0);
        m_versionLabel->setPreferredMaxLayoutWidth(versionWidth);
        placeInSlot(m_versionLabel, QRectF(x, middle + 2, versionWidth, 16));
        x += versionWidth + 4.0;
    }
    if (m_arrowImageView) {
        m_arrowImageView->setGeometry(QRectF(x, middle + 4, kArrowWidth, 12).toRect());
        x += kArrowWidth + 4.0;
    }
    if (m_availableVersionLabel) {
        // Zero instead of a negative width when the cell is too narrow for the third column.
        const double available = std::max(0.0, kTextX + textWidth - x);
        m_availableVersionLabel->setPreferredMaxLayoutWidth(available);
        placeInSlot(m_availableVersionLabel, QRectF(x, middle + 2, available, 16));
    }
}

// Null is allowed and just ends the listening. The old item has to be left before m_item is
// overwritten, since afterwards the cell no longer knows where it was registered.
void UpdaterAppItemCell::setItem(const UpdaterItemPtr &item)
{
    if (m_item == item)
        return;
    if (m_item)
        m_item->removeWithListener(m_itemListener);
    m_item = item;
    if (m_item)
        m_item->addWithListener(m_itemListener);
}

// Given the item it already shows, the cell keeps its listening but fills its views again, so this
// also serves as a refresh. Given null, it stops listening and leaves the views as they were.
void UpdaterAppItemCell::configureWithItem(const UpdaterItemPtr &item)
{
    setItem(item);
    if (!item)
        return;
    const QString name = item->name();
    if (m_iconImgView)
        m_iconImgView->setImage(updaterIconImage(*item));
    if (m_nameLabel)
        m_nameLabel->setAttributedStringValue(updaterStyledText(name, FigmaColor::text_5, FigmaTextStyle::footnote_2));
    const auto [installed, offered] = versionChangeText(*item);
    if (m_versionLabel) {
        m_versionLabel->setAttributedStringValue(updaterStyledText(installed, FigmaColor::text_6, FigmaTextStyle::footnote_1));
        m_versionLabel->setAccessibleName(UpdaterLocalizable::currentVersionParameterName());
    }
    if (m_availableVersionLabel) {
        // The green of a new version only where it can be had: an update this Mac cannot install
        // (another processor's build, a plain-http offer, a release note) reads as the installed one.
        const FigmaColor offeredColour = item->installRefusal() ? FigmaColor::text_6 : FigmaColor::other_discount;
        m_availableVersionLabel->setAttributedStringValue(updaterStyledText(offered, offeredColour, FigmaTextStyle::footnote_3));
        m_availableVersionLabel->setAccessibleName(UpdaterLocalizable::latestVersionParameterName());
    }
    tintArrow();
    if (m_iconImgView)
        m_iconImgView->setAccessibleName(name);
    if (m_checkBoxBtn)
        m_checkBoxBtn->setAccessibleName(name);
    setAccessibleName(name);
    refreshCheckbox();
    // Comes before layoutView, because a visible badge narrows the name and version columns.
    configureBadge(item->type());
    layoutView();
}

void UpdaterAppItemCell::configureBadge(UpdaterItemType type)
{
    if (!m_badgeView || !m_badgeLabel)
        return;
    QString text;
    QString tooltip;
    // The types without a badge are listed instead of using a default, so that the compiler can
    // point here when a new type is added.
    switch (type) {
    case UpdaterItemType::iOS:
        text = QStringLiteral("iOS");
        break;
    case UpdaterItemType::homebrew:
        text = QStringLiteral("Homebrew");
        tooltip = UpdaterLocalizable::homebrewManagedBadgeTooltip();
        break;
    case UpdaterItemType::testFlight:
    case UpdaterItemType::sparkle:
    case UpdaterItemType::electron:
    case UpdaterItemType::squirrel:
    case UpdaterItemType::appStore:
    case UpdaterItemType::custom:
        break;
    }
    m_badgeView->setHidden(text.isEmpty());
    // An empty text also clears the label, since a reused cell may still hold the badge text of
    // its previous item.
    if (text.isEmpty())
        m_badgeLabel->setStringValue(QString());
    else
        m_badgeLabel->setAttributedStringValue(updaterStyledText(text, FigmaColor::label_ios_txt_state, FigmaTextStyle::footnote_1,
                                                                 TextAlignment::center));
    // Set even when empty, so that a reused cell loses the Homebrew tooltip. Badge and label get
    // the same one.
    m_badgeView->setToolTip(tooltip);
    m_badgeLabel->setToolTip(tooltip);
}

// The cell does not change the item itself. If the delegate is gone, the item stays as it was and
// the refresh below turns the box back.
void UpdaterAppItemCell::onCheckBoxButton()
{
    if (const auto delegate = m_delegate.lock())
        delegate->onItemCheckboxClicked(m_item);
    // The box flipped itself on the click; the item's answer decides what it shows.
    refreshCheckbox();
}

void UpdaterAppItemCell::refreshCheckbox()
{
    if (!m_item || !m_checkBoxBtn)
        return;
    // Enabled and ticked are separate answers: an item that is selected but cannot be updated
    // shows a ticked, dimmed box that takes no click.
    const bool updatable = m_item->canBeUpdated();
    m_checkBoxBtn->setEnabled(updatable);
    m_checkBoxBtn->setAlphaValue(updatable ? 1.0 : 0.8);
    m_checkBoxBtn->setNewState(m_item->isSelected() ? ControlStateValue::on : ControlStateValue::off);
}

// ---- UpdaterSectionCellView

/// Hands the section's changes to the cell while it lives and still shows that section.
class UpdaterSectionCellView::SectionListener final : public UpdatesSectionListener
{
public:
    explicit SectionListener(UpdaterSectionCellView *cell) : m_cell(cell) {}
    void onSectionChanged() override
    {
        // The notice carries no section, so the controls are read from the one the cell holds now;
        // setSection takes this listener off a section it leaves.
        if (m_cell)
            m_cell->refreshControls();
    }

private:
    QPointer<UpdaterSectionCellView> m_cell;
};

void UpdaterSectionCellView::registerNib()
{
    registerCellForm<UpdaterSectionCellView>(NibName, &UpdaterSectionCellView::fillForm);
}

UpdaterSectionCellView *UpdaterSectionCellView::make(QWidget *parent)
{
    return makeFromForm<UpdaterSectionCellView>(NibName, parent);
}

void UpdaterSectionCellView::fillForm(UpdaterSectionCellView &cell)
{
    cell.resize(420, int(RowHeight));
    cell.m_checkBoxBtn = new CheckboxWithAccentBackground(&cell);
    cell.m_checkBoxBtn->setObjectName(QStringLiteral("checkBoxBtn"));
    cell.m_titleLabel = makeLabel(&cell);
    cell.m_triangleBtn = makeRemainsDisclosureButton(&cell);
    connect(cell.m_checkBoxBtn, &Button::activated, &cell, &UpdaterSectionCellView::onCheckBoxPressed);
    cell.m_checkBoxBtn->awakeFromNib();
    cell.awakeFromNib();
}

UpdaterSectionCellView::UpdaterSectionCellView(QWidget *parent)
    : TableCellView(parent), m_sectionListener(std::make_shared<SectionListener>(this))
{
}

// The section is not told. The listener's QPointer turns null with the cell, so a later notice has
// no effect.
UpdaterSectionCellView::~UpdaterSectionCellView() = default;

void UpdaterSectionCellView::awakeFromNib()
{
    TableCellView::awakeFromNib();
    // The unique connection lets awakeFromNib run twice without harm; with two connections one
    // click would toggle the section twice and leave it where it began.
    if (m_triangleBtn)
        connect(m_triangleBtn, &CustomDisclosureButton::action, this, &UpdaterSectionCellView::onExpandCollapsePressed,
                Qt::UniqueConnection);
    layoutView();
}

void UpdaterSectionCellView::layoutView()
{
    const double width = this->width();
    const double middle = height() / 2.0;
    if (m_checkBoxBtn)
        m_checkBoxBtn->setGeometry(QRectF(kCheckboxX, middle - kCheckboxSide / 2, kCheckboxSide, kCheckboxSide).toRect());
    // In a cell 420 wide the triangle covers 372 to 388, and the title runs from 58 to 364, 8
    // points short of it.
    if (m_triangleBtn)
        m_triangleBtn->setGeometry(QRectF(width - kTrailing - 16, middle - 8, 16, 16).toRect());
    if (m_titleLabel) {
        const double left = kCheckboxX + kCheckboxSide + 12.0;
        const double titleWidth = std::max(0.0, width - kTrailing - 16 - 8 - left);
        m_titleLabel->setPreferredMaxLayoutWidth(titleWidth);
        placeInSlot(m_titleLabel, QRectF(left, middle - 10, titleWidth, 20));
    }
}

void UpdaterSectionCellView::setSection(const UpdatesSectionPtr &section)
{
    // A section has a single listener, and another cell may have taken it over since. If cell B
    // now shows this cell's old section, that section's listener is B's and has to stay, or B
    // would stop following it.
    if (m_section && m_section != section && m_section->listener() == m_sectionListener)
        m_section->setListener({});
    m_section = section;
    if (m_section)
        m_section->setListener(m_sectionListener);
}

void UpdaterSectionCellView::configureWithSection(const UpdatesSectionPtr &section)
{
    setSection(section);
    if (!section)
        return;
    if (m_checkBoxBtn) {
        // Whether the section can be selected is read here, while its state and expansion are read
        // in refreshControls, which also runs on notices.
        m_checkBoxBtn->setEnabled(section->selectable());
        m_checkBoxBtn->setAlphaValue(section->selectable() ? 1.0 : 0.8);
        m_checkBoxBtn->setAccessibleName(section->title());
    }
    if (m_titleLabel)
        m_titleLabel->setAttributedStringValue(updaterStyledText(section->title(), FigmaColor::text_3, FigmaTextStyle::footnote_3));
    setAccessibleName(section->title());
    refreshControls();
}

void UpdaterSectionCellView::onExpandCollapsePressed()
{
    if (!m_section)
        return;
    if (const auto listener = m_listener.lock())
        listener->toggleExpansion(m_section);
    else
        refreshControls(); // the triangle turned by itself; nobody changed the section
}

void UpdaterSectionCellView::onCheckBoxPressed()
{
    if (!m_section)
        return;
    if (const auto manager = UpdatesManager::shared())
        manager->onUserChangedSelection();
    // A section in a state other than on becomes selected, so a partly selected one is first
    // completed and the next click clears it.
    m_section->setSelected(m_section->state() != UpdatesSection::on);
    // The box has flipped itself on the click; this sets it to the section's state even if the
    // selection did not change.
    refreshControls();
}

void UpdaterSectionCellView::refreshControls()
{
    if (!m_section)
        return;
    // Compared first because the triangle may already have turned itself on the click; setting it
    // again is then not needed.
    if (m_triangleBtn && m_triangleBtn->isExpanded() != m_section->isExpanded())
        m_triangleBtn->setIsExpanded(m_section->isExpanded());
    if (m_checkBoxBtn)
        setImageBasedOnState(*m_checkBoxBtn, m_section->state(), QStringLiteral("checkbox1"), QStringLiteral("checkbox0"),
                             QStringLiteral("checkbox2"));
}

} // namespace purgo
