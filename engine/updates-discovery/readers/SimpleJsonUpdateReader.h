#pragma once
// The reader of the few applications whose vendors publish one small JSON document naming the
// newest version and its download address. Outside its table it fails, so that the custom
// dispatch goes on to its next reader.

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <optional>

namespace purgo {

class SimpleJsonUpdateReader : public BaseLatestUpdateFetcher
{
public:
    struct Info
    {
        QString version;
        QUrl downloadURL;
        std::optional<QString> releaseDate; ///< as the document writes it
        std::optional<QString> releaseNotes;
    };

    /// The document's address for the application, nothing outside the table.
    [[nodiscard]] static std::optional<QUrl> requestAddress(const QString &bundleIdentifier, const QString &installedVersion);
    /// The table row's members of the document; nothing when the version or the address is unusable.
    [[nodiscard]] static std::optional<Info> infoFrom(const QString &bundleIdentifier, const QVariantMap &document);

    using BaseLatestUpdateFetcher::BaseLatestUpdateFetcher;
    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);

    /// The look-up for this application; any failure gives nothing.
    [[nodiscard]] std::optional<Info> simpleJsonUpdateInfo();
    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
};

} // namespace purgo
