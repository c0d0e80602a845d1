/*
 * Builds a modal alert from labels, an optional accessory view, a check box and a row of buttons,
 * and turns a click or key press into a response code. Adding a button appends it and its code to
 * two parallel lists, so one index identifies both. Clicks, Return and Escape meet in
 * `buttonPressed`, which looks up the code and ends the dialog with it. The three ways of showing
 * the alert first add an "OK" button if there is none, so buttons belong before that call.
 */
#include "toolkit/cocoa/SystemAlert.h"

#include "toolkit/cocoa/PaletteAppearanceApplier.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

SystemAlertPtr SystemAlert::make()
{
    // The constructor is private, which rules out `std::make_shared`. The alert must be held by a
    // shared pointer from the start, because `beginSheetModalForWindow` calls `shared_from_this`.
    return SystemAlertPtr(new SystemAlert());
}

SystemAlertPtr SystemAlert::alertWithMessageText(const QString &messageText, const std::optional<QString> &defaultButton,
                                                 const std::optional<QString> &alternateButton,
                                                 const std::optional<QString> &otherButton, const QString &informativeText)
{
    SystemAlertPtr alert = make();
    alert->setMessageText(messageText);
    alert->setInformativeText(informativeText);
    alert->addButton(defaultButton.value_or(QStringLiteral("OK")), ModalResponseCode::ok);
    // Only an absent title skips the button; a present but empty one still adds it. Codes stay
    // with their role, not their position: with no alternate title, the other button has index 1
    // and still answers -1.
    if (alternateButton)
        alert->addButton(*alternateButton, ModalResponseCode::cancel);
    if (otherButton)
        alert->addButton(*otherButton, -1);
    return alert;
}

SystemAlert::SystemAlert()
{
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 16);
    outer->setSpacing(16);
    m_icon = new QLabel(this);
    m_icon->setPixmap(QApplication::windowIcon().isNull()
                          ? style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48)
                          : QApplication::windowIcon().pixmap(48, 48));
    m_icon->setAlignment(Qt::AlignTop);
    outer->addWidget(m_icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout();
    m_column = column;
    column->setSpacing(8);
    outer->addLayout(column, 1);
    m_messageLabel = new QLabel(this);
    // Plain text keeps `QLabel` from detecting markup in the text and rendering it.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    QFont bold = m_messageLabel->font();
    bold.setBold(true);
    m_messageLabel->setFont(bold);
    m_informativeLabel = new QLabel(this);
    m_informativeLabel->setTextFormat(Qt::PlainText);
    m_informativeLabel->setWordWrap(true);
    m_suppressionButton = new QCheckBox(QStringLiteral("Do not show this message again"), this);
    m_suppressionButton->setVisible(false);
    m_buttonRow = new QHBoxLayout();
    // The stretch takes index 0 and the spare width, pushing the buttons to the right. `addButton`
    // inserts at 1 and relies on it being there.
    m_buttonRow->addStretch(1);
    column->addWidget(m_messageLabel);
    column->addWidget(m_informativeLabel);
    column->addWidget(m_suppressionButton);
    column->addSpacing(8);
    column->addLayout(m_buttonRow);
    setMinimumWidth(420);
}

SystemAlert::~SystemAlert() = default;

QString SystemAlert::messageText() const
{
    return m_messageLabel->text();
}

void SystemAlert::setMessageText(const QString &text)
{
    m_messageLabel->setText(text);
    setWindowTitle(text);
}

QString SystemAlert::informativeText() const
{
    return m_informativeLabel->text();
}

void SystemAlert::setInformativeText(const QString &text)
{
    m_informativeLabel->setText(text);
    m_informativeLabel->setVisible(!text.isEmpty());
}

void SystemAlert::setAccessoryView(QWidget *view)
{
    // Setting the current view again must return here, or the delete below would destroy the view
    // being installed.
    if (view == m_accessoryView)
        return;
    // The replaced view is destroyed, so callers must not keep using it.
    delete m_accessoryView;
    m_accessoryView = view;
    if (!view)
        return;
    view->setParent(this);
    // Below the informative text, above the suppression box and the buttons.
    m_column->insertWidget(m_column->indexOf(m_informativeLabel) + 1, view);
    // `setParent` hides a widget, so it has to be shown again.
    view->show();
}

