#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "screens/preferences/PreferencesControls.h"

#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/ImageView.h"
#include "foundation/base/MacOSVersion.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"
#include "screens/preferences/PreferencesServices.h"
#include "foundation/utilities/FileManagerUtils.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtGui/QGuiApplication>

#include <cmath>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

/// An image of the bundle, or a small drawing of ours when the bundle has none.
QImage imageOrDrawn(const QString &name, const std::function<void(QPainter &)> &draw, int side = 16)
{
    QImage image = namedImage(name);
    if (!image.isNull())
        return image;
    image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before anything is painted on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The callback paints in pixels of a square `side` wide, 16 unless the caller says otherwise,
    // so its coordinates must fit that size.
    draw(painter);
    return image;
}

QImage radioImage(bool on)
{
    return imageOrDrawn(on ? QStringLiteral("radiobutton1") : QStringLiteral("radiobutton0"), [on](QPainter &p) {
        p.setPen(QPen(color(FigmaColor::stroke_1).resolved(), 1));
        p.setBrush(on ? color(FigmaColor::preferencestoolbar_bg_select).resolved() : QColor(Qt::white));
        // The circle runs from 1.5 to 14.5 and the dot below from 5.5 to 10.5, so both are centred
        // on 8, the middle of the 16-pixel image.
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
        }
    });
}

// `state` picks the fill: 0 for the normal face, 1 for hover, and any other value for pressed. It
// affects only the painted version; a bundle image is chosen by `name` alone.
QImage signImage(const QString &name, bool plus, int state)
{
    return imageOrDrawn(name, [plus, state](QPainter &p) {
        QColor fill = state == 0 ? QColor(0xF4, 0xF8, 0xFD) : state == 1 ? QColor(0xE6, 0xF0, 0xFC) : QColor(0xD3, 0xE5, 0xFA);
        p.setPen(QPen(color(FigmaColor::stroke_1).resolved(), 1));
        p.setBrush(fill);
        // The frame runs from 0.5 to 21.5 in the 22-pixel image; the half-pixel offset puts its
        // 1-pixel line exactly on one row of pixels. The strokes cross at 11, the centre.
        p.drawRoundedRect(QRectF(0.5, 0.5, 21, 21), 4, 4);
        p.setPen(QPen(color(FigmaColor::preferences_text_category).resolved(), 1.6));
        p.drawLine(QPointF(7, 11), QPointF(15, 11));
        if (plus)
            p.drawLine(QPointF(11, 7), QPointF(11, 15));
    }, 22);
}

} // namespace

QImage revealInFinderImage(int state)
{
    return imageOrDrawn(QStringLiteral("reveal_in_finder"), [state](QPainter &p) {
        p.setPen(Qt::NoPen);
        // The factor is 100, 115 or 130 for the states 0, 1 and 2, and 100 leaves the colour as it
        // is. The bundle image has one name for all states, so the three differ only when the
        // arrow is painted here.
        p.setBrush(color(FigmaColor::link_state).resolved().darker(100 + 15 * state));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(7, 5), QPointF(10, 8));
        p.drawLine(QPointF(10, 8), QPointF(7, 11));
    });
}


// Ties a checkbox and a setting together in both directions. The box takes the current value
// first; after that, a click writes the setting and a change of the setting updates the box.
void bindCheckbox(TQCheckboxButton &box, const PreferenceItem<bool>::Ptr &setting)
{
    box.setOn(setting->value());
    // This copy of the shared pointer keeps the setting alive as long as the connection exists, so
    // the caller need not hold on to it.
    QObject::connect(&box, &Button::activated, &box, [&box, setting] { setting->setValue(box.isOn()); });
    PreferenceItem<bool> *const item = setting.get(); // the sender: the connection ends with it
    // Capturing the shared pointer here would let the setting own a connection that owns the
    // setting, and it would never be freed.
    QObject::connect(item, &PreferenceItemBase::changed, &box, [&box, item] { box.setOn(item->value()); });
}

