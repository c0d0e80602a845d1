#pragma once

#include "toolkit/cocoa/WindowRelations.h"
#include "toolkit/common-controls/alert/AlertButtons.h"
#include "toolkit/common-controls/alert/CustomAlertWindow.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;

namespace purgo {

using TQAlertCompletionHandler = std::function<void(ModalResponse response)>;

/// What callers hold of an alert, whichever kind the factory made.
class TQAlertProtocol
{
public:
    virtual ~TQAlertProtocol() = default;
    virtual void addButtonWithTitle(const QString &title) = 0;
    virtual void addButtons(const QStringList &titles) = 0;
    [[nodiscard]] virtual QString messageText() const = 0;
    virtual void setMessageText(const QString &text) = 0;
    [[nodiscard]] virtual QString informativeText() const = 0;
    virtual void setInformativeText(const QString &text) = 0;
    [[nodiscard]] virtual bool showsSuppressionButton() const = 0;
    virtual void setShowsSuppressionButton(bool shows) = 0;
    /// The do-not-show-again checkbox (the caller sets and reads its state), or null.
    [[nodiscard]] virtual QWidget *suppressionButton() const = 0;
    virtual void beginSheetModalForWindow(QWidget *parent, TQAlertCompletionHandler completionHandler) = 0;
    virtual void beginSheetModalForWindow(QWidget *parent, TQAlertCompletionHandler completionHandler,
                                          TQAlertCompletionHandler alternateCompletionHandler) = 0;
    virtual void endSheetModal() = 0;
    [[nodiscard]] virtual bool isResponseAlternated(ModalResponse response) const = 0;
};
using TQAlertProtocolPtr = std::shared_ptr<TQAlertProtocol>;

class TQAlert;

/// The installed alert style and the alerts being shown (which it keeps alive). Main thread only.
class TQAlertsManager final
{
public:
    [[nodiscard]] static TQAlertsManager &shared();

    /// None: no style is installed (the factory then makes platform alerts).
    std::optional<TQCustomAlertWindowConfig> styles;
    QList<std::shared_ptr<TQAlert>> alerts;

    /// Removes every entry that is `alert`.
    void remove(const TQAlert *alert);
};

/// The package's alert: a message, an informative text, up to three response buttons (each with
/// an optional alternate title while modifier keys are held), an optional do-not-show-again
/// checkbox and link button, shown as a sheet or application-modal. Answers are 1000 + the
/// button's index; 0 when the window is missing.
///
///     auto alert = TQAlert::make();
///     alert->setMessageText(u"Remove?"_s);
///     alert->addButtons({u"Remove"_s, u"Cancel"_s});
///     alert->beginSheetModalForWindow(window, [](ModalResponse r) { … });
class TQAlert final : public TQAlertProtocol, public std::enable_shared_from_this<TQAlert>
{
public:
    /// A new alert over `window` (a new custom window when null), listed in the manager and
    /// styled with the installed style, if any.
    [[nodiscard]] static std::shared_ptr<TQAlert> make(std::shared_ptr<TQCustomAlertWindow> window = nullptr);
    ~TQAlert() override;
    TQAlert(const TQAlert &) = delete;
    TQAlert &operator=(const TQAlert &) = delete;

    [[nodiscard]] TQCustomAlertWindow &customAlertWindow() const { return *m_customAlertWindow; }
    [[nodiscard]] QWidget *window() const { return m_customAlertWindow->window(); }

    [[nodiscard]] QString messageText() const override { return m_messageText; }
    void setMessageText(const QString &text) override { m_messageText = text; }
    [[nodiscard]] QString informativeText() const override { return m_informativeText; }
    void setInformativeText(const QString &text) override { m_informativeText = text; }
    /// Kept and returned; what is shown comes from the plain texts.
    [[nodiscard]] const std::optional<AttributedString> &attributedMessageText() const { return m_attributedMessageText; }
    void setAttributedMessageText(std::optional<AttributedString> text) { m_attributedMessageText = std::move(text); }
    [[nodiscard]] const std::optional<AttributedString> &attributedInformativeText() const
    {
        return m_attributedInformativeText;
    }
    void setAttributedInformativeText(std::optional<AttributedString> text)
    {
        m_attributedInformativeText = std::move(text);
    }

