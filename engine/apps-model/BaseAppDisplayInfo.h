#pragma once

#include "engine/apps/BundleIdentifierNames.h"
#include "engine/apps-model/AppSecurityState.h"
#include "engine/apps/NotarizationState.h"
#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class AppDependencyItem;

/// Where the names of leftover entries come from. A null member means the shared service: the
/// leftover names storage, and the knowledge base's common domains.
struct LeftoverNameSources
{
    /// The stored name of an application by bundle identifier (any letter case), or none.
    std::function<std::optional<QString>(const QString &bundleId)> storedName;
    CommonDomainTest isCommon;
};

/// Everything the applications list, the details pane and the removal review show about an
/// application entry: names, version, dates, icon, the leftover flag and the signature facts.
/// The entry's own answers (display name, binary name, version, dates, icon) are read from it.
///
/// A plain record created empty with its entry and written on the main thread by the entry's
/// refreshes and security lookups; writes send no notice (the writers notify).
///
///     info->setDisplayName(u"Editor"_s);
///     const QImage icon = info->displayIcon();
class BaseAppDisplayInfo final
{
public:
    BaseAppDisplayInfo() = default;
    BaseAppDisplayInfo(const BaseAppDisplayInfo &) = delete;
    BaseAppDisplayInfo &operator=(const BaseAppDisplayInfo &) = delete;

    /// The name of a leftover entry derived once from its bundle identifier.
    [[nodiscard]] const std::optional<QString> &cachedDiplayBundleId() const { return m_cachedDiplayBundleId; }
    void setCachedDiplayBundleId(const std::optional<QString> &value) { m_cachedDiplayBundleId = value; }
    /// The dependency item of the application bundle itself.
    [[nodiscard]] const std::shared_ptr<AppDependencyItem> &mainBundleDependencyItem() const { return m_mainBundleDependencyItem; }
    void setMainBundleDependencyItem(const std::shared_ptr<AppDependencyItem> &item) { m_mainBundleDependencyItem = item; }
    /// True while no application bundle path is known.
    [[nodiscard]] bool isLeftover() const { return m_isLeftover; }
    void setIsLeftover(bool leftover) { m_isLeftover = leftover; }
    /// The icon file, or the bundle whose icon is shown.
    [[nodiscard]] const std::optional<QString> &pathToIcon() const { return m_pathToIcon; }
    void setPathToIcon(const std::optional<QString> &path) { m_pathToIcon = path; }
    [[nodiscard]] const std::optional<QString> &displayName() const { return m_displayName; }
    void setDisplayName(const std::optional<QString> &name) { m_displayName = name; }
    /// The name shown for a leftover entry.
    [[nodiscard]] const std::optional<QString> &alternativeDisplayName() const { return m_alternativeDisplayName; }
    void setAlternativeDisplayName(const std::optional<QString> &name) { m_alternativeDisplayName = name; }
    /// False when two or more leftover entries show the same name (compared in lower case).
    [[nodiscard]] bool alternativeDisplayNameIsUnique() const { return m_alternativeDisplayNameIsUnique; }
    void setAlternativeDisplayNameIsUnique(bool unique) { m_alternativeDisplayNameIsUnique = unique; }
    [[nodiscard]] const std::optional<QString> &version() const { return m_version; }
    void setVersion(const std::optional<QString> &version) { m_version = version; }
    [[nodiscard]] const std::optional<QString> &binaryName() const { return m_binaryName; }
    void setBinaryName(const std::optional<QString> &name) { m_binaryName = name; }
    [[nodiscard]] const std::optional<QDateTime> &creationDate() const { return m_creationDate; }
    void setCreationDate(const std::optional<QDateTime> &date) { m_creationDate = date; }
    [[nodiscard]] const std::optional<QDateTime> &lastAccessDate() const { return m_lastAccessDate; }
    void setLastAccessDate(const std::optional<QDateTime> &date) { m_lastAccessDate = date; }
    [[nodiscard]] const std::optional<QDateTime> &lastModifDate() const { return m_lastModifDate; }
    void setLastModifDate(const std::optional<QDateTime> &date) { m_lastModifDate = date; }
    [[nodiscard]] bool hasAppWith32bitOnlyArchitecture() const { return m_hasAppWith32bitOnlyArchitecture; }
    void setHasAppWith32bitOnlyArchitecture(bool only32bit) { m_hasAppWith32bitOnlyArchitecture = only32bit; }
    /// The developer name of the code signature; "" for code without signing certificates.
    [[nodiscard]] const std::optional<QString> &developerName() const { return m_developerName; }
    void setDeveloperName(const std::optional<QString> &name) { m_developerName = name; }
    /// Never null.
    [[nodiscard]] const NotarizationStateWrapperPtr &notarizationState() const { return m_notarizationState; }
    void setNotarizationState(NotarizationStateWrapperPtr state);

