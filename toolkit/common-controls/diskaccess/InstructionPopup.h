#pragma once

#include "toolkit/cocoa/DecorativeTextView.h"
#include "toolkit/common-controls/diskaccess/DiskAccessActions.h"
#include "toolkit/common-controls/diskaccess/DiskAccessTimer.h"
#include "toolkit/common-controls/diskaccess/DraggableLogoView.h"
#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"
#include "toolkit/common-controls/diskaccess/InstructionStyle.h"

#include "toolkit/common-controls/TextField.h"

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/Gradient.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/WindowController.h"

#include "foundation/base/SmallUtilities.h"

#include "platform/Bundle.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {
class TQDecorativeTextViewContainer;
} // namespace purgo

namespace purgo {

/// An image view whose background drags its window (the popup's pictures).
using DraggableImageView = NSImageViewDrable;

/// The popup's left background: its bounds filled with a gradient at an angle (degrees,
/// counter-clockwise on screen); nothing without a gradient.
class TQDiskAccessInstructionPopupBackgroundView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQDiskAccessInstructionPopupBackgroundView)

public:
    explicit TQDiskAccessInstructionPopupBackgroundView(QWidget *parent = nullptr) : View(parent) {}

    [[nodiscard]] const std::optional<Gradient> &gradient() const { return m_gradient; }
    void setGradient(std::optional<Gradient> gradient);
    [[nodiscard]] double gradientAngle() const { return m_gradientAngle; }
    void setGradientAngle(double angle);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    std::optional<Gradient> m_gradient;
    double m_gradientAngle = 0.0;
};

/// A hover button that stands for a web page (`url`, opened by its owner) and shows the pointing
/// hand over its whole bounds.
class HoverImageLinkButton : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HoverImageLinkButton)

public:
    explicit HoverImageLinkButton(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<QUrl> &url() const { return m_url; }
    void setUrl(std::optional<QUrl> url) { m_url = std::move(url); }

    void resetCursorRects() override;

private:
    std::optional<QUrl> m_url;
};

/// A view that draws `backgroundImage` stretched over its bounds after its own drawing, inside
/// its corner radius (its layer's rounding; 0: square). In Dark it draws `darkBackgroundImage`
/// where one is set: a pale picture under texts that turned light would hide them.
class TQDiskAccessBackgroundView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQDiskAccessBackgroundView)

public:
    explicit TQDiskAccessBackgroundView(QWidget *parent = nullptr) : View(parent) {}

    [[nodiscard]] const QImage &backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QImage &image);
    [[nodiscard]] const QImage &darkBackgroundImage() const { return m_darkBackgroundImage; }
    void setDarkBackgroundImage(const QImage &image);
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    QImage m_backgroundImage;
    QImage m_darkBackgroundImage;
    double m_cornerRadius = 0.0;
};

/// Receives the actions of the popup's window controller (its presenter).
class TQDiskAccessInstructionPopupWCDelegate
{
public:
    virtual ~TQDiskAccessInstructionPopupWCDelegate() = default;
    virtual void onPopupWCAction(const TQDiskAccessInstructionPopupAction &action) = 0;
};

/// The "Grant Full Disk Access" popup: the application's icon to drag into the system's list, a
/// screenshot of that list, numbered steps, the open-settings button, a help button, "Use with
/// Limited Access" and the window's close button (Escape too). While it is shown its disk-access
/// timer watches for the grant and closes it.
///
/// Made by `create()`, which builds the form "TQDiskAccessInstructionPopupWC" of the package;
/// outlets are null when the form lacks them. GUI thread.
class TQDiskAccessInstructionPopupWC final : public WindowController,
                                             public TQDiskAccessTimerDelegate,
                                             public TQDraggableLogoViewListener,
                                             public std::enable_shared_from_this<TQDiskAccessInstructionPopupWC>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQDiskAccessInstructionPopupWC)

public:
    /// The look of a step text: its generator and the styles of its decorative tags.
    using InstructionStyle = TQDiskAccessInstructionStyle;

    struct Configurator
    {
        double windowCornerRadius = 0.0;
        double controlsLeading = 0.0;
        double controlsTop = 0.0;
        QImage newSystemsInstructionImage;
        QImage oldSystemsInstructionImage;
        CustomButtonStyleModifierPtr grantAccessButtonStyle;
        AttributedStringGeneratorPtr titleLabelStyle;
        AttributedStringGeneratorPtr descriptionLabelStyle;
        QString descriptionString;
        InstructionStyle firstStepInstructionTextStyle;
        InstructionStyle otherStepsInstructionTextStyle;
        DynamicColor backgroundColor = QColor(Qt::white);
        std::optional<DynamicColor> mainBorderColor;
        double mainBorderWidth = 0.0;
        std::optional<Gradient> gradientBg;
        double gradientAngle = 0.0;
        HoverCustomButton::ImagesSet grantAccessButtonImageSet;
        std::function<void()> openDiskAccessAction;
        AttributedStringGeneratorPtr dragIconLabelStyle;
        std::optional<QUrl> helpUrl;
        HoverCustomButton::ImagesSet helpBtnImagesSet;
        CustomButtonStyleModifierPtr continueButtonNormalStyle;
        CustomButtonStyleModifierPtr continueButtonHoverStyle;
        platform::BundlePtr bundle;
        double instructionTopDistance = 0.0;
        QImage leftContainerBackgroundImage;
        QImage rightContainerBackgroundImage;
    };

    /// The name of the popup's form.
    [[nodiscard]] static QString nibName() { return QStringLiteral("TQDiskAccessInstructionPopupWC"); }
    /// The gap above and below the action buttons, by system generation.
    static constexpr double newSystemActionButtonSpacing = 24.0;
    static constexpr double oldSystemActionButtonSpacing = 18.0;

    /// A controller with its window loaded from the package's form.
    [[nodiscard]] static std::shared_ptr<TQDiskAccessInstructionPopupWC> create(
        const TQDiskAccessGuidanceEnvironment &environment = {});
    /// A controller whose form is missing (the paths that must cope without a window).
    [[nodiscard]] static std::shared_ptr<TQDiskAccessInstructionPopupWC> createWithoutWindow(
        const TQDiskAccessGuidanceEnvironment &environment = {});
    /// Stops the timer.
    ~TQDiskAccessInstructionPopupWC() override;

    [[nodiscard]] std::shared_ptr<TQDiskAccessInstructionPopupWCDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TQDiskAccessInstructionPopupWCDelegate> delegate) { m_delegate = std::move(delegate); }
    [[nodiscard]] TQDiskAccessTimer &diskAccessTimer() const { return *m_diskAccessTimer; }
    [[nodiscard]] bool didClickedOpenSettings() const { return m_didClickedOpenSettings; }
    [[nodiscard]] const TQDiskAccessGuidanceEnvironment &environment() const { return m_environment; }

    // Outlets.
    QPointer<ColoredView> backgroundColoredView;
    QPointer<ColoredView> borderColoredView;
    QPointer<ImageView> instructionImageView;
    QPointer<TQTextField> titleLabel;
    QPointer<TQTextField> descriptionLabel;
    QPointer<HoverCustomButton> grantAccessButton;
    QPointer<TQDecorativeTextViewContainer> firstStepTextView;
    QPointer<TQDecorativeTextViewContainer> otherStepsTextView;
    QPointer<TQTextField> dragIconLabel;
    QPointer<HoverCustomButton> helpButton;
    QPointer<HoverCustomButton> continueButton;
    QPointer<TQJumpingDraggableLogoView> draggableLogoView;
    QPointer<QWidget> leftContainer;
    QPointer<DraggableImageView> leftContainerImageView;
    QPointer<TQDiskAccessInstructionPopupBackgroundView> leftBackgoundView;
    QPointer<ImageView> rightContainerImageView;

    /// Lengths of the form: the gaps above and below the action buttons and the instruction's
    /// distance from the top.
    [[nodiscard]] double actionButtonTopConstraint() const { return m_actionButtonTop; }
    [[nodiscard]] double actionButtonBottomConstraint() const { return m_actionButtonBottom; }
    [[nodiscard]] double instructionTopDistanceConstraint() const { return m_instructionTopDistance; }

    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    /// Stores the configurator and applies it at once.
    void setConfigurator(std::optional<Configurator> configurator);
    /// Applies `configurator` to the loaded window; nothing without either.
    void applyConfigurator(const std::optional<Configurator> &configurator);

    /// A step's text: "<b>«n»", the number, ".«/n»</b>", a blank, then `text`.
    [[nodiscard]] static QString stepText(int number, const QString &text);
    /// The first step's tagged text and the later steps' for a system generation.
    [[nodiscard]] static QString firstStepInstruction(bool isNewSystem);
    [[nodiscard]] static QString otherStepsInstruction(bool isNewSystem);
    void showFirstStepInstruction(const InstructionStyle &style, bool isNewSystem);
    void showOtherStepsInstruction(const InstructionStyle &style, bool isNewSystem);
    /// Starts the icon's bounce unless it bounces already.
    void startLogoJumping();

    // Actions.
    /// The window's close button and Escape.
    void onClose();
    void diskAccessGranted() override;
    void logoDragDidBegin() override;
    void logoDragDidGrantAccess() override;
    /// The open-settings button.
    void onGrantAccess();
    /// The help button.
    void onHelp();
    /// "Use with Limited Access".
    void onContinue();

    /// Lays the form out after a change of its texts or lengths.
    void relayout();

