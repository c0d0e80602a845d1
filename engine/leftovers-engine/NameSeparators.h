#pragma once

#include "engine/kb/core/KnowledgeRecords.h"
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/leftovers-engine/SeparatorMultimap.h"
#include "engine/files/DepFileItem.h"
#include "platform/HostNameSource.h"

#include <QtCore/QChar>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

namespace purgo {

/// Separations of found files by name: the separator types 1 to 4 of a dependency file item.
namespace NameSeparatorType {
constexpr std::int32_t PartDomain = 1;
constexpr std::int32_t PartName = 2;
constexpr std::int32_t FullDomain = 3;
constexpr std::int32_t FullName = 4;
} // namespace NameSeparatorType

/// Attaches found files to bundle-tree nodes by comparing their names with application names,
/// the domains' level names and the knowledge base's name tables: the full-name separation (the
/// whole name is known) and the part-name separation (the name is made of known words). It never
/// detaches an item.
///
/// Not thread-safe: used on the separation thread, like the tree.
///
///     SeparatorByName byName(root);
///     byName.doInitContent();
///     byName.registerRelationBetweenBundleTree(node, u"Editor"_s);
///     byName.prepareForStartFindAllDependenciesFiles();
///     byName.separateItem(item, NameSeparatorType::FullName);
class SeparatorByName final
{
public:
    using NodeSet = std::unordered_set<BundleTreeNodePtr>;
    using Multimap = SeparatorMultimap<BundleTreeNode>;

    /// `initWithRootTreeNode:`: the shared knowledge base's tables and the system's host name
    /// unless others are given.
    explicit SeparatorByName(RootTreeNodePtr root, KBSeparatorsPtr separators = nullptr,
                             platform::HostNameSourcePtr hostName = nullptr);

    /// Loads the knowledge base's tables into the dictionaries (once, right after creation).
    void doInitContent();
    /// Registers an application name for a node; nothing for a null node or an empty name.
    void registerRelationBetweenBundleTree(const BundleTreeNodePtr &node, const std::optional<QString> &appName);
    /// Registers a domain's own level name for its node (levels 2 and deeper).
    void registerRelationWithBundleTree(const BundleTreeNodePtr &node);
    /// Removes the too-general keys before a search: the first components of identifiers and the
    /// user's account name (the standard one unless given).
    void prepareForStartFindAllDependenciesFiles();
    void prepareForStartFindAllDependenciesFiles(const QString &userName);

    /// Attempts one separation: full name (4) or part name (2); other types do nothing.
    void separateItem(const DepFileItemPtr &item, std::int32_t type);
    /// Attaches an unseparated item with the full-name type when the text before one of the
    /// `separator` characters of its name (the last first) is a whole application name: a crash
    /// record "Acme Notes_2024-01-01-120000_host" names "Acme Notes", and "Acme_…" names no one.
    void separateItemByNameBefore(const DepFileItemPtr &item, QChar separator);
    /// Attaches an unseparated item with the part-name type when its whole alphanumeric name is
    /// an application's (one node, or the top of several); never by its words.
    void separateItemByWholeName(const DepFileItemPtr &item);
    [[nodiscard]] std::optional<NodeSet> findTreeNodeUsingFullNameSearchForItem(const DepFileItem &item) const;
    [[nodiscard]] std::optional<NodeSet> findTreeNodesUsingPartNameSearchForItem(const DepFileItem &item) const;
    [[nodiscard]] std::optional<NodeSet> findTreeNodeUsingFullNameSearch(const QString &name) const;
    [[nodiscard]] std::optional<NodeSet> findTreeNodesUsingPartNameSearch(const QString &name) const;
    /// With the nodes a match found and the release-channel filter then dropped (the name lacks
    /// their edition's word, or has one they lack) in `droppedByChannel` when nothing is left.
    [[nodiscard]] std::optional<NodeSet> findTreeNodesUsingPartNameSearch(const QString &name, NodeSet *droppedByChannel) const;
    /// The one domain (level 2 or deeper) whose own level name is the whole name, letters and
    /// digits compared ("Tide Clock" for "com.acme.tideclock"); null for none or several.
    [[nodiscard]] BundleTreeNodePtr findTreeNodeNamedByWholeName(const QString &name) const;
    /// The nodes of a set ordered from the top down when each lies below the one before; empty
    /// when they do not form one chain.
    [[nodiscard]] static std::vector<BundleTreeNodePtr> chainOf(const NodeSet &set);

    /// The release channels a node's identifier and its applications' names name.
    [[nodiscard]] static QSet<QString> releaseChannelsOfNode(const BundleTreeNode &node);
    /// The nodes whose release channels are `channels`.
    [[nodiscard]] static NodeSet nodesOfTheSameChannel(const NodeSet &nodes, const QSet<QString> &channels);

    /// At least 3 UTF-16 units with at least one character that is not a decimal digit.
    [[nodiscard]] static bool isReliableComponent(const QString &component);
    /// The node of the smallest level when it is the only one of that level and every other node
    /// lies below it; else null.
    [[nodiscard]] static BundleTreeNodePtr tryGetTopBundleTreeFromSet(const NodeSet &set);

    /// The four dictionaries: unchanged names, lower-cased, alphanumeric, components.
    [[nodiscard]] std::array<const Multimap *, 4> getInnerData() const;

