#pragma once
// The reader of applications from the App Store: asks the store's public lookup service for the
// application's current version.

#include "engine/updates-discovery/UpdateReader.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <optional>

namespace purgo {

class AppStoreUpdateReader : public BaseUpdateReader
{
public:
    /// A newer store version, as the lookup answer describes it.
    struct Offer
    {
        QString version;
        quint64 trackId = 0;
        std::optional<QUrl> trackViewUrl; ///< with the App Store application's scheme
        quint64 size = 0;
        std::optional<QDateTime> releaseDate;
        std::optional<QString> releaseNotes;
    };

    /// The answer's offer; nothing when the store version is not newer than `installed` or
    /// needs a later system than `systemVersion` (empty: not checked).
    [[nodiscard]] static platform::Result<std::optional<Offer>> decodeAnswer(const QByteArray &bytes, const QString &installed,
                                                                             const QString &systemVersion);
    [[nodiscard]] static quint64 fileSize(const QVariantMap &entry);
    [[nodiscard]] static std::optional<QDateTime> releaseDate(const QVariantMap &entry);
    /// The region code of the user's locale, nothing when it has none.
    [[nodiscard]] static std::optional<QString> currentRegionCode();
    /// Lets the lookup go to a plain-http 127.0.0.1 address (tests).
    static void setLoopbackAllowedForTesting(bool allowed);

    static constexpr int lookupTimeoutSeconds = 5;

    using BaseUpdateReader::BaseUpdateReader;
    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
};

} // namespace purgo
