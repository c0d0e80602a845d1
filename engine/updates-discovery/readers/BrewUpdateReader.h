#pragma once
// The reader of Homebrew's public cask catalogue: for an application installed with Homebrew,
// or named by a Homebrew entry of the knowledge base, the cask's offered version, download
// address, size and digest.

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include "engine/kb/core/UpdaterKBInfo.h"
#include "engine/updates-core/ApplicationUpdate.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace purgo {

/// Reads the cask document ("/api/cask/<token>.json" on the "UpdaterHost.HomebrewCasks" host),
/// caches it for three hours reduced to the members it needs, and reports a newer version.
/// The steps below are virtual in the order a read takes them, so that a reader for one
/// product can replace the knowledge-base look-up or the choice of download address.
///
///     auto reader = BrewUpdateReader::make(bundle);
///     const auto update = reader.value()->read();
class BrewUpdateReader : public BaseLatestUpdateFetcher
{
public:
    /// One per-system download variant of a cask.
    struct BrewUpdateVariation
    {
        QUrl url;
        bool isArmArch = false;
        std::optional<QString> version;
        friend bool operator==(const BrewUpdateVariation &, const BrewUpdateVariation &) = default;
    };
    /// An offered version and its optional build.
    struct VersionSplit
    {
        QString version;
        std::optional<QString> build;
        friend bool operator==(const VersionSplit &, const VersionSplit &) = default;
    };

    /// The codename Homebrew uses in variant keys, by system version key ("15", "10.15").
    [[nodiscard]] static const QMap<QString, QString> &macOSCodenames();
    /// The variant key of a system version text: the major alone from 11 on (16 counts as 26),
    /// "major.minor" below; empty when the text has no number.
    [[nodiscard]] static QString systemKey(const QString &systemVersion);
    /// The variant of `document` for that system and processor, or none.
    [[nodiscard]] static std::optional<BrewUpdateVariation> variationFor(const QVariantMap &document, const QString &systemVersion,
                                                                         bool appleSilicon);
    /// Whether the cask's address suits this processor, given the chosen variant.
    [[nodiscard]] static std::optional<QUrl> acceptedURLFor(const QUrl &address, const std::optional<BrewUpdateVariation> &variation,
                                                            bool appleSilicon);
    /// The built-in per-application splits (Parsec, OneDrive); none for any other identifier.
    [[nodiscard]] static std::optional<VersionSplit> builtInVersionSplit(const QString &bundleIdentifier, const QString &caskVersion);
    /// The general split of a cask version against the installed version and build.
    [[nodiscard]] static VersionSplit generalVersionSplit(const QString &caskVersion, const QString &installedVersion,
                                                          const QString &installedBuild, bool useBuild);
    /// `builtInVersionSplit`, else `generalVersionSplit`.
    [[nodiscard]] static VersionSplit splitCaskVersion(const QString &bundleIdentifier, const QString &caskVersion,
                                                       const QString &installedVersion, const QString &installedBuild, bool useBuild);
    /// False when the running system is outside the document's "depends_on" "macos" bounds.
    [[nodiscard]] static bool isSupportedOnThisMacOS(const QVariantMap &document);
    /// The top-level "sha256" when it is 64 hexadecimal digits ("no_check" and others: none).
    [[nodiscard]] static std::optional<DownloadDigest> caskDigest(const QVariantMap &document);
    /// The members a later read needs: "url", "size", "version", "depends_on", "variations", "sha256".
    [[nodiscard]] static QVariantMap cachedForm(const QVariantMap &document);

    /// Where the cask token of an installed application comes from (default: the shared
    /// Homebrew manager's Caskroom map). Tests put their own.
    using LocalTokenSource = std::function<std::optional<QString>(const QString &appPath)>;
    static void setLocalTokenSourceForTesting(LocalTokenSource source);

    explicit BrewUpdateReader(Fields fields, platform::ClockPtr clock = nullptr) : BaseLatestUpdateFetcher(std::move(fields), std::move(clock)) {}
    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;

    // The steps of a read, in order.
    [[nodiscard]] virtual std::optional<BrewUpdateVariation> selectVariation(const QVariantMap &document);
    [[nodiscard]] virtual std::optional<QUrl> acceptedDownloadURL(const QUrl &address, const std::optional<BrewUpdateVariation> &variation);
    [[nodiscard]] virtual std::optional<BrewKBItem> brewKBItem(const QString &bundleIdentifier);
    virtual void cacheCaskInfo(const QVariantMap &document);
    [[nodiscard]] virtual std::optional<VersionSplit> appSpecificVersionSplit(const QString &bundleIdentifier, const QString &caskVersion);

    /// The cask the read asks for: its documents are the cask's, whichever application asks.
    [[nodiscard]] QString documentSubject() const override { return m_caskToken; }

private:
    [[nodiscard]] std::optional<QString> localCaskToken() const;

    QString m_caskToken;
};

} // namespace purgo
