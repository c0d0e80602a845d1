// What shows that an identifier was a deleted application of its own (not one of an installed
// application's helpers), and what else on the disk goes with that deleted product.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/kb/core/LibraryPlaces.h"
#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/leftovers-engine/NameSeparators.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace purgo {

namespace {

/// True when a product's name is one of `names`, holds one of four letters or more, or is held
/// in one: it may be that application's own part.
bool isLikeAnyOf(const QString &product, const QStringList &names)
{
    // The four-letter minimum covers both directions of containment. An installed "notes" matches
    // the product "notespro", and "notespro" matches "notes", while a three-letter installed name
    // matches only an identical product. An empty product is contained in every name of four
    // letters or more, so callers that reject short names do so to keep that match from deciding
    // anything. An empty list gives false.
    return std::any_of(names.cbegin(), names.cend(), [&](const QString &name) {
        return name == product || (name.size() >= 4 && (product.contains(name) || name.contains(product)));
    });
}

} // namespace

LibraryPlacesPtr DependenciesTreeSeparator::libraryPlaces() const
{
    // Without a knowledge base the table comes from LibraryPlaces::shipped(), so the methods below
    // look places up the same way in both cases.
    return m_services.knowledgeBase ? m_services.knowledgeBase->libraryPlaces() : LibraryPlaces::shipped();
}

// Looks at the files already on the node and counts the distinct kinds of record that carry
// exactly the node's identifier. One kind is not enough, and several files of one kind still count
// once, because the kinds go into a set.
bool DependenciesTreeSeparator::ranAsAnotherApplication(const BundleTreeNode &node, const QStringList &appNames) const
{
    // An identifier needs a top domain, a maker and a product before it can stand for an
    // application of its own, so levels one and two are turned away before any file is looked at.
    if (node.getLevel() < 3)
        return false;
    const QString name = NamePreparedForSeparators(node.getLevelName()).alphanumericName();
    // A short name, a role word or a release channel says too little about which product it
    // belongs to. The same three tests come back in the placing methods below; keep them in step
    // when changing one.
    if (name.size() < 4 || isServiceRoleName(name) || !releaseChannelOfComponent(name).isEmpty())
        return false;
    // A component that resembles one of the given applications may be part of it, so its records
    // are not taken as proof of a separate application.
    if (isLikeAnyOf(name, appNames))
        return false;
    // The records a process keeps under its own main bundle's identifier: a helper keeps them
    // under the helper's, and preferences can be anyone's suite.
    const QString identifier = node.getFullName();
    // The length check leaves no room for anything between identifier and suffix. For
    // "com.acme.notes" and ".plist" it takes "com.acme.notes.plist" but not
    // "com.acme.notes.helper.plist", which also starts and ends the right way.
    const auto is = [&identifier](const QString &file, const QString &suffix) {
        return file.size() == identifier.size() + suffix.size() && file.startsWith(identifier, Qt::CaseInsensitive)
               && file.endsWith(suffix, Qt::CaseInsensitive);
    };
    // The list of recent documents in its old form, among the settings, is the same kind of
    // record as the list in its own place.
    static const QString recentDocuments = QStringLiteral("com.apple.LSSharedFileList.ApplicationRecentDocuments");
    const LibraryPlacesPtr places = libraryPlaces();
    QSet<QString> kinds;
    for (const DepFileItemPtr &item : node.getDependencies()) {
        if (!item)
            continue;
        const QFileInfo info(item->getPath());
        // The place is recognised by the name of the folder directly holding the file. A file
        // deeper inside such a folder is looked up by its nearer parent instead, and usually finds
        // no place.
        const LibraryPlace *place = places->byFolderName(QFileInfo(info.path()).fileName());
        if (!place)
            continue;
        const QString file = info.fileName();
        if (place->holds == LibraryPlaceHolds::processRecords) {
            const QStringList suffixes = place->identifierSuffixes();
            if (std::any_of(suffixes.cbegin(), suffixes.cend(), [&](const QString &suffix) { return is(file, suffix); }))
                kinds.insert(place->folderName());
        } else if (place->holds == LibraryPlaceHolds::settings && is(file, QStringLiteral(".LSSharedFileList.plist"))) {
            // Settings files count only in this one form. An ordinary preferences file with the
            // same identifier adds no kind, for the reason given above about suites.
            kinds.insert(recentDocuments);
        }
    }
    // Two different kinds are needed: two files in the same records folder give one entry in the
    // set and so false.
    return kinds.size() >= 2;
}

