/*
 * Builds and runs the custom alert window: its controls, styling, layout and answers. Content and
 * configuration calls store their values, update the controls and then call relayout, which
 * derives the constants, fixes the window size and lets layoutForm place the views. Clicks, the
 * Esc and Return keys and Touch Bar items are turned into a TQAlertButtonType and meet in
 * dispatch, which runs the link action, the custom Esc block or the completion. Held modifier keys
 * select alternate titles and are reported with each answer. The window does not close itself
 * after an answer.
 */
#include "toolkit/common-controls/alert/CustomAlertWindow.h"

#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/alert/TQCustomAlertWindowLocalizable.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace purgo {

// ---- modifier keys

namespace alert_internal {

// A function-local static is created on first use, so it does not depend on initialization order
// between translation units. An empty function means that the real keyboard is asked.
std::function<quint64()> &modifierSource()
{
    static std::function<quint64()> source;
    return source;
}

// The application's icon, or a plain rounded tile when the application has none.
QImage applicationIcon()
{
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        const QImage image = icon.pixmap(QSize(128, 128)).toImage();
        if (!image.isNull())
            return image;
    }
    QImage tile(QSize(128, 128), QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3B, 0x82, 0xF6));
    painter.drawRoundedRect(QRectF(8, 8, 112, 112), 26, 26);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(44, 44, 40, 40));
    return tile;
}

// The alert's window: modifier changes and the Esc and Return keys reach the controller's
// invisible buttons.
class AlertFormWindow final : public Window
{
public:
    explicit AlertFormWindow(TQCustomAlertWindowImpl *controller)
        : Window(QRect(), WindowStyleMask::titled), m_controller(controller)
    {
    }

protected:
    // The base class handles the event first; the controller then picks the titles again for the
    // keys now held.
    void flagsChanged(QKeyEvent *event) override
    {
        Window::flagsChanged(event);
        if (m_controller)
            m_controller->flagsChanged();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Only plain keys are taken. Shift with Return, for example, goes on to the base class.
        if (m_controller && event->modifiers() == Qt::NoModifier) {
            Button *target = nullptr;
            if (event->key() == Qt::Key_Escape)
                target = m_controller->escButton;
            else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
                target = m_controller->returnButton;
            if (target) {
                // Clicking the invisible button sends the key down the same path as a mouse click,
                // through buttonAction to dispatch. Returning afterwards keeps the base class from
                // handling the key a second time.
                target->performClick();
                event->accept();
                return;
            }
        }
        Window::keyPressEvent(event);
    }

private:
    // Guarded because the window may outlive its controller; its events then fall back to the base
    // class.
    QPointer<TQCustomAlertWindowImpl> m_controller;
};

// The form's content view: its layout pass is the controller's.
class AlertContentView final : public View
{
public:
    explicit AlertContentView(TQCustomAlertWindowImpl *controller) : m_controller(controller) {}
    void layoutView() override
    {
        if (m_controller)
            m_controller->layoutForm();
    }

private:
    QPointer<TQCustomAlertWindowImpl> m_controller;
};

// Shared by the picture fitting, the height calculation and the placement. Changing a size here
// keeps the three in step, while a literal in one of them would not.
constexpr double ResponseButtonWidth = 105.0;
constexpr double ResponseButtonHeight = 28.0;
constexpr double CheckboxHeight = 18.0;
constexpr double LinkButtonHeight = 20.0;

// A response button's picture is a capsule drawn for any width: at the button's size its round
// ends keep their shape and only the middle stretches (scaled as a whole, a wider capsule would
// shrink to a sliver).
QImage fittedCapsule(const QImage &image, const QSizeF &size)
{
    // A null picture, an empty target or a picture already of the right size is returned
    // untouched.
    if (image.isNull() || size.isEmpty() || image.deviceIndependentSize() == size)
        return image;
    // From here on sizes are in device pixels, so a picture with a ratio of 2 keeps its sharpness.
    const qreal ratio = image.devicePixelRatio();
    const QImage tall = image.scaledToHeight(qRound(size.height() * ratio), Qt::SmoothTransformation);
    const int width = qRound(size.width() * ratio);
    // The round ends are half the height wide, but no more than half of the source or the target,
    // so the two never overlap. A 40 by 28 picture fitted to 105 by 28 gets ends of 14, and its
    // middle 12 pixels stretch to 77.
    const int cap = std::min({tall.height() / 2, tall.width() / 2, width / 2});
    QImage out(width, tall.height(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, cap, tall.height()), tall, QRect(0, 0, cap, tall.height()));
    painter.drawImage(QRect(cap, 0, width - 2 * cap, tall.height()), tall, QRect(cap, 0, tall.width() - 2 * cap, tall.height()));
    painter.drawImage(QRect(width - cap, 0, cap, tall.height()), tall, QRect(tall.width() - cap, 0, cap, tall.height()));
    painter.end();
    // Set after the painting; set earlier, it would make the painter scale the device-pixel
    // coordinates used above.
    out.setDevicePixelRatio(ratio);
    return out;
}

HoverCustomButton::ImagesSet fittedCapsules(const HoverCustomButton::ImagesSet &images, const QSizeF &size)
{
    return {fittedCapsule(images.image, size), fittedCapsule(images.hoverImage, size),
            fittedCapsule(images.alternativeImage, size)};
}

} // namespace alert_internal

