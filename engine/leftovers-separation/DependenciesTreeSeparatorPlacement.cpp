// Placing one found file or folder on a node of the bundle tree.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/kb/core/KnowledgeRecords.h"
#include "engine/leftovers-engine/NameSeparators.h"
#include "engine/files/PathsGenerator.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <vector>

namespace purgo {

// No parent and no identifier are passed, so an item that finds no node ends in
// m_arrFullyNotProcessedItems, the set that tryReseparateUnusedItems empties and feeds back
// through here.
bool DependenciesTreeSeparator::addDepItem(const DepFileItemPtr &item)
{
    return addDepItem(item, DepFileItemPtr(), false, DomainIdentifierPtr());
}

// The override counts only after the existence, trash and knowledge base steps: a record can still
// place the item on a node first, and a ".kext" is refused.
bool DependenciesTreeSeparator::separatorAddSystemDepItem(const DepFileItemPtr &item)
{
    return addDepItem(item, DepFileItemPtr(), true, DomainIdentifierPtr());
}

// The parent does not choose the node; it is stored on the item and decides which collection keeps
// the item when nothing places it.
bool DependenciesTreeSeparator::separatorAddDepItem(const DepFileItemPtr &item, const DepFileItemPtr &withParentDepItem)
{
    return addDepItem(item, withParentDepItem, false, DomainIdentifierPtr());
}

// An identifier given here takes precedence over the one read from a bundle. When it yields no
// node, the item still goes on to the separators by name and domain.
bool DependenciesTreeSeparator::separatorAddDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &toDomainIdentifier)
{
    return addDepItem(item, DepFileItemPtr(), false, toDomainIdentifier);
}

void DependenciesTreeSeparator::separatorSaveFileItemsTree(const FileItemPtr &root)
{
    if (root)
        m_arrSavedFileItems.insert(root);
}

