#pragma once

#include <QtWidgets/QWidget>

#include <functional>

namespace purgo {

/// The main window controller's window (`getMainWindowCtrl` of the application delegate), for
/// the shell's dialogs when their caller gives no window. Set by the start-up wiring of the
/// program's entry; until then there is none. GUI thread.
class ShellMainWindow final
{
public:
    ShellMainWindow() = delete;

    static void setProvider(std::function<QWidget *()> provider);
    /// The main window, or null.
    [[nodiscard]] static QWidget *window();
};

} // namespace purgo
