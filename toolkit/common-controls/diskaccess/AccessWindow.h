#pragma once

#include "toolkit/common-controls/diskaccess/DraggableLogoView.h"
#include "toolkit/common-controls/diskaccess/GrantAccessHelpView.h"
#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"

#include "toolkit/common-controls/LinkButton.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/windows/FormLength.h"

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/cocoa/WindowController.h"

#include "foundation/base/SmallUtilities.h"

#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The logo plate of the grant-access and disk-access views: its look, the view shown on it
/// (as a rule the draggable icon; the view that shows it takes it), the animation its host
/// starts, and its size and distance from the element below.
struct TQLogoViewConfigurator
{
    std::optional<DynamicColor> logoContainerColor;
    double logoContainerCornerRadius = 0.0;
    QPointer<QWidget> logoView;
    std::function<void(QWidget *logoView)> logoAnimationAction;
    double logoContainerHeight = 0.0;
    double logoContainerWidth = 0.0;
    double logoContainerBottomDistance = 0.0;
};

/// Shows `logo` on `plate`: its colour and corner radius, its view in `container` (through
/// `placeSubview` with `slot`), and its size and distance in the three lengths.
void applyLogoPlate(const TQLogoViewConfigurator &logo, ColoredView *plate, QPointer<QWidget> &slot, QWidget *container,
                    FormLength &width, FormLength &height, FormLength &bottom);
/// Runs the plate's animation with the view shown on it, when there is one.
void runLogoAnimation(const std::optional<TQLogoViewConfigurator> &logo, QWidget *logoView);
/// Opens `url` with the desktop when it is set (an address nothing here opens is logged).
void openLink(const std::optional<QUrl> &url);

/// Replaces the view shown in `container`: nothing when `view` is the one shown; otherwise the
/// old one leaves its superview and the new one (when there is one and the container exists) goes
/// behind the container's other subviews, tied to its width, height, leading edge and top.
void placeSubview(QPointer<QWidget> &slot, QWidget *view, QWidget *container);

/// What the grant-access and disk-access views share: the environment they ask, the help they
/// may show in their left area, and the views embedded there and on the logo plate.
class TQAccessViewController : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQAccessViewController)

public:
    ~TQAccessViewController() override;

    /// The system version the view asks (set before the configurator).
    [[nodiscard]] const TQDiskAccessGuidanceEnvironment &environment() const { return m_environment; }
    void setEnvironment(const TQDiskAccessGuidanceEnvironment &environment) { m_environment = environment; }

    // Outlets: the instruction link, the action button, the logo plate.
    QPointer<TQCustomLinkButton> instructionBtn;
    QPointer<HoverCustomButton> actionBtn;
    QPointer<ColoredView> logoBackgroundView;
    QPointer<QWidget> logoViewContainer;
    FormLength logoContainerHeightConstraint, logoContainerWidthConstraint, logoContainerBottomConstraint;

    [[nodiscard]] const std::shared_ptr<GrantAccessHelpViewController> &grantAccessHelpViewController() const
    {
        return m_grantAccessHelpViewController;
    }
    [[nodiscard]] QWidget *leftView() const { return m_leftView; }
    /// Replaces the view of the left area (`placeSubview`).
    void setLeftView(QWidget *view);
    [[nodiscard]] QWidget *logoView() const { return m_logoView; }
    /// Replaces the view on the logo plate (`placeSubview`).
    void setLogoView(QWidget *view);

    /// The instruction link: opens its address when it has one.
    void linkButtonPressed();

    void viewDidLoad() override;

protected:
    explicit TQAccessViewController(const QString &nibName);
    /// The area the left view goes into.
    [[nodiscard]] virtual QWidget *leftViewContainer() const = 0;
    /// A new help made with `config` becomes the left view.
    void showNewHelp(const GrantAccessHelpViewConfig &config);
    /// The help is dropped and the left view with it.
    void dropHelp();
    /// The plate shows `logo` (nothing without one).
    void applyLogoViewConfigurator(const std::optional<TQLogoViewConfigurator> &logo);
    /// Runs the plate's animation with the view on it.
    void animateLogo(const std::optional<TQLogoViewConfigurator> &logo) { runLogoAnimation(logo, m_logoView); }

    TQDiskAccessGuidanceEnvironment m_environment;

