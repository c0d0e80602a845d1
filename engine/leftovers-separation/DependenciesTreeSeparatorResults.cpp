// Reporting the files of each node to the delegate, and the group entries of a scan.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/AppsGroupInfo.h"
#include "engine/leftovers-engine/BundleGroupTree.h"
#include "engine/leftovers-engine/NameSeparators.h"
#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/FolderEntryNames.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/texts/AppModelLocalizable.h"
#include "foundation/utilities/StringExtensions.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_set>

namespace purgo {

using internal::hasBundleInBranch;

namespace {

/// Items of a set split the way duplicate removal treats them.
struct SplitItems
{
    std::vector<DepFileItemPtr> bundles;
    std::vector<DepFileItemPtr> folders;
    std::vector<DepFileItemPtr> files;
};

SplitItems splitForDuplicateRemoval(const DependenciesTreeSeparator::DepItemSet &set)
{
    SplitItems split;
    for (const DepFileItemPtr &item : set) {
        if (!item)
            continue;
        if (item->isBundleDepItem())
            split.bundles.push_back(item);
        else if (item->getFileItem() && item->getFileItem()->isDir())
            split.folders.push_back(item);
        else
            split.files.push_back(item);
    }
    return split;
}

/// The nearest enclosing folder of a clean absolute path ("" above the root).
QString enclosingFolderOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return slash == 0 && path.size() > 1 ? QStringLiteral("/") : QString();
    return path.left(slash);
}

/// True when an ASCII file name ends with the suffix of a property list, a bill of materials, a
/// saved state, cookies or a shared file list (".plist", ".bom", ".savedState", ".binarycookies",
/// ".sfl", ".sfl2"…), in any case.
bool hasKindSuffix(const QString &asciiName)
{
    const QStringView suffix = QStringView(asciiName).sliced(asciiName.lastIndexOf(QLatin1Char('.')) + 1);
    for (const char *kind : {"plist", "bom", "savedState", "binarycookies", "sfl"}) {
        if (suffix.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return asciiName.contains(QLatin1Char('.'));
    }
    return suffix.size() == 4 && suffix.first(3).compare(QLatin1String("sfl"), Qt::CaseInsensitive) == 0 && suffix.back() >= u'0'
           && suffix.back() <= u'9' && asciiName.contains(QLatin1Char('.'));
}

/// True when one of `path`'s enclosing folders (never the path itself) is in `folders`.
bool hasEnclosingFolderIn(const QString &path, const QSet<QString> &folders)
{
    for (QString folder = enclosingFolderOfPath(path); !folder.isEmpty(); folder = enclosingFolderOfPath(folder)) {
        if (folders.contains(folder))
            return true;
        if (folder == QLatin1String("/"))
            break;
    }
    return false;
}

/// True when a file that reached a vendor or product-family node `node` above the single visible
/// application of a combined branch is that application's own: placed by a knowledge-base record
/// or an explicit domain; placed by a name that holds the application's executable name and
/// names the same edition (`appNames`, alphanumeric; "Orbit Reader Nightly" for Orbit Reader
/// Nightly, not for Orbit Reader; "Orbit" for neither); or placed by a domain at
/// which its name ends, only a team or "group." prefix before it ("group.com.acme" yes,
/// "com.acme.sketch" no).
bool namesAnyOf(const QString &component, const QStringList &appNames);

/// True when the identifier `name` is the domain's with one more component that names one of
/// the applications ("com.maker.gitfox" of installed "Gitfox" with the identifier
/// "com.maker.gitfox-retail"): the application's own, not another product's.
bool namesTheApplicationBelow(const QString &name, const QString &domain, const QStringList &appNames)
{
    if (!name.startsWith(domain + QLatin1Char('.')))
        return false;
    const QString component = name.mid(domain.size() + 1);
    return !component.isEmpty() && !component.contains(QLatin1Char('.')) && !NamePreparedForSeparators(component).alphanumericName().isEmpty()
           && namesAnyOf(component, appNames);
}

bool belongsToCombinedApplication(const DepFileItem &item, const BundleTreeNode &node, const QStringList &appNames,
                                  const QSet<QString> &appChannels)
{
    switch (item.getCurrentSeparatorType()) {
    case SeparatorType::KnowledgeRecord:
    case SeparatorType::ExplicitDomain:
        return true;
    case NameSeparatorType::FullName:
    case NameSeparatorType::PartName: {
        // "Orbit Reader Nightly" is not Orbit Reader's: an edition's word more names another product.
        const QString name = NamePreparedForSeparators(item.getNameUsedToSeparateItem()).alphanumericName();
        return releaseChannelsOfName(item.getNameUsedToSeparateItem()) == appChannels
               && std::any_of(appNames.cbegin(), appNames.cend(), [&name](const QString &app) { return name.contains(app); });
    }
    case NameSeparatorType::FullDomain:
    case NameSeparatorType::PartDomain: {
        const QString domain = node.getFullName().toLower();
        // The separation name is a folder's whole name and a file's name without its last
        // extension ("com.acme.plist" is matched as "com.acme").
        const QString name = item.getNameUsedToSeparateItem().toLower();
        return !domain.isEmpty()
               && (name == domain || (name.endsWith(domain) && name.at(name.size() - domain.size() - 1) == QLatin1Char('.'))
                   || namesTheApplicationBelow(name, domain, appNames));
    }
    default:
        return false;
    }
}

/// The alphanumeric executable names of a node's visible applications.
QStringList visibleApplicationNames(const BundleTreeNode &node)
{
    QStringList names;
    for (const BundleDepFileItemPtr &app : node.getAppInfos()) {
        if (!app || !app->isVisibleByUser())
            continue;
        const QString name = NamePreparedForSeparators(app->getBinaryName()).alphanumericName();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

/// The alphanumeric names of the visible applications on the branch at `node`: their executable
/// names and the last components of their nodes' identifiers.
QStringList visibleApplicationNamesBelow(const BundleTreeNode &node)
{
    QStringList names;
    const BundleTreeNodeStatisticsPtr deep = node.currentNodeStatsPlusSubNodes();
    if (!deep || !deep->visibleTrees)
        return names;
    for (const auto &weak : *deep->visibleTrees) {
        if (const BundleTreeNodePtr app = weak.lock()) {
            names.append(visibleApplicationNames(*app));
            names.append(NamePreparedForSeparators(app->getLevelName()).alphanumericName());
        }
    }
    names.removeAll(QString());
    return names;
}

/// Takes the files of `node` (and, with `deep`, of the nodes below it) out of `files`; answers
/// those that were there.
DependenciesTreeSeparator::DepItemSet takeOutOf(const BundleTreeNode &node, bool deep, DependenciesTreeSeparator::DepItemSet &files)
{
    DependenciesTreeSeparator::DepItemSet branch;
    node.addDependenciesToSet(branch, deep);
    DependenciesTreeSeparator::DepItemSet taken;
    for (const DepFileItemPtr &item : branch) {
        if (files.erase(item) > 0)
            taken.insert(item);
    }
    return taken;
}

/// True for a node that is a domain suffix and no maker: a top domain ("ch", "com") or the
/// generic second level below a country's ("co" of "jp.co", "co.uk").
bool isDomainSuffixNode(const BundleTreeNode &node)
{
    const QString name = node.getLevelName().toLower();
    if (node.getLevel() == 1)
        return SeparatorByDomain::isTopDomain(name);
    if (node.getLevel() != 2)
        return false;
    const BundleTreeNodePtr top = node.getParent();
    static const QSet<QString> generic{QStringLiteral("co"),  QStringLiteral("com"), QStringLiteral("ac"),  QStringLiteral("ne"),
                                       QStringLiteral("or"),  QStringLiteral("org"), QStringLiteral("net"), QStringLiteral("gov"),
                                       QStringLiteral("edu"), QStringLiteral("go"),  QStringLiteral("gv"),  QStringLiteral("ltd")};
    return top && top->getLevelName().size() == 2 && generic.contains(name);
}

/// True when what follows an application's name in an identifier component is the application's
/// own rather than another product's: a major version or a year-release ("istatmenus7",
/// "webstorm20252": a version is the product's own), or a service role ("helper",
/// "launchatloginhelper", "7helper") that does not begin with an edition's word, which makes
/// another product ("notesprohelper" is Notes Pro's helper, "notesbetahelper" Notes Beta's).
bool isRoleOfTheApplication(const QString &rest)
{
    if (rest.isEmpty())
        return false;
    if (isVersionText(rest))
        return true;
    qsizetype digits = 0;
    while (digits < rest.size() && rest.at(digits).isDigit())
        ++digits;
    const QString role = rest.mid(digits);
    if (!role.at(0).isLetter() || !isServiceRoleName(role))
        return false;
    for (const char *edition : {"pro", "plus", "lite", "free", "trial", "beta", "nightly", "preview", "canary", "dev", "insiders",
                                "alpha", "ptb"}) {
        if (role.startsWith(QLatin1String(edition)))
            return false;
    }
    return true;
}

/// True when an identifier component names one of the applications (alphanumeric names): it is
/// the name, or the name followed by a service role of it ("musicboxhelper" for "musicbox"). A
/// name with anything else to it is another product's ("musicboxpro", "musicbox2").
bool namesAnyOf(const QString &component, const QStringList &appNames)
{
    const QString name = NamePreparedForSeparators(component).alphanumericName();
    if (name.isEmpty())
        return true;
    return std::any_of(appNames.cbegin(), appNames.cend(), [&name](const QString &app) {
        return !app.isEmpty() && (name == app || (name.startsWith(app) && isRoleOfTheApplication(name.mid(app.size()))));
    });
}

} // namespace

namespace internal {

bool hasBundleInBranch(const BundleTreeNode &node)
{
    if (!node.getAppInfos().empty())
        return true;
    const auto children = node.getSubTrees();
    return std::any_of(children.cbegin(), children.cend(), [](const BundleTreeNodePtr &child) { return child && hasBundleInBranch(*child); });
}

DependenciesTreeSeparator::DepItemSet removeDoubleContentPairwise(const DependenciesTreeSeparator::DepItemSet &set)
{
    if (set.size() < 2)
        return set;
    SplitItems split = splitForDuplicateRemoval(set);
    std::vector<DepFileItemPtr> &folders = split.folders;
    if (folders.size() >= 2) {
        std::stable_sort(folders.begin(), folders.end(),
                         [](const DepFileItemPtr &a, const DepFileItemPtr &b) { return a->getPath().size() < b->getPath().size(); });
        for (std::size_t i = 0; i < folders.size(); ++i) {
            const QString outer = folders[i]->getPath();
            for (std::size_t j = folders.size(); j-- > i + 1;) {
                if (StringParentFolder::isInFolder(folders[j]->getPath(), outer))
                    folders.erase(folders.begin() + std::ptrdiff_t(j));
            }
        }
    }
    DependenciesTreeSeparator::DepItemSet result(folders.cbegin(), folders.cend());
    for (const DepFileItemPtr &file : split.files) {
        const QString path = file->getPath();
        const bool inside = std::any_of(folders.cbegin(), folders.cend(), [&path](const DepFileItemPtr &folder) {
            return StringParentFolder::isInFolder(path, folder->getPath());
        });
        if (!inside)
            result.insert(file);
    }
    result.insert(split.bundles.cbegin(), split.bundles.cend());
    return result;
}

} // namespace internal

DependenciesTreeSeparator::DepItemSet DependenciesTreeSeparator::removeDoubleContentFromDependenciesSet(const DepItemSet &set)
{
    if (set.size() < 2)
        return set;
    const SplitItems split = splitForDuplicateRemoval(set);
    // A folder or file goes when any folder of the set encloses it: a folder that encloses
    // another is shorter, so the pairwise form drops exactly these. Looking up each enclosing
    // folder in a set replaces the comparison of every pair.
    QSet<QString> folderPaths;
    folderPaths.reserve(qsizetype(split.folders.size()));
    std::vector<QString> cleanFolderPaths; // each folder's path, cleaned once
    cleanFolderPaths.reserve(split.folders.size());
    for (const DepFileItemPtr &folder : split.folders)
        folderPaths.insert(cleanFolderPaths.emplace_back(QDir::cleanPath(folder->getPath())));
    DepItemSet result;
    for (std::size_t index = 0; index < split.folders.size(); ++index) {
        if (!hasEnclosingFolderIn(cleanFolderPaths[index], folderPaths))
            result.insert(split.folders[index]);
    }
    for (const DepFileItemPtr &file : split.files) {
        if (folderPaths.isEmpty() || !hasEnclosingFolderIn(QDir::cleanPath(file->getPath()), folderPaths))
            result.insert(file);
    }
    result.insert(split.bundles.cbegin(), split.bundles.cend());
    return result;
}

void DependenciesTreeSeparator::report(const DepItemSet &items, const DomainIdentifierPtr &domain, bool skipLeftover,
                                       const platform::DispatchGroup &dispatchGroup) const
{
    if (m_proposals) {
        // What the judgement cannot change is handed out while the walk goes on.
        const bool decided = skipLeftover || isDecidedAsProposed(items, domain);
        m_proposals->push_back(Proposal{items, domain, skipLeftover, decided});
        if (!decided)
            return;
    }
    deliver(items, domain, skipLeftover, dispatchGroup);
}

void DependenciesTreeSeparator::deliver(const DepItemSet &items, const DomainIdentifierPtr &domain, bool skipLeftover,
                                        const platform::DispatchGroup &dispatchGroup) const
{
    const auto delegate = m_pDelegate.lock();
    if (!delegate)
        return;
    const DepItemSet unique = removeDoubleContentFromDependenciesSet(items);
    // One order for every run, so that lists fill the same way. Copies of one file that several
    // nodes of a branch took (a record of each) are one file: the one of the lowest group type.
    // Each file's path is asked for once, not at every comparison.
    struct Keyed
    {
        QString path;
        std::int32_t groupType;
        DepFileItemPtr file;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(unique.size());
    for (const DepFileItemPtr &file : unique)
        keyed.push_back(Keyed{file->getPath(), file->getGroupType(), file});
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed &a, const Keyed &b) { return std::tie(a.path, a.groupType) < std::tie(b.path, b.groupType); });
    keyed.erase(std::unique(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) { return a.path == b.path; }), keyed.end());
    std::vector<DepFileItemPtr> files;
    files.reserve(keyed.size());
    for (Keyed &entry : keyed)
        files.push_back(std::move(entry.file));
    handOutUnlaunchedToolsAsRemains(files, domain);
    delegate->foundDependendencies(files, domain, skipLeftover, dispatchGroup);
}

DependenciesTreeSeparator::InstalledNames DependenciesTreeSeparator::gatherInstalledNames() const
{
    // The rules ask for the names several times a run: they are made again only when an
    // application was added, or changed whether it is skipped or shown.
    std::vector<std::tuple<SeparatedBundleItemPtr, bool, bool>> applications;
    applications.reserve(std::size_t(m_arrAllAddedApps.size()));
    for (const SeparatedBundleItemPtr &separated : m_arrAllAddedApps) {
        const BundleDepFileItemPtr bundle = separated ? separated->bundle() : nullptr;
        applications.emplace_back(separated, bundle && bundle->isInSkipList, bundle && bundle->isVisibleByUser());
    }
    const std::lock_guard lock(m_installedNamesMadeLock);
    if (m_installedNamesMade && m_installedNamesMade->applications == applications)
        return m_installedNamesMade->names;
    InstalledNames names;
    QSet<QString> shared;
    for (const SeparatedBundleItemPtr &separated : m_arrAllAddedApps) {
        const BundleDepFileItemPtr bundle = separated ? separated->bundle() : nullptr;
        if (!bundle || !separated->domainIdentifier())
            continue;
        // An application the user skipped is still installed: what names it is its own, and is
        // reported as skipped.
        const bool skipped = bundle->isInSkipList && !bundle->isSystem() && !bundle->isInOtherApp();
        if (!bundle->isVisibleByUser() && !skipped)
            continue;
        if (skipped)
            names.skipped.insert(separated->domainIdentifier()->uniqueIdentifier());
        names.byBundlePath.insert(QDir::cleanPath(bundle->getPath()), separated->domainIdentifier());
        // An application in a folder of its own in the applications folder ("Applications/
        // Tool/maintenancetool.app") goes by that folder's name too.
        const QFileInfo at(QDir::cleanPath(bundle->getPath()));
        const QString folder = QFileInfo(at.path()).fileName();
        const bool ownFolder = QFileInfo(QFileInfo(at.path()).path()).fileName() == QLatin1String("Applications") && !bundle->isInOtherApp();
        for (const QString &raw : {bundle->getBinaryName(), bundle->getDisplayName(), ownFolder ? folder : QString()}) {
            const QString name = alphanumericNameOf(raw);
            if (name.isEmpty())
                continue;
            const auto known = names.byName.constFind(name);
            if (known != names.byName.constEnd() && known.value()->uniqueIdentifier() != separated->domainIdentifier()->uniqueIdentifier())
                shared.insert(name);
            names.byName.insert(name, separated->domainIdentifier());
        }
    }
    for (const QString &name : shared)
        names.byName.insert(name, nullptr);
    // "com.sqlitebrowser" beside installed "net.sourceforge.sqlitebrowser", "com.android" beside
    // installed "com.google.android.studio" ("Android Studio").
    const auto addWord = [&](const QString &word, const DomainIdentifierPtr &owner) {
        if (word.size() < 4 || isServiceRoleName(word) || !releaseChannelOfComponent(word).isEmpty())
            return;
        QList<DomainIdentifierPtr> &owners = names.byProductWord[word];
        if (std::none_of(owners.cbegin(), owners.cend(), [&](const DomainIdentifierPtr &known) { return known->uniqueIdentifier() == owner->uniqueIdentifier(); }))
            owners.append(owner);
    };
    // Each application's names, gathered once rather than looked for among all for each bundle.
    QHash<QString, QStringList> namesOfApplication;
    for (auto name = names.byName.cbegin(); name != names.byName.cend(); ++name) {
        if (name.value())
            namesOfApplication[name.value()->uniqueIdentifier()].append(name.key());
    }
    for (auto it = names.byBundlePath.cbegin(); it != names.byBundlePath.cend(); ++it) {
        const QStringList components = it.value()->uniqueIdentifier().toLower().split(QLatin1Char('.'));
        if (components.size() < 2)
            continue;
        addWord(NamePreparedForSeparators(components.last()).alphanumericName(), it.value());
        const QStringList nameWords = namesOfApplication.value(it.value()->uniqueIdentifier());
        for (const QString &component : components.mid(1)) {
            for (const QString &word : splitIntoNameComponents(component)) {
                if (std::any_of(nameWords.cbegin(), nameWords.cend(), [&](const QString &name) { return name.startsWith(word); }))
                    addWord(word, it.value());
            }
        }
    }
    // In the order of their identifiers, whatever order the bundles were met in.
    for (QList<DomainIdentifierPtr> &owners : names.byProductWord) {
        std::sort(owners.begin(), owners.end(),
                  [](const DomainIdentifierPtr &x, const DomainIdentifierPtr &y) { return x->uniqueIdentifier() < y->uniqueIdentifier(); });
    }
    m_installedNamesMade = InstalledNamesMade{std::move(applications), names};
    return names;
}

DomainIdentifierPtr DependenciesTreeSeparator::installedApplicationOfNode(const BundleTreeNode &node, bool *ambiguous) const
{
    *ambiguous = false;
    for (const BundleDepFileItemPtr &bundle : node.getAppInfos()) {
        if (!bundle || bundle->isVisibleByUser())
            continue;
        // An application inside another: the outermost installed bundle around it.
        for (std::optional<QString> outer = bundle->parentBundlePath(); outer; outer = BundleDepFileItem::parentBundlePathForPath(*outer)) {
            if (const DomainIdentifierPtr owner = m_installedNames.byBundlePath.value(QDir::cleanPath(*outer)))
                return owner;
        }
    }
    // Below a vendor only: "com.morpheus" is a vendor's name, "org.morpheus.Morpheus" a product's.
    if (node.getLevel() < 3)
        return nullptr;
    const QString name = NamePreparedForSeparators(node.getLevelName()).alphanumericName();
    const auto found = name.isEmpty() ? m_installedNames.byName.constEnd() : m_installedNames.byName.constFind(name);
    if (found != m_installedNames.byName.constEnd()) {
        *ambiguous = !found.value();
        return found.value();
    }
    // Below a framework's default identifier, a product's name with its role ("com.electron.
    // docker-frontend" of Docker's front end); below a domain named after the product, its name
    // with its role ("com.dropbox.DropboxMacUpdate" of Dropbox, "com.getdropbox.dropbox").
    const BundleTreeNodePtr parent = node.getParent();
    if (name.isEmpty() || !parent || parent->getLevel() != 2)
        return nullptr;
    const auto vendorNamed = m_installedNames.byName.constFind(NamePreparedForSeparators(parent->getLevelName()).alphanumericName());
    if (!parent->isCommonDomain() && vendorNamed == m_installedNames.byName.constEnd())
        return nullptr;
    DomainIdentifierPtr owner;
    for (auto it = m_installedNames.byName.cbegin(); it != m_installedNames.byName.cend(); ++it) {
        if (it.key().size() < 3 || !name.startsWith(it.key()) || !isRoleOfTheApplication(name.mid(it.key().size())))
            continue;
        if (!parent->isCommonDomain() && it != vendorNamed)
            continue;
        if ((owner && (!it.value() || it.value()->uniqueIdentifier() != owner->uniqueIdentifier())) || !it.value()) {
            *ambiguous = true;
            return nullptr;
        }
        owner = it.value();
    }
    return owner;
}

bool DependenciesTreeSeparator::namesAnotherIdentifier(const QString &name, const QString &ownIdentifier)
{
    const QString lower = name.toLower();
    if (lower.count(QLatin1Char('.')) < 2 || lower.contains(QLatin1Char(' ')) || !SeparatorByDomain::isTopDomain(lower.section(QLatin1Char('.'), 0, 0)))
        return false;
    return lower != ownIdentifier && !lower.startsWith(ownIdentifier + QLatin1Char('.')) && !ownIdentifier.startsWith(lower + QLatin1Char('.'));
}

void DependenciesTreeSeparator::keepApartFoldersOfOtherIdentifiers(BundleTreeNode &appNode, DepItemSet &files) const
{
    // A folder given to the application by its name ("Maker Software") that holds one named by
    // another identifier ("com.maker.other" beside the application's own "com.maker.app") is the
    // maker's, shared with another product: not surely the application's, so no one's.
    const QString own = appNode.getFullName().toLower();
    const auto namesAnother = [&own](const QString &entry) { return namesAnotherIdentifier(entry, own); };
    DepItemSet apart;
    for (auto it = files.begin(); it != files.end();) {
        const DepFileItem &item = **it;
        const std::int32_t separator = item.getCurrentSeparatorType();
        const bool byName = separator == NameSeparatorType::FullName || separator == NameSeparatorType::PartName;
        if (!byName || !item.getFileItem() || !item.getFileItem()->isDir()) {
            ++it;
            continue;
        }
        // Only a name with two dots and no space can be an identifier: the others are not read.
        const QStringList entries = identifierShapedEntriesOfFolder(item.getPath());
        if (std::none_of(entries.cbegin(), entries.cend(), namesAnother)) {
            ++it;
            continue;
        }
        apart.insert(*it);
        it = files.erase(it);
    }
    if (apart.empty())
        return;
    appNode.addReportMark(QStringLiteral("%1 folders holding another identifier's kept apart").arg(apart.size()), false);
    noteUncertain(appNode, apart, AppModelLocalizable::ownershipAnotherProductOfTheMaker());
}

bool DependenciesTreeSeparator::namesInstalledApplicationBelow(const BundleTreeNode &vendor) const
{
    for (const BundleTreeNodePtr &child : vendor.getSubTrees()) {
        bool ambiguous = false;
        if (child && (installedApplicationOfNode(*child, &ambiguous) || namesInstalledApplicationBelow(*child)))
            return true;
    }
    return false;
}

QList<DomainIdentifierPtr> DependenciesTreeSeparator::installedProductsNamedBy(const BundleTreeNode &node) const
{
    const QString name = NamePreparedForSeparators(node.getLevelName()).alphanumericName();
    // The vendor's place: its own name, or an installed application's whole name.
    if (node.getLevel() == 2) {
        QList<DomainIdentifierPtr> owners = m_installedNames.byProductWord.value(name);
        if (const DomainIdentifierPtr whole = m_installedNames.byName.value(name);
            whole && std::none_of(owners.cbegin(), owners.cend(), [&](const DomainIdentifierPtr &owner) { return owner->uniqueIdentifier() == whole->uniqueIdentifier(); }))
            owners.append(whole);
        return owners;
    }
    // Below a vendor, a product's word only with its roles and nothing of its own
    // ("com.maker.notes.helper" beside installed "com.other.notes"): a word there may as well
    // be another product's or a platform's ("com.maker.desktop").
    const auto children = node.getSubTrees();
    if (node.getLevel() != 3 || !node.getDependencies().isEmpty() || !node.getAppInfos().empty() || children.empty()
        || !std::all_of(children.cbegin(), children.cend(), [](const BundleTreeNodePtr &child) {
               return child && child->getAppInfos().empty() && isServiceRoleName(NamePreparedForSeparators(child->getLevelName()).alphanumericName());
           }))
        return {};
    return m_installedNames.byProductWord.value(name);
}

QString DependenciesTreeSeparator::installedNameWordOfNode(const BundleTreeNode &node) const
{
    // "com.calibre-ebook.ebook-viewer" beside installed calibre: a word of an identifier that is
    // an installed product's name names no one, and is no deleted product's either.
    for (const BundleTreeNode *at = &node; at && at->getLevel() >= 2; at = at->getParent().get()) {
        const QStringList words = splitIntoNameComponents(at->getLevelName());
        if (words.size() < 2)
            continue;
        for (const QString &word : words) {
            if (word.size() >= 3 && m_installedNames.byName.contains(word))
                return word;
        }
    }
    return {};
}

std::vector<std::pair<DomainIdentifierPtr, DependenciesTreeSeparator::DepItemSet>>
DependenciesTreeSeparator::installedApplicationsFilesInRemains(BundleTreeNode &tree,
                                                                                                                  DepItemSet &files) const
{
    std::vector<std::pair<DomainIdentifierPtr, DepItemSet>> owned;
    if (m_installedNames.byName.isEmpty() && m_installedNames.byBundlePath.isEmpty())
        return owned;
    // A file or folder of remains named with an installed application's whole name is its
    // ("Application Support/Maker/Download Manager" beside installed "Download Manager").
    std::map<QString, std::pair<DomainIdentifierPtr, DepItemSet>> named;
    const auto installedNamed = [this](const QString &fileName) {
        // The name before its last dot (`QFileInfo::completeBaseName`), read from the text alone.
        const QStringView entry = QStringView(fileName).sliced(fileName.lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype dot = entry.lastIndexOf(QLatin1Char('.'));
        const QString name = alphanumericNameOf((dot < 0 ? entry : entry.first(dot)).toString());
        return name.size() < 3 ? nullptr : m_installedNames.byName.value(name);
    };
    const auto installedNamedByProduct = [&installedNamed](const QString &path) -> DomainIdentifierPtr {
        // Top domain, maker and product; never an edition's word ("com.maker.app.preview").
        static const QRegularExpression suffix(QStringLiteral("\\.(plist|bom|savedState|binarycookies|sfl\\d?)$"),
                                               QRegularExpression::CaseInsensitiveOption);
        // Two dots without the suffix: two or three with it. Other names are not matched.
        const QString fileName = QFileInfo(path).fileName();
        if (const qsizetype dots = fileName.count(QLatin1Char('.')); dots != 2 && dots != 3)
            return nullptr;
        // The suffix of an ASCII name is what follows its last dot; another name (and one ending in
        // a line feed, before which the expression's end matches too) is left to the expression.
        const bool ascii = !fileName.endsWith(QLatin1Char('\n'))
                           && std::all_of(fileName.cbegin(), fileName.cend(), [](QChar c) { return c.unicode() < 0x80; });
        const QString base = !ascii ? QString(fileName).remove(suffix) : hasKindSuffix(fileName) ? fileName.left(fileName.lastIndexOf(QLatin1Char('.'))) : fileName;
        const QString product = base.section(QLatin1Char('.'), -1);
        return base.count(QLatin1Char('.')) == 2 && releaseChannelOfComponent(product).isEmpty() ? installedNamed(product) : nullptr;
    };
    // A maker's folder holding one named like an installed application: the folder is that
    // application's where it holds nothing else; else it is no one's (`uncertain` true).
    const auto heldFolderOwner = [&](const DepFileItem &item, bool *uncertain) -> DomainIdentifierPtr {
        *uncertain = false;
        // A folder placed by a vendor's name or domain ("Maker", "maker.com"), not one named by
        // a whole identifier.
        if (!item.getFileItem() || !item.getFileItem()->isDir() || item.getCurrentSeparatorType() == NameSeparatorType::FullDomain)
            return nullptr;
        QStringList entries = folderEntryNames(item.getPath(), true);
        entries.removeAll(QStringLiteral(".DS_Store"));
        // The first named like an installed one, by name.
        const QString *first = nullptr;
        DomainIdentifierPtr inside;
        for (const QString &entry : std::as_const(entries)) {
            if (first && !(entry < *first))
                continue;
            if (DomainIdentifierPtr named = installedNamed(entry)) {
                first = &entry;
                inside = std::move(named);
            }
        }
        *uncertain = inside && entries.size() > 1;
        return inside;
    };
    for (auto it = files.begin(); it != files.end();) {
        bool uncertain = false;
        DomainIdentifierPtr owner = installedNamed((*it)->getPath());
        if (!owner)
            owner = heldFolderOwner(**it, &uncertain);
        if (!owner) {
            ++it;
            continue;
        }
        if (uncertain) {
            tree.addReportMark(QStringLiteral("%1 holds a folder of installed app %2: uncertain").arg((*it)->getPath(), owner->uniqueIdentifier()), false);
            if (const BundleTreeNodePtr app = BundleTreeNode::GetTreeWithDomainIdentifier(owner, m_rootTreeElement, false))
                noteUncertain(*app, {*it}, AppModelLocalizable::ownershipNamedLike(applicationNameOf(*app)));
            it = files.erase(it);
            continue;
        }
        tree.addReportMark(QStringLiteral("%1 named like installed app %2, not remains").arg((*it)->getPath(), owner->uniqueIdentifier()), false);
        auto &[domain, set] = named[owner->uniqueIdentifier()];
        domain = owner;
        set.insert(*it);
        it = files.erase(it);
    }
    for (auto &[identifier, ownedFiles] : named)
        owned.emplace_back(ownedFiles.first, std::move(ownedFiles.second));
    const std::function<void(BundleTreeNode &)> visit = [&](BundleTreeNode &node) {
        bool ambiguous = false;
        const DomainIdentifierPtr owner = installedApplicationOfNode(node, &ambiguous);
        // A vendor named with an installed product's word, or that product's roles: no deleted
        // product's.
        const QList<DomainIdentifierPtr> namedBy = owner || ambiguous ? QList<DomainIdentifierPtr>() : installedProductsNamedBy(node);
        if (!namedBy.isEmpty()) {
            // What below it names an installed application is that application's first.
            for (const BundleTreeNodePtr &child : node.getSubTrees()) {
                if (child)
                    visit(*child);
            }
            const DepItemSet taken = takeOutOf(node, true, files);
            if (!taken.empty()) {
                node.addReportMark(QStringLiteral("named with the word of installed app %1, not remains").arg(namedBy.front()->uniqueIdentifier()), false);
                for (const DomainIdentifierPtr &like : namedBy) {
                    if (const BundleTreeNodePtr app = BundleTreeNode::GetTreeWithDomainIdentifier(like, m_rootTreeElement, false))
                        noteUncertain(*app, taken, AppModelLocalizable::ownershipNamedLike(applicationNameOf(*app)));
                }
            }
            return;
        }
        const QString word = owner || ambiguous ? QString() : installedNameWordOfNode(node);
        if (owner || ambiguous || !word.isEmpty()) {
            DepItemSet taken = takeOutOf(node, true, files);
            if (!taken.empty()) {
                node.addReportMark(!word.isEmpty() ? QStringLiteral("holds the word of installed app %1, not remains").arg(word)
                                   : ambiguous     ? QStringLiteral("names more than one installed app, not remains")
                                                   : QStringLiteral("installed app %1, not remains").arg(owner->uniqueIdentifier()),
                                   false);
                // Uncertain in the application it is named like.
                const DomainIdentifierPtr named = word.isEmpty() ? nullptr : m_installedNames.byName.value(word);
                if (const BundleTreeNodePtr app = named ? BundleTreeNode::GetTreeWithDomainIdentifier(named, m_rootTreeElement, false) : nullptr)
                    noteUncertain(*app, taken, AppModelLocalizable::ownershipNamedLike(applicationNameOf(*app)));
                owned.emplace_back(owner, std::move(taken));
            }
            return;
        }
        for (const BundleTreeNodePtr &child : node.getSubTrees()) {
            if (child)
                visit(*child);
        }
    };
    visit(tree);
    // A file left that is named by an identifier whose product is an installed application's
    // whole name ("org.maker.photos.plist" beside installed "Photos" of another identifier): no
    // one's surely, and no remains.
    std::map<QString, DepFileItemPtr> byPath; // in one order whatever the set's
    for (const DepFileItemPtr &item : files)
        byPath.emplace(item->getPath(), item);
    for (const auto &[path, item] : byPath) {
        const DomainIdentifierPtr like = installedNamedByProduct(path);
        const BundleTreeNodePtr app = like ? BundleTreeNode::GetTreeWithDomainIdentifier(like, m_rootTreeElement, false) : nullptr;
        if (!app)
            continue;
        tree.addReportMark(QStringLiteral("%1 names installed app %2 as its product: uncertain").arg(path, like->uniqueIdentifier()), false);
        noteUncertain(*app, {item}, AppModelLocalizable::ownershipNamedLike(applicationNameOf(*app)));
        files.erase(item);
    }
    return owned;
}

void DependenciesTreeSeparator::moveEditionsToTheirApplications()
{
    // "com.acme.browser.extension.beta" is the installed "com.acme.browser.beta"'s, wherever it
    // lies below the plain browser: an edition's files go with that edition.
    const std::function<void(const BundleTreeNodePtr &)> visit = [&](const BundleTreeNodePtr &node) {
        for (const BundleTreeNodePtr &child : node->getSubTrees()) {
            if (!child)
                continue;
            const QString channel = child->getLevel() >= 3 ? releaseChannelOfComponent(child->getLevelName()) : QString();
            if (channel.isEmpty() || child->hasVisibleApps() || child->destinationTree()) {
                visit(child);
                continue;
            }
            for (BundleTreeNodePtr above = node; above && above->getLevel() >= 2; above = above->getParent()) {
                const BundleTreeNodePtr edition = editionApplicationOf(*above, channel);
                if (!edition || edition == child || edition->isHasChildTreeNode(child.get()))
                    continue;
                child->addReportMark(QStringLiteral("edition %1 of %2: the installed %3's").arg(channel, above->getFullName(), edition->getFullName()),
                                     false);
                child->transferDepFilesToBundleTree(edition, true, true);
                break;
            }
            if (!child->destinationTree())
                visit(child);
        }
    };
    if (const BundleTreeNodePtr subRoot = m_rootTreeElement->rootTreeWithBundleIdentifier())
        visit(subRoot);
}

QString DependenciesTreeSeparator::applicationNameOf(const BundleTreeNode &node)
{
    for (const BundleDepFileItemPtr &app : node.getAppInfos()) {
        if (app && app->isVisibleByUser() && !app->getDisplayName().isEmpty())
            return app->getDisplayName();
    }
    return node.getLevelName();
}

QString DependenciesTreeSeparator::identifierAsWritten(const QString &identifier, QStringList paths)
{
    std::sort(paths.begin(), paths.end());
    for (const QString &path : std::as_const(paths)) {
        QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        while (name.startsWith(QLatin1Char('.')))
            name = name.mid(1);
        if (name.size() < identifier.size() || (name.size() > identifier.size() && name.at(identifier.size()) != QLatin1Char('.')))
            continue;
        const QStringView written = name.left(identifier.size());
        if (written.compare(identifier, Qt::CaseInsensitive) == 0 && std::any_of(written.cbegin(), written.cend(), [](QChar c) { return c.isUpper(); }))
            return written.toString();
    }
    return identifier;
}

void DependenciesTreeSeparator::noteUncertain(const BundleTreeNode &owner, const DepItemSet &files, const QString &note) const
{
    if (files.empty())
        return;
    const DomainIdentifierPtr domain = owner.buildDomainIdentifier();
    if (!domain)
        return;
    m_uncertain.push_back(UncertainFiles{domain, files, note,
                                         isSkipDomainIdentifier(domain) || owner.hideInRemains() || owner.hasSkippedApps()});
}

void DependenciesTreeSeparator::noteSharedByInstalled(const BundleTreeNode &vendor, const DepItemSet &files) const
{
    const BundleTreeNodeStatisticsPtr deep = vendor.currentNodeStatsPlusSubNodes();
    if (files.empty() || !deep || !deep->visibleTrees)
        return;
    // In the order of their identifiers, whatever order the statistics hold them in.
    std::vector<BundleTreeNodePtr> apps;
    for (const auto &weak : *deep->visibleTrees) {
        if (const BundleTreeNodePtr app = weak.lock())
            apps.push_back(app);
    }
    std::sort(apps.begin(), apps.end(), [](const BundleTreeNodePtr &a, const BundleTreeNodePtr &b) { return a->getFullName() < b->getFullName(); });
    apps.erase(std::unique(apps.begin(), apps.end()), apps.end());
    // One reason for every entry that shows the file (the lists share one item a path).
    QStringList names;
    for (const BundleTreeNodePtr &app : apps)
        names.append(applicationNameOf(*app));
    names.removeDuplicates();
    const QString note = names.size() < 2 ? AppModelLocalizable::ownershipAnotherProductOfTheMaker()
                                          : AppModelLocalizable::ownershipSharedBy(names.join(QStringLiteral(", ")));
    for (const BundleTreeNodePtr &app : apps)
        noteUncertain(*app, files, note);
}

void DependenciesTreeSeparator::noteEditionOnlyMatches()
{
    std::unordered_set<const DepFileItem *> noted; // an item placed again is met again
    for (const auto &[item, editions] : std::exchange(m_editionOnlyMatches, {})) {
        if (!item || item->isSeparated() || editions.size() != 1 || !editions.front()->hasVisibleApps() || !noted.insert(item.get()).second)
            continue;
        const BundleTreeNodePtr &edition = editions.front();
        const QString channel = releaseChannelOfComponent(edition->getLevelName());
        // The plain product: the node the edition's word is a component below, or glued to.
        BundleTreeNodePtr plain;
        if (!channel.isEmpty() && edition->getLevelName() == channel) {
            plain = edition->getParent();
        } else if (const BundleTreeNodePtr parent = edition->getParent(); parent && !channel.isEmpty()) {
            plain = parent->getSubLevelWithLowecaseName(edition->getLevelName().chopped(channel.size()));
        }
        bool plainWasThere = plain && !plain->hasVisibleApps() && plain->getLevel() >= 3;
        if (plainWasThere && !plain->isStrongAppReference()) {
            const auto &own = plain->getDependencies();
            plainWasThere = std::any_of(own.cbegin(), own.cend(), [](const DepFileItemPtr &file) {
                const std::int32_t separator = file->getCurrentSeparatorType();
                return separator == NameSeparatorType::FullDomain || separator == NameSeparatorType::PartDomain
                       || separator == SeparatorType::ExplicitDomain || separator == SeparatorType::KnowledgeRecord;
            });
        }
        if (plainWasThere) {
            plain->addReportMark(QStringLiteral("%1 named like it and edition %2: uncertain").arg(item->getPath(), edition->getFullName()), false);
            noteUncertain(*plain, {item}, AppModelLocalizable::ownershipAlsoUsedBy(applicationNameOf(*edition)));
        } else {
            edition->addReportMark(QStringLiteral("%1 named like it without its edition's word: uncertain").arg(item->getPath()), false);
            noteUncertain(*edition, {item}, AppModelLocalizable::ownershipAlsoUsedBy(item->getNameUsedToSeparateItem()));
        }
    }
}

void DependenciesTreeSeparator::reportUncertain(const platform::DispatchGroup &dispatchGroup)
{
    // One report an entry, in the order of the entries' identifiers; a file noted twice for one
    // entry keeps its first reason.
    struct Entry
    {
        DomainIdentifierPtr owner;
        bool skip = false;
        QMap<QString, std::pair<DepFileItemPtr, QString>> files; // by path
    };
    std::map<QString, Entry> entries;
    const std::map<QString, QHash<QString, QString>> given = reportInstalledFoldersInsideUncertain(dispatchGroup);
    // Every proposal is in: the judgement decides them, adding to the uncertain files.
    if (m_proposals)
        judgeProposals(dispatchGroup);
    // For an application given an entry of a folder of uncertain ownership, the folder's other
    // entries are uncertain, less those given to another application: each of them is that
    // application's for certain, not perhaps this one's.
    // Each folder is read once, however many of its applications it is uncertain for.
    std::map<QString, std::optional<std::vector<DepFileItemPtr>>> arounds;
    const auto entriesAround = [&given, &arounds, skipList = m_services.knowledgeBase->systemSkipList()](
                                   const DepFileItem &folder) -> const std::optional<std::vector<DepFileItemPtr>> & {
        const auto [known, first] = arounds.try_emplace(folder.getPath());
        std::optional<std::vector<DepFileItemPtr>> &around = known->second;
        const auto inside = given.find(folder.getPath());
        const FileItemPtr &fileItem = folder.getFileItem();
        if (!first || inside == given.end() || !fileItem || !fileItem->isDir() || fileItem->isPackage() || fileItem->isBackup())
            return around;
        QStringList names = folderEntryNames(folder.getPath(), false);
        std::sort(names.begin(), names.end());
        around.emplace();
        for (const QString &name : std::as_const(names)) {
            const QString at = QDir(folder.getPath()).filePath(name);
            if (inside->second.contains(at))
                continue;
            if (const FileItemPtr entry = FileItem::createTreeForPath(at, skipList.get()); entry && entry->isExist())
                around->push_back(DepFileItem::make(entry, folder.getGroupType()));
        }
        return around;
    };
    for (const UncertainFiles &uncertain : std::exchange(m_uncertain, {})) {
        Entry &entry = entries[uncertain.owner->uniqueIdentifier()];
        entry.owner = uncertain.owner;
        entry.skip = entry.skip || uncertain.skip;
        for (const DepFileItemPtr &file : uncertain.files) {
            if (!file)
                continue;
            const auto holds = given.find(file->getPath());
            if (holds != given.end() && std::find(holds->second.cbegin(), holds->second.cend(), uncertain.owner->uniqueIdentifier()) != holds->second.cend()) {
                if (const auto &around = entriesAround(*file)) {
                    for (const DepFileItemPtr &part : *around) {
                        if (!entry.files.contains(part->getPath()))
                            entry.files.insert(part->getPath(), {part, uncertain.note});
                    }
                    continue;
                }
            }
            if (!entry.files.contains(file->getPath()))
                entry.files.insert(file->getPath(), {file, uncertain.note});
        }
    }
    for (const auto &[identifier, entry] : entries) {
        // Copies in the uncertain group: the tree keeps its items as they were placed.
        DepItemSet copies;
        for (const auto &[file, note] : entry.files) {
            if (const DepFileItemPtr copy = file->createCopyOfDepFileItem()) {
                copy->clearSeparatorTypeAndChangeGroupType(AppDependencyGroupName::Uncertain);
                copy->ownershipNote = note;
                copies.insert(copy);
            }
        }
        report(copies, entry.owner, entry.skip, dispatchGroup);
    }
}

void DependenciesTreeSeparator::addAllDependendenciesUsingDelegate()
{
    moveEditionsToTheirApplications();
    m_installedNames = gatherInstalledNames();
    m_nodesByOwnName.reset();
    m_rootTreeElement->recalculateDeepCountStatistics();
    m_uncertain.clear();
    noteEditionOnlyMatches();
    const platform::DispatchGroup group;
    prepareJudgement();
    m_proposals.emplace();
    for (const BundleTreeNodePtr &subRoot : m_rootTreeElement->getSubTrees())
        addAllDependenciesFromTree(subRoot, false, group);
    reportUncertain(group);
    dropFolderEntriesAhead();
    m_nodesByOwnName.reset();
    m_rootTreeElement->clearStatsTreesInfo();
    if (!platform::isMainThread() && !group.wait(m_services.resultsWaitMs))
        status(QStringLiteral("Results were not taken over within %1 ms").arg(m_services.resultsWaitMs));
    platform::onMain([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->createAppGroups();
    });
}

void DependenciesTreeSeparator::addAllDependenciesFromTree(const BundleTreeNodePtr &tree, bool hideLeftovers,
                                                           const platform::DispatchGroup &dispatchGroup)
{
    if (!tree)
        return;
    const BundleTreeNodeStatisticsPtr own = tree->currentNodeStats();
    const BundleTreeNodeStatisticsPtr deep = tree->currentNodeStatsPlusSubNodes();
    if (!own || !deep)
        return;
    const auto sizeOf = [](const std::optional<BundleTreeNodeStatistics::NodeSet> &set) { return set ? set->size() : std::size_t(0); };
    const std::size_t visible = sizeOf(deep->visibleTrees);
    const std::size_t strong = sizeOf(deep->strongAppTrees);
    const std::size_t skipped = sizeOf(deep->skipTrees);
    const bool plugin = deep->hasPluginItem;
    const std::int32_t level = tree->getLevel();

    const bool clean = !tree->isSystemBundleID() && own->countOfSystemApps == 0 && own->countOfSystemBundleTrees == 0;
    const bool systemBelow = deep->countOfSystemApps > 0 || deep->countOfSystemBundleTrees > 0;
    const bool candidate = clean && !systemBelow && !tree->isCommonDomain() && visible <= 1;
    // A domain suffix is no one's entry: its makers are decided below it.
    bool combine = candidate && (level != 1 || own->countOfVisibleApps > 0 || (strong <= 1 && visible == 0))
                   && !(own->countOfVisibleApps == 0 && isDomainSuffixNode(*tree));
    if (combine && visible == 0 && strong == 1 && isMovedIntoAnotherApplication(*tree, *deep->strongAppTrees))
        combine = false;

    // An application the user skipped keeps its branch out of every list, and no more: other
    // products beside it are decided one by one.
    if (combine && visible == 0 && skipped > 0 && own->countOfSkipApps == 0 && strong > 1)
        combine = false;
    if (combine && !plugin && level != 0) {
        if (visible == 0 && (skipped > 0 || (hideLeftovers && strong == 0))) {
            // Another edition below the skipped application is not skipped with it.
            if (own->countOfSkipApps > 0) {
                for (const BundleTreeNodePtr &edition : editionNodesBelow(*tree))
                    addAllDependenciesFromTree(edition, false, dispatchGroup);
            }
            return;
        }
        if (visible == 0 && tree->isActuallySystem()) {
            tree->addReportMark(QStringLiteral("the system's, not remains"), true);
            return;
        }
        BundleTreeNodePtr target;
        if (visible > 0)
            target = deep->visibleTrees->cbegin()->lock();
        else if (strong == 1)
            target = deep->strongAppTrees->cbegin()->lock();
        if (!target)
            target = tree;
        if (const BundleTreeNodePtr destination = target->destinationTree())
            target = destination;
        DomainIdentifierPtr domain = target->buildDomainIdentifier();
        if (visible == 0 && isOwnSuiteNode(*target)) {
            tree->addReportMark(QStringLiteral("own suite, not remains"), true);
            return;
        }
        DepItemSet files;
        // Remains that are an installed application's after all: its other spelling of the
        // product's identifier, or an application bundled inside it.
        std::vector<std::pair<DomainIdentifierPtr, DepItemSet>> installedFiles;
        // Several deleted products of one vendor are each an entry of their own.
        std::vector<BundleTreeNodePtr> products;
        // A vendor one of whose products is an installed application's after all is no deleted
        // vendor: what else it holds may be that application's or another product's.
        const bool vendorOfInstalled = visible == 0 && level == 2 && !tree->isCommonDomain() && namesInstalledApplicationBelow(*tree);
        // A family of a maker's products below the maker ("com.acme.mac" of "com.acme.mac.notes"),
        // with nothing of its own, is decided as a deleted maker is: each product below it is an
        // entry of its own.
        const bool productFamily = level >= 3 && tree->getDependencies().isEmpty() && !tree->isStrongAppReference();
        if (visible == 0 && (level == 2 || productFamily) && !vendorOfInstalled && installedProductsNamedBy(*tree).isEmpty())
            products = productsOfDeletedVendor(*tree);
        if (products.size() < 2)
            products.clear();
        if (!products.empty()) {
            target = tree;
            domain = tree->buildDomainIdentifier();
        }
        if (visible == 0) {
            addRemainsToSet(*tree, files);
            for (const BundleTreeNodePtr &product : products) {
                if (!takeOutOf(*product, true, files).empty())
                    product->addReportMark(QStringLiteral("a deleted product of its own below %1").arg(tree->getFullName()), false);
            }
            installedFiles = installedApplicationsFilesInRemains(*tree, files);
            keepApartOneRecordBesideInstalled(*tree, files);
            keepApartDivisionOfInstalled(*tree, files);
            if (vendorOfInstalled && !files.empty()) {
                tree->addReportMark(QStringLiteral("vendor of an installed app: %1 items uncertain").arg(files.size()), false);
                for (const auto &[owner, owned] : installedFiles) {
                    if (const BundleTreeNodePtr app = owner ? BundleTreeNode::GetTreeWithDomainIdentifier(owner, m_rootTreeElement, false) : nullptr)
                        noteUncertain(*app, files, AppModelLocalizable::ownershipAnotherProductOfTheMaker());
                }
                files.clear();
            }
        } else {
            tree->addDependenciesToSet(files, true);
        }
        // Of the branch around the one visible application only what is surely its own goes with
        // it; another product of the vendor is decided as a node of its own (see
        // decideBesideApplication).
        std::vector<std::pair<BundleTreeNodePtr, bool>> otherProducts;
        const BundleTreeNodePtr visibleApp = visible == 1 ? deep->visibleTrees->cbegin()->lock() : nullptr;
        takeOutSystemBranches(*tree, visibleApp.get(), files);
        std::vector<std::pair<BundleTreeNodePtr, DepItemSet>> plainProducts;
        if (visibleApp && visibleApp != tree)
            otherProducts = decideBesideApplication(tree, visibleApp, hideLeftovers, files, plainProducts);
        if (visibleApp)
            keepApartFoldersOfOtherIdentifiers(*visibleApp, files);
        // Another edition below the remains' product, or below the application when the branch
        // is its own ("com.acme.browser.nightly" below "com.acme.browser"), is a product of its
        // own (decideBesideApplication takes out those below an application within the branch).
        for (const BundleTreeNodePtr &product : products)
            otherProducts.emplace_back(product, false);
        if (!visibleApp || visibleApp == tree) {
            for (const BundleTreeNodePtr &edition : editionNodesBelow(*tree)) {
                if (!takeOutOf(*edition, true, files).empty())
                    edition->addReportMark(QStringLiteral("another edition below %1").arg(tree->getFullName()), false);
                otherProducts.emplace_back(edition, false);
            }
        }
        tree->addReportMark(QStringLiteral("combined %1 %2").arg(visible == 1 ? QStringLiteral("app") : QStringLiteral("remains"),
                                                                 target->getFullName()),
                            true);
        if (tree->containsHideInRemainsDeep())
            tree->setHideInRemains(true);
        if (!files.empty() || installedFiles.empty())
            report(files, domain, isSkipDomainIdentifier(domain) || tree->hideInRemains(), dispatchGroup);
        for (const auto &[owner, owned] : installedFiles) {
            if (owner)
                report(owned, owner, isSkipDomainIdentifier(owner) || m_installedNames.skipped.contains(owner->uniqueIdentifier()),
                       dispatchGroup);
        }
        // The plain product's own files: its remains, or, where the user skipped it, kept out of
        // every list as its application is.
        for (const auto &[plain, plainFiles] : plainProducts) {
            const DomainIdentifierPtr plainDomain = plain->buildDomainIdentifier();
            report(plainFiles, plainDomain, isSkipDomainIdentifier(plainDomain) || plain->hideInRemains() || plain->hasSkippedApps(),
                   dispatchGroup);
        }
        for (const auto &[node, hide] : otherProducts)
            addAllDependenciesFromTree(node, hide, dispatchGroup);
        return;
    }

    if (own->countOfAllTypeApps() == 0) {
        if (const auto groups = bundleGroupTree()) {
            if (const AppsGroupInfoPtr represented = tree->getRepresentedGroupInTree(*groups)) {
                tree->addReportMark(QStringLiteral("combined group %1").arg(represented->uniqueIdentifier()), false);
                if (const AppsGroupInfoPtr info = groups->groupTreeInfoForGroupId(represented->uniqueIdentifier())) {
                    DepItemSet ownFiles;
                    tree->addDependenciesToSet(ownFiles, false);
                    for (const DepFileItemPtr &file : ownFiles)
                        info->addExtraDependency(file);
                }
            }
        }
    }
    const bool hideChildren = tree->isCommonDomain() ? false : (hideLeftovers ? true : level > 1 && !isDomainSuffixNode(*tree));
    // A vendor's node, or a family of its products below it ("com.acme.mac" of "com.acme.mac.notes").
    const bool family = hideChildren && level >= 2 && visible > 0 && own->countOfAllTypeApps() == 0;
    if (reportsOwnFiles(*tree, *own, clean) && (own->countOfVisibleApps > 0 || (!isOwnSuiteNode(*tree) && !tree->isActuallySystem()))) {
        DepItemSet files;
        tree->addDependenciesToSet(files, false);
        reportOwnFilesOfNode(tree, files, visible, dispatchGroup);
    } else if (family && clean && !systemBelow && !tree->isActuallySystem() && !isOwnSuiteNode(*tree)) {
        // The vendor's own folder, its installed products' all: uncertain in each of them.
        DepItemSet files;
        tree->addDependenciesToSet(files, false);
        noteSharedByInstalled(*tree, files);
    }
    if (visible == 0 && strong == 0 && !tree->isCommonDomain() && !isDomainSuffixNode(*tree))
        return;
    // Below a vendor with installed applications, another product of the vendor shown to be one
    // is a deleted product: it is shown among the remains. A component the vendor's products
    // share is no one's while any of them is installed.
    QStringList vendorAppNames;
    const bool productsShown = family && !hideLeftovers && level == 2;
    if (family)
        vendorAppNames = visibleApplicationNamesBelow(*tree);
    const std::vector<BundleTreeNodePtr> children = tree->getSubTrees();
    // Below an application that others lie below too (its editions): a branch of none of them is
    // the application's, another edition's branch its edition's.
    const bool applicationNode = clean && own->countOfVisibleApps > 0;
    // Beside an application the user skipped, what is named after it is its own: in no list.
    QStringList skippedNames;
    if (skipped > 0 && deep->skipTrees) {
        for (const auto &weak : *deep->skipTrees) {
            if (const BundleTreeNodePtr app = weak.lock(); app && app != tree) {
                for (const BundleDepFileItemPtr &bundle : app->getAppInfos())
                    skippedNames.append(NamePreparedForSeparators(bundle ? bundle->getBinaryName() : QString()).alphanumericName());
                skippedNames.append(NamePreparedForSeparators(app->getLevelName()).alphanumericName());
            }
        }
        skippedNames.removeAll(QString());
    }
    for (const BundleTreeNodePtr &child : children) {
        if (applicationNode && child && reportBelowApplication(child, tree, dispatchGroup))
            continue;
        // Below an application the user skipped, a branch of no edition and no application is
        // the skipped application's: in no list.
        if (own->countOfSkipApps > 0 && child && releaseChannelOfComponent(child->getLevelName()).isEmpty()) {
            const BundleTreeNodeStatisticsPtr below = child->currentNodeStatsPlusSubNodes();
            if (below && below->countOfAllTypeApps() == 0) {
                child->addReportMark(QStringLiteral("below skipped app %1, in no list").arg(tree->getFullName()), true);
                continue;
            }
        }
        if (!skippedNames.isEmpty() && child && !hasBundleInBranch(*child) && namesAnyOf(child->getLevelName(), skippedNames)
            && !isAnotherReleaseOfSkipped(*child, deep)) {
            child->addReportMark(QStringLiteral("named after a skipped app, in no list"), false);
            continue;
        }
        const bool candidate = family && child && isAnotherProductCandidate(*child);
        const std::optional<BesideApplication> kind =
            !candidate                               ? std::nullopt
            : isAnotherReleaseOfAnApplication(*child, *tree) ? std::optional(BesideApplication::product)
                                                     : std::optional(classifyBesideApplication(*child, vendorAppNames));
        if (kind == BesideApplication::component && productsShown) {
            child->addReportMark(QStringLiteral("shared component of vendor %1: uncertain").arg(tree->getFullName()), false);
            DepItemSet files;
            child->addDependenciesToSet(files, true);
            takeOutSystemBranches(*child, nullptr, files);
            noteSharedByInstalled(*tree, files);
            continue;
        }
        // Named after one of the vendor's installed applications, alone or with its role or
        // version ("com.acme.notesagent", "com.acme.notes7"): that application's.
        if (kind == BesideApplication::application) {
            if (const BundleTreeNodePtr named = applicationNamedBy(*child, *tree)) {
                DepItemSet files;
                child->addDependenciesToSet(files, true);
                takeOutSystemBranches(*child, nullptr, files);
                child->addReportMark(QStringLiteral("named after app %1 of vendor %2").arg(named->getFullName(), tree->getFullName()), false);
                if (!files.empty()) {
                    const DomainIdentifierPtr domain = named->buildDomainIdentifier();
                    report(files, domain, isSkipDomainIdentifier(domain) || named->hideInRemains(), dispatchGroup);
                }
                continue;
            }
        }
        const bool product = productsShown && kind == BesideApplication::product;
        if (product)
            child->addReportMark(QStringLiteral("another product of vendor %1").arg(tree->getFullName()), false);
        addAllDependenciesFromTree(child, hideChildren && !product, dispatchGroup);
    }
}

std::vector<BundleTreeNodePtr> DependenciesTreeSeparator::editionNodesBelow(const BundleTreeNode &node)
{
    std::vector<BundleTreeNodePtr> editions;
    const std::function<void(const BundleTreeNode &)> visit = [&](const BundleTreeNode &at) {
        for (const BundleTreeNodePtr &child : at.getSubTrees()) {
            if (!child)
                continue;
            // A node moved into an application keeps no files, those below it may.
            if (!releaseChannelOfComponent(child->getLevelName()).isEmpty() && !child->destinationTree())
                editions.push_back(child);
            else
                visit(*child);
        }
    };
    // The node's own edition is no other one.
    visit(node);
    return editions;
}

BundleTreeNodePtr DependenciesTreeSeparator::editionApplicationOf(const BundleTreeNode &application, const QString &channel)
{
    // "com.acme.browser.beta" or "com.acme.browserbeta" of "com.acme.browser".
    // Installed: shown, or skipped by the user (its files then stay out of every list with it).
    const auto visibleAt = [](const BundleTreeNodePtr &node) { return node && (node->hasVisibleApps() || node->hasSkippedApps()) ? node : nullptr; };
    if (const BundleTreeNodePtr dotted = visibleAt(application.getSubLevelWithName(channel)))
        return dotted;
    const BundleTreeNodePtr parent = application.getParent();
    return parent ? visibleAt(parent->getSubLevelWithName(application.getLevelName() + channel)) : nullptr;
}

bool DependenciesTreeSeparator::reportBelowApplication(const BundleTreeNodePtr &child, const BundleTreeNodePtr &application,
                                                       const platform::DispatchGroup &dispatchGroup)
{
    const BundleTreeNodeStatisticsPtr stats = child->currentNodeStatsPlusSubNodes();
    if (!stats || (stats->visibleTrees && !stats->visibleTrees->empty()) || (stats->skipTrees && !stats->skipTrees->empty())
        || stats->countOfSystemApps > 0 || child->isActuallySystem() || isOwnSuiteNode(*child))
        return false;
    const auto reportUnder = [&](const BundleTreeNodePtr &owner, DepItemSet &files) {
        takeOutSystemBranches(*child, nullptr, files);
        if (files.empty())
            return;
        const DomainIdentifierPtr domain = owner->buildDomainIdentifier();
        report(files, domain, isSkipDomainIdentifier(domain) || m_installedNames.skipped.contains(domain ? domain->uniqueIdentifier() : QString()),
               dispatchGroup);
    };
    // An edition's branch, whichever of them it lies below: the edition's when installed, else
    // a product of its own.
    const auto decideEdition = [&](const BundleTreeNodePtr &edition) {
        const QString channel = releaseChannelOfComponent(edition->getLevelName());
        if (const BundleTreeNodePtr installed = editionApplicationOf(*application, channel)) {
            DepItemSet files;
            edition->addDependenciesToSet(files, true);
            edition->addReportMark(QStringLiteral("edition %1 of app %2: %3's").arg(channel, application->getFullName(), installed->getFullName()),
                                   false);
            reportUnder(installed, files);
        } else {
            edition->addReportMark(QStringLiteral("edition %1 of app %2, not its own").arg(channel, application->getFullName()), false);
            addAllDependenciesFromTree(edition, false, dispatchGroup);
        }
    };
    if (!releaseChannelOfComponent(child->getLevelName()).isEmpty()) {
        decideEdition(child);
        return true;
    }
    DepItemSet files;
    child->addDependenciesToSet(files, true);
    for (const BundleTreeNodePtr &edition : editionNodesBelow(*child)) {
        (void)takeOutOf(*edition, true, files);
        decideEdition(edition);
    }
    child->addReportMark(QStringLiteral("below app %1").arg(application->getFullName()), false);
    reportUnder(application, files);
    return true;
}

BundleTreeNodePtr DependenciesTreeSeparator::applicationNamedBy(const BundleTreeNode &node, const BundleTreeNode &vendor)
{
    const BundleTreeNodeStatisticsPtr deep = vendor.currentNodeStatsPlusSubNodes();
    if (!deep || !deep->visibleTrees)
        return nullptr;
    BundleTreeNodePtr named;
    for (const auto &weak : *deep->visibleTrees) {
        const BundleTreeNodePtr app = weak.lock();
        if (!app)
            continue;
        QStringList names = visibleApplicationNames(*app);
        names.append(NamePreparedForSeparators(app->getLevelName()).alphanumericName());
        names.removeAll(QString());
        if (!namesAnyOf(node.getLevelName(), names))
            continue;
        if (named && named != app)
            return nullptr;
        named = app;
    }
    return named;
}

bool DependenciesTreeSeparator::isMovedIntoAnotherApplication(const BundleTreeNode &tree, const BundleTreeNodeStatistics::NodeSet &strong)
{
    // The one strong reference of a branch of remains is a bundle nested in an application
    // elsewhere, whose files went to it: the other nodes of the branch are not that product's,
    // and are decided one by one.
    const BundleTreeNodePtr only = strong.empty() ? nullptr : strong.cbegin()->lock();
    return only && only.get() != &tree && only->destinationTree();
}

bool DependenciesTreeSeparator::isAnotherProductCandidate(const BundleTreeNode &node) const
{
    // A branch of the vendor with no application of any kind on it, neither the system's nor the
    // running suite's: the ones the vendor's installed applications do not decide.
    // Bundle identifiers only: a custom identifier's branch names no vendor.
    BundleTreeNodePtr top = node.getParent();
    while (top && top->getLevel() > 0)
        top = top->getParent();
    if (!top || top != m_rootTreeElement->rootTreeWithBundleIdentifier())
        return false;
    const BundleTreeNodeStatisticsPtr stats = node.currentNodeStatsPlusSubNodes();
    return stats && stats->countOfAllTypeApps() == 0 && stats->countOfSystemBundleTrees == 0 && !node.isSystemBundleID()
           && !node.isActuallySystem() && !node.isCommonDomain() && !isOwnSuiteNode(node);
}

bool DependenciesTreeSeparator::isOwnSuiteNode(const BundleTreeNode &node) const
{
    // The program's own settings, lock files and support folder are not a deleted application's:
    // offering them as remains would remove the running program's settings.
    // Custom domains' full names begin with "custom.", so only identifier domains can match.
    if (node.getLevel() < 1)
        return false;
    const QString name = node.getFullName();
    return std::any_of(m_services.ownBundleIdentifiers.cbegin(), m_services.ownBundleIdentifiers.cend(), [&name](const QString &own) {
        const QString lower = own.toLower();
        return !lower.isEmpty() && (name == lower || (name.startsWith(lower) && name.at(lower.size()) == QLatin1Char('.')));
    });
}

void DependenciesTreeSeparator::takeOutSystemBranches(BundleTreeNode &node, const BundleTreeNode *application, DepItemSet &files) const
{
    if (&node == application)
        return;
    if (node.isActuallySystem()) {
        const std::size_t taken = takeOutOf(node, false, files).size();
        if (taken > 0)
            node.addReportMark(QStringLiteral("the system's: %1 items with no application").arg(taken), false);
    }
    for (const BundleTreeNodePtr &child : node.getSubTrees()) {
        if (child)
            takeOutSystemBranches(*child, application, files);
    }
}

void DependenciesTreeSeparator::addRemainsToSet(BundleTreeNode &node, DepItemSet &set) const
{
    if (isOwnSuiteNode(node)) {
        if (!node.getDependencies().isEmpty())
            node.addReportMark(QStringLiteral("own suite, not remains"), false);
        return;
    }
    node.addDependenciesToSet(set, false);
    for (const BundleTreeNodePtr &child : node.getSubTrees())
        addRemainsToSet(*child, set);
}

bool DependenciesTreeSeparator::reportsOwnFiles(const BundleTreeNode &node, const BundleTreeNodeStatistics &own, bool clean)
{
    return clean && (own.countOfVisibleApps > 0 || (own.countOfSkipApps == 0 && node.isStrongAppReference()));
}

void DependenciesTreeSeparator::reportOwnFilesOfNode(const BundleTreeNodePtr &node, const DepItemSet &files, std::size_t visible,
                                                     const platform::DispatchGroup &dispatchGroup)
{
    const DomainIdentifierPtr domain = node->buildDomainIdentifier();
    node->addReportMark(QStringLiteral("single %1 %2").arg(visible == 1 ? QStringLiteral("app") : QStringLiteral("remains"),
                                                           domain ? domain->uniqueIdentifier() : QString()),
                        false);
    report(files, domain, isSkipDomainIdentifier(domain) || node->hideInRemains(), dispatchGroup);
}

// ---------------------------------------------------------------------------------------------
// Ownership beside an installed application: what of its vendor's branch is its own

bool DependenciesTreeSeparator::isProductName(const QString &name) const
{
    // "Meter 7" is installed Meter's name: a version is the product's own.
    const QString alphanumeric = NamePreparedForSeparators(name).alphanumericName();
    const QString unversioned = NamePreparedForSeparators(nameWithoutTrailingVersion(name)).alphanumericName();
    return !alphanumeric.isEmpty() && !isServiceRoleName(alphanumeric) && !m_installedNames.byName.contains(alphanumeric)
           && !m_installedNames.byName.contains(unversioned);
}

bool DependenciesTreeSeparator::hasProductEvidence(const BundleTreeNode &node) const
{
    const BundleTreeNodeStatisticsPtr stats = node.currentNodeStatsPlusSubNodes();
    if ((stats && stats->strongAppTrees && !stats->strongAppTrees->empty()) || hasBundleInBranch(node))
        return true;
    const QString savedState = QStringLiteral(".savedState");
    const QString plist = QStringLiteral(".plist");
    const std::function<bool(const BundleTreeNode &)> named = [&](const BundleTreeNode &at) {
        for (const DepFileItemPtr &item : at.getDependencies()) {
            if (!item)
                continue;
            const std::int32_t separator = item->getCurrentSeparatorType();
            // A folder placed by the product's name ("Application Support/Photo Frame").
            if ((separator == NameSeparatorType::FullName || separator == NameSeparatorType::PartName)
                && isProductName(item->getNameUsedToSeparateItem()))
                return true;
            // The bundle name its own saved state or preferences state.
            const QFileInfo info(item->getPath());
            const QString place = QFileInfo(info.path()).fileName();
            const QString file = info.fileName();
            std::optional<QString> stated;
            if (place == QLatin1String("Saved Application State") && file.endsWith(savedState, Qt::CaseInsensitive)
                && file.chopped(savedState.size()).compare(at.getFullName(), Qt::CaseInsensitive) == 0) {
                stated = LeftoverNames::bundleNameInFile(item->getPath() + QStringLiteral("/windows.plist"), file.chopped(savedState.size()));
            } else if (place == QLatin1String("Preferences") && file.endsWith(plist, Qt::CaseInsensitive)
                       && file.chopped(plist.size()).compare(at.getFullName(), Qt::CaseInsensitive) == 0) {
                stated = LeftoverNames::bundleNameInFile(item->getPath(), file.chopped(plist.size()));
            }
            if (stated && isProductName(*stated))
                return true;
        }
        const auto children = at.getSubTrees();
        return std::any_of(children.cbegin(), children.cend(), [&](const BundleTreeNodePtr &child) { return child && named(*child); });
    };
    return named(node);
}

bool DependenciesTreeSeparator::holdsOnlyListedComponents(const BundleTreeNode &node)
{
    // "com.microsoft.office" whose only files lie in "com.microsoft.office.licensingv2.helper".
    bool listed = false;
    const std::function<bool(const BundleTreeNode &)> only = [&](const BundleTreeNode &at) {
        if (!at.sharedComponent().isEmpty()) {
            listed = true;
            return true;
        }
        if (!at.getDependencies().isEmpty())
            return false;
        const auto children = at.getSubTrees();
        return std::all_of(children.cbegin(), children.cend(), [&](const BundleTreeNodePtr &child) { return !child || only(*child); });
    };
    return only(node) && listed;
}

bool DependenciesTreeSeparator::isComponentNode(const BundleTreeNode &node)
{
    for (const BundleTreeNode *at = &node; at && at->getLevel() > 2; at = at->getParent().get()) {
        if (!at->sharedComponent().isEmpty() || isServiceRoleName(NamePreparedForSeparators(at->getLevelName()).alphanumericName()))
            return true;
    }
    return false;
}

DependenciesTreeSeparator::BesideApplication DependenciesTreeSeparator::classifyBesideApplication(const BundleTreeNode &node,
                                                                                                const QStringList &appNames) const
{
    // The vendor's own name with a role ("com.acme.acmeupdater") is the vendor's component,
    // also where the vendor's name is one of its products' ("Acme" of "com.acme.desktop").
    if (const BundleTreeNodePtr vendor = node.getParent(); vendor && vendor->getLevel() == 2) {
        const QString name = NamePreparedForSeparators(node.getLevelName()).alphanumericName();
        const QString vendorName = NamePreparedForSeparators(vendor->getLevelName()).alphanumericName();
        // Unless the name is a longer product's name with its role ("com.acme.acmeplusagent").
        const bool longerProduct = std::any_of(appNames.cbegin(), appNames.cend(), [&](const QString &app) {
            return app.size() > vendorName.size() && name.startsWith(app);
        });
        if (!vendorName.isEmpty() && name.startsWith(vendorName) && name.size() > vendorName.size() && !longerProduct
            && isServiceRoleName(name.mid(vendorName.size())) && vendor->getSubTrees().size() > 2)
            return BesideApplication::component;
    }
    if (namesAnyOf(node.getLevelName(), appNames))
        return BesideApplication::application;
    // Another application's bundle (one the user skipped, one inside another) is another product.
    if (hasBundleInBranch(node))
        return BesideApplication::product;
    if (isComponentNode(node) || holdsOnlyListedComponents(node))
        return BesideApplication::component;
    // The installed application's name with a word holding a number that is no version
    // ("com.acme.noteshostx64" beside "Notes"): another product only as surely as the
    // application's own helper for a platform: no one's.
    const QString name = NamePreparedForSeparators(node.getLevelName()).alphanumericName();
    if (std::any_of(appNames.cbegin(), appNames.cend(), [&](const QString &app) {
            if (app.size() < 4 || name.size() <= app.size() || !name.startsWith(app))
                return false;
            const QString rest = name.mid(app.size());
            const bool digit = std::any_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isDigit(); });
            const bool letter = std::any_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isLetter(); });
            return digit && letter;
        }))
        return BesideApplication::uncertain;
    // The installed application's name without its vendor's, with something glued before it
    // ("com.acme.webnotes" beside "Acme Notes", "com.acme.acmenotes"): the application's own
    // framework or another product of the vendor's alike: no one's.
    if (const BundleTreeNodePtr vendor = node.getParent(); vendor && vendor->getLevel() == 2) {
        const QString vendorName = NamePreparedForSeparators(vendor->getLevelName()).alphanumericName();
        if (vendorName.size() >= 3 && std::any_of(appNames.cbegin(), appNames.cend(), [&](const QString &app) {
                const QString own = app.startsWith(vendorName) ? app.mid(vendorName.size()) : QString();
                return own.size() >= 4 && name.size() > own.size() && name.endsWith(own);
            }))
            return BesideApplication::uncertain;
    }
    if (ranAsAnotherApplication(node, appNames) || savedStateOfAnotherInstallation(node))
        return BesideApplication::product;
    return hasProductEvidence(node) && !holdsOnlyOneRecord(node) ? BesideApplication::product : BesideApplication::uncertain;
}

