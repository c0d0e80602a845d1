#pragma once
// The reader of applications that update through a Squirrel-style JSON endpoint: the endpoint of
// their knowledge-base entry, or of a built-in rule for a few known applications.

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include "engine/kb/core/UpdaterKBInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <optional>
#include <utility>

namespace purgo {

class SquirrelUpdateReader : public BaseLatestUpdateFetcher
{
public:
    struct ParsedInfo
    {
        QString version;
        std::optional<QDateTime> updateDate;
        std::optional<QString> releaseNotes;
        std::optional<quint64> size;
        QUrl downloadURL;
    };
    using Request = std::pair<QUrl, QMap<QString, QString>>;

    /// What one answer document says, before any size probe.
    struct Walk
    {
        enum class Outcome {
            upToDate,    ///< empty, or "ok" = 1
            notNewer,    ///< a usable offer that is not newer: `info` is cached
            offer,       ///< a newer version at `downloadURL`
            failed,      ///< nothing usable
        };
        Outcome outcome = Outcome::failed;
        QVariantMap info;
        QString version;
        QUrl downloadURL;
    };
    /// Picks the newest release of a "releases" list (else the document) and reads its offer.
    [[nodiscard]] static Walk walkDocument(const QVariantMap &document, const QString &installedVersion);

    [[nodiscard]] static std::optional<QString> parseVersion(const QVariantMap &info);
    [[nodiscard]] static std::optional<QDateTime> parseUpdateDate(const QVariantMap &info);
    [[nodiscard]] static std::optional<QString> parseReleaseNotes(const QVariantMap &info);

    /// The request for the application: from its knowledge-base entry, else a built-in rule.
    [[nodiscard]] static std::optional<Request> makeUpdateRequest(const QString &bundleIdentifier,
                                                                  const std::optional<KBSquirrelItem> &entry,
                                                                  const QString &version, const QString &build);
    /// The text under the top-level key "telemetry.machineId" of Cursor's storage file, else "0".
    [[nodiscard]] static QString machineIdFrom(const QByteArray &storage);
    /// "data" → "infrastructure" → "autoUpdate" → "feedVersion" of Exodus's remote configuration.
    [[nodiscard]] static std::optional<QString> feedVersionFrom(const QByteArray &configuration);

    /// How many download locations answering as JSON documents are followed in a row.
    static constexpr int maxFollowedDocuments = 3;
    /// The largest machine-id file read.
    static constexpr qint64 maxStorageFileBytes = 1024 * 1024;

    explicit SquirrelUpdateReader(Fields fields) : BaseLatestUpdateFetcher(std::move(fields)) {}
    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// The offer of the document at `url`; nothing when the application is current.
    [[nodiscard]] platform::Result<std::optional<ParsedInfo>> fetchParsedInfo(const QUrl &url, const QMap<QString, QString> &headers);

private:
    [[nodiscard]] platform::Result<std::optional<ParsedInfo>> fetchParsedInfo(const QUrl &url, const QMap<QString, QString> &headers,
                                                                              QSet<QUrl> &followed);
};

} // namespace purgo
