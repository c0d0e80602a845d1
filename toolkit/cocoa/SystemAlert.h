#pragma once

#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/WindowRelations.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace purgo {

class SystemAlert;
using SystemAlertPtr = std::shared_ptr<SystemAlert>;

/// The system alert: a title, an informative text, response buttons and an optional
/// do-not-show-again check box, run application-modal (`runModal`) or as a sheet of a window.
///
/// Buttons added with `addButtonWithTitle` answer 1000 + their index; an alert made by the
/// legacy factory answers 1 (default button), 0 (alternate) and −1 (other). Return presses the
/// default (first) button, Escape the button titled "Cancel" (nothing without one). Texts are
/// shown as they are, never read as formats or markup.
///
///     auto alert = SystemAlert::make();
///     alert->setMessageText(u"Recovery completed"_s);
///     alert->addButtonWithTitle(u"Rescan"_s);
///     alert->beginSheetModalForWindow(window, [](ModalResponse r) { … });
class SystemAlert final : public QDialog, public SimplePresentableSheet, public std::enable_shared_from_this<SystemAlert>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemAlert)

public:
    [[nodiscard]] static SystemAlertPtr make();
    /// The legacy factory: a missing default title gives "OK", a missing alternate or other
    /// title gives no such button.
    [[nodiscard]] static SystemAlertPtr alertWithMessageText(const QString &messageText,
                                                             const std::optional<QString> &defaultButton,
                                                             const std::optional<QString> &alternateButton,
                                                             const std::optional<QString> &otherButton,
                                                             const QString &informativeText);
    ~SystemAlert() override;

    [[nodiscard]] QString messageText() const;
    void setMessageText(const QString &text);
    [[nodiscard]] QString informativeText() const;
    void setInformativeText(const QString &text);

    /// Adds a button that answers 1000 + its index.
    QPushButton *addButtonWithTitle(const QString &title);
    [[nodiscard]] const QList<QPushButton *> &buttons() const { return m_buttons; }
    /// The answer of the button at `index`.
    [[nodiscard]] ModalResponse responseOfButton(qsizetype index) const { return m_responses.value(index); }

    /// The button Escape presses; none (the default) means the button titled "Cancel", else the
    /// second button, else the only one.
    void setEscapeButtonIndex(std::optional<qsizetype> index) { m_escapeButtonIndex = index; }
    /// The button Return presses: the first one unless changed; none leaves Return unanswered
    /// (a button without a key equivalent).
    void setReturnButtonIndex(std::optional<qsizetype> index);

    /// A view shown between the informative text and the buttons (the alert takes it; none
    /// removes the current one).
    [[nodiscard]] QWidget *accessoryView() const { return m_accessoryView; }
    void setAccessoryView(QWidget *view);

    [[nodiscard]] bool showsSuppressionButton() const { return m_showsSuppressionButton; }
    void setShowsSuppressionButton(bool shows);
    /// The check box (its title and state are the caller's).
    [[nodiscard]] QCheckBox *suppressionButton() const { return m_suppressionButton; }

    /// The content view draws into a layer of its own (recorded; no effect on Qt's drawing).
    [[nodiscard]] bool isContentLayerBacked() const { return m_contentLayerBacked; }
    void setContentLayerBacked(bool backed) { m_contentLayerBacked = backed; }
    /// A forced appearance ("NSAppearanceNameDarkAqua" gives the dark palette); none inherits
    /// the application's.
    [[nodiscard]] const std::optional<QString> &appearanceName() const { return m_appearanceName; }
    void setAppearanceName(const std::optional<QString> &name);
    static inline const QString darkAquaAppearanceName = QStringLiteral("NSAppearanceNameDarkAqua");

    /// Runs the alert application-modal and answers the pressed button's response.
    [[nodiscard]] ModalResponse runModal();
    /// Shows the alert as a sheet of `window` in the window's sheet queue.
    void beginSheetModalForWindow(QWidget *window, SheetCompletion handler);

    // SimplePresentableSheet
    void beginSheetModal(QWidget *parent, SheetCompletion handler) override;
    [[nodiscard]] QWidget *presentedWindow() const override { return const_cast<SystemAlert *>(this); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    SystemAlert();
    QPushButton *addButton(const QString &title, ModalResponse response);
    void buttonPressed(qsizetype index);

    QLabel *m_icon = nullptr;
    QLabel *m_messageLabel = nullptr;
    QLabel *m_informativeLabel = nullptr;
    QCheckBox *m_suppressionButton = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_accessoryView = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QList<QPushButton *> m_buttons;
    QList<ModalResponse> m_responses;
    std::optional<qsizetype> m_escapeButtonIndex;
    std::optional<qsizetype> m_returnButtonIndex = 0;
    bool m_showsSuppressionButton = false;
    bool m_contentLayerBacked = false;
    std::optional<QString> m_appearanceName;
};

} // namespace purgo
