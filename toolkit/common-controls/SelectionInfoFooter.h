#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/AppearanceObserver.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/common-controls/WeakObjects.h"

#include "foundation/base/SizeFormatting.h"
#include "foundation/base/SmallUtilities.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {
class TQFilesSizePresenterImpl;
} // namespace purgo

namespace purgo::platform {
class Layer;
using LayerPtr = std::shared_ptr<Layer>;
} // namespace purgo::platform

namespace purgo {

/// Told by a selection model after each change.
class SelectionInfoListener
{
public:
    virtual ~SelectionInfoListener() = default;
    virtual void onSelectionInfoChanged() = 0;
};

/// Which components of the footer a model wants shown.
enum class SelectionInfoMode : int { sizeOnly = 0, countOnly = 1, sizeAndCount = 2 };

/// A selection model as the footer reads it.
class SelectionInfo
{
public:
    virtual ~SelectionInfo() = default;
    /// The listeners the model notifies after each change (held weakly).
    [[nodiscard]] virtual TQWeakObjects<SelectionInfoListener> &listeners() = 0;
    [[nodiscard]] virtual SelectionInfoMode mode() const = 0;
    [[nodiscard]] virtual qint64 selectedCount() const = 0;
    /// The noun after the count, localised for the count.
    [[nodiscard]] virtual QString countLabel() const = 0;
    /// The count's state word; none keeps the word shown.
    [[nodiscard]] virtual std::optional<QString> stateLabel() const = 0;
    /// Bytes.
    [[nodiscard]] virtual qint64 selectedSize() const = 0;
    /// A size of 0 shows as an en dash.
    [[nodiscard]] virtual bool showsDashForZeroSize() const = 0;
};
using SelectionInfoPtr = std::shared_ptr<SelectionInfo>;

struct TQSelectionInfoUISeparatorConfigurator
{
    std::optional<DynamicColor> color;
    double leadingDistance = 0.0;
    double topDistance = 0.0;
};

/// Distances and sizes of the footer, each applied as a constraint constant or spacing.
struct TQSelectionInfoUILayoutConfigurator
{
    double distanceBetweenViews = 0.0;
    double leftCounterMinWidth = 0.0;
    double rightCounterMinWidth = 0.0;
    double leftContainerMinWidth = 0.0;
    double rightContainerMinWidth = 0.0;
    double leftCounterTrailingDistance = 0.0;
    double rightCounterTrailingDistance = 0.0;
    double leftContainerInfoDistance = 0.0;
    double rightContainerInfoDistance = 0.0;
    double valueCenterPosition = 0.0;
    double metrixCenterPosition = 0.0;
    double stateCenterPosition = 0.0;
    double leftCounterLeading = 0.0;
    double rightCounterLeading = 0.0;
};

/// The footer's look, described once by its creator.
struct TQSelectionInfoUIConfigurator
{
    AttributedStringGeneratorPtr valueStyle;
    /// Counts of 10 and more; none: `valueStyle`.
    AttributedStringGeneratorPtr alternativeValueStyle;
    AttributedStringGeneratorPtr metrixStyle;
    AttributedStringGeneratorPtr stateStyle;
    double borderWidth = 1.0;
    DynamicColor fillColor;
    double cornerRadius = 0.0;
    /// One stroke per colour, the last on top; none: neither strokes nor fill.
    std::optional<QList<DynamicColor>> strokeColors;
    /// Carried for the creator; the footer draws nothing with it.
    DynamicColor borderColor;
    std::optional<TQSelectionInfoUISeparatorConfigurator> separatorConfigurator;
    TQSelectionInfoUILayoutConfigurator layoutConfigurator;
};

/// A box's fill and layered strokes: one shape layer per stroke colour over the bounds rounded by
/// the corner radius, the first also carrying the fill.
class MultiStrokeLayer final
{
public:
    MultiStrokeLayer();
    MultiStrokeLayer(const MultiStrokeLayer &) = delete;
    MultiStrokeLayer &operator=(const MultiStrokeLayer &) = delete;

