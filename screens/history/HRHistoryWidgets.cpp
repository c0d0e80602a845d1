/*
 * Turns plain strings into styled text and draws and measures it in labels, alongside date
 * formatting, an image cache and a scroll area with its own slim scroll bar. A label keeps one
 * laid-out text for painting, tied to its current width, and measures with separate temporary
 * layouts. Size hints, truncation and the expansion tooltip all build on the natural width, the
 * one found by laying out at width 0.
 */
#include "screens/history/HRHistoryWidgets.h"

#include "toolkit/ui-kit/views/SmallViews.h"
#include "platform/Bundle.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QToolTip>

#include <cmath>

namespace purgo {

MarkupStyleBridgePtr historyBridge(FigmaColor colour, FigmaTextStyle style, TextAlignment alignment,
                                   LineBreakMode lineBreakMode)
{
    auto bridge = std::make_shared<MarkupStyleBridge>();
    bridge->objcApplyWithFigmaStyle(style, colour, alignment, lineBreakMode, MarkupStyleBridge::DefaultTag());
    return bridge;
}

AttributedString historyStyledText(const QString &plain, FigmaColor colour, FigmaTextStyle style,
                                   TextAlignment alignment, LineBreakMode lineBreakMode)
{
    return historyBridge(colour, style, alignment, lineBreakMode)->convertString(MarkupStyleBridge::prepareString(plain));
}

double historyTextWidth(const QString &plain, FigmaTextStyle style)
{
    // The colour is a mere filler, as only the text style bears on the width.
    StyledTextLayout layout(historyStyledText(plain, FigmaColor::text_3, style, TextAlignment::left,
                                              LineBreakMode::byClipping));
    layout.layout(0);
    return layout.size().width();
}

QImage historyImage(const QString &name)
{
    // Main thread only, as every view.
    static QHash<QString, QImage> cache;
    static quint64 generation = platform::Bundle::mainBundleGeneration();
    // A change of main bundle makes the stored images stale, so the whole cache goes before the
    // lookup.
    if (generation != platform::Bundle::mainBundleGeneration()) {
        cache.clear();
        generation = platform::Bundle::mainBundleGeneration();
    }
    const auto found = cache.constFind(name);
    if (found != cache.cend())
        return found.value();
    const QImage image = namedImage(name);
    // Whatever the lookup gave is kept, an empty image included, so a name is not looked up again
    // until the bundle changes.
    cache.insert(name, image);
    return image;
}

QString HRHistoryDateFormatter::dayString(const QDateTime &date)
{
    // The order day, month, year is fixed; only the month's name follows the system locale. The
    // date is first moved to local time, which can shift it to a neighbouring day.
    return QLocale::system().toString(date.toLocalTime(), QStringLiteral("dd MMM yyyy"));
}

QString HRHistoryDateFormatter::timeString(const QDateTime &date)
{
    // The locale's own order and separators for hours and minutes, with seconds after minutes.
    QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    // A format that already has seconds stays as it is. Otherwise "HH:mm" becomes "HH:mm:ss" and
    // "h:mm AP" becomes "h:mm:ss AP".
    if (!format.contains(QLatin1Char('s')))
        format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return QLocale::system().toString(date.toLocalTime().time(), format);
}

HRStyledLabel::HRStyledLabel(QWidget *parent) : View(parent)
{
    // Glyphs may rise above a tight line box: keep them inside the label.
    setContentsMargins(0, 2, 0, 2);
}

void HRStyledLabel::setAttributedStringValue(const AttributedString &value)
{
    m_layout.setText(value);
    // Laid out at the current content width, so that painting can reuse the result until the label
    // is resized.
    m_layout.layout(contentsRect().width());
    // The size hint depends on the text, so the parent layout has to ask for it again; a repaint
    // alone would keep the old geometry.
    updateGeometry();
    update();
}

QSize HRStyledLabel::sizeHint() const
{
    // A separate layout leaves the one used for painting at its own width.
    StyledTextLayout natural(m_layout.text());
    natural.layout(0);
    const QSizeF size = natural.size();
    const QMargins margins = contentsMargins();
    // Rounded up, with one spare pixel in width. With the margins set in the constructor, text of
    // 80.2 by 16.5 gives 82 by 21.
    return QSize(int(std::ceil(size.width())) + 1 + margins.left() + margins.right(),
                 int(std::ceil(size.height())) + margins.top() + margins.bottom());
}

QSize HRStyledLabel::textSizeForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    StyledTextLayout laid(m_layout.text());
    // At least 1, because a width of 0 would ask for the natural size instead.
    laid.layout(std::max(1, width - margins.left() - margins.right()));
    const QSizeF size = laid.size();
    // A line that does not wrap claims its whole natural width.
    const double natural = sizeHint().width() - margins.left() - margins.right() - 1;
    // Wrapped text reports the width it took. A single line reports no less than its natural width
    // without the spare pixel: text of 80.2 offered 50 still answers 81 plus margins.
    return QSize(int(std::ceil(laid.lineCount() > 1 ? size.width() : std::max(size.width(), natural))) + margins.left()
                     + margins.right(),
                 int(std::ceil(size.height())) + margins.top() + margins.bottom());
}