// A weaker sign than ranAsAnotherApplication: one file is enough, in whatever folder it lies, if
// its name is the identifier alone or with one of two endings. placeUnplacedByDeletedProductName
// uses it when a node has no strong reference, and adds a check on the maker there.
bool DependenciesTreeSeparator::isNamedByItsOwnIdentifier(const BundleTreeNode &node)
{
    const QString identifier = node.getFullName();
    for (const DepFileItemPtr &item : node.getDependencies()) {
        if (!item)
            continue;
        const QString file = QFileInfo(item->getPath()).fileName();
        if (!file.startsWith(identifier, Qt::CaseInsensitive))
            continue;
        const QString rest = file.mid(identifier.size());
        // What follows the identifier must be the whole ending. "com.acme.notes.plist" leaves
        // ".plist" and counts; "com.acme.notes.helper.plist" leaves ".helper.plist" and does not,
        // since it names a longer identifier.
        if (rest.isEmpty() || rest.compare(QLatin1String(".plist"), Qt::CaseInsensitive) == 0
            || rest.compare(QLatin1String(".savedState"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Gives files such as "com.notesapp.plist" a node of level two. Candidates are collected first and
// placed afterwards, because placing erases from the very container the first loop walks.
void DependenciesTreeSeparator::placeUnplacedTwoPartIdentifiers()
{
    if (m_arrFullyNotProcessedItems.empty())
        return;
    // The places right in the Library an application keeps a record under its identifier in.
    const LibraryPlacesPtr places = libraryPlaces();
    // Both sides of the later comparison go through cleanPath, so a doubled or trailing slash in
    // the home directory does not make the folders look different.
    const QString library = QDir::cleanPath(m_services.homeDirectory + QStringLiteral("/Library"));
    std::vector<std::pair<DepFileItemPtr, QString>> found;
    for (const DepFileItemPtr &item : m_arrFullyNotProcessedItems) {
        if (!item || item->isInSkipList)
            continue;
        const QFileInfo info(item->getPath());
        const LibraryPlace *place = places->byFolderName(QFileInfo(info.path()).fileName());
        // All of these must hold: a known place, one right in the Library, one whose entries are
        // named by identifier, and the current user's own Library. A folder of the same name
        // elsewhere on the disk is passed over.
        if (!place || !place->isTopLevel() || !place->keepsEntriesByIdentifier() || QDir::cleanPath(QFileInfo(info.path()).path()) != library)
            continue;
        QString name = info.fileName();
        const std::optional<QString> suffix = place->identifierSuffixOf(name);
        if (!suffix)
            continue;
        // Only the suffix is cut, then the rest must split in exactly two. "com.notesapp.plist"
        // with the suffix ".plist" becomes "com.notesapp", whose first part has to be a top
        // domain; "com.acme.notes.plist" gives three parts and is left alone.
        name.chop(suffix->size());
        const QStringList parts = name.split(QLatin1Char('.'));
        if (parts.size() != 2 || !SeparatorByDomain::isTopDomain(parts.front().toLower()))
            continue;
        const QString product = NamePreparedForSeparators(parts.back()).alphanumericName();
        if (product.size() < 4 || isServiceRoleName(product) || !releaseChannelOfComponent(product).isEmpty())
            continue;
        found.emplace_back(item, name.toLower());
    }
    if (found.empty())
        return;
    // Sorting by path makes the order of placing, and with it the order of the report marks,
    // independent of the container's own order.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first->getPath() < b.first->getPath(); });
    // The installed names are gathered only once there is a candidate, and once for the whole
    // loop.
    const QStringList installedNames = gatherInstalledNames().byName.keys();
    for (const auto &[item, identifier] : found) {
        if (isLikeAnyOf(NamePreparedForSeparators(identifier.section(QLatin1Char('.'), 1)).alphanumericName(), installedNames))
            continue;
        // The second argument lets the node be made when there is none yet. That is why the name
        // is checked against installed software first: a rejected name then leaves no empty node
        // behind.
        const BundleTreeNodePtr node = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(identifier), true);
        // A node that already existed may be a maker with applications, a system one or a shared
        // domain. Such a node must not receive the file as if it were a deleted product.
        if (!node || node->getLevel() != 2 || node->isActuallySystem() || node->isCommonDomain() || node->hasVisibleApps()
            || node->hasSkippedApps() || !node->getAppInfos().empty())
            continue;
        item->addToBundleTreeNode(node, SeparatorType::ExplicitDomain);
        // The loop holds its own pointer in `found`, so the item can still be used for the report
        // mark after it is erased here. Leaving it in the container would offer it to the other
        // placing methods again.
        m_arrFullyNotProcessedItems.erase(item);
        node->addReportMark(QStringLiteral("%1 named by the two-part identifier %2").arg(item->getPath(), identifier), false);
    }
}

// Moves files that sit on a maker's node down to the node of the product they name, making that
// node if needed. Unlike the methods for unplaced items, it starts from files that already have an
// owner, so nothing is erased from the unplaced container.
void DependenciesTreeSeparator::placeMakersRecordsOfAProductOnItsNode()
{
    const BundleTreeNodePtr root = m_rootTreeElement ? m_rootTreeElement->rootTreeWithBundleIdentifier() : nullptr;
    if (!root)
        return;
    // The records an application keeps under its identifier right in the Library.
    const LibraryPlacesPtr places = libraryPlaces();
    const QString library = QDir::cleanPath(m_services.homeDirectory + QStringLiteral("/Library"));
    // Holds the path for sorting, the item, its maker, the product as spelled in the file name,
    // and whether the name carried the maker's whole identifier. Moving waits until the walk is
    // over, so no list of nodes or files changes while it is being iterated.
    std::vector<std::tuple<QString, DepFileItemPtr, BundleTreeNodePtr, QString, bool>> found;
    for (const BundleTreeNodePtr &top : root->getSubTrees()) {
        // A null top node yields an empty list here, which saves a separate check.
        for (const BundleTreeNodePtr &maker : top ? top->getSubTrees() : std::vector<BundleTreeNodePtr>{}) {
            if (!maker || maker->getLevel() != 2 || maker->getDependencies().isEmpty() || maker->isActuallySystem() || maker->isCommonDomain()
                || isOwnSuiteNode(*maker))
                continue;
            const QString makerWord = maker->getLevelName().toLower();
            for (const DepFileItemPtr &item : maker->getDependencies()) {
                if (!item || item->isInSkipList)
                    continue;
                const QFileInfo info(item->getPath());
                const LibraryPlace *place = places->byFolderName(QFileInfo(info.path()).fileName());
                if (!place || !place->isTopLevel() || !place->keepsEntriesByIdentifier() || QDir::cleanPath(QFileInfo(info.path()).path()) != library)
                    continue;
                const QString file = info.fileName();
                const std::optional<QString> suffix = place->identifierSuffixOf(file);
                if (!suffix)
                    continue;
                // The maker's name without its top domain, and one product: "maker.Product"; or
                // the maker's whole identifier and one product: "com.maker.Product".
                const QStringList parts = file.chopped(suffix->size()).split(QLatin1Char('.'));
                // For the maker "com.acme", the file "acme.Notes.plist" is unqualified: two parts,
                // the first equal to the maker's own word. "com.acme.Notes.plist" is qualified:
                // three parts, the first two equal to the full name. Longer names such as
                // "com.acme.Notes.Helper.plist" match neither and stay with the maker.
                const bool unqualified = parts.size() == 2 && parts.front().toLower() == makerWord;
                const bool qualified = parts.size() == 3 && parts.mid(0, 2).join(QLatin1Char('.')).compare(maker->getFullName(), Qt::CaseInsensitive) == 0;
                if ((!unqualified && !qualified) || parts.back().isEmpty() || parts.back().contains(QLatin1Char(' ')))
                    continue;
                found.emplace_back(item->getPath(), item, maker, parts.back(), qualified);
            }
        }
    }
    if (found.empty())
        return;
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return std::get<0>(a) < std::get<0>(b); });
    const QStringList installedNames = gatherInstalledNames().byName.keys();
    for (const auto &[path, item, maker, product, qualified] : found) {
        const QString name = NamePreparedForSeparators(product).alphanumericName();
        const QString makerName = NamePreparedForSeparators(maker->getLevelName()).alphanumericName();
        // A product named like its maker is skipped too: "acme.Acme" does not tell the product
        // apart from the maker, so the file stays where it is.
        if (name.size() < 4 || name == makerName || isServiceRoleName(name) || !releaseChannelOfComponent(name).isEmpty()
            || isLikeAnyOf(name, installedNames))
            continue;
        // Beside the maker's installed application, only a product another identifier of the
        // maker names with a role glued on ("com.maker.ProductUpdate"): it had components of
        // its own, so it was an application.
        const auto withRole = [&](const BundleTreeNodePtr &other) {
            const QString otherName = other ? NamePreparedForSeparators(other->getLevelName()).alphanumericName() : QString();
            return otherName.size() > name.size() && otherName.startsWith(name) && isServiceRoleName(otherName.mid(name.size()));
        };
        // The siblings are read before the product's node may be made below, so a node created for
        // this same file cannot serve as its evidence.
        const auto siblings = maker->getSubTrees();
        // With an installed application of the maker present, an unqualified name is refused
        // outright, and a qualified one needs a sibling that adds a role to the name. Without such
        // an application both forms go on.
        if (holdsAnApplication(*maker) && (!qualified || std::none_of(siblings.cbegin(), siblings.cend(), withRole)))
            continue;
        // The identifier is built from the maker's full name, so both spellings meet on one node:
        // "acme.Notes" and "com.acme.Notes" both become "com.acme.Notes".
        const BundleTreeNodePtr node = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(maker->getFullName() + QLatin1Char('.') + product), true);
        // The node has to hang directly below this maker. If the lookup answers with some other
        // node, the file keeps its present owner.
        if (!node || node->getParent() != maker || node->isActuallySystem())
            continue;
        // The item keeps the separator type it was first placed with, as only its node changes.
        // The last argument is given wherever a file already sits on another node; first
        // placements leave it out.
        item->addToBundleTreeNode(node, item->getCurrentSeparatorType(), true);
        node->addReportMark(QStringLiteral("%1 named by the maker's name and the product %2").arg(path, product), false);
    }
}

// Attaches a crash reporter's folder to the product one component shorter than its name. No node
// is made here: without a product already known by that identifier, the item stays unplaced.
void DependenciesTreeSeparator::placeUnplacedCrashRecordsOfAPart()
{
    if (m_arrFullyNotProcessedItems.empty())
        return;
    std::vector<std::pair<DepFileItemPtr, QString>> found;
    for (const DepFileItemPtr &item : m_arrFullyNotProcessedItems) {
        if (!item || item->isInSkipList || item->getGroupType() != kCrashReportsGroup)
            continue;
        // A crash reporter's folder named by an identifier: "com.acme.notes.Widget".
        const QString name = QFileInfo(item->getPath()).fileName();
        const QStringList parts = name.split(QLatin1Char('.'));
        // Four parts are needed so that at least top domain, maker and product remain once the
        // last is cut. Spaces and underscores rule out names in the "<process>_<date>_<host>"
        // form, and an empty part rules out doubled or trailing dots.
        if (parts.size() < 4 || name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('_')) || !SeparatorByDomain::isTopDomain(parts.front().toLower())
            || std::any_of(parts.cbegin(), parts.cend(), [](const QString &part) { return part.isEmpty(); }))
            continue;
        // Just the last part is dropped: "com.acme.notes.Widget" looks for "com.acme.notes", while
        // "com.acme.notes.share.Widget" looks for "com.acme.notes.share" and does not climb
        // further.
        found.emplace_back(item, parts.mid(0, parts.size() - 1).join(QLatin1Char('.')).toLower());
    }
    if (found.empty())
        return;
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first->getPath() < b.first->getPath(); });
    for (const auto &[item, identifier] : found) {
        // Its program is a part of the product whose identifier it goes on from: that product's
        // node, one the scan made by that whole identifier.
        const BundleTreeNodePtr node = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(identifier), false);
        // The product needs proof of its own, either a strong reference or application records. An
        // installed product passes as well, unlike in most methods here, since its part's crash
        // record belongs with it either way.
        if (!node || node->getLevel() < 3 || node->getFullName() != identifier || node->isActuallySystem() || node->isCommonDomain()
            || isComponentNode(*node) || isOwnSuiteNode(*node) || (!node->isStrongAppReference() && node->getAppInfos().empty()))
            continue;
        item->addToBundleTreeNode(node, NameSeparatorType::FullDomain);
        m_arrFullyNotProcessedItems.erase(item);
        node->addReportMark(QStringLiteral("crash record %1 of a part of %2").arg(item->getPath(), identifier), false);
    }
}

