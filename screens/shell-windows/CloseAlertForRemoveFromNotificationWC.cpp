/*
 * Asks a yes or no question in a sheet and stores the state of its "do not show again" checkbox
 * with the answer. The constructor builds the window and fills it, so showing it is just a fresh
 * layout and the start of the sheet. Text styling is kept apart from layout, which lets a change
 * of appearance restyle the texts alone. An answer writes the preference, ends the sheet with the
 * response and then takes the window off the screen.
 */
#include "screens/shell-windows/CloseAlertForRemoveFromNotificationWC.h"

#include "screens/shell-ui/WatcherOfferWC.h"
#include "engine/texts/DialogsLocalizable.h"
#include "toolkit/ui-kit/controls/ButtonExtras.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/cocoa/AppearanceObserver.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/Window.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/promotion/PromoManager.h"

#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

namespace purgo {

namespace {

constexpr int kMargin = 20;
constexpr int kTitleToMessage = 8;
constexpr int kMessageToCheckbox = 14;
constexpr int kCheckboxHeight = 18;
constexpr int kCheckboxToButtons = 18;
constexpr int kButtonHeight = 28;
constexpr int kButtonSpacing = 10;

/// The question's content: the window colour of the appearance, with a hairline border.
class CloseAlertContentView final : public View
{
public:
    using View::View;
    void drawRect(QPainter &painter, const QRectF &) override
    {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
        // A pen one unit wide is centred on its path. Moved in by half a unit, the border covers
        // exactly the outermost unit; on the bare edge half of it would be clipped.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

/// The system label colour.
QColor defaultLabelColor()
{
    // Read from the palette on each call, so restyling a text picks up the current colour.
    return QApplication::palette().color(QPalette::WindowText);
}

// The bridge lives for this call only; its whole style sits under the default tag, so text outside
// any other tag gets this font, colour and word wrapping.
AttributedString styledText(const QString &text, const QFont &font)
{
    MarkupStyleBridge bridge;
    const QString tag = MarkupStyleBridge::DefaultTag();
    ParagraphStyle paragraph;
    paragraph.alignment = TextAlignment::left;
    paragraph.lineBreakMode = LineBreakMode::byWordWrapping;
    bridge.setParagraphStyle(paragraph, tag);
    bridge.setFont(font, tag);
    bridge.setForegroundColor(defaultLabelColor(), tag);
    return bridge.convertString(MarkupStyleBridge::prepareString(text));
}

} // namespace

std::unique_ptr<CloseAlertForRemoveFromNotificationWC> CloseAlertForRemoveFromNotificationWC::create()
{
    return std::make_unique<CloseAlertForRemoveFromNotificationWC>();
}

CloseAlertForRemoveFromNotificationWC::CloseAlertForRemoveFromNotificationWC()
{
    // The empty rectangle is a placeholder: layoutContent sets the real size once the texts can be
    // measured.
    m_pCloseAlert = new Window(QRect(), WindowStyleMask::titled);
    m_pCloseAlert->setObjectName(QStringLiteral("CloseAlertForRemoveFromNotification"));
    m_pCloseAlert->setTitlebarAppearsTransparent(true);
    m_pCloseAlert->setTitleVisibility(WindowTitleVisibility::hidden);
    setWindow(m_pCloseAlert);
    m_pContentView = new CloseAlertContentView;
    m_pCloseAlert->setContentView(m_pContentView);
    m_titleTextContainer = new TQTextViewContainer(m_pContentView);
    m_titleTextContainer->setObjectName(QStringLiteral("titleTextContainer"));
    m_closeAlertTextContainer = new TQTextViewContainer(m_pContentView);
    m_closeAlertTextContainer->setObjectName(QStringLiteral("closeAlertTextContainer"));
    m_checkboxButton = new Button(m_pContentView);
    m_checkboxButton->setObjectName(QStringLiteral("m_checkboxButton"));
    // As a toggle the button keeps an on or off state between clicks, which answer() reads.
    m_checkboxButton->setToggle(true);
    m_checkboxButton->setImagePosition(ImagePosition::imageLeft);
    m_alertAlternateButton = new WatcherOfferNoCustomButton(m_pContentView);
    m_alertAlternateButton->setObjectName(QStringLiteral("alertAlternateButton"));
    m_alertDefaultButton = new WatcherOfferYesCustomButton(m_pContentView);
    m_alertDefaultButton->setObjectName(QStringLiteral("alertDefaultButton"));
    // The containers and buttons are woken before windowDidLoad gives them their texts.
    for (TQTextViewContainer *text : {m_titleTextContainer.data(), m_closeAlertTextContainer.data()}) {
        text->awakeFromNib();
        text->disableTextSelection();
    }
    for (CustomButton *button : {m_alertAlternateButton.data(), m_alertDefaultButton.data()}) {
        button->setImagePosition(ImagePosition::imageOverlaps);
        button->awakeFromNib();
    }
    QObject::connect(m_alertDefaultButton, &Button::activated, this, [this] { onPressedYes(); });
    QObject::connect(m_alertAlternateButton, &Button::activated, this, [this] { onPressedNo(); });
    // The checkbox picture does not follow the state by itself here, so it is set again from the
    // new state after each click.
    QObject::connect(m_checkboxButton, &Button::activated, this,
                     [this] { setCustomCheckboxImageBasedOnState(*m_checkboxButton, m_checkboxButton->state()); });
    // Must stay last, since it uses all the widgets made above.
    windowDidLoad();
}

CloseAlertForRemoveFromNotificationWC::~CloseAlertForRemoveFromNotificationWC() = default;

void CloseAlertForRemoveFromNotificationWC::windowDidLoad()
{
    // The texts carry the label colour of the appearance they were styled in.
    auto *observer = new AppearanceObserver(m_pContentView, this);
    // The handler changes colours, not fonts or wording, so the measured sizes still hold and no
    // new layout is needed.
    observer->addApearanceUpdateHandlerFor(QStringLiteral("applyTextColors"), [this] {
        configureTitleLabel();
        configureDescriptionLabel();
        configureCheckboxTitle();
        m_pContentView->update();
    });
    configureTitleLabel();
    configureDescriptionLabel();
    configureCheckboxTitle();
    setCustomCheckboxImageBasedOnState(*m_checkboxButton, ControlStateValue::off);
    m_alertDefaultButton->setTitle(DialogsLocalizable::closeAlertForRemoveFromNotificationDefaultButtonTitle());
    m_alertAlternateButton->setTitle(DialogsLocalizable::closeAlertForRemoveFromNotificationAlternateButtonTitle());
    // Runs after all texts and titles are set, because heights and button widths come from them.
    layoutContent();
}

void CloseAlertForRemoveFromNotificationWC::configureCheckboxTitle()
{
    // The leading space keeps the title off the checkbox picture to its left.
    m_checkboxButton->setAttributedTitle(
        styledText(QStringLiteral(" ") + DialogsLocalizable::closeAlertForRemoveFromNotificationDoNotShowAgainCheckbox(),
                   FontsFactory::regularFontWithSize(13)));
}

void CloseAlertForRemoveFromNotificationWC::configureTitleLabel()
{
    QFont bold = QApplication::font();
    bold.setPointSizeF(14);
    bold.setBold(true);
    m_titleTextContainer->setText(styledText(DialogsLocalizable::closeAlertForRemoveFromNotificationTitle(), bold));
}

void CloseAlertForRemoveFromNotificationWC::configureDescriptionLabel()
{
    QFont regular = QApplication::font();
    regular.setPointSizeF(13);
    // The short name stands in when getAppName has no value, so the message has a name in either
    // case.
    m_closeAlertTextContainer->setText(styledText(
        DialogsLocalizable::closeAlertForRemoveFromNotificationMessageForAppName(PromoManager::getAppName().value_or(PromoManager::getAppShortName())),
        regular));
}

// Stacks the parts downwards and lets the sum decide the window's height; the width is fixed. With
// a title 17 high and a message 32 high, the message starts at 20 + 17 + 8 = 45 and the checkbox
// at 45 + 32 + 14 = 91. A checkbox of 18 puts the buttons at 127, and the window ends at 127 + 28
// + 20 = 175.
void CloseAlertForRemoveFromNotificationWC::layoutContent()
{
    const int textWidth = width - 2 * kMargin;
    int y = kMargin;
    for (TQTextViewContainer *text : {m_titleTextContainer.data(), m_closeAlertTextContainer.data()}) {
        // Rounded up, since cutting off a fraction could clip the last line.
        const int height = int(std::ceil(text->sizeForWidth(textWidth).height()));
        text->setGeometry(kMargin, y, textWidth, height);
        y += height + (text == m_titleTextContainer ? kTitleToMessage : kMessageToCheckbox);
    }
    // As tall as its title's line (the font's ascent and descent), at least the box's height.
    const int checkboxHeight = std::max(
        kCheckboxHeight, int(std::ceil(Button::attributedStringSize(m_checkboxButton->attributedTitle(), m_checkboxButton->font()).height())));
    m_checkboxButton->setGeometry(kMargin, y, textWidth, checkboxHeight);
    y += checkboxHeight + kCheckboxToButtons;
    const int yesWidth = std::max(80, int(std::ceil(m_alertDefaultButton->intrinsicContentSize().width())));
    const int noWidth = std::max(80, int(std::ceil(m_alertAlternateButton->intrinsicContentSize().width())));
    // The buttons are placed from the right edge, the default one outermost. If they are 80 and 95
    // wide, they start 100 and 205 points from that edge. A longer title widens its button to the
    // left, beyond the minimum of 80.
    m_alertDefaultButton->setGeometry(width - kMargin - yesWidth, y, yesWidth, kButtonHeight);
    m_alertAlternateButton->setGeometry(width - kMargin - yesWidth - kButtonSpacing - noWidth, y, noWidth, kButtonHeight);
    y += kButtonHeight + kMargin;
    m_pCloseAlert->setFixedSize(width, y);
}

void CloseAlertForRemoveFromNotificationWC::showForWindow(QWidget *window, SheetCompletion completionHandler)
{
    // Measured again at each showing, because the layout made in the constructor may be older than
    // the current fonts.
    layoutContent();
    tq_beginSheet(window, m_pCloseAlert, std::move(completionHandler));
}

void CloseAlertForRemoveFromNotificationWC::answer(ModalResponse response)
{
    // Stored for any response, and before the sheet ends, so code that runs on the end of the
    // sheet already finds the new value. An unticked box writes false and so replaces an earlier
    // true.
    ShellDefaults::setDontShowAlertForRemoveFromNotification(m_checkboxButton->state() == ControlStateValue::on);
    tq_endSheet(m_pCloseAlert, response);
    // Takes the window off the screen without deleting it here.
    m_pCloseAlert->orderOut();
}

} // namespace purgo
