#pragma once

#include "engine/main-window-core/BottomBarStateConfigurator.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/cocoa/WebPageBridge.h"
#include "toolkit/cocoa/WebPageView.h"
#include "platform/NotificationCenter.h"
#include "engine/promotion/HTMLDownloader.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// One of the maker's products the advertisement page may open.
struct PromotedProduct
{
    /// The part of the page's action name between "open" and "AppOrPage".
    QString key;
    QString bundleIdentifier;
    /// The product's page on the maker's web host.
    QString pagePath;
};

/// The content of the main window's advertisement section: the extra-tools page of the
/// promotion manager in a web view on the page bridge ("extratools"), an error page on the
/// palette's background while there is none. The page's action "open<Key>AppOrPage" opens that
/// product: its application when it is installed and is not this program, else its web page.
///
///     auto page = instantiateFromNib<VornixAdvertisementVC>();
///     container->layout()->addWidget(page->view());
class VornixAdvertisementVC final : public ViewController, public BottomBarStateConfigurator
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VornixAdvertisementVC)

public:
    /// Where the page comes from, and how products open (tests give their own).
    struct Environment
    {
        /// Default: the promotion manager's extra-tools downloader.
        std::function<std::shared_ptr<HTMLContentSource>()> downloader;
        /// Default: the application registry.
        std::function<bool(const QString &bundleIdentifier)> isInstalled;
        /// Default: `TQWorkspace::openAppWithBundleId`.
        std::function<void(const QString &bundleIdentifier)> openApplication;
        /// Default: `platform::Workspace::openURL`.
        std::function<void(const QUrl &url)> openURL;
    };

    explicit VornixAdvertisementVC(const QString &nibName = QStringLiteral("VornixAdvertisementVC"),
                                   QObject *parent = nullptr);
    ~VornixAdvertisementVC() override;

    /// The page-changed notification the promotion manager gives the downloader.
    [[nodiscard]] static QString htmlChangedNotificationName();
    /// The six products, by action key.
    [[nodiscard]] static const QList<PromotedProduct> &products();
    /// The product an action names; none for any other action.
    [[nodiscard]] static std::optional<PromotedProduct> productForAction(const QString &action);
    /// The error page for the palette colour's hex text ("RRGGBB").
    [[nodiscard]] static QString errorPageHtml(const QString &hex);
    /// The palette colour "tq_figma_bg_10" under the application's appearance, as "RRGGBB"
    /// ("666666ff" when it does not convert).
    [[nodiscard]] static QString errorPageBackgroundHex();
    static inline const QString viewDidAppearScript =
        QStringLiteral("if (typeof viewDidAppear === 'function') {\n         viewDidAppear();\n}");

    void setEnvironment(Environment environment);

    [[nodiscard]] QWidget *webViewContainer() const { return m_webViewContainer; }
    void setWebViewContainer(QWidget *container) { m_webViewContainer = container; }
    [[nodiscard]] WebPageView *webView() const { return m_webView; }
    [[nodiscard]] const std::shared_ptr<VOVevezEreziviHTMLControllerHandler> &htmlControllerHandler() const
    {
        return m_htmlControllerHandler;
    }

    /// (Re)loads the page, or the error page.
    void loadURL();
    /// The section became visible: the page hears "viewDidAppear".
    void viewDidAppear();
    /// Carries out a page action (the bridge's action block).
    void performAppAction(const QString &action);

    void viewDidLoad() override;

    // BottomBarStateConfigurator: the bar is hidden here, but answers.
    [[nodiscard]] QString actionTitle() override;
    [[nodiscard]] static QSet<QString> possibleActionTitles();
    [[nodiscard]] bool isActionEnabled() override { return false; }
    [[nodiscard]] std::shared_ptr<ScanProgressItem> scanProgressItem() override { return nullptr; }
    [[nodiscard]] bool selectedFilesInfoIsVisible() override { return false; }
    [[nodiscard]] std::int64_t bottomBarBottomAnalyticsIdentifier() override { return 0; }
    [[nodiscard]] std::optional<QString> warningText() override { return std::nullopt; }

    /// Registers the view's interface file (the constructor does it too).
    static void registerNib();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void didFinishNavigation();

    std::shared_ptr<VOVevezEreziviHTMLControllerHandler> m_htmlControllerHandler;
    QPointer<QWidget> m_webViewContainer;
    QPointer<WebPageView> m_webView;
    Environment m_environment;
    platform::ObserverToken m_observer;
};

} // namespace purgo
