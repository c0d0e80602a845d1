#pragma once

#include "toolkit/ui-kit/views/KeyWindows.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/WindowController.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>
#include <memory>

namespace purgo {

class MarkupStyleBridge;
class WatcherOfferWindow;

/// Who hears that the offer window lost focus.
class WatcherOfferWindowDelegate
{
public:
    virtual ~WatcherOfferWindowDelegate() = default;
    virtual void watcherOfferWindowShouldBeClosedAutomatically(WatcherOfferWindow *window) = 0;
};

/// The offer's window: borderless, it may become key and main. When it stops being key or main
/// while it offers something it closes at once and, 0.1 seconds later, tells its delegate.
class WatcherOfferWindow final : public CustomCanBecomeKeyWindowWithoutTitleBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatcherOfferWindow)

public:
    static constexpr int closeNoticeDelayMs = 100;

    explicit WatcherOfferWindow(QWidget *parent = nullptr);

    [[nodiscard]] bool canBecomeMainWindow() const override { return true; }
    /// Held weakly (the controller outlives its window).
    void setWatcherOfferWindowDelegate(WatcherOfferWindowDelegate *delegate) { m_delegate = delegate; }
    [[nodiscard]] WatcherOfferWindowDelegate *watcherOfferWindowDelegate() const { return m_delegate; }
    /// Whether losing focus dismisses the offer (on while an offer shows, off while it fades out).
    void setDismissesOnResign(bool dismisses) { m_dismissesOnResign = dismisses; }
    [[nodiscard]] bool dismissesOnResign() const { return m_dismissesOnResign; }
    /// While set, the keyboard stays with `field` (a text field being typed in): a window system
    /// that makes the shown offer active gives the activation straight back. A click on the offer
    /// ends it.
    void keepKeyboardWith(QWidget *field) { m_keyboardOwner = field; }
    [[nodiscard]] bool keepsKeyboardAway() const { return !m_keyboardOwner.isNull(); }
    /// The field that keeps the keyboard while the offer shows; null when none does.
    [[nodiscard]] QWidget *keyboardOwner() const { return m_keyboardOwner; }
    /// Whether the window is closing itself because it lost focus (its delegate is told later).
    [[nodiscard]] bool closingOnResign() const { return m_closingOnResign; }

protected:
    bool event(QEvent *event) override;

private:
    WatcherOfferWindowDelegate *m_delegate = nullptr;
    bool m_dismissesOnResign = false;
    bool m_closingOnResign = false;
    QPointer<QWidget> m_keyboardOwner;
};

/// The "Yes" button of the offer: blue text on its own background.
class WatcherOfferYesCustomButton final : public CustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatcherOfferYesCustomButton)

public:
    explicit WatcherOfferYesCustomButton(QWidget *parent = nullptr) : CustomButton(parent) {}
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

/// The "No" button of the offer: grey text on its own background.
class WatcherOfferNoCustomButton final : public CustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatcherOfferNoCustomButton)

public:
    explicit WatcherOfferNoCustomButton(QWidget *parent = nullptr) : CustomButton(parent) {}
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

/// The small pop-up that presents one recommendation next to a point of the screen: 0 switch the
/// Trash monitor on, 1 remove the applications that lie in the Trash, 2 review the remaining
/// files. It fades in, records when each kind was last shown, fades out when answered, closes at
/// once when it loses focus and turns "Yes" into a notification the application acts on:
/// "WatcherOfferWC:ActivateWatcher", "RemoveAppsInTrash" (with the info) or
/// "ShowAndSelectLeftovers". Every hiding posts "HideRecommendationWithType" and tells the
/// recommendations manager. A recommendation arriving while one is unanswered only dismisses
/// the pending one (response 3).
///
///     WatcherOfferWC::sharedController()->showControllerAtPosition(buttonTopLeft, type, info);
///
/// Responses: 0 "Yes", 1 "No", 2 the close button, 3 dismissed. GUI thread.
class WatcherOfferWC final : public WindowController, public WatcherOfferWindowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatcherOfferWC)

