/*
 * Keeps one replaceable callback in a function-local static; window() calls it on each request and
 * gives null while none is set.
 */
#include "screens/shell-ui/ShellMainWindow.h"

namespace purgo {

namespace {

std::function<QWidget *()> &provider()
{
    static std::function<QWidget *()> instance;
    return instance;
}

} // namespace

void ShellMainWindow::setProvider(std::function<QWidget *()> newProvider)
{
    provider() = std::move(newProvider);
}

QWidget *ShellMainWindow::window()
{
    return provider() ? provider()() : nullptr;
}

} // namespace purgo
