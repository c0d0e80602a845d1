#pragma once

#include "platform/Bundle.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo::platform {
class UserDefaults;
}

namespace purgo {

/// Facts about this machine, in the form the update feeds and the diagnostic report use.
class MachineInfo final
{
public:
    MachineInfo() = delete;

    enum class Parameter { cputype, cpusubtype, ncpu, model, memsizeMB };
    /// The system key of a parameter: "hw.cputype", "hw.cpusubtype", "hw.ncpu", "hw.model",
    /// "hw.memsize".
    [[nodiscard]] static QString rawValue(Parameter parameter);

    /// The parameter as text: processor type and subtype in the system's numbering, the number
    /// of processors, the model name, the memory in whole megabytes. A number that cannot be read
    /// is "0"; a model that cannot be read is "".
    [[nodiscard]] static QString value(Parameter parameter);

    /// True on a 64-bit ARM processor (or as `setAppleSiliconForTesting` says).
    [[nodiscard]] static bool isAppleSilicon();
    /// Makes `isAppleSilicon` answer `value` (tests of both processor families on one machine);
    /// nothing restores the machine's answer.
    static void setAppleSiliconForTesting(std::optional<bool> value);
};

/// `isArmArch` for code that reaches only static functions.
class MachineInfoObjc final
{
public:
    MachineInfoObjc() = delete;
    [[nodiscard]] static bool isArmArch() { return MachineInfo::isAppleSilicon(); }
};

/// True exactly for "Icon?" and "Icon\r", the name of a folder's custom-icon file.
[[nodiscard]] bool isCustomIconFileName(const QString &fileName);

/// True exactly for ".DS_Store" (folder-size walks skip it).
[[nodiscard]] bool isTrashLogLastPathComponent(const QString &lastPathComponent);

/// True when `version` orders after `compareVersion`, numbers inside the texts compared by value
/// ("2.10" is newer than "2.9"; equal texts are not newer).
[[nodiscard]] bool isVersionNewerWithCompareVersion(const QString &version, const QString &compareVersion);

/// `string` without `prefix` when it starts with it; otherwise unchanged.
[[nodiscard]] QString removingPrefix(const QString &string, const QString &prefix);

/// Remembers, per application, a minimum system version this machine did not meet.
///
/// The versions are kept in one dictionary of the standard user defaults under
/// "MinOsVersionCheckerUnmetVersions", keyed by bundle identifier, so that an identifier can
/// never overwrite or remove another setting.
class MinOsVersionChecker final
{
public:
    MinOsVersionChecker() = delete;

    /// The user-defaults key of the dictionary.
    static inline const QString storeKey = QStringLiteral("MinOsVersionCheckerUnmetVersions");

    /// False (and the version remembered) when the bundle's "LSMinimumSystemVersion" is above the
    /// running system; true otherwise, also when the bundle or its facts are missing.
    [[nodiscard]] static bool canRunBundle(const QUrl &at);
    /// Remembers that the application needs at least `version` (a reader learnt it from its
    /// vendor), so that `isRequirementSatisfied` keeps it unchecked until the system meets it.
    static void recordUnmetVersion(const QString &bundleIdentifier, const QString &version);
    /// True when no unmet version is remembered for the identifier, or the system now meets it
    /// (the entry is then forgotten).
    [[nodiscard]] static bool isRequirementSatisfied(const std::optional<QString> &forBundleIdentifier);
    /// The same over the dictionary of `suite` (another program reads the main application's
    /// standard suite); a satisfied entry is forgotten there.
    [[nodiscard]] static bool isRequirementSatisfied(const std::optional<QString> &forBundleIdentifier,
                                                     const std::shared_ptr<platform::UserDefaults> &suite);
};

/// The running system's version and its comparisons with version texts from update feeds.
///
/// The running version is the "ProductVersion" of the system's version file under the system
/// root. Versions are compared by major and minor number only: from major 11 on an equal major
/// suffices, below 11 the minor numbers decide, the patch number never does. For a comparison a
/// text is split at "."; empty components are dropped and each component is a decimal number
/// with an optional sign, a component that is no number counting as 0 ("12.x" reads as 12.0).
///
/// There is no Darwin kernel here: `kernelRelease` is the release that macOS version ships with
/// ("N.0.0": 10.x gives x + 4, 11 to 15 give major + 9, 26 on give major - 1), never the host's.
class OSVersion final
{
public:
    OSVersion() = delete;

