/*
 * Holds a file item together with its place in the bundle tree, and reads disk facts about it
 * ahead of placement. prepareForSeparation fills a small cache under m_associatedLock; isExist and
 * takePreparedBundle each hand out their stored answer once and clear it. addToBundleTreeNode
 * moves the item between nodes by rank, and prepareForReseparate undoes the move. Both use
 * shared_from_this, so the item has to be owned by a shared_ptr, as make arranges.
 */
#include "engine/files/DepFileItem.h"

#include "engine/files/BundleDepFileItem.h"
#include "engine/files/FileItemData.h"
#include "foundation/utilities/PropertyListReader.h"
#include "engine/files/FileLayerServices.h"
#include "platform/FileSystem.h"

namespace purgo {

namespace {

const QString kContainerMetadataFile = QStringLiteral(".com.apple.containermanagerd.metadata.plist");
const QString kContainerMetadataIdentifier = QStringLiteral("MCMMetadataIdentifier");

QString separationNameFor(const FileItem &item)
{
    QString name = item.getNameWithExt();
    if (!item.isDir()) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // A dot at index 0 marks a hidden file, not an extension: ".foo" stays whole here and
        // becomes "foo" below, while ".foo.plist" is cut to ".foo" first. Folders keep their
        // extension.
        if (dot > 0)
            name.truncate(dot);
    }
    if (name.size() >= 2 && name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

} // namespace

DepFileItem::DepFileItem(Private, FileItemPtr fileItem, std::int32_t groupType)
    : m_pFileItem(std::move(fileItem))
    , m_eType(groupType)
{
    // For a missing file the name stays null, and getNameUsedToSeparateItem then falls back to the
    // full name with its extension.
    if (m_pFileItem && m_pFileItem->isExist())
        m_sNameUsedToSeparateItem = separationNameFor(*m_pFileItem);
    // Items name their parents weakly: fix the path now, while the tree is alive, so that a
    // dependency outliving its scanned tree still names its own file and not a bare name.
    if (m_pFileItem)
        (void)m_pFileItem->buildFullPath();
}

DepFileItem::~DepFileItem() = default;

DepFileItemPtr DepFileItem::make(const FileItemPtr &fileItem, std::int32_t groupType)
{
    return std::make_shared<DepFileItem>(Private{}, fileItem, groupType);
}

DepFileItemPtr DepFileItem::createCopyOfDepFileItem() const
{
    DepFileItemPtr copy = make(m_pFileItem, m_eType);
    copy->m_pParentDepFileItem = m_pParentDepFileItem;
    return copy;
}

void DepFileItem::applyKnowledgeRecord(const DepFileItemRecord *record)
{
    if (!record)
        return;
    m_eType = record->dependecyType();
    m_hideInRemains = record->hideInRemains();
}

void DepFileItem::clearSeparatorTypeAndChangeGroupType(std::int32_t groupType)
{
    m_eType = groupType;
    // With the rank back at 0, the next assignment of rank 1 or more passes the check in
    // addToBundleTreeNode, which then takes the item off the node kept here.
    m_eSeparatorType = SeparatorType::NotAssigned;
}

QString DepFileItem::getPath() const
{
    return m_pFileItem ? m_pFileItem->buildFullPath() : QString(QLatin1String(""));
}

bool DepFileItem::isExist() const
{
    {
        std::lock_guard guard(m_associatedLock);
        // The exchange empties the slot, so a later call asks the disk again and sees a file
        // removed in the meantime.
        if (const std::optional<bool> readAhead = std::exchange(m_existenceReadAhead, std::nullopt))
            return *readAhead;
    }
    // exists() does not follow a final link, so a dangling link counts as present.
    return m_pFileItem && platform::FileSystem::exists(m_pFileItem->buildFullPath());
}

void DepFileItem::prepareForReseparate()
{
    m_pParentDepFileItem.reset();
    // The node has to drop the item before the weak pointer is reset, since afterwards nothing
    // here leads to it.
    if (const DepFileItemTreeNodePtr node = m_pTreeNode.lock())
        node->removeDepFileItem(shared_from_this());
    m_pTreeNode.reset();
    m_eSeparatorType = SeparatorType::NotAssigned;
}

void DepFileItem::addToBundleTreeNode(const DepFileItemTreeNodePtr &node, std::int32_t separatorType, bool force)
{
    // An equal rank does not replace: an item at 5 refuses another 5 but accepts 6, so the first
    // assignment of a rank stands unless forced.
    if (separatorType <= m_eSeparatorType && !force)
        return;
    if (const DepFileItemPtr parent = m_pParentDepFileItem.lock()) {
        const DepFileItemTreeNodePtr parentNode = parent->getCurrentBundleTree();
        // Neither force nor the higher rank 6 gets past this test; only rank 5 may leave the
        // parent's subtree.
        if (parentNode && separatorType != SeparatorType::KnowledgeRecord
            && !parentNode->isHasChildTreeNode(node.get()))
            return;
    }
    const DepFileItemPtr self = shared_from_this();
    if (const DepFileItemTreeNodePtr current = m_pTreeNode.lock())
        current->removeDepFileItem(self);
    m_pTreeNode = node;
    m_eSeparatorType = separatorType;
    if (node)
        node->addDepFileItem(self);
}

QString DepFileItem::getNameUsedToSeparateItem() const
{
    if (!m_sNameUsedToSeparateItem.isNull())
        return m_sNameUsedToSeparateItem;
    if (m_pFileItem)
        return m_pFileItem->getNameWithExt();
    return QString(QLatin1String(""));
}

void DepFileItem::addReportMarkThatWasRemovedDueToParentFolder(const QString &folderPath)
{
    const DepFileItemTreeNodePtr node = m_pTreeNode.lock();
    if (!node)
        return;
    // The two-argument arg fills both places in one pass, so a "%2" inside the first path is left
    // as it is.
    node->addReportMark(QStringLiteral("file at path %1 was removed due to parent folder: %2").arg(getPath(), folderPath),
                        false);
}

std::optional<QString> DepFileItem::calculateAssosiatedBundleIdentifier() const
{
    if (!m_pFileItem || !m_pFileItem->isDir())
        return std::nullopt;
    const QString metadata = m_pFileItem->buildFullPath() + QLatin1Char('/') + kContainerMetadataFile;
    if (!platform::FileSystem::exists(metadata))
        return std::nullopt;
    const auto dictionary = propertyListDictionary(QUrl::fromLocalFile(metadata));
    if (!dictionary)
        return std::nullopt;
    const QVariant value = dictionary->value(kContainerMetadataIdentifier);
    // A missing key gives an invalid QVariant, which this type test turns away along with values
    // that are not text.
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return FileLayerServices::appropriateBundleIdentifier(value.toString());
}

std::optional<QString> DepFileItem::assosiatedBundleIdentifier()
{
    // The lock is held through the disk read, so a second caller waits for the result instead of
    // reading the metadata again.
    std::lock_guard guard(m_associatedLock);
    // A separate flag is needed because an empty optional is itself a valid result to remember.
    if (!assosiatedBundleIdentifierCachedFlag) {
        assosiatedBundleIdentifierCached = calculateAssosiatedBundleIdentifier();
        assosiatedBundleIdentifierCachedFlag = true;
    }
    if (assosiatedBundleIdentifierCached && m_pFileItem
        && *assosiatedBundleIdentifierCached == m_pFileItem->getNameWithExt())
        return std::nullopt;
    return assosiatedBundleIdentifierCached;
}

void DepFileItem::readExistenceAhead()
{
    const bool exists = isExist();
    // Taken only after isExist returns, because isExist locks the same non-recursive mutex.
    std::lock_guard guard(m_associatedLock);
    m_existenceReadAhead = exists;
}

void DepFileItem::prepareForSeparation()
{
    readExistenceAhead();
    (void)assosiatedBundleIdentifier();
    if (!isBundleDepItem()) {
        BundleDepFileItemPtr bundle = BundleDepFileItem::CreateFromFileItem(m_pFileItem, m_eType);
        std::lock_guard guard(m_associatedLock);
        // Moving in even a null pointer fills the outer optional, so takePreparedBundle can tell
        // "worked out, none" from "not worked out".
        m_preparedBundle = std::move(bundle);
    }
    if (m_pFileItem) {
        const FileItemDataPtr data = m_pFileItem->getData();
        (void)data->getCreationDate();
        (void)data->getLastAccessDate();
        (void)data->lastModificationDate();
    }
}

std::optional<BundleDepFileItemPtr> DepFileItem::takePreparedBundle()
{
    std::lock_guard guard(m_associatedLock);
    return std::exchange(m_preparedBundle, std::nullopt);
}

} // namespace purgo