// Collects the held keys as a bit mask that can be compared with a button's mask. Shift with Alt
// gives the shift and option bits together; modifiers without a case here, such as the keypad one,
// are dropped.
quint64 macModifierFlags(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= TQModifierFlag::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= TQModifierFlag::control;
    if (modifiers & Qt::AltModifier)
        flags |= TQModifierFlag::option;
    if (modifiers & Qt::MetaModifier)
        flags |= TQModifierFlag::command;
    return flags;
}

quint64 currentModifierFlags()
{
    if (const auto &source = alert_internal::modifierSource())
        return source();
    // Asks the system for the keys held right now instead of the state left by the last event, so
    // the answer is right even when no key event has reached the application.
    return macModifierFlags(QGuiApplication::queryKeyboardModifiers());
}

// An empty function restores the real keyboard. The source is shared by all alert windows, so a
// test has to reset it.
void setModifierFlagsSourceForTesting(std::function<quint64()> source)
{
    alert_internal::modifierSource() = std::move(source);
}

// ---- configuration values

TQCustomAlertWindowConfig TQCustomAlertWindowConfig::empty()
{
    // The text and button styles are real but neutral objects rather than null, so a window
    // without a configuration still shows its texts and titles.
    TQCustomAlertWindowConfig config;
    config.messageTextStyle = std::make_shared<MASGenerator>();
    config.informativeTextStyle = std::make_shared<MASGenerator>();
    config.mainButtonStyle = {std::make_shared<CBStyleModifier>(), {}};
    config.standartButtonStyle = {std::make_shared<CBStyleModifier>(), {}};
    return config;
}

std::shared_ptr<TQCustomAlertIconLayoutConfig> TQCustomAlertIconLayoutConfig::defaults()
{
    return std::make_shared<TQCustomAlertIconLayoutConfig>(TQCustomAlertIconTypeLayoutConfig{}, 14, 14, 8, 108, 108);
}

// Accepts the two known raw values and gives nothing for others; setLayoutType turns that into the
// layout with additional space.
std::optional<TQCustomAlertWindowLayoutType> layoutTypeFromRawValue(int rawValue)
{
    switch (rawValue) {
    case 1:
        return TQCustomAlertWindowLayoutType::buttonsGrouped;
    case 2:
        return TQCustomAlertWindowLayoutType::additionalSpace;
    default:
        return std::nullopt;
    }
}

// ---- TQCustomAlertWindowImpl

TQCustomAlertWindowImpl::TQCustomAlertWindowImpl(bool loadForm)
    : m_config(TQCustomAlertWindowConfig::empty()), m_iconLayoutConfig(TQCustomAlertIconLayoutConfig::defaults())
{
    // Without the form the outlets and window() stay null. The methods check for this, so contents
    // and answers can still be handled without any view.
    if (loadForm)
        buildForm();
}

TQCustomAlertWindowImpl::~TQCustomAlertWindowImpl()
{
    // The checkbox belongs to the view tree and may be destroyed later than this object. Clearing
    // its hook stops a late title change from calling back into the controller.
    if (suppressionButtonOutlet)
        suppressionButtonOutlet->setApplyStylesOnTitleBlock({});
}

// Creates the views and connects them, and hands over the window near the end. Until then window()
// is null, so a layout pass triggered by the content view returns early.
void TQCustomAlertWindowImpl::buildForm()
{
    using namespace alert_internal;
    auto *window = new AlertFormWindow(this);
    window->setWindowTitle(QString());
    auto *content = new AlertContentView(this);
    window->setContentView(content);
    // Created before its siblings, because Qt stacks later children on top and the background has
    // to lie beneath them.
    backgroundContainerView = new View(content);

    iconImageView = new ImageView(content);
    messageTextLabel = new TQTextField(content);
    QFont bold;
    bold.setBold(true);
    messageTextLabel->setDefaultFont(bold);
    informativeTextLabel = new TQTextField(content);

    const auto connectAction = [this](Button *button) {
        // The lambda holds the button through a guarded pointer, so an activation that arrives
        // after the button is gone is ignored.
        QPointer<Button> weakButton(button);
        connect(button, &Button::activated, this, [this, weakButton] {
            if (weakButton)
                buttonAction(weakButton);
        });
    };
    for (QPointer<HoverCustomButton> *outlet : {&firstButton, &secondButton, &thirdButton}) {
        auto *button = new HoverCustomButton(content);
        // The title over the button's picture, which fills the button.
        button->setImagePosition(ImagePosition::imageOverlaps);
        button->awakeFromNib();
        *outlet = button;
        connectAction(button);
    }
    // Two buttons carry the same link in different places: the fourth in the bottom row, the fifth
    // under the texts. linkButton picks between them by the number of buttons.
    for (QPointer<CustomButton> *outlet : {&fourthButton, &fivethButton}) {
        auto *button = new CustomButton(content);
        button->awakeFromNib();
        *outlet = button;
        connectAction(button);
    }
    suppressionButtonOutlet = new TQCustomAlertSuppressionButton(content);
    auto cell = std::make_unique<TQCustomAlertTQSelectedListSelectAllButtonCell>();
    cell->awakeFromNib();
    suppressionButtonOutlet->setCell(std::move(cell));
    // Connected like the others, although typeForControl has no answer for the checkbox. A click
    // on it therefore changes its state without answering the alert.
    connectAction(suppressionButtonOutlet);

    escButton = new Button(content);
    escButton->setKeyEquivalent(QKeySequence(Qt::Key_Escape));
    returnButton = new Button(content);
    returnButton->setKeyEquivalent(QKeySequence(Qt::Key_Return));
    // These two have no size and stay hidden. AlertFormWindow clicks them when the Esc or Return
    // key arrives.
    for (Button *hidden : {escButton.data(), returnButton.data()}) {
        hidden->setGeometry(0, 0, 0, 0);
        hidden->hide();
        connectAction(hidden);
    }

    m_constraints.thirdBtnLeftGreaterOrEqualConstraint.constant = 20;
    m_constraints.thirdBtnRightGreaterOrEqualConstraint.constant = 20;
    m_constraints.thirdBtnLeftConstraint.constant = 12;
    m_constraints.firstButtonWidthLayoutConstraint.constant = 105;
    m_constraints.secondButtonWidthLayoutConstraint.constant = 105;
    m_constraints.thirdButtonWidthLayoutConstraint.constant = 105;
    // The window has to be set before relayout, which would otherwise compute the constants but
    // size and place nothing.
    setWindow(window);
    updateIcon();
    relayout();
}

