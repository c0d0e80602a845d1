/*
 * Builds the helper's status image and shows it in one of two places, a tray icon or a small
 * frameless window. Both keep the image as it was given and tint a copy with the palette's text
 * colour, so it can later be handed on untinted. AdaptiveStatusItem owns the item in use, forwards
 * calls to it and repeats its `pressed` signal. When it starts with the window, a delayed check on
 * the main queue runs until a tray appears, then `use` copies image, tool tip and highlight across
 * before the window is dropped.
 */
#include "screens/helper/ui/StatusItem.h"

#include <QtGui/QCursor>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSystemTrayIcon>

#include <algorithm>
#include <cmath>

namespace purgo::helper {

namespace {

// Sized in pixels, not points, so the height does not depend on the screen's dots per inch and the
// text measured in composeStatusImage is as large as the text drawn there.
QFont badgeFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Size in device-independent units: 44 × 44 pixels at ratio 2 give 22 × 22. A null image gives an
// invalid size of -1 × -1, which callers must tolerate.
QSizeF pointSize(const QImage &image)
{
    return image.isNull() ? QSizeF() : QSizeF(image.size()) / image.devicePixelRatio();
}

QColor templateColour()
{
    return QApplication::palette().color(QPalette::WindowText);
}

} // namespace

QString badgeText(qint64 badgeCount)
{
    return badgeCount >= 100 ? QStringLiteral("99") : QString::number(badgeCount);
}

QImage composeStatusImage(qint64 badgeCount, const QImage &icon, const QImage &notificationIcon)
{
    if (badgeCount < 1)
        return icon;
    // Without the badge icon there is nothing to set the count beside. The plain icon is not used
    // instead, since it would hide that there is a count.
    if (notificationIcon.isNull())
        return {};
    const QString text = badgeText(badgeCount);
    const QFont font = badgeFont();
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const QSizeF iconSize = pointSize(notificationIcon);
    const double ratio = notificationIcon.devicePixelRatio();
    const QSizeF total(iconSize.width() + 2 + textSize.width(), iconSize.height());
    // Rounded up so that a fractional text width loses no pixel column: 35.3 points at ratio 2 are
    // 70.6 pixels, so the image is 71 wide.
    QImage image(QSize(int(std::ceil(total.width() * ratio)), int(std::ceil(total.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened: from here on all drawing is in points, and the painter
    // scales it to pixels.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory. The clear background also matters for tinting,
    // which keeps each pixel's opacity.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawImage(QRectF(QPointF(0, 0), iconSize), notificationIcon);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The text stands 2 points above the image's bottom edge (the rectangle (iw + 2, 2, tw, th)
    // of a drawing whose origin is at the bottom left).
    const QRectF textRect(iconSize.width() + 2, total.height() - 2 - textSize.height(), textSize.width(), textSize.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    // Ended before the return so that no painter is still active on the image when it is handed
    // out.
    painter.end();
    return image;
}

QImage tintedTemplateImage(const QImage &image, const QColor &colour)
{
    if (image.isNull())
        return image;
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    // SourceIn replaces a pixel's colour by the fill's, scaled by the opacity already there: a
    // half-transparent black edge becomes a half-transparent edge in `colour`, and clear pixels
    // stay clear. This needs a format with an alpha channel, hence the conversion.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The rectangle is in points, as the painter applies the image's ratio; a size in pixels would
    // reach past the image at ratio 2.
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(tinted.size()) / tinted.devicePixelRatio()), colour);
    painter.end();
    return tinted;
}

// --- TrayStatusItem ------------------------------------------------------------------------------

TrayStatusItem::TrayStatusItem(QObject *parent) : StatusItem(parent), m_icon(new QSystemTrayIcon(this))
{
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit pressed();
    });
}

TrayStatusItem::~TrayStatusItem() = default;

void TrayStatusItem::setImage(const QImage &image)
{
    // The untinted image is kept, since `image()` must return what was set and
    // AdaptiveStatusItem::use passes it on to another item, which tints it again.
    m_image = image;
    m_icon->setIcon(QIcon(QPixmap::fromImage(tintedTemplateImage(image, templateColour()))));
}

QString TrayStatusItem::toolTip() const
{
    return m_icon->toolTip();
}

void TrayStatusItem::setToolTip(const QString &toolTip)
{
    m_icon->setToolTip(toolTip);
}

QRect TrayStatusItem::anchorRect() const
{
    const QRect geometry = m_icon->geometry();
    if (geometry.isValid() && !geometry.isEmpty())
        return geometry;
    return QRect(QCursor::pos(), QSize(1, 1));
}

void TrayStatusItem::show()
{
    m_icon->show();
}

// --- StatusWindowItem ----------------------------------------------------------------------------

class StatusWindowItem::ItemWindow final : public QWidget
{
public:
    explicit ItemWindow(StatusWindowItem *item)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
          m_item(item)
    {
        // Together with the flags above this keeps the keyboard focus where it was, both when the
        // window appears and when it is pressed.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("HelperStatusWindowItem"));
        // The helper window's outside-press rule leaves presses on its own item alone.
        setProperty("purgoStatusItem", true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette palette = QApplication::palette();
        painter.fillRect(rect(), palette.color(QPalette::Window));
        if (m_item && m_item->m_highlighted) {
            QColor highlight = palette.color(QPalette::WindowText);
            highlight.setAlphaF(0.18);
            painter.setPen(Qt::NoPen);
            painter.setBrush(highlight);
            // Drawn over the window's background and under the image, one pixel in from the edges,
            // so the rounded corners are not cut off.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
        if (!m_item)
            return;
        // Tinted at each paint, so the image follows the palette in force at that moment.
        const QImage image = tintedTemplateImage(m_item->m_image, palette.color(QPalette::WindowText));
        const QSizeF size = pointSize(image);
        painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), image);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The item acts on the press itself, without waiting for the release.
        if (event->button() == Qt::LeftButton && m_item)
            emit m_item->pressed();
    }

private:
    QPointer<StatusWindowItem> m_item;
};

StatusWindowItem::StatusWindowItem(QObject *parent) : StatusItem(parent), m_window(new ItemWindow(this)) {}

StatusWindowItem::~StatusWindowItem()
{
    // The window has no parent widget, so it must be deleted here. The QPointer is null if it has
    // already gone, and deleting null does nothing.
    delete m_window;
}

void StatusWindowItem::setImage(const QImage &image)
{
    m_image = image;
    // A wider or narrower image, such as one with a badge, changes the window's size. Placing it
    // again keeps the right edge where it was.
    place();
    if (m_window)
        m_window->update();
}

QString StatusWindowItem::toolTip() const
{
    return m_window ? m_window->toolTip() : QString();
}

void StatusWindowItem::setToolTip(const QString &toolTip)
{
    if (m_window)
        m_window->setToolTip(toolTip);
}

QRect StatusWindowItem::anchorRect() const
{
    return m_window ? m_window->frameGeometry() : QRect();
}

void StatusWindowItem::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    if (m_window)
        m_window->update();
}

void StatusWindowItem::place()
{
    if (!m_window)
        return;
    const QSizeF image = pointSize(m_image);
    // With no image the size falls back to 22 × 22; an 18-point image gives 18 + 2 × 4 = 26.
    const QSize size(std::max(22, int(std::ceil(image.width())) + 2 * padding), std::max(22, int(std::ceil(image.height())) + 2 * padding));
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // QRect::right() is the last column inside, so 1 is added to get the edge. For an area of 1280
    // × 800 at the origin and a size of 22, x is 1279 + 1 - 4 - 22 = 1254 and y is 4.
    m_window->setGeometry(available.right() + 1 - margin - size.width(), available.top() + margin, size.width(), size.height());
}

void StatusWindowItem::show()
{
    if (!m_window)
        return;
    place();
    m_window->show();
}

// --- AdaptiveStatusItem --------------------------------------------------------------------------

AdaptiveStatusItem::AdaptiveStatusItem(TrayTest trayTest, TrayMaker trayMaker, QObject *parent)
    : StatusItem(parent), m_trayTest(std::move(trayTest)), m_trayMaker(std::move(trayMaker))
{
    // An empty function means the default. Both must be filled in before the first test below, as
    // calling an empty std::function throws.
    if (!m_trayTest)
        m_trayTest = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!m_trayMaker)
        m_trayMaker = [] {
            auto tray = std::make_unique<TrayStatusItem>();
            tray->show();
            return std::unique_ptr<StatusItem>(std::move(tray));
        };
    if (m_trayTest()) {
        use(m_trayMaker(), true);
    } else {
        auto window = std::make_unique<StatusWindowItem>();
        window->show();
        use(std::move(window), false);
        scheduleTrayCheck();
    }
}

