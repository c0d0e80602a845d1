/*
 * Turns a message, an optional sub-message and an optional link into a popover whose contents are
 * built in code. The building functions are registered under two form names; loading a form
 * creates the widgets, stores them in the controller's outlets and calls `awakeFromNib`. Each
 * factory function ends in `makePopover`, which picks the form and then fills the outlets with
 * widths, styled texts and visibility. The controller owns the popover, so it has to be kept while
 * the popover is in use. The content view adds the coloured background later, when it enters a
 * window.
 */
#include "toolkit/ui-kit/controls/MessagePopover.h"

#include "toolkit/ui-kit/controls/TitleButtons.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"

#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/Nib.h"

#include "platform/desktop/Workspace.h"

#include <QtCore/QUrl>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <mutex>

namespace purgo {

namespace internal {

const QString messagePopoverForm = QStringLiteral("MessagePopover");
const QString messagePopoverUrlForm = QStringLiteral("MessagePopoverUrlSupport");

AttributedString styledPopoverText(const QString &text)
{
    // The colours are looked up inside this call so that they follow the application's appearance
    // and not that of the surrounding drawing. Both tags use the same colour, so "b" differs from
    // plain text only in its text style.
    return withApplicationEffectiveAppearance([&] {
        auto bridge = std::make_shared<MarkupStyleBridge>();
        bridge->objcApplyWithFigmaStyle(FigmaTextStyle::footnote_2, FigmaColor::hint_txt_state,
                                        MarkupStyleBridge::DefaultTag());
        bridge->objcApplyWithFigmaStyle(FigmaTextStyle::footnote_2_1, FigmaColor::hint_txt_state, QStringLiteral("b"));
        return bridge->convertString(text);
    });
}

// The popover's objects for `controller`, with the link button when `withLink`.
bool buildMessagePopover(QObject *owner, bool withLink)
{
    // Checked before anything is created, so an owner of another type is refused with nothing left
    // to delete.
    auto *controller = qobject_cast<MessagePopoverController *>(owner);
    if (!controller)
        return false;
    // Made without a parent: from the assignment to `controller->popover` on, the controller's
    // destructor is what deletes it.
    auto *popover = new Popover;
    auto *content = new PopoverContentViewWithColoredBackground;
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(16, 12, 16, 12);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *message = new TQTextView;
    message->setLineFragmentPadding(0);
    // The gap is a widget and not layout spacing because `makePopover` has to hide it: a hidden
    // widget takes no room in the layout, while spacing would stay.
    auto *gap = new QWidget;
    gap->setFixedHeight(8);
    auto *submessage = new TQTextView;
    submessage->setLineFragmentPadding(0);
    layout->addWidget(message);
    layout->addWidget(gap);
    layout->addWidget(submessage);
    if (withLink) {
        auto *button = new DarkBlueUnderlineTitleButton;
        layout->addSpacing(8);
        layout->addWidget(button, 0, Qt::AlignLeft);
        controller->urlButton = button;
        QObject::connect(button, &Button::activated, controller, &MessagePopoverController::didPressOnUrlButton);
    }
    outer->addWidget(column);
    popover->setContentView(content);
    // The outlets must be filled before `awakeFromNib`, which reads `urlButton` to colour it.
    controller->popover = popover;
    controller->messageField = message;
    controller->submessageField = submessage;
    controller->messageWidth = column;
    controller->submessageTopConstraint = gap;
    controller->awakeFromNib();
    return true;
}

} // namespace internal

void registerMessagePopoverForms()
{
    NibRegistry::registerNib(internal::messagePopoverForm,
                             [](QObject *owner) { return internal::buildMessagePopover(owner, false); });
    NibRegistry::registerNib(internal::messagePopoverUrlForm,
                             [](QObject *owner) { return internal::buildMessagePopover(owner, true); });
}

// `popover` is a QPointer, so if the window was already destroyed it is null here and the delete
// does nothing.
MessagePopoverController::~MessagePopoverController()
{
    // Nothing else owns the popover window: without this, every popover made stays in memory
    // with its whole content once its controller is gone.
    delete popover.data();
}

double MessagePopoverController::widthConstant(std::optional<WidthType> width)
{
    if (!width)
        return 320.0;
    switch (*width) {
    case WidthType::wide:
        return 450.0;
    }
    // Reached only for a number that is no enumerator, which gets the default width.
    return 320.0;
}

std::shared_ptr<MessagePopoverController>
MessagePopoverController::createPopoverWithMessage(const QString &message, const std::optional<QString> &submessage)
{
    return makePopover(message, submessage, std::nullopt, std::nullopt, std::nullopt);
}

std::shared_ptr<MessagePopoverController> MessagePopoverController::createPopoverWith(WidthType width, const QString &message,
                                                                                      const std::optional<QString> &submessage)
{
    return makePopover(message, submessage, std::nullopt, std::nullopt, width);
}

std::shared_ptr<MessagePopoverController>
MessagePopoverController::createPopoverWithInfo(const std::optional<MessagePopoverInfoImpl> &info)
{
    if (!info)
        return nullptr;
    // A record with an address shows the link variant; an invalid address gives an empty one,
    // which the link button does not open.
    const std::optional<QString> url = info->url ? std::optional<QString>(info->url->toString()) : std::nullopt;
    // No sub-message is passed, so a record's message with a blank line in it is split by
    // `makePopover`.
    return makePopover(info->message, std::nullopt, url, info->urlText, std::nullopt);
}

std::shared_ptr<MessagePopoverController>
MessagePopoverController::makePopover(const QString &message, const std::optional<QString> &submessage,
                                      const std::optional<QString> &url, const std::optional<QString> &urlText,
                                      std::optional<WidthType> width)
{
    static std::once_flag registered;
    // Registration has to come before the first `loadNib`; later calls skip it, and a second
    // thread arriving meanwhile waits for it to finish.
    std::call_once(registered, registerMessagePopoverForms);
    // The constructor is private, which `std::make_shared` could not reach.
    std::shared_ptr<MessagePopoverController> controller(new MessagePopoverController);
    controller->m_urlString = url;
    // The presence of an address decides, not its content: an empty string still gives the form
    // with the link button.
    const QString form = url ? internal::messagePopoverUrlForm : internal::messagePopoverForm;
    // Returning here releases the controller, and its destructor deletes a popover that was
    // already built.
    if (!NibRegistry::loadNib(form, controller.get()))
        return nullptr;

    // Without a sub-message, a message of several paragraphs shows its first one as the message.
    QString shownMessage = message;
    std::optional<QString> shownSubmessage = submessage;
    // "A\n\nB\n\nC" becomes the message "A" and the sub-message "B\n\nC". A sub-message given by
    // the caller, even an empty one, keeps the message whole.
    if (!submessage) {
        const QString separator = QStringLiteral("\n\n");
        QStringList pieces = message.split(separator);
        if (pieces.size() >= 2) {
            shownMessage = pieces.takeFirst();
            shownSubmessage = pieces.join(separator);
        }
    }

    // With the side margins of 16 each, a 320 column makes the content 352 wide, and the wide one
    // of 450 makes it 482.
    const double columnWidth = widthConstant(width);
    if (controller->messageWidth)
        controller->messageWidth->setFixedWidth(int(columnWidth));
    if (controller->messageField) {
        controller->messageField->setFixedWidth(int(columnWidth));
        controller->messageField->setAttributedString(internal::styledPopoverText(shownMessage));
    }
    // Null for the form without a link; a link without a text gets an empty title.
    if (controller->urlButton)
        controller->urlButton->setTitleWithoutUnderline(urlText.value_or(QString()));
    if (controller->submessageField) {
        controller->submessageField->setAttributedString(internal::styledPopoverText(shownSubmessage.value_or(QString())));
        // Tests for a missing value, not for empty text: an empty sub-message stays visible, and
        // so does the gap, which follows the same test.
        controller->submessageField->setHidden(!shownSubmessage);
    }
    if (controller->submessageTopConstraint)
        controller->submessageTopConstraint->setHidden(!shownSubmessage);
    if (controller->popover)
        controller->popover->setBehavior(Popover::Behavior::transient);
    return controller;
}

void MessagePopoverController::close()
{
    if (popover && popover->isShown())
        popover->close();
}

void MessagePopoverController::didPressOnUrlButton()
{
    if (!m_urlString)
        return;
    // Strict mode rejects malformed text instead of repairing it. The host is tested separately
    // because an address can be valid without one, and the scheme test keeps out local files and
    // other applications' schemes.
    const QUrl url(*m_urlString, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return;
    static_cast<void>(platform::Workspace::openURL(url));
}

void MessagePopoverController::awakeFromNib()
{
    // The form without a link leaves this outlet null.
    if (urlButton)
        urlButton->setTitleColor(color(FigmaColor::hint_txt_link));
}

void PopoverContentViewWithColoredBackground::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    QWidget *frame = window();
    // `window()` gives the view itself while it has no parent, and that is not a popover window
    // yet. The last test keeps a repeated call from stacking a second background.
    if (!frame || frame == this || m_backgroundView)
        return;
    // A child of the window and not of this view, so the colour also reaches the parts of the
    // window around the content.
    auto *background = new PopoverBackgroundView(frame);
    background->setGeometry(frame->rect());
    setAutoresizingMask(background, AutoresizingMask::widthSizable | AutoresizingMask::heightSizable);
    // A new child is stacked on top, so it has to be lowered or it would cover the content. It
    // also needs `show`, since Qt does not show children added to an already visible window.
    background->lower();
    background->show();
    m_backgroundView = background;
}

void PopoverBackgroundView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    // The colour is resolved inside the call, since the view's own appearance may differ from the
    // application's.
    withApplicationEffectiveAppearance([&] { painter.fillRect(QRectF(rect()), color(FigmaColor::hint_bg_state).resolved()); });
}

} // namespace purgo