bool DependenciesTreeSeparator::isAnotherReleaseOfApplication(const BundleTreeNode &node, const BundleTreeNode &application)
{
    // "com.acme.notes" that ran as an application beside installed "com.acme.notes2", or
    // "com.acme.notes2" beside installed "com.acme.notes": a release installed on its own and
    // deleted since, not a version the installed application writes under.
    if (!node.isStrongAppReference())
        return false;
    const QString name = NamePreparedForSeparators(node.getLevelName()).alphanumericName();
    const QString own = NamePreparedForSeparators(application.getLevelName()).alphanumericName();
    const QString common = withoutTrailingDigits(name);
    if (name == own || common.size() < 4 || common != withoutTrailingDigits(own) || isServiceRoleName(common))
        return false;
    // Before the walk counts the branch's applications, its bundles alone say it holds one. One
    // record alone (a saved state) may be the application's from before its identifier took the
    // number: not enough.
    const BundleTreeNodeStatisticsPtr stats = node.currentNodeStatsPlusSubNodes();
    return !hasBundleInBranch(node) && !holdsOnlyOneRecord(node) && !(stats && stats->visibleTrees && !stats->visibleTrees->empty());
}

bool DependenciesTreeSeparator::isAnotherReleaseOfSkipped(const BundleTreeNode &node, const BundleTreeNodeStatisticsPtr &stats)
{
    if (!stats || !stats->skipTrees)
        return false;
    return std::any_of(stats->skipTrees->cbegin(), stats->skipTrees->cend(), [&](const auto &weak) {
        const BundleTreeNodePtr app = weak.lock();
        return app && app.get() != &node && isAnotherReleaseOfApplication(node, *app);
    });
}

