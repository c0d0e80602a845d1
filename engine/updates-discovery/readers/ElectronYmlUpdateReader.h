#pragma once

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include "engine/kb/core/UpdaterKBInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace purgo {

/// What an electron-builder feed ("latest-mac.yml") offers this Mac.
struct ElectronFeedInfo
{
    QString version; ///< empty when the feed has no usable "version:" line
    /// Every file is built for Apple silicon alone and this Mac has an Intel processor: no file
    /// is chosen (name, digest and size are empty).
    bool onlyForOtherProcessor = false;
    QString fileName; ///< the chosen file: a name in the feed's folder, or a full address
    QString architecture; ///< the chosen file's "arch", when it has one
    QString sha512;   ///< its digest as the feed writes it (base64)
    quint64 size = 0; ///< 0 for a file named only by "path:"
    std::optional<QDateTime> releaseDate;
    std::optional<QString> releaseNotes;
    std::optional<QString> minimumSystemVersion;
};

/// Where an application's electron-builder feed lives: its folder and the feed file's name
/// (absent: "latest-mac.yml").
struct ElectronFeedLocation
{
    std::optional<QUrl> folder;
    std::optional<QString> fileName;
};

/// Reads the update feed of an application that updates itself with electron-builder's updater.
///
/// The feed is found through the knowledge base's electron entry, else the bundle's own publish
/// configuration ("Contents/Resources/app-update.yml": a plain address, GitHub, S3 or Spaces).
/// It is requested with the header fields the application's own updater sends, kept in the
/// update document cache, and read as YAML. The update is offered for download with the chosen
/// file's SHA-512 digest; one found through a plain-http feed or address is shown but not
/// installed (whoever answered chose the version, the file and its digest).
class ElectronYmlUpdateReader : public BaseLatestUpdateFetcher
{
public:
    /// One downloadable file of a feed.
    struct FileEntry
    {
        QString fileName;
        QString sha512;
        quint64 size = 0;
        QString architecture; ///< the entry's "arch", when it has one
    };

    /// The longest feed text read (UTF-8): real feeds are a few kilobytes, a whole release's notes
    /// included, and the YAML parser needs a hundred times and more of what it reads.
    static constexpr qsizetype kMaxFeedBytes = 512 * 1024;

    /// The header-field prefixes of a feed that give a minimum system version (a Darwin release).
    static const QStringList &electronMinimumOSKeys();

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit ElectronYmlUpdateReader(Fields fields, platform::ClockPtr clock = nullptr);

    /// The update (type 7), nothing, or `skippedApp`, `failedReadDownloadURLFromYMLFile`,
    /// `failedLoadData`, `failedReadData`.
    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;

    /// The header fields of the current read (rebuilt at every read).
    [[nodiscard]] const QMap<QString, QString> &electronHttpHeaders() const { return m_headers; }

    /// The feed's offer for this Mac, or nothing when it is not one whole YAML document that is a
    /// mapping (a syntax error anywhere, a key twice in one mapping at any depth, a second
    /// document, or more than `kMaxFeedBytes`) or names no file: the "version", the "files" entries with
    /// "url", "sha512" and "size", else the legacy "path" with the "sha512" beside it. Of the files
    /// this Mac runs (on an Intel Mac only those not for arm64, by their name or "arch"; with none,
    /// `onlyForOtherProcessor`), the one of its architecture, else a universal one, else the first.
    /// The release date in any ISO 8601 form a feed writes.
    [[nodiscard]] static std::optional<ElectronFeedInfo> parseFeed(const QString &text);
    /// The publish configuration's keys and values, one "key: value" a line (indentation is not
    /// read; one pair of surrounding quotes is dropped).
    [[nodiscard]] static QMap<QString, QString> parseUpdateConfig(const QString &text);
    /// The feed document: from the cache when young enough, else requested (10 s); only a
    /// successful answer is cached. `failedLoadData` otherwise.
    [[nodiscard]] virtual platform::Result<QByteArray> loadFeed(const std::optional<QUrl> &url, const QMap<QString, QString> &headers);
    /// The feed's folder and file name from the bundle's publish configuration, or nothing.
    [[nodiscard]] virtual std::optional<ElectronFeedLocation> feedLocation();
    /// The tag of the repository's latest release as the release has it (with or without "v", as
    /// "vPrefixedTagName" made it), decoded from where its latest-release page redirects to;
    /// nothing without a tag.
    [[nodiscard]] virtual std::optional<QString> latestGitHubTag(const QUrl &releasesPage);
    /// The bundle's publish configuration, or nothing without a readable one.
    [[nodiscard]] virtual std::optional<QMap<QString, QString>> readUpdateConfig();
    /// The feed's address in `folder`, with the entry's parameters or a fresh "noCache" query.
    [[nodiscard]] std::optional<QUrl> feedRequestURL(const std::optional<QString> &fileName, const QUrl &folder,
                                                     const std::optional<KBElectronItem> &entry) const;
    /// The staged-rollout id the application's own updater keeps in its data folder
    /// ("~/Library/Application Support/<name>/.updaterId"), tried under the display name, then
    /// the identifier. Trimmed; nothing when empty, over 128 bytes, or not printable ASCII.
    [[nodiscard]] static std::optional<QString> stagingUserId(const QString &displayName, const QString &bundleIdentifier);
    /// The id file's content under `folder`/`name` (a single path component), or nothing.
    [[nodiscard]] static std::optional<QString> readUpdaterIdFile(const QString &name, const QString &folder);
    /// The digest to check a download against: the base64 "sha512" text decoded, or an empty
    /// (never matching) digest when it is not 64 bytes of base64.
    [[nodiscard]] static DownloadDigest digestFromBase64(const QString &text);

private:
    QMap<QString, QString> m_headers;
};

} // namespace purgo