// The whole name must match, case aside; a file that only ends in ".DS_Store" is not a system
// item.
bool DependenciesTreeSeparator::isSystemDepItem(const DepFileItem &item)
{
    const FileItemPtr &fileItem = item.getFileItem();
    if (!fileItem)
        return false;
    const QString &name = fileItem->getNameWithExt();
    return name.compare(QLatin1String(".DS_Store"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(".localized"), Qt::CaseInsensitive) == 0;
}

bool DependenciesTreeSeparator::isCanAddDepItem(const DepFileItem &item)
{
    return item.getFileItem() && item.isExist();
}

bool DependenciesTreeSeparator::addDepItem(const DepFileItemPtr &original, const DepFileItemPtr &withParentDepItem,
                                           bool withSystemOverride, const DomainIdentifierPtr &domainIdentifier)
{
    if (!original)
        return false;
    DepFileItemPtr item = original;
    DomainIdentifierPtr domain = domainIdentifier;
    const QString path = item->getPath();
    // The mark does not stop placement: the item goes on through every step below and may still
    // land on a node.
    if (isSkipPath(path))
        item->isInSkipList = true;
    if (!isCanAddDepItem(*item) || BundleDepFileItem::isPathInFramework(path))
        return false;

    // The conversion may give another object, so the skip mark set above is carried over and
    // everything below works on the converted item. The trash check applies only to items that are
    // not converted.
    if (const BundleDepFileItemPtr bundle = BundleDepFileItem::ConvertFromDepFileItem(item)) {
        if (bundle != item)
            bundle->isInSkipList = item->isInSkipList;
        item = bundle;
        if (!domain)
            domain = DomainIdentifierBuilder::shared()->findIdentifierForBundleAt(path);
    } else if (PathsGenerator::GetInstance().pathInTrash(path)) {
        return false;
    }

    // Set after the conversion, so that the object that is kept is the one that knows its parent.
    item->setParentDepFileItem(withParentDepItem);

    // Knowledge records come before the system check and before identifiers, even one the caller
    // gave explicitly.
    if (separateDepItemUsingKnowledgeBase(item))
        return true;

    const bool system = withSystemOverride || isSystemDepItem(*item);
    // Must stay ahead of the system branch, which would otherwise accept the extension. A refused
    // one enters no collection, so it is not tried again by tryReseparateUnusedItems.
    if (QFileInfo(path).suffix().compare(QLatin1String("kext"), Qt::CaseInsensitive) == 0 && (!domain || system))
        return false;
    if (system) {
        m_arrSystemItems.insert(item);
        return true;
    }

    // The associated identifier is consulted only when there is no other. A failure in either
    // branch falls through to the separators below.
    if (domain) {
        if (separateDepItem(item, domain))
            return true;
    } else if (const std::optional<QString> associated = item->assosiatedBundleIdentifier()) {
        if (const DomainIdentifierPtr found = DomainIdentifierBuilder::shared()->findIdentifierForBundleIdentifier(*associated)) {
            if (separateDepItem(item, found))
                return true;
        }
    }

    // This overload returns nothing; its outcome is read from the item's separator type, which
    // stays NotAssigned when no step found a node.
    separateDepItem(item);
    if (item->getCurrentSeparatorType() != SeparatorType::NotAssigned)
        return true;
    // False is returned here although the item is kept: under its parent's path when it has one,
    // else in the set for a later retry.
    if (withParentDepItem)
        m_arrPartlyNotProcessedItems.addObject(item, withParentDepItem->getPath());
    else
        m_arrFullyNotProcessedItems.insert(item);
    return false;
}

// Works in two passes: the first collects the nodes of all matching records, the second places the
// item, since which nodes may take it depends on the whole collection.
bool DependenciesTreeSeparator::separateDepItemUsingKnowledgeBase(const DepFileItemPtr &item)
{
    if (!item || !item->getFileItem())
        return false;
    bool system = false;
    bool found = false;
    bool anyVisible = false;
    bool anySkipped = false;
    std::vector<BundleTreeNodePtr> nodes;
    std::vector<const KnowledgeRecord *> records;
    m_services.knowledgeBase->enumerateRecordsForFileItem(*item->getFileItem(), [&](KnowledgeRecord &record) {
        // One system record outweighs all others: nodes collected from other records are then left
        // unused and the item goes to m_arrSystemItems.
        if (record.isSystemItem()) {
            system = true;
            found = true;
            return;
        }
        if (const BundleTreeNodePtr node = getTreeWithDomainIdentifier(record.domainIdentifier(), true)) {
            // Both vectors grow together, so nodes[i] belongs to records[i]. The record pointers
            // are read after the enumeration ends, so the records must outlive it.
            nodes.push_back(node);
            records.push_back(&record);
            anyVisible = anyVisible || node->hasVisibleApps();
            anySkipped = anySkipped || node->hasSkippedApps();
            found = true;
        }
    });
    if (!found)
        return false;
    if (system) {
        m_arrSystemItems.insert(item);
        return true;
    }
    for (std::size_t i = 0; i < nodes.size() && i < records.size(); ++i) {
        const BundleTreeNodePtr &node = nodes[i];
        // Nodes with visible applications exclude the rest, then nodes with skipped ones. Of three
        // nodes, one visible, one skipped and one with neither, only the first takes the item;
        // with no visible one, only the skipped; with neither kind, all of them.
        const bool takes = anyVisible ? node->hasVisibleApps() : anySkipped ? node->hasSkippedApps() : true;
        if (!takes)
            continue;
        // Each placement applies its own record to the object, so nodes after the first get a
        // copy.
        const DepFileItemPtr placed = i == 0 ? item : item->createCopyOfDepFileItem();
        if (!placed)
            continue;
        placed->applyKnowledgeRecord(records[i]);
        placed->addToBundleTreeNode(node, SeparatorType::KnowledgeRecord);
    }
    return true;
}

void DependenciesTreeSeparator::separateDepItem(const DepFileItemPtr &item)
{
    if (!item || !item->getFileItem() || item->getFileItem()->isBackup())
        return;
    // A package whose identifier gives no node is not given up; it goes on to the steps below like
    // a plain file.
    if (item->getFileItem()->isPackage() && separatePackageDepItem(item))
        return;
    // The first separator that finds a node wins; the others leave a placed item alone.
    const bool crashRecord = item->getGroupType() == kCrashReportsGroup;
    // An updater log ends here whether or not it was placed, so the general separators never see
    // it.
    if (isUpdaterLog(*item)) {
        separateUpdaterLog(item);
        return;
    }
    if (crashRecord && item->getNameUsedToSeparateItem().contains(QLatin1Char('_'))) {
        // A crash record names its program by its whole process name followed by "_"
        // ("Acme Notes_2024-01-01-120000_host.crash"); a word of it names no one.
        separateByProcessName(item);
        return;
    }
    if (separatePackageReceipt(item))
        return;
    if (crashRecord || isHomeFolderEntry(item->getPath())) {
        // Crash records and "~/.name", "~/.config/name" belong to an application only by its
        // whole name or identifier: a word of a name (".local", "Orbit" for "Orbit Reader") or a
        // domain inside it names no one application.
        m_pSeparatorByName->separateItem(item, NameSeparatorType::FullName);
        m_pSeparatorByDomain->separateItem(item, NameSeparatorType::FullDomain);
        m_pSeparatorByName->separateItemByWholeName(item);
        // "~/.vscode-insiders": the one domain whose own name is the whole name.
        if (item->getCurrentSeparatorType() == SeparatorType::NotAssigned && !crashRecord) {
            if (const BundleTreeNodePtr node = m_pSeparatorByName->findTreeNodeNamedByWholeName(item->getNameUsedToSeparateItem()))
                item->addToBundleTreeNode(node, NameSeparatorType::PartName);
        }
        return;
    }
    // The order runs from strict to loose. Since the first match wins, moving a partial search up
    // would let it take an item that a full identifier names.
    m_pSeparatorByName->separateItem(item, NameSeparatorType::FullName);
    m_pSeparatorByDomain->separateItem(item, NameSeparatorType::FullDomain);
    m_pSeparatorByDomain->separateItem(item, NameSeparatorType::PartDomain);
    m_pSeparatorByName->separateItem(item, NameSeparatorType::PartName);
}

// True only for direct entries of the listed folders. With home "/Users/x", "/Users/x/.config/foo"
// leaves "/.config" and matches, "/Users/x/.config/foo/bar" leaves "/.config/foo" and does not,
// and "/Users/x2/foo" leaves "2" and does not. The home path must carry no trailing slash, or the
// entries directly in it would not match.
bool DependenciesTreeSeparator::isHomeFolderEntry(const QString &path) const
{
    const QString &home = m_services.homeDirectory;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (home.isEmpty() || slash <= 0)
        return false;
    const QStringView folder = QStringView(path).left(slash);
    if (!folder.startsWith(home))
        return false;
    // The rest of the folder's path after the home folder's, compared without building the paths.
    const QStringView below = folder.sliced(home.size());
    return below.isEmpty() || below == QLatin1String("/.config") || below == QLatin1String("/.cache") || below == QLatin1String("/.local/share")
           || below == QLatin1String("/Library");
}

bool DependenciesTreeSeparator::separatePackageDepItem(const DepFileItemPtr &item)
{
    if (!item)
        return false;
    const DomainIdentifierPtr domain = DomainIdentifierBuilder::shared()->findIdentifierForBundleAt(item->getPath());
    return domain && separateDepItem(item, domain);
}

bool DependenciesTreeSeparator::separatePackageReceipt(const DepFileItemPtr &item)
{
    const QString path = item->getPath();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Only the end of the folder's path is compared, so receipts below another root count too.
    if (slash <= 0 || !QStringView(path).left(slash).endsWith(QLatin1String("/var/db/receipts")))
        return false;
    QString identifier = path.mid(slash + 1);
    for (const QLatin1String suffix : {QLatin1String(".plist"), QLatin1String(".bom")}) {
        if (identifier.endsWith(suffix, Qt::CaseInsensitive))
            identifier.chop(suffix.size());
    }
    // Without its suffix the path is the same for both files of a receipt: "com.acme.notes.bom"
    // and "com.acme.notes.plist" both give "com.acme.notes".
    const QString receipt = path.left(slash + 1) + identifier;
    if (separateReceiptOfInstalledApplication(item, receipt))
        return true;
    // The packaging word names no product: "com.acme.pkg.notes", "com.acme.notes.pkg".
    QStringList components = identifier.split(QLatin1Char('.'));
    // Only whole components are dropped: "com.acme.pkg.notes" becomes "com.acme.notes", while
    // "com.acme.notespkg" keeps its three and counts as having no packaging word.
    const bool packagingWord =
        components.removeIf([](const QString &component) { return component.compare(QLatin1String("pkg"), Qt::CaseInsensitive) == 0; }) > 0;
    const QString product = components.join(QLatin1Char('.'));
    // Without a packaging word, or with a single component left ("com.pkg" gives "com"), the tree
    // is not searched by domain here.
    if (!packagingWord || components.size() < 2)
        return separateReceiptOfDeletedApplication(item, receipt, product);
    BundleTreeNodePtr node = m_pSeparatorByDomain->findTreeNodeUsingFullDomainSearch(product);
    std::int32_t separator = NameSeparatorType::FullDomain;
    if (!node) {
        // The product's identifier with more ("com.acme.pkg.notesPostflight"): a product's own
        // node, never a vendor's alone.
        node = m_pSeparatorByDomain->findTreeNodeUsingPartDomainSearchForItemWithName(product);
        separator = NameSeparatorType::PartDomain;
        if (node && node->getLevel() < 3)
            node = nullptr;
    }
    if (!node)
        return separateReceiptOfDeletedApplication(item, receipt, product);
    item->addToBundleTreeNode(node, separator);
    return true;
}

// False leaves the item as it was, so callers can go on to another way of placing it.
bool DependenciesTreeSeparator::separateDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &toDomainIdentifier)
{
    if (!item)
        return false;
    const BundleTreeNodePtr node = getTreeWithDomainIdentifier(toDomainIdentifier, true);
    if (!node)
        return false;
    item->addToBundleTreeNode(node, SeparatorType::ExplicitDomain);
    return true;
}

void DependenciesTreeSeparator::separateDepItemAsSystem(const DepFileItemPtr &item)
{
    if (item)
        m_arrSystemItems.insert(item);
}

void DependenciesTreeSeparator::tryReseparateUnusedItems()
{
    // The set is emptied before the loop because addDepItem inserts into it again. Items that
    // still find no node come back; those that are gone from disk or now in the trash drop out.
    const DepItemSet taken = std::exchange(m_arrFullyNotProcessedItems, {});
    // By path: a placement may make a node a later one finds, so every run places in one order.
    std::vector<DepFileItemPtr> items(taken.cbegin(), taken.cend());
    std::sort(items.begin(), items.end(), [](const DepFileItemPtr &a, const DepFileItemPtr &b) { return a->getPath() < b->getPath(); });
    for (const DepFileItemPtr &item : items)
        (void)addDepItem(item);
}

} // namespace purgo