    /// The warning state of the notarisation and the developer name.
    [[nodiscard]] AppSecurityState securityState() const;
    /// The remains icon for a leftover; else the icon file (unless it names an application
    /// bundle) or the workspace's icon of the path; else the generic document icon.
    [[nodiscard]] QImage displayIcon() const;
    /// The leftover name, with " (identifier)" appended while it is not unique; none without a
    /// leftover name.
    [[nodiscard]] std::optional<QString> displayBundleIdentifier(const AppsContainer &item, const QString &bundleIdentifier);
    /// The alternative name, else the cached leftover name.
    [[nodiscard]] std::optional<QString> leftoverDisplayName(const AppsContainer &item, const QString &bundleIdentifier);
    /// For a leftover with an identifier: the identifier's short name, re-cased by
    /// `LeftoverNames::refineCapitalization`, capitalised unless it holds a "."; computed once.
    [[nodiscard]] std::optional<QString> cachedLeftoverName(const AppsContainer &item, const QString &bundleIdentifier,
                                                            const CommonDomainTest &isCommon = {});

    /// The last step of filling a leftover's information: a leftover without a display name and
    /// without an alternative name gets one, from the names storage (by bundle identifier), else
    /// from its sandbox container folder, else from folders named after its team identifier,
    /// else from the folders named after its product, else from the bundle name its saved state
    /// or preferences state; a name found is re-cased by `LeftoverNames::refineCapitalization`.
    /// Once set it stays, except a name from a saved state or preferences, which a better source
    /// found later (its folders arrive after those files) replaces.
    void resolveAlternativeDisplayName(const AppsContainer &item, const LeftoverNameSources &sources = {});
    /// The display name of the entry, in a "Containers" group, at "~/Library/Containers/<bundle
    /// identifier>" (path compared ignoring case), unless that name contains the identifier; the
    /// last such entry wins. True when one was taken.
    bool alternativeNameFromContainerFolder(const AppsContainer &item);
    /// The product's own spelling from a folder of the entry in a Library's "Application
    /// Support" or "Logs" folder: one whose letters and digits are those of the identifier's
    /// last component ("Diff Viewer" for "com.vendor.DiffViewer"), or, for a vendor's identifier
    /// ("com.sable"), the one folder there named after something other than the vendor ("Color
    /// Picker"). Names with a dot (identifiers, files) are passed over. True when one was taken.
    bool alternativeNameFromProductFolders(const AppsContainer &item);
    /// The bundle name that the entry's own files state: a saved state in a Library's "Saved
    /// Application State" folder ("<identifier>.savedState", its property lists read) or a
    /// preferences file in a Library's "Preferences" folder ("<identifier>.plist"), whose
    /// identifier is the entry's (letter case ignored) or, for a vendor's identifier ("com.sable"),
    /// one of the vendor's ("com.sable.ColorPicker"). Read by `LeftoverNames::bundleNameInFile`,
    /// each file once for this entry. Taken when exactly one name (letters and digits compared,
    /// case ignored) is stated; links are not followed. True when one was taken.
    bool alternativeNameFromBundleNameFiles(const AppsContainer &item);
    /// For a bundle identifier that is nothing but a team identifier or group prefix: the vendor
    /// part (5 characters or more) of the earliest-created "Application Support" or "Containers"
    /// entry whose name holds the identifier, capitalised.
    void alternativeNameFromTeamFolders(const AppsContainer &item, const CommonDomainTest &isCommon = {});