private:
    std::shared_ptr<GrantAccessHelpViewController> m_grantAccessHelpViewController;
    QPointer<QWidget> m_leftView;
    QPointer<QWidget> m_logoView;
};

/// The window the grant-access and disk-access views are offered in: rounded, without the
/// system's title bar, with its own title-bar buttons and title, a background view of the host's,
/// content in `contentContainer`. It closes itself (ends its sheet, or asks whoever showed it
/// through "tq_shouldBeClosedNotification") when the application becomes active with Full Disk
/// Access, when a drag of the icon ends with access (the host makes it the icon's listener), and
/// on its close button. How it is shown is the host's `presentAction`.
///
/// Make it with `std::make_shared` (the icon holds its listener weakly). GUI thread.
class TQAccessWindowController : public WindowController,
                                 public TQDraggableLogoViewListener,
                                 public std::enable_shared_from_this<TQAccessWindowController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQAccessWindowController)

public:
    struct Configurator
    {
        double windowCornerRadius = 0.0;
        /// Shown behind the content (the window takes it).
        QPointer<QWidget> backgroundView;
        double controlsLeading = 0.0;
        double controlsTop = 0.0;
        /// None: clear.
        std::optional<DynamicColor> bgColor;
        QString windowTitle;
        AttributedStringGeneratorPtr windowTitleStyle;
    };

    /// Parent window, the host's flag, this window, and the completion to call once it is gone.
    using PresentAction = std::function<void(QWidget *parent, bool validate, QWidget *window, std::function<void()> completion)>;

    /// The height of the title strip above `contentContainer`.
    static constexpr int titleAreaHeight = 44;

    ~TQAccessWindowController() override;

    /// The probe, clock and system version the window asks (set before the window shows).
    [[nodiscard]] const TQDiskAccessGuidanceEnvironment &environment() const { return m_environment; }
    void setEnvironment(const TQDiskAccessGuidanceEnvironment &environment);

    // Outlets.
    QPointer<QWidget> contentContainer;
    QPointer<QWidget> backgroundViewContainer;
    QPointer<ColoredView> windowBGColoredView;
    QPointer<ColoredView> cornersFixer;
    QPointer<TQTextField> title;

    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    /// Stores the configurator and applies it to the loaded window.
    void setConfigurator(std::optional<Configurator> configurator);
    [[nodiscard]] const PresentAction &presentAction() const { return m_presentAction; }
    void setPresentAction(PresentAction action) { m_presentAction = std::move(action); }
    [[nodiscard]] QWidget *backgroundView() const { return m_backgroundView; }
    void setBackgroundView(QWidget *view);

    /// Hands the window to `presentAction`; without one nothing shows and `completion` never runs.
    void presentFor(QWidget *parent, bool validate, std::function<void()> completion);
    /// The close button: ends the window.
    void closeSelf();
    /// The application became active: ends the window when Full Disk Access is granted.
    void didBecomeActive();

    void logoDragDidBegin() override {}
    void logoDragDidGrantAccess() override { closeSelf(); }

protected:
    /// Loads the window form `formName`.
    explicit TQAccessWindowController(const QString &formName);
    /// Adds `view` to the content area on left, top, width and height, and fits the window to it.
    void addToContent(QWidget *view);

private:
    void awakeFromNib();
    void applyConfigurator();

    TQDiskAccessGuidanceEnvironment m_environment;
    std::optional<Configurator> m_configurator;
    PresentAction m_presentAction;
    QPointer<QWidget> m_backgroundView;
    platform::ObserverToken m_activation;
};

} // namespace purgo
