#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

class QWidget;

namespace purgo {

/// What a test driver asks of a program running on a real window system. With the environment
/// variable PURGO_DESKTOP_PROBE naming a folder, the program watches that folder for a request
/// file `<program>.request` (the executable's name), one command a line:
///
///     report <id>            writes the report below
///     state <id>             the same without the cut texts (cheap enough to ask for while
///                            waiting), with `busy` (below)
///     flush <id>             the state once every frame the program has to draw is drawn and
///                            the window system has taken it (what a screen grab then shows)
///     trigger <id> <title>   validates the menu holding the entry titled <title> (as the menu
///                            does when it opens) and triggers the entry when it is enabled
///     key <id> <sequence>    the same for the entry with that shortcut ("Ctrl+2")
///     close <id> <class>     closes the shown top-level windows of that class
///     entries <id>           the report with every menu entry's title (disabled ones marked)
///     texts <id>             the report with every shown text (or accessible name), its
///                            widget's class, its rectangle on the screen and whether it is
///                            enabled
///     widgets <id>           the report with every shown widget's class, place in its
///                            window and least width (which one claims a layout's room)
///     activate <id> <class>  raises the shown window of that class and makes it active
///     press <id> <title>     clicks the shown, enabled push button with that title
///     click <id> <name>      a left click at the middle of the shown top-level window with
///                            that object name, sent to the widget under that point
///     clickText <id> <text>  the same at the middle of the shown widget that shows <text>
///                            or has it as accessible name (a list row's name, an icon button)
///     point <id> <text>      moves the pointer to the middle of that widget (it hovers it)
///     clickAt <id> <x> <y>   a left click at that point of the screen, on the widget there of
///                            the topmost window there
///
/// and answers each with `<program>.report` (JSON, written atomically, carrying the command's
/// id). Without the variable nothing is watched and nothing costs anything.
class DesktopProbe final
{
public:
    /// Registers the probe to start with the application object; call before it exists (main).
    static void startWithApplication();

    /// The shown top-level windows with their frames, their window-system identifiers
    /// (`winId`), which one is active, and every visible text that is cut by
    /// its widget's rectangle (a label, button or text field narrower or lower than its text),
    /// by a parent's edge (`clipped`; a scroll area's viewport does not count), or whose drawn
    /// letters run above or below its rectangle (`inkOutside`: pixels above, below), or whose
    /// letters run over those of another text of the same parent (`overlaps`: that text). Each carries
    /// `elide`: "middle" or "head" where the field's style shortens the text on purpose, "tail"
    /// where it truncates the end, empty where the text is simply cut off. A label of another
    /// kind takes part when it has the invocable methods `QString stringValue()` and
    /// `QSize textSizeForWidth(int)` (the room its text takes, margins included, at a width),
    /// and tells how it shortens a text through `QString truncation()` where it has that.
    [[nodiscard]] static QJsonObject report();
    /// The report's windows without their cut texts, with `busy` (below).
    [[nodiscard]] static QJsonObject state();
    /// What the program is busy with now, one line each, empty when it is at rest: tasks
    /// running or queued on its queues (also for the main thread) or due within a quarter of a
    /// second (the next step of an animation run on timers), a finite animation of Qt's
    /// that runs, and a shown scene (a layer view) that moves or waits to move and is not yet
    /// driven as a loop. A driver waits for it to be empty rather than for a fixed time.
    [[nodiscard]] static QJsonArray busy();
    /// The texts of `window` cut by their widgets, as in the report.
    [[nodiscard]] static QJsonArray cutTexts(QWidget *window);
    /// Triggers the menu entry titled `title` (mnemonic marks ignored); false when no enabled
    /// entry has that title.
    static bool trigger(const QString &title);
};

} // namespace purgo
