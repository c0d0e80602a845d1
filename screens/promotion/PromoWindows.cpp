/*
 * Shows downloaded HTML pages in windows with a title strip of their own, for the tools dialog and
 * the news. PromoPageWindowController builds its window on first use, loads a page or a fallback
 * text, and stores the window's position on closing. KovalaDialogWC draws its content from a
 * downloader its delegate supplies, while TQNewsManager owns its source and also tracks which
 * version was read. Both load the page before showing the window, since the page may change the
 * window's size, and both listen for content notifications on the main queue.
 */
#include "screens/promotion/PromoWindows.h"

#include "screens/details/DraggableWKWebView.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/WindowPlacement.h"
#include "platform/UserDefaults.h"
#include "engine/promotion/PromoDefaults.h"

#include <QtCore/QFileInfo>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

// ---- HTMLControllerHandlerImp

void HTMLControllerHandlerImp::setIdentifier(std::optional<QString> identifier)
{
    // Kept here as well as forwarded: an identifier set before the handler exists is applied when
    // htmlControllerHandler creates it.
    m_identifier = std::move(identifier);
    if (m_htmlControllerHandler)
        m_htmlControllerHandler->setIdentifier(m_identifier);
}

// Creates the handler on first use and returns the same one afterwards, so attach and
// setCloseBlock may be called in either order and still act on one handler.
const std::shared_ptr<VOVevezEreziviHTMLControllerHandler> &HTMLControllerHandlerImp::htmlControllerHandler()
{
    if (!m_htmlControllerHandler) {
        m_htmlControllerHandler = std::make_shared<VOVevezEreziviHTMLControllerHandlerImp>();
        m_htmlControllerHandler->setIdentifier(m_identifier);
    }
    return m_htmlControllerHandler;
}

void HTMLControllerHandlerImp::attach(WebPageView &view)
{
    connectWebPageView(view, htmlControllerHandler());
}

void HTMLControllerHandlerImp::setCloseBlock(VOVevezEreziviHTMLControllerHandler::Block block)
{
    htmlControllerHandler()->setCloseWithBlock(std::move(block));
}

// ---- PromoPageWindowController

/// The window of a promotion page: a title strip of its own, with the window's close and
/// minimise buttons and its title, over the page (a window system may draw no frame at all, and
/// the page may offer no close link of its own); tells its controller before it closes.
class PromoPageWindow final : public WindowWithCustomControls
{
public:
    // Height of the title strip. It sets the label's height and is added to page heights whenever
    // the window is sized, so both follow a change made here.
    static constexpr int TitleBarHeight = 28;

    explicit PromoPageWindow(const QRect &frame)
        : WindowWithCustomControls(frame, WindowStyleMask::titled | WindowStyleMask::closable | WindowStyleMask::miniaturizable)
    {
        // The strip and the page cover the whole window: nothing of it is see-through.
        setOpaque(true);
        setBackgroundColor(DynamicColor(QColor(0xF2, 0xF4, 0xF7), QColor(0x2B, 0x2D, 0x31)));
        setControlsLeading(10);
        setControlsTop(8);
        // Escape closes it, as its close button does.
        setKeyEquivalent(QStringLiteral("\u001b"), WindowButton::close);
    }
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Called before the base class handles the event, so the controller can still read the
        // position of the open window.
        if (onClose)
            onClose();
        Window::closeEvent(event);
    }
};

PromoPageWindowController::PromoPageWindowController(QString positionKey, QSize defaultSize, QObject *parent)
    : WindowController(nullptr, parent)
    , m_positionKey(std::move(positionKey))
    , m_defaultSize(defaultSize)
{
}

PromoPageWindowController::~PromoPageWindowController() = default;

