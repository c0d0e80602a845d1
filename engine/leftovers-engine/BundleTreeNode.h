#pragma once

#include "engine/kb/core/KnowledgeBaseDomainNode.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/kb/domains/SeparatedBundleItem.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/DepFileItem.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

namespace purgo {

class AppDependencyItem;
class AppsGroupInfo;
class BundleTreeNode;
using BundleTreeNodePtr = std::shared_ptr<BundleTreeNode>;

/// Hears of new nodes and of new application items anywhere below. Every node listens to its
/// children and forwards both events to its own listener, so the root's listener (the
/// separation engine) hears of everything.
class BundleTreeListener
{
public:
    virtual ~BundleTreeListener() = default;
    virtual void onAddedSubBundleTree(const BundleTreeNodePtr &node) = 0;
    virtual void onAddedBundleDepItem(const BundleDepFileItemPtr &item, const BundleTreeNodePtr &tree) = 0;
};

/// Builds the domain identifier a node stands for.
class TreeDomainIdentifierCreator
{
public:
    virtual ~TreeDomainIdentifierCreator() = default;
    [[nodiscard]] virtual DomainIdentifierPtr buildDomainIdentifier() const = 0;
    [[nodiscard]] virtual DomainIdentifierPtr buildDomainIdentifierForTreeNode(const BundleTreeNode &node) const = 0;
};

/// The application-group tree of a separation, as the bundle tree asks it.
class BundleGroupTreeLookup
{
public:
    virtual ~BundleGroupTreeLookup() = default;
    /// The group information of the first group the bundle belongs to, or null; one group
    /// always gives the same object.
    [[nodiscard]] virtual std::shared_ptr<AppsGroupInfo> groupTreeInfoForBundleItem(const SeparatedBundleItem &item) const = 0;
};

/// Counts of applications and sets of nodes, of one node or of a node with everything below it.
/// Plain record; its sets are not thread-safe.
///
/// The sets name nodes weakly: a node owns its records, and its records name the node itself
/// and the nodes below it, so owning references would keep every tree alive after its owner
/// lets it go.
class BundleTreeNodeStatistics final
{
public:
    using NodeRef = std::weak_ptr<BundleTreeNode>;
    using NodeSet = std::set<NodeRef, std::owner_less<NodeRef>>;

    [[nodiscard]] std::int64_t countOfAllTypeApps() const { return countOfVisibleApps + countOfSkipApps + countOfSystemApps; }
    /// Adds the counts, ORs the plug-in flag and unites the sets (an absent set stays absent).
    void addStatistics(const BundleTreeNodeStatistics &other);
    /// Drops the three sets: afterwards they are absent, not empty.
    void clearStatsTreesInfo();

    bool hasPluginItem = false;
    std::int64_t countOfVisibleApps = 0;
    std::int64_t countOfSkipApps = 0;
    std::int64_t countOfSystemApps = 0;
    std::int64_t countOfSystemBundleTrees = 0;
    std::optional<NodeSet> visibleTrees = NodeSet();
    std::optional<NodeSet> skipTrees = NodeSet();
    std::optional<NodeSet> strongAppTrees = NodeSet();
};
using BundleTreeNodeStatisticsPtr = std::shared_ptr<BundleTreeNodeStatistics>;

/// The rules a tree decides system domains by: the bundle-exclude list, the user's "Display
/// System Applications" setting and the knowledge base. Shared by every node of one tree.
struct BundleTreeRules
{
    /// A system domain for scanning and removal (honours the setting).
    std::function<bool(const DomainIdentifierPtr &)> isSystemDomainIdentifier;
    /// A system domain whatever the setting, the domains above it weighed (one below a system
    /// domain is the system's unless listed as not): the rule the lists and the offers use too.
    std::function<bool(const DomainIdentifierPtr &)> isActuallySystemDomainIdentifier;
    /// The user's "Display System Applications" setting.
    std::function<bool()> displaysSystemApplications;
    /// The knowledge base's answer for a domain under a parent of the given system flag.
    std::function<bool(const DomainIdentifierPtr &, bool parentIsSystem)> knowledgeBaseSystemDomain;

