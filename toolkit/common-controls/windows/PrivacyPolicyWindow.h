#pragma once

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/WindowController.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "foundation/base/SmallUtilities.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class TQPrivacyPolicyWC;

/// Receives the user's decision: accepted (true) or not.
class TQPrivacyPolicyWCDelegate
{
public:
    virtual ~TQPrivacyPolicyWCDelegate() = default;
    virtual void privacyPolicyWindowUserDidDecisionTo(bool accepted, TQPrivacyPolicyWC &wc) = 0;
};

/// The first-launch window that asks the user to accept the privacy policy and the terms: the
/// application's name, one text with the two links, Accept, Quit and a close button. It reports one
/// decision to its delegate and stores nothing. Links open through the desktop's browser.
class TQPrivacyPolicyWC : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQPrivacyPolicyWC)

public:
    struct Configurator
    {
        QString defaultAppName;
        CustomButtonStyleModifierPtr quitButtonStyle;
        CustomButtonStyleModifierPtr acceptButtonStyle;
        AttributedStringGeneratorPtr titleLabelStyle;
        AttributedStringGeneratorPtr buttonsTitleTextViewContainerTextStyle;
        DynamicColor backgroundColor;
        QVariantMap linkTextAttributes;
        double windowCornerRadius = 0.0;
        std::optional<DynamicColor> mainBorderColor;
        double mainBorderWidth = 0.0;
        HoverCustomButton::ImagesSet quitButtonImageSet;
        HoverCustomButton::ImagesSet acceptButtonImageSet;
        std::optional<QImage> closeButtonImage;
    };

    /// Loads the form "TQPrivacyPolicyWC" with the controller as its owner.
    TQPrivacyPolicyWC();

    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    void setConfigurator(std::optional<Configurator> configurator);
    /// Held weakly.
    [[nodiscard]] std::shared_ptr<TQPrivacyPolicyWCDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TQPrivacyPolicyWCDelegate> &delegate) { m_delegate = delegate; }

    // Outlets (filled by the form).
    QPointer<Button> closeBtn;
    QPointer<TQTextField> titleLabel;
    QPointer<TQUnsmoothableTextViewContainer> buttonsTitleTextViewContainer;
    QPointer<HoverCustomButton> acceptButton;
    QPointer<HoverCustomButton> quitButton;
    QPointer<ColoredView> backgroundView;
    QPointer<ImageView> appIcon;

    /// Runs once the form has made and connected everything.
    void awakeFromNib();

    // Actions.
    void acceptButtonAction();
    void quitButtonAction();
    void onCloseBtnPressed();

private:
    void applyConfigurator();
    void decide(bool accepted);

    std::optional<Configurator> m_configurator;
    std::weak_ptr<TQPrivacyPolicyWCDelegate> m_delegate;
};

/// Shows the privacy-policy window for the start-up sequence.
class TQPrivacyPolicyPresenter
{
public:
    virtual ~TQPrivacyPolicyPresenter() = default;
    [[nodiscard]] virtual TQPrivacyPolicyWC &privacyPolicyWC() const = 0;
    [[nodiscard]] virtual const std::function<void(bool)> &completion() const = 0;
    virtual void setCompletion(std::function<void(bool)> completion) = 0;
};

/// Makes the window with the host's configurator, is its delegate, and on a decision closes the
/// window (ending it as a sheet) and hands the decision on to `completion`.
///
///     auto presenter = TQPrivacyPolicyPresenterImpl::make(configurator);
///     presenter->setCompletion([](bool accepted) { accepted ? goOn() : quit(); });
///     presenter->privacyPolicyWC().showWindow(nullptr);
class TQPrivacyPolicyPresenterImpl final : public TQPrivacyPolicyPresenter,
                                           public TQPrivacyPolicyWCDelegate,
                                           public std::enable_shared_from_this<TQPrivacyPolicyPresenterImpl>
{
public:
    [[nodiscard]] static std::shared_ptr<TQPrivacyPolicyPresenterImpl> make(const TQPrivacyPolicyWC::Configurator &configurator);

    [[nodiscard]] TQPrivacyPolicyWC &privacyPolicyWC() const override { return *m_privacyPolicyWC; }
    [[nodiscard]] const std::function<void(bool)> &completion() const override { return m_completion; }
    void setCompletion(std::function<void(bool)> completion) override { m_completion = std::move(completion); }

    void privacyPolicyWindowUserDidDecisionTo(bool accepted, TQPrivacyPolicyWC &wc) override;

    TQPrivacyPolicyPresenterImpl();

private:
    const std::unique_ptr<TQPrivacyPolicyWC> m_privacyPolicyWC;
    std::function<void(bool)> m_completion;
};

} // namespace purgo