bool DependenciesTreeSeparator::isAnotherReleaseOfAnApplication(const BundleTreeNode &node, const BundleTreeNode &vendor)
{
    const BundleTreeNodeStatisticsPtr deep = vendor.currentNodeStatsPlusSubNodes();
    if (!deep || !deep->visibleTrees)
        return false;
    return std::any_of(deep->visibleTrees->cbegin(), deep->visibleTrees->cend(), [&](const auto &weak) {
        const BundleTreeNodePtr app = weak.lock();
        return app && app->getParent().get() == node.getParent().get() && isAnotherReleaseOfApplication(node, *app);
    });
}

bool DependenciesTreeSeparator::holdsOnlyOneRecord(const BundleTreeNode &node)
{
    if (hasBundleInBranch(node))
        return false;
    DepItemSet branch;
    node.addDependenciesToSet(branch, true);
    if (branch.size() != 1 || !*branch.begin())
        return false;
    // The record is the one file itself, not a cache beside a launch job or a Dock entry.
    static const QSet<QString> records{QStringLiteral("Saved Application State"), QStringLiteral("Containers"),
                                       QStringLiteral("com.apple.LSSharedFileList.ApplicationRecentDocuments")};
    return records.contains(QFileInfo(QFileInfo((*branch.begin())->getPath()).path()).fileName());
}

