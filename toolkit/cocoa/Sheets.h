#pragma once

#include "toolkit/cocoa/WindowRelations.h"

#include "foundation/base/MacOSVersion.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/WeakDelegates.h"

#include "platform/NotificationCenter.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QFileDialog;

namespace purgo {
class CustomSheetController;
class TransparentWindowController;
using CustomSheetControllerPtr = std::shared_ptr<CustomSheetController>;
} // namespace purgo

/// Sheets: alerts, open panels and windows shown over a parent window, one at a time per parent in
/// the order they were asked for. From macOS 11 a sheet is hosted over the parent (the parent's
/// content blocked and blurred, `CustomSheetController`): an alert or panel as a system sheet of
/// a transparent window laid over the parent, a window as a child window centred on it. Before
/// macOS 11 the system sheet is used directly. Entry points are the `tq_` functions. GUI thread.
///
///     tq_beginSheet(parentWindow, dialogWindow, [] { refresh(); });
///     …
///     tq_endSheet(dialogWindow);   // from the dialog's own button
///
/// When a parent window is destroyed, its queue goes with it: the sheet shown and those waiting
/// get their handler once with the cancel response (a window sheet its completion).
namespace purgo {

/// The notification that asks a hosted window sheet to close; its object is the window
/// (`sheetNotificationObject`).
inline const QString tq_shouldBeClosedNotification = QStringLiteral("tq_shouldBeClosedNotification");
/// The notification object naming `window`.
[[nodiscard]] QVariant sheetNotificationObject(QWidget *window);

using WindowCompletion = std::function<void()>;

/// Something that can begin itself as a system sheet on a window.
class SimplePresentableSheet
{
public:
    virtual ~SimplePresentableSheet() = default;
    /// Begins as a sheet on `parent`; `handler` (when given) gets the response at the end.
    virtual void beginSheetModal(QWidget *parent, SheetCompletion handler) = 0;
    /// The window that shows (to close it when its parent goes), or null.
    [[nodiscard]] virtual QWidget *presentedWindow() const = 0;
};
using SimplePresentableSheetPtr = std::shared_ptr<SimplePresentableSheet>;

/// A window (or dialog) as a system sheet of its parent (`WindowRelations::beginSheet`).
class WindowPresentableSheet : public SimplePresentableSheet
{
public:
    explicit WindowPresentableSheet(QWidget *window) : m_window(window) {}
    void beginSheetModal(QWidget *parent, SheetCompletion handler) override;
    [[nodiscard]] QWidget *presentedWindow() const override { return m_window; }

private:
    QPointer<QWidget> m_window;
};

/// An open panel: begun with a handler it shows as the panel's own sheet; without one nothing
/// is shown.
class OpenPanelPresentableSheet final : public WindowPresentableSheet
{
public:
    explicit OpenPanelPresentableSheet(QFileDialog *panel);
    void beginSheetModal(QWidget *parent, SheetCompletion handler) override;
};

class PresentableSheet;
using PresentableSheetPtr = std::shared_ptr<PresentableSheet>;

class PresentableSheetListener
{
public:
    virtual ~PresentableSheetListener() = default;
    /// `sheet` has closed and its completion has run.
    virtual void sheetDidClose(const PresentableSheetPtr &sheet) = 0;
};

/// A queued sheet: it presents itself on a parent and tells its listeners when it has closed.
class PresentableSheet : public std::enable_shared_from_this<PresentableSheet>
{
public:
    virtual ~PresentableSheet() = default;

    [[nodiscard]] WeakDelegates<PresentableSheetListener> &listeners() { return m_listeners; }
    [[nodiscard]] QWidget *parentWindow() const { return m_parentWindow; }

    virtual void present(QWidget *parent) = 0;
    /// The parent went away: the presentation is taken down and the handler (or completion) runs
    /// with the cancel response, unless it ran already.
    virtual void abandon() = 0;
    /// Whether the handler or completion has run.
    [[nodiscard]] bool hasFinished() const { return m_finished; }

protected:
    /// Runs `finish` unless the sheet finished before, then tells the listeners and forgets the
    /// parent.
    void finishOnce(const std::function<void()> &finish, bool tellListeners = true);
    /// Runs `finish` unless the sheet finished before; false when it had.
    bool runFinish(const std::function<void()> &finish);
    /// Tells the listeners that the sheet has closed and forgets the parent.
    void notifyClosed();

    QPointer<QWidget> m_parentWindow;

private:
    WeakDelegates<PresentableSheetListener> m_listeners;
    bool m_finished = false;
};

/// An alert, panel or window with a response handler, hosted over the parent (macOS 11 and later).
class CustomPresentableSheet final : public PresentableSheet
{
public:
    CustomPresentableSheet(SimplePresentableSheetPtr presentationSheet, SheetCompletion completionHandler);
    ~CustomPresentableSheet() override;

    void present(QWidget *parent) override;
    void abandon() override;

    [[nodiscard]] TransparentWindowController &tmpWindow() { return *m_tmpWindow; }

private:
    std::unique_ptr<TransparentWindowController> m_tmpWindow;
    SheetCompletion m_completionHandler;
    SimplePresentableSheetPtr m_presentationSheet;
    CustomSheetControllerPtr m_host;
};

/// The same as a plain system sheet (before macOS 11).
class DefaultPresentableSheet final : public PresentableSheet
{
public:
    DefaultPresentableSheet(SimplePresentableSheetPtr presentationSheet, SheetCompletion completionHandler);

