/*
 * Runs a toolbar strip with a title, a support button and a news button with a badge. Start-up
 * wiring stores three collaborators in one process-wide set of weak hooks, which the toolbar locks
 * at the moment of use and treats as absent once expired. After construction, awakeFromNib
 * subscribes to notifications, loads images and does the first layout and refresh; later
 * notifications, view resizes and button presses drive the same refresh and layout methods. The
 * news source should be set before awakeFromNib, because its change notification is subscribed to
 * there and nowhere else.
 */
#include "screens/main-window/ToolBarVC.h"

#include "engine/texts/ToolBarLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Bundle.h"
#include "platform/desktop/ApplicationActivation.h"
#include "foundation/utilities/AppNotification.h"
#include "foundation/utilities/BundleExtensions.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QPainter>

#include <atomic>
#include <cmath>

Q_LOGGING_CATEGORY(lcToolBar, "purgo.toolbar")

namespace purgo {

namespace {

constexpr double TitleLeading = 20.0;
constexpr double TitleHeight = 24.0;
constexpr double ButtonSize = 28.0;
constexpr double ButtonTrailing = 16.0;
constexpr double ButtonSpacing = 8.0;
constexpr double BadgeSize = 10.0;

struct ToolBarHooks
{
    std::weak_ptr<SupportDialogOpener> support;
    std::weak_ptr<NewsDialogPresenter> news;
    std::weak_ptr<ToolbarNewsSource> source;
};

// A function-local static is built on first use, so setters may run before a toolbar exists, and
// all toolbars share it. The hooks are weak: whoever sets one must keep the object alive.
ToolBarHooks &hooks()
{
    static ToolBarHooks shared;
    return shared;
}

/// A rectangle of a view `height` tall between top-down and bottom-up coordinates (both ways).
QRectF flipped(const QRectF &rect, double height)
{
    // The formula is its own inverse. With height 40, a rectangle at y 26 and 10 tall goes to y 4,
    // and the same call takes it back to 26.
    return {rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height()};
}

void logOnce(std::atomic_bool &logged, const char *message)
{
    // exchange returns the previous value, so just the first caller for a given flag logs, even if
    // calls race.
    if (!logged.exchange(true))
        qCWarning(lcToolBar) << message;
}

} // namespace

void ToolBarView::paintEvent(QPaintEvent *event)
{
    static_cast<void>(event);
    QPainter painter(this);
    painter.fillRect(rect(), color(FigmaColor::bg_3).resolved());
}

void ToolBarVC::setSupportDialogOpener(std::weak_ptr<SupportDialogOpener> opener)
{
    hooks().support = std::move(opener);
}

std::shared_ptr<SupportDialogOpener> ToolBarVC::supportDialogOpener()
{
    return hooks().support.lock();
}

void ToolBarVC::setNewsDialogPresenter(std::weak_ptr<NewsDialogPresenter> presenter)
{
    hooks().news = std::move(presenter);
}

bool ToolBarVC::hasNewsDialogPresenter()
{
    return !hooks().news.expired();
}

void ToolBarVC::setNewsSource(std::weak_ptr<ToolbarNewsSource> source)
{
    hooks().source = std::move(source);
}

bool ToolBarVC::hasNewsSource()
{
    return !hooks().source.expired();
}

// The child widgets are created under m_view, which itself belongs to parentView. The controller
// gets no QObject parent, so its lifetime is up to its creator.
ToolBarVC::ToolBarVC(QWidget *parentView)
    : m_view(new ToolBarView(parentView)),
      m_labelTitle(new TQTextField(m_view)),
      m_supportButton(new Button(m_view)),
      m_newsButton(new Button(m_view)),
      m_newsBadge(new ImageView(m_view))
{
    m_view->setObjectName(QStringLiteral("ToolBarVC"));
    m_view->installEventFilter(this);
    connect(m_supportButton, &Button::activated, this, &ToolBarVC::supportButtonPressed);
    connect(m_newsButton, &Button::activated, this, &ToolBarVC::newsButtonPressed);
}

ToolBarVC::~ToolBarVC() = default;

void ToolBarVC::awakeFromNib()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    const auto main = platform::DispatchQueue::main();
    // The callbacks hold a QPointer, not a bare this: it turns null when the controller is
    // destroyed, so a late delivery does nothing.
    const QPointer<ToolBarVC> guard(this);
    // Without a live source there is no notification name to observe. A source set later is still
    // consulted by each refresh, but its changes do not trigger one.
    if (const auto source = hooks().source.lock()) {
        m_newsChanged = center.addObserver(
            source->newsChangedNotificationName(), {},
            [guard](const platform::Notification &) {
                if (guard)
                    guard->updateNewsButtonAppearance();
            },
            main);
    }
    m_newsRead = center.addObserver(
        AppNotification::NewsWasMarkedAsReadNotificationName(), {},
        [guard](const platform::Notification &) {
            if (guard)
                guard->updateNewsButtonAppearance();
        },
        main);
    m_activation = center.addObserver(
        platform::ApplicationActivation::didBecomeActiveNotification, {},
        [guard](const platform::Notification &) {
            if (guard)
                guard->updateToolbarInterface();
        },
        main);