// Treats two sibling nodes of one maker as one product when their names differ by a glued-on word.
// All pairs are found first and the files moved afterwards, so the tree stays still while siblings
// are compared.
void DependenciesTreeSeparator::joinGluedIdentifiersToTheirProduct()
{
    const BundleTreeNodePtr root = m_rootTreeElement ? m_rootTreeElement->rootTreeWithBundleIdentifier() : nullptr;
    if (!root)
        return;
    const auto alphanumeric = [](const BundleTreeNode &node) { return NamePreparedForSeparators(node.getLevelName()).alphanumericName(); };
    // The words a product's bundle identifier carries after its name: its application, its
    // extension, its platform.
    static const QStringList productWords{QStringLiteral("app"), QStringLiteral("ext"), QStringLiteral("mac"), QStringLiteral("osx"),
                                          QStringLiteral("macos"), QStringLiteral("desktop")};
    // True when `part` is `product`'s name with a role glued on ("NotesAgent" of "Notes3"), or
    // `product`'s is `part`'s with a word of its bundle glued on ("NotesApp" of "Notes").
    const auto gluedTo = [](const QString &part, const QString &product) {
        if (part.size() < 4 || product.size() < 4)
            return false;
        // The version is taken off the product only, so "notesagent" is matched against both
        // "notes3" and "notes". The bare name must again have four letters, or a short stem would
        // attract unrelated parts.
        const QString plain = nameWithoutTrailingVersion(product);
        for (const QString &name : {product, plain}) {
            if (name.size() >= 4 && part.size() > name.size() && part.startsWith(name) && isServiceRoleName(part.mid(name.size())))
                return true;
        }
        // The reverse direction: the shorter name is the part and its files go to the longer one.
        // "notes" joins "notesapp" because the remainder "app" is in the list; "notesbook" leaves
        // "book" and is not joined.
        return product.size() > part.size() && product.startsWith(part) && productWords.contains(product.mid(part.size()));
    };
    const QStringList installedNames = gatherInstalledNames().byName.keys();
    std::vector<std::tuple<QString, BundleTreeNodePtr, BundleTreeNodePtr>> joins;
    for (const BundleTreeNodePtr &top : root->getSubTrees()) {
        for (const BundleTreeNodePtr &maker : top ? top->getSubTrees() : std::vector<BundleTreeNodePtr>{}) {
            if (!maker || maker->getLevel() != 2 || maker->isActuallySystem() || maker->isCommonDomain() || isOwnSuiteNode(*maker))
                continue;
            const auto siblings = maker->getSubTrees();
            for (const BundleTreeNodePtr &part : siblings) {
                // The part must have files and no child nodes, because only files are moved:
                // children would stay behind under a node that lost its own.
                if (!part || part->getDependencies().isEmpty() || !part->getSubTrees().empty() || part->isActuallySystem() || holdsAnApplication(*part)
                    || !part->sharedComponent().isEmpty() || isOwnSuiteNode(*part))
                    continue;
                const QString partName = alphanumeric(*part);
                if (isLikeAnyOf(partName, installedNames))
                    continue;
                BundleTreeNodePtr product;
                // Counts the siblings that fit. `product` keeps the last one found, which means
                // something only when the count is one.
                int count = 0;
                for (const BundleTreeNodePtr &other : siblings) {
                    if (!other || other == part || other->isActuallySystem() || holdsAnApplication(*other) || !other->sharedComponent().isEmpty()
                        || isServiceRoleName(alphanumeric(*other)) || !gluedTo(partName, alphanumeric(*other)))
                        continue;
                    product = other;
                    ++count;
                }
                // An ambiguous part stays put: "notesagent" beside both "notes" and "notes3" fits
                // two siblings, so the count is two and nothing is joined. Testing the count first
                // also ensures that `product` is set before it is dereferenced.
                if (count == 1 && !isLikeAnyOf(alphanumeric(*product), installedNames))
                    joins.emplace_back(part->getFullName(), part, product);
            }
        }
    }
    std::sort(joins.begin(), joins.end(), [](const auto &a, const auto &b) { return std::get<0>(a) < std::get<0>(b); });
    for (const auto &[name, part, product] : joins) {
        // The files are copied out before the first one moves, so the loop does not depend on a
        // list that moving may change, and they can be sorted by path.
        std::vector<DepFileItemPtr> items;
        for (const DepFileItemPtr &item : part->getDependencies()) {
            if (item)
                items.push_back(item);
        }
        std::sort(items.begin(), items.end(), [](const DepFileItemPtr &a, const DepFileItemPtr &b) { return a->getPath() < b->getPath(); });
        for (const DepFileItemPtr &item : items) {
            item->addToBundleTreeNode(product, item->getCurrentSeparatorType(), true);
            product->addReportMark(QStringLiteral("%1 of %2, its part by the name glued on").arg(item->getPath(), name), false);
        }
    }
}

