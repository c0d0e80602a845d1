#pragma once

#include "screens/selection-info/SelectionCounters.h"
#include "toolkit/cocoa/WebPageView.h"
#include "toolkit/cocoa/WindowController.h"
#include "engine/promotion/HTMLDownloader.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// What the offer sheet does with an address its page asks for.
enum class OfferNavigationDecision {
    /// No address: nothing is decided.
    none,
    /// Loaded in the sheet (a page of the promotion cache).
    use,
    /// Not loaded, nothing else happens.
    ignore,
    /// The sheet ends; the address is not loaded.
    endSheet,
    /// Opened in the user's browser; not loaded in the sheet.
    openInBrowser,
};

/// The offer sheet's navigation rules, on the request's full address text: "file://" pages load
/// only from inside `cacheFolder` (compared by path components after resolving links and "..");
/// "app://close" and "app://close_no_events" end the sheet; "app://action_…" is ignored; http
/// and https go to the browser; anything else is ignored.
[[nodiscard]] OfferNavigationDecision decideOfferNavigation(const QString &urlText, const QString &cacheFolder);

/// The sheet of one offer: a clear, borderless window holding the offer's page. Its navigation
/// follows `decideOfferNavigation`; a page that does not load ends the sheet (nothing else could
/// close it), and without its first page the sheet is not shown at all.
class SelectionManagerWindowController final : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectionManagerWindowController)

public:
    /// Loads its interface file "SelectionManagerWindowController".
    SelectionManagerWindowController();
    ~SelectionManagerWindowController() override;

    static inline const QString nibName = QStringLiteral("SelectionManagerWindowController");
    static void registerNib();

    [[nodiscard]] WebPageView *webView() const { return m_webView; }
    void setWebView(WebPageView *view) { m_webView = view; }
    [[nodiscard]] const std::optional<QString> &identifier() const { return m_identifier; }
    void setIdentifier(std::optional<QString> identifier) { m_identifier = std::move(identifier); }

    /// Sets the window's content size, then loads the page; false when it did not load.
    bool loadWithUrl(const QUrl &url, const QSizeF &size);
    /// A page the web view can show: an existing local file.
    [[nodiscard]] static bool isShowablePage(const QUrl &url);
    void windowDidLoad();

    /// The folder whose pages may load (default: the promotion cache folder).
    void setCacheFolder(const QString &folder) { m_cacheFolder = folder; }
    /// Opens a web address (default: the workspace).
    std::function<void(const QUrl &)> openURL;

private:
    void decide(const QUrl &url, const WebPageView::Decision &allow, const WebPageView::Decision &cancel);
    void endSheet();

    QPointer<WebPageView> m_webView;
    std::optional<QString> m_identifier;
    QString m_cacheFolder;
};

/// One offer of the maker's cross-promotion: downloads and caches its page and shows it once,
/// as a sheet of the window `windowBlock` gives, when the downloaded description says "autoShow"
/// is exactly "yes".
///
///     auto offer = SelectionPresenterImp::createWithUrl(url, QStringLiteral("Offer2"), [this] { return window(); });
///     offer->present();   // as often as wanted; shows at most once
class SelectionPresenterImp final : public SelectionPresenter
{
public:
    using WindowBlock = std::function<QWidget *()>;

    SelectionPresenterImp(const QUrl &url, QString identifier, WindowBlock windowBlock);
    /// Over another content source (tests).
    SelectionPresenterImp(std::shared_ptr<HTMLContentSource> downloader, QString identifier, WindowBlock windowBlock);
    ~SelectionPresenterImp() override;

    /// `createWithUrl:identifier:windowBlock:` of the presenter factory.
    [[nodiscard]] static SelectionPresenterPtr createWithUrl(const QUrl &url, const QString &identifier,
                                                             WindowBlock windowBlock);
    /// The downloader settings of an offer.
    [[nodiscard]] static HTMLDownloaderInitData downloaderSettings(const QUrl &url, const QString &identifier);
    [[nodiscard]] static std::shared_ptr<HTMLDownloader> makeDownloader(const QUrl &url, const QString &identifier);

    void present() override;

    [[nodiscard]] bool presented() const { return m_presented; }
    [[nodiscard]] const QString &identifier() const { return m_identifier; }
    [[nodiscard]] SelectionManagerWindowController *windowController() const { return m_windowController.get(); }
    [[nodiscard]] const std::shared_ptr<HTMLContentSource> &downloader() const { return m_downloader; }

private:
    std::shared_ptr<HTMLContentSource> m_downloader;
    bool m_presented = false;
    WindowBlock m_windowBlock;
    QString m_identifier;
    std::unique_ptr<SelectionManagerWindowController> m_windowController;
};

/// The presenter factory the offers' owners are given (`SelectionPresenterFactory` of the
/// details screens): `SelectionPresenterImp::createWithUrl`.
[[nodiscard]] SelectionPresenterFactory makeSelectionPresenterFactory();

} // namespace purgo
