#pragma once

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <functional>

namespace purgo {

/// A control with selectable segments.
class SegmentView
{
public:
    virtual ~SegmentView() = default;
    [[nodiscard]] virtual qint64 selectedSegment() const = 0;
    virtual void selectSegmentWithIndex(qint64 index, bool animated) = 0;
};

/// Hears when a segment's hover flag changed.
class SegmentButtonHoverStateChangesListener
{
public:
    virtual ~SegmentButtonHoverStateChangesListener() = default;
    virtual void segmentButtonHoverStateDidChange() = 0;
};

/// One segment: a hover button whose text colour says whether it is selected. A left press
/// sends its action at once, on the press.
class SegmentButton final : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentButton)

public:
    explicit SegmentButton(QWidget *parent = nullptr);

    /// `listener` must be a QObject adopting the listener interface (held weakly); null clears.
    void setListener(QObject *listener) { m_listener = listener; }
    [[nodiscard]] SegmentButtonHoverStateChangesListener *listener() const;
    [[nodiscard]] qint64 segmentIndex() const { return m_segmentIndex; }
    void setSegmentIndex(qint64 index);
    [[nodiscard]] bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);

    /// Text colour "tq_figma_text_5" when selected, else "tq_figma_text_3", in "callou2".
    [[nodiscard]] CustomButtonStyleModifierPtr segmentStyleModifier() const;
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override { return segmentStyleModifier(); }
    void updateStyle();

    void setIsHovered(bool hovered) override;
    void mouseDown(QMouseEvent *event) override;

private:
    QPointer<QObject> m_listener;
    qint64 m_segmentIndex = 0;
    bool m_isSelected = false;
};

/// The outline of the segments.
class SegmentControllerBackgroundView final : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentControllerBackgroundView)

public:
    explicit SegmentControllerBackgroundView(QWidget *parent = nullptr);
};

/// A capsule in a palette colour, with an optional border in the same colour; its colours are
/// resolved again when the appearance changes.
class SegmentCapsuleView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentCapsuleView)

public:
    SegmentCapsuleView(QWidget *parent, DynamicColor fill, bool bordered);
    void updateColors();
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    DynamicColor m_fill;
    bool m_bordered;
    QColor m_resolvedFill;
};

/// The selected capsule ("tq_figma_tabs_select", bordered).
class SelectedSegmentView final : public SegmentCapsuleView
{
    Q_OBJECT
public:
    explicit SelectedSegmentView(QWidget *parent = nullptr);
};

/// The hover capsule ("tq_figma_tabs_hover", about 30 % opaque).
class SegmentHoverEffectView final : public SegmentCapsuleView
{
    Q_OBJECT
public:
    explicit SegmentHoverEffectView(QWidget *parent = nullptr);
};

/// The three-segment switch of the startup-programs screen: all programs, active, disabled. A
/// press slides the selected capsule under the segment in 0.2 s and tells `onSegmentSelected`
/// the index when the slide ends; the hover capsule follows the pointer.
///
///     auto tabs = instantiateFromNib<SegmentController>(false);
///     tabs->setOnSegmentSelected([weak](qint64) { ... });
///     addToContainer(tabs->view(), stateSortContainer);
class SegmentController final : public ViewController, public SegmentView, public SegmentButtonHoverStateChangesListener
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentController)
    Q_PROPERTY(double selectionLeading READ selectionLeading WRITE setSelectionLeading)

public:
    static constexpr double borderOffset = 3.0;
    static constexpr double slideSeconds = 0.2;

    explicit SegmentController(const QString &nibName = QStringLiteral("SegmentController"), QObject *parent = nullptr);

    void setOnSegmentSelected(std::function<void(qint64)> callback) { m_onSegmentSelected = std::move(callback); }

    // SegmentView
    [[nodiscard]] qint64 selectedSegment() const override { return indexOfSegment(m_activeSegment); }
    void selectSegmentWithIndex(qint64 index, bool animated) override;

    /// The action of the three buttons.
    void onSegmentPressed(SegmentButton *sender);
    /// Clears a hover that ended while the view went away.
    void viewDidDisappear();

    [[nodiscard]] qint64 indexOfSegment(const SegmentButton *button) const;
    [[nodiscard]] double segmentLeadingOffset(qint64 index) const;
    [[nodiscard]] double segmentWidth() const;

    [[nodiscard]] SegmentButton *activeSegment() const { return m_activeSegment; }
    void setActiveSegment(SegmentButton *button);
    [[nodiscard]] SegmentButton *hoveredSegment() const { return m_hoveredSegment; }
    [[nodiscard]] const QList<QPair<SegmentButton *, QString>> &buttons() const { return m_buttons; }

    [[nodiscard]] double selectionLeading() const { return m_selectionLeading; }
    void setSelectionLeading(double leading);
    [[nodiscard]] double hoverViewLeading() const { return m_hoverViewLeading; }
    [[nodiscard]] double verticalAlignment() const { return m_verticalAlignment; }

    [[nodiscard]] SegmentControllerBackgroundView *backgroundView() const { return m_backgroundView; }
    [[nodiscard]] SelectedSegmentView *selectedSegmentView() const { return m_selectedSegmentView; }
    [[nodiscard]] SegmentHoverEffectView *hoverEffectView() const { return m_hoverEffectView; }

    // SegmentButtonHoverStateChangesListener
    void segmentButtonHoverStateDidChange() override { updateHoverEffectView(); }
    void updateHoverEffectView();

    // ViewController
    void loadView() override;
    void viewDidLoad() override;
    /// Places the capsules and the buttons in the current width.
    void layoutSegments();

private:
    void activateSegment(SegmentButton *button, bool animated);

    QPointer<SegmentControllerBackgroundView> m_backgroundView;
    QPointer<SelectedSegmentView> m_selectedSegmentView;
    QPointer<SegmentHoverEffectView> m_hoverEffectView;
    QPointer<SegmentButton> m_firstButton;
    QPointer<SegmentButton> m_secondButton;
    QPointer<SegmentButton> m_thirdButton;
    std::function<void(qint64)> m_onSegmentSelected;
    QList<QPair<SegmentButton *, QString>> m_buttons;
    QPointer<SegmentButton> m_activeSegment;
    QPointer<SegmentButton> m_hoveredSegment;
    double m_selectionLeading = 0.0;
    double m_hoverViewLeading = 0.0;
    double m_verticalAlignment = 4.0;
};

} // namespace purgo
