#pragma once

#include "foundation/base/StringsFile.h"
#include "platform/Bundle.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// Unpacks a ZIP archive into a folder; the main program passes the updates subsystem's unpacker.
class TQUnzipper
{
public:
    virtual ~TQUnzipper() = default;
    /// True on success.
    [[nodiscard]] virtual bool unzipFileAtPath(const QString &archivePath, const QString &destination) = 0;
};

/// Answers the listed text tables of the main bundle from the translations unpacked for the
/// user's language.
///
/// At start the program calls `setupLocalizationFrom(mainBundle, unzipper, false)`: the archive
/// "<lang>.lproj.zip" in the bundle's resources is unpacked into
/// "~/Library/Application Support/<bundle id>/LocalizationStrings" once per application version
/// (stamp "app.ver"), and from then on every lookup of the main bundle for a table named in the
/// resource "LocsTablesList.plist" is answered from that folder. English needs nothing.
///
/// All texts pass through `localizedStringForKey` (usually through `localized()` below).
/// Set-up runs before other threads ask for texts; lookups may then run on any thread.
class TQLocalizationManager final
{
public:
    [[nodiscard]] static TQLocalizationManager &shared();

    [[nodiscard]] platform::BundlePtr getLocalizationBundle() const;

    /// Steps of the set-up, synchronously; failures are silent. Uses `preferredLanguages()`.
    void setupLocalizationFrom(const platform::BundlePtr &bundle, TQUnzipper &unzipper, bool forceOverride);

    /// The lookup every text goes through: the override for redirected tables of the main
    /// bundle, else the bundle's own tables. A missing key gives `value` (or `key` when `value`
    /// is empty). An empty table means "Localizable".
    [[nodiscard]] QString localizedStringForKey(const platform::Bundle &bundle, const QString &key,
                                                const QString &value, const QString &table) const;

    /// The lookup of `localized()`: `localizedStringForKey` in the main bundle, with the tables
    /// each thread resolved kept until the next set-up, reset, language change or change of the
    /// main bundle.
    [[nodiscard]] QString localizedInMainBundle(const QString &table, const QString &key, const QString &value) const;
    /// The lookup of `localizedFormat()`, which also keeps per thread whether a translated format
    /// fits its English text and the kinds of the handed arguments.
    [[nodiscard]] QString localizedFormatInMainBundle(const QString &table, const QString &key,
                                                      const QString &englishFormat, const QVariantList &arguments) const;

    /// The bundle's own lookup, without the override: the table in the bundle's best language
    /// folder for the preferred languages (then its development region, "en", "Base"), then in
    /// the resources folder itself. Which file a table name resolves to is found once per set-up.
    [[nodiscard]] QString systemLocalizedStringForKey(const platform::Bundle &bundle, const QString &key,
                                                      const QString &value, const QString &table) const;

    /// The language code for a preferred-language entry: "zh-Hans…" → "zh-Hans", "zh-Hant…" →
    /// "zh-Hant", else the part before the first "-". Nothing when the code is not a plain
    /// language code (letters, or "zh-Hans"/"zh-Hant"), since it becomes part of file paths.
    [[nodiscard]] static std::optional<QString> languageCode(const QString &preferredLanguage);

    /// The version stamp: short version and build of `mainInfo`, "Version"/"Build" when absent.
    [[nodiscard]] static QString versionStamp(const QVariantMap &mainInfo);

    /// The user's preferred languages, first the most preferred ("fr-FR").
    [[nodiscard]] static QStringList preferredLanguages();
    /// Replaces the system's list for this process (tests); nothing restores the system's.
    static void setPreferredLanguages(std::optional<QStringList> languages);

    /// True once the override is in place.
    [[nodiscard]] bool isOverrideInstalled() const;
    /// Forgets the override, the folder bundle and cached tables. For tests only: in the program
    /// the override holds for the life of the process.
    void resetForTesting();

private:
    TQLocalizationManager() = default;

    struct Tables;
    /// The parsed table file that answers `table` of `bundle`, after the override; null: none.
    [[nodiscard]] std::shared_ptr<const StringsFile::Table> resolvedTable(const platform::Bundle &bundle,
                                                                          const QString &table) const;
    /// This thread's resolved table `table` of the main bundle (null: none); `haveBundle` is
    /// false when there is no main bundle at all.
    [[nodiscard]] const StringsFile::Table *mainBundleTable(const QString &table, bool &haveBundle) const;
    [[nodiscard]] static QString textFrom(const StringsFile::Table *table, const QString &key, const QString &value);
    /// False for a name that could lead out of the language folder.
    [[nodiscard]] static bool isPlainTableName(const QString &table);

    mutable std::mutex m_lock; // Guards the members below.
    platform::BundlePtr m_localizationBundle;
    bool m_overrideInstalled = false;
    std::optional<QSet<QString>> m_redirectedTables;
    std::optional<QString> m_rememberedMainBundlePath;
    std::shared_ptr<Tables> m_tables; // parsed tables, by file path
    std::atomic<quint64> m_generation{0}; // counts set-ups, resets and language changes
};

/// The one localiser function: the text `key` of `table` in the user's language, with the
/// English text as default.
[[nodiscard]] QString localized(const QString &table, const QString &key, const QString &englishDefault);

/// The text `key` of `table` in `bundle` (a UI package's resource bundle), with the English text
/// as default.
[[nodiscard]] QString localized(const platform::Bundle &bundle, const QString &table, const QString &key,
                                const QString &englishDefault);

/// A localised format string filled with `arguments`. When the translation's placeholders do
/// not fit the arguments (one that is not handed over, or of another kind than the English text
/// or the handed value asks), the English text is used instead, so that a faulty translation
/// never breaks the program. A translation may use by position arguments that the English text
/// leaves out.
[[nodiscard]] QString localizedFormat(const QString &table, const QString &key, const QString &englishFormat,
                                      const QVariantList &arguments);
[[nodiscard]] QString localizedFormat(const platform::Bundle &bundle, const QString &table, const QString &key,
                                      const QString &englishFormat, const QVariantList &arguments);

/// `localizedFormat` filled with `arguments` under the same rule, for a format already looked up.
[[nodiscard]] QString formatLocalized(const QString &localizedFormat, const QString &englishFormat,
                                      const QVariantList &arguments);

} // namespace purgo
