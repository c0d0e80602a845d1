#pragma once

#include "programs/purgo/delegate/FastRemoveWindow.h"

#include <memory>

namespace purgo {

class RemoveFromNotificationWC;

/// The program's removal-request window as the delegate drives it: the request window's
/// controller, kept while the delegate holds this object.
///
///     m_fastRemoveWC = std::make_unique<RequestWindow>(fromHelper, *this);
class RequestWindow final : public FastRemoveWindow
{
public:
    RequestWindow(bool fromHelper, RequestWindowHost &host);
    ~RequestWindow() override;

    void showRemoveWindowWithPaths(const QList<PathForRemovePtr> &paths, bool fromHelper) override;
    void showUpdateWindowWithItems(const QList<UpdaterItemPtr> &items, bool fromHelper) override;
    void showRemoveWindowWithAppItems(const QList<AppsContainerPtr> &items, bool fromHelper) override;
    [[nodiscard]] QWidget *window() const override;
    void closeWithOkBlock(std::function<void()> okBlock) override;
    void minimizerButtonHandler() override;
    void fullScreenButtonHandler() override;

    [[nodiscard]] const std::shared_ptr<RemoveFromNotificationWC> &controller() const { return m_controller; }

private:
    std::shared_ptr<RemoveFromNotificationWC> m_controller;
};

} // namespace purgo
