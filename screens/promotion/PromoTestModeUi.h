#pragma once

#include "engine/promotion/PromoModeManager.h"

#include <QtGui/QKeySequence>

#include <memory>

QT_BEGIN_NAMESPACE
class QAction;
class QMenu;
class QWidget;
QT_END_NAMESPACE

namespace purgo {

/// The promotion test mode in menus and windows.
class PromoTestModeUi final
{
public:
    PromoTestModeUi() = delete;

    /// Appends the manager's two hidden items ("Test Mode", "Reset Promo Data") to `menu`. Their
    /// key equivalents (Command + Shift + Control, here Ctrl + Shift + Meta, with T and R) work
    /// anywhere in the application while the menu exists, although the items are never shown.
    /// Returns the two actions, owned by the menu.
    static QList<QAction *> addShortcutsTo(QMenu &menu, const std::shared_ptr<PromoModeManager> &manager);

    /// In test mode, puts the small grey dot near the top trailing corner of `view`, where it
    /// stays when the view is resized; outside test mode nothing. Returns the mark, owned by
    /// the view, or null.
    static QWidget *addTestModeMark(QWidget &view, const PromoModeManager &manager);

    /// The key sequence of a hidden item.
    [[nodiscard]] static QKeySequence keySequence(const PromoModeManager::ShortcutItem &item);
};

} // namespace purgo
