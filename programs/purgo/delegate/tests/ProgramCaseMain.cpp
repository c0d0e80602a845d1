// The program `Purgo` run through `runPurgo` on a demo tree, driven as a user drives it, one case
// per process: `purgo-test-program <case> <folder>` writes the tree under <folder>, runs the
// program with a driver that takes the case's steps in turn, and ends with the program's status,
// or 3 when a step failed (the reason on the standard error). Every step waits for what it needs
// (a window, a finished scan) without a time of its own; the whole case has a generous limit.
#include "screens/details-review/SelectedFilesVC.h"

#include "programs/purgo/wiring/ApplicationWiring.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/main-window-animations/AnimateRemoveButton.h"
#include "screens/main-window-list/AppsListInterfaces.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/WindowController.h"
#include "programs/purgo/delegate/AppDelegate.h"
#include "engine/shell-core/WatcherMessage.h"
#include "programs/purgo/delegate/RequestWindow.h"
#include "programs/purgo/delegate/RunPurgo.h"
#include "screens/shell-ui/MoveToApplicationsManager.h"
#include "screens/shell-menu/MainMenuDelegate.h"
#include "screens/shell-windows/CloseAlertForRemoveFromNotificationWC.h"
#include "screens/shell-windows/RemoveFromNotificationWC.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/history/log/LogDocuments.h"
#include "engine/history/log/QOLog.h"
#include "engine/history/model/HRRemoveLogDecoder.h"
#include "screens/history/HRRestorationManager.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"
#include "toolkit/common-controls/windows/PreferencesWindow.h"
#include "screens/permissions/PGInitialAlertsManager.h"
#include "platform/AdminRunner.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/ScriptLauncher.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/DocumentOpenServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "foundation/preferences/ShellDefaults.h"
#include "screens/preferences/TQPreferencesPresenter.h"
#include "engine/removal-dock/DockChanger.h"
#include "engine/removal-review/RemoveFromNotification.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "tools/demo-root/DemoTree.h"
#include "engine/updates-core/UpdaterTypes.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace purgo {
namespace {

/// The most a whole case may take on a loaded machine.
constexpr qint64 kCasePatienceMs = 4 * 60 * 1000;

/// One step: `act` runs once, then the next step begins when `done` holds. `act` answers false
/// (with a reason) when the step cannot be taken.
struct Step
{
    QString name;
    // May be empty for a step that just waits. `why` is read only after a false answer, so many
    // steps fill it before they try and then return the result of the attempt.
    std::function<bool(QString *why)> act;
    // Polled from the timer after `act`, so it must return quickly and tolerate objects that do
    // not exist yet. Empty means the step is over as soon as `act` has returned. Some conditions
    // join a thread when they turn true and must not be asked again after that; the driver moves
    // on at the first true answer.
    std::function<bool()> done;
    /// The program's own end takes this step: ending before the driver came to it is no step left.
    bool takenByTheEnd = false;
};

/// Takes the steps in turn on the GUI thread; a failure ends the program with 3.
class Driver final : public QObject
{
public:
    // Building the driver starts the case: the clock for the time limit runs from here, not from
    // the process's start, and the first tick comes about 50 ms later, once the event loop runs.
    // Steps and conditions run on the GUI thread, so they may use widgets directly.
    explicit Driver(std::vector<Step> steps)
        : m_steps(std::move(steps))
    {
        m_clock.start();
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, &Driver::tick);
        m_timer.start();
    }

    [[nodiscard]] bool failed() const { return m_failed; }
    /// Every step taken by the driver, the one it waits for done by now, or left to the program's end.
    [[nodiscard]] bool allTaken() const
    {
        // The program may end between two ticks, so the step the driver waits at is asked once
        // more here. In the "move" case it can stop with `m_next` at 2, the Remove step: its
        // condition finds the moved copy launched, step 3 is marked `takenByTheEnd`, and the case
        // counts as complete.
        for (size_t index = m_next; index < m_steps.size(); ++index) {
            const Step &step = m_steps[index];
            const bool waitedAndDone = index == m_next && m_waiting && (!step.done || step.done());
            if (!waitedAndDone && !step.takenByTheEnd)
                return false;
        }
        return true;
    }

    // The first reason wins, so a follow-up error cannot hide the cause. `exit` merely asks the
    // event loop to return and the code after this call still runs, which is why callers return
    // and the loop in `step` checks `m_failed`. The flag reaches `main` through `Outcome` and
    // makes the process end with 3 whatever status the program reports.
    void fail(const QString &why)
    {
        if (m_failed)
            return;
        m_failed = true;
        m_timer.stop();
        std::fprintf(stderr, "purgo-test-program: FAILED: %s\n", qPrintable(why));
        std::fflush(stderr);
        QCoreApplication::exit(3);
    }

private:
    void tick()
    {
        // A step that runs a modal panel spins the event loop: the driver waits for it.
        if (m_busy)
            return;
        // Without the flag a tick delivered by a nested event loop would find `m_waiting` still
        // false, since it is set after `act` returns, and would run the same `act` a second time.
        // The time limit is not checked either until `act` comes back.
        m_busy = true;
        step();
        m_busy = false;
    }

    void step()
    {
        if (m_clock.elapsed() > kCasePatienceMs) {
            fail(QStringLiteral("the case took too long; waiting at step \"%1\"")
                     .arg(m_next < m_steps.size() ? m_steps[m_next].name : QStringLiteral("the end")));
            return;
        }
        // One tick finishes at most one step. With a condition, `act` runs in one tick and the
        // condition is first asked in the next. Without one, `continue` leads back to the top with
        // `m_waiting` set, the step is reported and `m_next` moves on, all in the same tick; the
        // following step then waits for the next tick.
        while (!m_failed) {
            if (m_waiting) {
                if (!m_steps[m_next].done || m_steps[m_next].done()) {
                    std::fprintf(stdout, "purgo-test-program: step \"%s\" done\n", qPrintable(m_steps[m_next].name));
                    std::fflush(stdout);
                    m_waiting = false;
                    ++m_next;
                }
                return;
            }
            if (m_next >= m_steps.size()) {
                m_timer.stop();
                return;
            }
            QString why;
            if (m_steps[m_next].act && !m_steps[m_next].act(&why)) {
                fail(QStringLiteral("step \"%1\": %2").arg(m_steps[m_next].name, why));
                return;
            }
            // A step without a condition is done once taken (the last one may end the program).
            m_waiting = true;
            if (!m_steps[m_next].done)
                continue;
            return;
        }
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    // True from the moment `act` succeeded until the step is done. Together with `m_next` this is
    // the whole progress of a case.
    bool m_waiting = false;
    bool m_failed = false;
    bool m_busy = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

/// A visible widget of that object name, anywhere.
QWidget *visibleButton(const QString &objectName)
{
    // Serves for windows as well as buttons, as it compares just the object name and visibility.
    // When several visible widgets share the name, the first in Qt's list is taken, so a name used
    // here needs to be unique among visible widgets.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

/// Clicks the visible button of that object name; false when none shows.
bool click(const QString &objectName)
{
    QWidget *widget = visibleButton(objectName);
    // Two kinds of button are handled: the toolkit's `Button` and plain Qt buttons. Both casts
    // give null for a null widget, so a missing button and a visible widget of another class both
    // end in false.
    if (auto *button = dynamic_cast<Button *>(widget)) {
        button->performClick();
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->click();
        return true;
    }
    return false;
}

/// Clicks the button titled `title` in the visible window of that object name; false when none shows.
bool clickInWindow(const QString &windowName, const QString &title)
{
    QWidget *window = visibleButton(windowName);
    if (!window)
        return false;
    // Searches the whole tree below the window, not just direct children. The title has to match
    // exactly, letter case included, and hidden buttons are passed over, so one on a page that is
    // not on show is not clicked.
    for (Button *button : window->findChildren<Button *>()) {
        if (button->isVisible() && button->title() == title) {
            button->performClick();
            return true;
        }
    }
    return false;
}

/// A file manager on the session bus, on a connection of its own, that answers every call to
/// its interface and keeps what it was asked.
class RecordingFileManager final : public QDBusVirtualObject
{
public:
    static constexpr const char *service = "org.freedesktop.FileManager1";

    /// Registers the service; false (with the reason) when the bus or the name is not to be had.
    bool registerOnTheBus(QString *why)
    {
        // Given its own name, this connection is apart from the shared
        // `QDBusConnection::sessionBus()`, and Qt keeps it open under that name after this local
        // handle is gone. The registration thus outlasts the function.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("purgo-test-file-manager"));
        if (!bus.isConnected()) {
            *why = QStringLiteral("no session bus");
            return false;
        }
        // The object is put on its path before the service name is claimed, so a caller that sees
        // the name finds something to answer it. Claiming fails when a running file manager
        // already holds the name, and the step then fails with the bus's message.
        if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), this)
            || !bus.registerService(QString::fromLatin1(service))) {
            *why = QStringLiteral("the file manager's name cannot be taken: %1").arg(bus.lastError().message());
            return false;
        }
        return true;
    }

