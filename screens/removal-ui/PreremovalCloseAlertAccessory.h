#pragma once

#include "engine/removal-engine/PreOperationsCloseAlertManager.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QTableWidget;

namespace purgo {

/// One row of the close alert's list: the application's icon and name.
class ApplicationToCloseCellView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApplicationToCloseCellView)

public:
    explicit ApplicationToCloseCellView(const AppNameWithIcon &app, QWidget *parent = nullptr);

    [[nodiscard]] QLabel *appNameLabel() const { return m_appNameLabel; }
    [[nodiscard]] QLabel *appIconView() const { return m_appIconView; }

private:
    QLabel *m_appIconView; // owned by the widget tree
    QLabel *m_appNameLabel;
};

/// The accessory view of the close alert: the running applications in a one-column list of
/// 26-point rows, at most 150 points high (more rows scroll), and the explanatory text beneath,
/// 450 points wide.
class PreremovalCloseAlertAccessoryViewController final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreremovalCloseAlertAccessoryViewController)

public:
    static constexpr int rowHeight = 26;
    static constexpr int viewWidth = 450; // the width of the view, in points
    static constexpr int maximumTableHeight = 150;
    static inline const QString cellId = QStringLiteral("AppToRemoveCellView");

    explicit PreremovalCloseAlertAccessoryViewController(QWidget *parent = nullptr);

    /// Shows the list and the text and sizes the view: the list min(26 × n, 150) high, the view
    /// 450 wide and as high as the text, the list and 8 points.
    void configure(const QList<AppNameWithIcon> &apps, const QString &text);

    [[nodiscard]] int numberOfRows() const { return int(m_apps.size()); }
    /// The cell of a row; null for a row outside the list.
    [[nodiscard]] ApplicationToCloseCellView *viewForRow(int row) const;
    [[nodiscard]] int tableViewHeight() const;
    [[nodiscard]] QTableWidget *tableView() const { return m_tableView; }
    [[nodiscard]] QLabel *labelBeneath() const { return m_labelBeneath; }
    [[nodiscard]] const QList<AppNameWithIcon> &apps() const { return m_apps; }

private:
    QList<AppNameWithIcon> m_apps;
    QTableWidget *m_tableView; // owned by the widget tree
    QLabel *m_labelBeneath;
};

/// The close alert's accessory as the engine sees it; the alert's host shows `view()`.
class PreremovalCloseAlertAccessoryWidget final : public PreremovalCloseAlertAccessory
{
public:
    PreremovalCloseAlertAccessoryWidget();
    ~PreremovalCloseAlertAccessoryWidget() override;

    void configure(const QList<AppNameWithIcon> &apps, const QString &text) override;
    /// The view; the host takes it into its alert (it then owns it).
    [[nodiscard]] PreremovalCloseAlertAccessoryViewController *view() const { return m_view; }

    /// The factory the start-up wiring gives `PreOperationsCloseAlertManager::setAccessoryFactory`.
    [[nodiscard]] static std::shared_ptr<PreremovalCloseAlertAccessory> make();

private:
    QPointer<PreremovalCloseAlertAccessoryViewController> m_view;
};

} // namespace purgo
