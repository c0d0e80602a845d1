#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/ButtonCell.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/cocoa/View.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <memory>
#include <optional>

/// Views that draw themselves: images placed to whole points, rounded backgrounds, separators,
/// the spinner, and the row and pane backgrounds the lists share.
namespace purgo {

namespace platform {
class BasicAnimation;
class Layer;
using LayerPtr = std::shared_ptr<Layer>;
} // namespace platform

class LayerHostView;

/// How an image fills its view, by the platform's raw values.
enum class ImageScaling : int { proportionallyDown = 0, axesIndependently = 1, none = 2, proportionallyUpOrDown = 3 };

/// An image view that places its image itself, on whole points.
class SelfDrawImgView : public ImageView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelfDrawImgView)

public:
    explicit SelfDrawImgView(QWidget *parent = nullptr) : ImageView(parent) {}

    /// The scaling by raw value; a value outside the four known ones draws nothing.
    [[nodiscard]] int imageScaling() const { return m_imageScaling; }
    void setImageScaling(int scaling);

    /// Where an image of `imageSize` is drawn in bounds of `boundsSize` (origin at 0, 0); none for
    /// an unknown scaling (logged).
    [[nodiscard]] static std::optional<QRectF> drawingRect(const QSizeF &imageSize, const QSizeF &boundsSize,
                                                           int scaling);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    int m_imageScaling = int(ImageScaling::proportionallyDown);
};

/// A rounded rectangle over the bounds (line width 1), filled and outlined when those colours are
/// set.
class ViewBGWithRoundedCorners : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewBGWithRoundedCorners)

public:
    explicit ViewBGWithRoundedCorners(QWidget *parent = nullptr) : View(parent) {}

    [[nodiscard]] double radius() const { return m_radius; }
    void setRadius(double radius);
    [[nodiscard]] const std::optional<DynamicColor> &borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<DynamicColor> colour);
    [[nodiscard]] const std::optional<DynamicColor> &fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<DynamicColor> colour);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    double m_radius = 5.0;
    std::optional<DynamicColor> m_borderColor;
    std::optional<DynamicColor> m_fillColor;
};

/// The same background behind the arranged views of a stack.
class StackViewBGWithRoundedCorners : public StackView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StackViewBGWithRoundedCorners)

public:
    explicit StackViewBGWithRoundedCorners(Orientation orientation = Orientation::horizontal, QWidget *parent = nullptr)
        : StackView(orientation, parent)
    {}

    [[nodiscard]] double radius() const { return m_radius; }
    void setRadius(double radius);
    [[nodiscard]] const std::optional<DynamicColor> &borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<DynamicColor> colour);
    [[nodiscard]] const std::optional<DynamicColor> &fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<DynamicColor> colour);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    double m_radius = 5.0;
    std::optional<DynamicColor> m_borderColor;
    std::optional<DynamicColor> m_fillColor;
};

/// A one-point line in `stroke_1`, inset by the table border offset at both ends.
class GradientSeparatorView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GradientSeparatorView)

public:
    explicit GradientSeparatorView(QWidget *parent = nullptr) : View(parent) {}
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// An indeterminate spinner: one image ("circular_progress_image") turning once every 0.6 s.
/// It is hidden whenever it does not turn.
class PGProgressIndicator : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PGProgressIndicator)

public:
    explicit PGProgressIndicator(QWidget *parent = nullptr);

    void startAnimation() { setAnimate(true); }
    void stopAnimation() { setAnimate(false); }
    [[nodiscard]] bool animate() const { return m_animate; }
    void setAnimate(bool animate);

    [[nodiscard]] const platform::LayerPtr &imageLayer() const { return m_imageLayer; }
    [[nodiscard]] LayerHostView *layerHost() const { return m_host; }
    /// Sets the spinner image (the named image is used otherwise).
    void setImage(const QImage &image);

    void awakeFromNib() override;
    void viewDidMoveToWindow() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUpLayers();

    LayerHostView *m_host; // Child, owned by the view.
    platform::LayerPtr m_imageLayer;
    std::shared_ptr<platform::BasicAnimation> m_animation;
    bool m_animate = false;
};

/// A view whose subviews are placed from the top left (Qt's own coordinates).
class FlippedView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlippedView)

public:
    explicit FlippedView(QWidget *parent = nullptr) : View(parent) {}
    [[nodiscard]] bool isFlipped() const { return true; }
};

/// A scroll area's clip view with the same coordinates.
class FlippedClipView : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlippedClipView)

public:
    explicit FlippedClipView(QWidget *parent = nullptr) : QScrollArea(parent) {}
    [[nodiscard]] bool isFlipped() const { return true; }
};

/// A button cell that draws exactly as the platform's (forms name the class).
class MojaveCompatibleSlicingNSButtonCell : public ButtonCell
{
};

/// A label that wraps its text at word boundaries and reports its height for a width.
class MultilineWordWrapTextField : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MultilineWordWrapTextField)

public:
    explicit MultilineWordWrapTextField(QWidget *parent = nullptr);
};

/// The row view of the startup-programs list: a single card over its whole bounds; a selected
/// row's card is outlined (`stroke_1`) and filled with `bg_4` while its table has the keyboard
/// focus, `other_5` otherwise. It draws no separator.
class StartupItemRowView : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupItemRowView)

public:
    explicit StartupItemRowView(QWidget *parent = nullptr) : TableRowView(parent) {}
    void drawBackgroundInRect(QPainter &painter, const QRectF &dirtyRect);
    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    /// The table that holds the row has the focus in the active window.
    [[nodiscard]] bool isEmphasized() const;
};

/// The row view of the removal history's dates table.
class HRDatesTableRowView : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRDatesTableRowView)

public:
    explicit HRDatesTableRowView(QWidget *parent = nullptr) : TableRowView(parent) {}
    /// "HRDatesTableRowView".
    [[nodiscard]] static const QString &identifier();
};

/// The rounded, outlined panes of the details area (corner radius 12, border 1, border
/// `stroke_1`, fill `bg_6`; the colours follow the appearance at every paint).
inline constexpr double dependenciesBackgroundCornerRadius = 12.0;
inline constexpr double dependenciesBackgroundBorderWidth = 1.0;
[[nodiscard]] const DynamicColor &dependenciesBackgroundBorderColor();
[[nodiscard]] const DynamicColor &dependenciesBackgroundFillColor();

class DependenciesBackgroundFill : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DependenciesBackgroundFill)

public:
    explicit DependenciesBackgroundFill(QWidget *parent = nullptr) : ColoredView(parent) {}
    void awakeFromNib() override;
};

class DependenciesEmptySelectionBGView : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DependenciesEmptySelectionBGView)

public:
    explicit DependenciesEmptySelectionBGView(QWidget *parent = nullptr) : ColoredView(parent) {}
    void awakeFromNib() override;
};

} // namespace purgo
