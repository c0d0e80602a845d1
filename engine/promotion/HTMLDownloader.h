#pragma once

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"

#include <QtCore/QMutex>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// One value of a downloaded page's description: the value that ships with the program and the
/// element of the XML description that holds the downloaded one.
class HTMLDownloaderValue final
{
public:
    void setEmbeddedIntValue(qint64 value) { m_embeddedIntValue = value; }
    void setXmlTag(const QString &tag) { m_xmlTag = tag; }
    [[nodiscard]] qint64 embeddedIntValue() const { return m_embeddedIntValue; }
    [[nodiscard]] const QString &xmlTag() const { return m_xmlTag; }

private:
    qint64 m_embeddedIntValue = 0;
    QString m_xmlTag;
};

/// The settings of one page downloader.
class HTMLDownloaderInitData final
{
public:
    /// The tags every promotion description uses: "version", "majorVersion", "url" (the content),
    /// "width", "height" and "data".
    void useStandardXmlTags()
    {
        m_version.setXmlTag(QStringLiteral("version"));
        m_majorVersion.setXmlTag(QStringLiteral("majorVersion"));
        m_xmlContentUrlTag = QStringLiteral("url");
        m_width.setXmlTag(QStringLiteral("width"));
        m_height.setXmlTag(QStringLiteral("height"));
        m_customData.setXmlTag(QStringLiteral("data"));
    }

    /// Prefix of the downloader's keys in the user defaults.
    void configureKeysWithPrefix(const QString &prefix) { m_keysPrefix = prefix; }
    void setUserDefaults(platform::UserDefaultsPtr defaults) { m_userDefaults = std::move(defaults); }
    void setEndOfInitNotificationName(const QString &name) { m_endOfInitNotificationName = name; }
    void setHtmlChangedNotificationName(const QString &name) { m_htmlChangedNotificationName = name; }
    void setMajorVersionUpdatedNotificationName(const QString &name) { m_majorVersionUpdatedNotificationName = name; }

    HTMLDownloaderValue &version() { return m_version; }
    HTMLDownloaderValue &majorVersion() { return m_majorVersion; }
    HTMLDownloaderValue &width() { return m_width; }
    HTMLDownloaderValue &height() { return m_height; }
    HTMLDownloaderValue &customData() { return m_customData; }
    [[nodiscard]] const HTMLDownloaderValue &version() const { return m_version; }
    [[nodiscard]] const HTMLDownloaderValue &majorVersion() const { return m_majorVersion; }
    [[nodiscard]] const HTMLDownloaderValue &width() const { return m_width; }
    [[nodiscard]] const HTMLDownloaderValue &height() const { return m_height; }
    [[nodiscard]] const HTMLDownloaderValue &customData() const { return m_customData; }

    /// The page that ships with the program: a resource of a bundle.
    void setEmbedded_file_name(const QString &name) { m_embeddedFileName = name; }
    void setEmbedded_file_bundle(platform::BundlePtr bundle) { m_embeddedFileBundle = std::move(bundle); }
    /// The least time between two checks of the description.
    void setSeconds_between_update(qint64 seconds) { m_secondsBetweenUpdate = seconds; }
    void setXml_url(const QUrl &url) { m_xmlUrl = url; }
    void setXml_root_tag(const QString &tag) { m_xmlRootTag = tag; }
    void setXml_content_url_tag(const QString &tag) { m_xmlContentUrlTag = tag; }
    /// The page's file name inside the downloaded content.
    void setFile_name_to_load(const QString &name) { m_fileNameToLoad = name; }
    void setCache_folder_path(const QString &path) { m_cacheFolderPath = path; }
    /// The content's folder in the cache folder is this prefix followed by the content's version.
    void setHtml_folder_prefix(const QString &prefix) { m_htmlFolderPrefix = prefix; }

    /// The public key that downloaded content must be signed with; empty: the bundle's
    /// "kb-signing-public.pem".
    void setPublicKeyPath(const QString &path) { m_publicKeyPath = path; }
    /// Tests only: also fetch plain http from 127.0.0.1.
    void setAllowLoopbackHttp(bool allow) { m_allowLoopbackHttp = allow; }
    void setDescriptionTimeout(std::chrono::milliseconds timeout) { m_descriptionTimeout = timeout; }
    void setContentTimeout(std::chrono::milliseconds timeout) { m_contentTimeout = timeout; }