    /// The running version as three numbers joined by "." (15.0 gives "15.0.0"); empty when the
    /// version file is missing or its major is no number.
    [[nodiscard]] static QString currentVersionString();
    /// True when the running system is at least `version`. An empty text, a text or running
    /// version without components, or (for equal majors below 11) a missing minor on either side
    /// gives `defaultValue`.
    [[nodiscard]] static bool isCurrentVersionAtLeast(const QString &version, bool defaultValue);
    /// True when the running system is at most `version`; undecidable texts as above.
    [[nodiscard]] static bool isCurrentVersionAtMost(const QString &version, bool defaultValue);
    /// The Darwin release of the running macOS ("23.0.0" on 14.x); empty when unknown.
    [[nodiscard]] static QString kernelRelease();
    /// False only when `version` is later than `kernelRelease` (`compareVersionStrings`).
    [[nodiscard]] static bool isKernelReleaseAtLeast(const QString &version);
    /// The raw "ProductVersion" text, or empty when unknown.
    [[nodiscard]] static QString currentVersion();
};

/// Bundle creation that refuses what is not a folder, and bundle facts.
namespace BundleUtils {

/// A bundle for an existing folder that is not the iCloud "Library/Mobile Documents" folder.
[[nodiscard]] platform::BundlePtr safeCreateBundleWithPath(const QString &path);
/// The same for a file URL; nothing for other URLs.
[[nodiscard]] platform::BundlePtr safeCreateBundleWithUrl(const QUrl &url);

/// The path of the bundle's icon image ("CFBundleIconFile", found as the resources hold it, also
/// without its extension), or nothing.
[[nodiscard]] std::optional<QString> iconImagePath(const platform::Bundle &bundle);
/// "CFBundleName" when it is a string, else the display name of the bundle's path.
[[nodiscard]] QString displayName(const platform::Bundle &bundle);
/// True when "CFBundleSignature" is "dplt".
[[nodiscard]] bool hasDpltSignature(const platform::Bundle &bundle);

} // namespace BundleUtils

/// Shows items in the file manager.
namespace Workspace {
/// Opens a file-manager window that selects the item; nothing happens for an empty URL.
/// `mayBeLocked` does not change what the user sees.
void revealInFinderUrl(const QUrl &url, bool mayBeLocked = false);
} // namespace Workspace

/// Runs `completion` the first time it is asked for `key` (a key of the standard user defaults);
/// the mark is stored before the block runs. True when the block ran.
bool performOnceAtPoint(const QString &key, const std::function<void()> &completion);

/// The one rule for a path on screen: as the system would show it, whatever folder this
/// machine keeps the system's tree in. A path in the home folder reads "~/…" ("~" for the home
/// folder itself), any other path of the tree its logical form ("/Library/…",
/// "/Applications/…"); a path outside the tree stays as it is, and so does any text that is not
/// an absolute path.
class DisplayPathUtility final
{
public:
    DisplayPathUtility() = delete;
    /// The user's home folder (`SystemRoot::home()`, read on every call).
    [[nodiscard]] static QString homeFolder();
    /// The home folder joined with "Downloads", "Documents", "Pictures", "Music", "Public",
    /// "Desktop", "Movies" and "Applications", in this order.
    [[nodiscard]] static QStringList standardFolderPaths();
    /// The path as shown (see the class comment).
    [[nodiscard]] static QString convertPath(const QString &path);
};

/// Design numbers.
enum class FigmaNumbers { standard = 0 };
[[nodiscard]] constexpr double value(FigmaNumbers) { return 24.0; }
[[nodiscard]] std::optional<FigmaNumbers> figmaNumbers(int rawValue);

/// Walks a folder tree for the sub-application searcher of the knowledge base.
class SubdomainAppsSearcher final
{
public:
    SubdomainAppsSearcher() = delete;
    /// Visits every item below `root` (hidden items and package contents included, links not
    /// followed), parents before children, with its URL and whether it is a folder. When the
    /// visitor answers false, the item's descendants are skipped.
    static void collectApplications(const QUrl &root, const std::function<bool(const QUrl &, bool)> &visitor);
};

} // namespace purgo
