/*
 * Builds, fills and lays out one alert window, then turns clicks and keys into the blocks its
 * creator attached. The first window() call loads the layout registered under the alert's name;
 * that creates the controls, and windowDidLoad() copies the stored icon, titles and options into
 * them once. OK, Cancel and Escape then share one order: check box, close through the controller,
 * own block. The controller is held weakly, because it holds the alerts it shows strongly.
 */
#include "screens/shell-alerts/AlertWindow.h"

#include "screens/shell-alerts/AlertsController.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/common-controls/alert/TQCustomAlertWindowLocalizable.h"
#include "platform/KeyCodes.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include <mutex>

namespace purgo {

namespace internal {

/// The key code of Return on a Mac keyboard.
constexpr int returnKeyCode = 36;

/// The alert's window: hands Return and Escape to its alert. A plain window, so that the sheet
/// machinery may close it without it answering by itself.
class AlertWindowView final : public QWidget
{
public:
    // Created without a parent, so the alert deletes it in its destructor.
    explicit AlertWindowView(AlertWindow *alert) : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_alert(alert)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The guarded pointer turns null once the alert is destroyed; keys then get the plain
        // widget handling.
        if (!m_alert)
            return QWidget::keyPressEvent(event);
        if (event->key() == Qt::Key_Escape) {
            m_alert->escPressed();
        } else if (event->key() == Qt::Key_Return) {
            // Return goes through keyDown(), not straight to the OK button, so that the
            // default-button flag is checked in one place.
            m_alert->keyDown(returnKeyCode);
        } else if (const std::optional<int> code = platform::macKeyCode(event->key(), event->modifiers())) {
            m_alert->keyDown(*code);
        }
        // Accepted even when no control answered, so that the key does not travel on to a parent
        // widget.
        event->accept();
    }

private:
    QPointer<AlertWindow> m_alert;
};

} // namespace internal

/// The three layouts: the same controls at the sizes of their interface files.
struct AlertWindowNibs
{
    struct Metrics
    {
        int width;
        int iconSize;
        int checkboxPosX;
        int buttonsPosX;
    };

    // Creates the controls straight in the private fields of the alert, which is why AlertWindow
    // names this struct a friend. The texts and the visibility of rows are left to
    // windowDidLoad(), which runs after this returns true.
    static bool build(QObject *owner, const Metrics &metrics)
    {
        auto *alert = qobject_cast<AlertWindow *>(owner);
        if (!alert)
            return false;
        auto *window = new internal::AlertWindowView(alert);
        alert->m_window = window;
        alert->m_layoutWidth = metrics.width;
        alert->m_checkboxPosX = metrics.checkboxPosX;
        alert->m_buttonsPosX = metrics.buttonsPosX;
        alert->m_alertIcon = new QLabel(window);
        alert->m_alertIcon->setFixedSize(metrics.iconSize, metrics.iconSize);
        alert->m_alertTitleField = new QLabel(window);
        // Plain text keeps markup characters in a title, such as those in a folder name, from
        // being read as rich text.
        alert->m_alertTitleField->setTextFormat(Qt::PlainText);
        alert->m_alertTitleField->setWordWrap(true);
        QFont bold = alert->m_alertTitleField->font();
        bold.setBold(true);
        alert->m_alertTitleField->setFont(bold);
        alert->m_alertSubtitleField = new QLabel(window);
        alert->m_alertSubtitleField->setTextFormat(Qt::PlainText);
        alert->m_alertSubtitleField->setWordWrap(true);
        alert->m_okButton = new QPushButton(window);
        alert->m_cancelButton = new QPushButton(window);
        alert->m_checkboxButton = new QCheckBox(QStringLiteral("Do not show this message again"), window);
        // The link-like read-more control: an underlined flat button in the link colour.
        alert->m_readMoreButton = new QPushButton(window);
        alert->m_readMoreButton->setFlat(true);
        alert->m_readMoreButton->setCursor(Qt::PointingHandCursor);
        QFont underlined = alert->m_readMoreButton->font();
        underlined.setUnderline(true);
        alert->m_readMoreButton->setFont(underlined);
        alert->m_readMoreButton->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; }"));
        // With autoDefault on, a focused button would take Return for itself, even Cancel. Off,
        // Return is left to the window unless the focused button is the default one.
        for (QPushButton *button : {alert->m_okButton, alert->m_cancelButton, alert->m_readMoreButton})
            button->setAutoDefault(false);
        QObject::connect(alert->m_okButton, &QPushButton::clicked, alert, &AlertWindow::okButtonPressed);
        QObject::connect(alert->m_cancelButton, &QPushButton::clicked, alert, &AlertWindow::cancelButtonPressed);
        QObject::connect(alert->m_readMoreButton, &QPushButton::clicked, alert, &AlertWindow::readMoreButtonSelector);
        // The width matters, since layOut() reads it back from the window; the height is
        // provisional and replaced there.
        window->resize(metrics.width, 200);
        return true;
    }

    static void registerOnce()
    {
        static std::once_flag once;
        // Every new alert comes through here, so the flag keeps the three layouts from being
        // registered again. The braces in each entry fill Metrics in its order: width, icon size,
        // check box x, buttons x.
        std::call_once(once, [] {
            NibRegistry::registerNib(QStringLiteral("AlertWindowLayout1"),
                                     [](QObject *owner) { return build(owner, {480, 64, 96, 96}); });
            NibRegistry::registerNib(QStringLiteral("AlertWindowLayout2"),
                                     [](QObject *owner) { return build(owner, {460, 64, 96, 96}); });
            NibRegistry::registerNib(QStringLiteral("AlertWindowDefaultLayout"),
                                     [](QObject *owner) { return build(owner, {420, 48, 80, 80}); });
        });
    }
};