HoverCustomButton *TQCustomAlertWindowImpl::responseOutlet(int index) const
{
    switch (index) {
    case 0:
        return firstButton;
    case 1:
        return secondButton;
    case 2:
        return thirdButton;
    default:
        return nullptr;
    }
}

// With three buttons the bottom row has no room for the link, so it moves to the fifth button
// under the texts. The result changes with m_buttons, and the link has to be updated after each
// change of content.
CustomButton *TQCustomAlertWindowImpl::linkButton() const
{
    return m_buttons.size() == 3 ? fivethButton : fourthButton;
}

// Finds the view behind a type. The result can be null when the index has no outlet or the view is
// gone, so callers have to check it.
QWidget *TQCustomAlertWindowImpl::controlForType(const TQAlertButtonType &type) const
{
    switch (type.kind()) {
    case TQAlertButtonType::Case::response:
        return responseOutlet(type.payload());
    case TQAlertButtonType::Case::support:
        return type.supportCase() == TQAlertButtonType::Support::readMoreButton
                   ? static_cast<QWidget *>(linkButton())
                   : static_cast<QWidget *>(suppressionButtonOutlet.data());
    case TQAlertButtonType::Case::hidden:
        return type.hiddenCase() == TQAlertButtonType::Hidden::escBtn ? static_cast<QWidget *>(escButton.data())
                                                                       : static_cast<QWidget *>(returnButton.data());
    }
    return nullptr;
}

// The reverse of controlForType, though not for every control: both link buttons map to the same
// type and the checkbox maps to none.
std::optional<TQAlertButtonType> TQCustomAlertWindowImpl::typeForControl(const QObject *control) const
{
    using T = TQAlertButtonType;
    // Needed before the comparisons: an outlet that has been cleared is null as well, and a null
    // sender would match it.
    if (!control)
        return std::nullopt;
    if (control == firstButton)
        return T::response(T::Response::first);
    if (control == secondButton)
        return T::response(T::Response::second);
    if (control == thirdButton)
        return T::response(T::Response::third);
    if (control == fourthButton || control == fivethButton)
        return T::support(T::Support::readMoreButton);
    if (control == escButton)
        return T::hidden(T::Hidden::escBtn);
    if (control == returnButton)
        return T::hidden(T::Hidden::returnBtn);
    return std::nullopt;
}

void TQCustomAlertWindowImpl::buttonAction(QObject *sender)
{
    if (const std::optional<TQAlertButtonType> type = typeForControl(sender))
        dispatch(*type);
}

// Tells whether all keys of a button's mask are held; further keys do not matter. A mask of shift
// and option is not met by shift alone. The zero test is essential, because an empty mask would
// otherwise match any keyboard state.
bool TQCustomAlertWindowImpl::isAlternateHeld(qsizetype index) const
{
    if (index < 0 || index >= m_buttons.size())
        return false;
    const quint64 mask = m_buttons.at(index).keyEquivalentModifierMask;
    return mask != 0 && (currentModifierFlags() & mask) == mask;
}

void TQCustomAlertWindowImpl::respond(TQAlertButtonType::Response response)
{
    // The keys are read before the completion runs, so whatever it does cannot change the flag it
    // is given.
    const bool alternate = isAlternateHeld(int(response));
    if (m_completion)
        m_completion(response, alternate);
}

// The one place where a press turns into an effect. Response buttons call the completion, the link
// runs its action and leaves the alert open, and the two hidden buttons are translated below.
void TQCustomAlertWindowImpl::dispatch(const TQAlertButtonType &type)
{
    using T = TQAlertButtonType;
    switch (type.kind()) {
    case T::Case::response:
        respond(*type.responseCase());
        return;
    case T::Case::support:
        if (type.supportCase() == T::Support::readMoreButton && m_linkButtonAction)
            m_linkButtonAction();
        return;
    case T::Case::hidden:
        break;
    }
    if (type.hiddenCase() == T::Hidden::returnBtn) {
        // Return stands for the main button, whichever position that has.
        respond(m_mainButtonTypeIndex);
        return;
    }
    // A custom block takes over Esc entirely: the completion is not called, so the block has to
    // see to the closing itself.
    if (m_customEscButtonActionBlock) {
        m_customEscButtonActionBlock();
        return;
    }
    if (m_buttons.isEmpty())
        return;
    // Esc looks for the button whose title on screen is the localized Cancel. With OK, Cancel and
    // Help it answers as the second button. An alternate title counts while it is displayed.
    const QString cancelTitle = TQCustomAlertWindowLocalizable::cancelButtonTitle();
    for (int i = 0; i < 3; ++i) {
        const HoverCustomButton *button = responseOutlet(i);
        if (button && button->title() == cancelTitle) {
            respond(T::Response(i));
            return;
        }
    }
    // Without a Cancel button the last one answers, so two buttons give the second response. An
    // index that has no response leaves Esc without effect.
    if (const auto last = TQAlertResponse::responseForIndex(m_buttons.size() - 1))
        respond(*last);
}

