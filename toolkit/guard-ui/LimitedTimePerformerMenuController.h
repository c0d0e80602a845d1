#pragma once

#include "foundation/guard/LimitedTimePerformerController.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QAction>

#include <functional>
#include <memory>

namespace purgo {

/// Drives the hidden "Safe Mode" item of the Help menu: its check mark follows persistent safe
/// mode, choosing it switches the mode (from the next scan start). The partner item draws
/// nothing and is never enabled.
///
///     LimitedTimePerformerMenuController::shared().setUpWithMenuItem(safeModeAction, partnerAction);
class LimitedTimePerformerMenuController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LimitedTimePerformerMenuController)

public:
    using ControllerProvider = std::function<std::shared_ptr<LimitedTimePerformerController>()>;

    [[nodiscard]] static LimitedTimePerformerMenuController &shared();
    /// With the watchdog controller of `provider` (tests); null: the shared controller.
    explicit LimitedTimePerformerMenuController(ControllerProvider provider = {}, QObject *parent = nullptr);
    ~LimitedTimePerformerMenuController() override;

    /// Connects both items; called once when the menu is built. The items stay the menu's.
    void setUpWithMenuItem(QAction *menuItem, QAction *alternateMenuItem);
    /// Whether `item` is enabled; for the Safe Mode item also sets its check mark.
    bool validateMenuItem(QAction *item);
    void safeModeAction();
    void safeModeAlterAction();

    [[nodiscard]] QAction *menuItem() const { return m_menuItem; }

private:
    std::shared_ptr<LimitedTimePerformerController> controller() const;

    ControllerProvider m_provider;
    QPointer<QAction> m_menuItem;
};

} // namespace purgo
