#pragma once

#include "toolkit/animations/ArrowGenerator.h"
#include "toolkit/animations/CheckboxWithAccentBackground.h"
#include "toolkit/animations/EmptyViewCheckboxImages.h"
#include "toolkit/animations/RemainsViewBase.h"
#include "toolkit/cocoa/Appearance.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {
class LayerHostView;
}

namespace purgo::animations {

class RemainsView;

/// The leftovers screen's selection manager as the remains scene sees it.
class RemainsViewDelegate
{
public:
    virtual ~RemainsViewDelegate() = default;
    /// Whether the list still has unselected elements.
    [[nodiscard]] virtual bool remainsViewHasMoreElementsToSelect(RemainsView *view) = 0;
    /// Whether elements filtered out of the list are still unselected.
    [[nodiscard]] virtual bool remainsViewHasInvisibleNotSelectedElements(RemainsView *view) = 0;
};

/// What the select-all row asks of the view that shows it.
class RemainsSelectAllViewControllerDelegate
{
public:
    virtual ~RemainsSelectAllViewControllerDelegate() = default;
    [[nodiscard]] virtual bool hasMoreElementsToSelect() = 0;
    [[nodiscard]] virtual bool hasInvisibleNotSelectedElements() = 0;
    /// The value the user chose with the checkbox.
    virtual void selectAllStateDidChange(int state) = 0;
};

/// The select-all row under the remains picture: the label "Select all remaining files" with
/// a three-state checkbox. Its view is made on first use of `view()`.
class RemainsSelectAllViewController final : public QObject, public CheckboxWithAccentBackgroundDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemainsSelectAllViewController)

public:
    explicit RemainsSelectAllViewController(QObject *parent = nullptr);
    /// Deletes the row view unless a superview owns it.
    ~RemainsSelectAllViewController() override;

    /// The row view, made (and `viewDidLoad` run) on first use.
    [[nodiscard]] QWidget *view();
    [[nodiscard]] bool isViewLoaded() const { return m_view != nullptr; }
    [[nodiscard]] QLabel *label() const { return m_label; }
    [[nodiscard]] CheckboxWithAccentBackground *checkbox() const { return m_checkbox; }

    /// Held weakly: a QObject, forgotten when it is destroyed.
    void setDelegate(RemainsSelectAllViewControllerDelegate *delegate);
    [[nodiscard]] RemainsSelectAllViewControllerDelegate *delegate() const;

    [[nodiscard]] const DynamicColor &foregroundColor3() const { return m_foregroundColor3; }
    /// Also recolours the label when it exists.
    void setForegroundColor3(const DynamicColor &colour);
    [[nodiscard]] const std::optional<QHash<int, QImage>> &checkboxStatesImages() const
    {
        return m_checkboxStatesImages;
    }
    void setCheckboxStatesImages(const std::optional<QHash<int, QImage>> &images);
    [[nodiscard]] const std::optional<QImage> &checkboxState0WithAccent() const { return m_checkboxState0WithAccent; }
    void setCheckboxState0WithAccent(const std::optional<QImage> &image);

    /// Gives the label its colour again, as the current drawing appearance (else the
    /// application's) shows it.
    void updateLabelColour();

    /// The checkbox's action: the value the click leads to (off when the list has nothing more
    /// to select) goes to the delegate and back to the checkbox.
    void onCheckboxPressed(CheckboxWithAccentBackground *sender);

    bool hasMoreElementsToSelect() override;
    bool hasInvisibleNotSelectedElements() override;

private:
    void viewDidLoad();
    void giveImagesToCheckbox();

    QPointer<QObject> m_delegateObject;
    RemainsSelectAllViewControllerDelegate *m_delegate = nullptr;
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_label;
    QPointer<CheckboxWithAccentBackground> m_checkbox;
    DynamicColor m_foregroundColor3 = QColor::fromRgbF(0.364706f, 0.423529f, 0.478431f, 1.0f);
    std::optional<QHash<int, QImage>> m_checkboxStatesImages;
    std::optional<QImage> m_checkboxState0WithAccent;
};

/// A transparent square that every click goes through; shows a layer tree in a flipped space.
class FlippedView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlippedView)

public:
    explicit FlippedView(QWidget *parent = nullptr);
    [[nodiscard]] const platform::LayerPtr &layer() const;
    [[nodiscard]] LayerHostView *layerHost() const { return m_host; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    LayerHostView *m_host = nullptr; // Owned as a child widget.
};

/// Keeps the square container of the vertical arrow over the bottom-right corner of the scene's
/// superview: as wide and high as the scene, its right edge on the superview's, its bottom 39
/// points above the superview's bottom.
class RemainsViewVerticalSelectedArrowContainerManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemainsViewVerticalSelectedArrowContainerManager)