// Turns a response code back into an index, so 1002 becomes 2, and codes outside the three buttons
// give false. It looks at the keys held at the moment of the call, not at those held when the
// button was pressed.
bool TQCustomAlertWindowImpl::isResponseAlternated(ModalResponse response) const
{
    const ModalResponse index = response - TQAlertResponse::firstButton;
    if (index < 0 || index > 2)
        return false;
    return isAlternateHeld(qsizetype(index));
}

// The alternate title needs both a text and a fully held, nonzero mask; otherwise the ordinary
// title stays.
QString TQCustomAlertWindowImpl::titleFor(const TQAlertButton &button) const
{
    const quint64 mask = button.keyEquivalentModifierMask;
    if (button.alternateTitle && mask != 0 && (currentModifierFlags() & mask) == mask)
        return *button.alternateTitle;
    return button.title;
}

void TQCustomAlertWindowImpl::flagsChanged()
{
    updateResponseTitles();
}

// Sets and shows the buttons that have content, at most three. It hides none, so
// configureResponseButtons hides them all before calling it.
void TQCustomAlertWindowImpl::updateResponseTitles()
{
    for (int i = 0; i < std::min<qsizetype>(m_buttons.size(), 3); ++i) {
        if (HoverCustomButton *button = responseOutlet(i)) {
            button->setTitle(titleFor(m_buttons.at(i)));
            button->show();
        }
    }
}

void TQCustomAlertWindowImpl::updateIcon()
{
    if (!iconImageView)
        return;
    const TQCustomAlertIconTypeLayoutConfig &type = m_iconLayoutConfig->iconImageType;
    // A custom kind whose image is null counts as no custom icon and falls back to the
    // application's.
    const bool custom = type.kind == TQCustomAlertIconTypeLayoutConfig::Kind::custom && !type.image.isNull();
    iconImageView->setImage(custom ? type.image : alert_internal::applicationIcon());
}

void TQCustomAlertWindowImpl::setIconLayoutConfig(std::shared_ptr<TQCustomAlertIconLayoutConfig> config)
{
    // Null is refused because relayout and updateIcon use the configuration without a check; it is
    // never null after construction.
    if (!config)
        return;
    m_iconLayoutConfig = std::move(config);
    updateIcon();
    relayout();
}

// Restyles the window and hides its controls. The texts keep their old styling and the buttons
// stay hidden until the next content call, so the configuration belongs before the content.
void TQCustomAlertWindowImpl::applyConfig(const TQCustomAlertWindowConfig &config)
{
    m_config = config;
    if (suppressionButtonOutlet) {
        QPointer<TQCustomAlertWindowImpl> weakSelf(this);
        // A plain title set on the checkbox comes back through this hook and is turned into a
        // styled one. The guarded pointer covers a checkbox that outlives the controller.
        suppressionButtonOutlet->setApplyStylesOnTitleBlock([weakSelf](const QString &title) {
            if (weakSelf)
                weakSelf->setSuppressionButtonTitle(title);
        });
    }
    updateIcon();
    if (window() && m_config.backgroundConfigBlock)
        m_config.backgroundConfigBlock(window());
    QWidget *background = m_config.backgroundViewCreater ? m_config.backgroundViewCreater() : nullptr;
    // The creator may hand back the view already in use, which is then kept. Another view or null
    // retires the old one, and deleteLater defers its end to the event loop.
    if (background != m_backgroundView) {
        if (m_backgroundView)
            m_backgroundView->deleteLater();
        m_backgroundView = background;
        if (background && backgroundContainerView)
            addToContainer(background, backgroundContainerView);
    }
    relayout();
    resetControls();
}

void TQCustomAlertWindowImpl::resetControls()
{
    for (const TQAlertButtonType &type : TQAlertButtonType::allCases()) {
        // The Esc and Return buttons are skipped because they are hidden from the start and are
        // not shown anywhere.
        if (type.kind() == TQAlertButtonType::Case::hidden)
            continue;
        if (QWidget *control = controlForType(type))
            control->hide();
    }
    if (m_config.linkButtonConfig && fourthButton && fivethButton) {
        for (CustomButton *button : {fourthButton.data(), fivethButton.data()}) {
            if (m_config.linkButtonConfig->style)
                button->applyStyleModifier(*m_config.linkButtonConfig->style);
            button->setUseCursor(Qt::PointingHandCursor);
            button->setTitle(QString());
        }
        const CompoundCustomButtonStyleModifier noMargin(
            {sharedModifier(CustomButtonStyleDefaultModifier::textMargin(0, 0))});
        // Applied after the configured style, whose own margin would otherwise win. Without a
        // margin the link starts exactly at the left edge of the text column.
        fivethButton->applyStyleModifier(noMargin);
    }
    if (m_config.suppressionButtonConfig && suppressionButtonOutlet) {
        suppressionButtonOutlet->setImage(m_config.suppressionButtonConfig->image);
        suppressionButtonOutlet->setAlternateImage(m_config.suppressionButtonConfig->alternateImage);
        // The title is emptied here and filled again by updateCheckbox. An attributed title is
        // used because a plain one would call the styling hook.
        suppressionButtonOutlet->setAttributedTitle(AttributedString());
    }
    m_touchBar.reset();
}

