#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace purgo {

/// A running application as the report lists it.
struct RunningApplicationFacts
{
    std::optional<QString> localizedName;
    std::optional<QString> bundleIdentifier;
};

/// Everything the stuck-scan report says, gathered apart from its text so that the text can be
/// built (and tested) without the system.
struct FreezeReportFacts
{
    QStringList frozenIdentifiers;
    bool fullDiskAccess = false;
    QStringList preferredLanguages;
    QString fileSystem;                   ///< see `fileSystemDescription`
    std::optional<QString> user;          ///< `TQUserDescription::userDescription`
    QList<RunningApplicationFacts> runningApplications;
    std::optional<QStringList> loginItems; ///< nothing leaves the line out

    /// The facts of this system for the given frozen identifiers.
    [[nodiscard]] static FreezeReportFacts gather(const QStringList &frozenIdentifiers);
};

/// The facts of a volume for `fileSystemDescription`.
struct VolumeFacts
{
    std::optional<QString> name;
    std::optional<QString> formatDescription;
    std::optional<bool> caseSensitive;
    std::optional<bool> casePreserved;

    /// The volume holding the system root's "/".
    [[nodiscard]] static std::optional<VolumeFacts> ofRoot();
};

/// The report text: its lines joined by "\n", without a final line feed.
[[nodiscard]] QString makeFreezeReport(const FreezeReportFacts &facts);

/// The platform's description of an array of texts: "(", one quoted element a line indented by
/// four spaces and followed by a comma except the last, ")".
[[nodiscard]] QString arrayDescription(const QStringList &elements);

/// "<name>, format: <format>[, caseSensitive: true|false][, casePreserved: true|false]", or
/// "Unknown" when the facts or the name or the format are missing.
[[nodiscard]] QString fileSystemDescription(const std::optional<VolumeFacts> &volume);

/// The applications of this system that run from an application bundle (their executable lies
/// in "<bundle>.app/Contents/MacOS"), by process, in process order.
[[nodiscard]] QList<RunningApplicationFacts> runningApplications();

} // namespace purgo
