#pragma once

#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/Window.h"
#include "toolkit/cocoa/WindowController.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "toolkit/cocoa/WindowRelations.h"

#include <QtCore/QPointer>

#include <memory>

namespace purgo {


/// The question the removal-request window asks before the program would quit: "Would you like
/// to scan all applications on your disk?", with a check box that stops it being asked again
/// ("KEY_dontShowAlertForRemoveFromNotification"). Shown as a sheet of the request window; "Yes"
/// ends it with 1, "No" with 0.
///
///     m_closeAlert = CloseAlertForRemoveFromNotificationWC::create();
///     m_closeAlert->showForWindow(window, [](ModalResponse answer) { … });
///
/// GUI thread.
class CloseAlertForRemoveFromNotificationWC final : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CloseAlertForRemoveFromNotificationWC)

public:
    static constexpr int width = 420;

    /// A new controller with its window made at once.
    [[nodiscard]] static std::unique_ptr<CloseAlertForRemoveFromNotificationWC> create();
    CloseAlertForRemoveFromNotificationWC();
    ~CloseAlertForRemoveFromNotificationWC() override;

    /// Attaches the question as a sheet of `window`; `completionHandler` gets the answer.
    void showForWindow(QWidget *window, SheetCompletion completionHandler);
    /// Store the check box, end the sheet with 1 (yes) or 0 (no) and hide the question.
    void onPressedYes() { answer(1); }
    void onPressedNo() { answer(0); }

    // The question's parts, for tests.
    [[nodiscard]] Window *closeAlert() const { return m_pCloseAlert; }
    [[nodiscard]] Button *checkboxButton() const { return m_checkboxButton; }
    [[nodiscard]] CustomButton *alertDefaultButton() const { return m_alertDefaultButton; }
    [[nodiscard]] CustomButton *alertAlternateButton() const { return m_alertAlternateButton; }
    [[nodiscard]] TQTextViewContainer *titleTextContainer() const { return m_titleTextContainer; }
    [[nodiscard]] TQTextViewContainer *closeAlertTextContainer() const { return m_closeAlertTextContainer; }

private:
    void windowDidLoad();
    void configureTitleLabel();
    void configureDescriptionLabel();
    void configureCheckboxTitle();
    void layoutContent();
    void answer(ModalResponse response);

    QPointer<Window> m_pCloseAlert;
    QPointer<QWidget> m_pContentView;
    QPointer<Button> m_checkboxButton;
    QPointer<CustomButton> m_alertDefaultButton;
    QPointer<CustomButton> m_alertAlternateButton;
    QPointer<TQTextViewContainer> m_closeAlertTextContainer;
    QPointer<TQTextViewContainer> m_titleTextContainer;
};

} // namespace purgo
