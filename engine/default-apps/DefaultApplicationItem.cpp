/*
 * Holds one application's claim to one document type and makes the icons for it on demand. The
 * make() functions end in the constructor, which drops empty extensions and prepares the texts, so
 * those fields can be read from several threads without a lock. The type icon and its path are
 * worked out later under m_iconLock, and the path resolver runs at most once. Application icons
 * sit in one cache shared by all items, filled from the system's registry or, failing that, from
 * the installed locator.
 */
#include "engine/default-apps/DefaultApplicationItem.h"

#include "platform/LaunchServices.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QHash>

namespace purgo {

namespace {

std::mutex &appLocatorLock()
{
    static std::mutex lock;
    return lock;
}

// The slot may only be touched with appLocatorLock() held. Both are function-local statics, so
// they exist on first use whatever the order of static initialisation.
std::shared_ptr<const DefaultApplicationsAppLocator> &appLocatorSlot()
{
    static std::shared_ptr<const DefaultApplicationsAppLocator> locator;
    return locator;
}

// Application icons by bundle identifier (exact), filled on demand and never emptied.
struct AppIconsCache
{
    std::mutex lock;
    QHash<QString, QImage> icons;
};

AppIconsCache &appIconsCache()
{
    static AppIconsCache cache;
    return cache;
}

QStringList withoutEmptyExtensions(const QStringList &extensions)
{
    QStringList kept;
    kept.reserve(extensions.size());
    for (const QString &extension : extensions) {
        if (!extension.isEmpty())
            kept.append(extension);
    }
    return kept;
}

} // namespace

std::shared_ptr<const DefaultApplicationsAppLocator> DefaultApplicationsAppLocator::shared()
{
    std::lock_guard guard(appLocatorLock());
    // The caller gets its own shared pointer, so a locator stays alive during a look-up even if
    // setShared() replaces it meanwhile.
    return appLocatorSlot();
}

void DefaultApplicationsAppLocator::setShared(std::shared_ptr<const DefaultApplicationsAppLocator> locator)
{
    std::lock_guard guard(appLocatorLock());
    appLocatorSlot() = std::move(locator);
}

DefaultApplicationItem::DefaultApplicationItem(Private, QString bundleID, QString appName, QString utiType,
                                               std::optional<QString> readableDescription,
                                               IconPathResolver iconPath, const QStringList &extensions)
    : m_bundleID(std::move(bundleID))
    , m_readableDescription(readableDescription.value_or(NoDescriptionText))
    , m_extensions(withoutEmptyExtensions(extensions))
    , m_appName(std::move(appName))
    , m_utiType(std::move(utiType))
    , m_iconPathResolver(std::move(iconPath))
{
    // The texts are fixed by the extensions, so they are made once here rather than on first
    // request from whichever thread asks.
    ExtensionTexts texts = extensionTexts(m_extensions);
    // The texts come from m_extensions, the filtered list, so empty entries neither count towards
    // the limit of five nor leave stray commas.
    m_extensionString = std::move(texts.text);
    m_extensionShortenedString = std::move(texts.shortened);
    m_extensionHintString = std::move(texts.hint);
}

DefaultApplicationItem::ExtensionTexts DefaultApplicationItem::extensionTexts(const QStringList &extensions)
{
    ExtensionTexts texts{extensions.join(QStringLiteral(", ")), std::nullopt, std::nullopt};
    // {a, b, c, d, e} gives "a ... e" with "a, b, c, d, e" as the hint; {a, b, c, d} gives only
    // the joined text.
    if (extensions.size() >= 5) {
        texts.shortened = extensions.first() + QStringLiteral(" ... ") + extensions.last();
        texts.hint = texts.text;
    }
    return texts;
}

DefaultApplicationItemPtr DefaultApplicationItem::make(const QString &bundleID, const QString &appName,
                                                       const QString &utiType,
                                                       const std::optional<QString> &readableDescription,
                                                       const std::optional<QString> &iconPath,
                                                       const QStringList &extensions)
{
    // Without a path the resolver stays empty, and iconPath() returns nothing without calling it.
    IconPathResolver resolver;
    if (iconPath)
        resolver = [iconPath] { return iconPath; };
    return make(bundleID, appName, utiType, readableDescription, std::move(resolver), extensions);
}

DefaultApplicationItemPtr DefaultApplicationItem::make(const QString &bundleID, const QString &appName,
                                                       const QString &utiType,
                                                       const std::optional<QString> &readableDescription,
                                                       IconPathResolver iconPath, const QStringList &extensions)
{
    return std::make_shared<DefaultApplicationItem>(Private(), bundleID, appName, utiType, readableDescription,
                                                    std::move(iconPath), extensions);
}

std::optional<QString> DefaultApplicationItem::iconPath() const
{
    // The lock is held while the resolver runs, so a resolver must not ask this same item for its
    // icon or path: std::mutex is not recursive.
    std::lock_guard guard(m_iconLock);
    if (m_iconPathResolver) {
        m_iconPath = m_iconPathResolver();
        // Clearing the resolver makes the answer final, even when it was "none", and releases
        // whatever the resolver had captured.
        m_iconPathResolver = nullptr;
    }
    return m_iconPath;
}

QImage DefaultApplicationItem::iconAllowingBundleIcon(bool allowBundleIcon)
{
    std::lock_guard guard(m_iconLock);
    if (m_iconMade) {
        if (!allowBundleIcon && m_isDefaultTypeUses)
            return QImage();
        return m_icon;
    }
    // iconPath() may have run the resolver already; m_iconPath then holds its answer.
    if (m_iconPathResolver) {
        m_iconPath = m_iconPathResolver();
        m_iconPathResolver = nullptr;
    }
    if (m_iconPath) {
        m_icon = QImage(*m_iconPath);
        m_isDefaultTypeUses = true;
        // A file that cannot be loaded gives a null image, and the system's icon for the type is
        // used instead.
        if (!m_icon.isNull()) {
            m_iconMade = true;
            return m_icon;
        }
    }
    m_icon = WorkspaceIcons::iconForFileType(m_utiType);
    m_iconMade = true;
    return m_icon;
}

bool DefaultApplicationItem::isDefaultTypeUses() const
{
    std::lock_guard guard(m_iconLock);
    return m_isDefaultTypeUses;
}

QImage DefaultApplicationItem::appIcon() const
{
    AppIconsCache &cache = appIconsCache();
    {
        // The lock covers only the cache access, not the look-up below, so a slow look-up does not
        // hold up other items. Two threads may then load the same icon, and the later insert
        // simply replaces the earlier.
        std::lock_guard guard(cache.lock);
        const auto found = cache.icons.constFind(m_bundleID);
        if (found != cache.icons.cend())
            return *found;
    }
    QString path;
    const QList<QUrl> registered = platform::LaunchServices::applicationURLsForBundleIdentifier(m_bundleID);
    if (!registered.isEmpty())
        path = registered.first().toLocalFile();
    if (path.isEmpty()) {
        if (const auto locator = DefaultApplicationsAppLocator::shared())
            path = locator->mainBundlePathOfListedApp(m_bundleID);
    }
    // A failed look-up is not cached, so a later request tries again and can succeed once a
    // locator is installed or the application is registered.
    if (path.isEmpty())
        return QImage();
    const QImage image = WorkspaceIcons::iconForFile(path);
    std::lock_guard guard(cache.lock);
    cache.icons.insert(m_bundleID, image);
    return image;
}

} // namespace purgo
