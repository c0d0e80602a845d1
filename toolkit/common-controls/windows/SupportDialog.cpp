#include "toolkit/common-controls/windows/SupportDialog.h"

#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/cocoa/WindowPlacement.h"
#include "toolkit/common-controls/windows/EmailLocalizable.h"
#include "toolkit/common-controls/windows/SupportDialogLocalizable.h"

#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

/// Draws a button's picture (a rounded bar) across the button's whole width: its ends as they
/// are, its middle stretched. At its own width the picture would leave the ends of a title
/// longer than it outside, drawn over the window's background.
class StretchedBarDrawer final : public HoverCustomButton::ImageDrawer
{
public:
    bool drawImage(QPainter *painter, const QImage &image, const QRectF &frame, QWidget *, bool,
                   HoverCustomButton::State) override
    {
        const QSizeF natural = image.isNull() ? QSizeF() : image.deviceIndependentSize();
        if (!painter || natural.isEmpty() || frame.width() <= natural.width())
            return false;
        const double pixelsPerPoint = image.height() / natural.height();
        const double height = std::min(frame.height(), natural.height());
        const double end = std::min(natural.height(), natural.width()) / 2 * height / natural.height();
        const double sourceEnd = std::min(natural.height(), natural.width()) / 2 * pixelsPerPoint;
        const double top = frame.y() + (frame.height() - height) / 2;
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRectF(frame.x(), top, end, height), image, QRectF(0, 0, sourceEnd, image.height()));
        painter->drawImage(QRectF(frame.x() + end, top, frame.width() - 2 * end, height), image,
                           QRectF(sourceEnd, 0, image.width() - 2 * sourceEnd, image.height()));
        painter->drawImage(QRectF(frame.right() - end, top, end, height), image,
                           QRectF(image.width() - sourceEnd, 0, sourceEnd, image.height()));
        painter->restore();
        return true;
    }
};

} // namespace

namespace {

const QString &supportDialogNibName()
{
    static const QString name = QStringLiteral("TQSupportDialogWC");
    return name;
}

// The form "TQSupportDialogWC": a window with custom controls whose content is the background
// container, the working area with its corner patch, the header line, the invitation, the framed
// message area, the attach checkbox and the send button.
bool buildSupportDialogForm(QObject *owner)
{
    auto *controller = qobject_cast<TQSupportDialogWC *>(owner);
    if (!controller)
        return false;
    auto *window = new WindowWithCustomControls(QRect(0, 0, 520, 440),
                                                WindowStyleMask::titled | WindowStyleMask::closable);
    auto *content = new ColoredView;
    content->resize(520, 440);
    window->setContentView(content);

    auto *background = new View;
    addToContainer(background, content);
    controller->backgroundContainerView = background;

    auto *activeArea = new ColoredView(content);
    activeArea->setGeometry(0, 56, 520, 384);
    controller->activeAreaBackgroundView = activeArea;
    auto *cornerFixer = new ColoredView(content);
    cornerFixer->setGeometry(0, 56, 520, 16);
    controller->cornerFixer = cornerFixer;

    auto *header = new TQTextField(content);
    header->setGeometry(24, 18, 472, 24);
    controller->headerTitle = header;
    setTranslatesAutoresizingMaskIntoConstraints(header, false);
    controller->titleTopConstraint = LayoutConstraint::make(header, LayoutAttribute::top, LayoutRelation::equal, content,
                                                            LayoutAttribute::top, 1.0, 18.0);
    LayoutConstraint::activate(
        {controller->titleTopConstraint,
         LayoutConstraint::make(header, LayoutAttribute::left, LayoutRelation::equal, content, LayoutAttribute::left,
                                1.0, 24.0),
         LayoutConstraint::make(header, LayoutAttribute::width, LayoutRelation::equal, content, LayoutAttribute::width,
                                1.0, -48.0),
         LayoutConstraint::make(header, LayoutAttribute::height, LayoutRelation::equal, nullptr,
                                LayoutAttribute::notAnAttribute, 1.0, 24.0)});

    auto *message = new TQTextField(content);
    message->setGeometry(24, 80, 472, 20);
    controller->messageLabel = message;

    auto *frame = new ColoredView(content);
    frame->setGeometry(24, 108, 472, 228);
    controller->textViewBGView = frame;
    auto *textView = new SupportDialogTextView;
    addToContainer(textView, frame);
    controller->messageTextView = textView;
    controller->scrollView = textView;

    auto *checkbox = new SupportDialogCheckboxButtton(content);
    auto cell = std::make_unique<SupportDialogCheckboxCell>();
    cell->awakeFromNib();
    checkbox->setCell(std::move(cell));
    checkbox->setGeometry(24, 348, 472, 22);
    controller->attachmentCheckbox = checkbox;
    QObject::connect(checkbox, &Button::activated, controller, &TQSupportDialogWC::checkboxClick);

    auto *send = new HoverCustomButton(content);
    send->setGeometry(520 - 24 - 168, 388, 168, 32);
    send->awakeFromNib();
    send->setDrawer(std::make_shared<StretchedBarDrawer>());
    controller->sendButton = send;
    QObject::connect(send, &Button::activated, controller, &TQSupportDialogWC::sendButtonPressed);

    auto *failure = new TQTextField(content);
    failure->setGeometry(24, 382, 520 - 2 * 24 - 168 - 12, 44);
    failure->hide();
    controller->sendFailureLabel = failure;

    window->setTarget(controller, [controller] { controller->closeWindow(); }, WindowButton::close);
    // Escape closes the window, as its close button does (the message stays for the next opening).
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, controller, &TQSupportDialogWC::closeWindow);
    textView->awakeFromNib();
    controller->setWindow(window);
    controller->awakeFromNib();
    return true;
}

} // namespace

