#pragma once

#include "engine/details-core/AISummarySystem.h"
#include "toolkit/cocoa/WindowController.h"
#include "platform/Clock.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace purgo {

class AIHelpOpenSettingsButton;
class ColoredView;
class ImageView;
class TQCustomDrawView;
class TQTextField;
class TQTimer;

/// What the popup asks of the system. Empty members take the defaults.
struct AIHelpPopupEnvironment
{
    /// The system version and the language model the availability watch reads.
    AISummarySystem system;
    /// Drives the watch's timer; the default clock when null.
    platform::ClockPtr clock;
    /// Opens an address; default `platform::Workspace::openURL` (a settings pane opens nothing here).
    std::function<bool(const QUrl &)> openURL;
};

/// The small window that explains on-device summaries and leads to the language model's
/// settings: an illustration on a gradient, a title, two lines of explanation, a disclaimer and
/// the open-settings button, over a rounded, bordered background with its own close button
/// (Escape too). While shown it watches every half second whether the model has become
/// available and then closes itself; after every close it calls the stored completion on the
/// next turn of the main thread (the completion stays stored until a later show replaces it).
///
/// The form "AIHelpPopupWC" is built in code. GUI thread; only the watch's ticks run on the
/// timer's queue and hand their work to the main thread.
class AIHelpPopupWC final : public WindowController, public std::enable_shared_from_this<AIHelpPopupWC>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AIHelpPopupWC)

public:
    using Completion = std::function<void()>;

    static constexpr double windowCornerRadius = 16.0;
    static constexpr double watchInterval = 0.5;
    /// "x-apple.systempreferences:com.apple.Siri".
    [[nodiscard]] static QUrl settingsURL();

    [[nodiscard]] static std::shared_ptr<AIHelpPopupWC> create(AIHelpPopupEnvironment environment = {});
    ~AIHelpPopupWC() override;

    /// Shows the window and starts the watch; a given completion replaces the stored one.
    void show(const Completion &completion = {});
    void closeButtonPressed();
    void onActionButtonPressed();
    [[nodiscard]] bool isWatching() const;
    [[nodiscard]] bool hasCompletion() const { return static_cast<bool>(m_completion); }

    // Outlets.
    QPointer<TQCustomDrawView> leftContainerBgView;
    QPointer<ImageView> leftContainerImageView;
    QPointer<ColoredView> backgroundView;
    QPointer<TQTextField> title;
    QPointer<TQTextField> subtitle;
    QPointer<TQTextField> descriptionLabel;
    QPointer<TQTextField> footerLabel;
    QPointer<AIHelpOpenSettingsButton> actionButton;

private:
    explicit AIHelpPopupWC(AIHelpPopupEnvironment environment);
    void buildForm();
    void awakeFromNib();
    void windowWillClose();
    void startWatch();
    void stopWatch();
    void closeFromWatch();

    AIHelpPopupEnvironment m_environment;
    std::unique_ptr<TQTimer> m_timer;
    Completion m_completion;
};

/// Who can show the summary help popup.
class AIHelpPopupPresenter
{
public:
    virtual ~AIHelpPopupPresenter() = default;
    /// The same as `AIHelpPopupPresenterImpl::showWithCompletion`.
    virtual void presentWithCompletion(const AIHelpPopupWC::Completion &completion) = 0;
};

/// Shows the one popup of the process, made on first use and reused by every later showing.
///
///     AIHelpPopupPresenterImpl::showWithCompletion([weakView] { refresh(weakView); });
class AIHelpPopupPresenterImpl final : public AIHelpPopupPresenter
{
public:
    static void showWithCompletion(const AIHelpPopupWC::Completion &completion);
    void presentWithCompletion(const AIHelpPopupWC::Completion &completion) override { showWithCompletion(completion); }

    /// The popup of the process; null before the first showing.
    [[nodiscard]] static std::shared_ptr<AIHelpPopupWC> popup();
    /// The environment of the next popup made; drops the existing one (tests).
    static void resetPopup(AIHelpPopupEnvironment environment = {});
};

} // namespace purgo
