/*
 * Builds the extra pieces that go with the application and extension lists: a picture button, a
 * row with one centred button, and a group header with triangle, icon and title. Pictures come
 * from the bundle by name and are drawn in code when the lookup gives none. The two cells place
 * their children by hand, so their positions are worked out again on every resize, and for the
 * header also after each configuration.
 */
#include "screens/main-window-controls/ListCompanionViews.h"

#include "engine/texts/ExtensionsLocalizable.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/common-controls/TextField.h"

#include <QtGui/QPainter>

namespace purgo {

QImage namedImageOrDrawn(const QString &name, QSize size, const std::function<void(QPainter &)> &draw)
{
    QImage image = name.isEmpty() ? QImage() : namedImage(name);
    if (!image.isNull())
        return image;
    // Two pixels per point: a 180 x 32 picture is 360 x 64 pixels, while `draw` keeps working in
    // points because of the device pixel ratio.
    image = QImage(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2.0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

namespace {

/// The named picture, else a rounded pill of the palette colour.
QImage buttonImage(const QString &name, FigmaColor fill)
{
    return namedImageOrDrawn(name, QSize(180, 32), [fill](QPainter &p) {
        p.setPen(QPen(appropriateAppearance_cgColor(color(FigmaColor::stroke_1)), 1));
        p.setBrush(appropriateAppearance_cgColor(color(fill)));
        // The half-point inset keeps the 1-point outline inside the picture: it covers 0 to 180
        // across and 0 to 32 down.
        p.drawRoundedRect(QRectF(0.5, 0.5, 179, 31), 16, 16);
    });
}

} // namespace

ShowAllApplicationsCustomButton::ShowAllApplicationsCustomButton(QWidget *parent) : HoverCustomButton(parent)
{
    // Made in code, the button sets itself up here; a later call only sets the same pictures
    // again.
    awakeFromNib();
}

void ShowAllApplicationsCustomButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    // A drawn fallback keeps the palette colours of this moment, since it is a finished image.
    setWithImage(buttonImage(QStringLiteral("showAllApplications_btn_default"), FigmaColor::bg_6),
                 buttonImage(QStringLiteral("showAllApplications_btn_hover"), FigmaColor::bg_5),
                 buttonImage(QStringLiteral("showAllApplications_btn_pressed"), FigmaColor::bg_4));
    setImagePosition(ImagePosition::imageOverlaps);
}

CustomButtonStyleModifierPtr ShowAllApplicationsCustomButton::styleModifier() const
{
    return modifier(FigmaCustomButtonStyle::showAllApplicationsCustomButton);
}

ShowSystemItemsCellView::ShowSystemItemsCellView(QWidget *parent) : TableCellView(parent), m_button(new Button(this))
{
    setObjectName(Identifier);
    m_button->setTitle(ExtensionsLocalizable::showSystemDaemons());
    resize(360, 40);
}

void ShowSystemItemsCellView::resizeEvent(QResizeEvent *event)
{
    TableCellView::resizeEvent(event);
    const QSize size = m_button->sizeHint();
    // Centred at the button's preferred size: a hint 100 wide in a 360 wide cell starts at x =
    // 130.
    m_button->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

GroupLabelWithIconCell::GroupLabelWithIconCell(QWidget *parent, CustomDisclosureButton *expandButton)
    : TableCellView(parent), m_image(new QLabel(this)), m_title(new TQTextField(this)),
      m_expand(expandButton ? expandButton : new CustomDisclosureButton(this))
{
    setObjectName(Identifier);
    // A button handed in may have another parent; from here on the cell owns it and deletes it
    // with itself.
    m_expand->setParent(this);
    m_image->setScaledContents(true);
    connect(m_expand, &CustomDisclosureButton::action, this, &GroupLabelWithIconCell::onExpandButtonPressed);
    resize(360, 32);
}

void GroupLabelWithIconCell::configureWithIcon(const QImage &icon, const QString &text, AppDepExtensionsCellViewActionsTarget *actionsTarget,
                                               bool isExpanded)
{
    // A plain pointer: the target has to live as long as presses can arrive, or be replaced by
    // another call. Null makes presses do nothing.
    m_actionsTarget = actionsTarget;
    m_image->setHidden(icon.isNull());
    if (!icon.isNull())
        m_image->setPixmap(QPixmap::fromImage(icon));
    m_title->setAttributedStringValue(MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left,
                                                                          LineBreakMode::byTruncatingTail, std::nullopt, std::nullopt,
                                                                          FigmaTextStyle::footnote_3)
                                          ->convertString(MarkupStyleBridge::prepareString(text)));
    m_expand->setIsExpanded(isExpanded);
    // Last, because the title's left edge depends on whether the icon was just hidden and its
    // height on the new text.
    layoutContent();
}

void GroupLabelWithIconCell::onExpandButtonPressed()
{
    if (m_actionsTarget)
        m_actionsTarget->expandButtonPressed(m_expand);
}

void GroupLabelWithIconCell::resizeEvent(QResizeEvent *event)
{
    TableCellView::resizeEvent(event);
    layoutContent();
}

void GroupLabelWithIconCell::layoutContent()
{
    // The triangle and the icon in the columns of the items' own; the title as tall as its text.
    const int midY = height() / 2;
    m_expand->setGeometry(28, midY - 8, 16, 16);
    m_image->setGeometry(50, midY - 8, 16, 16);
    // `isHidden` tells whether the icon itself was hidden, even while the cell isn't on screen
    // yet. In a 360 wide cell the title gets 264 points beside an icon and 286 without one.
    const int left = m_image->isHidden() ? 50 : 72;
    // Text taller than 16 points grows downwards from the icon's top edge; a cell too narrow gives
    // width 0 and not a negative one.
    m_title->setGeometry(left, midY - 8, std::max(0, width() - left - 24), std::max(16, m_title->sizeHint().height()));
}

} // namespace purgo
