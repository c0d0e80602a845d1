#pragma once

#include "engine/files/DepFileItem.h"
#include "platform/Bundle.h"
#include "engine/removal-protocols/RemovedItemDataCollected.h"
#include "engine/removal-protocols/UnifiedRemoveProtocols.h"

#include <QtCore/QVariant>

#include <functional>
#include <mutex>
#include <optional>

namespace purgo {

class BundleDepFileItem;
class DefaultApplicationItem;
using BundleDepFileItemPtr = std::shared_ptr<BundleDepFileItem>;

/// Group types of bundles (the first rows of the group-type table).
namespace BundleGroupType {
constexpr std::int32_t None = -1;
constexpr std::int32_t Application = 0;
constexpr std::int32_t PreferencePane = 1;
constexpr std::int32_t KernelExtension = 2;
} // namespace BundleGroupType

/// A dependency file item for a bundle (an application, a preference pane or a kernel
/// extension) with its identifier, names, version and where it lies. The facts are read when
/// the item is made; `refreshDisplayNameAndVersionNumber` reads names and version again.
///
///     if (auto bundle = BundleDepFileItem::CreateFromFileItem(item, BundleGroupType::None))
///         qDebug() << bundle->getBundleID() << bundle->getDisplayName() << bundle->getVersion();
class BundleDepFileItem final : public DepFileItem, public UnifiedRemoveItemInfoGenerator
{
public:
    BundleDepFileItem(Private, const FileItemPtr &fileItem, platform::BundlePtr bundle, std::int32_t groupType);

    /// 0 for an application, 1 for a name ending in ".prefPane", 2 for one ending in "kext"
    /// (ignoring case, no dot needed), else -1.
    [[nodiscard]] static std::int32_t GroupTypeByFileName(const QString &path);
    [[nodiscard]] static bool IsAppInfoDepGroup(std::int32_t groupType);
    /// A bundle item when the file is a bundle that opens and a group type results (from the
    /// name, else `groupType`); otherwise null.
    [[nodiscard]] static BundleDepFileItemPtr CreateFromFileItem(const FileItemPtr &fileItem, std::int32_t groupType);
    /// `item` itself when it is a bundle item; else one made from its file item and group type.
    [[nodiscard]] static BundleDepFileItemPtr ConvertFromDepFileItem(const DepFileItemPtr &item);
    /// The path contains ".framework/" or ".plugin/", ignoring case.
    [[nodiscard]] static bool isPathInFramework(const QString &path);
    /// Case-insensitive substring test; false when either text is null.
    [[nodiscard]] static bool str(const QString &string, const QString &contains);

    [[nodiscard]] bool isBundleDepItem() const override { return true; }

    /// Makes the document-type items of an application from its bundle, Info.plist, bundle
    /// identifier and display name. The default-applications model installs it at start-up.
    using ExtensionsListFactory = std::function<QList<std::shared_ptr<DefaultApplicationItem>>(
        const platform::BundlePtr &bundle, const QVariantMap &info, const QString &bundleID, const QString &appName)>;
    static void setExtensionsListFactory(ExtensionsListFactory factory);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasExtensionsListFactory();
    /// The document-type items of this bundle through the installed factory; empty without one
    /// or without an Info.plist.
    [[nodiscard]] QList<std::shared_ptr<DefaultApplicationItem>> createExtansionsList();

    /// Made from the path on first need when none was given.
    [[nodiscard]] platform::BundlePtr getBundle();
    [[nodiscard]] std::optional<QVariantMap> getBundleInfoDictionary() const;
    void refreshDisplayNameAndVersionNumber();

    /// The bundle's value for `key` when it is a non-empty string.
    [[nodiscard]] std::optional<QString> getBundleObjectForKey(const QString &key) const;
    [[nodiscard]] std::optional<QString> getBundleNameFromBundle() const { return getBundleObjectForKey(QStringLiteral("CFBundleName")); }
    [[nodiscard]] std::optional<QString> getBundleExecutableNameFromBundle() const
    {
        return getBundleObjectForKey(QStringLiteral("CFBundleExecutable"));
    }
    /// For an application the file manager's name without extensions; else "CFBundleName".
    [[nodiscard]] std::optional<QString> getDisplayNameFromBundle() const;
    /// A preference pane's icon file, when it names one.
    [[nodiscard]] std::optional<QString> getPreferencesPaneIcon();
    /// The pane's icon for a preference pane with one; otherwise the bundle's path.
    [[nodiscard]] QString getIconPath();

    [[nodiscard]] const QString &getPath() const { return m_sPath; }
    [[nodiscard]] const QString &getBundleID() const { return m_sBundleID; }
    [[nodiscard]] const QString &getDisplayName() const { return m_sDisplayName; }
    [[nodiscard]] const QString &getBinaryName() const { return m_sBinaryName; }
    [[nodiscard]] const QString &getVersion() const { return m_sVersion; }
    [[nodiscard]] bool isSystem() const { return m_bIsSystem; }
    [[nodiscard]] bool isInFramework() const { return m_bIsInFramework; }
    [[nodiscard]] bool isInVolumes() const { return m_bIsInVolumes; }
    [[nodiscard]] bool isAtAdditionalPath() const { return m_bIsAtAdditionalPath; }
    [[nodiscard]] bool isVisibleByUser() const { return m_bIsVisibleByUser; }
    /// Setting true also clears `isInSkipList`.
    void setIsVisibleByUser(bool visible);
    /// In an additional scan location, or not under "/Volumes/".
    [[nodiscard]] bool isInAppropriateForDisplayPath() const;
    [[nodiscard]] bool isInOtherApp() const { return parentBundlePath().has_value(); }
    [[nodiscard]] std::optional<QString> parentAppPath() const { return parentBundlePath(); }

    /// The removal report's record of this bundle: its display name, version and identifier,
    /// typed 5 for a ".prefPane", 4 for a ".saver", else 1 when the bundle is sandboxed and 0
    /// when it is not.
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;

    /// The path of the bundle that contains this one (atomic property).
    [[nodiscard]] std::optional<QString> parentBundlePath() const;
    void setParentBundlePath(const std::optional<QString> &path);

    /// The shallowest ancestor of `path`, other than its immediate parent, that is an
    /// application bundle or whose name ends in ".prefpane" or ".kext" (any case).
    [[nodiscard]] static std::optional<QString> parentBundlePathForPath(const QString &path);
    /// The name the file manager shows without an extension that is the path's own.
    [[nodiscard]] static QString displayNameWithoutExtensionsAtPath(const QString &path);

private:
    /// `bundle` (may be null) is the bundle at `path` whose Info.plist was read already.
    void initDataUsingPath(const QString &path, const platform::Bundle *bundle);
    void calculateDisplayAndBinaryName();

    QString m_sPath;
    platform::BundlePtr m_pBundle;
    std::optional<QVariantMap> m_pBundleInfo;
    QString m_sBundleID;
    QString m_sDisplayName;
    QString m_sBinaryName;
    QString m_sVersion;
    bool m_bIsVisibleByUser = true;
    bool m_bIsInFramework = false;
    bool m_bIsInVolumes = false;
    bool m_bIsAtAdditionalPath = false;
    bool m_bIsSystem = false;
    mutable std::mutex m_parentLock;
    std::optional<QString> m_parentBundlePath;
};

} // namespace purgo
