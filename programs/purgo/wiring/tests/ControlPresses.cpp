/*
 * Presses the controls a user could reach in the visible windows and finds out, for each, whether
 * the press did anything. A press is judged by comparing two text snapshots of widgets, actions,
 * watched files and the number of recorded calls, taken before and after it. The recorders put the
 * process on a private session bus and take over the opening of addresses, so they have to be
 * installed before the program first uses the session bus. pressAll restores the screen, lists its
 * controls, presses them one by one and puts windows and files back after each press. What it
 * learns stays in the object from one screen to the next, and the report methods at the end read
 * it from there.
 */
#include "programs/purgo/wiring/tests/ControlPresses.h"

#include "screens/main-window-controls/SegmentController.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/cocoa/TextView.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QProcess>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>
#include <QtGui/QAction>
#include <QtGui/QDesktopServices>
#include <QtGui/QActionGroup>
#include <QtGui/QShortcut>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QWidget>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>

namespace purgo::test {

RecordedCalls &RecordedCalls::shared()
{
    static RecordedCalls calls;
    return calls;
}

void RecordedCalls::record(const QString &call)
{
    m_calls << call;
}

// Joins the calls made after an earlier count. With a count of 3 before a press and 5 after it,
// since(3) gives the fourth and fifth calls, and an unchanged count gives an empty text.
QString RecordedCalls::since(qsizetype from) const
{
    return m_calls.mid(from).join(QStringLiteral("; "));
}

namespace {

/// Stands in for a service of the desktop on the test's bus: every call is recorded and
/// answered empty.
class RecordingService final : public QDBusVirtualObject
{
public:
    RecordingService(QString service, QObject *parent) : QDBusVirtualObject(parent), m_service(std::move(service)) {}
    // QtDBus hands over whatever is called at the registered path. Returning true means the call
    // was dealt with; false makes QtDBus answer the caller with an error.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QStringList arguments;
        // A plain string converts to a list of one element, so the join gives it back unchanged,
        // while a real list becomes one text with commas.
        for (const QVariant &argument : message.arguments())
            arguments << (argument.canConvert<QStringList>() ? argument.toStringList().join(u',') : argument.toString());
        // All three texts go into one arg() call, so a "%1" inside an argument of the call is kept
        // as text and not filled in.
        RecordedCalls::shared().record(QStringLiteral("%1.%2(%3)").arg(m_service, message.member(), arguments.join(QStringLiteral(", "))));
        QDBusMessage reply = message.createReply();
        // The caller expects an unsigned id that is not zero. The call was recorded just above, so
        // the count is at least 1 here, and it grows with each call, which keeps the ids distinct.
        if (message.member() == QLatin1String("Notify"))
            reply << uint(RecordedCalls::shared().count());
        else if (message.member() == QLatin1String("GetCapabilities"))
            reply << QStringList{QStringLiteral("actions"), QStringLiteral("body")};
        else if (message.member() == QLatin1String("GetServerInformation"))
            reply << QStringLiteral("recorder") << QStringLiteral("test") << QStringLiteral("1") << QStringLiteral("1.2");
        // A caller that wants no answer gets none, but the call still counts as handled.
        if (!message.isReplyRequired())
            return true;
        return connection.send(reply);
    }
    QString introspect(const QString &) const override { return {}; }

private:
    QString m_service;
};

/// Receives the addresses handed to the desktop.
class AddressRecorder final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
public slots:
    // The desktop services find this slot by its name in text, "open", so renaming it or changing
    // its argument breaks the handler without a compile error.
    void open(const QUrl &url) { RecordedCalls::shared().record(QStringLiteral("open %1").arg(url.toString())); }
};

/// The test's own bus daemon, ended with the process.
QProcess *g_busDaemon = nullptr;

// Runs at process exit. The daemon gets two seconds to end by itself before it is killed, so a
// daemon that hangs cannot hold up the end of the test program.
void endBusDaemon()
{
    if (g_busDaemon) {
        // Asked to end, the daemon removes its socket.
        g_busDaemon->terminate();
        if (!g_busDaemon->waitForFinished(2000))
            g_busDaemon->kill();
    }
}

QtMessageHandler g_previousHandler = nullptr;

