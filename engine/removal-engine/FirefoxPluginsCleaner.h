#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// Forgets a removed Firefox add-on in the profile's documents: its entry in Firefox's add-on
/// database ("extensions.json", only the entry of the profile's own location) and in the add-on
/// site's metadata cache ("addons.json"), so that both stay consistent with its file gone (the
/// removal takes the file, with Firefox closed). Firefox's compressed startup cache is left to
/// Firefox, which drops the add-on from it at its next start.
///
/// The profile is looked for once between resets (the pipeline resets at the end of every
/// removal): the first "Path=" entry of the Firefox folder's "Profiles.ini" (either case of its
/// first letter) that names a folder inside the Firefox folder (a relative path that does not
/// lead out of it, links followed) and whose "addons.json" reads and parses. The file is written back whole, compact,
/// and atomically (a new file renamed over the old one). Thread-safe: one lock guards the state
/// and every use of the file.
class FirefoxPluginsCleaner final
{
public:
    /// The location Firefox's database gives the add-ons a user installed into a profile.
    static constexpr const char *userLocation = "app-profile";

    /// `firefoxRootPath`: the Firefox folder, ending with "/".
    explicit FirefoxPluginsCleaner(QString firefoxRootPath);

    /// The shared cleaner of the user's "~/Library/Application Support/Firefox/".
    [[nodiscard]] static FirefoxPluginsCleaner &shared();

    /// Removes the first entry whose "id" is `addonId` from the first profile's "addons.json", and
    /// its database entries (without an identifier only the profile data is loaded).
    void removeOccurancesOfAddonWithId(const std::optional<QString> &addonId);
    /// Removes the first entry whose "id" is `addonId` from the "addons.json" of `profilePath`,
    /// the profile the add-on was found in (another profile may still hold the same add-on), and
    /// its entries of the user's location from that profile's "extensions.json". A file that
    /// does not read or parse as the expected object is left alone.
    void removeOccurancesOfAddonWithId(const QString &addonId, const QString &profilePath);
    /// Forgets the loaded profile data.
    void reset();

    [[nodiscard]] const QString &firefoxRootPath() const { return m_firefoxRootPath; }
    [[nodiscard]] std::optional<QString> profilePath() const;
    [[nodiscard]] std::optional<QString> addonsJSONPath() const;
    [[nodiscard]] bool isProfileDataLoaded() const;

private:
    void loadProfileData();
    /// Removes the user's entries of `addonId` from the database in `profilePath`. Under the lock.
    void forgetInDatabase(const QString &addonId, const QString &profilePath);

    const QString m_firefoxRootPath;
    std::optional<QString> m_profilePath;
    std::optional<QString> m_addonsJSONPath;
    std::optional<QJsonObject> m_addonsJSON;
    mutable std::mutex m_modificationLock;
    bool m_isProfileDataLoaded = false;
};

} // namespace purgo
