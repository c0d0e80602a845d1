#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace purgo {
class SystemAlert;
using SystemAlertPtr = std::shared_ptr<SystemAlert>;
} // namespace purgo

namespace purgo {

/// Builds and shows two recurring system alerts as sheets, each of which the user can switch
/// off with its do-not-show-again check box: the question whether to rescan after files were
/// restored from the Trash, and the notice that the default application of a file extension
/// changed. Main thread only.
class StandardAlertBuilder final : public std::enable_shared_from_this<StandardAlertBuilder>
{
public:
    [[nodiscard]] static std::shared_ptr<StandardAlertBuilder> make();

    /// The window the default-application notice is attached to (held weakly).
    [[nodiscard]] QWidget *window() const { return m_window; }
    void setWindow(QWidget *window) { m_window = window; }
    /// The rescan question while it is shown.
    [[nodiscard]] const SystemAlertPtr &currentAlert() const { return m_currentAlert; }

    /// Asks on `window` whether to rescan; `completion` gets true exactly when "Rescan" was
    /// chosen, false at once (without a sheet) when the question is switched off. A ticked box
    /// switches the question off for later restorations.
    void displayRescanQuestionAlertAfterFilesRestorationWithWindow(QWidget *window, std::function<void(bool)> completion);

    /// Tells on `window()` that `appName` now opens `fileExtension` files (`count` extensions);
    /// nothing without a window or when the notice is switched off.
    void showDefaultApplicationChangedNotice(const QString &appName, const QString &fileExtension, qint64 count);

private:
    StandardAlertBuilder() = default;

    QPointer<QWidget> m_window;
    SystemAlertPtr m_currentAlert;
};

} // namespace purgo
