#pragma once

#include "toolkit/common-controls/diskaccess/AccessWindow.h"
#include "toolkit/common-controls/diskaccess/GrantAccessHelpView.h"
#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"
#include "toolkit/common-controls/diskaccess/InstructionStyle.h"

#include "toolkit/common-controls/DecorativeTextViewContainer.h"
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
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The stand-alone view that asks for Full Disk Access (form "TQDiskAccessVC"): an illustration
/// (a picture or the grant-access help) with the draggable icon on a plate, a title, the steps
/// (or, once granted, a short description), a "Read detailed instruction" link and the
/// open-settings button. Before macOS 10.14 only a note that no access is needed shows.
/// Everything comes from the configurator; assigning it applies it. GUI thread.
class TQDiskAccessVC final : public TQAccessViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQDiskAccessVC)

public:
    using LogoViewConfigurator = TQLogoViewConfigurator;
    /// The description's generator and the styles of its decorative tags.
    using DescriptionStyle = TQDiskAccessInstructionStyle;

    struct Configurator
    {
        bool isDiskAccessGranted = false;
        QString appName;
        AttributedStringGeneratorPtr titleStyle;
        DescriptionStyle descriptionStyle;
        std::optional<QSizeF> descriptionTextInset;
        CustomButtonStyleModifierPtr actionBtnStyle;
        HoverCustomButton::ImagesSet actionButtonImgSet;
        /// Not read by the view.
        QImage leftImage;
        GrantAccessHelpViewConfig grantAccessHelpViewConfig;
        QString titleString;
        QVariantMap linkTextAttributes;
        bool hideLinkButton = false;
        AttributedStringGeneratorPtr linkBtnStyle;
        std::optional<QColor> linkBtnColor;
        std::optional<QUrl> linkBtnURL;
        /// Not read by the view.
        std::optional<QColor> separatorColor;
        bool hideActionButton = false;
        std::function<void()> actionBtnAction;
        std::optional<LogoViewConfigurator> logoViewConfigurator;
        bool hideLogoView = false;
        AttributedStringGeneratorPtr noAccessNeededStyle;
        /// Not read by the view.
        double noAccessNeededTopDistance = 0.0;
        /// Null: none.
        QImage leftContainerImageViewContent;
    };

    static constexpr QSize defaultSize{560, 520};
    static constexpr int actionButtonHeight = 40;

    /// Loads the form "TQDiskAccessVC".
    TQDiskAccessVC();
    ~TQDiskAccessVC() override;

    // Outlets.
    QPointer<TQTextField> titleField;
    QPointer<TQDecorativeTextViewContainer> descriptionTextViewContainer;
    QPointer<TQTextField> noAccessNeededField;
    /// Not used by the code.
    FormLength activeButtonWidthConstraint{260};
    QPointer<ImageView> leftContainerImageView;
    QPointer<QWidget> customScreenshotContainerView;
    FormLength actionButtonBottomConstraint{28};
    FormLength imageVieTopConstraint{2};
    FormLength descriptionTopConstraint{273};
    FormLength screenshotContainerXCenterConstraint{29};
    FormLength screenshotContainerTopConstraint{26};
    FormLength actionButtonTopConstraint{20};
    FormLength actionButtonTopSecondaryConstraint{20, false};

    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    /// Stores the configurator and applies it (when it holds one).
    void setConfigurator(std::optional<Configurator> configurator);
    void apply(const Configurator &configurator);
    void updateForSystemVersion(const Configurator &configurator);
    void runLogoAnimation();
    /// The description a configurator shows (granted text or the steps of the system's generation).
    [[nodiscard]] QString descriptionText(const Configurator &configurator) const;
    /// Places the elements by the lengths.
    void relayout();

    void actionButtonPressed();

    void viewDidLoad() override;

protected:
    [[nodiscard]] QWidget *leftViewContainer() const override { return customScreenshotContainerView; }

private:
    std::optional<Configurator> m_configurator;
};

/// The window of the disk-access view (form "TQDiskAccessWC"); see `TQAccessWindowController`.
class TQDiskAccessWC final : public TQAccessWindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQDiskAccessWC)

public:
    TQDiskAccessWC();

    [[nodiscard]] const std::shared_ptr<TQDiskAccessVC> &diskAccessVC() const { return m_diskAccessVC; }
    /// Makes a disk-access view with `configurator` and adds it to the content area (the view of
    /// an earlier one stays where it is).
    void showDiskAccessView(const TQDiskAccessVC::Configurator &configurator);
    /// Adds any view to the content area.
    void showContentView(QWidget *view) { addToContent(view); }

private:
    std::shared_ptr<TQDiskAccessVC> m_diskAccessVC;
};

} // namespace purgo