void PromoPageWindowController::loadWindow()
{
    // Makes repeated calls harmless: the methods that need the window call this first, and the
    // existing one is kept.
    if (window())
        return;
    auto *promoWindow = new PromoPageWindow(QRect(QPoint(0, 0), m_defaultSize));
    const QString title = PromoManager::getAppName().value_or(QString());
    promoWindow->setWindowTitle(title);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *titleLabel = new QLabel(title, content);
    titleLabel->setObjectName(QStringLiteral("PromoPageWindowTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setFixedHeight(PromoPageWindow::TitleBarHeight);
    QFont font = titleLabel->font();
    font.setBold(true);
    titleLabel->setFont(font);
    column->addWidget(titleLabel);
    WebPageView *view = makeDraggableWKWebView();
    view->setFrameShape(QFrame::NoFrame);
    // The stretch of 1 gives the page all the height the fixed title strip leaves.
    column->addWidget(view, 1);
    promoWindow->setContentView(content);
    // The default size is the page's, so the strip is added: 760 by 540 gives a window of 760 by
    // 568.
    promoWindow->resize(m_defaultSize + QSize(0, PromoPageWindow::TitleBarHeight));
    m_webView = view;
    m_handler.attach(*view);
    // The page's close request goes through close(), the same route as the close button, so the
    // position is stored and windowWillClose is emitted in both cases. The QPointer turns the
    // block into a no-op once the window is gone.
    m_handler.setCloseBlock([guarded = QPointer<QWidget>(promoWindow)] {
        if (guarded)
            guarded->close();
    });
    // The window keeps this callback, so it holds the controller weakly and does nothing after the
    // controller is destroyed.
    promoWindow->onClose = [self = QPointer<PromoPageWindowController>(this)] {
        if (!self)
            return;
        self->rememberPosition();
        emit self->windowWillClose();
    };
    setWindow(promoWindow);
}

// Loads the content's page when it is an existing local file, otherwise the built-in noPageHtml.
// Absent content is thus valid input. The size is applied separately, so a usable size counts even
// when the page is missing.
void PromoPageWindowController::reloadPage(const std::optional<HTMLContentData> &content)
{
    loadWindow();
    if (!m_webView)
        return;
    // The page keeps its own size; the title strip comes on top of it.
    if (content && content->contentSize.isValid() && !content->contentSize.isEmpty())
        window()->resize(content->contentSize.toSize() + QSize(0, PromoPageWindow::TitleBarHeight));
    if (content && content->htmlURL && content->htmlURL->isLocalFile()
        && QFileInfo(content->htmlURL->toLocalFile()).isFile()) {
        m_webView->load(*content->htmlURL);
        return;
    }
    m_webView->loadHtml(noPageHtml);
}

void PromoPageWindowController::rememberPosition() const
{
    if (!window())
        return;
    const QPoint origin = window()->pos();
    // Stored as a list of x and y, the form showAtRememberedPosition expects. pos() and move()
    // both refer to the window's outer corner, so saving and restoring does not shift the window.
    platform::UserDefaults::standard()->set(m_positionKey, QVariantList{qint64(origin.x()), qint64(origin.y())});
}

void PromoPageWindowController::showAtRememberedPosition()
{
    loadWindow();
    const QVariantList stored = platform::UserDefaults::standard()->array(m_positionKey);
    // Nothing stored, or a list of another length, leads to the centred placement below.
    if (stored.size() == 2) {
        const QPoint origin(int(stored.at(0).toLongLong()), int(stored.at(1).toLongLong()));
        // Only a place that is still on one of the screens.
        for (const QScreen *screen : QGuiApplication::screens()) {
            // A position of (2500, 100) saved on a second screen is rejected when just a 1920 wide
            // screen remains, and the window is centred instead.
            if (screen->availableGeometry().contains(origin)) {
                window()->move(origin);
                showWindow(nullptr);
                return;
            }
        }
    }
    tqPositionCenterOnActiveScreen(window());
    showWindow(nullptr);
}

// Puts the anchor, given as fractions of the window's size, on the point. The vertical fraction
// counts from the bottom edge: for a 760 by 568 window and the point (800, 100), anchor (0.5, 1)
// gives the origin (420, 100), with the top centre on the point, and anchor (0, 0) gives (800,
// -468), with the bottom left corner there.
void PromoPageWindowController::showAtPosition(const QPointF &point, const QPointF &anchor)
{
    loadWindow();
    const QSize size = window()->frameGeometry().size();
    const QPointF origin(point.x() - anchor.x() * size.width(), point.y() - (1.0 - anchor.y()) * size.height());
    window()->move(origin.toPoint());
    showWindow(nullptr);
}

// ---- KovalaDialogWC

KovalaDialogWC::KovalaDialogWC()
    : PromoPageWindowController(positionKeyName, QSize(444, 602))
{
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        KovalaDialog::HtmlChangedNotificationName, {},
        [this](const platform::Notification &) {
            // An update is passed over just when the window is visible and
            // m_ignoreUpdateOnWindowLoad is set; in the other cases the content is fetched again.
            if (!window() || window()->isVisible() || !m_ignoreUpdateOnWindowLoad)
                reload();
        },
        platform::DispatchQueue::main());
    connect(this, &PromoPageWindowController::windowWillClose, this, [this] {
        // The delegate is held weakly and locked for each use, so it may disappear at any time
        // without being told to detach.
        if (const auto delegate = m_delegate.lock())
            delegate->toolsDialogWCWillClose();
    });
}

KovalaDialogWC::~KovalaDialogWC() = default;

const std::shared_ptr<KovalaDialogWC> &KovalaDialogWC::sharedController()
{
    // Never released: a window must not outlive the application object at exit.
    static const auto *const controller = new std::shared_ptr<KovalaDialogWC>(std::make_shared<KovalaDialogWC>());
    return *controller;
}

void KovalaDialogWC::resetPositionToDefault()
{
    // Takes effect at the next showing, which then centres the window. A window that is open now
    // stores its position again when it closes.
    platform::UserDefaults::standard()->remove(positionKeyName);
}

void KovalaDialogWC::reload()
{
    // With no delegate, or one that gives no downloader, the page is the fallback text.
    const auto delegate = m_delegate.lock();
    const std::shared_ptr<HTMLContentSource> downloader = delegate ? delegate->toolsDialogWCDownloader() : nullptr;
    reloadPage(downloader ? downloader->buildContentData() : std::nullopt);
}

void KovalaDialogWC::loadWindow()
{
    PromoPageWindowController::loadWindow();
    reload();
}

void KovalaDialogWC::present()
{
    // Comes before showing, so the window has the page's size when it is placed. The delegate is
    // told last, after the window was asked to show.
    reload();
    showAtRememberedPosition();
    if (const auto delegate = m_delegate.lock())
        delegate->toolsDialogWCWasPreseted();
}

void KovalaDialogWC::pleaseShowWindow()
{
    present();
}

void KovalaDialogWC::pleaseShowWindowAutomatically()
{
    // Takes the same path as pleaseShowWindow: whether an automatic showing is due has to be
    // decided by the caller.
    present();
}

// ---- TQNewsManager

HTMLDownloaderInitData TQNewsManager::downloaderSettings(const NewsManagerSettings &settings)
{
    HTMLDownloaderInitData data;
    data.configureKeysWithPrefix(settings.keysPrefix);
    // Both events use one name, so the single observer added in make handles the end of
    // initialisation and later changes alike.
    data.setEndOfInitNotificationName(PromoManager::newsHtmlChangedNotification);
    data.setHtmlChangedNotificationName(PromoManager::newsHtmlChangedNotification);
    data.useStandardXmlTags();
    // Matches the window's default size given in the constructor.
    data.width().setEmbeddedIntValue(760);
    data.height().setEmbeddedIntValue(540);
    data.setSeconds_between_update(PromoDefaults::notificationsUpdateSeconds);
    data.setXml_url(settings.xmlUrl.value_or(QUrl()));
    data.setXml_root_tag(QStringLiteral("news"));
    data.setFile_name_to_load(QStringLiteral("news.html"));
    data.setCache_folder_path(PromoManager::promoCacheFolderPath().value_or(QString()));
    data.setHtml_folder_prefix(QStringLiteral("News_v"));
    return data;
}

std::shared_ptr<TQNewsManager> TQNewsManager::make(const NewsManagerSettings &settings)
{
    return make(settings, HTMLDownloader::initUsingData(downloaderSettings(settings)));
}

// The observer is added here and not in the constructor because it needs a weak pointer to the
// finished shared object. A strong pointer in the callback would keep the manager alive for as
// long as it is registered.
std::shared_ptr<TQNewsManager> TQNewsManager::make(const NewsManagerSettings &settings,
                                                   std::shared_ptr<HTMLContentSource> source)
{
    auto manager = std::make_shared<TQNewsManager>(Private{}, settings, std::move(source));
    const std::weak_ptr<TQNewsManager> weak = manager;
    manager->m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        PromoManager::newsHtmlChangedNotification, {},
        [weak](const platform::Notification &) {
            if (const auto self = weak.lock()) {
                // A hidden window is left alone, since each way of showing it loads the page
                // first. Listeners are told in either case, after the reload.
                if (self->m_window->window() && self->m_window->window()->isVisible())
                    self->loadPage();
                platform::NotificationCenter::defaultCenter().post(NewsHtmlChangedNotificationName);
            }
        },
        platform::DispatchQueue::main());
    return manager;
}