/// An address that nothing on this system opens is logged by the workspace, not handed on.
void recordUnopenedAddresses(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category can be null, so it is tested before the comparison.
    if (context.category && qstrcmp(context.category, "purgo.platform.workspace") == 0)
        RecordedCalls::shared().record(QStringLiteral("workspace: %1").arg(message));
    // The handler only listens: each message also goes on to the handler that was installed
    // before, so the log output of the tests stays as it was.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

/// The name by which a message tells a control or view: its object name, else its text.
QString nameOrTextOf(const QObject *object)
{
    // The object name comes first because it does not change with the state of the control,
    // whereas a title may, for instance from "Start" to "Stop".
    if (!object->objectName().isEmpty())
        return object->objectName();
    if (const auto *button = qobject_cast<const Button *>(object))
        return button->title();
    // A button that shows just an icon has no text, so its tool tip has to tell it from its
    // neighbours.
    if (const auto *button = qobject_cast<const QAbstractButton *>(object))
        return button->text().isEmpty() ? button->toolTip() : button->text();
    if (const auto *action = qobject_cast<const QAction *>(object))
        return action->text();
    if (const auto *shortcut = qobject_cast<const QShortcut *>(object))
        return shortcut->key().toString();
    return {};
}

/// Qt's own parts of its widgets (a tab bar's scroll buttons, a line edit's clear item): not
/// controls of the program.
bool isPartOfAQtWidget(const QObject *object)
{
    if (object->objectName().startsWith(QLatin1String("qt_")) || object->objectName().startsWith(QLatin1String("_q_")))
        return true;
    // Looks at the direct parent alone. A button set straight into a line edit or a combo box is
    // left out, while one deeper inside a page of a tab widget is kept.
    const QObject *parent = object->parent();
    return qobject_cast<const QTabBar *>(parent) || qobject_cast<const QLineEdit *>(parent)
           || qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent);
}

bool isControlObject(const QObject *object)
{
    if (isPartOfAQtWidget(object))
        return false;
    // A separator does nothing when triggered, and an item with a submenu merely opens it. The
    // items of that submenu are actions of their own.
    if (const auto *action = qobject_cast<const QAction *>(object))
        return !action->isSeparator() && !action->menu();
    return qobject_cast<const Button *>(object) || qobject_cast<const QAbstractButton *>(object)
           || qobject_cast<const QShortcut *>(object);
}

/// Whether a user could press the control now: shown, enabled, in a window on show.
bool isPressable(const QObject *object)
{
    // The chosen segment of a segmented control is chosen already: a press on it is meant to
    // change nothing.
    if (const auto *segment = qobject_cast<const SegmentButton *>(object); segment && segment->isSelected())
        return false;
    // Button has an enabled state of its own beside the one of QWidget, and both must be on. The
    // qualified call is needed to reach the one of QWidget.
    if (const auto *button = qobject_cast<const Button *>(object))
        return button->isVisible() && button->QWidget::isEnabled() && button->isEnabled();
    if (const auto *widget = qobject_cast<const QWidget *>(object))
        return widget->isVisible() && widget->isEnabled();
    // Without a widget as its parent there is no view whose visibility could be checked, so such a
    // shortcut is not counted as pressable.
    if (const auto *shortcut = qobject_cast<const QShortcut *>(object)) {
        const auto *parent = qobject_cast<const QWidget *>(shortcut->parent());
        return shortcut->isEnabled() && parent && parent->isVisible();
    }
    if (const auto *action = qobject_cast<const QAction *>(object)) {
        if (!action->isVisible() || !action->isEnabled())
            return false;
        // An item of a view's own action list (a context menu's, say) counts when its view shows.
        const auto *parent = qobject_cast<const QWidget *>(action->parent());
        // An item whose parent is a menu counts even while the menu is closed, and so does an
        // action without a widget parent. For other parents the view must be visible.
        return !parent || qobject_cast<const QMenu *>(parent) || parent->isVisible();
    }
    return false;
}

// Keeps the first 16 hex digits, which is 8 bytes of the digest. It serves to notice that a long
// text or a file changed without holding its content in the snapshot.
QString hashed(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}

/// The rows of a model under `parent` (display text and tick), to a bound, with the rows of
/// expanded branches of a tree.
void describeRows(const QAbstractItemModel &model, const QModelIndex &parent, const QTreeView *tree, QString *out, int *budget)
{
    // The full row count is written before the bounded loop, so a row added beyond the bound still
    // changes the text. Two rows A and B, with tick values 2 and 0, give "(2)A|2;B|0;".
    const int rows = model.rowCount(parent);
    out->append(QStringLiteral("(%1)").arg(rows));
    // The budget is shared by all levels of a tree. A branch can use it up and the parent level
    // then takes one more, leaving -1, so the test must be "greater than zero" and not "unequal to
    // zero".
    for (int row = 0; row < rows && *budget > 0; ++row, --*budget) {
        const QModelIndex index = model.index(row, 0, parent);
        out->append(index.data(Qt::DisplayRole).toString());
        out->append(u'|');
        out->append(index.data(Qt::CheckStateRole).toString());
        // Rows of a closed branch are not on show and are left out, which makes opening or closing
        // a branch with rows a visible difference. For views that are not trees the pointer is
        // null and nothing is followed.
        if (tree && tree->isExpanded(index)) {
            out->append(u'{');
            describeRows(model, index, tree, out, budget);
            out->append(u'}');
        }
        out->append(u';');
    }
}

