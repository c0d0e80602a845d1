#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/HoverCustomButton.h"

#include <QtCore/QLineF>
#include <QtCore/QtGlobal>
#include <QtGui/QPainterPath>

#include <optional>

namespace purgo {

/// On which side of its anchor the unremoved-file hint stands. Stored as an unsigned 32-bit
/// integer and compared by value; values other than 0 and 1 draw no pointer and no gap.
enum PrefferedHintDirection : quint32 {
    PrefferedHintDirectionAbove = 0, ///< above the anchor, pointer on the bottom edge, apex down
    PrefferedHintDirectionBelow = 1, ///< below the anchor, pointer on the top edge, apex up
    PrefferedHintDirectionNoPointer = 2,
    PrefferedHintDirectionNoPointerAlternate = 3,
};

/// The hint window's transparent content view: only the bubble, the pointer and the window's
/// shadow show.
class UnremovedFileHintWCContentView : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnremovedFileHintWCContentView)

public:
    explicit UnremovedFileHintWCContentView(QWidget *parent = nullptr) : ColoredView(parent) {}
    void awakeFromNib() override;
};

/// The hint's bubble: a rounded panel (radius 12) with a 0.5-point border, broken for 8 points
/// where the pointer joins it. Geometry is in the view's coordinates (y down): direction 0 puts
/// the gap on the bottom edge, direction 1 on the top edge.
class UnremovedFileHintWCBackgroundView : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnremovedFileHintWCBackgroundView)

public:
    explicit UnremovedFileHintWCBackgroundView(QWidget *parent = nullptr) : ColoredView(parent) {}

    [[nodiscard]] double arrowShift() const { return m_arrowShift; }
    /// Subtracted from the gap's x (negative moves it right); drawn at the next redraw.
    void setArrowShift(double shift) { m_arrowShift = shift; }
    [[nodiscard]] quint32 direction() const { return m_direction; }
    /// Redraws at once.
    void setDirection(quint32 direction);

    /// The segment painted over the border where the pointer's base meets the bubble; none for
    /// directions other than 0 and 1.
    [[nodiscard]] std::optional<QLineF> gapSegment() const;

    void awakeFromNib() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    double m_arrowShift = 0;
    quint32 m_direction = PrefferedHintDirectionAbove;
};

/// The 8 × 5 pointer of the hint, made only with the area it belongs to and a direction; it
/// sits centred at the bottom (direction 0) or the top (direction 1) of that area. A pointer made
/// without a direction (as from an archive) draws nothing.
class UnremovedFileHintTriangle : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnremovedFileHintTriangle)

public:
    static constexpr double width = 8;
    static constexpr double height = 5;

    /// Only the size of `area` is used.
    UnremovedFileHintTriangle(const QRectF &area, quint32 direction, QWidget *parent = nullptr);
    /// The archived form: defaults and no direction.
    explicit UnremovedFileHintTriangle(QWidget *parent = nullptr);

    [[nodiscard]] std::optional<quint32> direction() const { return m_direction; }
    [[nodiscard]] const DynamicColor &color() const { return m_color; }
    void setColor(const DynamicColor &colour);
    [[nodiscard]] double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    [[nodiscard]] const DynamicColor &borderColor() const { return m_borderColor; }
    void setBorderColor(const DynamicColor &colour);

    /// The open V of the two slanted sides in the pointer's coordinates (y down); empty when
    /// nothing is drawn.
    [[nodiscard]] QPainterPath pointerPath() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<quint32> m_direction;
    DynamicColor m_color = QColor(Qt::white);
    double m_borderWidth = 0;
    DynamicColor m_borderColor = QColor(Qt::transparent);
};

/// The hint's left action button ("Read More"): third-level look, blue title.
class UnremovedFilePopupReadmoreBtn : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnremovedFilePopupReadmoreBtn)

public:
    explicit UnremovedFilePopupReadmoreBtn(QWidget *parent = nullptr) : HoverCustomButton(parent) {}
    void awakeFromNib() override;
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

/// The hint's right, primary action button ("Show in Finder" or "Grant Access").
class UnremovedFilePopupActiveBtn : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnremovedFilePopupActiveBtn)

public:
    explicit UnremovedFilePopupActiveBtn(QWidget *parent = nullptr) : HoverCustomButton(parent) {}
    void awakeFromNib() override;
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

} // namespace purgo