public:
    using Completion = std::function<void(int response)>;

    /// What the window reads outside itself; an empty member takes the default.
    struct Environment
    {
        /// Whether the system speaks of "Settings" (macOS 13 and later). Default: the system version.
        std::function<bool()> isSettingsWording;
        /// The running application's localised name. Default: the application's display name.
        std::function<QString()> runningApplicationName;
        /// The free area of the screen that holds a point. Default: that screen's available
        /// geometry (the primary screen's when no screen holds it).
        std::function<QRect(const QPoint &)> screenArea;
    };

    static constexpr int width = 360;
    static constexpr int fadeInMs = 300;
    static constexpr int fadeOutMs = 200;
    /// The buttons' distance to the window's bottom without a foot note.
    static constexpr int buttonsBottomMarginWithoutInfo = 19;

    /// "WatcherOfferWC:ActivateWatcher".
    [[nodiscard]] static QString activateWatcher();
    [[nodiscard]] static QString showAndSelectLeftovers() { return QStringLiteral("ShowAndSelectLeftovers"); }

    /// The one instance, made on first use.
    [[nodiscard]] static WatcherOfferWC *sharedController();

    explicit WatcherOfferWC(Environment environment = {}, QObject *parent = nullptr);
    ~WatcherOfferWC() override;

    /// Shows recommendation `type` with `info` on the screen that holds `position` (global
    /// coordinates), placed as `offerOrigin` says, clear of a text field being typed in; with an
    /// earlier one unanswered, only dismisses that one.
    void showControllerAtPosition(const QPoint &position, int type, const QVariantMap &info);
    /// Where an offer of `size` goes on a screen whose free area is `screen`: like a notification,
    /// its right edge `screenRightMargin` and its top `screenTopMargin` inside the top-right corner.
    /// When that covers `keepClear` (the field being typed in), it goes below the field, else
    /// above it, else beside it on the left; it always stays within the screen.
    [[nodiscard]] static QPoint offerOrigin(const QSize &size, const QRect &screen, const std::optional<QRect> &keepClear);
    static constexpr int screenRightMargin = 20;
    static constexpr int screenTopMargin = 40;
    /// The gap between the offer and a field it keeps clear of.
    static constexpr int fieldGap = 12;
    /// Fades the window in where it is, unless it shows.
    void showControllerAtPosition(const QPoint &position);
    /// Fades the window out and closes it.
    void hideItself();
    /// Closed from outside while it offers: answered 3, as when it loses focus.
    void closedFromOutside();
    /// The foot note; an empty one is hidden and the buttons move to the window's bottom.
    void displayInfoText(const QString &text);

    void yesButtonPressed() { answer(0); }
    void noButtonPressed() { answer(1); }
    void closeButtonPressed() { answer(2); }
    /// Runs the pending completion (once) with `response`.
    void completedWithResponse(int response);

    void watcherOfferWindowShouldBeClosedAutomatically(WatcherOfferWindow *window) override;

    // What is shown, for tests.
    [[nodiscard]] WatcherOfferWindow *offerWindow() const { return m_window; }
    [[nodiscard]] bool isVisible() const { return m_visible; }
    [[nodiscard]] bool hasPendingCompletion() const { return bool(m_completionBlock); }
    [[nodiscard]] TQTextField *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] TQTextField *subtitleLabel() const { return m_subtitleLabel; }
    [[nodiscard]] TQTextField *infoLabel() const { return m_infoLabel; }
    [[nodiscard]] CustomButton *yesButton() const { return m_yesButton; }
    [[nodiscard]] CustomButton *noButton() const { return m_noButton; }
    /// Which of the two bottom margins is in force: to the foot note (true) or to the bottom.
    [[nodiscard]] bool buttonYesBottomMarginToInfoLabelActive() const { return m_marginToInfoLabel; }
    [[nodiscard]] int buttonYesBottomMarginToSuperViewConstant() const { return m_marginToSuperView; }
    /// A fade that runs now, if any.
    [[nodiscard]] QVariantAnimation *fade() const { return m_fade; }

private:
    void windowDidLoad();
    void answer(int response);
    void layoutContent();
    /// Moves the window to its place on the screen of `position`.
    void place(const QPoint &position);
    void fadeTo(double opacity, int durationMs, std::function<void()> done);

    Environment m_env;
    QPointer<WatcherOfferWindow> m_window;
    QPointer<TQTextField> m_titleLabel;
    QPointer<TQTextField> m_subtitleLabel;
    QPointer<TQTextField> m_infoLabel;
    bool m_visible = false;
    bool m_fadingOut = false;
    bool m_marginToInfoLabel = false;
    int m_marginToSuperView = buttonsBottomMarginWithoutInfo;
    QPointer<CustomButton> m_noButton;
    QPointer<CustomButton> m_yesButton;
    std::shared_ptr<MarkupStyleBridge> m_markupBridge;
    Completion m_completionBlock;
    QPointer<QVariantAnimation> m_fade;
};

} // namespace purgo
