/*
 * Ties a checkable menu item to the watchdog's persistent safe mode. Choosing the item writes the
 * opposite mode through the manager, and opening a menu that holds it reads the mode back, so
 * changes made elsewhere show up too. The watchdog is looked up anew at each use, and the mode is
 * not stored here.
 */
#include "toolkit/guard-ui/LimitedTimePerformerMenuController.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidgetAction>

namespace purgo {

LimitedTimePerformerMenuController &LimitedTimePerformerMenuController::shared()
{
    static auto *instance = new LimitedTimePerformerMenuController; // Lives as long as the process.
    return *instance;
}

LimitedTimePerformerMenuController::LimitedTimePerformerMenuController(ControllerProvider provider, QObject *parent)
    : QObject(parent)
    , m_provider(std::move(provider))
{
}

LimitedTimePerformerMenuController::~LimitedTimePerformerMenuController() = default;

std::shared_ptr<LimitedTimePerformerController> LimitedTimePerformerMenuController::controller() const
{
    return m_provider ? m_provider() : LimitedTimePerformerController::shared();
}

void LimitedTimePerformerMenuController::setUpWithMenuItem(QAction *menuItem, QAction *alternateMenuItem)
{
    // Both items are needed; with one missing nothing is connected and `m_menuItem` stays null, so
    // validation answers false.
    if (!menuItem || !alternateMenuItem)
        return;
    connect(menuItem, &QAction::triggered, this, [this] { safeModeAction(); });
    connect(alternateMenuItem, &QAction::triggered, this, [this] { safeModeAlterAction(); });
    menuItem->setText(LimitedTimePerformerControllerLocalizable::safeModeMenuItemTitle());
    menuItem->setCheckable(true);
    m_menuItem = menuItem;
    // The item is meant to be seen only while Option is held; the menu builder shows it so.
    menuItem->setProperty("keyEquivalentModifierMask", int(Qt::AltModifier));
    // The partner draws nothing.
    if (auto *widgetAction = qobject_cast<QWidgetAction *>(alternateMenuItem)) {
        // The widget action takes ownership of this widget, and its fixed size of 0 by 0 leaves
        // nothing to see.
        auto *empty = new QWidget;
        empty->setFixedSize(0, 0);
        widgetAction->setDefaultWidget(empty);
    } else {
        alternateMenuItem->setText(QString());
    }
    // Validate whenever a menu holding the items opens.
    for (QAction *item : {menuItem, alternateMenuItem}) {
        // This finds the menus that hold the items now, so add the items to their menu before
        // calling set-up.
        for (QObject *owner : item->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(owner)) {
                connect(menu, &QMenu::aboutToShow, item, [this, item] { item->setEnabled(validateMenuItem(item)); });
            }
        }
    }
}

bool LimitedTimePerformerMenuController::validateMenuItem(QAction *item)
{
    // The null test must come first: before set-up `m_menuItem` is null too, so a null item would
    // compare equal and then be dereferenced.
    if (!item || item != m_menuItem)
        return false;
    item->setChecked(controller()->isSafe());
    return true;
}

void LimitedTimePerformerMenuController::safeModeAction()
{
    const auto watchdog = controller();
    watchdog->manager()->setIsSafe(!watchdog->isSafe());
    // Qt has already flipped the check mark of a triggered item; setting it from the watchdog
    // makes it show the mode really in force.
    if (m_menuItem)
        m_menuItem->setChecked(watchdog->isSafe());
}

void LimitedTimePerformerMenuController::safeModeAlterAction()
{
}

} // namespace purgo
