#pragma once

#include "toolkit/common-controls/diskaccess/GrantAccessHelpElements.h"

#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/windows/FormLength.h"

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewController.h"

#include "platform/animation/Layer.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>

#include <memory>
#include <optional>

namespace purgo {

/// What the grant-access help shows: the app's callout with a check mark, the three numbered
/// callouts, or the pane alone.
enum class GrantAccessHelpViewType { granted, displaySteps, empty };

/// The help's content. The constructor takes its values in the order type, name, icon, scale
/// flag, scale factor (not the order of the fields); build it with that constructor or set the
/// fields by name.
struct GrantAccessHelpViewConfig
{
    GrantAccessHelpViewType type = GrantAccessHelpViewType::empty;
    bool useScale = false;
    QString appName;
    /// Null: none.
    QImage appIcon;
    double scaleCoef = 0.79;

    /// The unconfigured help: `empty`, no scale, no name, no icon, factor 0.79.
    GrantAccessHelpViewConfig() = default;
    GrantAccessHelpViewConfig(GrantAccessHelpViewType type, QString appName, QImage appIcon, bool useScale,
                              double scaleCoef);
};

/// A view that paints a tree of layers (y up, flipped once here) under its subviews, without
/// animations: the help's layers are static and repaint only when rebuilt.
class GALayerView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GALayerView)

public:
    explicit GALayerView(QWidget *parent = nullptr);

    /// The root layer; its bounds follow the view's size.
    [[nodiscard]] const platform::LayerPtr &rootLayer() const { return m_root; }
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    platform::LayerPtr m_root;
};

/// A callout's badge: a number 1 to 3, any other number (no badge), or the check mark.
struct GAMagnifiedContainerTopContentType
{
    enum class Kind { label, image };
    Kind kind = Kind::label;
    int number = 0;

    [[nodiscard]] static GAMagnifiedContainerTopContentType label(int number) { return {Kind::label, number}; }
    [[nodiscard]] static GAMagnifiedContainerTopContentType image() { return {Kind::image, 0}; }
    friend bool operator==(const GAMagnifiedContainerTopContentType &a, const GAMagnifiedContainerTopContentType &b)
    {
        return a.kind == b.kind && (a.kind == Kind::image || a.number == b.number);
    }
};

/// One callout's content and the lengths of its lens and badge.
struct GAMagnifiedContainerConfig
{
    /// The controller whose view the lens magnifies; null: none.
    std::shared_ptr<ViewController> content;
    GAMagnifiedContainerTopContentType topContentType;
    double contentWidth = 0.0;
    double topViewTopSpace = 0.0;
    double topViewRightSpace = 0.0;
    double contentTopSpace = 0.0;
    double contentRightSpace = 0.0;
};

/// One magnifier callout (form "GAMagnifiedContainer"): a round lens of `contentWidth` whose top
/// right corner sits `contentTopSpace` below and `contentRightSpace` left of the view's, ringed
/// by a gradient, and a badge at its top right (`topViewTopSpace`, `topViewRightSpace`).
class GAMagnifiedContainer final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GAMagnifiedContainer)

public:
    static constexpr double labelBadgeSize = 35.0;
    static constexpr double imageBadgeSize = 80.0;
    static constexpr double ringWidth = 8.0;

    explicit GAMagnifiedContainer(QObject *parent = nullptr);

    // Outlets.
    QPointer<View> roundedBgView;
    QPointer<GALayerView> ringView;
    QPointer<View> topContentView;
    FormLength contentViewWidthConstraint, topViewTopConstraint, topViewRightConstraint;
    FormLength topViewWidthConstraint, topViewHeightConstraint, contentTopConstraint, contentRightConstraint;
    QPointer<ImageView> topLabelImageView;
    QPointer<ImageView> topImageView;

    [[nodiscard]] const GAMagnifiedContainerConfig &config() const { return m_config; }
    /// The ring: a gradient layer masked by a stroked ellipse; null before the first layout.
    [[nodiscard]] const platform::LayerPtr &roundedBgViewGradient() const { return m_ring; }

    void configure(const GAMagnifiedContainerConfig &config);
    /// Places the lens and the badge by the lengths, then rebuilds the ring.
    void layoutContent();

    void viewDidLoad() override;

