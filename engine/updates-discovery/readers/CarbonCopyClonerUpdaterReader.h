#pragma once

#include "engine/updates-discovery/LatestUpdateFetcher.h"
#include "engine/updates-discovery/readers/VendorDocuments.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>
#include <utility>

namespace purgo {

/// Reads a backup application's update endpoint: a JSON document whose "stable" entry is the
/// release on offer. The request names the running system, the installed build and the user's
/// language. The document is kept in the document cache, with the download size learnt once.
class CarbonCopyClonerUpdaterReader : public BaseLatestUpdateFetcher
{
public:
    using Verdict = DocumentVerdict;
    /// What the document says to the installed application.
    struct Decoded
    {
        QVariantMap document; ///< without "stable_array" and "beta"
        Verdict verdict = Verdict::notNewer;
        QVariantMap stable;
        QString version;
        QString build; ///< decimal text of the number
        QString downloadURL;
        std::optional<quint64> payloadSize;
    };

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit CarbonCopyClonerUpdaterReader(Fields fields);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;

    /// The endpoint's address for the running system, the installed build and the language.
    [[nodiscard]] std::optional<QUrl> requestURL() const;
    /// The release notes (the linked page as plain text) and the publication date of "stable".
    [[nodiscard]] virtual std::pair<std::optional<QString>, std::optional<QDateTime>> releaseNotesAndDate(const QVariantMap &stable);
    /// "pubDate" as decimal seconds since 1970 in a text; nothing otherwise.
    [[nodiscard]] static std::optional<QDateTime> releaseDate(const QVariantMap &stable);
    /// The document judged against the installed version and the running system's major number;
    /// `failedReadData` when "stable" or its version, build or download address is unusable.
    [[nodiscard]] static platform::Result<Decoded> decode(QVariantMap document, const QString &installedVersion, int systemMajor);
};

} // namespace purgo