// Like placeMakersRecordsOfAProductOnItsNode, this moves files from a maker down to a product, but
// it accepts files from any folder and more words after the product. In return the product's node
// must already exist; none is made.
void DependenciesTreeSeparator::placeMakersRecordsNamedByTheirProduct()
{
    const BundleTreeNodePtr root = m_rootTreeElement ? m_rootTreeElement->rootTreeWithBundleIdentifier() : nullptr;
    if (!root)
        return;
    const QStringList installedNames = gatherInstalledNames().byName.keys();
    std::vector<std::tuple<QString, DepFileItemPtr, BundleTreeNodePtr>> moves;
    for (const BundleTreeNodePtr &top : root->getSubTrees()) {
        for (const BundleTreeNodePtr &maker : top ? top->getSubTrees() : std::vector<BundleTreeNodePtr>{}) {
            if (!maker || maker->getLevel() != 2 || maker->getDependencies().isEmpty() || maker->isActuallySystem() || maker->isCommonDomain()
                || isOwnSuiteNode(*maker))
                continue;
            // The closing dot keeps neighbours apart: with "com.acme." a file of
            // "com.acmesoft.notes" does not match the maker "com.acme".
            const QString prefix = maker->getFullName().toLower() + QLatin1Char('.');
            for (const DepFileItemPtr &item : maker->getDependencies()) {
                if (!item || item->isInSkipList)
                    continue;
                // "com.maker.notes.host.json": the word after the maker's identifier.
                const QString file = QFileInfo(item->getPath()).fileName().toLower();
                if (!file.startsWith(prefix) || file.contains(QLatin1Char(' ')))
                    continue;
                // Takes the first component after the prefix: "com.maker.notes.host.json" leaves
                // "notes.host.json", and from that "notes".
                const QString word = NamePreparedForSeparators(file.mid(prefix.size()).section(QLatin1Char('.'), 0, 0)).alphanumericName();
                if (word.size() < 4 || isServiceRoleName(word) || !releaseChannelOfComponent(word).isEmpty() || isLikeAnyOf(word, installedNames))
                    continue;
                // The one product of the maker known by that name, with its version or without.
                BundleTreeNodePtr product;
                int count = 0;
                for (const BundleTreeNodePtr &other : maker->getSubTrees()) {
                    if (!other)
                        continue;
                    const QString name = NamePreparedForSeparators(other->getLevelName()).alphanumericName();
                    // A file saying "notes" finds the node "notes" or "notes3". If the maker has
                    // both, two nodes match and the file stays with the maker.
                    if (name != word && nameWithoutTrailingVersion(name) != word)
                        continue;
                    product = other;
                    ++count;
                }
                // The count comes first because `product` is null when nothing matched. A node
                // with neither a strong reference nor files of its own is no evidence of a product
                // and receives nothing.
                if (count != 1 || product->isActuallySystem() || isComponentNode(*product) || holdsAnApplication(*product)
                    || (!product->isStrongAppReference() && product->getDependencies().isEmpty()))
                    continue;
                moves.emplace_back(item->getPath(), item, product);
            }
        }
    }
    std::sort(moves.begin(), moves.end(), [](const auto &a, const auto &b) { return std::get<0>(a) < std::get<0>(b); });
    for (const auto &[path, item, product] : moves) {
        item->addToBundleTreeNode(product, item->getCurrentSeparatorType(), true);
        product->addReportMark(QStringLiteral("%1 of the maker, named by its product").arg(path), false);
    }
}

