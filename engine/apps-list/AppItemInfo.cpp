/*
 * Reads the document types that a bundle declares, folds the copies found of one application into
 * one set of display facts, and sorts byte totals into size bands. For document types, two readers
 * bring the two kinds of declaration into one shape and hand it to a common factory, which checks
 * it and claims its extensions in a set that both readers share. The collector is fed one item per
 * call and keeps its running result in its own fields, so for the facts that the first copy
 * decides the order of the calls matters.
 */
#include "engine/apps-list/AppItemInfo.h"

#include "engine/texts/AppModelLocalizable.h"
#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "platform/SystemRoot.h"
#include "platform/UniformTypes.h"
#include "foundation/utilities/SystemUtilities.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace purgo {

namespace {

/// The icon file of a declaration: the bundle's resource of that name with the type ".icns",
/// else the resource of exactly that name; none for a name that is no text or is not found.
QVariant iconPathForName(const QVariant &name, const platform::BundlePtr &bundle)
{
    // A missing key gives an invalid QVariant, which is no text either, so a declaration without
    // an icon also leaves here. The result has to be invalid or a text, because
    // CreateWithExtensions refuses a declaration with any other icon value.
    if (name.typeId() != QMetaType::QString || !bundle)
        return {};
    const QString text = name.toString();
    QString found = bundle->pathForResource(text, QStringLiteral("icns"));
    // The second lookup serves names that already carry their ending: "Doc.icns" is asked for as
    // it stands, with an empty type.
    if (found.isEmpty())
        found = bundle->pathForResource(text, QString());
    return found.isEmpty() ? QVariant() : QVariant(found);
}

QString bundleFileName(const platform::BundlePtr &bundle)
{
    // The last path component with its ending: "/Applications/Sample.app" gives "Sample.app".
    return bundle ? QFileInfo(bundle->bundlePath()).fileName() : QString();
}

bool isNonEmptyList(const QVariant &value)
{
    // Strict about the type: a QStringList does not count, although toList could convert it, and
    // neither does a single text.
    return value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// AppItemSupportedFileType

AppItemSupportedFileType::AppItemSupportedFileType(const QStringList &extensions, std::optional<QString> iconPath,
                                                   QString name, QString appName, bool open)
    : m_sIconPath(std::move(iconPath)), m_sName(std::move(name)), m_appName(std::move(appName)), m_open(open)
{
    for (const QString &extension : extensions)
        if (!extension.isEmpty())
            m_arrExtensions.append(extension);
}

QList<AppItemSupportedFileTypePtr> AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundle(
    const platform::BundlePtr &bundle, const QVariant &bundleInfo)
{
    QList<AppItemSupportedFileTypePtr> types;
    if (!bundle || bundleInfo.typeId() != QMetaType::QVariantMap)
        return types;
    const QVariantMap info = bundleInfo.toMap();
    // One set for both loops, so their order matters: if a document type and an exported type both
    // name "abc", the document type gets it, and the exported one keeps its other extensions or is
    // dropped when it has none.
    UsedExtensions used;
    const QVariant documents = info.value(QStringLiteral("CFBundleDocumentTypes"));
    if (documents.typeId() == QMetaType::QVariantList)
        for (const QVariant &declaration : documents.toList())
            if (auto type = CreateSupportedFileTypeWithInfo(declaration, bundle, used))
                types.append(type);
    const QVariant exported = info.value(QStringLiteral("UTExportedTypeDeclarations"));
    if (exported.typeId() == QMetaType::QVariantList)
        for (const QVariant &declaration : exported.toList())
            if (auto type = CreateSupportedFileTypeWithUTExportedTypeInfo(declaration, bundle, used))
                types.append(type);
    return types;
}

AppItemSupportedFileTypePtr AppItemSupportedFileType::CreateSupportedFileTypeWithInfo(const QVariant &value,
                                                                                      const platform::BundlePtr &bundle,
                                                                                      UsedExtensions &usedExtensions)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return nullptr;
    const QVariantMap info = value.toMap();
    QVariant extensions = info.value(QStringLiteral("CFBundleTypeExtensions"));
    // Only a missing key leads to the content types. A key that is present but empty or of the
    // wrong type is refused further down.
    if (!extensions.isValid()) {
        // Declared through a content type only: the extensions of the system's declaration.
        const QVariant contentTypes = info.value(QStringLiteral("LSItemContentTypes"));
        if (!isNonEmptyList(contentTypes))
            return nullptr;
        // Just the first content type is looked up; if the system has no declaration for it, the
        // later ones are not tried.
        const std::optional<QVariantMap> declaration = platform::UniformTypes::declaration(contentTypes.toList().first().toString());
        if (!declaration)
            return nullptr;
        extensions = declaration->value(platform::UniformTypes::TagSpecificationKey)
                         .toMap()
                         .value(platform::UniformTypes::FilenameExtensionTag);
        // Converting a missing tag specification gives an empty map, so that case ends at this
        // test too.
        if (extensions.typeId() != QMetaType::QVariantList)
            return nullptr;
    }
    if (!isNonEmptyList(extensions))
        return nullptr;
    return CreateWithExtensions(extensions, iconPathForName(info.value(QStringLiteral("CFBundleTypeIconFile")), bundle),
                                info.value(QStringLiteral("CFBundleTypeName")), usedExtensions, bundleFileName(bundle), true);
}

AppItemSupportedFileTypePtr AppItemSupportedFileType::CreateSupportedFileTypeWithUTExportedTypeInfo(
    const QVariant &value, const platform::BundlePtr &bundle, UsedExtensions &usedExtensions)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return nullptr;
    const QVariantMap info = value.toMap();
    const QVariant tags = info.value(QStringLiteral("UTTypeTagSpecification"));
    if (tags.typeId() != QMetaType::QVariantMap)
        return nullptr;
    QVariant extensions = tags.toMap().value(QStringLiteral("public.filename-extension"));
    // The tag may be one text instead of a list: "abc" becomes a list with the single entry "abc",
    // the shape the factory expects.
    if (extensions.typeId() == QMetaType::QString)
        extensions = QVariantList{extensions};
    if (!isNonEmptyList(extensions))
        return nullptr;
    // The choice goes by the key and not by the file: if UTTypeIconName is present, UTTypeIconFile
    // is not read, even when no resource of the first name is found.
    QVariant iconName = info.value(QStringLiteral("UTTypeIconName"));
    if (!iconName.isValid())
        iconName = info.value(QStringLiteral("UTTypeIconFile"));
    return CreateWithExtensions(extensions, iconPathForName(iconName, bundle), info.value(QStringLiteral("UTTypeDescription")),
                                usedExtensions, bundleFileName(bundle), false);
}