// ---- SupportDialogTextView

SupportDialogTextView::SupportDialogTextView(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
}

void SupportDialogTextView::awakeFromNib()
{
    // Rounded by its frame view (radius 8); the inset keeps the text clear of the corners.
    setProperty("cornerRadius", 8.0);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(true);
    document()->setDocumentMargin(0);
    setViewportMargins(11, 13, 11, 13);
    onTextChanged();
    connect(this, &QTextEdit::textChanged, this, &SupportDialogTextView::onTextChanged, Qt::UniqueConnection);
}

void SupportDialogTextView::onTextChanged()
{
    const bool empty = document()->isEmpty();
    if (empty == m_isEmpty)
        return;
    m_isEmpty = empty;
    viewport()->update();
}

void SupportDialogTextView::setPlaceholderAttrString(std::optional<AttributedString> placeholder)
{
    m_placeholderAttrString = std::move(placeholder);
    viewport()->update();
}

void SupportDialogTextView::setTypingAttributes(const QVariantMap &attributes)
{
    m_typingAttributes = attributes;
    applyTypingFormat();
}

void SupportDialogTextView::setMessageTextColor(const QColor &colour)
{
    m_textColor = colour;
    applyTypingFormat();
}

void SupportDialogTextView::setInsertionPointColor(const QColor &colour)
{
    // The caret is drawn in the palette's text colour; typed text takes its own colour from the
    // typing format, so the two stay apart.
    m_insertionPointColor = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, colour);
    setPalette(palette);
}

void SupportDialogTextView::setBackgroundColor(const QColor &colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, colour);
    setPalette(palette);
    viewport()->setAutoFillBackground(colour.alpha() != 0);
}

void SupportDialogTextView::applyTypingFormat()
{
    const QTextCharFormat format = charFormat(m_typingAttributes, font(), m_textColor);
    setCurrentCharFormat(format);
    // Text already typed takes the colour and attributes too.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
}

QRectF SupportDialogTextView::placeholderRect() const
{
    return QRectF(16, 14, width() - 16, height() - 14);
}

void SupportDialogTextView::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    if (!m_isEmpty || !m_placeholderAttrString)
        return;
    QPainter painter(viewport());
    drawWithDisabledFontSmoothing(painter, [&] {
        const QRectF rect = placeholderRect().translated(-viewport()->geometry().topLeft());
        StyledTextLayout layout(*m_placeholderAttrString, font(), palette().color(QPalette::PlaceholderText));
        layout.layout(rect.width());
        painter.setClipRect(rect);
        layout.draw(painter, rect.topLeft());
    });
}