void TQCustomAlertWindowImpl::applyContentLabels(const QString &message)
{
    if (messageTextLabel) {
        messageTextLabel->setAttributedStringValue(
            m_config.messageTextStyle ? m_config.messageTextStyle->attributedString(message) : AttributedString());
    }
}

// Replaces texts and buttons in one step. The buttons are stored before anything is configured,
// because the titles, the link position and the height are all derived from them.
void TQCustomAlertWindowImpl::setContent(const QString &message, const QString &informative,
                                         const QList<TQAlertButton> &buttons, TQAlertButtonType::Response mainButton)
{
    applyContentLabels(message);
    if (informativeTextLabel) {
        informativeTextLabel->setAttributedStringValue(m_config.informativeTextStyle
                                                           ? m_config.informativeTextStyle->attributedString(informative)
                                                           : AttributedString());
    }
    m_buttons = buttons;
    m_mainButtonTypeIndex = mainButton;
    // Falls back to the grouped layout when the caller has chosen none. This settles the choice
    // for good, since later calls of setLayoutType are ignored.
    if (!m_currentLayout)
        setLayoutType(int(TQCustomAlertWindowLayoutType::buttonsGrouped));
    configureResponseButtons();
    // Still needed after the call above, which returns early without laying out when there are no
    // buttons.
    relayout();
}

// Works like setContent, except that the informative text is shown as given and the configured
// informative style is not applied to it.
void TQCustomAlertWindowImpl::setContentWithAttributedInformativeText(const QString &message,
                                                                      const AttributedString &informative,
                                                                      const QList<TQAlertButton> &buttons,
                                                                      TQAlertButtonType::Response mainButton)
{
    applyContentLabels(message);
    if (informativeTextLabel)
        informativeTextLabel->setAttributedStringValue(informative);
    m_buttons = buttons;
    m_mainButtonTypeIndex = mainButton;
    if (!m_currentLayout)
        setLayoutType(int(TQCustomAlertWindowLayoutType::buttonsGrouped));
    configureResponseButtons();
    relayout();
}

// Dresses all three outlets, including unused ones, then shows those with content. It relies on
// m_buttons and m_mainButtonTypeIndex being up to date.
void TQCustomAlertWindowImpl::configureResponseButtons()
{
    if (m_buttons.isEmpty()) {
        for (int i = 0; i < 3; ++i) {
            if (HoverCustomButton *button = responseOutlet(i)) {
                button->hide();
                button->setTitle(QString());
            }
        }
        return;
    }
    TQAlertConstraint *widths[] = {&m_constraints.firstButtonWidthLayoutConstraint,
                                   &m_constraints.secondButtonWidthLayoutConstraint,
                                   &m_constraints.thirdButtonWidthLayoutConstraint};
    for (int i = 0; i < 3; ++i) {
        HoverCustomButton *button = responseOutlet(i);
        if (!button)
            continue;
        // The button at the main index gets the main style and the others the standard one. A main
        // index without a button just leaves the visible ones in the standard style.
        const TQCustomAlertButtonConfig &style =
            int(m_mainButtonTypeIndex) == i ? m_config.mainButtonStyle : m_config.standartButtonStyle;
        const bool used = i < m_buttons.size();
        button->setImages(used ? alert_internal::fittedCapsules(style.imagesSet, QSizeF(alert_internal::ResponseButtonWidth,
                                                                                        alert_internal::ResponseButtonHeight))
                               : style.imagesSet);
        if (style.style)
            button->applyStyleModifier(*style.style);
        // An unused button shrinks to its two margins of 1, matching the width of 2 set below.
        // With two buttons the third thus takes 2 points instead of 105, and the link beside it
        // moves close to the edge.
        if (!used) {
            const CompoundCustomButtonStyleModifier margin(
                {sharedModifier(CustomButtonStyleDefaultModifier::textMargin(1, 1))});
            button->applyStyleModifier(margin);
        }
        widths[i]->constant = used ? alert_internal::ResponseButtonWidth : 2;
        // Hidden and emptied first so that no title from an earlier alert remains;
        // updateResponseTitles shows the used ones again.
        button->hide();
        button->setTitle(QString());
    }
    updateResponseTitles();
    updateLinkButton();
}

void TQCustomAlertWindowImpl::setLinkButtonTitle(const std::optional<QString> &title)
{
    m_linkButtonTitle = title;
    updateLinkButton();
}

// Clears both link buttons before filling one, because a changed number of buttons may have moved
// the link from one to the other.
void TQCustomAlertWindowImpl::updateLinkButton()
{
    for (CustomButton *button : {fourthButton.data(), fivethButton.data()}) {
        if (button) {
            button->hide();
            button->setTitle(QString());
        }
    }
    if (CustomButton *link = linkButton()) {
        if (m_linkButtonTitle) {
            link->setTitle(*m_linkButtonTitle);
            link->show();
        } else {
            link->hide();
        }
    }
    // With three buttons the link has a row of its own, so its title affects the window height.
    relayout();
}

void TQCustomAlertWindowImpl::setShowsSuppressionButton(bool shows)
{
    m_showsSuppressionButton = shows;
    updateCheckbox();
    relayout();
}

