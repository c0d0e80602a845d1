/*
 * Lays a title and an arrow out as one clickable strip and turns a single left click into opening
 * a menu. awakeFromNib has to run before the button is used, since it loads the arrow and puts in
 * the first title; a later title lays the strip out again. The mouse handlers share m_clickCount,
 * which decides on release whether showMenu runs, and the menu's closing comes back through
 * menuDidClose.
 */
#include "screens/main-window-controls/SortByButton.h"

#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/common-controls/TextField.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

constexpr double ImageTrailing = 14.0;
constexpr double TitleLeading = 12.0;
constexpr double TitleToImage = 11.0;
constexpr double CentreOffset = 2.0;

} // namespace

QString SortByButton::placeholderTitle()
{
    return QStringLiteral("Sort by Size");
}

SortByButton::SortByButton(QWidget *parent)
    : NSViewWithTrackingArea(parent), m_imageView(new ImageView(this)), m_titleLabel(new TQTextField(this))
{
    setAccessibleName(placeholderTitle());
}

void SortByButton::awakeFromNib()
{
    NSViewWithTrackingArea::awakeFromNib();
    const QImage arrow = namedImage(QStringLiteral("sort_arrow_icon"));
    m_imageSize = arrow.isNull() ? QSizeF(10, 10) : arrow.deviceIndependentSize();
    m_imageView->setImage(arrow);
    // The label draws without font smoothing, like every title of the kit, and shows the
    // placeholder until the owner sets a title.
    m_titleLabel->setStringValue(placeholderTitle());
    // Clicks on the label and the arrow must fall through to the button, whose own handlers count
    // them.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleDescription(QStringLiteral("pop-up button"));
    layoutView();
}

void SortByButton::layoutView()
{
    // Title and arrow share a centre 2 below the middle. At 120 × 28 with a 10 × 10 arrow, midY is
    // 16, the arrow starts at 96 and the title runs from 12 to 85.
    const double midY = height() / 2.0 + CentreOffset;
    const double imageX = width() - ImageTrailing - m_imageSize.width();
    m_imageView->setGeometry(QRectF(imageX, midY - m_imageSize.height() / 2.0, m_imageSize.width(), m_imageSize.height()).toRect());
    const double titleRight = imageX - TitleToImage;
    const double titleHeight = m_titleLabel->sizeHint().height();
    m_titleLabel->setGeometry(QRectF(TitleLeading, midY - titleHeight / 2.0, std::max(0.0, titleRight - TitleLeading), titleHeight)
                                  .toRect());
}

QSize SortByButton::sizeHint() const
{
    constexpr double MinimumHeight = 28.0;
    const QSize title = m_titleLabel->sizeHint();
    const double width = TitleLeading + title.width() + TitleToImage + m_imageSize.width() + ImageTrailing;
    // The offset counts twice because the centre is shifted down: a title 30 high needs 34, which
    // puts its centre at 19 and its bottom edge at exactly 34.
    const double height = std::max({MinimumHeight, title.height() + 2.0 * CentreOffset, m_imageSize.height() + 2.0 * CentreOffset});
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void SortByButton::setAttributedTitle(const std::optional<AttributedString> &title)
{
    m_attributedTitle = title;
    if (!title)
        return;
    m_titleLabel->setAttributedStringValue(*title);
    setAccessibleName(title->string);
    layoutView();
}

void SortByButton::setMenu(QMenu *menu)
{
    // Dropping the old connection first keeps a replaced menu from reporting here, and leaves one
    // connection when the same menu is set twice.
    if (m_menuClosed)
        disconnect(m_menuClosed);
    m_menu = menu;
    if (menu)
        m_menuClosed = connect(menu, &QMenu::aboutToHide, this, [this] { menuDidClose(); });
}

void SortByButton::showMenu()
{
    if (!m_menu || !windowOf(this))
        return;
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

void SortByButton::menuDidClose()
{
    refreshMouseOverState();
}

void SortByButton::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    NSViewWithTrackingArea::drawRect(painter, dirtyRect);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(background, Qt::transparent);
}

void SortByButton::mousePressEvent(QMouseEvent *event)
{
    m_clickCount = 1;
    NSViewWithTrackingArea::mousePressEvent(event);
}

void SortByButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    NSViewWithTrackingArea::mouseDoubleClickEvent(event); // the base treats it as a press
    m_clickCount = 2;
}

void SortByButton::mouseReleaseEvent(QMouseEvent *event)
{
    NSViewWithTrackingArea::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_clickCount == 1)
        showMenu();
    // A double click brings two releases: the first finds 1 and opens the menu, the second finds 2
    // and does not. Back at 0, a release without a press opens nothing.
    m_clickCount = 0;
}

} // namespace purgo