    /// "member first-argument", one a call.
    [[nodiscard]] const QStringList &calls() const { return m_calls; }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // False makes Qt send an error reply, so a call to another interface at this path is
        // neither recorded nor left without an answer.
        if (message.interface() != QLatin1String(service))
            return false;
        const QVariantList arguments = message.arguments();
        m_calls << message.member() + u' ' + (arguments.isEmpty() ? QString() : arguments.first().toStringList().join(u','));
        if (!message.isReplyRequired())
            return true;
        return connection.send(message.createReply());
    }

private:
    QStringList m_calls;
};

/// The main window shows and its first scan filled the list.
bool mainWindowScanned(AppDelegate &delegate)
{
    // `isScanning` is false before the first scan as well as after it, so a list with at least one
    // application is needed to tell the two apart. The controller, its window and the list are
    // tested before they are used, which lets a driver condition ask this while the window is
    // still being made.
    const main_window::WindowController *controller = delegate.getMainWindowCtrl();
    const auto manager = AppsListManager::sharedManager();
    return controller && controller->window() && controller->window()->isVisible() && !manager->isScanning()
           && manager->getList() && manager->getList()->countOfApps() > 0;
}

/// The entries that are enabled after a validation pass.
QStringList enabledEntries(MainMenuDelegate &menu)
{
    menu.validateAll();
    QStringList enabled;
    // Walks the entries by number, which relies on `about` and `shareEmail` being the first and
    // last of interest. A number without an action is skipped. The result holds the numbers as
    // text, so a failure message shows enum values, not titles.
    for (int entry = int(MainMenuEntry::about); entry <= int(MainMenuEntry::shareEmail); ++entry) {
        if (QAction *action = menu.action(MainMenuEntry(entry)); action && action->isEnabled())
            enabled << QString::number(entry);
    }
    return enabled;
}

/// The facts of the menu's validation that decide most entries, for a failure's message.
QString describe(const MainMenuState &state)
{
    return QStringLiteral("alerts over %1, preferences %2, controller %3, screen controller %4, review panel %5, screen %6, "
                          "sheet %7, scanning %8, expert %9, all selected %10, none selected %11")
        .arg(state.alertsWereShown)
        .arg(state.preferencesOpen)
        .arg(state.hasMainWindowController)
        .arg(state.hasViewController)
        .arg(state.reviewPanelOpen)
        .arg(state.screen)
        .arg(state.hasSheet)
        .arg(state.isScanning)
        .arg(state.expertMode)
        .arg(state.listAllSelected)
        .arg(state.listAllDeselected);
}

/// The sheet on `window`: its class, name and texts.
QString describeSheet(QWidget *window)
{
    QWidget *sheet = window ? tq_topSheet(window) : nullptr;
    if (!sheet)
        return QStringLiteral("no sheet");
    QStringList texts;
    for (const QLabel *label : sheet->findChildren<QLabel *>())
        texts << label->text().left(80);
    return QStringLiteral("%1 \"%2\": %3").arg(QString::fromLatin1(sheet->metaObject()->className()), sheet->objectName(), texts.join(u'|'));
}

/// Performs `entry` from the menu, refusing a disabled one.
Step menuStep(MainMenuDelegate *menu, const QString &name, MainMenuEntry entry, std::function<bool()> done)
{
    // The entry is checked when the step is taken, not when the list of steps is built, since
    // earlier steps change what is enabled. `menu` is kept as a plain pointer, so the menu has to
    // live as long as the driver. For a disabled entry the message gives the menu's state and the
    // sheet on the delegate's window.
    return {name,
            [menu, entry](QString *why) {
                if (!menu->validateEntry(entry)) {
                    *why = QStringLiteral("the entry is disabled (%1; %2)")
                               .arg(describe(menu->readState()),
                                    describeSheet(AppDelegate::shared() ? AppDelegate::shared()->delegateWindow() : nullptr));
                    return false;
                }
                menu->perform(entry);
                return true;
            },
            std::move(done)};
}

/// What the program did, read after its event loop returned.
struct Outcome
{
    // The defaults describe a run in which nothing happened: if `finished` is never called,
    // `allTaken` stays false and `main` returns 4 instead of passing the case.
    bool mainWindowExisted = false;
    bool failed = false;
    bool allTaken = false;
};

/// What the "move" case saw of the move to the Applications folder.
struct MoveWatch
{
    QString destination;         // where the copy went, once made
    bool launched = false;       // the moved copy was started
    bool listenedAtLaunch = true; // this copy still took requests as the moved one started
    bool panelOpenAtEnd = true;  // the review panel still showed when the program ended
};

MoveWatch &moveWatch()
{
    // One object for the whole process, since the callbacks set in `main`, the steps and the final
    // check share it; it is still there after `runPurgo` has returned.
    static MoveWatch watch;
    return watch;
}

/// Whether a program of the suite's main identifier takes requests now.
bool mainProgramListens()
{
    const platform::Result<QString> path =
        platform::PrivateMessageFolder::socketPathFor(WatcherSettings::GetInstance().getMainAppBundleID());
    if (!path)
        return false;
    QLocalSocket probe;
    probe.connectToServer(*path);
    // Blocks for at most 200 ms and needs no event loop. A local socket connects as soon as the
    // listening side has it queued, so this works even when the listener belongs to the thread
    // that asks. The probe sends nothing and closes when it goes out of scope.
    return probe.waitForConnected(200);
}

/// The monitor's request of a case: the remains of two removed demo applications, each written
/// into a watcher message as the monitor writes it.
struct MonitorRequests
{
    // Both lists are sorted, for they are compared whole with `offeredPaths`. The first request is
    // opened with the program's start, the second is handed over while it runs. `main` fills
    // everything before `runPurgo`, and the steps read it afterwards.
    QStringList first;
    QStringList second;
    QString firstMessage;
    QString secondMessage;
    QString home;
};

MonitorRequests &monitorRequests()
{
    static MonitorRequests requests;
    return requests;
}