AdaptiveStatusItem::~AdaptiveStatusItem()
{
    *m_alive = false;
}

// Makes `item` the one in use and takes ownership. On the first call there is no earlier item and
// nothing to copy.
void AdaptiveStatusItem::use(std::unique_ptr<StatusItem> item, bool tray)
{
    if (m_current) {
        item->setImage(m_current->image());
        item->setToolTip(m_current->toolTip());
        item->setHighlighted(m_current->isHighlighted());
    }
    // Destroys the earlier item, which also ends its connection and, for the window item, deletes
    // the window. The state must therefore have been copied above.
    m_current = std::move(item);
    m_usesTray = tray;
    connect(m_current.get(), &StatusItem::pressed, this, &StatusItem::pressed);
}

void AdaptiveStatusItem::scheduleTrayCheck()
{
    // Two guards for a check that fires after this object began to go: `alive` turns false at the
    // start of the destructor, while the QPointer is cleared only later, in QObject's own
    // destructor.
    std::weak_ptr<bool> alive = m_alive;
    QPointer<AdaptiveStatusItem> self(this);
    platform::DispatchQueue::main().asyncAfter(trayCheckIntervalMs, [alive, self] {
        const auto a = alive.lock();
        if (!a || !*a || !self)
            return;
        if (!self->m_trayTest()) {
            // One check is pending at a time: the next is queued only when this one found no tray.
            // Once the tray is in use the checks stop.
            self->scheduleTrayCheck();
            return;
        }
        self->use(self->m_trayMaker(), true);
    });
}

} // namespace purgo::helper
