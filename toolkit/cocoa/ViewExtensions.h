#pragma once

#include "toolkit/cocoa/LayoutConstraint.h"

#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

namespace purgo {

/// Embeds `view` in `container`, filling it: `addFillingSubview` with left, top, width, height.
void addToContainer(QWidget *view, QWidget *container);

/// Adds `view` to `container` over its bounds (the frame becomes the container's bounds, the
/// view goes on top, its mask translation off) and ties it with one equality constraint per
/// attribute of `attributes` among height, width, left, top (in that order; other attributes
/// are ignored), all activated at once.
void addFillingSubview(QWidget *container, QWidget *view, const QList<LayoutAttribute> &attributes);
/// The same with leading, trailing, top and bottom, each with its inset added unchanged (so a
/// view inside the container takes negative right and bottom insets); no insets: 0 on all four.
void addFillingSubview(QWidget *container, QWidget *view, const std::optional<EdgeInsets> &insets);
/// Adds `view` and ties leading, top, width and height to the container (the frame is not set).
void addPinnedSubview(QWidget *container, QWidget *view);
/// Adds `view` (its mask translation off, its frame as it is) and activates one equality
/// `view.attribute = container.attribute` per attribute, in list order.
void addSubviewWithEqualConstraints(QWidget *container, QWidget *view, const QList<LayoutAttribute> &attributes);
/// One activated equality `view.attribute = other.attribute` per attribute, in list order; the
/// constraints come back in that order.
QList<LayoutConstraintPtr> activateEqualConstraints(QWidget *view, const QList<LayoutAttribute> &attributes, QWidget *other);

/// Takes `view` out of its superview (hidden, without parent) and deactivates the constraints that
/// name it.
void removeFromSuperview(QWidget *view);

/// Strokes a border of `width` inside `bounds` (origin ignored): the rectangle (w/2, w/2,
/// bounds width − w, bounds height − w), rounded by `radius` when it is above 0.
void drawBorderWithWidth(QPainter &painter, const QRectF &bounds, double width, const QColor &colour,
                         double radius = 0.0);

/// Whether the pointer lies over the view's bounds; false without a window.
[[nodiscard]] bool isMouseOverViewBounds(const QWidget *view);
/// `isMouseOverViewBounds`, and inside a scroll area (other than the view itself) also over the
/// scroll area, so a view scrolled out of sight is not hovered.
[[nodiscard]] bool isMouseOverVisiblePart(const QWidget *view);
/// Whether the view's window's screen (else the main screen) has a scale above 1; true without
/// any screen.
[[nodiscard]] bool isOnRetinaScreen(const QWidget *view);

/// The scroll area whose viewport contains `view`, or null.
[[nodiscard]] QWidget *enclosingScrollView(const QWidget *view);

/// The scale of the screen a view shows on: its window's screen, else the main screen; none
/// without any screen.
[[nodiscard]] std::optional<double> backingScaleFactor(const QWidget *view);
/// The hairline rule: a width of exactly 0.5 point means one device pixel (0.5 on a screen of
/// scale above 1, 1.0 otherwise, 0.5 without any screen); any other width stays as it is.
[[nodiscard]] double hairlineWidth(const QWidget *view, double width);

} // namespace purgo
