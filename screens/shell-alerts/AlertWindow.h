#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace purgo {

class AlertsController;

/// The main application's own alert: an icon, a bold title, a message, up to two buttons, an
/// optional underlined read-more link and an optional do-not-show-again check box. It is shown
/// as a sheet by its `AlertsController` and asks it to take it down again; each control runs the
/// block its creator attached (there is no response code).
///
/// Every property is set before the window loads (the controller shows the alert), except
/// `setWidth`, which works on the loaded window, and the blocks, read when a control is used.
///
///     auto alert = controller->alert(u"Title"_s, u"Text"_s, u"Open"_s, std::nullopt, 2);
///     alert->setFirstButtonAction([] { open(); });
///     controller->show(alert);
class AlertWindow final : public QObject, public std::enable_shared_from_this<AlertWindow>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertWindow)

public:
    using Action = std::function<void()>;
    using DecisionAction = std::function<void(bool)>;

    /// A new alert of `controller` with the layout's interface file; the window is not loaded.
    [[nodiscard]] static std::shared_ptr<AlertWindow> alertWithController(const std::shared_ptr<AlertsController> &controller,
                                                                          qint32 layout);
    /// "AlertWindowLayout1" (1), "AlertWindowLayout2" (2), else "AlertWindowDefaultLayout".
    [[nodiscard]] static QString alertNibNameForLayout(qint32 layout);
    /// The height of a loaded window without a check-box row.
    static constexpr int heightWithoutCheckbox = 155;

    ~AlertWindow() override;

    [[nodiscard]] const QString &windowNibName() const { return m_nibName; }
    /// Loads the window on first use.
    [[nodiscard]] QWidget *window();
    [[nodiscard]] bool isWindowLoaded() const { return m_window != nullptr; }

    void makeFirstButtonDefault() { m_closeByPressingEnter = true; }
    [[nodiscard]] bool closeByPressingEnter() const { return m_closeByPressingEnter; }

    [[nodiscard]] std::optional<QImage> icon() const { return m_icon; }
    void setIcon(std::optional<QImage> icon) { m_icon = std::move(icon); }
    [[nodiscard]] std::optional<QString> title() const { return m_title; }
    void setTitle(std::optional<QString> title) { m_title = std::move(title); }
    [[nodiscard]] std::optional<QString> text() const { return m_text; }
    void setText(std::optional<QString> text) { m_text = std::move(text); }
    [[nodiscard]] std::optional<QString> firstButtonTitle() const { return m_firstButtonTitle; }
    void setFirstButtonTitle(std::optional<QString> title) { m_firstButtonTitle = std::move(title); }
    [[nodiscard]] std::optional<QString> secondButtonTitle() const { return m_secondButtonTitle; }
    void setSecondButtonTitle(std::optional<QString> title) { m_secondButtonTitle = std::move(title); }
    [[nodiscard]] std::optional<QString> infoButtonTitle() const { return m_infoButtonTitle; }
    void setInfoButtonTitle(std::optional<QString> title) { m_infoButtonTitle = std::move(title); }

    void setFirstButtonAction(Action action) { m_firstButtonAction = std::move(action); }
    void setSecondButtonAction(Action action) { m_secondButtonAction = std::move(action); }
    void setInfoButtonAction(Action action) { m_infoButtonAction = std::move(action); }
    void setEscAction(Action action) { m_escAction = std::move(action); }
    void setCheckboxAction(Action action) { m_checkboxAction = std::move(action); }
    void setCheckboxActionWithUserDesision(DecisionAction action) { m_checkboxActionWithUserDesision = std::move(action); }
    void setFirstButtonTitle(const QString &title, Action action);
    void setSecondButtonTitle(const QString &title, Action action);
    void setInfoButtonTitle(const QString &title, Action action);

    [[nodiscard]] bool hasCheckboxHandler() const { return m_checkboxAction || m_checkboxActionWithUserDesision; }
    [[nodiscard]] std::shared_ptr<AlertsController> controller() const { return m_controller.lock(); }

    /// Fixes the loaded window's width (not resizable afterwards).
    void setWidth(double width);
    /// Asks the controller to take this alert down; the window itself is not closed here.
    void close();

    // Actions of the controls.
    void okButtonPressed();
    void cancelButtonPressed();
    void escPressed();
    void infoButtonPressed();
    void readMoreButtonSelector() { infoButtonPressed(); }
    /// Key code 36 (Return) presses the first button when it is the default one.
    void keyDown(int keyCode);

    // The loaded controls (null before loading), for the layouts and for tests.
    [[nodiscard]] QLabel *alertTitleField() const { return m_alertTitleField; }
    [[nodiscard]] QLabel *alertSubtitleField() const { return m_alertSubtitleField; }
    [[nodiscard]] QPushButton *okButton() const { return m_okButton; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancelButton; }
    [[nodiscard]] QCheckBox *checkboxButton() const { return m_checkboxButton; }
    [[nodiscard]] QLabel *alertIcon() const { return m_alertIcon; }
    [[nodiscard]] QPushButton *readMoreButton() const { return m_readMoreButton; }
    /// The button row's horizontal position, and the check box's.
    [[nodiscard]] int buttonsPosX() const { return m_buttonsPosX; }
    [[nodiscard]] int checkboxPosX() const { return m_checkboxPosX; }
    [[nodiscard]] bool collapseCheckboxConstraintActive() const { return m_collapseCheckbox; }

private:
    AlertWindow(QString nibName, std::weak_ptr<AlertsController> controller);
    void loadWindow();
    void windowDidLoad();
    void layOut();
    void runCheckbox(bool confirmed);

    friend struct AlertWindowNibs;

    QString m_nibName;
    QPointer<QWidget> m_window;
    QLabel *m_alertTitleField = nullptr;
    QLabel *m_alertSubtitleField = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QCheckBox *m_checkboxButton = nullptr;
    QLabel *m_alertIcon = nullptr;
    QPushButton *m_readMoreButton = nullptr;
    int m_checkboxPosX = 0;
    int m_buttonsPosX = 0;
    bool m_collapseCheckbox = true;
    int m_layoutWidth = 0;

    bool m_closeByPressingEnter = false;
    std::optional<QImage> m_icon;
    std::optional<QString> m_title;
    std::optional<QString> m_text;
    std::optional<QString> m_firstButtonTitle;
    std::optional<QString> m_secondButtonTitle;
    std::optional<QString> m_infoButtonTitle;
    Action m_firstButtonAction;
    Action m_secondButtonAction;
    Action m_infoButtonAction;
    Action m_escAction;
    Action m_checkboxAction;
    DecisionAction m_checkboxActionWithUserDesision;
    std::weak_ptr<AlertsController> m_controller;
};

} // namespace purgo
