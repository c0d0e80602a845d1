#pragma once

#include "engine/apps/protocols/AppsContainer.h"
#include "platform/Bundle.h"
#include "foundation/utilities/MessagePopoverInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

class AppDependencyItem;
class BundleDepFileItem;
class DefaultApplicationItem;
class AppItemSupportedFileType;
using AppItemSupportedFileTypePtr = std::shared_ptr<AppItemSupportedFileType>;

/// One document type an application declares in its Info.plist: its extensions (each belongs to
/// the first declaration of the bundle that names it), its icon file, its name, the declaring
/// bundle's file name, and whether the application opens it (false: it only exports it).
class AppItemSupportedFileType final
{
public:
    /// `initWithExtensions:withIconAtPath:andName:appName:`: empty extension texts are dropped.
    AppItemSupportedFileType(const QStringList &extensions, std::optional<QString> iconPath, QString name, QString appName,
                             bool open);

    /// Extensions taken by an earlier declaration of the same bundle.
    using UsedExtensions = QSet<QString>;

    /// Every declaration of "CFBundleDocumentTypes", then of "UTExportedTypeDeclarations";
    /// empty without a bundle or an Info dictionary.
    [[nodiscard]] static QList<AppItemSupportedFileTypePtr> CreateListOfAllSupportedFileTypesForBundle(
        const platform::BundlePtr &bundle, const QVariant &bundleInfo);
    [[nodiscard]] static AppItemSupportedFileTypePtr CreateSupportedFileTypeWithInfo(const QVariant &info,
                                                                                     const platform::BundlePtr &bundle,
                                                                                     UsedExtensions &usedExtensions);
    [[nodiscard]] static AppItemSupportedFileTypePtr CreateSupportedFileTypeWithUTExportedTypeInfo(
        const QVariant &info, const platform::BundlePtr &bundle, UsedExtensions &usedExtensions);
    /// Null unless the extensions are a non-empty list and the name a text; null too when every
    /// extension was taken before.
    [[nodiscard]] static AppItemSupportedFileTypePtr CreateWithExtensions(const QVariant &extensions, const QVariant &iconPath,
                                                                          const QVariant &name, UsedExtensions &usedExtensions,
                                                                          const QString &appName, bool open);

    [[nodiscard]] const QStringList &getExtensions() const { return m_arrExtensions; }
    [[nodiscard]] const QString &getDescription() const { return m_sName; }
    [[nodiscard]] const std::optional<QString> &iconPath() const { return m_sIconPath; }
    [[nodiscard]] const QString &appName() const { return m_appName; }
    [[nodiscard]] bool open() const { return m_open; }
    /// The icon file's image; without one, unless `noFallback`, the workspace icon of the first
    /// extension; else a null image.
    [[nodiscard]] QImage getIcon(bool noFallback) const;

private:
    QStringList m_arrExtensions;
    std::optional<QString> m_sIconPath;
    QString m_sName;
    QString m_appName;
    bool m_open;
};

/// The document types of an application, as one group of the details pane.
class SupportedFileTypesGroup final
{
public:
    explicit SupportedFileTypesGroup(QList<AppItemSupportedFileTypePtr> fileTypes) : m_fileTypes(std::move(fileTypes)) {}

    static inline const QString groupName = QStringLiteral("Supported Document Types");
    [[nodiscard]] static QString localizedGroupName();
    /// "File types supported by the application.", without a link.
    [[nodiscard]] static MessagePopoverInfoImpl messageInfo();

    [[nodiscard]] const QList<AppItemSupportedFileTypePtr> &fileTypes() const { return m_fileTypes; }
    [[nodiscard]] bool isOutlineViewItemExpanded() const { return m_isOutlineViewItemExpanded; }
    void setIsOutlineViewItemExpanded(bool expanded) { m_isOutlineViewItemExpanded = expanded; }

private:
    QList<AppItemSupportedFileTypePtr> m_fileTypes;
    bool m_isOutlineViewItemExpanded = true;
};

/// The document types of a bundle item (its Info.plist's declarations).
[[nodiscard]] QList<AppItemSupportedFileTypePtr> createListOfAllSupportedFileTypesFromBunle(BundleDepFileItem &bundle);

/// Folds the bundles and executables found for one application into one set of display facts:
/// the copy in "/Applications/" is the main one, the newest version gives the version, icon and
/// display name, the first copy seen the bundle name, executable name and document types, and
/// the dates span all copies.
class AppItemInfoCollector final
{
public:
    AppItemInfoCollector() = default;

    /// Takes one found item into account; null changes nothing.
    void updateUsingAppDepItem(const std::shared_ptr<AppDependencyItem> &item);

    [[nodiscard]] std::shared_ptr<AppDependencyItem> mainBundleDepItem() const
    {
        return bundleItemInApplicationsFolder ? bundleItemInApplicationsFolder : anyBundleItem;
    }
    [[nodiscard]] std::optional<QString> pathToIcon() const { return pathToIcon64bit ? pathToIcon64bit : pathToIcon32bit; }

    std::shared_ptr<AppDependencyItem> bundleItemInApplicationsFolder;
    std::shared_ptr<AppDependencyItem> anyBundleItem;
    bool bHasPath = false;
    bool hasAppWith32bitOnlyArchitecture = false;
    std::optional<QString> sDisplayName;
    std::optional<QString> sBundleName;
    std::optional<QString> sBinaryName;
    std::optional<QString> sRealBinaryName;
    std::optional<QString> version;
    std::optional<QDateTime> pCreationDate;
    std::optional<QDateTime> pLastAcessDate;
    std::optional<QDateTime> lastModificationDate;
    std::optional<QList<AppItemSupportedFileTypePtr>> arrSupportedFileTypes;
    std::optional<QList<std::shared_ptr<DefaultApplicationItem>>> extensions;
    std::optional<QString> pathToIcon64bit;
    std::optional<QString> pathToIcon32bit;
};

/// Decimal size units.
namespace FileSizeManager {
constexpr std::uint64_t fileSizeMultiplier = 1000;
constexpr std::uint64_t fileSizeKBMultiplier = 1000;
constexpr std::uint64_t fileSizeMBMultiplier = 1000000;
constexpr std::uint64_t fileSizeGBMultiplier = 1000000000;
} // namespace FileSizeManager

/// The size bands of the list's sections by size.
enum class SizeCategory { newest, lessThan100KB, lessThan1MB, from1mbTo10MB, from10mbTo100MB, from100mbTo1GB, over1gb };

/// The band of a total size in bytes.
[[nodiscard]] SizeCategory sizeCategoryForSize(std::uint64_t size);
/// The band of an entry: with `withNewest` a new entry is `newest`, otherwise its total size decides.
[[nodiscard]] SizeCategory sizeCategoryOfEntry(const AppsContainer &entry, bool withNewest);

} // namespace purgo
