#include "toolkit/cocoa/LayoutConstraint.h"
#include "screens/permissions/UnremovedFileHintViews.h"
#include "platform/animation/Animation.h"
#include "screens/removal-ui/UnremovedFileHintWC.h"

#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/PresetColorViews.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/Screens.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"

#include <QtCore/QEvent>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>

#include <cmath>

namespace purgo {

namespace {

// The form: the bubble spans the content view's width and leaves 5 points above and below for
// the pointer; the texts stand 20 points in from the bubble's sides.
constexpr double kPointerMargin = 5;
constexpr double kSidePadding = 20;
constexpr double kTopPadding = 18;
constexpr double kTitleToSubtitle = 6;
constexpr double kFooterHeight = 52;
constexpr double kCloseSize = 16;
constexpr double kButtonHeight = 28;
constexpr double kButtonWidth = 140;
constexpr double kButtonSpacing = 8;
constexpr double kCornerRadius = 12;

QRect availableScreen(const QWidget *anchor)
{
    std::optional<ScreenInfo> screen = anchor ? Screens::screenOfWindow(anchor->window()) : std::nullopt;
    if (!screen)
        screen = Screens::activeScreen();
    return screen ? screen->visibleFrame : QRect(0, 0, 1280, 800);
}

double heightOf(TQTextField *field, double width)
{
    field->setPreferredMaxLayoutWidth(width);
    return field->sizeHint().height();
}

} // namespace

/// Hands the suggestion's link clicks to the controller while it exists.
class HintSuggestionDelegate final : public TQTextViewContainerDelegate
{
public:
    explicit HintSuggestionDelegate(UnremovedFileHintWC *controller) : m_controller(controller) {}
    bool onTQTextViewContainer(TQTextViewContainer &, const QVariant &link) override
    {
        return m_controller && m_controller->onTQTextViewContainerClickedOnLink(link);
    }

private:
    QPointer<UnremovedFileHintWC> m_controller;
};

UnremovedFileHintWindow::UnremovedFileHintWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void UnremovedFileHintWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Losing key or main status closes the window at once, without the fade.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
}

UnremovedFileHintWC::UnremovedFileHintWC(QObject *parent)
    : QObject(parent), m_suggestionDelegate(std::make_shared<HintSuggestionDelegate>(this))
{
    buildWindow();
}

UnremovedFileHintWC::~UnremovedFileHintWC()
{
    delete m_window.data();
}

void UnremovedFileHintWC::buildWindow()
{
    auto *window = new UnremovedFileHintWindow;
    auto *content = new UnremovedFileHintWCContentView(window);
    auto *bubble = new UnremovedFileHintWCBackgroundView(content);
    auto *visible = new WhiteView(bubble);
    m_title = new TQTextField(visible);
    m_subtitle = new TQTextField(visible);
    m_suggestionTextViewContainer = new TQTextViewContainer(visible);
    m_separator = new ColoredView(visible);
    m_footerView = new ColoredView(visible);
    m_howToButton = new UnremovedFilePopupReadmoreBtn(m_footerView);
    m_showInFinderButton = new UnremovedFilePopupActiveBtn(m_footerView);
    m_closeBtn = new ButtonWithTrackingArea(visible);
    m_window = window;
    m_contentView = content;
    m_backgroundView = bubble;
    m_visibleView = visible;

    content->awakeFromNib();
    bubble->awakeFromNib();
    visible->awakeFromNib();
    m_suggestionTextViewContainer->awakeFromNib();
    // The buttons' images are their backgrounds: the title stands over them.
    m_howToButton->setImagePosition(ImagePosition::imageOverlaps);
    m_showInFinderButton->setImagePosition(ImagePosition::imageOverlaps);
    m_howToButton->awakeFromNib();
    m_showInFinderButton->awakeFromNib();
    // The window file's set-up.
    m_closeBtn->setTrackingEnabled(true);
    m_closeBtn->setMainImage(namedImage(QStringLiteral("unremoved_file_popup_close_btn")));
    m_closeBtn->setHoveredImage(namedImage(QStringLiteral("unremoved_file_popup_close_btn_hover")));
    m_footerView->setBackgroundColor(DynamicColor(QColor(Qt::transparent)));
    visible->setCornerRadius(kCornerRadius);
    m_separator->setBackgroundColor(color(FigmaColor::stroke_1));

    connect(m_howToButton, &Button::activated, this, &UnremovedFileHintWC::showHelpVideoPressed);
    connect(m_showInFinderButton, &Button::activated, this, &UnremovedFileHintWC::showInFindrPressed);
    connect(m_closeBtn, &Button::activated, this, &UnremovedFileHintWC::closeButtonPressed);
}