// ---- TQSupportDialogWC

TQSupportDialogWC::TQSupportDialogWC()
{
    if (!NibRegistry::hasNib(supportDialogNibName()))
        NibRegistry::registerNib(supportDialogNibName(), buildSupportDialogForm);
    NibRegistry::loadNib(supportDialogNibName(), this);
}

TQSupportDialogWC::~TQSupportDialogWC()
{
    if (m_appearanceObserver)
        m_appearanceObserver->onDeinitParentController();
    if (auto *custom = qobject_cast<Window *>(window()))
        disconnect(custom, nullptr, this, nullptr);
}

void TQSupportDialogWC::awakeFromNib()
{
    auto *custom = qobject_cast<Window *>(window());
    if (custom) {
        tqPositionCenterOnScreen(custom, std::nullopt);
        disableTitledFor10_14(custom);
        custom->makeKeyAndOrderFront();
        custom->setBackgroundColor(QColor(Qt::transparent));
        custom->setOpaque(false);
        custom->setHasShadow(true);
        custom->setMovableByWindowBackground(true);
        custom->setTitlebarAppearsTransparent(true);
    }
    if (sendButton)
        sendButton->setTitle(SupportDialogLocalizable::sendButtonTitle());
    applyConfigurator();
    applyCheckboxStartState();
    if (custom) {
        connect(custom, &Window::didBecomeKey, this, &TQSupportDialogWC::didBecomeKeyWindow);
        if (custom->isKeyWindow() && messageTextView)
            messageTextView->setFocus();
    }
    if (QWidget *w = window()) {
        m_appearanceObserver = new AppearanceObserver(qobject_cast<Window *>(w) ? qobject_cast<Window *>(w)->contentView() : w, this);
        m_appearanceObserver->addApearanceUpdateHandlerFor(QStringLiteral("applyTextViewBorderColor"),
                                                           [this] { applyTextViewBorderColor(); });
    }
}

void TQSupportDialogWC::setConfigurator(std::optional<Configurator> configurator)
{
    m_configurator = std::move(configurator);
    applyConfigurator();
    // The form loads before the host can write its configurator, so the box takes the owner's
    // stored choice here too; otherwise an owner answering false would face a ticked box.
    if (window())
        applyCheckboxStartState();
}

