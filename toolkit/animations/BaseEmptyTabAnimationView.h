#pragma once

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/SceneScheme.h"
#include "platform/animation/Layer.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace purgo {
class LayerHostView;
}

namespace purgo::animations {

class CommonTextContainerView;

/// The face of a scene towards the empty-view factory: its time scale and its set-up.
class BaseEmptyTabAnimationView
{
public:
    virtual ~BaseEmptyTabAnimationView() = default;
    /// Builds the scene and starts it with its timeline advanced by `timeOffset` seconds.
    virtual void setupScene(double timeOffset) = 0;
    [[nodiscard]] virtual double speedK() const = 0;
    virtual void setSpeedK(double speedK) = 0;
};

/// Geometry of the hint line that some scenes show under their picture.
struct ProposeToSelectAttributes
{
    double defaultHeight = 16;
    double heightAdditional = 4;
    double startAnimationYPosition = 556;
    double endAnimationYPosition = 550;
};

/// What a scene's text layer shows: its text in `font` at `fontSize`, its text colour and,
/// with `border`, a one-point border (both colours from the scene's config), aligned in the
/// layer by `alignment`.
struct TextLayerLook
{
    QString text;
    QFont font;
    double fontSize = 14;
    DynamicColor PaletteAnimationConfig::*colour = &PaletteAnimationConfig::foregroundColor;
    bool border = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
};

/// The base view of every empty-screen scene and of the title-and-subtitle view.
///
/// The view shows a layer tree (its `layer()`, in a flipped space: origin at the top left, y
/// downwards, in points) through a filling layer host. A scene's `setupScene` override runs
/// the base set-up first, then gives the view a new layer and builds its layers and
/// appliers; the base remembers the time offset and builds the scene again, with the same
/// offset, whenever the view's top-level window changes (shown in a window, taken out of it,
/// moved to another). Every layout pass runs the appearance operations, so images and colours
/// follow the light or dark appearance.
///
/// The picture plays for `PlaySeconds` after it is shown (its entrance and a few turns of its
/// loop), then rests on the frame it has reached; it plays on from there for as long again when
/// the view is shown again, its window comes back into view, or the pointer enters the view.
///
/// Subviews: every child widget except the layer host. On a window change the removable ones
/// (all but the text container, unless a subclass says otherwise) are taken out; one that is
/// not marked with `setRetainedElsewhere` is deleted then.
class BaseEmptyTabAnimationViewImp : public QWidget, public BaseEmptyTabAnimationView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaseEmptyTabAnimationViewImp)

public:
    using Operation = std::function<void()>;

    /// A view of `frameSize` points.
    explicit BaseEmptyTabAnimationViewImp(const QSize &frameSize, QWidget *parent = nullptr);
    ~BaseEmptyTabAnimationViewImp() override;

    [[nodiscard]] double speedK() const override { return m_speedK; }
    void setSpeedK(double speedK) override { m_speedK = speedK; }

    [[nodiscard]] const std::vector<Operation> &onAppearanceUpdateOperations() const
    {
        return m_onAppearanceUpdateOperations;
    }
    void appendAppearanceUpdateOperation(Operation operation);
    /// Repeats the last set-up; none before the first.
    [[nodiscard]] const Operation &setupRepetition() const { return m_setupRepetition; }

    /// The base set-up: empties the appearance operations, remembers `timeOffset` for rebuilds
    /// and sets up the text container with it.
    void setupScene(double timeOffset) override;

    [[nodiscard]] CommonTextContainerView *textContainer() const;
    /// Replaces the text container by a new one, centred on this view.
    virtual void setupTextContainer();

    /// The window the view was in at its last move; writing a different one rebuilds the scene.
    [[nodiscard]] QWidget *parentWindow() const { return m_parentWindow; }
    void setParentWindow(QWidget *window);

    [[nodiscard]] const ProposeToSelectAttributes &proposeToSelectAttributes() const
    {
        return m_proposeToSelectAttributes;
    }
    void setProposeToSelectAttributes(const ProposeToSelectAttributes &attributes)
    {
        m_proposeToSelectAttributes = attributes;
    }

    /// False for a subview that must survive rebuilds (the text container).
    [[nodiscard]] virtual bool isRemovableOnWindowChange(const QWidget *view) const;

    /// The scene's colours. Writing them hands them on to the text container; layers take them
    /// at their next appearance update.
    [[nodiscard]] const PaletteAnimationConfig &config() const { return m_config; }
    virtual void setConfig(const PaletteAnimationConfig &config);

    /// The layer tree the view shows.
    [[nodiscard]] const platform::LayerPtr &layer() const;
    /// Gives the view `layer` (a new empty one when null) as its layer; the old tree is dropped.
    void setLayer(platform::LayerPtr layer = nullptr);
    /// The layer time now: the media time converted into the view's layer.
    [[nodiscard]] double currentLayerTime() const;
    [[nodiscard]] LayerHostView *layerHost() const { return m_host; }

    /// The layout pass: places the layer host and the text container, then runs every
    /// appearance operation under the view's appearance.
    void layoutPass();
    /// Told after the view's top-level window may have changed; writes the current window
    /// into `parentWindow`.
    virtual void viewDidMoveToWindow();

    /// The subviews as the scene sees them, in stacking order.
    [[nodiscard]] QList<QWidget *> subviews() const;
    /// Marks `view` as kept by another owner: taken out on a rebuild, it is not deleted.
    static void setRetainedElsewhere(QWidget *view, bool retained = true);

    [[nodiscard]] QSize sizeHint() const override { return m_frameSize; }

    /// How long the picture plays before it rests.
    static constexpr double PlaySeconds = 12.0;

