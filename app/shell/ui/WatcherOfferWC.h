#pragma once

#include "app/ui-kit/views/KeyWindows.h"
#include "packages/cocoa/CustomButton.h"
#include "packages/cocoa/WindowController.h"
#include "packages/common-controls/TextField.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtCore/QVariantMap>

#include <functional>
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

protected:
    bool event(QEvent *event) override;

private:
    WatcherOfferWindowDelegate *m_delegate = nullptr;
    bool m_dismissesOnResign = false;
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

    /// Shows recommendation `type` with `info` beside `position` (global coordinates, y down: the
    /// window's bottom left corner comes 10 points left of it and 35 points above it); with an
    /// earlier one unanswered, only dismisses that one.
    void showControllerAtPosition(const QPoint &position, int type, const QVariantMap &info);
    /// Fades the window in where it is, unless it shows.
    void showControllerAtPosition(const QPoint &position);
    /// Fades the window out and closes it.
    void hideItself();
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
