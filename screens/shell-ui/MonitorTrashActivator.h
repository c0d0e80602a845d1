#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace purgo {

/// Switches the Trash monitor on through the settings switch and reports one result.
class MonitorTrashActivator final
{
public:
    enum class Result { succeeded = 0, failed = 1 };

    /// Switches the monitor on; `completion` gets `Result::succeeded` whatever the login item
    /// reported, on the thread the switch completes on. The window is not used.
    void activateForWindow(QWidget *window, std::function<void(Result)> completion);
    /// The same with the result as its raw value.
    void activateForWindow(QWidget *window, std::function<void(int)> completion);
};
using MonitorTrashActivatorPtr = std::shared_ptr<MonitorTrashActivator>;

} // namespace purgo