void revealPathInFinder(const QString &path)
{
    // fromLocalFile takes a plain path, so spaces or a # in a folder name need no escaping by the
    // caller.
    Workspace::revealInFinderUrl(QUrl::fromLocalFile(path));
}

bool preferencesSystemIs15OrLater()
{
    return PreferencesServices::current().systemIsAtLeast(QStringLiteral("15.0"));
}

// The base class runs first so that the two values set after it are the ones that last.
void PreferencesTabCell::awakeFromNib()
{
    ButtonCellWithPadding::awakeFromNib();
    imagePaddingTop = 8;
    textPaddingTop = 1;
}

// The base set-up comes first and the paddings after it, so these values win. The text starts at 6
// on system 15 or later and at 8 before.
void PreferencesCheckboxButtonCell::applyPaddings(bool macOS15OrLater)
{
    TQPreferencesCheckboxButtonP8605Cell::awakeFromNib();
    imagePaddingLeft = 1;
    textPaddingLeft = macOS15OrLater ? 6 : 8;
    textPaddingTop = -1;
}

void PreferencesRadioButtonCellsWithPaddings::applyPaddings(bool macOS15OrLater)
{
    TQButtonCellWithPaddingLocal::awakeFromNib();
    textPaddingLeft = macOS15OrLater ? -3 : -1;
    textPaddingTop = -1;
}

// Starts from the ordinary checkbox paddings and moves the text 7 further to the right in both
// cases: 6 becomes 13, and 8 becomes 15.
void HelperCheckboxCell::applyHelperPaddings(bool macOS15OrLater)
{
    PreferencesCheckboxButtonCell::applyPaddings(macOS15OrLater);
    textPaddingLeft = macOS15OrLater ? 13 : 15;
    textPaddingTop = -1;
    imagePaddingLeft = 1;
}

// A null `cell` means the ordinary checkbox cell. A caller can pass another padded cell to change
// the spacing.
PreferencesCheckbox::PreferencesCheckbox(QWidget *parent, std::unique_ptr<ButtonCellWithPadding> cell) : TQCheckboxButton(parent)
{
    if (!cell)
        cell = std::make_unique<PreferencesCheckboxButtonCell>();
    // The cell is set up before it is handed over, since the local pointer is empty after the
    // move.
    cell->awakeFromNib();
    setCell(std::move(cell));
    setImage(namedImage(QStringLiteral("checkbox0")));
    setAlternateImage(namedImage(QStringLiteral("checkbox1")));
}

void PreferencesCheckbox::setStyledTitle(const QString &title, const std::shared_ptr<MarkupStyleBridge> &style)
{
    setTitle(title);
    setAttributedTitle(style->convertString(title));
    // The alternate title gets the same text and style, so the label does not change when the box
    // is switched on.
    setAttributedAlternateTitle(style->convertString(title));
}

QSize PreferencesCheckbox::sizeHint() const
{
    QSize size = TQCheckboxButton::sizeHint();
    // Adds room for the text padding, rounded up, plus 4: a padding of 6 widens the hint by 10,
    // one of 13 by 17. A negative padding counts as 0 and adds just the 4. A cell of another type
    // leaves the width as the base class gives it.
    if (const auto *padded = dynamic_cast<const ButtonCellWithPadding *>(cell()))
        size.rwidth() += static_cast<int>(std::ceil(std::max(0.0, padded->textPaddingLeft))) + 4;
    return size;
}

// Builds the title style once and keeps it, so later changes of the title or the enabled state
// only convert the text again.
TQPreferencesRadioButton::TQPreferencesRadioButton(QWidget *parent) : Button(parent)
{
    m_style = std::make_shared<MarkupStyleBridge>();
    m_style->objcApplyWithFigmaStyle(FigmaTextStyle::preferences_body2, FigmaColor::preferences_text_title,
                                     MarkupStyleBridge::DefaultTag());
    ParagraphStyle paragraph;
    paragraph.firstLineHeadIndent = 8;
    paragraph.lineBreakMode = LineBreakMode::byTruncatingTail;
    m_style->setParagraphStyle(paragraph, MarkupStyleBridge::DefaultTag());
    auto cell = std::make_unique<PreferencesRadioButtonCellsWithPaddings>();
    cell->awakeFromNib();
    setCell(std::move(cell));
    setImagePosition(ImagePosition::imageLeft);
    setImage(radioImage(false));
}

