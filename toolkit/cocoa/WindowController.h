#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace purgo {

/// Owns one window and shows it. The window is deleted with the controller (unless it was given
/// a parent widget meanwhile).
class WindowController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowController)

public:
    explicit WindowController(QWidget *window = nullptr, QObject *parent = nullptr);
    ~WindowController() override;

    [[nodiscard]] QWidget *window() const { return m_window; }
    /// Takes `window`; a window held before is deleted.
    void setWindow(QWidget *window);

    /// Shows the window, brings it to the front and makes it key. `sender` is not used here.
    virtual void showWindow(QObject *sender);

private:
    QPointer<QWidget> m_window;
};

} // namespace purgo
