/*
 * Puts two kinds of alert behind one interface: one drives a custom alert window, the other wraps
 * a QMessageBox, and the factory picks by whether a style is installed. A TQAlert only collects
 * its texts and buttons; they reach its window when it is presented, so set them before beginning
 * a sheet or running modally. From make() on, the shared manager holds a strong reference to the
 * alert. An answer, the end of a modal run or a missing window at presentation drops that
 * reference.
 */
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/alert/Alert.h"

#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/Window.h"
#include "toolkit/common-controls/alert/TQCustomAlertWindowLocalizable.h"

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace purgo {

// ---- TQAlertsManager

TQAlertsManager &TQAlertsManager::shared()
{
    static TQAlertsManager manager;
    return manager;
}

void TQAlertsManager::remove(const TQAlert *alert)
{
    // Compares raw pointers, so a member function can pass `this`. Dropping the entry may release
    // the last reference and destroy the alert.
    alerts.removeIf([alert](const std::shared_ptr<TQAlert> &entry) { return entry.get() == alert; });
}

// ---- TQAlert

TQAlert::TQAlert(std::shared_ptr<TQCustomAlertWindow> window) : m_customAlertWindow(std::move(window)) {}

TQAlert::~TQAlert() = default;

std::shared_ptr<TQAlert> TQAlert::make(std::shared_ptr<TQCustomAlertWindow> window)
{
    if (!window)
        window = std::make_shared<TQCustomAlertWindowImpl>();
    // The constructor is private, which rules out std::make_shared. The shared_ptr must exist
    // before runModal() or a sheet is started, because both rely on enable_shared_from_this.
    std::shared_ptr<TQAlert> alert(new TQAlert(std::move(window)));
    TQAlertsManager &manager = TQAlertsManager::shared();
    manager.alerts.append(alert);
    // The style is read once, at creation; installing another one later does not restyle this
    // alert here.
    if (manager.styles)
        alert->m_customAlertWindow->applyConfig(*manager.styles);
    // Brings the window in line with m_showsSuppressionButton, which starts false, even if a
    // window passed in by the caller showed the checkbox.
    alert->m_customAlertWindow->setShowsSuppressionButton(false);
    return alert;
}

void TQAlert::addButtonWithTitle(const QString &title)
{
    m_buttons.append(TQAlertButton{title, std::nullopt, 0});
}

void TQAlert::addButtonWithTitle(const QString &title, const QString &alternateTitle, quint64 keyEquivalentModifierMask)
{
    m_buttons.append(TQAlertButton{title, alternateTitle, keyEquivalentModifierMask});
}

void TQAlert::addButtons(const QStringList &titles)
{
    for (const QString &title : titles)
        addButtonWithTitle(title);
}

void TQAlert::setShowsSuppressionButton(bool shows)
{
    m_showsSuppressionButton = shows;
    m_customAlertWindow->setShowsSuppressionButton(shows);
}

QWidget *TQAlert::suppressionButton() const
{
    return m_customAlertWindow->suppressionButton();
}

QList<TQAlertButton> TQAlert::presentedButtons() const
{
    // The fallback "OK" is made for each presentation and never stored, so buttons() stays empty
    // and a button added later does not end up beside an unexpected "OK".
    if (!m_buttons.isEmpty())
        return m_buttons;
    return {TQAlertButton{TQCustomAlertWindowLocalizable::okButtonTitle(), std::nullopt, 0}};
}

void TQAlert::beginSheetModalForWindow(QWidget *parent, TQAlertCompletionHandler completionHandler)
{
    // The empty alternate handler makes an alternate answer fall through to `completionHandler`.
    beginSheetModalForWindow(parent, std::move(completionHandler), {});
}

void TQAlert::beginSheetModalForWindow(QWidget *parent, TQAlertCompletionHandler completionHandler,
                                       TQAlertCompletionHandler alternateCompletionHandler)
{
    m_customAlertWindow->setContent(m_messageText, m_informativeText, presentedButtons(),
                                    TQAlertButtonType::Response::first);
    QWidget *window = m_customAlertWindow->window();
    if (!window) {
        // This may destroy the alert, so the lines after it use only the parameter and no member.
        TQAlertsManager::shared().remove(this);
        if (completionHandler)
            completionHandler(TQAlertResponse::notShown);
        return;
    }
    // Both ways of presenting set this flag explicitly, because the same window could be shown
    // first one way and then the other.
    if (auto *platformWindow = qobject_cast<Window *>(window))
        platformWindow->setMovableByWindowBackground(false);
    // The manager keeps the alert alive while it is shown; the window only refers to it.
    const std::weak_ptr<TQAlert> self = weak_from_this();
    QPointer<QWidget> alertWindow(window);
    m_customAlertWindow->setCompletion([self, alertWindow, completionHandler, alternateCompletionHandler](
                                           TQAlertButtonType::Response response, bool alternate) {
        // The sheet is told to end before either handler is called, so a handler does not run in
        // front of a sheet still waiting for its answer.
        if (alertWindow)
            tq_endSheet(alertWindow);
        if (const std::shared_ptr<TQAlert> alert = self.lock())
            TQAlertsManager::shared().remove(alert.get());
        // Response::second has the value 1 and so gives 1001.
        const ModalResponse code = TQAlertResponse::code(response);
        if (alternate && alternateCompletionHandler)
            alternateCompletionHandler(code);
        else if (completionHandler)
            completionHandler(code);
    });
    tq_beginSheet(parent, window);
}

// Blocks the caller in a nested event loop until the window's completion ends that loop with the
// response code.
ModalResponse TQAlert::runModal()
{
    m_customAlertWindow->setContent(m_messageText, m_informativeText, presentedButtons(),
                                    TQAlertButtonType::Response::first);
    QWidget *window = m_customAlertWindow->window();
    if (!window) {
        TQAlertsManager::shared().remove(this);
        return TQAlertResponse::notShown;
    }
    if (auto *platformWindow = qobject_cast<Window *>(window))
        platformWindow->setMovableByWindowBackground(true);
    QEventLoop loop;
    QPointer<QWidget> alertWindow(window);
    // The loop lives on this stack frame while the completion stays stored in the window. The
    // QPointer turns null once the loop is gone, so a late answer does not reach a dead loop.
    QPointer<QEventLoop> weakLoop(&loop);
    m_customAlertWindow->setCompletion([alertWindow, weakLoop](TQAlertButtonType::Response response, bool) {
        if (alertWindow)
            alertWindow->close();
        if (weakLoop)
            weakLoop->exit(int(TQAlertResponse::code(response)));
    });
    // Code run by the loop, such as endSheetModal(), can drop the manager's reference. This one
    // keeps the alert and its window alive until the function returns.
    const std::shared_ptr<TQAlert> keepAlive = shared_from_this();
    // Qt applies a modality change only when a window is next shown, so this has to come before
    // show().
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    // The loop's exit code is the answer itself: the third button has response 2, exits with 1002,
    // and 1002 is returned.
    const int code = loop.exec();
    TQAlertsManager::shared().remove(this);
    return ModalResponse(code);
}

void TQAlert::endSheetModal()
{
    if (QWidget *window = m_customAlertWindow->window()) {
        tq_endSheet(window);
        TQAlertsManager::shared().remove(this);
    }
}

bool TQAlert::isResponseAlternated(ModalResponse response) const
{
    return m_customAlertWindow->isResponseAlternated(response);
}

// ---- TQAlertDefault

namespace alert_internal {

// The platform alert: a message box whose added buttons answer 1000 + their index.
class DefaultAlertBox final : public QMessageBox
{
public:
    // Kept in the order of adding, since the position gives the answer. The platform may lay the
    // buttons out in a different order. QMessageBox owns them.
    QList<QAbstractButton *> addedButtons;

    void done(int result) override
    {
        // For custom buttons QMessageBox gives an opaque result, so the clicked button is looked
        // up instead: the second one added has index 1 and answers 1001. With no match the index
        // is -1 and the original result passes through.
        const qsizetype index = addedButtons.indexOf(clickedButton());
        QMessageBox::done(index >= 0 ? int(TQAlertResponse::code(int(index))) : result);
    }
};

} // namespace alert_internal

TQAlertDefault::TQAlertDefault() : m_alert(std::make_unique<alert_internal::DefaultAlertBox>())
{
    Q_UNUSED(m_sheetWindow)
}

// Defined here because the header only forward-declares QMessageBox, and the unique_ptr needs the
// complete type to delete it.
TQAlertDefault::~TQAlertDefault() = default;

void TQAlertDefault::addButtonWithTitle(const QString &title)
{
    // The cast holds because the constructor creates a DefaultAlertBox and m_alert is never
    // replaced.
    auto &box = static_cast<alert_internal::DefaultAlertBox &>(*m_alert);
    box.addedButtons.append(static_cast<QAbstractButton *>(box.addButton(title, QMessageBox::AcceptRole)));
}

void TQAlertDefault::addButtons(const QStringList &titles)
{
    for (const QString &title : titles)
        addButtonWithTitle(title);
}

QString TQAlertDefault::messageText() const
{
    return m_alert->text();
}

void TQAlertDefault::setMessageText(const QString &text)
{
    m_alert->setText(text);
}

QString TQAlertDefault::informativeText() const
{
    return m_alert->informativeText();
}

void TQAlertDefault::setInformativeText(const QString &text)
{
    m_alert->setInformativeText(text);
}

bool TQAlertDefault::showsSuppressionButton() const
{
    return m_alert->checkBox() != nullptr;
}

void TQAlertDefault::setShowsSuppressionButton(bool shows)
{
    // Asking again for the current state keeps the existing checkbox and whatever check state it
    // has; without this test a second `true` would replace it with a fresh one.
    if (shows == showsSuppressionButton())
        return;
    m_alert->setCheckBox(shows ? new QCheckBox(TQCustomAlertWindowLocalizable::doNotShowThisMessageAgainLabel())
                               : nullptr);
}

QWidget *TQAlertDefault::suppressionButton() const
{
    return m_alert->checkBox();
}

void TQAlertDefault::beginSheetModalForWindow(QWidget *parent, TQAlertCompletionHandler completionHandler)
{
    // The sheet gets a raw pointer while m_alert keeps ownership, and the manager does not list
    // this kind of alert, so the caller must hold on to it while the sheet is up. The wrapping
    // lambda allows an empty handler, which would throw if called directly.
    tq_beginSheetModalForWindow(std::make_shared<WindowPresentableSheet>(m_alert.get()), parent,
                                [completionHandler](ModalResponse response) {
                                    if (completionHandler)
                                        completionHandler(response);
                                });
}

void TQAlertDefault::beginSheetModalForWindow(QWidget *parent, TQAlertCompletionHandler completionHandler,
                                              TQAlertCompletionHandler alternateCompletionHandler)
{
    Q_UNUSED(alternateCompletionHandler)
    beginSheetModalForWindow(parent, std::move(completionHandler));
}

void TQAlertDefault::endSheetModal()
{
    WindowRelations::endSheet(m_alert.get());
}

// ---- TQAlertFactory

TQAlertProtocolPtr TQAlertFactory::makeAlert()
{
    // Decided anew for each alert, so installing a style affects only alerts made afterwards.
    if (TQAlertsManager::shared().styles)
        return TQAlert::make();
    return std::make_shared<TQAlertDefault>();
}

} // namespace purgo