void DependenciesTreeSeparator::keepApartOneRecordBesideInstalled(BundleTreeNode &tree, DepItemSet &files) const
{
    if (files.empty() || tree.getLevel() < 3 || !holdsOnlyOneRecord(tree))
        return;
    const BundleTreeNode *vendor = &tree;
    while (vendor && vendor->getLevel() > 2)
        vendor = vendor->getParent().get();
    const BundleTreeNodeStatisticsPtr deep = vendor ? vendor->currentNodeStatsPlusSubNodes() : nullptr;
    // An application the user skipped is installed too: beside it alone the record is in no list.
    const auto any = [](const std::optional<BundleTreeNodeStatistics::NodeSet> &set) { return set && !set->empty(); };
    if (!vendor || vendor->isCommonDomain() || !deep || (!any(deep->visibleTrees) && !any(deep->skipTrees)))
        return;
    if (!any(deep->skipTrees) && savedStateOfAnotherInstallation(tree))
        return;
    tree.addReportMark(QStringLiteral("one record beside the installed apps of %1: uncertain").arg(vendor->getFullName()), false);
    noteSharedByInstalled(*vendor, files);
    files.clear();
}

void DependenciesTreeSeparator::keepApartDivisionOfInstalled(BundleTreeNode &tree, DepItemSet &files) const
{
    // The maker's node: the first one below the domain suffixes.
    const BundleTreeNode *maker = &tree;
    while (maker && maker->getParent() && maker->getParent()->getLevel() >= 1 && !isDomainSuffixNode(*maker->getParent()))
        maker = maker->getParent().get();
    // Only a maker of a country's domain: one known there by its division's name.
    const BundleTreeNode *top = maker;
    while (top && top->getLevel() > 1)
        top = top->getParent().get();
    if (files.empty() || !maker || maker->getLevel() < 2 || !top || top->getLevelName().size() != 2)
        return;
    const QString word = NamePreparedForSeparators(maker->getLevelName()).alphanumericName();
    if (word.size() < 3)
        return;
    // A maker with an installed application of its own (the user's skipped one too) is known by
    // its own name: it is no other application's division.
    const BundleTreeNodeStatisticsPtr own = maker->currentNodeStatsPlusSubNodes();
    const auto any = [](const std::optional<BundleTreeNodeStatistics::NodeSet> &set) { return set && !set->empty(); };
    if (own && (any(own->visibleTrees) || any(own->skipTrees)))
        return;
    // An installed application whose identifier holds the word between its maker and its product.
    std::vector<BundleTreeNodePtr> holders;
    for (const DomainIdentifierPtr &owner : installedApplicationBundles()) {
        const BundleTreeNodePtr app = owner ? BundleTreeNode::GetTreeWithDomainIdentifier(owner, m_rootTreeElement, false) : nullptr;
        if (!app)
            continue;
        for (BundleTreeNodePtr at = app->getParent(); at && at->getLevel() >= 3; at = at->getParent()) {
            if (at.get() != maker && NamePreparedForSeparators(at->getLevelName()).alphanumericName() == word) {
                holders.push_back(app);
                break;
            }
        }
    }
    if (holders.empty())
        return;
    // Several installed applications of the division (a product and its edition): it may be
    // any of theirs, uncertain in each, in the order of their identifiers.
    std::sort(holders.begin(), holders.end(), [](const BundleTreeNodePtr &a, const BundleTreeNodePtr &b) { return a->getFullName() < b->getFullName(); });
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    for (const BundleTreeNodePtr &holder : holders) {
        tree.addReportMark(QStringLiteral("a maker named like a division of app %1: uncertain").arg(holder->getFullName()), false);
        noteUncertain(*holder, files, AppModelLocalizable::ownershipAnotherProductOfTheMaker());
    }
    files.clear();
}

