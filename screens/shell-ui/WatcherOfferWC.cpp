/*
 * Presents one recommendation at a time in a small frameless card and turns a "Yes" into a
 * notification. The call with a type fills the texts, stores a completion, sizes the card, places
 * it and fades it in; the three buttons go through answer, which starts the fade-out and then runs
 * the completion. A set m_completionBlock means an offer is unanswered, while m_visible and
 * m_fadingOut describe the window itself, so the two can differ during a fade-out. Losing focus or
 * being closed from outside skips the fade and ends with response 3. After a text change
 * layoutContent must run before place, because the position depends on the window's size.
 */
#include "screens/shell-ui/WatcherOfferWC.h"

#include "engine/shell-core/RecommendationsManager.h"
#include "engine/texts/TextTable.h"
#include "engine/texts/WatcherOfferWCLocalizable.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/animation/Animation.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/promotion/PromoManager.h"
#include "foundation/utilities/AppNotification.h"
#include "foundation/utilities/StringExtensions.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <algorithm>

namespace purgo {

namespace {

// Distances that layoutContent adds up from top to bottom. kMargin is also the left and right
// inset, and half of it is the close cross's distance from the corner.
constexpr int kMargin = 20;
constexpr int kTitleToDescription = 8;
constexpr int kDescriptionToButtons = 16;
constexpr int kButtonHeight = 28;
constexpr int kButtonSpacing = 10;
constexpr int kButtonsToInfo = 12;
constexpr int kInfoBottom = 14;
constexpr int kCloseSize = 16;
constexpr double kCornerRadius = 12;

/// The offer's card: a white rounded panel with a hairline border.
class OfferContentView final : public View
{
public:
    using View::View;

    void drawRect(QPainter &painter, const QRectF &) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
        painter.setBrush(Qt::white);
        // The half-pixel inset puts the centre of the 1-pixel pen inside the view: at a width of
        // 360 the outline runs from 0.5 to 359.5, so the stroke fills 0 to 360 and is not cut at
        // the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    }
    // Lets a press on the bare card drag the window, which has no title bar to drag it by.
    [[nodiscard]] std::optional<bool> mouseDownCanMoveWindow() const override { return true; }
};

/// The small cross in the card's corner.
class OfferCloseButton final : public Button
{
public:
    using Button::Button;

    void drawRect(QPainter &painter, const QRectF &) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x6B7086), 1.5, Qt::SolidLine, Qt::RoundCap));
        // In the 16 by 16 button the inset of 4 leaves a cross from (4, 4) to (12, 12), while the
        // whole square still takes the click.
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
    }
};

// Fills the empty members, so the controller can call each one without a check; calling an empty
// std::function would throw. Members the caller has set are kept.
WatcherOfferWC::Environment withDefaults(WatcherOfferWC::Environment env)
{
    if (!env.isSettingsWording)
        env.isSettingsWording = [] { return texts::usesSettingsWording(); };
    if (!env.runningApplicationName)
        env.runningApplicationName = [] { return QGuiApplication::applicationDisplayName(); };
    if (!env.screenArea)
        env.screenArea = [](const QPoint &point) {
            // screenAt gives null for a point on no screen, for example in a gap between two
            // monitors. The primary screen then stands in, and a fixed rectangle when there is no
            // screen at all, so offerOrigin gets a usable area.
            const QScreen *screen = QGuiApplication::screenAt(point);
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            return screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
        };
    return env;
}

/// The number of bundles in the binaries groups of `apps`.
qint64 countOfBundles(const QList<AppsContainerPtr> &apps)
{
    qint64 count = 0;
    for (const AppsContainerPtr &app : apps) {
        // A null entry, an application without a dependency list and a list without the binaries
        // group each add nothing. Groups of 2, none and 1 items give 3.
        const auto list = app ? app->getDependencies() : nullptr;
        if (const auto group = list ? list->getGroupWithName(AppDependencyGroup::GetBinariesGroupName()) : nullptr)
            count += group->getCountOfItems();
    }
    return count;
}