AppItemSupportedFileTypePtr AppItemSupportedFileType::CreateWithExtensions(const QVariant &extensions, const QVariant &iconPath,
                                                                           const QVariant &name, UsedExtensions &usedExtensions,
                                                                           const QString &appName, bool open)
{
    // A declaration without a name is refused here, before its extensions are looked at.
    if (!isNonEmptyList(extensions) || name.typeId() != QMetaType::QString)
        return nullptr;
    if (iconPath.isValid() && iconPath.typeId() != QMetaType::QString)
        return nullptr;
    QStringList fresh;
    for (const QVariant &extension : extensions.toList()) {
        if (extension.typeId() != QMetaType::QString)
            continue;
        const QString text = extension.toString();
        // The comparison is exact and case-sensitive. With "txt" already taken, the list "txt",
        // "TXT", "md", "md" leaves "TXT" and "md".
        if (!usedExtensions.contains(text) && !fresh.contains(text))
            fresh.append(text);
    }
    if (fresh.isEmpty())
        return nullptr;
    // Claimed only after every check has passed, so a refused declaration takes no extension away
    // from those that follow it.
    for (const QString &text : fresh)
        usedExtensions.insert(text);
    return std::make_shared<AppItemSupportedFileType>(
        fresh, iconPath.isValid() ? std::optional<QString>(iconPath.toString()) : std::nullopt, name.toString(), appName, open);
}

QImage AppItemSupportedFileType::getIcon(bool noFallback) const
{
    // A recorded path decides alone: if the file cannot be loaded, the result is a null image and
    // not the workspace icon.
    if (m_sIconPath)
        return QImage(*m_sIconPath);
    // The list can be empty, since the constructor drops empty texts, and first() needs an
    // element.
    if (!noFallback && !m_arrExtensions.isEmpty())
        return WorkspaceIcons::iconForFileType(m_arrExtensions.first());
    return {};
}

// ---------------------------------------------------------------------------------------------
// SupportedFileTypesGroup

QString SupportedFileTypesGroup::localizedGroupName()
{
    return AppModelLocalizable::supportedFileTypesGroupName();
}

MessagePopoverInfoImpl SupportedFileTypesGroup::messageInfo()
{
    return MessagePopoverInfoImpl{AppModelLocalizable::supportedFileTypesGroupDescription(), std::nullopt, std::nullopt};
}

QList<AppItemSupportedFileTypePtr> createListOfAllSupportedFileTypesFromBunle(BundleDepFileItem &bundle)
{
    const std::optional<QVariantMap> info = bundle.getBundleInfoDictionary();
    // Without an Info dictionary an invalid QVariant goes in, which the type test of the callee
    // turns into an empty list.
    return AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundle(bundle.getBundle(),
                                                                               info ? QVariant(*info) : QVariant());
}

// ---------------------------------------------------------------------------------------------
// AppItemInfoCollector

