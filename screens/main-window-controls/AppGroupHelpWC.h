#pragma once

#include "screens/main-window-controls/FloatingWindows.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/WindowController.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <optional>

namespace purgo {

class Window;

/// The bubble's background: a light grey fill with rounded corners.
class AppGroupHelpView final : public internal::RoundedFillView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppGroupHelpView)

public:
    explicit AppGroupHelpView(QWidget *parent = nullptr);
};

/// A small floating bubble with one plain-text message and a close button, shown next to a
/// point of the screen: the login-item help of the details pane and the reason a file could
/// not be removed. Its window (`AllowRemovingWindow`) closes as soon as it stops being key. One
/// window for the whole process.
///
///     AppGroupHelpWC::sharedController().showControllerAtPosition(QCursor::pos(), message);
class AppGroupHelpWC final : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppGroupHelpWC)

public:
    AppGroupHelpWC();

    [[nodiscard]] static AppGroupHelpWC &sharedController();

    /// Nothing without a message; else shows the bubble above `position` (screen coordinates)
    /// with the message as plain text. While shown, only the text and the place change.
    void showControllerAtPosition(const QPoint &position, const std::optional<QString> &message);
    /// Shows the bubble (fading in) without changing its text or place; nothing while shown.
    void showControllerAtPosition(const QPoint &position);
    /// Fades out in 0.2 s, then closes.
    void hideItself();
    void closeButtonPressed() { hideItself(); }

    [[nodiscard]] bool isVisible() const { return m_visible; }
    /// Counts the bubble as shown or not; its window tells it so after closing itself.
    void setVisible(bool visible) { m_visible = visible; }
    [[nodiscard]] Window *helpWindow() const;
    [[nodiscard]] QLabel *messageLabel() const { return m_messageLabel; }
    [[nodiscard]] Button *closeButton() const { return m_closeButton; }

private:
    void windowDidLoad();

    bool m_visible = false;
    QPointer<QLabel> m_messageLabel;
    QPointer<Button> m_closeButton;
};

} // namespace purgo