quint32 UnremovedFileHintWC::checkPrefferedDirection(quint32 preffered, const QPointF &position, double height,
                                                     const QRect &screen)
{
    if (preffered == PrefferedHintDirectionBelow)
        return screen.bottom() + 1 - position.y() - belowGap < height ? PrefferedHintDirectionAbove : preffered;
    if (preffered == PrefferedHintDirectionAbove)
        return position.y() - aboveGap - height < screen.top() ? PrefferedHintDirectionBelow : preffered;
    return preffered;
}

double UnremovedFileHintWC::horizontalShift(double anchorX, double contentWidth, const QRect &screen)
{
    const double shift = (screen.x() + screen.width() - screenEdgeMargin) - (anchorX + contentWidth * 0.5);
    return std::min(shift, 0.0);
}

void UnremovedFileHintWC::showControllerFromView(QWidget *anchor, quint32 prefferedDirection,
                                                 const OperationErrorInfoPtr &info)
{
    if (!anchor || !info)
        return;
    m_anchor = anchor;
    // The anchor point: the horizontal centre of the anchor's lower edge, on the screen.
    const QPointF position = anchor->mapToGlobal(QPointF(anchor->width() / 2.0, anchor->height()));
    m_direction = prefferedDirection;
    showControllerAtPosition(position, info);
}

void UnremovedFileHintWC::showControllerAtPosition(const QPointF &position, const OperationErrorInfoPtr &info)
{
    m_info = info;
    const bool noActions = info->leftActionTitle().isEmpty() && info->rightActionTitle().isEmpty();
    m_footerView->setVisible(!noActions);
    m_separator->setVisible(!noActions);
    m_suggestionTextViewContainer->setVisible(noActions);
    m_descriptionBottom = noActions ? 30.0 : kFooterHeight + 1.5;
    const AttributedString subtitle = info->attributedSubtitle();
    if (subtitle.string.isEmpty()) {
        m_subtitleHeight = 0.0;
        m_subTitleBottom = -5.0;
    } else {
        m_subtitleHeight.reset();
        m_subTitleBottom = 8.0;
    }
    if (const std::optional<AttributedString> suggestion = info->suggestionAttibutedString()) {
        m_suggestionTextViewContainer->setText(*suggestion);
        if (const std::optional<QVariantMap> links = info->linkAttributes())
            m_suggestionTextViewContainer->setLinkTextAttributes(*links);
        m_suggestionTextViewContainer->setDelegate(m_suggestionDelegate);
    }
    if (info->hintWindowWidth() > 0)
        m_descriptionWidth = info->hintWindowWidth();
    if (!m_window->isVisible())
        showControllerAtPosition();
    MarkupStyleBridge bridge;
    bridge.objcApplyWithFigmaStyle(FigmaTextStyle::body_203, FigmaColor::text_9, TextAlignment::center,
                                   LineBreakMode::byWordWrapping, MarkupStyleBridge::DefaultTag());
    m_title->setAttributedStringValue(bridge.convertString(info->title()));
    m_subtitle->setAttributedStringValue(subtitle);
    info->leftActionApplyStyle(m_howToButton);
    info->rightButtonApplyStyle(m_showInFinderButton);
    m_howToButton->setTitle(info->leftActionTitle());
    m_showInFinderButton->setTitle(info->rightActionTitle());
    relayout();
    appearAtPosition(position);
}

void UnremovedFileHintWC::showControllerAtPosition()
{
    m_window->setWindowOpacity(0.0);
    m_window->show();
}

