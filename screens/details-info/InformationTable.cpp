/*
 * Shows title and value pairs as rows in which all titles share one column width. New data reloads
 * the table, which asks its delegate for a cell per row; each cell measures its title and reports
 * the width to the shared width controller, if one is set. When the controller announces a change,
 * its listening cells take the new maximum and lay out again, shortening values that no longer
 * fit. The surrounding scroll view never scrolls: it is made tall enough for its rows and passes
 * wheel events to its ancestors.
 */
#include "screens/details-info/InformationTable.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/AppearanceObserver.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetricsF>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

constexpr int ColumnGap = 12;

AttributedString cellText(const QString &text, FigmaColor colour, TextAlignment alignment, LineBreakMode mode)
{
    return MarkupStyleBridge::attributedString(colour, alignment, mode, std::nullopt, std::nullopt, FigmaTextStyle::footnote_2)
        ->convertString(MarkupStyleBridge::prepareString(text));
}

// Takes the font of the first run that has one, so text with mixed fonts is measured by that font
// alone. Without any, the default QFont is returned.
QFont fontOf(const AttributedString &text)
{
    for (const AttributedString::Run &run : text.runs) {
        const QVariant font = run.attributes.value(TextAttribute::font);
        if (font.canConvert<QFont>())
            return font.value<QFont>();
    }
    return QFont();
}

} // namespace

// --- scroll view -------------------------------------------------------------------------------

ScrollDisabledScrollView::ScrollDisabledScrollView(QWidget *parent) : QScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Stretches the table to the viewport, so the cells follow the width of the surrounding
    // layout.
    setWidgetResizable(true);
}

void ScrollDisabledScrollView::wheelEvent(QWheelEvent *event)
{
    // Not ours: the event goes on, unchanged, up the views around us until one takes it.
    const QPointF global = event->globalPosition();
    for (QWidget *next = parentWidget(); next; next = next->parentWidget()) {
        // Positions are local to the receiver, so each ancestor gets its own copy with the point
        // mapped into its coordinates.
        QWheelEvent forwarded(next->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(), event->buttons(),
                              event->modifiers(), event->phase(), event->inverted(), event->source());
        QCoreApplication::sendEvent(next, &forwarded);
        if (forwarded.isAccepted() || next->isWindow())
            break;
    }
    // Accepted even if no ancestor took it, otherwise Qt would itself propagate the event to the
    // parents a second time.
    event->accept();
}

// --- cell --------------------------------------------------------------------------------------

class InformationTableCellView::WidthListener final : public EqualWidthControllerListener
{
public:
    explicit WidthListener(InformationTableCellView *cell) : m_cell(cell) {}
    void equalWidthControllerDidChange(EqualWidthController &controller) override
    {
        // The pointer clears itself when the cell is destroyed, so a late notice does nothing.
        if (m_cell) {
            m_cell->m_widthConstraint = controller.maxWidth();
            m_cell->layoutLabels();
        }
    }

private:
    QPointer<InformationTableCellView> m_cell;
};

const QString InformationTableCellView::CellIdentifier = QStringLiteral("CellIdentifier");

InformationTableCellView::InformationTableCellView(QWidget *parent)
    : TableCellView(parent), m_listener(std::make_shared<WidthListener>(this))
{
    setObjectName(CellIdentifier);
    titleLabel = new TQTextField(this);
    dataLabel = new TQTextField(this);
}

InformationTableCellView::~InformationTableCellView()
{
    setWidthController(nullptr);
}

// The old controller is left before the new one is joined, so a cell listens to one at most. Null
// only detaches; the last column width stays in use.
void InformationTableCellView::setWidthController(std::shared_ptr<EqualWidthController> controller)
{
    if (m_widthController)
        m_widthController->listeners().removeListener(m_listener, m_listener.get());
    m_widthController = std::move(controller);
    if (m_widthController)
        m_widthController->listeners().addListener(m_listener);
}

void InformationTableCellView::configure(const QString &title, const QString &info)
{
    const AttributedString titleText = cellText(title, FigmaColor::text_7, TextAlignment::left, LineBreakMode::byWordWrapping);
    // Measured by the label's own layout on one line (the style's spacing included): the column
    // gets the width the widest title takes as drawn, so no title wraps inside it.
    titleLabel->setPreferredMaxLayoutWidth(0);
    titleLabel->setAttributedStringValue(titleText);
    // Stored before the width is reported: a change notice lays this cell out again, and that
    // reads m_info.
    m_info = info;
    if (m_widthController) {
        // The larger of the two measures wins: a text advance of 71.3 rounds up to 72, but a size
        // hint of 76 makes the cell report 76.
        const double width = std::max(std::ceil(QFontMetricsF(fontOf(titleText)).horizontalAdvance(titleText.string)),
                                      double(titleLabel->sizeHint().width()));
        m_widthController->reportWidth(width);
        m_widthConstraint = m_widthController->maxWidth();
    }
    layoutLabels();
}

