/*
 * Builds the item for a bundle from its path and Info.plist and keeps the facts found there.
 * CreateFromFileItem settles the group type, turns away what is no bundle and opens the rest;
 * ConvertFromDepFileItem ends there too unless an answer is already at hand. The constructor reads
 * the dictionary, identifier and location first and derives names and version from them, so that
 * order has to stay. The factory for document-type items is shared by the whole program behind one
 * lock, while each item guards its parent path with its own.
 */
#include "engine/files/BundleDepFileItem.h"

#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/BundleExtensions.h"
#include "foundation/utilities/PropertyListReader.h"
#include "foundation/utilities/StringExtensions.h"
#include "engine/files/FileLayerServices.h"
#include "engine/files/internal/KeptFolders.h"
#include "platform/SystemRoot.h"

#include <QtCore/QFile>

#include <strings.h>
#include <sys/stat.h>

namespace purgo {

namespace {

// A path without a slash is returned whole, and one that ends in a slash gives an empty name:
// "/a/Foo.app" gives "Foo.app", "/a/Foo.app/" gives "".
QString fileNameOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// The text after the last full stop of the last path component: "a.tar.gz" gives "gz". A full stop
// in first place does not count, so ".hidden" has no extension, and neither has "name.".
QString pathExtension(const QString &name)
{
    const QString last = fileNameOfPath(name);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? last.mid(dot + 1) : QString();
}

// Takes off the extension and its full stop: for "Foo.app" it keeps 7 - 3 - 1 = 3 characters,
// "Foo". With an empty extension, as in "name.", the text stays whole.
QString deletingPathExtension(const QString &name)
{
    const QString extension = pathExtension(name);
    return extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
}

struct ExtensionsListFactorySlot
{
    std::mutex lock;
    BundleDepFileItem::ExtensionsListFactory factory;
};

// Made on first use, so code that runs during the static initialisation of another source file
// finds it ready.
ExtensionsListFactorySlot &extensionsListFactorySlot()
{
    static ExtensionsListFactorySlot slot;
    return slot;
}

// The slash at the end keeps out names that merely begin alike, such as "/VolumesOld/x", and also
// "/Volumes" itself.
bool isInsideVolumes(const QString &path)
{
    return path.startsWith(platform::SystemRoot::resolve(QStringLiteral("/Volumes")) + QLatin1Char('/'));
}

/// True when the applications search's walk has just listed the folder at `path` and found
/// none of the places a bundle keeps its Info.plist ("Contents", "Resources", "Info.plist";
/// letter case ignored, as the volume may): the folder has no Info dictionary, so it is no
/// application, and its listing says so without reading the folder again under the scan's
/// time limit. False whenever the listing cannot tell.
bool isListedFolderWithoutBundleInfo(const QString &path)
{
    internal::KeptFolders &kept = internal::KeptFolders::shared();
    // Asked first because it needs no file access. With nothing kept, or a listing no longer
    // fresh, the answer has to come from the disk in the usual way.
    if (kept.isEmpty() || !kept.isFresh())
        return false;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st {};
    // lstat does not follow a link, so a link to a folder gives false here. Device and inode then
    // pick the listing, however the path is spelled.
    if (encoded.isEmpty() || ::lstat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const std::shared_ptr<const internal::KeptFolder> listing = kept.find(st.st_dev, st.st_ino);
    if (!listing)
        return false;
    for (std::size_t index = 0; index < listing->size(); ++index) {
        const char *name = listing->name(listing->entry(index));
        if (::strcasecmp(name, "Contents") == 0 || ::strcasecmp(name, "Resources") == 0 || ::strcasecmp(name, "Info.plist") == 0)
            return false;
    }
    // Also reached for an empty listing. A folder that holds only "readme.txt" gives true, one
    // that holds "contents" gives false.
    return true;
}

} // namespace

// The base class takes the group type first, since the display name depends on it. `bundle` is
// moved into the member last because initDataUsingPath still reads it. A null `fileItem` gives an
// empty path, and the facts keep their defaults.
BundleDepFileItem::BundleDepFileItem(Private p, const FileItemPtr &fileItem, platform::BundlePtr bundle,
                                     std::int32_t groupType)
    : DepFileItem(p, fileItem, groupType)
{
    initDataUsingPath(fileItem ? fileItem->buildFullPath() : QString(), bundle.get());
    calculateDisplayAndBinaryName();
    m_pBundle = std::move(bundle);
}

std::int32_t BundleDepFileItem::GroupTypeByFileName(const QString &path)
{
    // The application test comes first, so its answer wins over the endings below.
    if (FileLayerServices::isApplicationAtPath(path))
        return BundleGroupType::Application;
    if (path.endsWith(QLatin1String(".prefPane"), Qt::CaseInsensitive))
        return BundleGroupType::PreferencePane;
    if (path.endsWith(QLatin1String("kext"), Qt::CaseInsensitive))
        return BundleGroupType::KernelExtension;
    return BundleGroupType::None;
}

bool BundleDepFileItem::IsAppInfoDepGroup(std::int32_t groupType)
{
    return groupType == BundleGroupType::Application || groupType == BundleGroupType::PreferencePane
        || groupType == BundleGroupType::KernelExtension;
}

BundleDepFileItemPtr BundleDepFileItem::CreateFromFileItem(const FileItemPtr &fileItem, std::int32_t groupType)
{
    if (!fileItem)
        return nullptr;
    const QString path = fileItem->buildFullPath();
    // The name decides, and `groupType` fills in only when the name says nothing: a path typed 1
    // by its name stays 1 even when 0 is passed.
    std::int32_t type = GroupTypeByFileName(path);
    if (type == BundleGroupType::None)
        type = groupType;
    if (type == BundleGroupType::None || isListedFolderWithoutBundleInfo(path))
        return nullptr;
    platform::BundlePtr bundle = BundleExtensions::applicationBundleAtPath(path);
    if (!bundle)
        return nullptr;
    return std::make_shared<BundleDepFileItem>(Private{}, fileItem, std::move(bundle), type);
}

BundleDepFileItemPtr BundleDepFileItem::ConvertFromDepFileItem(const DepFileItemPtr &item)
{
    if (!item)
        return nullptr;
    // The static cast relies on isBundleDepItem(): another class that returned true there would be
    // cast to the wrong type.
    if (item->isBundleDepItem())
        return std::static_pointer_cast<BundleDepFileItem>(item);
    // Worked out ahead, beside the separation (DepFileItem::prepareForSeparation).
    if (std::optional<BundleDepFileItemPtr> prepared = item->takePreparedBundle())
        return std::move(*prepared);
    // Reached only when nothing was prepared. A prepared null is an answer too and has been
    // returned above without a second try.
    return CreateFromFileItem(item->getFileItem(), item->getGroupType());
}

bool BundleDepFileItem::str(const QString &string, const QString &contains)
{
    // Null is not the same as empty here: an empty `contains` that is not null is found in any
    // text that is not null.
    if (string.isNull() || contains.isNull())
        return false;
    return string.contains(contains, Qt::CaseInsensitive);
}

namespace {

/// `path` holds `needle` in any case, as QString::contains(needle, Qt::CaseInsensitive) finds it,
/// for a needle that begins with a full stop: only a full stop folds to a full stop, so only the
/// places of the path's full stops are compared.
bool containsFromFullStop(QStringView path, QLatin1StringView needle)
{
    // Stops as soon as the needle no longer fits behind a full stop, since later ones leave even
    // less room; this also keeps sliced() in range. In "/L/A.b/Foo.Framework/x" the first full
    // stop fails the comparison and the second matches ".framework/".
    for (qsizetype at = path.indexOf(u'.'); at >= 0 && at + needle.size() <= path.size(); at = path.indexOf(u'.', at + 1)) {
        if (path.sliced(at, needle.size()).compare(needle, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// The slash in both needles means the path must go on below the folder: "/L/Foo.framework/Foo" is
// inside, "/L/Foo.framework" itself is not.
bool BundleDepFileItem::isPathInFramework(const QString &path)
{
    // Asked for every file placed: a search from each full stop instead of two case-folding
    // searches of the whole path.
    return containsFromFullStop(path, QLatin1StringView(".framework/")) || containsFromFullStop(path, QLatin1StringView(".plugin/"));
}

// Hands over the same application test that GroupTypeByFileName uses, so both agree on what an
// application is.
std::optional<QString> BundleDepFileItem::parentBundlePathForPath(const QString &path)
{
    return ApplicationDirectoryUtils::parentBundlePathForPath(path, FileLayerServices::isApplicationAtPath);
}

QString BundleDepFileItem::displayNameWithoutExtensionsAtPath(const QString &path)
{
    const QString name = StringFileManager::getDisplayNameAtPath(path);
    const QString extension = pathExtension(name);
    if (extension.isEmpty())
        return name;
    // Only the path's own extension is taken off. For "/a/Foo.app" the shown name "Foo.app"
    // becomes "Foo", but "Foo 2.5" stays whole, because "5" is not "app".
    if (extension == pathExtension(path))
        return deletingPathExtension(name);
    return name;
}

void BundleDepFileItem::initDataUsingPath(const QString &path, const platform::Bundle *bundle)
{
    if (path.isEmpty())
        return;
    m_sPath = path;
    // Also decides the reuse below: a bundle that keeps its Info.plist elsewhere reports another
    // path, and then the file under Contents is read instead.
    const QString infoPlist = path + QStringLiteral("/Contents/Info.plist");
    // The bundle read this very file a moment ago: its dictionary is taken instead of parsing
    // the file a second time.
    if (bundle && bundle->infoPlistPath() == infoPlist && !bundle->infoDictionary().isEmpty())
        m_pBundleInfo = bundle->infoDictionary();
    else
        m_pBundleInfo = propertyListDictionary(QUrl::fromLocalFile(infoPlist));
    if (m_pBundleInfo) {
        const QVariant identifier = m_pBundleInfo->value(QStringLiteral("CFBundleIdentifier"));
        // toString() would also turn a number into text, so the type is tested first. An
        // identifier that is not a string leaves m_sBundleID empty.
        if (identifier.metaType().id() == QMetaType::QString)
            m_sBundleID = identifier.toString();
    }
    m_bIsVisibleByUser = true;
    setParentBundlePath(parentBundlePathForPath(path));
    m_bIsInFramework = isPathInFramework(path);
    m_bIsInVolumes = isInsideVolumes(path);
    m_bIsAtAdditionalPath = FileLayerServices::isInAdditionalScanLocation(path);
    // Needs the identifier read above, so it has to stay after it.
    m_bIsSystem = FileLayerServices::isSystemBundle(m_sBundleID, path);
}

std::optional<QString> BundleDepFileItem::getBundleObjectForKey(const QString &key) const
{
    if (!m_pBundleInfo)
        return std::nullopt;
    const QVariant value = m_pBundleInfo->value(key);
    // A number or an empty string counts as absent, which lets callers use their fallback.
    if (value.metaType().id() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> BundleDepFileItem::getDisplayNameFromBundle() const
{
    if (getGroupType() == BundleGroupType::Application) {
        const QString name = displayNameWithoutExtensionsAtPath(m_sPath);
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    }
    return getBundleNameFromBundle();
}

void BundleDepFileItem::calculateDisplayAndBinaryName()
{
    // Returns before it touches a name, so a refresh that finds no dictionary keeps the earlier
    // names and version.
    if (!m_pBundleInfo)
        return;
    QString fallback = StringFileManager::getDisplayNameAtPath(m_sPath);
    if (fallback.isEmpty())
        fallback = fileNameOfPath(m_sPath);
    fallback = deletingPathExtension(fallback);

    const std::optional<QString> displayName = getDisplayNameFromBundle();
    const std::optional<QString> binaryName = getBundleExecutableNameFromBundle();
    const QVariant version = m_pBundleInfo->value(QStringLiteral("CFBundleShortVersionString"));
    // Read without the string test of getBundleObjectForKey, so a version stored as a number is
    // turned into text. A missing one clears the old value.
    m_sVersion = version.isValid() ? version.toString() : QString();
    m_sBinaryName = binaryName.value_or(fallback);
    m_sDisplayName = displayName.value_or(fallback);
}

// Reads the file again instead of asking m_pBundle, whose dictionary may date from before the
// change. Identifier, parent path and location flags stay as they were.
void BundleDepFileItem::refreshDisplayNameAndVersionNumber()
{
    m_pBundleInfo = propertyListDictionary(QUrl::fromLocalFile(m_sPath + QStringLiteral("/Contents/Info.plist")));
    calculateDisplayAndBinaryName();
}

platform::BundlePtr BundleDepFileItem::getBundle()
{
    // A failed opening is not remembered, so the next call tries again.
    if (!m_pBundle && !m_sPath.isEmpty())
        m_pBundle = platform::Bundle::atPath(m_sPath);
    return m_pBundle;
}

std::optional<QVariantMap> BundleDepFileItem::getBundleInfoDictionary() const
{
    return m_pBundleInfo;
}

// Replaces the factory set before; an empty function takes it away, and hasExtensionsListFactory()
// is false again.
void BundleDepFileItem::setExtensionsListFactory(ExtensionsListFactory factory)
{
    ExtensionsListFactorySlot &slot = extensionsListFactorySlot();
    std::lock_guard guard(slot.lock);
    slot.factory = std::move(factory);
}

bool BundleDepFileItem::hasExtensionsListFactory()
{
    ExtensionsListFactorySlot &slot = extensionsListFactorySlot();
    std::lock_guard guard(slot.lock);
    return bool(slot.factory);
}

QList<std::shared_ptr<DefaultApplicationItem>> BundleDepFileItem::createExtansionsList()
{
    ExtensionsListFactory factory;
    {
        ExtensionsListFactorySlot &slot = extensionsListFactorySlot();
        std::lock_guard guard(slot.lock);
        // Copied under the lock and called after its release. The mutex is not recursive, so a
        // factory that set or queried the slot while the lock was held would block itself.
        factory = slot.factory;
    }
    if (!factory || !m_pBundleInfo)
        return {};
    return factory(getBundle(), *m_pBundleInfo, m_sBundleID, m_sDisplayName);
}

std::optional<QString> BundleDepFileItem::getPreferencesPaneIcon()
{
    const platform::BundlePtr bundle = getBundle();
    return bundle ? BundleExtensions::preferencesPaneIconPath(*bundle) : std::nullopt;
}

QString BundleDepFileItem::getIconPath()
{
    if (getGroupType() == BundleGroupType::PreferencePane) {
        if (const auto icon = getPreferencesPaneIcon())
            return *icon;
    }
    return m_sPath;
}

void BundleDepFileItem::setIsVisibleByUser(bool visible)
{
    m_bIsVisibleByUser = visible;
    // Hiding the item leaves isInSkipList as it is; only showing it clears the flag.
    if (visible)
        isInSkipList = false;
}

bool BundleDepFileItem::isInAppropriateForDisplayPath() const
{
    // Tested first, so a bundle under "/Volumes/" still counts when it lies in an additional scan
    // location.
    if (m_bIsAtAdditionalPath)
        return true;
    return !m_bIsInVolumes;
}

std::optional<RemovedItemDataCollected> BundleDepFileItem::generateRemoveDataForSending() const
{
    const QString extension = pathExtension(m_sPath);
    std::int32_t type = RemovedItemDataCollected::Application;
    // The extension is tested before the sandbox, so a pane or screen saver keeps its own type
    // even when it is sandboxed.
    if (extension == QLatin1String("prefPane"))
        type = RemovedItemDataCollected::PreferencePane;
    else if (extension == QLatin1String("saver"))
        type = RemovedItemDataCollected::ScreenSaver;
    else if (FileLayerServices::isSandboxedBundle(m_sPath))
        type = RemovedItemDataCollected::SandboxedApplication;
    // Turns an empty text into no value, so the record tells a missing version from a known one.
    const auto present = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
    return RemovedItemDataCollected::CreateWithName(present(m_sDisplayName), present(m_sVersion), present(m_sBundleID), type,
                                                    RemovedItemDataCollected::GenerateSourceKeyUsingObject(this));
}

std::optional<QString> BundleDepFileItem::parentBundlePath() const
{
    // The text is returned as a copy made under the lock, so the caller holds no reference that
    // setParentBundlePath could change.
    std::lock_guard guard(m_parentLock);
    return m_parentBundlePath;
}

void BundleDepFileItem::setParentBundlePath(const std::optional<QString> &path)
{
    std::lock_guard guard(m_parentLock);
    m_parentBundlePath = path;
}

} // namespace purgo