quint64 nowSeconds()
{
    // A clock set before 1970 gives negative seconds; these become 0 here, since the cast to
    // unsigned would turn them into a huge date.
    return quint64(std::max<qint64>(platform::Clock::defaultClock()->now().toSecsSinceEpoch(), 0));
}

/// A widget that takes typed text: a line or text editor that may be edited.
bool isTextInput(const QWidget *widget)
{
    // An editor is judged by its read-only state alone and returns here, so a read-only one does
    // not reach the attribute test at the end. A null widget passes through the casts as null.
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    // Catches other widgets that accept input methods, such as a custom editor. The null test
    // matters because callers pass QApplication::focusWidget(), which may be null.
    return widget && widget->testAttribute(Qt::WA_InputMethodEnabled);
}

} // namespace

// WatcherOfferWindow ---------------------------------------------------------------------------

WatcherOfferWindow::WatcherOfferWindow(QWidget *parent) : CustomCanBecomeKeyWindowWithoutTitleBar(QRect(), WindowStyleMask::borderless, parent)
{
    setObjectName(QStringLiteral("WatcherOfferWindow"));
}

bool WatcherOfferWindow::event(QEvent *event)
{
    // A click shows that the user has turned to the offer: an activation that follows finds no
    // owner and is not handed back.
    if (event->type() == QEvent::MouseButtonPress)
        m_keyboardOwner.clear();
    if (event->type() == QEvent::WindowActivate && m_keyboardOwner) {
        // Once this activation is done.
        QTimer::singleShot(0, this, [field = m_keyboardOwner] {
            // The field may have been destroyed before the queued call runs; the QPointer is null
            // then.
            if (!field)
                return;
            if (QWidget *owner = field->window())
                owner->activateWindow();
            field->setFocus(Qt::ActiveWindowFocusReason);
        });
    }
    // Acts only while the offer is armed by setDismissesOnResign, so a window that is fading out
    // or left the keyboard elsewhere stays open when it is deactivated.
    if (event->type() == QEvent::WindowDeactivate && m_dismissesOnResign && isVisible()) {
        // Disarmed before close(), because closing can deactivate the window again and would
        // otherwise enter this branch a second time.
        m_dismissesOnResign = false;
        const QPointer<WatcherOfferWindow> self(this);
        // Until this notice arrives the window is closed, but the controller still counts the
        // offer as visible and its completion as pending.
        QTimer::singleShot(closeNoticeDelayMs, this, [self] {
            if (self && self->m_delegate)
                self->m_delegate->watcherOfferWindowShouldBeClosedAutomatically(self);
        });
        // Raised just around close(), so that the controller's willClose handler leaves the answer
        // to the delayed notice instead of giving it at once.
        m_closingOnResign = true;
        close();
        m_closingOnResign = false;
    }
    return CustomCanBecomeKeyWindowWithoutTitleBar::event(event);
}

// The buttons -----------------------------------------------------------------------------------

CustomButtonStyleModifierPtr WatcherOfferYesCustomButton::styleModifier() const
{
    return CustomButtonStyleModifierImp::watcherOfferYesStyle();
}

CustomButtonStyleModifierPtr WatcherOfferNoCustomButton::styleModifier() const
{
    return CustomButtonStyleModifierImp::watcherOfferNoStyle();
}

// WatcherOfferWC --------------------------------------------------------------------------------

QString WatcherOfferWC::activateWatcher()
{
    return QStringLiteral("WatcherOfferWC:ActivateWatcher");
}

WatcherOfferWC *WatcherOfferWC::sharedController()
{
    // The application owns the controller and deletes it with its other children. The QPointer
    // then reads null, so no dangling pointer is handed out.
    static QPointer<WatcherOfferWC> controller;
    if (!controller)
        controller = new WatcherOfferWC({}, QCoreApplication::instance());
    return controller;
}

