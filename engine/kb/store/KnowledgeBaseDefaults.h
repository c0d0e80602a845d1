#pragma once

#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/UserDefaults.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// Where the rule file lives and what the standard user defaults say about it: the downloaded
/// copy "auth.cer" in the program's own Application Support folder, with its signature
/// "auth.cer.sig" beside it, the embedded copy (resource "auth" of type "cer"), and the keys
/// "KEY_AuthPath", "KEY_AuthVersion" and "KEY_AuthLastUpdate".
///
/// A stored "KEY_AuthPath" is honoured, and its file deleted, only when it lies inside the
/// program's own Application Support folder (whole path components; no symbolic link on the
/// way out of it). Thread-safe as far as its user defaults are.
///
///     KnowledgeBaseDefaults defaults = KnowledgeBaseDefaults::standard();
///     const auto path = defaults.getKnowledgeBasePathDownloaded(true);
class KnowledgeBaseDefaults final
{
public:
    static inline const QString AuthPathKey = QStringLiteral("KEY_AuthPath");
    static inline const QString AuthVersionKey = QStringLiteral("KEY_AuthVersion");
    static inline const QString AuthLastUpdateKey = QStringLiteral("KEY_AuthLastUpdate");

    /// The version of the embedded copy, which stands for the version while none is stored.
    static constexpr qint64 EmbededKnowledgeBaseVersion = 283;
    /// Seconds between automatic update checks.
    static constexpr double CheckInterval = 86400.0;

    /// `supportFolder`: the program's own folder in Application Support (empty: none);
    /// `bundle`: where the embedded copy is looked up (null: none); `clock`: null for the default.
    KnowledgeBaseDefaults(platform::UserDefaultsPtr defaults, QString supportFolder,
                          platform::BundlePtr bundle, platform::ClockPtr clock = {});

    /// The standard suite, the running program's Application Support folder and main bundle,
    /// as they are now.
    [[nodiscard]] static KnowledgeBaseDefaults standard();

    [[nodiscard]] const platform::UserDefaultsPtr &userDefaults() const { return m_defaults; }
    [[nodiscard]] const QString &supportFolder() const { return m_supportFolder; }

    /// True when no check time is stored (or it is no number), or the last one is at least
    /// `CheckInterval` old.
    [[nodiscard]] bool isNeedUpdateKnowledgeBase() const;
    /// Stores now as the last check time and synchronises the suite.
    void notifyThatUpdateChecked();

    /// "auth.cer" in the support folder, which is created first; nothing without one.
    [[nodiscard]] std::optional<QString> buildKnowledgeBasePath() const;

    /// Installs a downloaded rule file with its signature: both are written beside each other
    /// (each atomically, never through a symbolic link), then the version and path are stored
    /// and the suite synchronised, and a former copy elsewhere in the support folder is deleted.
    /// Nothing is stored when a write fails; the error says why.
    [[nodiscard]] platform::Result<QString> updateKnowledgeBase(const QByteArray &data, qint64 version,
                                                                const QByteArray &signature);

    /// The stored version when it is a number, else `EmbededKnowledgeBaseVersion`.
    [[nodiscard]] qint64 getKnowledgeBaseVersion() const;

    /// true: the stored path when it names an existing item (a dangling link counts) inside the
    /// support folder; otherwise, and always for false, the embedded copy's path. Nothing when
    /// neither exists. The downloaded copy is read only through `RuleFileSignature::readVerifiedRuleFile`.
    [[nodiscard]] std::optional<QString> getKnowledgeBasePathDownloaded(bool downloaded) const;
    /// The embedded copy in the bundle, or nothing.
    [[nodiscard]] std::optional<QString> embeddedKnowledgeBasePath() const;

    /// True when `path` may be used or deleted as a downloaded copy: strictly inside the
    /// support folder, and its folder resolves (following links) to the support folder or below.
    [[nodiscard]] bool isInsideSupportFolder(const QString &path) const;

private:
    [[nodiscard]] QDateTime now() const;

    platform::UserDefaultsPtr m_defaults;
    QString m_supportFolder;
    platform::BundlePtr m_bundle;
    platform::ClockPtr m_clock;
};

} // namespace purgo