    [[nodiscard]] const platform::LayerPtr &layer() const { return m_layer; }
    [[nodiscard]] QRectF bounds() const;
    void setBounds(const QRectF &bounds);

    [[nodiscard]] const DynamicColor &fillColor() const { return m_fillColor; }
    void setFillColor(const DynamicColor &colour);
    [[nodiscard]] double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    [[nodiscard]] const std::optional<QList<DynamicColor>> &strokeColors() const { return m_strokeColors; }
    void setStrokeColors(const std::optional<QList<DynamicColor>> &colours);
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    [[nodiscard]] const QList<platform::LayerPtr> &strokeLayers() const { return m_strokeLayers; }

    /// Fits every stroke layer to the current bounds (frame and path).
    void layoutSublayers();

private:
    void rebuild();
    [[nodiscard]] QPainterPath roundedPath() const;

    platform::LayerPtr m_layer;
    DynamicColor m_fillColor = DynamicColor(QColor(Qt::transparent));
    double m_lineWidth = 1.0;
    std::optional<QList<DynamicColor>> m_strokeColors;
    double m_cornerRadius = 0.0;
    QList<platform::LayerPtr> m_strokeLayers;
};

/// A footer box: draws its `MultiStrokeLayer` (when it has one) under its content.
class TQSelectionInfoBox final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQSelectionInfoBox)

public:
    explicit TQSelectionInfoBox(QWidget *parent = nullptr) : View(parent) {}
    void setStrokeLayer(std::shared_ptr<MultiStrokeLayer> layer);
    [[nodiscard]] const std::shared_ptr<MultiStrokeLayer> &strokeLayer() const { return m_strokeLayer; }
    /// The box's container inside it, placed by leading and trailing distances.
    void setContainer(QWidget *container, LayoutConstraintPtr leading, LayoutConstraintPtr trailing,
                      LayoutConstraintPtr minWidth);
    [[nodiscard]] QSize sizeHint() const override;
    void layoutView() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    std::shared_ptr<MultiStrokeLayer> m_strokeLayer;
    QPointer<QWidget> m_container;
    LayoutConstraintPtr m_leading;
    LayoutConstraintPtr m_trailing;
    LayoutConstraintPtr m_minWidth;
};

/// The footer's view: the two boxes in a stack, the containers the counters go into, the
/// optional separator, and the boxes' stroke layers, re-fitted on every appearance change.
class TQSelectionInfoViewController : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQSelectionInfoViewController)

public:
    explicit TQSelectionInfoViewController(QObject *parent = nullptr);
    ~TQSelectionInfoViewController() override;

    QPointer<TQSelectionInfoBox> leftBackground;
    QPointer<TQSelectionInfoBox> rightBackground;
    QPointer<View> rightContainerView;
    QPointer<View> leftContainerView;
    LayoutConstraintPtr leftContainerMinWidth;
    LayoutConstraintPtr rightContainerMinWidth;
    QPointer<ColoredView> separator;
    LayoutConstraintPtr separatorLeadingConstraint;
    LayoutConstraintPtr separatorTopDistanceConstraint;
    LayoutConstraintPtr leftCounterTrailingConstraint;
    LayoutConstraintPtr rightCounterTrailingConstraint;
    QPointer<StackView> stackView;
    LayoutConstraintPtr leftCounterLeadingConstraint;
    LayoutConstraintPtr rightCounterLeadingConstraint;

    [[nodiscard]] bool singleViewMode() const { return m_singleViewMode; }
    void setConfigurator(std::optional<TQSelectionInfoUIConfigurator> configurator)
    {
        m_configurator = std::move(configurator);
    }
    [[nodiscard]] AppearanceObserver *appearanceObserver() const { return m_appearanceObserver; }
    [[nodiscard]] const QList<std::function<void()>> &callOnAppearanceUpdateBlocks() const
    {
        return m_callOnAppearanceUpdateBlocks;
    }
    /// How many times counter views were added to containers (tests).
    [[nodiscard]] int counterPlacements() const { return m_counterPlacements; }

    /// Places the counters for `mode`: both in their containers, or one of them in the left.
    void applyMode(SelectionInfoMode mode, QWidget *sizeView, QWidget *countView);

    void loadView() override;
    void viewDidLoad() override;

