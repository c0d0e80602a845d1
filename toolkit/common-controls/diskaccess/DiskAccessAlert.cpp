/*
 * Shows the full-disk-access alert as a sheet and tells the host what happened in it. The
 * controller builds its form in code, lays it out from the measured texts and turns button
 * presses, link clicks and the access timer's notice into actions. These go to the presenter,
 * which passes a link click straight on, while a close or an open-settings press first stops the
 * timer and ends the sheet. For each showing the first such action wins and later ones are
 * dropped. A presenter needs its configurator and controller at creation; show() then starts the
 * timer.
 */
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/diskaccess/DiskAccessAlert.h"

#include "toolkit/common-controls/diskaccess/GuidanceForm.h"

#include "toolkit/common-controls/diskaccess/TQDiskAccessAlertLocalizable.h"

#include "toolkit/cocoa/PackageBundle.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/Window.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QUrl>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcDiskAccessAlert, "purgo.diskaccess.alert")

namespace purgo {

namespace {

// The form's fixed places, in points.
constexpr double AlertMargin = 32.0;
// With the margin and the column gap this puts the text column at 32 + 96 + 32 = 160, and it also
// enters the least height of the alert.
constexpr double AlertImageSide = 96.0;
constexpr double AlertColumnGap = 32.0;
constexpr double AlertTrailingMargin = 40.0;
constexpr double AlertTitleTop = 40.0;
constexpr double AlertMessageTop = 12.0;
constexpr double AlertButtonsTop = 24.0;
constexpr double AlertButtonHeight = 36.0;
constexpr double AlertButtonGap = 16.0;
constexpr double AlertGrantButtonMinWidth = 220.0;
constexpr double AlertCloseButtonInset = 14.0;
constexpr double AlertCloseButtonSide = 14.0;

} // namespace

/// The form "TQDiskAccessAlertWC", built in code: a window with a coloured background, the
/// picture, the title, the message and the three buttons, wired to the controller's actions.
struct TQDiskAccessAlertForm
{
    static void build(TQDiskAccessAlertWC &wc)
    {
        // The size is a starting value: relayout() fixes the real one from the texts.
        auto *window = new Window(QRect(0, 0, 661, 260), WindowStyleMask::titled | WindowStyleMask::fullSizeContentView);
        window->setObjectName(QStringLiteral("TQDiskAccessAlertWindow"));
        auto *content = new View;
        window->setContentView(content);

        wc.backgroundView = new ColoredView(content);
        wc.alertImageView = new ImageView(content);
        wc.alertTitle = new TQTextField(content);
        wc.messageTextView = new TQUnsmoothableTextViewContainer(content);
        wc.grantAccessButton = new HoverCustomButton(content);
        wc.showNotificationsButton = new HoverCustomButton(content);
        wc.closeBtn = new HoverCustomButton(content);
        wc.messageTextView->awakeFromNib();
        wc.m_textContainerWidth = TQDiskAccessAlertWC::messageWidth;
        // The buttons as the form sets them up: the open-settings title over its picture, the
        // text button, and the round button that is only a picture.
        diskaccess_internal::prepareFormButton(*wc.grantAccessButton, ImagePosition::imageOverlaps);
        diskaccess_internal::prepareFormButton(*wc.showNotificationsButton, ImagePosition::noImage);
        diskaccess_internal::prepareFormButton(*wc.closeBtn, ImagePosition::imageOnly);

        // Button actions of the form.
        QObject::connect(wc.grantAccessButton, &Button::activated, &wc, [&wc] { wc.onGrantAccess(); });
        // Both dismiss buttons lead to onClose, so the reported reason cannot tell them apart.
        // With wc as the context object Qt drops the connections when it is destroyed, so the
        // captured reference is not used after that.
        QObject::connect(wc.showNotificationsButton, &Button::activated, &wc, [&wc] { wc.onClose(); });
        QObject::connect(wc.closeBtn, &Button::activated, &wc, [&wc] { wc.onClose(); });
        wc.setWindow(window);
    }
};

// ---- the controller

TQDiskAccessAlertWC::TQDiskAccessAlertWC(const TQDiskAccessGuidanceEnvironment &environment)
    : m_diskAccessTimer(std::make_unique<TQDiskAccessTimer>(environment.effectiveProbe(), environment.clock))
    , m_environment(environment)
{
}

std::shared_ptr<TQDiskAccessAlertWC> TQDiskAccessAlertWC::create(const TQDiskAccessGuidanceEnvironment &environment)
{
    // The form is loaded after the shared_ptr exists because awakeFromNib calls
    // shared_from_this(), which throws while no shared_ptr owns the object; the constructor could
    // not do this.
    std::shared_ptr<TQDiskAccessAlertWC> wc(new TQDiskAccessAlertWC(environment));
    wc->loadForm();
    return wc;
}

std::shared_ptr<TQDiskAccessAlertWC> TQDiskAccessAlertWC::createWithoutWindow(const TQDiskAccessGuidanceEnvironment &environment)
{
    // While there is no window a configurator is stored without being applied, and a presenter's
    // show() reports a dismissal at once.
    return std::shared_ptr<TQDiskAccessAlertWC>(new TQDiskAccessAlertWC(environment));
}

TQDiskAccessAlertWC::~TQDiskAccessAlertWC()
{
    m_diskAccessTimer->stop();
}

void TQDiskAccessAlertWC::loadForm()
{
    diskaccess_internal::registerForm<TQDiskAccessAlertWC>(nibName(), &TQDiskAccessAlertForm::build);
    if (!NibRegistry::loadNib(nibName(), this) || !window())
        return;
    awakeFromNib();
}

void TQDiskAccessAlertWC::awakeFromNib()
{
    diskaccess_internal::prepareGuidanceWindow(window());
    // Serves a configurator set before the form was loaded; on the create() path there is none yet
    // and the call returns at once.
    applyConfigurator();
    if (messageTextView)
        messageTextView->disableTextSelection();
    // A weak reference, so that the timer, which this controller owns, does not keep it alive.
    m_diskAccessTimer->setDelegate(weak_from_this());
    if (messageTextView)
        messageTextView->setDelegate(std::static_pointer_cast<TQTextViewContainerDelegate>(shared_from_this()));
    if (closeBtn) {
        const QImage red = VOVevezEreziviBundle::image(QStringLiteral("window_btn_red"));
        closeBtn->setWithImage(red, VOVevezEreziviBundle::image(QStringLiteral("window_btn_red_select")), red);
    }
    relayout();
}

void TQDiskAccessAlertWC::setTextContainerWidthConstraint(double width)
{
    m_textContainerWidth = width;
    relayout();
}

void TQDiskAccessAlertWC::setConfigurator(std::optional<Configurator> configurator)
{
    m_configurator = std::move(configurator);
    applyConfigurator();
}

void TQDiskAccessAlertWC::applyConfigurator()
{
    if (!m_configurator || !window())
        return;
    const Configurator &c = *m_configurator;
    if (showNotificationsButton)
        showNotificationsButton->setTitle(TQDiskAccessAlertLocalizable::proceedWithNotificationsButtonTitle());
    if (grantAccessButton) {
        grantAccessButton->setTitle(m_environment.isNewSystem()
                                        ? TQDiskAccessAlertLocalizable::openSettingsToGrantAccessButtonTitle()
                                        : TQDiskAccessAlertLocalizable::openPreferencesToGrantAccessButtonTitle());
        if (c.grantAccessButtonStyle)
            grantAccessButton->applyStyleModifier(*c.grantAccessButtonStyle);
    }
    if (showNotificationsButton)
        showNotificationsButton->setStateModifiers(c.normalShowNotificationsButtonStyle, c.hoverShowNotificationsButtonStyle,
                                                   nullptr);
    if (alertTitle) {
        const QString title = TQDiskAccessAlertLocalizable::fullDiskAccessNotProvidedAlertTitle();
        alertTitle->setAttributedStringValue(c.titleLabelStyle ? c.titleLabelStyle->attributedString(title)
                                                               : AttributedString{title, {}});
    }
    if (messageTextView)
        messageTextView->setText(c.messageTextStyle ? c.messageTextStyle->attributedString(c.message)
                                                    : AttributedString{c.message, {}});
    if (grantAccessButton)
        grantAccessButton->setImages(c.grantAccessButtonImageSet);
    if (messageTextView)
        messageTextView->setLinkTextAttributes(c.linkTextAttributes);
    if (backgroundView) {
        backgroundView->setBackgroundColor(c.backgroundColor);
        backgroundView->setCornerRadius(c.windowCornerRadius);
        backgroundView->setBorderWidth(c.mainBorderWidth);
        backgroundView->setBorderColor(c.mainBorderColor);
    }
    if (alertImageView)
        alertImageView->setImage(c.alertImage);
    // Goes last because the setter lays the form out and has to measure the new texts and button
    // styles. It also puts back the standard width, so a width set earlier does not survive a new
    // configurator.
    setTextContainerWidthConstraint(messageWidth);
}

// Works downwards with y, then along the button row with x. With a title 20 high and a message 50
// high, the message starts at 40 + 20 + 12 = 72 and the buttons at 72 + 50 + 24 = 146. A missing
// title or message takes no height, but the gaps around it stay.
void TQDiskAccessAlertWC::relayout()
{
    QWidget *w = window();
    if (!w)
        return;
    const double column = AlertMargin + AlertImageSide + AlertColumnGap;
    double y = AlertTitleTop;
    if (alertTitle) {
        const QSize title = alertTitle->sizeHint();
        alertTitle->setGeometry(int(column), int(y), int(m_textContainerWidth), title.height());
        y += title.height();
    }
    y += AlertMessageTop;
    if (messageTextView) {
        const QSizeF message = messageTextView->sizeForWidth(m_textContainerWidth);
        messageTextView->setGeometry(int(column), int(y), int(m_textContainerWidth), int(std::ceil(message.height())));
        y += std::ceil(message.height());
    }
    y += AlertButtonsTop;
    double x = column;
    if (grantAccessButton) {
        // The content gets 24 points of room, but the button is at least 220 wide: a content width
        // of 150 gives 220, one of 210 gives 234.
        const double buttonWidth = std::max(AlertGrantButtonMinWidth, std::ceil(grantAccessButton->intrinsicContentSize().width()) + 24);
        grantAccessButton->setGeometry(int(x), int(y), int(buttonWidth), int(AlertButtonHeight));
        x += buttonWidth + AlertButtonGap;
    }
    if (showNotificationsButton) {
        const double buttonWidth = std::ceil(showNotificationsButton->intrinsicContentSize().width()) + 8;
        showNotificationsButton->setGeometry(int(x), int(y), int(buttonWidth), int(AlertButtonHeight));
        x += buttonWidth;
    }
    // Long translations of the button titles widen the alert rather than being cut.
    const double width = std::max(column + m_textContainerWidth, x) + AlertTrailingMargin;
    // The picture sets the floor: buttons at 146 give 146 + 36 + 32 = 214, and short texts cannot
    // bring the alert below 40 + 96 + 32 = 168.
    const double height = std::max(y + AlertButtonHeight + AlertMargin, AlertTitleTop + AlertImageSide + AlertMargin);
    if (alertImageView)
        alertImageView->setGeometry(int(AlertMargin), int(AlertTitleTop), int(AlertImageSide), int(AlertImageSide));
    if (closeBtn)
        closeBtn->setGeometry(int(AlertCloseButtonInset), int(AlertCloseButtonInset), int(AlertCloseButtonSide),
                              int(AlertCloseButtonSide));
    if (backgroundView)
        backgroundView->setGeometry(0, 0, int(width), int(std::ceil(height)));
    w->setFixedSize(int(width), int(std::ceil(height)));
}

void TQDiskAccessAlertWC::report(const TQDiskAccessAlertAction &action)
{
    // lock() keeps the delegate alive for the length of the call; once the delegate is gone the
    // action is dropped.
    if (const auto d = m_delegate.lock())
        d->onAlertWCAction(action);
}

void TQDiskAccessAlertWC::diskAccessGranted()
{
    // Stopped first so that the timer is no longer running while the close is handled.
    m_diskAccessTimer->stop();
    report(TQDiskAccessAlertAction::close(TQDiskAccessAlertCloseReason::accessReceived));
}

bool TQDiskAccessAlertWC::onTQTextViewContainer(TQTextViewContainer &container, const QVariant &link)
{
    onLinkClicked(container, link);
    return false; // the text view opens the link as usual
}

void TQDiskAccessAlertWC::onLinkClicked(TQTextViewContainer &container, const QVariant &link)
{
    if (&container != messageTextView.data())
        return;
    // A QUrl counts as it is; a string must parse and carry a scheme, so a plain "help" is not
    // reported as readMore.
    const bool isUrl = link.metaType() == QMetaType::fromType<QUrl>()
                       || (link.metaType() == QMetaType::fromType<QString>() && QUrl(link.toString()).isValid()
                           && !QUrl(link.toString()).isRelative());
    if (isUrl)
        report(TQDiskAccessAlertAction::readMore());
}

void TQDiskAccessAlertWC::onClose()
{
    m_diskAccessTimer->stop();
    report(TQDiskAccessAlertAction::close(TQDiskAccessAlertCloseReason::closeBtnClicked));
}

void TQDiskAccessAlertWC::onGrantAccess()
{
    // The host's action runs before the report, since the report makes the presenter end the
    // alert. The report goes out even when no action is set.
    if (m_configurator && m_configurator->openDiskAccessAction)
        m_configurator->openDiskAccessAction();
    report(TQDiskAccessAlertAction::openSettings());
}

// ---- the presenter

std::shared_ptr<TQDiskAccessAlertPresenterImpl> TQDiskAccessAlertPresenterImpl::create(
    const TQDiskAccessAlertWC::Configurator &configurator, const TQDiskAccessGuidanceEnvironment &environment)
{
    return create(TQDiskAccessAlertWC::create(environment), configurator);
}

std::shared_ptr<TQDiskAccessAlertPresenterImpl> TQDiskAccessAlertPresenterImpl::create(
    std::shared_ptr<TQDiskAccessAlertWC> alertWC, const TQDiskAccessAlertWC::Configurator &configurator)
{
    auto presenter = std::make_shared<TQDiskAccessAlertPresenterImpl>();
    // The controller passed in must not be null. The presenter owns it, while the controller
    // reaches its delegate through a weak reference, so the two do not keep each other alive.
    presenter->m_alertWC = std::move(alertWC);
    presenter->m_alertWC->setConfigurator(configurator);
    presenter->m_alertWC->setDelegate(std::static_pointer_cast<TQDiskAccessAlertWCDelegate>(presenter));
    return presenter;
}

void TQDiskAccessAlertPresenterImpl::show(QWidget *window)
{
    QWidget *alert = m_alertWC->window();
    if (!alert) {
        // Without its form the alert cannot show; the sequence goes on as if it was dismissed.
        qCWarning(lcDiskAccessAlert) << "the alert has no window";
        // Goes straight to the delegate, because onAlertWCAction returns early when there is no
        // window.
        passOn(TQDiskAccessAlertAction::close(TQDiskAccessAlertCloseReason::closeBtnClicked));
        return;
    }
    // Cleared for each showing so that the alert can close again. It has to come before the timer
    // starts, since a close that arrives with the flag still set is dropped.
    m_closed = false;
    tq_beginSheet(window, alert);
    passOn(TQDiskAccessAlertAction::shown());
    // Started last, so that the delegate hears of the showing before a close that the timer could
    // bring.
    m_alertWC->diskAccessTimer().start();
}

void TQDiskAccessAlertPresenterImpl::onAlertWCAction(const TQDiskAccessAlertAction &action)
{
    switch (action.kind) {
    case TQDiskAccessAlertAction::Kind::shown:
    case TQDiskAccessAlertAction::Kind::readMore:
        passOn(action);
        return;
    // Opening the settings ends the alert just as a dismissal does; the delegate learns from the
    // kind which of the two it was.
    case TQDiskAccessAlertAction::Kind::openSettings:
    case TQDiskAccessAlertAction::Kind::close:
        break;
    }
    QWidget *alert = m_alertWC->window();
    if (!alert)
        return;
    // The first of these ends the showing; a later one (a timer notice after a button, a
    // button after a notice) finds the alert gone and is dropped.
    if (m_closed)
        return;
    // Set before the sheet ends, so that an action raised during the closing is dropped too.
    m_closed = true;
    // onGrantAccess leaves the timer running, so for an open-settings press this is where it
    // stops.
    m_alertWC->diskAccessTimer().stop();
    tq_endSheet(alert);
    // The delegate is told after the sheet was ended, so what it shows next does not have to wait
    // for this alert's own call to end it.
    passOn(action);
}

void TQDiskAccessAlertPresenterImpl::passOn(const TQDiskAccessAlertAction &action)
{
    if (const auto d = m_delegate.lock())
        d->onDiskAccessAlertAction(action);
}

} // namespace purgo
