#pragma once

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/WindowController.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "toolkit/common-controls/windows/FormLength.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

namespace purgo {

class PrivacyPolicyWindowController;

/// Receives the decision of the alternative privacy-policy window.
class PrivacyPolicyWindowControllerDelegate
{
public:
    virtual ~PrivacyPolicyWindowControllerDelegate() = default;
    virtual void privacyPolicyWindowUserDidDecisionTo(bool accepted, PrivacyPolicyWindowController &wc) = 0;
};

/// What hosts see of the alternative privacy-policy window.
class PrivacyPolicyWindowController
{
public:
    virtual ~PrivacyPolicyWindowController() = default;
    [[nodiscard]] virtual std::shared_ptr<PrivacyPolicyWindowControllerDelegate> delegate() const = 0;
    virtual void setDelegate(const std::shared_ptr<PrivacyPolicyWindowControllerDelegate> &delegate) = 0;
    [[nodiscard]] virtual QWidget *window() const = 0;
};

/// The privacy-policy window in its other form ("TQPrivacyPolicyWindowController"): a central
/// area with a background image, a separator line and a bottom bar with Quit and Accept, without
/// a close button. The package offers it; this system shows `TQPrivacyPolicyWC` instead.
class TQPrivacyPolicyWindowController : public WindowController, public PrivacyPolicyWindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQPrivacyPolicyWindowController)

public:
    struct Configurator
    {
        QString defaultAppName;
        CustomButtonStyleModifierPtr quitButtonStyle;
        CustomButtonStyleModifierPtr acceptButtonStyle;
        DynamicColor centralBakgroundViewColor;
        DynamicColor bottomBakgroundViewColor;
        std::optional<DynamicColor> separatorColor;
        std::optional<QImage> bgImage;
        AttributedStringGeneratorPtr titleLabelStyle;
        AttributedStringGeneratorPtr buttonsTitleTextViewContainerTextStyle;
        QVariantMap linkTextAttributes;
        double windowCornerRadius = 0.0;
        QPointer<QWidget> backgroundView;
        std::optional<DynamicColor> mainBorderColor;
        double mainBorderWidth = 0.0;
        HoverCustomButton::ImagesSet quitButtonImageSet;
        HoverCustomButton::ImagesSet acceptButtonImageSet;
        double descriptionTopDistance = 0.0;
        TQCustomDrawView::DrawBody separatorDrawBody;
        double bottomBarOpacity = 1.0;
    };

    /// Loads the form "TQPrivacyPolicyWindowController" with the controller as its owner.
    TQPrivacyPolicyWindowController();

    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    void setConfigurator(std::optional<Configurator> configurator);
    [[nodiscard]] std::shared_ptr<PrivacyPolicyWindowControllerDelegate> delegate() const override { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<PrivacyPolicyWindowControllerDelegate> &delegate) override { m_delegate = delegate; }
    [[nodiscard]] QWidget *window() const override { return WindowController::window(); }

    // Outlets (filled by the form).
    QPointer<TQTextField> titleLabel;
    QPointer<ImageView> bgImageView;
    QPointer<TQTextViewContainer> buttonsTitleTextViewContainer;
    QPointer<ColoredView> centralBakgroundView;
    QPointer<ColoredView> bottomBakgroundView;
    QPointer<TQCustomDrawView> separateLineColoredView;
    QPointer<HoverCustomButton> quitButton;
    QPointer<HoverCustomButton> acceptButton;
    QPointer<QWidget> backgroundContainerView;
    FormLength descriptionTopConstraint{24.0, true};
    QPointer<ColoredView> bottomBarColoredView;
    QPointer<ColoredView> borderView;

    [[nodiscard]] QWidget *backgroundView() const { return m_backgroundView; }

    void awakeFromNib();
    void acceptButtonAction();
    void quitButtonAction();

private:
    void applyConfigurator();
    void decide(bool accepted);

    std::optional<Configurator> m_configurator;
    std::weak_ptr<PrivacyPolicyWindowControllerDelegate> m_delegate;
    QPointer<QWidget> m_backgroundView;
};

} // namespace purgo
