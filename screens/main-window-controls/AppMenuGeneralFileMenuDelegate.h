#pragma once

#include <QtCore/QtGlobal>

class QAction;

namespace purgo {

/// The File menu's commands on the item of the screen on show, answered by the list in focus.
class AppMenuGeneralFileMenuDelegate
{
public:
    enum Action : qint64 { revealInFinder = 0, getInfo = 1 };

    virtual ~AppMenuGeneralFileMenuDelegate() = default;
    [[nodiscard]] virtual bool canPerformAppMenuAction(qint64 action, QAction *menuItem) = 0;
    virtual void performAppMenuAction(qint64 action) = 0;
};

} // namespace purgo
