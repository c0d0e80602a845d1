/*
 * Answers questions about displays, the pointer and modifier keys from Qt, with the screen list
 * and the modifiers replaceable by tests. The window and main-screen lookups build on the one
 * screen list, so a replaced list affects them all. The replacements are static state shared by
 * the process and last until they are reset.
 */
#include "toolkit/cocoa/Screens.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace purgo {

namespace {

// An unset optional means Qt's screens; a set but empty list means that there is no screen at all.
std::optional<QList<ScreenInfo>> &testScreens()
{
    static std::optional<QList<ScreenInfo>> screens;
    return screens;
}

std::function<Qt::KeyboardModifiers()> &testModifiers()
{
    static std::function<Qt::KeyboardModifiers()> modifiers;
    return modifiers;
}

} // namespace

QList<ScreenInfo> Screens::screens()
{
    if (testScreens())
        return *testScreens();
    QList<ScreenInfo> result;
    if (!qGuiApp)
        return result;
    QList<QScreen *> all = QGuiApplication::screens();
    QScreen *primary = QGuiApplication::primaryScreen();
    // The other methods rely on the primary screen being first, so it is moved to the front.
    if (primary && all.removeOne(primary))
        all.prepend(primary);
    for (QScreen *screen : all)
        result.append({screen->name(), screen->geometry(), screen->availableGeometry(), screen->devicePixelRatio()});
    return result;
}

std::optional<ScreenInfo> Screens::screenOfWindow(const QWidget *window)
{
    if (!window)
        return std::nullopt;
    // A child widget is accepted too: its top-level window counts, with the window's decorations.
    const QRect frame = window->window()->frameGeometry();
    const QList<ScreenInfo> all = screens();
    for (const ScreenInfo &screen : all) {
        if (screen.frame.contains(frame.center()))
            return screen;
    }
    std::optional<ScreenInfo> best;
    qint64 bestArea = 0;
    for (const ScreenInfo &screen : all) {
        const QRect overlap = screen.frame.intersected(frame);
        // The area is computed in 64 bits so that large rectangles do not overflow. On equal areas
        // the earlier screen stays, since only a larger one replaces it.
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (!overlap.isEmpty() && area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

std::optional<ScreenInfo> Screens::mainScreen()
{
    const QWidget *key = qApp ? QApplication::activeWindow() : nullptr;
    if (!key)
        return std::nullopt;
    return screenOfWindow(key);
}

std::optional<ScreenInfo> Screens::activeScreen()
{
    // There may be an active window and still no main screen, when that window overlaps none; the
    // first screen then stands in.
    if (auto main = mainScreen())
        return main;
    const QList<ScreenInfo> all = screens();
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}

int Screens::primaryScreenHeight()
{
    const QList<ScreenInfo> all = screens();
    return all.isEmpty() ? 0 : all.first().frame.height();
}

QPointF Screens::mouseLocation()
{
    return QCursor::pos();
}

Qt::KeyboardModifiers Screens::currentModifiers()
{
    // An empty function counts as false, which selects Qt's state.
    if (testModifiers())
        return testModifiers()();
    return qGuiApp ? QGuiApplication::keyboardModifiers() : Qt::KeyboardModifiers();
}

void Screens::setScreensForTesting(std::optional<QList<ScreenInfo>> screens)
{
    testScreens() = std::move(screens);
}

void Screens::setModifiersForTesting(std::function<Qt::KeyboardModifiers()> modifiers)
{
    testModifiers() = std::move(modifiers);
}

} // namespace purgo
