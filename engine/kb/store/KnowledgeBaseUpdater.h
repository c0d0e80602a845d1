#pragma once

#include "engine/kb/store/KnowledgeBaseDefaults.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo {

/// The result given to update completions.
enum class KnowledgeBaseUpdateResult { failed = 0, upToDate = 1, updated = 2 };
/// Who started a check; passed along and given to the listener.
enum class KnowledgeBaseUpdateSource { user = 0, automatic = 1 };

/// Told after the updater installed a new rule file (on the main thread). The knowledge base
/// marks itself for a reload before its next separation.
class KnowledgeBaseUpdaterListener
{
public:
    virtual ~KnowledgeBaseUpdaterListener() = default;
    virtual void onKnowledgeBaseUpdated(KnowledgeBaseUpdateSource source) = 0;
};

/// Where the information document of the update server is: two settings of the standard user
/// defaults, registered with their default values.
struct KnowledgeBaseUpdateSettings
{
    /// "KEY_AuthServerAddress": the download server, default "https://download.quillory.com".
    static inline const QString ServerAddressKey = QStringLiteral("KEY_AuthServerAddress");
    /// "KEY_AuthInfoPath": the information document on it, default
    /// "/pro-support/v3/purgo/authv.xml" (an absolute address is taken as it is).
    static inline const QString InfoPathKey = QStringLiteral("KEY_AuthInfoPath");
    static inline const QString DefaultServerAddress = QStringLiteral("https://download.quillory.com");
    static inline const QString DefaultInfoPath = QStringLiteral("/pro-support/v3/purgo/authv.xml");

    /// Registers the defaults in `defaults` and answers the information document's address.
    [[nodiscard]] static QUrl infoDocumentUrl(const platform::UserDefaultsPtr &defaults);
};

/// How a `KnowledgeBaseUpdater` reaches its server and where it keeps the file.
struct KnowledgeBaseUpdaterOptions
{
    /// Null: `KnowledgeBaseDefaults::standard()` at the start of each check.
    std::shared_ptr<KnowledgeBaseDefaults> defaults;
    /// The public key file; empty: the main bundle's "kb-signing-public.pem".
    QString publicKeyPath;
    /// The information document; empty: from the settings.
    QUrl infoUrl;
    std::chrono::milliseconds infoTimeout{30000};
    std::chrono::milliseconds fileTimeout{120000};
    qint64 maxInfoBytes = 256 * 1024;
    qint64 maxFileBytes = 64ll * 1024 * 1024;
    /// Tests only: also fetch plain http from 127.0.0.1.
    bool allowLoopbackHttp = false;
};

/// Keeps the rule file current.
///
/// One check: fetch the server's information document (`version`, `url`, `signature`); when
/// its version is newer than the installed one, fetch the file, verify its Ed25519 signature
/// against the bundle's public key, and install it with the signature beside it; then tell the
/// listener. Only HTTPS addresses are fetched, each fetch with a time and size limit. A check
/// started while another runs joins it: one run, every completion gets its result.
///
/// Fetches run on a background queue; parsing, installing, the listener and all completions run
/// on the main queue.
///
///     auto updater = KnowledgeBaseUpdater::make(knowledgeBase);
///     updater->forceUpdateByUserWithCompletion([](KnowledgeBaseUpdateResult r) { showAlert(r); });
class KnowledgeBaseUpdater final : public std::enable_shared_from_this<KnowledgeBaseUpdater>
{
    struct Private {};

public:
    using Completion = std::function<void(KnowledgeBaseUpdateResult)>;
    using Options = KnowledgeBaseUpdaterOptions;

    /// `initWithListener:`; the listener is held weakly.
    [[nodiscard]] static std::shared_ptr<KnowledgeBaseUpdater>
    make(std::weak_ptr<KnowledgeBaseUpdaterListener> listener, Options options = {});
    KnowledgeBaseUpdater(Private, std::weak_ptr<KnowledgeBaseUpdaterListener> listener, Options options);
    KnowledgeBaseUpdater(const KnowledgeBaseUpdater &) = delete;
    KnowledgeBaseUpdater &operator=(const KnowledgeBaseUpdater &) = delete;

    [[nodiscard]] static qint64 EmbededKnowledgeBaseVersion()
    {
        return KnowledgeBaseDefaults::EmbededKnowledgeBaseVersion;
    }

    /// An automatic check when the last completed one is at least a day old; a check that ends
    /// up to date or updated records its time.
    void checkForUpdates();
    void forceUpdateByUserWithCompletion(Completion completion);
    void forceUpdateWithCompletion(Completion completion, KnowledgeBaseUpdateSource source);

    /// True from the start of a check until its completions have been called.
    [[nodiscard]] bool isCheckingUpdates() const;

    // The steps of one check, on the main queue. `completion` ends the run.
    void parseKnowledgeBaseInfoData(const std::optional<QByteArray> &data, Completion completion,
                                    KnowledgeBaseUpdateSource source);
    void downloadNewKnowledDataBaseFromUrl(const QUrl &url, qint64 version, const QByteArray &signature,
                                           Completion completion, KnowledgeBaseUpdateSource source);
    void updateKnowledgeBase(const std::optional<QByteArray> &data, qint64 version,
                             const QByteArray &signature, Completion completion,
                             KnowledgeBaseUpdateSource source);

    /// The fields of an information document that count.
    struct InfoDocument
    {
        qint64 version = 0;
        QUrl url;
        QByteArray signature; // raw, 64 bytes
    };
    /// Nothing for a document the one strict XML reader refuses (platform/XmlDocument.h), or
    /// without `version`, `url` or a well-formed `signature`. A version that is no number counts as 0.
    [[nodiscard]] static std::optional<InfoDocument> readInfoDocument(const QByteArray &data);

private:
    [[nodiscard]] bool isAllowedUrl(const QUrl &url) const;
    [[nodiscard]] std::shared_ptr<KnowledgeBaseDefaults> defaults() const;
    void finishRun(KnowledgeBaseUpdateResult result);

    const std::weak_ptr<KnowledgeBaseUpdaterListener> m_listener;
    const Options m_options;

    mutable std::mutex m_mutex;
    bool m_running = false;                 // guarded by m_mutex
    std::vector<Completion> m_waiting;      // guarded by m_mutex
    std::shared_ptr<KnowledgeBaseDefaults> m_runDefaults; // guarded by m_mutex; of the current run
};

} // namespace purgo