WatcherOfferWC::WatcherOfferWC(Environment environment, QObject *parent)
    : WindowController(nullptr, parent), m_env(withDefaults(std::move(environment)))
{
    m_window = new WatcherOfferWindow;
    setWindow(m_window);
    auto *content = new OfferContentView;
    m_window->setContentView(content);

    m_titleLabel = new TQTextField(content);
    m_titleLabel->setObjectName(QStringLiteral("m_titleLabel"));
    m_subtitleLabel = new TQTextField(content);
    m_subtitleLabel->setObjectName(QStringLiteral("m_subtitleLabel"));
    m_infoLabel = new TQTextField(content);
    m_infoLabel->setObjectName(QStringLiteral("m_infoLabel"));
    // The title leaves room for the close cross.
    m_titleLabel->setPreferredMaxLayoutWidth(width - 2 * kMargin - kCloseSize);
    // These are the widths layoutContent gives the labels, 320 here and 304 for the title; change
    // both places together, or the size hints no longer fit the geometry.
    for (TQTextField *label : {m_subtitleLabel.data(), m_infoLabel.data()})
        label->setPreferredMaxLayoutWidth(width - 2 * kMargin);
    m_noButton = new WatcherOfferNoCustomButton(content);
    m_noButton->setObjectName(QStringLiteral("noButton"));
    m_yesButton = new WatcherOfferYesCustomButton(content);
    m_yesButton->setObjectName(QStringLiteral("yesButton"));
    auto *close = new OfferCloseButton(content);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFixedSize(kCloseSize, kCloseSize);
    for (CustomButton *button : {m_noButton.data(), m_yesButton.data()}) {
        button->setImagePosition(ImagePosition::imageOverlaps);
        button->awakeFromNib();
    }
    // Closed from outside while it offers (the window system, a close shortcut): the offer is
    // dismissed as when it loses focus, so that it is never taken for shown and the next one shows.
    QObject::connect(m_window, &Window::willClose, this, [this] {
        // Tells an outside close from the controller's own two. After a fade-out m_visible is
        // already false, and after a loss of focus closingOnResign is true; answering here as well
        // would report the same offer twice.
        if (m_visible && !m_fadingOut && !m_window->closingOnResign())
            closedFromOutside();
    });
    QObject::connect(m_yesButton, &Button::activated, this, [this] { yesButtonPressed(); });
    QObject::connect(m_noButton, &Button::activated, this, [this] { noButtonPressed(); });
    QObject::connect(close, &Button::activated, this, [this] { closeButtonPressed(); });
    // Comes last because it sets the button titles and lays out the labels and buttons made above.
    windowDidLoad();
}

WatcherOfferWC::~WatcherOfferWC() = default;

void WatcherOfferWC::windowDidLoad()
{
    disableTitledFor10_14(m_window);
    // The bridge must exist before displayInfoText below, which converts its text through it. The
    // default tag styles ordinary text, and "b" marks the semi-bold parts.
    m_markupBridge = std::make_shared<MarkupStyleBridge>();
    const QString defaultTag = MarkupStyleBridge::DefaultTag();
    m_markupBridge->setDefaultParagraphStyleWithAlignment(TextAlignment::left, defaultTag);
    m_markupBridge->setFont(FontsFactory::regularFontWithSize(13), defaultTag);
    m_markupBridge->setForegroundColor(AppColors::commonTextColor(), defaultTag);
    m_markupBridge->setFont(FontsFactory::semiBoldFontWithSize(13), QStringLiteral("b"));
    m_noButton->setTitle(WatcherOfferWCLocalizable::noButtonTitle());
    m_yesButton->setTitle(WatcherOfferWCLocalizable::yesButtonTitle());
    m_window->setWatcherOfferWindowDelegate(this);
    // Starts without a foot note and gives the window its first layout.
    displayInfoText({});
}

