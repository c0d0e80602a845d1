#pragma once

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/WindowController.h"
#include "toolkit/common-controls/PaddedButtonCells.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/SmallUtilities.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <memory>
#include <optional>

namespace purgo {

/// A spinner view: a view that also adopts this turns while working.
class TQCustomSpinner
{
public:
    virtual ~TQCustomSpinner() = default;
    virtual void startAnimation() = 0;
    virtual void stopAnimation() = 0;
};

/// The media-resources dialog's checkbox cell: its title `customTextPaddingLeft` (4) in and
/// `customTextPaddingTop` (0) down once loaded.
class TQMediaResourcesCheckboxCell : public ButtonCellWithPadding, public ButtonPaddingSource
{
public:
    double customTextPaddingTop = 0.0;

    [[nodiscard]] double customTextPaddingLeft() const override { return m_customTextPaddingLeft; }
    void setCustomTextPaddingLeft(double padding) { m_customTextPaddingLeft = padding; }
    void awakeFromNib() override;

private:
    double m_customTextPaddingLeft = 4.0;
};

/// The media-resources dialog's checkbox: its natural size widened by the padding on both sides.
class TQMediaResourcesCheckboxButtton : public TQCheckboxButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQMediaResourcesCheckboxButtton)

public:
    explicit TQMediaResourcesCheckboxButtton(QWidget *parent = nullptr);
    ~TQMediaResourcesCheckboxButtton() override;

    [[nodiscard]] ButtonPaddingSource &cellClass() const { return *m_cellClass; }
    [[nodiscard]] QSizeF intrinsicContentSize() const override;

private:
    std::unique_ptr<TQMediaResourcesCheckboxCell> m_cellClass;
};

class TQMediaResourcesRemoveDialogWC;

/// Receives the user's choice: Continue (true) or Skip and close (false), with the checkbox.
class TQMediaResourcesRemoveDialogWCListener
{
public:
    virtual ~TQMediaResourcesRemoveDialogWCListener() = default;
    virtual void mediaResourcesRemoveDialog(TQMediaResourcesRemoveDialogWC &dialog, bool didChooseContinue,
                                            bool dontShowAgain) = 0;
};

/// Asks whether to go on removing an application's media resources. Every text and image comes
/// from the host's configurator; the choice goes to the listener, and the dialog never closes
/// itself.
class TQMediaResourcesRemoveDialogWC : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQMediaResourcesRemoveDialogWC)

public:
    struct Configurator
    {
        QString continueBtnTitle;
        QString skipBtnTitle;
        QString checkBoxTitle;
        QString generalTitle;
        std::optional<QString> subTitle;
        QString message;
        AttributedStringGeneratorPtr checkBoxTextStyle;
        double controlsTop = 0.0;
        double controlsLeading = 0.0;
        double windowCornerRadius = 0.0;
        AttributedStringGeneratorPtr windowTitleStyle;
        AttributedStringGeneratorPtr titleStyle;
        AttributedStringGeneratorPtr subTitleStyle;
        AttributedStringGeneratorPtr bodyMessageLabelStyle;
        AttributedStringGeneratorPtr statusLabelStyle;
        std::optional<QImage> applicationIcon;
        std::optional<QImage> bodyImageView;
        std::optional<QImage> checkboxImage;
        std::optional<QImage> checkboxAlternateImage;
        QPointer<QWidget> backgroundView;
        DynamicColor footerViewColor;
        CustomButtonStyleModifierPtr skipButtonStyle;
        CustomButtonStyleModifierPtr continueButtonStyle;
        HoverCustomButton::ImagesSet skipButtonImgSet;
        HoverCustomButton::ImagesSet continueButtonImgSet;
        /// A view that should adopt `TQCustomSpinner`.
        QPointer<QWidget> spinnerView;
    };

    /// Loads the form "TQMediaResourcesRemoveDialogWC" with the controller as its owner.
    TQMediaResourcesRemoveDialogWC();

    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    void setConfigurator(std::optional<Configurator> configurator);
    /// Held weakly.
    [[nodiscard]] std::shared_ptr<TQMediaResourcesRemoveDialogWCListener> listener() const { return m_listener.lock(); }
    void setListener(const std::shared_ptr<TQMediaResourcesRemoveDialogWCListener> &listener) { m_listener = listener; }

    // Outlets (filled by the form).
    QPointer<ImageView> applicationIconImgView;
    QPointer<TQTextField> titleLabel;
    QPointer<TQTextField> subTitleLabel;
    QPointer<TQTextField> bodyMessageLabel;
    QPointer<ImageView> bodyImageView;
    QPointer<TQMediaResourcesCheckboxButtton> dontShowAgainBtn;
    QPointer<HoverCustomButton> continueBtn;
    QPointer<HoverCustomButton> skipBtn;
    QPointer<TQTextField> statusLabel;
    QPointer<QWidget> spinnerView;
    QPointer<QWidget> backgroundContainerView;
    QPointer<TQTextField> windowTitle;
    QPointer<ColoredView> footerView;
    QPointer<ColoredView> footerBackgroundView;
    LayoutConstraintPtr footerContentTopSpace;

    [[nodiscard]] QWidget *spinner() const { return m_spinner; }
    [[nodiscard]] QWidget *backgroundView() const { return m_backgroundView; }

    /// Working: both buttons off, the status line and spinner shown and turning.
    void setWorking(const QString &status, bool isWorking);

    void awakeFromNib();
    // Actions.
    void onConttinueButtonPressed();
    void onSkipButtonPressed();
    void performClose();

private:
    void applyConfigurator();
    void report(bool didChooseContinue);

    std::optional<Configurator> m_configurator;
    std::weak_ptr<TQMediaResourcesRemoveDialogWCListener> m_listener;
    QPointer<QWidget> m_spinner;
    QPointer<QWidget> m_backgroundView;
};

} // namespace purgo