QString HRStyledLabel::truncation() const
{
    const std::optional<ParagraphStyle> style = paragraphStyleAt(m_layout.text(), 0);
    return style ? truncationName(style->lineBreakMode) : QString();
}

bool HRStyledLabel::hasHeightForWidth() const
{
    // The style at the first character decides for the whole label; only the two wrapping modes
    // let height depend on width.
    const std::optional<ParagraphStyle> style = paragraphStyleAt(m_layout.text(), 0);
    return style && (style->lineBreakMode == LineBreakMode::byWordWrapping || style->lineBreakMode == LineBreakMode::byCharWrapping);
}

int HRStyledLabel::heightForWidth(int width) const
{
    return std::max(minimumHeight(), textSizeForWidth(width).height());
}

bool HRStyledLabel::isTruncated() const
{
    // The added 1 offsets the spare pixel in the size hint: with a hint of 82, a label 81 wide
    // counts as whole and one 80 wide as truncated.
    return sizeHint().width() > width() + 1;
}

QString HRStyledLabel::expansionToolTip() const
{
    return m_showsExpansionToolTip && isTruncated() ? stringValue() : QString();
}

bool HRStyledLabel::event(QEvent *event)
{
    // A tooltip set explicitly on the label wins and takes the base class's path.
    if (event->type() == QEvent::ToolTip && m_showsExpansionToolTip && toolTip().isEmpty()) {
        const QString text = expansionToolTip();
        // Hiding removes a tip that may still be showing from elsewhere when this text fits.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text, this);
        // Handled even without a text, so the event does not travel on to the parent.
        return true;
    }
    return View::event(event);
}

void HRStyledLabel::drawRect(QPainter &painter, const QRectF &)
{
    const QRect box = contentsRect();
    StyledTextLayout &layout = m_layout;
    // Laying out again throws the laid-out text away: only when the width changed.
    if (layout.layoutWidth() != box.width())
        layout.layout(box.width());
    const double textHeight = layout.size().height();
    // Centred vertically, but never above the content box: text 16 high starts 2 down in a box of
    // 20, and at the top in a box of 14.
    layout.draw(painter, QPointF(box.left(), box.top() + std::max(0.0, (box.height() - textHeight) / 2)));
}

HRTransparentLabel::HRTransparentLabel(QWidget *parent) : HRStyledLabel(parent)
{
    // Mouse events over the text go to the widget beneath, as if the label were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QScrollArea *makeHistoryScrollArea(QWidget *parent, QWidget *content)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the bar, as it does of the content below.
    scroll->setVerticalScrollBar(new HRScroller(Qt::Vertical));
    // Transparent through the fill flags alone: a style sheet here would restyle every row and
    // cell each time the list makes or moves one.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // the scroll area switched it on
    return scroll;
}

HRScroller::HRScroller(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

void HRScroller::paintEvent(QPaintEvent *)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // With nothing to scroll, the bar paints nothing at all.
    if (handle.isEmpty() || maximum() <= minimum())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 3 on each side, and rounded by half the shorter side into a pill: a handle 12 wide
    // gives a knob 6 wide with radius 3.
    const QRectF knob = QRectF(handle).adjusted(3, 3, -3, -3);
    const double radius = std::min(knob.width(), knob.height()) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(FigmaColor::text_7).resolved());
    painter.drawRoundedRect(knob, radius, radius);
}

} // namespace purgo
