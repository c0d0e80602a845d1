#pragma once

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace purgo {

/// Reads one vendor's versions property list, one entry per application under "Identifiers".
class CCommandAppsUpdateReader : public BaseLatestUpdateFetcher
{
public:
    /// The entry of the installed application, when it offers a newer version for this system.
    struct Offer
    {
        QString version;
        QString downloadURL;
        std::optional<QString> releaseNotes;
    };

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit CCommandAppsUpdateReader(Fields fields);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// The offer of `versions` for `bundleIdentifier`; nothing when not newer or not for this
    /// system; `failedReadData` without the entry, its version or its download address.
    [[nodiscard]] static platform::Result<std::optional<Offer>> decode(const QVariantMap &versions, const QString &bundleIdentifier,
                                                                       const QString &installedVersion);
};

/// Reads one application's upgrade property list; the download address is fixed.
class VideoProcConverterUpdateReader : public BaseLatestUpdateFetcher
{
public:
    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit VideoProcConverterUpdateReader(Fields fields);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// "LastestVersion" of the document; the property-list decoder's error, or `wrongDataFormat`
    /// when the root is no dictionary with that text.
    [[nodiscard]] static platform::Result<QString> latestVersion(const QByteArray &bytes);
};

} // namespace purgo