private:
    void showBadge();
    void buildRing();

    GAMagnifiedContainerConfig m_config;
    platform::LayerPtr m_ring;
};

/// The first callout's content (form "GAFirstStep"): the tab bar magnified, "Privacy" and a
/// lower half filled in the pane's grey.
class GAFirstStep final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GAFirstStep)

public:
    explicit GAFirstStep(QObject *parent = nullptr);

    QPointer<TQTextField> titleLabel;
    QPointer<ImageView> bgImageView;
    QPointer<GALayerView> layerView;

    /// The lower-half layer; rebuilt on every layout.
    [[nodiscard]] const platform::LayerPtr &bgViewLayer() const { return m_bgViewLayer; }
    void buildLowerHalf();
    void viewDidLoad() override;

private:
    platform::LayerPtr m_bgViewLayer;
};

/// The lock callout's content (form "GASecondStep").
class GASecondStep final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GASecondStep)

public:
    explicit GASecondStep(QObject *parent = nullptr);

    QPointer<TQTextField> titleLabel;
    QPointer<ImageView> bgImageView;

    void viewDidLoad() override;
};

/// The app's row: its name and icon.
struct GAThirdStepConfig
{
    QString title;
    QImage iconImage;
};

/// The app callout's content (form "GAThirdStep"): the app's icon and name in the pane's list.
class GAThirdStep final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GAThirdStep)

public:
    explicit GAThirdStep(QObject *parent = nullptr);

    QPointer<TQTextField> titleLabel;
    QPointer<ImageView> iconImageView;
    QPointer<ImageView> bgImageView;
    GAThirdStepConfig config;

    /// Shows `config`.
    void applyConfig();
    void viewDidLoad() override;
};

/// A callout's shadow: a rounded rectangle of the container's origin (`size`, `cornerRadius`)
/// placed at the container's frame, cast with the callout shadow colour, opacity 1, radius 32 and
/// `shadowOffset` (y up, as the system gives it).
struct GAShadowLayer
{
    QRectF frame;
    QSizeF size;
    double cornerRadius = 0.0;
    QPainterPath shadowPath;
    QColor shadowColor;
    double shadowOpacity = 1.0;
    double shadowRadius = 32.0;
    QSizeF shadowOffset;
};

/// The callouts' place holder (form "GAHelpLayoutViewController"): three containers over the
/// pane, and the callouts' shadows painted behind everything.
class GAHelpLayoutViewController final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GAHelpLayoutViewController)

public:
    explicit GAHelpLayoutViewController(QObject *parent = nullptr);

    QPointer<QWidget> firstContainerView;
    QPointer<QWidget> secondContainerView;
    QPointer<QWidget> thirdContainerView;

    [[nodiscard]] QWidget *firstView() const { return m_firstView; }
    [[nodiscard]] QWidget *secondView() const { return m_secondView; }
    [[nodiscard]] QWidget *thirdView() const { return m_thirdView; }
    [[nodiscard]] GrantAccessHelpViewType viewType() const { return m_viewType; }
    [[nodiscard]] const std::optional<GAShadowLayer> &firstViewShadowLayer() const { return m_shadows[0]; }
    [[nodiscard]] const std::optional<GAShadowLayer> &secondViewShadowLayer() const { return m_shadows[1]; }
    [[nodiscard]] const std::optional<GAShadowLayer> &thirdViewShadowLayer() const { return m_shadows[2]; }

    /// The shadow of a container of `frame` for kind 0, 1 or 2 (`granted` makes it 1.15 smaller).
    [[nodiscard]] static GAShadowLayer shadowLayer(const QRectF &frame, int kind, GrantAccessHelpViewType type);

    void setViews(QWidget *first, QWidget *second, QWidget *third, GrantAccessHelpViewType type);
    /// Rebuilds the shadows of the slots that hold a view.
    void layoutShadows();
    /// Paints the shadows (the view's own drawing).
    void drawShadows(QPainter &painter) const;

    void viewDidLoad() override;

private:
    QPointer<QWidget> m_firstView;
    QPointer<QWidget> m_secondView;
    QPointer<QWidget> m_thirdView;
    GrantAccessHelpViewType m_viewType = GrantAccessHelpViewType::empty;
    std::optional<GAShadowLayer> m_shadows[3];
};