TQNewsManager::TQNewsManager(Private, const NewsManagerSettings &settings, std::shared_ptr<HTMLContentSource> source)
    : m_source(std::move(source))
    , m_window(std::make_unique<PromoPageWindowController>(positionKeyName, QSize(760, 540)))
{
    // The window is not built yet; the handler wrapper keeps the identifier until then.
    m_window->handler().setIdentifier(settings.handlerIdentifier);
}

TQNewsManager::~TQNewsManager() = default;

void TQNewsManager::resetPositionToDefault()
{
    platform::UserDefaults::standard()->remove(positionKeyName);
}

qint64 TQNewsManager::autoshowType() const
{
    const std::optional<HTMLContentData> content = m_source ? m_source->buildContentData() : std::nullopt;
    if (!content || !content->customData)
        return 0;
    bool ok = false;
    // The value is read as text: "2" gives 2, while a missing entry or a word gives 0. Callers
    // cannot tell those from a stored 0.
    const qint64 type = content->customData->customData.value(QStringLiteral("autoshowType")).toString().toLongLong(&ok);
    return ok ? type : 0;
}

bool TQNewsManager::hasFreshNews() const
{
    const std::optional<HTMLContentData> content = m_source ? m_source->buildContentData() : std::nullopt;
    // A version without a page does not count as fresh, so showAutomatically does not open the
    // fallback text as news.
    return content && content->htmlURL && PromoDefaults().isHasFreshNewsBaseOnCurrenVersion(content->version, true);
}

