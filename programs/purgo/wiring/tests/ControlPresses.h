#pragma once

// Presses every button, menu item and shortcut of the open windows, one at a time from a known
// state, and tells a control whose press has an effect of the program from one whose press
// changes nothing a user or the system could see.
//
// An effect is a difference between snapshots of the windows taken before and after the press
// (a window shown or hidden; a view shown, hidden, enabled or disabled; a title, text, state,
// current index, selection, row count or item of a view; a file of the settings store or of the
// watched folders), a modal dialog or popup opened (closed at once, recorded), or a call that an
// observer of the test records (an address opened, a file revealed, a notification sent, a call
// reaching the application delegate). What the control's own press changes in itself (a check
// box's tick, a toggle's state) and what changes without any press (an animation, a background
// scan) never count.
//
//     ControlPresses presses;
//     presses.setRestore([&] { showTheScreenAgain(); });
//     presses.pressAll(QStringLiteral("Applications"));
//     EXPECT_TRUE(presses.withoutEffect().isEmpty());

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QAction;
class QWidget;

namespace purgo::test {

/// Calls that the test's own observers see (an address handed to the desktop, a file revealed,
/// a notification, a call reaching the application delegate): each press compares how many were
/// recorded before and after.
class RecordedCalls final
{
public:
    static RecordedCalls &shared();
    void record(const QString &call);
    [[nodiscard]] qsizetype count() const { return m_calls.size(); }
    /// The calls recorded since `from`, joined for a message.
    [[nodiscard]] QString since(qsizetype from) const;

private:
    QStringList m_calls;
};

/// A control the check does not press or whose press shows no effect by design, with its reason:
/// the control's class, its object name or text (empty: any), and a class among its holders (a
/// view or window that holds it; empty: any). One left unpressed is one whose press would act
/// beyond the test's folders or end the process.
struct ControlWithoutEffect
{
    const char *control;
    const char *nameOrText;
    const char *holder;
    bool leftUnpressed;
    const char *reason;
};

/// Points the process's session bus at a bus of its own (started here, ended when the process
/// ends) on which recorders stand in for the desktop's file manager and notification service,
/// and hands addresses given to the desktop to a recorder: each reveal, notification or address
/// becomes a call of `RecordedCalls`. Call before anything uses the session bus.
void installCallRecorders();

class ControlPresses final
{
public:
    ControlPresses();
    ~ControlPresses();
    ControlPresses(const ControlPresses &) = delete;
    ControlPresses &operator=(const ControlPresses &) = delete;

    /// Brings the windows back to the screen's known state after each press (the check closes
    /// windows and dialogs the press opened and puts the watched files back itself first).
    void setRestore(std::function<void()> restore) { m_restore = std::move(restore); }
    /// Controls that are left unpressed, or whose press may show no effect, each for its reason.
    void setExemptions(QList<ControlWithoutEffect> exemptions) { m_exemptions = std::move(exemptions); }
    /// Folders whose files (names, sizes and, for small files, contents) belong to the snapshot:
    /// the settings store's folder, say.
    void setWatchedFolders(QStringList folders) { m_watchedFolders = std::move(folders); }
    /// Menu items of menus that are not open (a menu bar's items, say) pressed with the controls
    /// of each screen.
    void setMenuActions(std::function<QList<QAction *>()> actions) { m_menuActions = std::move(actions); }
    /// Runs before each press (a menu's validation, as a menu does when it opens).
    void setBeforePress(std::function<void()> beforePress) { m_beforePress = std::move(beforePress); }
    /// Which windows' controls are pressed (default: every window on show).
    void setScope(std::function<bool(const QWidget *window)> scope) { m_scope = std::move(scope); }
    /// How long a press may take to show its effect (the program's queued work).
    void setPatienceMs(int ms) { m_patienceMs = ms; }

    /// Presses every visible, enabled control of the visible windows (and the menu items) once,
    /// each from the restored state; `screen` names the state in messages. A control that shows
    /// an effect on any screen has one; a control pressed on no screen with an effect is without.
    void pressAll(const QString &screen);

    /// "<class> '<name or text>' in <window> > ... > <parent> (on <screen>)" for each control
    /// pressed without an effect on every screen it was pressed on and not exempted.
    [[nodiscard]] QStringList withoutEffect() const;
    /// Controls seen on show whose turn came when no press could reach them (an earlier press
    /// hid or disabled them, and the restore did not bring them back): neither passed nor failed.
    [[nodiscard]] QStringList neverPressed() const;
    /// How many controls were pressed, and the effects recorded ("control: effect").
    [[nodiscard]] int pressedCount() const { return int(m_controls.size()); }
    [[nodiscard]] QStringList effects() const;
    /// Exemptions that matched no control pressed or left (stale ones).
    [[nodiscard]] QStringList unusedExemptions() const;

    /// The path of views that holds `object`, with its class and name or text, for messages.
    [[nodiscard]] static QString describe(const QObject *object);

private:
    struct Control
    {
        QPointer<QObject> object;
        QString description;
        QStringList screens;
        QString effect;
        /// The exemption that names it, found while it exists.
        const ControlWithoutEffect *exemption = nullptr;
    };
    using Snapshot = QMap<QString, QString>;

    [[nodiscard]] Snapshot snapshot() const;
    [[nodiscard]] QList<QObject *> controlsOnShow() const;
    [[nodiscard]] const ControlWithoutEffect *exemptionOf(const QObject *object) const;
    [[nodiscard]] QSet<QString> ownKeys(const QObject *object) const;
    /// The keys that differ (a "key: before -> after" line each), without `ignored`.
    [[nodiscard]] static QStringList differences(const Snapshot &before, const Snapshot &after, const QSet<QString> &ignored);
    void press(QObject *object);
    void putBack(const QList<QPointer<QWidget>> &windowsBefore, const QMap<QString, QByteArray> &filesBefore);
    void putBackFiles(const QMap<QString, QByteArray> &filesBefore);
    [[nodiscard]] QMap<QString, QByteArray> watchedFileContents() const;
    void closeModalsAndPopups(QStringList *opened);
    /// Turns the event loop until two snapshots a moment apart agree, within `ms`.
    void settle(int ms) const;

    std::function<void()> m_restore;
    QList<ControlWithoutEffect> m_exemptions;
    QSet<int> m_usedExemptions;
    QStringList m_watchedFolders;
    std::function<QList<QAction *>()> m_menuActions;
    std::function<bool(const QWidget *)> m_scope;
    std::function<void()> m_beforePress;
    int m_patienceMs = 250;
    QList<Control> m_controls;
    QHash<const QObject *, qsizetype> m_index;
    QStringList m_openedDuringPress;
};

} // namespace purgo::test