std::shared_ptr<AlertWindow> AlertWindow::alertWithController(const std::shared_ptr<AlertsController> &controller,
                                                              qint32 layout)
{
    AlertWindowNibs::registerOnce();
    // The constructor is private, which std::make_shared could not reach. Shared ownership is
    // required, since the button handlers call shared_from_this().
    return std::shared_ptr<AlertWindow>(new AlertWindow(alertNibNameForLayout(layout), controller));
}

QString AlertWindow::alertNibNameForLayout(qint32 layout)
{
    switch (layout) {
    case 1:
        return QStringLiteral("AlertWindowLayout1");
    case 2:
        return QStringLiteral("AlertWindowLayout2");
    default:
        return QStringLiteral("AlertWindowDefaultLayout");
    }
}

AlertWindow::AlertWindow(QString nibName, std::weak_ptr<AlertsController> controller)
    : m_nibName(std::move(nibName)), m_controller(std::move(controller))
{
    m_checkboxAction = nullptr;
    m_closeByPressingEnter = false;
}

AlertWindow::~AlertWindow()
{
    // The controls are children of the window and go with it. If the window was destroyed
    // elsewhere, the QPointer is null and the delete does nothing.
    delete m_window.data();
}

QWidget *AlertWindow::window()
{
    // A failed load leaves the pointer null, so the caller gets null and the next call tries
    // again.
    if (!m_window)
        loadWindow();
    return m_window;
}

void AlertWindow::loadWindow()
{
    if (!NibRegistry::loadNib(m_nibName, this) || !m_window)
        return;
    windowDidLoad();
}

