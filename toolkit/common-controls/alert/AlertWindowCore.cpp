/*
 * Drives two alert windows. AlertWindowCore turns one content call into settings on a
 * TQCustomAlertWindowImpl it holds, and reports the pressed button as a numeric code.
 * TQAlertWindowImpl builds its controls in code, dresses them from an AlertWindowConfig and gives
 * them fixed positions for one of four sizes; its OK, Cancel, third and Esc buttons all end in
 * finish, which tells the delegate before it runs the button's closure. Configuration flows one
 * way, from setConfig through the buttons to the layout, and the read-more and checkbox setters
 * lay the window out again.
 */
#include "toolkit/common-controls/alert/AlertWindowCore.h"

#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/cocoa/Window.h"
#include "toolkit/common-controls/alert/TQCustomAlertWindowLocalizable.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>

namespace purgo {

// ---- AlertWindowCore

AlertWindowCore::AlertWindowCore(std::shared_ptr<TQCustomAlertWindowImpl> window)
    : m_customAlertWindow(window ? std::move(window) : std::make_shared<TQCustomAlertWindowImpl>())
{
    // The installed style is read once, at construction. A style installed later does not reach a
    // core that already exists; applyConfig would have to be called on its window again.
    if (const auto &styles = TQAlertsManager::shared().styles)
        m_customAlertWindow->applyConfig(*styles);
}

// Stores one handler for the answer by wrapping it in the window's completion. Without a window no
// button can be pressed, so the handler is called at once, before this method returns, and nothing
// is stored.
void AlertWindowCore::userDidCompleteActionWithCompletionHandler(TQAlertCompletionHandler handler)
{
    QWidget *window = m_customAlertWindow->window();
    if (!window) {
        if (handler)
            handler(TQAlertResponse::notShown);
        return;
    }
    // A window of another class fails the cast and keeps its behaviour; the completion below is
    // installed either way.
    if (auto *platformWindow = qobject_cast<Window *>(window))
        platformWindow->setMovableByWindowBackground(false);
    // The handler is captured by value, so it outlives this call. The second argument, which tells
    // whether the alternate keys were held, is dropped; a caller who needs it can ask
    // isResponseAlternated on the custom window. The second button, for example, arrives as 1001.
    m_customAlertWindow->setCompletion([handler](TQAlertButtonType::Response response, bool) {
        if (handler)
            handler(TQAlertResponse::code(response));
    });
}

void AlertWindowCore::setLinkButtonTitle(const std::optional<QString> &title)
{
    m_linkButtonTitle = title;
    m_customAlertWindow->setLinkButtonTitle(title);
}

void AlertWindowCore::setLinkButtonAction(std::function<void()> action)
{
    // Copy first, move second: once the action has been moved into the window, the parameter can
    // no longer fill the member that the getter returns.
    m_linkButtonAction = action;
    m_customAlertWindow->setLinkButtonAction(std::move(action));
}

void AlertWindowCore::setShowsSuppressionButton(bool shows)
{
    m_showsSuppressionButton = shows;
    m_customAlertWindow->setShowsSuppressionButton(shows);
}

// Hands the whole content to the window in a fixed order, with the text and buttons last. The
// layout has to be chosen before the content, because the content call picks the grouped layout
// when none is set, and the window keeps the first layout it gets. A second call can therefore
// change texts and buttons but not the layout.
void AlertWindowCore::applyContent(const QString &messageText, const QString &informativeText,
                                   const std::optional<AttributedString> &informativeTextWithAttr,
                                   const QStringList &buttons, std::shared_ptr<TQCustomAlertIconLayoutConfig> iconConfig,
                                   int layout, const std::optional<QString> &suppressionButtonTitle)
{
    // Plain titles become buttons without an alternate title and with a zero modifier mask, so
    // held keys never turn them into their alternate form.
    QList<TQAlertButton> alertButtons;
    for (const QString &title : buttons)
        alertButtons.append(TQAlertButton{title, std::nullopt, 0});
    // An empty list would leave the window without a visible answer, so it gets a single OK
    // button, which answers as the first response.
    if (alertButtons.isEmpty())
        alertButtons.append(TQAlertButton{TQCustomAlertWindowLocalizable::okButtonTitle(), std::nullopt, 0});
    // A null configuration leaves the icon layout the window already has.
    if (iconConfig)
        m_customAlertWindow->setIconLayoutConfig(std::move(iconConfig));
    // The block set on this object takes effect here. An empty one is passed on too, which brings
    // back the window's own Esc handling.
    m_customAlertWindow->setCustomEscButtonActionBlock(m_customEscButtonActionBlock);
    m_customAlertWindow->setLayoutType(layout);
    m_customAlertWindow->setSuppressionButtonTitle(suppressionButtonTitle);
    // Attributed text wins when both forms are given, and the plain informative text is then
    // ignored. Either way the first button is the main one, so Return answers with it.
    if (informativeTextWithAttr) {
        m_customAlertWindow->setContentWithAttributedInformativeText(messageText, *informativeTextWithAttr,
                                                                     alertButtons, TQAlertButtonType::Response::first);
    } else {
        m_customAlertWindow->setContent(messageText, informativeText, alertButtons, TQAlertButtonType::Response::first);
    }
}

// ---- TQAlertWindowImpl

TQAlertWindowImpl::TQAlertWindowImpl()
{
    auto *window = new Window(QRect(), WindowStyleMask::titled);
    auto *content = new View;
    window->setContentView(content);
    backgroundContainerView = new View(content);
    alertIcon = new ImageView(content);
    m_alertTitleField = new TQTextField(content);
    m_alertSubtitleField = new TQTextField(content);
    // The controller is the context object of each connection, so Qt drops the connections when
    // the controller is destroyed and no press reaches a dead object.
    const auto connectButton = [this](Button *button, void (TQAlertWindowImpl::*action)()) {
        connect(button, &Button::activated, this, action);
    };
    firstButton = new HoverCustomButton(content);
    secondButton = new HoverCustomButton(content);
    thirdButton = new HoverCustomButton(content);
    for (HoverCustomButton *button : {firstButton.data(), secondButton.data(), thirdButton.data()})
        button->awakeFromNib();
    connectButton(firstButton, &TQAlertWindowImpl::okButtonPressed);
    connectButton(secondButton, &TQAlertWindowImpl::cancelButtonPressed);
    connectButton(thirdButton, &TQAlertWindowImpl::thirdButtonPressed);
    m_checkboxButton = new TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth(content);
    readMoreButton = new CustomButton(content);
    readMoreButton->awakeFromNib();
    connectButton(readMoreButton, &TQAlertWindowImpl::readMoreButtonSelector);
    // The Esc key reaches escPressed through an invisible button carrying it.
    auto *esc = new Button(content);
    esc->setKeyEquivalent(QKeySequence(Qt::Key_Escape));
    esc->hide();
    connectButton(esc, &TQAlertWindowImpl::escPressed);
    // The window has to be set before windowDidLoad, because the configuration pass skips the
    // background block and the sizing while window() is null. The configuration is still the
    // default one here, so the five visible controls start hidden and the size is the standard 552
    // by 172.
    setWindow(window);
    windowDidLoad();
}

void TQAlertWindowImpl::windowDidLoad()
{
    applyConfiguration();
}

// Replaces the whole configuration and applies it again, so it may be called repeatedly. The
// read-more and checkbox closures are not part of it and survive the change.
void TQAlertWindowImpl::setConfig(const AlertWindowConfig &config)
{
    m_config = config;
    applyConfiguration();
}

// Applies the stored configuration from icon to buttons and lays out last, since the text heights
// and the chosen size depend on everything set before.
void TQAlertWindowImpl::applyConfiguration()
{
    if (alertIcon) {
        QImage icon = m_config.icon;
        if (icon.isNull())
            icon = QGuiApplication::windowIcon().pixmap(QSize(128, 128)).toImage();
        alertIcon->setImage(icon);
    }
    if (m_alertTitleField)
        m_alertTitleField->setAttributedStringValue(m_config.title);
    if (m_alertSubtitleField)
        m_alertSubtitleField->setAttributedStringValue(m_config.text);
    if (window() && m_config.styleConfig.backgroundConfigBlock)
        m_config.styleConfig.backgroundConfigBlock(window());
    // The creator runs on each pass and may return a new view, the same one or null. The same view
    // is kept, while a different one or null retires the old view, which is deleted later from the
    // event loop rather than in the middle of this call.
    QWidget *background = m_config.styleConfig.backgroundView ? m_config.styleConfig.backgroundView() : nullptr;
    if (background != m_backgroundView) {
        if (m_backgroundView)
            m_backgroundView->deleteLater();
        m_backgroundView = background;
        if (background && backgroundContainerView) {
            addToContainer(background, backgroundContainerView);
            // Puts the background at the bottom of the container's stack, beneath anything else
            // placed there.
            background->lower();
        }
    }
    configureButtons();
    layout();
}

// Hides the controls first and then shows those with an entry in the hash, so a control dropped
// from a new configuration disappears. The hash has no fixed order, which is harmless because each
// key touches a different control.
void TQAlertWindowImpl::configureButtons()
{
    for (QWidget *control : {static_cast<QWidget *>(firstButton.data()), static_cast<QWidget *>(secondButton.data()),
                             static_cast<QWidget *>(thirdButton.data()),
                             static_cast<QWidget *>(m_checkboxButton.data()),
                             static_cast<QWidget *>(readMoreButton.data())}) {
        if (control)
            control->hide();
    }
    const QHash<AlertWindowButtonType, AlertWindowButtonConfig> &buttons = m_config.styleConfig.buttonsConfig;
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
        const AlertWindowButtonConfig &config = it.value();
        HoverCustomButton *response = nullptr;
        switch (it.key()) {
        case AlertWindowButtonType::m_okButton:
            response = firstButton;
            break;
        case AlertWindowButtonType::m_cancelButton:
            response = secondButton;
            break;
        case AlertWindowButtonType::thirdButton:
            response = thirdButton;
            break;
        case AlertWindowButtonType::m_checkboxButton:
            if (m_checkboxButton)
                m_checkboxButton->show();
            continue;
        case AlertWindowButtonType::readMoreButton:
            if (readMoreButton) {
                readMoreButton->show();
                if (config.style) {
                    readMoreButton->applyStyleModifier(*config.style);
                    readMoreButton->setUseCursor(Qt::PointingHandCursor);
                }
                // Overrides the show above: a configured link stays hidden until setReadMoreButton
                // has supplied both a title and an action.
                readMoreButton->setHidden(!m_isReadMoreButtonPresent);
            }
            continue;
        }
        if (!response)
            continue;
        response->show();
        // Missing pictures or a missing style leave the button's earlier look in place, while a
        // missing title clears the old one.
        if (config.imagesSet)
            response->setImages(*config.imagesSet);
        if (config.style)
            response->applyStyleModifier(*config.style);
        response->setTitle(config.title.value_or(QString()));
    }
    const std::optional<AlertWindowCheckboxConfig> &checkbox = m_config.styleConfig.checkboxConfig;
    // The checkbox is dressed when both pictures exist, one for each state. It is then visible
    // only if there is a closure to receive the user's decision.
    if (checkbox && !checkbox->image.isNull() && !checkbox->alternateImage.isNull() && m_checkboxButton) {
        m_checkboxButton->setHidden(!checkboxActionWithUserDesision);
        m_checkboxButton->setImage(checkbox->image);
        m_checkboxButton->setAlternateImage(checkbox->alternateImage);
        m_checkboxButton->setAttributedTitle(checkbox->titleWithAttr);
    }
}

