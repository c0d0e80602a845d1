/*
 * Supplies the drawn parts of the imitated privacy pane: its palette and images, the section list
 * with its rows and cells, and the tab bar's background. A section's place in one list decides its
 * row, and switches map its value to a text key, an image name and a localised name. The table
 * controller registers a form that builds its view, then becomes the table's delegate and hands
 * out cells and row views on request. A cell reads its selection from the row view it sits in and
 * takes its colours, font and icon through the style functions. The tab bar draws its background
 * only after awakeFromNib, and its highlight only once it has been given a last tab.
 */
#include "toolkit/common-controls/diskaccess/GrantAccessHelpElements.h"

#include "toolkit/common-controls/diskaccess/DraggableLogoView.h"

#include "toolkit/common-controls/CommonControlsBundle.h"

#include "toolkit/cocoa/FontsManager.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/PackageBundle.h"

#include "platform/Bundle.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>

namespace purgo {

namespace {

// Colours from their components, made once on first use.
QColor gaColour(double r, double g, double b, double a = 1.0)
{
    // The casts make the narrowing to the float parameters explicit. A component such as
    // 0.39453125 is 101/256, which a float holds exactly, so nothing is lost there; one such as
    // 0.048 is rounded.
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

} // namespace

const QColor &GAStyles::textGrey()
{
    // A local static is initialised once, even when several threads arrive together, and the
    // reference stays valid until the program ends, so a caller may hold on to it. The other
    // colours follow the same pattern.
    static const QColor c = gaColour(0.39453125, 0.41015625, 0.44140625);
    return c;
}
const QColor &GAStyles::selectedCellText()
{
    static const QColor c = gaColour(0.94140625, 0.96875, 0.9921875);
    return c;
}
const QColor &GAStyles::sectionsBackground()
{
    static const QColor c = gaColour(0.94140625, 0.96875, 1.0);
    return c;
}
const QColor &GAStyles::selectedRow()
{
    static const QColor c = gaColour(0.43359375, 0.578125, 0.87890625);
    return c;
}
const QColor &GAStyles::tabBar()
{
    static const QColor c = gaColour(0.828125, 0.83984375, 0.859375);
    return c;
}
const QColor &GAStyles::selectedTab()
{
    static const QColor c = gaColour(0.94140625, 0.96875, 0.98828125);
    return c;
}
const QColor &GAStyles::rightPanel()
{
    static const QColor c = gaColour(0.875, 0.88671875, 0.9140625);
    return c;
}
const QColor &GAStyles::rightPanelBorder()
{
    static const QColor c = gaColour(0.859375, 0.87109375, 0.90234375);
    return c;
}
const QColor &GAStyles::lightBackground()
{
    static const QColor c = gaColour(0.9140625, 0.92578125, 0.953125);
    return c;
}
const QColor &GAStyles::darkBackground()
{
    static const QColor c = gaColour(0.89453125, 0.90625, 0.93359375);
    return c;
}
const QColor &GAStyles::calloutShadow()
{
    // The alpha of 0.32 is part of the colour. GAHelpLayoutViewController::drawShadows multiplies
    // it by the shadow's own opacity, so a change here and a change there add up.
    static const QColor c = gaColour(0.048, 0.24, 0.432, 0.32);
    return c;
}
const QColor &GAStyles::ringStart()
{
    static const QColor c = gaColour(0.6484375, 0.8046875, 0.95703125);
    return c;
}
const QColor &GAStyles::ringEnd()
{
    static const QColor c = gaColour(0.8046875, 0.87890625, 0.95703125);
    return c;
}
const QColor &GAStyles::step1Title()
{
    static const QColor c = gaColour(0.23046875, 0.23046875, 0.23046875, 0.78);
    return c;
}
const QColor &GAStyles::step2Title()
{
    static const QColor c = gaColour(0.4765625, 0.46875, 0.46484375);
    return c;
}
const QColor &GAStyles::step3Title()
{
    static const QColor c = gaColour(0.25, 0.36328125, 0.4765625);
    return c;
}
const QColor &GAStyles::step3Background()
{
    static const QColor c = gaColour(0.95703125, 0.9765625, 0.99609375);
    return c;
}

// Each source is tried only when the one before it gave a null image. A name that is found nowhere
// raises no error: the caller gets the application's icon instead, so a misspelt name shows up as
// a wrong picture, not as a gap.
QImage GAStyles::image(const QString &name)
{
    if (const platform::BundlePtr package = TQCommonCocoaControlsBundle::resourceBundle()) {
        const QImage image = PackageResources::image(*package, name);
        if (!image.isNull())
            return image;
    }
    if (const platform::BundlePtr application = platform::Bundle::mainBundle()) {
        const QImage image = PackageResources::image(*application, name);
        if (!image.isNull())
            return image;
    }
    const QImage icon = TQDraggableLogoView::applicationIcon();
    if (!icon.isNull())
        return icon;
    // A new QImage has uninitialised pixels, so it must be filled before it is handed out.
    QImage empty(10, 10, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    return empty;
}

AttributedString GAStyles::tabTitle(int index)
{
    QString title;
    switch (index) {
    case 0:
        title = GrantAccessHelpViewLocalizable::tabGeneral();
        break;
    case 1:
        title = GrantAccessHelpViewLocalizable::tabFileVault();
        break;
    case 2:
        title = GrantAccessHelpViewLocalizable::tabFirevall();
        break;
    case 3:
        title = GrantAccessHelpViewLocalizable::tabPrivacy();
        break;
    default:
        break;
    }
    AttributedString text{title, {}};
    // An index outside 0 to 3 leaves the title empty, and so does an empty translation; the text
    // then goes back without any attributes.
    if (title.isEmpty())
        return text;
    addAttribute(text, TextAttribute::foregroundColor, textGrey());
    addAttribute(text, TextAttribute::font, systemFont(7.0, SystemFontWeight::Regular));
    addAttribute(text, TextAttribute::kern, -0.3);
    return text;
}

// ---- sections

const QList<GASectionsTableType> &allGASectionsTableTypes()
{
    // The index in this list is the table's row. Full Disk Access stands at index 4 and must agree
    // with GASectionsTable::fullDiskAccessRow, so an entry added, removed or moved ahead of it
    // means changing that constant too.
    static const QList<GASectionsTableType> all{
        GASectionsTableType::microphone,      GASectionsTableType::speechRecognition, GASectionsTableType::accessibility,
        GASectionsTableType::inputMonitoring, GASectionsTableType::fullDiskAccess,    GASectionsTableType::filesAndFolders,
        GASectionsTableType::screenRecording, GASectionsTableType::mediaandAppleMusic, GASectionsTableType::homeKit};
    return all;
}

QString textKey(GASectionsTableType type)
{
    // The switch has no default case, which lets the compiler warn when a new section is not
    // handled. The empty string after it serves only a value outside the enumeration. The two
    // functions below are built the same way.
    switch (type) {
    case GASectionsTableType::microphone:
        return QStringLiteral("GAHV_sectionsTableMicrophone");
    case GASectionsTableType::speechRecognition:
        return QStringLiteral("GAHV_sectionsTableSpeechRecognition");
    case GASectionsTableType::accessibility:
        return QStringLiteral("GAHV_sectionsTableAccessibility");
    case GASectionsTableType::inputMonitoring:
        return QStringLiteral("GAHV_sectionsTableInputMonitoring");
    case GASectionsTableType::fullDiskAccess:
        return QStringLiteral("GAHV_sectionsTableFullDiskAccess");
    case GASectionsTableType::filesAndFolders:
        return QStringLiteral("GAHV_sectionsTableFilesandFolders");
    case GASectionsTableType::screenRecording:
        return QStringLiteral("GAHV_sectionsTableScreenRecording");
    case GASectionsTableType::mediaandAppleMusic:
        return QStringLiteral("GAHV_sectionsTableMediaandAppleMusic");
    case GASectionsTableType::homeKit:
        return QStringLiteral("GAHV_sectionsTableHomeKit");
    }
    return {};
}

QString imageName(GASectionsTableType type)
{
    switch (type) {
    case GASectionsTableType::microphone:
        return QStringLiteral("pref_ga_sections_microphone");
    case GASectionsTableType::speechRecognition:
        return QStringLiteral("pref_ga_sections_speech_recognition");
    case GASectionsTableType::accessibility:
        return QStringLiteral("pref_ga_sections_accessibility");
    case GASectionsTableType::inputMonitoring:
        return QStringLiteral("pref_ga_sections_input_monitoring");
    // These two sections share one folder image, so an image name does not identify a section;
    // textKey does.
    case GASectionsTableType::fullDiskAccess:
    case GASectionsTableType::filesAndFolders:
        return QStringLiteral("pref_ga_sections_input_folder");
    case GASectionsTableType::screenRecording:
        return QStringLiteral("pref_ga_sections_screen_recording");
    case GASectionsTableType::mediaandAppleMusic:
        return QStringLiteral("pref_ga_sections_media_and_music");
    case GASectionsTableType::homeKit:
        return QStringLiteral("pref_ga_sections_home");
    }
    return {};
}

QString name(GASectionsTableType type)
{
    // The text is asked for again at every call and not kept here, so a cell shows what the
    // localisation returns at the time of its refresh.
    switch (type) {
    case GASectionsTableType::microphone:
        return GrantAccessHelpViewLocalizable::sectionsTableMicrophone();
    case GASectionsTableType::speechRecognition:
        return GrantAccessHelpViewLocalizable::sectionsTableSpeechRecognition();
    case GASectionsTableType::accessibility:
        return GrantAccessHelpViewLocalizable::sectionsTableAccessibility();
    case GASectionsTableType::inputMonitoring:
        return GrantAccessHelpViewLocalizable::sectionsTableInputMonitoring();
    case GASectionsTableType::fullDiskAccess:
        return GrantAccessHelpViewLocalizable::sectionsTableFullDiskAccess();
    case GASectionsTableType::filesAndFolders:
        return GrantAccessHelpViewLocalizable::sectionsTableFilesAndFolders();
    case GASectionsTableType::screenRecording:
        return GrantAccessHelpViewLocalizable::sectionsTableScreenRecording();
    case GASectionsTableType::mediaandAppleMusic:
        return GrantAccessHelpViewLocalizable::sectionsTableMediaandAppleMusic();
    case GASectionsTableType::homeKit:
        return GrantAccessHelpViewLocalizable::sectionsTableHomeKit();
    }
    return {};
}

// ---- rows and cells

void GASectionRowView::drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect)
{
    // The painter belongs to the caller, so the changed composition mode is undone by the restore
    // below. With SourceOver the colour is laid over what is already painted, whatever mode the
    // painter came with.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(dirtyRect, GAStyles::selectedRow());
    painter.restore();
}

GASectionCellView::GASectionCellView(QWidget *parent) : TableCellView(parent)
{
    // Both children are owned by the cell as their parent widget; the members only watch them and
    // turn null if a child is deleted, which is why the methods below test them.
    iconImageView = new ImageView(this);
    nameLabel = new TQTextField(this);
    setObjectName(QStringLiteral("GASectionCellView_cellIdentifier"));
    // With no section set yet this hides both children, so a fresh cell shows nothing.
    refresh();
}

void GASectionCellView::setType(std::optional<GASectionsTableType> type)
{
    // Only stores the value. The caller must call refresh afterwards, as
    // GASectionsTable::viewForCell does, or the cell keeps showing its former content.
    m_type = type;
}

void GASectionCellView::setBackgroundStyle(BackgroundStyle style)
{
    TableCellView::setBackgroundStyle(style);
    // The selection can be read only when the direct parent is a row view. For a cell not yet
    // placed in a row, the last known selection stays and nothing is redrawn here.
    if (const auto *row = qobject_cast<const TableRowView *>(parentWidget())) {
        m_isSelected = row->isSelected();
        refresh();
    }
}

void GASectionCellView::refresh()
{
    const bool hasType = m_type.has_value();
    if (iconImageView)
        iconImageView->setVisible(hasType);
    if (nameLabel)
        nameLabel->setVisible(hasType);
    // Without a section only the visibility changes; the old text and image stay set but unseen,
    // and dereferencing m_type below would be invalid.
    if (!hasType)
        return;
    if (nameLabel) {
        AttributedString text{name(*m_type), {}};
        addAttribute(text, TextAttribute::foregroundColor, m_isSelected ? GAStyles::selectedCellText() : GAStyles::textGrey());
        addAttribute(text, TextAttribute::font, systemFont(6.0, SystemFontWeight::Regular));
        nameLabel->setAttributedStringValue(text);
    }
    if (iconImageView)
        iconImageView->setImage(GAStyles::image(imageName(*m_type)));
    // The new text can have another size hint, and the label's frame is computed from it, so the
    // layout follows each change of content.
    layoutView();
}

void GASectionCellView::layoutView()
{
    // An icon of 13 points and the name beside it, both centred on the row.
    const int side = 13;
    if (iconImageView)
        iconImageView->setGeometry(6, (height() - side) / 2, side, side);
    if (nameLabel) {
        // In a cell 110 wide and 21 high the icon is at x 6, y 4. The label starts at 6 + 13 + 5 =
        // 24 and is 110 - 13 - 17 = 80 wide, so it ends at 104 and leaves 6 free on the right. The
        // maximum with 0 keeps a very narrow cell from giving a negative width.
        const QSize text = nameLabel->sizeHint();
        nameLabel->setGeometry(6 + side + 5, (height() - text.height()) / 2, std::max(0, width() - side - 17), text.height());
    }
}

GASectionListScrollView::GASectionListScrollView(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table follows the size of the viewport instead of keeping its own, so its rows fill the
    // width of the list.
    setWidgetResizable(true);
}

void GASectionListScrollView::wheelEvent(QWheelEvent *event)
{
    // The imitation never scrolls; the event goes no further either.
    event->accept();
}

// ---- the section list

GASectionsTable::GASectionsTable(QObject *parent) : ViewController(QStringLiteral("GASectionsTable"), parent)
{
    // The form is registered under its name once; later controllers find it there and reuse it.
    // The builder captures nothing and works on the owner it is given, so it does not depend on
    // the controller that happened to register it.
    if (!NibRegistry::hasNib(nibName())) {
        NibRegistry::registerNib(nibName(), [](QObject *owner) {
            auto *controller = qobject_cast<GASectionsTable *>(owner);
            // An owner of another class cannot take this view, so the builder reports failure
            // before it creates any widget.
            if (!controller)
                return false;
            auto *scroll = new GASectionListScrollView;
            auto *table = new TableView;
            // The scroll area takes ownership of the table; the controller keeps only a guarded
            // pointer to it.
            scroll->setWidget(table);
            controller->tableView = table;
            controller->setView(scroll);
            return true;
        });
    }
}

void GASectionsTable::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (!tableView)
        return;
    // A child widget paints its palette's window colour by itself only with this flag; without it
    // the colour set below would not show.
    tableView->setAutoFillBackground(true);
    QPalette palette = tableView->palette();
    palette.setColor(QPalette::Window, GAStyles::sectionsBackground());
    tableView->setPalette(palette);
    tableView->setDelegate(this); // reloads
    // Selecting comes after the delegate is set, because the rows come from the delegate and there
    // is none to select before. The row passes shouldSelectRow, which refuses all others.
    tableView->selectRow(fullDiskAccessRow);
}

int GASectionsTable::numberOfRows(const TableView &) const
{
    return int(allGASectionsTableTypes().size());
}

QWidget *GASectionsTable::viewForCell(TableView &, int, int row)
{
    if (row < 0 || row >= allGASectionsTableTypes().size())
        return nullptr;
    // A new cell without a parent is made for every request and handed over to the caller; no cell
    // is kept or reused here. A row outside the list was already answered with null.
    auto *cell = new GASectionCellView;
    cell->setObjectName(m_sectionCellViewCellIdentifier);
    cell->setType(allGASectionsTableTypes().at(row));
    cell->refresh();
    return cell;
}

double GASectionsTable::heightOfRow(const TableView &, int) const
{
    return rowHeight;
}

bool GASectionsTable::shouldSelectRow(const TableView &, int row) const
{
    return row == fullDiskAccessRow;
}

TableRowView *GASectionsTable::rowViewForRow(TableView &, int)
{
    // The type matters beyond the selection colour: GASectionCellView finds out whether it is
    // selected by casting its parent to TableRowView.
    auto *rowView = new GASectionRowView;
    rowView->setObjectName(QStringLiteral("GASectionRowView"));
    return rowView;
}

// ---- the tab bar

void GASelectedTabView::setLastTab(QWidget *tab)
{
    // The tab is watched and not owned. If it is deleted the pointer turns null, and drawRect then
    // leaves the highlight out.
    m_lastTab = tab;
    setNeedsDisplay();
}

QRectF GASelectedTabView::highlightRect(const QRectF &tabFrame)
{
    // 3 points right of the tab, 8 wider, its height, and 1 point up: the system's bar draws
    // from the bottom, so its "1 point above the tab's origin" is 1 point up here.
    return QRectF(tabFrame.x() + 3.0, tabFrame.y() - 1.0, tabFrame.width() + 8.0, tabFrame.height());
}

double GASelectedTabView::highlightCornerRadius(const QRectF &tabFrame)
{
    // The limit itself counts as low: a tab of exactly 8 points gets square corners.
    return tabFrame.height() > 8.0 ? 3.0 : 0.0;
}

void GASelectedTabView::awakeFromNib()
{
    View::awakeFromNib();
    // Until this runs, the flag is false and drawRect paints no bar. A form built in code must
    // therefore call awakeFromNib itself, as the help's form does.
    m_layerBacked = true;
    m_cornerRadius = 3.0;
    setNeedsDisplay();
}

void GASelectedTabView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The order matters: the bar first, then the inherited drawing, then the highlight over both.
    // The tabs are child widgets and paint after this view, so their titles stay on top of the
    // highlight.
    if (m_layerBacked) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.fillPath(bar, GAStyles::tabBar());
    }
    View::drawRect(painter, dirtyRect);
    if (m_lastTab) {
        const QRectF frame(m_lastTab->geometry());
        const double radius = highlightCornerRadius(frame);
        QPainterPath highlight;
        highlight.addRoundedRect(highlightRect(frame), radius, radius);
        painter.fillPath(highlight, GAStyles::selectedTab());
        // A line of width 0 is a hairline of the same colour.
        painter.setPen(QPen(GAStyles::selectedTab(), 0));
        painter.drawPath(highlight);
    }
    painter.restore();
}

} // namespace purgo