/// What a user sees of one widget on show, beside its being shown.
QString stateOf(const QWidget *widget)
{
    // The parts below are separate tests and not a chain, so a widget matching several classes
    // adds a part for each. An attribute missing here goes unnoticed by the comparison, and a
    // press that changes nothing else would be reported as having no effect.
    QString state = widget->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
    if (const auto *button = qobject_cast<const Button *>(widget))
        state += QStringLiteral(" button[%1|%2|%3]").arg(button->title()).arg(button->state()).arg(button->isEnabled());
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        state += QStringLiteral(" button[%1|%2]").arg(button->text()).arg(button->isChecked());
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        state += QStringLiteral(" label[%1]").arg(label->text());
    if (const auto *field = qobject_cast<const TQTextField *>(widget))
        state += QStringLiteral(" field[%1]").arg(field->stringValue());
    // Longer texts go in as a hash, to keep snapshots and the reported differences short.
    if (const auto *text = qobject_cast<const TQTextView *>(widget))
        state += QStringLiteral(" text[%1]").arg(hashed(text->attributedString().string.toUtf8()));
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        state += QStringLiteral(" edit[%1]").arg(edit->text());
    if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
        state += QStringLiteral(" text[%1]").arg(hashed(edit->toPlainText().toUtf8()));
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        state += QStringLiteral(" text[%1]").arg(hashed(edit->toPlainText().toUtf8()));
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        state += QStringLiteral(" combo[%1/%2]").arg(combo->currentIndex()).arg(combo->count());
    if (const auto *stack = qobject_cast<const QStackedWidget *>(widget))
        state += QStringLiteral(" stack[%1]").arg(stack->currentIndex());
    if (const auto *tabs = qobject_cast<const QTabWidget *>(widget))
        state += QStringLiteral(" tabs[%1]").arg(tabs->currentIndex());
    if (const auto *tabs = qobject_cast<const QTabBar *>(widget))
        state += QStringLiteral(" tabbar[%1]").arg(tabs->currentIndex());
    if (const auto *table = qobject_cast<const TableView *>(widget))
        state += QStringLiteral(" table[%1 rows, row %2 selected]").arg(table->numberOfRows()).arg(table->selectedRow());
    // The content of the rows is hashed, but the current row and the selection stay readable. The
    // 400 rows cover the whole view, open branches included.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget); view && view->model()) {
        QString rows;
        int budget = 400;
        describeRows(*view->model(), view->rootIndex(), qobject_cast<const QTreeView *>(view), &rows, &budget);
        QStringList selected;
        if (const QItemSelectionModel *selection = view->selectionModel()) {
            for (const QModelIndex &index : selection->selectedIndexes())
                selected << QStringLiteral("%1:%2").arg(index.row()).arg(index.column());
        }
        // The selection model promises no order for its indexes. Sorting them as text puts "10:0"
        // before "2:0", which does not matter as long as equal selections give equal texts.
        selected.sort();
        state += QStringLiteral(" view[%1 current %2 selected %3]").arg(hashed(rows.toUtf8())).arg(view->currentIndex().row()).arg(selected.join(u','));
    }
    return state;
}

// Numbers siblings that share class and name: two unnamed push buttons become "QPushButton#" and
// "QPushButton#@1". The number depends on the order of the children, so each caller has to start
// with an empty `seen` for each parent and visit the children in the same order.
QString segmentOf(const QObject *object, QHash<QString, int> *seen)
{
    const QString base = QString::fromLatin1(object->metaObject()->className()) + u'#' + object->objectName();
    const int n = (*seen)[base]++;
    return n == 0 ? base : base + u'@' + QString::number(n);
}

void snapshotWidget(const QWidget *widget, const QString &path, QMap<QString, QString> *out)
{
    // A hidden widget gets one entry and its children none. When it is shown later, its own entry
    // changes from "hidden" and the children appear as new ones.
    if (!widget->isVisible()) {
        out->insert(path, QStringLiteral("hidden"));
        return;
    }
    out->insert(path, stateOf(widget));
    QHash<QString, int> seen;
    // Child windows are passed over, because snapshot() meets them among the top-level widgets and
    // they would otherwise be listed twice.
    for (const QObject *child : widget->children()) {
        const auto *childWidget = qobject_cast<const QWidget *>(child);
        if (childWidget && !childWidget->isWindow())
            snapshotWidget(childWidget, path + u'/' + segmentOf(child, &seen), out);
    }
}

/// The key of an action in the snapshot: its holder's class and name, and its own.
QString actionKey(const QAction *action)
{
    // The address keeps apart actions with the same holder and name. An action made anew therefore
    // normally gets a new key, which differences() leaves out as an item gone and another made.
    const QObject *parent = action->parent();
    return QStringLiteral("action:%1#%2/%3#%4")
        .arg(parent ? QString::fromLatin1(parent->metaObject()->className()) : QString(), parent ? parent->objectName() : QString(),
             action->objectName(), QString::number(quintptr(action), 16));
}