/// The top-level service files and folders of the `index`-th removed application of `tree`.
QStringList remainsOfRemovedApplication(const demo::DemoTree &tree, int index)
{
    int seen = 0;
    for (const demo::DemoApp &app : tree.apps) {
        // The counter moves only for removed applications, because `||` skips it for installed
        // ones. For index 1 the first removed application compares 0 with 1 and is passed over,
        // the second compares 1 with 1 and is taken.
        if (app.installed || seen++ != index)
            continue;
        QStringList top;
        for (const QString &path : app.serviceFiles) {
            if (path.endsWith(QStringLiteral("/.DS_Store")) || path.startsWith(tree.home + QStringLiteral("/Desktop/")))
                continue;
            // Keeps just the topmost paths, as moving a folder takes its content along. With
            // "/a/b" and "/a/b/c" listed, the second starts with "/a/b/" and is dropped; "/a/bc"
            // stays, because the slash is part of the comparison.
            const bool inside = std::any_of(app.serviceFiles.cbegin(), app.serviceFiles.cend(), [&](const QString &other) {
                return other != path && path.startsWith(other + QLatin1Char('/'));
            });
            if (!inside && QFileInfo::exists(path))
                top.append(path);
        }
        top.sort();
        return top;
    }
    return {};
}

/// Writes a message of the monitor offering `paths`; its file, or empty.
QString writeMonitorMessage(const QStringList &paths, QString *error)
{
    // The message goes to a file, and the path of that file is what the program is given to open.
    // An empty result is the sign of failure, with the reason in `error`; on success `error` is
    // left alone.
    QList<PathForRemovePtr> offered;
    for (const QString &path : paths)
        offered.append(PathForRemove::make(path, path.contains(QStringLiteral("/Preferences/")) ? 10 : 3, QStringLiteral("com.example.removed")));
    WatcherMessage message;
    message.setPathsForRemove(offered);
    const auto file = message.saveForTransmit(WatcherSettings::GetInstance().getMonitorAppBundleID());
    if (!file.ok()) {
        *error = file.error().message();
        return {};
    }
    return *file;
}

