#pragma once

#include "platform/Error.h"
#include "platform/NotificationCenter.h"
#include "platform/desktop/MailComposer.h"
#include "engine/promotion/HTMLDownloader.h"

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class AppRemoteSettings;

class AbstractNewsManager;

/// What the news window manager asks of its owner.
class AbstractNewsManagerDelegate
{
public:
    virtual ~AbstractNewsManagerDelegate() = default;
    [[nodiscard]] virtual bool canNewsBeAutoShown(AbstractNewsManager &manager) = 0;
    virtual void newsWereShown(AbstractNewsManager &manager) = 0;
};

/// The news window and its feed (made by the user-interface side, `TQNewsManager`).
class AbstractNewsManager
{
public:
    virtual ~AbstractNewsManager() = default;

    /// Posted (no object) when the downloaded news changed, and when they were marked as read.
    static inline const QString NewsHtmlChangedNotificationName = QStringLiteral("NewsHtmlChangedNotificationName");
    static inline const QString NewsWasMarkedAsReadNotificationName = QStringLiteral("NewsWasMarkedAsReadNotificationName");

    /// 1: the news may open by themselves; any other value: never.
    [[nodiscard]] virtual qint64 autoshowType() const = 0;
    /// Opens the window when the delegate allows it and there are fresh news.
    virtual void showAutomatically() = 0;
    /// Opens the window (the main menu's News).
    virtual void showWindowAutomatically() = 0;
    [[nodiscard]] virtual bool hasFreshNews() const = 0;
    virtual void markCurrentVersionAsRead() = 0;
    virtual void setDelegate(std::weak_ptr<AbstractNewsManagerDelegate> delegate) = 0;
};

/// What the news manager is made with.
struct NewsManagerSettings
{
    QString groupBundleId;
    std::optional<QUrl> xmlUrl;
    bool isTestMode = false;
    /// 3 for the suite edition, else 1.
    qint64 newsType = 1;
    QString subID;
    bool blockSuperNews = false;
    /// "PROMO_MANAGER:news-pro<sub-id>:".
    QString keysPrefix;
    /// The page bridge's identifier of the news window.
    QString handlerIdentifier;
};

/// What the tools window asks of its owner.
class KovalaDialogWCDelegate
{
public:
    virtual ~KovalaDialogWCDelegate() = default;
    /// The page downloader of the tools window.
    [[nodiscard]] virtual std::shared_ptr<HTMLContentSource> toolsDialogWCDownloader() = 0;
    virtual void toolsDialogWCWasPreseted() {}
    virtual void toolsDialogWCWillClose() {}
};

/// The shared tools window of the maker's products (made by the user-interface side,
/// `KovalaDialogWC`).
class KovalaDialog
{
public:
    virtual ~KovalaDialog() = default;
    /// The page-changed notification of the tools downloader.
    static inline const QString HtmlChangedNotificationName = QStringLiteral("KovalaDialogWC.HtmlChangedNotificationName");

    virtual void setDelegate(std::weak_ptr<KovalaDialogWCDelegate> delegate) = 0;
    /// The page bridge's identifier of the window.
    virtual void setHandlerIdentifier(const QString &identifier) = 0;
    /// True: a page change while the window is loading does not reload it.
    virtual void setIgnoreUpdateOnWindowLoad(bool ignore) = 0;
    /// Makes the window (hidden) and loads its page.
    virtual void loadWindow() = 0;
    /// On request (the second button of the contact-us panels).
    virtual void pleaseShowWindow() = 0;
    /// The automatic showing after a scan.
    virtual void pleaseShowWindowAutomatically() = 0;
};

