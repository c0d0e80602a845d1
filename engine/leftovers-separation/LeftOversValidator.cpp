/*
 * Takes worthless leftovers out of a list and flags leftovers by whether their display name occurs
 * once. The content check goes from a leftover to its single group, to the path of each item, and
 * down each path on disk, so its verdict holds for the moment of the call. One path that fails
 * keeps the whole leftover. The name check counts what the list holds at that time, so a leftover
 * already removed by the content check no longer makes a name a duplicate.
 */
#include "engine/leftovers-separation/LeftOversValidator.h"

#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "platform/FileSystem.h"
#include "engine/status-history/AppReport.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <sys/stat.h>

#include <cstdint>
#include <utility>

namespace purgo {

namespace {

/// The dependency group type "Application Support", the only group a worthless leftover has.
constexpr std::int32_t kApplicationSupportGroupType = 3;

const QString &dsStoreName()
{
    static const QString name = QStringLiteral(".DS_Store");
    return name;
}

/// The one entry of `folder` besides ".DS_Store" entries; none when it holds none or more than
/// one, or cannot be listed.
std::optional<QString> onlyEntryOfFolder(const QString &folder)
{
    // Hidden and System make the iterator report dot files and special files such as sockets.
    // Without them a folder with such content beside one sub-folder would pass as holding a single
    // entry.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::optional<QString> only;
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name == dsStoreName())
            continue;
        // A second name settles the answer, so a large folder is not read to its end.
        if (only)
            return std::nullopt;
        only = name;
    }
    return only;
}

/// The (device, inode) of the folder at `path`, links followed; none when it is no folder.
std::optional<std::pair<quint64, quint64>> folderIdentity(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    // The device belongs to the key because inode numbers repeat across file systems.
    return std::make_pair(quint64(st.st_dev), quint64(st.st_ino));
}

} // namespace

void LeftOversValidator::validateContent()
{
    validateContent(AppsListManager::sharedManager()->getLeftovers());
}

void LeftOversValidator::validateNames()
{
    validateNames(AppsListManager::sharedManager()->getLeftovers());
}

void LeftOversValidator::validateContent(const AppsListPtr &leftovers)
{
    if (!leftovers)
        return;
    // Collected first and removed after the visit: the visit walks the list's own storage.
    QList<AppsContainerPtr> worthless;
    leftovers->iterateAllItemsWithAction([&worthless](const AppsContainerPtr &item) {
        if (isLeftoverWithOnlyNativeMessagingHosts(item))
            worthless.append(item);
    });
    for (const AppsContainerPtr &item : std::as_const(worthless))
        leftovers->removeFromModelAppItem(item);
}

void LeftOversValidator::validateNames(const AppsListPtr &leftovers)
{
    if (!leftovers)
        return;
    QHash<QString, int> counts;
    leftovers->iterateAllItemsWithAction([&counts](const AppsContainerPtr &item) {
        if (item)
            ++counts[item->displayName().toLower()];
    });
    // Needs the finished counts, hence a second visit. For "Foo", "foo" and "Bar" the counts are
    // foo 2 and bar 1, so only "Bar" is flagged unique; in a single pass the first "Foo" would be
    // too.
    leftovers->iterateAllItemsWithAction([&counts](const AppsContainerPtr &item) {
        if (!item)
            return;
        if (const std::shared_ptr<BaseAppDisplayInfo> info = item->displayInfo())
            info->setAlternativeDisplayNameIsUnique(counts.value(item->displayName().toLower(), 0) < 2);
    });
}

bool LeftOversValidator::isLeftoverWithOnlyNativeMessagingHosts(const AppsContainerPtr &item)
{
    if (!item)
        return false;
    const std::shared_ptr<AppDependenciesList> dependencies = item->getDependencies();
    // A leftover with any second group is kept, whatever its Application Support folders hold.
    if (!dependencies || dependencies->getCountOfGroups() != 1)
        return false;
    const AppDependencyGroupPtr group = dependencies->getGroupWithType(kApplicationSupportGroupType);
    if (!group)
        return false;
    const std::vector<AppDependencyItemPtr> items = group->buildCopyOfItemsArray();
    if (items.empty())
        return false;
    QStringList paths;
    for (const AppDependencyItemPtr &dependency : items) {
        const QString path = dependency ? dependency->getPathOfItem() : QString();
        if (path.isEmpty())
            continue;
        if (!isFolderWithOnlyNativeMessagingHosts(path))
            return false;
        paths.append(path);
    }
    const DomainIdentifierPtr &identifier = item->domainIdentifier();
    // Reached only when no path has failed, so a rejected leftover writes no line. Each further
    // call for the same leftover posts the line again.
    AppReport::shared()->updateStatus(statusLine(identifier ? identifier->uniqueIdentifier() : QString(), paths));
    return true;
}

bool LeftOversValidator::isFolderWithOnlyNativeMessagingHosts(const QString &path)
{
    // A loop, not a recursion: the descent follows one chain of single sub-folders. Links are
    // followed, so a folder seen before ends the test (a link loop would otherwise never end).
    QSet<std::pair<quint64, quint64>> visited;
    QString folder = path;
    // Depth 0 is the starting folder, so a limit of 64 allows up to 65 listings. If A holds only
    // B, and B holds only NativeMessagingHosts, depth 0 moves on to B and depth 1 returns true.
    for (int depth = 0; depth <= maxFolderDepth; ++depth) {
        const auto identity = folderIdentity(folder);
        if (identity) {
            if (visited.contains(*identity))
                return false;
            visited.insert(*identity);
        }
        const std::optional<QString> only = onlyEntryOfFolder(folder);
        if (!only)
            return false;
        const QString child = folder + QLatin1Char('/') + *only;
        // Tested before the name, so a plain file called NativeMessagingHosts does not count.
        if (!folderIdentity(child))
            return false;
        // The comparison is case-sensitive. The matched folder itself is not listed, so its
        // contents have no effect on the result.
        if (*only == nativeMessagingHostsName)
            return true;
        folder = child;
    }
    return false;
}

QString LeftOversValidator::statusLine(const QString &uniqueIdentifier, const QStringList &paths)
{
    return QStringLiteral("Bundle id: ") + uniqueIdentifier + QStringLiteral(", contains only NativeMessagingHosts, at paths: ")
           + QLatin1Char('"') + paths.join(QStringLiteral("; ")) + QLatin1Char('"');
}

} // namespace purgo
