#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/LayoutConstraint.h"

#include <QtCore/QRectF>
#include <QtCore/QtGlobal>

#include <optional>

class QPainter;

namespace purgo {

/// Which piece of a group of rows a row is, and so which corners of its rounded card show.
enum class CellBackgroundType : int { single = 0, top = 1, middle = 2, bottom = 3 };
/// The case of a raw value; none outside 0…3.
[[nodiscard]] std::optional<CellBackgroundType> cellBackgroundTypeFromRawValue(qint64 rawValue);

/// The application's recurring list and panel shapes (row cards, section boxes, gradient borders,
/// rounded rectangles, the gradient hairline between panes) and the layout constants of lists
/// and windows. Every drawer paints with the given painter in a flipped coordinate system (y
/// down, as rows draw), fills before it strokes, and leaves the painter's state as it found it.
/// Colours are resolved at each call.
class CommonComponentsDrawer final
{
public:
    CommonComponentsDrawer() = delete;

    static constexpr double tableViewBorderOffset = 18;
    static constexpr double removeListTableViewBorderOffset = 10;
    static constexpr double windowsCornerRadius = 24;
    static constexpr double mainWindowCornerRadius = 24;
    static constexpr double richNotificationCornerRadius = 14;
    static constexpr double popupWindowsCornerRadius = 24;

    /// The cell background when a caller gives none: palette case `bg_3`.
    [[nodiscard]] static DynamicColor defaultCellFillColor();

    /// The stroke-8 gradient across `rect` at −atan(h / w) degrees; nothing when h ≤ 0 or the
    /// gradient cannot be made.
    static void drawGradientSeparatorWithRect(QPainter &painter, const QRectF &rect);

    /// A row card with inset (3, 18, 3, 18), border `stroke_1`, fill `bg_4` when selected and
    /// `bg_6` when not, over `bgFillColor`; no cut-edge lines.
    static void drawCellBackgroundInRect(QPainter &painter, const QRectF &rect, bool selected,
                                         const DynamicColor &bgFillColor, CellBackgroundType type);
    static void drawCellBackgroundInRect(QPainter &painter, const QRectF &rect, bool selected, CellBackgroundType type);

    /// The `single` card with inset (3, 18, 3, 18) over `bgColor`; `isActive` changes nothing.
    static void drawSingleBackground(QPainter &painter, const QRectF &rect, const DynamicColor &bgColor,
                                     const DynamicColor &shapeBorderColor, const DynamicColor &shapeFillColor,
                                     bool isActive);

    /// The general card: `bgFillColor` over the whole rect, then the card of `type` (radius 12)
    /// inside `inset`, and when `isActive` a line along each edge where the card is cut off.
    static void drawCellBackgroundInRect(QPainter &painter, const QRectF &rect, const DynamicColor &bgFillColor,
                                         CellBackgroundType type, const EdgeInsets &inset,
                                         const DynamicColor &shapeBorderColor, const DynamicColor &shapeFillColor,
                                         bool isActive);

    /// A section box with rounded upper corners over `backgroundColor`. Without a border colour
    /// the border is `stroke_1`; the corner radius is 8 and the side offset 18 unless given.
    static void drawSectionInRect(QPainter &painter, const QRectF &rect, const DynamicColor &backgroundColor,
                                  const DynamicColor &fillColor, const EdgeInsets &inset);
    static void drawSectionInRect(QPainter &painter, const QRectF &rect, const DynamicColor &backgroundColor,
                                  const DynamicColor &fillColor, const DynamicColor &borderColor,
                                  const EdgeInsets &inset, double cornerRadius = 8,
                                  double tableViewBorderOffset = CommonComponentsDrawer::tableViewBorderOffset);

    /// A 1-point border running from `startingBorderColor` to `endingBorderColor` at 45° around a
    /// rounded rectangle filled with `fillColor`.
    static void drawRectWithGradiendBorderInRect(QPainter &painter, const QRectF &rect, double cornerRadius,
                                                 const DynamicColor &fillColor, const DynamicColor &startingBorderColor,
                                                 const DynamicColor &endingBorderColor);

    /// A rounded rectangle whose stroke of `lineWidth` lies inside `rect`; each colour optional.
    static void drawRectangleWithRect(QPainter &painter, const QRectF &rect, double radius,
                                      const std::optional<DynamicColor> &fillColor,
                                      const std::optional<DynamicColor> &borderColor, double lineWidth = 1);

    /// A list section's head row: `backgroundColor` over `rect` less `insets.bottom` at its bottom
    /// edge, then a closed 1-point path whose sides stand `sideInset` (plus the left and right
    /// insets) in from the rect's sides, whose top lies `insets.top` below the rect's top with
    /// both upper corners rounded by `cornerRadius`, and whose square bottom ends `insets.bottom`
    /// above the rect's bottom; filled with `fillColor`, stroked with `borderColor`.
    static void drawSessionRowBackground(QPainter &painter, const DynamicColor &backgroundColor,
                                         const DynamicColor &fillColor, const DynamicColor &borderColor,
                                         double cornerRadius, double sideInset, const QRectF &rect,
                                         const EdgeInsets &insets);
};

} // namespace purgo