// Picks the size by precedence: a checkbox with its closure first, then OK without Cancel, then
// the link. An alert with OK alone and a read-more link therefore gets the one-button size, not
// the link size. Buttons count by their configuration entry, not by their visibility.
AlertWindowLayoutSize TQAlertWindowImpl::layoutSize() const
{
    const auto &buttons = m_config.styleConfig.buttonsConfig;
    if (checkboxActionWithUserDesision && m_config.styleConfig.checkboxConfig)
        return AlertWindowLayoutSize::withCheckbox;
    if (buttons.contains(AlertWindowButtonType::m_okButton) && !buttons.contains(AlertWindowButtonType::m_cancelButton))
        return AlertWindowLayoutSize::withOneActionButton;
    if (m_isReadMoreButtonPresent)
        return AlertWindowLayoutSize::withReadMoreLink;
    return AlertWindowLayoutSize::standard;
}

QSize TQAlertWindowImpl::windowSize(AlertWindowLayoutSize size)
{
    switch (size) {
    case AlertWindowLayoutSize::standard:
        return {552, 172};
    case AlertWindowLayoutSize::withOneActionButton:
        return {622, 172};
    case AlertWindowLayoutSize::withCheckbox:
        return {468, 186};
    case AlertWindowLayoutSize::withReadMoreLink:
        return {753, 170};
    }
    return {552, 172};
}

