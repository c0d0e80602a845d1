/*
 * Keeps a tree of domains in which "com.acme.app" is three nested nodes below one sub-root, and an
 * identifier of another kind is a single node below the "custom" sub-root. Nodes own their
 * children and the files found for their domain, keyed by path, and refer to their parent and
 * listener weakly; news of added nodes and applications climbs from listener to listener to the
 * one given to the root. When the files are in place, addDepFileItemsToMainBundleTreeWithSearcher
 * moves those of a domain contained in one other application to that application's node.
 * Statistics are stored results, so recalculateDeepCountStatistics has to run after changes before
 * the questions about nodes below are asked.
 */
#include "engine/leftovers-engine/BundleTreeNode.h"

#include "engine/kb/core/KnowledgeBase.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Dispatch.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>

#include <algorithm>

namespace purgo {

namespace {

const QString kCustomSubRootName = QStringLiteral("custom");
// Has to stay the sub-root's name plus a dot: the full names below that sub-root start with it,
// and buildDomainIdentifierForTreeNode cuts it off again.
const QString kCustomSubRootPrefix = QStringLiteral("custom.");
constexpr std::int32_t kPluginsGroupType = 4;
constexpr std::int32_t kApplicationSupportGroupType = 3;

/// Keeps the Unicode letters, marks and numbers of a level name.
QString alphaNumericOnly(const QString &text)
{
    // Works on whole code points, because a letter outside the basic plane would otherwise be seen
    // as two surrogates and dropped. "my-app_2" becomes "myapp2". Characters are only removed, so
    // an equal length means an unchanged name; addSubNode and the string search rely on that.
    QList<uint> kept;
    for (const uint codePoint : text.toUcs4()) {
        switch (QChar::category(char32_t(codePoint))) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            kept.append(codePoint);
            break;
        default:
            break;
        }
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
}

/// The report text of a list of paths, in the form the support report has always shown lists.
QString describePaths(QStringList paths)
{
    // Plain code-unit order, so the text does not depend on the user's language.
    paths.sort();
    if (paths.isEmpty())
        return QStringLiteral("(\n)");
    QString text = QStringLiteral("(\n");
    for (qsizetype i = 0; i < paths.size(); ++i) {
        text += QStringLiteral("    \"") + paths.at(i) + QLatin1Char('"');
        text += i + 1 < paths.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
    }
    return text + QLatin1Char(')');
}

bool isBundleItemOfType(const DepFileItemPtr &item, std::int32_t type)
{
    return item && item->isBundleDepItem() && item->getGroupType() == type;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Statistics

void BundleTreeNodeStatistics::addStatistics(const BundleTreeNodeStatistics &other)
{
    // The counts are added even when the node sets have been dropped on either side.
    countOfVisibleApps += other.countOfVisibleApps;
    countOfSkipApps += other.countOfSkipApps;
    countOfSystemApps += other.countOfSystemApps;
    countOfSystemBundleTrees += other.countOfSystemBundleTrees;
    hasPluginItem = hasPluginItem || other.hasPluginItem;
    // Sets are joined only where both sides still have one; a set that was dropped is not brought
    // back.
    const auto unite = [](std::optional<NodeSet> &mine, const std::optional<NodeSet> &theirs) {
        if (mine && theirs)
            mine->insert(theirs->begin(), theirs->end());
    };
    unite(visibleTrees, other.visibleTrees);
    unite(skipTrees, other.skipTrees);
    unite(strongAppTrees, other.strongAppTrees);
}

void BundleTreeNodeStatistics::clearStatsTreesInfo()
{
    // Lets go of the nodes but keeps the counts, so hasVisibleApps and its relatives go on
    // answering.
    visibleTrees.reset();
    skipTrees.reset();
    strongAppTrees.reset();
}

// ---------------------------------------------------------------------------------------------
// Rules

namespace {

/// The system flag as it is without the "Display System Applications" setting. Where the tree
/// has the rule the lists and the offers judge by (`isActuallySystemDomainIdentifier`, which
/// weighs the domains above too), that rule alone; else the knowledge base's answer under a
/// parent of the parent's actual flag.
bool actuallySystem(const BundleTreeRules &rules, const DomainIdentifierPtr &identifier, bool parentActuallySystem)
{
    if (rules.isActuallySystemDomainIdentifier)
        return identifier ? rules.isActuallySystemDomainIdentifier(identifier) : parentActuallySystem;
    if (!identifier || !rules.knowledgeBaseSystemDomain)
        return parentActuallySystem;
    return rules.knowledgeBaseSystemDomain(identifier, parentActuallySystem);
}

} // namespace

std::shared_ptr<const BundleTreeRules> BundleTreeRules::standard()
{
    // Built once, at the first call. The functions ask the shared instances and the setting each
    // time they run, so a changed setting reaches nodes added later, while addSubNode does not
    // revisit nodes already in the tree.
    static const std::shared_ptr<const BundleTreeRules> rules = [] {
        auto made = std::make_shared<BundleTreeRules>();
        made->isSystemDomainIdentifier = [](const DomainIdentifierPtr &id) {
            return BundleExcludeList::GetInstance().isSystemDomainIdentifier(id);
        };
        made->isActuallySystemDomainIdentifier = [](const DomainIdentifierPtr &id) {
            return BundleExcludeList::GetInstance().isActuallySystemDomainIdentifier(id);
        };
        made->displaysSystemApplications = [] { return UserDefaultsSettings::unsafeUninstallMode(); };
        made->knowledgeBaseSystemDomain = [](const DomainIdentifierPtr &id, bool parentIsSystem) {
            return KnowledgeBase::sharedInstance()->isSystemDomainIdentifier(id.get(), parentIsSystem);
        };
        return made;
    }();
    return rules;
}

// ---------------------------------------------------------------------------------------------
// Nodes

BundleTreeNode::BundleTreeNode(Private, const QString &levelName, const BundleTreeNodePtr &parent,
                               const std::shared_ptr<BundleTreeListener> &listener,
                               std::shared_ptr<const BundleTreeRules> rules)
    : m_pListener(listener)
    , m_pParent(parent)
    , m_nLevel(parent ? parent->getLevel() + 1 : 0)
    , m_sLevelName(levelName.toLower())
    , m_rules(parent ? parent->m_rules : (rules ? std::move(rules) : BundleTreeRules::standard()))
{
    // A child of a nameless node takes its level name alone, without a leading dot, and that first
    // component stays unfiltered in both names. Further down only the new component is filtered:
    // "my-co" below "com" has the full name "com.my-co" and the alphanumeric name "com.myco".
    if (!parent) {
        m_sFullName = m_sLevelName;
        m_sFullNameAlphaNumeric = m_sLevelName;
    } else if (parent->getFullName().isEmpty()) {
        m_sFullName = m_sLevelName;
        m_sFullNameAlphaNumeric = m_sLevelName;
    } else {
        m_sFullName = parent->getFullName() + QLatin1Char('.') + m_sLevelName;
        m_sFullNameAlphaNumeric = parent->getFullNameOnlyAlphaNumeric() + QLatin1Char('.') + alphaNumericOnly(m_sLevelName);
    }
}

BundleTreeNode::~BundleTreeNode() = default;

// `rules` counts only for a node without a parent; a child shares its parent's rules whatever is
// passed.
BundleTreeNodePtr BundleTreeNode::make(const QString &levelName, const BundleTreeNodePtr &parent,
                                       const std::shared_ptr<BundleTreeListener> &listener,
                                       std::shared_ptr<const BundleTreeRules> rules)
{
    return std::make_shared<BundleTreeNode>(Private{}, levelName, parent, listener, std::move(rules));
}

DomainIdentifierPtr BundleTreeNode::buildDomainIdentifier() const
{
    return buildDomainIdentifierForTreeNode(*this);
}

// Climbs parent by parent, handing on the node first asked, until a sub-root's override turns that
// node's full name into an identifier. The top root gives null, and so does a node whose parent
// has been destroyed.
DomainIdentifierPtr BundleTreeNode::buildDomainIdentifierForTreeNode(const BundleTreeNode &node) const
{
    const BundleTreeNodePtr parent = m_pParent.lock();
    return parent ? parent->buildDomainIdentifierForTreeNode(node) : nullptr;
}

BundleTreeNodePtr BundleTreeNode::getSubLevelWithName(const QString &name) const
{
    return getSubLevelWithLowecaseName(name.toLower());
}

// A binary search, valid because addSubNode keeps the children sorted by level name. `name` has to
// be lower-cased already. The result points into the child list, so it must not be kept across an
// insertion.
const BundleTreeNodePtr *BundleTreeNode::findSubTree(QStringView name) const
{
    const auto at = std::lower_bound(m_arrSubTrees.cbegin(), m_arrSubTrees.cend(), name,
                                     [](const BundleTreeNodePtr &child, QStringView wanted) { return QStringView(child->getLevelName()) < wanted; });
    return at != m_arrSubTrees.cend() && QStringView((*at)->getLevelName()) == name ? &*at : nullptr;
}

BundleTreeNodePtr BundleTreeNode::getSubLevelWithLowecaseName(const QString &name) const
{
    if (name.isNull())
        return nullptr;
    const BundleTreeNodePtr *child = findSubTree(name);
    return child ? *child : nullptr;
}

BundleTreeNodePtr BundleTreeNode::getSubLevelWithName(const QString &name, bool createIfNotExist)
{
    const QString lower = name.toLower();
    // Looked up before creating, because addSubNode would replace an existing child of that name
    // together with everything below it.
    if (BundleTreeNodePtr child = getSubLevelWithLowecaseName(lower))
        return child;
    return createIfNotExist ? createSubContainerWithName(lower) : nullptr;
}

BundleTreeNodePtr BundleTreeNode::createSubContainerWithName(const QString &name)
{
    // Only the sub-roots have an empty level name (the root makes them itself). A domain with an
    // empty component (".com.acme", "a..b") gets no node: a nameless node would be contained in
    // every name the part-domain search looks at.
    if (name.isEmpty())
        return nullptr;
    // This node is passed both as parent and as listener; addSubNode refuses a child for which
    // either differs.
    const BundleTreeNodePtr self = shared_from_this();
    BundleTreeNodePtr child = make(name, self, self);
    return addSubNode(child) ? child : nullptr;
}

// Takes in a child made with this node as parent and listener, puts it in order, settles its
// system flags and then reports it. A child's flags can be inherited from this node's, so this
// node's own must be settled first.
bool BundleTreeNode::addSubNode(const BundleTreeNodePtr &node)
{
    if (!node || node->m_pParent.lock().get() != this)
        return false;
    const std::shared_ptr<BundleTreeListener> nodeListener = node->m_pListener.lock();
    if (nodeListener.get() != static_cast<BundleTreeListener *>(this))
        return false;
    const QString &name = node->getLevelName();
    // Inserting at the lower bound keeps the order that findSubTree searches by.
    const auto at = std::lower_bound(m_arrSubTrees.begin(), m_arrSubTrees.end(), name,
                                     [](const BundleTreeNodePtr &child, const QString &wanted) { return child->getLevelName() < wanted; });
    if (at != m_arrSubTrees.end() && (*at)->getLevelName() == name)
        *at = node; // a node of the same name replaced
    else
        m_arrSubTrees.insert(at, node);
    // Lists the children whose alphanumeric full name differs from the full one, such as
    // "com.my-co" (9 characters) against "com.myco" (8). findSubBundleTreesThatInString has to try
    // these one by one.
    const auto irregular = std::lower_bound(m_irregularSubTreeNames.begin(), m_irregularSubTreeNames.end(), name);
    const bool listed = irregular != m_irregularSubTreeNames.end() && *irregular == name;
    if (node->getFullNameOnlyAlphaNumeric().size() != node->getFullName().size()) {
        if (!listed)
            m_irregularSubTreeNames.insert(irregular, name);
    } else if (listed) {
        m_irregularSubTreeNames.erase(irregular);
    }
    // Only grows, even when a node is replaced. It serves as an upper bound for the lengths tried
    // in the string search, so a value that is too large costs time but loses no match.
    m_longestSubTreeName = std::max(m_longestSubTreeName, node->getLevelName().size());

    const DomainIdentifierPtr identifier = node->buildDomainIdentifier();
    const BundleTreeRules &rules = *m_rules;
    node->m_bIsActuallySystem = actuallySystem(rules, identifier, m_bIsActuallySystem);
    // This rule is called even when the identifier is null, so a rule set of one's own has to
    // accept null here. If it does not say system, the setting decides: while system applications
    // are displayed the flag is false, otherwise the knowledge base answers, with this node's flag
    // as the fallback.
    if (rules.isSystemDomainIdentifier && rules.isSystemDomainIdentifier(identifier))
        node->m_bIsSystemBundleID = true;
    else if (!(rules.displaysSystemApplications && rules.displaysSystemApplications()))
        // Without an identifier there is no record group: the parent's flag holds.
        node->m_bIsSystemBundleID = identifier && rules.knowledgeBaseSystemDomain
                                        ? rules.knowledgeBaseSystemDomain(identifier, m_bIsSystemBundleID)
                                        : m_bIsSystemBundleID;
    else
        node->m_bIsSystemBundleID = false;

    // Comes last, so that the listener finds the node in its place with both flags set.
    if (const std::shared_ptr<BundleTreeListener> listener = m_pListener.lock())
        listener->onAddedSubBundleTree(node);
    return true;
}

// Stops at the first component without a node. With "com" and "com.acme" in the tree, the
// components com, acme, app give the node of "com.acme"; null means that not even the first one
// exists.
BundleTreeNodePtr BundleTreeNode::getDeepestBranchWithComponents(const QStringList &components) const
{
    BundleTreeNodePtr deepest;
    const BundleTreeNode *current = this;
    for (const QString &component : components) {
        BundleTreeNodePtr child = current->getSubLevelWithName(component);
        if (!child)
            break;
        deepest = child;
        current = deepest.get();
    }
    return deepest;
}

bool BundleTreeNode::isHasChildTreeNode(const BundleTreeNode *node) const
{
    // A node is a child of exactly the node that created it, so walking up from `node` finds
    // this node exactly when `node` lies below it.
    if (!node)
        return false;
    for (BundleTreeNodePtr up = node->getParent(); up; up = up->getParent()) {
        if (up.get() == this)
            return true;
    }
    return false;
}

bool BundleTreeNode::isHasChildTreeNode(const DepFileItemTreeNode *node) const
{
    // A null pointer or a node of another kind casts to null, which counts as not lying below.
    return isHasChildTreeNode(dynamic_cast<const BundleTreeNode *>(node));
}

// The item must already name this node as its current tree. The first item for a path is kept, and
// a later one with the same path is ignored.
void BundleTreeNode::addDepFileItem(const DepFileItemPtr &item)
{
    if (!item || item->getCurrentBundleTree().get() != static_cast<DepFileItemTreeNode *>(this))
        return;
    const QString path = item->getPath();
    if (path.isEmpty() || m_arrDependencies.contains(path))
        return;

    if (item->isBundleDepItem() && BundleDepFileItem::IsAppInfoDepGroup(item->getGroupType())) {
        const BundleDepFileItemPtr bundle = std::static_pointer_cast<BundleDepFileItem>(item);
        // Marked before the embedded case is looked at, so an application inside another one marks
        // its domain too.
        markAsTreeWithStrongAppReference();
        bool countAsApplication = true;
        // An embedded application whose container can be identified leaves just the container's
        // domain behind, to be followed when files are moved; the item itself is not stored. If
        // the container has no identifier, the item is stored as a dependency but does not count
        // as an application.
        if (bundle->isInOtherApp()) {
            const DomainIdentifierPtr container =
                DomainIdentifierBuilder::shared()->findIdentifierForBundleAt(bundle->parentAppPath());
            if (container) {
                addParentDomainIdentifier(container, QStringLiteral("contains in app id=%1 path=%2")
                                                         .arg(container->uniqueIdentifier(), path));
                return;
            }
            countAsApplication = false;
        }
        if (countAsApplication) {
            // The listener is told when the bundle is among the applications but before the
            // statistics are renewed and before the item is in m_arrDependencies, so it must not
            // count on either.
            m_arrAppInfos.insert(bundle);
            if (const std::shared_ptr<BundleTreeListener> listener = m_pListener.lock())
                listener->onAddedBundleDepItem(bundle, shared_from_this());
            updateTreeStatistics();
        }
    }
    // Adding a plug-in does not renew the statistics; hasPluginItem follows at the next
    // updateTreeStatistics.
    if (isBundleItemOfType(item, kPluginsGroupType))
        m_pluginsDependenciesSet.insert(std::static_pointer_cast<BundleDepFileItem>(item));
    m_arrDependencies.insert(path, item);
}

void BundleTreeNode::removeDepFileItem(const DepFileItemPtr &item)
{
    if (!item)
        return;
    const auto it = m_arrDependencies.find(item->getPath());
    if (it == m_arrDependencies.end())
        return;
    // From here on the stored item is used and not the one passed in: both may share a path and
    // still be different objects, and the sets hold the stored one. The statistics are left as
    // they were.
    const DepFileItemPtr stored = *it;
    if (stored->isBundleDepItem()) {
        const BundleDepFileItemPtr bundle = std::static_pointer_cast<BundleDepFileItem>(stored);
        m_arrAppInfos.erase(bundle);
        if (stored->getGroupType() == kPluginsGroupType)
            m_pluginsDependenciesSet.erase(bundle);
    }
    m_arrDependencies.erase(it);
}

void BundleTreeNode::addDependenciesToSet(DepItemSet &set, bool deep) const
{
    // Items on the skip list and bundles the user cannot see are left out. An item of another kind
    // has no visibility test.
    for (const DepFileItemPtr &item : m_arrDependencies) {
        if (item->isInSkipList)
            continue;
        if (item->isBundleDepItem() && !std::static_pointer_cast<BundleDepFileItem>(item)->isVisibleByUser())
            continue;
        set.insert(item);
    }
    if (!deep)
        return;
    for (const BundleTreeNodePtr &child : m_arrSubTrees)
        child->addDependenciesToSet(set, true);
}

void BundleTreeNode::prepareForReseparate()
{
    // Walks over a copy, so that an item leaving this node during the call does not upset the
    // loop.
    const QList<DepFileItemPtr> items = m_arrDependencies.values();
    for (const DepFileItemPtr &item : items)
        item->prepareForReseparate();
}

void BundleTreeNode::addReportMark(const QString &mark, bool deep)
{
    _reportMarks.append(mark);
    if (!deep)
        return;
    for (const BundleTreeNodePtr &child : m_arrSubTrees)
        child->addReportMark(mark, true);
}

void BundleTreeNode::addParentDomainIdentifier(const DomainIdentifierPtr &parent, const QString &reportMark)
{
    if (!parent)
        return;
    addReportMark(reportMark, false);
    // Keyed by unique identifier, so two embedded copies in the same application count as one
    // container, though each leaves its report mark. The choice between moving the files and
    // making the domain system rests on this number.
    _containsInDomains.insert(parent->uniqueIdentifier(), parent);
}

DomainIdentifierPtr BundleTreeNode::getMainBundleIdThatContainsThis() const
{
    // With no container, or with several, there is no main application.
    return _containsInDomains.size() == 1 ? _containsInDomains.cbegin().value() : nullptr;
}

// Follows containers to the outermost one: if A lies in B and B lies in C, the answer for A is C's
// node. A node without a single container answers with itself. An unknown container, or an empty
// searcher where one is needed, gives null.
BundleTreeNodePtr BundleTreeNode::findMainBundleTreeUsingSearcher(const Searcher &searcher)
{
    const DomainIdentifierPtr main = getMainBundleIdThatContainsThis();
    if (!main)
        return shared_from_this();
    // Breaks circles: with A in B and B in A, the search comes back to A while its flag is raised,
    // and the null travels back through the whole chain. The flag is lowered again before
    // returning, so a later search is not blocked.
    if (_searchMainBundleIdRecursionFix)
        return nullptr;
    _searchMainBundleIdRecursionFix = true;
    const BundleTreeNodePtr mainNode = searcher ? searcher(main) : nullptr;
    BundleTreeNodePtr answer = mainNode ? mainNode->findMainBundleTreeUsingSearcher(searcher) : nullptr;
    _searchMainBundleIdRecursionFix = false;
    return answer;
}

void BundleTreeNode::addDepFileItemsToMainBundleTreeWithSearcher(const Searcher &searcher, bool deep)
{
    QSet<QString> stack;
    addDepFileItemsToMainBundleTreeWithSearcher(searcher, deep, stack);
}

// `domainsStack` holds the full names of the domains being worked on: the parent enters a child
// before descending, and the child takes itself out at the end. A domain already on the stack is
// not entered again.
void BundleTreeNode::addDepFileItemsToMainBundleTreeWithSearcher(const Searcher &searcher, bool deep,
                                                                 QSet<QString> &domainsStack)
{
    if (!searcher)
        return;
    // The nodes below first: a domain below this one that another application contains goes to
    // that application before this node's move takes what lies below it.
    if (deep) {
        // A copy, because moving files can add nodes to the tree during the loop.
        const std::vector<BundleTreeNodePtr> children = m_arrSubTrees;
        for (const BundleTreeNodePtr &child : children) {
            if (domainsStack.contains(child->getFullName()))
                continue;
            if (!child->getFullName().isEmpty())
                domainsStack.insert(child->getFullName());
            child->addDepFileItemsToMainBundleTreeWithSearcher(searcher, true, domainsStack);
        }
    }
    // With one container the files move to the application found through it, or stay if none is
    // found. With two or more there is no single owner, so the files stay here and the domain is
    // flagged as system.
    if (_containsInDomains.size() == 1) {
        if (const BundleTreeNodePtr main = findMainBundleTreeUsingSearcher(searcher))
            transferDepFilesToBundleTree(main, true);
    } else if (_containsInDomains.size() >= 2) {
        setIsSystemBundleID(true);
        addReportMark(QStringLiteral("made system because contains in 2+ apps"), false);
    }
    domainsStack.remove(m_sFullName);
}

// Moves this node's files to `target` and, if `deep`, those of the nodes below. The destination is
// remembered, so a repeated call with the same target does nothing.
void BundleTreeNode::transferDepFilesToBundleTree(const BundleTreeNodePtr &target, bool deep, bool force,
                                                  const std::optional<QString> &identifier)
{
    if (!target || target.get() == this)
        return;
    const BundleTreeNodePtr destination = _destinationTree.lock();
    if (destination == target)
        return;
    // A second, different target is recorded and noted in the report, but no files are moved,
    // neither here nor below.
    if (destination) {
        addReportMark(QStringLiteral("Tried to move: `%1` to `%2`, but it is already in `%3`")
                          .arg(m_sFullName, target->getFullName(), destination->getFullName()),
                      false);
        _destinationTree = target;
        return;
    }

    addReportMark(QStringLiteral("move to %1").arg(target->getFullName()), false);
    _destinationTree = target;
    if (!m_arrDependencies.isEmpty()) {
        // `identifier` affects the report alone, not what is moved.
        if (identifier) {
            addReportMark(QStringLiteral("Move %1 to %2 by %3; %4")
                              .arg(m_sFullName, target->getFullName(), *identifier, describePaths(m_arrDependencies.keys())),
                          false);
        }
        // The loop takes items out of m_arrDependencies, so it runs over a copy, which also keeps
        // each item alive after its removal.
        const QList<DepFileItemPtr> items = m_arrDependencies.values();
        for (const DepFileItemPtr &item : items) {
            if (item->isBundleDepItem()) {
                const BundleDepFileItemPtr bundle = std::static_pointer_cast<BundleDepFileItem>(item);
                // A bundle first leaves the applications model, while it still belongs to this
                // node, and then the node. One that stands alone goes on to the target as a
                // support file; one embedded in another application is removed here and not handed
                // on.
                syncRemoveFromModelAppDepItem(AppDependencyItemGenerator::GetInstance()->getCachedItemByDepItem(item));
                removeDepFileItem(item);
                if (!bundle->isInOtherApp()) {
                    // The type has to change before the bundle is attached, because addDepFileItem
                    // decides by the group type whether a bundle is an application of its node.
                    item->clearSeparatorTypeAndChangeGroupType(kApplicationSupportGroupType);
                    item->addToBundleTreeNode(target, SeparatorType::ExplicitDomain, force);
                }
            } else {
                item->addToBundleTreeNode(target, SeparatorType::ExplicitDomain, force);
            }
        }
    }
    if (!deep)
        return;
    const std::vector<BundleTreeNodePtr> children = m_arrSubTrees;
    // A child of an edition goes along only when the target's last component names the same
    // edition. Children without an edition are not held back by this test.
    const QString targetChannel = releaseChannelOfComponent(target->getLevelName());
    for (const BundleTreeNodePtr &child : children) {
        // A domain below that moved into an application of its own before keeps that move.
        if (const BundleTreeNodePtr own = child->destinationTree(); own && own != target) {
            child->addReportMark(QStringLiteral("stays in `%1`, not moved with `%2` to `%3`").arg(own->getFullName(), m_sFullName, target->getFullName()),
                                 false);
            continue;
        }
        // Another edition's domain below ("….extension.beta" below the plain browser's
        // "….extension") is that edition's, not moved with it.
        if (const QString channel = releaseChannelOfComponent(child->getLevelName()); !channel.isEmpty() && channel != targetChannel) {
            child->addReportMark(QStringLiteral("edition %1, not moved with `%2` to `%3`").arg(channel, m_sFullName, target->getFullName()), false);
            continue;
        }
        // `force` and `identifier` hold for the node first asked and are not passed down. A child
        // skipped above keeps everything below it as well.
        child->transferDepFilesToBundleTree(target, true, false, std::nullopt);
    }
}

void BundleTreeNode::syncRemoveFromModelAppDepItem(const std::shared_ptr<AppDependencyItem> &item)
{
    if (!item)
        return;
    // Capturing by reference relies on the call returning only after the lambda has run. The
    // caller goes on to change the item's node and group type, so the model must have let go of it
    // by then.
    platform::syncOnMain([&item] { item->removeFromModel(); });
}

void BundleTreeNode::updateTreeStatistics()
{
    // A fresh object is filled and stored once complete, so a reader does not meet half-finished
    // counts.
    auto stats = std::make_shared<BundleTreeNodeStatistics>();
    // The three counts are independent: one bundle may add to several of them.
    for (const BundleDepFileItemPtr &item : m_arrAppInfos) {
        if (item->isVisibleByUser())
            ++stats->countOfVisibleApps;
        if (item->isInSkipList)
            ++stats->countOfSkipApps;
        if (item->isSystem())
            ++stats->countOfSystemApps;
    }
    if (m_bIsSystemBundleID)
        stats->countOfSystemBundleTrees = 1;
    stats->hasPluginItem = !m_pluginsDependenciesSet.empty();
    const BundleTreeNodePtr self = shared_from_this();
    // A node goes into one of the two sets at most, and visible wins: one visible and two skipped
    // applications put it in visibleTrees.
    if (stats->countOfVisibleApps >= 1)
        stats->visibleTrees->insert(self);
    else if (stats->countOfSkipApps >= 1)
        stats->skipTrees->insert(self);
    if (_isStrongAppReference)
        stats->strongAppTrees->insert(self);
    _currentNodeStats.store(std::move(stats));
}

// Works from the bottom up: each child is recalculated before its total is added. Own counts of 1
// and children's totals of 2 and 0 give 3. The sum goes into an object of its own, so the node's
// own counts stay apart from it.
void BundleTreeNode::recalculateDeepCountStatistics()
{
    auto deep = std::make_shared<BundleTreeNodeStatistics>();
    updateTreeStatistics();
    deep->addStatistics(*currentNodeStats());
    for (const BundleTreeNodePtr &child : m_arrSubTrees) {
        child->recalculateDeepCountStatistics();
        deep->addStatistics(*child->currentNodeStatsPlusSubNodes());
    }
    _currentNodePlusSubNodesStats.store(std::move(deep));
}

void BundleTreeNode::clearStatsTreesInfo()
{
    // Changes the stored objects in place, so anyone still holding them loses the sets too. A node
    // whose statistics were never calculated has nothing to clear.
    if (const BundleTreeNodeStatisticsPtr own = currentNodeStats())
        own->clearStatsTreesInfo();
    if (const BundleTreeNodeStatisticsPtr deep = currentNodeStatsPlusSubNodes())
        deep->clearStatsTreesInfo();
    for (const BundleTreeNodePtr &child : m_arrSubTrees)
        child->clearStatsTreesInfo();
}

bool BundleTreeNode::hasVisibleApps() const
{
    // Until the statistics have been calculated there are none, and the answer is false.
    const BundleTreeNodeStatisticsPtr stats = currentNodeStats();
    return stats && stats->countOfVisibleApps > 0;
}

bool BundleTreeNode::hasSkippedApps() const
{
    const BundleTreeNodeStatisticsPtr stats = currentNodeStats();
    return stats && stats->countOfSkipApps > 0;
}

bool BundleTreeNode::hasVisibleAppsInSubNodes() const
{
    const BundleTreeNodeStatisticsPtr own = currentNodeStats();
    const BundleTreeNodeStatisticsPtr deep = currentNodeStatsPlusSubNodes();
    const std::int64_t mine = own ? own->countOfVisibleApps : 0;
    const std::int64_t all = deep ? deep->countOfVisibleApps : 0;
    // The deep count includes the node's own, so it is larger exactly when something below has a
    // visible application: own 1 and deep 3 mean two below. Both must come from the same
    // recalculation, since updateTreeStatistics renews the node's own count alone.
    return mine < all;
}

// Gives a group only when the applications examined below this node agree on one. A bundle without
// a group, two different groups or no applications at all give null. This node's own applications
// are not looked at.
std::shared_ptr<AppsGroupInfo> BundleTreeNode::getRepresentedGroupInTree(const BundleGroupTreeLookup &groupTree) const
{
    std::shared_ptr<AppsGroupInfo> answer;
    const PathsGenerator &paths = PathsGenerator::GetInstance();
    for (const BundleTreeNodePtr &child : m_arrSubTrees) {
        const DomainIdentifierPtr identifier = child->buildDomainIdentifier();
        for (const BundleDepFileItemPtr &item : child->getAppInfos()) {
            // A bundle in the Trash has left its suite folder and would wrongly veto the group.
            if (paths.pathInTrash(item->getPath()))
                continue;
            const SeparatedBundleItem separated(item, identifier);
            const std::shared_ptr<AppsGroupInfo> info = groupTree.groupTreeInfoForBundleItem(separated);
            if (!info || (answer && answer != info))
                return nullptr;
            answer = info;
        }
        // Branches without visible applications are not entered: their null would otherwise count
        // as a disagreement.
        if (child->hasVisibleAppsInSubNodes()) {
            const std::shared_ptr<AppsGroupInfo> info = child->getRepresentedGroupInTree(groupTree);
            if (!info || (answer && answer != info))
                return nullptr;
            answer = info;
        }
    }
    return answer;
}

// Descends level by level through children whose names occur in the string and returns the ends of
// the deepest chains. For "com.acme.app.plist" the nodes "com", "com.acme" and "com.acme.app"
// match in turn, and the last one is returned. The start node itself is not compared with the
// string.
std::vector<BundleTreeNodePtr> BundleTreeNode::findSubBundleTreesThatInString(const std::optional<QString> &string) const
{
    if (!string)
        return {};
    const QString lower = string->toLower();
    std::vector<BundleTreeNodePtr> deepestNodes;
    std::int32_t deepest = 0;

    // Full names are made of lower-cased level names, so a plain search in the lower-cased
    // string is the case-insensitive one. The alphanumeric name only drops characters: of the
    // same length it is the full name itself, already searched.
    const auto matches = [&lower](const BundleTreeNode &child) {
        const QString &alphaNumeric = child.getFullNameOnlyAlphaNumeric();
        if (child.getLevel() == 0)
            return true;
        // An empty full name is contained in every string; only a sub-root may pass by it.
        if (child.getFullName().isEmpty())
            return false;
        return lower.contains(child.getFullName())
            || (alphaNumeric.size() != child.getFullName().size() && lower.contains(alphaNumeric));
    };
    // The children of a node whose full names the string contains, without a search of the
    // string per child: a child's full name is the node's, a dot and its level name, so wherever
    // the node's name and a dot occur, the level names that may follow are looked up. Only the
    // children with a shorter alphanumeric name are searched by it one by one. Null when the
    // children are to be searched one by one.
    std::vector<const BundleTreeNode *> found;
    const auto childrenInString = [&](const BundleTreeNode &node) -> const std::vector<const BundleTreeNode *> * {
        const QString &prefix = node.getFullName();
        // A nameless node's children are named by their level names alone; below a node with an
        // alphanumeric name of its own every child may be found by that name.
        if (prefix.isEmpty() || node.getFullNameOnlyAlphaNumeric().size() != prefix.size())
            return nullptr;
        // One buffer serves all calls, so a returned pointer holds good only until the next call;
        // the loop below copies the contents at once.
        found.clear();
        const auto add = [&found](const BundleTreeNode *child) {
            if (std::find(found.cbegin(), found.cend(), child) == found.cend())
                found.push_back(child);
        };
        // Each occurrence is tried, since the right one need not be the first. In "x.com.acme.app"
        // the prefix "com.acme" lies at 2, so `rest` is 2 + 8 + 1 = 11, the dot is at 10, and
        // three characters remain: "a", "ap" and "app" are looked up.
        for (qsizetype at = lower.indexOf(prefix); at >= 0; at = lower.indexOf(prefix, at + 1)) {
            const qsizetype rest = at + prefix.size() + 1;
            // The length test has to come first: when the string ends with the prefix, `rest` is
            // one past its size and there is no character to read.
            if (rest > lower.size() || lower.at(rest - 1) != QLatin1Char('.'))
                continue;
            const qsizetype longest = std::min(node.m_longestSubTreeName, lower.size() - rest);
            for (qsizetype length = 0; length <= longest; ++length) {
                const BundleTreeNodePtr *child = node.findSubTree(QStringView(lower).mid(rest, length));
                if (child && matches(**child))
                    add(child->get());
            }
        }
        // Such a child may occur only under its alphanumeric name, which the lookup by position
        // above cannot find.
        for (const QString &name : node.m_irregularSubTreeNames) {
            const BundleTreeNodePtr *child = node.findSubTree(name);
            if (child && matches(**child))
                add(child->get());
        }
        // Of several, the order is the one of the children themselves.
        return found.size() > 1 ? nullptr : &found;
    };
    std::vector<const BundleTreeNode *> current{this};
    std::vector<const BundleTreeNode *> next;
    while (!current.empty()) {
        next.clear();
        for (const BundleTreeNode *node : current) {
            bool anyChild = false;
            if (const std::vector<const BundleTreeNode *> *children = childrenInString(*node)) {
                next.insert(next.end(), children->cbegin(), children->cend());
                anyChild = !children->empty();
            } else {
                for (const BundleTreeNodePtr &child : node->m_arrSubTrees) {
                    if (matches(*child)) {
                        next.push_back(child.get());
                        anyChild = true;
                    }
                }
            }
            // A node with a matching child is not the end of a chain, so it is not a result.
            if (anyChild)
                continue;
            const std::int32_t level = node->getLevel();
            // Levels count from 0 at the root and 1 at a sub-root, so a first component such as
            // "com" has level 2 and anything above it is no answer. A deeper find discards the
            // earlier ones; finds of equal depth are kept together.
            if (level >= 2 && level >= deepest) {
                if (level > deepest)
                    deepestNodes.clear();
                deepestNodes.push_back(std::const_pointer_cast<BundleTreeNode>(node->shared_from_this()));
                deepest = level;
            }
        }
        std::swap(current, next);
    }
    return deepestNodes;
}

bool BundleTreeNode::containsHideInRemainsDeep() const
{
    if (_hideInRemains)
        return true;
    return std::any_of(m_arrSubTrees.cbegin(), m_arrSubTrees.cend(),
                       [](const BundleTreeNodePtr &child) { return child->containsHideInRemainsDeep(); });
}

void BundleTreeNode::iterateNodesUpToRoot(const std::function<void(const BundleTreeNodePtr &)> &visit)
{
    // Begins with this node and ends with the root. The loop variable keeps the current node alive
    // while it is visited.
    for (BundleTreeNodePtr node = shared_from_this(); node; node = node->getParent())
        visit(node);
}

// Appends this node alone, without its children: name and flags, then the marks, then the files.
void BundleTreeNode::printInfoOfTreeIntoString(QString &string) const
{
    string += m_sFullName;
    // Uses the actual flag, so the report does not change with the "Display System Applications"
    // setting.
    if (m_bIsActuallySystem)
        string += QStringLiteral(" [system]");
    if (_isStrongAppReference)
        string += QStringLiteral(" [strong]");
    if (_isCommonDomain)
        string += QStringLiteral(" [commonDomain]");
    string += QLatin1Char('\n');
    for (const QString &mark : _reportMarks)
        string += QStringLiteral(" : ") + mark + QLatin1Char('\n');

    QList<DepFileItemPtr> items = m_arrDependencies.values();
    // The user's collation; the C locale (no language set) collates as English, so that the
    // report sorts names as a reader would, not by code point.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    const QCollator collator(locale);
    std::sort(items.begin(), items.end(), [&collator](const DepFileItemPtr &a, const DepFileItemPtr &b) {
        return collator.compare(a->getPath(), b->getPath()) < 0;
    });
    for (const DepFileItemPtr &item : items) {
        string += QStringLiteral(" - ");
        if (item->isBundleDepItem()) {
            string += QStringLiteral("[b");
            if (std::static_pointer_cast<BundleDepFileItem>(item)->isSystem())
                string += QStringLiteral(",s");
            string += QStringLiteral("] ");
        }
        string += item->getPath() + QLatin1Char('\n');
    }
    string += QLatin1Char('\n');
}

void BundleTreeNode::onAddedSubBundleTree(const BundleTreeNodePtr &node)
{
    // Passes the news on unchanged, with the node that was added and not this one. A listener that
    // no longer exists ends the climb quietly.
    if (const std::shared_ptr<BundleTreeListener> listener = m_pListener.lock())
        listener->onAddedSubBundleTree(node);
}

void BundleTreeNode::onAddedBundleDepItem(const BundleDepFileItemPtr &item, const BundleTreeNodePtr &tree)
{
    if (const std::shared_ptr<BundleTreeListener> listener = m_pListener.lock())
        listener->onAddedBundleDepItem(item, tree);
}

// "com.Acme.App" is found or made as com, acme, app below the bundle sub-root, since each step
// lower-cases its level. Without `createIfNotExist`, a missing level gives null and not the
// deepest node reached.
BundleTreeNodePtr BundleTreeNode::GetTreeWithDomainIdentifier(const DomainIdentifierPtr &identifier,
                                                             const std::shared_ptr<RootTreeNode> &root,
                                                             bool createIfNotExist)
{
    if (!identifier || !root)
        return nullptr;
    const QStringList levels = RootTreeNode::treeLevelsForDomainIdentifier(identifier);
    // An empty component makes no domain, and none of its leading levels is made on the way.
    if (levels.isEmpty() || levels.contains(QString()))
        return nullptr;
    BundleTreeNodePtr node = root->subRootTreeNodeFor(identifier);
    for (const QString &level : levels) {
        if (!node)
            return nullptr;
        node = node->getSubLevelWithName(level, createIfNotExist);
    }
    return node;
}

// ---------------------------------------------------------------------------------------------
// Root and sub-roots

DomainIdentifierPtr RootTreeWithBundleIdentifier::buildDomainIdentifierForTreeNode(const BundleTreeNode &node) const
{
    // The sub-root for bundle identifiers adds nothing to the names below it, so the full name is
    // the identifier.
    return DomainBundleIdentifier::make(node.getFullName());
}

DomainIdentifierPtr RootTreeForOtherIdentifier::buildDomainIdentifierForTreeNode(const BundleTreeNode &node) const
{
    QString name = node.getFullName();
    // "custom.foo" becomes "foo". The sub-root's own name has no dot and passes unchanged. Names
    // were lower-cased when the nodes were made, so the identifier is restored from the lower-case
    // form.
    if (name.startsWith(kCustomSubRootPrefix))
        name.remove(0, kCustomSubRootPrefix.size());
    return DomainIdentifierBuilder::shared()->restoreDomainIdentifierByUniqueIdentifier(name);
}

std::shared_ptr<RootTreeNode> RootTreeNode::make(const std::shared_ptr<BundleTreeListener> &listener,
                                                 std::shared_ptr<const BundleTreeRules> rules)
{
    // The root comes first because the sub-roots need it as parent and listener. The rules are
    // given to it alone, and the sub-roots share them through their parent.
    auto root = std::make_shared<RootTreeNode>(Private{}, QString(QLatin1String("")), nullptr, listener, std::move(rules));
    auto withBundleIdentifier =
        std::make_shared<RootTreeWithBundleIdentifier>(Private{}, QString(QLatin1String("")), root, root, nullptr);
    auto forOtherIdentifier = std::make_shared<RootTreeForOtherIdentifier>(Private{}, kCustomSubRootName, root, root, nullptr);
    // Both fields are set before the sub-roots are added, because addSubNode notifies the
    // listener, which may already ask subRootTreeNodeFor.
    root->m_rootTreeWithBundleIdentifier = withBundleIdentifier;
    root->m_rootTreeForOtherIdentifier = forOtherIdentifier;
    root->addSubNode(withBundleIdentifier);
    root->addSubNode(forOtherIdentifier);
    return root;
}

BundleTreeNodePtr RootTreeNode::subRootTreeNodeFor(const DomainIdentifierPtr &identifier) const
{
    // A null identifier fails the cast and lands with the other kinds.
    if (dynamic_cast<const DomainBundleIdentifier *>(identifier.get()))
        return m_rootTreeWithBundleIdentifier;
    return m_rootTreeForOtherIdentifier;
}

QStringList RootTreeNode::treeLevelsForDomainIdentifier(const DomainIdentifierPtr &identifier)
{
    if (!identifier)
        return {};
    if (const auto *bundle = dynamic_cast<const DomainBundleIdentifier *>(identifier.get()))
        return bundle->bundleIdentifier().split(QLatin1Char('.'));
    // An identifier of another kind stays whole as one level, even if it contains dots.
    return {identifier->uniqueIdentifier()};
}

} // namespace purgo
