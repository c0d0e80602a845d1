#pragma once

#include "engine/updates-discovery/LatestUpdateFetcher.h"
#include "engine/updates-discovery/readers/VendorDocuments.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>
#include <utility>

namespace purgo {

/// Reads a terminal's version document: the stable channel's version, and release notes from
/// the stable changelog entries newer than the installed application's own. The document is
/// cached without the other channels, with the download size learnt once.
class WarpUpdaterReader : public BaseLatestUpdateFetcher
{
public:
    struct Decoded
    {
        QVariantMap document; ///< pruned: no other channels, "changelogs" always an object
        QString tag;          ///< as the document writes it
        QString version;      ///< the tag without "v" and "stable_"
        bool newer = false;
    };

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit WarpUpdaterReader(Fields fields);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// The notes and the date of the newest entry, for the installed application's "WarpVersion".
    [[nodiscard]] virtual std::pair<QString, std::optional<QDateTime>> releaseNotes(const QVariantMap &document) const;
    /// The same for a given installed changelog key (none: every entry counts).
    [[nodiscard]] static std::pair<QString, std::optional<QDateTime>> releaseNotesFor(const QVariantMap &document,
                                                                                     const std::optional<QString> &installedKey);
    /// The pruned document and its stable version against the installed one; `failedReadData`
    /// without a stable object of texts holding "version".
    [[nodiscard]] static platform::Result<Decoded> decode(QVariantMap document, const QString &installedVersion);
};

/// Reads a system monitor's version document: the newest build, its file, the minimum system,
/// release time and history page. Decides by build; cached like the terminal's document.
class iStatMenusUpdateReader : public BaseLatestUpdateFetcher
{
public:
    using Verdict = DocumentVerdict;
    struct Decoded
    {
        QVariantMap document; ///< without "patches"
        Verdict verdict = Verdict::notNewer;
        QString build;
        QString file;
    };

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit iStatMenusUpdateReader(Fields fields);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// "major.minor" of "platform", when it is an object of texts with both.
    [[nodiscard]] static std::optional<QString> minimumSystemVersion(const QVariantMap &document);
    /// "version", padded with zeros to the installed last piece's length ("7.1" for "7.10").
    [[nodiscard]] static std::optional<QString> offeredVersion(const QVariantMap &document, const QString &installedVersion);
    /// "time" as a text of seconds since 1970.
    [[nodiscard]] static std::optional<QDateTime> releaseDate(const QVariantMap &document);
    /// The "history" page as plain text.
    [[nodiscard]] virtual std::optional<QString> releaseNotes(const QVariantMap &document) const;
    /// The document judged against the installed build; `failedReadData` without "build" or
    /// "file" texts.
    [[nodiscard]] static platform::Result<Decoded> decode(QVariantMap document, const QString &installedBuild);
};

/// Reads a device application's version check: one dotted version whose last piece is the build.
class ElgatoStreamDeckUpdateReader : public BaseLatestUpdateFetcher
{
public:
    struct Offer
    {
        QString version; ///< all pieces but the last
        QString build;   ///< the last piece
        QString fileURL;
        std::optional<QString> releaseNotesLink; ///< "ReleaseNotes"/"en"
    };

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit ElgatoStreamDeckUpdateReader(Fields fields);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// The offer of "Manual" newer than "version.build"; `failedReadData` without it.
    [[nodiscard]] static platform::Result<std::optional<Offer>> decode(const QVariantMap &document, const AppVersion &installed);
};

} // namespace purgo