// Handles file names whose identifier has no dot, such as "notes.plist". One word is weak
// evidence, so the file is only added to a node that something else has already established.
void DependenciesTreeSeparator::placeUnplacedRecordsOfOneWordIdentifiers()
{
    if (m_arrFullyNotProcessedItems.empty())
        return;
    // The records an application keeps under its identifier, by their place.
    const LibraryPlacesPtr places = libraryPlaces();
    std::vector<std::pair<DepFileItemPtr, QString>> found;
    for (const DepFileItemPtr &item : m_arrFullyNotProcessedItems) {
        if (!item || item->isInSkipList)
            continue;
        const QFileInfo info(item->getPath());
        const LibraryPlace *place = places->byFolderName(QFileInfo(info.path()).fileName());
        if (!place || !place->keepsEntriesByIdentifier())
            continue;
        const QString file = info.fileName();
        // Suffixes are tried until one leaves a single word without dots or spaces. The break then
        // ends the search, so an item is collected once even if another suffix would fit too.
        for (const QString &suffix : place->identifierSuffixes()) {
            if (!file.endsWith(suffix, Qt::CaseInsensitive))
                continue;
            const QString identifier = file.chopped(suffix.size());
            if (!identifier.isEmpty() && !identifier.contains(QLatin1Char('.'))
                && !identifier.contains(QLatin1Char(' '))) {
                found.emplace_back(item, identifier.toLower());
                break;
            }
        }
    }
    if (found.empty())
        return;
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first->getPath() < b.first->getPath(); });
    const QStringList installedNames = gatherInstalledNames().byName.keys();
    for (const auto &[item, identifier] : found) {
        const QString name = NamePreparedForSeparators(identifier).alphanumericName();
        if (name.size() < 4 || isServiceRoleName(name) || !releaseChannelOfComponent(name).isEmpty() || isLikeAnyOf(name, installedNames))
            continue;
        // A deleted product's node of that one word: an application ran under it, or its remains
        // were found by its name.
        const BundleTreeNodePtr node = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(identifier), false);
        // The lookup must give a top-level node with exactly this word as its full name, without
        // applications, and with a strong reference or files already on it. A bare node made only
        // as a step to longer identifiers does not qualify.
        if (!node || node->getLevel() != 1 || node->getFullName() != identifier || node->isActuallySystem() || node->isCommonDomain()
            || node->hasVisibleApps() || node->hasSkippedApps() || !node->getAppInfos().empty() || isOwnSuiteNode(*node)
            || (!node->isStrongAppReference() && node->getDependencies().isEmpty()))
            continue;
        item->addToBundleTreeNode(node, SeparatorType::ExplicitDomain);
        m_arrFullyNotProcessedItems.erase(item);
        node->addReportMark(QStringLiteral("%1 named by the one-word identifier %2").arg(item->getPath(), identifier), false);
    }
}

