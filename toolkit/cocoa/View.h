#pragma once

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

namespace purgo {

/// The window a view lies in, or null. The top of a widget tree counts as a window when it is a
/// `Window`, a dialog, tool or pop-up window, or the window system knows it (it was shown); a bare
/// tree of views that was never shown is in no window yet. A hidden window still counts.
[[nodiscard]] QWidget *windowOf(const QWidget *view);

/// The base of the package's drawing views (AppKit's view model on a QWidget).
///
/// - Drawing goes through `drawRect(painter, dirtyRect)`: `paintEvent` opens a painter on the
///   widget and calls it, and tests call it with a painter of their own. The base draws nothing;
///   a subclass that "lets the superclass draw" calls the base first.
/// - `viewDidMoveToWindow` runs when the view enters or leaves a window (reparenting, first
///   show), `viewDidMoveToSuperview` when its parent changes, `viewDidChangeBackingProperties`
///   when its window moves to a screen of another scale. `layoutView` runs on each resize and
///   after `setNeedsLayout`.
/// - `mouseDownCanMoveWindow` says whether a press on the view's background may drag its window
///   (see `WindowBackgroundMover`); none leaves the decision to the enclosing views.
class View : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(View)

public:
    explicit View(QWidget *parent = nullptr);
    ~View() override;

    virtual void drawRect(QPainter &painter, const QRectF &dirtyRect);

    /// Asks for a redraw of the whole view.
    void setNeedsDisplay();
    /// Asks for a layout pass (`layoutView`) on the next turn of the event loop.
    void setNeedsLayout();

    virtual void viewDidMoveToWindow() {}
    virtual void viewDidMoveToSuperview() {}
    virtual void viewDidChangeBackingProperties() {}
    /// Runs once a form built in code has created and connected the view.
    virtual void awakeFromNib() {}
    virtual void layoutView() {}

    [[nodiscard]] virtual std::optional<bool> mouseDownCanMoveWindow() const { return std::nullopt; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void checkWindowChange();

    QPointer<QWidget> m_window;
    bool m_layoutPending = false;
};

} // namespace purgo
