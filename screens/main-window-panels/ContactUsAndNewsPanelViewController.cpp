/*
 * Builds a small row with two picture buttons and passes their presses on to callbacks. The row is
 * made on the first call of view(); the pictures, shadows and fixed sizes are set from a callback
 * tied to the app's appearance, so that they can be made again in other colours. A press goes
 * through a show method, which looks up the callback at that moment, so callbacks may be set or
 * replaced before or after the view exists.
 */
#include "screens/main-window-panels/ContactUsAndNewsPanelViewController.h"

#include "engine/texts/AppDependenciesLocalizable.h"
#include "engine/texts/TextTable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/AppearanceObserver.h"
#include "toolkit/ui-kit/views/SmallViews.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

namespace purgo {

namespace {

/// The bundle's picture, else a round icon of our own: a speech bubble or a bell.
QImage buttonImage(const QString &name, bool news, bool hovered)
{
    QImage image = namedImage(name);
    if (!image.isNull())
        return image;
    // 56 pixels at a ratio of 2 make 28 units, the button's side. The ratio is set before the
    // painter starts, so all coordinates below run from 0 to 28.
    image = QImage(56, 56, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2.0);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The hovered icon differs from the plain one only in the colour of its disc.
    p.setBrush(appropriateAppearance_cgColor(color(hovered ? FigmaColor::bg_4 : FigmaColor::bg_5)));
    p.drawEllipse(QRectF(1, 1, 26, 26));
    p.setPen(QPen(appropriateAppearance_cgColor(color(FigmaColor::text_3)), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (news) {
        QPainterPath bell;
        bell.moveTo(9, 18);
        bell.cubicTo(10, 16, 10, 9, 14, 8.5);
        bell.cubicTo(18, 9, 18, 16, 19, 18);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(12.5, 20.5), QPointF(15.5, 20.5));
    } else {
        p.drawRoundedRect(QRectF(8, 8.5, 12, 9), 3, 3);
        p.drawPolyline(QPolygonF({QPointF(11, 17.5), QPointF(10.5, 21), QPointF(14, 17.5)}));
    }
    return image;
}

Shadow hoverShadow()
{
    Shadow shadow;
    shadow.offset = QPointF(1, 1);
    shadow.blurRadius = 4;
    // The colour is fixed when the shadow is made, so a new appearance needs a new shadow.
    shadow.color = appropriateAppearance_cgColor(color(FigmaColor::var_shadows_hd));
    return shadow;
}

} // namespace

ContactUsAndNewsPanelViewController::~ContactUsAndNewsPanelViewController()
{
    // If a parent has already deleted the view, the QPointer is null and this does nothing.
    delete m_view; // owned here while no container took it
}

QWidget *ContactUsAndNewsPanelViewController::view()
{
    // The QPointer also turns null when a parent deletes the view, and the next call then builds a
    // new one.
    if (!m_view)
        viewDidLoad();
    return m_view;
}

void ContactUsAndNewsPanelViewController::viewDidLoad()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("ContactUsAndNewsPanel"));
    auto *layout = new QHBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_contactUsButton = new ButtonWithTrackingArea(m_view);
    m_showNewsButton = new ButtonWithTrackingArea(m_view);
    const auto style = [](ButtonWithTrackingArea *button, const QString &name, bool news) {
        button->setTrackingEnabled(true);
        const QImage main = buttonImage(name, news, false);
        button->setImage(main);
        button->setMainImage(main);
        button->setHoveredImage(buttonImage(name + QStringLiteral("_hover"), news, true));
        button->setHoveredShadow(hoverShadow()); // each button its own shadow
        button->setFixedSize(ButtonSide, ButtonSide);
    };
    // The pictures are drawn in the appearance of their making: drawn again at each switch, so
    // that a panel made in Dark does not stay dark in Light.
    followAppAppearance(m_view, [style, contactUs = QPointer<ButtonWithTrackingArea>(m_contactUsButton),
                                 news = QPointer<ButtonWithTrackingArea>(m_showNewsButton)] {
        // The pointers are guarded because a button may be gone when the appearance changes.
        if (contactUs)
            style(contactUs, QStringLiteral("expertModeSwitchPanel_contactus_icon_btn"), false);
        if (news)
            style(news, QStringLiteral("expertModeSwitchPanel_shownews_icon_btn"), true);
    });
    m_contactUsButton->setToolTip(AppDependenciesLocalizable::contactUsAndNewsPanelContactUsTooltip());
    // Made once, on the first load, and shared by all later panels.
    static const texts::TextTable toolBar(QStringLiteral("ToolBarLocalizable"));
    m_showNewsButton->setToolTip(toolBar.text(QStringLiteral("TooltipHelpDesk"), QStringLiteral("Help Desk")));
    // The view is the context object and the destructor deletes it, so the captured this is not
    // used after the controller is gone.
    QObject::connect(m_contactUsButton, &Button::activated, m_view, [this] { showContactUsAction(); });
    QObject::connect(m_showNewsButton, &Button::activated, m_view, [this] { showNewsAction(); });
    layout->addWidget(m_contactUsButton);
    layout->addWidget(m_showNewsButton);
}

void ContactUsAndNewsPanelViewController::setActions(std::function<void()> contactUs, std::function<void()> showNews)
{
    m_contactUsBlock = std::move(contactUs);
    m_showNewsBlock = std::move(showNews);
}

void ContactUsAndNewsPanelViewController::showContactUsAction()
{
    // Calling an empty std::function would throw, so a press without an action ends here.
    if (m_contactUsBlock)
        m_contactUsBlock();
}

void ContactUsAndNewsPanelViewController::showNewsAction()
{
    if (m_showNewsBlock)
        m_showNewsBlock();
}

} // namespace purgo