    [[nodiscard]] const QString &keysPrefix() const { return m_keysPrefix; }
    [[nodiscard]] const platform::UserDefaultsPtr &userDefaults() const { return m_userDefaults; }
    [[nodiscard]] const QString &endOfInitNotificationName() const { return m_endOfInitNotificationName; }
    [[nodiscard]] const QString &htmlChangedNotificationName() const { return m_htmlChangedNotificationName; }
    [[nodiscard]] const QString &majorVersionUpdatedNotificationName() const { return m_majorVersionUpdatedNotificationName; }
    [[nodiscard]] const QString &embeddedFileName() const { return m_embeddedFileName; }
    [[nodiscard]] const platform::BundlePtr &embeddedFileBundle() const { return m_embeddedFileBundle; }
    [[nodiscard]] qint64 secondsBetweenUpdate() const { return m_secondsBetweenUpdate; }
    [[nodiscard]] const QUrl &xmlUrl() const { return m_xmlUrl; }
    [[nodiscard]] const QString &xmlRootTag() const { return m_xmlRootTag; }
    [[nodiscard]] const QString &xmlContentUrlTag() const { return m_xmlContentUrlTag; }
    [[nodiscard]] const QString &fileNameToLoad() const { return m_fileNameToLoad; }
    [[nodiscard]] const QString &cacheFolderPath() const { return m_cacheFolderPath; }
    [[nodiscard]] const QString &htmlFolderPrefix() const { return m_htmlFolderPrefix; }
    [[nodiscard]] const QString &publicKeyPath() const { return m_publicKeyPath; }
    [[nodiscard]] bool allowLoopbackHttp() const { return m_allowLoopbackHttp; }
    [[nodiscard]] std::chrono::milliseconds descriptionTimeout() const { return m_descriptionTimeout; }
    [[nodiscard]] std::chrono::milliseconds contentTimeout() const { return m_contentTimeout; }

private:
    QString m_keysPrefix;
    platform::UserDefaultsPtr m_userDefaults;
    QString m_endOfInitNotificationName;
    QString m_htmlChangedNotificationName;
    QString m_majorVersionUpdatedNotificationName;
    HTMLDownloaderValue m_version;
    HTMLDownloaderValue m_majorVersion;
    HTMLDownloaderValue m_width;
    HTMLDownloaderValue m_height;
    HTMLDownloaderValue m_customData;
    QString m_embeddedFileName;
    platform::BundlePtr m_embeddedFileBundle;
    qint64 m_secondsBetweenUpdate = 3600;
    QUrl m_xmlUrl;
    QString m_xmlRootTag;
    QString m_xmlContentUrlTag;
    QString m_fileNameToLoad;
    QString m_cacheFolderPath;
    QString m_htmlFolderPrefix;
    QString m_publicKeyPath;
    bool m_allowLoopbackHttp = false;
    std::chrono::milliseconds m_descriptionTimeout{30000};
    std::chrono::milliseconds m_contentTimeout{120000};
};

/// The custom data of a content description: its `customData` dictionary holds the
/// description's data values (strings for downloaded content).
struct HTMLContentCustomData
{
    QVariantMap customData;
};

/// What a downloader offers now.
struct HTMLContentData
{
    qint64 version = 0;
    qint64 majorVersion = 0;
    /// The page to load (a local file).
    std::optional<QUrl> htmlURL;
    QSizeF contentSize;
    std::optional<HTMLContentCustomData> customData;
};

/// Something that describes the page it offers; the page downloader is one.
class HTMLContentSource
{
public:
    virtual ~HTMLContentSource() = default;
    /// The current content description, or nothing before one exists.
    [[nodiscard]] virtual std::optional<HTMLContentData> buildContentData() = 0;
};

/// Keeps one promotion page current: it fetches the XML description at the description address,
/// fetches the content it names, verifies both the content and its signature ("<content>.sig",
/// Ed25519 against the bundle's key) and installs it in a folder "<prefix><version>" of the
/// cache folder; then it posts the page-changed notification (object: the keys prefix).
///
/// The content is one file (kept under the page's file name, with its signature beside it) or a
/// ZIP archive of the page and its companions; an archive is unpacked in memory and only its
/// regular files and folders are written, every name checked to stay inside the content's
/// folder. Only HTTPS is fetched, each fetch with a time and size limit, one check at a time.
///
/// A check runs when the downloader is made, and then only when content is read
/// (`buildContentData`) and the last check is older than the update interval. Before any content
/// was installed the description is that of the page shipped in the embedded bundle, when it has
/// one. State lives in the user defaults under the keys prefix.
///
/// Thread-safe; checks run on the downloader's own serial queue.
class HTMLDownloader final : public HTMLContentSource, public std::enable_shared_from_this<HTMLDownloader>
{
    struct Private {};

public:
    /// Makes the downloader and starts its first check.
    [[nodiscard]] static std::shared_ptr<HTMLDownloader> initUsingData(HTMLDownloaderInitData data);
    HTMLDownloader(Private, HTMLDownloaderInitData data);
    HTMLDownloader(const HTMLDownloader &) = delete;
    HTMLDownloader &operator=(const HTMLDownloader &) = delete;

    [[nodiscard]] std::optional<HTMLContentData> buildContentData() override;

    /// Waits until the checks queued so far have ended (tests, tools); false on time-out.
    bool waitForChecks(qint64 timeoutMs = -1) const;

    /// The list of locale identifiers the downloader tries, in order, when the description offers
    /// localised content; set by the start-up wiring. None: the content without a locale.
    static void setLocaleIdentifiersProvider(std::function<QStringList()> provider);
    /// The provider's identifiers now; none without a provider.
    [[nodiscard]] static QStringList localeIdentifiers();
    [[nodiscard]] static bool hasLocaleIdentifiersProvider();

    [[nodiscard]] const HTMLDownloaderInitData &data() const { return m_data; }

private:
    struct Installed;
    void loadStoredState();
    void scheduleCheck();
    void runCheck();
    [[nodiscard]] platform::UserDefaultsPtr defaults() const;
    [[nodiscard]] QString key(const QString &name) const;
    [[nodiscard]] bool isAllowedUrl(const QUrl &url) const;
    [[nodiscard]] std::optional<QByteArray> fetch(const QUrl &url, std::chrono::milliseconds timeout,
                                                  qint64 maxBytes) const;
    void post(const QString &name) const;

    const HTMLDownloaderInitData m_data;
    platform::SerialQueue m_queue;
    platform::DispatchGroup m_checks;

    mutable QMutex m_mutex;
    std::shared_ptr<Installed> m_installed; // guarded by m_mutex; null until content is installed
    bool m_checking = false;                // guarded by m_mutex
    qint64 m_lastCheckMonotonic = -1;       // guarded by m_mutex; -1: never
    bool m_initEnded = false;               // touched on m_queue only
};

} // namespace purgo