private:
    void place(QWidget *view, QWidget *container);

    bool m_singleViewMode = false;
    std::optional<TQSelectionInfoUIConfigurator> m_configurator;
    QPointer<AppearanceObserver> m_appearanceObserver;
    QList<std::function<void()>> m_callOnAppearanceUpdateBlocks;
    int m_counterPlacements = 0;
};

/// Turns a byte count into "<value> <unit>".
using TQSizeConverter = std::function<QString(qint64 bytes)>;

/// The footer: shows what a selection model reports (total size and number of items) in one or
/// two counters, and redraws on every change the model announces. Make it with `make`: the
/// model holds it weakly through its `listeners`.
class TQSelectionInfoPresenterImpl final : public SelectionInfoListener,
                                           public std::enable_shared_from_this<TQSelectionInfoPresenterImpl>
{
public:
    [[nodiscard]] static std::shared_ptr<TQSelectionInfoPresenterImpl> make(const TQSelectionInfoUIConfigurator &configurator);
    ~TQSelectionInfoPresenterImpl() override;
    TQSelectionInfoPresenterImpl(const TQSelectionInfoPresenterImpl &) = delete;
    TQSelectionInfoPresenterImpl &operator=(const TQSelectionInfoPresenterImpl &) = delete;

    /// The footer's view, for the caller to place.
    [[nodiscard]] QWidget *view() const;
    [[nodiscard]] TQSelectionInfoViewController &vc() const { return *m_vc; }
    [[nodiscard]] TQFilesSizePresenterImpl &sizePresenter() const { return *m_sizePresenter; }
    [[nodiscard]] TQFilesSizePresenterImpl &countPresenter() const { return *m_countPresenter; }

    /// Sets the model (moving the registration) and updates.
    void show(const SelectionInfoPtr &selectionInfo);
    [[nodiscard]] const SelectionInfoPtr &selectionInfo() const { return m_selectionInfo; }
    /// Moves the registration from the old model to the new one; no update.
    void setSelectionInfo(const SelectionInfoPtr &selectionInfo);
    [[nodiscard]] bool hideEmptyComponent() const { return m_hideEmptyComponent; }
    /// Updates on every assignment.
    void setHideEmptyComponent(bool hide);
    [[nodiscard]] const TQSizeConverter &sizeConverter() const { return m_sizeConverter; }
    void setSizeConverter(TQSizeConverter converter) { m_sizeConverter = std::move(converter); }
    [[nodiscard]] const std::optional<SelectionInfoMode> &currentMode() const { return m_currentMode; }

    void onSelectionInfoChanged() override { update(); }

    /// The mode shown: with `hideEmptyComponent` and `sizeAndCount`, an empty component drops.
    [[nodiscard]] static SelectionInfoMode effectiveMode(bool hideEmptyComponent, SelectionInfoMode mode,
                                                         qint64 count, qint64 size);
    /// The size value and unit: the converter's text split at its one space (an en dash for 0
    /// when asked); any other text is the value alone; no converter gives two empty texts.
    struct SizeTexts
    {
        QString value;
        QString unit;
        friend bool operator==(const SizeTexts &, const SizeTexts &) = default;
    };
    [[nodiscard]] static SizeTexts sizeTexts(const TQSizeConverter &converter, qint64 size, bool dashForZero);

private:
    explicit TQSelectionInfoPresenterImpl(const TQSelectionInfoUIConfigurator &configurator);
    void initialise();
    void update();

    std::unique_ptr<TQSelectionInfoViewController> m_vc;
    CompactDecimalFormatter m_compactFormatter{3};
    std::unique_ptr<TQFilesSizePresenterImpl> m_sizePresenter;
    std::unique_ptr<TQFilesSizePresenterImpl> m_countPresenter;
    TQSelectionInfoUIConfigurator m_configurator;
    TQSizeConverter m_sizeConverter;
    SelectionInfoPtr m_selectionInfo;
    bool m_hideEmptyComponent = false;
    std::optional<SelectionInfoMode> m_currentMode;
};

} // namespace purgo