void TQCustomAlertWindowImpl::setSuppressionButtonTitle(const std::optional<QString> &title)
{
    // A missing stored title counts as changed even when the new one is missing too, so the
    // ready-made title from the configuration still gets applied. An equal title is skipped.
    const bool changed = !m_suppressionButtonTitle || m_suppressionButtonTitle != title;
    m_suppressionButtonTitle = title;
    if (changed)
        updateCheckbox();
}

void TQCustomAlertWindowImpl::updateCheckbox()
{
    // The checkbox needs both the request and a configuration, since its title and pictures come
    // from the latter.
    const bool shown = m_showsSuppressionButton && m_config.suppressionButtonConfig.has_value();
    if (!suppressionButtonOutlet)
        return;
    suppressionButtonOutlet->setHidden(!shown);
    if (shown) {
        const AlertWindowSuppressionButtonConfig &config = *m_config.suppressionButtonConfig;
        // Styled titles go in as attributed titles, which do not reach the styling hook again.
        const AttributedString title = m_suppressionButtonTitle && config.titleStyle
                                           ? config.titleStyle->attributedString(*m_suppressionButtonTitle)
                                           : config.titleWithAttr;
        suppressionButtonOutlet->setAttributedTitle(title);
        return;
    }
    suppressionButtonOutlet->setAttributedTitle(AttributedString());
}

// Takes effect once: the first call fixes the layout for the life of the window. Unknown raw
// values, such as 0 or 7, become the layout with additional space.
void TQCustomAlertWindowImpl::setLayoutType(int rawValue)
{
    if (m_currentLayout)
        return;
    m_currentLayout = layoutTypeFromRawValue(rawValue).value_or(TQCustomAlertWindowLayoutType::additionalSpace);
    if (rawValue == int(TQCustomAlertWindowLayoutType::buttonsGrouped)) {
        m_currentLayout = TQCustomAlertWindowLayoutType::buttonsGrouped;
        // In the grouped layout the third button hangs on the second one's left side, and
        // layoutForm reads that from the two active flags.
        m_constraints.thirdBtnLeftConstraint.active = false;
        m_constraints.thirdBtnLeftGreaterOrEqualConstraint.constant = 20;
    } else {
        // Here the third button leaves the group and starts from the icon's left edge, which opens
        // a gap between it and the other two.
        m_constraints.thirdBtnRightConstraint.active = false;
        m_constraints.thirdBtnRightGreaterOrEqualConstraint.constant = 20;
        m_constraints.thirdBtnLeftConstraint.constant = 12;
        m_constraints.fourthBtnLeftConstraint.constant = 0;
    }
    // Placing the views is enough, because the window height does not depend on the layout type.
    layoutForm();
}

// Selects the spacing by what is shown. The number of buttons matters only with a link, because
// only then does it move the link into a row of its own. The values are positional and follow the
// member order of the struct.
TQCustomAlertWindowImpl::VariableConstants TQCustomAlertWindowImpl::variableConstants(bool checkbox, bool linkTitle,
                                                                                     bool threeButtons)
{
    if (checkbox && linkTitle)
        return threeButtons ? VariableConstants{7, 8, 27, 0, 0} : VariableConstants{0, 0, 27, 20, 0};
    if (checkbox)
        return {-4, 0, 22, 0, 0};
    if (linkTitle)
        return threeButtons ? VariableConstants{9, 7, 0, 0, 0} : VariableConstants{-4, -4, 0, 20, 63};
    return {-4, -4, 0, 0, 63};
}

// Recomputes all constants from the current state, fixes the window at the resulting size and then
// places the views. Any change to texts, buttons, link, checkbox, icon or width has to end here.
void TQCustomAlertWindowImpl::relayout()
{
    Constraints &c = m_constraints;
    c.iconLeftConstraint.constant = m_iconLayoutConfig->iconLeftConstraintConstant;
    c.iconTopConstraint.constant = m_iconLayoutConfig->iconTopConstraintConstant;
    c.iconWidthConstraint.constant = m_iconLayoutConfig->iconWidthConstraintConstant;
    c.iconHeightConstraint.constant = m_iconLayoutConfig->iconHeightConstraintConstant;
    c.textLeftConstraint.constant = m_iconLayoutConfig->iconRightConstraintConstant;
    c.titleTopConstraint.constant = 23;
    c.textTopConstraint.constant = 5;
    c.bottomConstraint.constant = 20;
    c.firstBtnRightConstraint.constant = 20;
    c.secondBtnRightConstraint.constant = 12;
    c.thirdBtnRightConstraint.constant = 12;
    const VariableConstants v =
        variableConstants(m_showsSuppressionButton, m_linkButtonTitle.has_value(), m_buttons.size() == 3);
    c.fiveBtnTopConstraint.constant = v.fiveBtnTop;
    c.checkboxTopConstraint.constant = v.checkboxTop;
    c.checkboxBottomConstraint.constant = v.checkboxBottom;
    // In the layout with additional space the link follows the third button directly, so the 0
    // written by setLayoutType has to survive.
    if (m_currentLayout != TQCustomAlertWindowLayoutType::additionalSpace)
        c.fourthBtnLeftConstraint.constant = v.fourthBtnLeft;
    c.informativeTextLabelGreaterOfEqualHeight.constant = v.informativeMinHeight;
    if (QWidget *window = this->window()) {
        // The height is rounded up so that a fractional result does not cut off the bottom of the
        // form.
        const QSize size(int(std::lround(m_width)), int(std::ceil(requiredHeight())));
        window->setMinimumSize(size);
        window->setMaximumSize(size);
        window->resize(size);
    }
    // Runs after the resize because it reads the content view's size. The content view may call it
    // again, which is harmless: the same constants give the same places.
    layoutForm();
}