// Places a launch job by two facts that must agree: the label names a product, and the program the
// job runs lies in a bundle of that name which no longer exists.
void DependenciesTreeSeparator::placeUnplacedLaunchJobsOfGoneApplications()
{
    std::vector<DepFileItemPtr> jobs;
    for (const DepFileItemPtr &item : m_arrFullyNotProcessedItems) {
        // A null item is given an empty path so that the names can be read before the condition
        // below tests the pointer.
        const QFileInfo info(item ? item->getPath() : QString());
        const QString place = QFileInfo(info.path()).fileName();
        if (item && !item->isInSkipList && (place == QLatin1String("LaunchAgents") || place == QLatin1String("LaunchDaemons"))
            && info.fileName().endsWith(QLatin1String(".plist")))
            jobs.push_back(item);
    }
    if (jobs.empty())
        return;
    std::sort(jobs.begin(), jobs.end(), [](const DepFileItemPtr &a, const DepFileItemPtr &b) { return a->getPath() < b->getPath(); });
    const QStringList installedNames = gatherInstalledNames().byName.keys();
    const auto alphanumeric = [](const QString &text) { return NamePreparedForSeparators(text).alphanumericName(); };
    for (const DepFileItemPtr &item : jobs) {
        // The job's label is its file's name, an identifier of a maker and a product at least.
        const QString label = QFileInfo(item->getPath()).completeBaseName();
        const QStringList parts = label.split(QLatin1Char('.'));
        if (parts.size() < 3 || !SeparatorByDomain::isTopDomain(parts.front().toLower()))
            continue;
        const std::optional<QVariantMap> job = readLaunchJob(item->getPath());
        // An unreadable job is skipped, and so is one whose inner label differs from its file
        // name, because the identifier below is taken from that label.
        if (!job || job->value(QStringLiteral("Label")).toString() != label)
            continue;
        const QString program = programOfLaunchJob(*job);
        // Its program lies in an application bundle that is gone, named as the label's product.
        const qsizetype end = program.indexOf(QLatin1String(".app/"), 0, Qt::CaseInsensitive);
        if (!program.startsWith(QLatin1Char('/')) || end < 0)
            continue;
        const QString bundle = program.left(end + 4);
        const QString product = alphanumeric(parts.at(2));
        // The bundle's name must equal the label's third part, so a job that runs another
        // product's program is left alone. Existence is checked on the path translated by
        // SystemRoot, while the report mark keeps the path as the job gives it.
        if (product.size() < 4 || alphanumeric(QFileInfo(bundle).completeBaseName()) != product
            || QFileInfo::exists(platform::SystemRoot::toPhysical(bundle)) || isLikeAnyOf(product, installedNames))
            continue;
        // Parts after the product are dropped, so the job "com.acme.notes.agent" is placed on
        // "com.acme.notes" and not on a node of its own.
        const QString identifier = parts.mid(0, 3).join(QLatin1Char('.')).toLower();
        const BundleTreeNodePtr node = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(identifier), true);
        if (!node || node->isActuallySystem() || node->hasVisibleApps() || node->hasSkippedApps() || !node->getAppInfos().empty())
            continue;
        // The job itself is the evidence that an application ran here.
        // placeUnplacedByDeletedProductName accepts a node with this mark without needing a file
        // named by the identifier.
        node->markAsTreeWithStrongAppReference();
        item->addToBundleTreeNode(node, SeparatorType::ExplicitDomain);
        m_arrFullyNotProcessedItems.erase(item);
        node->addReportMark(QStringLiteral("launch job %1 runs the gone %2").arg(item->getPath(), bundle), false);
    }
}

QString DependenciesTreeSeparator::nameOfProductIn(const DepFileItem &item)
{
    const QFileInfo info(item.getPath());
    const QString file = info.fileName();
    // A crash report or record begins with its process's name ("<process>_<date>_<host>.crash").
    if (item.getGroupType() == kCrashReportsGroup) {
        const qsizetype end = file.indexOf(QLatin1Char('_'));
        // No underscore, or one at the very start, gives an empty name instead of a guess from the
        // whole file name.
        return end > 0 ? file.left(end) : QString();
    }
    // The help viewer's cache of a book: "<application's name> Help*<version>".
    if (const QFileInfo folder(info.path()); folder.fileName() == QLatin1String("Generated")
                                             && QFileInfo(folder.path()).fileName() == QLatin1String("com.apple.helpd")) {
        // Searching from the end keeps earlier words of the name whole: "Notes Help*3.1" gives
        // "Notes".
        const qsizetype end = file.lastIndexOf(QLatin1String(" Help*"));
        return end > 0 ? file.left(end) : QString();
    }
    return info.completeBaseName();
}