/// The help's root view: the pane at its natural size, or, while a scale is set, a cached render
/// of the pane painted at that scale from the top left corner (the cache is dropped on a resize
/// or a change of appearance).
class GrantAccessHelpRootView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GrantAccessHelpRootView)

public:
    static constexpr QSize naturalSize{330, 300};

    explicit GrantAccessHelpRootView(QWidget *parent = nullptr);

    /// The pane and the callouts, at the natural size.
    [[nodiscard]] View *content() const { return m_content; }
    [[nodiscard]] std::optional<double> scale() const { return m_scale; }
    void setScale(std::optional<double> scale);
    /// The render the scaled view paints; null while not scaled.
    [[nodiscard]] const QImage &cachedRender() const { return m_cache; }
    /// Renders the pane again (after a change of it, its size or its appearance).
    void invalidateCache();

    [[nodiscard]] QSize sizeHint() const override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointer<View> m_content;
    std::optional<double> m_scale;
    QImage m_cache;
    bool m_rendering = false;
};

/// The grant-access help (form "GrantAccessHelpViewController"): a miniature privacy settings
/// pane with magnifier callouts on the places to act on. Load the view, then `configure` once;
/// hosts make a new controller for every new configuration.
class GrantAccessHelpViewController final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GrantAccessHelpViewController)

public:
    explicit GrantAccessHelpViewController(QObject *parent = nullptr);

    // Outlets.
    QPointer<ColoredView> bgLightView;
    QPointer<ColoredView> bgDarkView;
    QPointer<QWidget> leftContainerView;
    QPointer<ColoredView> rightContainerView;
    QPointer<StackView> tabsStackView;
    QPointer<GASelectedTabView> tabsBGView;
    QPointer<TQTextField> sectionDescriptionLabel;
    QPointer<TQTextField> lockDescriptionLabel;
    QPointer<ImageView> rightPanelListBgImageView;
    QPointer<ImageView> lockImageView;

    [[nodiscard]] const std::shared_ptr<GAHelpLayoutViewController> &helpLayoutViewController() const { return m_helpLayout; }
    [[nodiscard]] const std::shared_ptr<GASectionsTable> &sectionsTable() const { return m_sectionsTable; }
    [[nodiscard]] const std::shared_ptr<GAMagnifiedContainer> &firstHelp() const { return m_firstHelp; }
    [[nodiscard]] const std::shared_ptr<GAMagnifiedContainer> &secondHelp() const { return m_secondHelp; }
    [[nodiscard]] const std::shared_ptr<GAMagnifiedContainer> &thirdHelp() const { return m_thirdHelp; }
    [[nodiscard]] const GrantAccessHelpViewConfig &config() const { return m_config; }
    /// Whether the first callout's badge is tied to the top of the whole view.
    [[nodiscard]] bool hasFirstStepTopContentToTopConstraint() const { return m_firstStepTopToTop; }
    [[nodiscard]] GrantAccessHelpRootView *rootView() const;

    void configure(const GrantAccessHelpViewConfig &config);
    /// Marks the last tab for the highlight and places the callouts' shadows.
    void layoutPane();

    void viewDidLoad() override;

private:
    void showSteps();
    void showGranted();
    void embedLayout();

    std::shared_ptr<GAHelpLayoutViewController> m_helpLayout;
    std::shared_ptr<GASectionsTable> m_sectionsTable;
    std::shared_ptr<GAMagnifiedContainer> m_firstHelp;
    std::shared_ptr<GAMagnifiedContainer> m_secondHelp;
    std::shared_ptr<GAMagnifiedContainer> m_thirdHelp;
    GrantAccessHelpViewConfig m_config;
    bool m_firstStepTopToTop = false;
};

/// Makes a help controller in one call.
class GrantFDAccessViewFacade final
{
public:
    GrantFDAccessViewFacade() = delete;
    /// A new controller, its view loaded and configured with `config`.
    [[nodiscard]] static std::shared_ptr<GrantAccessHelpViewController> makeHelpView(const GrantAccessHelpViewConfig &config);
};

} // namespace purgo