/// The keys of every widget in the snapshot with their widget, as `snapshotWidget` names them.
void keysOfWidgets(const QWidget *widget, const QString &path, QHash<const QObject *, QString> *out)
{
    // The walk and the filter of children must stay the same as in snapshotWidget. If they drift
    // apart, ownKeys returns keys that the snapshot does not use, and a control's own change of
    // state is taken for an effect.
    out->insert(widget, path);
    QHash<QString, int> seen;
    for (const QObject *child : widget->children()) {
        const auto *childWidget = qobject_cast<const QWidget *>(child);
        if (childWidget && !childWidget->isWindow())
            keysOfWidgets(childWidget, path + u'/' + segmentOf(child, &seen), out);
    }
}

// The address tells two windows of the same class and name apart, so a second copy of a window
// opened by a press shows up as a new key.
QString windowKey(const QWidget *top)
{
    return QStringLiteral("window:%1#%2@%3").arg(QString::fromLatin1(top->metaObject()->className()), top->objectName(),
                                                QString::number(quintptr(top), 16));
}

// Handles events for about `ms` milliseconds, and at least once even when that is zero.
void spin(int ms)
{
    const QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents() does not itself carry out a deleteLater() requested outside a running
        // event loop. Without this line such widgets would live on and keep appearing in the
        // snapshots.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Gives the processor to other threads and processes between the passes, so that the work
        // being waited for can get on.
        QThread::msleep(2);
    } while (!deadline.hasExpired());
}

} // namespace

// Needs the application object, since the recorders become its children. Later calls return at
// once, and a failure to set up the private bus ends the program, so no test carries on against
// the user's real desktop.
void installCallRecorders()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The bus's socket lies in a folder of this process, removed when it ends.
    static QTemporaryDir busFolder;
    if (!busFolder.isValid())
        qFatal("no folder for the test's own session bus");
    // It has no parent, so the end of the application object does not delete it, and endBusDaemon
    // can still ask it to stop at process exit.
    g_busDaemon = new QProcess;
    g_busDaemon->setProgram(QStringLiteral("dbus-daemon"));
    // "--nofork" keeps the daemon the direct child that terminate() reaches, and
    // "--print-address=1" makes it write its address to standard output, which is read below.
    g_busDaemon->setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                               QStringLiteral("--address=unix:dir=") + busFolder.path(), QStringLiteral("--print-address=1")});
    // The daemon ends with this process, however it ends.
    g_busDaemon->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    g_busDaemon->start();
    QString address;
    // The daemon prints its address once it is listening, so a line read here also means that the
    // bus accepts connections. A failed start or a wait beyond five seconds leaves the address
    // empty.
    if (g_busDaemon->waitForStarted(5000) && g_busDaemon->waitForReadyRead(5000))
        address = QString::fromUtf8(g_busDaemon->readLine()).trimmed();
    if (address.isEmpty())
        qFatal("the test's own session bus did not start");
    // Registered after busFolder was constructed, so at exit it runs before the destructor of that
    // folder: first the daemon stops and removes its socket, then the folder goes.
    std::atexit(endBusDaemon);
    // Qt reads this variable when the shared session connection is first made. If that connection
    // existed already, it would stay on the former bus and the recorders would hear nothing.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    // The services' own connection: calls to them pass through the daemon as they would.
    QDBusConnection services = QDBusConnection::connectToBus(address, QStringLiteral("purgo-test-recorders"));
    const struct
    {
        const char *service;
        const char *path;
    } standIns[] = {{"org.freedesktop.FileManager1", "/org/freedesktop/FileManager1"},
                    {"org.freedesktop.Notifications", "/org/freedesktop/Notifications"}};
    for (const auto &standIn : standIns) {
        // Both steps are needed: the service name leads callers to this connection, and the object
        // at the path receives their calls.
        if (!services.registerService(QLatin1String(standIn.service))
            || !services.registerVirtualObject(QLatin1String(standIn.path), new RecordingService(QLatin1String(standIn.service), QCoreApplication::instance())))
            qFatal("the recorder of %s cannot be registered", standIn.service);
    }
    // The recorders go with the application object, at the end of the test program.
    auto *addresses = new AddressRecorder(QCoreApplication::instance());
    // While a handler is set for a scheme, QDesktopServices::openUrl() calls it and starts no
    // browser, mail program or file manager.
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), addresses, "open");
    // Info messages of this category have to be switched on, or the handler installed next would
    // not get to see them.
    QLoggingCategory::setFilterRules(QStringLiteral("purgo.platform.workspace.info=true"));
    g_previousHandler = qInstallMessageHandler(recordUnopenedAddresses);
}

ControlPresses::ControlPresses() = default;
ControlPresses::~ControlPresses() = default;

// Names the control and its holders from the outermost inwards, as in "QPushButton 'OK' in QDialog
// 'about' > QFrame". It contains no address, so pressAll can recognise a control after its window
// was made again. Two unnamed twins in one holder share a description.
QString ControlPresses::describe(const QObject *object)
{
    QString path;
    for (const QObject *p = object->parent(); p; p = p->parent()) {
        const QString name = nameOrTextOf(p);
        const QString segment = QString::fromLatin1(p->metaObject()->className()) + (name.isEmpty() ? QString() : QStringLiteral(" '%1'").arg(name));
        path = segment + (path.isEmpty() ? QString() : QStringLiteral(" > ") + path);
    }
    return QStringLiteral("%1 '%2' in %3").arg(QString::fromLatin1(object->metaObject()->className()), nameOrTextOf(object), path);
}

