#pragma once

#include "toolkit/common-controls/diskaccess/AccessWindow.h"
#include "toolkit/common-controls/diskaccess/GrantAccessHelpView.h"
#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"

#include "toolkit/common-controls/LinkButton.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/windows/FormLength.h"

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/ViewController.h"

#include "foundation/base/SmallUtilities.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The reusable view that asks for an access right (form "TQGrantAccessVC"): on the left the
/// logo plate, a picture or the grant-access help; on the right a title, a description, an
/// instruction link and an action button. A flag switches to a simplified, centred layout with a
/// title of its own; before macOS 10.14 only a "no access needed" text shows.
///
/// Everything comes from the configurator; assigning it applies it at once. GUI thread.
///
///     auto vc = std::make_shared<TQGrantAccessVC>();
///     vc->setConfigurator(configurator);
///     container->layout()->addWidget(vc->view());
///     vc->startLogoAnimation();
class TQGrantAccessVC final : public TQAccessViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQGrantAccessVC)

public:
    /// Distances of a layout, each the constant of the constraint of the same role.
    struct LayoutConfigurator
    {
        double leftContainerWidth = 0.0;
        double leftContainerHeight = 0.0;
        double distanceBetweenContainers = 0.0;
        double rightContainerTopDistance = 0.0;
        double leftContainerTopDistance = 0.0;
        double leftContainerLeadingDistance = 0.0;
        /// Set: a width constraint of the right panel.
        std::optional<double> rightContainerWidth;
        double titleTrailing = 0.0;
        double descriptionTrailing = 0.0;
        double descriptionTopDistance = 0.0;
        double linkBtnTopDistance = 0.0;
        double actionBtnTopDistance = 0.0;
        double linkBtnLeadingDistance = 0.0;
        double actionBtnLeadingDistance = 0.0;
        double titleLeadingDistance = 0.0;
        double descriptionLeadingDistance = 0.0;
        double leftContainerBottomDistance = 0.0;
        double rightContainerTrailingDistance = 0.0;
        double activeButtonWidth = 0.0;
    };

    using LogoViewConfigurator = TQLogoViewConfigurator;

    struct Configurator
    {
        AttributedStringGeneratorPtr titleStyle;
        AttributedStringGeneratorPtr descriptionStyle;
        CustomButtonStyleModifierPtr actionBtnStyle;
        HoverCustomButton::ImagesSet actionButtonImgSet;
        LayoutConfigurator layoutConfigurator;
        std::optional<LayoutConfigurator> simplifiedLayoutConfigurator;
        /// Not read by the view.
        QImage leftImage;
        GrantAccessHelpViewConfig grantAccessHelpViewConfig;
        QString titleString;
        std::optional<QString> titleStringSimplified;
        QString descriptionString;
        QString linkString;
        QString btnTitle;
        AttributedStringGeneratorPtr linkBtnStyle;
        std::optional<QColor> linkBtnColor;
        std::optional<QUrl> linkBtnURL;
        bool hideActionButton = false;
        std::function<void()> actionBtnAction;
        std::optional<LogoViewConfigurator> logoViewConfigurator;
        bool hideLogoView = false;
        QString noAccessNeededString;
        AttributedStringGeneratorPtr noAccessNeededStyle;
        bool useSimplifiedLayout = false;
        double noAccessNeededTopDistance = 0.0;
        /// Null: none.
        QImage leftContainerImageViewContent;
    };

    /// The height of the action button, and the view's size before a host sizes it.
    static constexpr int actionButtonHeight = 40;
    static constexpr QSize defaultSize{760, 400};

    /// Loads the form "TQGrantAccessVC".
    TQGrantAccessVC();
    ~TQGrantAccessVC() override;

    // Outlets.
    QPointer<TQTextField> titleField;
    QPointer<TQTextField> descriptionField;
    QPointer<QWidget> imageContainer;
    QPointer<TQTextField> noAccessNeededField;
    FormLength leftContainerWidth, leftContainerHeight, distanceBetweenContainersConstraint, rightContainerTopConstraint,
        leftContainerTopConstraint, leftContainerLeadingConstraint, titleTrailing;
    FormLength descriptionTopConstraint, linkBtnTopConstraint, actionBtnTopConstraint, descriptionTrailingConstraint,
        linkBtnLeadingConstraint, actionBtnLeadingConstraint;
    QPointer<QWidget> rightContainer;
    FormLength titleLeadingConstraint, descriptionLeadingConstraint, leftContainerBottomConstraint;
    FormLength rightContainerTrailingConstraint, activeButtonWidthConstraint;
    FormLength titleCenterConstraint, linkBtnCenterConstraint, activeButtonCenterConstraint;
    FormLength noAccessNeededTopConstraint;
    QPointer<ImageView> leftContainerImageView;
    QPointer<QWidget> leftContainer;
    /// The right panel's width constraint made by the last layout that set one.
    std::optional<FormLength> rightContainerWidthConstraint;

    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    /// Stores the configurator and applies it when the view is loaded.
    void setConfigurator(std::optional<Configurator> configurator);
    void applyConfigurator();
    void updateForSystemVersion();
    void startLogoAnimation();
    /// Switches the constraints to the centred layout and answers its distances.
    [[nodiscard]] LayoutConfigurator simplifiedLayout();
    void applyLayout(const LayoutConfigurator &layout);
    void applyLogoViewConfigurator();
    void updateLeftView();
    /// Places the panels and their elements by the lengths.
    void relayout();

    void actionButtonPressed();

    void viewDidLoad() override;

protected:
    [[nodiscard]] QWidget *leftViewContainer() const override { return imageContainer; }

private:
    std::optional<Configurator> m_configurator;
};

/// The window of the grant-access view (form "TQGrantAccessWC"); see `TQAccessWindowController`.
class TQGrantAccessWC final : public TQAccessWindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQGrantAccessWC)

public:
    TQGrantAccessWC();

    [[nodiscard]] const std::shared_ptr<TQGrantAccessVC> &grantAccessVC() const { return m_grantAccessVC; }
    /// Makes a grant-access view with `configurator` and puts it in the content area.
    void setupGrantAccessVC(const TQGrantAccessVC::Configurator &configurator);
    /// Puts any view in the content area.
    void addContentView(QWidget *view) { addToContent(view); }

private:
    std::shared_ptr<TQGrantAccessVC> m_grantAccessVC;
};

} // namespace purgo