// Chooses a row of constants for the current size, publishes it in m_constraints, fixes the window
// at that size and places each view by hand. It has to run again whenever the buttons, the link or
// the checkbox closure change.
void TQAlertWindowImpl::layout()
{
    Constraints &c = m_constraints;
    c.mostRightButtonWidth = 112;
    c.checkboxTop = 20;
    c.checkboxBottom = 20;
    c.checkboxEnabled = false;
    struct Row
    {
        // The rows below fill these members by position, so reordering them shifts the values. The
        // link row, for instance, reads icon left 24, icon top 28, icon size 68, title top 24.
        double iconLeft, iconTop, iconSize, titleTop, textTop, textLeft, rightButton, checkboxTop, checkboxBottom;
        bool checkboxEnabled;
    };
    Row row{};
    const AlertWindowLayoutSize size = layoutSize();
    switch (size) {
    case AlertWindowLayoutSize::standard:
        row = {24, 24, 88, 45, 8, 18, 112, 9, 7, false};
        break;
    case AlertWindowLayoutSize::withOneActionButton:
        row = {24, 24, 88, 30, 12, 18, 112, 9, 7, false};
        break;
    case AlertWindowLayoutSize::withCheckbox:
        row = {22, 24, 68, 34, 8, 18, 112, 20, 21, true};
        break;
    case AlertWindowLayoutSize::withReadMoreLink:
        row = {24, 28, 68, 24, 12, 18, 210, 8, 6, false};
        break;
    }
    c.iconLeft = row.iconLeft;
    c.iconTop = row.iconTop;
    c.iconWidth = c.iconHeight = row.iconSize;
    c.titleTop = row.titleTop;
    c.textTop = row.textTop;
    c.textLeft = row.textLeft;
    c.mostRightButtonWidth = row.rightButton;
    c.checkboxTop = row.checkboxTop;
    c.checkboxBottom = row.checkboxBottom;
    c.checkboxEnabled = row.checkboxEnabled;
    QWidget *window = this->window();
    if (!window)
        return;
    const QSize windowSize = TQAlertWindowImpl::windowSize(size);
    // Equal limits keep the user from resizing. They are set before resize because Qt clamps a
    // resize to the limits in force.
    window->setMinimumSize(windowSize);
    window->setMaximumSize(windowSize);
    window->resize(windowSize);
    // Place the views from the constants.
    const int textX = int(c.iconLeft + c.iconWidth + c.textLeft);
    // In the standard size the text starts at 24 + 88 + 18 = 130 and is 552 - 130 - 20 = 402 wide.
    const int textWidth = windowSize.width() - textX - 20;
    if (alertIcon)
        alertIcon->setGeometry(int(c.iconLeft), int(c.iconTop), int(c.iconWidth), int(c.iconHeight));
    int y = int(c.titleTop);
    if (m_alertTitleField) {
        // The width has to be known before the size hint is read, because the height of wrapped
        // text depends on it.
        m_alertTitleField->setPreferredMaxLayoutWidth(textWidth);
        m_alertTitleField->setGeometry(textX, y, textWidth, m_alertTitleField->sizeHint().height());
        y += m_alertTitleField->height();
    }
    y += int(c.textTop);
    if (m_alertSubtitleField) {
        m_alertSubtitleField->setPreferredMaxLayoutWidth(textWidth);
        m_alertSubtitleField->setGeometry(textX, y, textWidth, m_alertSubtitleField->sizeHint().height());
    }
    const int rowTop = windowSize.height() - 20 - 28;
    int right = windowSize.width() - 20;
    // Places the buttons from right to left. In the standard size the first spans 420 to 532, the
    // second 303 to 408 and the third 186 to 291. Hidden buttons use up their room as well, so
    // positions do not depend on visibility.
    for (HoverCustomButton *button : {firstButton.data(), secondButton.data(), thirdButton.data()}) {
        if (!button)
            continue;
        const int w = button == firstButton ? int(c.mostRightButtonWidth) : 105;
        button->setGeometry(right - w, rowTop, w, 28);
        right -= w + 12;
    }
    // Sits above the button row. In the checkbox size the row starts at 186 - 48 = 138, which puts
    // the checkbox at 138 - 21 - 18 = 99.
    if (m_checkboxButton)
        m_checkboxButton->setGeometry(textX, int(rowTop - c.checkboxBottom - 18), textWidth, 18);
    if (readMoreButton)
        readMoreButton->setGeometry(textX, rowTop + 4, 160, 20);
    if (backgroundContainerView)
        backgroundContainerView->setGeometry(0, 0, windowSize.width(), windowSize.height());
}

