/*
 * Keeps one document type together with the applications that open it, and reads and changes its
 * default handler through LaunchServices. The handler is read once, at construction, and each
 * application added later is matched against that stored identifier, so m_defaultItem stays null
 * until a matching item arrives. Extensions and type identifiers accumulate as items are added or
 * another container is absorbed, and the display texts are rebuilt from the merged extension list.
 */
#include "engine/default-apps/DefaultApplicationsContainer.h"

#include "platform/LaunchServices.h"

#include <algorithm>

namespace purgo {

// Equal up to composition counts as equal: "é" as one code point and as "e" plus U+0301 give 0.
// Upper case sorts before lower case, so "Zed" comes before "apple" (0x5A < 0x61). Working on
// UCS-4 keeps characters beyond U+FFFF above the rest, which UTF-16 units would not.
int compareDefaultAppsText(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    const auto [l, r] = std::mismatch(left.cbegin(), left.cend(), right.cbegin(), right.cend());
    // std::mismatch with both ends given stops at the shorter text, so an end must be ruled out
    // before either iterator is read. A prefix sorts first: "App" against "Apple" gives -1.
    if (l == left.cend())
        return r == right.cend() ? 0 : -1;
    if (r == right.cend())
        return 1;
    return *l < *r ? -1 : 1;
}

DefaultApplicationsContainer::DefaultApplicationsContainer(Private, const DefaultApplicationItemPtr &item)
    : m_utiType(item->utiType()), m_utiTypes{item->utiType()}
{
    // Must be known before the first addApplicationItem, which compares bundle identifiers with it
    // to find the default item.
    m_defaultBundleID = platform::LaunchServices::copyDefaultRoleHandlerForContentType(m_utiType).toLower();
    updateExtensionInfoFromItem(item);
}

DefaultApplicationsContainerPtr DefaultApplicationsContainer::make(const DefaultApplicationItemPtr &item)
{
    if (!item)
        return nullptr;
    return std::make_shared<DefaultApplicationsContainer>(Private(), item);
}

QString DefaultApplicationsContainer::defaultReadableDescription() const
{
    return m_defaultItem ? m_defaultItem->readableDescription() : QString();
}

QString DefaultApplicationsContainer::defaultApplicationName() const
{
    return m_defaultItem ? m_defaultItem->appName() : QString();
}

QImage DefaultApplicationsContainer::defaultIcon() const
{
    return defaultIconAllowingBundleIcon(true);
}

QImage DefaultApplicationsContainer::defaultIconAllowingBundleIcon(bool allowBundleIcon) const
{
    return m_defaultItem ? m_defaultItem->iconAllowingBundleIcon(allowBundleIcon) : QImage();
}

QString DefaultApplicationsContainer::fileSearchQuery() const
{
    return QStringLiteral("kMDItemContentType:") + m_utiType;
}

void DefaultApplicationsContainer::updateExtensionInfoFromItem(const DefaultApplicationItemPtr &item)
{
    bool added = false;
    for (const QString &extension : item->extensions()) {
        if (m_extensions.contains(extension, Qt::CaseInsensitive))
            continue;
        m_extensions.append(extension);
        added = true;
    }
    // With no new extension the texts built earlier still hold, so they are not computed again.
    if (!added)
        return;
    const DefaultApplicationItem::ExtensionTexts texts = DefaultApplicationItem::extensionTexts(m_extensions);
    m_ext = texts.text;
    m_extShortened = texts.shortened;
    m_extHint = texts.hint;
    m_extensionsCount = m_extensions.size();
}

void DefaultApplicationsContainer::addApplicationItem(const DefaultApplicationItemPtr &item)
{
    if (!item)
        return;
    // Type and extensions are taken before the duplicate check below. An application that declares
    // two types sharing an extension is listed once, yet both types end up in m_utiTypes and get
    // the handler in setDefaultApplication.
    if (!m_utiTypes.contains(item->utiType()))
        m_utiTypes.append(item->utiType());
    updateExtensionInfoFromItem(item);
    if (m_bundleIDS.contains(item->bundleID()))
        return;
    m_bundleIDS.insert(item->bundleID());
    m_apps.append(item);
    if (item->bundleID().compare(m_defaultBundleID, Qt::CaseInsensitive) == 0)
        m_defaultItem = item;
}

void DefaultApplicationsContainer::absorb(const DefaultApplicationsContainer &other)
{
    if (&other == this)
        return;
    for (const DefaultApplicationItemPtr &app : other.m_apps)
        addApplicationItem(app);
    // An item turned away as a duplicate in the other container left its type there without being
    // in m_apps, so the loop above cannot bring that type along.
    for (const QString &type : other.m_utiTypes)
        if (!m_utiTypes.contains(type))
            m_utiTypes.append(type);
    // The items added above were matched only against this container's own handler. The other's
    // default, found through its handler, is the fallback when that gave no match.
    if (!m_defaultItem && other.m_defaultItem)
        m_defaultItem = other.m_defaultItem;
}

platform::Result<void> DefaultApplicationsContainer::setDefaultApplication(const DefaultApplicationItemPtr &item)
{
    if (!item)
        return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("No application was chosen"));
    // A file of any of the container's extensions opens with the chosen application, whichever
    // of the types it is taken for.
    platform::Result<void> changed;
    for (const QString &type : std::as_const(m_utiTypes)) {
        // The first error ends the loop, before m_defaultItem is touched and before any listener
        // hears of it.
        changed = platform::LaunchServices::setDefaultRoleHandlerForContentType(type, item->bundleID());
        if (!changed.ok())
            return changed;
    }
    m_defaultItem = item;
    // Sent after the assignment, so a listener that asks for defaultItem or sortedApps already
    // sees the new default.
    m_listeners.invoke([](DefaultApplicationsContainerListener &listener) { listener.containerDidChangeDefaultApplication(); });
    return changed;
}

QList<DefaultApplicationItemPtr> DefaultApplicationsContainer::sortedApps() const
{
    QList<DefaultApplicationItemPtr> sorted = m_apps;
    const DefaultApplicationItemPtr defaultItem = m_defaultItem;
    // The default item is never less than itself, as a strict ordering requires. m_apps holds no
    // null items, so without a default both tests fail and the names alone decide.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const DefaultApplicationItemPtr &a, const DefaultApplicationItemPtr &b) {
        if (a == defaultItem)
            return b != defaultItem;
        if (b == defaultItem)
            return false;
        return compareDefaultAppsText(a->appName(), b->appName()) < 0;
    });
    return sorted;
}

void DefaultApplicationsContainer::addListener(const std::shared_ptr<DefaultApplicationsContainerListener> &listener)
{
    m_listeners.addListener(listener);
}

void DefaultApplicationsContainer::removeListener(const std::shared_ptr<DefaultApplicationsContainerListener> &listener)
{
    m_listeners.removeListener(listener);
}

} // namespace purgo