ControlPresses::Snapshot ControlPresses::snapshot() const
{
    Snapshot out;
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        const QString key = windowKey(top);
        if (top->isVisible()) {
            out.insert(key + QStringLiteral(":title"), top->windowTitle());
            out.insert(key + QStringLiteral(":size"), QStringLiteral("%1x%2").arg(top->width()).arg(top->height()));
            out.insert(key + QStringLiteral(":state"), QString::number(int(top->windowState())));
            // The title, size and state of the window are inserted separately because stateOf
            // describes the content of a widget and not its frame.
            snapshotWidget(top, key, &out);
        } else if (!qobject_cast<const QMenu *>(top)) {
            out.insert(key, QStringLiteral("hidden"));
        }
        for (const QAction *action : top->findChildren<QAction *>()) {
            // An item of a closed menu shows nothing until its menu opens (and is validated then).
            const auto *holder = qobject_cast<const QWidget *>(action->parent());
            if (action->isSeparator() || (holder && !holder->isVisible()))
                continue;
            out.insert(actionKey(action), QStringLiteral("%1|%2|%3|%4").arg(action->text()).arg(action->isEnabled()).arg(action->isChecked()).arg(action->isVisible()));
        }
    }
    const QMap<QString, QByteArray> files = watchedFileContents();
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        out.insert(QStringLiteral("file:") + it.key(), hashed(it.value()));
    // Makes a recorded call a difference in itself, so the wait after a press ends as soon as the
    // desktop was called, even when no widget changed.
    out.insert(QStringLiteral("calls"), QString::number(RecordedCalls::shared().count()));
    return out;
}

QMap<QString, QByteArray> ControlPresses::watchedFileContents() const
{
    QMap<QString, QByteArray> files;
    for (const QString &folder : m_watchedFolders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            // Links are left out, since the file behind one may lie outside the watched folders
            // and be no business of the test.
            if (info.isSymLink())
                continue;
            QFile file(path);
            files.insert(path, info.size() <= 256 * 1024 && file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                                             : QByteArray::number(info.size()));
        }
    }
    return files;
}

// Collects the pressable controls of the windows first and those of the menus after them, each
// object once. Without a scope function all visible windows count, and without a menu function no
// actions are taken at all.
QList<QObject *> ControlPresses::controlsOnShow() const
{
    QList<QObject *> found;
    QSet<QObject *> seen;
    const auto take = [&](QObject *object) {
        if (!seen.contains(object) && isControlObject(object) && isPressable(object)) {
            seen.insert(object);
            found << object;
        }
    };
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || qobject_cast<QMenu *>(top) || (m_scope && !m_scope(top)))
            continue;
        // findChildren() does not return the window itself, which may be a control too.
        take(top);
        for (QObject *object : top->findChildren<QObject *>()) {
            if (qobject_cast<QAction *>(object))
                continue; // items of menus are pressed from their menus, below
            take(object);
        }
    }
    if (m_menuActions) {
        for (QAction *action : m_menuActions()) {
            // An exemption of a menu item counts as used while its item exists, offered or not.
            static_cast<void>(exemptionOf(action));
            take(action);
        }
    }
    return found;
}

// Gives the first entry that fits, so a narrow exemption has to stand before a wide one of the
// same class. A null or empty name or holder fits anything.
const ControlWithoutEffect *ControlPresses::exemptionOf(const QObject *object) const
{
    for (qsizetype i = 0; i < m_exemptions.size(); ++i) {
        const ControlWithoutEffect &e = m_exemptions[i];
        // Compares the exact class name, so an exemption for a class does not cover the classes
        // derived from it.
        if (qstrcmp(object->metaObject()->className(), e.control) != 0)
            continue;
        if (e.nameOrText && *e.nameOrText && nameOrTextOf(object) != QLatin1String(e.nameOrText))
            continue;
        bool held = !e.holder || !*e.holder;
        // Any ancestor may be the holder, not just the direct parent.
        for (const QObject *p = object->parent(); p && !held; p = p->parent())
            held = qstrcmp(p->metaObject()->className(), e.holder) == 0;
        if (held) {
            // Looking up an exemption also marks it as used, which unusedExemptions() relies on.
            // The cast allows this from const methods such as controlsOnShow().
            const_cast<ControlPresses *>(this)->m_usedExemptions.insert(int(i));
            return &e;
        }
    }
    return nullptr;
}

