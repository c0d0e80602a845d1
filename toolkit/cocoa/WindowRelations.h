#pragma once

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <functional>

/// How windows hang together: child windows that ride on their parent, and system sheets (a
/// window shown modal to one parent window, one at a time, later ones waiting in order). Works
/// with any top-level widget. GUI thread only.
namespace purgo {

enum class WindowOrderingMode : int { below = -1, out = 0, above = 1 };

/// The answer a sheet or modal window ends with.
using ModalResponse = qint64;
namespace ModalResponseCode {
inline constexpr ModalResponse ok = 1;
inline constexpr ModalResponse cancel = 0;
inline constexpr ModalResponse stop = -1000;
inline constexpr ModalResponse abort = -1001;
inline constexpr ModalResponse continueResponse = -1002;
inline constexpr ModalResponse alertFirstButtonReturn = 1000;
inline constexpr ModalResponse alertSecondButtonReturn = 1001;
inline constexpr ModalResponse alertThirdButtonReturn = 1002;
} // namespace ModalResponseCode

using SheetCompletion = std::function<void(ModalResponse)>;

class WindowRelations final
{
public:
    WindowRelations() = delete;

    /// Makes `child` a child window of `parent`: it stays above (or below) it and moves with it.
    static void addChildWindow(QWidget *parent, QWidget *child, WindowOrderingMode mode = WindowOrderingMode::above);
    /// Detaches `child`; it stays where and as it is.
    static void removeChildWindow(QWidget *parent, QWidget *child);
    /// The child windows of `parent`, oldest first.
    [[nodiscard]] static QList<QWidget *> childWindows(const QWidget *parent);
    /// The window `child` is a child window of, or null.
    [[nodiscard]] static QWidget *parentWindow(const QWidget *child);

    /// Shows `sheet` as a system sheet of `parent`: modal to `parent` alone, centred at the top
    /// of it, key. While another sheet is attached the new one waits. `handler` gets the
    /// response once the sheet has ended. A dialog that finishes on its own (a button, Escape)
    /// ends the sheet with its result (accepted 1, rejected 0, or what it was done with).
    static void beginSheet(QWidget *parent, QWidget *sheet, SheetCompletion handler = {});
    /// Ends the sheet `sheet`: it is hidden, its handler runs with `response`, then the next
    /// waiting sheet of the same parent is shown. Nothing happens for a window that is not an
    /// attached sheet.
    static void endSheet(QWidget *sheet, ModalResponse response = ModalResponseCode::stop);
    /// The sheet shown on `window`, or null.
    [[nodiscard]] static QWidget *attachedSheet(const QWidget *window);
    /// The sheets of `window`: the attached one first, then those waiting.
    [[nodiscard]] static QList<QWidget *> sheets(const QWidget *window);
    /// The window `sheet` is a system sheet of (attached or waiting), or null.
    [[nodiscard]] static QWidget *sheetParent(const QWidget *sheet);

    /// Stacks what hangs on `window` above it again, as a window manager keeps it (without one
    /// nothing does): its shown child windows ordered above it, then its attached sheet, each
    /// with what hangs on it in turn.
    static void orderDependentsFront(QWidget *window);
    /// The window that takes the keyboard for `window`: a window with an attached sheet hands it
    /// to the sheet (and that sheet in turn), and so does a window whose shown child window has
    /// one; else `window` itself.
    [[nodiscard]] static QWidget *keyWindowFor(QWidget *window);
    /// Raises `window` with what hangs on it and gives the keyboard to `keyWindowFor(window)`.
    static void orderFrontAndMakeKey(QWidget *window);

    /// Whether a window may become key (active) / main. The package's windows answer for
    /// themselves; other windows may unless they are pop-ups, tool tips or refuse focus.
    [[nodiscard]] static bool canBecomeKeyWindow(const QWidget *window);
    [[nodiscard]] static bool canBecomeMainWindow(const QWidget *window);
};

} // namespace purgo
