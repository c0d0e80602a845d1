#pragma once

#include "screens/details/AppGeneralInfoPresenter.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "engine/apps/NotarizationState.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class AppPermissionsVC;
class ColoredView;
class ImageView;
class MessagePopoverController;
class NSHoveredView;
class PGProgressIndicator;
class TQTextField;

/// The card behind the header: a rounded rectangle with a border. Both colours are also set on
/// its layer, which carries the card colour's animation.
class AppGeneralInfoContentView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppGeneralInfoContentView)

public:
    explicit AppGeneralInfoContentView(QWidget *parent = nullptr);

    [[nodiscard]] QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &colour);
    [[nodiscard]] QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &colour);
    [[nodiscard]] const platform::LayerPtr &layer() const { return m_layer; }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    platform::LayerPtr m_layer;
    QColor m_borderColor = Qt::transparent;
    QColor m_backgroundColor = Qt::transparent;
};

/// The header's file-count button: a pointing hand over its whole bounds.
class CountLabelButton final : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountLabelButton)

public:
    explicit CountLabelButton(QWidget *parent = nullptr);
};

/// The card at the top of an application's details: icon, name, description, size, the file
/// count that switches the expert view, the developer and the app verification (with warning
/// images and popovers for unsigned or unnotarised applications) and, in the expert view, the
/// application's permissions. The developer name and the notarisation state arrive late; an
/// answer for a configuration that was replaced meanwhile is dropped.
///
/// Main thread only. Made by name ("AppGeneralInfoViewContoller") or directly:
///
///     auto header = std::make_unique<AppGeneralInfoViewContoller>();
///     auto presenter = AppGeneralInfoPresenterImpl::make(std::move(header));
class AppGeneralInfoViewContoller final : public ViewController, public AppGeneralInfoView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppGeneralInfoViewContoller)

public:
    /// The constants the expert view changes.
    struct Layout
    {
        double iconImageViewWidth, viewHeight, infoViewRight, titleBottom, developerLabelTop, infoViewLeft,
            descriptionTop, iconLeading, notarizationLabelTop;
        friend bool operator==(const Layout &, const Layout &) = default;
    };
    static constexpr Layout normalLayout{180, 200, 29, 11, 34, 11, 12, 12, 56};
    static constexpr Layout expertLayout{64, 136, 28, 5, 28, 19, 6, 26, 50};
    /// The card colour's animation key on the content view's layer.
    static const QString backgroundColorAnimationKey;
    /// The layout animation's length in seconds.
    static constexpr double expertModeAnimationDuration = 0.25;

    enum class HoverSource { developerName, securityDescription };

    explicit AppGeneralInfoViewContoller(const QString &nibName = QStringLiteral("AppGeneralInfoViewContoller"));
    ~AppGeneralInfoViewContoller() override;

    void loadView() override;
    void viewDidLoad() override;

    /// Replaces the configuration, forgets the late answers and redisplays (no layout change).
    void setConfig(const AppGeneralInfoPresenterConfigPtr &config);
    [[nodiscard]] const AppGeneralInfoPresenterConfigPtr &config() const { return m_config; }
    /// Switches the expert layout; nothing (and no completion) when `on` is the current value.
    void setExpertMode(bool on, bool animated, std::function<void()> completion = {});
    [[nodiscard]] bool isExpertModeTurnOn() const { return m_isExpertModeTurnOn; }
    /// The count button's action: asks the delegate to switch the expert view.
    void countLabelButtonAction();
    /// Hover over the developer or verification area started or ended.
    void onHover(HoverSource source, bool isHovered);

    // AppGeneralInfoView
    QWidget *view() override { return ViewController::view(); }
    void configure(const AppGeneralInfoPresenterConfigPtr &config) override { setConfig(config); }
    void setExpertModeSwitchOn(bool on, bool animated) override { setExpertMode(on, animated); }
    void setSwitchExpertModeBlock(std::function<void()> block) override { m_switchExpertMode = std::move(block); }

    [[nodiscard]] const Layout &layout() const { return m_layout; }
    [[nodiscard]] FigmaColor currentBGColor() const { return m_currentBGColor; }
    [[nodiscard]] const std::optional<QString> &developerName() const { return m_developerName; }
    [[nodiscard]] const std::optional<NotarizationState> &notarizationState() const { return m_notarizationState; }
    [[nodiscard]] const std::shared_ptr<MessagePopoverController> &securityPopover() const { return m_securityPopover; }
    [[nodiscard]] bool isViewDidAppear() const { return m_isViewDidAppear; }

    // Outlets.
    QPointer<TQTextField> titleLabel;
    QPointer<TQTextField> descriptionLabel;
    QPointer<TQTextField> sizeLabel;
    QPointer<ImageView> iconImageView;
    QPointer<CountLabelButton> countLabelButton;
    QPointer<TQTextField> developerLabel;
    QPointer<TQTextField> developerDescription;
    QPointer<PGProgressIndicator> developerProgressIndicator;
    QPointer<ImageView> developerInsecurityImage;
    QPointer<NSHoveredView> developerNameHoverView;
    QPointer<TQTextField> notarizationLabel;
    QPointer<TQTextField> notarizationValueLabel;
    QPointer<PGProgressIndicator> securityStateProgressIndicator;
    QPointer<ImageView> verificationInsecurityImage;
    QPointer<NSHoveredView> securityDescriptionHoverView;
    QPointer<ColoredView> separatorView;
    QPointer<ColoredView> separatorView2;
    QPointer<AppGeneralInfoContentView> contentView;
    QPointer<QWidget> permissionsSectionContainerView;
    QPointer<QWidget> permissionsVCContainer;
    [[nodiscard]] AppPermissionsVC *appPermissionsVC() const { return m_appPermissionsVC.get(); }
    /// The developer and verification rows' spacing constraints are active.
    [[nodiscard]] bool developerBottomConstraintActive() const { return m_developerBottomActive; }
    [[nodiscard]] bool notarizationLabelTopConstraintActive() const { return m_notarizationTopActive; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyExpertModeLayout(bool animated, std::function<void()> completion);
    void setCurrentBGColor(FigmaColor colour);
    void relayout();
    void updatePermissionsSection();
    [[nodiscard]] bool permissionsSectionShouldShow() const;
    void updateTexts();
    void requestDeveloperName();
    void requestNotarizationState();
    void updateSecurityInfo();
    void updateDeveloperRow(bool loaded, bool insecure);
    void updateVerificationRow(bool loaded, bool insecure);

    std::shared_ptr<AppPermissionsVC> m_appPermissionsVC;
    std::shared_ptr<MessagePopoverController> m_securityPopover;
    std::function<void()> m_switchExpertMode;
    AppGeneralInfoPresenterConfigPtr m_config;
    bool m_isExpertModeTurnOn = false;
    bool m_isViewDidAppear = false;
    FigmaColor m_currentBGColor = FigmaColor::bg_11;
    std::optional<QString> m_developerName;
    std::optional<NotarizationState> m_notarizationState;
    Layout m_layout = normalLayout;
    double m_permissionsOpacity = 0; // 0 hidden … 1 shown, animated with the layout
    bool m_developerBottomActive = true;
    bool m_notarizationTopActive = true;
};

} // namespace purgo