void AppItemInfoCollector::updateUsingAppDepItem(const std::shared_ptr<AppDependencyItem> &item)
{
    if (!item)
        return;
    const QString path = item->getPathOfItem();
    bHasPath = true;
    const bool only32bit = Is32bitOnlyExecutableArchitectureCollector::shared()->valueFor(path);
    // One copy that is 32-bit only is enough to set this for the whole application, and later
    // copies do not clear it.
    hasAppWith32bitOnlyArchitecture = hasAppWith32bitOnlyArchitecture || only32bit;

    // "/Applications" of the system root the program works in.
    const QString applications = platform::SystemRoot::resolve(QStringLiteral("/Applications"));
    // The first copy inside the folder keeps this slot. The slot below takes the first item
    // wherever it lies, so mainBundleDepItem has an answer even if no copy is in the folder.
    if (!bundleItemInApplicationsFolder && platform::SystemRoot::isStrictlyInside(path, applications))
        bundleItemInApplicationsFolder = item;
    if (!anyBundleItem)
        anyBundleItem = item;

    if (!sRealBinaryName) {
        QString name = QFileInfo(path).fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // Only the last ending is cut: "My.App.app" gives "My.App". A dot at position 0 starts no
        // ending, so ".hidden" stays whole, as does a name without a dot.
        if (dot > 0)
            name.truncate(dot);
        sRealBinaryName = name.isEmpty() ? QStringLiteral("app") : name;
    }

    // Null when the item's file is not a bundle. Such an item still counts for path, architecture
    // and dates, but gives no version, icon or document types.
    const auto bundle = std::dynamic_pointer_cast<BundleDepFileItem>(item->getDepFileItem());
    std::optional<QString> itemVersion;
    if (bundle && !bundle->getVersion().isEmpty()) {
        itemVersion = bundle->getVersion();
    } else if (bundle) {
        // A bundle that states only its build: that is the version it shows, as its updates read it.
        const QVariant build = bundle->getBundleInfoDictionary().value_or(QVariantMap()).value(QStringLiteral("CFBundleVersion"));
        if (build.typeId() == QMetaType::QString && !build.toString().trimmed().isEmpty())
            itemVersion = build.toString();
    }
    // Has to be worked out before `version` is overwritten, as the icon and display name below
    // depend on it. With copies 1.2, 2.0 and 1.9, the first fills the version, the second replaces
    // it and the third changes nothing.
    const bool isNewer = version && itemVersion && isVersionNewerWithCompareVersion(*itemVersion, *version);
    if (!version || isNewer)
        version = itemVersion;

    if (bundle) {
        // Icons are kept apart by architecture so that pathToIcon can prefer a copy that is not
        // 32-bit only. The first copy of each kind fills its slot even if its version is older
        // than the recorded one.
        std::optional<QString> &iconSlot = only32bit ? pathToIcon32bit : pathToIcon64bit;
        if (!iconSlot || isNewer)
            iconSlot = bundle->getIconPath();
        if (!sDisplayName || isNewer)
            sDisplayName = bundle->getDisplayNameFromBundle();
        if (!sBundleName)
            sBundleName = bundle->getBundleNameFromBundle();
        if (!sBinaryName)
            sBinaryName = bundle->getBundleExecutableNameFromBundle();
        // An empty list fills the optional too, so a first bundle without document types settles
        // the answer and later copies are not read.
        if (!arrSupportedFileTypes)
            arrSupportedFileTypes = createListOfAllSupportedFileTypesFromBunle(*bundle);
        if (!extensions)
            extensions = bundle->createExtansionsList();
    }

    const std::optional<QDateTime> created = item->getCreationDate();
    // A copy without a date never replaces a known one. Here the smaller date wins, while for
    // access and modification below the larger one does.
    if (!pCreationDate || (created && *created < *pCreationDate))
        pCreationDate = created;
    const std::optional<QDateTime> accessed = item->getLastAccessDate();
    if (!pLastAcessDate || (accessed && *accessed > *pLastAcessDate))
        pLastAcessDate = accessed;
    const std::optional<QDateTime> modified = item->getLastModificationDate();
    if (!lastModificationDate || (modified && *modified > *lastModificationDate))
        lastModificationDate = modified;
}

// ---------------------------------------------------------------------------------------------
// Size bands

SizeCategory sizeCategoryForSize(std::uint64_t size)
{
    // Each band excludes its upper limit: 99,999 bytes is lessThan100KB, 100,000 is lessThan1MB
    // and 1,000,000,000 is over1gb. The tests must stay in rising order, because each relies on
    // those above it having failed.
    if (size < 100000)
        return SizeCategory::lessThan100KB;
    if (size < 1000000)
        return SizeCategory::lessThan1MB;
    if (size < 10000000)
        return SizeCategory::from1mbTo10MB;
    if (size < 100000000)
        return SizeCategory::from10mbTo100MB;
    if (size < 1000000000)
        return SizeCategory::from100mbTo1GB;
    return SizeCategory::over1gb;
}

SizeCategory sizeCategoryOfEntry(const AppsContainer &entry, bool withNewest)
{
    if (withNewest && entry.isNewest())
        return SizeCategory::newest;
    const auto container = entry.dependenciesContainer();
    const std::int64_t total = container ? container->getTotalSize() : 0;
    // The total is signed, and converting -1 directly would give 18,446,744,073,709,551,615 and
    // the band over1gb. Raised to 0 first, it falls into lessThan100KB, as does an entry without a
    // container.
    return sizeCategoryForSize(std::uint64_t(std::max<std::int64_t>(total, 0)));
}

} // namespace purgo