/// The one facade of the maker's promotion: the program's name and version texts, the news and
/// tools windows, the two cross-promotion pages, the remote settings, the first-launch ping, the
/// support e-mail, two guide links and the web search.
///
/// The windows come from the user-interface side through `setWindows`, installed by the
/// start-up wiring; until then news and tools calls do nothing. Main thread, except where said.
///
///     auto promo = PromoManager::GetInstance();
///     promo->initDownloaders();   // once the privacy policy is accepted
class PromoManager final : public AbstractNewsManagerDelegate,
                           public KovalaDialogWCDelegate,
                           public std::enable_shared_from_this<PromoManager>
{
    struct Private {};

public:
    /// Made by the user-interface side.
    struct Windows
    {
        std::function<std::shared_ptr<AbstractNewsManager>(const NewsManagerSettings &)> makeNewsManager;
        /// The shared tools window.
        std::function<std::shared_ptr<KovalaDialog>()> kovalaDialog;
    };

    /// What the manager reaches outside the promotion folder; empty members take the defaults.
    struct Environment
    {
        /// Builds the support report in `folder`, archived, and calls back with the archive's
        /// path (none on failure), on any thread. Default: no report (the message goes without).
        std::function<void(const QString &folder, std::function<void(std::optional<QString> archive)>)> buildReport;
        /// Default: `platform::MailComposer::compose`.
        std::function<platform::Result<void>(const platform::MailDraft &)> composeMail;
        /// Default: `platform::Workspace::openURL`.
        std::function<bool(const QUrl &)> openURL;
        /// The remote settings document's fetch may use plain http to 127.0.0.1 (tests).
        bool allowLoopbackHttp = false;
    };

    static inline const QString groupBundleId = QStringLiteral("group.com.quillory.Vornix-PRO-Tri");
    static inline const QString newsHtmlChangedNotification = QStringLiteral("news-html-changed-notification");
    static inline const QString kovalaDownloaderInitEndNotificationName =
        QStringLiteral("KovalaDownloaderInitEndNotificationName");
    /// The extra-tools page's notification (`VornixAdvertisementVC::htmlChangedNotificationName`).
    static inline const QString vornixAdvertisementHtmlChangedNotificationName =
        QStringLiteral("vornixAdvertisementHtmlChangedNotificationName");

    PromoManager(Private, Environment environment);
    ~PromoManager() override;
    PromoManager(const PromoManager &) = delete;
    PromoManager &operator=(const PromoManager &) = delete;

    /// The shared manager; the first call loads the promotion addresses, then makes it.
    [[nodiscard]] static std::shared_ptr<PromoManager> GetInstance();
    /// A manager of its own (tests).
    [[nodiscard]] static std::shared_ptr<PromoManager> make(Environment environment);
    [[nodiscard]] static std::shared_ptr<PromoManager> make();
    /// A manager whose installed flag of the cleaner is `vornixInstalled`, still being worked
    /// out: readers of the flag wait for it (the shared manager's start).
    [[nodiscard]] static std::shared_ptr<PromoManager> make(Environment environment, std::shared_future<bool> vornixInstalled);
    /// Installs the window makers (start-up wiring), also for a manager made already.
    static void setWindows(Windows windows);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasWindows();
    /// Replaces the environment of the shared manager's future uses (start-up wiring; empty
    /// members keep the defaults).
    static void setSharedEnvironment(Environment environment);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasSharedEnvironment();
    /// The environment `setSharedEnvironment` set last.
    [[nodiscard]] static Environment sharedEnvironment();

    // ---- name and version texts, from the main bundle's Info dictionary
    [[nodiscard]] static std::optional<QString> getAppName();
    /// "Purgo".
    [[nodiscard]] static QString getAppShortName() { return QStringLiteral("Purgo"); }
    [[nodiscard]] static std::optional<QString> getAppVersion();
    [[nodiscard]] static std::optional<QString> getAppReleaseVersion() { return getAppVersion(); }
    /// True: "TQ_USER_DISPLAYABLE_BUILD_NUMBER"; false: "CFBundleVersion".
    [[nodiscard]] static std::optional<QString> getAppBuildVersionDisplayable(bool displayable);
    [[nodiscard]] static std::optional<QString> getAppBuildVersion() { return getAppBuildVersionDisplayable(false); }
    /// The displayable build, then "." and the sub-id when there is one.
    [[nodiscard]] static std::optional<QString> getAppBuildVersionWithSubId();
    /// "1.2 (345)", with `marks` "v1.2 (345)"; the release part alone when either is missing.
    [[nodiscard]] static std::optional<QString> getAppReleaseVersionWithBuildNumberWithMarks(bool marks);
    /// The unmarked form followed by " Full".
    [[nodiscard]] static std::optional<QString> getAppReleaseVersionWithBuildNumber();
    [[nodiscard]] static bool isZeltra();
    [[nodiscard]] static QString checkInVornixInstalledNotificationName()
    {
        return QStringLiteral("checkInVornixInstalledNotificationName");
    }
    [[nodiscard]] static std::optional<QString> promoCacheFolderPath();
    /// The product type of the share texts: 2.
    [[nodiscard]] static int productType() { return 2; }

    /// The first `count` dot-separated parts of the version; empty for a count below 1.
    [[nodiscard]] QString buildAppVersionWithNumbersCount(int count) const;
    [[nodiscard]] QString buildAppVersionWith1Number() const { return buildAppVersionWithNumbersCount(1); }

    // ---- downloaders and windows
    /// Runs once the privacy policy is accepted: the first-launch ping (with consent), the news
    /// manager, the tools window and its downloader, the extra-tools downloader.
    void initDownloaders();
    void applicationDidBecomeActive() { checkIsMacInstalledState(); }
    /// Compares the cleaner's installation with the state last seen; on a change reloads the
    /// addresses and replaces the extra-tools downloader.
    void checkIsMacInstalledState();
    /// The news changed: the news show themselves 6 seconds later when they may.
    void onNewsUpdated();

    [[nodiscard]] std::shared_ptr<HTMLDownloader> getKovalaDownloader() const;
    [[nodiscard]] std::shared_ptr<HTMLDownloader> getExtraToolsDownloader() const;
    /// Replaces the extra-tools downloader and posts its page-changed notification.
    void setExtraToolsDownloader(std::shared_ptr<HTMLDownloader> downloader);
    [[nodiscard]] std::shared_ptr<AbstractNewsManager> newsManager() const;
    [[nodiscard]] std::shared_ptr<KovalaDialog> kovalaDialog() const;
    [[nodiscard]] bool vornixInstalledState() const;

    [[nodiscard]] bool isHasFreshNews() const;
    /// The automatic-news switch is on and the news ask for automatic showing (type 1).
    [[nodiscard]] bool isAutoShowOptionAllowToShow() const;
    /// The news window: shown automatically when allowed (the folder-access check, the menu).
    void showNewsAutomatically();
    /// After a finished scan: the tools window when it is due (the version of its page).
    void showToolsWindowAutomaticallyIfNeeded();

    // AbstractNewsManagerDelegate
    [[nodiscard]] bool canNewsBeAutoShown(AbstractNewsManager &) override { return isAutoShowOptionAllowToShow(); }
    void newsWereShown(AbstractNewsManager &) override {}
    // KovalaDialogWCDelegate
    [[nodiscard]] std::shared_ptr<HTMLContentSource> toolsDialogWCDownloader() override { return getKovalaDownloader(); }

    [[nodiscard]] const std::shared_ptr<AppRemoteSettings> &remoteSettings() const { return m_remoteSettings; }

    // ---- the support e-mail
    /// Composes the support message: subject "<name> <type>", the body (empty when none), two
    /// line breaks and the signature of this computer; "&" becomes U+FF06; one recipient, the
    /// support address. With `attachReport` the support report is built first and attached.
    /// `done` learns on the main thread whether a mail program took the message.
    void createEmailOfType(const std::optional<QString> &type, const std::optional<QString> &body,
                           bool attachReport = false, std::function<void(bool handed)> done = {});
    /// The subject and text of a support message, as `createEmailOfType` hands them over.
    [[nodiscard]] static std::pair<QString, QString> supportEmailTexts(const std::optional<QString> &type,
                                                                       const std::optional<QString> &body);

    // ---- links
    void openAppleScriptGrantAccessToControlOtherAppManualURL();
    void openRestoreSudoPermissionsGuideURL();
    /// Opens the web search for `text` (the search page with the one query item "q").
    void openGoogleWithSearchRequest(const std::optional<QString> &text);
    /// The address `openGoogleWithSearchRequest` opens; nothing for no text or no link.
    [[nodiscard]] static std::optional<QUrl> webSearchURL(const std::optional<QString> &text);
    /// Percent-escapes UTF-8, also "!*'();:@&=+$,/?%#[]".
    [[nodiscard]] static QString encodedString(const QString &text);

    /// The name of the executable's architecture in the support signature; the start-up wiring
    /// gives the UI kit's (default: Qt's name of the build's processor).
    static void setArchitectureDescriptionSource(std::function<QString()> source);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasArchitectureDescriptionSource();
    [[nodiscard]] static QString architectureDescription();
    /// The system line of the support signature ("Version 14.4.1 (Build 23E224)").
    [[nodiscard]] static QString operatingSystemVersionString();

    /// Waits for the first-launch ping to end (tests); false on time-out.
    bool waitForKernelPing(qint64 timeoutMs) const;

private:
    void init();
    void loadKernelData();
    [[nodiscard]] std::shared_ptr<HTMLDownloader> createKovalaDownloader() const;
    [[nodiscard]] std::shared_ptr<HTMLDownloader> createExtraToolsDownloader() const;
    [[nodiscard]] HTMLDownloaderInitData downloaderData() const;
    [[nodiscard]] Environment environment() const;
    void openLink(int linkType) const;

    Environment m_environment;
    mutable QMutex m_mutex;
    mutable bool m_isVornixInstalled = false;
    mutable std::shared_future<bool> m_vornixPending; // the flag, until it is known
    std::shared_ptr<HTMLDownloader> m_pKovalaDownloader;
    std::shared_ptr<HTMLDownloader> m_extraToolsDownloader;
    std::shared_ptr<AbstractNewsManager> m_newsManager;
    std::shared_ptr<KovalaDialog> m_kovalaDialog;
    std::shared_ptr<AppRemoteSettings> m_remoteSettings;
    std::vector<platform::ObserverToken> m_observers;
    std::shared_ptr<platform::DispatchGroup> m_ping;
};

} // namespace purgo