// Matches unplaced files by plain product name against nodes already shown to be deleted products.
// It first reads the names wanted, then indexes the tree for just those names, and last places
// each file whose name leads to a single product.
void DependenciesTreeSeparator::placeUnplacedByDeletedProductName()
{
    if (m_arrFullyNotProcessedItems.empty())
        return;
    const auto alphanumeric = [](const QString &text) { return NamePreparedForSeparators(text).alphanumericName(); };
    // Passed along to collect the names the unplaced items ask for. The index below keeps only
    // products with one of these names.
    QSet<QString> wanted;
    const std::vector<std::pair<DepFileItemPtr, QString>> items = unplacedItemsNamed(
        [&](const DepFileItem &item) { return alphanumeric(nameOfProductIn(item)); },
        wanted);
    if (items.empty())
        return;
    // The deleted products by their own component, a version at its end aside: a product's
    // node right below its maker, or a two-part identifier's ("tonyapp.devutils"), shown by a
    // strong reference or a file named by its whole identifier.
    struct Product
    {
        BundleTreeNodePtr node;
        // The maker's own word without its top domain, or for a two-part identifier the product's
        // own word. It lets equal products under different top domains be recognised as one.
        QString maker;
    };
    QHash<QString, std::vector<Product>> byName;
    // Names of installed nodes from level two down, collected in the same walk. They veto a match
    // later even if the gathered installed names do not contain them.
    QSet<QString> installedWords;
    const std::function<void(const BundleTreeNodePtr &)> index = [&](const BundleTreeNodePtr &node) {
        // Children are visited before the node itself is judged, so the early returns below do not
        // cut off the tree beneath a node that is no product. The lambda is held in a
        // std::function so that it can call itself.
        for (const BundleTreeNodePtr &child : node->getSubTrees()) {
            if (child)
                index(child);
        }
        const BundleTreeNodePtr parent = node->getParent();
        const QString own = alphanumeric(node->getLevelName());
        const bool installed = node->hasVisibleApps() || node->hasSkippedApps() || !node->getAppInfos().empty();
        if (installed && node->getLevel() >= 2)
            installedWords.insert(own);
        // A two-part identifier's top domain is a common one: only a product's maker may not be.
        if (installed || !parent || node->getLevel() < 2 || node->getLevel() > 3 || node->isCommonDomain()
            || (node->getLevel() == 3 && parent->isCommonDomain()) || node->isActuallySystem() || isOwnSuiteNode(*node)
            || own.size() < 4 || isServiceRoleName(own) || !releaseChannelOfComponent(own).isEmpty())
            return;
        // A level-two node with children is a maker, not a product named by two parts.
        if (node->getLevel() == 2 && !node->getSubTrees().empty())
            return;
        // A file named by its identifier shows a product only while its maker has no installed
        // application: beside one, it may be that application's helper's.
        if (!node->isStrongAppReference() && (!isNamedByItsOwnIdentifier(*node) || (node->getLevel() == 3 && holdsAnApplication(*parent))))
            return;
        const QString maker = node->getLevel() == 3 ? alphanumeric(parent->getLevelName()) : own;
        // A product "notes3" is listed under both "notes3" and "notes", so files with and without
        // the version find it. A bare name shorter than four letters is not added.
        QSet<QString> keys{own};
        if (const QString unversioned = nameWithoutTrailingVersion(own); unversioned.size() >= 4)
            keys.insert(unversioned);
        for (const QString &key : std::as_const(keys)) {
            if (wanted.contains(key))
                byName[key].push_back({node, maker});
        }
    };
    if (const BundleTreeNodePtr subRoot = m_rootTreeElement->rootTreeWithBundleIdentifier())
        index(subRoot);
    const InstalledNames installed = gatherInstalledNames();
    for (const auto &[item, name] : items) {
        QString key = name;
        auto found = byName.constFind(key);
        // The exact name is tried first, and the name without its version only if that finds
        // nothing, so a file of "notes3" goes to that very product when it is known.
        if (found == byName.constEnd()) {
            key = nameWithoutTrailingVersion(name);
            found = byName.constFind(key);
        }
        // Installed names are compared for equality here, with and without the version, not by
        // containment as in isLikeAnyOf. An installed "notespro" therefore does not hold back a
        // file of the deleted "notes".
        if (found == byName.constEnd() || installed.byName.contains(key) || installed.byName.contains(name) || installedWords.contains(key))
            continue;
        // One product: every identifier giving the name has the same maker's and product's
        // names ("io.openrct2.OpenRCT2" and "website.openrct2.OpenRCT2").
        const std::vector<Product> &products = *found;
        const QString own = alphanumeric(products.front().node->getLevelName());
        // The version counts in this comparison. If "com.acme.notes3" and "com.acme.notes4" both
        // answer to "notes", their own names differ and the file stays unplaced.
        if (!std::all_of(products.cbegin(), products.cend(), [&](const Product &product) {
                return product.maker == products.front().maker && alphanumeric(product.node->getLevelName()) == own;
            }))
            continue;
        // The one a strong reference shows, then the first by name: the same on every run.
        BundleTreeNodePtr node = products.front().node;
        for (const Product &product : products) {
            const bool stronger = product.node->isStrongAppReference() && !node->isStrongAppReference();
            const bool asStrong = product.node->isStrongAppReference() == node->isStrongAppReference();
            // A strong reference wins over none; between equals the smaller full name wins. The
            // result therefore does not depend on the order in which the tree was walked.
            if (stronger || (asStrong && product.node->getFullName() < node->getFullName()))
                node = product.node;
        }
        item->addToBundleTreeNode(node, NameSeparatorType::FullName);
        m_arrFullyNotProcessedItems.erase(item);
        node->addReportMark(QStringLiteral("%1 named as deleted product %2").arg(item->getPath(), node->getFullName()), false);
    }
}

