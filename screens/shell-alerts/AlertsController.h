#pragma once

#include "screens/shell-alerts/AlertWindow.h"

#include <QtCore/QPointer>
#include <QtCore/QList>

#include <memory>
#include <optional>

namespace purgo {

/// Names the window that carries the alert sheets.
class AlertsControllerDataSource
{
public:
    virtual ~AlertsControllerDataSource() = default;
    [[nodiscard]] virtual QWidget *alertsWindowOwner() = 0;
};

/// Makes the custom alerts, shows them as sheets of the window its data source names, keeps
/// each shown alert alive, and takes it down when the alert closes itself. Main thread only.
class AlertsController final : public std::enable_shared_from_this<AlertsController>
{
public:
    [[nodiscard]] static std::shared_ptr<AlertsController> make();

    [[nodiscard]] std::shared_ptr<AlertsControllerDataSource> dataSource() const { return m_dataSource.lock(); }
    /// Held weakly.
    void setDataSource(const std::weak_ptr<AlertsControllerDataSource> &dataSource) { m_dataSource = dataSource; }

    /// A new alert of `layout`, its first button the default one.
    [[nodiscard]] std::shared_ptr<AlertWindow> alert(qint32 layout);
    /// The same with its texts set.
    [[nodiscard]] std::shared_ptr<AlertWindow> alert(const QString &title, const QString &text,
                                                     const std::optional<QString> &firstButtonTitle,
                                                     const std::optional<QString> &secondButtonTitle, qint32 layout);

    /// Shows `alert` as a sheet of the owner window; false (and nothing kept) without a window,
    /// a data source or an owner window.
    [[nodiscard]] bool show(const std::shared_ptr<AlertWindow> &alert);
    /// Ends the alert's sheet and, once the main queue runs again, lets the alert go.
    void hide(const std::shared_ptr<AlertWindow> &alert);

    [[nodiscard]] const QList<std::shared_ptr<AlertWindow>> &alerts() const { return m_alerts; }
    [[nodiscard]] bool contains(const std::shared_ptr<AlertWindow> &alert) const { return m_alerts.contains(alert); }

private:
    AlertsController() = default;

    QList<std::shared_ptr<AlertWindow>> m_alerts; // each alert once
    std::weak_ptr<AlertsControllerDataSource> m_dataSource;
};

} // namespace purgo
