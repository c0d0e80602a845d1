#pragma once

#include "toolkit/common-controls/diskaccess/DraggableLogoView.h"
#include "toolkit/common-controls/diskaccess/FullDiskAccessWindowLocalizable.h"
#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"

#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/WindowController.h"

#include "foundation/base/SmallUtilities.h"

#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The "Read more" button of the full-disk-access window: the pointing hand over its whole bounds.
class TQFullDiskAccessWCLinkButton final : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQFullDiskAccessWCLinkButton)

public:
    explicit TQFullDiskAccessWCLinkButton(QWidget *parent = nullptr) : Button(parent) {}
    void resetCursorRects() override;
};

/// A compact window that asks for Full Disk Access (form "TQFullDiskAccessWC"): title, optional
/// subtitle, numbered instructions naming the application in bold, an optional "Read more" link
/// and the application's icon bouncing in a rounded, shadowed box, to be dragged into the
/// system's list. Shown centred over a parent or as its sheet, it closes itself once access is
/// granted (a granting drag, or the application becoming active with access), on its close button
/// and on Escape.
///
/// Make it with `std::make_shared` (the icon holds its listener weakly). GUI thread.
class TQFullDiskAccessWC final : public WindowController,
                                 public TQDraggableLogoViewListener,
                                 public std::enable_shared_from_this<TQFullDiskAccessWC>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQFullDiskAccessWC)

public:
    /// The icon box's look, handed unchanged to the box.
    struct LogoContainerConfigurator
    {
        std::optional<DynamicColor> backgroundColor;
        double cornerRadius = 0.0;
        std::optional<DynamicColor> borderColor;
        double borderWidth = 0.0;
    };

    struct Configurator
    {
        double windowCornerRadius = 0.0;
        double windowControlsTop = 0.0;
        double windowControlsLeading = 0.0;
        /// 0: a normal window; above 0: it stays on top.
        int windowLevel = 0;
        AttributedStringGeneratorPtr titleStyle;
        std::optional<QVariantMap> linkTextAttributes;
        AttributedStringGeneratorPtr generalTextStyle;
        /// Null: the button keeps the form's title.
        AttributedStringGeneratorPtr linkStyle;
        LogoContainerConfigurator logoContainerConfig;
        std::optional<QUrl> linkToOpen;
        QPointer<QWidget> backgroundView;
        bool showSubtitle = false;
        /// Null: the subtitle keeps the form's text.
        AttributedStringGeneratorPtr subtitleStyle;
        bool showLinkButton = false;
        platform::BundlePtr bundle;
    };

    static constexpr double logoShadowBlurRadius = 9.0;
    static constexpr double logoShadowAlpha = 0.12;

    TQFullDiskAccessWC(bool showAsSheet, bool isMovable);
    ~TQFullDiskAccessWC() override;

    /// The probe and system version the window asks (set before the configurator).
    [[nodiscard]] const TQDiskAccessGuidanceEnvironment &environment() const { return m_environment; }
    void setEnvironment(const TQDiskAccessGuidanceEnvironment &environment) { m_environment = environment; }

    // Outlets.
    QPointer<TQTextField> titleLabel;
    QPointer<TQFullDiskAccessWCLinkButton> readMoreButton;
    QPointer<TQJumpingDraggableLogoView> logoImageView;
    QPointer<TQTextViewContainer> textView;
    QPointer<ColoredView> logoContainer;
    QPointer<QWidget> mainViewContainer;
    QPointer<TQTextField> subtitleLabel;

    [[nodiscard]] bool showAsSheet() const { return m_showAsSheet; }
    [[nodiscard]] bool isMovable() const { return m_isMovable; }
    [[nodiscard]] bool isAnimating() const { return m_isAnimating; }
    /// The level last given to the window.
    [[nodiscard]] int windowLevel() const { return m_windowLevel; }
    /// The corner radius of the content's layer (the shape the background view draws).
    [[nodiscard]] double contentCornerRadius() const { return m_contentCornerRadius; }
    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    /// Stores the configurator and applies it at once.
    void setConfigurator(std::optional<Configurator> configurator);
    [[nodiscard]] QWidget *backgroundView() const { return m_backgroundView; }
    void setBackgroundView(QWidget *view);

    /// The application's name: the bundle's "CFBundleName" when it is a text, else the display
    /// name of its folder.
    [[nodiscard]] static QString applicationName(const platform::Bundle &bundle);

    /// Shows the window over `parent` (centred, or as its sheet) and starts the bounce once per
    /// controller; without a window or a parent only `completion` runs.
    void show(QWidget *parent, std::function<void()> completion);
    void closeSelf();
    void readMorePressed();
    void didBecomeActive();

    void logoDragDidBegin() override {}
    void logoDragDidGrantAccess() override { closeSelf(); }

    /// Places the elements (after a change of texts).
    void relayout();

private:
    void applyConfigurator();
    void setUpWindow(const Configurator &configurator);

    TQDiskAccessGuidanceEnvironment m_environment;
    const bool m_showAsSheet;
    const bool m_isMovable;
    bool m_isAnimating = false;
    int m_windowLevel = 0;
    double m_contentCornerRadius = 0.0;
    std::optional<Configurator> m_configurator;
    QPointer<QWidget> m_backgroundView;
    platform::ObserverToken m_activation;
};

} // namespace purgo
