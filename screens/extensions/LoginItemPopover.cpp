/*
 * Shows a short text beside a login item's switch and takes it away again after a delay.
 * showLoginItemPopover creates the popover and its LoginItemPopupVC, and asking the controller for
 * its view builds the widgets and then fills them with styled text. A click on the link goes to
 * the controller's LinkHandler, which calls the process-wide urlOpener. The popover owns the
 * controller and the controller owns the handler, so clicks keep working as long as the popover
 * lives.
 */
#include "screens/extensions/LoginItemPopover.h"

#include "screens/extensions/LoginItemPopoverLocalizable.h"

#include "toolkit/ui-kit/controls/MessagePopover.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "platform/Dispatch.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QLoggingCategory>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcLoginItemPopover, "purgo.extensions.loginItemPopover")

const QString LinkTag = QStringLiteral("link");
// The style and colours are given by raw value, and a cast is not checked against the enumerators,
// so renumbering either enum would silently change the look.
constexpr auto TextStyle = static_cast<FigmaTextStyle>(75);
constexpr auto LinkColor = static_cast<FigmaColor>(124);
constexpr auto TextColor = static_cast<FigmaColor>(125);
// The text wraps at this width; the layout's side margins of 16 make the whole content 260 + 2 *
// 16 = 292 wide.
constexpr int TextWidth = 260;

// Registers the class as a side effect of initialising the constant. A controller made through the
// factory gets only the nib name, so isItemWasEnabled stays false and it shows the "disabled"
// text.
const bool registered = [] {
    ViewControllerFactory::registerClass(QStringLiteral("LoginItemPopupVC"), [](const QString &nibName) -> ViewControllerPtr {
        return std::make_shared<LoginItemPopupVC>(nibName);
    });
    return true;
}();

} // namespace

/// Opens a clicked link through `urlOpener`.
class LoginItemPopupVC::LinkHandler final : public TQTextViewContainerDelegate
{
public:
    // The link may arrive as a QUrl or as text, and both are turned into a URL. The answer is true
    // on every path, also when the URL is invalid or nothing could be opened.
    bool onTQTextViewContainer(TQTextViewContainer &, const QVariant &link) override
    {
        const QUrl url = link.metaType() == QMetaType::fromType<QUrl>() ? link.toUrl() : QUrl(link.toString());
        if (!url.isValid())
            return true;
        // The opener can be replaced and may be empty; calling an empty std::function would throw,
        // so it is tested first.
        if (!urlOpener() || !urlOpener()(url))
            qCInfo(lcLoginItemPopover) << "nothing opened" << url.toString();
        return true;
    }
};

// Returns a reference to one static function shared by all controllers, so assigning to it changes
// what every later click does.
std::function<bool(const QUrl &)> &LoginItemPopupVC::urlOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return platform::Workspace::openURL(url); };
    return opener;
}

LoginItemPopupVC::LoginItemPopupVC(const QString &nibName, bool isItemWasEnabled)
    : ViewController(nibName), m_isItemWasEnabled(isItemWasEnabled), m_linkHandler(std::make_shared<LinkHandler>())
{
    // Only marks the constant as used; the registration took place when it was initialised.
    static_cast<void>(registered);
}

LoginItemPopupVC::~LoginItemPopupVC() = default;

// Creates the widgets without any text. viewDidLoad uses m_textViewContainer unchecked, so this
// has to run first.
void LoginItemPopupVC::loadView()
{
    // The hint colour of the application's popovers behind the text.
    auto *root = new PopoverBackgroundView;
    root->setObjectName(QStringLiteral("LoginItemPopupVC"));
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(16, 12, 16, 12);
    m_textViewContainer = new TQUnsmoothableTextViewContainer(root);
    m_textViewContainer->setObjectName(QStringLiteral("textViewContainer"));
    // Called by hand because the container is made in code and not loaded from a nib.
    m_textViewContainer->awakeFromNib();
    m_textViewContainer->disableTextSelection();
    layout->addWidget(m_textViewContainer);
    setView(root);
}

// Collects the link and text styles on one bridge, converts the text with them, and finally fixes
// the container's size to the result.
void LoginItemPopupVC::viewDidLoad()
{
    auto bridge = std::make_shared<MarkupStyleBridge>();
    bridge->setForegroundColor(color(LinkColor).resolved(), LinkTag);

    // The link looks like the text around it, in the link colour, without tool tips.
    MarkupStyleBridge linkStyle;
    // A second bridge serves only to work out the link's font and kerning; a value it does not
    // supply is left out of the map instead of being inserted empty.
    linkStyle.objcApplyWithFigmaStyle(TextStyle, LinkColor, LinkTag);
    QVariantMap linkAttributes;
    const QVariantMap styled = linkStyle.attributesFor(LinkTag);
    for (const QString &name : {TextAttribute::font, TextAttribute::kern})
        if (styled.contains(name))
            linkAttributes.insert(name, styled.value(name));
    linkAttributes.insert(TextAttribute::foregroundColor, color(LinkColor).resolved());
    m_textViewContainer->setLinkTextAttributes(linkAttributes);
    m_textViewContainer->setDisplaysLinkToolTips(false);

    const QUrl settings(loginItemsSettingsAddress);
    // With an invalid address the tagged words keep their colour but lead nowhere.
    if (settings.isValid())
        bridge->setLink(settings, LinkTag);

    const QString text = m_isItemWasEnabled ? LoginItemPopoverLocalizable::loginItemWasEnabledPopoverText()
                                            : LoginItemPopoverLocalizable::loginItemWasDisabledPopoverText();
    bridge->objcApplyWithFigmaStyle(TextStyle, TextColor, TextAlignment::left, LineBreakMode::byWordWrapping,
                                    MarkupStyleBridge::DefaultTag());
    m_textViewContainer->setText(bridge->convertString(text));
    m_textViewContainer->setDelegate(m_linkHandler);
    // The height depends on the wrapped text, so it can be measured only once the text is set.
    const QSizeF size = m_textViewContainer->sizeForWidth(TextWidth);
    m_textViewContainer->setFixedSize(QSizeF(TextWidth, size.height()).toSize());
}

std::shared_ptr<LoginItemPopover> LoginItemPopover::showLoginItemPopover(QWidget *view, bool hideAnchor, bool isItemWasEnabled,
                                                                         const QRectF &rect)
{
    // Deleted on the event loop, never inside one of its own signals.
    std::shared_ptr<LoginItemPopover> popover(new LoginItemPopover, [](LoginItemPopover *made) { made->deleteLater(); });
    popover->setObjectName(QStringLiteral("LoginItemPopover"));
    popover->setBehavior(Behavior::transient);
    // The popover keeps the controller, since the view alone would not keep the link handler
    // alive.
    popover->m_content = std::make_shared<LoginItemPopupVC>(QStringLiteral("LoginItemPopupVC"), isItemWasEnabled);
    popover->setProperty("shouldHideAnchor", hideAnchor);
    popover->setContentView(popover->m_content->view());
    // Without a view nothing is shown, yet the popover is still returned and the scheduled close
    // finds it invisible and does nothing.
    if (view)
        popover->showRelativeToRect(rect, view, RectEdge::maxY);
    // The scheduled close holds the popover until it runs; closing a closed popover does nothing.
    platform::DispatchQueue::main().asyncAfter(closeDelayMs, [popover] {
        if (popover->isVisible())
            popover->close();
    });
    return popover;
}

} // namespace purgo
