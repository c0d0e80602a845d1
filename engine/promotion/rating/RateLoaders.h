#pragma once

#include "engine/promotion/HTMLDownloader.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// The content of one rating window: its page, its size, its display script and whether the
/// window may be shown.
class RateUniversalHTMLLoader
{
public:
    virtual ~RateUniversalHTMLLoader() = default;
    [[nodiscard]] virtual std::optional<QString> pathToHTML() = 0;
    [[nodiscard]] virtual QSizeF htmlSize() = 0;
    [[nodiscard]] virtual std::optional<QString> pathToJS() = 0;
    [[nodiscard]] virtual QString typeIdentifier() const = 0;
    virtual void setTypeIdentifier(const QString &typeIdentifier) = 0;
    [[nodiscard]] virtual bool isActive() = 0;
};
using RateUniversalHTMLLoaderPtr = std::shared_ptr<RateUniversalHTMLLoader>;

/// Makes the loader of a window's type identifier and variant.
class RateLoadersFactory
{
public:
    virtual ~RateLoadersFactory() = default;
    [[nodiscard]] virtual RateUniversalHTMLLoaderPtr makeLoader(const QString &typeIdentifier, const QString &variant) = 0;
};

/// Turns the downloaded display-script file into script text.
class RateDataDecompressor
{
public:
    virtual ~RateDataDecompressor() = default;
    [[nodiscard]] virtual std::optional<QByteArray> decompress(const QByteArray &data) = 0;
};

/// The loaders made so far, one per "<type identifier>::<variant>". Safe from any thread: the
/// factory is called with the lock held, so one key never gets two loaders.
class LoadersContainer final
{
public:
    explicit LoadersContainer(std::shared_ptr<RateLoadersFactory> factory) : m_factory(std::move(factory)) {}

    /// Makes the loaders of the identifiers that have none yet.
    void makeLoaders(const QStringList &typeIdentifiers, const QString &variant);
    /// The cached loader of the key, made on first use.
    [[nodiscard]] RateUniversalHTMLLoaderPtr loader(const QString &typeIdentifier, const QString &variant);

    [[nodiscard]] static QString cacheKey(const QString &typeIdentifier, const QString &variant)
    {
        return typeIdentifier + QStringLiteral("::") + variant;
    }

private:
    std::shared_ptr<RateLoadersFactory> m_factory;
    std::mutex m_syncLock;
    QHash<QString, RateUniversalHTMLLoaderPtr> m_loaders; // guarded by m_syncLock
};

/// The application's loader: a page downloader kept up to date from the window's info file on
/// the server, its downloads in the promotion cache folder.
class RateUniversalHTMLLoaderImp final : public RateUniversalHTMLLoader
{
public:
    /// Configures and starts the page downloader of the window.
    RateUniversalHTMLLoaderImp(const QString &typeIdentifier, const QString &fullId, const QUrl &infoFileUrl);
    /// Over another content source (tests).
    RateUniversalHTMLLoaderImp(const QString &typeIdentifier, const QString &fullId,
                               std::shared_ptr<HTMLContentSource> source);

    /// The downloader settings of a window.
    [[nodiscard]] static HTMLDownloaderInitData downloaderSettings(const QString &fullId, const QUrl &infoFileUrl);

    [[nodiscard]] std::optional<QString> pathToHTML() override;
    [[nodiscard]] QSizeF htmlSize() override;
    /// "rate.cer" beside the page, whether or not such a file exists.
    [[nodiscard]] std::optional<QString> pathToJS() override;
    [[nodiscard]] QString typeIdentifier() const override;
    void setTypeIdentifier(const QString &typeIdentifier) override;
    /// True unless the content's custom data holds "isActive" as a string other than "true".
    [[nodiscard]] bool isActive() override;

    [[nodiscard]] const QString &fullId() const { return m_fullId; }
    [[nodiscard]] const std::shared_ptr<HTMLContentSource> &downloader() const { return m_downloader; }

private:
    mutable std::mutex m_mutex;
    QString m_typeIdentifier; // guarded by m_mutex
    const QString m_fullId;
    const std::shared_ptr<HTMLContentSource> m_downloader;
};

/// Passes the script file through the knowledge-base data decoder.
class RateDataDecompressorImp final : public RateDataDecompressor
{
public:
    [[nodiscard]] std::optional<QByteArray> decompress(const QByteArray &data) override;
};

/// The display script of a loader: the file at `pathToJS` read once and accepted only when its
/// "<file>.sig" verifies against the public key (the bundle's when empty); those very bytes then
/// go through the decompressor. Nothing when any step fails.
[[nodiscard]] std::optional<QByteArray> readDisplayScript(const QString &pathToJS, RateDataDecompressor &decompressor,
                                                          const QString &publicKeyPath = {});

/// The locale identifiers a page downloader tries, from the user's preferred languages in
/// order: for each language with a language code, "<language>_<region>" when it has a region,
/// then "<language>". Repeats are kept.
[[nodiscard]] QStringList identifiersToBeIteratedByHTMLDownloader(const QStringList &preferredLanguages);
/// The same for the user's preferred languages.
[[nodiscard]] QStringList identifiersToBeIteratedByHTMLDownloader();

} // namespace purgo
