/*
 * Shows a downloaded offer page as a sheet and controls where that page may navigate.
 * SelectionPresenterImp::present takes content from the downloader, checks it, and hands the page
 * to a SelectionManagerWindowController. That controller builds its window and web view through a
 * registered nib, then passes the addresses the view asks about to decideOfferNavigation. The
 * presenter keeps the controller while the sheet is up and records success last, so an attempt
 * that stops early can be repeated.
 */
#include "toolkit/cocoa/SheetHost.h"
#include "screens/promotion/OfferSheet.h"

#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/Window.h"
#include "platform/SystemRoot.h"
#include "platform/desktop/Workspace.h"
#include "engine/promotion/PromoManager.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcOfferSheet, "purgo.promotion.offer")

bool isPageInsideFolder(const QUrl &url, const QString &folder)
{
    // An empty folder would leave nothing to compare against, so it admits no page.
    if (folder.isEmpty() || !url.isLocalFile())
        return false;
    // canonicalFilePath resolves links and ".." and returns an empty string for a path that does
    // not exist. A missing page is therefore refused, and with the folder /cache a request for
    // /cache/../other/a.html is compared as /other/a.html and refused too.
    const QString page = QFileInfo(url.toLocalFile()).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !page.isEmpty() && !root.isEmpty() && page != root && platform::SystemRoot::isInside(page, root);
}

} // namespace