// Gives the snapshot keys in which a change proves nothing. A check box that gets its tick has
// only shown that it was clicked, so its own entry must not pass for an effect.
QSet<QString> ControlPresses::ownKeys(const QObject *object) const
{
    // The control itself, and the buttons or items that an exclusive group unticks by itself.
    QList<const QObject *> own{object};
    if (const auto *button = qobject_cast<const QAbstractButton *>(object)) {
        if (button->group())
            for (const QAbstractButton *other : button->group()->buttons())
                own << other;
        // Exclusive buttons without a group affect their siblings under the same parent, hence the
        // search among direct children only.
        if (button->autoExclusive() && button->parent())
            for (const QAbstractButton *other : button->parent()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
                own << other;
    }
    QSet<QString> keys;
    if (const auto *action = qobject_cast<const QAction *>(object)) {
        keys << actionKey(action);
        // Choosing one item of an exclusive group takes the tick from another, so the items of the
        // group are left out together.
        if (const QActionGroup *group = action->actionGroup())
            for (const QAction *other : group->actions())
                keys << actionKey(other);
        return keys;
    }
    QHash<const QObject *, QString> widgetKeys;
    for (const QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            keysOfWidgets(top, windowKey(top), &widgetKeys);
    for (const QObject *o : own)
        if (widgetKeys.contains(o))
            keys << widgetKeys.value(o);
    return keys;
}

// Walks both maps side by side, which works because QMap keeps its keys sorted. Before {a: on, b:
// on} and after {b: off, c: on} give "a: on -> gone", "b: on -> off" and "c: none -> on".
QStringList ControlPresses::differences(const Snapshot &before, const Snapshot &after, const QSet<QString> &ignored)
{
    QStringList lines;
    auto b = before.cbegin();
    auto a = after.cbegin();
    const auto line = [&lines, &ignored](const QString &key, const QString &was, const QString &is) {
        if (ignored.contains(key))
            return;
        // What no user sees: a window or view made hidden or gone while hidden, an item made
        // for a menu or gone from one.
        const bool unseen = (was == QLatin1String("none") || was == QLatin1String("hidden"))
                            && (is == QLatin1String("gone") || is == QLatin1String("hidden"));
        const bool menuItemMadeOrGone = key.startsWith(QLatin1String("action:"))
                                        && (was == QLatin1String("none") || is == QLatin1String("gone"));
        // The key stands before the first ": " of the line. pressAll cuts it out again there, so
        // the two formats have to be changed together.
        if (!unseen && !menuItemMadeOrGone)
            lines << QStringLiteral("%1: %2 -> %3").arg(key, was, is);
    };
    while (b != before.cend() || a != after.cend()) {
        if (a == after.cend() || (b != before.cend() && b.key() < a.key())) {
            line(b.key(), b.value(), QStringLiteral("gone"));
            ++b;
        } else if (b == before.cend() || a.key() < b.key()) {
            line(a.key(), QStringLiteral("none"), a.value());
            ++a;
        } else {
            if (a.value() != b.value())
                line(a.key(), b.value(), a.value());
            ++a;
            ++b;
        }
    }
    return lines;
}

void ControlPresses::closeModalsAndPopups(QStringList *opened)
{
    // Closing one window may bring up another, or a window may refuse to go. The bound of 20
    // rounds keeps this from running forever.
    for (int guard = 0; guard < 20; ++guard) {
        // A popup lies above a modal dialog and holds the input, so it is closed first. The
        // guarded pointer is needed because closing can delete the widget before it is looked at
        // again below.
        QPointer<QWidget> open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        if (!open)
            return;
        if (opened)
            *opened << QString::fromLatin1(open->metaObject()->className());
        // Rejecting ends the dialog as a cancel does, and a loop started by its exec() returns.
        if (auto *dialog = qobject_cast<QDialog *>(open))
            dialog->reject();
        else
            open->close();
        // A widget can ignore its close event, and hiding it is then the way left to get it off
        // the screen.
        if (open && open->isVisible())
            open->hide();
    }
}

void ControlPresses::press(QObject *object)
{
    // A modal dialog or menu the press opens runs a loop of its own: the timer closes it from
    // within and records it.
    QTimer closer;
    closer.setInterval(15);
    QObject::connect(&closer, &QTimer::timeout, &closer, [this] { closeModalsAndPopups(&m_openedDuringPress); });
    closer.start();
    // Button is asked first, because it has its own performClick(). The order matches the one in
    // nameOrTextOf and isPressable.
    if (auto *button = qobject_cast<Button *>(object))
        button->performClick();
    else if (auto *button = qobject_cast<QAbstractButton *>(object))
        button->click();
    else if (auto *action = qobject_cast<QAction *>(object))
        action->trigger();
    else if (auto *shortcut = qobject_cast<QShortcut *>(object))
        Q_EMIT shortcut->activated();
    // From here on nothing closes dialogs by itself. One that opens later is found as a changed
    // window by the wait in pressAll and closed by putBack.
    closer.stop();
}

void ControlPresses::putBack(const QList<QPointer<QWidget>> &windowsBefore, const QMap<QString, QByteArray> &filesBefore)
{
    // A window the press opened late (a sheet after a scan, say) shows only once the restore
    // has run: then the windows are closed and the state restored again.
    for (int round = 0; round < 3; ++round) {
        closeModalsAndPopups(nullptr);
        bool closedAny = false;
        // The guarded copy is needed because closing one window may delete others in the list.
        QList<QPointer<QWidget>> tops;
        for (QWidget *top : QApplication::topLevelWidgets())
            tops << top;
        for (const QPointer<QWidget> &top : tops) {
            if (top && top->isVisible() && !windowsBefore.contains(top) && !qobject_cast<QMenu *>(top.data())) {
                closedAny = true;
                if (auto *dialog = qobject_cast<QDialog *>(top.data()))
                    dialog->reject();
                else
                    top->close();
                if (top && top->isVisible())
                    top->hide();
            }
        }
        // The first round restores in any case. A second or third one does so only if another
        // window had to be closed, so a quiet screen costs a single restore.
        if (round > 0 && !closedAny)
            break;
        // The files go back before the restore function runs, so that what it loads from them is
        // the former state.
        putBackFiles(filesBefore);
        if (m_restore)
            m_restore();
        settle(2500);
    }
}

void ControlPresses::putBackFiles(const QMap<QString, QByteArray> &filesBefore)
{
    const QMap<QString, QByteArray> files = watchedFileContents();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!filesBefore.contains(it.key()))
            QFile::remove(it.key());
    }
    for (auto it = filesBefore.cbegin(); it != filesBefore.cend(); ++it) {
        // A file that still has its former content is not written, so its time of change stays and
        // nothing watching it is alarmed.
        if (files.value(it.key()) == it.value())
            continue;
        // The press may have removed the folder along with the file.
        QDir().mkpath(QFileInfo(it.key()).absolutePath());
        QFile file(it.key());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(it.value());
    }
}