void TQAlertWindowImpl::setReadMoreButton(const std::optional<QString> &title, std::function<void()> action)
{
    // Must be worked out before the next line moves the action away. The flag decides both the
    // layout size and whether a later configuration pass shows the link.
    m_isReadMoreButtonPresent = title.has_value() && action != nullptr;
    infoButtonAction = std::move(action);
    if (readMoreButton) {
        if (title) {
            readMoreButton->setTitle(*title);
            readMoreButton->show();
        } else {
            readMoreButton->hide();
        }
    }
    layout();
}

// An empty closure removes the checkbox and its larger size. Assigning the public member directly
// skips the visibility and layout updates made here.
void TQAlertWindowImpl::setCheckboxActionWithUserDesision(std::function<void(bool)> action)
{
    checkboxActionWithUserDesision = std::move(action);
    if (m_checkboxButton)
        m_checkboxButton->setHidden(!(checkboxActionWithUserDesision && m_config.styleConfig.checkboxConfig));
    layout();
}

// Ends the alert in a fixed order: the checkbox decision, the delegate, then the button's own
// closure. The closure is passed by reference to a member, so the window has to stay alive through
// the delegate call.
void TQAlertWindowImpl::finish(bool consultCheckbox, bool checkboxValue, const std::function<void()> &action)
{
    // The decision is reported only for a ticked box: true from OK, false from Cancel or Esc. With
    // an unticked box the closure is not called at all.
    if (consultCheckbox && m_checkboxButton && m_checkboxButton->isOn() && checkboxActionWithUserDesision)
        checkboxActionWithUserDesision(checkboxValue);
    if (const auto delegate = controller.lock())
        delegate->alertWindowDidFinish(*this);
    if (action)
        action();
}