QSize TQPreferencesRadioButton::sizeHint() const
{
    // Room for the title's first-line indent.
    return Button::sizeHint() + QSize(12, 0);
}

// The image is set here because the two faces are separate pictures. Every state other than 0
// shows the filled one.
void TQPreferencesRadioButton::setState(int state)
{
    Button::setState(state);
    setImage(radioImage(state != 0));
}

void TQPreferencesRadioButton::setTitle(const QString &title)
{
    const QString old = Button::title();
    Button::setTitle(title);
    // The styled title is rebuilt only when the stored title really changed, so setting the same
    // text again costs no conversion.
    if (Button::title() != old)
        rebuildTitle();
}

void TQPreferencesRadioButton::setEnabled(bool enabled)
{
    Button::setEnabled(enabled);
    // Unlike in setTitle, the styled title is rebuilt on every call, even when the enabled state
    // stays the same.
    rebuildTitle();
}

void TQPreferencesRadioButton::rebuildTitle()
{
    ++m_titleBuilds;
    setAttributedTitle(m_style->convertString(Button::title()));
}

void PreferencesTabbarBackgroundView::drawRect(QPainter &painter, const QRectF &)
{
    // Paints the whole view whatever part was asked for, so the rounded border always comes out
    // complete.
    CommonComponentsDrawer::drawRectWithGradiendBorderInRect(painter, QRectF(rect()), 8, color(FigmaColor::bg_10),
                                                             color(FigmaColor::stroke_1), color(FigmaColor::stroke_1));
}

void SettingsActionButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    m_faces = {namedImage(QStringLiteral("pref_button")), namedImage(QStringLiteral("pref_button_hover")),
               namedImage(QStringLiteral("pref_button_cliked"))};
    setImages(m_faces);
    // The images are the button's face, stretched behind its title (drawn here, not by the cell).
    setImagePosition(ImagePosition::noImage);
}

// Paints the face first and lets the base class draw over it; the other way round the face would
// cover the title. Pressed is tested before hovered, because a pressed button normally has the
// pointer over it as well.
void SettingsActionButton::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    const QImage &face = isPressed() ? m_faces.alternativeImage : isHovered() ? m_faces.hoverImage : m_faces.image;
    if (!face.isNull()) {
        // A flat face: its colour in a rounded rectangle of the button's size.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Only the colour of the middle pixel is used, (10, 10) for a 20 by 20 image, so the size
        // of the image does not matter. The null check above guarantees that there is a pixel to
        // read.
        painter.setBrush(face.pixelColor(face.width() / 2, face.height() / 2));
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
        painter.restore();
    }
    HoverCustomButton::drawRect(painter, dirtyRect);
}

QSize SettingsActionButton::sizeHint() const
{
    return HoverCustomButton::sizeHint() + QSize(32, 0);
}

CustomButtonStyleModifierPtr SettingsActionButton::styleModifier() const
{
    return purgo::modifier(FigmaCustomButtonStyle::settingsActionButton);
}

CustomButtonStyleModifierPtr PreferencesButton::styleModifier() const
{
    // The modifier is built on the first call and then shared by all buttons of this class, so it
    // must not be changed for a single one.
    static const CustomButtonStyleModifierPtr shared = CustomButtonStyle::modifier({
        CustomButtonStyleDefaultModifier::baseLineOffset(2),
        CustomButtonStyleDefaultModifier::textColor(QColor(0x4F, 0x6B, 0xB3)),
        CustomButtonStyleDefaultModifier::customHeadIndent(20),
        CustomButtonStyleDefaultModifier::customTailIndent(20),
    });
    return shared;
}

void PreferencesPlusCustomButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    // The images are passed in the order normal, hover, pressed, and the state number has to match
    // the name beside it, or the painted versions would show the wrong face.
    setWithImage(signImage(QStringLiteral("btn_+"), true, 0), signImage(QStringLiteral("btn_+_hover"), true, 1),
                 signImage(QStringLiteral("btn_+_click"), true, 2));
}

void PreferencesMinusCustomButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setWithImage(signImage(QStringLiteral("btn_-"), false, 0), signImage(QStringLiteral("btn_-_hover"), false, 1),
                 signImage(QStringLiteral("btn_-_click"), false, 2));
}

// Lays out icon, text and reveal button in one line; the text takes the spare width. The cell is
// empty until configureWithWithName fills it.
PrefsTableCellView::PrefsTableCellView(QWidget *parent) : TableCellViewWithTracking(parent)
{
    setObjectName(QStringLiteral("MainCell"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    auto *image = new ImageView(this);
    image->setFixedSize(16, 16);
    // configureWithWithName casts this member back to ImageView without a check, so nothing but an
    // ImageView may be stored in it.
    imageView = image;
    textField = new TQTextField(this);
    textField->setTextColor(color(FigmaColor::preferences_text_title).resolved());
    textField->setToolTip(QString());
    auto *button = new HoverCustomButton(this);
    button->awakeFromNib();
    button->setWithImage(revealInFinderImage(0), revealInFinderImage(1), revealInFinderImage(2));
    button->setFixedSize(16, 16);
    button->setToolTip(PreferencesWCLocalizable::skipListTableRevealInFinderButtonToolTip());
    // Hidden at first; mouseEntered shows it, and only for a row that has a path to reveal.
    button->setHidden(true);
    connect(button, &Button::activated, this, [this] { openButtonPressed(); });
    openButton = button;
    layout->addWidget(image, 0, Qt::AlignVCenter);
    layout->addWidget(textField, 1, Qt::AlignVCenter);
    layout->addWidget(button, 0, Qt::AlignVCenter);
}

// Fills the cell for one row and can be called again for another. A missing name is treated as an
// empty text, and the tooltip shows the full text that may be shortened in the field.
void PrefsTableCellView::configureWithWithName(const std::optional<QString> &name, const QImage &icon,
                                               const std::optional<QString> &revealPath)
{
    const auto style = MarkupStyleBridge::attributedString(FigmaColor::preferences_text_title, TextAlignment::left,
                                                           LineBreakMode::byTruncatingMiddle, std::nullopt, std::nullopt,
                                                           FigmaTextStyle::popups_footnote102);
    const QString shown = DisplayPathUtility::convertPath(name.value_or(QString()));
    textField->setAttributedStringValue(style->convertString(MarkupStyleBridge::prepareString(shown)));
    textField->setToolTip(shown);
    // Cleared first so that a cell used again does not keep the path of its earlier row. The new
    // path is stored only if the file check passes now; it is not repeated at the click.
    m_revealPath.reset();
    if (revealPath && FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(*revealPath))
        m_revealPath = revealPath;
    m_icon = icon;
    static_cast<ImageView *>(imageView.data())->setImage(icon);
}

void PrefsTableCellView::openButtonPressed()
{
    if (m_revealPath)
        PreferencesServices::current().revealInFinder(*m_revealPath);
}

void PrefsTableCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    if (m_revealPath && openButton)
        openButton->setHidden(false);
}

// Hides the button without looking at the path, so it also disappears if the cell was filled again
// while the pointer was over it.
void PrefsTableCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    if (openButton)
        openButton->setHidden(true);
}

void PrefsTableCellView::setBackgroundStyle(BackgroundStyle)
{
    // The requested style is ignored and the normal one passed on, so the cell keeps its look when
    // the row is selected.
    TableCellViewWithTracking::setBackgroundStyle(BackgroundStyle::normal);
}

void PrefsTableRowView::setSeparator(quint32 separator)
{
    m_separator = separator;
    setNeedsDisplay();
}

// The row cannot see its neighbours, so TableRowsSelection::apply tells it about them. Like the
// other setters here, it asks for a redraw because the separator may appear or vanish.
void PrefsTableRowView::setPreviousRowSelected(bool selected)
{
    m_previousSelected = selected;
    setNeedsDisplay();
}