/// The removal log files there are now.
QStringList removalLogFiles()
{
    QStringList files;
    const std::optional<QString> folder = QOLog::shared()->logFolderPath();
    if (!folder)
        return files;
    QDirIterator it(*folder, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

/// Empty when exactly one removal log was added since `before` and it lists exactly `moved` as
/// moved to the home's Trash (each now there) and nothing as deleted; otherwise what is wrong.
QString checkTheNewRemovalLog(const QStringList &before, QStringList moved, const QString &home)
{
    // Logs are written by queued work. Counting the files before that work is done could find
    // none, so up to 20 seconds are spent waiting, and a timeout gets a reason of its own.
    if (!Log::waitForPendingWork(20000))
        return QStringLiteral("queued log work did not finish");
    QStringList added = removalLogFiles();
    for (const QString &file : before)
        added.removeAll(file);
    if (added.size() != 1)
        return QStringLiteral("%1 new removal logs instead of one").arg(added.size());
    QFile file(added.first());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the log %1 cannot be read").arg(added.first());
    const auto log = HRDecodedRemoveLog::decode(file.readAll());
    if (!log.ok())
        return QStringLiteral("the log %1 does not decode: %2").arg(added.first(), log.error().message());
    QStringList logged;
    // A log may spread its files over several changes; they are collected into one list. The place
    // in the Trash is checked on the disk too, so an entry that merely claims a move is caught
    // here.
    for (const HRChange &change : log->changes) {
        for (const HRRemovedFileItem &item : change.movedToTrash) {
            logged.append(item.originalPath);
            if (!item.pathInTrash.startsWith(home + QStringLiteral("/.Trash/")) || !QFileInfo::exists(item.pathInTrash))
                return QStringLiteral("%1 is logged as moved to %2, which is not in the Trash").arg(item.originalPath, item.pathInTrash);
        }
    }
    // Both sides are sorted because the order of removal is no part of the check. A file logged
    // twice still fails, since the lists then differ in length. `moved` came by value, so the
    // caller's list is untouched.
    logged.sort();
    moved.sort();
    if (logged != moved)
        return QStringLiteral("the log lists %1 as moved instead of %2").arg(logged.join(QLatin1Char(',')), moved.join(QLatin1Char(',')));
    return {};
}

/// The request window's controller, when it shows.
RemoveFromNotificationWC *requestController(AppDelegate &delegate)
{
    // The cast gives null both when there is no controller and when it is of another kind. The
    // pointer returned is not an owner, so steps ask for it anew instead of keeping it across
    // ticks.
    auto *window = dynamic_cast<RequestWindow *>(delegate.getFastRemoveCtrl());
    return window ? window->controller().get() : nullptr;
}

/// The paths the request window offers now, sorted.
QStringList offeredPaths(AppDelegate &delegate)
{
    RemoveFromNotificationWC *controller = requestController(delegate);
    // A window that is not there yet gives an empty list. It cannot equal the lists of
    // `MonitorRequests`, which `main` has checked to be non-empty, so conditions can compare
    // without a check of their own.
    if (!controller || !controller->removeData())
        return {};
    QStringList offered = controller->removeData()->itemsCollector()->itemsForRemove().keys();
    offered.sort();
    return offered;
}

/// The steps of a case, given the delegate and the menu.
std::vector<Step> stepsOf(const QString &name, AppDelegate &delegate, MainMenuDelegate *menu)
{
    // The lambdas below are copied into the steps, as this function's locals are gone when the
    // steps run. `delegate` and the `requests` references further down may be captured by
    // reference, because the objects they name outlive this call.
    const QString quitList = QString::number(int(MainMenuEntry::quit));
    const auto onlyQuitEnabled = [menu, quitList](QString *why) {
        const QStringList enabled = enabledEntries(*menu);
        if (enabled != QStringList{quitList}) {
            *why = QStringLiteral("before the start-up alerts are over only Quit is enabled; enabled: %1").arg(enabled.join(u','));
            return false;
        }
        return true;
    };
    const auto policyShown = [] { return visibleButton(QStringLiteral("LegalWindow.AcceptButton")) != nullptr; };

    if (name == QLatin1String("decline")) {
        return {
            {QStringLiteral("the privacy policy shows"), {}, policyShown},
            {QStringLiteral("only Quit is enabled, and no main window exists"),
             [&delegate, onlyQuitEnabled](QString *why) {
                 // Stricter than a hidden window: the controller itself must not have been made.
                 // `main` looks once more after the program's end and returns 5 if it exists.
                 if (delegate.getMainWindowCtrl()) {
                     *why = QStringLiteral("the main window exists before the policy was accepted");
                     return false;
                 }
                 return onlyQuitEnabled(why);
             },
             {}},
            {QStringLiteral("decline"),
             [](QString *why) {
                 *why = QStringLiteral("no Quit button shows");
                 // The reason is set beforehand and read just when the click finds no button.
                 // There is no condition to wait for, because this click ends the program and the
                 // driver may get no further tick.
                 return click(QStringLiteral("LegalWindow.QuitButton"));
             },
             {}},
        };
    }
    if (name == QLatin1String("accept")) {
        return {
            {QStringLiteral("the privacy policy shows"), {}, policyShown},
            {QStringLiteral("only Quit is enabled"), onlyQuitEnabled, {}},
            {QStringLiteral("accept"),
             [](QString *why) {
                 *why = QStringLiteral("no Accept button shows");
                 // The click is just the beginning: the step is over when the main window shows a
                 // scanned list and the start-up alerts have passed. The menu check in the next
                 // step depends on that.
                 return click(QStringLiteral("LegalWindow.AcceptButton"));
             },
             [&delegate] { return mainWindowScanned(delegate) && PGInitialAlertsManager::alertsWereShown(); }},
            {QStringLiteral("the acceptance is kept and the menu opens up"),
             [menu](QString *why) {
                 if (!ShellDefaults::isUserAcceptedPrivacyPolicy()) {
                     *why = QStringLiteral("the acceptance was not stored");
                     return false;
                 }
                 if (!menu->validateEntry(MainMenuEntry::preferences) || !menu->validateEntry(MainMenuEntry::refresh)) {
                     *why = QStringLiteral("Preferences and Rescan stay disabled after the start-up alerts");
                     return false;
                 }
                 return true;
             },
             {}},
            menuStep(menu, QStringLiteral("quit"), MainMenuEntry::quit, {}),
        };
    }
    if (name == QLatin1String("guide")) {
        const QString guideWindow = QStringLiteral("TQDiskAccessInstructionPopupWindow");
        return {
            {QStringLiteral("the privacy policy shows"), {}, policyShown},
            {QStringLiteral("accept"),
             [](QString *why) {
                 *why = QStringLiteral("no Accept button shows");
                 return click(QStringLiteral("LegalWindow.AcceptButton"));
             },
             [guideWindow] { return visibleButton(guideWindow) != nullptr; }},
            {QStringLiteral("the guide shows alone: no main window, only Quit enabled"),
             [&delegate, onlyQuitEnabled](QString *why) {
                 // Unlike in the "decline" case a controller may already exist here, as long as
                 // its window is not on show.
                 if (delegate.getMainWindowCtrl() && delegate.getMainWindowCtrl()->window()
                     && delegate.getMainWindowCtrl()->window()->isVisible()) {
                     *why = QStringLiteral("the main window shows before the guide was answered");
                     return false;
                 }
                 if (PGInitialAlertsManager::alertsWereShown()) {
                     *why = QStringLiteral("the start-up alerts count as over while the guide shows");
                     return false;
                 }
                 return onlyQuitEnabled(why);
             },
             {}},
            {QStringLiteral("Use with Limited Access leads to the main window and its access warning"),
             [guideWindow](QString *why) {
                 *why = QStringLiteral("the guide has no \"Use with Limited Access\" button");
                 // This button leads from one window to the next, so the step waits for both
                 // changes: the guide gone and the access warning there. Testing just the second
                 // could pass while the guide still stands.
                 return clickInWindow(guideWindow, QStringLiteral("Use with Limited Access"));
             },
             [guideWindow] { return visibleButton(guideWindow) == nullptr && visibleButton(QStringLiteral("TQDiskAccessAlertWindow")) != nullptr; }},
            {QStringLiteral("the warning's Proceed with notifications leads to the scanned list"),
             [](QString *why) {
                 *why = QStringLiteral("the warning has no \"Proceed with notifications\" button");
                 return clickInWindow(QStringLiteral("TQDiskAccessAlertWindow"), QStringLiteral("Proceed with notifications"));
             },
             [&delegate] {
                 return visibleButton(QStringLiteral("TQDiskAccessAlertWindow")) == nullptr && mainWindowScanned(delegate)
                        && PGInitialAlertsManager::alertsWereShown();
             }},
            {QStringLiteral("the acceptance is kept"),
             [](QString *why) {
                 *why = QStringLiteral("the acceptance was not stored");
                 return ShellDefaults::isUserAcceptedPrivacyPolicy();
             },
             {}},
            menuStep(menu, QStringLiteral("quit"), MainMenuEntry::quit, {}),
        };
    }
    if (name == QLatin1String("held")) {
        MonitorRequests &requests = monitorRequests();
        // Used by two steps: it must hold before the second request arrives and again after it.
        // Besides the windows it checks that no scan runs and no list is filled, since a scan
        // could start unseen behind the policy.
        const auto alone = [&delegate, onlyQuitEnabled](QString *why) {
            const auto manager = AppsListManager::sharedManager();
            if (requestController(delegate) || delegate.getMainWindowCtrl()) {
                *why = QStringLiteral("a request window or the main window opened before the policy was accepted");
                return false;
            }
            if (manager->isScanning() || (manager->getList() && manager->getList()->countOfApps() > 0)) {
                *why = QStringLiteral("the scan ran before the policy was accepted");
                return false;
            }
            return onlyQuitEnabled(why);
        };
        return {
            {QStringLiteral("the privacy policy shows"), {}, policyShown},
            {QStringLiteral("it shows alone: the monitor's request waits, nothing is scanned"), alone, {}},
            {QStringLiteral("a second request handed over waits too"),
             [&delegate, &requests, alone](QString *why) {
                 // Calls the delegate directly, where the "watcher" case sends its second message
                 // through the channel. `processEvents` lets queued work run before the check, so
                 // a window opened by a posted event is found now and not missed.
                 delegate.openFile(requests.secondMessage);
                 QCoreApplication::processEvents();
                 return alone(why);
             },
             {}},
            {QStringLiteral("Return accepts: the request window shows the first request"),
             [](QString *why) {
                 QWidget *policy = visibleButton(QStringLiteral("LegalWindow"));
                 *why = QStringLiteral("the policy's window does not show");
                 if (!policy)
                     return false;
                 QTest::keyClick(policy, Qt::Key_Return);
                 return true;
             },
             [&delegate, &requests] {
                 // The acceptance, a visible window and the right paths are asked together.
                 // Comparing with `first` also shows that the order is kept: the request given at
                 // the start comes before the one handed over later.
                 RemoveFromNotificationWC *controller = requestController(delegate);
                 return ShellDefaults::isUserAcceptedPrivacyPolicy() && controller && controller->requestWindow()
                        && controller->requestWindow()->isVisible() && offeredPaths(delegate) == requests.first;
             }},
            {QStringLiteral("the second request waits behind it, and no main window opened"),
             [&delegate](QString *why) {
                 *why = QStringLiteral("the second request does not wait, or the main window opened");
                 // The controller is used without a null test because the step before has waited
                 // for it. One waiting request means the second was not lost, and the paths
                 // compared before show that it did not replace the first.
                 return requestController(delegate)->waitingRequestCount() == 1 && !delegate.getMainWindowCtrl();
             },
             {}},
            menuStep(menu, QStringLiteral("quit"), MainMenuEntry::quit, {}),
        };
    }
    if (name == QLatin1String("watcher")) {
        MonitorRequests &requests = monitorRequests();
        // `act` and `done` live in `std::function`, which demands copyable captures, and a
        // `std::thread` cannot be copied. With shared pointers one thread, one flag and one list
        // of logs serve the lambdas of several steps.
        auto handOver = std::make_shared<std::thread>();
        auto handedOver = std::make_shared<std::atomic_bool>(false);
        auto logsBefore = std::make_shared<QStringList>();
        return {
            {QStringLiteral("only the request window shows, with the message's paths"), {},
             [&delegate, &requests] {
                 RemoveFromNotificationWC *controller = requestController(delegate);
                 return controller && controller->requestWindow() && controller->requestWindow()->isVisible()
                        && offeredPaths(delegate) == requests.first && controller->removeDialogVC()
                        && controller->removeDialogVC()->state() == ReviewPanelState::ready;
             }},
            {QStringLiteral("no main window"),
             [&delegate](QString *why) {
                 *why = QStringLiteral("the main window was made for a monitor's request");
                 return delegate.getMainWindowCtrl() == nullptr;
             },
             {}},
            {QStringLiteral("a second message, opened through the channel, waits"),
             [&requests, handOver, handedOver](QString *) {
                 // As the monitor opens it: the running program takes it over its channel.
                 *handOver = std::thread([message = requests.secondMessage, handedOver] {
                     *handedOver = platform::Workspace::openFile(message, QStringLiteral(PURGO_BUNDLE_DIR), true);
                 });
                 // The hand-over runs apart from the GUI thread, which has to stay free to take
                 // the message in its event loop; the result is picked up by the condition below.
                 return true;
             },
             [&delegate, handOver, handedOver] {
                 RemoveFromNotificationWC *controller = requestController(delegate);
                 // The flag becomes true when the call has returned success, so the `join` that
                 // follows has next to nothing to wait for and does not hold up the GUI thread.
                 // The thread must be joined, as destroying a joinable `std::thread` terminates
                 // the program.
                 if (!*handedOver || !controller || controller->waitingRequestCount() != 1)
                     return false;
                 handOver->join();
                 return true;
             }},
            {QStringLiteral("Remove moves the offered files to the home's Trash"),
             [&delegate, logsBefore](QString *why) {
                 SelectedFilesVC *panel = requestController(delegate)->removeDialogVC();
                 if (!panel->isMainButtonEnabled()) {
                     *why = QStringLiteral("the Remove button is disabled");
                     return false;
                 }
                 *logsBefore = removalLogFiles();
                 // The list of logs is taken before the click, so a log written during the removal
                 // counts as new when the two lists are compared later.
                 QTest::mouseClick(panel->mainButtonView(), Qt::LeftButton, {}, panel->mainButtonView()->rect().center());
                 return true;
             },
             [&delegate] {
                 const SelectedFilesVC *panel = requestController(delegate)->removeDialogVC();
                 return panel && panel->state() == ReviewPanelState::succeeded;
             }},
            {QStringLiteral("the files are in the Trash, the waiting request's files stay"),
             [&requests](QString *why) {
                 const QStringList trash = QDir(requests.home + QStringLiteral("/.Trash")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
                 for (const QString &path : requests.first) {
                     // Gone from the old place and present in the Trash are tested together, so
                     // deleting a file outright fails too. The Trash is searched by bare name; the
                     // full pairing of old and new places is checked with the removal log in the
                     // next step.
                     if (QFileInfo::exists(path) || !trash.contains(QFileInfo(path).fileName())) {
                         *why = QStringLiteral("%1 did not go to the Trash").arg(path);
                         return false;
                     }
                 }
                 for (const QString &path : requests.second) {
                     if (!QFileInfo::exists(path)) {
                         *why = QStringLiteral("%1 of the waiting request went too").arg(path);
                         return false;
                     }
                 }
                 return true;
             },
             {}},
            {QStringLiteral("a new removal log lists exactly the moved files"),
             [&requests, logsBefore](QString *why) {
                 *why = checkTheNewRemovalLog(*logsBefore, requests.first, requests.home);
                 return why->isEmpty();
             },
             {}},
            {QStringLiteral("the close button asks the scan question"),
             [&delegate](QString *) {
                 QWidget *red = requestController(delegate)->quitButton();
                 QTest::mouseClick(red, Qt::LeftButton, {}, red->rect().center());
                 return true;
             },
             [&delegate] {
                 const CloseAlertForRemoveFromNotificationWC *question = requestController(delegate)->closeAlert();
                 return question && question->closeAlert() && question->closeAlert()->isVisible();
             }},
            {QStringLiteral("Yes opens the main window and the waiting request follows"),
             [&delegate](QString *) {
                 // Two things follow from this click: the main window opens, and the waiting
                 // request moves into the request window. The condition asks for a waiting count
                 // of 0 and for `second` as the offered paths, so a request merely dropped from
                 // the queue does not pass.
                 QWidget *yes = requestController(delegate)->closeAlert()->alertDefaultButton();
                 QTest::mouseClick(yes, Qt::LeftButton, {}, yes->rect().center());
                 return true;
             },
             [&delegate, &requests] {
                 RemoveFromNotificationWC *controller = requestController(delegate);
                 return delegate.getMainWindowCtrl() && delegate.isMainWindowOpened() && controller
                        && controller->waitingRequestCount() == 0 && offeredPaths(delegate) == requests.second;
             }},
            menuStep(menu, QStringLiteral("quit"), MainMenuEntry::quit, {}),
        };
    }
    if (name == QLatin1String("move")) {
        // Functions and not values: while the steps are being built the main window may not exist
        // yet, so it is looked up each time a step runs. They use the controller unchecked, which
        // works because the first step waits for the scanned window.
        const auto applications = [&delegate] { return delegate.getMainWindowCtrl()->getApplicationsVC(); };
        const auto panel = [applications]() -> SelectedFilesVC * { return applications()->selectedFilesVC(); };
        return {
            {QStringLiteral("the main window shows the scanned list"), {},
             [&delegate] { return mainWindowScanned(delegate) && PGInitialAlertsManager::alertsWereShown(); }},
            {QStringLiteral("an application's review opens"),
             [applications](QString *why) {
                 for (const AppsContainerPtr &item : AppsListManager::sharedManager()->getList()->getAppsWithSort(-1)) {
                     // Leftovers and group containers are passed over, as the case needs an
                     // application to review. The first match is selected and its review opened;
                     // with no match the loop ends and the step fails.
                     if (!item->isLeftover() && !item->isGroupContainer()) {
                         applications()->appsListVC()->updateContentWithSelectItem(item);
                         applications()->bottomBarOnActionButtonPressed();
                         return true;
                     }
                 }
                 *why = QStringLiteral("the list holds no application");
                 return false;
             },
             [panel] { return panel() && panel()->isVisible() && panel()->isMainButtonEnabled(); }},
            {QStringLiteral("Remove offers the move, and the moved copy is started"),
             [panel](QString *) {
                 // Sets off a chain through the callbacks `main` installed: the alert is answered
                 // with its first button, `moveApp` reports the destination and
                 // `launchApplication` sets `launched`, which the condition waits for.
                 panel()->pressMainButton();
                 return true;
             },
             [] { return moveWatch().launched; }},
            {QStringLiteral("this copy quits by itself"),
             [](QString *) {
                 // Were the quit refused, the program would run on: the case fails instead.
                 QTimer::singleShot(20000, [] {
                     // The driver has no step after this one and its timer stops, so this timer is
                     // what ends a program that refuses to quit. If the program ends in time it
                     // does not fire, as it needs the event loop.
                     std::fprintf(stderr, "purgo-test-program: FAILED: the old copy still runs 20 s after the moved copy started\n");
                     QCoreApplication::exit(3);
                 });
                 return true;
             },
             {},
             true},
        };
    }
    if (name == QLatin1String("second")) {
        // The program itself, started a second time for the same user and tree: it must find
        // this copy, hand its start over and end, never run a main window of its own beside it.
        const auto second = std::make_shared<QProcess>();
        return {
            {QStringLiteral("the main window shows the scanned list, and this copy listens for another start"),
             [](QString *why) {
                 *why = QStringLiteral("this copy does not listen: a second start would run beside it");
                 // Asked as soon as the step is taken, without waiting for the scan: the channel
                 // has to be open by the driver's first tick. The condition asks again, so the
                 // step ends with this copy both scanned and reachable.
                 return mainProgramListens();
             },
             [&delegate] { return mainWindowScanned(delegate) && PGInitialAlertsManager::alertsWereShown() && mainProgramListens(); }},
            {QStringLiteral("a second start hands over to this copy and ends"),
             [second](QString *why) {
                 // The real program file, not this test. It inherits HOME and PURGO_ROOT as `main`
                 // set them, and so looks for the channel in the same tree.
                 second->setProgram(QStringLiteral(PURGO_BUNDLE_DIR "/Contents/MacOS/Purgo"));
                 second->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                 second->start();
                 if (!second->waitForStarted(20000)) {
                     *why = QStringLiteral("the second copy does not start: ") + second->errorString();
                     return false;
                 }
                 // A limit of 90 s, well inside the case's four minutes, gives the exact reason
                 // and removes the stray process. If the copy has ended by then, the timer finds
                 // `NotRunning` and does nothing.
                 QTimer::singleShot(90000, second.get(), [second] {
                     if (second->state() == QProcess::NotRunning)
                         return;
                     second->kill();
                     second->waitForFinished(5000);
                     std::fprintf(stderr, "purgo-test-program: FAILED: a second copy still runs 90 s after its start, beside this one\n");
                     QCoreApplication::exit(3);
                 });
                 return true;
             },
             [second] { return second->state() == QProcess::NotRunning; }},
            {QStringLiteral("the second copy ended with 0"),
             [second](QString *why) {
                 *why = QStringLiteral("the second copy ended with %1 (%2)")
                            .arg(second->exitCode())
                            .arg(second->exitStatus() == QProcess::NormalExit ? QStringLiteral("normally") : QStringLiteral("crashed"));
                 // The exit code has no meaning after a crash, so the kind of ending is tested
                 // along with it.
                 return second->exitStatus() == QProcess::NormalExit && second->exitCode() == 0;
             },
             {}},
            menuStep(menu, QStringLiteral("quit"), MainMenuEntry::quit, {}),
        };
    }
    if (name == QLatin1String("menu")) {
        // The order of these steps matters: sheets and the preferences are closed again before the
        // entries that follow are tried, and the shared values are filled by one step and read by
        // later ones.
        std::vector<Step> steps;
        steps.push_back({QStringLiteral("the main window shows the scanned list at once"),
                         [policyShown](QString *why) {
                             if (policyShown()) {
                                 *why = QStringLiteral("the privacy policy shows though it was accepted");
                                 return false;
                             }
                             return true;
                         },
                         [&delegate] { return mainWindowScanned(delegate) && PGInitialAlertsManager::alertsWereShown(); }});
        // Each screen of the View menu, its check mark following.
        struct Screen
        {
            const char *name;
            MainMenuEntry entry;
        };
        // Applications comes last because selecting and Show in Finder further down work on that
        // screen.
        for (const Screen &screen : {Screen{"Remaining Files", MainMenuEntry::showLeftovers}, Screen{"Extensions", MainMenuEntry::showExtensions},
                                     Screen{"Startup Programs", MainMenuEntry::showStartupItems}, Screen{"Updates", MainMenuEntry::showUpdater},
                                     Screen{"Applications", MainMenuEntry::showApplications}}) {
            // `entry` is copied into the condition, as `screen` is gone when the step runs. The
            // check marks are refreshed by a validation pass before one is read.
            steps.push_back(menuStep(menu, QStringLiteral("View, %1").arg(QLatin1String(screen.name)), screen.entry, [menu, entry = screen.entry] {
                menu->validateAll();
                return menu->action(entry)->isChecked();
            }));
        }
        // The Open With window, as a sheet of the main window, and closed again.
        steps.push_back(menuStep(menu, QStringLiteral("View, Open With"), MainMenuEntry::showDefaultApp, [menu] {
            const MainMenuState state = menu->readState();
            return state.openWithShown && state.hasSheet;
        }));
        steps.push_back({QStringLiteral("the Open With sheet closes"),
                         [&delegate](QString *) {
                             // Closed directly and then waited for: a sheet left open could lock
                             // the menu for the steps after it.
                             tq_endSheet(tq_topSheet(delegate.getMainWindowCtrl()->window()));
                             return true;
                         },
                         [menu] { return !menu->readState().hasSheet; }});
        // Holds the mode found before the first switch, on or off. The first switch has to leave
        // it and the second has to come back to it, so the case works from either setting.
        auto expertBefore = std::make_shared<bool>(false);
        steps.push_back({QStringLiteral("Expert Mode"),
                         [menu, expertBefore](QString *why) {
                             *expertBefore = AppsRemoveModeManager::shared()->isExpertModeTurnOn();
                             if (!menu->validateEntry(MainMenuEntry::expertMode)) {
                                 *why = QStringLiteral("the entry is disabled (%1)").arg(describe(menu->readState()));
                                 return false;
                             }
                             menu->perform(MainMenuEntry::expertMode);
                             return true;
                         },
                         [menu, expertBefore] {
                             // The mode, the check mark and the end of the switch are tested
                             // together. Going on while the mode may not change yet could find the
                             // next entry disabled.
                             menu->validateAll();
                             // The switch's animation is over once the mode may change again.
                             return AppsRemoveModeManager::shared()->isExpertModeTurnOn() != *expertBefore
                                    && menu->action(MainMenuEntry::expertMode)->isChecked() != *expertBefore
                                    && menu->readState().possibleToChangeMode;
                         }});
        // Select All and Deselect All act on the applications list in expert mode.
        // On the applications screen the entry selects the application on show ("Select Application").
        steps.push_back(menuStep(menu, QStringLiteral("Select All"), MainMenuEntry::selectAll, [menu] { return !menu->readState().listAllDeselected; }));
        // Select All is satisfied as soon as something is selected, `listAllDeselected` being
        // false; this step demands the opposite, that nothing is left selected.
        steps.push_back(
            menuStep(menu, QStringLiteral("Deselect All"), MainMenuEntry::deselectAll, [menu] { return menu->readState().listAllDeselected; }));
        steps.push_back(menuStep(menu, QStringLiteral("Expert Mode again"), MainMenuEntry::expertMode,
                                 [menu, expertBefore] {
                                     return AppsRemoveModeManager::shared()->isExpertModeTurnOn() == *expertBefore
                                            && menu->readState().possibleToChangeMode;
                                 }));
        // Rescan: a scan that finishes after the command.
        auto scans = std::make_shared<int>(0);
        // The observer counts from the moment the steps are built, so a start-up scan may be
        // counted too. The token is captured by the step's condition below though it is not used
        // there, which keeps it for as long as the driver holds the steps.
        auto token = std::make_shared<platform::ObserverToken>(platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::ScanFinishedNotificationName(), QVariant(), [scans](const platform::Notification &) { ++*scans; }));
        // The count when the command is given. With one scan finished before, it holds 1, and the
        // condition waits until the counter reaches 2; a list left over from the earlier scan thus
        // cannot pass for a new one.
        auto scansBefore = std::make_shared<int>(0);
        steps.push_back({QStringLiteral("Rescan"),
                         [menu, scans, scansBefore](QString *why) {
                             *scansBefore = *scans;
                             if (!menu->validateEntry(MainMenuEntry::refresh)) {
                                 *why = QStringLiteral("the entry is disabled (%1)").arg(describe(menu->readState()));
                                 return false;
                             }
                             menu->perform(MainMenuEntry::refresh);
                             return true;
                         },
                         [&delegate, scans, scansBefore, token] { return *scans > *scansBefore && mainWindowScanned(delegate); }});
        // Create Report: the save panel is answered with its proposal; the archive is written.
        auto report = std::make_shared<QString>();
        steps.push_back({QStringLiteral("Create Report"),
                         [menu, report](QString *why) {
                             if (!menu->validateEntry(MainMenuEntry::createReport)) {
                                 *why = QStringLiteral("the entry is disabled");
                                 return false;
                             }
                             // Has to be running before the command: a modal save panel spins its
                             // own event loop inside `perform`, and the timer still ticks there
                             // while this code is held up. Its parent is the application, so it
                             // outlives this lambda.
                             auto *answer = new QTimer(qApp);
                             QObject::connect(answer, &QTimer::timeout, qApp, [answer, report] {
                                 for (QWidget *widget : QApplication::topLevelWidgets()) {
                                     auto *panel = qobject_cast<QFileDialog *>(widget);
                                     if (!panel || !panel->isVisible() || panel->acceptMode() != QFileDialog::AcceptSave)
                                         continue;
                                     // Stopped first, because `accept` may run events and a second
                                     // tick would answer again. `deleteLater` is needed as the
                                     // timer is still delivering the signal that runs this code.
                                     answer->stop();
                                     answer->deleteLater();
                                     *report = panel->selectedFiles().value(0);
                                     // `accept` is protected in `QFileDialog` but public in
                                     // `QDialog`; the call is virtual, so the file dialog's own
                                     // version still runs.
                                     static_cast<QDialog *>(panel)->accept();
                                     return;
                                 }
                             });
                             answer->start(50);
                             menu->perform(MainMenuEntry::createReport);
                             return true;
                         },
                         [report] {
                             // The archive takes its extension if the chosen name had none.
                             if (report->isEmpty())
                                 return false;
                             const QFileInfo chosen(*report);
                             // Matches the chosen name with whatever ending: "report" gives the
                             // pattern "report*", which also finds "report.ext". An empty file
                             // does not count, for it may have been created and not yet written.
                             for (const QFileInfo &file : chosen.dir().entryInfoList({chosen.completeBaseName() + QStringLiteral("*")}, QDir::Files)) {
                                 if (file.size() > 0)
                                     return true;
                             }
                             return false;
                         }});
        steps.push_back(menuStep(menu, QStringLiteral("Preferences"), MainMenuEntry::preferences, [menu] { return menu->readState().preferencesOpen; }));
        steps.push_back({QStringLiteral("the View menu is locked while the preferences show"),
                         [menu](QString *why) {
                             // The lock is tested first, then the window is closed so that the
                             // entries after this step are usable. One View entry stands for the
                             // menu.
                             if (menu->validateEntry(MainMenuEntry::showLeftovers)) {
                                 *why = QStringLiteral("a View entry is enabled while the preferences show");
                                 return false;
                             }
                             const TQPreferencesWC *preferences = TQPreferencesPresenter::shared().preferencesWC();
                             preferences->window()->close();
                             return true;
                         },
                         [menu] { return !menu->readState().preferencesOpen; }});
        steps.push_back(menuStep(menu, QStringLiteral("Removal History"), MainMenuEntry::showRemovalHistory,
                                 [&delegate] {
                                     QWidget *window = delegate.getMainWindowCtrl()->window();
                                     return HRRestorationManager::shared().presenter() && tq_hasAnySheet(window);
                                 }));
        steps.push_back({QStringLiteral("the history sheet closes"),
                         [&delegate](QString *) {
                             tq_endSheet(tq_topSheet(delegate.getMainWindowCtrl()->window()));
                             return true;
                         },
                         [&delegate] { return !tq_hasAnySheet(delegate.getMainWindowCtrl()->window()); }});
        // Show in Finder of the selected application reaches the desktop's file manager.
        auto fileManager = std::make_shared<RecordingFileManager>();
        auto revealed = std::make_shared<QString>();
        steps.push_back({QStringLiteral("Show in Finder asks the file manager to show the selected application"),
                         [&delegate, menu, fileManager, revealed](QString *why) {
                             // The name is claimed here and not at the start, so the session bus
                             // matters to this step alone. The shared pointer held by both lambdas
                             // keeps the object alive until the driver goes.
                             if (!fileManager->registerOnTheBus(why))
                                 return false;
                             const std::shared_ptr<ApplicationsVC> &screen = delegate.getMainWindowCtrl()->getApplicationsVC();
                             AppsListVC *list = screen ? screen->appsListVC().get() : nullptr;
                             const auto apps = AppsListManager::sharedManager()->getList()->getAppsWithSort(-1);
                             if (!list || !list->viewWithAppsList() || apps.isEmpty()) {
                                 *why = QStringLiteral("no applications list to select in");
                                 return false;
                             }
                             list->setSelectedAppItem(apps.first());
                             *revealed = QStringLiteral("ShowItems ") + apps.first()->getInteractiveURL().toString(QUrl::FullyEncoded);
                             QWidget *window = delegate.getMainWindowCtrl()->window();
                             // The window is activated and the list given the focus before the
                             // entry is checked, as for a user working in the list. The failure
                             // message reports both, since a platform may refuse the activation.
                             window->activateWindow();
                             list->viewWithAppsList()->setFocus(Qt::OtherFocusReason);
                             if (!menu->validateEntry(MainMenuEntry::revealInFinder)) {
                                 *why = QStringLiteral("the entry is disabled with %1 selected (active %2, focus %3)")
                                            .arg(apps.first()->getInteractiveURL().toString())
                                            .arg(window->isActiveWindow())
                                            .arg(list->viewWithAppsList()->hasFocus());
                                 return false;
                             }
                             menu->perform(MainMenuEntry::revealInFinder);
                             return true;
                         },
                         [fileManager, revealed] { return fileManager->calls().contains(*revealed); }});
        // Hide puts every window away; opening the program again brings the main window back.
        steps.push_back(menuStep(menu, QStringLiteral("Hide"), MainMenuEntry::hide, [] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            // Tooltips are left out, since one may linger for a moment after the program's windows
            // have gone.
            return std::none_of(windows.cbegin(), windows.cend(), [](const QWidget *window) {
                return window->isVisible() && window->windowType() != Qt::ToolTip;
            });
        }));
        auto reopen = std::make_shared<std::thread>();
        auto reopened = std::make_shared<std::atomic_bool>(false);
        steps.push_back({QStringLiteral("opening the program again shows the main window"),
                         [reopen, reopened](QString *) {
                             // As a second start hands over: the running program takes its own bundle.
                             *reopen = std::thread([reopened] {
                                 *reopened = platform::Workspace::openFile(QStringLiteral(PURGO_BUNDLE_DIR), QStringLiteral(PURGO_BUNDLE_DIR), true);
                             });
                             return true;
                         },
                         [&delegate, reopen, reopened] {
                             if (!*reopened || !mainWindowScanned(delegate) || !delegate.isMainWindowOpened())
                                 return false;
                             reopen->join();
                             return true;
                         }});
        steps.push_back(menuStep(menu, QStringLiteral("quit"), MainMenuEntry::quit, {}));
        return steps;
    }
    return {};
}

} // namespace
} // namespace purgo