    void present(QWidget *parent) override;
    void abandon() override;

private:
    SheetCompletion m_completionHandler;
    SimplePresentableSheetPtr m_presentationSheet;
};

/// A window with a plain completion, hosted over the parent (macOS 11 and later); it closes on
/// "tq_shouldBeClosedNotification".
class CustomPresentableWindowSheet final : public PresentableSheet
{
public:
    CustomPresentableWindowSheet(QWidget *window, WindowCompletion completion);

    void present(QWidget *parent) override;
    void abandon() override;

    [[nodiscard]] QWidget *window() const { return m_window; }

private:
    WindowCompletion m_completion;
    QPointer<QWidget> m_window;
    platform::ObserverToken m_closeObserver;
    std::weak_ptr<CustomSheetController> m_host;
};

/// The same as a plain system sheet (before macOS 11).
class DefaultPresentableWindowSheet final : public PresentableSheet
{
public:
    DefaultPresentableWindowSheet(QWidget *window, WindowCompletion completion);

    void present(QWidget *parent) override;
    void abandon() override;

    [[nodiscard]] QWidget *window() const { return m_window; }

private:
    WindowCompletion m_completion;
    QPointer<QWidget> m_window;
};

/// Makes the sheet wrappers that suit the running system.
class PresentableSheetFactory final
{
public:
    /// A hosted sheet from macOS 11 on, a plain one before.
    [[nodiscard]] static PresentableSheetPtr makeSheet(SimplePresentableSheetPtr sheet, SheetCompletion handler);
    [[nodiscard]] static PresentableSheetPtr makeWindowSheet(QWidget *window, WindowCompletion completion);

    /// The system version the choices follow (`MacOSVersion::GetInstance()` unless set).
    [[nodiscard]] static const MacOSVersion &systemVersion();
    /// Replaces it (tests make one under a root with their own SystemVersion.plist); null goes
    /// back to the running system's.
    static void setSystemVersion(std::shared_ptr<const MacOSVersion> version);
    /// From macOS 11.0: sheets are hosted.
    [[nodiscard]] static bool usesHostedSheets();
};

/// Keeps one queue of sheets per parent window: the first element is shown, the others wait.
class SheetsManager final : public PresentableSheetListener, public std::enable_shared_from_this<SheetsManager>
{
public:
    using Queue = ArrayRef<PresentableSheetPtr>;

    [[nodiscard]] static const std::shared_ptr<SheetsManager> &shared();

    /// Queues `sheet` on `parent` and shows it when nothing else is shown there.
    void present(const PresentableSheetPtr &sheet, QWidget *parent);
    void sheetDidClose(const PresentableSheetPtr &sheet) override;

    /// The queue of `parent`, made empty on first use; it lives as long as the parent.
    [[nodiscard]] std::shared_ptr<Queue> queue(QWidget *parent);
    /// The number of parent windows with a queue.
    [[nodiscard]] qsizetype queueCount() const { return m_sheetsToBePresented.size(); }

    SheetsManager() = default;

private:
    void parentDestroyed(QObject *parent);

    struct Entry
    {
        std::shared_ptr<Queue> queue;
        QMetaObject::Connection destroyed;
    };
    QHash<QObject *, Entry> m_sheetsToBePresented;
};

// --- entry points ------------------------------------------------------------------------------

/// Shows `sheet` as a sheet of `window` without completion.
void tq_beginSheet(QWidget *window, QWidget *sheet);
/// … with a completion that runs after it has closed.
void tq_beginSheet(QWidget *window, QWidget *sheet, WindowCompletion completion);
/// … as a system sheet (hosted in a transparent window from macOS 11) with a response handler.
void tq_beginSheet(QWidget *window, QWidget *sheet, SheetCompletion completionHandler);
/// Ends `sheet`: the system sheet it is ends (with the stop response); a hosted window is asked
/// to close through "tq_shouldBeClosedNotification".
void tq_endSheet(QWidget *sheet);
void tq_endSheet(QWidget *sheet, ModalResponse returnCode);

/// Shows an alert (any presentable) as a sheet of `window`.
void tq_beginSheetModalForWindow(const SimplePresentableSheetPtr &alert, QWidget *window, SheetCompletion handler);
/// Shows an open panel as a sheet of `window`; before macOS 10.15 at once, outside the queue.
void tq_beginSheetModalForWindow(QFileDialog *panel, QWidget *window, SheetCompletion handler);

/// The topmost sheet on `window` (an attached or waiting sheet, else a child window that may
/// become key or main, not a pop-up), or null.
[[nodiscard]] QWidget *tq_topSheet(QWidget *window);
[[nodiscard]] QWidget *tq_topSheetSelfIfNoSheets(QWidget *window);
[[nodiscard]] bool tq_hasAnySheet(QWidget *window);
/// Whether `window` is a system sheet or a child window of another.
[[nodiscard]] bool tq_hasAnyParent(const QWidget *window);

} // namespace purgo
