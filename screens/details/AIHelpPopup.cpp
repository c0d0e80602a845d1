/*
 * Shows one fixed-size help popup that leads to a system settings page and closes by itself once
 * its watch sees no reason to stay open. The presenter makes the popup on the first request and
 * reuses it; show stores the completion, opens the window and starts the timer. The timer reads
 * the system on its own queue and passes any closing to the main thread. The close button and the
 * watch both close the window, and its willClose signal leads to the completion.
 */
#include "screens/details/AIHelpPopup.h"

#include "screens/details/AIHelpOpenSettingsButton.h"
#include "engine/texts/AIHelpPopupLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/GradientDrawer.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/Timer.h"
#include "platform/Dispatch.h"
#include "platform/desktop/Workspace.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

namespace purgo {

namespace {

// The popup stays here after its window closes, so the next request shows the same object again;
// only resetPopup drops it.
std::shared_ptr<AIHelpPopupWC> g_popup;          // main thread only
AIHelpPopupEnvironment g_popupEnvironment;       // main thread only

constexpr int PopupWidth = 680;
constexpr int PopupHeight = 420;
constexpr int LeftPanelWidth = 220;
// 680 - 220 - 64 = 396. The two 32s are the side margins of the right column in buildForm and have
// to change with them.
constexpr int TextWidth = PopupWidth - LeftPanelWidth - 2 * 32;

AttributedString styled(const QString &text, FigmaTextStyle style, FigmaColor colour)
{
    const auto bridge = MarkupStyleBridge::attributedString(colour, TextAlignment::center, LineBreakMode::byWordWrapping,
                                                            std::nullopt, std::nullopt, style);
    return bridge->convertString(text);
}

} // namespace

QUrl AIHelpPopupWC::settingsURL()
{
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.Siri"), QUrl::StrictMode);
}

AIHelpPopupWC::AIHelpPopupWC(AIHelpPopupEnvironment environment)
    : m_environment(std::move(environment))
{
    // A caller may supply its own way to open links; the workspace is used only when none is
    // given.
    if (!m_environment.openURL)
        m_environment.openURL = [](const QUrl &url) { return platform::Workspace::openURL(url); };
}

std::shared_ptr<AIHelpPopupWC> AIHelpPopupWC::create(AIHelpPopupEnvironment environment)
{
    // The form is set up after the shared pointer exists because awakeFromNib calls
    // weak_from_this, which would give an empty pointer inside the constructor and leave the close
    // button without effect.
    std::shared_ptr<AIHelpPopupWC> wc(new AIHelpPopupWC(std::move(environment)));
    wc->buildForm();
    wc->awakeFromNib();
    return wc;
}

AIHelpPopupWC::~AIHelpPopupWC()
{
    stopWatch();
}

void AIHelpPopupWC::buildForm()
{
    auto *window = new WindowWithCustomControls(
        QRect(0, 0, PopupWidth, PopupHeight),
        WindowStyleMask::titled | WindowStyleMask::closable | WindowStyleMask::fullSizeContentView);
    window->setObjectName(QStringLiteral("AIHelpPopupWC"));
    window->setFixedSize(PopupWidth, PopupHeight);
    auto *content = new View;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    backgroundView = new ColoredView(content);
    contentLayout->addWidget(backgroundView);

    auto *row = new QHBoxLayout(backgroundView);
    // A margin of 1 keeps the panels off the border of width 1 that awakeFromNib puts on the
    // background.
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    leftContainerBgView = new TQCustomDrawView(backgroundView);
    leftContainerBgView->setFixedWidth(LeftPanelWidth);
    auto *leftLayout = new QVBoxLayout(leftContainerBgView);
    leftContainerImageView = new NSImageViewDrable(leftContainerBgView);
    leftLayout->addWidget(leftContainerImageView);
    row->addWidget(leftContainerBgView);

    auto *right = new View(backgroundView);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(32, 44, 32, 20);
    column->setSpacing(12);
    title = new TQTextField(right);
    subtitle = new TQTextField(right);
    descriptionLabel = new TQTextField(right);
    footerLabel = new TQTextField(right);
    actionButton = new AIHelpOpenSettingsButton(right);
    for (TQTextField *label : {title.data(), subtitle.data(), descriptionLabel.data(), footerLabel.data()}) {
        label->setPreferredMaxLayoutWidth(TextWidth);
        column->addWidget(label, 0, Qt::AlignHCenter);
    }
    // The four labels hold positions 0 to 3, and each insertion pushes the footer down by one. The
    // column ends as title, subtitle, description, gap, button, stretch, footer, so the order of
    // these three lines matters.
    column->insertSpacing(3, 8);
    column->insertWidget(4, actionButton, 0, Qt::AlignHCenter);
    column->insertStretch(5, 1);
    row->addWidget(right, 1);

    window->setContentView(content);
    QObject::connect(actionButton, &Button::activated, this, [this] { onActionButtonPressed(); });
    setWindow(window);
}

void AIHelpPopupWC::awakeFromNib()
{
    auto *w = qobject_cast<WindowWithCustomControls *>(window());
    if (!w)
        return;
    w->setBackgroundColor(DynamicColor(QColor(Qt::transparent)));
    w->setOpaque(false);
    w->setTitlebarAppearsTransparent(true);
    w->setTitleVisibility(WindowTitleVisibility::hidden);
    w->setMovableByWindowBackground(true);
    // The window keeps this closure and the popup holds the window, so a strong pointer here would
    // form a cycle and the popup would never be freed.
    const std::weak_ptr<AIHelpPopupWC> weakSelf = weak_from_this();
    w->setTarget(this, [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->closeButtonPressed();
    }, WindowButton::close);
    // The character is Escape, so that key acts as the close button.
    w->setKeyEquivalent(QStringLiteral("\u001b"), WindowButton::close);
    w->setControlsLeading(17);
    w->setControlsTop(17);
    connect(w, &Window::willClose, this, [this] { windowWillClose(); });

    title->setAttributedStringValue(styled(AIHelpPopupLocalizable::title(), FigmaTextStyle::alert_ai_large_title, FigmaColor::text_3));
    subtitle->setAttributedStringValue(styled(AIHelpPopupLocalizable::subtitle(), FigmaTextStyle::body_302, FigmaColor::text_3));
    descriptionLabel->setAttributedStringValue(
        styled(AIHelpPopupLocalizable::description(), FigmaTextStyle::body_302, FigmaColor::text_3));
    footerLabel->setAttributedStringValue(
        styled(AIHelpPopupLocalizable::footerDisclaimer(), FigmaTextStyle::footnote_1, FigmaColor::text_6));
    actionButton->awakeFromNib();
    actionButton->setTitle(AIHelpPopupLocalizable::openSystemSettings());
    // The texts keep the height their wrapped lines need; the button its designed height.
    for (TQTextField *label : {title.data(), subtitle.data(), descriptionLabel.data(), footerLabel.data()})
        label->setMinimumSize(label->sizeHint());
    // The larger value wins in each direction: the button is never under 200 x 36, and a long
    // translated title can widen it.
    actionButton->setMinimumSize(actionButton->intrinsicContentSize().toSize().expandedTo(QSize(200, 36)));

    backgroundView->setBackgroundColor(color(FigmaColor::bg_16));
    backgroundView->setCornerRadius(windowCornerRadius);
    backgroundView->setBorderColor(color(FigmaColor::stroke_1));
    backgroundView->setBorderWidth(1.0);

    // The gradient fills the left panel; only its outer corners are rounded, as the window's.
    leftContainerBgView->setCustomDrawBody([](QPainter &painter, const QRectF &bounds) {
        const std::optional<Gradient> gradient = GradientDrawer::makePopupBackgroundGradient();
        if (!gradient)
            return;
        QPainterPath clip;
        // The rectangle is extended to the right by one corner radius, which moves its right-hand
        // corners outside the panel. The clip therefore rounds only the left corners, and the edge
        // towards the texts stays straight.
        clip.addRoundedRect(bounds.adjusted(0, 0, windowCornerRadius, 0), windowCornerRadius - 1, windowCornerRadius - 1);
        painter.save();
        painter.setClipPath(clip);
        gradient->drawInRect(painter, bounds, GradientDrawer::popupBackgroundAngle);
        painter.restore();
    });
    leftContainerImageView->setImage(namedImage(QStringLiteral("ai_preferences_image")));
}

void AIHelpPopupWC::show(const Completion &completion)
{
    // An empty completion leaves the one from an earlier call in place, since the popup is reused.
    if (completion)
        m_completion = completion;
    showWindow(nullptr);
    startWatch();
}

void AIHelpPopupWC::closeButtonPressed()
{
    stopWatch();
    if (window())
        window()->close();
}

void AIHelpPopupWC::onActionButtonPressed()
{
    const QUrl url = settingsURL();
    if (!url.isValid())
        return;
    (void)m_environment.openURL(url);
}

bool AIHelpPopupWC::isWatching() const
{
    return m_timer && m_timer->isRunning();
}

void AIHelpPopupWC::startWatch()
{
    const std::weak_ptr<AIHelpPopupWC> weakSelf = weak_from_this();
    // A copy for the timer's closure, so a tick on the timer's queue does not reach into the
    // popup's members.
    const AISummarySystem system = m_environment.system;
    // A tick leaves the popup open only while the system is at least 16 and the model is
    // unavailable. On an older system, or once the model is available, it asks for closing.
    m_timer = std::make_unique<TQTimer>(
        watchInterval,
        [weakSelf, system] {
            // On the timer's queue: read the system, hand any closing to the main thread.
            if (weakSelf.expired() || (system.isAtLeast16() && !system.isModelAvailable()))
                return;
            // The popup may be destroyed between the tick and this block, so the weak pointer is
            // locked again here.
            platform::onMain([weakSelf] {
                if (const auto self = weakSelf.lock())
                    self->closeFromWatch();
            });
        },
        m_environment.clock);
    m_timer->start();
}

void AIHelpPopupWC::stopWatch()
{
    if (m_timer)
        m_timer->stop();
}

void AIHelpPopupWC::closeFromWatch()
{
    stopWatch();
    // A second tick may have queued its own block before the watch stopped; the visibility test
    // makes that late block do nothing.
    if (window() && window()->isVisible())
        window()->close();
}

void AIHelpPopupWC::windowWillClose()
{
    stopWatch();
    const std::weak_ptr<AIHelpPopupWC> weakSelf = weak_from_this();
    // The completion is looked up when the block runs, not when the window closes. The locked
    // pointer keeps the popup alive during the call, even if the completion resets the presenter.
    platform::onMain([weakSelf] {
        const auto self = weakSelf.lock();
        if (self && self->m_completion)
            self->m_completion();
    });
}

void AIHelpPopupPresenterImpl::showWithCompletion(const AIHelpPopupWC::Completion &completion)
{
    if (!g_popup)
        g_popup = AIHelpPopupWC::create(g_popupEnvironment);
    g_popup->show(completion);
}

// Null before the first request and after resetPopup.
std::shared_ptr<AIHelpPopupWC> AIHelpPopupPresenterImpl::popup()
{
    return g_popup;
}

void AIHelpPopupPresenterImpl::resetPopup(AIHelpPopupEnvironment environment)
{
    // The environment is taken only when a popup is created, so the old popup has to go for the
    // new environment to be used.
    g_popup.reset();
    g_popupEnvironment = std::move(environment);
}

} // namespace purgo