void PrefsTableRowView::setNextRowSelected(bool selected)
{
    m_nextSelected = selected;
    setNeedsDisplay();
}

// Tells where the separator goes, if there is one: 1 means the top edge, 2 the bottom edge, and 0
// or any other value none. In a row 30 high, the bottom line covers 29 to 30. A line is dropped
// when this row, or the neighbour on that side, is selected, so no line touches a selection.
std::optional<QRectF> PrefsTableRowView::separatorRect() const
{
    if (isSelected() || m_separator == 0)
        return std::nullopt;
    if (m_separator == 1)
        return m_previousSelected ? std::nullopt : std::optional<QRectF>(QRectF(0, 0, width(), 1.0));
    if (m_separator == 2)
        return m_nextSelected ? std::nullopt : std::optional<QRectF>(QRectF(0, height() - 1.0, width(), 1.0));
    return std::nullopt;
}

void PrefsTableRowView::drawSelectionInRect(QPainter &painter, const QRectF &)
{
    painter.fillRect(QRectF(rect()), color(FigmaColor::bg_4).resolved());
}

void PrefsTableRowView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // Fill and line never meet in one row, since separatorRect gives nothing for a selected row.
    if (isSelected())
        drawSelectionInRect(painter, dirtyRect);
    if (const auto line = separatorRect())
        painter.fillRect(*line, color(FigmaColor::stroke_1).resolved());
}