void WatcherOfferWC::showControllerAtPosition(const QPoint &position, int type, const QVariantMap &info)
{
    // The stored completion is the mark of an unanswered offer. This test comes before the switch,
    // so a refused recommendation changes no text and records no date.
    if (m_completionBlock) {
        // An earlier recommendation is unanswered: it is dismissed, the new one is not shown.
        hideItself();
        // Runs after hideItself has begun the fade and empties m_completionBlock, so the next call
        // can show its offer, even if the old one is still fading.
        completedWithResponse(3);
        return;
    }
    // styled is for texts that carry tags, plain for whole texts without them. Where a name or
    // size goes into a tagged text, only that part passes through prepareString, so the tags
    // around it still reach the bridge.
    const auto styled = [this](const QString &tagged) { return m_markupBridge->convertString(tagged); };
    const auto plain = [&styled](const QString &text) { return styled(MarkupStyleBridge::prepareString(text)); };
    switch (type) {
    case 0:
        // Recorded when the offer is shown, whatever the answer turns out to be; the dates in the
        // other cases work the same way.
        ShellDefaults::setShowMonitorTrashFolderAlertButton(false);
        m_titleLabel->setAttributedStringValue(plain(WatcherOfferWCLocalizable::recommTypeOneTitle()));
        m_subtitleLabel->setAttributedStringValue(
            plain(WatcherOfferWCLocalizable::recommTypeOneDescriptionWithAppName(m_env.runningApplicationName())));
        displayInfoText(m_env.isSettingsWording() ? WatcherOfferWCLocalizable::infoLabelTextUPSettings()
                                                  : WatcherOfferWCLocalizable::infoLabelText());
        // Responses 1, 2 and 3 post nothing. The completion is still needed for them, since it
        // marks the offer as pending.
        m_completionBlock = [](int response) {
            if (response == 0)
                platform::NotificationCenter::defaultCenter().post(activateWatcher());
        };
        break;
    case 1: {
        ShellDefaults::setLastRecommendationTwoDate(nowSeconds());
        const auto apps = info.value(RecommendationsManager::appItemsInTrashKey).value<QList<AppsContainerPtr>>();
        const qint64 bundles = countOfBundles(apps);
        // Names the first application only, while the count covers the whole list. An empty list
        // or a null first entry falls back to the default name.
        const QString name = !apps.isEmpty() && apps.first() ? apps.first()->displayName() : WatcherOfferWCLocalizable::defaultAppName();
        m_titleLabel->setAttributedStringValue(
            styled(WatcherOfferWCLocalizable::recommTypeTwoTitleWithAppName(MarkupStyleBridge::prepareString(name), bundles)));
        const QString size = StringFileSize::convertToStringFromFileSize(info.value(RecommendationsManager::totalSizeKey).toULongLong());
        m_subtitleLabel->setAttributedStringValue(styled(WatcherOfferWCLocalizable::recommTypeTwoDescriptionWithAppName(
            MarkupStyleBridge::prepareString(PromoManager::getAppName().value_or(PromoManager::getAppShortName())),
            MarkupStyleBridge::prepareString(size), bundles)));
        displayInfoText({});
        // Captures info by value, because the answer comes long after this call has returned and
        // the notification carries the same map.
        m_completionBlock = [info](int response) {
            if (response == 0)
                platform::NotificationCenter::defaultCenter().post(AppNotification::RemoveAppsInTrashNotificationName(), {}, info);
        };
        break;
    }
    case 2: {
        ShellDefaults::setLastRecommendationThreeDate(nowSeconds());
        // The size is read as signed and raised to at least 0 before the cast, so a value of -1
        // shows as zero and not as an enormous size. A missing key also gives 0.
        const QString size = StringFileSize::convertToStringFromFileSize(quint64(std::max<qlonglong>(
            info.value(RecommendationsManager::leftoversSizeKey).toLongLong(), 0)));
        m_titleLabel->setAttributedStringValue(
            styled(WatcherOfferWCLocalizable::recommTypeThreeTitleWithSize(MarkupStyleBridge::prepareString(size))));
        m_subtitleLabel->setAttributedStringValue(plain(WatcherOfferWCLocalizable::recommTypeThreeDescription()));
        displayInfoText({});
        m_completionBlock = [](int response) {
            if (response == 0)
                platform::NotificationCenter::defaultCenter().post(showAndSelectLeftovers());
        };
        break;
    }
    default:
        // An unknown type clears the texts and stores no completion, so the buttons merely hide
        // the window and a following call is not refused.
        m_titleLabel->setStringValue({});
        m_subtitleLabel->setStringValue({});
        displayInfoText({});
        break;
    }
    // Filled, sized from its text and in its place before it shows, so that it appears whole
    // where it belongs; placed again once the window system has shown it.
    layoutContent();
    // Uses the size layoutContent has just set; with the order reversed the offer would be placed
    // by the size of the previous one.
    place(position);
    showControllerAtPosition(position);
    const QPointer<WatcherOfferWC> self(this);
    QTimer::singleShot(10, this, [self, position] {
        if (self && self->m_visible && !self->m_fadingOut)
            self->place(position);
    });
}