    void addButtonWithTitle(const QString &title) override;
    void addButtonWithTitle(const QString &title, const QString &alternateTitle, quint64 keyEquivalentModifierMask);
    void addButtons(const QStringList &titles) override;
    [[nodiscard]] const QList<TQAlertButton> &buttons() const { return m_buttons; }
    void setButtons(QList<TQAlertButton> buttons) { m_buttons = std::move(buttons); }

    [[nodiscard]] bool showsSuppressionButton() const override { return m_showsSuppressionButton; }
    void setShowsSuppressionButton(bool shows) override;
    [[nodiscard]] QWidget *suppressionButton() const override;
    [[nodiscard]] const std::optional<QString> &linkButtonTitle() const { return m_linkButtonTitle; }
    [[nodiscard]] const std::function<void()> &linkButtonAction() const { return m_linkButtonAction; }

    void beginSheetModalForWindow(QWidget *parent, TQAlertCompletionHandler completionHandler) override;
    /// An alternate answer goes to `alternateCompletionHandler`, a plain one to
    /// `completionHandler`; an alternate answer without an alternate handler goes to the
    /// completion handler, so no answered sheet leaves its caller waiting.
    void beginSheetModalForWindow(QWidget *parent, TQAlertCompletionHandler completionHandler,
                                  TQAlertCompletionHandler alternateCompletionHandler) override;
    /// Application-modal: returns 1000 + index (0 without a window).
    [[nodiscard]] ModalResponse runModal();
    /// Ends a shown sheet without calling a handler.
    void endSheetModal() override;
    [[nodiscard]] bool isResponseAlternated(ModalResponse response) const override;

private:
    explicit TQAlert(std::shared_ptr<TQCustomAlertWindow> window);
    /// The buttons of one presentation: one "OK" when the alert has none.
    [[nodiscard]] QList<TQAlertButton> presentedButtons() const;

    const std::shared_ptr<TQCustomAlertWindow> m_customAlertWindow;
    QString m_messageText;
    QString m_informativeText;
    std::optional<AttributedString> m_attributedMessageText;
    std::optional<AttributedString> m_attributedInformativeText;
    QList<TQAlertButton> m_buttons;
    bool m_showsSuppressionButton = false;
    std::optional<QString> m_linkButtonTitle;
    std::function<void()> m_linkButtonAction;
};

/// The platform alert, for when no alert style is installed.
class TQAlertDefault final : public TQAlertProtocol
{
public:
    TQAlertDefault();
    ~TQAlertDefault() override;
    TQAlertDefault(const TQAlertDefault &) = delete;
    TQAlertDefault &operator=(const TQAlertDefault &) = delete;

    [[nodiscard]] QMessageBox &alert() const { return *m_alert; }

    void addButtonWithTitle(const QString &title) override;
    void addButtons(const QStringList &titles) override;
    [[nodiscard]] QString messageText() const override;
    void setMessageText(const QString &text) override;
    [[nodiscard]] QString informativeText() const override;
    void setInformativeText(const QString &text) override;
    [[nodiscard]] bool showsSuppressionButton() const override;
    void setShowsSuppressionButton(bool shows) override;
    [[nodiscard]] QWidget *suppressionButton() const override;
    void beginSheetModalForWindow(QWidget *parent, TQAlertCompletionHandler completionHandler) override;
    /// The alternate handler is dropped: nothing is ever alternate here.
    void beginSheetModalForWindow(QWidget *parent, TQAlertCompletionHandler completionHandler,
                                  TQAlertCompletionHandler alternateCompletionHandler) override;
    void endSheetModal() override;
    [[nodiscard]] bool isResponseAlternated(ModalResponse) const override { return false; }

private:
    std::unique_ptr<QMessageBox> m_alert;
    QWidget *m_sheetWindow = nullptr; // not used by any operation
};

class TQAlertFactory final
{
public:
    TQAlertFactory() = delete;
    /// A `TQAlert` once a style is installed, else a `TQAlertDefault`.
    [[nodiscard]] static TQAlertProtocolPtr makeAlert();
};

} // namespace purgo
