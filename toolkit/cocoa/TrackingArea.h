#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QEvent;

namespace purgo {

/// Option bits of a tracking area.
namespace TrackingAreaOption {
inline constexpr quint32 mouseEnteredAndExited = 0x01;
inline constexpr quint32 mouseMoved = 0x02;
inline constexpr quint32 cursorUpdate = 0x04;
inline constexpr quint32 activeWhenFirstResponder = 0x10;
inline constexpr quint32 activeInKeyWindow = 0x20;
inline constexpr quint32 activeInActiveApp = 0x40;
inline constexpr quint32 activeAlways = 0x80;
inline constexpr quint32 assumeInside = 0x100;
inline constexpr quint32 inVisibleRect = 0x200;
inline constexpr quint32 enabledDuringMouseDrag = 0x400;
} // namespace TrackingAreaOption

/// A rectangle of a view (in its coordinates) that reports the pointer entering and leaving it.
/// With `inVisibleRect` (0x200) the rectangle is the part of the view its enclosing views show,
/// taken anew at every evaluation. It is active always (0x80), in the key window (0x20) or while
/// the application is active (0x40); without 0x400 it stays silent while a mouse button is held.
class TrackingArea final
{
public:
    TrackingArea(const QRectF &rect, quint32 options, QVariantMap userInfo = {})
        : m_rect(rect), m_options(options), m_userInfo(std::move(userInfo))
    {
    }

    [[nodiscard]] const QRectF &rect() const { return m_rect; }
    [[nodiscard]] quint32 options() const { return m_options; }
    [[nodiscard]] const QVariantMap &userInfo() const { return m_userInfo; }

    /// Whether the pointer was inside at the last evaluation (the evaluator's own state).
    [[nodiscard]] bool isInside() const { return m_inside; }
    void setInside(bool inside) { m_inside = inside; }

    /// The rectangle that counts for `view` now: the visible part with `inVisibleRect`, else `rect`.
    [[nodiscard]] QRectF effectiveRect(const QWidget *view) const;
    /// Whether the area reports events in `view`'s window now (see the class comment).
    [[nodiscard]] bool isActive(const QWidget *view) const;

private:
    friend class Button;
    QRectF m_rect;
    quint32 m_options;
    QVariantMap m_userInfo;
    bool m_inside = false;
};
using TrackingAreaPtr = std::shared_ptr<TrackingArea>;

/// The part of `view` (in its coordinates) that its ancestors up to the window do not clip.
[[nodiscard]] QRectF visibleRectOf(const QWidget *view);

/// Evaluates the tracking areas of one view from Qt's enter, leave and move events and its
/// window's activation, and calls the view's handlers: `entered` and `exited` for areas with
/// 0x01, `moved` for moves inside areas with 0x02, `cursorUpdate` on entering areas with 0x04.
/// An event that has a position uses it; the others use the pointer (`Screens::mouseLocation`).
/// A window that stops being key sends no exit: areas active only in the key window start afresh,
/// and `activated` re-evaluates against the pointer. `geometryChanged` stands for the platform's
/// tracking-area update. The tracker is a child of the view and turns
/// the view's mouse tracking on, so that moves arrive without a held button.
///
///     auto *tracker = new TrackingAreaTracker(view, {.entered = [view](QEvent *) { ... }});
///     tracker->addTrackingArea(std::make_shared<TrackingArea>(QRectF(), 0x201));
class TrackingAreaTracker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrackingAreaTracker)

public:
    struct Handlers
    {
        /// The event may be null (an evaluation without an input event).
        std::function<void(QEvent *event, const TrackingAreaPtr &area)> entered;
        std::function<void(QEvent *event, const TrackingAreaPtr &area)> exited;
        std::function<void(QEvent *event, const TrackingAreaPtr &area)> moved;
        std::function<void(QEvent *event, const TrackingAreaPtr &area)> cursorUpdate;
        /// The view's tracking areas need updating: the view was shown, moved or resized, or a
        /// view around it (up to its window) moved or was resized, as a scroll does.
        std::function<void()> geometryChanged;
    };

    TrackingAreaTracker(QWidget *view, Handlers handlers);
    ~TrackingAreaTracker() override;

    void addTrackingArea(const TrackingAreaPtr &area);
    void removeTrackingArea(const TrackingAreaPtr &area);
    [[nodiscard]] const QList<TrackingAreaPtr> &trackingAreas() const { return m_areas; }

    /// Evaluates every area against `pointer` (view coordinates; none: outside) for `event`.
    void evaluate(QEvent *event, const std::optional<QPointF> &pointer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Watches the views around the view for moves and resizes (again after a reparenting).
    void watchAncestors();

    QPointer<QWidget> m_view;
    QList<QPointer<QWidget>> m_ancestors;
    Handlers m_handlers;
    QList<TrackingAreaPtr> m_areas;
};

} // namespace purgo