void TQCustomAlertWindowImpl::setWidth(double width)
{
    m_width = width;
    relayout();
}

// Closes the window without calling the completion, so a caller waiting for an answer gets none
// from here.
void TQCustomAlertWindowImpl::close()
{
    if (QWidget *window = this->window())
        window->close();
}

namespace alert_internal {

// Where the texts start and how wide they may be at a window width.
struct TextColumn
{
    double left;
    double width;
};

// With an icon at 14, 108 wide and a gap of 8, the text starts at 130; a window 460 wide leaves
// 460 - 130 - 20 = 310 for it. The floor of 40 keeps the width usable in a very narrow window.
TextColumn textColumn(const TQCustomAlertWindowImpl::Constraints &c, double windowWidth)
{
    const double left = c.iconLeftConstraint.constant + c.iconWidthConstraint.constant + c.textLeftConstraint.constant;
    return {left, std::max(40.0, windowWidth - left - 20.0)};
}

} // namespace alert_internal

// Walks down the form in the same steps as layoutForm, without moving anything. The two have to be
// changed together, or the window no longer fits its contents.
double TQCustomAlertWindowImpl::requiredHeight() const
{
    using namespace alert_internal;
    const Constraints &c = m_constraints;
    const TextColumn column = textColumn(c, m_width);
    double y = c.titleTopConstraint.constant;
    if (messageTextLabel) {
        // Measures with a throwaway label, so the visible one keeps its settings. It takes over
        // the font because the message uses a bold default, which changes the line breaks.
        TQTextField probe;
        probe.setDefaultFont(messageTextLabel->font());
        probe.setAttributedStringValue(messageTextLabel->attributedStringValue());
        probe.setPreferredMaxLayoutWidth(column.width);
        y += probe.sizeHint().height();
    }
    y += c.textTopConstraint.constant;
    if (informativeTextLabel) {
        TQTextField probe;
        probe.setAttributedStringValue(informativeTextLabel->attributedStringValue());
        probe.setPreferredMaxLayoutWidth(column.width);
        y += std::max(double(probe.sizeHint().height()), c.informativeTextLabelGreaterOfEqualHeight.constant);
    }
    if (m_linkButtonTitle && m_buttons.size() == 3)
        y += c.fiveBtnTopConstraint.constant + LinkButtonHeight;
    if (m_showsSuppressionButton)
        y += c.checkboxTopConstraint.constant + CheckboxHeight + c.checkboxBottomConstraint.constant;
    else
        y += 12.0;
    y += ResponseButtonHeight + c.bottomConstraint.constant;
    const double icon = c.iconTopConstraint.constant + c.iconHeightConstraint.constant + c.bottomConstraint.constant;
    // The tallest of three wins: the minimum, the text column and the icon. A title of 20 over a
    // text raised to 63, without a checkbox, needs 23 + 20 + 5 + 63 + 12 + 28 + 20 = 171.
    return std::max({minimumHeight, y, icon});
}

