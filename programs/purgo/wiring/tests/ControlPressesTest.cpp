// The press check itself, on small windows of one control each: a control whose handler does
// nothing (or that nothing handles) is named; one whose handler changes what a user sees, writes
// a setting, opens a dialog or reaches the desktop passes.
#include "programs/purgo/wiring/tests/ControlPresses.h"

#include "toolkit/cocoa/Button.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDesktopServices>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace purgo::test {
namespace {

/// One small window: a label, a second view, and the control under test named "probe".
struct ProbeWindow
{
    // Declared first because the label, the second view and the menu take its address as their
    // parent. It owns all three and deletes them when it goes.
    QWidget window;
    QLabel *label = new QLabel(QStringLiteral("before"), &window);
    QWidget *other = new QWidget(&window);
    QMenu *menu = new QMenu(&window);
    // Set by the test before a case builds its control, because a handler copies the path at build
    // time.
    QString settingsFolder;
};

struct PressCase
{
    const char *what;
    bool hasEffect;
    // Adds the control to a window that already has its layout but is not yet shown.
    std::function<void(ProbeWindow &)> build;
};

// Needs the window's layout to be set already, since it is used without a check for null. The
// button comes back unconnected, and a case that connects nothing to it relies on that.
QPushButton *probeButton(ProbeWindow &w)
{
    auto *button = new QPushButton(QStringLiteral("Probe"), &w.window);
    button->setObjectName(QStringLiteral("probe"));
    w.window.layout()->addWidget(button);
    return button;
}

// Built once, on first call. The builders capture nothing themselves and get their window as an
// argument, so no case holds on to a window that is gone.
const QList<PressCase> &pressCases()
{
    static const QList<PressCase> cases = {
        {"a button connected to nothing", false, [](ProbeWindow &w) { probeButton(w); }},
        {"a button whose handler does nothing", false,
         [](ProbeWindow &w) { QObject::connect(probeButton(w), &QPushButton::clicked, &w.window, [] {}); }},
        {"a button whose handler changes a label", true,
         [](ProbeWindow &w) {
             // The label's pointer is copied into the handler, and the label is also the
             // connection's context, so the connection ends with it.
             QObject::connect(probeButton(w), &QPushButton::clicked, w.label, [l = w.label] { l->setText(QStringLiteral("after")); });
         }},
        {"a button whose handler hides a view a moment later", true,
         [](ProbeWindow &w) {
             // The view is still visible when the click returns and goes about 60 ms later, so a
             // check that compared only right after the press would wrongly name this button.
             QObject::connect(probeButton(w), &QPushButton::clicked, w.other, [o = w.other] { QTimer::singleShot(60, o, [o] { o->hide(); }); });
         }},
        {"a check box whose handler does nothing (it only ticks itself)", false,
         [](ProbeWindow &w) {
             auto *box = new QCheckBox(QStringLiteral("Probe"), &w.window);
             box->setObjectName(QStringLiteral("probe"));
             w.window.layout()->addWidget(box);
             // The press does change the box's own tick, and the case expects that change alone
             // not to count as an effect.
             QObject::connect(box, &QCheckBox::toggled, &w.window, [](bool) {});
         }},
        {"a check box that disables another view", true,
         [](ProbeWindow &w) {
             auto *box = new QCheckBox(QStringLiteral("Probe"), &w.window);
             box->setObjectName(QStringLiteral("probe"));
             w.window.layout()->addWidget(box);
             // The box starts unticked, so the press gives on = true and the other view becomes
             // disabled.
             QObject::connect(box, &QCheckBox::toggled, w.other, [o = w.other](bool on) { o->setEnabled(!on); });
         }},
        {"a button that does nothing beside a label that changes by itself", false,
         [](ProbeWindow &w) {
             QObject::connect(probeButton(w), &QPushButton::clicked, &w.window, [] {});
             auto *ticks = new QTimer(w.label);
             // The text grows by a dot about every 5 ms, "before", "before.", "before..", with or
             // without a press. Such a change must not be credited to the button.
             QObject::connect(ticks, &QTimer::timeout, w.label, [l = w.label] { l->setText(l->text() + u'.'); });
             ticks->start(5);
         }},
        {"a menu item whose handler does nothing (its menu alone takes its signal)", false,
         [](ProbeWindow &w) {
             QAction *item = w.menu->addAction(QStringLiteral("Probe"));
             item->setObjectName(QStringLiteral("probe"));
             QObject::connect(item, &QAction::triggered, &w.window, [] {});
         }},
        {"a menu item that opens a modal dialog", true,
         [](ProbeWindow &w) {
             QAction *item = w.menu->addAction(QStringLiteral("Probe"));
             item->setObjectName(QStringLiteral("probe"));
             QObject::connect(item, &QAction::triggered, &w.window, [win = &w.window] {
                 QMessageBox box(QMessageBox::Question, QStringLiteral("Sure?"), QStringLiteral("Sure?"), QMessageBox::Yes | QMessageBox::No, win);
                 // exec() runs its own event loop and returns only once the box is closed, so the
                 // press cannot finish while the question is open.
                 box.exec();
             });
         }},
        {"a shortcut whose handler does nothing", false,
         [](ProbeWindow &w) {
             // A shortcut is no widget and takes no place in the layout; it belongs to the window
             // as a plain child object.
             auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), &w.window);
             shortcut->setObjectName(QStringLiteral("probe"));
             QObject::connect(shortcut, &QShortcut::activated, &w.window, [] {});
         }},
        {"a shortcut that hides a view", true,
         [](ProbeWindow &w) {
             auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), &w.window);
             shortcut->setObjectName(QStringLiteral("probe"));
             QObject::connect(shortcut, &QShortcut::activated, w.other, [o = w.other] { o->hide(); });
         }},
        {"a toolkit button whose action does nothing", false,
         [](ProbeWindow &w) {
             auto *button = new Button(&w.window);
             button->setObjectName(QStringLiteral("probe"));
             button->setToggle(true);
             w.window.layout()->addWidget(button);
             QObject::connect(button, &Button::activated, &w.window, [] {});
         }},
        {"a toolkit button whose action writes a setting", true,
         [](ProbeWindow &w) {
             auto *button = new Button(&w.window);
             button->setObjectName(QStringLiteral("probe"));
             w.window.layout()->addWidget(button);
             // The folder is copied here, at build time. Were it still empty, the path would
             // become "/settings.plist", outside the watched folder.
             QObject::connect(button, &Button::activated, &w.window, [folder = w.settingsFolder] {
                 QFile file(folder + QStringLiteral("/settings.plist"));
                 if (file.open(QIODevice::WriteOnly))
                     file.write("<plist/>");
             });
         }},
        {"a button that opens an address", true,
         [](ProbeWindow &w) {
             // This handler touches neither a widget nor a file, so the request to open the
             // address is the only effect there is to notice.
             QObject::connect(probeButton(w), &QPushButton::clicked, &w.window,
                              [] { QDesktopServices::openUrl(QUrl(QStringLiteral("https://example.org/help"))); });
         }},
    };
    return cases;
}

