#pragma once

#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/Window.h"
#include "toolkit/cocoa/WindowController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace purgo {

class CustomSheetController;
using CustomSheetControllerPtr = std::shared_ptr<CustomSheetController>;

/// Hosts one window as a child window centred over a root window, while the root's content is
/// covered by a view that swallows all input (`NotEventTransparentView`) and a blurred picture of
/// itself (`VisualEffectView`). Clicking the root hands key status back to the hosted window;
/// resizing either window centres the hosted one again. `endSheet` undoes it all: the overlays
/// go, the root becomes key, the completion runs, and the hosted window is detached and closed.
///
/// While a window is hosted the controller keeps itself alive (through `closeEvent`).
///
///     auto host = CustomSheetController::make(parent, [] { nextStep(); });
///     host->beginSheetWithWindow(dialogWindow);
///     …
///     host->endSheet();
class CustomSheetController final : public std::enable_shared_from_this<CustomSheetController>
{
public:
    [[nodiscard]] static CustomSheetControllerPtr make(QWidget *rootWindow, std::function<void()> completion = {});
    ~CustomSheetController();
    CustomSheetController(const CustomSheetController &) = delete;
    CustomSheetController &operator=(const CustomSheetController &) = delete;

    [[nodiscard]] QWidget *rootWindow() const { return m_rootWindow; }
    [[nodiscard]] QWidget *sheet() const { return m_sheet; }
    [[nodiscard]] const std::function<void()> &closeEvent() const { return m_closeEvent; }
    [[nodiscard]] const std::function<void()> &completion() const { return m_completion; }
    /// Drops `closeEvent` and the hosted window without running anything (after an owner ran
    /// `closeEvent` itself).
    void clearHosting();

    /// Hosts `window`; ignored while a window is hosted.
    void beginSheetWithWindow(QWidget *window);
    /// Runs `closeEvent` when set, then empties it and `sheet`.
    void endSheet();

    void parentWindowDidBecomeKey();
    void parentWindowSizeDidChange() { centerSheet(); }
    void presentedWindowDidResize() { centerSheet(); }
    /// Places the hosted window at the centre of the root window's frame.
    void centerSheet();

    /// The views laid over the root's content while hosting (blocker first, then the blur).
    [[nodiscard]] QList<QWidget *> overlays() const;

private:
    CustomSheetController(QWidget *rootWindow, std::function<void()> completion);

    class Observer;

    QPointer<QWidget> m_rootWindow;
    std::function<void()> m_closeEvent;
    QPointer<QWidget> m_sheet;
    std::function<void()> m_completion;
    QList<QPointer<QWidget>> m_overlays;
    std::unique_ptr<Observer> m_observer;
};

/// The content view of a root window: the `Window`'s content view, or the window itself for any
/// other widget; null for a `Window` without content view.
[[nodiscard]] QWidget *contentViewOf(QWidget *window);

/// A borderless, clear, shadowless window that may become key: whatever style mask it is given,
/// it has none.
class TransparentWindow : public Window
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransparentWindow)

public:
    explicit TransparentWindow(const QRect &contentRect = {}, quint64 styleMask = WindowStyleMask::borderless,
                               QWidget *parent = nullptr);
    [[nodiscard]] bool canBecomeKeyWindow() const override { return true; }
};

/// A transparent window that may become key and main.
class TransparentWindowKeyMainAcceptable : public KeyMainAcceptable<TransparentWindow>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransparentWindowKeyMainAcceptable)

public:
    explicit TransparentWindowKeyMainAcceptable(const QRect &contentRect = {},
                                                quint64 styleMask = WindowStyleMask::borderless,
                                                QWidget *parent = nullptr)
        : KeyMainAcceptable<TransparentWindow>(contentRect, styleMask, parent)
    {
    }
};

/// The content view of the transparent window: clear, clipped to its bounds, draws nothing.
class TransparentWindowContentView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransparentWindowContentView)

public:
    explicit TransparentWindowContentView(QWidget *parent = nullptr) : View(parent) {}
    void awakeFromNib() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// The controller of the transparent stage window, made from the interface file
/// "TransparentWindowController" (a `TransparentWindowKeyMainAcceptable` with a
/// `TransparentWindowContentView`), which the package always provides.
class TransparentWindowController : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransparentWindowController)

public:
    explicit TransparentWindowController(QObject *parent = nullptr);

    /// The name of its interface file.
    [[nodiscard]] static QString nibName() { return QStringLiteral("TransparentWindowController"); }
    /// Registers the package's own builder of that file (done by the constructor).
    static void registerNib();
};

} // namespace purgo
