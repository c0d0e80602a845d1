#pragma once

#include <QtCore/QString>

class QWidget;

namespace purgo {

/// The ring that shows which control has the keyboard: a rounded line in the accent colour with a
/// white line within it, just around the control's edge, clear of what the control draws (for a
/// list in a scroll area, just inside the area's visible frame), drawn above the control and its
/// neighbours, never taking the pointer. It shows while a control that Tab reaches
/// has the keyboard and follows the control's size; it goes when the keyboard leaves.
///
/// Set up once per program, before its event loop:
///
///     FocusRing::startWithApplication();   // in main()
///
/// GUI thread only.
class FocusRing final
{
public:
    FocusRing() = delete;

    /// Watches the application's keyboard focus from the start of its event loop.
    static void startWithApplication();
    /// Watches it from now on (tests); a second call changes nothing.
    static void start();

    /// The widget the ring of `focused` is drawn on: its scroll area where it stands in one's
    /// viewport, else itself.
    [[nodiscard]] static QWidget *ringHost(QWidget *focused);
    /// The shown ring on `host`, or null.
    [[nodiscard]] static QWidget *shownRingOf(const QWidget *host);
    /// Whether `widget` gets a ring when it has the keyboard: a control Tab reaches, not a window.
    [[nodiscard]] static bool ringsWhenFocused(const QWidget *widget);

    static inline const QString RingName = QStringLiteral("purgoFocusRing");
};

} // namespace purgo
