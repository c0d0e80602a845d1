#pragma once

#include "toolkit/common-controls/diskaccess/DraggableLogoView.h"
#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"
#include "toolkit/common-controls/diskaccess/InstructionPopup.h"

#include "toolkit/common-controls/DecorativeTextViewContainer.h"
#include "toolkit/common-controls/LinkButton.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/windows/FormLength.h"
#include "toolkit/common-controls/windows/HeightRestoreIdentifiable.h"
#include "toolkit/common-controls/windows/PreferencesViewProtocol.h"

#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/ViewController.h"

#include "foundation/base/SmallUtilities.h"
#include "foundation/base/Timer.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The "Disk Access" tab of the preferences window (form "TQDiskAccessTabVC"). While the program
/// lacks Full Disk Access it explains how to grant it: title, description, numbered steps in the
/// wording of the system's settings application, the open-settings button, the draggable icon, a
/// screenshot panel and links; once access is granted it confirms it. It watches the permission
/// twice a second while visible (the probe runs on the timer's queue, only its answer reaches the
/// main thread) and whenever the preferences window asks its tabs to refresh. GUI thread.
class TQDiskAccessTabVC final : public ViewController, public PreferencesViewProtocol, public HeightRestoreIdentifiable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQDiskAccessTabVC)

public:
    using InstructionStyle = TQDiskAccessInstructionPopupWC::InstructionStyle;

    struct Configurator
    {
        AttributedStringGeneratorPtr titleLabelStyle;
        HoverCustomButton::ImagesSet hoverImageLinkButtonImageSet;
        AttributedStringGeneratorPtr descriptionLabelStyle;
        QString descriptionString;
        HoverCustomButton::ImagesSet grantAccessButtonImageSet;
        CustomButtonStyleModifierPtr grantAccessButtonStyle;
        InstructionStyle firstStepInstructionTextStyle;
        InstructionStyle otherStepsInstructionTextStyle;
        std::function<void()> openDiskAccessAction;
        AttributedStringGeneratorPtr dragIconLabelStyle;
        QImage leftBackgroundImage;
        /// The same pane in Dark (none: the light one in both).
        QImage leftBackgroundImageDark;
        std::optional<double> leftPanelWidth;
        std::optional<double> leftPanelHeight;
        std::optional<double> leftPanelGrantedWidth;
        std::optional<double> leftPanelGrantedHeight;
        std::optional<EdgeInsets> edgeInsets;
        double backgroundImageCornerRadius = 0.0;
        /// Not read by the tab.
        QImage screenshotImage;
        /// The screenshot for (new settings application, access granted); null: none.
        std::function<QImage(bool isNewSystem, bool granted)> getScreenshotImage;
        AttributedStringGeneratorPtr accessGrantedTitleStyle;
        AttributedStringGeneratorPtr accessGrantedDescriptionStyle;
        QString accessGrantedDescriptionString;
        AttributedStringGeneratorPtr linkStyle;
        std::optional<QUrl> linkUrl;
    };

    /// The refresh period while the tab is visible, in seconds.
    static constexpr double checkInterval = 0.5;
    static constexpr QSize defaultSize{720, 540};

    /// Loads the form; the view exists when this returns.
    TQDiskAccessTabVC();
    /// Stops the timer.
    ~TQDiskAccessTabVC() override;

    /// The probe, the timer's clock and the system version (set before the configurator).
    [[nodiscard]] const TQDiskAccessGuidanceEnvironment &environment() const { return m_environment; }
    void setEnvironment(const TQDiskAccessGuidanceEnvironment &environment);

    // Outlets.
    QPointer<QWidget> rightContainer;
    QPointer<QWidget> instructionContainer;
    QPointer<TQTextField> titleLabel;
    QPointer<HoverImageLinkButton> linkImageButton;
    QPointer<TQTextField> descriptionLabel;
    QPointer<TQDecorativeTextViewContainer> firstStepTextView;
    QPointer<TQDecorativeTextViewContainer> otherStepsTextView;
    QPointer<HoverCustomButton> grantAccessButton;
    QPointer<TQJumpingDraggableLogoView> draggableLogoView;
    QPointer<TQTextField> dragIconLabel;
    FormLength leftViewHeightConstraint{300.0};
    FormLength leftViewWidthConstraint{260.0};
    QPointer<ImageView> leftImageView;
    QPointer<TQDiskAccessBackgroundView> instructionBackgroundView;
    FormLength instructionTextBottomConstraint{20.0};
    FormLength leftInsetConstraint{20.0}, rightInsetConstraint{20.0}, topInsetConstraint{20.0}, bottomInsetConstraint{20.0};
    QPointer<TQTextField> accessGrantedTitle;
    QPointer<QWidget> accessGrantedContainer;
    QPointer<TQTextField> accessGrantedDescriptionLabel;
    QPointer<TQCustomLinkButton> readDetailsLinkBtn;

    [[nodiscard]] TQTimer *timerAccessChecker() const { return m_timerAccessChecker.get(); }
    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    /// Stores the configurator and applies it.
    void setConfigurator(std::optional<Configurator> configurator);
    /// The state last shown: none before the first refresh.
    [[nodiscard]] std::optional<bool> isShowingGranted() const { return m_shownGranted; }
    /// Whether the instruction background's layer rounds all four corners.
    [[nodiscard]] bool roundsAllCorners() const { return m_roundsAllCorners; }

    // PreferencesViewProtocol, HeightRestoreIdentifiable
    void loadDefaultInformation() override { updateAccessState(); }
    void updateData() override { updateAccessState(); }
    [[nodiscard]] bool isHeightResizable() const override { return false; }
    [[nodiscard]] QString HeightRestoreIdentifier() const override { return QStringLiteral("TQDiskAccessTabVCView"); }

    /// Asks the probe here and shows the state.
    void updateAccessState();
    /// Shows the state `granted` (the timer's refresh with its answer).
    void showAccessState(bool granted);
    void applyConfigurator();
    void setFirstStepText(const InstructionStyle &style, bool isNewSystem);
    void setOtherStepsText(const InstructionStyle &style, bool isNewSystem);
    void startLogoJumpingIfNeeded();
    void grantAccess();

    // Form actions.
    void linkPressed();
    void imageLinkPressed();

    /// The view was shown or hidden (starts and stops the timer).
    void viewDidAppear();
    void viewDidDisappear();
    /// Places the elements by the lengths.
    void relayout();

private:
    void awakeFromNib();

    TQDiskAccessGuidanceEnvironment m_environment;
    std::optional<Configurator> m_configurator;
    std::unique_ptr<TQTimer> m_timerAccessChecker;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // the timer's weak hold on the tab
    std::optional<bool> m_shownGranted;
    bool m_roundsAllCorners = false;
};

} // namespace purgo