// The case without any identifier: a name found in at least two kinds of places is taken as an
// application's, and all its files go together to a new node. One place alone proves nothing.
void DependenciesTreeSeparator::placeUnplacedByNameInSeveralPlaces()
{
    if (m_arrFullyNotProcessedItems.empty())
        return;
    // The places right in the user's Library an application keeps a kind of record in: every one
    // but those shared by design.
    QSet<QString> kinds;
    for (const LibraryPlace &place : libraryPlaces()->all()) {
        if (place.isTopLevel() && place.holds != LibraryPlaceHolds::shared)
            kinds.insert(place.folderName());
    }
    const QString library = QDir::cleanPath(m_services.homeDirectory + QStringLiteral("/Library"));
    // And the home's folders of an application's own: "~/.name", "~/.config/name",
    // "~/.cache/name", "~/.local/share/name".
    const QString home = QDir::cleanPath(m_services.homeDirectory);
    // Maps each folder to a label that serves as its kind. The labels start with "~", so they stay
    // distinct from the Library's folder names collected in `kinds`.
    const QHash<QString, QString> homePlaces{{home, QStringLiteral("~")},
                                             {home + QStringLiteral("/.config"), QStringLiteral("~/.config")},
                                             {home + QStringLiteral("/.cache"), QStringLiteral("~/.cache")},
                                             {home + QStringLiteral("/.local/share"), QStringLiteral("~/.local/share")}};
    // Everything found under one name: the files to place, and the kinds of places they came from.
    // Files in the same kind of place add to the first but not to the second.
    struct Named
    {
        std::vector<DepFileItemPtr> items;
        QSet<QString> places;
    };
    std::map<QString, Named> byName; // in the order of the names, whatever order the items came in
    for (const DepFileItemPtr &item : m_arrFullyNotProcessedItems) {
        if (!item || item->isInSkipList)
            continue;
        const QFileInfo info(item->getPath());
        QString place = QFileInfo(info.path()).fileName();
        // Anything outside the known Library folders gets a second chance as one of the home
        // places. Directly in the home only dot names count, so "~/.notes" is kept and
        // "~/Documents" is not.
        if (!kinds.contains(place) || QDir::cleanPath(QFileInfo(info.path()).path()) != library) {
            place = homePlaces.value(QDir::cleanPath(info.path()));
            if (place.isEmpty() || (place == QLatin1String("~") && !info.fileName().startsWith(QLatin1Char('.'))))
                continue;
        }
        // A name with a dot in it is an identifier: the identifiers' rules settle it.
        const QString shown = nameOfUnplacedFile(*item);
        const QString name = NamePreparedForSeparators(shown).alphanumericName();
        if (shown.contains(QLatin1Char('.')) || name.size() < 4 || isServiceRoleName(name) || !releaseChannelOfComponent(name).isEmpty()
            || SeparatorByDomain::isTopDomain(name))
            continue;
        Named &named = byName[name];
        named.items.push_back(item);
        named.places.insert(place);
    }
    // Asks whether any name reaches two places before the installed software is gathered, since
    // without one there is nothing to place.
    const auto twoPlaces = [](const auto &entry) { return entry.second.places.size() >= 2; };
    if (std::none_of(byName.cbegin(), byName.cend(), twoPlaces))
        return;
    const QStringList installedNames = namesOfInstalledSoftware(gatherInstalledNames());
    for (auto &[name, named] : byName) {
        if (named.places.size() < 2)
            continue;
        std::sort(named.items.begin(), named.items.end(),
                  [](const DepFileItemPtr &a, const DepFileItemPtr &b) { return a->getPath() < b->getPath(); });
        // The spelling of the first file by path stands for the group, both in the check against
        // installed software and in the report, so sorting comes first.
        const QString shown = nameOfUnplacedFile(*named.items.front());
        if (isNamedLikeInstalledSoftware(shown, installedNames))
            continue;
        // Its own entry: never a node some identifier already made.
        const DomainIdentifierPtr identifier = DomainBundleIdentifier::make(name);
        // Looked up first without making it, because the next call would return an existing node
        // just as readily as a new one and the two could not be told apart.
        if (getTreeWithDomainIdentifier(identifier, false))
            continue;
        const BundleTreeNodePtr node = getTreeWithDomainIdentifier(identifier, true);
        // The name has no dot, so its node should come out at level one. Another level, a system
        // node or a shared domain means the name is not free, and the whole group stays unplaced.
        if (!node || node->getLevel() != 1 || node->isActuallySystem() || node->isCommonDomain())
            continue;
        for (const DepFileItemPtr &item : named.items) {
            item->addToBundleTreeNode(node, NameSeparatorType::FullName);
            m_arrFullyNotProcessedItems.erase(item);
            node->addReportMark(
                QStringLiteral("%1 named as %2, found in %3 kinds of Library places").arg(item->getPath(), shown).arg(named.places.size()),
                false);
        }
    }
}

} // namespace purgo