protected:
    /// Renders `image` into `layer` under the application's appearance now and again at every
    /// layout pass.
    void setImageWithAppearance(const platform::LayerPtr &layer, const SceneImage &image, double contentsScale);
    /// Sets the colour `property` ("borderColor", "foregroundColor", …) of `layer` from
    /// `config()` now and again at every layout pass (reading the config anew each time).
    void bindLayerColor(const platform::LayerPtr &layer, const QString &property,
                        DynamicColor PaletteAnimationConfig::*colour);
    /// The first steps of a scene's set-up: the base set-up with `timeOffset`, `groups` emptied
    /// (the appliers of an earlier build never start again) and a new root layer, answered.
    platform::LayerPtr beginSceneBuild(double timeOffset, ApplierGroups &groups);
    /// A picture layer `name` of (0, 0, `size`) with its `anchor` at `position`, showing `image`
    /// at `contentsScale` under the application's appearance (again at every layout pass),
    /// resize-aspect and invisible. Its applier (repeating every `interval` × speedK where one
    /// is given) is appended to `group` and filled by `set`; then the layer goes on top of the
    /// view's layer.
    platform::LayerPtr addPictureLayer(const QString &name, const SceneImage &image, const QSizeF &size,
                                       const QPointF &position, const QPointF &anchor, double contentsScale,
                                       std::optional<double> interval, std::vector<ApplierGroups::ApplierPtr> &group,
                                       const std::function<void(InstantAnimationApplier &)> &set);
    /// A text layer `name` with `bounds`, its `anchor` at `position`, invisible, showing `look`
    /// centred; its border colour (`borderColor`) and text colour follow the config at every
    /// layout pass. Not yet added to any layer.
    platform::LayerPtr makeTextLayer(const QString &name, const QRectF &bounds, const QPointF &position,
                                     const QPointF &anchor, const TextLayerLook &look);
    /// The hint line under a picture, added on top of the view's layer: a text layer `name`
    /// showing `text` in `font` at 14 points, as wide as the text and `defaultHeight` +
    /// `heightAdditional` high, centred at (`centreX`, `startAnimationYPosition`), invisible,
    /// with a one-point border in `borderColor` and its text in `foregroundColor3` (both
    /// following the config at every layout pass). `makeApplier` gives the layer its applier and
    /// animations before the text is set.
    platform::LayerPtr addHintLabel(const QString &name, const QString &text, const QFont &font, double centreX,
                                    const std::function<void(const platform::LayerPtr &)> &makeApplier);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void parentWindowDidChange(QWidget *previous);
    void watchAncestors();
    [[nodiscard]] QWidget *currentWindow() const;

    const QSize m_frameSize;
    double m_speedK = 1.0;
    std::vector<Operation> m_onAppearanceUpdateOperations;
    Operation m_setupRepetition;
    QPointer<CommonTextContainerView> m_textContainer;
    QPointer<QWidget> m_parentWindow;
    ProposeToSelectAttributes m_proposeToSelectAttributes;
    PaletteAnimationConfig m_config = PaletteAnimationConfig::defaults();
    LayerHostView *m_host = nullptr; // Owned as a child widget.
    QList<QPointer<QWidget>> m_watchedAncestors;
};

} // namespace purgo::animations