bool DependenciesTreeSeparator::holdsOnlyPreferences(const BundleTreeNode &node)
{
    DepItemSet branch;
    node.addDependenciesToSet(branch, true);
    return !hasBundleInBranch(node) && branch.size() == 1 && *branch.begin()
           && QFileInfo(QFileInfo((*branch.begin())->getPath()).path()).fileName() == QLatin1String("Preferences");
}

void DependenciesTreeSeparator::addNamesWithoutVersion(QStringList &appNames)
{
    const QStringList names = appNames;
    for (const QString &name : names) {
        const QString unversioned = nameWithoutTrailingVersion(name);
        if (unversioned.size() >= 4 && unversioned != name && !appNames.contains(unversioned))
            appNames.append(unversioned);
    }
}

std::vector<std::pair<BundleTreeNodePtr, bool>>
DependenciesTreeSeparator::decideBesideApplication(const BundleTreeNodePtr &tree, const BundleTreeNodePtr &appNode, bool hideLeftovers,
                                                   DepItemSet &files, std::vector<std::pair<BundleTreeNodePtr, DepItemSet>> &plainProducts) const
{
    QStringList appNames = visibleApplicationNames(*appNode);
    appNames.append(NamePreparedForSeparators(appNode->getLevelName()).alphanumericName());
    appNames.removeAll(QString());
    addNamesWithoutVersion(appNames);
    // The nodes from `tree` down to the application's node, top first.
    std::vector<BundleTreeNodePtr> path;
    for (BundleTreeNodePtr node = appNode; node; node = node->getParent()) {
        path.push_back(node);
        if (node == tree)
            break;
    }
    if (path.empty() || path.back() != tree)
        return {};
    std::reverse(path.begin(), path.end());
    // A name without the version is another release's where that release ran on its own beside
    // the application, or is an application there ("com.acme.notes" beside installed
    // "com.acme.notes2"): what it names is decided as that product's.
    if (const BundleTreeNodePtr vendor = appNode->getParent()) {
        const QString own = NamePreparedForSeparators(appNode->getLevelName()).alphanumericName();
        const QStringList visibleNames = visibleApplicationNames(*appNode);
        for (const BundleTreeNodePtr &sibling : vendor->getSubTrees()) {
            if (!sibling || sibling == appNode)
                continue;
            const QString name = NamePreparedForSeparators(sibling->getLevelName()).alphanumericName();
            if (name != own && appNames.contains(name) && own.startsWith(name) && !visibleNames.contains(name)
                && (hasBundleInBranch(*sibling) || isAnotherReleaseOfApplication(*sibling, *appNode)))
                appNames.removeAll(name);
        }
    }

    const auto takeOut = [&files](const BundleTreeNode &node, bool deep) { return takeOutOf(node, deep, files); };

    // The branches beside the path: the application's own stay; another product is decided on
    // its own; a component of the vendor, or an identifier of it and nothing more, is not the
    // application's on that alone.
    std::vector<std::pair<BundleTreeNodePtr, bool>> products;
    std::vector<std::pair<BundleTreeNodePtr, DepItemSet>> components;
    bool anotherProduct = false;
    bool hide = hideLeftovers;
    // The names of the applications the user skipped beside it: what is named after one of them
    // is its own, in no list.
    QStringList skippedNames;
    if (const BundleTreeNodeStatisticsPtr deep = tree->currentNodeStatsPlusSubNodes(); deep && deep->skipTrees) {
        for (const auto &weak : *deep->skipTrees) {
            if (const BundleTreeNodePtr app = weak.lock()) {
                for (const BundleDepFileItemPtr &bundle : app->getAppInfos())
                    skippedNames.append(NamePreparedForSeparators(bundle ? bundle->getBinaryName() : QString()).alphanumericName());
                skippedNames.append(NamePreparedForSeparators(app->getLevelName()).alphanumericName());
            }
        }
        skippedNames.removeAll(QString());
    }
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const BundleTreeNodePtr &parent = path[i];
        // The flag the walk gives the children of `parent`.
        hide = parent->isCommonDomain() ? false : (hide ? true : parent->getLevel() > 1);
        for (const BundleTreeNodePtr &child : parent->getSubTrees()) {
            if (!child || child == path[i + 1] || child->isActuallySystem())
                continue;
            const BundleTreeNodeStatisticsPtr stats = child->currentNodeStatsPlusSubNodes();
            if (!stats || (stats->visibleTrees && !stats->visibleTrees->empty()))
                continue;
            // Below an application the user skipped (the plain product above its installed
            // edition), a branch of no edition is the skipped application's: in no list.
            if ((parent->hasSkippedApps() && releaseChannelOfComponent(child->getLevelName()).isEmpty())
                || (!skippedNames.isEmpty() && !hasBundleInBranch(*child) && namesAnyOf(child->getLevelName(), skippedNames)
                    && !isAnotherReleaseOfSkipped(*child, tree->currentNodeStatsPlusSubNodes()))) {
                if (!takeOut(*child, true).empty())
                    child->addReportMark(QStringLiteral("of a skipped app beside app %1, in no list").arg(appNode->getFullName()), false);
                continue;
            }
            switch (isAnotherReleaseOfApplication(*child, *appNode) ? BesideApplication::product : classifyBesideApplication(*child, appNames)) {
            case BesideApplication::application:
                // An edition below a branch named as the application ran as a product of its
                // own ("com.acme.notes.nightly" beside installed "com.acme.notes2").
                for (const BundleTreeNodePtr &edition : editionNodesBelow(*child)) {
                    const BundleTreeNodeStatisticsPtr ran = edition->currentNodeStatsPlusSubNodes();
                    if (!ran || !ran->strongAppTrees || ran->strongAppTrees->empty() || hasBundleInBranch(*edition)
                        || (ran->visibleTrees && !ran->visibleTrees->empty()) || takeOut(*edition, true).empty())
                        continue;
                    anotherProduct = true;
                    edition->addReportMark(QStringLiteral("another edition beside app %1").arg(appNode->getFullName()), false);
                    products.emplace_back(edition, hide);
                }
                break;
            case BesideApplication::product: {
                anotherProduct = true;
                (void)takeOut(*child, true);
                child->addReportMark(QStringLiteral("another product beside app %1").arg(appNode->getFullName()), false);
                const bool strong = stats->strongAppTrees && !stats->strongAppTrees->empty();
                // A product shown by its name alone is shown among the remains as a deleted
                // product is; below a vendor the walk would hide it for having no strong reference.
                products.emplace_back(child, strong ? hide : hideLeftovers);
                break;
            }
            case BesideApplication::component:
                components.emplace_back(child, takeOut(*child, true));
                break;
            case BesideApplication::uncertain: {
                // An identifier that left nothing (one the rule file names) says nothing.
                const DepItemSet taken = takeOut(*child, true);
                if (!taken.empty()) {
                    anotherProduct = true;
                    child->addReportMark(QStringLiteral("an identifier beside app %1 and nothing more: uncertain").arg(appNode->getFullName()),
                                         false);
                    noteUncertain(*appNode, taken, AppModelLocalizable::ownershipAnotherProductOfTheMaker());
                }
                break;
            }
            }
        }
    }

    // An application the user skipped beside it is another installed product.
    anotherProduct = anotherProduct || !skippedNames.isEmpty();
    // Another edition below the application is a product of its own.
    // One known by nothing but its preferences may be the application's own former identifier:
    // no one's.
    for (const BundleTreeNodePtr &edition : editionNodesBelow(*appNode)) {
        const bool onlyPreferences = holdsOnlyPreferences(*edition);
        const DepItemSet taken = takeOut(*edition, true);
        if (!taken.empty()) {
            anotherProduct = true;
            edition->addReportMark(QStringLiteral("another edition below %1%2").arg(appNode->getFullName(), onlyPreferences ? QStringLiteral(", no one's") : QString()),
                                   false);
        }
        if (!onlyPreferences)
            products.emplace_back(edition, false);
        else
            noteUncertain(*appNode, taken, AppModelLocalizable::ownershipAnotherProductOfTheMaker());
    }

    // The vendor's own nodes above the application: what names it goes with it while no other
    // product of the vendor left anything behind; nothing of them is ever remains while the
    // vendor has an installed product.
    const QStringList executableNames = visibleApplicationNames(*appNode);
    const QSet<QString> appChannels = SeparatorByName::releaseChannelsOfNode(*appNode);
    // The plain product above an edition that left anything of its own is another product for
    // the vendor's nodes above it too, weighed before it.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const BundleTreeNode &node = *path[i];
        if (!releaseChannelOfComponent(path[i + 1]->getLevelName()).isEmpty() && node.getLevel() >= 3 && !node.isActuallySystem()
            && !isOwnSuiteNode(node) && (!node.getDependencies().isEmpty() || node.isStrongAppReference()))
            anotherProduct = true;
    }
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        BundleTreeNode &node = *path[i];
        DepItemSet own;
        node.addDependenciesToSet(own, false);
        // The plain product above an edition ("com.acme.browser" above the installed
        // "com.acme.browser.beta") is another product: its own files are its remains.
        if (!releaseChannelOfComponent(path[i + 1]->getLevelName()).isEmpty() && node.getLevel() >= 3 && !node.isActuallySystem()
            && !isOwnSuiteNode(node)) {
            DepItemSet plain;
            bool byIdentifier = node.isStrongAppReference();
            for (const DepFileItemPtr &item : own) {
                if (files.erase(item) > 0)
                    plain.insert(item);
                const std::int32_t separator = item->getCurrentSeparatorType();
                byIdentifier = byIdentifier || separator == NameSeparatorType::FullDomain || separator == NameSeparatorType::PartDomain
                               || separator == SeparatorType::ExplicitDomain || separator == SeparatorType::KnowledgeRecord;
            }
            // Only what its identifier shows was there is its remains; a folder of its name alone
            // may be one its editions share: no one's.
            if (!plain.empty()) {
                node.addReportMark(QStringLiteral("the plain product of edition %1: %2 items%3")
                                       .arg(path[i + 1]->getFullName())
                                       .arg(plain.size())
                                       .arg(byIdentifier ? QString() : QStringLiteral(", no one's")),
                                   false);
                if (byIdentifier)
                    plainProducts.emplace_back(path[i], std::move(plain));
                else
                    noteUncertain(*appNode, plain, AppModelLocalizable::ownershipAnotherProductOfTheMaker());
            }
            anotherProduct = true;
            continue;
        }
        DepItemSet apart;
        for (const DepFileItemPtr &item : own) {
            const bool belongs = belongsToCombinedApplication(*item, node, executableNames, appChannels) || isNamedAsItsMaker(*item, node, *appNode)
                                 || isNamedAsItsPackagedProduct(*item, node, *appNode);
            if ((anotherProduct || !belongs) && files.erase(item) > 0)
                apart.insert(item);
        }
        if (!apart.empty()) {
            node.addReportMark(QStringLiteral("kept apart from app %1: %2 items").arg(appNode->getFullName()).arg(apart.size()), false);
            noteUncertain(*appNode, apart, AppModelLocalizable::ownershipAnotherProductOfTheMaker());
        }
    }
    // A component of the vendor goes with its one installed product while no other product is
    // known; otherwise it is shared and no one's to remove.
    for (const auto &[node, taken] : components) {
        if (!anotherProduct) {
            files.insert(taken.cbegin(), taken.cend());
        } else if (!taken.empty()) {
            node->addReportMark(QStringLiteral("shared component of vendor beside app %1: uncertain").arg(appNode->getFullName()), false);
            noteUncertain(*appNode, taken, AppModelLocalizable::ownershipAnotherProductOfTheMaker());
        }
    }
    return products;
}