void TQNewsManager::markCurrentVersionAsRead()
{
    // Reads the source again, so the version stored is the one current at this moment. With no
    // content nothing is stored and no notification goes out.
    const std::optional<HTMLContentData> content = m_source ? m_source->buildContentData() : std::nullopt;
    if (!content)
        return;
    PromoDefaults().setReadedNewsVersion(content->version);
    platform::NotificationCenter::defaultCenter().post(NewsWasMarkedAsReadNotificationName);
}

void TQNewsManager::loadPage()
{
    m_window->reloadPage(m_source ? m_source->buildContentData() : std::nullopt);
}

void TQNewsManager::showAutomatically()
{
    const auto delegate = m_delegate.lock();
    // All three must hold: a living delegate, its permission, and fresh news. The delegate is
    // asked first, so a refusal skips building the content.
    if (!delegate || !delegate->canNewsBeAutoShown(*this) || !hasFreshNews())
        return;
    loadPage();
    m_window->showAtRememberedPosition();
    // Stored before the delegate is told, so code run from newsWereShown already finds this
    // version recorded as read.
    markCurrentVersionAsRead();
    delegate->newsWereShown(*this);
}

// Shows the news without asking the delegate or checking for freshness, and does not report to the
// delegate afterwards.
void TQNewsManager::showWindowAutomatically()
{
    loadPage();
    m_window->showAtRememberedPosition();
    markCurrentVersionAsRead();
}

void TQNewsManager::showAtPosition(const QPointF &point, const QPointF &anchor)
{
    // Must come first: the page can resize the window, and the placement is computed from the
    // window's size.
    loadPage();
    m_window->showAtPosition(point, anchor);
    markCurrentVersionAsRead();
}

} // namespace purgo