void UnremovedFileHintWC::relayout()
{
    const double textWidth = m_descriptionWidth;
    const double bubbleWidth = textWidth + 2 * kSidePadding;
    double y = kTopPadding;
    const double titleHeight = heightOf(m_title, textWidth);
    m_title->setGeometry(QRectF(kSidePadding, y, textWidth, titleHeight).toRect());
    y += titleHeight + kTitleToSubtitle;
    const double subtitleHeight = m_subtitleHeight.value_or(heightOf(m_subtitle, textWidth));
    m_subtitle->setGeometry(QRectF(kSidePadding, y, textWidth, subtitleHeight).toRect());
    m_subtitle->setVisible(subtitleHeight > 0);
    y += subtitleHeight + m_subTitleBottom;
    if (m_suggestionTextViewContainer->isVisibleTo(m_visibleView)) {
        const QSizeF size = m_suggestionTextViewContainer->sizeForWidth(textWidth);
        m_suggestionTextViewContainer->setGeometry(QRectF(kSidePadding, y, textWidth, size.height()).toRect());
        y += size.height();
    }
    const double bubbleHeight = std::ceil(y + m_descriptionBottom);
    if (m_footerView->isVisibleTo(m_visibleView)) {
        const double footerTop = bubbleHeight - kFooterHeight;
        m_separator->setGeometry(QRectF(0, footerTop - 1, bubbleWidth, 1).toRect());
        m_footerView->setGeometry(QRectF(0, footerTop, bubbleWidth, kFooterHeight).toRect());
        double right = bubbleWidth - kSidePadding;
        for (CustomButton *button : {m_showInFinderButton.data(), m_howToButton.data()}) {
            const double width = std::max(kButtonWidth, double(button->sizeHint().width()));
            button->setVisible(!button->title().isEmpty());
            if (!button->isVisibleTo(m_footerView))
                continue;
            button->setGeometry(QRectF(right - width, (kFooterHeight - kButtonHeight) / 2, width, kButtonHeight).toRect());
            right -= width + kButtonSpacing;
        }
    }
    m_closeBtn->setGeometry(QRectF(bubbleWidth - kCloseSize - 10, 10, kCloseSize, kCloseSize).toRect());
    // The visible panel leaves the bubble's border and its gap showing.
    m_visibleView->setGeometry(QRectF(1, 1, bubbleWidth - 2, bubbleHeight - 2).toRect());
    m_backgroundView->setGeometry(QRectF(0, kPointerMargin, bubbleWidth, bubbleHeight).toRect());
    m_contentView->setGeometry(QRectF(0, 0, bubbleWidth, bubbleHeight + 2 * kPointerMargin).toRect());
    m_window->resize(m_contentView->size());
}

void UnremovedFileHintWC::appearAtPosition(const QPointF &position)
{
    const QRect screen = availableScreen(m_anchor);
    m_direction = checkPrefferedDirection(m_direction, position, m_window->height(), screen);
    // The fade starts once layout has settled; a delayed step, never a nested event loop.
    QTimer::singleShot(settleMs, this, [this] {
        if (!m_window || m_isClosing)
            return;
        auto *fade = new QPropertyAnimation(m_window, "windowOpacity", this);
        fade->setDuration(fadeInMs);
        fade->setEndValue(1.0);
        connect(fade, &QPropertyAnimation::finished, this, [this] {
            if (m_contentView)
                m_contentView->update();
        });
        m_fade = fade;
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
    const double shift = horizontalShift(position.x(), m_contentView->width(), screen);
    delete m_triangle.data();
    auto *triangle = new UnremovedFileHintTriangle(QRectF(m_contentView->rect()), m_direction, m_contentView);
    triangle->setColor(color(FigmaColor::bg_7));
    triangle->setBorderWidth(0.5);
    triangle->setBorderColor(color(FigmaColor::stroke_7));
    m_backgroundView->setDirection(m_direction);
    triangle->move(QPointF(triangle->x() - shift, triangle->y()).toPoint());
    m_backgroundView->setArrowShift(shift);
    triangle->show();
    m_triangle = triangle;
    const double x = std::floor(shift + (position.x() - m_window->width() * 0.5));
    if (m_direction == PrefferedHintDirectionAbove)
        m_window->move(int(x), int(std::round(position.y() - aboveGap - m_window->height())));
    else if (m_direction == PrefferedHintDirectionBelow)
        m_window->move(int(x), int(std::round(position.y() + belowGap)));
}

void UnremovedFileHintWC::hideWithCompletion(std::function<void()> completion)
{
    if (m_isClosing)
        return;
    m_isClosing = true;
    if (m_fade)
        m_fade->stop();
    auto *fade = new QPropertyAnimation(m_window, "windowOpacity", this);
    fade->setDuration(fadeOutMs);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, [this, completion = std::move(completion)] {
        if (m_window)
            m_window->close();
        m_isClosing = false;
        if (completion)
            completion();
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void UnremovedFileHintWC::showHelpVideoPressed()
{
    const OperationErrorInfo::Action action = m_info ? m_info->leftAction() : OperationErrorInfo::Action();
    hideWithCompletion([action] {
        if (action)
            action();
    });
}

void UnremovedFileHintWC::showInFindrPressed()
{
    const OperationErrorInfo::Action action = m_info ? m_info->rightAction() : OperationErrorInfo::Action();
    hideWithCompletion([action] {
        if (action)
            action();
    });
}

void UnremovedFileHintWC::closeButtonPressed()
{
    hideItself();
}

bool UnremovedFileHintWC::onTQTextViewContainerClickedOnLink(const QVariant &link)
{
    QUrl url;
    if (link.canConvert<QUrl>() && link.typeId() == QMetaType::QUrl)
        url = link.toUrl();
    if (!url.isValid() || !m_info)
        return false;
    const OperationErrorInfo::SuggestionClick click = m_info->suggestionClick();
    return click ? click(url) : false;
}

} // namespace purgo
