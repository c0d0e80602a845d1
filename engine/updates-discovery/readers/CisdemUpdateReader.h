#pragma once
// The reader of one vendor's update-information service: asked with a product id from a fixed
// table and a random device identifier kept in a small file.

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <optional>

namespace purgo {

/// Asks "/API/update_information/" on the "UpdaterHost.Cisdem" host with the device id, the
/// product id and the installed version; caches the answer (with the measured size).
class CisdemUpdateReader : public BaseLatestUpdateFetcher
{
public:
    /// The file of the device identifier, in this program's Application Support folder.
    static inline const QString deviceFileName = QStringLiteral(".cupdateid");
    /// The most of that file read; a bigger file gets a new identifier.
    static constexpr qint64 maxDeviceFileBytes = 4096;

    /// The vendor's product id of each supported bundle identifier.
    [[nodiscard]] static const QHash<QString, int> &productIdByBundle();
    /// The device identifier kept in `folder` (none: no file), made and stored when missing.
    [[nodiscard]] static QString deviceIdentifier(const std::optional<QString> &folder);
    /// The request for a product, device and installed version; none when no address results.
    [[nodiscard]] static std::optional<QUrl> requestURL(int productId, const QString &deviceId, const QString &version);

    /// What an answer says.
    struct Answer
    {
        enum class Outcome {
            noUpdate, ///< "code" 201, or an offer that is not newer
            offer,    ///< a newer version
            failed,   ///< no integer "code"
            missing,  ///< no text "version" or "download_url" (the answer is still cached)
        };
        Outcome outcome = Outcome::failed;
        QString version;
        QString downloadText;
        std::optional<quint64> size;
        std::optional<QString> notes;
        std::optional<QString> dateText;
    };
    [[nodiscard]] static Answer decode(const QVariantMap &answer, const QString &installedVersion);

    explicit CisdemUpdateReader(Fields fields, platform::ClockPtr clock = nullptr) : BaseLatestUpdateFetcher(std::move(fields), std::move(clock)) {}
    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
};

} // namespace purgo
