#pragma once

#include "engine/removal-tasks/AlertSheetHost.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace purgo {

/// Shows the task layer's sheet alerts for real: as coloured system alerts on a window.
/// The answer is the pressed button's index (−1 when the sheet ended otherwise) and whether the
/// do-not-show-again box was ticked. Without a window the alert is answered −1 at once.
class WindowAlertSheetHost final : public AlertSheetHost
{
public:
    explicit WindowAlertSheetHost(QWidget *window) : m_window(window) {}

    void showSheetAlert(const SheetAlert &alert, std::function<void(int button, bool suppressed)> done) override;

    [[nodiscard]] QWidget *window() const { return m_window; }

private:
    QPointer<QWidget> m_window;
};

} // namespace purgo
