#pragma once
// The Homebrew cask reading of Firefox and Thunderbird, corrected for extended-support
// installations (their own cask) and for the installed language (its own download).

#include "engine/updates-discovery/readers/BrewUpdateReader.h"

#include <QtCore/QString>

#include <optional>

namespace purgo {

/// A `BrewUpdateReader` that looks an ESR installation up under the cask token followed by
/// "@esr", and downloads the build of the installed locale instead of the English one.
class FirefoxUpdateReader : public BrewUpdateReader
{
public:
    /// The most of "default.locale" read from "omni.ja".
    static constexpr qint64 maxLocaleBytes = 1024;

    using BrewUpdateReader::BrewUpdateReader;
    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);

    /// Whether "Contents/Resources/application.ini" of the bundle names an ESR build.
    [[nodiscard]] static bool isESRInstalled(const QString &bundlePath);
    /// Whether the text of an "application.ini" names an ESR build.
    [[nodiscard]] static bool namesESR(const QString &applicationIni);
    /// The locale in "default.locale" of the bundle's "Contents/Resources/omni.ja", trimmed; none
    /// when it cannot be read, is empty, or is no locale (letters, digits and "-", at most 16).
    [[nodiscard]] static std::optional<QString> installedLocale(const QString &bundlePath);
    /// The locale's bytes as a usable locale, or none.
    [[nodiscard]] static std::optional<QString> localeFrom(const QByteArray &bytes);
    /// `address` with every "/en-US/" replaced by "/<locale>/"; none when that is no address.
    [[nodiscard]] static std::optional<QUrl> localizedAddress(const QUrl &address, const QString &locale);

    [[nodiscard]] std::optional<QUrl> acceptedDownloadURL(const QUrl &address, const std::optional<BrewUpdateVariation> &variation) override;
    [[nodiscard]] std::optional<BrewKBItem> brewKBItem(const QString &bundleIdentifier) override;
};

} // namespace purgo