void TQSupportDialogWC::applyConfigurator()
{
    if (!m_configurator || !window())
        return;
    const Configurator &c = *m_configurator;
    auto *custom = qobject_cast<WindowWithCustomControls *>(window());
    if (custom) {
        custom->setControlsLeading(c.controlsLeading);
        custom->setControlsTop(c.controlsTop);
    }
    auto *plain = qobject_cast<Window *>(window());
    if (plain) {
        if (auto *content = qobject_cast<ColoredView *>(plain->contentView()))
            content->setCornerRadius(c.windowCornerRadius);
    }
    const QString title = SupportDialogLocalizable::windowTitleWith(c.defaultAppName);
    window()->setWindowTitle(title);

    QWidget *previous = m_backgroundView;
    m_backgroundView = c.backgroundView;
    installBackgroundView(previous);

    if (titleTopConstraint)
        titleTopConstraint->setConstant(c.titleTopDistance);
    if (messageTextView) {
        const QString placeholder = SupportDialogLocalizable::textViewPlaceholder();
        messageTextView->setPlaceholderAttrString(c.placeholderAttrStringStyle
                                                      ? c.placeholderAttrStringStyle->attributedString(placeholder)
                                                      : AttributedString{placeholder, {}});
        messageTextView->setBackgroundColor(QColor(Qt::transparent));
    }
    if (textViewBGView) {
        textViewBGView->setCornerRadius(8.0);
        textViewBGView->setBackgroundColor(c.textViewBackgroundColor);
        textViewBGView->setBorderWidth(c.textViewBorderWidth);
    }
    m_textViewBorderColor = c.textViewBorderColor;
    applyTextViewBorderColor();
    if (activeAreaBackgroundView) {
        activeAreaBackgroundView->setBackgroundColor(c.activeAreaBackgroundColor);
        activeAreaBackgroundView->setCornerRadius(c.windowCornerRadius);
    }
    if (cornerFixer)
        cornerFixer->setBackgroundColor(c.activeAreaBackgroundColor);
    if (sendButton) {
        sendButton->setImages(c.sendButtonImageSet);
        if (c.sendButtonStyle)
            sendButton->applyStyleModifier(*c.sendButtonStyle);
    }
    if (headerTitle) {
        headerTitle->setAttributedStringValue(c.headerTitleStyle ? c.headerTitleStyle->attributedString(title)
                                                                 : AttributedString{title, {}});
    }
    if (messageLabel) {
        const QString text = SupportDialogLocalizable::message();
        messageLabel->setAttributedStringValue(c.messageLabelStyle ? c.messageLabelStyle->attributedString(text)
                                                                   : AttributedString{text, {}});
    }
    if (sendFailureLabel) {
        const QString text = SupportDialogLocalizable::mailProgramNotOpened();
        sendFailureLabel->setAttributedStringValue(c.messageLabelStyle ? c.messageLabelStyle->attributedString(text)
                                                                       : AttributedString{text, {}});
    }
    if (attachmentCheckbox) {
        if (c.attachmentCheckboxStyle && c.checkboxImage && c.checkboxAlternateImage) {
            setBothStatesAttributedTitle(*attachmentCheckbox,
                                         c.attachmentCheckboxStyle->attributedString(SupportDialogLocalizable::checkboxTitle()));
            attachmentCheckbox->setImage(*c.checkboxImage);
            attachmentCheckbox->setAlternateImage(*c.checkboxAlternateImage);
            attachmentCheckbox->setHidden(false);
        } else {
            attachmentCheckbox->setHidden(true);
        }
    }
    if (messageTextView) {
        messageTextView->setTypingAttributes(c.textViewtypingAttrs);
        messageTextView->setMessageTextColor(c.textViewTextColor);
        if (c.cursorColor)
            messageTextView->setInsertionPointColor(*c.cursorColor);
    }
    fitToContents();
}

void TQSupportDialogWC::fitToContents()
{
    auto *plain = qobject_cast<Window *>(window());
    QWidget *content = plain ? plain->contentView() : nullptr;
    if (!content)
        return;
    constexpr int formWidth = 520;
    constexpr int margin = 24;
    constexpr int sendMinimum = 168;
    // The send button's title (measured itself: the button's own size is that of its background
    // picture) with room on either side of it.
    const int sendWidth =
        sendButton ? std::max(sendMinimum, int(std::ceil(Button::attributedStringSize(sendButton->attributedTitle(), sendButton->font()).width())) + 40)
                   : sendMinimum;
    // A few points of slack: the drawn line may come out a little wider than its measure.
    constexpr int slack = 12;
    int inner = formWidth - 2 * margin;
    // The header leaves room on its left for the window's controls, as much on its right to stay centred.
    if (headerTitle)
        inner = std::max(inner, headerTitle->sizeHint().width() + 2 * 40 + slack);
    if (messageLabel)
        inner = std::max(inner, messageLabel->sizeHint().width() + slack);
    if (attachmentCheckbox && !attachmentCheckbox->isHidden())
        inner = std::max(inner, int(std::ceil(attachmentCheckbox->intrinsicContentSize().width())) + slack);
    inner = std::max(inner, sendWidth);
    const int width = inner + 2 * margin;
    const int height = window()->height() > 0 ? window()->height() : 440;
    window()->resize(width, height);
    content->resize(width, height);
    if (activeAreaBackgroundView)
        activeAreaBackgroundView->setGeometry(0, 56, width, 384);
    if (cornerFixer)
        cornerFixer->setGeometry(0, 56, width, 16);
    if (headerTitle)
        headerTitle->setGeometry(margin, headerTitle->y(), inner, std::max(24, headerTitle->sizeHint().height()));
    if (messageLabel)
        messageLabel->setGeometry(margin, 80, inner, std::max(20, messageLabel->sizeHint().height()));
    if (textViewBGView)
        textViewBGView->setGeometry(margin, 108, inner, 228);
    if (attachmentCheckbox)
        attachmentCheckbox->setGeometry(margin, 348, inner, 22);
    if (sendButton)
        sendButton->setGeometry(width - margin - sendWidth, 388, sendWidth, 32);
    if (sendFailureLabel) {
        // Wrapped at the width it is given beside the send button, as high as its lines need and
        // centred on the button: it never runs under the button.
        const int labelWidth = std::max(0, width - 2 * margin - sendWidth - 12);
        sendFailureLabel->setPreferredMaxLayoutWidth(labelWidth);
        const int labelHeight = std::max(44, sendFailureLabel->sizeHint().height());
        sendFailureLabel->setGeometry(margin, 388 + 16 - labelHeight / 2, labelWidth, labelHeight);
    }
}