void ControlPresses::settle(int ms) const
{
    // Settled: no change for 150 ms (an animation may hold still for a frame or two).
    const QDeadlineTimer deadline(ms);
    Snapshot last = snapshot();
    int still = 0;
    // Three equal comparisons in a row, 50 ms apart, count as settled, and one difference sets the
    // count back to zero. At the deadline the method returns without a complaint, so a screen that
    // never rests delays the run but does not stop it.
    while (!deadline.hasExpired() && still < 3) {
        spin(50);
        Snapshot now = snapshot();
        still = now == last ? still + 1 : 0;
        last = std::move(now);
    }
}

// `screen` is a label for the reports; the caller, or the restore function, has to bring that
// screen up. A control that showed an effect on an earlier screen is not pressed again, while one
// without an effect gets another try on each screen where it appears.
void ControlPresses::pressAll(const QString &screen)
{
    if (m_restore)
        m_restore();
    settle(2500);
    if (m_beforePress)
        m_beforePress();
    const QList<QObject *> controls = controlsOnShow();
    // A press or a restore may delete controls further down the list, so they are held by guarded
    // pointers and skipped once gone.
    QList<QPointer<QObject>> guarded;
    for (QObject *object : controls)
        guarded << QPointer<QObject>(object);
    for (const QPointer<QObject> &object : guarded) {
        if (!object)
            continue;
        // The index is keyed by address, so an entry is trusted only while its guarded pointer
        // still holds the object.
        qsizetype index = m_index.value(object.data(), -1);
        if (index >= 0 && !m_controls[index].object)
            index = -1; // the old control went; another took its address
        const QString description = describe(object);
        if (index < 0) {
            // The same control of a window made again counts as the one before.
            for (qsizetype i = 0; i < m_controls.size() && index < 0; ++i)
                if (m_controls[i].description == description && (!m_controls[i].object || !isPressable(m_controls[i].object)))
                    index = i;
            if (index >= 0) {
                m_controls[index].object = object;
                m_index.insert(object.data(), index);
            }
        }
        if (index < 0) {
            index = m_controls.size();
            // The exemption is looked up while the object exists and kept with the entry, because
            // withoutEffect() may run after the object is gone.
            m_controls.append(Control{object, description, {}, {}, exemptionOf(object)});
            m_index.insert(object.data(), index);
        }
        if (!m_controls[index].effect.isEmpty())
            continue; // shown to have an effect already
        if (m_beforePress)
            m_beforePress();
        QPointer<QObject> target = object.data();
        if (!isPressable(target)) {
            // A press before closed its window and the restore made the window again: the control
            // of the new window stands for it.
            target = nullptr;
            for (QObject *candidate : controlsOnShow())
                if (describe(candidate) == description && !m_index.contains(candidate)) {
                    // Just candidates without an entry are taken, so a twin with the same
                    // description that is already tracked is not pressed in place of this one.
                    target = candidate;
                    break;
                }
            if (!target) {
                if (qEnvironmentVariableIsSet("PURGO_TRACE_PRESSES"))
                    std::fprintf(stderr, "not pressable now: %s\n", qPrintable(description));
                continue; // a press before left it hidden or disabled, and restoring did not bring it back
            }
            m_controls[index].object = target;
            m_index.insert(target, index);
        }
        // Such a control keeps an empty list of screens, so neverPressed() names it and
        // withoutEffect() does not.
        if (const ControlWithoutEffect *exempt = exemptionOf(target); exempt && exempt->leftUnpressed)
            continue;
        QList<QPointer<QWidget>> windowsBefore;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                windowsBefore << top;
        const QMap<QString, QByteArray> filesBefore = watchedFileContents();
        // Two snapshots are taken 20 ms apart without a press. What differs between them moves by
        // itself, such as a progress display, and its keys are ignored when the press is judged.
        const Snapshot first = snapshot();
        spin(20);
        if (!target || !isPressable(target))
            continue; // its view went or hid on its own (a list reloaded) before its press
        m_controls[index].screens << screen;
        const Snapshot before = snapshot();
        QSet<QString> ignored = ownKeys(target);
        // Takes the key from a line of differences(): "window:QWidget#main@5f0:title: A -> B"
        // gives "window:QWidget#main@5f0:title". The colons inside that key have no space after
        // them.
        for (const QString &line : differences(first, before, {}))
            ignored << line.section(QStringLiteral(": "), 0, 0);

        const qsizetype callsBefore = RecordedCalls::shared().count();
        // The list is filled by the timer in press(), so what an earlier press left in it has to
        // go first.
        m_openedDuringPress.clear();
        press(target);
        QStringList changed;
        const QDeadlineTimer deadline(m_patienceMs);
        // Looks at least once after the press, and stops at the first difference or opened dialog.
        // A control without any effect costs the full patience.
        do {
            spin(10);
            changed = differences(before, snapshot(), ignored);
        } while (changed.isEmpty() && m_openedDuringPress.isEmpty() && !deadline.hasExpired());

        // An opened dialog outranks a recorded call, and a call outranks a changed widget. The
        // text stays empty when nothing happened, and that is how the rest of the class recognises
        // a control without effect.
        QString effect;
        if (!m_openedDuringPress.isEmpty())
            effect = QStringLiteral("opened %1").arg(m_openedDuringPress.join(u','));
        else if (RecordedCalls::shared().count() > callsBefore)
            effect = QStringLiteral("called %1").arg(RecordedCalls::shared().since(callsBefore));
        else if (!changed.isEmpty())
            effect = changed.first() + (changed.size() > 1 ? QStringLiteral(" (and %1 more)").arg(changed.size() - 1) : QString());
        if (index < m_controls.size())
            m_controls[index].effect = effect;
        if (qEnvironmentVariableIsSet("PURGO_TRACE_PRESSES"))
            std::fprintf(stderr, "pressed on %s: %s: %s\n", qPrintable(screen), qPrintable(description), qPrintable(effect.left(200)));
        // Comes after the effect is noted, since restoring changes the screen again and may itself
        // make calls.
        putBack(windowsBefore, filesBefore);
    }
}