// Works from its arguments alone. On a free area of 1440 by 900 at (0, 0), an offer of 360 by 139
// goes to (1060, 40). A 200 by 24 field at (1100, 100) lies under it, so the place below is tried:
// 100 + 24 + 12 gives (1060, 136), which is clear.
QPoint WatcherOfferWC::offerOrigin(const QSize &size, const QRect &screen, const std::optional<QRect> &keepClear)
{
    const auto onScreen = [&](const QPoint &origin) {
        // The max keeps the upper limit from falling below the lower one, which std::clamp
        // requires. An offer larger than the screen is thus held at the left or top edge.
        const int right = std::max(screen.x(), screen.x() + screen.width() - size.width());
        const int bottom = std::max(screen.y(), screen.y() + screen.height() - size.height());
        return QPoint(std::clamp(origin.x(), screen.x(), right), std::clamp(origin.y(), screen.y(), bottom));
    };
    const QPoint corner = onScreen(QPoint(screen.x() + screen.width() - screenRightMargin - size.width(), screen.y() + screenTopMargin));
    if (!keepClear || !QRect(corner, size).intersects(*keepClear))
        return corner;
    const QRect &field = *keepClear;
    for (const QPoint &candidate : {QPoint(corner.x(), field.y() + field.height() + fieldGap),
                                    QPoint(corner.x(), field.y() - fieldGap - size.height()),
                                    QPoint(field.x() - fieldGap - size.width(), corner.y())}) {
        // Tested again after the clamp, since pulling a candidate back onto the screen can push it
        // over the field.
        const QPoint kept = onScreen(candidate);
        if (!QRect(kept, size).intersects(field))
            return kept;
    }
    // No candidate is clear of the field, so the usual corner is used although it covers it.
    return corner;
}

void WatcherOfferWC::place(const QPoint &position)
{
    if (!m_window)
        return;
    // The field that keeps the keyboard, or the one being typed in before the offer shows.
    std::optional<QRect> field;
    // The window remembers the field once the offer shows; before that the application's focus
    // widget is asked. Focus inside the offer itself, or on something that takes no text, gives
    // nothing to avoid.
    const QWidget *focus = m_window->keyboardOwner();
    if (!focus) {
        focus = QApplication::focusWidget();
        if (focus && (focus->window() == m_window || !isTextInput(focus)))
            focus = nullptr;
    }
    if (focus && focus->isVisible())
        field = QRect(focus->mapToGlobal(QPoint(0, 0)), focus->size());
    m_window->move(offerOrigin(m_window->size(), m_env.screenArea(position), field));
}

