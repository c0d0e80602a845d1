/*
 * Provides a form for trying out alerts: the controller's constructor registers a form builder,
 * then loads the form with itself as owner. The builder fills in the controller's widget pointers
 * and hands over the window. Each press of the show button reads the current form values, builds a
 * new AlertWindowCore from them and shows it as a sheet on the form's window.
 */
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/alert/AlertTestWindow.h"

#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/Window.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

const QString &alertTestNibName()
{
    static const QString name = QStringLiteral("AlertTestWindowController");
    return name;
}

bool isOn(const QPointer<TQCheckboxButton> &checkbox)
{
    // A null pointer, as before the form is built or after the widget is deleted, counts as
    // unticked.
    return checkbox && checkbox->isOn();
}

QString textOf(const QPointer<QLineEdit> &field)
{
    // A missing field reads as empty text, just as a missing checkbox reads as off.
    return field ? field->text() : QString();
}

// The form "AlertTestWindowController": a titled window with one row per part of the alert and
// a button that shows it.
bool buildAlertTestForm(QObject *owner)
{
    auto *controller = qobject_cast<AlertTestWindowController *>(owner);
    // An owner of another type is refused before any widget is created, so there is nothing to
    // clean up.
    if (!controller)
        return false;
    auto *window = new Window(QRect(0, 0, 480, 420), WindowStyleMask::titled | WindowStyleMask::closable);
    window->setWindowTitle(QStringLiteral("Alert Test"));
    auto *content = new View;
    window->setContentView(content);
    auto *form = new QFormLayout(content);

    // The controls get `content` as their parent, which makes Qt delete them together with the
    // form.
    const auto checkbox = [content](const QString &title) {
        auto *box = new TQCheckboxButton(content);
        box->setTitle(title);
        box->setMinimumSize(200, 20);
        return box;
    };
    const auto field = [content](const QString &text) { return new QLineEdit(text, content); };

    controller->titleTextField = field(QStringLiteral("Title"));
    form->addRow(QStringLiteral("Title"), controller->titleTextField);
    controller->messageTextField = field(QStringLiteral("Message"));
    form->addRow(QStringLiteral("Message"), controller->messageTextField);
    controller->showFirstBtnCheckbox = checkbox(QStringLiteral("First button"));
    controller->firstButtonTitleTextField = field(QStringLiteral("OK"));
    form->addRow(controller->showFirstBtnCheckbox, controller->firstButtonTitleTextField);
    controller->showSecondBtnCheckbox = checkbox(QStringLiteral("Second button"));
    controller->secondButtonTitleTextField = field(QStringLiteral("Cancel"));
    form->addRow(controller->showSecondBtnCheckbox, controller->secondButtonTitleTextField);
    controller->showThirdBtnCheckbox = checkbox(QStringLiteral("Third button"));
    controller->thirdButtonTitleTextField = field(QStringLiteral("More"));
    form->addRow(controller->showThirdBtnCheckbox, controller->thirdButtonTitleTextField);
    controller->showLinkBtnCheckbox = checkbox(QStringLiteral("Link button"));
    controller->linkTitleTextField = field(QStringLiteral("Learn more"));
    form->addRow(controller->showLinkBtnCheckbox, controller->linkTitleTextField);
    controller->showCheckboxBtnCheckbox = checkbox(QStringLiteral("Checkbox"));
    controller->checkboxTitleTextField = field(QStringLiteral("Do not show again"));
    form->addRow(controller->showCheckboxBtnCheckbox, controller->checkboxTitleTextField);
    controller->shouldUseAdditionalSpaceCheckbox = checkbox(QStringLiteral("Additional space"));
    form->addRow(controller->shouldUseAdditionalSpaceCheckbox);

    auto *show = new HoverCustomButton(content);
    // The button is created in code, so its load step is called by hand.
    show->awakeFromNib();
    show->setTitle(QStringLiteral("Show Alert"));
    show->setMinimumSize(120, 28);
    form->addRow(show);
    // With the controller as receiver, Qt drops the connection when either side is destroyed.
    QObject::connect(show, &Button::activated, controller, &AlertTestWindowController::showAlert);

    // Handed over last, when the widget pointers are set and the rows are in place.
    controller->setWindow(window);
    return true;
}

} // namespace

AlertTestWindowController::AlertTestWindowController()
{
    // The registry outlives a single controller, so only the first one registers the builder; it
    // has to be there before loadNib looks up the name.
    if (!NibRegistry::hasNib(alertTestNibName()))
        NibRegistry::registerNib(alertTestNibName(), buildAlertTestForm);
    NibRegistry::loadNib(alertTestNibName(), this);
}

void AlertTestWindowController::showAlert()
{
    auto core = std::make_shared<AlertWindowCore>();
    QStringList buttons;
    const std::pair<const QPointer<TQCheckboxButton> &, const QPointer<QLineEdit> &> rows[] = {
        {showFirstBtnCheckbox, firstButtonTitleTextField},
        {showSecondBtnCheckbox, secondButtonTitleTextField},
        {showThirdBtnCheckbox, thirdButtonTitleTextField},
    };
    // A button's index counts ticked rows, not form rows: with only the first and third ticked,
    // the third row's title gets index 1. A ticked row with an empty field still adds a button,
    // with an empty title.
    for (const auto &[checkbox, title] : rows) {
        if (isOn(checkbox))
            buttons.append(textOf(title));
    }
    if (isOn(showLinkBtnCheckbox)) {
        core->setLinkButtonTitle(textOf(linkTitleTextField));
        // The action is deliberately empty: the form shows the link but attaches no behaviour to
        // it.
        core->setLinkButtonAction([] {});
    }
    if (isOn(showCheckboxBtnCheckbox))
        core->setShowsSuppressionButton(true);
    const int layout = isOn(shouldUseAdditionalSpaceCheckbox) ? 2 : 1;

    const QPointer<AlertTestWindowController> self(this);
    // The completion is handed to the core itself, so capturing a shared_ptr there could make the
    // core keep itself alive. The weak pointer avoids that cycle, and the sheet is ended only if
    // both the controller and the core still exist.
    const std::weak_ptr<AlertWindowCore> weakCore = core;
    core->userDidCompleteActionWithCompletionHandler([self, weakCore](ModalResponse) {
        const auto alert = weakCore.lock();
        if (self && alert)
            tq_endSheet(alert->window());
    });
    core->applyContent(textOf(titleTextField), textOf(messageTextField), std::nullopt, buttons, nullptr, layout,
                       std::nullopt);
    // Without a form window no sheet is begun, though the core is still stored below.
    if (QWidget *testWindow = window())
        tq_beginSheet(testWindow, core->window(), [] {});
    // Moved only now because the lines above still use `core`. The member keeps the core alive
    // after this function returns; storing it releases the controller's hold on the one from the
    // previous press.
    m_alerWindowCore = std::move(core);
}

} // namespace purgo