    m_supportButton->setImage(namedImage(QStringLiteral("btn_support")));
    m_newsButton->setImage(namedImage(QStringLiteral("btn_news1")));
    m_newsBadge->setImage(namedImage(QStringLiteral("news_badge")));
    m_newsButton->setToolTip(ToolBarLocalizable::newsTooltip());
    layout();
    updateToolbarInterface();
    updateNewsButtonAppearance();
}

// Places items from the right edge inwards. In an 800 by 40 view, buttonY is (40 - 28) / 2 = 6,
// the support button starts at 800 - 16 - 28 = 756 and the news button at 756 - 8 - 28 = 720. The
// badge origin becomes (740, 26) bottom-up, which is (740, 4) in the view.
void ToolBarVC::layout()
{
    const double width = m_view->width();
    const double height = m_view->height();
    const double buttonY = std::floor((height - ButtonSize) / 2);
    const QRectF support(width - ButtonTrailing - ButtonSize, buttonY, ButtonSize, ButtonSize);
    const QRectF news(support.x() - ButtonSpacing - ButtonSize, buttonY, ButtonSize, ButtonSize);
    m_supportButton->setGeometry(support.toRect());
    m_newsButton->setGeometry(news.toRect());
    // The title reaches the toolbar's trailing edge; the buttons lie above it.
    m_labelTitle->setGeometry(
        QRectF(TitleLeading, std::floor((height - TitleHeight) / 2), std::max(0.0, width - TitleLeading), TitleHeight).toRect());
    // The title's frame runs beneath both buttons, so it must stay at the bottom of the stack or
    // it would cover them and take their clicks.
    m_labelTitle->lower();

    // The badge in bottom-up coordinates, then back into the view's.
    const QPointF origin = badgeOrigin(flipped(news, height), QSizeF(BadgeSize, BadgeSize));
    m_newsBadge->setGeometry(flipped(QRectF(origin, QSizeF(BadgeSize, BadgeSize)), height).toRect());
    m_newsBadge->raise();
}

bool ToolBarVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        layout();
    // The base implementation returns false, so the view still handles its own resize event.
    return QObject::eventFilter(watched, event);
}

void ToolBarVC::updateToolbarInterface()
{
    m_supportButton->setVisible(true);
    m_supportButton->setToolTip(ToolBarLocalizable::premiumSupportTooltip());
    const auto bundle = platform::Bundle::mainBundle();
    // A missing bundle or name gives an empty title.
    const QString name = bundle ? BundleExtensions::appName(*bundle).value_or(QString()) : QString();
    const auto bridge = MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left,
                                                            LineBreakMode::byTruncatingTail, std::nullopt,
                                                            std::nullopt, FigmaTextStyle::body_104);
    m_labelTitle->setAttributedStringValue(bridge->convertString(MarkupStyleBridge::prepareString(name)));
    layout();
    updateNewsButtonAppearance();
}

void ToolBarVC::updateNewsButtonAppearance()
{
    const auto source = hooks().source.lock();
    // No source, or one that has expired, counts as no fresh news, which hides both the button and
    // its badge.
    const bool fresh = source && source->isHasFreshNews();
    if (fresh) {
        m_newsButton->setImage(namedImage(QStringLiteral("btn_news1")));
        layout();
    }
    m_newsButton->setVisible(fresh);
    m_newsBadge->setVisible(fresh);
}

void ToolBarVC::supportButtonPressed()
{
    // The locked pointer keeps the opener alive until showSupportDialog returns.
    if (const auto opener = hooks().support.lock()) {
        opener->showSupportDialog();
        return;
    }
    // The flag is static, so the message appears once per process, not once per toolbar.
    static std::atomic_bool logged{false};
    logOnce(logged, "the support dialog is not available in this build");
}

QPointF ToolBarVC::badgeOrigin(const QRectF &button, const QSizeF &badge)
{
    // For a button at (720, 6) sized 28 and a badge of 10, x is 720 + 28 - 7.5 = 740.5, floored to
    // 740, and y is 6 + 28 - 7.5 = 26.5, floored to 26.
    return {std::floor(button.x() + button.width() - 0.75 * badge.width()),
            std::floor(button.y() + button.height() - 0.75 * badge.height())};
}

QPointF ToolBarVC::newsWindowPosition() const
{
    const QPoint bottomRight = m_newsButton->mapToGlobal(QPoint(m_newsButton->width(), m_newsButton->height()));
    return {double(bottomRight.x()), double(bottomRight.y()) + 5.0};
}

void ToolBarVC::newsButtonPressed()
{
    if (const auto news = hooks().news.lock()) {
        // Anchor (1, 1) pins the window's top-right corner to the point, so the window extends
        // left and down from beneath the button.
        news->showAtPosition(newsWindowPosition(), QPointF(1.0, 1.0));
    } else {
        static std::atomic_bool logged{false};
        logOnce(logged, "the news window is not available in this build");
    }
    // Runs whether or not a window was shown, so the button disappears at once if the source no
    // longer reports fresh news.
    updateNewsButtonAppearance();
}

} // namespace purgo