void WatcherOfferWC::showControllerAtPosition(const QPoint &)
{
    // Already shown or fading in: nothing to restart. During a fade-out the call goes on, skips
    // the setup below and only reverses the fade.
    if (m_visible && !m_fadingOut)
        return;
    if (!m_visible) {
        m_window->setOpaque(false);
        m_window->setHasShadow(true);
        // A clear window background leaves the area outside the card's rounded corners
        // see-through.
        m_window->setBackgroundColor(DynamicColor(QColor(255, 255, 255, 0)));
        // fadeTo starts from the current opacity, so this is what makes a new offer fade in from
        // nothing.
        m_window->setWindowOpacity(0.0);
        layoutContent();
        // An offer never takes the keyboard from a text field the user is typing in: it then
        // shows without becoming the key window, and a click on it still answers it.
        QWidget *field = QApplication::focusWidget();
        // Must be read before show(), which may move the focus to the offer.
        const bool typing = isTextInput(field);
        // Qt looks at this attribute when the window is shown, so it is set first. It is written
        // on each new showing because the value from the last one would otherwise remain.
        m_window->setAttribute(Qt::WA_ShowWithoutActivating, typing);
        m_window->keepKeyboardWith(typing ? field : nullptr);
        if (typing) {
            m_window->show();
            m_window->raise();
        } else {
            m_window->show();
            m_window->makeKeyAndOrderFront();
        }
    }
    // Shown again while fading out: the fade turns round.
    m_visible = true;
    m_fadingOut = false;
    // An offer that left the keyboard where it was has nothing to lose: it waits for its answer.
    m_window->setDismissesOnResign(!m_window->keepsKeyboardAway());
    const QPointer<WatcherOfferWindow> window(m_window);
    fadeTo(1.0, fadeInMs, [window] {
        if (window && window->contentView())
            window->contentView()->update();
    });
}

// Reports the offer as processed at once, but keeps m_visible true until the fade ends. The
// completion is left alone; callers run it themselves.
void WatcherOfferWC::hideItself()
{
    RecommendationsManager::sharedManager()->someRecommendationProcessed();
    AppNotification::CreateHideRecommendationWithTypeNotification(std::nullopt);
    // Without this, losing focus during the fade would close the window on the spot and send a
    // second notice.
    m_window->setDismissesOnResign(false);
    m_fadingOut = true;
    const QPointer<WatcherOfferWC> self(this);
    fadeTo(0.0, fadeOutMs, [self] {
        if (!self)
            return;
        self->m_fadingOut = false;
        // Cleared before close(), so that the willClose handler does not take this for a close
        // from outside.
        self->m_visible = false;
        self->m_window->close();
    });
}

void WatcherOfferWC::closedFromOutside()
{
    // Stops a fade-in that is still running on the closed window.
    if (m_fade)
        m_fade->stop();
    m_window->setDismissesOnResign(false);
    // Cleared before the completion runs, so code reached from it already sees the offer as gone.
    m_visible = false;
    RecommendationsManager::sharedManager()->someRecommendationProcessed();
    AppNotification::CreateHideRecommendationWithTypeNotification(std::nullopt);
    completedWithResponse(3);
}

void WatcherOfferWC::displayInfoText(const QString &text)
{
    m_infoLabel->setAttributedStringValue(m_markupBridge->convertString(MarkupStyleBridge::prepareString(text)));
    m_infoLabel->setHidden(text.isEmpty());
    // Selects which bottom spacing layoutContent uses, so it has to be set before the call below.
    m_marginToInfoLabel = !text.isEmpty();
    if (text.isEmpty())
        m_marginToSuperView = buttonsBottomMarginWithoutInfo;
    layoutContent();
}

void WatcherOfferWC::completedWithResponse(int response)
{
    // The member is emptied before the call. A second report of the same offer then does nothing,
    // and a completion that leads to a new offer does not find its own still pending.
    Completion completion = std::exchange(m_completionBlock, {});
    if (completion)
        completion(response);
}