// Shortens from the full m_info each time, so a value cut in a narrow cell returns whole once the
// cell widens. With a width of 300 and a title column of 80, 300 - 80 - 12 leaves 208 for the
// value; a longer one loses its middle and keeps its full text as a tooltip.
void InformationTableCellView::showInfo()
{
    const double available = qMax(0, width() - int(m_widthConstraint) - ColumnGap);
    AttributedString text = cellText(m_info, FigmaColor::text_9, TextAlignment::right, LineBreakMode::byTruncatingMiddle);
    const QFontMetricsF metrics(fontOf(text));
    if (available > 0 && metrics.horizontalAdvance(m_info) > available) {
        const QString elided = metrics.elidedText(m_info, Qt::ElideMiddle, available);
        text = cellText(elided, FigmaColor::text_9, TextAlignment::right, LineBreakMode::byTruncatingMiddle);
        dataLabel->setToolTip(m_info);
    } else {
        dataLabel->setToolTip(QString());
    }
    dataLabel->setAttributedStringValue(text);
}

void InformationTableCellView::layoutLabels()
{
    const int titleWidth = int(std::ceil(m_widthConstraint));
    titleLabel->setPreferredMaxLayoutWidth(titleWidth);
    const int titleHeight = titleLabel->sizeHint().height();
    titleLabel->setGeometry(0, (height() - titleHeight) / 2, titleWidth, titleHeight);
    // Must precede the size hint below, since the value label's height depends on the text set
    // here.
    showInfo();
    const int dataWidth = qMax(0, width() - titleWidth - ColumnGap);
    dataLabel->setPreferredMaxLayoutWidth(dataWidth);
    const int dataHeight = dataLabel->sizeHint().height();
    dataLabel->setGeometry(titleWidth + ColumnGap, (height() - dataHeight) / 2, dataWidth, dataHeight);
}

void InformationTableCellView::resizeEvent(QResizeEvent *event)
{
    TableCellView::resizeEvent(event);
    layoutLabels();
}

// --- table -------------------------------------------------------------------------------------

InformationTable::InformationTable(const QString &nibName) : ViewController(nibName) {}

InformationTable::~InformationTable()
{
    // The table must not call back into a delegate that is being destroyed.
    if (tableView)
        tableView->setDelegate(nullptr);
}

void InformationTable::loadView()
{
    auto *scroll = new ScrollDisabledScrollView;
    tableView = new TableView;
    tableView->setNumberOfColumns(1);
    tableView->setRowHeight(rowHeight);
    // Without this Qt would not paint the palette's Window colour set below.
    tableView->setAutoFillBackground(true);
    // Its own ground, in the application's appearance now and after each switch.
    followAppAppearance(tableView, [table = tableView] {
        QPalette palette = table->palette();
        palette.setColor(QPalette::Window, appropriateAppearance_cgColor(color(FigmaColor::bg_10)));
        table->setPalette(palette);
    });
    scroll->setWidget(tableView);
    tableView->setDelegate(this);
    setView(scroll);
}

void InformationTable::setDatas(const QList<CellData> &datas)
{
    m_datas = datas;
    if (tableView) {
        tableView->reloadData();
        // Reserves the full height of all rows, because nothing here can scroll to a hidden one;
        // an empty list gives 0.
        view()->setMinimumHeight(int(rowHeight * m_datas.size()));
    }
}

int InformationTable::numberOfRows(const TableView &) const
{
    return int(m_datas.size());
}

double InformationTable::heightOfRow(const TableView &, int) const
{
    return rowHeight;
}

bool InformationTable::shouldSelectRow(const TableView &, int) const
{
    return false;
}

QWidget *InformationTable::viewForCell(TableView &table, int, int row)
{
    if (row < 0 || row >= m_datas.size())
        return nullptr;
    QWidget *made = table.makeViewWithIdentifier(InformationTableCellView::CellIdentifier);
    // A reused view of another class casts to null, and the row then gets no cell.
    auto *cell = made ? qobject_cast<InformationTableCellView *>(made) : new InformationTableCellView;
    if (!cell)
        return nullptr;
    // Joined before configure, which reports the title's width only when a controller is set. The
    // comparison spares a reused cell from registering again.
    if (m_widthController && cell->widthController() != m_widthController)
        cell->setWidthController(m_widthController);
    cell->configure(m_datas.at(row).title, m_datas.at(row).info);
    return cell;
}

} // namespace purgo