PrefsTableGroupCellView::PrefsTableGroupCellView(QWidget *parent) : TableCellViewWithTracking(parent)
{
    setObjectName(QStringLiteral("GroupCell"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    titleField = new TQTextField(this);
    layout->addWidget(titleField, 1, Qt::AlignVCenter);
}

void PrefsTableGroupCellView::configureWithString(const QString &title)
{
    const auto style = MarkupStyleBridge::attributedString(FigmaColor::preferences_text_category, TextAlignment::left,
                                                           LineBreakMode::byWordWrapping, std::nullopt, std::nullopt,
                                                           FigmaTextStyle::popups_subtitle103);
    titleField->setAttributedStringValue(style->convertString(MarkupStyleBridge::prepareString(title)));
}

void PrefsTableGroupRowView::drawRect(QPainter &painter, const QRectF &)
{
    // The two side insets are negative, 1 plus the table's border offset, while the other two stay
    // 0.
    const double side = -(1 + CommonComponentsDrawer::tableViewBorderOffset);
    CommonComponentsDrawer::drawSectionInRect(painter, QRectF(rect()), color(FigmaColor::bg_10), color(FigmaColor::pop_up_bg4),
                                              color(FigmaColor::stroke_1), EdgeInsets{0, side, 0, side}, 0);
}

// Builds the common layout of a list pane: title, boxed table, then plus, minus and hint. The
// widgets belong to `pane`, and the returned struct only points to them. `pane` must not have a
// layout yet, because Qt does not replace an existing one.
PreferencesListFrame buildPreferencesListFrame(QWidget *pane, QWidget *table, const QString &titleText, const QString &hintText)
{
    PreferencesListFrame frame;
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(40, 22, 40, 24);
    column->setSpacing(10);
    frame.title = new TQTextField(pane);
    column->addWidget(frame.title);

    frame.box = new BorderedView(pane);
    frame.box->setFillColor(color(FigmaColor::bg_10));
    frame.box->setBorderColor(color(FigmaColor::stroke_1));
    frame.box->setBorderWidth(1);
    frame.box->setCornerRadius(8);
    auto *boxLayout = new QVBoxLayout(frame.box);
    // One pixel on each side keeps the table off the box's border, which is 1 wide.
    boxLayout->setContentsMargins(1, 1, 1, 1);
    frame.scroll = new QScrollArea(frame.box);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame.scroll->viewport()->setAutoFillBackground(false);
    // The scroll area becomes the owner of the table and switches its background fill on, so the
    // fill can only be turned off after this call.
    frame.scroll->setWidget(table);
    table->setAutoFillBackground(false); // the box's colour shows through
    frame.scroll->setFixedHeight(300);
    boxLayout->addWidget(frame.scroll);
    column->addWidget(frame.box);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    frame.plus = new PreferencesPlusCustomButton(pane);
    frame.plus->awakeFromNib();
    frame.plus->setFixedSize(22, 22);
    frame.minus = new PreferencesMinusCustomButton(pane);
    frame.minus->awakeFromNib();
    frame.minus->setFixedSize(22, 22);
    // A new list has no selection to remove; the pane that uses the frame has to enable the
    // button.
    frame.minus->setEnabled(false);
    frame.hint = new TQTextField(pane);
    frame.hint->setPreferredMaxLayoutWidth(640);
    buttons->addWidget(frame.plus, 0, Qt::AlignTop);
    buttons->addWidget(frame.minus, 0, Qt::AlignTop);
    buttons->addSpacing(10);
    buttons->addWidget(frame.hint, 1, Qt::AlignTop);
    column->addLayout(buttons);
    column->addStretch(1);

    auto hint = MarkupStyleBridge::attributedString(FigmaColor::preferences_text_category, TextAlignment::left,
                                                    LineBreakMode::byWordWrapping, std::nullopt, std::nullopt,
                                                    FigmaTextStyle::popups_footnote101);
    // Parts of the hint inside a "mono" tag get the fixed-width font, so the tag in the hint text
    // must have this name.
    hint->setFont(monospacedFontFor(FigmaTextStyle::popups_footnote101), QStringLiteral("mono"));
    frame.hint->setAttributedStringValue(hint->convertString(hintText));
    const auto title = MarkupStyleBridge::attributedString(FigmaColor::preferences_text_title, TextAlignment::left,
                                                           LineBreakMode::byTruncatingMiddle, std::nullopt, std::nullopt,
                                                           FigmaTextStyle::popups_subtitle102);
    frame.title->setAttributedStringValue(title->convertString(titleText));
    return frame;
}

// Replaces the selection and drops negative rows and those the m_selectable test refuses. The set
// is taken by value, so passing the current selection still works after the clear.
void TableRowsSelection::set(QSet<int> rows)
{
    m_rows.clear();
    for (const int row : rows) {
        if (row >= 0 && m_selectable(row))
            m_rows.insert(row);
    }
}

// Works out the new selection from a click. With rows 1 and 3 selected, a plain click on 3 leaves
// only 3. With Control, Meta or Shift held, a click on 3 leaves 1, and one on 5 gives 1, 3 and 5;
// Shift adds a single row, not a range. A negative row clears the selection unless one of these
// keys is held.
void TableRowsSelection::tableSelected(int row)
{
    // The keys are read at this moment and not from the event, so the method has to run while the
    // click is being handled.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    const bool extend = modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier);
    QSet<int> rows = extend ? m_rows : QSet<int>{};
    if (row >= 0) {
        if (extend && rows.contains(row))
            rows.remove(row);
        else
            rows.insert(row);
    }
    set(rows);
}

// Copies the selection to the row views. It has to be called after each change of the set, as
// neither set nor tableSelected touches the table.
void TableRowsSelection::apply(TableView &table) const
{
    for (int row = 0; row < table.numberOfRows(); ++row) {
        TableRowView *view = table.rowViewAtRow(row, false);
        // A row without a view is skipped, so it keeps nothing of the selection until apply runs
        // again once it has one.
        if (!view)
            continue;
        view->setSelected(m_rows.contains(row));
        if (auto *plain = qobject_cast<PrefsTableRowView *>(view)) {
            // With only row 2 selected, row 1 learns that its next row is selected and row 3 that
            // its previous one is. Row 0 asks for -1, which set never lets in, so the answer is
            // false.
            plain->setPreviousRowSelected(m_rows.contains(row - 1));
            plain->setNextRowSelected(m_rows.contains(row + 1));
        }
        view->update();
    }
}

} // namespace purgo
