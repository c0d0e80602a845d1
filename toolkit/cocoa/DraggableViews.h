#pragma once

#include "toolkit/cocoa/View.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

namespace purgo {

/// Whether a mouse press on `hit` (the deepest view under the pointer) may drag its window: the
/// first view from `hit` upwards with an opinion decides (a `View`'s `mouseDownCanMoveWindow`, or
/// the dynamic property "mouseDownCanMoveWindow" of any other widget); without one, no.
[[nodiscard]] bool canMouseDownMoveWindow(const QWidget *hit);

/// Lets the user move a window by dragging its background. A press that no control took and
/// whose view allows it (`canMouseDownMoveWindow`) starts a move: the window system's own move
/// when it offers one, else the window follows the pointer until the button is released.
///
///     WindowBackgroundMover::install(window);   // owned by the window
class WindowBackgroundMover final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowBackgroundMover)

public:
    /// Installs the mover on `window` (once; later calls return the same mover).
    static WindowBackgroundMover *install(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowBackgroundMover(QWidget *window);

    QWidget *m_window; // The mover's parent.
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_windowStart;
};

/// A view whose background drags the window.
class NSViewWindowDraggable : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NSViewWindowDraggable)

public:
    explicit NSViewWindowDraggable(QWidget *parent = nullptr) : View(parent) {}
    [[nodiscard]] std::optional<bool> mouseDownCanMoveWindow() const override { return true; }
};

/// A view that never drags the window (inner panels of a draggable window).
class NSViewWindowNotDraggable : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NSViewWindowNotDraggable)

public:
    explicit NSViewWindowNotDraggable(QWidget *parent = nullptr) : View(parent) {}
    [[nodiscard]] std::optional<bool> mouseDownCanMoveWindow() const override { return false; }
};

/// A view that swallows every mouse, key, scroll and tablet event that reaches it, so nothing
/// behind it (and none of its ancestors) gets them. Lay it above the views to shield.
class NotEventTransparentView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotEventTransparentView)

public:
    explicit NotEventTransparentView(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
};

} // namespace purgo