    /// Told of an item a part-name match found only in nodes of another edition (by name,
    /// the nodes in the order of their names); empty: nothing.
    std::function<void(const DepFileItemPtr &item, const std::vector<BundleTreeNodePtr> &editions)> onEditionOnlyMatch;

    [[nodiscard]] const NamePreparedForSeparators &computerName() const { return m_computerName; }
    void setComputerName(const NamePreparedForSeparators &name) { m_computerName = name; }
    [[nodiscard]] const MutuallyExclusiveLowercasedWordsPtr &mutuallyExclusiveLowercasedWords() const { return m_exclusiveWords; }
    void setMutuallyExclusiveLowercasedWords(MutuallyExclusiveLowercasedWordsPtr words) { m_exclusiveWords = std::move(words); }

private:
    void addRelation(const QString &key, Multimap &map, const KBSeparatorPtr &table, const BundleTreeNodePtr &node);
    void addSeparatorsData(const KBSeparatorPtr &table, Multimap &map);
    [[nodiscard]] std::optional<NodeSet> findTreeNodesUsingPartNameSearchExpanded(const QString &name,
                                                                                  const NamePreparedForSeparators &prepared) const;
    [[nodiscard]] static BundleTreeNodePtr tryToGetOnlyOneTreeNode(const QString &name, const NodeSet &set);
    /// The one deepest node that, with the nodes above it, carries every word of `wanted`.
    [[nodiscard]] static std::optional<NodeSet>
    nodeCarryingWordsAlongItsBranch(const QHash<BundleTreeNode *, std::pair<BundleTreeNodePtr, int>> &counts,
                                    const QHash<BundleTreeNode *, QSet<QString>> &carried, const QSet<QString> &wanted);
    /// True when every application of the node names a tier ("Pro", "Plus", "Lite") the name
    /// does not: another product than the one the name names.
    [[nodiscard]] static bool isAnotherTierOf(const BundleTreeNode &node, const NamePreparedForSeparators &name);
    /// True when the node holds no visible application, or `name`'s alphanumeric form holds the
    /// alphanumeric executable name of one of them.
    [[nodiscard]] static bool namesAnApplicationOf(const QString &name, const BundleTreeNode &node);

    RootTreeNodePtr m_pRootTree;
    KBSeparatorPtr _separatorOriginalName;
    KBSeparatorPtr _separatorLowercaseName;
    KBSeparatorPtr _separatorAlphanumericName;
    KBSeparatorPtr _separatorNameComponent;
    Multimap m_arrAppNamesWithoutChanges;
    Multimap m_arrAppNamesLowerCase;
    Multimap m_arrAppNamesOnlyLettersAndNumbers;
    Multimap m_arrAppNameAndDomainComponents;
    NamePreparedForSeparators m_computerName;
    MutuallyExclusiveLowercasedWordsPtr m_exclusiveWords;
};

/// Attaches found files to bundle-tree nodes by the domains in their names: the full-domain
/// separation (the name is an identifier the tree holds) and the part-domain separation (the
/// name contains one). Not thread-safe, like the tree.
class SeparatorByDomain final
{
public:
    explicit SeparatorByDomain(RootTreeNodePtr root) : m_pRootTree(std::move(root)) {}

    void registedBundleNode(const BundleTreeNodePtr &) {}
    void prepareForStartFindAllDependenciesFiles() {}

    /// Attempts one separation: full domain (3) or part domain (1); other types do nothing.
    void separateItem(const DepFileItemPtr &item, std::int32_t type);
    [[nodiscard]] BundleTreeNodePtr findTreeNodeUsingFullDomainSearchForItem(const DepFileItem &item) const;
    [[nodiscard]] BundleTreeNodePtr findTreeNodeUsingPartDomainSearchForItem(const DepFileItem &item) const;
    /// The name's components walked down from the identifier sub-root (a component also tried
    /// once without spaces and hyphens); a node of level 2 or deeper, else null.
    [[nodiscard]] BundleTreeNodePtr findTreeNodeUsingFullDomainSearch(const QString &name) const;
    /// Of the deepest nodes whose full names the name contains, the one with the longest full name.
    [[nodiscard]] BundleTreeNodePtr findTreeNodeUsingPartDomainSearchForItemWithName(const std::optional<QString> &name) const;
    /// An identifier without its top domain ("jetbrains.webstorm.0a1b2c3d") with the top domain
    /// of the one vendor it begins with ("com.jetbrains.webstorm.0a1b2c3d"): that vendor's as
    /// surely as the dotted form. Empty when its first part is a top domain of the tree, or names
    /// no vendor or several.
    [[nodiscard]] QString withVendorsTopDomain(const QString &identifier) const;
    /// Every occurrence of the lower-case `domain` in `name` goes on with a letter or a digit
    /// ("com.google" in "com.googlecode.tool"), and there is one.
    [[nodiscard]] static bool isGluedInto(const QString &domain, const QString &name);
    /// True for a first part of an identifier that is a top domain ("com", "de", "io", "app"),
    /// not a vendor's name ("jetbrains").
    [[nodiscard]] static bool isTopDomain(const QString &lowercaseComponent);

private:
    RootTreeNodePtr m_pRootTree;
};

} // namespace purgo