    /// The shared bundle-exclude list, the stored setting and the shared knowledge base.
    [[nodiscard]] static std::shared_ptr<const BundleTreeRules> standard();
};

/// One node of the bundle tree: one component of a reverse-DNS identifier (com, com.acme,
/// com.acme.editor), or, under the "custom" sub-root, one identifier of another kind. A node
/// collects the dependency file items attributed to its domain, knows which are application
/// bundles, whether its domain is system, counts the applications below it, and can move its
/// files to another node.
///
/// Ownership: a parent owns its children; a child names its parent and its listener (the parent)
/// weakly. Nodes are never removed. The tree takes no locks: it is changed on the thread that
/// runs the separation; `syncRemoveFromModelAppDepItem` hands the model change to the main
/// thread and waits. The statistics records are swapped atomically.
///
///     auto root = RootTreeNode::make(engine);
///     auto node = BundleTreeNode::GetTreeWithDomainIdentifier(DomainBundleIdentifier::make(u"com.acme.editor"_s), root, true);
///     item->addToBundleTreeNode(node, SeparatorType::ExplicitDomain);
class BundleTreeNode : public DepFileItemTreeNode,
                       public KnowledgeBaseDomainNode,
                       public BundleTreeListener,
                       public TreeDomainIdentifierCreator,
                       public std::enable_shared_from_this<BundleTreeNode>
{
protected:
    struct Private
    {
    };

public:
    using Searcher = std::function<BundleTreeNodePtr(const DomainIdentifierPtr &identifier)>;
    using DepItemSet = std::unordered_set<DepFileItemPtr>;
    using BundleItemSet = std::unordered_set<BundleDepFileItemPtr>;

    BundleTreeNode(Private, const QString &levelName, const BundleTreeNodePtr &parent,
                   const std::shared_ptr<BundleTreeListener> &listener, std::shared_ptr<const BundleTreeRules> rules);
    ~BundleTreeNode() override;
    BundleTreeNode(const BundleTreeNode &) = delete;
    BundleTreeNode &operator=(const BundleTreeNode &) = delete;

    /// `initWithLevelName:withParent:withListener:`; a node without parent gets `rules` (null:
    /// the standard rules), a node with one shares its parent's.
    [[nodiscard]] static BundleTreeNodePtr make(const QString &levelName, const BundleTreeNodePtr &parent,
                                                const std::shared_ptr<BundleTreeListener> &listener,
                                                std::shared_ptr<const BundleTreeRules> rules = nullptr);

    /// The node of a domain under `root`, created on the way when `createIfNotExist`; null for an
    /// absent identifier or root, or when a level is missing.
    [[nodiscard]] static BundleTreeNodePtr GetTreeWithDomainIdentifier(const DomainIdentifierPtr &identifier,
                                                                      const std::shared_ptr<class RootTreeNode> &root,
                                                                      bool createIfNotExist);

    [[nodiscard]] virtual std::int32_t getLevel() const { return m_nLevel; }
    [[nodiscard]] const QString &getLevelName() const { return m_sLevelName; }
    [[nodiscard]] const QString &getFullName() const { return m_sFullName; }
    [[nodiscard]] const QString &getFullNameOnlyAlphaNumeric() const { return m_sFullNameAlphaNumeric; }
    /// The children in the order of their level names (code points), the same on every run.
    [[nodiscard]] const std::vector<BundleTreeNodePtr> &getSubTrees() const { return m_arrSubTrees; }
    [[nodiscard]] const BundleItemSet &getAppInfos() const { return m_arrAppInfos; }
    [[nodiscard]] const QHash<QString, DepFileItemPtr> &getDependencies() const { return m_arrDependencies; }
    [[nodiscard]] std::uint64_t countOfApps() const { return m_arrAppInfos.size(); }
    [[nodiscard]] BundleTreeNodePtr getParent() const { return m_pParent.lock(); }

    // TreeDomainIdentifierCreator: the sub-roots answer; the root answers null.
    [[nodiscard]] DomainIdentifierPtr buildDomainIdentifier() const override;
    [[nodiscard]] DomainIdentifierPtr buildDomainIdentifierForTreeNode(const BundleTreeNode &node) const override;

    /// The child under the lower-cased name / under the name as given; null when absent.
    [[nodiscard]] BundleTreeNodePtr getSubLevelWithName(const QString &name) const;
    [[nodiscard]] BundleTreeNodePtr getSubLevelWithLowecaseName(const QString &name) const;
    [[nodiscard]] BundleTreeNodePtr getSubLevelWithName(const QString &name, bool createIfNotExist);
    /// A new child with this node as parent and listener; null for an empty name or a refused add.
    BundleTreeNodePtr createSubContainerWithName(const QString &name);
    /// Refuses a null node or one whose parent or listener is not this node; otherwise stores it
    /// (replacing a child of the same name), sets its system flags and tells the listener.
    bool addSubNode(const BundleTreeNodePtr &node);
    /// The deepest node reached by walking the components down from here; null when even the
    /// first has no child.
    [[nodiscard]] BundleTreeNodePtr getDeepestBranchWithComponents(const QStringList &components) const;
    /// True when `node` lies anywhere below this node.
    [[nodiscard]] bool isHasChildTreeNode(const BundleTreeNode *node) const;

    // DepFileItemTreeNode (called by the items themselves).
    void addDepFileItem(const DepFileItemPtr &item) override;
    void removeDepFileItem(const DepFileItemPtr &item) override;
    [[nodiscard]] bool isHasChildTreeNode(const DepFileItemTreeNode *node) const override;
    void addReportMark(const QString &mark, bool deep) override;

    /// Every stored item that is neither in a skip list nor an application bundle hidden from the
    /// user; with `deep`, of all nodes below as well.
    void addDependenciesToSet(DepItemSet &set, bool deep) const;
    /// Every stored item prepares itself for a new separation (and so leaves this node).
    void prepareForReseparate();
    [[nodiscard]] const QStringList &reportMarks() const { return _reportMarks; }

    // KnowledgeBaseDomainNode.
    void markAsTreeWithStrongAppReference() override { _isStrongAppReference = true; }
    void markAsCommonDomain() override { _isCommonDomain = true; }
    void markAsSharedComponent(const QString &kind) override { _sharedComponent = kind; }
    /// The kind of vendor component the knowledge base says the domain is, or empty.
    [[nodiscard]] const QString &sharedComponent() const { return _sharedComponent; }
    /// Records that the application `parent` contains this domain (nothing for null).
    void addParentDomainIdentifier(const DomainIdentifierPtr &parent, const QString &reportMark) override;

    /// The one application containing this domain, or null (none, or two and more).
    [[nodiscard]] DomainIdentifierPtr getMainBundleIdThatContainsThis() const;
    /// The node of the outermost containing application (this node when none contains it); null
    /// when the search meets a cycle of containment or an application without a node.
    [[nodiscard]] BundleTreeNodePtr findMainBundleTreeUsingSearcher(const Searcher &searcher);
    /// Moves the files of domains contained in one application to that application's node and
    /// makes domains contained in several applications system; with `deep`, below as well, the
    /// nodes below a node before it.
    void addDepFileItemsToMainBundleTreeWithSearcher(const Searcher &searcher, bool deep);

    void transferDepFilesToBundleTree(const BundleTreeNodePtr &target, bool deep)
    {
        transferDepFilesToBundleTree(target, deep, false, std::nullopt);
    }
    void transferDepFilesToBundleTree(const BundleTreeNodePtr &target, bool deep, bool force)
    {
        transferDepFilesToBundleTree(target, deep, force, std::nullopt);
    }
    /// Moves this node's files to `target` once: a later move to another node only records the
    /// new destination. Application bundles leave the model and, unless nested in another
    /// application, join the target as Application Support. With `deep`, the nodes below go
    /// along, except those that moved to another node before (they keep that move) and those
    /// named by another release channel than the target ("….beta": another edition's).
    void transferDepFilesToBundleTree(const BundleTreeNodePtr &target, bool deep, bool force,
                                      const std::optional<QString> &identifier);
    /// Calls `removeFromModel` of the item on the main thread and waits (directly on the main
    /// thread); nothing for null.
    static void syncRemoveFromModelAppDepItem(const std::shared_ptr<AppDependencyItem> &item);

    /// Recomputes this node's own record.
    void updateTreeStatistics();
    /// Recomputes both records of this node and of every node below.
    void recalculateDeepCountStatistics();
    /// Drops the node sets of both records here and below (the counts stay).
    void clearStatsTreesInfo();
    /// Null before the first recalculation.
    [[nodiscard]] BundleTreeNodeStatisticsPtr currentNodeStats() const { return _currentNodeStats.load(); }
    [[nodiscard]] BundleTreeNodeStatisticsPtr currentNodeStatsPlusSubNodes() const { return _currentNodePlusSubNodesStats.load(); }
    [[nodiscard]] bool hasVisibleApps() const;
    [[nodiscard]] bool hasSkippedApps() const;
    [[nodiscard]] bool hasVisibleAppsInSubNodes() const;

    /// The one application group that every application below belongs to, or null.
    [[nodiscard]] std::shared_ptr<AppsGroupInfo> getRepresentedGroupInTree(const BundleGroupTreeLookup &groupTree) const;
    /// The deepest nodes (two components at least) whose full names the string contains; empty
    /// when there are none.
    [[nodiscard]] std::vector<BundleTreeNodePtr> findSubBundleTreesThatInString(const std::optional<QString> &string) const;

    [[nodiscard]] bool isStrongAppReference() const { return _isStrongAppReference; }
    [[nodiscard]] bool isCommonDomain() const { return _isCommonDomain; }
    [[nodiscard]] bool isSystemBundleID() const { return m_bIsSystemBundleID; }
    /// The system flag judged without the "Display System Applications" setting, by the rules'
    /// `isActuallySystemDomainIdentifier`. Remains are never reported from such a node, whatever
    /// the setting.
    [[nodiscard]] bool isActuallySystem() const { return m_bIsActuallySystem; }
    void setIsSystemBundleID(bool system) { m_bIsSystemBundleID = system; }
    void setIsActuallySystemBundleID(bool system) { m_bIsActuallySystem = system; }
    [[nodiscard]] bool hideInRemains() const { return _hideInRemains; }
    void setHideInRemains(bool hide) { _hideInRemains = hide; }
    [[nodiscard]] bool containsHideInRemainsDeep() const;
    [[nodiscard]] BundleTreeNodePtr destinationTree() const { return _destinationTree.lock(); }
    [[nodiscard]] const QHash<QString, DomainIdentifierPtr> &containsInDomains() const { return _containsInDomains; }
    void setContainsInDomains(const QHash<QString, DomainIdentifierPtr> &domains) { _containsInDomains = domains; }

    /// Calls `visit` with this node, then its parent, and so on up to the root.
    void iterateNodesUpToRoot(const std::function<void(const BundleTreeNodePtr &)> &visit);
    /// Appends this node's block of the support report.
    void printInfoOfTreeIntoString(QString &string) const;

    // BundleTreeListener: forwarded to this node's own listener.
    void onAddedSubBundleTree(const BundleTreeNodePtr &node) override;
    void onAddedBundleDepItem(const BundleDepFileItemPtr &item, const BundleTreeNodePtr &tree) override;

protected:
    [[nodiscard]] const std::shared_ptr<const BundleTreeRules> &rules() const { return m_rules; }

private:
    void addDepFileItemsToMainBundleTreeWithSearcher(const Searcher &searcher, bool deep, QSet<QString> &domainsStack);

    std::weak_ptr<BundleTreeListener> m_pListener;
    std::weak_ptr<BundleTreeNode> m_pParent;
    std::int32_t m_nLevel = 0;
    QString m_sLevelName;
    QString m_sFullName;
    QString m_sFullNameAlphaNumeric;
    /// Sorted by level name: walks over the children go in one order whatever the run, and a
    /// child is found by a binary search.
    std::vector<BundleTreeNodePtr> m_arrSubTrees;
    /// The child of a level name; null when absent.
    [[nodiscard]] const BundleTreeNodePtr *findSubTree(QStringView name) const;
    /// Level names of the sub-trees whose alphanumeric full name is shorter than the full name:
    /// the only ones the part-domain search can find by the alphanumeric name alone (sorted).
    QStringList m_irregularSubTreeNames;
    /// The longest level name of a sub-tree.
    qsizetype m_longestSubTreeName = 0;
    BundleItemSet m_arrAppInfos;
    BundleItemSet m_pluginsDependenciesSet;
    QHash<QString, DepFileItemPtr> m_arrDependencies;
    bool m_bIsSystemBundleID = false;
    bool m_bIsActuallySystem = false;
    bool _isStrongAppReference = false;
    bool _isCommonDomain = false;
    QString _sharedComponent;
    std::atomic<BundleTreeNodeStatisticsPtr> _currentNodeStats;
    std::atomic<BundleTreeNodeStatisticsPtr> _currentNodePlusSubNodesStats;
    QStringList _reportMarks;
    bool _searchMainBundleIdRecursionFix = false;
    bool _hideInRemains = false;
    std::weak_ptr<BundleTreeNode> _destinationTree; // Not owned: the target lives in the tree.
    QHash<QString, DomainIdentifierPtr> _containsInDomains;
    std::shared_ptr<const BundleTreeRules> m_rules;
};

/// The sub-root of nodes by bundle identifier: each node stands for the identifier made of its
/// full name.
class RootTreeWithBundleIdentifier final : public BundleTreeNode
{
public:
    using BundleTreeNode::BundleTreeNode;
    [[nodiscard]] std::int32_t getLevel() const override { return 0; }
    [[nodiscard]] DomainIdentifierPtr buildDomainIdentifierForTreeNode(const BundleTreeNode &node) const override;
};

/// The sub-root "custom" of identifiers of other kinds, one node per unique identifier.
class RootTreeForOtherIdentifier final : public BundleTreeNode
{
public:
    using BundleTreeNode::BundleTreeNode;
    [[nodiscard]] std::int32_t getLevel() const override { return 0; }
    [[nodiscard]] DomainIdentifierPtr buildDomainIdentifierForTreeNode(const BundleTreeNode &node) const override;
};

/// The root of a separation's bundle tree with its two sub-roots.
class RootTreeNode final : public BundleTreeNode
{
public:
    using BundleTreeNode::BundleTreeNode;