// Names controls that were pressed at least once and never showed an effect, unless an exemption
// covers them. Controls that were met but not pressed are left to neverPressed().
QStringList ControlPresses::withoutEffect() const
{
    QStringList lines;
    for (const Control &control : m_controls) {
        if (!control.effect.isEmpty())
            continue;
        // Asks again for a live object, because the exemption kept in the entry was looked up when
        // the control was first met.
        if (control.exemption || (control.object && exemptionOf(control.object)))
            continue;
        if (!control.screens.isEmpty())
            lines << QStringLiteral("%1 (pressed on %2)").arg(control.description, control.screens.join(QStringLiteral(", ")));
    }
    // Sorting makes the report independent of the order of the presses, and controls with the same
    // line are reported once.
    lines.sort();
    lines.removeDuplicates();
    return lines;
}

// An exemption does not keep a control out of this list, so the ones left unpressed on purpose are
// named here as well.
QStringList ControlPresses::neverPressed() const
{
    QStringList lines;
    for (const Control &control : m_controls)
        if (control.effect.isEmpty() && control.screens.isEmpty())
            lines << control.description;
    lines.sort();
    lines.removeDuplicates();
    return lines;
}

// Keeps the order in which the controls were first met, and keeps equal lines.
QStringList ControlPresses::effects() const
{
    QStringList lines;
    for (const Control &control : m_controls)
        if (!control.effect.isEmpty())
            lines << control.description + QStringLiteral(": ") + control.effect;
    return lines;
}

// An entry listed here matched no control looked up during the run, so it may be outdated or
// misspelt. A null name or holder is printed as an empty text.
QStringList ControlPresses::unusedExemptions() const
{
    QStringList lines;
    for (qsizetype i = 0; i < m_exemptions.size(); ++i)
        if (!m_usedExemptions.contains(int(i)))
            lines << QStringLiteral("%1 '%2' in %3").arg(QLatin1String(m_exemptions[i].control), QLatin1String(m_exemptions[i].nameOrText),
                                                         QLatin1String(m_exemptions[i].holder));
    return lines;
}

} // namespace purgo::test

#include "ControlPresses.moc"