void TQCustomAlertWindowImpl::layoutForm()
{
    using namespace alert_internal;
    QWidget *window = this->window();
    if (!window)
        return;
    // Relies on the controller's window being a Window, as buildForm makes it; the cast is not
    // checked.
    auto *contentWindow = static_cast<Window *>(window);
    QWidget *content = contentWindow->contentView();
    if (!content)
        return;
    const Constraints &c = m_constraints;
    // Before its first layout the content view may still have no size; the stored width and the
    // minimum height stand in for it.
    const double width = content->width() > 0 ? content->width() : m_width;
    const double height = content->height() > 0 ? content->height() : minimumHeight;
    if (backgroundContainerView)
        backgroundContainerView->setGeometry(0, 0, int(width), int(height));
    if (iconImageView) {
        iconImageView->setGeometry(int(c.iconLeftConstraint.constant), int(c.iconTopConstraint.constant),
                                   int(c.iconWidthConstraint.constant), int(c.iconHeightConstraint.constant));
    }
    const TextColumn column = textColumn(c, width);
    double y = c.titleTopConstraint.constant;
    if (messageTextLabel) {
        messageTextLabel->setPreferredMaxLayoutWidth(column.width);
        const QSize size = messageTextLabel->sizeHint();
        messageTextLabel->setGeometry(int(column.left), int(y), int(column.width), size.height());
        y += size.height();
    }
    y += c.textTopConstraint.constant;
    if (informativeTextLabel) {
        informativeTextLabel->setPreferredMaxLayoutWidth(column.width);
        const double h = std::max(double(informativeTextLabel->sizeHint().height()),
                                  c.informativeTextLabelGreaterOfEqualHeight.constant);
        informativeTextLabel->setGeometry(int(column.left), int(y), int(column.width), int(std::ceil(h)));
        y += h;
    }
    if (fivethButton) {
        const QSizeF size = fivethButton->intrinsicContentSize();
        fivethButton->setGeometry(int(column.left), int(y + c.fiveBtnTopConstraint.constant),
                                  int(std::ceil(size.width())), int(LinkButtonHeight));
        // The fifth button is placed in any case, but it pushes the checkbox down only when it
        // carries the link.
        if (m_linkButtonTitle && m_buttons.size() == 3)
            y += c.fiveBtnTopConstraint.constant + LinkButtonHeight;
    }
    if (suppressionButtonOutlet) {
        const QSizeF size = suppressionButtonOutlet->intrinsicContentSize();
        suppressionButtonOutlet->setGeometry(int(column.left), int(y + c.checkboxTopConstraint.constant),
                                             int(std::ceil(size.width()) + 20), int(CheckboxHeight));
    }
    // The response buttons from right to left along the bottom.
    const double rowTop = height - c.bottomConstraint.constant - ResponseButtonHeight;
    // At a width of 460 the first button spans 335 to 440 and the second 218 to 323.
    double right = width - c.firstBtnRightConstraint.constant;
    const auto place = [&](QWidget *button, double buttonWidth, double x) {
        if (button)
            button->setGeometry(int(x), int(rowTop), int(buttonWidth), int(ResponseButtonHeight));
    };
    place(firstButton, c.firstButtonWidthLayoutConstraint.constant,
          right - c.firstButtonWidthLayoutConstraint.constant);
    right -= c.firstButtonWidthLayoutConstraint.constant + c.secondBtnRightConstraint.constant;
    place(secondButton, c.secondButtonWidthLayoutConstraint.constant,
          right - c.secondButtonWidthLayoutConstraint.constant);
    right -= c.secondButtonWidthLayoutConstraint.constant;
    const double thirdWidth = c.thirdButtonWidthLayoutConstraint.constant;
    // Continuing that example, a grouped third button spans 101 to 206. In the other layout it
    // starts at the icon's left edge plus 12, whatever the window width.
    if (c.thirdBtnRightConstraint.active)
        place(thirdButton, thirdWidth, right - c.thirdBtnRightConstraint.constant - thirdWidth);
    else
        place(thirdButton, thirdWidth, c.iconLeftConstraint.constant + c.thirdBtnLeftConstraint.constant);
    if (fourthButton) {
        const QSizeF size = fourthButton->intrinsicContentSize();
        // With additional space the link follows the third button. Otherwise it stands at the text
        // column, where a constant of 20 cancels the 20 taken off.
        const double x = c.thirdBtnLeftConstraint.active && !c.thirdBtnRightConstraint.active
                             ? c.iconLeftConstraint.constant + c.thirdBtnLeftConstraint.constant + thirdWidth
                                   + c.fourthBtnLeftConstraint.constant
                             : column.left + c.fourthBtnLeftConstraint.constant - 20.0;
        fourthButton->setGeometry(int(x), int(rowTop + (ResponseButtonHeight - LinkButtonHeight) / 2),
                                  int(std::ceil(size.width())), int(LinkButtonHeight));
    }
}

// ---- Touch Bar

TQTouchBarModel TQCustomAlertWindowImpl::makeTouchBar()
{
    TQTouchBarModel model;
    // The items run from left to right like the window's buttons, with OK last. The identifiers
    // have to match those in typeForTouchBarIdentifier, or no button is made for them.
    model.defaultItemIdentifiers = {TQTouchBarModel::flexibleSpace,   QStringLiteral("alert_info"),
                                    TQTouchBarModel::fixedSpaceLarge, QStringLiteral("alert_third"),
                                    TQTouchBarModel::fixedSpaceLarge, TQTouchBarModel::fixedSpaceLarge,
                                    TQTouchBarModel::fixedSpaceLarge, QStringLiteral("alert_cancel"),
                                    QStringLiteral("alert_ok")};
    m_touchBar = model;
    return model;
}

namespace alert_internal {

std::optional<TQAlertButtonType> typeForTouchBarIdentifier(const QString &identifier)
{
    using T = TQAlertButtonType;
    if (identifier == QLatin1String("alert_ok"))
        return T::response(T::Response::first);
    if (identifier == QLatin1String("alert_cancel"))
        return T::response(T::Response::second);
    if (identifier == QLatin1String("alert_third"))
        return T::response(T::Response::third);
    if (identifier == QLatin1String("alert_info"))
        return T::support(T::Support::readMoreButton);
    return std::nullopt;
}

} // namespace alert_internal

// Makes a copy of the matching window button. Title and visibility are taken at this moment and do
// not follow later changes, so the item has to be made again after new content. Spaces and unknown
// identifiers give null.
std::unique_ptr<TouchBarButton> TQCustomAlertWindowImpl::makeItemForIdentifier(const QString &identifier)
{
    const std::optional<TQAlertButtonType> type = alert_internal::typeForTouchBarIdentifier(identifier);
    if (!type)
        return nullptr;
    auto *control = qobject_cast<Button *>(controlForType(*type));
    if (!control)
        return nullptr;
    auto button = std::make_unique<TouchBarButton>();
    button->setTitle(control->title());
    button->tbItemIdentifier = identifier;
    button->setHidden(control->isHidden());
    if (identifier == QLatin1String("alert_ok"))
        button->bezelColor = QColor(0x00, 0x7A, 0xFF);
    return button;
}

// An item without an identifier, or with an unknown one, is ignored. If the window button it
// stands for is gone, the lookup gives nothing and no answer is sent.
void TQCustomAlertWindowImpl::touchBarButtonAction(TouchBarButton &sender)
{
    if (!sender.tbItemIdentifier)
        return;
    const std::optional<TQAlertButtonType> type = alert_internal::typeForTouchBarIdentifier(*sender.tbItemIdentifier);
    if (!type)
        return;
    // As the window button it mirrors: type → control → type.
    if (const std::optional<TQAlertButtonType> mirrored = typeForControl(controlForType(*type)))
        dispatch(*mirrored);
}

} // namespace purgo