    /// `initWithParent:withListener:` without parent: the empty-named root with the sub-root of
    /// bundle identifiers ("") and the sub-root "custom", added in that order.
    [[nodiscard]] static std::shared_ptr<RootTreeNode> make(const std::shared_ptr<BundleTreeListener> &listener,
                                                            std::shared_ptr<const BundleTreeRules> rules = nullptr);

    [[nodiscard]] const BundleTreeNodePtr &rootTreeWithBundleIdentifier() const { return m_rootTreeWithBundleIdentifier; }
    [[nodiscard]] const BundleTreeNodePtr &rootTreeForOtherIdentifier() const { return m_rootTreeForOtherIdentifier; }
    void setRootTreeWithBundleIdentifier(const BundleTreeNodePtr &node) { m_rootTreeWithBundleIdentifier = node; }
    void setRootTreeForOtherIdentifier(const BundleTreeNodePtr &node) { m_rootTreeForOtherIdentifier = node; }

    /// The sub-root of bundle identifiers for a `DomainBundleIdentifier`, the other for any kind.
    [[nodiscard]] BundleTreeNodePtr subRootTreeNodeFor(const DomainIdentifierPtr &identifier) const;
    /// A bundle identifier's components (case kept); for other kinds the unique identifier.
    [[nodiscard]] static QStringList treeLevelsForDomainIdentifier(const DomainIdentifierPtr &identifier);

private:
    BundleTreeNodePtr m_rootTreeWithBundleIdentifier;
    BundleTreeNodePtr m_rootTreeForOtherIdentifier;
};

using RootTreeNodePtr = std::shared_ptr<RootTreeNode>;

} // namespace purgo