private:
    explicit TQDiskAccessInstructionPopupWC(const TQDiskAccessGuidanceEnvironment &environment);
    void loadForm();
    void awakeFromNib();
    void report(const TQDiskAccessInstructionPopupAction &action);
    void showSteps(TQDecorativeTextViewContainer *view, const InstructionStyle &style, const QString &text);

    friend struct TQDiskAccessInstructionPopupForm;

    std::weak_ptr<TQDiskAccessInstructionPopupWCDelegate> m_delegate;
    std::unique_ptr<TQDiskAccessTimer> m_diskAccessTimer;
    TQDiskAccessGuidanceEnvironment m_environment;
    bool m_didClickedOpenSettings = false;
    double m_actionButtonTop = 0.0;
    double m_actionButtonBottom = 0.0;
    double m_instructionTopDistance = 0.0;
    std::optional<Configurator> m_configurator;
};

/// How other screens show the popup.
class TQDiskAccessInstructionPopupPresenter
{
public:
    using Completion = std::function<void()>;

    virtual ~TQDiskAccessInstructionPopupPresenter() = default;
    /// As a sheet of `window`, opened by the application.
    virtual void showAsSheet(QWidget *window, Completion completion) = 0;
    /// In a window of its own, opened by the application.
    virtual void show(Completion completion) = 0;
    [[nodiscard]] virtual std::shared_ptr<TQDiskAccessInstructionPopupDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<TQDiskAccessInstructionPopupDelegate> delegate) = 0;
};

/// Shows the popup as a sheet or in its own window, starts its timer, and passes its actions on
/// with the source. Closing acts once: the first `close` stops the timer, ends the sheet (or
/// announces the close), closes the window and runs the completion, which is then forgotten;
/// later closes of a showing (a timer notice after a drag grant, a button after either) are
/// dropped.
class TQDiskAccessInstructionPopupPresenterImpl final
    : public TQDiskAccessInstructionPopupPresenter,
      public TQDiskAccessInstructionPopupWCDelegate,
      public std::enable_shared_from_this<TQDiskAccessInstructionPopupPresenterImpl>
{
public:
    [[nodiscard]] static std::shared_ptr<TQDiskAccessInstructionPopupPresenterImpl> create(
        const TQDiskAccessInstructionPopupWC::Configurator &configurator,
        const TQDiskAccessGuidanceEnvironment &environment = {});
    /// With a controller of the caller's (tests of the missing window).
    [[nodiscard]] static std::shared_ptr<TQDiskAccessInstructionPopupPresenterImpl> create(
        std::shared_ptr<TQDiskAccessInstructionPopupWC> popupWC,
        const TQDiskAccessInstructionPopupWC::Configurator &configurator);

    [[nodiscard]] const std::shared_ptr<TQDiskAccessInstructionPopupWC> &popupWC() const { return m_popupWC; }
    [[nodiscard]] TQDiskAccessInstructionPopupSource source() const { return m_source; }
    [[nodiscard]] bool hasCompletion() const { return static_cast<bool>(m_completion); }

    void showAsSheet(QWidget *window, Completion completion) override;
    void showAsSheet(QWidget *window, TQDiskAccessInstructionPopupSource source, Completion completion);
    void show(Completion completion) override;
    void show(TQDiskAccessInstructionPopupSource source, Completion completion);
    [[nodiscard]] std::shared_ptr<TQDiskAccessInstructionPopupDelegate> delegate() const override
    {
        return m_delegate.lock();
    }
    void setDelegate(std::weak_ptr<TQDiskAccessInstructionPopupDelegate> delegate) override
    {
        m_delegate = std::move(delegate);
    }

    void onPopupWCAction(const TQDiskAccessInstructionPopupAction &action) override;

    TQDiskAccessInstructionPopupPresenterImpl() = default; // through create()

private:
    /// After the window is up: the timer, then the bounce (from the alert) or `firstShown`.
    void didShow();
    void passOn(const TQDiskAccessInstructionPopupAction &action);

    std::shared_ptr<TQDiskAccessInstructionPopupWC> m_popupWC;
    TQDiskAccessInstructionPopupSource m_source = TQDiskAccessInstructionPopupSource::application;
    Completion m_completion;
    std::weak_ptr<TQDiskAccessInstructionPopupDelegate> m_delegate;
    bool m_closed = false; // the current showing has closed
};

} // namespace purgo