void TQAlertWindowImpl::okButtonPressed()
{
    finish(true, true, firstButtonAction);
}

void TQAlertWindowImpl::cancelButtonPressed()
{
    finish(true, false, secondButtonAction);
}

void TQAlertWindowImpl::escPressed()
{
    finish(true, false, escAction);
}

// Leaves the checkbox out: even a ticked box reports nothing when the third button is used.
void TQAlertWindowImpl::thirdButtonPressed()
{
    finish(false, false, thirdButtonAction);
}

// Runs the link's closure without going through finish, so the delegate is not told and the alert
// stays open.
void TQAlertWindowImpl::readMoreButtonSelector()
{
    if (infoButtonAction)
        infoButtonAction();
}

// ---- AlertWindowFactory

std::unique_ptr<TQAlertWindowImpl> AlertWindowFactory::makeAlertWindow(const AlertWindowConfig &config,
                                                                        std::weak_ptr<TQAlertsControllerDelegate> controller)
{
    // The configuration goes in before the controller is attached; applying it does not notify the
    // delegate, so the order is harmless. The caller owns the window and has to keep it while it
    // is shown.
    auto window = std::make_unique<TQAlertWindowImpl>();
    window->setConfig(config);
    window->controller = std::move(controller);
    return window;
}

std::shared_ptr<TQCustomAlertWindowImpl> AlertWindowFactory::makeCustomAlertWindow(const TQCustomAlertWindowConfig &config)
{
    // Styled from the given configuration rather than the installed one. It has no texts or
    // buttons until the caller sets its content.
    auto window = std::make_shared<TQCustomAlertWindowImpl>();
    window->applyConfig(config);
    return window;
}

} // namespace purgo