void TQSupportDialogWC::applyCheckboxStartState()
{
    if (!attachmentCheckbox)
        return;
    const NeedToAttachProfileDataSourcePtr owner = m_configurator ? m_configurator->attachProfileDataOwner : nullptr;
    attachmentCheckbox->setOn(!owner || owner->isNeedToAttachProfileReport());
}

void TQSupportDialogWC::installBackgroundView(QWidget *previous)
{
    QWidget *current = m_backgroundView;
    if (previous == current)
        return;
    if (previous)
        removeFromSuperview(previous);
    if (current && backgroundContainerView) {
        setTranslatesAutoresizingMaskIntoConstraints(current, false);
        addPinnedSubview(backgroundContainerView, current);
        current->lower();
        current->show();
    }
}

void TQSupportDialogWC::applyTextViewBorderColor()
{
    if (!textViewBGView)
        return;
    m_appliedBorderColor = m_textViewBorderColor ? std::optional<QColor>(appropriateAppearance_cgColor(*m_textViewBorderColor))
                                                 : std::nullopt;
    textViewBGView->setBorderColor(m_appliedBorderColor ? std::optional<DynamicColor>(*m_appliedBorderColor) : std::nullopt);
}

QString TQSupportDialogWC::emailSubject() const
{
    if (m_configurator && m_configurator->emailCustomSubject)
        return *m_configurator->emailCustomSubject;
    return EmailLocalizable::subjectPremiumSupport();
}

bool TQSupportDialogWC::isCheckboxShownAndOn() const
{
    return attachmentCheckbox && !attachmentCheckbox->isHidden() && attachmentCheckbox->isOn();
}

bool TQSupportDialogWC::attachFlag() const
{
    // The report leaves only with a box the user sees ticked; with an owner, its stored choice
    // (the box's last click) must agree as well.
    const NeedToAttachProfileDataSourcePtr owner = m_configurator ? m_configurator->attachProfileDataOwner : nullptr;
    if (owner)
        return owner->isNeedToAttachProfileReport() && isCheckboxShownAndOn();
    return isCheckboxShownAndOn();
}

void TQSupportDialogWC::sendButtonPressed()
{
    if (!m_configurator) {
        closeWindow();
        return;
    }
    const QString subject = emailSubject();
    const bool attach = attachFlag();
    const QString message = messageTextView ? messageTextView->toPlainText() : QString();
    // Copied first: the composer may write a new configurator.
    const auto createEmail = m_configurator->createEmail;
    if (!createEmail) {
        closeWindow();
        return;
    }
    if (sendFailureLabel)
        sendFailureLabel->hide();
    const QPointer<TQSupportDialogWC> self(this);
    createEmail(subject, message, attach, [self](bool handed) {
        if (!self)
            return;
        if (handed) {
            self->closeWindow();
            return;
        }
        // The message stays for another try, or to be copied.
        if (self->sendFailureLabel)
            self->sendFailureLabel->show();
    });
}

void TQSupportDialogWC::checkboxClick()
{
    if (!m_configurator || !m_configurator->attachProfileDataOwner || !attachmentCheckbox)
        return;
    m_configurator->attachProfileDataOwner->setIsNeedToAttachProfileReport(attachmentCheckbox->isOn());
}

void TQSupportDialogWC::closeWindow()
{
    if (QWidget *w = window())
        w->close();
}

void TQSupportDialogWC::didBecomeKeyWindow()
{
    auto *custom = qobject_cast<Window *>(window());
    if (custom && custom->isKeyWindow() && messageTextView)
        messageTextView->setFocus();
}

} // namespace purgo