// Each case's window is pressed on its own; a control without effect fails by name, one with an
// effect passes, and the window's state and the settings are back as they were after the press.
TEST(ControlPressesTest, APressWithoutEffectIsNamedAndOneWithAnEffectPasses)
{
    installCallRecorders();
    for (const PressCase &c : pressCases()) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so a file written in one cannot be seen in the next. It
        // outlives the window and the press check, which are declared after it.
        QTemporaryDir settings;
        ASSERT_TRUE(settings.isValid());
        ProbeWindow w;
        w.settingsFolder = settings.path();
        w.window.setObjectName(QStringLiteral("probeWindow"));
        // Must come before the case's builder, which adds its control through window.layout().
        auto *layout = new QVBoxLayout(&w.window);
        layout->addWidget(w.label);
        layout->addWidget(w.other);
        c.build(w);
        w.window.show();
        // An empty QWidget has no size hint of its own; the fixed size gives it an area, so hiding
        // it is a visible change.
        w.other->setFixedSize(10, 10);

        ControlPresses presses;
        // Compares addresses, so other top-level windows, a dialog for instance, are outside the
        // scope.
        presses.setScope([&w](const QWidget *window) { return window == &w.window; });
        presses.setWatchedFolders({settings.path()});
        // The menu is never popped up here, so its actions are handed over directly. The list is
        // empty for cases that add no menu item.
        presses.setMenuActions([&w] { return w.menu->actions(); });
        presses.pressAll(QStringLiteral("probe"));

        // Without this, a probe that was never found would leave the list of failures empty and a
        // case with an effect would pass unpressed.
        EXPECT_EQ(presses.pressedCount(), 1) << presses.effects().join(u'\n').toStdString();
        const QStringList without = presses.withoutEffect();
        if (c.hasEffect) {
            EXPECT_TRUE(without.isEmpty()) << without.join(u'\n').toStdString();
        } else {
            // Stops the test here on a mismatch, because first() below needs a non-empty list.
            ASSERT_EQ(without.size(), 1) << presses.effects().join(u'\n').toStdString();
            EXPECT_TRUE(without.first().contains(QLatin1String("'probe' in QWidget 'probeWindow'"))) << without.first().toStdString();
        }
        EXPECT_FALSE(QFile::exists(settings.filePath(QStringLiteral("settings.plist")))) << "the setting was not put back";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog stayed open";
    }
}

// An exemption keeps its control out of the failures and is reported as used; one that names no
// control is reported as unused.
TEST(ControlPressesTest, AnExemptionNamesItsControlAndAStaleOneIsTold)
{
    ProbeWindow w;
    w.window.setObjectName(QStringLiteral("probeWindow"));
    new QVBoxLayout(&w.window);
    // Connected to nothing, so only the exemption can keep it out of the failures.
    probeButton(w);
    w.window.show();
    ControlPresses presses;
    presses.setScope([&w](const QWidget *window) { return window == &w.window; });
    presses.setExemptions({{"QPushButton", "probe", "QWidget", false, "kept for the test"},
                           {"QPushButton", "nothing of that name", "", false, "stale"}});
    presses.pressAll(QStringLiteral("probe"));
    EXPECT_TRUE(presses.withoutEffect().isEmpty()) << presses.withoutEffect().join(u'\n').toStdString();
    // The text ends after "in " because the stale exemption gives an empty window class. Comparing
    // the whole list also shows that the first exemption was counted as used.
    EXPECT_EQ(presses.unusedExemptions(), QStringList{QStringLiteral("QPushButton 'nothing of that name' in ")});
}

} // namespace
} // namespace purgo::test