void AlertWindow::windowDidLoad()
{
    // 1. The icon: the one given, else the application's, scaled to fit.
    const int side = m_alertIcon->width();
    // A given but null image skips the application's icon and falls through to the style's
    // information icon below.
    QImage image = m_icon ? *m_icon : QApplication::windowIcon().pixmap(side, side).toImage();
    if (image.isNull())
        image = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(side, side).toImage();
    // The aspect ratio is kept: an image of 128 by 64 becomes 64 by 32 in a 64-pixel icon.
    m_alertIcon->setPixmap(QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // 2. The texts.
    m_alertTitleField->setText(m_title.value_or(QString()));
    m_alertSubtitleField->setText(m_text.value_or(QString()));
    // 3., 4. The buttons; the second shows only with a title of its own.
    m_okButton->setText(m_firstButtonTitle.value_or(TQCustomAlertWindowLocalizable::okButtonTitle()));
    m_cancelButton->setText(m_secondButtonTitle.value_or(TQCustomAlertWindowLocalizable::cancelButtonTitle()));
    // The hidden button still has a text and a size, so layOut() can treat both buttons alike.
    m_cancelButton->setVisible(m_secondButtonTitle.has_value());
    // 5. The check box row, or the button row in its place and the short window.
    if (hasCheckboxHandler()) {
        // Decided once, at loading: a check box block attached later does not bring the row back.
        m_collapseCheckbox = false;
    } else {
        m_checkboxButton->setVisible(false);
        m_buttonsPosX = m_checkboxPosX;
    }
    // 6. The first button as the default one.
    if (m_closeByPressingEnter) {
        // Outside a QDialog this does not route Return to the button from elsewhere in the window;
        // keyDown() does that.
        m_okButton->setDefault(true);
        m_okButton->update();
    }
    // 7. The read-more link.
    if (m_infoButtonTitle)
        m_readMoreButton->setText(*m_infoButtonTitle);
    m_readMoreButton->setVisible(m_infoButtonTitle.has_value());
    layOut();
}

// Places everything from top to bottom, with y as the next free line, then sets the window's size.
// It reads the width from the window and can run again after a width change.
void AlertWindow::layOut()
{
    const int width = m_window->width();
    const int margin = 16;
    const int side = m_alertIcon->width();
    m_alertIcon->move(margin, margin);
    const int textX = margin + side + 16;
    // In layout 2, 460 wide with a 64-pixel icon, the text starts at 16 + 64 + 16 = 96 and is 460
    // - 96 - 16 = 348 wide.
    const int textWidth = width - textX - margin;
    // The width is fixed first, so that adjustSize() works out the height of the wrapped text for
    // it.
    m_alertTitleField->setFixedWidth(textWidth);
    m_alertTitleField->adjustSize();
    m_alertTitleField->move(textX, margin);
    m_alertSubtitleField->setFixedWidth(textWidth);
    m_alertSubtitleField->adjustSize();
    // bottom() is the last row inside the label: a title 20 high at 16 ends at 35, so the message
    // starts at 41.
    m_alertSubtitleField->move(textX, m_alertTitleField->geometry().bottom() + 6);
    int y = m_alertSubtitleField->geometry().bottom() + 8;
    // isVisible() would be false here, as the window is not on screen during loading;
    // isVisibleTo() tells whether the link will show with it.
    if (m_readMoreButton->isVisibleTo(m_window)) {
        m_readMoreButton->adjustSize();
        m_readMoreButton->move(textX - 4, y);
        y = m_readMoreButton->geometry().bottom() + 4;
    }
    if (!m_collapseCheckbox) {
        m_checkboxButton->adjustSize();
        m_checkboxButton->move(m_checkboxPosX, y + 4);
        y = m_checkboxButton->geometry().bottom() + 8;
    }
    // The buttons sit at the right end of their row, the first one rightmost.
    for (QPushButton *button : {m_okButton, m_cancelButton}) {
        button->adjustSize();
        // Short titles still get a button 90 wide, while a title needing 130 gets 130.
        button->setMinimumWidth(qMax(button->sizeHint().width(), 90));
        button->resize(button->minimumWidth(), button->sizeHint().height());
    }
    const int buttonHeight = m_okButton->height();
    // The larger of the two ends counts, so short texts cannot pull the buttons up beside the
    // icon: with a 64-pixel icon the button row starts at 92 or lower. Without the check box row,
    // the fixed height replaces this sum.
    int height = qMax(y + 12, margin + side + 12) + buttonHeight + margin;
    if (m_collapseCheckbox)
        height = heightWithoutCheckbox;
    const int buttonsY = height - margin - buttonHeight;
    int right = width - margin;
    // With a width of 460 and two buttons of 90, OK starts at 444 - 90 = 354 and Cancel at 344 -
    // 90 = 254.
    m_okButton->move(right - m_okButton->width(), buttonsY);
    right -= m_okButton->width() + 10;
    m_cancelButton->move(right - m_cancelButton->width(), buttonsY);
    m_window->setFixedSize(width, height);
}

void AlertWindow::setFirstButtonTitle(const QString &title, Action action)
{
    m_firstButtonTitle = title;
    m_firstButtonAction = std::move(action);
}

// An empty title still counts as given and shows the button, since windowDidLoad() tests for a
// value, not for text.
void AlertWindow::setSecondButtonTitle(const QString &title, Action action)
{
    m_secondButtonTitle = title;
    m_secondButtonAction = std::move(action);
}

void AlertWindow::setInfoButtonTitle(const QString &title, Action action)
{
    m_infoButtonTitle = title;
    m_infoButtonAction = std::move(action);
}

void AlertWindow::setWidth(double width)
{
    // Ignored before loading, so call it after the controller has shown the alert.
    if (!m_window)
        return;
    const int height = m_window->height();
    // The new width must be in place before layOut() reads it. layOut() also sets a height of its
    // own, so the earlier one is put back afterwards.
    m_window->setFixedSize(int(width), height);
    layOut();
    m_window->setFixedSize(int(width), height);
}

void AlertWindow::close()
{
    // Without a controller no sheet is ended, but the calling handler still goes on to its block.
    if (const std::shared_ptr<AlertsController> controller = m_controller.lock())
        controller->hide(shared_from_this());
}

void AlertWindow::runCheckbox(bool confirmed)
{
    if (!m_checkboxButton || !m_checkboxButton->isChecked())
        return;
    // The block that takes the decision wins if both are set. With a ticked box, Cancel or Escape
    // passes it false, whereas the plain block runs on OK only.
    if (m_checkboxActionWithUserDesision)
        m_checkboxActionWithUserDesision(confirmed);
    else if (confirmed && m_checkboxAction)
        m_checkboxAction();
}

void AlertWindow::okButtonPressed()
{
    // Keeps the alert alive to the end of the handler, even if closing or a block drops the other
    // references.
    const std::shared_ptr<AlertWindow> keep = shared_from_this();
    runCheckbox(true);
    close();
    // Runs after close(), so the block starts once the controller has been asked to end this
    // sheet.
    if (m_firstButtonAction)
        m_firstButtonAction();
}

void AlertWindow::cancelButtonPressed()
{
    const std::shared_ptr<AlertWindow> keep = shared_from_this();
    runCheckbox(false);
    close();
    if (m_secondButtonAction)
        m_secondButtonAction();
}

void AlertWindow::escPressed()
{
    const std::shared_ptr<AlertWindow> keep = shared_from_this();
    runCheckbox(false);
    close();
    // Escape does not fall back on the second button's block; without its own it just closes the
    // alert.
    if (m_escAction)
        m_escAction();
}

void AlertWindow::infoButtonPressed()
{
    // The alert stays up, and the check box is not consulted.
    if (m_infoButtonAction)
        m_infoButtonAction();
}

void AlertWindow::keyDown(int keyCode)
{
    if (keyCode == internal::returnKeyCode && m_closeByPressingEnter)
        okButtonPressed();
}

} // namespace purgo
