/*
 * Decides whether a bundle identifier counts as a strong application reference and completes the
 * set of services a search runs with. `withDefaults` copies the given set and fills only its empty
 * members, taking them from shared managers, the platform or simple stand-alone functions. Some
 * defaults are fetched at that moment, such as the skip tree, while others, such as the group
 * lookup, ask the knowledge base at each call.
 */
#include "engine/apps/AppsSearcherTypes.h"

#include "engine/apps/ScanLocationManager.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/files/PathsGenerator.h"
#include "engine/files/SharedSkipList.h"
#include "engine/files/SystemSkipList.h"
#include "platform/Clock.h"
#include "platform/LaunchServices.h"
#include "platform/SystemRoot.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcAppsSearch, "purgo.apps.search")

bool homeFolderReadableOnce()
{
    // Worked out on the first call and kept until the process ends, so access granted later is not
    // noticed. A folder needs the execute permission as well as read for its entries to be
    // reached.
    static const bool readable = [] {
        const QFileInfo home(PathsGenerator::GetInstance().getHomeDirectory());
        return home.isDir() && home.isReadable() && home.isExecutable();
    }();
    return readable;
}

} // namespace

BundleIdItemPtr BundleIdItem::bundleId(const std::optional<QString> &identifier, bool withStrongAppReference,
                                       const GroupLookup &lookup)
{
    // Only a missing identifier gives null; an empty string still makes an item.
    if (!identifier)
        return nullptr;
    if (!withStrongAppReference)
        return std::make_shared<const BundleIdItem>(*identifier, false);
    // The closing dot matters: "com.apple.mail" is Apple's, "com.applesauce.mail" is not.
    const bool notApple = !identifier->startsWith(QLatin1String("com.apple."));
    KnowledgeRecordGroupPtr group;
    if (const DomainBundleIdentifierPtr domain = DomainBundleIdentifier::make(*identifier)) {
        group = lookup ? lookup(*domain) : KnowledgeBase::sharedInstance()->groupByDomainIdentifier(domain.get());
    }
    // Stands when there is no group or the group states nothing. A "yes" cannot lift the exclusion
    // of Apple's identifiers, so "com.apple.mail" stays weak, while a "no" makes any identifier
    // weak.
    bool strong = notApple;
    if (group) {
        switch (group->isSeparateApp()) {
        case KBTriState::notStated:
            break;
        case KBTriState::yes:
            strong = notApple;
            break;
        case KBTriState::no:
            strong = false;
            break;
        }
    }
    return std::make_shared<const BundleIdItem>(*identifier, strong);
}

// The home folder is used as given; the other two are mapped into the system root.
QStringList AppsSearcherServices::defaultSpotlightScopes(const QString &home)
{
    return {home, platform::SystemRoot::resolve(QStringLiteral("/Applications")),
            platform::SystemRoot::resolve(QStringLiteral("/System/Applications"))};
}

AppsSearcherServices AppsSearcherServices::withDefaults() const
{
    AppsSearcherServices s = *this;
    if (!s.updateStatus)
        s.updateStatus = [](const QString &line) { qCInfo(lcAppsSearch).noquote() << line; };
    if (!s.registerWithApps)
        s.registerWithApps = [](const QStringList &) {};
    if (!s.setCachedSizes)
        s.setCachedSizes = [](const std::optional<QHash<QString, qint64>> &) {};
    if (!s.isUserFolderAccessibleCachedValue)
        s.isUserFolderAccessibleCachedValue = homeFolderReadableOnce;
    if (!s.isPathAccessible)
        s.isPathAccessible = [](const QString &) { return true; };
    if (!s.extGroups)
        s.extGroups = [] { return QList<QList<std::optional<QString>>>(); };
    if (!s.applicationURLsForBundleIdentifier)
        s.applicationURLsForBundleIdentifier = &platform::LaunchServices::applicationURLsForBundleIdentifier;
    if (!s.scanLocations)
        s.scanLocations = ScanLocationManager::shared();
    // Built when the services are completed, so the search works with this tree from then on.
    if (!s.skipTree)
        s.skipTree = SkipListManager::shared()->buildSkipTree();
    if (!s.onSkippedWithPath)
        s.onSkippedWithPath = [](const QString &path) { SharedSkipList::shared().onSkippedWithPath(path); };
    if (!s.systemSkipList)
        s.systemSkipList = KnowledgeBase::sharedInstance()->systemSkipList();
    if (!s.groupLookup) {
        s.groupLookup = [](const DomainIdentifier &identifier) {
            return KnowledgeBase::sharedInstance()->groupByDomainIdentifier(&identifier);
        };
    }
    // Has to come before the scopes, whose default is made from this folder.
    if (s.homeDirectory.isEmpty())
        s.homeDirectory = PathsGenerator::GetInstance().getHomeDirectory();
    // An empty list means the default scopes, so it cannot be used to ask for a search of nowhere.
    if (s.spotlightScopes.isEmpty())
        s.spotlightScopes = defaultSpotlightScopes(s.homeDirectory);
    if (!s.clock)
        s.clock = platform::Clock::defaultClock();
    return s;
}

} // namespace purgo
