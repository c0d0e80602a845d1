// Every control of the main window as the program opens it on the demo tree of `./run.sh`: each
// button, menu item and shortcut of every window shown is connected to a handler, and a control
// left unwired is named with the window it is in.
#include "programs/purgo/wiring/tests/DemoTreeStart.h"
#include "programs/purgo/wiring/tests/MainWindowOffline.h"

#include "engine/apps-list/AppsList.h"
#include "screens/main-window/WindowController.h"
#include "toolkit/cocoa/Button.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QShortcut>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace purgo::test {
namespace {

constexpr qint64 kScanPatienceMs = 5 * 60 * 1000;

// QObject::receivers is protected; a pointer to it taken through a class of our own reads it on
// any object without pretending the object is of that class.
struct ReceiversOf : QObject
{
    static int count(const QObject *object, const char *signal)
    {
        int (QObject::*receivers)(const char *) const = &ReceiversOf::receivers;
        return (object->*receivers)(signal);
    }
};

/// "Class 'name' in Window > Parent" for a failure message.
QString describe(const QObject *object)
{
    QString path;
    for (const QObject *p = object->parent(); p; p = p->parent())
        path = QString::fromLatin1(p->metaObject()->className()) + (path.isEmpty() ? QString() : QStringLiteral(" > ") + path);
    return QStringLiteral("%1 '%2' in %3").arg(QString::fromLatin1(object->metaObject()->className()), object->objectName(), path);
}

/// The signals through which a control hands on what the user did with it; none connected fails.
bool connected(const QObject *object)
{
    if (qobject_cast<const Button *>(object))
        return ReceiversOf::count(object, SIGNAL(activated())) > 0;
    if (qobject_cast<const QAbstractButton *>(object))
        return ReceiversOf::count(object, SIGNAL(clicked(bool))) + ReceiversOf::count(object, SIGNAL(pressed())) +
                   ReceiversOf::count(object, SIGNAL(released())) + ReceiversOf::count(object, SIGNAL(toggled(bool))) > 0;
    if (qobject_cast<const QAction *>(object))
        return ReceiversOf::count(object, SIGNAL(triggered(bool))) + ReceiversOf::count(object, SIGNAL(toggled(bool))) > 0;
    if (qobject_cast<const QShortcut *>(object))
        return ReceiversOf::count(object, SIGNAL(activated())) > 0;
    return true;
}

/// The controls that no handler takes by design, each with its reason: class, the class of a
/// window or view that holds it.
struct Unhandled
{
    const char *control;
    const char *holder;
    const char *reason;
};
constexpr Unhandled kUnhandled[] = {
    {"purgo::BlinkingButton", "purgo::BottomBarView",
     "the bottom bar's recommendation alert button stays hidden: a recommendation is presented at once instead"},
};

bool unhandledByDesign(const QObject *object)
{
    for (const Unhandled &u : kUnhandled) {
        if (qstrcmp(object->metaObject()->className(), u.control) != 0)
            continue;
        for (const QObject *p = object->parent(); p; p = p->parent())
            if (qstrcmp(p->metaObject()->className(), u.holder) == 0)
                return true;
    }
    return false;
}

TEST(MainWindowControlsEndToEnd, EveryButtonMenuItemAndShortcutOfTheOpenWindowIsConnected)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const auto tree = startOnDemoTree(dir.filePath(QStringLiteral("demo-root")), demo::DemoOptions{QStringLiteral("demo"), 24, 2000, 1}, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    wireMainWindowOffline(QStringLiteral(PURGO_MACOS_DIR));
    const auto window = createMainWindow();
    window->window()->resize(1152, 712);
    window->showWindow();
    const auto manager = AppsListManager::sharedManager();
    ASSERT_TRUE(spinUntil([&] { return manager->getList()->countOfApps() > 0 && !manager->isScanning(); }, kScanPatienceMs))
        << "the scan did not finish";

    int controls = 0;
    QStringList unwired;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QObject *object : top->findChildren<QObject *>()) {
            const bool control = qobject_cast<Button *>(object) || qobject_cast<QAbstractButton *>(object) ||
                                 qobject_cast<QAction *>(object) || qobject_cast<QShortcut *>(object);
            if (!control)
                continue;
            ++controls;
            if (!connected(object) && !unhandledByDesign(object))
                unwired << describe(object);
        }
    }
    unwired.sort();
    EXPECT_GT(controls, 0);
    EXPECT_TRUE(unwired.isEmpty()) << controls << " controls, unwired:\n" << unwired.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace purgo::test