// The window has closed itself by now, so only the bookkeeping is left and no fade is started.
void WatcherOfferWC::watcherOfferWindowShouldBeClosedAutomatically(WatcherOfferWindow *)
{
    RecommendationsManager::sharedManager()->someRecommendationProcessed();
    AppNotification::CreateHideRecommendationWithTypeNotification(std::nullopt);
    m_visible = false;
    completedWithResponse(3);
}

void WatcherOfferWC::answer(int response)
{
    // Hiding first means the window is already fading when the "Yes" notification reaches its
    // receivers.
    hideItself();
    completedWithResponse(response);
}

void WatcherOfferWC::layoutContent()
{
    QWidget *content = m_window ? m_window->contentView() : nullptr;
    if (!content || !m_titleLabel)
        return;
    // y is the running top edge. With a title 16 high and a description 32 high the buttons start
    // at 20 + 16 + 8 + 32 + 16 = 92 and end at 120. Without a foot note the window is 139 high;
    // with one of 16 it is 120 + 12 + 16 + 14 = 162.
    int y = kMargin;
    const QSize title = m_titleLabel->sizeHint();
    m_titleLabel->setGeometry(kMargin, y, width - 2 * kMargin - kCloseSize, title.height());
    y += title.height() + kTitleToDescription;
    const QSize description = m_subtitleLabel->sizeHint();
    m_subtitleLabel->setGeometry(kMargin, y, width - 2 * kMargin, description.height());
    y += description.height() + kDescriptionToButtons;

    // Fractional widths are rounded up so that a title is not cut, and 80 is the least. Two
    // buttons of 80 stand at x 260 for "Yes" and 170 for "No", built from the right margin
    // leftwards.
    const int yesWidth = std::max(80, int(std::ceil(m_yesButton->intrinsicContentSize().width())));
    const int noWidth = std::max(80, int(std::ceil(m_noButton->intrinsicContentSize().width())));
    const int yesX = width - kMargin - yesWidth;
    m_yesButton->setGeometry(yesX, y, yesWidth, kButtonHeight);
    m_noButton->setGeometry(yesX - kButtonSpacing - noWidth, y, noWidth, kButtonHeight);
    y += kButtonHeight;
    if (m_marginToInfoLabel) {
        y += kButtonsToInfo;
        const QSize info = m_infoLabel->sizeHint();
        m_infoLabel->setGeometry(kMargin, y, width - 2 * kMargin, info.height());
        y += info.height() + kInfoBottom;
    } else {
        y += m_marginToSuperView;
    }
    // Found by the object name given in the constructor; the two must match, or the cross stays
    // unplaced. It lands at (334, 10), right of the title, which ends at 324.
    if (auto *close = content->findChild<QWidget *>(QStringLiteral("closeButton")))
        close->move(width - kMargin / 2 - kCloseSize, kMargin / 2);
    m_window->resize(width, y);
}

void WatcherOfferWC::fadeTo(double opacity, int durationMs, std::function<void()> done)
{
    // A stopped animation does not emit finished, so the callback of the old fade is dropped. This
    // is what keeps a reversed fade-out from closing the window later.
    if (m_fade)
        m_fade->stop();
    auto *fade = new QVariantAnimation(this);
    // Starting at the present opacity avoids a jump: a fade-out caught at 0.4 rises from 0.4 to
    // 1.0.
    fade->setStartValue(m_window->windowOpacity());
    fade->setEndValue(opacity);
    fade->setDuration(durationMs);
    const QPointer<WatcherOfferWindow> window(m_window);
    QObject::connect(fade, &QVariantAnimation::valueChanged, this, [window](const QVariant &value) {
        if (window)
            window->setWindowOpacity(value.toDouble());
    });
    QObject::connect(fade, &QVariantAnimation::finished, this, [done = std::move(done)] {
        if (done)
            done();
    });
    m_fade = fade;
    // The animation deletes itself when it ends or is stopped, and m_fade, a QPointer, then
    // becomes null by itself.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace purgo