OfferNavigationDecision decideOfferNavigation(const QString &urlText, const QString &cacheFolder)
{
    if (urlText.isEmpty())
        return OfferNavigationDecision::none;
    if (urlText.startsWith(QLatin1String("file://"))) {
        return isPageInsideFolder(QUrl(urlText), cacheFolder) ? OfferNavigationDecision::use
                                                              : OfferNavigationDecision::ignore;
    }
    if (urlText == QLatin1String("app://close_no_events") || urlText == QLatin1String("app://close"))
        return OfferNavigationDecision::endSheet;
    if (urlText.startsWith(QLatin1String("app://action_")))
        return OfferNavigationDecision::ignore;
    const QUrl url(urlText, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host test rejects texts such as "http:page", which have a web scheme but name no server.
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
        return OfferNavigationDecision::openInBrowser;
    return OfferNavigationDecision::ignore;
}

// ---- SelectionManagerWindowController

SelectionManagerWindowController::SelectionManagerWindowController()
    : m_cacheFolder(PromoManager::promoCacheFolderPath().value_or(QString()))
{
    // The order matters: the nib must be registered before it is loaded, and loading sets the
    // window and web view that windowDidLoad configures. The qobject_cast in the nib's builder
    // succeeds here because the object already has its own class inside the constructor body.
    registerNib();
    NibRegistry::loadNib(nibName, this);
    windowDidLoad();
}

SelectionManagerWindowController::~SelectionManagerWindowController() = default;

void SelectionManagerWindowController::registerNib()
{
    // Every controller calls this, but the builder is registered once per name and serves later
    // instances through its owner argument.
    if (NibRegistry::hasNib(nibName))
        return;
    NibRegistry::registerNib(nibName, [](QObject *owner) {
        auto *controller = qobject_cast<SelectionManagerWindowController *>(owner);
        if (!controller)
            return false;
        // The same 760 by 361 is the embedded size in downloaderSettings; keep the two equal so
        // that a page without a size of its own fits the window.
        auto *window = new Window(QRect(0, 0, 760, 361), WindowStyleMask::titled | WindowStyleMask::fullSizeContentView);
        auto *view = new WebPageView;
        view->setFrameShape(QFrame::NoFrame);
        window->setContentView(view);
        controller->setWindow(window);
        controller->setWebView(view);
        return true;
    });
}

void SelectionManagerWindowController::windowDidLoad()
{
    auto *sheetWindow = qobject_cast<Window *>(window());
    if (sheetWindow) {
        disableTitledFor10_14(sheetWindow);
        sheetWindow->setTitlebarAppearsTransparent(true);
        sheetWindow->setTitleVisibility(WindowTitleVisibility::hidden);
        sheetWindow->setBackgroundColor(DynamicColor(QColor(Qt::transparent)));
        sheetWindow->setOpaque(false);
    }
    // m_webView is a QPointer, so it reads as null when no view was set or the view has been
    // deleted.
    if (!m_webView)
        return;
    // No background of its own: the page draws everything.
    m_webView->viewport()->setAutoFillBackground(false);
    m_webView->setStyleSheet(QStringLiteral("background: transparent"));
    m_webView->setNavigationPolicy(
        [this](const QUrl &url, const WebPageView::Decision &allow, const WebPageView::Decision &cancel) {
            decide(url, allow, cancel);
        });
    // A page of the sheet that cannot be shown ends the sheet: nothing else could close it.
    connect(m_webView, &WebPageView::loadFinished, this, [this](const QUrl &url) {
        // The visibility test leaves the first load out: it happens before the sheet begins, and
        // there loadWithUrl reports failure through its result. This handler covers pages the user
        // reaches later.
        if (!isShowablePage(url) && window() && window()->isVisible()) {
            qCInfo(lcOfferSheet) << "a page of the offer did not load; the sheet ends";
            endSheet();
        }
    });
}

void SelectionManagerWindowController::decide(const QUrl &url, const WebPageView::Decision &allow,
                                              const WebPageView::Decision &cancel)
{
    // The address is passed fully encoded, the form the text comparisons work on. Apart from none,
    // each decision calls exactly one of allow and cancel.
    switch (decideOfferNavigation(url.toString(QUrl::FullyEncoded), m_cacheFolder)) {
    case OfferNavigationDecision::none:
        return;
    case OfferNavigationDecision::use:
        allow();
        return;
    case OfferNavigationDecision::ignore:
        cancel();
        return;
    case OfferNavigationDecision::endSheet:
        endSheet();
        cancel();
        return;
    case OfferNavigationDecision::openInBrowser:
        // A handler set from outside replaces the workspace. Either way the request is then
        // cancelled, so the offer page stays in the sheet.
        if (openURL)
            openURL(url);
        else
            static_cast<void>(platform::Workspace::openURL(url));
        cancel();
        return;
    }
}

void SelectionManagerWindowController::endSheet()
{
    if (window())
        tq_endSheet(window());
}

bool SelectionManagerWindowController::loadWithUrl(const QUrl &url, const QSizeF &size)
{
    // An invalid or empty size leaves the window at its present size. The resize comes before the
    // load, so the page is laid out at its final size.
    if (window() && size.isValid() && !size.isEmpty())
        window()->resize(size.toSize());
    if (!m_webView)
        return false;
    m_webView->load(url);
    // Both halves are needed: the view must have taken this address as its current one, and the
    // file behind it must exist.
    return m_webView->currentUrl() == url && isShowablePage(url);
}

bool SelectionManagerWindowController::isShowablePage(const QUrl &url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
}

// ---- SelectionPresenterImp

HTMLDownloaderInitData SelectionPresenterImp::downloaderSettings(const QUrl &url, const QString &identifier)
{
    // Lower case makes "Offer2" and "offer2" share stored keys and cache folders: both give the
    // key prefix "PROMO_MANAGER:kovalaoffer2:" and the folder prefix "ExtraTools_offer2_v".
    // Changing either pattern cuts an offer off from what it stored before.
    const QString lower = identifier.toLower();
    HTMLDownloaderInitData data;
    data.setEndOfInitNotificationName(QStringLiteral("SelectionPresenterImp.endOfInitNotificationName"));
    data.setHtmlChangedNotificationName(QStringLiteral("SelectionPresenterImp.htmlChangedNotificationName"));
    data.configureKeysWithPrefix(QStringLiteral("PROMO_MANAGER:kovala") + lower + QLatin1Char(':'));
    data.version().setEmbeddedIntValue(0);
    data.majorVersion().setEmbeddedIntValue(0);
    data.setEmbedded_file_name(QStringLiteral("news.html"));
    data.width().setEmbeddedIntValue(760);
    data.height().setEmbeddedIntValue(361);
    data.setSeconds_between_update(1);
    data.setXml_url(url);
    data.setXml_root_tag(QStringLiteral("extra_tools"));
    data.useStandardXmlTags();
    data.setFile_name_to_load(QStringLiteral("extraTools.html"));
    data.setCache_folder_path(PromoManager::promoCacheFolderPath().value_or(QString()));
    data.setHtml_folder_prefix(QStringLiteral("ExtraTools_") + lower + QStringLiteral("_v"));
    return data;
}

std::shared_ptr<HTMLDownloader> SelectionPresenterImp::makeDownloader(const QUrl &url, const QString &identifier)
{
    return HTMLDownloader::initUsingData(downloaderSettings(url, identifier));
}

SelectionPresenterImp::SelectionPresenterImp(const QUrl &url, QString identifier, WindowBlock windowBlock)
    : SelectionPresenterImp(makeDownloader(url, identifier), std::move(identifier), std::move(windowBlock))
{
}

SelectionPresenterImp::SelectionPresenterImp(std::shared_ptr<HTMLContentSource> downloader, QString identifier,
                                             WindowBlock windowBlock)
    : m_downloader(std::move(downloader))
    , m_windowBlock(std::move(windowBlock))
    , m_identifier(std::move(identifier))
{
}

SelectionPresenterImp::~SelectionPresenterImp() = default;

SelectionPresenterPtr SelectionPresenterImp::createWithUrl(const QUrl &url, const QString &identifier, WindowBlock windowBlock)
{
    return std::make_shared<SelectionPresenterImp>(url, identifier, std::move(windowBlock));
}

// Runs through its conditions in turn and returns silently at the first that fails, leaving
// m_presented false. Owners can therefore call it repeatedly until the window and the content are
// both ready.
void SelectionPresenterImp::present()
{
    if (m_presented)
        return;
    // The window is asked for on each call, not kept, since it may not exist yet when the
    // presenter is created.
    QWidget *parent = m_windowBlock ? m_windowBlock() : nullptr;
    if (!parent)
        return;
    const std::optional<HTMLContentData> content = m_downloader ? m_downloader->buildContentData() : std::nullopt;
    if (!content || !content->customData)
        return;
    // The value must be a string equal to "yes": a missing key, a boolean true or "Yes" shows
    // nothing.
    const QVariant autoShow = content->customData->customData.value(QStringLiteral("autoShow"));
    if (autoShow.typeId() != QMetaType::QString || autoShow.toString() != QLatin1String("yes"))
        return;
    if (!content->htmlURL)
        return;
    auto controller = std::make_unique<SelectionManagerWindowController>();
    controller->setIdentifier(m_identifier);
    if (!controller->loadWithUrl(*content->htmlURL, content->contentSize)) {
        // A sheet without its page could not be closed: none is shown, a later call may try again.
        qCInfo(lcOfferSheet) << "the page of" << m_identifier << "did not load; no sheet";
        return;
    }
    // The member takes ownership before the sheet begins; a local controller would be destroyed on
    // return, with the sheet still up.
    m_windowController = std::move(controller);
    tq_beginSheet(parent, m_windowController->window());
    m_presented = true;
}

SelectionPresenterFactory makeSelectionPresenterFactory()
{
    return [](const QUrl &url, const QString &identifier, std::function<QWidget *()> windowBlock) -> SelectionPresenterPtr {
        return SelectionPresenterImp::createWithUrl(url, identifier, std::move(windowBlock));
    };
}

} // namespace purgo