void DependenciesTreeSeparator::createAppGroups()
{
    status(QStringLiteral("Start create app groups..."));
    const SeparationAppsModelPtr model = m_appsModel.lock();
    const auto groups = bundleGroupTree();
    if (model) {
        model->finishConfigurationOfAllItems();
        if (groups) {
            groups->iterateOverRecordsWithBlock([&](const AppsGroupInfoPtr &record) {
                if (!record)
                    return;
                const AppsContainerPtr group = model->addGroupWithInfo(record);
                if (!group)
                    return;
                std::vector<AppsContainerPtr> remembered;
                for (const SeparatedBundleItemPtr &separated : record->separatedBundles()) {
                    const AppsContainerPtr app = separated ? model->appByIdentifier(separated->domainIdentifier()) : nullptr;
                    if (!app || app->parent())
                        continue;
                    const AppDependencyItemPtr dependency =
                        AppDependencyItemGenerator::GetInstance()->getCachedItemByDepItem(separated->bundle());
                    if (const auto list = app->getDependencies(); list && dependency)
                        list->removeItem(dependency, AppDependencyGroup::GetGroupNameByType(kExecutablesGroup));
                    remembered.push_back(app);
                }
                for (const AppsContainerPtr &app : remembered) {
                    if (!model->isInApplicationsList(app))
                        model->forceRemoveFromModelAppItem(app);
                }
                if (const AppsGroupInfoPtr info = groups->groupTreeInfoForGroupId(record->uniqueIdentifier())) {
                    if (const auto container = group->dependenciesContainer()) {
                        for (const DepFileItemPtr &extra : info->extraDependencies())
                            container->addFileItem(extra);
                    }
                }
                if (model->hasAppInfoDependency(group)) {
                    const std::lock_guard lock(m_groupsLock);
                    m_createdGroups.push_back(record);
                } else {
                    model->removeFromModelAppItem(group);
                }
            });
        }
    }
    status(QStringLiteral("End create app groups..."));
    if (model)
        model->removeDuplicateRemains();
}

} // namespace purgo
