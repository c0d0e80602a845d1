#pragma once

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/TrackingArea.h"

#include <QtGui/QCursor>

#include <optional>

/// Coloured areas that set their own colour, and one that shows its own cursor.
namespace purgo {

/// A near-white fill (palette bg_10) once its form has loaded it; made in code it keeps the
/// inherited colour.
class BG5ColorFillView : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BG5ColorFillView)

public:
    explicit BG5ColorFillView(QWidget *parent = nullptr) : ColoredView(parent) {}
    void awakeFromNib() override;
};

/// A near-white fill (palette bg_10), made in code or by a form.
class WhiteView : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhiteView)

public:
    explicit WhiteView(QWidget *parent = nullptr);
    void awakeFromNib() override;
};

/// A line in the bottom bar's separator colour, made in code or by a form.
class SeparatorView : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SeparatorView)

public:
    explicit SeparatorView(QWidget *parent = nullptr);
    void awakeFromNib() override;
};

/// A coloured area that shows `cursor` while the pointer is over its visible part in the key
/// window (a tracking area with cursor updates over the visible part, 549). Without a cursor it
/// leaves the cursor alone.
class CursorAssociatedColorView : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CursorAssociatedColorView)

public:
    static constexpr quint32 trackingOptions = TrackingAreaOption::mouseEnteredAndExited
        | TrackingAreaOption::cursorUpdate | TrackingAreaOption::activeInKeyWindow
        | TrackingAreaOption::inVisibleRect; // 549

    explicit CursorAssociatedColorView(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<QCursor> &cursorToShow() const { return m_cursor; }
    void setCursorToShow(const std::optional<QCursor> &cursor) { m_cursor = cursor; }
    [[nodiscard]] bool isCursorTrackingEnabled() const { return m_cursorTrackingArea != nullptr; }
    /// On: makes a tracking area when there is none. Off: removes it. The same value: nothing.
    void setIsCursorTrackingEnabled(bool enabled);
    [[nodiscard]] const TrackingAreaPtr &cursorTrackingArea() const { return m_cursorTrackingArea; }

    /// Shows `cursor` when one is set.
    void cursorUpdate();

protected:
    bool event(QEvent *event) override;

private:
    void restoreCursor();

    std::optional<QCursor> m_cursor;
    TrackingAreaPtr m_cursorTrackingArea;
    TrackingAreaTracker *m_tracker; // child of the view
    bool m_showsCursor = false;
};

} // namespace purgo