public:
    /// `view` sizes the container; not owned.
    explicit RemainsViewVerticalSelectedArrowContainerManager(QWidget *view);

    [[nodiscard]] QWidget *view() const { return m_view; }
    [[nodiscard]] FlippedView *container() const { return m_container; }
    [[nodiscard]] QWidget *registeredSuperView() const { return m_registeredSuperView; }
    /// A different superview (by identity) makes `generate` run.
    void setRegisteredSuperView(QWidget *superview);
    /// Keeps a container that is still in a superview; otherwise makes one in the registered
    /// superview (none without a superview or a view).
    FlippedView *generate();
    /// The container, made again first when it has lost its superview.
    [[nodiscard]] FlippedView *currentContainer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeContainer();

    QPointer<QWidget> m_view;
    QPointer<FlippedView> m_container;
    QPointer<QWidget> m_registeredSuperView;
};

/// The scene of the leftovers screen: the remains picture with the select-all row under it,
/// and a selection state that the list's selection manager sets. In state none the hint says
/// "Select remains to review and remove them" with a horizontal arrow at the list; in state
/// selected it says "Click Remove button" with a vertical arrow, in a click-through container
/// over the superview's bottom-right area, pointing at the Remove button.
///
/// A state set or a click before the row exists is kept and shown once the row is made.
class RemainsView final : public RemainsViewBase,
                          public RemainsSelectAllViewControllerDelegate,
                          public EmptyViewCheckboxImages
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemainsView)

public:
    enum class SelectionState { none = 0, selected = 1 };

    explicit RemainsView(QWidget *parent = nullptr);
    ~RemainsView() override;

    void setupScene(double timeOffset) override;
    /// Shows the state the selection manager decided: off is state none, anything else
    /// selected.
    void setWithState(int state);
    /// Replaces the arrow and updates the hint line.
    void rebuildArrowAndHint(double timeOffset);

    [[nodiscard]] std::shared_ptr<RemainsViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<RemainsViewDelegate> &delegate) { m_delegate = delegate; }
    [[nodiscard]] const std::function<void(int)> &onValueChanged() const { return m_onValueChanged; }
    void setOnValueChanged(std::function<void(int)> callback) { m_onValueChanged = std::move(callback); }
    void setCheckboxImages(const QHash<int, QImage> &statesImages, const QImage &emphasizedOffImage) override;

    [[nodiscard]] SelectionState state() const { return m_state; }
    [[nodiscard]] QString bottomLabelText() const override;
    [[nodiscard]] RemainsSelectAllViewController *checkboxViewController() const
    {
        return m_checkboxViewController.get();
    }
    [[nodiscard]] const platform::LayerPtr &arrow() const { return m_arrow; }
    [[nodiscard]] RemainsViewVerticalSelectedArrowContainerManager *selectedArrowContainerManager();
    /// The generator of the horizontal arrow (built in state none).
    [[nodiscard]] const ArrowGeneratorPtr &arrowManagerVertical() const { return m_arrowManagerVertical; }
    /// The generator of the vertical arrow (built in state selected).
    [[nodiscard]] const ArrowGeneratorPtr &arrowManagerHorizontal() const { return m_arrowManagerHorizontal; }
    /// Where the row's bottom stands above this view's bottom (40 while it waits, 51 at rest).
    [[nodiscard]] double rowBottomDistance() const;

    void viewDidMoveToWindow() override;

    bool hasMoreElementsToSelect() override;
    bool hasInvisibleNotSelectedElements() override;
    void selectAllStateDidChange(int state) override;

    /// The time after which the row, the hint and the arrow enter.
    static constexpr double EntranceDelay = 1.813602;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct RowPlacement
    {
        double bottomDistance = 51;
        bool active = true;
    };
    void placeRow();
    void changeState(int state);
    /// Shows the vertical arrow's container only while it holds the arrow: an empty one over the
    /// scene would only be painted again under every frame of the scene.
    void showArrowContainerWithItsArrowOnly();

    std::weak_ptr<RemainsViewDelegate> m_delegate;
    std::function<void(int)> m_onValueChanged;
    SelectionState m_state = SelectionState::selected;
    const std::unique_ptr<RemainsSelectAllViewController> m_checkboxViewController;
    platform::LayerPtr m_arrow;
    std::unique_ptr<RemainsViewVerticalSelectedArrowContainerManager> m_selectedArrowContainerManager;
    ArrowGeneratorPtr m_arrowManagerVertical;
    ArrowGeneratorPtr m_arrowManagerHorizontal;
    std::shared_ptr<RowPlacement> m_rowPlacement;
    std::optional<int> m_pendingCheckboxState;
    bool m_arrowAppearanceOperationAdded = false;
};

} // namespace purgo::animations