int main(int argc, char *argv[])
{
    using namespace purgo;
    if (argc < 3) {
        std::fprintf(stderr, "usage: purgo-test-program <decline|accept|guide|held|menu|watcher|move|second> <folder>\n");
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    // "second" writes its tree where a home's message folder is past what a socket's name may
    // hold (a clone deep in a long path).
    const QString folder = QString::fromLocal8Bit(argv[2])
                           + (name == QLatin1String("second") ? QStringLiteral("/") + QString(72, QLatin1Char('l')) : QString());
    // These four start with a home in which no first start is recorded, so the policy shows. For
    // the other cases it is recorded below, and they open straight into the list or the request
    // window.
    const bool freshHome = name == QLatin1String("decline") || name == QLatin1String("accept") || name == QLatin1String("guide")
                           || name == QLatin1String("held");

    QString error;
    const demo::DemoTree tree = demo::writeDemoTree(folder, demo::DemoOptions{QStringLiteral("demo"), 6, 300, 1}, &error);
    if (tree.root.isEmpty() || (!freshHome && !demo::recordFirstStartDone(folder, QStringLiteral("demo"), &error))) {
        std::fprintf(stderr, "purgo-test-program: %s\n", qPrintable(error));
        return 2;
    }
    if (name == QLatin1String("guide")) {
        // Full disk access is judged by the home's mail folder listing something: leave it empty.
        QDir mail(tree.home + QStringLiteral("/Library/Mail"));
        if (!mail.removeRecursively() || !QDir().mkpath(mail.path())) {
            std::fprintf(stderr, "purgo-test-program: the mail folder cannot be emptied\n");
            return 2;
        }
    }
    // Set before the program's objects are made and before processes are started, so the second
    // copy, which inherits the environment, finds the same home and root.
    qputenv("HOME", QFile::encodeName(tree.home));
    qputenv("PURGO_ROOT", QFile::encodeName(tree.root));
    // The program's channel for documents lives in the tree's home, so that cases running side
    // by side are separate programs rather than copies handing over to each other.
    qunsetenv("XDG_RUNTIME_DIR");
    platform::SystemRoot::set(tree.root, tree.home);
    if (name == QLatin1String("second")) {
        const platform::Result<QString> messages = platform::PrivateMessageFolder::base();
        const QString usual = (messages ? *messages : tree.home) + QLatin1Char('/') + WatcherSettings::GetInstance().getMainAppBundleID()
                              + QStringLiteral(".open");
        // Counted in encoded bytes, since that is what a socket address holds. At 107 or fewer the
        // name would still fit and the case would test the ordinary way, so it is refused before
        // the program starts.
        if (QFile::encodeName(usual).size() <= 107) {
            std::fprintf(stderr, "purgo-test-program: the tree is not deep enough: %s\n", qPrintable(usual));
            return 2;
        }
    }
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
    // The removal's scripts run the stand-ins beside the program; no Dock runs.
    const QString helpers = QStringLiteral(PURGO_BUNDLE_DIR "/Contents/MacOS");
    platform::ScriptLauncher::setAppleScriptStandInPath(helpers + QStringLiteral("/purgo-osascript"));
    platform::ScriptLauncher::setDefaultsStandInPath(helpers + QStringLiteral("/purgo-defaults"));
    platform::AdminRunner::setRunnerPath(helpers + QStringLiteral("/purgo-root-runner"));
    DockChanger::setRunningDocksSource([] { return QList<RunningDock>{}; });

    QStringList documents;
    if (name == QLatin1String("watcher") || name == QLatin1String("held")) {
        MonitorRequests &requests = monitorRequests();
        requests.home = tree.home;
        requests.first = remainsOfRemovedApplication(tree, 0);
        requests.second = remainsOfRemovedApplication(tree, 1);
        // With an empty list the comparisons in the steps would prove nothing, so the case stops
        // here.
        if (requests.first.isEmpty() || requests.second.isEmpty()) {
            std::fprintf(stderr, "purgo-test-program: the tree has no two removed applications with files\n");
            return 2;
        }
        requests.firstMessage = writeMonitorMessage(requests.first, &error);
        // Written only when the first message was, so the one test below covers both and `error`
        // still holds the first failure.
        requests.secondMessage = requests.firstMessage.isEmpty() ? QString() : writeMonitorMessage(requests.second, &error);
        if (requests.secondMessage.isEmpty()) {
            std::fprintf(stderr, "purgo-test-program: %s\n", qPrintable(error));
            return 2;
        }
        documents << requests.firstMessage;
    }

    auto outcome = std::make_shared<Outcome>();
    // Declared out here but filled in `started`, because the steps need the delegate, and emptied
    // in `finished`, because they hold references to it. The locals that `observer` captures by
    // reference have to live until `runPurgo` returns.
    std::unique_ptr<Driver> driver;
    RunPurgoObserver observer;
    observer.adjustWiring = [](ApplicationWiringOptions &options) {
        // Offline: no rule-base update check and no promotion.
        options.scan.adjustEnvironment = [](AppsListManager::Environment &environment) {
            environment.checkKnowledgeBaseForUpdates = [] {};
            environment.requestPromotionAutoShow = [] {};
        };
    };
    observer.started = [&](AppDelegate &delegate, MainMenuDelegate *menu) {
        if (!menu) {
            std::fprintf(stderr, "purgo-test-program: the program has no main menu\n");
            // `exit` has no effect before the event loop runs, so the call is queued and takes
            // place in the loop.
            QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
            return;
        }
        // This program does not live in the tree's Applications folder: no offer to move it at
        // the start; only the "move" case lets Remove offer it.
        AppsListHooks::shared().offerMoveToApplications = {};
        if (name == QLatin1String("move")) {
            // The offer answered "Move", the copy made in the tree, the moved copy's start
            // recorded: whether this copy still took requests then, as it must not.
            MoveToApplicationsManager::Environment move;
            // Answered from the event loop, as a user's click would come, and not from inside the
            // call that presents the alert.
            move.presentAlert = [](const SystemAlertPtr &alert, QWidget *, SheetCompletion handler) {
                QTimer::singleShot(0, [alert, handler] { handler(alert->responseOfButton(0)); });
            };
            // Makes just the folders of the copy, not its files, and reports the destination at
            // once. That is enough, because starting the copy is replaced below as well.
            move.moveApp = [](const QString &, const QString &to, std::function<void(std::optional<QString>)> done) {
                QDir().mkpath(to + QStringLiteral("/Contents/MacOS"));
                moveWatch().destination = to;
                done(to);
            };
            // Asks about the channel at this very moment, when a freshly started copy would look
            // for a running one. `launched` becomes true just if the path is the one `moveApp` was
            // given, so starting the old place again does not pass.
            move.launchApplication = [](const QString &path) {
                MoveWatch &watch = moveWatch();
                watch.listenedAtLaunch = mainProgramListens();
                watch.launched = path == watch.destination;
                return watch.launched;
            };
            MoveToApplicationsManager::shared().setEnvironment(std::move(move));
        } else {
            // Outside the "move" case no offer appears: the completion gets its answer at once and
            // the removal goes on, which the "watcher" case depends on.
            SelectedFilesVC::Environment panels = SelectedFilesVC::defaultEnvironment();
            panels.tryToMoveToApplications = [](QWidget *, std::function<void(bool)> completion) { completion(true); };
            SelectedFilesVC::setDefaultEnvironment(panels);
        }
        std::vector<Step> steps = stepsOf(name, delegate, menu);
        if (steps.empty()) {
            std::fprintf(stderr, "purgo-test-program: no case \"%s\"\n", qPrintable(name));
            QTimer::singleShot(0, [] { QCoreApplication::exit(2); });
            return;
        }
        driver = std::make_unique<Driver>(std::move(steps));
    };
    observer.finished = [&](AppDelegate &delegate, int) {
        // Read while the delegate still exists: `allTaken` may ask a step's condition, which uses
        // the delegate. The results are copied into `outcome` before the driver is destroyed with
        // its steps.
        outcome->mainWindowExisted = delegate.getMainWindowCtrl() != nullptr;
        if (const main_window::WindowController *controller = delegate.getMainWindowCtrl())
            moveWatch().panelOpenAtEnd = controller->getApplicationsVC()->isRemoveSelectedFilesViewVisible();
        outcome->failed = driver && driver->failed();
        outcome->allTaken = driver && driver->allTaken();
        driver.reset();
    };

    // The program's own arguments: its path and the case's documents.
    std::vector<QByteArray> arguments{QByteArray(argv[0])};
    for (const QString &document : documents)
        arguments.push_back(QFile::encodeName(document));
    std::vector<char *> programArgv;
    // The pointers are taken after the last argument was added and point into `arguments`, which
    // must not change or go away before `runPurgo` returns. `data()` gives writable buffers, as
    // `argv` has.
    for (QByteArray &argument : arguments)
        programArgv.push_back(argument.data());
    programArgv.push_back(nullptr);
    int programArgc = int(arguments.size());
    const int status = runPurgo(programArgc, programArgv.data(), observer);
    const bool failed = outcome->failed;
    const bool allTaken = outcome->allTaken;
    std::fprintf(stdout, "purgo-test-program: status %d, main window %s, %s\n", status, outcome->mainWindowExisted ? "made" : "never made",
                 allTaken ? "every step taken" : "steps left");
    std::fflush(stdout);
    // A failed step usually leaves later ones untaken as well, so 3 has to be tested before 4 to
    // keep the more telling status.
    if (failed)
        return 3;
    if (!allTaken)
        return 4;
    // The steps looked while the program ran; this looks after its end, so a main window made on
    // the way out fails too.
    if ((name == QLatin1String("decline") || name == QLatin1String("held")) && outcome->mainWindowExisted)
        return 5;
    if (name == QLatin1String("move")) {
        const MoveWatch &watch = moveWatch();
        // Both flags start as true, so a launch or an end that did not report in fails as well. If
        // both are still true, the message names the channel.
        if (watch.listenedAtLaunch || watch.panelOpenAtEnd) {
            std::fprintf(stderr, "purgo-test-program: FAILED: %s\n",
                         watch.listenedAtLaunch ? "the moved copy found this one still taking requests, and would have handed itself over to it"
                                                : "the program ended with the review panel open");
            return 6;
        }
    }
    return status;
}