    /// The "remains_item_icon" image (drawn by us).
    [[nodiscard]] static QImage remainsItemIcon();

private:
    std::optional<QString> m_cachedDiplayBundleId;
    std::shared_ptr<AppDependencyItem> m_mainBundleDependencyItem;
    bool m_isLeftover = true;
    std::optional<QString> m_pathToIcon;
    std::optional<QString> m_displayName;
    std::optional<QString> m_alternativeDisplayName;
    /// The alternative name came from a saved state or preferences file.
    bool m_alternativeNameFromFiles = false;
    /// The bundle names read from the entry's saved states and preferences, by file path.
    QHash<QString, std::optional<QString>> m_bundleNamesByFile;
    bool m_alternativeDisplayNameIsUnique = true;
    std::optional<QString> m_version;
    std::optional<QString> m_binaryName;
    std::optional<QDateTime> m_creationDate;
    std::optional<QDateTime> m_lastAccessDate;
    std::optional<QDateTime> m_lastModifDate;
    bool m_hasAppWith32bitOnlyArchitecture = false;
    std::optional<QString> m_developerName;
    NotarizationStateWrapperPtr m_notarizationState = std::make_shared<NotarizationStateWrapper>();
};

using BaseAppDisplayInfoPtr = std::shared_ptr<BaseAppDisplayInfo>;

/// The leftover-name helpers of display information.
namespace LeftoverNames {

/// `name` in the letter case of the first dependency item (groups in the list's fast order)
/// whose name holds it (compared ignoring case; only the first occurrence in that name counts)
/// with more upper-case characters than `name` but not only upper-case characters; `name`
/// unchanged when no item gives such a spelling. Inner capitals such as "VenDor" come back;
/// "VENDOR" does not.
[[nodiscard]] QString refineCapitalization(const AppsContainer &item, const QString &name);

/// The number of characters (extended grapheme clusters) of `text`, and how many of them are
/// upper-case: a single scalar with the Unicode property Uppercase, or a cased character that
/// upper-casing leaves unchanged.
struct CharacterCounts
{
    int characters = 0;
    int upperCase = 0;
};
[[nodiscard]] CharacterCounts countCharacters(QStringView text);

/// The application's own name that a property list written for the bundle `identifier` states:
/// in the top-level dictionary, or in each of the first 64 dictionaries of a top-level array
/// (a saved state's windows list), the first of "CFBundleDisplayName", "CFBundleName" and
/// "NSApplicationName" that holds a name. A dictionary whose "CFBundleIdentifier" names another
/// bundle is passed over. A name is text, trimmed, of 1 to 100 characters with a letter or digit,
/// without control characters, "/" or an unexpanded "$(" build variable, and not the identifier
/// itself. No other key counts (a window's title is no name). None when nothing is stated, or
/// when the dictionaries state names that differ in their letters and digits (case ignored).
[[nodiscard]] std::optional<QString> bundleNameInPropertyList(const QVariant &value, const QString &identifier);

/// `bundleNameInPropertyList` of a file: read only when it is a regular file (never waited on)
/// of at most `MaxBundleNameFileSize` bytes that parses as a property list; none otherwise.
[[nodiscard]] std::optional<QString> bundleNameInFile(const QString &path, const QString &identifier);
inline constexpr qint64 MaxBundleNameFileSize = qint64(2) * 1024 * 1024;

} // namespace LeftoverNames

} // namespace purgo