QPushButton *SystemAlert::addButtonWithTitle(const QString &title)
{
    // The size is read before the button is appended, so it is the new button's index: the third
    // button answers 1000 + 2 = 1002.
    return addButton(title, ModalResponseCode::alertFirstButtonReturn + m_buttons.size());
}

QPushButton *SystemAlert::addButton(const QString &title, ModalResponse response)
{
    // A button reads "&" as the mark of a shortcut letter: doubled, it shows as itself.
    auto *button = new QPushButton(QString(title).replace(u'&', QStringLiteral("&&")), this);
    const qsizetype index = m_buttons.size();
    m_buttons.append(button);
    m_responses.append(response);
    // The first button is the default one and sits at the right end of the row.
    m_buttonRow->insertWidget(1, button);
    if (index == 0) {
        button->setDefault(true);
        button->setAutoDefault(true);
    } else {
        // With auto-default on, a focused button would take over Return from the default one.
        button->setAutoDefault(false);
    }
    connect(button, &QPushButton::clicked, this, [this, index] { buttonPressed(index); });
    return button;
}

void SystemAlert::setReturnButtonIndex(std::optional<qsizetype> index)
{
    m_returnButtonIndex = index;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        const bool isReturnButton = index && *index == i;
        m_buttons[i]->setDefault(isReturnButton);
        m_buttons[i]->setAutoDefault(isReturnButton);
    }
}

void SystemAlert::buttonPressed(qsizetype index)
{
    done(int(m_responses.value(index, ModalResponseCode::cancel)));
}

void SystemAlert::setShowsSuppressionButton(bool shows)
{
    // Kept as a flag of its own because a widget's `isVisible` is false until its window is shown.
    m_showsSuppressionButton = shows;
    m_suppressionButton->setVisible(shows);
}

void SystemAlert::setAppearanceName(const std::optional<QString> &name)
{
    m_appearanceName = name;
    // No name, or any other name, falls to the default palette, which lets the application's
    // colours through again.
    if (name == darkAquaAppearanceName)
        setPalette(PaletteAppearanceApplier::darkPalette());
    else
        setPalette(QPalette());
}

void SystemAlert::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_returnButtonIndex && *m_returnButtonIndex >= 0 && *m_returnButtonIndex < m_buttons.size())
            buttonPressed(*m_returnButtonIndex);
        // Accepted even when no button is chosen, so that `QDialog` does not go on to handle
        // Return itself.
        event->accept();
        return;
    case Qt::Key_Escape:
        // An explicit index takes precedence over the title search; one outside the list presses
        // nothing, but the key is still consumed.
        if (m_escapeButtonIndex) {
            if (*m_escapeButtonIndex >= 0 && *m_escapeButtonIndex < m_buttons.size())
                buttonPressed(*m_escapeButtonIndex);
            event->accept();
            return;
        }
        // The button titled Cancel, else the alert's way out: its second button ("Later", "Not
        // Now"), or its only one. Escape never leaves an alert standing.
        for (qsizetype i = 0; i < m_buttons.size(); ++i) {
            if (m_buttons[i]->text() == QStringLiteral("Cancel")) {
                buttonPressed(i);
                event->accept();
                return;
            }
        }
        // For "Restart" and "Later" this presses index 1, for a lone "OK" index 0.
        if (!m_buttons.isEmpty())
            buttonPressed(m_buttons.size() >= 2 ? 1 : 0);
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

ModalResponse SystemAlert::runModal()
{
    if (m_buttons.isEmpty())
        addButtonWithTitle(QStringLiteral("OK"));
    setWindowModality(Qt::ApplicationModal);
    // Blocks until `done` is called, whose argument `exec` returns. The "OK" added above therefore
    // answers 1000, not the legacy factory's code.
    return ModalResponse(exec());
}

void SystemAlert::beginSheetModalForWindow(QWidget *window, SheetCompletion handler)
{
    if (m_buttons.isEmpty())
        addButtonWithTitle(QStringLiteral("OK"));
    // Kept alive by the queue until the sheet has ended.
    tq_beginSheetModalForWindow(shared_from_this(), window, std::move(handler));
}

void SystemAlert::beginSheetModal(QWidget *parent, SheetCompletion handler)
{
    if (m_buttons.isEmpty())
        addButtonWithTitle(QStringLiteral("OK"));
    WindowRelations::beginSheet(parent, this, std::move(handler));
}

} // namespace purgo
