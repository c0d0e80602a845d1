#pragma once

#include "toolkit/cocoa/WebPageBridge.h"
#include "toolkit/cocoa/WebPageView.h"
#include "toolkit/cocoa/WindowController.h"
#include "platform/NotificationCenter.h"
#include "engine/promotion/HTMLDownloader.h"
#include "engine/promotion/PromoManager.h"

#include <QtCore/QPointer>
#include <QtCore/QPointF>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

/// The page bridge of a promotion window: made on first use with the window's identifier,
/// which it keeps when the identifier changes later.
class HTMLControllerHandlerImp final
{
public:
    explicit HTMLControllerHandlerImp(std::optional<QString> identifier = std::nullopt)
        : m_identifier(std::move(identifier))
    {
    }

    [[nodiscard]] const std::optional<QString> &identifier() const { return m_identifier; }
    void setIdentifier(std::optional<QString> identifier);
    /// The bridge, made on first use.
    [[nodiscard]] const std::shared_ptr<VOVevezEreziviHTMLControllerHandler> &htmlControllerHandler();

    /// Every navigation of `view` asks the bridge; every finished load hands it a script runner.
    void attach(WebPageView &view);
    void setCloseBlock(VOVevezEreziviHTMLControllerHandler::Block block);

private:
    std::optional<QString> m_identifier;
    std::shared_ptr<VOVevezEreziviHTMLControllerHandler> m_htmlControllerHandler;
};

/// A window of one downloaded promotion page (the tools window, the news window): a titled,
/// closable window whose content is a web view on the page bridge. The page is the source's
/// current content, or a short notice when there is none; the window takes the content's size.
/// Its position is kept in the standard suite under `positionKey`.
class PromoPageWindowController : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromoPageWindowController)

public:
    PromoPageWindowController(QString positionKey, QSize defaultSize, QObject *parent = nullptr);
    ~PromoPageWindowController() override;

    [[nodiscard]] WebPageView *webView() const { return m_webView; }
    [[nodiscard]] HTMLControllerHandlerImp &handler() { return m_handler; }
    [[nodiscard]] const QString &positionKey() const { return m_positionKey; }

    /// Makes the window (hidden) when there is none.
    void loadWindow();
    /// Loads the source's page into the window.
    void reloadPage(const std::optional<HTMLContentData> &content);
    /// Shows the window where it was last, else centred on the screen.
    void showAtRememberedPosition();
    /// Shows the window with the point `anchor` of its frame ((1, 1): top-right) at `point`.
    void showAtPosition(const QPointF &point, const QPointF &anchor);

    /// The notice shown without a page.
    static inline const QString noPageHtml =
        QStringLiteral("<center><br><br>Nothing to show yet. Please try again later.</center>");

signals:
    void windowWillClose();

private:
    void rememberPosition() const;

    const QString m_positionKey;
    const QSize m_defaultSize;
    HTMLControllerHandlerImp m_handler;
    QPointer<WebPageView> m_webView;
};

/// The shared window of the maker's tools (the second button of the contact-us panels, the
/// automatic showing after a scan). Its page comes from the delegate's downloader; each page
/// change reloads it (while the window is hidden only with `setIgnoreUpdateOnWindowLoad(false)`,
/// else at the next showing).
class KovalaDialogWC final : public PromoPageWindowController, public KovalaDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KovalaDialogWC)

public:
    static inline const QString positionKeyName = QStringLiteral("KovalaDialogWC:windowOrigin");

    KovalaDialogWC();
    ~KovalaDialogWC() override;
    /// The one window of the process (GUI thread), made on first use.
    [[nodiscard]] static const std::shared_ptr<KovalaDialogWC> &sharedController();
    /// Forgets the stored position of the tools window.
    static void resetPositionToDefault();

    void setDelegate(std::weak_ptr<KovalaDialogWCDelegate> delegate) override { m_delegate = std::move(delegate); }
    void setHandlerIdentifier(const QString &identifier) override { handler().setIdentifier(identifier); }
    void setIgnoreUpdateOnWindowLoad(bool ignore) override { m_ignoreUpdateOnWindowLoad = ignore; }
    [[nodiscard]] bool ignoreUpdateOnWindowLoad() const { return m_ignoreUpdateOnWindowLoad; }
    void loadWindow() override;
    void pleaseShowWindow() override;
    void pleaseShowWindowAutomatically() override;

private:
    void reload();
    void present();

    std::weak_ptr<KovalaDialogWCDelegate> m_delegate;
    bool m_ignoreUpdateOnWindowLoad = false;
    platform::ObserverToken m_observer;
};

/// The news window and its feed: a page downloader over the news address; fresh news are those of
/// a version newer than the one last read. Opening the window marks the news as read.
///
///     auto news = TQNewsManager::make(settings);
///     if (news->hasFreshNews()) news->showWindowAutomatically();
class TQNewsManager final : public AbstractNewsManager, public std::enable_shared_from_this<TQNewsManager>
{
    struct Private {};

public:
    static inline const QString positionKeyName = QStringLiteral("NewsDialogWC:windowOrigin");

    /// Over a page downloader made from `settings` (its prefix, address and test mode).
    [[nodiscard]] static std::shared_ptr<TQNewsManager> make(const NewsManagerSettings &settings);
    /// Over another content source (tests).
    [[nodiscard]] static std::shared_ptr<TQNewsManager> make(const NewsManagerSettings &settings,
                                                             std::shared_ptr<HTMLContentSource> source);
    TQNewsManager(Private, const NewsManagerSettings &settings, std::shared_ptr<HTMLContentSource> source);
    ~TQNewsManager() override;

    /// The downloader settings of the news feed.
    [[nodiscard]] static HTMLDownloaderInitData downloaderSettings(const NewsManagerSettings &settings);
    /// Forgets the stored position of the news window.
    static void resetPositionToDefault();

    /// The content's custom value "autoshowType" as a number; 0 without one.
    [[nodiscard]] qint64 autoshowType() const override;
    void showAutomatically() override;
    void showWindowAutomatically() override;
    [[nodiscard]] bool hasFreshNews() const override;
    void markCurrentVersionAsRead() override;
    void setDelegate(std::weak_ptr<AbstractNewsManagerDelegate> delegate) override { m_delegate = std::move(delegate); }

    /// The toolbar's news button: the window with its anchor at the point.
    void showAtPosition(const QPointF &point, const QPointF &anchor);
    [[nodiscard]] PromoPageWindowController &window() { return *m_window; }

private:
    void loadPage();

    const std::shared_ptr<HTMLContentSource> m_source;
    std::weak_ptr<AbstractNewsManagerDelegate> m_delegate;
    std::unique_ptr<PromoPageWindowController> m_window;
    platform::ObserverToken m_observer;
};

} // namespace purgo
